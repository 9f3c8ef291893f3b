// The typed database layer against raw prepared SQLite statements doing the
// same work in the same run, on files of the same schema (every table, index,
// trigram search index and its triggers, the same journal): a bulk insert of
// 100,000 products in one transaction, the raw side running the very INSERT
// the typed layer runs; and one page of a name search as the product list
// searches (the trigram index names the rows holding the text, the page is
// read among them), by the product repository and by hand. Times are
// wall-clock (the typed layer works on its worker).

#include "bench_main.h"
#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/time_zone.h"
#include "features/products/data/product_repository.h"
#include "raw_search.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kProducts = 100'000;

QString productName(int i) {
    static const char* words[] = {"Tea", "Coffee", "Rice", "Sugar", "Milk", "Bread", "Soap", "Oil"};
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(words[i % 8])).arg(i);
}

ProductsCompanion companionFor(int i, const QDateTime& now) {
    auto c = ProductsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                       productName(i), 1.5 + i % 100);
    c.nameAr = QStringLiteral("منتج %1").arg(i);
    c.code = QStringLiteral("C%1").arg(i, 6, 10, QChar('0'));
    c.purchasePrice = 1.0 + i % 50;
    c.quantity = double(i % 40);
    c.categoryId = QStringLiteral("cat-%1").arg(i % 20);
    c.createdAt = now;
    c.updatedAt = now;
    return c;
}

void insertTyped(const QString& path, int count) {
    AppDatabase db(path);
    const QDateTime now = QDateTime::currentDateTime();
    await(db.transaction([&](Session& s) {
        for (int i = 0; i < count; ++i)
            s.insert(db.products(), companionFor(i, now));
    }));
}

sqlite3* openRaw(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    return db;
}

// The INSERT the typed layer runs for companionFor()'s rows, seen on a
// scratch file.
const QString& typedInsertSql() {
    static const QString sql = [] {
        QTemporaryDir dir;
        AppDatabase db(dir.filePath("scratch.db"));
        QString seen;
        db.setStatementObserver([&seen](const QString& statement) {
            if (statement.startsWith(QStringLiteral("INSERT")))
                seen = statement;
        });
        await(db.run([&](Session& s) {
            s.insert(db.products(), companionFor(0, QDateTime::currentDateTime()));
        }));
        db.close();
        return seen;
    }();
    return sql;
}

// The columns of an "INSERT INTO t (a, b) VALUES ..." in order.
QStringList insertedColumns(const QString& sql) {
    const qsizetype open = sql.indexOf(u'(');
    const qsizetype close = sql.indexOf(u')', open);
    QStringList columns = sql.mid(open + 1, close - open - 1).split(u',');
    for (QString& column : columns) {
        column = column.trimmed();
        column.remove(u'"');
    }
    return columns;
}

// The same rows through the typed layer's own statement, bound by hand, into
// a file the application made (so with its schema), in its journal mode.
bool insertRaw(const QString& path, int count) {
    {
        AppDatabase db(path);
        await(db.run([](Session&) {}));
        db.close();
    }
    sqlite3* db = openRaw(path);
    useApplicationJournal(db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    const QString& sql = typedInsertSql();
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return false;
    const QStringList columns = insertedColumns(sql);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    bool bound = true;
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < columns.size(); ++c) {
            const QString& column = columns[c];
            const int at = c + 1;
            if (column == u"id")
                bindText(st, at, QUuid::createUuid().toString(QUuid::WithoutBraces));
            else if (column == u"name")
                bindText(st, at, productName(i));
            else if (column == u"name_ar")
                bindText(st, at, QStringLiteral("منتج %1").arg(i));
            else if (column == u"code")
                bindText(st, at, QStringLiteral("C%1").arg(i, 6, 10, QChar('0')));
            else if (column == u"selling_price")
                sqlite3_bind_double(st, at, 1.5 + i % 100);
            else if (column == u"purchase_price")
                sqlite3_bind_double(st, at, 1.0 + i % 50);
            else if (column == u"quantity")
                sqlite3_bind_double(st, at, double(i % 40));
            else if (column == u"category_id")
                bindText(st, at, QStringLiteral("cat-%1").arg(i % 20));
            else if (column == u"created_at" || column == u"updated_at")
                sqlite3_bind_int64(st, at, now);
            else
                bound = false;
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return bound;
}

void BM_InsertProducts_Typed(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        insertTyped(dir.filePath("bench.db"), kProducts);
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}

void BM_InsertProducts_RawSqlite(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        typedInsertSql();
        state.ResumeTiming();
        if (!insertRaw(dir.filePath("bench.db"), kProducts))
            state.SkipWithError("the typed insert writes a column this side does not bind");
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}

// One catalogue of 100,000 products shared by the page reads.
const QString& catalogue() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("catalogue.db");
        insertTyped(p, kProducts);
        return p;
    }();
    return path;
}

const QString kSearch = QStringLiteral("Sugar 12");

void BM_SearchPage_Typed(benchmark::State& state) {
    AppDatabase db(catalogue());
    SyncQueueDao queue(db);
    ProductRepository repository(db, queue);
    for (auto _ : state) {
        auto rows = await(repository.getPage({.search = kSearch}));
        if (rows.size() != 20)
            state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(rows);
    }
}

// The repository's statements by hand: the rows the trigram index names,
// then the page among them, read into the same row struct.
void BM_SearchPage_RawSqlite(benchmark::State& state) {
    sqlite3* db = openRaw(catalogue());
    const QString sql =
        "SELECT " + Product::table().selectList() +
        " FROM products WHERE +active = 1 AND (name LIKE ?1 OR code LIKE ?1 OR name_ar LIKE ?1) "
        "AND rowid IN (SELECT value FROM json_each(?2)) ORDER BY +name ASC, code ASC, name_ar "
        "ASC LIMIT 20";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(db));
    RawCandidates candidates(db, AppDatabase::productSearch().name);
    for (auto _ : state) {
        const std::optional<QString> rowids = candidates.of(kSearch);
        if (!rowids) {
            state.SkipWithError("the index does not narrow the search");
            break;
        }
        bindText(st, 1, "%" + kSearch + "%");
        bindText(st, 2, *rowids);
        QList<Product> rows;
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.append(readProductRow(st));
        sqlite3_reset(st);
        if (rows.size() != 20)
            state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(BM_InsertProducts_Typed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InsertProducts_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SearchPage_Typed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchPage_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

LUMORA_BENCH_MAIN()
