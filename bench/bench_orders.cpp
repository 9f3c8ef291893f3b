// The order list's reads against raw prepared SQLite statements running the
// same queries in the same run, over 100,000 orders with 1,000,000 lines: the
// first page (orders and the cards' grouped figures), the first page searched
// by product name for texts from rare to everywhere and nowhere, the
// figures over the orders each search finds, and today's figures. Times are
// wall-clock (the repository works on the database worker).

#include "bench_main.h"
#include "core/utils/clock.h"
#include "core/utils/time_zone.h"
#include "features/orders/data/order_repository.h"
#include "raw_order_rows.h"
#include "raw_search.h"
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
        // One line of the oldest order names a product no other line does.
        exec(db, "INSERT INTO order_items (id, order_id, product_id, product_name, quantity, "
                 "price, purchase_price, tax, discount) VALUES ('line-old', 'order-0000000', "
                 "'p-old', 'Wax jar', 1, 5.0, 3.0, 0, 0)");
        exec(db, "COMMIT");
        exec(db, "ANALYZE");
        sqlite3_close(db);
        return p;
    }();
    return path;
}

// The searched texts, by the benchmarks' argument: none; a name on a few
// lines spread over the whole year ("sugar 27", about 2,000 lines); a word on
// every order ("tea"); a letter on every line ("a"); texts on no line, of
// three, two and one characters (too short for the trigram index); one and
// two letters only the oldest order's one line holds ("Wax jar"); the
// oldest order's number, which no line holds.
const QStringList searches{QString(),
                           QStringLiteral("sugar 27"),
                           QStringLiteral("tea"),
                           QStringLiteral("a"),
                           QStringLiteral("zzz"),
                           QStringLiteral("zz"),
                           QStringLiteral("q"),
                           QStringLiteral("w"),
                           QStringLiteral("wa"),
                           QStringLiteral("00000000")};
const QStringList heldByNone{QStringLiteral("zzz"), QStringLiteral("zz"), QStringLiteral("q")};
const QStringList heldByOne{QStringLiteral("w"), QStringLiteral("wa"), QStringLiteral("00000000")};

void searchArgs(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < searches.size(); ++i)
        b->Arg(i);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A full page, none for a text on no line, one for a text on one.
bool rightPageSize(qsizetype size, int search) {
    return size == (heldByNone.contains(searches[search])  ? 0
                    : heldByOne.contains(searches[search]) ? 1
                                                           : OrderRepository::pageSize);
}

