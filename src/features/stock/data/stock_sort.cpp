/*
 * Turns a stock order into the text the product page query uses, with nameAsc also covering values
 * outside the enum.
 */
#include "features/stock/data/stock_sort.h"

QString stockSortName(StockSort sort) {
    switch (sort) {
    case StockSort::quantityAsc:
        return QStringLiteral("quantityAsc");
    case StockSort::quantityDesc:
        return QStringLiteral("quantityDesc");
    case StockSort::valueDesc:
        return QStringLiteral("valueDesc");
    case StockSort::name:
        break;
    }
    return QStringLiteral("nameAsc");
}
