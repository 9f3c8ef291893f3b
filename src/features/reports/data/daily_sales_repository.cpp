#include "features/reports/data/daily_sales_repository.h"

#include "core/data/sales_figures.h"
#include "core/db/app_database.h"
#include "core/utils/day_range.h"
#include "core/utils/log_categories.h"

#include <QHash>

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

struct ReturnAmounts {
    double amount = 0.0;
    double tax = 0.0;
};

QHash<QString, ReturnAmounts> selectReturns(Session& session, const SqlArgs& bounds) {
    QHash<QString, ReturnAmounts> returns;
    try {
        const QString sql =
            QStringLiteral("SELECT %1 AS ret_date, TOTAL(total_amount) AS "
                           "return_amount, TOTAL(tax_amount) AS return_tax "
                           "FROM sales_returns WHERE %2 AND "
                           "return_date >= ?1 AND return_date < ?2 GROUP BY ret_date")
                .arg(localDay(QStringLiteral("return_date")), salesFigures::takenOffReturns);
        for (const ResultRow& row : session.customSelect(sql, bounds))
            returns.insert(row.text("ret_date"),
                           {row.real("return_amount"), row.real("return_tax")});
    } catch (const std::exception& error) {
        qCWarning(lcDb).noquote() << "DailySalesRepository: returns not taken off: " +
                                         QString::fromUtf8(error.what());
        returns.clear();
    }
    return returns;
}

} // namespace

DailySalesData DailySalesRepository::select(Session& session, const QDate& start,
                                            const QDate& end) {
    const SqlArgs bounds{toSql(dayStartSeconds(start)), toSql(dayStartSeconds(end.addDays(1)))};
    const QString day = localDay(QStringLiteral("created_at"));
    const QList<ResultRow> days = session.customSelect(
        QStringLiteral("SELECT %1 AS sale_date, COUNT(*) AS order_count, "
                       "TOTAL(order_amount) AS total_amount, TOTAL(total_tax) AS total_tax, "
                       "TOTAL(total_discount + coupon_discount) AS total_discount %2 "
                       "GROUP BY sale_date ORDER BY sale_date DESC")
            .arg(day, countedOrders),
        bounds);
    QHash<QString, QList<PaymentMethodBreakdown>> methods;
    const QList<ResultRow> methodRows = session.customSelect(
        QStringLiteral("SELECT %1 AS sale_date, payment_method, COUNT(*) AS method_count, "
                       "TOTAL(order_amount) AS method_total %2 "
                       "GROUP BY sale_date, payment_method ORDER BY sale_date DESC")
            .arg(day, countedOrders),
        bounds);
    for (const ResultRow& row : methodRows)
        methods[row.text("sale_date")].append({row.text("payment_method"),
                                               int(row.integer("method_count")),
                                               row.real("method_total")});
    const QHash<QString, ReturnAmounts> returns = selectReturns(session, bounds);

    DailySalesData data;
    for (const ResultRow& row : days) {
        const QString date = row.text("sale_date");
        const ReturnAmounts returned = returns.value(date);
        DailySalesEntry entry;
        entry.date = QDate::fromString(date, Qt::ISODate);
        entry.orderCount = int(row.integer("order_count"));
        entry.totalAmount = row.real("total_amount") - returned.amount;
        entry.totalTax = row.real("total_tax") - returned.tax;
        entry.totalDiscount = row.real("total_discount");
        entry.averageOrder = entry.orderCount >= 1 ? entry.totalAmount / entry.orderCount : 0.0;
        entry.paymentMethods = methods.value(date);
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
