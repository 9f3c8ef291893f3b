#pragma once

#include "core/db/app_database.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class Clock;

// Today's headline figures. Sales and orders are counted as every sales
// figure counts them (salesFigures): the amounts of the orders that are not
// cancelled less the approved sales returns of the day; they may be negative.
struct DashboardStats {
    double todaySales = 0.0;
    int todayOrders = 0;
    int totalProducts = 0;
    int totalCustomers = 0;

    bool operator==(const DashboardStats&) const = default;
};

// The headline figures with the seven days behind the two trend cards, the
// day six days ago first and today last, and today's change against
// yesterday in percent (dashboardChange).
struct DashboardStatsWithTrend {
    DashboardStats stats{};
    QList<double> salesTrend{};
    QList<double> ordersTrend{};
    double salesChange = 0.0;
    double ordersChange = 0.0;

    bool operator==(const DashboardStatsWithTrend&) const = default;
};

// The net revenue of one calendar day; its place in the list names the day.
struct DailyRevenue {
    double revenue = 0.0;
    bool operator==(const DailyRevenue&) const = default;
};

// The net revenue of one local hour (0 to 23) of a day.
struct HourlyRevenue {
    int hour = 0;
    double revenue = 0.0;
    bool operator==(const HourlyRevenue&) const = default;
};

// A product's sales over the last 30 days: the whole units of its lines and
// what they brought (price × quantity + tax − discount). A product no longer
// stored ranks under its id, without an Arabic name.
struct TopProductData {
    QString name;
    std::optional<QString> nameAr{};
    int quantity = 0;
    double revenue = 0.0;
    bool operator==(const TopProductData&) const = default;
};

// How many of the last 30 days' orders carry a status, and their share in
// percent. An empty status counts as "pending".
struct OrderStatusData {
    QString status;
    int count = 0;
    double percentage = 0.0;
    bool operator==(const OrderStatusData&) const = default;
};

// Today's change of a series against yesterday, in percent: against a
// yesterday above 0 the relative change; otherwise 100 when today is above 0
// and 0 when it is not. Neither capped nor rounded.
double dashboardChange(double previous, double last);

// Every figure the dashboard shows, read from the local database alone (it
// never writes). Each sum is computed by SQLite over the stored amounts. Days
// are calendar days, from a local midnight to the next (23 or 25 hours on a
// day the clocks change), the start inside, the end outside; date-times are
// bound as Unix seconds. The sales figures (today's,
// the day series, the hours) count the orders that are not cancelled,
// whatever their source, a negative amount lowering the sums it enters, and
// take the approved sales returns of a window off its sales; the rankings,
// status shares and recent orders read orders of every status.
class DashboardRepository {
public:
    static constexpr qint64 daySeconds = 86'400;
    // The window of the rankings, the status shares and the expiry alert.
    static constexpr qint64 windowSeconds = 30 * daySeconds;
    // Products with less than this in stock are low.
    static constexpr double lowStockBound = 10.0;
    static constexpr int listLimit = 10;
    static constexpr int topProductCount = 5;
    static constexpr int recentOrderCount = 5;

    DashboardRepository(AppDatabase& db, const Clock& clock);

    AppDatabase& database() const { return m_db; }
    // The tables the figures are read from.
    static QSet<QString> tablesRead();

    QCoro::Task<DashboardStats> getStats();
    QCoro::Task<DashboardStatsWithTrend> getStatsWithTrend();
    // Seven calendar days, the first the day holding `start`.
    QCoro::Task<QList<DailyRevenue>> getWeeklyRevenue(QDateTime start);
    // The 24 local hours of the day holding `day`, hour 0 first.
    QCoro::Task<QList<HourlyRevenue>> getHourlyRevenue(QDateTime day);
    // At most five, best revenue first. Neither this nor the statuses counts
    // a sale or refund the server did not accept (OrderRepository::isRefusedIn).
    QCoro::Task<QList<TopProductData>> getTopSellingProducts();
    // Most frequent first.
    QCoro::Task<QList<OrderStatusData>> getOrderStatusDistribution();
    // Active products expiring after now and within 30 days, soonest first, at most ten.
    QCoro::Task<QList<Product>> getExpiringProducts();
    // The stock list's low-stock read, with less than 10 left: active
    // products that hold stock, fewest first, at most ten.
    QCoro::Task<QList<Product>> getLowStockProducts();
    // The newest five orders, of any status or source.
    QCoro::Task<QList<Order>> getRecentOrders();

    // The same reads inside a caller's session, at the moment `now`.
    static DashboardStats stats(Session& session, const QDateTime& now);
    static DashboardStatsWithTrend statsWithTrend(Session& session, const QDateTime& now);
    static QList<DailyRevenue> weeklyRevenue(Session& session, const QDateTime& start);
    static QList<HourlyRevenue> hourlyRevenue(Session& session, const QDateTime& day);
    static QList<TopProductData> topSellingProducts(Session& session, const QDateTime& now);
    static QList<OrderStatusData> orderStatusDistribution(Session& session, const QDateTime& now);
    static QList<Product> expiringProducts(Session& session, const QDateTime& now);
    static QList<Product> lowStockProducts(Session& session);
    static QList<Order> recentOrders(Session& session);

    // Local midnight of the day holding `moment`.
    static QDateTime dayStart(const QDateTime& moment);

private:
    AppDatabase& m_db;
    const Clock& m_clock;
};
