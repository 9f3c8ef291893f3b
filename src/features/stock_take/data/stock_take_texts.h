#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the opening inventory and the stock take
// screens (list, creation, counting, report).
struct StockTakeTexts {
    QString openingInventory;
    QString search;
    QString closeSearch;
    QString intro;
    QString noData;
    QString currentStock;
    QString enterQuantity;
    // The save bar's count of edited products.
    CountedText editedProducts;
    QString saveAll;
    QString saved;
    // Before the message of a failure.
    QString errorPrefix;

    // The stock take list.
    QString stockTake;
    QString filterByStatus;
    QString all;
    // The statuses' and scopes' labels.
    QString draft;
    QString inProgress;
    QString completed;
    QString cancelled;
    QString fullCount;
    QString countByCategory;
    QString countByProduct;
    QString newStockTake;
    QString noStockTakes;
    QString deleteAction;
    QString deleteQuestion;
    QString cancel;
    QString confirm;
    QString stockTakeCancelled;
    QString beingSynced;

    // The creation screen.
    QString createIntro;
    QString reference;
    QString date;
    QString countType;
    QString category;
    QString products;
    CountedText chosenProducts;
    QString noProducts;
    QString notesOptional;
    QString startCount;
    QString created;

    // The count screen.
    QString countItems;
    QString scanBarcode;
    QString cancelStockTake;
    // "System Qty: %1".
    QString systemQtyLine;
    QString totalItems;
    QString matched;
    QString withVariance;
    QString completeStockTake;
    QString completeQuestion;
    // The lines left uncounted, before the question.
    CountedText uncountedLines;
    QString completedMessage;
    QString cancelQuestion;
    QString increase;
    QString decrease;

    // The report.
    QString report;
    QString matchedItems;
    QString varianceItems;
    QString totalVariance;
    QString surplus;
    QString shortage;
    // The filter chips: "Total Items (%1)" …
    QString allChip;
    QString matchedChip;
    QString varianceChip;
    QString systemQty;
    QString countedQty;
    QString variance;
    // "Date: %1".
    QString dateLine;

    // A scope as shown: a category's or products' label, else the full count's.
    QString scopeLabel(const QString& scopeType) const;

    static const StockTakeTexts& english();
    static const StockTakeTexts& arabic();
    // The texts of the language in force.
    static const StockTakeTexts& current();
};
