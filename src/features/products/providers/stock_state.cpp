/*
 * Sorts a quantity into out of stock, low or in stock, and writes quantities as text.
 */
#include "features/products/providers/stock_state.h"

#include "core/utils/ordered_json.h"

StockState stockStateOf(double quantity, qint64 reorderLevel, int threshold) {
    // With reorder level 0 and threshold 5, a quantity of 5 is low and 6 is in stock; with reorder
    // level 3, 4 is already in stock.
    const double effective = reorderLevel >= 1 ? double(reorderLevel) : double(threshold);
    if (quantity <= 0)
        return StockState::outOfStock;
    if (quantity <= effective)
        return StockState::lowStock;
    return StockState::inStock;
}

StockState stockStateOf(const QString& productType, double quantity, qint64 reorderLevel,
                        int threshold) {
    if (!holdsStock(productType))
        return StockState::inStock;
    return stockStateOf(quantity, reorderLevel, threshold);
}

QString quantityText(double quantity) {
    return QString::fromLatin1(formatJsonReal(quantity));
}
