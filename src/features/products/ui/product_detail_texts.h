#pragma once

#include <QString>

// The English and Arabic texts of the product detail screen.
struct ProductDetailTexts {
    QString productDetails;
    QString edit;
    QString noDataAvailable;
    QString hasVariants;
    QString purchasePrice;
    QString sellingPrice;
    QString perUnit;
    QString stockQuantity;
    QString profitMargin;
    QString manageVariants;
    QString tax;
    QString discount;
    QString supplier;
    QString category;
    QString variants;
    QString addVariant;
    QString noVariants;
    QString productActivity;
    QString salesHistory;
    QString purchaseHistory;
    QString stockMovements;
    QString noTransactionsFound;
    QString totalSold;
    QString totalRevenue;
    QString totalPurchased;
    QString total;
    QString date;
    QString quantity;
    QString price;
    QString systemQty;
    QString countedQty;
    QString variance;
    QString inStock;
    QString lowStock;
    QString outOfStock;
    // Between a summary's label and its figure.
    QString labelSeparator;
    // Before the message of a failed read.
    QString errorPrefix;

    static const ProductDetailTexts& english();
    static const ProductDetailTexts& arabic();
    // The texts of the language in force.
    static const ProductDetailTexts& current();
};
