// The product detail's three activity reads (sales, purchases, stock counts)
// against raw prepared SQLite statements running the same joins in the same
// run, over 100,000 products, 1,000,000 order lines, 200,000 purchase-order
// lines and 100,000 stock-take lines. The product read has a few lines in
// each table, stored last. Times are wall-clock (the repository works on the
// database worker; BM_EmptyRun is the cost of that hand-off alone). The reads
// find the lines through the line tables' product_id indexes.

#include "bench_main.h"
#include "core/db/app_database.h"
#include "core/utils/money.h"
#include "core/utils/time_zone.h"
#include "features/products/data/product_history_repository.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Builds one shop database on first use and then times reads of a single product's lines in it.
// The benchmarks open connections of their own to that file and do not write to it, so their order
// does not matter. The tab argument picks the sales, purchases or stock counts, and the repository
// and raw versions report the number of rows they read, so that equal work can be checked from the
// output. The empty run gives the part of a repository time that is not spent on reading.
constexpr int kProducts = 100'000;
constexpr int kOrderLines = 1'000'000;
constexpr int kPurchaseLines = 200'000;
constexpr int kCountLines = 100'000;
// Lines per document in each table.
constexpr int kLinesPerDocument = 4;
// Far below the LIMIT 50 of the raw statements, so the limit cuts nothing off and the rows counter
// should show 6.
constexpr int kFewLines = 6;
// Has no number in its id, so none of the generated busy products can share it and its lines are
// just those written at the end.
const QString fewProduct = QStringLiteral("product-few");

QString productId(int i) {
    return QStringLiteral("product-%1").arg(i);
}

// `lines` lines of the busy products in documents of four, then the few
// lines of the product read, each in a document of its own.
template <class WriteDocument, class WriteLine>
void writeLines(int lines, WriteDocument document, WriteLine line) {
    // document(d) stores a header and returns its id, which the four lines then refer to. Line
    // numbers run on across documents: d = 2 and l = 3 give n = 11. The remainder spreads lines
    // evenly over the products, so a busy product gets 10 order lines, 2 purchase lines and 1
    // count line. The line count should be a multiple of four, since the division drops a rest.
    for (int d = 0; d < lines / kLinesPerDocument; ++d) {
        const QString header = document(d);
        for (int l = 0; l < kLinesPerDocument; ++l) {
            const int n = d * kLinesPerDocument + l;
            line(header, n, productId(n % kProducts));
        }
    }
    // Numbers from `lines` upwards are unused by both the documents and the lines above, so the
    // ids do not collide: the orders get order-1000000 to order-1000005. The header is written
    // first, because the argument is evaluated before line() runs.
    for (int f = 0; f < kFewLines; ++f)
        line(document(lines + f), lines + f, fewProduct);
}

