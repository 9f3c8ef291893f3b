#pragma once

#include <QString>

// The orders of the stock list, in the order its menu offers them.
enum class StockSort { name, quantityAsc, quantityDesc, valueDesc };

// The product page query's name of the order.
QString stockSortName(StockSort sort);
