// The dashboard's figures over a real database file, in a pinned time zone,
// at a clock set by the test: today's figures and changes, the day series
// and their edges at local midnights, the approved returns taken off, the
// rankings, the stock alerts and the recent orders; then the holder of the
// figures (refresh, chart steps) and the chart's rules.

#include "core/utils/clock.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/dashboard/providers/dashboard_chart_model.h"
#include "features/dashboard/providers/dashboard_figures.h"
#include "features/dashboard/ui/dashboard_texts.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include "../orders/order_records.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>

#include <ctime>

using namespace order_records;

namespace {

// Tuesday 10 March 2026, 15:00 local time.
QDateTime at(int day, int hour = 12, int minute = 0, int second = 0, int month = 3) {
    // The year is fixed at 2026 and the month comes last, so at(8, 0, 0, 0, 2) is midnight on 8
    // February. The result is local time, so the instant it stands for depends on the zone in
    // force.
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
}
// The moment a Fixture's clock starts at. Against it, day 9 is yesterday, day 4 is the first of
// the trend's seven days, and Monday 9 March starts the current week.
const QDateTime now = at(10, 15);

// Members are built in the order declared and destroyed in reverse: the database needs the file's
// path, and the repository needs both database and clock. Keep that order when adding members. The
// clock's lambda holds this, so a Fixture must stay where it was built and not be copied.
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    QDateTime moment = now;
    // The lambda reads moment at each call, so a test moves time by assigning f.moment, even after
    // the repository or a DashboardFigures has been built.
    Clock clock{[this] { return moment; }};
    DashboardRepository repository{db, clock};

    // A return carries two times. The date decides which day it is taken off, while the creation
    // time decides which hour of that day it lowers; tests that don't care about hours leave the
    // second out.
    void salesReturn(double amount, const QDateTime& date, const QString& status = "approved",
                     std::optional<QDateTime> created = std::nullopt) {
        // The counter is static, so it runs on across fixtures and gives each return of the
        // process its own id and number.
        static int count = 0;
        const int n = ++count;
        auto row = SalesReturnsCompanion::insert(QStringLiteral("sr-%1").arg(n),
                                                 QStringLiteral("SR-%1").arg(n), date);
        row.status = status;
        row.totalAmount = amount;
        // Without a separate creation time the return counts as recorded at the moment it is
        // dated.
        row.createdAt = created.value_or(date);
        await(db.insert(db.salesReturns(), row));
    }
    // The name is built as "Product " plus the id, which the ranking test relies on: "p-2" must
    // come back as "Product p-2", while an id without a product row comes back bare.
    void product(const QString& id, double quantity, std::optional<QDateTime> expiry = std::nullopt,
                 bool active = true, const QString& type = "product",
                 std::optional<QString> nameAr = std::nullopt) {
        auto row = ProductsCompanion::insert(id, "Product " + id, 5);
        row.quantity = quantity;
        row.expiryDate = expiry;
        row.active = active;
        row.productType = type;
        row.nameAr = nameAr;
        await(db.insert(db.products(), row));
    }
    // The two flags are independent, so one contact can be customer and supplier at once.
    void contact(const QString& id, bool customer, bool supplier) {
        auto row = ContactsCompanion::insert(id, id);
        row.isCustomer = customer;
        row.isSupplier = supplier;
        await(db.insert(db.contacts(), row));
    }
    // Keeps the order of the list, so comparing the ids checks the sorting of a query as well as
    // its contents.
    QStringList ids(const QList<Product>& products) {
        QStringList list;
        for (const Product& p : products)
            list << p.id;
        return list;
    }
};

} // namespace

