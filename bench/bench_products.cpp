// The product repository's page reads against raw prepared SQLite statements
// doing the same work in the same run, over 100,000 products
// (LUMORA_BENCH_PRODUCTS sets another count): the first page by name; searched
// pages in name order for a text few products hold ("Sugar 12"), none holds
// ("zzq9", "zz"), many hold ("Sugar 1", "Tea", an eighth of the products,
// sorted last), one and two characters ("t", "te", "12"), two common letters
// no product holds side by side ("ae"), texts none holds whose every pair of
// letters many hold ("cofee", "0000000"); and a page 2,000 rows deep;
// BM_EveryPair the worst of every two-letter text over the names' letters.
// The searches go through the ordered search (core/db/ordered_search.h); the
// raw side (BM_Page_RawSqlite) runs the same walk, by reusing OrderedSearch
// over its own connection, and reads each chunk of candidates and then the
// page with its own prepared statements of the same condition.
// BM_Page_RawTrigram is the search as it ran before (the trigram index's
// candidates, then the page among them, or the plain scan past the narrowing
// limit), BM_Page_RawLike the plain LIKE scan in name order, BM_Page_RawPlainSql
// the floor every ordered search must beat (one plain statement: the trigram
// index's every match sorted, or the LIKE scan for a text the index cannot
// hold), and the reads without index (NOT INDEXED) show what the (active, name) index saves.
// BM_SearchAfterWrite is the first search for "t" after each kind of write
// (untimed): the ordered search places the rows written again; search_mb is
// the memory its arrays take. Then the product list's state scrolled through 50 pages, with
// the process's resident memory. Times are wall-clock (the repository works
// on the database worker).

#include "core/sync/sync_queue_dao.h"
#include "core/utils/time_zone.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/product_list_notifier.h"
#include "raw_search.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <chrono>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

int productCount() {
    static const int count = [] {
        const int given = qEnvironmentVariableIntValue("LUMORA_BENCH_PRODUCTS");
        return given > 0 ? given : 100'000;
    }();
    return count;
}

QString productName(int i) {
    static const char* words[] = {"Tea", "Coffee", "Rice", "Sugar", "Milk", "Bread", "Soap", "Oil"};
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(words[i % 8])).arg(i);
}

const QString& catalogue() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("catalogue.db");
        AppDatabase db(p);
        const QDateTime now = QDateTime::currentDateTime();
        await(db.transaction([&](Session& s) {
            s.insert(db.categories(),
                     CategoriesCompanion::insert(QStringLiteral("cat-bench"), "Aisle"));
            for (int i = 0; i < productCount(); ++i) {
                auto c =
                    ProductsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                              productName(i), 1.5 + i % 100);
                c.nameAr = QStringLiteral("منتج %1").arg(i);
                c.code = QStringLiteral("C%1").arg(i, 6, 10, QChar('0'));
                c.createdAt = now;
                c.updatedAt = now;
                s.insert(db.products(), c);
            }
        }));
        return p;
    }();
    return path;
}

ProductPageQuery pageCase(int which) {
    switch (which) {
    case 1:
        return {.search = QString("Sugar 12")};
    case 2:
        return {.search = QString("zzq9")};
    case 3:
        return {.search = QString("Sugar 1")};
    case 4:
        return {.search = QString("12")};
    case 5:
        return {.offset = 2000};
    case 6:
        return {.search = QString("t")};
    case 7:
        return {.search = QString("te")};
    case 8:
        return {.search = QString("Tea")};
    case 9:
        return {.search = QString("zz")};
    case 10:
        return {.search = QString("ae")};
    case 11:
        return {.search = QString("cofee")};
    case 12:
        return {.search = QString("0000000")};
    default:
        return {};
    }
}

void BM_Page_Repository(benchmark::State& state) {
    AppDatabase db(catalogue());
    SyncQueueDao queue(db);
    ProductRepository repository(db, queue);
    const ProductPageQuery query = pageCase(int(state.range(0)));
    // A search's first page reads the ordered search's rows (timed apart in
    // BM_SearchAfterWrite).
    await(repository.getPage(query));
    qsizetype rows = 0;
    for (auto _ : state) {
        auto page = await(repository.getPage(query));
        rows = page.size();
        benchmark::DoNotOptimize(page);
    }
    state.counters["rows"] = double(rows);
}

