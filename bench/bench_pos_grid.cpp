// The point-of-sale grid's product list over 100,000 products
// (LUMORA_BENCH_PRODUCTS sets another count), as the grid shows it: the list
// that follows the database, over the point-of-sale repository, driven by
// the search and category filter. Each step is compared with raw SQLite
// running the same statements in the same run, on the same file (same
// schema and indexes), with logging off on both sides:
//   first page: the list made until its first page (20 products) is loaded
//     (under 1 ms raw: its goal is 1 ms at most rather than a ratio);
//   search: a search typed into the filter until its first page is loaded,
//     for texts from narrow to everywhere and nowhere, without and with a
//     category chip (SearchInCategory). The repository finds the page through
//     the ordered search (core/db/ordered_search.h); the raw side runs the same
//     walk by reusing OrderedSearch over its own connection, and reads each
//     chunk of candidates and the page with its own prepared statements of
//     the same condition. RawTrigram is the search as it read before (the
//     trigram index's candidates, then the page among them, or the plain scan);
//     RawLike the plain LIKE scan the grid ran before the index; RawPlainSql
//     the floor every ordered search must beat (one plain statement: the
//     trigram index's every match sorted, or the LIKE scan for a text the
//     index cannot hold). A typed text replaces the chip (ProductLookupQuery),
//     so each raw side of SearchInCategory reads what the grid's query names;
//   category: a category chip until its first page is loaded, both sides
//     cycling through the same 20 categories (RawByName: the read through
//     the (active, name) index that chips used before the category index).
// The grid fills as it scrolls: further pages are read after the last
// loaded product's name, so every page costs what the first does.
// Times are wall-clock (the database works on its own thread).

#include "core/sync/sync_queue_dao.h"
#include "core/utils/time_zone.h"
#include "event_wait.h"
#include "features/pos/providers/pos_product_filter.h"
#include "features/pos/providers/pos_product_list.h"
#include "features/products/data/product_lookup.h"
#include "features/products/data/product_lookup_query.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/product_category_list_provider.h"
#include "features/products/providers/product_list_notifier.h"
#include "raw_search.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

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
constexpr int kCategories = 20;
const QString kSearch = QStringLiteral("Sugar 12");

QString productName(int i) {
    static const char* words[] = {"Tea", "Coffee", "Rice", "Sugar", "Milk", "Bread", "Soap", "Oil"};
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(words[i % 8])).arg(i);
}

QString categoryId(int i) {
    return QStringLiteral("cat-%1").arg(i);
}

const QString& catalogue() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("catalogue.db");
        AppDatabase db(p);
        const QDateTime now = QDateTime::currentDateTime();
        await(db.transaction([&](Session& s) {
            for (int c = 0; c < kCategories; ++c)
                s.insert(db.categories(), CategoriesCompanion::insert(
                                              categoryId(c), QStringLiteral("Aisle %1").arg(c)));
            for (int i = 0; i < productCount(); ++i) {
                auto row =
                    ProductsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                              productName(i), 1.5 + i % 100);
                row.nameAr = QStringLiteral("منتج %1").arg(i);
                row.code = QStringLiteral("C%1").arg(i, 6, 10, QChar('0'));
                row.categoryId = categoryId(i % kCategories);
                row.quantity = i % 30;
                row.createdAt = now;
                row.updatedAt = now;
                s.insert(db.products(), row);
            }
        }));
        db.close();
        return p;
    }();
    return path;
}

// What the point-of-sale feature builds for its grid.
struct Grid {
    Grid()
        : db(catalogue())
        , queue(db)
        , products(db, queue)
        , categories(products)
        , repository(db)
        , filter(categories) {
        until([&] { return categories.state().size() == kCategories; });
    }

    bool loaded(ProductListNotifier& list) {
        const ProductListState& s = list.state();
        return !s.isLoading && !s.isRefreshing && !s.products.isEmpty();
    }

    AppDatabase db;
    SyncQueueDao queue;
    ProductRepository products;
    ProductCategoryListProvider categories;
    ProductLookup repository;
    PosProductFilter filter;
};

// The same query by hand: `where` with its bound arguments.
struct RawPage : RawProductPage {
    explicit RawPage(const QString& where, const QString& orderBy = kOrder)
        : RawProductPage(catalogue(), where, orderBy) {}
    static inline const QString kOrder = QStringLiteral("name ASC, code ASC, name_ar ASC");
};

void BM_FirstPage_Grid(benchmark::State& state) {
    catalogue();
    Grid grid;
    for (auto _ : state) {
        auto list = makePosProductList(grid.repository, grid.filter, grid.db);
        if (!until([&] { return grid.loaded(*list); }))
            state.SkipWithError("first page not loaded");
        state.counters["rows"] = double(list->state().products.size());
    }
}

void BM_FirstPage_Raw(benchmark::State& state) {
    RawPage raw(QStringLiteral("active = 1"));
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.read());
}

