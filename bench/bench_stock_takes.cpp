// Stock takes over 100,000 products, 40,000 of them with five variants each
// (200,000 variants, so 260,000 count lines): creating a full stock take (its
// row, a line per product or variant and its queued creation with every line,
// in one transaction), then reading the count screen's first page and all
// lines, each against raw prepared SQLite statements doing the same work in
// the same run. Times are wall-clock (the repository works on the database
// worker).

#include "bench_main.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/time_zone.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Times the writing and reading of a full stock take through StockTakeRepository, and again
// through hand-written SQLite statements, over one temporary database. takeCatalogue fills that
// database on first use, and each benchmark opens it by path. The create benchmarks write a new
// take every round and have clearTake delete it while the timer is paused, so a round does not
// find the lines of the one before. The read benchmarks share the single take that readTake
// creates. Row counts are compared with kTakeLines or the page size, so that an incomplete result
// cannot pass as a fast one.
const int kTakeProducts = qEnvironmentVariableIntValue("BENCH_STOCK_TAKE_PRODUCTS") > 0
                              ? qEnvironmentVariableIntValue("BENCH_STOCK_TAKE_PRODUCTS")
                              : 100'000;
// Multiplying before dividing matters in integer arithmetic: 100,000 * 2 / 5 is 40,000, while 2 /
// 5 alone would be 0. An override that is not a multiple of 5 rounds down, so 7 products give 2
// with variants.
const int kTakeWithVariants = kTakeProducts * 2 / 5;
constexpr int kTakeVariantsEach = 5;
// A product with variants gets no line of its own, so it is taken out before its five variant
// lines are added: 7 products give 7 - 2 + 2 * 5 = 15 lines. These constants are initialised from
// top to bottom, so each must stay below the ones it uses.
const int kTakeLines = kTakeProducts - kTakeWithVariants + kTakeWithVariants * kTakeVariantsEach;

