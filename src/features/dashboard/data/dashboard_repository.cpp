/*
 * Works out the dashboard's figures: totals, sales per day and per hour, top products, order
 * statuses and short lists of products and orders. The get methods hand a static function to the
 * database's run, and those that depend on the current time read the clock once, at the call, so
 * all parts of a result share one moment. Day and hour figures run between local midnights, use
 * the conditions in salesFigures and take returns off. Top products and statuses cover a window
 * that opens windowSeconds before today's midnight and use OrderRepository's condition for refused
 * orders instead.
 */
#include "features/dashboard/data/dashboard_repository.h"

#include "core/data/sales_figures.h"
#include "core/utils/clock.h"
#include "core/utils/day_range.h"
#include "features/orders/data/order_repository.h"
#include "features/products/data/product_repository.h"
#include "features/stock/data/stock_repository.h"

#include <QHash>

#include <cmath>

// A query added below that reads another table needs that table here too, so that whoever follows
// this set learns of its writes.
QSet<QString> DashboardRepository::tablesRead() {
    return {Order::table().actualTableName(),          OrderItem::table().actualTableName(),
            SalesReturn::table().actualTableName(),    Product::table().actualTableName(),
            ProductVariant::table().actualTableName(), Contact::table().actualTableName()};
}

namespace {

qint64 secs(const QDateTime& moment) {
    return moment.toSecsSinceEpoch();
}

// The net sales and order counts of `days` consecutive calendar days from
// `first`, as every sales figure counts them (salesFigures): two grouped
// reads, one over the orders and one over the approved returns, each on its
// date index. A day runs from its local midnight to the next one, so a day
// the clocks change on has 23 or 25 hours and the days keep their dates.
struct DaySeries {
    QList<double> sales;
    QList<double> orders;
};

DaySeries daySeries(Session& s, const QDate& first, int days) {
    // Every day starts at zero, because a day without rows is missing from the grouped results and
    // would otherwise leave a gap.
    DaySeries series{QList<double>(days, 0.0), QList<double>(days, 0.0)};
    // ?1 is the first day's midnight, ?(d + 2) the midnight ending day d.
    SqlArgs bounds{dayStartSeconds(first)};
    // Builds the expression that gives a row its day number. For two days it is CASE WHEN
    // created_at < ?2 THEN 0 WHEN created_at < ?3 THEN 1 END. The first match wins, so upper
    // bounds are enough as long as they ascend, and the WHERE clause keeps out rows before the
    // first day.
    const auto dayOf = [&](const QString& column) {
        QString which = QStringLiteral("CASE");
        for (int d = 0; d < days; ++d)
            which += QStringLiteral(" WHEN %1 < ?%2 THEN %3").arg(column).arg(d + 2).arg(d);
        return which + QStringLiteral(" END");
    };
    // Seven days give eight bounds, ?1 to ?8, with each day's end serving as the start of the
    // next.
    for (int d = 0; d < days; ++d)
        bounds << dayStartSeconds(first.addDays(d + 1));
    const QString end = QStringLiteral("?%1").arg(days + 1);
    // TOTAL gives 0.0 where SUM would give null. All four parts go into one arg call, which fills
    // them in a single pass, so the inserted text is not searched for place markers.
    for (const ResultRow& row :
         s.customSelect(QStringLiteral("SELECT %1 AS d, %4 AS n, "
                                       "TOTAL(order_amount) AS total FROM orders "
                                       "WHERE created_at >= ?1 AND created_at < %2 AND %3 "
                                       "GROUP BY d")
                            .arg(dayOf(QStringLiteral("created_at")), end,
                                 salesFigures::countedOrders, salesFigures::orderCount),
                        bounds)) {
        const qint64 d = row.integer(QStringLiteral("d"));
        series.sales[d] += row.real(QStringLiteral("total"));
        series.orders[d] = double(row.integer(QStringLiteral("n")));
    }
    // Returns count on their return date, not on the day of the sale, so a day with 100 sold and
    // 130 returned ends at -30. The order counts are not lowered.
    for (const ResultRow& row : s.customSelect(
             QStringLiteral("SELECT %1 AS d, TOTAL(total_amount) AS total "
                            "FROM sales_returns WHERE %2 AND return_date >= ?1 "
                            "AND return_date < %3 GROUP BY d")
                 .arg(dayOf(QStringLiteral("return_date")), salesFigures::takenOffReturns, end),
             bounds))
        series.sales[row.integer(QStringLiteral("d"))] -= row.real(QStringLiteral("total"));
    return series;
}

qint64 windowStart(const QDateTime& now) {
    // Counted from midnight and not from now, so the window stays the same for the whole day and
    // repeated reads agree on its start.
    return secs(DashboardRepository::dayStart(now)) - DashboardRepository::windowSeconds;
}

} // namespace

