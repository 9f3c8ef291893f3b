// The dashboard's reads against raw prepared SQLite statements running the
// same queries in the same run, over a busy shop: 100,000 orders with
// 1,000,000 lines over 400 days, 100,000 products (a tenth dated to expire),
// 10,000 contacts and 2,000 sales returns. Each figure, series and list, then
// everything the first paint shows read one after another as the dashboard
// starts them. Times are wall-clock (the repository works on the database
// worker, one thread hop per read).

#include "bench_main.h"
#include "core/utils/clock.h"
#include "dashboard_shop.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kProducts = 100'000;
const QDateTime benchNow(QDate(2026, 6, 15), QTime(15, 0));

const QString& shop() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("dashboard.db");
        writeDashboardShop(p, benchNow, kProducts);
        return p;
    }();
    return path;
}

// ------------------------------------------------------------- repository side

using Read = DashboardRead;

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

void BM_Dashboard_RawSqlite(benchmark::State& state) {
    keepFreedMemory();
    sqlite3* db = nullptr;
    sqlite3_open(shop().toUtf8().constData(), &db);
    const QList<RawQuery> queries = dashboardRawQueries(Read(state.range(0)), benchNow);
    QList<sqlite3_stmt*> statements;
    for (const RawQuery& q : queries) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, q.sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        statements << st;
    }
    qsizetype rows = 0;
    for (auto _ : state) {
        rows = 0;
        double total = 0;
        for (int i = 0; i < queries.size(); ++i)
            rows += stepRawQuery(statements[i], queries[i], total);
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
