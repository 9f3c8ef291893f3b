#pragma once

#include "core/db/session.h"

#include <QString>

// What every sales figure counts, so that a figure of one name (today's
// sales, a day's sales, an hour's revenue) has one value on every screen
// that shows it: the stored amounts of the orders that are not cancelled (a
// refund's row, negative, takes its amount back) less the amounts of the
// approved sales returns dated in the same span.
namespace salesFigures {

// The condition on `orders` that keeps the orders a sales figure counts.
inline const QString countedOrders = QStringLiteral("order_status != 'cancelled'");
// The condition on `sales_returns` that keeps the returns a sales figure
// takes off.
inline const QString takenOffReturns = QStringLiteral("status = 'approved'");

// The orders counted and their net sales from `from` to before `to`, both
// Unix seconds: their creation times, the returns' dates.
struct SpanSales {
    int orders = 0;
    double sales = 0.0;

    bool operator==(const SpanSales&) const = default;
};
SpanSales spanSales(Session& session, qint64 from, qint64 to);

} // namespace salesFigures
