#pragma once

#include "core/db/session.h"

#include <QString>

// What every sales figure counts, so that a figure of one name (today's
// sales, a day's sales, an hour's revenue) has one value on every screen
// that shows it: the stored amounts of the orders that are not cancelled nor
// refused by the server (a refund's row, negative, takes its amount back)
// less the amounts of the approved sales returns dated in the same span.
namespace salesFigures {

// The condition on `orders` that keeps the rows a sales figure counts.
inline const QString countedOrders =
    QStringLiteral("order_status != 'cancelled' AND refusal IS NULL");
// Of those rows, the condition that keeps the orders a count of orders
// counts: a refund's row (its amount negative, its customer the link
// "refund:" and its sale) takes its amount back but is no order.
inline const QString isOrder =
    QStringLiteral("(order_amount >= 0 AND COALESCE(customer_id, '') NOT LIKE 'refund:%')");
// The number of orders among the rows a statement groups, in SQL.
inline const QString orderCount =
    QStringLiteral("COUNT(CASE WHEN ") + isOrder + QStringLiteral(" THEN 1 END)");
// The condition on `sales_returns` that keeps the returns a sales figure
// takes off.
inline const QString takenOffReturns = QStringLiteral("status = 'approved'");

// The orders counted (refunds not among them) and their net sales from
// `from` to before `to`, both Unix seconds: their creation times, the
// returns' dates.
struct SpanSales {
    int orders = 0;
    double sales = 0.0;

    bool operator==(const SpanSales&) const = default;
};
SpanSales spanSales(Session& session, qint64 from, qint64 to);

} // namespace salesFigures