// Qt Test runs the private slots as tests, with initTestCase before the others. A slot whose name
// ends in _data fills the table for the slot of the same name, which then runs once per row and
// reads its columns with QFETCH.
class TestDashboardRepository : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A zone without daylight saving: every local day is 24 hours.
        qputenv("TZ", "Asia/Riyadh");
        // Makes the C library read TZ again; setting the variable alone may leave the earlier zone
        // in use.
        tzset();
    }

    void emptyDatabaseGivesZeros() {
        Fixture f;
        const DashboardStatsWithTrend trend = await(f.repository.getStatsWithTrend());
        // A default DashboardStats has to equal the answer for no rows, so sums over nothing must
        // arrive as zero.
        QCOMPARE(trend.stats, DashboardStats{});
        // The series keeps its seven entries even without data, so its length never depends on
        // what was sold.
        QCOMPARE(trend.salesTrend, QList<double>(7, 0.0));
        QCOMPARE(trend.ordersTrend, QList<double>(7, 0.0));
        QCOMPARE(trend.salesChange, 0.0);
        QCOMPARE(trend.ordersChange, 0.0);
        // The ranking and the status shares are empty lists here, unlike the week below, which
        // still gives seven days of zero.
        QCOMPARE(await(f.repository.getTopSellingProducts()), QList<TopProductData>{});
        QCOMPARE(await(f.repository.getOrderStatusDistribution()), QList<OrderStatusData>{});
        QCOMPARE(await(f.repository.getWeeklyRevenue(at(2, 0))),
                 QList<DailyRevenue>(7, DailyRevenue{}));
    }

    // The change is a percentage of yesterday's figure: 200 to 150 is -50 / 200, or -25. When
    // yesterday is zero or below, that division has no useful meaning, so a positive today reads
    // as 100, and zero on both days reads as 0.
    void changeAgainstYesterday_data() {
        QTest::addColumn<double>("yesterday");
        QTest::addColumn<double>("today");
        QTest::addColumn<double>("change");
        QTest::newRow("from nothing") << 0.0 << 50.0 << 100.0;
        QTest::newRow("nothing either day") << 0.0 << 0.0 << 0.0;
        QTest::newRow("fall") << 200.0 << 150.0 << -25.0;
        QTest::newRow("returns beyond sales yesterday") << -30.0 << 10.0 << 100.0;
        QTest::newRow("fraction kept") << 3.0 << 4.0 << 100.0 / 3.0;
        QTest::newRow("nothing today after sales") << 40.0 << 0.0 << -100.0;
    }
    void changeAgainstYesterday() {
        QFETCH(double, yesterday);
        QFETCH(double, today);
        QFETCH(double, change);
        // The rule is checked alone first, so a failure further down points to the stored figures
        // and not to the arithmetic.
        QCOMPARE(dashboardChange(yesterday, today), change);
        // The same through the stored figures: yesterday's as an order or a return.
        Fixture f;
        // A row's sign picks the record: 200 becomes an order of 200, -30 becomes a return of 30
        // with no order beside it, and 0 stores nothing.
        if (yesterday > 0)
            order(f.db, {.amount = yesterday, .createdAt = at(9, 10)});
        if (yesterday < 0)
            f.salesReturn(-yesterday, at(9, 10));
        if (today > 0)
            order(f.db, {.amount = today, .createdAt = at(10, 9)});
        const DashboardStatsWithTrend trend = await(f.repository.getStatsWithTrend());
        QCOMPARE(trend.salesChange, change);
    }

    // Today starts at local midnight and ends at the next; each day of the
    // series is 24 hours from its own, start inside and end outside. Every
    // status but "cancelled" counts, a refund's negative amount too, though a
    // refund is no order; only approved returns are taken off.
    void todayAndTheWeekAtTheirEdges() {
        Fixture f;
        order(f.db, {.amount = 30, .createdAt = at(10, 0, 0, 0)});
        order(f.db, {.amount = 20, .status = "cancelled", .createdAt = at(10, 11)});
        order(f.db, {.amount = -5, .status = "refunded", .createdAt = at(10, 12)});
        // Dated ahead by a clock set wrong: not today, as the order list and
        // the daily sales report count the day.
        order(f.db, {.amount = 7, .createdAt = at(11, 1)});
        // The last second of yesterday. With the return of 4 at the same second, yesterday comes
        // to 100 - 4 = 96.
        order(f.db, {.amount = 100, .createdAt = at(9, 23, 59, 59)});
        // Six days ago is the first day; seven days ago is outside.
        order(f.db, {.amount = 11, .createdAt = at(4, 0)});
        // One second before the series begins; if it were let in, the first entry would read 24
        // instead of 11.
        order(f.db, {.amount = 13, .createdAt = at(3, 23, 59, 59)});
        f.salesReturn(10, at(10, 0, 0, 0));
        f.salesReturn(99, at(10, 13), "pending");
        f.salesReturn(99, at(10, 13), "rejected");
        // Returns on a day without orders make it negative.
        f.salesReturn(8, at(7, 14));
        f.salesReturn(4, at(9, 23, 59, 59));

        const DashboardStatsWithTrend trend = await(f.repository.getStatsWithTrend());
        // Only the order of 30 counts: the others dated today are cancelled or refunded, and the
        // one for 7 belongs to tomorrow.
        QCOMPARE(trend.stats.todayOrders, 1);
        QCOMPARE(trend.stats.todaySales, 30.0 - 5 - 10);
        // Oldest day first, from 4 to 10 March: 11 on the 4th, -8 on the 7th, 96 on the 9th and 30
        // - 5 - 10 = 15 today.
        QCOMPARE(trend.salesTrend, (QList<double>{11, 0, 0, -8, 0, 96, 15}));
        QCOMPARE(trend.ordersTrend, (QList<double>{1, 0, 0, 0, 0, 1, 1}));
        // One order on each of the two days, so the count is unchanged although the sales fell.
        QCOMPARE(trend.ordersChange, 0.0);
        // The change uses the figures after returns: (15 - 96) / 96 gives -84.375 percent.
        QCOMPARE(trend.salesChange, (15.0 - 96) / 96 * 100);
    }

    // Across a change of clocks the days stay calendar days: the trend's
    // yesterday is the day before, the week's days keep their dates, a
    // day's hours are its own 23 or 25, and the chart steps a day at a time.
    void daysAcrossAChangeOfClocks_data() {
        QTest::addColumn<QDate>("changeDay");
        QTest::newRow("clocks forward (23-hour Sunday)") << QDate(2026, 3, 29);
        QTest::newRow("clocks back (25-hour Sunday)") << QDate(2026, 10, 25);
    }
    void daysAcrossAChangeOfClocks() {
        QFETCH(QDate, changeDay);
        // The zone is saved before it is replaced. The environment belongs to the whole process,
        // so the later tests would otherwise run in Berlin time.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        // A failing QCOMPARE returns from the function at once. The guard puts the zone back on
        // that path too.
        const auto restore = qScopeGuard([&] {
            qputenv("TZ", zone);
            tzset();
        });
        // Moves by calendar days and then sets the wall-clock time, so on(1, 0) is the Monday's
        // midnight however many hours the Sunday had.
        const auto on = [&](int offset, int hour, int minute = 0) {
            return QDateTime(changeDay.addDays(offset), QTime(hour, minute));
        };
        Fixture f;
        f.moment = on(1, 15); // the Monday after
        order(f.db, {.amount = 30, .createdAt = on(-1, 12)});
        order(f.db, {.amount = 50, .createdAt = on(0, 12)});
        // This order and the next catch a day measured as 24 hours. On the 25-hour Sunday,
        // midnight plus 24 hours is 23:00, which would push 23:30 into Monday. On the 23-hour
        // Sunday it is 01:00 on Monday, which would pull Monday's 00:30 into Sunday.
        order(f.db, {.amount = 5, .createdAt = on(0, 23, 30)});
        order(f.db, {.amount = 70, .createdAt = on(1, 0, 30)});
        order(f.db, {.amount = 4, .createdAt = on(1, 9)});

        const DashboardStatsWithTrend trend = await(f.repository.getStatsWithTrend());
        // Saturday has 30, the Sunday of the change 50 + 5 = 55, and Monday 70 + 4 = 74.
        QCOMPARE(trend.salesTrend, (QList<double>{0, 0, 0, 0, 30, 55, 74}));
        QCOMPARE(trend.stats.todaySales, 74.0);
        QCOMPARE(trend.salesChange, (74.0 - 55) / 55 * 100);

        QList<double> week;
        for (const DailyRevenue& d : await(f.repository.getWeeklyRevenue(on(-6, 0))))
            week << d.revenue;
        // The week asked for starts six days before the change, so that Sunday is its last entry
        // and Monday's 74 stays out.
        QCOMPARE(week, (QList<double>{0, 0, 0, 0, 0, 30, 55}));

        const QList<HourlyRevenue> hours = await(f.repository.getHourlyRevenue(on(0, 0)));
        // Hours are read off the wall clock. Counting hours elapsed since midnight would put noon
        // at 11 on the short Sunday and at 13 on the long one.
        QCOMPARE(hours.at(12).revenue, 50.0);
        QCOMPARE(hours.at(23).revenue, 5.0);
        // Monday's sale of 70 at 00:30 must not appear in Sunday's first hour.
        QCOMPARE(hours.at(0).revenue, 0.0);

        // Declared after the fixture, so it is destroyed before the repository and the clock it
        // was given.
        DashboardFigures figures(f.repository, f.clock);
        QCOMPARE(figures.selectedDay(), on(1, 0));
        // Weeks begin on Monday and the clock stands on one, so the chosen day and the chosen week
        // share the same midnight.
        QCOMPARE(figures.selectedWeek(), on(1, 0));
        figures.stepBack();
        QCOMPARE(figures.selectedDay(), on(0, 0));
        QCOMPARE(dashboard_chart::dayName(figures.selectedDay(), f.moment),
                 dashboard_chart::DayName::yesterday);
        figures.stepBack();
        QCOMPARE(figures.selectedDay(), on(-1, 0));
        figures.setPeriod(ChartPeriod::week);
        // A week back must land on a Monday's midnight. Going back 7 times 24 hours across the
        // change would land on 23:00 the evening before in spring, or on 01:00 in autumn.
        figures.stepBack();
        QCOMPARE(figures.selectedWeek(), on(-6, 0));
        figures.stepBack();
        QCOMPARE(figures.selectedWeek(), on(-13, 0));
        // The label runs from the first day to the sixth after it, without padding: for the March
        // row it is "23/3 - 29/3".
        QCOMPARE(dashboard_chart::weekLabel(on(-6, 0)), QStringLiteral("%1/%2 - %3/%4")
                                                            .arg(on(-6, 0).date().day())
                                                            .arg(on(-6, 0).date().month())
                                                            .arg(changeDay.day())
                                                            .arg(changeDay.month()));
    }

    void todayCanBeNegative() {
        Fixture f;
        // With no order on the day, the return is taken from zero, and the result is not clamped
        // there.
        f.salesReturn(12.5, at(10, 9));
        QCOMPARE(await(f.repository.getStats()).todaySales, -12.5);
    }

    void countsActiveProductsAndCustomers() {
        Fixture f;
        f.product("goods", 4);
        f.product("service", 0, std::nullopt, true, "service");
        f.product("retired", 4, std::nullopt, false);
        f.contact("customer", true, false);
        f.contact("both", true, true);
        f.contact("supplier", false, true);
        const DashboardStats stats = await(f.repository.getStats());
        // The service counts although its quantity is 0; the inactive product does not, although
        // it has stock.
        QCOMPARE(stats.totalProducts, 2);
        // The contact that is both customer and supplier counts once here; the one that only
        // supplies does not.
        QCOMPARE(stats.totalCustomers, 2);
    }

    void weekRunsFromTheStartGiven() {
        Fixture f;
        // The week of Monday 2 March.
        order(f.db, {.amount = 5, .createdAt = at(2, 0)});
        // The last second of Sunday 8 March still belongs to the week. The next two orders lie
        // just outside it: the following Monday's midnight and the second before this Monday.
        order(f.db, {.amount = 6, .createdAt = at(8, 23, 59, 59)});
        order(f.db, {.amount = 50, .createdAt = at(9, 0)});
        order(f.db, {.amount = 70, .createdAt = at(1, 23, 59, 59)});
        f.salesReturn(3, at(4, 8));
        QList<double> revenue;
        for (const DailyRevenue& d : await(f.repository.getWeeklyRevenue(at(2, 0))))
            revenue << d.revenue;
        // One entry per day from Monday: 5 on the 2nd, the return as -3 on the 4th, and 6 on the
        // 8th.
        QCOMPARE(revenue, (QList<double>{5, 0, -3, 0, 0, 0, 6}));
    }

    void hoursAreLocalHoursOfTheDay() {
        Fixture f;
        order(f.db, {.amount = 10, .createdAt = at(10, 0, 0, 0)});
        order(f.db, {.amount = 4, .createdAt = at(10, 23, 59, 59)});
        order(f.db, {.amount = 9, .createdAt = at(11, 0, 0, 0)});
        order(f.db, {.amount = 6, .createdAt = at(10, 14, 5)});
        // A cancelled order is no revenue of its hour.
        order(f.db, {.amount = 20, .status = "cancelled", .createdAt = at(10, 15, 10)});
        // Dated this day, recorded at 14:20: it lowers hour 14.
        f.salesReturn(2, at(10, 8), "approved", at(10, 14, 20));
        // Dated another day: not in this one.
        f.salesReturn(50, at(9, 8), "approved", at(10, 15, 0));
        // Asked with 17:30, the answer still covers the whole day from midnight: the argument
        // names a day, not a starting hour.
        const QList<HourlyRevenue> hours = await(f.repository.getHourlyRevenue(at(10, 17, 30)));
        // Hours without sales are present too, so the position in the list equals the hour, as the
        // loop below checks.
        QCOMPARE(hours.size(), 24);
        for (int h = 0; h < 24; ++h)
            QCOMPARE(hours[h].hour, h);
        QCOMPARE(hours[0].revenue, 10.0);
        // The sale of 6 at 14:05 less the return of 2 recorded at 14:20.
        QCOMPARE(hours[14].revenue, 4.0);
        // Stays zero only if both the cancelled order of 20 and the return of 50, dated the day
        // before, are left out.
        QCOMPARE(hours[15].revenue, 0.0);
        QCOMPARE(hours[23].revenue, 4.0);
    }

    void topProductsOverThirtyDays() {
        Fixture f;
        f.product("p-1", 5, std::nullopt, true, "product", QString::fromUtf8("شاي"));
        f.product("p-2", 5, std::nullopt, false);
        // Whole units counted, the full quantity priced: 2.5 × 10 + 1 − 0.5.
        order(f.db, {.createdAt = at(10, 9)},
              {{.productId = "p-1", .quantity = 2.5, .price = 10, .tax = 1, .discount = 0.5}});
        // An inactive product still ranks; a missing one ranks under its id.
        order(f.db, {.status = "cancelled", .createdAt = at(1, 9)},
              {{.productId = "p-2", .quantity = 1, .price = 30},
               {.productId = "gone", .quantity = 3, .price = 3}});
        // None of p-3 to p-6 has a product row. Each earns its own number, 3 to 6, to fill the
        // places around the cut after the fifth.
        for (int i = 3; i <= 6; ++i)
            order(
                f.db, {.createdAt = at(5, 9)},
                {{.productId = QStringLiteral("p-%1").arg(i), .quantity = 1, .price = double(i)}});
        // Thirty days before today's midnight is the first instant counted.
        order(f.db, {.createdAt = at(8, 0, 0, 0, 2)},
              {{.productId = "p-6", .quantity = 1, .price = 1}});
        // One second before the window opens. Its 10,000 would put p-1 at the top if it were
        // counted.
        order(f.db, {.createdAt = at(7, 23, 59, 59, 2)},
              {{.productId = "p-1", .quantity = 100, .price = 100}});
        const QList<TopProductData> top = await(f.repository.getTopSellingProducts());
        // Six products besides these figures would fit the period if the list were not cut: p-4
        // with 4 and p-3 with 3 fall away.
        QCOMPARE(top.size(), 5);
        // Ranked first by its revenue of 30, although the order is cancelled and the product
        // inactive: neither takes a sale out of this ranking.
        QCOMPARE(top[0], (TopProductData{"Product p-2", std::nullopt, 1, 30}));
        // The 2.5 units show as 2, while the revenue uses all of them: 25 + 1 - 0.5 = 25.5.
        QCOMPARE(top[1], (TopProductData{"Product p-1", QString::fromUtf8("شاي"), 2, 25.5}));
        QCOMPARE(top[2], (TopProductData{"gone", std::nullopt, 3, 9}));
        // Two orders add up, 6 within the period and 1 at its very first instant, which gives two
        // units and 7.
        QCOMPARE(top[3], (TopProductData{"p-6", std::nullopt, 2, 7}));
        QCOMPARE(top[4].name, "p-5");
    }

    void statusSharesCountEmptyAsPending() {
        Fixture f;
        order(f.db, {.status = "confirmed", .createdAt = at(9, 9)});
        order(f.db, {.status = "confirmed", .createdAt = at(10, 9)});
        order(f.db, {.status = "", .createdAt = at(10, 10)});
        // Lies 37 days back. It must be missing from the total as well as from the list, or the
        // shares below would be out of 4 orders instead of 3.
        order(f.db, {.status = "completed", .createdAt = at(1, 10, 0, 0, 2)});
        const QList<OrderStatusData> shares = await(f.repository.getOrderStatusDistribution());
        QCOMPARE(shares.size(), 2);
        QCOMPARE(shares[0].status, "confirmed");
        QCOMPARE(shares[0].count, 2);
        QCOMPARE(shares[0].percentage, 200.0 / 3);
        // The order with an empty status is reported under this name.
        QCOMPARE(shares[1].status, "pending");
        QCOMPARE(shares[1].count, 1);
        QCOMPARE(shares[1].percentage, 100.0 / 3);
    }

    // The window is open at its start and closed at its end: a product expiring at this very
    // moment is left out, one expiring in exactly 30 days is listed, and one second more is too
    // late.
    void expiringWithinThirtyDays_data() {
        QTest::addColumn<qint64>("secondsFromNow");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("listed");
        QTest::newRow("in 12 hours") << qint64(12 * 3600) << true << true;
        QTest::newRow("expired an hour ago") << qint64(-3600) << true << false;
        QTest::newRow("exactly now") << qint64(0) << true << false;
        QTest::newRow("in exactly 30 days") << qint64(30 * 86400) << true << true;
        QTest::newRow("a second later") << qint64(30 * 86400 + 1) << true << false;
        QTest::newRow("inactive") << qint64(3600) << false << false;
    }
    void expiringWithinThirtyDays() {
        QFETCH(qint64, secondsFromNow);
        QFETCH(bool, active);
        QFETCH(bool, listed);
        Fixture f;
        f.product("x", 5, now.addSecs(secondsFromNow), active);
        // A product without an expiry date must not turn up in any of the rows.
        f.product("undated", 5);
        QCOMPARE(f.ids(await(f.repository.getExpiringProducts())),
                 listed ? QStringList{"x"} : QStringList{});
    }

    void expiringSoonestFirstAndAtMostTen() {
        Fixture f;
        // Expiry dates run against the numbering: e00 has 12 days left and e11 has one. Listing in
        // order of insertion or of id would therefore fail.
        for (int i = 0; i < 12; ++i)
            f.product(QStringLiteral("e%1").arg(i, 2, 10, QChar('0')), 5,
                      now.addSecs(86400LL * (12 - i)));
        const QStringList ids = f.ids(await(f.repository.getExpiringProducts()));
        QCOMPARE(ids.size(), 10);
        QCOMPARE(ids.first(), "e11");
        // With ten places, e02 at 10 days is the last one in; e01 and e00, at 11 and 12 days, are
        // dropped.
        QCOMPARE(ids.last(), "e02");
    }

    // The limit is strict: 10 is enough stock and 9.99 is not. The emptiest comes first, a
    // negative quantity included, while inactive products and services stay out even at 0.
    void lowStockBelowTen() {
        Fixture f;
        f.product("ten", 10);
        f.product("almost", 9.99);
        f.product("negative", -2);
        f.product("three", 3);
        f.product("retired", 0, std::nullopt, false);
        f.product("service", 0, std::nullopt, true, "service");
        QCOMPARE(f.ids(await(f.repository.getLowStockProducts())),
                 (QStringList{"negative", "three", "almost"}));
    }

    void recentOrdersNewestFive() {
        Fixture f;
        // Order i is made on i March, so the newest is o-7. It is a draft, which shows that drafts
        // are listed as well.
        for (int i = 1; i <= 7; ++i)
            order(f.db, {.id = QStringLiteral("o-%1").arg(i),
                         .status = i == 7 ? "draft" : "completed",
                         .createdAt = at(i, 9)});
        QStringList ids;
        for (const Order& o : await(f.repository.getRecentOrders()))
            ids << o.id;
        QCOMPARE(ids, (QStringList{"o-7", "o-6", "o-5", "o-4", "o-3"}));
    }

    // The holder keeps the shown figures through a refresh until the new
    // ones land; a new day loads that day and the one before it.
    void figuresRefreshAndChartSteps() {
        Fixture f;
        DashboardFigures figures(f.repository, f.clock);
        QSignalSpy changed(&figures, &DashboardFigures::changed);
        // Before start() the figures read as loading, not as zero, so a view can tell "not yet
        // known" from "nothing sold".
        QVERIFY(figures.stats().loading());
        figures.start();
        // The sections arrive separately. Waiting runs the event loop until the four named here
        // have values; reading one before it lands would dereference an empty optional.
        QTRY_VERIFY(figures.stats().value && figures.previousWeekly().value &&
                    figures.previousHourly().value && figures.expiring().value);
        QCOMPARE(figures.stats().value->stats.todayOrders, 0);
        QCOMPARE(figures.selectedDay(), at(10, 0));
        // The Monday on or before today, at midnight.
        QCOMPARE(figures.selectedWeek(), at(9, 0));
        // Today is as far forward as the chart goes.
        QVERIFY(!figures.canStepForward());

        // One order for today's count, and one two days back that turns up later in the comparison
        // day and in the previous week.
        order(f.db, {.amount = 8, .createdAt = at(10, 9)});
        order(f.db, {.amount = 3, .createdAt = at(8, 9)});
        figures.refresh();
        // Until the new figures arrive, the old ones stay.
        QVERIFY(figures.stats().value.has_value());
        QTRY_COMPARE(figures.stats().value->stats.todayOrders, 1);

        figures.stepBack();
        QCOMPARE(figures.selectedDay(), at(9, 0));
        // Unlike a refresh, a step drops the hourly figures at once, since the old ones belong to
        // another day.
        QVERIFY(figures.hourly().loading());
        QVERIFY(figures.canStepForward());
        QTRY_VERIFY(figures.hourly().value.has_value());
        // The chosen day is now the 9th, so the one before it is the 8th, with its sale of 3 at
        // nine o'clock.
        QTRY_COMPARE(figures.previousHourly().value->at(9).revenue, 3.0);

        // The period decides what a step moves. The day chosen earlier is kept meanwhile, as the
        // return to the day period below shows.
        figures.setPeriod(ChartPeriod::week);
        figures.stepBack();
        QCOMPARE(figures.selectedWeek(), at(2, 0));
        QTRY_VERIFY(figures.weekly().value.has_value());
        // In the week of 2 March, index 6 is Sunday the 8th.
        QTRY_COMPARE(figures.weekly().value->at(6).revenue, 3.0);
        // Past midnight the chosen day stays; next is offered towards today.
        f.moment = at(11, 0, 30);
        figures.setPeriod(ChartPeriod::day);
        QCOMPARE(figures.selectedDay(), at(9, 0));
        QVERIFY(figures.canStepForward());
        // Two steps go from the 9th to the 10th and on to the 11th, the new today. The third step
        // must then change nothing.
        figures.stepForward();
        figures.stepForward();
        QVERIFY(!figures.canStepForward());
        figures.stepForward();
        QCOMPARE(figures.selectedDay(), at(11, 0));
    }

    void failureIsTheSectionsOwn() {
        Fixture f;
        DashboardFigures figures(f.repository, f.clock);
        // Renaming the table makes queries that read returns fail while the rest of the database
        // stays usable. It is done before start(), so the first load already meets it.
        awaitTask(f.db.run([](Session& s) {
            s.customStatement(QStringLiteral("ALTER TABLE sales_returns RENAME TO aside"));
        }));
        figures.start();
        QTRY_VERIFY(figures.stats().failed);
        // A failed first load leaves no value behind, so a failure can't be mistaken for a day of
        // zeros.
        QVERIFY(!figures.stats().value);
        // The recent orders and the top products don't need returns, so they must load even though
        // other sections fail.
        QTRY_VERIFY(figures.recentOrders().value.has_value());
        QTRY_VERIFY(figures.topProducts().value.has_value());
        // The week takes returns off its sales, so it fails together with the day's figures.
        QTRY_VERIFY(figures.weekly().failed);
    }

    // ----------------------------------------------------------- chart rules

    // The value axis steps by a round whole amount, so its four labels read
    // as distinct amounts; its top leaves at least a quarter above the
    // largest value of either period.
    void scaleStepsByRoundAmounts_data() {
        // The rows fit one rule: a quarter of 1.25 times the largest value, raised to the next
        // round amount and to at least 1. For 10 that is 12.5 / 4 = 3.125, which becomes 5; for 40
        // it is 12.5, which becomes 20.
        QTest::addColumn<QList<QPointF>>("spots");
        QTest::addColumn<QList<QPointF>>("previous");
        QTest::addColumn<double>("step");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("one sale of 10") << QList<QPointF>{{14, 10}} << QList<QPointF>{{14, 0}}
                                        << 5.0 << QStringList{"$5", "$10", "$15", "$20"};
        QTest::newRow("the previous period is larger")
            << QList<QPointF>{{0, 4}} << QList<QPointF>{{0, 40}} << 20.0
            << QStringList{"$20", "$40", "$60", "$80"};
        QTest::newRow("below one") << QList<QPointF>{{0, 0.8}, {1, 0.1}} << QList<QPointF>{} << 1.0
                                   << QStringList{"$1", "$2", "$3", "$4"};
        // The largest value is 2, which gives the smallest step of 1. The -5 does not move the
        // scale.
        QTest::newRow("negative hours") << QList<QPointF>{{0, -5}, {1, 2}} << QList<QPointF>{}
                                        << 1.0 << QStringList{"$1", "$2", "$3", "$4"};
        // 1600 times 1.25 is 2000, a quarter of which is exactly 500, so the step is not raised.
        // The next row adds one to the value and jumps to 1000.
        QTest::newRow("a step exactly round")
            << QList<QPointF>{{0, 1600}} << QList<QPointF>{} << 500.0
            << QStringList{"$500", "$1.0K", "$1.5K", "$2.0K"};
        QTest::newRow("thousands") << QList<QPointF>{{0, 1601}} << QList<QPointF>{} << 1000.0
                                   << QStringList{"$1.0K", "$2.0K", "$3.0K", "$4.0K"};
        QTest::newRow("millions") << QList<QPointF>{{3, 3'100'000}} << QList<QPointF>{}
                                  << 1'000'000.0 << QStringList{"$1.0M", "$2.0M", "$3.0M", "$4.0M"};
    }
    void scaleStepsByRoundAmounts() {
        QFETCH(QList<QPointF>, spots);
        QFETCH(QList<QPointF>, previous);
        QFETCH(double, step);
        QFETCH(QStringList, labels);
        const dashboard_chart::Scale scale = dashboard_chart::scaleOf(spots, previous);
        QCOMPARE(scale.step, step);
        QCOMPARE(scale.top, 4 * step);
        const QList<double> values = dashboard_chart::gridValues(scale);
        // Five grid lines: the base and one for each of the four steps.
        QCOMPARE(values.size(), 5);
        // The base line is left without a label, so the comparison below starts from the second
        // value.
        QCOMPARE(dashboard_chart::axisLabel(values.first(), "$"), QString());
        QStringList shown;
        for (const double value : values.mid(1))
            shown.append(dashboard_chart::axisLabel(value, "$"));
        QCOMPARE(shown, labels);
    }

    // Between two points the curve stays within their values, passes through
    // each, and is flat at peaks: no bump above a peak, no dip below zero
    // between two empty hours.
    void curveNeverOvershoots() {
        QList<QPointF> points;
        auto* random = QRandomGenerator::global();
        for (int x = 0; x < 24; ++x)
            points.append({double(x), x % 5 == 0 ? 0.0 : random->bounded(1000.0)});
        // Replaces the zero at hour 10 with a peak far above its neighbours, the place where a
        // plain smooth curve would swing past the points.
        points[10] = {10, 5000};
        const int steps = 8;
        const QList<QPointF> curve = dashboard_chart::monotoneCurve(points, steps);
        // Each of the 23 gaps gives 8 points, and the last point is added once: 185 in all.
        QCOMPARE(curve.size(), (points.size() - 1) * steps + 1);
        for (int i = 0; i + 1 < points.size(); ++i) {
            const double low = std::min(points[i].y(), points[i + 1].y());
            const double high = std::max(points[i].y(), points[i + 1].y());
            // The start of each segment must be the data point itself, so the index of a point in
            // the curve is i times steps.
            QCOMPARE(curve[i * steps], points[i]);
            // Runs up to and including steps, so the end of the segment is held to the same
            // limits. The small margin below allows for rounding.
            for (int k = 0; k <= steps; ++k) {
                const double y = curve[i * steps + k].y();
                // The heights are random on each run, so the message names the segment, the step
                // and the value.
                QVERIFY2(y >= low - 1e-9 && y <= high + 1e-9,
                         qPrintable(QStringLiteral("segment %1 step %2: %3").arg(i).arg(k).arg(y)));
            }
        }
        // The loop compares the start of each segment, which leaves the final point to be checked
        // here.
        QCOMPARE(curve.last(), points.last());
    }

    // Every third hour on a twelve-hour clock, in the reading language.
    void hourLabels_data() {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("label");
        // Both languages run through the same hours. The last three must give an empty label: 4 is
        // not a third hour, and -3 and 24 are multiples of three outside the day.
        const auto rows = [](const char* language, bool arabic, const QStringList& labels) {
            const QList<int> hours{0, 3, 9, 12, 15, 21, 4, -3, 24};
            for (qsizetype i = 0; i < hours.size(); ++i)
                QTest::addRow("%s %d", language, hours[i]) << arabic << hours[i] << labels[i];
        };
        rows("en", false, {"12am", "3am", "9am", "12pm", "3pm", "9pm", "", "", ""});
        rows("ar", true,
             {QString::fromUtf8("12 ص"), QString::fromUtf8("3 ص"), QString::fromUtf8("9 ص"),
              QString::fromUtf8("12 م"), QString::fromUtf8("3 م"), QString::fromUtf8("9 م"), "", "",
              ""});
    }
    void hourLabels() {
        QFETCH(bool, arabic);
        QFETCH(int, x);
        QFETCH(QString, label);
        const DashboardTexts& texts = arabic ? DashboardTexts::arabic() : DashboardTexts::english();
        // The morning and evening marks come from the texts, so the hour rule itself knows no
        // language.
        QCOMPARE(dashboard_chart::hourLabel(x, texts.hourMorning, texts.hourEvening), label);
    }

    void totalPill_data() {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("previous");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("hasChange");
        QTest::addColumn<double>("change");
        // The pill is hidden when both periods are zero. With sales now but none before, it is
        // shown without a percentage, since there is nothing to divide by.
        QTest::newRow("nothing either period") << 0.0 << 0.0 << false << false << 0.0;
        QTest::newRow("no previous sales") << 10.0 << 0.0 << true << false << 0.0;
        QTest::newRow("equal") << 40.0 << 40.0 << true << true << 0.0;
        QTest::newRow("nothing now") << 0.0 << 25.0 << true << true << -100.0;
        QTest::newRow("half again") << 30.0 << 20.0 << true << true << 50.0;
    }
    void totalPill() {
        QFETCH(double, current);
        QFETCH(double, previous);
        QFETCH(bool, shown);
        QFETCH(bool, hasChange);
        QFETCH(double, change);
        const auto pill = dashboard_chart::totalPill(current, previous);
        QCOMPARE(pill.has_value(), shown);
        // The comparison above has already confirmed that no pill was expected, so there is
        // nothing further to read.
        if (!pill)
            return;
        QCOMPARE(pill->change.has_value(), hasChange);
        if (hasChange)
            QCOMPARE(*pill->change, change);
    }

    void badgesAndBars() {
        // The text gives the size of the change without its sign: -12.6 rounds to "13%", and -0.3
        // becomes "0%" with no minus left over.
        QCOMPARE(dashboard_chart::percentText(-12.6, 0), "13%");
        QCOMPARE(dashboard_chart::percentText(-0.3, 0), "0%");
        QCOMPARE(dashboard_chart::percentText(0, 1), "0.0%");
        // The fill has a floor of 0.05, so a share of 1 in 100 remains visible. The same floor
        // answers 0 of 0, where the division has no result.
        QCOMPARE(dashboard_chart::barFill(1, 100), 0.05);
        QCOMPARE(dashboard_chart::barFill(0, 0), 0.05);
        QCOMPARE(dashboard_chart::barFill(60, 100), 0.6);
        // A sparkline needs a value above zero somewhere in the series; zeros and negatives alone
        // do not bring it up.
        QVERIFY(!dashboard_chart::showsSparkline({0, -3, 0, 0, 0, 0, 0}));
        QVERIFY(dashboard_chart::showsSparkline({0, 0, 0, 0.5, 0, 0, 0}));
        // The top leaves a fifth above the largest value, 10 giving 12, but never falls below 1:
        // for 0.5 the fifth would give just 0.6.
        QCOMPARE(dashboard_chart::sparklineTop({0.5, 0.2}), 1.0);
        QCOMPARE(dashboard_chart::sparklineTop({10, 2}), 12.0);
        Order made;
        made.id = "3c9e7a10-aaaa-4000-8000-0000000d7e1a";
        // Without a number of its own, the order is shown by the first eight characters of its id
        // in capitals.
        QCOMPARE(dashboard_chart::shortOrderNumber(made), "#3C9E7A10");
        // A sale pulled from another till: the number it was made under.
        made.number = "BE615648";
        QCOMPARE(dashboard_chart::shortOrderNumber(made), "#BE615648");
        // The sixth day after 29 January falls in February, so the label has to take the month
        // from each end separately.
        QCOMPARE(dashboard_chart::weekLabel(QDateTime(QDate(2026, 1, 29), QTime(0, 0))),
                 "29/1 - 4/2");
    }

    void expiryDaysAndHues_data() {
        // Days are whole days left, rounded down: 7 days and 23 hours count as 7. Below one day
        // the hue is red, 1 to 7 days are amber, and at 8 it turns slate.
        QTest::addColumn<qint64>("secondsLeft");
        QTest::addColumn<int>("days");
        QTest::addColumn<Hue>("hue");
        QTest::newRow("five hours") << qint64(5 * 3600) << 0 << Hue::red;
        QTest::newRow("exactly a day") << qint64(86400) << 1 << Hue::amber;
        QTest::newRow("7 days 23 hours") << qint64(7 * 86400 + 23 * 3600) << 7 << Hue::amber;
        QTest::newRow("8 days") << qint64(8 * 86400) << 8 << Hue::slate;
    }
    void expiryDaysAndHues() {
        QFETCH(qint64, secondsLeft);
        QFETCH(int, days);
        QFETCH(Hue, hue);
        QCOMPARE(dashboard_chart::daysLeft(now, now.addSecs(secondsLeft)), days);
        QCOMPARE(dashboard_chart::expiryHue(days), hue);
        // A missing expiry date gives 0 days instead of failing.
        QCOMPARE(dashboard_chart::daysLeft(now, std::nullopt), 0);
    }

    void statusHues_data() {
        QTest::addColumn<QString>("status");
        // The hue is optional because a status may have none: "confirmed" expects an empty value,
        // not a default colour.
        QTest::addColumn<std::optional<Hue>>("hue");
        QTest::newRow("Delivered in capitals") << "Delivered" << std::optional<Hue>(Hue::green);
        QTest::newRow("pending") << "pending" << std::optional<Hue>(Hue::amber);
        // A refund is drawn as the order pages draw it.
        QTest::newRow("refunded") << "refunded" << std::optional<Hue>(Hue::amber);
        QTest::newRow("cancelled") << "cancelled" << std::optional<Hue>(Hue::red);
        QTest::newRow("processing") << "processing" << std::optional<Hue>(Hue::blue);
        QTest::newRow("draft") << "draft" << std::optional<Hue>(Hue::slate);
        QTest::newRow("confirmed") << "confirmed" << std::optional<Hue>();
    }
    void statusHues() {
        QFETCH(QString, status);
        QFETCH(std::optional<Hue>, hue);
        QCOMPARE(dashboard_chart::statusHue(status), hue);
        // The limit for red includes 3 itself; a fraction above it is already amber.
        QCOMPARE(dashboard_chart::lowStockHue(3), Hue::red);
        QCOMPARE(dashboard_chart::lowStockHue(3.5), Hue::amber);
    }

    // Calendar dates are compared, not hours elapsed: now is 15:00, so yesterday's midnight lies
    // 39 hours back and is still yesterday.
    void dayNames() {
        using dashboard_chart::DayName;
        QCOMPARE(dashboard_chart::dayName(at(10, 0), now), DayName::today);
        QCOMPARE(dashboard_chart::dayName(at(9, 0), now), DayName::yesterday);
        QCOMPARE(dashboard_chart::dayName(at(8, 0), now), DayName::date);
    }
};

// The class with Q_OBJECT is defined in this source file, not in a header, so the generated moc
// code has to be included after it.
LUMORA_TEST_GUILESS_MAIN(TestDashboardRepository)
#include "tst_dashboard_repository.moc"