const QString& shop() {
    // Declared before the path, because the lambda below already needs the folder, and static so
    // that the file lasts until the process ends.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("shop.db");
        AppDatabase db(p);
        // A fixed start with documents one second apart makes the stored dates the same from run
        // to run.
        const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
        // The whole shop goes into one transaction, so more than a million inserts share a single
        // commit. Products are stored first, then each header before its lines.
        await(db.transaction([&](Session& s) {
            for (int i = 0; i < kProducts; ++i)
                s.insert(Product::table(),
                         ProductsCompanion::insert(productId(i), QStringLiteral("P%1").arg(i), 5));
            s.insert(Product::table(), ProductsCompanion::insert(fewProduct, "Few", 5));
            writeLines(
                kOrderLines,
                [&](int d) {
                    const QString id = QStringLiteral("order-%1").arg(d);
                    auto order = OrdersCompanion::insert(id, 10);
                    order.createdAt = start.addSecs(d);
                    s.insert(Order::table(), order);
                    return id;
                },
                [&](const QString& order, int n, const QString& product) {
                    auto line = OrderItemsCompanion::insert(QStringLiteral("ol-%1").arg(n), order,
                                                            product, "P", 1 + n % 3, 2.5);
                    // Every fifth line is sold in a larger unit. The first line of the product
                    // read has n = 1,000,000, so its quantity is 1 + 1 = 2 and its factor 12,
                    // which makes a base quantity of 24.
                    if (n % 5 == 0)
                        line.conversionFactor = 12.0;
                    s.insert(OrderItem::table(), line);
                });
            writeLines(
                kPurchaseLines,
                [&](int d) {
                    const QString id = QStringLiteral("po-%1").arg(d);
                    s.insert(PurchaseOrder::table(),
                             PurchaseOrdersCompanion::insert(id, id, "", start.addSecs(d)));
                    return id;
                },
                [&](const QString& order, int n, const QString& product) {
                    s.insert(PurchaseOrderItem::table(),
                             PurchaseOrderItemsCompanion::insert(QStringLiteral("pol-%1").arg(n),
                                                                 order, product, 3, 1.5, 4.5));
                });
            writeLines(
                kCountLines,
                [&](int d) {
                    const QString id = QStringLiteral("st-%1").arg(d);
                    s.insert(StockTake::table(),
                             StockTakesCompanion::insert(id, id, start.addSecs(d)));
                    return id;
                },
                [&](const QString& take, int n, const QString& product) {
                    auto line = StockTakeItemsCompanion::insert(QStringLiteral("stl-%1").arg(n),
                                                                take, product, "P", 10);
                    // Counted quantities run from 0 to 12 against a system quantity of 10, so the
                    // variances lie between -10 and 2. For n = 100,000 the count is 4 and the
                    // variance -6.
                    line.countedQuantity = n % 13;
                    s.insert(StockTakeItem::table(), line);
                });
        }));
        return p;
    }();
    return path;
}

// The values 0, 1 and 2 are passed as benchmark arguments and cast back from state.range(0), so
// both sides must register the same names.
enum Tab { sales, purchases, counts };

void BM_History_Repository(benchmark::State& state) {
    AppDatabase db(shop());
    ProductHistoryRepository history(db);
    const auto tab = Tab(state.range(0));
    qsizetype rows = 0;
    for (auto _ : state) {
        // Stock counts come back as a plain list, while the two trade tabs return a history with
        // lines and totals, so they cannot share one variable.
        if (tab == counts) {
            const auto lines = await(history.stockCounts(fewProduct));
            rows = lines.size();
            // Keeps the compiler from dropping a result that is otherwise used just for its size.
            benchmark::DoNotOptimize(lines);
        } else {
            const auto read =
                await(tab == sales ? history.sales(fewProduct) : history.purchases(fewProduct));
            rows = read.lines.size();
            benchmark::DoNotOptimize(read);
        }
    }
    state.counters["rows"] = double(rows);
}

// The fixed cost every repository read pays: the hand-off to the database
// worker and back, with no statement.
void BM_EmptyRun(benchmark::State& state) {
    AppDatabase db(shop());
    for (auto _ : state)
        await(db.run([](Session&) {}));
}

