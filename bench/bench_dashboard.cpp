// The dashboard's reads against raw prepared SQLite statements running the
// same queries in the same run, over a busy shop: 100,000 orders with
// 1,000,000 lines over 400 days, 100,000 products (a tenth dated to expire),
// 10,000 contacts and 2,000 sales returns. Each figure, series and list, then
// everything the first paint shows read one after another as the dashboard
// starts them. Times are wall-clock (the repository works on the database
// worker, one thread hop per read).

#include "bench_main.h"
#include "core/utils/clock.h"
#include "core/utils/time_zone.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "raw_order_rows.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>

namespace {

constexpr int kOrders = 100'000;
constexpr int kLinesPerOrder = 10;
constexpr int kProducts = 100'000;
const QDateTime benchNow(QDate(2026, 6, 15), QTime(15, 0));

void exec(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

qint64 secs(const QDateTime& t) {
    return t.toSecsSinceEpoch();
}

const QString& shop() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("dashboard.db");
        {
            AppDatabase db(p);
            await(db.open());
        }
        sqlite3* db = nullptr;
        sqlite3_open(p.toUtf8().constData(), &db);
        exec(db, "BEGIN");
        writeRawOrders(db, kOrders, kLinesPerOrder, benchNow,
                       [](int n) { return QStringLiteral("Item %1").arg(n % 500); });
        sqlite3_stmt* product = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO products (id, name, code, selling_price, purchase_price, "
                           "quantity, tax, discount, discount_type, active, expiry_date, "
                           "created_at, updated_at) VALUES (?1, ?2, ?1, 10, 6, ?3, 0, 0, 'flat', "
                           "?4, ?5, ?6, ?6)",
                           -1, &product, nullptr);
        const qint64 now = secs(benchNow);
        for (int i = 0; i < kProducts; ++i) {
            bindText(product, 1, QStringLiteral("p-%1").arg(i));
            bindText(product, 2, QStringLiteral("Product %1").arg(i));
            sqlite3_bind_double(product, 3, (i * 7919) % 500);
            sqlite3_bind_int(product, 4, i % 20 != 0);
            if (i % 10 == 0)
                sqlite3_bind_int64(product, 5, now + (i * 104729LL) % (400LL * 86400) - 30 * 86400);
            else
                sqlite3_bind_null(product, 5);
            sqlite3_bind_int64(product, 6, now);
            sqlite3_step(product);
            sqlite3_reset(product);
        }
        sqlite3_finalize(product);
        sqlite3_stmt* contact = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO contacts (id, name, is_customer, is_supplier, created_at, "
                           "updated_at) VALUES (?1, ?1, ?2, ?3, ?4, ?4)",
                           -1, &contact, nullptr);
        for (int i = 0; i < 10'000; ++i) {
            bindText(contact, 1, QStringLiteral("c-%1").arg(i));
            sqlite3_bind_int(contact, 2, i % 4 != 0);
            sqlite3_bind_int(contact, 3, i % 3 == 0);
            sqlite3_bind_int64(contact, 4, now);
            sqlite3_step(contact);
            sqlite3_reset(contact);
        }
        sqlite3_finalize(contact);
        sqlite3_stmt* ret = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO sales_returns (id, return_number, return_date, status, "
                           "total_amount, created_at) VALUES (?1, ?1, ?2, ?3, 12.5, ?2)",
                           -1, &ret, nullptr);
        for (int i = 0; i < 2'000; ++i) {
            bindText(ret, 1, QStringLiteral("sr-%1").arg(i));
            sqlite3_bind_int64(ret, 2, now - (i * 17281LL) % (400LL * 86400));
            sqlite3_bind_text(ret, 3, i % 3 ? "approved" : "pending", -1, SQLITE_STATIC);
            sqlite3_step(ret);
            sqlite3_reset(ret);
        }
        sqlite3_finalize(ret);
        exec(db, "COMMIT");
        exec(db, "ANALYZE");
        sqlite3_close(db);
        return p;
    }();
    return path;
}

// ------------------------------------------------------------- repository side

enum Read { stats, weekly, hourly, top, statuses, expiring, lowStock, recent, firstPaint };

