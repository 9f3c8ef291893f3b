/*
 * Turns prices and quantities into display text and stock states. The quantity texts share one
 * whole-number test, and both stock states come from stockStateOf, differing only in the fallback
 * threshold they pass.
 */
#include "features/products/providers/product_detail_figures.h"

#include <cmath>

namespace product_figures {

namespace {

// The badge's threshold when the product sets no reorder level.
constexpr int badgeThreshold = 5;

bool isWhole(double value) {
    return std::trunc(value) == value;
}

} // namespace

// Selling at 50 what cost 40 gives 20; a cost above the price gives a negative margin.
double profitMargin(double sellingPrice, double purchasePrice) {
    if (sellingPrice <= 0)
        return 0.0;
    return (sellingPrice - purchasePrice) / sellingPrice * 100.0;
}

QString marginText(double margin) {
    return QString::number(margin, 'f', 1) + QLatin1Char('%');
}

QString wholeOr(double quantity, int decimals) {
    return QString::number(quantity, 'f', isWhole(quantity) ? 0 : decimals);
}

QString historyQuantity(double quantity) {
    if (isWhole(quantity))
        return QString::number(quantity, 'f', 0);
    QString text = QString::number(quantity, 'f', 2);
    // 2.50 becomes 2.5, while 3.001 is first rounded to 3.00 and loses its point too, ending as 3.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString varianceText(double variance) {
    const QString figure = historyQuantity(variance);
    return variance >= 0 ? QLatin1Char('+') + figure : figure;
}

StockState badgeState(double quantity, qint64 reorderLevel) {
    return stockStateOf(quantity, reorderLevel, badgeThreshold);
}

// The 0 switches off the fallback that badgeState has.
StockState variantState(double quantity, qint64 reorderLevel) {
    return stockStateOf(quantity, reorderLevel, 0);
}

} // namespace product_figures
