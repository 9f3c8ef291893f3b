#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the product screens.
struct ProductTexts {
    QString products;
    QString sortBy;
    QString nameAsc;
    QString priceAsc;
    QString priceDesc;
    QString newest;
    QString all;
    QString noProductsFound;
    QString deleteTitle;
    QString deleteQuestion;
    QString productDeleted;
    QString outOfStock;
    QString lowStock;
    QString variants;
    QString expired;
    // "5 days left" on a tile whose product expires soon.
    CountedText daysLeft;
    QString quickAddProduct;
    QString addProduct;
    QString quickEditProduct;
    QString productName;
    QString productNameArabic;
    QString sellingPrice;
    QString purchasePrice;
    QString stockQuantity;
    QString taxRate;
    QString productCode;
    QString save;
    QString productCreated;
    QString productSaved;
    QString error;
    // Before the message of a failed load.
    QString errorPrefix;
    QString refresh;

    static const ProductTexts& english();
    static const ProductTexts& arabic();
    // The texts of the language in force (the default QLocale's).
    static const ProductTexts& current();
};
