#pragma once

#include <QString>

// The English and Arabic texts of the stock screen and its adjustment sheet.
struct StockTexts {
    QString stockManagement;
    QString search;
    QString closeSearch;
    QString sortBy;
    QString sortName;
    QString sortQuantityAsc;
    QString sortQuantityDesc;
    QString sortValueDesc;
    QString totalProducts;
    QString totalStockValue;
    QString lowStockItems;
    QString allStock;
    QString lowStock;
    QString noData;
    QString purchasePrice;
    QString stockValue;
    QString variants;
    QString stockQuantity;
    QString noVariants;
    QString openingInventory;
    QString stockAdjustment;
    QString currentStock;
    QString adjustmentType;
    QString increase;
    QString decrease;
    QString quantity;
    QString reason;
    QString reasonPurchase;
    QString reasonReturn;
    QString reasonDamage;
    QString reasonCorrection;
    QString reasonOpening;
    QString noteOptional;
    QString save;
    QString adjusted;
    QString cannotDecrease;
    // Before the message of a failure.
    QString errorPrefix;

    static const StockTexts& english();
    static const StockTexts& arabic();
    // The texts of the language in force.
    static const StockTexts& current();
};