// Percentage change between two figures: 80 to 100 gives 25, and 100 to 50 gives -50. Without a
// positive base no ratio makes sense, so growth from zero, or from a day that returns made
// negative, is given as 100, and anything else as 0.
double dashboardChange(double previous, double last) {
    if (previous > 0)
        return (last - previous) / previous * 100.0;
    return last > 0 ? 100.0 : 0.0;
}

DashboardRepository::DashboardRepository(AppDatabase& db, const Clock& clock)
    : m_db(db)
    , m_clock(clock) {}

// Takes the date as the moment itself shows it and gives local midnight of that date, so a moment
// in UTC has to be made local first.
QDateTime DashboardRepository::dayStart(const QDateTime& moment) {
    return QDateTime(moment.date(), QTime(0, 0));
}

QCoro::Task<DashboardStats> DashboardRepository::getStats() {
    // The time is read in the capture, before the work is handed over. The lambda holds only that
    // value and not the repository.
    return m_db.run([now = m_clock.now()](Session& s) { return stats(s, now); });
}

QCoro::Task<DashboardStatsWithTrend> DashboardRepository::getStatsWithTrend() {
    return m_db.run([now = m_clock.now()](Session& s) { return statsWithTrend(s, now); });
}

QCoro::Task<QList<DailyRevenue>> DashboardRepository::getWeeklyRevenue(QDateTime start) {
    return m_db.run([start](Session& s) { return weeklyRevenue(s, start); });
}

QCoro::Task<QList<HourlyRevenue>> DashboardRepository::getHourlyRevenue(QDateTime day) {
    return m_db.run([day](Session& s) { return hourlyRevenue(s, day); });
}

QCoro::Task<QList<TopProductData>> DashboardRepository::getTopSellingProducts() {
    return m_db.run([now = m_clock.now()](Session& s) { return topSellingProducts(s, now); });
}

QCoro::Task<QList<OrderStatusData>> DashboardRepository::getOrderStatusDistribution() {
    return m_db.run([now = m_clock.now()](Session& s) { return orderStatusDistribution(s, now); });
}

QCoro::Task<QList<Product>> DashboardRepository::getExpiringProducts() {
    return m_db.run([now = m_clock.now()](Session& s) { return expiringProducts(s, now); });
}

QCoro::Task<QList<Product>> DashboardRepository::getLowStockProducts() {
    return m_db.run([](Session& s) { return lowStockProducts(s); });
}

QCoro::Task<QList<Order>> DashboardRepository::getRecentOrders() {
    return m_db.run([](Session& s) { return recentOrders(s); });
}

DashboardStats DashboardRepository::stats(Session& s, const QDateTime& now) {
    // Both ends are found by date, as in daySeries, so today's figures cover the same span as the
    // last day of the trend.
    const qint64 today = dayStartSeconds(now.date());
    const qint64 tomorrow = dayStartSeconds(now.date().addDays(1));
    DashboardStats stats;
    // Every product less the inactive ones ("active" holds only 0 or 1): a
    // table's whole count only walks its pages, several times quicker than
    // reading the active ones' entries one by one, which are nearly all.
    stats.totalProducts = int(
        sqlToInteger(s.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM products) - "
                                             "(SELECT COUNT(*) FROM products WHERE active = 0)"))));
    stats.totalCustomers = int(sqlToInteger(
        s.scalar(QStringLiteral("SELECT COUNT(*) FROM contacts WHERE is_customer = 1"))));
    // The day the order list's banner and the daily sales report count too.
    const salesFigures::SpanSales sales = salesFigures::spanSales(s, today, tomorrow);
    stats.todayOrders = sales.orders;
    stats.todaySales = sales.sales;
    return stats;
}

