#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the opening inventory screen.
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

    static const StockTakeTexts& english();
    static const StockTakeTexts& arabic();
    // The texts of the language in force.
    static const StockTakeTexts& current();
};
