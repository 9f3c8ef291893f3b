#pragma once

#include "core/data/product_stock.h"

#include <QString>

// How a product's stock on hand looks in lists.
enum class StockState { outOfStock, lowStock, inStock };

// Out of stock at 0 or below; low up to the product's own reorder level when
// it is 1 or more, else up to the shop's low-stock threshold; in stock above.
StockState stockStateOf(double quantity, qint64 reorderLevel, int threshold);

// The state of a product of the type: a service is always in stock.
StockState stockStateOf(const QString& productType, double quantity, qint64 reorderLevel,
                        int threshold);

// The quantity as the shortest text that reads back as the same number, with
// ".0" on whole numbers (5 as "5.0", 2.5 as "2.5").
QString quantityText(double quantity);