// The orders not cancelled that the search finds, read once by the plainest
// statement: what both sides of the figures must count.
int expectedCount(int search) {
    static QHash<int, int> counts;
    if (!counts.contains(search)) {
        sqlite3* db = nullptr;
        sqlite3_open(shop().toUtf8().constData(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT COUNT(*) FROM orders WHERE order_status != 'cancelled' AND (id "
                           "LIKE ?1 OR id IN (SELECT order_id FROM order_items WHERE product_name "
                           "LIKE ?1))",
                           -1, &st, nullptr);
        bindText(st, 1, "%" + searches[search] + "%");
        sqlite3_step(st);
        counts.insert(search, sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    return counts.value(search);
}

void BM_FirstPage_Repository(benchmark::State& state) {
    AppDatabase db(shop());
    Clock clock([] { return benchNow; });
    OrderRepository repository(db, clock);
    const int search = int(state.range(0));
    const OrderFilter filter{.search = searches[search]};
    for (auto _ : state) {
        auto rows = await(repository.getRows(filter, {}, OrderRepository::pageSize));
        if (!rightPageSize(rows.size(), search))
            state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(rows);
    }
}

// Every column of an order row, read into the row struct as the typed layer
// reads it.
Order readOrderRow(sqlite3_stmt* st) {
    Order o;
    o.id = sqliteText(st, 0);
    o.serverId = sqliteOptText(st, 1);
    o.orderAmount = sqlite3_column_double(st, 2);
    o.totalTax = sqlite3_column_double(st, 3);
    o.totalDiscount = sqlite3_column_double(st, 4);
    o.orderStatus = sqliteText(st, 5);
    o.paymentMethod = sqliteText(st, 6);
    o.customerId = sqliteOptText(st, 7);
    o.couponCode = sqliteOptText(st, 8);
    o.couponDiscount = sqlite3_column_double(st, 9);
    o.paidAmount = sqlite3_column_double(st, 10);
    o.source = sqliteText(st, 11);
    o.synced = sqlite3_column_int64(st, 12) != 0;
    o.createdAt = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 13));
    o.number = sqliteOptText(st, 14);
    return o;
}

// The product-name conditions. The list's: when the lines holding the text
// are known (the trigram index of the lines' names narrows the text, or the
// names sold that hold it are few), the orders of those lines and the orders
// whose numbers or server ids hold it (read along their indexes), sorted, when together they
// are at most 512; else the orders of the lines found among those walked
// newest first;
// otherwise each order, newest first, asks whether a line of it holds the
// text, so the page ends at its twentieth order.
const QString sortedSearch = QStringLiteral(
    "((rowid IN (SELECT value FROM json_each(?3)) AND (number LIKE ?1 OR server_id LIKE ?1)) OR id "
    "IN (SELECT order_id FROM order_items WHERE rowid IN (SELECT value FROM json_each(?2)) AND "
    "product_name LIKE ?1))");
const QString narrowedSearch =
    QStringLiteral("(number LIKE ?1 OR server_id LIKE ?1 OR id IN (SELECT order_id FROM "
                   "order_items WHERE rowid IN (SELECT value FROM json_each(?2)) AND "
                   "product_name LIKE ?1))");
const QString newestFirstSearch =
    QStringLiteral("(number LIKE ?1 OR server_id LIKE ?1 OR EXISTS (SELECT 1 FROM order_items "
                   "WHERE order_items.order_id = orders.id AND product_name LIKE ?1))");
// The condition the list had before: every line holding the text found
// first, then the orders among them.
const QString linesFirstSearch = QStringLiteral(
    "(number LIKE ?1 OR server_id LIKE ?1 OR id IN (SELECT order_id FROM order_items WHERE "
    "product_name LIKE ?1))");

// `list`: as the list reads (a text too short for the index asked first of
// the lines' distinct names, and no line asked when none holds it);
// `walked`: such a text asked of each order, as the list read before.
enum class Form { list, walked, linesFirst };
// What is read of the orders the search finds: the list's first page, or
// the banner's figures over all of them.
enum class Read { page, figures };

// The orders a condition keeps, as the figures count them.
QString countedWhere(const QString& condition) {
    return "(" + condition + ") AND order_status != 'cancelled'";
}

// The same two reads as raw statements: the page of orders (every column),
// then the grouped figures of its orders, joined into the same rows; or the
// figures' two statements, the orders' count and sum, then their approved
// returns.
void firstPageRaw(benchmark::State& state, Form form, Read read = Read::page) {
    sqlite3* db = nullptr;
    sqlite3_open(shop().toUtf8().constData(), &db);
    const int search = int(state.range(0));
    const QString typed = searches[search];
    // The page's statement, or the figures' first; the second (the returns
    // of the same orders) is kept beside it.
    QHash<sqlite3_stmt*, sqlite3_stmt*> returnsBeside;
    const auto prepared = [&](const QString& condition, const QString& order = {}) {
        const QString sql =
            read == Read::page
                ? "SELECT " + Order::table().selectList() + " FROM orders WHERE " + condition +
                      " ORDER BY " + order + "created_at DESC, rowid DESC LIMIT 20"
                : "SELECT COUNT(CASE WHEN (order_amount >= 0 AND COALESCE(customer_id, '') NOT "
                  "LIKE 'refund:%') THEN 1 END), TOTAL(order_amount) FROM orders WHERE " +
                      countedWhere(condition);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        if (read == Read::figures) {
            const QString returns = "SELECT TOTAL(total_amount) FROM sales_returns WHERE status "
                                    "= 'approved' AND order_id IN (SELECT id FROM orders WHERE " +
                                    countedWhere(condition) + ")";
            sqlite3_stmt* back = nullptr;
            sqlite3_prepare_v2(db, returns.toUtf8().constData(), -1, &back, nullptr);
            returnsBeside.insert(st, back);
        }
        return st;
    };
    sqlite3_stmt* page = prepared(typed.isEmpty()            ? QStringLiteral("1")
                                  : form == Form::linesFirst ? linesFirstSearch
                                                             : newestFirstSearch);
    sqlite3_stmt* narrowedPage = prepared(narrowedSearch);
    sqlite3_stmt* sortedPage = prepared(sortedSearch, QStringLiteral("+"));
    sqlite3_stmt* idsLike = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT rowid FROM orders WHERE number LIKE ?1 UNION SELECT rowid FROM "
                       "orders WHERE server_id LIKE ?1 LIMIT ?2",
                       -1, &idsLike, nullptr);
    // The orders whose numbers or server ids hold the text, when with the
    // lines found they are at most 512.
    const auto ordersOfIds = [&](const QString& pattern,
                                 const QString& lines) -> std::optional<QString> {
        const int limit = 512 - int(lines.count(',')) - (lines == "[]" ? 0 : 1);
        if (limit < 0)
            return std::nullopt;
        bindText(idsLike, 1, pattern);
        sqlite3_bind_int(idsLike, 2, limit + 1);
        QList<qint64> rowids;
        while (sqlite3_step(idsLike) == SQLITE_ROW)
            rowids.append(sqlite3_column_int64(idsLike, 0));
        sqlite3_reset(idsLike);
        if (rowids.size() > limit)
            return std::nullopt;
        return rowidArray(rowids);
    };
    RawCandidates candidates(db, QStringLiteral("order_items_search"));
    sqlite3_stmt* tally = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT coalesce(sum(holders), 0) FROM order_item_names_search WHERE value LIKE ?1", -1,
        &tally, nullptr);
    sqlite3_stmt* names = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM order_item_names_search WHERE value LIKE ?1 LIMIT 65",
                       -1, &names, nullptr);
    sqlite3_stmt* byNames = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT rowid FROM order_items_search WHERE order_items_search MATCH ?1 "
                       "LIMIT ?2",
                       -1, &byNames, nullptr);
    // The lines holding the names the tally names (at most 64, each of three
    // characters or more, held by at most the narrowing limit of lines), as
    // the list asks the lines' index for them.
    const auto linesOfNames = [&](const QString& pattern) -> std::optional<QString> {
        bindText(tally, 1, pattern);
        sqlite3_step(tally);
        const qint64 holders = sqlite3_column_int64(tally, 0);
        sqlite3_reset(tally);
        if (holders == 0)
            return QStringLiteral("[]");
        if (holders > TextSearchIndex::narrowingLimit)
            return std::nullopt;
        bindText(names, 1, pattern);
        QStringList phrases;
        bool usable = true;
        while (sqlite3_step(names) == SQLITE_ROW) {
            const QString name = sqliteText(names, 0);
            usable = usable && name.size() >= 3;
            phrases << '"' + QString(name).replace('"', "\"\"") + '"';
        }
        sqlite3_reset(names);
        if (!usable || phrases.size() > 64)
            return std::nullopt;
        bindText(byNames, 1, phrases.join(" OR "));
        sqlite3_bind_int(byNames, 2, TextSearchIndex::narrowingLimit + 1);
        QList<qint64> rowids;
        while (sqlite3_step(byNames) == SQLITE_ROW)
            rowids.append(sqlite3_column_int64(byNames, 0));
        sqlite3_reset(byNames);
        if (rowids.size() > TextSearchIndex::narrowingLimit)
            return std::nullopt;
        return rowidArray(rowids);
    };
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
        sqlite3_stmt* st = page;
        if (!typed.isEmpty()) {
            const QString pattern = "%" + typed + "%";
            std::optional<QString> lines =
                form == Form::linesFirst ? std::nullopt : candidates.of(typed);
            if (!lines && form == Form::list)
                lines = linesOfNames(pattern);
            const std::optional<QString> ids =
                lines && form == Form::list ? ordersOfIds(pattern, *lines) : std::nullopt;
            if (ids)
                st = sortedPage;
            else if (lines)
                st = narrowedPage;
            for (sqlite3_stmt* bound : {st, returnsBeside.value(st)}) {
                if (!bound)
                    continue;
                if (lines)
                    bindText(bound, 2, *lines);
                if (ids)
                    bindText(bound, 3, *ids);
                bindText(bound, 1, pattern);
            }
        }
        if (read == Read::figures) {
            sqlite3_step(st);
            const int count = sqlite3_column_int(st, 0);
            double total = sqlite3_column_double(st, 1);
            sqlite3_reset(st);
            sqlite3_stmt* back = returnsBeside.value(st);
            sqlite3_step(back);
            total -= sqlite3_column_double(back, 0);
            sqlite3_reset(back);
            const TodayOrderStats stats{count, total, count > 0 ? total / count : 0.0};
            if (stats.orderCount != expectedCount(search))
                state.SkipWithError("wrong count");
            benchmark::DoNotOptimize(stats);
            continue;
        }
        QList<Order> orders;
        while (sqlite3_step(st) == SQLITE_ROW)
            orders.append(readOrderRow(st));
        sqlite3_reset(st);
        QHash<QString, OrderCardFigures> byOrder;
        if (!orders.isEmpty()) {
            // Unbound marks of a short page stay NULL, matching no order.
            sqlite3_clear_bindings(figures);
            for (int i = 0; i < orders.size(); ++i)
                bindText(figures, i + 1, orders[i].id);
            while (sqlite3_step(figures) == SQLITE_ROW)
                byOrder.insert(sqliteText(figures, 0),
                               {.itemCount = sqlite3_column_double(figures, 1),
                                .firstProductName = sqliteOptText(figures, 3),
                                .profit = sqlite3_column_double(figures, 2)});
            sqlite3_reset(figures);
        }
        QList<OrderListRow> rows;
        rows.reserve(orders.size());
        for (const Order& order : orders)
            rows.append({order, byOrder.value(order.id)});
        if (!rightPageSize(rows.size(), search))
            state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(rows);
    }
    for (sqlite3_stmt* back : std::as_const(returnsBeside))
        sqlite3_finalize(back);
    sqlite3_finalize(page);
    sqlite3_finalize(narrowedPage);
    sqlite3_finalize(sortedPage);
    sqlite3_finalize(idsLike);
    sqlite3_finalize(tally);
    sqlite3_finalize(names);
    sqlite3_finalize(byNames);
    sqlite3_finalize(figures);
    sqlite3_close(db);
}