void BM_Dashboard_Repository(benchmark::State& state) {
    AppDatabase db(shop());
    Clock clock([] { return benchNow; });
    DashboardRepository repository(db, clock);
    const QDateTime today = DashboardRepository::dayStart(benchNow);
    const QDateTime monday = today.addDays(1 - today.date().dayOfWeek());
    const auto read = Read(state.range(0));
    // Opening the file is not part of a read.
    await(repository.getRecentOrders());
    qsizetype rows = 0;
    for (auto _ : state) {
        switch (read) {
        case stats:
            rows = await(repository.getStatsWithTrend()).stats.todayOrders;
            break;
        case weekly:
            rows = await(repository.getWeeklyRevenue(monday)).size();
            break;
        case hourly:
            rows = await(repository.getHourlyRevenue(today)).size();
            break;
        case top:
            rows = await(repository.getTopSellingProducts()).size();
            break;
        case statuses:
            rows = await(repository.getOrderStatusDistribution()).size();
            break;
        case expiring:
            rows = await(repository.getExpiringProducts()).size();
            break;
        case lowStock:
            rows = await(repository.getLowStockProducts()).size();
            break;
        case recent:
            rows = await(repository.getRecentOrders()).size();
            break;
        case firstPaint: {
            // Started together, as the dashboard starts them; the worker runs
            // them one after another.
            auto a = repository.getStatsWithTrend();
            auto b = repository.getRecentOrders();
            auto c = repository.getLowStockProducts();
            auto d = repository.getHourlyRevenue(today);
            auto e = repository.getHourlyRevenue(today.addDays(-1));
            auto f = repository.getWeeklyRevenue(monday);
            auto g = repository.getWeeklyRevenue(monday.addDays(-7));
            auto h = repository.getOrderStatusDistribution();
            auto i = repository.getTopSellingProducts();
            auto j = repository.getExpiringProducts();
            rows = await(std::move(a)).stats.todayOrders + await(std::move(b)).size() +
                   await(std::move(c)).size() + await(std::move(d)).size() +
                   await(std::move(e)).size() + await(std::move(f)).size() +
                   await(std::move(g)).size() + await(std::move(h)).size() +
                   await(std::move(i)).size() + await(std::move(j)).size();
            break;
        }
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// ------------------------------------------------------------- raw side

// One prepared statement with its arguments, stepped through every row.
struct RawQuery {
    const char* sql;
    QList<qint64> args;
};

QList<RawQuery> rawQueries(Read read) {
    const qint64 today = secs(DashboardRepository::dayStart(benchNow));
    const qint64 day = 86'400;
    const QDateTime midnight = DashboardRepository::dayStart(benchNow);
    const qint64 monday = secs(midnight.addDays(1 - midnight.date().dayOfWeek()));
    const qint64 window = today - 30 * day;
    const qint64 now = secs(benchNow);
    static const char* daySales =
        "SELECT (created_at - ?1) / ?3 AS d, COUNT(*), TOTAL(order_amount) FROM orders "
        "WHERE created_at >= ?1 AND created_at < ?2 GROUP BY d";
    static const char* dayReturns =
        "SELECT (return_date - ?1) / ?3 AS d, TOTAL(total_amount) FROM sales_returns "
        "WHERE status = 'approved' AND return_date >= ?1 AND return_date < ?2 GROUP BY d";
    static const std::string productList = Product::table().selectList().toStdString();
    static const std::string expiringSql =
        "SELECT " + productList +
        " FROM products WHERE active = 1 AND expiry_date > ?1 AND expiry_date <= ?2 "
        "ORDER BY expiry_date, rowid LIMIT 10";
    static const std::string lowSql =
        "SELECT " + productList +
        " FROM products WHERE active = 1 AND quantity <= 9.999999999999998 AND product_type <> "
        "'service' ORDER BY quantity ASC, name ASC LIMIT 10";
    static const std::string recentSql =
        "SELECT " + Order::table().selectList().toStdString() +
        " FROM orders ORDER BY created_at DESC, rowid DESC LIMIT 5";
    switch (read) {
    case stats:
        return {
            {"SELECT COUNT(*) FROM products WHERE active = 1", {}},
            {"SELECT COUNT(*) FROM contacts WHERE is_customer = 1", {}},
            {"SELECT COUNT(*), TOTAL(order_amount) FROM orders WHERE created_at >= ?1", {today}},
            {"SELECT TOTAL(total_amount) FROM sales_returns WHERE status = 'approved' AND "
             "return_date >= ?1 AND return_date < ?2",
             {today, today + day}},
            {daySales, {today - 6 * day, today + day, day}},
            {dayReturns, {today - 6 * day, today + day, day}}};
    case weekly:
        return {{daySales, {monday, monday + 7 * day, day}},
                {dayReturns, {monday, monday + 7 * day, day}}};
    case hourly:
        return {{"SELECT created_at, order_amount FROM orders WHERE created_at >= ?1 AND "
                 "created_at < ?2",
                 {today, today + day}},
                {"SELECT created_at, total_amount FROM sales_returns WHERE status = 'approved' "
                 "AND return_date >= ?1 AND return_date < ?2",
                 {today, today + day}}};
    case top:
        return {{"SELECT i.product_id, SUM(CAST(i.quantity AS INTEGER)) AS quantity, "
                 "TOTAL(i.price * i.quantity + i.tax - i.discount) AS revenue "
                 "FROM orders o JOIN order_items i ON i.order_id = o.id "
                 "WHERE o.created_at >= ?1 GROUP BY i.product_id "
                 "ORDER BY revenue DESC, i.product_id LIMIT ?2",
                 {window, 5}},
                // The five names, as the repository reads them after the ranking.
                {"SELECT id, name, name_ar FROM products WHERE id IN ('p-0', 'p-1', 'p-2', "
                 "'p-3', 'p-4')",
                 {}}};
    case statuses:
        return {{"SELECT CASE WHEN order_status IS NULL OR order_status = '' THEN 'pending' "
                 "ELSE order_status END AS status, COUNT(*) AS n FROM orders WHERE created_at >= "
                 "?1 GROUP BY 1 ORDER BY n DESC, status",
                 {window}}};
    case expiring:
        return {{expiringSql.c_str(), {now, now + 30 * day}}};
    case lowStock:
        return {{lowSql.c_str(), {}}};
    case recent:
        return {{recentSql.c_str(), {}}};
    case firstPaint: {
        QList<RawQuery> all;
        for (const Read r :
             {stats, recent, lowStock, hourly, hourly, weekly, weekly, statuses, top, expiring})
            all += rawQueries(r);
        return all;
    }
    }
    return {};
}

void BM_Dashboard_RawSqlite(benchmark::State& state) {
    keepFreedMemory();
    sqlite3* db = nullptr;
    sqlite3_open(shop().toUtf8().constData(), &db);
    const QList<RawQuery> queries = rawQueries(Read(state.range(0)));
    QList<sqlite3_stmt*> statements;
    for (const RawQuery& q : queries) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, q.sql, -1, &st, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        statements << st;
    }
    qsizetype rows = 0;
    for (auto _ : state) {
        rows = 0;
        double total = 0;
        for (int i = 0; i < queries.size(); ++i) {
            sqlite3_stmt* st = statements[i];
            for (int a = 0; a < queries[i].args.size(); ++a)
                sqlite3_bind_int64(st, a + 1, queries[i].args[a]);
            while (sqlite3_step(st) == SQLITE_ROW) {
                ++rows;
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                        total += sqliteText(st, c).size();
                    else
                        total += sqlite3_column_double(st, c);
            }
            sqlite3_reset(st);
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["rows"] = double(rows);
    for (sqlite3_stmt* st : statements)
        sqlite3_finalize(st);
    sqlite3_close(db);
}

void reads(benchmark::internal::Benchmark* b) {
    b->DenseRange(stats, firstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

// Argument: 0 today's figures and week, 1 a week's revenue, 2 a day's hours,
// 3 the top products, 4 the status shares, 5 the expiry alert, 6 the low-stock
// alert, 7 the recent orders, 8 everything the first paint shows.
BENCHMARK(BM_Dashboard_Repository)->Apply(reads);
BENCHMARK(BM_Dashboard_RawSqlite)->Apply(reads);

LUMORA_BENCH_MAIN()