// The same joins read by hand, with the same rounding and sums.
void BM_History_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(shop().toUtf8().constData(), &db);
    const auto tab = Tab(state.range(0));
    // Both statements select the same five columns in the same order, date, quantity, price,
    // factor and unit name, so one loop can read either. The LEFT JOIN keeps lines that have no
    // unit.
    const char* trade =
        tab == sales
            ? "SELECT d.created_at, l.quantity, l.price, l.conversion_factor, u.short_name "
              "FROM order_items l JOIN orders d ON d.id = l.order_id "
              "LEFT JOIN units u ON u.id = l.unit_id "
              "WHERE l.product_id = ?1 ORDER BY l.rowid LIMIT 50"
            : "SELECT d.date, l.quantity, l.unit_price, l.conversion_factor, u.short_name "
              "FROM purchase_order_items l JOIN purchase_orders d ON d.id = l.purchase_order_id "
              "LEFT JOIN units u ON u.id = l.unit_id "
              "WHERE l.product_id = ?1 ORDER BY l.rowid LIMIT 50";
    const char* countSql = "SELECT t.date, l.system_quantity, l.counted_quantity "
                           "FROM stock_take_items l JOIN stock_takes t ON t.id = l.stock_take_id "
                           "WHERE l.product_id = ?1 ORDER BY l.rowid LIMIT 50";
    sqlite3_stmt* st = nullptr;
    sqlite3_stmt* places = nullptr;
    // If the first statement fails, the second is not prepared and its pointer stays null. After
    // SkipWithError the loop below runs no iteration, and finalizing a null statement does
    // nothing, so the cleanup still works.
    if (sqlite3_prepare_v2(db, tab == counts ? countSql : trade, -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "SELECT decimal_places FROM currencies WHERE is_base = 1 "
                           "ORDER BY rowid LIMIT 1",
                           -1, &places, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(db));
    qsizetype rows = 0;
    for (auto _ : state) {
        // Bound in each iteration. SQLite refuses to bind while a statement is part-way through
        // its rows, so this relies on the reset at the end of the loop body.
        bindText(st, 1, fewProduct);
        if (tab == counts) {
            QList<ProductCountLine> lines;
            while (sqlite3_step(st) == SQLITE_ROW) {
                ProductCountLine line;
                line.date = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 0));
                line.systemQuantity = sqlite3_column_double(st, 1);
                line.countedQuantity = sqlite3_column_double(st, 2);
                line.variance = line.countedQuantity - line.systemQuantity;
                lines.append(line);
            }
            rows = lines.size();
            benchmark::DoNotOptimize(lines);
        } else {
            // The number of decimals comes from the base currency and falls back to
            // money::decimals when there is none. It is read inside the timed loop, so it counts
            // as part of the work.
            const int digits = sqlite3_step(places) == SQLITE_ROW ? sqlite3_column_int(places, 0)
                                                                  : money::decimals;
            sqlite3_reset(places);
            ProductTradeHistory history;
            while (sqlite3_step(st) == SQLITE_ROW) {
                ProductTradeLine line;
                line.date = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 0));
                line.quantity = sqlite3_column_double(st, 1);
                line.price = sqlite3_column_double(st, 2);
                // Each line is rounded to the currency before it is added, so the total agrees
                // with the line totals as displayed.
                line.total = money::roundedTo(line.quantity * line.price, digits);
                // A NULL factor means the line is already in the base unit, and it has to be
                // tested for, because SQLite would read it as 0 and wipe out the quantity.
                const double factor =
                    sqlite3_column_type(st, 3) == SQLITE_NULL ? 1.0 : sqlite3_column_double(st, 3);
                if (sqlite3_column_type(st, 4) != SQLITE_NULL)
                    line.unitShortName = QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 4)));
                line.baseQuantity = line.quantity * factor;
                history.baseQuantity += line.baseQuantity;
                history.total += line.total;
                history.lines.append(std::move(line));
            }
            // Rounded again, because adding rounded doubles can leave a tiny remainder. The six
            // sales lines have quantities 2, 3, 1, 2, 3 and 1 at 2.5, so the total is 30.
            history.total = money::roundedTo(history.total, digits);
            rows = history.lines.size();
            benchmark::DoNotOptimize(history);
        }
        sqlite3_reset(st);
    }
    state.counters["rows"] = double(rows);
    // Both statements have to be finalized before the connection can close.
    sqlite3_finalize(places);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace

// Registers one run per tab. No iteration count is set, so the library repeats these short reads
// until the time is stable.
BENCHMARK(BM_History_Repository)
    ->ArgName("tab")
    ->Arg(sales)
    ->Arg(purchases)
    ->Arg(counts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EmptyRun)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_History_RawSqlite)
    ->ArgName("tab")
    ->Arg(sales)
    ->Arg(purchases)
    ->Arg(counts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

LUMORA_BENCH_MAIN()
