// The stock lists over 100,000 products (40,000 of them with five variants
// each, 200,000 variants): the first page of each of the four orders, the
// first page of the low-stock list and the summary, each against raw prepared
// SQLite statements running the same query in the same run; then 10,000
// opening quantities saved in one transaction with their queued changes,
// against the same updates and queue inserts in raw SQL. Times are wall-clock
// (the repositories work on the database worker).

#include "bench_main.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/time_zone.h"
#include "features/products/data/product_repository.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock_take/data/opening_inventory_repository.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The benchmarks share one database file, seeded on the first call to stockCatalogue() and opened
// by each benchmark over its own connection. That seeding also fills productIds(), from which the
// saving pair picks its products. Setup sits before the timing loop, and the row or count checks
// inside the reading loops fail a run that did different work. The saving pair rewrites quantities
// in the shared file, so it is registered after the reading pairs. A product count that is unset,
// not a number or not positive falls back to 100,000.
const int kStockProducts = qEnvironmentVariableIntValue("BENCH_STOCK_PRODUCTS") > 0
                               ? qEnvironmentVariableIntValue("BENCH_STOCK_PRODUCTS")
                               : 100'000;
// Integer arithmetic: 100,000 gives 40,000, and a small count such as 7 gives 2.
const int kWithVariants = kStockProducts * 2 / 5;
constexpr int kVariantsEach = 5;
// Three fifths of the products have no variants, so half of the total can be taken from them at
// any size. With 1,000 products, 500 quantities use positions 400 to 899.
const int kOpeningQuantities = std::min(10'000, kStockProducts / 2);
constexpr int kThreshold = 10;

// Empty until stockCatalogue() has run; afterwards the position in the list is the product's
// number i.
QStringList& productIds() {
    static QStringList ids;
    return ids;
}

// The static initializer seeds once per process, and later calls only return the path. The seeding
// connection closes when the lambda returns, before a benchmark opens its own. The temporary
// folder is static too, so it lasts until the process exits.
const QString& stockCatalogue() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = qEnvironmentVariable("BENCH_STOCK_FILE", dir.filePath("stock.db"));
        AppDatabase db(p);
        const QDateTime now = QDateTime::currentDateTime();
        // One transaction holds all the inserts, 300,000 at the default size, so there is one
        // commit rather than one per row. Waiting for it here keeps the locals captured by
        // reference alive while it runs.
        await(db.transaction([&](Session& s) {
            for (int i = 0; i < kStockProducts; ++i) {
                // Ids in the order they are written, so the seeding appends to
                // the tables' keys rather than scattering over them.
                const QString id = QStringLiteral("product-%1").arg(i, 6, 10, QChar('0'));
                productIds().append(id);
                auto c = ProductsCompanion::insert(id, QStringLiteral("Item %1").arg(i), 5.0);
                c.code = QStringLiteral("C%1").arg(i, 6, 10, QChar('0'));
                // Spread over the range without a pattern (64-bit: no overflow).
                c.purchasePrice = 1.0 + double(qint64(i) * 7919 % 500) / 10.0;
                // 104729 leaves 329 modulo 400, which shares no factor with 400, so each run of
                // 400 products takes every value from -20 to 379 once; product 1 gets 309. Of
                // those 400, 31 are at or below the threshold of 10, about 7,750 products in
                // 100,000.
                c.quantity = double(qint64(i) * 104729 % 400) - 20.0;
                // The products with variants come first in the numbering; openingQuantities()
                // relies on this to step past them.
                c.hasVariants = i < kWithVariants;
                c.createdAt = now;
                c.updatedAt = now;
                s.insert(db.products(), c);
                // The product test is part of the loop condition, so the loop ends at once for a
                // product without variants.
                for (int v = 0; i < kWithVariants && v < kVariantsEach; ++v) {
                    auto variant = ProductVariantsCompanion::insert(
                        QStringLiteral("%1-v%2").arg(id).arg(v), id, QStringLiteral("V%1").arg(v));
                    variant.quantity = double(v);
                    variant.createdAt = now;
                    variant.updatedAt = now;
                    s.insert(db.productVariants(), variant);
                }
            }
        }));
        return p;
    }();
    return path;
}

