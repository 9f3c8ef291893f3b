/*
 * Gets a span's net sales from two sums: the counted orders' total less the approved returns'.
 */
#include "core/data/sales_figures.h"

#include "core/db/result_row.h"

namespace salesFigures {

SpanSales spanSales(Session& session, qint64 from, qint64 to) {
    const SqlArgs span{from, to};
    // With no GROUP BY the aggregates yield one row even for an empty span, so first() has a row.
    const QList<ResultRow> orders =
        session.customSelect(QStringLiteral("SELECT ") + orderCount +
                                 QStringLiteral(" AS n, TOTAL(order_amount) AS total FROM orders "
                                                "WHERE created_at >= ?1 AND created_at < ?2 AND ") +
                                 countedOrders,
                             span);
    const double returned = sqlToReal(
        session.scalar(QStringLiteral("SELECT TOTAL(total_amount) FROM sales_returns "
                                      "WHERE return_date >= ?1 AND return_date < ?2 AND ") +
                           takenOffReturns,
                       span));
    // Orders of 100 and 50, a refund row of -20 and a return of 30 give 2 orders and 130 - 30 =
    // 100.
    return {.orders = int(orders.first().integer(QStringLiteral("n"))),
            .sales = orders.first().real(QStringLiteral("total")) - returned};
}

} // namespace salesFigures