DashboardStatsWithTrend DashboardRepository::statsWithTrend(Session& s, const QDateTime& now) {
    DashboardStatsWithTrend trend;
    trend.stats = stats(s, now);
    // Starts six days back so that today is the last entry: on the 10th, index 0 is the 4th, 5 is
    // the 9th and 6 is the 10th. The changes below therefore set today so far against the whole of
    // yesterday.
    const DaySeries series = daySeries(s, now.date().addDays(-6), 7);
    trend.salesTrend = series.sales;
    trend.ordersTrend = series.orders;
    trend.salesChange = dashboardChange(series.sales[5], series.sales[6]);
    trend.ordersChange = dashboardChange(series.orders[5], series.orders[6]);
    return trend;
}

// Gives seven days from the date of start, whatever weekday that is, and ignores its time. The
// entries carry no date, so their position is what tells the day.
QList<DailyRevenue> DashboardRepository::weeklyRevenue(Session& s, const QDateTime& start) {
    QList<DailyRevenue> week;
    for (const double sales : daySeries(s, start.date(), 7).sales)
        week.append(DailyRevenue{sales});
    return week;
}

QList<HourlyRevenue> DashboardRepository::hourlyRevenue(Session& s, const QDateTime& moment) {
    const qint64 start = dayStartSeconds(moment.date());
    const qint64 end = dayStartSeconds(moment.date().addDays(1));
    QList<HourlyRevenue> hours;
    // All 24 hours are made first, so that an hour can be used as the index and hours without
    // sales stay at 0. When the clocks change, a skipped hour remains 0 and a repeated one
    // collects both its passes.
    for (int h = 0; h < 24; ++h)
        hours.append(HourlyRevenue{h, 0.0});
    // The day's few hundred rows are read and put in their local hour here,
    // by the same time zone rules as every other date the application shows.
    const auto localHour = [](qint64 at) {
        return QDateTime::fromSecsSinceEpoch(at).time().hour();
    };
    s.customSelectEach(QStringLiteral("SELECT created_at, order_amount FROM orders "
                                      "WHERE created_at >= ?1 AND created_at < ?2 AND %1")
                           .arg(salesFigures::countedOrders),
                       {start, end}, [&](const SqlValue* values) {
                           hours[localHour(sqlToInteger(values[0]))].revenue +=
                               sqlToReal(values[1]);
                       });
    // A return counts in the hour it was recorded, among those dated this day.
    s.customSelectEach(QStringLiteral("SELECT created_at, total_amount FROM sales_returns "
                                      "WHERE %1 AND return_date >= ?1 AND return_date < ?2")
                           .arg(salesFigures::takenOffReturns),
                       {start, end}, [&](const SqlValue* values) {
                           // A return dated the 3rd but recorded on the 4th at 09:15 comes off
                           // hour 9 of the 3rd. This keeps the hours in line with daySeries, which
                           // also picks returns by their return date.
                           hours[localHour(sqlToInteger(values[0]))].revenue -=
                               sqlToReal(values[1]);
                       });
    return hours;
}

