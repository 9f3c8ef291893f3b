#include "features/reports/data/daily_sales_repository.h"

#include "core/data/sales_figures.h"
#include "core/db/app_database.h"
#include "core/utils/day_range.h"
#include "core/utils/log_categories.h"

#include <QHash>
#include <QMap>

namespace {

// The local calendar day of a stored moment, as "yyyy-MM-dd".
QString localDay(const QString& column) {
    return QStringLiteral("date(%1, 'unixepoch', 'localtime')").arg(column);
}

// The counted orders of the days (salesFigures): created from the start of
// the first day to before the start of the day after the last, read along the
// creation index.
const QString countedOrders =
    QStringLiteral("FROM orders WHERE created_at >= ?1 AND created_at < ?2 AND ") +
    salesFigures::countedOrders;

// A sale's part paid at the till, in SQL: its amount, the paid amount
// within it; a refund's row or a sale of nothing its whole amount.
const QString paidPart =
    QStringLiteral("(CASE WHEN order_amount > 0 THEN MIN(MAX(paid_amount, 0), order_amount) "
                   "ELSE order_amount END)");

// The payment method a return's money went back by, in SQL over the return
// "r" and its sale "o": back to the customer's account stands under credit;
// to the bank under the sale's own bank method (a bank transfer when the
// sale is not here or was paid otherwise); anything else under cash.
const QString returnMethod = QStringLiteral(
    "(CASE WHEN r.refund_method = 'receivable' THEN 'credit' "
    "WHEN r.refund_method = 'bank' THEN (CASE WHEN o.payment_method IN ('card', "
    "'bank_transfer') THEN o.payment_method ELSE 'bank_transfer' END) ELSE 'cash' END)");

struct DayMethod {
    int count = 0;
    double total = 0.0;
};
// Per day ("yyyy-MM-dd"), per method.
using MethodsByDay = QHash<QString, QMap<QString, DayMethod>>;

struct ReturnAmounts {
    double amount = 0.0;
    double tax = 0.0;
};

struct DayReturns {
    QHash<QString, ReturnAmounts> byDay;
    MethodsByDay methods;
};

DayReturns selectReturns(Session& session, const SqlArgs& bounds) {
    DayReturns returns;
    try {
        const QString sql =
            QStringLiteral("SELECT %1 AS ret_date, TOTAL(total_amount) AS "
                           "return_amount, TOTAL(tax_amount) AS return_tax "
                           "FROM sales_returns WHERE %2 AND "
                           "return_date >= ?1 AND return_date < ?2 GROUP BY ret_date")
                .arg(localDay(QStringLiteral("return_date")), salesFigures::takenOffReturns);
        for (const ResultRow& row : session.customSelect(sql, bounds))
            returns.byDay.insert(row.text("ret_date"),
                                 {row.real("return_amount"), row.real("return_tax")});
        const QString byMethod =
            QStringLiteral("SELECT %1 AS ret_date, %2 AS method, TOTAL(r.total_amount) AS "
                           "return_amount FROM sales_returns r LEFT JOIN orders o ON "
                           "o.id = r.order_id WHERE r.%3 AND r.return_date >= ?1 AND "
                           "r.return_date < ?2 GROUP BY ret_date, method")
                .arg(localDay(QStringLiteral("r.return_date")), returnMethod,
                     salesFigures::takenOffReturns);
        for (const ResultRow& row : session.customSelect(byMethod, bounds))
            returns.methods[row.text("ret_date")][row.text("method")].total -=
                row.real("return_amount");
    } catch (const std::exception& error) {
        qCWarning(lcDb).noquote() << "DailySalesRepository: returns not taken off: " +
                                         QString::fromUtf8(error.what());
        returns = {};
    }
    return returns;
}

// The orders' lines of each day: a sale's paid part under its method, its
// unpaid part under credit, a refund's row under its method; the count of
// a line is the orders it holds a part of, refunds not among them.
MethodsByDay selectOrderMethods(Session& session, const QString& day, const SqlArgs& bounds) {
    MethodsByDay methods;
    const QString sql =
        QStringLiteral("SELECT sale_date, method, %1 AS method_count, TOTAL(amount) AS "
                       "method_total FROM ("
                       "SELECT %2 AS sale_date, payment_method AS method, %3 AS amount, "
                       "order_amount, customer_id %4 AND NOT (order_amount > 0 AND %3 <= 0) "
                       "UNION ALL "
                       "SELECT %2, 'credit', order_amount - %3, order_amount, customer_id %4 "
                       "AND order_amount - %3 > 0) GROUP BY sale_date, method")
            .arg(salesFigures::orderCount, day, paidPart, countedOrders);
    for (const ResultRow& row : session.customSelect(sql, bounds)) {
        DayMethod& line = methods[row.text("sale_date")][row.text("method")];
        line.count += int(row.integer("method_count"));
        line.total += row.real("method_total");
    }
    return methods;
}

} // namespace

DailySalesData DailySalesRepository::select(Session& session, const QDate& start,
                                            const QDate& end) {
    const SqlArgs bounds{toSql(dayStartSeconds(start)), toSql(dayStartSeconds(end.addDays(1)))};
    const QString day = localDay(QStringLiteral("created_at"));
    const QList<ResultRow> days = session.customSelect(
        QStringLiteral("SELECT %1 AS sale_date, %3 AS order_count, "
                       "TOTAL(order_amount) AS total_amount, TOTAL(total_tax) AS total_tax, "
                       "TOTAL(total_discount + coupon_discount) AS total_discount %2 "
                       "GROUP BY sale_date ORDER BY sale_date DESC")
            .arg(day, countedOrders, salesFigures::orderCount),
        bounds);
    MethodsByDay methods = selectOrderMethods(session, day, bounds);
    const DayReturns returns = selectReturns(session, bounds);
    for (auto d = returns.methods.cbegin(); d != returns.methods.cend(); ++d)
        for (auto m = d->cbegin(); m != d->cend(); ++m)
            methods[d.key()][m.key()].total += m->total;

    DailySalesData data;
    for (const ResultRow& row : days) {
        const QString date = row.text("sale_date");
        const ReturnAmounts returned = returns.byDay.value(date);
        DailySalesEntry entry;
        entry.date = QDate::fromString(date, Qt::ISODate);
        entry.orderCount = int(row.integer("order_count"));
        entry.totalAmount = row.real("total_amount") - returned.amount;
        entry.totalTax = row.real("total_tax") - returned.tax;
        entry.totalDiscount = row.real("total_discount");
        entry.averageOrder = entry.orderCount >= 1 ? entry.totalAmount / entry.orderCount : 0.0;
        const QMap<QString, DayMethod> lines = methods.value(date);
        for (auto m = lines.cbegin(); m != lines.cend(); ++m)
            entry.paymentMethods.append({m.key(), m->count, m->total});
        data.totalAmount += entry.totalAmount;
        data.totalTax += entry.totalTax;
        data.totalOrders += entry.orderCount;
        data.entries.append(entry);
    }
    data.averageOrder = data.totalOrders >= 1 ? data.totalAmount / data.totalOrders : 0.0;
    return data;
}

QCoro::Task<DailySalesData> DailySalesRepository::getDailySales(QDate start, QDate end) {
    return m_db.run([start, end](Session& s) { return select(s, start, end); });
}
