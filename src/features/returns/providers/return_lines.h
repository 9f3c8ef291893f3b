#pragma once

#include "features/orders/data/return_item_input.h"

#include <QList>
#include <QString>

// What the return screens work out from the lines being entered.

// quantity × unit price + tax (the discount takes no part).
double returnLineTotal(const ReturnItemInput& line);
// The sum of the lines' totals.
double returnTotalOf(const QList<ReturnItemInput>& lines);
// "2.0 x 10.00": the quantity in its shortest form with at least one decimal,
// then the unit price as an amount.
QString returnLineDetail(const ReturnItemInput& line);