// The searched texts, by the benchmarks' argument: a name the trigram index
// narrows to a few products; one and two characters and a word held by an
// eighth of the products, which it cannot narrow; texts no product holds,
// the last of two letters common in the names but never side by side; then
// texts no product holds whose every pair of letters many hold.
const QStringList searches{
    QStringLiteral("Sugar 12"), QStringLiteral("t"),     QStringLiteral("te"),
    QStringLiteral("Tea"),      QStringLiteral("zzz"),   QStringLiteral("zz"),
    QStringLiteral("ae"),       QStringLiteral("cofee"), QStringLiteral("0000000")};

void searchArgs(benchmark::internal::Benchmark* b) {
    b->DenseRange(0, int(searches.size()) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Until the load the filter started is over, rows or none.
bool reloaded(ProductListNotifier& list) {
    // The load starts on the next turn of the event loop.
    return until([&] { return list.state().isLoading; }) && until([&] {
               const ProductListState& s = list.state();
               return !s.isLoading && !s.isRefreshing;
           });
}

// Times `typed` typed into the grid's search field from the unsearched list
// until its first page is loaded. The ordered search's rows are read once
// before the timing, as a session's first search reads them
// (BM_SearchAfterWrite in bench_products times that).
void timeSearch(benchmark::State& state, Grid& grid, ProductListNotifier& list,
                const QString& typed) {
    grid.filter.setSearchQuery(typed);
    reloaded(list);
    grid.filter.setSearchQuery(QString());
    reloaded(list);
    bool searched = false;
    for (auto _ : state) {
        if (searched) {
            state.PauseTiming();
            grid.filter.setSearchQuery(QString());
            reloaded(list);
            state.ResumeTiming();
        }
        grid.filter.setSearchQuery(typed);
        searched = true;
        if (!reloaded(list)) {
            state.SkipWithError("search not loaded");
            break;
        }
        state.counters["rows"] = double(list.state().products.size());
    }
}

// Typed into the search field: the filter changes, the list reloads.
void BM_Search_Grid(benchmark::State& state) {
    const QString typed = searches[int(state.range(0))];
    Grid grid;
    auto list = makePosProductList(grid.repository, grid.filter, grid.db);
    until([&] { return grid.loaded(*list); });
    timeSearch(state, grid, *list, typed);
}

const QString searchedWhere =
    QStringLiteral("active = 1 AND (name LIKE ?1 OR code LIKE ?1 OR name_ar LIKE ?1)");

void BM_Search_Raw(benchmark::State& state) {
    const QString typed = searches[int(state.range(0))];
    RawPage page(QStringLiteral("active = 1"));
    RawOrderedSearch ordered(page.db);
    // Its rows read before the timing, as the grid's are by the searches before.
    ordered.memoryBytes();
    for (auto _ : state) {
        const QList<Product> rows = ordered.read(typed);
        state.counters["rows"] = double(rows.size());
        benchmark::DoNotOptimize(rows);
    }
}

// The search as it read before the ordered search: the trigram index's
// candidates, then the page among them, or the plain LIKE scan.
void BM_Search_RawTrigram(benchmark::State& state) {
    const QString typed = searches[int(state.range(0))];
    RawPage plain(searchedWhere);
    RawPage narrowed(QStringLiteral("+active = 1 AND (name LIKE ?1 OR code LIKE ?1 OR name_ar "
                                    "LIKE ?1) AND rowid IN (SELECT value FROM json_each(?2))"),
                     "+" + RawPage::kOrder);
    RawCandidates candidates(narrowed.db, AppDatabase::productSearch().name);
    const QString pattern = QStringLiteral("%") + typed + QStringLiteral("%");
    for (auto _ : state) {
        const std::optional<QString> rowids = candidates.of(typed);
        const QList<Product> rows =
            rowids ? narrowed.read({pattern, *rowids}) : plain.read({pattern});
        benchmark::DoNotOptimize(rows);
    }
}

// A search typed with a category chip on: the chip is chosen untimed, then
// the text typed until its first page is loaded.
void BM_SearchInCategory_Grid(benchmark::State& state) {
    const QString typed = searches[int(state.range(0))];
    Grid grid;
    auto list = makePosProductList(grid.repository, grid.filter, grid.db);
    until([&] { return grid.loaded(*list); });
    // A chip holding some of the products named "Tea".
    grid.filter.setSelectedCategory(categoryId(4));
    reloaded(*list);
    timeSearch(state, grid, *list, typed);
}

const QString inCategory = QStringLiteral(" AND category_id IN (?2)");

// The products the grid asks for once `typed` is typed with the chip on: the
// same rule as the grid's filter (a text replaces the chip), so both sides
// of a pair read the same rows.
ProductLookupQuery typedInCategory(const QString& typed) {
    return ProductLookupQuery::of(typed, categoryId(4), std::nullopt, {});
}

void BM_SearchInCategory_Raw(benchmark::State& state) {
    const ProductLookupQuery query = typedInCategory(searches[int(state.range(0))]);
    RawPage page(QStringLiteral("active = 1"));
    // One ordered search on the connection, as the grid keeps one: the
    // chip's condition only where the query names categories.
    const bool chipped = query.categoryIds.has_value();
    RawOrderedSearch ordered(page.db, chipped ? inCategory : QString(), chipped ? 1 : 0);
    const QStringList chip = query.categoryIds.value_or(QStringList());
    ordered.memoryBytes();
    for (auto _ : state) {
        const QList<Product> rows =
            chipped ? ordered.read(query.search, chip, chip) : ordered.read(query.search);
        state.counters["rows"] = double(rows.size());
        benchmark::DoNotOptimize(rows);
    }
}

void BM_SearchInCategory_RawLike(benchmark::State& state) {
    const ProductLookupQuery query = typedInCategory(searches[int(state.range(0))]);
    RawPage plain(searchedWhere);
    RawPage chipped(searchedWhere + inCategory);
    const QString pattern = QStringLiteral("%") + query.search + QStringLiteral("%");
    for (auto _ : state) {
        const QList<Product> rows = query.categoryIds
                                        ? chipped.read({pattern, query.categoryIds->value(0)})
                                        : plain.read({pattern});
        state.counters["rows"] = double(rows.size());
        benchmark::DoNotOptimize(rows);
    }
}

// The floor: one plain statement for the grid's query (the trigram index's
// every match, or the LIKE scan).
void BM_SearchInCategory_RawPlainSql(benchmark::State& state) {
    const ProductLookupQuery query = typedInCategory(searches[int(state.range(0))]);
    RawPage page(QStringLiteral("active = 1"));
    RawPlainSearch plain(page.db);
    RawPlainSearch chipped(page.db, QStringLiteral(" AND category_id IN (?3)"));
    const QString typed = query.search;
    for (auto _ : state) {
        const QList<Product> rows =
            query.categoryIds ? chipped.read(typed, *query.categoryIds) : plain.read(typed);
        state.counters["rows"] = double(rows.size());
        benchmark::DoNotOptimize(rows);
    }
}

void BM_Search_RawPlainSql(benchmark::State& state) {
    const QString typed = searches[int(state.range(0))];
    RawPage page(QStringLiteral("active = 1"));
    RawPlainSearch plain(page.db);
    for (auto _ : state) {
        const QList<Product> rows = plain.read(typed);
        state.counters["rows"] = double(rows.size());
        benchmark::DoNotOptimize(rows);
    }
}

void BM_Search_RawLike(benchmark::State& state) {
    const QString typed = searches[int(state.range(0))];
    RawPage raw(searchedWhere);
    const QString pattern = QStringLiteral("%") + typed + QStringLiteral("%");
    for (auto _ : state) {
        const QList<Product> rows = raw.read({pattern});
        state.counters["rows"] = double(rows.size());
        benchmark::DoNotOptimize(rows);
    }
}

// A chip: the products of one category.
void BM_Category_Grid(benchmark::State& state) {
    Grid grid;
    auto list = makePosProductList(grid.repository, grid.filter, grid.db);
    until([&] { return grid.loaded(*list); });
    int chip = 0;
    for (auto _ : state) {
        grid.filter.setSelectedCategory(categoryId(chip++ % kCategories));
        if (!until([&] { return list->state().isLoading; }) ||
            !until([&] { return grid.loaded(*list); }))
            state.SkipWithError("category not loaded");
    }
}

void BM_Category_Raw(benchmark::State& state) {
    RawPage raw(QStringLiteral("active = 1 AND category_id IN (?1)"));
    int chip = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.read({categoryId(chip++ % kCategories)}));
}

// The chip as it read before the category index: the (active, name) index
// walked in order, each row tested for its category.
void BM_Category_RawByName(benchmark::State& state) {
    RawPage raw(QStringLiteral("active = 1 AND category_id IN (?1)"));
    sqlite3_finalize(raw.st);
    const QString sql = "SELECT " + Product::table().selectList() +
                        " FROM products INDEXED BY idx_products_active_name WHERE active = 1 AND "
                        "category_id IN (?1) ORDER BY " +
                        RawPage::kOrder + " LIMIT 20";
    sqlite3_prepare_v2(raw.db, sql.toUtf8().constData(), -1, &raw.st, nullptr);
    int chip = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.read({categoryId(chip++ % kCategories)}));
}

} // namespace

BENCHMARK(BM_FirstPage_Grid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_FirstPage_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Search_Grid)->Apply(searchArgs)->Iterations(20);
BENCHMARK(BM_Search_Raw)->Apply(searchArgs);
BENCHMARK(BM_Search_RawTrigram)->Apply(searchArgs);
BENCHMARK(BM_Search_RawLike)->Apply(searchArgs);
BENCHMARK(BM_Search_RawPlainSql)->Apply(searchArgs);
BENCHMARK(BM_SearchInCategory_Grid)->Apply(searchArgs)->Iterations(20);
BENCHMARK(BM_SearchInCategory_Raw)->Apply(searchArgs);
BENCHMARK(BM_SearchInCategory_RawLike)->Apply(searchArgs);
BENCHMARK(BM_SearchInCategory_RawPlainSql)->Apply(searchArgs);
BENCHMARK(BM_Category_Grid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Category_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Category_RawByName)->Unit(benchmark::kMillisecond)->UseRealTime();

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