// Ranks by revenue, where a line with price 10, quantity 3, tax 2 and discount 5 brings 27. The
// cast applies to each line before the sum, so two lines of 1.5 add up to a quantity of 2, while
// the revenue uses the full 1.5. Equal revenues are ordered by product id, which keeps the list
// stable between reads.
QList<TopProductData> DashboardRepository::topSellingProducts(Session& s, const QDateTime& now) {
    // Grouped over the window's lines first; only the five kept look up
    // their product. CAST drops a quantity's fraction towards zero.
    const QList<ResultRow> rows = s.customSelect(
        QStringLiteral("SELECT i.product_id, SUM(CAST(i.quantity AS INTEGER)) AS quantity, "
                       "TOTAL(i.price * i.quantity + i.tax - i.discount) AS revenue "
                       "FROM orders o JOIN order_items i ON i.order_id = o.id "
                       "WHERE o.created_at >= ?1 AND %1 GROUP BY i.product_id "
                       "ORDER BY revenue DESC, i.product_id LIMIT ?2")
            .arg(OrderRepository::notRefused(QStringLiteral("o."))),
        {windowStart(now), qint64(topProductCount)});
    SqlArgs ids;
    QStringList marks;
    for (const ResultRow& row : rows) {
        ids << row.text(QStringLiteral("product_id"));
        // The size is read after the id was added, so numbering starts at ?1 and each mark matches
        // its id's place in the arguments.
        marks << QStringLiteral("?%1").arg(ids.size());
    }
    QHash<QString, std::pair<QString, std::optional<QString>>> names;
    // With no sales in the window there is nothing to look up, and the second read is skipped.
    if (!ids.isEmpty())
        for (const ResultRow& row : s.customSelect(
                 QStringLiteral("SELECT id, name, name_ar FROM products WHERE id IN (%1)")
                     .arg(marks.join(QStringLiteral(", "))),
                 ids))
            names.insert(
                row.text(QStringLiteral("id")),
                {row.text(QStringLiteral("name")), row.textOrNull(QStringLiteral("name_ar"))});
    QList<TopProductData> top;
    // Goes through the first result again, since the lookup by id returns its rows in no promised
    // order and the ranking would be lost. A product that is no longer in the table is listed
    // under its id.
    for (const ResultRow& row : rows) {
        const QString id = row.text(QStringLiteral("product_id"));
        const auto name = names.find(id);
        const bool known = name != names.end();
        top.append({.name = known ? name->first : id,
                    .nameAr = known ? name->second : std::nullopt,
                    .quantity = int(row.integer(QStringLiteral("quantity"))),
                    .revenue = row.real(QStringLiteral("revenue"))});
    }
    return top;
}

// Orders whose status is null or empty are counted together with the pending ones, because GROUP
// BY 1 groups by the CASE result and not by the stored column.
QList<OrderStatusData> DashboardRepository::orderStatusDistribution(Session& s,
                                                                    const QDateTime& now) {
    const QList<ResultRow> rows = s.customSelect(
        QStringLiteral("SELECT CASE WHEN order_status IS NULL OR order_status = '' "
                       "THEN 'pending' ELSE order_status END AS status, COUNT(*) AS n "
                       "FROM orders WHERE created_at >= ?1 AND %1 GROUP BY 1 "
                       "ORDER BY n DESC, status")
            .arg(OrderRepository::notRefused()),
        {windowStart(now)});
    qint64 total = 0;
    for (const ResultRow& row : rows)
        total += row.integer(QStringLiteral("n"));
    QList<OrderStatusData> shares;
    for (const ResultRow& row : rows) {
        const qint64 n = row.integer(QStringLiteral("n"));
        // With 6 of 8 orders the share is 75.0. The total can't be zero here, as the loop only
        // runs when there is a group and each group holds at least one order.
        shares.append({row.text(QStringLiteral("status")), int(n), double(n) / total * 100.0});
    }
    return shares;
}

// This window runs forward from the present second, not from midnight. Products already expired
// are left out, and so are those without an expiry date, since a comparison with null is not true.
// The rowid settles the order of equal dates.
QList<Product> DashboardRepository::expiringProducts(Session& s, const QDateTime& now) {
    return s.select(Product::table(), {.where = QStringLiteral(
                                           "active = 1 AND expiry_date > ?1 AND expiry_date <= ?2"),
                                       .args = {secs(now), secs(now) + windowSeconds},
                                       .orderBy = QStringLiteral("expiry_date, rowid"),
                                       .limit = listLimit});
}

// StockRepository supplies the conditions and only the upper bound is changed here, so a quantity
// of 9.5 is listed and one of 10 is not.
QList<Product> DashboardRepository::lowStockProducts(Session& s) {
    ProductPageQuery query = StockRepository::lowStockQuery(int(lowStockBound));
    // The list's bound is inclusive; the largest double below 10 makes it strict.
    query.maxQuantity = std::nextafter(lowStockBound, 0.0);
    return s.select(Product::table(), ProductRepository::rowsQuery(s, query, listLimit, {}));
}

// Which orders come first is left to listQuery, and only the number kept is set here.
QList<Order> DashboardRepository::recentOrders(Session& s) {
    return s.select(Order::table(), OrderRepository::listQuery({}, {}, recentOrderCount));
}
