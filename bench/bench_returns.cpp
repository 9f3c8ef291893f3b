// The return forms' reads against raw prepared SQLite statements running the
// same statements in the same run: "Load from Order" over 100,000 orders
// (the 50 newest completed orders the picker opens with, and the lines of
// the one chosen, each on its own, and a search by a number no sale holds,
// which asks every completed order), and
// the product picker's pages over 100,000 products (the first page, a
// search few products hold, through the trigram index, and one too short for
// it). Times are wall-clock (the repositories work on the database worker).

#include "bench_main.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/clock.h"
#include "core/utils/time_zone.h"
#include "features/orders/data/order_repository.h"
#include "features/products/data/product_repository.h"
#include "features/returns/data/return_repository.h"
#include "raw_order_rows.h"
#include "raw_search.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kReturnOrders = 100'000;
constexpr int kReturnProducts = 100'000;
// Also the number of lines the benchmarks expect back for the chosen order, so the data and the
// check change together.
constexpr int kLinesPerReturnOrder = 4;
// A fixed moment serves as the newest order's time, the products' timestamps and the repositories'
// clock, so the data does not depend on the day the benchmark runs.
const QDateTime returnBenchNow(QDate(2026, 6, 15), QTime(15, 0));
// A sale's number as printed that no sale holds (numbers are hexadecimal).
const QString unheldNumber = QStringLiteral("#QQQQ");

void returnExec(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The word repeats every eight products and the number makes each name unique: 3 gives "Sugar 3",
// 11 gives "Sugar 11". The searches in pickerCase count on this pattern.
QString returnProductName(int i) {
    static const char* words[] = {"Tea", "Coffee", "Rice", "Sugar", "Milk", "Bread", "Soap", "Oil"};
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(words[i % 8])).arg(i);
}

// 100,000 products and 100,000 orders of four lines over 400 days, a fifth of
// them completed, written by hand after the application made the schema, its
// indexes and its search indexes.
const QString& returnShop() {
    // Declared before path, whose builder puts the file in it. Both are static, so the file is
    // built once, on the first call, and the folder lasts until the process ends.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("returns.db");
        {
            AppDatabase db(p);
            const QDateTime now = returnBenchNow;
            // One transaction holds all the products. The lambda captures by reference, which
            // works because await does not return before the transaction is done.
            await(db.transaction([&](Session& s) {
                for (int i = 0; i < kReturnProducts; ++i) {
                    // The ids are random, so they differ from one build to the next and say
                    // nothing about the order of insertion. Prices run from 1.5 to 100.5.
                    auto c = ProductsCompanion::insert(
                        QUuid::createUuid().toString(QUuid::WithoutBraces), returnProductName(i),
                        1.5 + i % 100);
                    c.nameAr = QStringLiteral("منتج %1").arg(i);
                    // Padded to six digits, so product 12 has code C000012.
                    c.code = QStringLiteral("C%1").arg(i, 6, 10, QChar('0'));
                    c.createdAt = now;
                    c.updatedAt = now;
                    s.insert(db.products(), c);
                }
            }));
        }
        sqlite3* db = nullptr;
        sqlite3_open(p.toUtf8().constData(), &db);
        returnExec(db, "BEGIN");
        // The remainder limits the order lines to the first 500 product names: 503 gives "Sugar 3"
        // again.
        writeRawOrders(db, kReturnOrders, kLinesPerReturnOrder, returnBenchNow,
                       [](int n) { return returnProductName(n % 500); });
        returnExec(db, "COMMIT");
        // Gathers the statistics SQLite's planner uses to choose indexes. It has to follow the
        // inserts to describe the full tables, and both sides then plan from the same figures.
        returnExec(db, "ANALYZE");
        sqlite3_close(db);
        return p;
    }();
    return path;
}

// The form's reads, each a moment the user waits for: the orders the picker
// opens with (argument 0), then the lines of the one chosen (1); the picker
// searched for a number no sale holds (2).
void BM_LoadFromOrder_Repository(benchmark::State& state) {
    AppDatabase db(returnShop());
    Clock clock([] { return returnBenchNow; });
    ReturnRepository returns(db, {}, {}, clock);
    OrderRepository orders(db, clock);
    // Read before the loop in every case, so finding the order is not part of the time for its
    // lines. first() needs a non-empty list, which the completed fifth of the orders provides.
    const QString chosen = await(returns.completedOrders(50)).first().id;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            const QList<Order> picked = await(returns.completedOrders(50));
            // A read that found too little would look fast, so each case checks its result and
            // reports an error instead of a misleading time.
            if (picked.size() != 50)
                state.SkipWithError("wrong number of orders");
            benchmark::DoNotOptimize(picked);
            continue;
        }
        if (state.range(0) == 2) {
            const QList<Order> picked = await(returns.completedOrders(50, unheldNumber));
            if (!picked.isEmpty())
                state.SkipWithError("wrong number of orders");
            benchmark::DoNotOptimize(picked);
            continue;
        }
        // Reached for any argument other than 0 and 2.
        const QList<OrderItem> lines = await(orders.getOrderItems(chosen));
        if (lines.size() != kLinesPerReturnOrder)
            state.SkipWithError("wrong number of lines");
        benchmark::DoNotOptimize(lines);
    }
}

