// The order list's reads against raw prepared SQLite statements running the
// same queries in the same run, over 100,000 orders with 1,000,000 lines: the
// first page (orders and the cards' grouped figures), a page searched by
// product name, and today's figures. Times are wall-clock (the repository
// works on the database worker).

#include "core/utils/clock.h"
#include "core/utils/time_zone.h"
#include "features/orders/data/order_repository.h"
#include "raw_order_rows.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kOrders = 100'000;
constexpr int kLinesPerOrder = 10;
const QDateTime benchNow(QDate(2026, 6, 15), QTime(15, 0));

QString lineName(int i) {
    static const char* words[] = {"Tea", "Coffee", "Rice", "Sugar", "Milk", "Bread", "Soap", "Oil"};
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(words[i % 8])).arg(i % 500);
}

void exec(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Orders spread over the 400 days before now, the newest today; written with
// raw statements after the application made the schema and its indexes.
const QString& shop() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("orders.db");
        {
            AppDatabase db(p);
            await(db.open());
        }
        sqlite3* db = nullptr;
        sqlite3_open(p.toUtf8().constData(), &db);
        exec(db, "BEGIN");
        writeRawOrders(db, kOrders, kLinesPerOrder, benchNow, lineName);
        exec(db, "COMMIT");
        exec(db, "ANALYZE");
        sqlite3_close(db);
        return p;
    }();
    return path;
}

const OrderFilter searchFilter{.search = QStringLiteral("sugar 27")};

void BM_FirstPage_Repository(benchmark::State& state) {
    AppDatabase db(shop());
    Clock clock([] { return benchNow; });
    OrderRepository repository(db, clock);
    const OrderFilter filter = state.range(0) ? searchFilter : OrderFilter{};
    for (auto _ : state) {
        auto rows = await(repository.getRows(filter, {}, OrderRepository::pageSize));
        if (rows.size() != OrderRepository::pageSize)
            state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(rows);
    }
}

// The same two reads as raw statements: the page of orders, then the grouped
// figures of its orders.
void BM_FirstPage_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(shop().toUtf8().constData(), &db);
    const bool search = state.range(0) != 0;
    const QString sql =
        "SELECT " + Order::table().selectList() + " FROM orders WHERE " +
        (search ? QStringLiteral("(id LIKE ?1 OR id IN (SELECT order_id FROM order_items WHERE "
                                 "product_name LIKE ?1))")
                : QStringLiteral("1")) +
        " ORDER BY created_at DESC, rowid DESC LIMIT 20";
    sqlite3_stmt* page = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &page, nullptr);
    QStringList marks;
    for (int i = 1; i <= OrderRepository::pageSize; ++i)
        marks << QStringLiteral("?%1").arg(i);
    const QString figuresSql =
        QStringLiteral("SELECT order_id, SUM(quantity), SUM((price - purchase_price) * quantity - "
                       "discount), product_name, MIN(rowid) FROM order_items WHERE order_id IN "
                       "(%1) GROUP BY order_id")
            .arg(marks.join(", "));
    sqlite3_stmt* figures = nullptr;
    sqlite3_prepare_v2(db, figuresSql.toUtf8().constData(), -1, &figures, nullptr);
    for (auto _ : state) {
        if (search)
            bindText(page, 1, QStringLiteral("%sugar 27%"));
        QStringList ids;
        while (sqlite3_step(page) == SQLITE_ROW)
            ids << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(page, 0)));
        sqlite3_reset(page);
        for (int i = 0; i < ids.size(); ++i)
            bindText(figures, i + 1, ids[i]);
        double total = 0;
        while (sqlite3_step(figures) == SQLITE_ROW)
            total += sqlite3_column_double(figures, 1) + sqlite3_column_double(figures, 2);
        sqlite3_reset(figures);
        if (ids.size() != OrderRepository::pageSize)
            state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(total);
    }
    sqlite3_finalize(page);
    sqlite3_finalize(figures);
    sqlite3_close(db);
}

void BM_TodayStats_Repository(benchmark::State& state) {
    AppDatabase db(shop());
    Clock clock([] { return benchNow; });
    OrderRepository repository(db, clock);
    for (auto _ : state) {
        const TodayOrderStats stats = await(repository.getTodayStats());
        if (stats.orderCount == 0)
            state.SkipWithError("no orders today");
        benchmark::DoNotOptimize(stats);
    }
}

void BM_TodayStats_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(shop().toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT COUNT(*), COALESCE(SUM(order_amount), 0.0) FROM orders "
                       "WHERE created_at >= ?1 AND created_at < ?2",
                       -1, &st, nullptr);
    const QDate today = benchNow.date();
    for (auto _ : state) {
        sqlite3_bind_int64(st, 1, QDateTime(today, QTime(0, 0)).toSecsSinceEpoch());
        sqlite3_bind_int64(st, 2, QDateTime(today.addDays(1), QTime(0, 0)).toSecsSinceEpoch());
        sqlite3_step(st);
        const qint64 count = sqlite3_column_int64(st, 0);
        const double total = sqlite3_column_double(st, 1);
        sqlite3_reset(st);
        if (count == 0)
            state.SkipWithError("no orders today");
        benchmark::DoNotOptimize(total);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace

// Argument 0: the first page; 1: the first page of a product-name search.
BENCHMARK(BM_FirstPage_Repository)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstPage_RawSqlite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TodayStats_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TodayStats_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    cacheLocalTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