const QString searchedWhere =
    QStringLiteral("active = 1 AND (name LIKE ?1 OR code LIKE ?1 OR name_ar LIKE ?1)");
const QString narrowedWhere =
    QStringLiteral("+active = 1 AND (name LIKE ?1 OR code LIKE ?1 OR name_ar LIKE ?1) "
                   "AND rowid IN (SELECT value FROM json_each(?2))");

sqlite3_stmt* preparePage(sqlite3* db, const QString& where, const QString& orderBy, bool indexed,
                          qint64 offset) {
    const QString sql = "SELECT " + Product::table().selectList() + " FROM products" +
                        (indexed ? "" : " NOT INDEXED") + " WHERE " + where + " ORDER BY " +
                        orderBy + " LIMIT 20 OFFSET " + QString::number(offset);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    return st;
}

QList<Product> readPage(sqlite3_stmt* st, const std::optional<QString>& pattern,
                        const std::optional<QString>& rowids) {
    if (pattern)
        bindText(st, 1, *pattern);
    if (rowids)
        bindText(st, 2, *rowids);
    QList<Product> rows;
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.append(readProductRow(st));
    sqlite3_reset(st);
    return rows;
}

// How the raw side finds a searched page: through the ordered search as the
// repository does, through the trigram index's candidates as the repository
// did before it, by the plain LIKE scan, or by the plain statement.
enum class RawSearch { ordered, trigram, like, plain };

void rawPage(benchmark::State& state, bool indexed, RawSearch search) {
    sqlite3* db = nullptr;
    sqlite3_open(catalogue().toUtf8().constData(), &db);
    const ProductPageQuery query = pageCase(int(state.range(0)));
    const QString order = QStringLiteral("name ASC, code ASC, name_ar ASC");
    sqlite3_stmt* plain =
        preparePage(db, query.search ? searchedWhere : QStringLiteral("active = 1"), order, indexed,
                    query.offset);
    sqlite3_stmt* narrowed = preparePage(db, narrowedWhere, "+" + order, indexed, query.offset);
    std::optional<QString> pattern;
    if (query.search)
        pattern = "%" + *query.search + "%";
    qsizetype rows = 0;
    {
        RawCandidates candidates(db, AppDatabase::productSearch().name);
        RawOrderedSearch ordered(db);
        RawPlainSearch plainSql(db);
        // Its rows read before the timing, as the repository's are by the
        // searches before.
        if (query.search && search == RawSearch::ordered)
            ordered.memoryBytes();
        for (auto _ : state) {
            QList<Product> page;
            if (!query.search) {
                page = readPage(plain, pattern, std::nullopt);
            } else if (search == RawSearch::ordered) {
                page = ordered.read(*query.search);
            } else if (search == RawSearch::plain) {
                page = plainSql.read(*query.search);
            } else {
                const std::optional<QString> rowids =
                    search == RawSearch::trigram ? candidates.of(*query.search) : std::nullopt;
                page = readPage(rowids ? narrowed : plain, pattern, rowids);
            }
            rows = page.size();
            benchmark::DoNotOptimize(page);
        }
        if (query.search && search == RawSearch::ordered)
            state.counters["search_mb"] = double(ordered.memoryBytes()) / (1 << 20);
    }
    state.counters["rows"] = double(rows);
    sqlite3_finalize(plain);
    sqlite3_finalize(narrowed);
    sqlite3_close(db);
}

// The first search for "t" after each kind of write (the argument): 0 a
// product renamed, 1 deactivated, 2 moved to a category, 3 a pull of 1,000
// new products (one insert each, in one transaction, named all along the
// order). The write is not timed, nor is its undoing after the search, which
// the next untimed search takes in, so that each round's search takes in its
// own write only and the catalogue ends as it began.
struct Write {
    QString sql;
    QString undo;
};

// The write of case 3, which is no one statement.
const QString kPulledCopy = QStringLiteral("pull");