// Copies the text at once, because SQLite's pointer is good only until the statement is stepped or
// reset. A NULL column gives a null QString.
QString returnColumnText(sqlite3_stmt* st, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                             sqlite3_column_bytes(st, i));
}

// The type is checked first so that NULL becomes an empty optional, while an empty string stays a
// value.
std::optional<QString> returnColumnOptText(sqlite3_stmt* st, int i) {
    return sqlite3_column_type(st, i) == SQLITE_NULL ? std::optional<QString>()
                                                     : returnColumnText(st, i);
}

// The same statements, read into the same row structs by hand.
void BM_LoadFromOrder_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(returnShop().toUtf8().constData(), &db);
    // The column list comes from the table's own description, but readOrders below picks columns
    // by position. If the order of that list changes, the numbers 0 to 14 must change with it.
    const QString ordersSql = "SELECT " + Order::table().selectList() +
                              " FROM orders WHERE order_status = 'completed' ORDER BY created_at "
                              "DESC LIMIT 50";
    // rowid order is the order in which the lines were inserted, unless rowids were set by hand.
    const QString linesSql = "SELECT " + OrderItem::table().selectList() +
                             " FROM order_items WHERE order_id = ?1 ORDER BY rowid ASC";
    const QString searchedSql = "SELECT " + Order::table().selectList() +
                                " FROM orders WHERE order_status = 'completed' AND (number LIKE ?1 "
                                "OR server_id LIKE ?1) ORDER BY created_at DESC LIMIT 50";
    sqlite3_stmt* listed = nullptr;
    sqlite3_prepare_v2(db, ordersSql.toUtf8().constData(), -1, &listed, nullptr);
    sqlite3_stmt* searched = nullptr;
    sqlite3_prepare_v2(db, searchedSql.toUtf8().constData(), -1, &searched, nullptr);
    // LIKE ignores case for ASCII letters, so lower case finds the same rows, and no hexadecimal
    // number contains a q. Bound once, before the loop, because a reset keeps the bound values.
    bindText(searched, 1, QStringLiteral("%qqqq%"));
    sqlite3_stmt* lines = nullptr;
    sqlite3_prepare_v2(db, linesSql.toUtf8().constData(), -1, &lines, nullptr);
    // Reads to the last row and then resets the statement, so the same one can run again in the
    // next iteration.
    const auto readOrders = [](sqlite3_stmt* orders) {
        QList<Order> picked;
        while (sqlite3_step(orders) == SQLITE_ROW) {
            Order o;
            o.id = returnColumnText(orders, 0);
            o.serverId = returnColumnOptText(orders, 1);
            o.orderAmount = sqlite3_column_double(orders, 2);
            o.totalTax = sqlite3_column_double(orders, 3);
            o.totalDiscount = sqlite3_column_double(orders, 4);
            o.orderStatus = returnColumnText(orders, 5);
            o.paymentMethod = returnColumnText(orders, 6);
            o.customerId = returnColumnOptText(orders, 7);
            o.couponCode = returnColumnOptText(orders, 8);
            o.couponDiscount = sqlite3_column_double(orders, 9);
            o.paidAmount = sqlite3_column_double(orders, 10);
            o.source = returnColumnText(orders, 11);
            o.synced = sqlite3_column_int64(orders, 12) != 0;
            // The column holds Unix seconds; the result is in local time.
            o.createdAt = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(orders, 13));
            o.number = returnColumnOptText(orders, 14);
            picked.append(o);
        }
        sqlite3_reset(orders);
        return picked;
    };
    // The raw side chooses its own order, the first row of the same newest-first list, and so uses
    // no repository result.
    const QString chosen = readOrders(listed).first().id;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            const QList<Order> picked = readOrders(listed);
            if (picked.size() != 50)
                state.SkipWithError("wrong number of orders");
            benchmark::DoNotOptimize(picked);
            continue;
        }
        if (state.range(0) == 2) {
            const QList<Order> picked = readOrders(searched);
            if (!picked.isEmpty())
                state.SkipWithError("wrong number of orders");
            benchmark::DoNotOptimize(picked);
            continue;
        }
        // Bound in each iteration, as part of the timed work. This is allowed because the
        // statement was reset at the end of the one before.
        bindText(lines, 1, chosen);
        QList<OrderItem> items;
        while (sqlite3_step(lines) == SQLITE_ROW) {
            OrderItem item;
            item.id = returnColumnText(lines, 0);
            item.orderId = returnColumnText(lines, 1);
            item.productId = returnColumnText(lines, 2);
            item.variantId = returnColumnOptText(lines, 3);
            item.productName = returnColumnText(lines, 4);
            item.quantity = sqlite3_column_double(lines, 5);
            item.price = sqlite3_column_double(lines, 6);
            item.purchasePrice = sqlite3_column_double(lines, 7);
            item.tax = sqlite3_column_double(lines, 8);
            item.discount = sqlite3_column_double(lines, 9);
            items.append(item);
        }
        sqlite3_reset(lines);
        if (items.size() != kLinesPerReturnOrder)
            state.SkipWithError("wrong number of lines");
        benchmark::DoNotOptimize(items);
    }
    // The statements go before the connection: sqlite3_close refuses to close while any is still
    // open.
    sqlite3_finalize(listed);
    sqlite3_finalize(searched);
    sqlite3_finalize(lines);
    sqlite3_close(db);
}

