#include "features/products/providers/stock_state.h"

#include "core/utils/ordered_json.h"

StockState stockStateOf(double quantity, qint64 reorderLevel, int threshold) {
    const double effective = reorderLevel >= 1 ? double(reorderLevel) : double(threshold);
    if (quantity <= 0)
        return StockState::outOfStock;
    if (quantity <= effective)
        return StockState::lowStock;
    return StockState::inStock;
}

QString quantityText(double quantity) {
    return QString::fromLatin1(formatJsonReal(quantity));
}