Write writeCase(int which) {
    switch (which) {
    case 1:
        return {"UPDATE products SET active = 0 WHERE rowid = ?1",
                "UPDATE products SET active = 1 WHERE rowid = ?1"};
    case 2:
        return {"UPDATE products SET category_id = 'cat-bench' WHERE rowid = ?1",
                "UPDATE products SET category_id = NULL WHERE rowid = ?1"};
    case 3:
        return {kPulledCopy, "DELETE FROM products WHERE rowid > ?2"};
    default:
        return {"UPDATE products SET name = 'Renamed ' || name WHERE rowid = ?1",
                "UPDATE products SET name = substr(name, 9) WHERE rowid = ?1"};
    }
}

// A new product copied from the one at rowid ?4 under id ?1, name ?2 and
// code ?3, as a pull inserts it.
QString pulledInsert(sqlite3* db) {
    QStringList columns;
    QStringList values;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('products')", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString column =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        columns << column;
        values << (column == "id"     ? QStringLiteral("?1")
                   : column == "name" ? QStringLiteral("?2")
                   : column == "code" ? QStringLiteral("?3")
                                      : column);
    }
    sqlite3_finalize(st);
    return QStringLiteral("INSERT INTO products (%1) SELECT %2 FROM products WHERE rowid = ?4")
        .arg(columns.join(", "), values.join(", "));
}

// The arguments of the pull's `k`th insert in round `round`.
SqlArgs pulledRow(int round, int k) {
    static const char* words[] = {"Tea", "Coffee", "Rice", "Sugar", "Milk", "Bread", "Soap", "Oil"};
    const int n = round * 1000 + k;
    return {QUuid::createUuid().toString(QUuid::WithoutBraces),
            QStringLiteral("%1 new %2").arg(QString::fromLatin1(words[k % 8])).arg(n),
            QStringLiteral("N%1").arg(n, 7, 10, QChar('0')), qint64(k + 1)};
}

// The row a round writes: spread over the catalogue.
qint64 writtenRow(int round) {
    return 1 + qint64(round) * 7919 % productCount();
}

void BM_SearchAfterWrite_Repository(benchmark::State& state) {
    AppDatabase db(catalogue());
    SyncQueueDao queue(db);
    ProductRepository repository(db, queue);
    const Write write = writeCase(int(state.range(0)));
    const ProductPageQuery query{.search = QString("t")};
    const qint64 highest = sqlToInteger(
        await(db.run([](Session& s) { return s.scalar("SELECT max(rowid) FROM products"); })));
    const QString pulled = await(db.run([](Session& s) { return pulledInsert(s.connection()); }));
    const auto run = [&](const QString& sql, int round) {
        await(db.transaction([&](Session& s) {
            if (sql != kPulledCopy) {
                s.customUpdate(sql,
                               sql.contains("?2") ? SqlArgs{writtenRow(round), highest}
                                                  : SqlArgs{writtenRow(round)},
                               {QStringLiteral("products")});
                return;
            }
            for (int k = 0; k < 1000; ++k)
                s.customUpdate(pulled, pulledRow(round, k), {QStringLiteral("products")});
        }));
    };
    await(repository.getPage(query));
    int round = 0;
    QElapsedTimer writing;
    qint64 writeNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writing.start();
        run(write.sql, round);
        writeNs += writing.nsecsElapsed();
        state.ResumeTiming();
        benchmark::DoNotOptimize(await(repository.getPage(query)));
        state.PauseTiming();
        run(write.undo, round++);
        benchmark::DoNotOptimize(await(repository.getPage(query)));
        state.ResumeTiming();
    }
    // The write's own time, the rows' placing with it.
    state.counters["write_ms"] = double(writeNs) / 1e6 / double(std::max(round, 1));
}

qint64 highestRowid(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT max(rowid) FROM products", -1, &st, nullptr);
    sqlite3_step(st);
    const qint64 highest = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return highest;
}

sqlite3_stmt* prepareWrite(sqlite3* db, const QString& sql) {
    sqlite3_stmt* prepared = nullptr;
    sqlite3_prepare_v2(db, (sql == kPulledCopy ? pulledInsert(db) : sql).toUtf8().constData(), -1,
                       &prepared, nullptr);
    return prepared;
}