// 0: the picker as it opens; 1: a search few products hold; 2: a search of
// two characters (too short for the index).
ProductPageQuery pickerCase(int which) {
    switch (which) {
    case 1:
        // Matches numbers that begin with 12 and leave 3 when divided by 8: 123, then 13 from 1203
        // to 1299, then 125 from 12003 to 12995. That is 139 products, more than one page of 20.
        return {.search = QString("Sugar 12")};
    case 2:
        // A trigram is three characters, so two give the index nothing to look up.
        return {.search = QString("12")};
    default:
        // No search at all, which is not the same as searching for an empty text: the raw side
        // then leaves out the LIKE conditions.
        return {};
    }
}

void BM_ProductPicker_Repository(benchmark::State& state) {
    AppDatabase db(returnShop());
    SyncQueueDao queue(db);
    ProductRepository repository(db, queue);
    const ProductPageQuery query = pickerCase(int(state.range(0)));
    qsizetype rows = 0;
    for (auto _ : state) {
        auto page = await(repository.getPage(query));
        rows = page.size();
        benchmark::DoNotOptimize(page);
    }
    // The size of the last page read. The raw twin reports the same counter, so the two can be
    // compared.
    state.counters["rows"] = double(rows);
}

// The condition and order become part of the SQL text, so callers pass fixed fragments and bind
// what is searched for as a parameter. The caller owns the statement and must finalize it.
sqlite3_stmt* preparePickerPage(sqlite3* db, const QString& where, const QString& orderBy) {
    const QString sql = "SELECT " + Product::table().selectList() + " FROM products WHERE " +
                        where + " ORDER BY " + orderBy + " LIMIT 20";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    return st;
}

// The statements the repository runs: the trigram index's candidates, then
// the page among them; the plain LIKE in name order when it cannot narrow.
void BM_ProductPicker_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(returnShop().toUtf8().constData(), &db);
    const ProductPageQuery query = pickerCase(int(state.range(0)));
    const QString order = QStringLiteral("name ASC, code ASC, name_ar ASC");
    // Without a search this statement has no parameters, which is why the loop binds ?1 only when
    // there is one.
    sqlite3_stmt* plain = preparePickerPage(
        db,
        query.search
            ? QStringLiteral("active = 1 AND (name LIKE ?1 OR code LIKE ?1 OR name_ar LIKE ?1)")
            : QStringLiteral("active = 1"),
        order);
    // The unary plus keeps SQLite from using an index for active or for the name order, which
    // leaves the rowid list to drive the lookup and the few rows found to be sorted. The
    // candidates travel as one JSON text, so the same statement serves any number of them. LIKE is
    // still applied, so a candidate that does not match is dropped.
    sqlite3_stmt* narrowed = preparePickerPage(
        db,
        QStringLiteral("+active = 1 AND (name LIKE ?1 OR code LIKE ?1 OR name_ar LIKE ?1) "
                       "AND rowid IN (SELECT value FROM json_each(?2))"),
        "+" + order);
    RawCandidates candidates(db, AppDatabase::productSearch().name);
    qsizetype rows = 0;
    for (auto _ : state) {
        // Looked up inside the loop, so the cost of the index search counts towards the page. An
        // empty optional means the search cannot be narrowed, and the plain statement runs.
        const std::optional<QString> rowids =
            query.search ? candidates.of(*query.search) : std::nullopt;
        sqlite3_stmt* st = rowids ? narrowed : plain;
        // The text is placed between percent signs to match anywhere. A percent sign or underscore
        // in it would act as a wildcard; the searches in pickerCase contain neither.
        if (query.search)
            bindText(st, 1, "%" + *query.search + "%");
        if (rowids)
            bindText(st, 2, *rowids);
        QList<Product> page;
        while (sqlite3_step(st) == SQLITE_ROW)
            page.append(readProductRow(st));
        // Needed before the next iteration binds new values to this statement.
        sqlite3_reset(st);
        rows = page.size();
        benchmark::DoNotOptimize(page);
    }
    state.counters["rows"] = double(rows);
    sqlite3_finalize(plain);
    sqlite3_finalize(narrowed);
    sqlite3_close(db);
}

} // namespace

// Each Arg is one case, reported on its own line: 0 the list, 1 the lines of one order, 2 the
// search that finds nothing. The raw twin must register the same arguments to be comparable.
BENCHMARK(BM_LoadFromOrder_Repository)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LoadFromOrder_RawSqlite)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The arguments are the cases of pickerCase, which both picker benchmarks call, so a new case
// needs an Arg on each of them.
BENCHMARK(BM_ProductPicker_Repository)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ProductPicker_RawSqlite)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

LUMORA_BENCH_MAIN()