void BM_FirstPage_RawSqlite(benchmark::State& state) {
    firstPageRaw(state, Form::list);
}

void BM_FirstPage_RawWalked(benchmark::State& state) {
    firstPageRaw(state, Form::walked);
}

void BM_FirstPage_RawLinesFirst(benchmark::State& state) {
    firstPageRaw(state, Form::linesFirst);
}

// The banner's figures over the orders a search finds (the argument as the
// first page's, 1 to 8).
void BM_SearchedFigures_Repository(benchmark::State& state) {
    AppDatabase db(shop());
    Clock clock([] { return benchNow; });
    OrderRepository repository(db, clock);
    const int search = int(state.range(0));
    const OrderFilter filter{.search = searches[search]};
    for (auto _ : state) {
        const TodayOrderStats stats = await(repository.getListStats(filter));
        if (stats.orderCount != expectedCount(search))
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(stats);
    }
}

void BM_SearchedFigures_RawSqlite(benchmark::State& state) {
    firstPageRaw(state, Form::list, Read::figures);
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

// The argument: the searched text (`searches`), 0 for the unsearched list.
BENCHMARK(BM_FirstPage_Repository)->Apply(searchArgs);
BENCHMARK(BM_FirstPage_RawSqlite)->Apply(searchArgs);
BENCHMARK(BM_FirstPage_RawWalked)->DenseRange(5, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstPage_RawLinesFirst)
    ->DenseRange(1, 8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SearchedFigures_Repository)
    ->DenseRange(1, 8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SearchedFigures_RawSqlite)
    ->DenseRange(1, 8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TodayStats_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TodayStats_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

LUMORA_BENCH_MAIN()
