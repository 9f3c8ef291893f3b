// The product repository's page reads against raw prepared SQLite statements
// doing the same work in the same run, over 100,000 products
// (LUMORA_BENCH_PRODUCTS sets another count): the first page by name; searched
// pages in name order for a text few products hold ("Sugar 12"), none holds
// ("zzq9", "zz"), many hold ("Sugar 1", "Tea", an eighth of the products,
// sorted last), one and two characters ("t", "te", "12"), two common letters
// no product holds side by side ("ae"); and a page 2,000 rows deep;
// BM_EveryPair the worst of every two-letter text over the names' letters.
// The searches go through the ordered search (core/db/ordered_search.h); the
// raw side (BM_Page_RawSqlite) runs the same walk, by reusing OrderedSearch
// over its own connection, and reads each chunk of candidates and then the
// page with its own prepared statements of the same condition.
// BM_Page_RawTrigram is the search as it ran before (the trigram index's
// candidates, then the page among them, or the plain scan past the narrowing
// limit), BM_Page_RawLike the plain LIKE scan in name order, and the reads
// without index (NOT INDEXED) show what the (active, name) index saves.
// BM_SearchAfterWrite is the first search for "t" after a rename (untimed):
// the ordered search reads its rows again; search_mb is the memory its
// arrays take. Then the product list's state scrolled through 50 pages, with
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
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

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
// did before it, or by the plain LIKE scan.
enum class RawSearch { ordered, trigram, like };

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

// The first search after a write that renames a product: the summaries of
// the name order are read again before the page. The write is not timed.
void BM_SearchAfterWrite_Repository(benchmark::State& state) {
    AppDatabase db(catalogue());
    SyncQueueDao queue(db);
    ProductRepository repository(db, queue);
    const ProductPageQuery query = pageCase(int(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        await(db.run([&](Session& s) {
            s.customUpdate(QStringLiteral("UPDATE products SET name = ?1 WHERE rowid = 1"),
                           {QStringLiteral("Renamed %1").arg(round++)},
                           {QStringLiteral("products")});
        }));
        state.ResumeTiming();
        auto page = await(repository.getPage(query));
        benchmark::DoNotOptimize(page);
    }
}

void BM_SearchAfterWrite_Raw(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(catalogue().toUtf8().constData(), &db);
    const ProductPageQuery query = pageCase(int(state.range(0)));
    int round = 0;
    {
        RawOrderedSearch ordered(db);
        sqlite3_stmt* rename = nullptr;
        sqlite3_prepare_v2(db, "UPDATE products SET name = ?1 WHERE rowid = 1", -1, &rename,
                           nullptr);
        for (auto _ : state) {
            state.PauseTiming();
            bindText(rename, 1, QStringLiteral("Renamed %1").arg(round++));
            sqlite3_step(rename);
            sqlite3_reset(rename);
            state.ResumeTiming();
            benchmark::DoNotOptimize(ordered.read(*query.search));
        }
        sqlite3_finalize(rename);
    }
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

void BM_Page_RawSqliteWithoutIndex(benchmark::State& state) {
    rawPage(state, false, RawSearch::ordered);
}

// Every two-letter text over the letters of the catalogue's names (the
// English words' and the Arabic's), most held by no product, each searched
// once per round: the worst of them (worst_ms, named by the label) and their
// mean.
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
    double worst = 0;
    double total = 0;
    qint64 searches = 0;
    QString worstPair;
    for (auto _ : state) {
        for (const QString& typed : pairs) {
            const auto start = std::chrono::steady_clock::now();
            search(typed);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            total += ms;
            ++searches;
            if (ms > worst) {
                worst = ms;
                worstPair = typed;
            }
        }
    }
    state.counters["pairs"] = double(pairs.size());
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = searches ? total / double(searches) : 0;
    state.SetLabel(QStringLiteral("worst: %1").arg(worstPair).toStdString());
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
    for (int which = 0; which <= 10; ++which)
        b->Arg(which);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Page_Repository)->Apply(pageCases);
BENCHMARK(BM_Page_RawSqlite)->Apply(pageCases);
BENCHMARK(BM_Page_RawTrigram)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Page_RawLike)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(6)
    ->Arg(7)
    ->Arg(8)
    ->Arg(9)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Page_RawSqliteWithoutIndex)
    ->Arg(0)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EveryPair_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EveryPair_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchAfterWrite_Repository)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_SearchAfterWrite_Raw)
    ->Arg(6)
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
