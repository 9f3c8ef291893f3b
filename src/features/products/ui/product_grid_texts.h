#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the quick entry and quick edit grids.
struct ProductGridTexts {
    QString quickProductEntry;
    QString quickEditProduct;
    QString columns;
    QString cancel;
    QString save;
    QString saveAll;
    QString saveChanges;
    QString addRow;
    QString removeRow;
    QString noRowsToSave;
    // Counts, "%1" where the number goes.
    CountedText productsCreated;
    CountedText productsUpdated;
    // Follows a count of written rows.
    CountedText errorsAfter;
    CountedText skippedAfter;
    CountedText itemsCount;
    CountedText productsCount;
    // More rows may follow.
    CountedText moreProductsCount;
    CountedText modifiedCount;
    QString invoiceType;
    QString openingInventory;
    QString purchaseInvoice;
    // Column titles.
    QString productName;
    QString productNameArabic;
    QString productCode;
    QString sellingPrice;
    QString purchasePrice;
    QString quantity;
    QString category;
    QString brand;
    QString unit;
    QString taxRate;
    QString discountAmount;
    QString expiryDate;
    QString noExpiry;
    // An empty choice or code.
    QString noChoice;
    // Title of the quick creation of a category, brand or unit.
    QString addKind;
    QString newName;
    QString newNameArabic;
    QString search;
    QString all;
    QString inStock;
    QString lowStock;
    QString outOfStock;
    QString loadProducts;
    QString editOf;
    QString errorPrefix;
    QString scanBarcode;
    QString sumOfVariants;
    QString clearDate;

    static const ProductGridTexts& english();
    static const ProductGridTexts& arabic();
    // The texts of the language in force (the default QLocale's).
    static const ProductGridTexts& current();
};