// A write of writeCase (or its undoing) by hand, in one transaction: a
// pull's 1,000 inserts, else the one row of the round.
void rawWrite(sqlite3* db, sqlite3_stmt* statement, bool pull, int round, qint64 highest) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int k = 0; k < (pull ? 1000 : 1); ++k) {
        if (pull) {
            const SqlArgs args = pulledRow(round, k);
            for (int i = 0; i < 3; ++i)
                bindText(statement, i + 1, std::get<QString>(args[i]));
            sqlite3_bind_int64(statement, 4, std::get<qint64>(args[3]));
        } else {
            sqlite3_bind_int64(statement, 1, writtenRow(round));
            if (sqlite3_bind_parameter_count(statement) >= 2)
                sqlite3_bind_int64(statement, 2, highest);
        }
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_SearchAfterWrite_Raw(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(catalogue().toUtf8().constData(), &db);
    const Write write = writeCase(int(state.range(0)));
    const QString typed = QStringLiteral("t");
    const qint64 highest = highestRowid(db);
    sqlite3_stmt* writing = prepareWrite(db, write.sql);
    sqlite3_stmt* undoing = prepareWrite(db, write.undo);
    const bool pull = write.sql == kPulledCopy;
    {
        // The writes place their rows through it, as the database's worker
        // does once a write has ended; gone before the connection closes.
        RawOrderedSearch ordered(db);
        const auto run = [&](sqlite3_stmt* statement, bool pulling, int round) {
            rawWrite(db, statement, pulling, round, highest);
            ordered.afterWrite();
        };
        ordered.read(typed);
        int round = 0;
        QElapsedTimer timer;
        qint64 writeNs = 0;
        for (auto _ : state) {
            state.PauseTiming();
            timer.start();
            run(writing, pull, round);
            writeNs += timer.nsecsElapsed();
            state.ResumeTiming();
            benchmark::DoNotOptimize(ordered.read(typed));
            state.PauseTiming();
            run(undoing, false, round++);
            benchmark::DoNotOptimize(ordered.read(typed));
            state.ResumeTiming();
        }
        state.counters["write_ms"] = double(writeNs) / 1e6 / double(std::max(round, 1));
    }
    sqlite3_finalize(writing);
    sqlite3_finalize(undoing);
    sqlite3_close(db);
}

// The same writes and their undoing on a connection that keeps no ordered
// search (no triggers, nothing placed): what the writes cost without it. The
// write alone is timed.
void BM_SearchAfterWrite_RawWriteAlone(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(catalogue().toUtf8().constData(), &db);
    const Write write = writeCase(int(state.range(0)));
    const qint64 highest = highestRowid(db);
    const bool pull = write.sql == kPulledCopy;
    sqlite3_stmt* writing = prepareWrite(db, write.sql);
    sqlite3_stmt* undoing = prepareWrite(db, write.undo);
    int round = 0;
    for (auto _ : state) {
        rawWrite(db, writing, pull, round, highest);
        state.PauseTiming();
        rawWrite(db, undoing, false, round++, highest);
        state.ResumeTiming();
    }
    sqlite3_finalize(writing);
    sqlite3_finalize(undoing);
    sqlite3_close(db);
}

void BM_Page_RawSqlite(benchmark::State& state) {
    rawPage(state, true, RawSearch::ordered);
}

void BM_Page_RawTrigram(benchmark::State& state) {
    rawPage(state, true, RawSearch::trigram);
}

void BM_Page_RawLike(benchmark::State& state) {
    rawPage(state, true, RawSearch::like);
}

void BM_Page_RawPlainSql(benchmark::State& state) {
    rawPage(state, true, RawSearch::plain);
}

void BM_Page_RawSqliteWithoutIndex(benchmark::State& state) {
    rawPage(state, false, RawSearch::ordered);
}

// Every two-letter text over the letters of the catalogue's names (the
// English words' and the Arabic's), most held by no product, each searched
// once per round: the worst of them (worst_ms, named by the label) and their
// mean, each pair by its median over the rounds.
QStringList everyPair() {
    QString letters = QStringLiteral("منتج");
    for (const QChar c : QStringLiteral("teacoffericesugarmilkbreadsoapoil"))
        if (!letters.contains(c))
            letters += c;
    QStringList pairs;
    for (const QChar first : letters)
        for (const QChar second : letters)
            pairs << QString(first) + second;
    return pairs;
}

template <class Search> void timeEveryPair(benchmark::State& state, Search search) {
    const QStringList pairs = everyPair();
    // Each pair's times over the rounds: the worst pair is the one whose
    // median is the highest, so that a round the machine took elsewhere
    // does not name it.
    std::vector<std::vector<double>> times(size_t(pairs.size()));
    for (auto _ : state) {
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            search(pairs[i]);
            times[size_t(i)].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    double worst = 0;
    double total = 0;
    qsizetype worstPair = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        std::vector<double>& t = times[i];
        if (t.empty())
            continue;
        std::nth_element(t.begin(), t.begin() + qsizetype(t.size() / 2), t.end());
        const double median = t[t.size() / 2];
        total += median;
        if (median > worst) {
            worst = median;
            worstPair = qsizetype(i);
        }
    }
    state.counters["pairs"] = double(pairs.size());
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = total / double(pairs.size());
    state.SetLabel(QStringLiteral("worst: %1").arg(pairs[worstPair]).toStdString());
}

void BM_EveryPair_Repository(benchmark::State& state) {
    AppDatabase db(catalogue());
    SyncQueueDao queue(db);
    ProductRepository repository(db, queue);
    await(repository.getPage({.search = QString("t")}));
    timeEveryPair(state, [&](const QString& typed) {
        benchmark::DoNotOptimize(await(repository.getPage({.search = typed})));
    });
}

void BM_EveryPair_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(catalogue().toUtf8().constData(), &db);
    {
        RawOrderedSearch ordered(db);
        ordered.memoryBytes();
        timeEveryPair(state,
                      [&](const QString& typed) { benchmark::DoNotOptimize(ordered.read(typed)); });
    }
    sqlite3_close(db);
}

double residentMegabytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// The list state loading 50 pages one after another, as scrolling asks for them.
void BM_Scroll50Pages(benchmark::State& state) {
    AppDatabase db(catalogue());
    SyncQueueDao queue(db);
    ProductRepository repository(db, queue);
    const double before = residentMegabytes();
    for (auto _ : state) {
        ProductListNotifier list(repository, db);
        list.reload();
        for (int page = 1; page < 50; ++page) {
            if (!QTest::qWaitFor(
                    [&] { return !list.state().isLoading && !list.state().isLoadingMore; }))
                state.SkipWithError("page did not load");
            list.loadMore();
        }
        if (!QTest::qWaitFor([&] { return !list.state().isLoadingMore; }))
            state.SkipWithError("page did not load");
        if (list.state().products.size() != 1000)
            state.SkipWithError("wrong row count");
        state.counters["rss_mb"] = residentMegabytes();
    }
    state.counters["rss_before_mb"] = before;
}

} // namespace

void pageCases(benchmark::internal::Benchmark* b) {
    for (int which = 0; which <= 12; ++which)
        b->Arg(which);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The searched ones.
void searchedCases(benchmark::internal::Benchmark* b) {
    for (int which = 0; which <= 12; ++which)
        if (pageCase(which).search)
            b->Arg(which);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Page_Repository)->Apply(pageCases);
BENCHMARK(BM_Page_RawSqlite)->Apply(pageCases);
BENCHMARK(BM_Page_RawTrigram)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(11)
    ->Arg(12)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Page_RawLike)->Apply(searchedCases);
BENCHMARK(BM_Page_RawPlainSql)->Apply(searchedCases);
BENCHMARK(BM_Page_RawSqliteWithoutIndex)
    ->Arg(0)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EveryPair_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EveryPair_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchAfterWrite_Repository)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_SearchAfterWrite_Raw)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_SearchAfterWrite_RawWriteAlone)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_Scroll50Pages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
    keepFreedMemory();
    cacheLocalTimeZone();
    QCoreApplication app(argc, argv);
    // No log lines on either side of a pair.
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.*=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