const QString& takeCatalogue() {
    // Declared before path, whose initialiser needs the folder. Being static, it keeps the folder
    // on disk until the program ends.
    static QTemporaryDir dir;
    // The lambda runs once, on the first call. Its AppDatabase is local to it and destroyed on
    // return, before a caller gets the path to open.
    static const QString path = [] {
        const QString p = dir.filePath("stock_takes.db");
        AppDatabase db(p);
        const QDateTime now = QDateTime::currentDateTime();
        await(db.transaction([&](Session& s) {
            for (int i = 0; i < kTakeProducts; ++i) {
                // Padding to six digits makes the ids sort as text in the order of i. The names
                // below are distinct by default because 7919 shares no factor with 100,000;
                // product 1 is Item 7919.
                const QString id = QStringLiteral("product-%1").arg(i, 6, 10, QChar('0'));
                // Names out of id order, as a shop names its goods.
                auto c = ProductsCompanion::insert(
                    id, QStringLiteral("Item %1").arg(qint64(i) * 7919 % kTakeProducts), 5.0);
                // Widened to 64 bits first, because 99,999 * 104729 is over 10 billion and would
                // overflow a 32-bit int. The remainder spreads the stock over 0 to 399, for
                // example 329 for product 1.
                c.quantity = double(qint64(i) * 104729 % 400);
                c.hasVariants = i < kTakeWithVariants;
                // Half the products have a server id, so the raw payload loop meets both of its
                // cases: product-000000 is sent as 1, product-000001 under its local id.
                if (i % 2 == 0)
                    c.serverId = QString::number(i + 1);
                c.createdAt = now;
                c.updatedAt = now;
                s.insert(db.products(), c);
                // The test on i is part of the loop condition, so a product without variants runs
                // no rounds.
                for (int v = 0; i < kTakeWithVariants && v < kTakeVariantsEach; ++v) {
                    auto variant = ProductVariantsCompanion::insert(
                        QStringLiteral("%1-v%2").arg(id).arg(v), id, QStringLiteral("V%1").arg(v));
                    variant.quantity = double(v);
                    variant.sortOrder = v;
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

StockTakeInput fullTake() {
    return {.date = QDateTime::currentDateTime(),
            .notes = std::nullopt,
            .reference = QStringLiteral("ST-0001"),
            .scopeType = QStringLiteral("full"),
            .scopeValue = std::nullopt};
}

// Removes the stock take a round wrote, its lines and its queued creation,
// outside the timing; the take the reads use stays, whichever benchmark ran
// before.
void clearTake(const QString& path, const QString& id) {
    // This is a second connection to the file, so the caller must have committed its own
    // transaction first: SQLite lets only one connection write at a time.
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // The lines go before the take they refer to. The queue row is matched on its entity type too,
    // as entity_id alone does not say which kind of record it names.
    for (const char* sql :
         {"DELETE FROM stock_take_items WHERE stock_take_id = ?1",
          "DELETE FROM stock_takes WHERE id = ?1",
          "DELETE FROM sync_queue WHERE entity_type = 'stock_take' AND entity_id = ?1"}) {
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        bindText(st, 1, id);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_CreateFull_Repository(benchmark::State& state) {
    keepFreedMemory();
    AppDatabase db(takeCatalogue());
    SyncQueueDao queue(db);
    StockTakeRepository takes(db, queue);
    for (auto _ : state) {
        // Only this call is timed; the count and the clean-up below run with the timer paused.
        const QString id = await(takes.create(fullTake()));
        state.PauseTiming();
        if (await(db.run([id](Session& s) {
                return s.count(StockTakeItem::table(), "stock_take_id = ?", {id});
            })) != kTakeLines)
            state.SkipWithError("wrong line count");
        clearTake(takeCatalogue(), id);
        state.ResumeTiming();
    }
    state.counters["lines"] = double(kTakeLines);
}

QString rawText(sqlite3_stmt* st, int i) {
    // SQLite owns the returned buffer and may reuse it after the next step or reset, so the text
    // is copied here. A NULL column comes back as a null pointer with 0 bytes and turns into an
    // empty string, so callers that must tell the two apart test the column type first.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                             sqlite3_column_bytes(st, i));
}

void BM_CreateFull_RawSqlite(benchmark::State& state) {
    keepFreedMemory();
    sqlite3* db = nullptr;
    sqlite3_open(takeCatalogue().toUtf8().constData(), &db);
    useApplicationJournal(db);
    // Statements are prepared once, before the loop, which keeps their compilation out of the
    // timing. An error reported before the loop makes it run no rounds, so a null statement
    // returned from here is not stepped.
    const auto prepare = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        return st;
    };
    sqlite3_stmt* take = prepare(
        "INSERT INTO stock_takes (id, reference, status, date, scope_type, synced, created_at) "
        "VALUES (?1, 'ST-0001', 'in_progress', ?2, 'full', 0, ?2)");
    sqlite3_stmt* products = prepare("SELECT id, server_id, name, quantity, has_variants FROM "
                                     "products WHERE active = 1 ORDER BY name ASC");
    // One pass over all the variants replaces a query per product, which would be 40,000 queries.
    // The sort by sort_order and then rowid settles the order of the variants within a product.
    sqlite3_stmt* variants = prepare(
        "SELECT v.id, v.product_id, v.name, v.quantity FROM product_variants v JOIN products p "
        "ON p.id = v.product_id WHERE v.active = 1 AND p.active = 1 AND p.has_variants = 1 "
        "ORDER BY v.product_id, v.sort_order ASC, v.rowid ASC");
    sqlite3_stmt* line = prepare(
        "INSERT INTO stock_take_items (id, stock_take_id, product_id, variant_id, product_name, "
        "system_quantity, counted_quantity, variance, synced) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, "
        "?7, 0)");
    // The LEFT JOIN picks up the server id without dropping a line whose product row is absent.
    sqlite3_stmt* lines = prepare(
        "SELECT i.product_id, p.server_id, i.product_name, i.system_quantity, "
        "i.counted_quantity FROM stock_take_items i LEFT JOIN products p ON p.id = i.product_id "
        "WHERE i.stock_take_id = ?1 ORDER BY i.product_name ASC, i.id ASC");
    sqlite3_stmt* queued = prepare(
        "INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, "
        "priority, idempotency_key, created_at) VALUES ('stock_take', ?1, 'create', ?2, "
        "'/stock-take/store', 'POST', 1, ?3, ?4)");
    for (auto _ : state) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        bindText(take, 1, id);
        sqlite3_bind_int64(take, 2, now);
        sqlite3_step(take);
        sqlite3_reset(take);
        // Filled before the product loop, which looks its variants up here. Appending keeps the
        // order of the query within each product.
        QHash<QString, QList<std::tuple<QString, QString, double>>> byProduct;
        while (sqlite3_step(variants) == SQLITE_ROW)
            byProduct[rawText(variants, 1)].append(
                {rawText(variants, 0), rawText(variants, 2), sqlite3_column_double(variants, 3)});
        sqlite3_reset(variants);
        const auto insertLine = [&](const QString& productId, const QString* variantId,
                                    const QString& name, double quantity) {
            bindText(line, 1, QUuid::createUuid().toString(QUuid::WithoutBraces));
            bindText(line, 2, id);
            bindText(line, 3, productId);
            // Bindings survive sqlite3_reset, so NULL must be bound explicitly; otherwise a plain
            // product's line would carry the variant id of an earlier line.
            if (variantId)
                bindText(line, 4, *variantId);
            else
                sqlite3_bind_null(line, 4);
            bindText(line, 5, name);
            sqlite3_bind_double(line, 6, quantity);
            // Nothing is counted yet, so the variance is 0 minus the system quantity:
            // product-040001, with 329 in stock, gets -329.
            sqlite3_bind_double(line, 7, -quantity);
            sqlite3_step(line);
            sqlite3_reset(line);
        };
        while (sqlite3_step(products) == SQLITE_ROW) {
            const QString productId = rawText(products, 0);
            const QString name = rawText(products, 2);
            if (sqlite3_column_int(products, 4) == 0) {
                insertLine(productId, nullptr, name, sqlite3_column_double(products, 3));
                continue;
            }
            // product-000001 yields the lines Item 7919 - V0 to Item 7919 - V4 with quantities 0
            // to 4, and its own quantity is not used. A flagged product without active variants
            // gets an empty list from value() and therefore no line.
            for (const auto& [variantId, variantName, quantity] : byProduct.value(productId))
                insertLine(productId, &variantId, name + QStringLiteral(" - ") + variantName,
                           quantity);
        }
        sqlite3_reset(products);
        // The creation's payload with every line, written by hand.
        QByteArray payload = "{\"local_id\":\"" + id.toUtf8() +
                             "\",\"reference\":\"ST-0001\",\"date\":\"" +
                             QDateTime::currentDateTime()
                                 .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                                 .toUtf8() +
                             "\",\"notes\":null,\"status\":\"in_progress\",\"scope_type\":\"full\","
                             "\"scope_value\":null,\"items\":[";
        // The lines are read back before the COMMIT, which works because a connection sees its own
        // uncommitted rows. The text is joined without JSON escaping; that holds only while the
        // catalogue's names and ids contain no quotes, backslashes or control characters.
        bindText(lines, 1, id);
        bool first = true;
        while (sqlite3_step(lines) == SQLITE_ROW) {
            if (!first)
                payload += ',';
            first = false;
            const QString product = sqlite3_column_type(lines, 1) == SQLITE_NULL
                                        ? rawText(lines, 0)
                                        : rawText(lines, 1);
            payload +=
                "{\"product_id\":\"" + product.toUtf8() + "\",\"product_name\":\"" +
                rawText(lines, 2).toUtf8() +
                "\",\"system_quantity\":" + QByteArray::number(sqlite3_column_double(lines, 3)) +
                ",\"counted_quantity\":" + QByteArray::number(sqlite3_column_double(lines, 4)) +
                '}';
        }
        sqlite3_reset(lines);
        payload += "]}";
        bindText(queued, 1, id);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the payload, so the binding does not
        // depend on the life of this round's buffer.
        sqlite3_bind_text(queued, 2, payload.constData(), int(payload.size()), SQLITE_TRANSIENT);
        bindText(queued, 3, QUuid::createUuid().toString(QUuid::WithoutBraces));
        sqlite3_bind_int64(queued, 4, now);
        sqlite3_step(queued);
        sqlite3_reset(queued);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        clearTake(takeCatalogue(), id);
        state.ResumeTiming();
    }
    // Every statement has to be finalized before sqlite3_close, which otherwise refuses with
    // SQLITE_BUSY. Finalizing a null statement does nothing.
    for (sqlite3_stmt* st : {take, products, variants, line, lines, queued})
        sqlite3_finalize(st);
    sqlite3_close(db);
    state.counters["lines"] = double(kTakeLines);
}

// One full stock take kept for the reads.
const QString& readTake() {
    // Written on the first call only, so both read benchmarks see identical rows. They call this
    // ahead of their loops, which keeps the creation out of their times.
    static const QString id = [] {
        AppDatabase db(takeCatalogue());
        SyncQueueDao queue(db);
        StockTakeRepository takes(db, queue);
        return await(takes.create(fullTake()));
    }();
    return id;
}

StockTakeItem readItemRow(sqlite3_stmt* st) {
    // Columns are read by position, so these indexes must follow the column list of the SELECT in
    // BM_ReadLines_RawSqlite. variantId and notes are assigned only when the column is not NULL.
    StockTakeItem item;
    item.id = rawText(st, 0);
    item.stockTakeId = rawText(st, 1);
    item.productId = rawText(st, 2);
    if (sqlite3_column_type(st, 3) != SQLITE_NULL)
        item.variantId = rawText(st, 3);
    item.productName = rawText(st, 4);
    item.systemQuantity = sqlite3_column_double(st, 5);
    item.countedQuantity = sqlite3_column_double(st, 6);
    item.variance = sqlite3_column_double(st, 7);
    if (sqlite3_column_type(st, 8) != SQLITE_NULL)
        item.notes = rawText(st, 8);
    item.synced = sqlite3_column_int(st, 9) != 0;
    return item;
}

// state.range(0): the count screen's first page (1) or every line (0).
void BM_ReadLines_Repository(benchmark::State& state) {
    keepFreedMemory();
    const QString id = readTake();
    AppDatabase db(takeCatalogue());
    SyncQueueDao queue(db);
    StockTakeRepository takes(db, queue);
    const bool page = state.range(0) == 1;
    for (auto _ : state) {
        const QList<StockTakeItem> rows =
            page ? await(takes.getItemRows(id, {}, {}, StockTakeRepository::pageSize))
                 : await(takes.getItems(id));
        // The page case expects a full page, so a product count set through the environment must
        // give at least pageSize lines.
        if (rows.size() != (page ? StockTakeRepository::pageSize : kTakeLines))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
}

void BM_ReadLines_RawSqlite(benchmark::State& state) {
    keepFreedMemory();
    const QString id = readTake();
    const bool page = state.range(0) == 1;
    sqlite3* db = nullptr;
    sqlite3_open(takeCatalogue().toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    // The limit comes from the repository's own pageSize, so both sides keep reading the same
    // number of rows if that changes.
    const QByteArray sql =
        "SELECT id, stock_take_id, product_id, variant_id, product_name, system_quantity, "
        "counted_quantity, variance, notes, synced FROM stock_take_items WHERE stock_take_id = ?1 "
        "ORDER BY product_name ASC, id ASC" +
        (page ? QByteArray(" LIMIT ") + QByteArray::number(StockTakeRepository::pageSize)
              : QByteArray());
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(db));
    for (auto _ : state) {
        bindText(st, 1, id);
        QList<StockTakeItem> rows;
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.append(readItemRow(st));
        sqlite3_reset(st);
        if (rows.size() != (page ? StockTakeRepository::pageSize : kTakeLines))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace

// The round count is fixed because the library would otherwise choose it from the timed part
// alone, blind to the paused clean-up of 260,000 lines a round.
BENCHMARK(BM_CreateFull_Repository)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CreateFull_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// Both read benchmarks take the same arguments in the same order, so their results pair up: 1 for
// the page, then 0 for all lines.
BENCHMARK(BM_ReadLines_Repository)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadLines_RawSqlite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

LUMORA_BENCH_MAIN()