// The four orders as the stock list names them, and as raw SQL.
const StockSort sorts[] = {StockSort::name, StockSort::quantityAsc, StockSort::quantityDesc,
                           StockSort::valueDesc};
// Matched to sorts by position: the benchmark argument indexes both arrays, so they must keep the
// same order and length. Quantities repeat every 400 products, so the name settles many ties.
const char* rawOrders[] = {"name ASC, code ASC, name_ar ASC", "quantity ASC, name ASC",
                           "quantity DESC, name ASC", "quantity * purchase_price DESC, name ASC"};

// Runs one prepared statement over and over, with opening and preparing left out of the time. args
// fill ?1, ?2 and so on in order. A failed prepare marks the run as skipped, so the loop body does
// not run, and finalizing the null statement does nothing.
void runRaw(benchmark::State& state, const QString& sql, const QList<double>& args,
            qsizetype expected) {
    sqlite3* db = nullptr;
    sqlite3_open(stockCatalogue().toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(db));
    for (auto _ : state) {
        // SQLite numbers parameters from 1, hence i + 1.
        for (int i = 0; i < args.size(); ++i)
            sqlite3_bind_double(st, i + 1, args[i]);
        QList<Product> rows;
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.append(readProductRow(st));
        // Without the reset, the next round could not bind its values again.
        sqlite3_reset(st);
        if (rows.size() != expected)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// The argument, 0 to 3, picks the order from sorts. The query is built once before the loop, so a
// round times only the fetching of rows.
void BM_FirstPage_Repository(benchmark::State& state) {
    AppDatabase db(stockCatalogue());
    SyncQueueDao queue(db);
    StockRepository stock(db, queue);
    const ProductPageQuery query = StockRepository::stockQuery({}, sorts[state.range(0)]);
    for (auto _ : state) {
        auto rows = await(stock.getRows(query, {}, ProductRepository::pageSize));
        if (rows.size() != ProductRepository::pageSize)
            state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(rows);
    }
}

// The literal LIMIT 20 has to agree with ProductRepository::pageSize, or the row count check in
// runRaw() fails the run.
void BM_FirstPage_RawSqlite(benchmark::State& state) {
    runRaw(state,
           "SELECT " + Product::table().selectList() +
               " FROM products WHERE active = 1 AND product_type <> 'service' ORDER BY " +
               rawOrders[state.range(0)] + " LIMIT 20",
           {}, ProductRepository::pageSize);
}

void BM_LowStockPage_Repository(benchmark::State& state) {
    AppDatabase db(stockCatalogue());
    SyncQueueDao queue(db);
    StockRepository stock(db, queue);
    const ProductPageQuery query = StockRepository::lowStockQuery(kThreshold);
    for (auto _ : state) {
        auto rows = await(stock.getRows(query, {}, ProductRepository::pageSize));
        if (rows.size() != ProductRepository::pageSize)
            state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(rows);
    }
}

// The threshold is inclusive: a quantity of exactly 10 counts as low. The seeded file must hold at
// least 20 such products for the page to fill, which matters when the product count is set very
// small.
void BM_LowStockPage_RawSqlite(benchmark::State& state) {
    runRaw(state,
           "SELECT " + Product::table().selectList() +
               " FROM products WHERE active = 1 AND quantity <= ?1 AND product_type <> 'service' "
               "ORDER BY quantity ASC, name ASC LIMIT 20",
           {double(kThreshold)}, ProductRepository::pageSize);
}

// The expected count is every seeded product. The seeding sets neither the active flag nor the
// product type, so this rests on their defaults passing the filter.
void BM_Summary_Repository(benchmark::State& state) {
    AppDatabase db(stockCatalogue());
    SyncQueueDao queue(db);
    StockRepository stock(db, queue);
    for (auto _ : state) {
        const StockSummary summary = await(stock.getStockSummary(kThreshold));
        if (summary.totalProducts != kStockProducts)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(summary);
    }
}

void BM_Summary_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(stockCatalogue().toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    // The comparison yields 1 or 0, so its total is the number of low products. TOTAL returns a
    // floating-point value, 0.0 over no rows, which is why the count is read as a double and then
    // converted.
    sqlite3_prepare_v2(db,
                       "SELECT COUNT(*), TOTAL(quantity * purchase_price), TOTAL(quantity <= ?1) "
                       "FROM products WHERE active = 1 AND product_type <> 'service'",
                       -1, &st, nullptr);
    for (auto _ : state) {
        sqlite3_bind_int(st, 1, kThreshold);
        // An aggregate without GROUP BY gives exactly one row, so a single step is enough.
        sqlite3_step(st);
        // The columns are read before the reset, which ends the current row.
        StockSummary summary{.totalProducts = sqlite3_column_int64(st, 0),
                             .totalValue = sqlite3_column_double(st, 1),
                             .lowStockCount = qint64(sqlite3_column_double(st, 2))};
        sqlite3_reset(st);
        if (summary.totalProducts != kStockProducts)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(summary);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Quantities for the products without variants, different in each round.
QList<OpeningQuantity> openingQuantities(int round) {
    // Called for its side effect: it makes sure productIds() is filled before it is indexed below.
    stockCatalogue();
    QList<OpeningQuantity> quantities;
    // Round 1 gives 3 to 52 and round 2 gives 6 to 55, so a given product moves by 3 from one
    // round to the next.
    for (int i = 0; i < kOpeningQuantities; ++i)
        quantities.append({.productId = productIds()[kWithVariants + i],
                           .variantId = std::nullopt,
                           .quantity = double(round * 3 + i % 50)});
    return quantities;
}

void BM_SaveOpening_Repository(benchmark::State& state) {
    AppDatabase db(stockCatalogue());
    SyncQueueDao queue(db);
    OpeningInventoryRepository inventory(db, queue);
    int round = 0;
    for (auto _ : state) {
        // Building the list is kept out of the time; only the save is measured.
        state.PauseTiming();
        const QList<OpeningQuantity> quantities = openingQuantities(++round);
        state.ResumeTiming();
        await(inventory.updateQuantities(quantities));
    }
}

void BM_SaveOpening_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(stockCatalogue().toUtf8().constData(), &db);
    useApplicationJournal(db);
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE products SET quantity = ?1, synced = 0, updated_at = ?2 "
                       "WHERE id = ?3 AND active = 1",
                       -1, &update, nullptr);
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO sync_queue (entity_type, entity_id, operation, payload, "
                           "endpoint, method, priority, idempotency_key, created_at) VALUES "
                           "('product', ?1, 'update', ?2, '/product/update', 'POST', 2, ?3, ?4)",
                           -1, &insert, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(db));
    // Counting from 100 makes the first round 101, with quantities 303 to 352, apart from the 3 to
    // 67 that the repository's five rounds write.
    int round = 100;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<OpeningQuantity> quantities = openingQuantities(++round);
        state.ResumeTiming();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // One transaction for the whole round; without it each update and insert would commit by
        // itself.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const OpeningQuantity& q : quantities) {
            sqlite3_bind_double(update, 1, q.quantity);
            sqlite3_bind_int64(update, 2, now);
            bindText(update, 3, q.productId);
            sqlite3_step(update);
            sqlite3_reset(update);
            // No row matched, so the product is missing or inactive and no change is queued.
            // Writing an equal quantity would still count as a change.
            if (sqlite3_changes(db) == 0)
                continue;
            bindText(insert, 1, q.productId);
            // For product 40000 in round 101 this gives {"id":"product-040000","quantity":303.0}.
            // Passing both values to one arg() call keeps a percent sign in the id from being
            // taken as a placeholder.
            bindText(insert, 2,
                     QStringLiteral("{\"id\":\"%1\",\"quantity\":%2}")
                         .arg(q.productId, QString::number(q.quantity, 'f', 1)));
            // A new key for each queued row, so no two rows share one.
            bindText(insert, 3, QUuid::createUuid().toString(QUuid::WithoutBraces));
            sqlite3_bind_int64(insert, 4, now);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(update);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

} // namespace

// DenseRange includes both ends, so this registers four runs, one per order.
BENCHMARK(BM_FirstPage_Repository)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstPage_RawSqlite)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LowStockPage_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LowStockPage_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Summary_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Summary_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each round can queue up to 10,000 more rows, so a fixed five rounds bounds the growth at 50,000
// per run and gives both sides the same number of saves.
BENCHMARK(BM_SaveOpening_Repository)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SaveOpening_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

LUMORA_BENCH_MAIN()
