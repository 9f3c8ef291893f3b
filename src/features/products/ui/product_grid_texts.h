#pragma once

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
    // Counts: %1 is the number.
    QString productsCreated;
    QString productsUpdated;
    // Follows a count of written rows.
    QString errorsAfter;
    QString skippedAfter;
    QString itemsCount;
    QString productsCount;
    // More rows may follow.
    QString moreProductsCount;
    QString modifiedCount;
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
