#pragma once

#include "features/products/providers/stock_state.h"

#include <QString>

// The figures of the product detail screen, as text.
namespace product_figures {

// (selling - purchase) / selling x 100; 0 when the selling price is not above 0.
double profitMargin(double sellingPrice, double purchasePrice);
// The margin with one decimal followed by "%": "20.0%".
QString marginText(double margin);
// Without decimals when whole, else with `decimals` digits: 12 → "12", 12.5 → "12.50".
QString wholeOr(double quantity, int decimals);
// A history quantity: without decimals when whole, else up to two digits
// without trailing zeros (2.5 → "2.5").
QString historyQuantity(double quantity);
// "+" before a variance of 0 or more: "+2", "+0", "-3".
QString varianceText(double variance);
// The stock badge's state: low up to the reorder level when it is 1 or more,
// else up to 5.
StockState badgeState(double quantity, qint64 reorderLevel);
// A variant's stock chip: low only up to its own reorder level.
StockState variantState(double quantity, qint64 reorderLevel);

} // namespace product_figures
