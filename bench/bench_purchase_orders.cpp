// The purchase order list and the item sheet's product search, each against
// raw SQLite running the same statements in the same run, on the same file
// (same schema and indexes), with logging off on both sides:
//   list: the list's live query from opening the watch to its first page
//     (100 orders with their suppliers' names) over 20,000 purchase orders
//     with 200,000 lines: unfiltered, under a status chip, searched by a
//     number few orders hold, and searched for a number none holds;
//   sheet: the item sheet's product list over 100,000 products
//     (LUMORA_BENCH_PRODUCTS sets another count) until its first page is
//     loaded, unsearched and searched (the raw side asks the trigram index
//     for the rows holding the text, then reads the page among them, as the
//     repository does); SheetRead is the repository's read of that page alone,
//     without the list's hand-offs between threads.
// Times are wall-clock (the database works on its own thread).

#include "core/utils/time_zone.h"
#include "event_wait.h"
#include "features/products/data/product_lookup.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "raw_search.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The variable is read once, so the seeding and the product numbers on order lines agree on the
// count. An unset, non-numeric, zero or negative value gives 100,000.
int productCount() {
    static const int count = [] {
        const int given = qEnvironmentVariableIntValue("LUMORA_BENCH_PRODUCTS");
        return given > 0 ? given : 100'000;
    }();
    return count;
}
// With 20,000 orders dealt out in turn, each supplier ends up with 10 of them.
constexpr int kSuppliers = 2'000;
constexpr int kOrders = 20'000;
constexpr int kLinesPerOrder = 10;
// This matches names that contain the text, such as "Sugar 123" and "Sugar 1203". No product is
// called exactly "Sugar 12", since 12 % 8 = 4 makes that one "Milk 12".
const QString kProductSearch = QStringLiteral("Sugar 12");

// The word follows from the number and repeats every eight products: 11 % 8 = 3 gives "Sugar 11".
// The search text above relies on this order of words.
QString productName(int i) {
    static const char* words[] = {"Tea", "Coffee", "Rice", "Sugar", "Milk", "Bread", "Soap", "Oil"};
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(words[i % 8])).arg(i);
}

// The file is built on the first call, and later calls return the stored path. The static
// directory is declared first because the lambda needs it, and it keeps the file in place until
// exit.
const QString& purchases() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("purchases.db");
        AppDatabase db(p);
        const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
        static const char* statuses[] = {"draft", "approved", "received", "cancelled", "sent"};
        // One transaction covers every insert, so there is a single commit instead of one for each
        // of the several hundred thousand rows.
        await(db.transaction([&](Session& s) {
            for (int i = 0; i < productCount(); ++i) {
                auto row = ProductsCompanion::insert(QStringLiteral("product-%1").arg(i),
                                                     productName(i), 1.5 + i % 100);
                row.nameAr = QStringLiteral("منتج %1").arg(i);
                // The number is padded with zeros to six digits, so product 42 has the code
                // C000042.
                row.code = QStringLiteral("C%1").arg(i, 6, 10, QChar('0'));
                row.purchasePrice = 1 + i % 50;
                row.quantity = i % 30;
                row.createdAt = start;
                row.updatedAt = start;
                s.insert(db.products(), row);
            }
            for (int i = 0; i < kSuppliers; ++i) {
                auto row = ContactsCompanion::insert(QStringLiteral("supplier-%1").arg(i),
                                                     QStringLiteral("Supplier %1").arg(i));
                row.isSupplier = true;
                s.insert(db.contacts(), row);
            }
            for (int o = 0; o < kOrders; ++o) {
                const QString id = QStringLiteral("po-%1").arg(o);
                // Order numbers start at 1 and have at least four digits: order 0 is PO-0001 and
                // order 12339 is PO-12340. Dates lie one hour apart, so no two orders share one
                // and the newest order has the highest number.
                auto row = PurchaseOrdersCompanion::insert(
                    id, QStringLiteral("PO-%1").arg(o + 1, 4, 10, QChar('0')),
                    QStringLiteral("supplier-%1").arg(o % kSuppliers), start.addSecs(o * 3600));
                // The five statuses take turns, which leaves 4,000 orders in each, far more than
                // one page holds.
                row.status = QLatin1String(statuses[o % 5]);
                row.totalAmount = 100.0 + o % 1000;
                row.createdAt = start;
                row.updatedAt = start;
                s.insert(db.purchaseOrders(), row);
                for (int l = 0; l < kLinesPerOrder; ++l) {
                    // Products are used in sequence and wrap round at the count. With 100,000
                    // products, order 10,000 starts at product-0 again, so each product appears on
                    // two lines.
                    auto line = PurchaseOrderItemsCompanion::insert(
                        QStringLiteral("%1-%2").arg(id).arg(l), id,
                        QStringLiteral("product-%1").arg((o * kLinesPerOrder + l) % productCount()),
                        1 + l, 2.5, 2.5 * (1 + l));
                    s.insert(db.purchaseOrderItems(), line);
                }
            }
        }));
        db.close();
        return p;
    }();
    return path;
}

// An empty field means that filter is not applied, so a case with both empty reads the whole list.
struct ListCase {
    std::optional<QString> search;
    std::optional<QString> status;
};

// Case 0 falls to the default and filters nothing. Case 2 finds 11 orders, PO-1234 and PO-12340 to
// PO-12349. Case 3 finds none, as the numbers consist of "PO-" and digits.
ListCase listCase(int which) {
    switch (which) {
    case 1:
        return {std::nullopt, QStringLiteral("approved")};
    case 2:
        return {QStringLiteral("po-1234"), std::nullopt};
    case 3:
        return {QStringLiteral("zz"), std::nullopt};
    default:
        return {};
    }
}

void BM_List_Repository(benchmark::State& state) {
    AppDatabase db(purchases());
    PurchaseOrderRepository repository(
        db, [] { return std::shared_ptr<HttpClient>(); }, [] { return false; });
    const ListCase c = listCase(int(state.range(0)));
    qsizetype rows = 0;
    for (auto _ : state) {
        // A new watch is opened in every pass, so the time runs from opening it to its first
        // value; it is released at the end of the pass, before the next one opens.
        auto watch = repository.watchAll(
            c.search, c.status ? statusFromWire<PurchaseOrderStatus>(*c.status) : std::nullopt,
            PurchaseOrderRepository::pageSize);
        QSignalSpy came(watch.get(), &WatchBase::changed);
        // The wait runs an event loop, which lets a result from the database thread be delivered
        // here. It returns at the first signal, or gives up after 60 seconds.
        if (!came.wait(60'000))
            state.SkipWithError("the list never came");
        rows = watch->value()->size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// Columns are read by position, in the order that PurchaseOrder's select list names them. A column
// added or moved there means changing the numbers here as well.
PurchaseOrder readOrderRow(sqlite3_stmt* st) {
    auto text = [&](int i) { return sqliteText(st, i); };
    auto optText = [&](int i) { return sqliteOptText(st, i); };
    PurchaseOrder o;
    o.id = text(0);
    o.serverId = optText(1);
    o.poNumber = text(2);
    o.supplierId = text(3);
    o.status = text(4);
    o.invoiceStatus = text(5);
    o.date = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 6));
    // SQLite returns 0 when a NULL is read as an integer, which would turn a missing date into the
    // start of 1970; the type check leaves the field unset instead.
    if (sqlite3_column_type(st, 7) != SQLITE_NULL)
        o.expectedDate = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 7));
    o.notes = optText(8);
    o.totalAmount = sqlite3_column_double(st, 9);
    o.synced = sqlite3_column_int64(st, 10) != 0;
    o.createdAt = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 11));
    o.updatedAt = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 12));
    return o;
}

// The same page by hand, then the names of its suppliers in one statement.
void BM_List_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(purchases().toUtf8().constData(), &db);
    const ListCase c = listCase(int(state.range(0)));
    QStringList clauses;
    // The status takes parameter 1 when present, and the search takes the next free number: ?2
    // after a status, ?1 alone. The binding code below counts in the same order and must stay in
    // step.
    if (c.status)
        clauses << QStringLiteral("status = ?1");
    if (c.search)
        clauses << QStringLiteral("po_number LIKE ?%1").arg(c.status ? 2 : 1);
    // The id settles the order of rows with equal dates, so the page is the same on every run.
    const QString sql = "SELECT " + PurchaseOrder::table().selectList() + " FROM purchase_orders" +
                        (clauses.isEmpty() ? QString() : " WHERE " + clauses.join(" AND ")) +
                        " ORDER BY date DESC, id DESC LIMIT 100";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(db));
    qsizetype rows = 0;
    for (auto _ : state) {
        int at = 1;
        if (c.status)
            bindText(st, at++, *c.status);
        // LIKE ignores case for ASCII letters, so the lower-case "po-1234" still finds PO-1234.
        // The percent signs let the text stand anywhere in the number.
        if (c.search)
            bindText(st, at++, "%" + *c.search + "%");
        QList<PurchaseOrderListRow> page;
        QStringList suppliers;
        while (sqlite3_step(st) == SQLITE_ROW) {
            PurchaseOrder order = readOrderRow(st);
            // Collects each supplier once, in order of appearance. The linear search stays cheap
            // because a page has at most 100 orders.
            if (!suppliers.contains(order.supplierId))
                suppliers << order.supplierId;
            page.append({std::move(order), std::nullopt});
        }
        // Resetting readies the statement for the next pass, whose binds would otherwise fail.
        sqlite3_reset(st);
        // With no orders on the page there is nothing to look up, as in the search for "zz", and
        // the second statement is skipped.
        if (!suppliers.isEmpty()) {
            // One placeholder is written per supplier, so three of them give "?,?,?". As the count
            // depends on the page, this statement is prepared anew in each pass, inside the timed
            // part.
            const QString names = QStringLiteral("SELECT id, name FROM contacts WHERE id IN (%1)")
                                      .arg(QStringList(suppliers.size(), "?").join(','));
            sqlite3_stmt* named = nullptr;
            sqlite3_prepare_v2(db, names.toUtf8().constData(), -1, &named, nullptr);
            for (int i = 0; i < suppliers.size(); ++i)
                bindText(named, i + 1, suppliers[i]);
            QHash<QString, QString> found;
            while (sqlite3_step(named) == SQLITE_ROW)
                found.insert(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(named, 0))),
                    QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(named, 1))));
            sqlite3_finalize(named);
            // Rows were added without a name, which is filled in now by supplier id; an id that
            // was not found gets an empty string, the hash's default value.
            for (auto& row : page)
                row.supplierName = found.value(row.order.supplierId);
        }
        rows = page.size();
        benchmark::DoNotOptimize(page);
    }
    state.counters["rows"] = double(rows);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Asking for products as well as for idle flags keeps a list that has not begun loading from
// passing as loaded. An empty result therefore never counts, so this suits only searches that
// match something.
bool sheetLoaded(const ProductListNotifier& list) {
    const ProductListState& s = list.state();
    return !s.isLoading && !s.isRefreshing && !s.products.isEmpty();
}

// The sheet's list as the purchasing feature builds it: active products of a
// search over the point-of-sale reads.
std::unique_ptr<ProductListNotifier> sheetList(ProductLookup& repository, AppDatabase& db) {
    // The callback holds the repository by reference, so the repository must outlive the list; the
    // benchmark ensures this by declaring it outside its loop. Only the search text is carried
    // over from the list's query, an absent one becoming an empty string.
    return std::make_unique<ProductListNotifier>(
        [&repository](ProductPageQuery query, ProductKeyRange range, std::optional<qint64> count) {
            ProductLookupQuery active;
            active.search = query.search.value_or(QString());
            return repository.getRows(std::move(active), range, count);
        },
        db);
}

// range(0): 0 unsearched, 1 searched.
void BM_Sheet_Repository(benchmark::State& state) {
    AppDatabase db(purchases());
    ProductLookup repository(db);
    const bool searched = state.range(0) == 1;
    for (auto _ : state) {
        // Each pass starts from a new list, so no page loaded earlier can satisfy the wait.
        auto list = sheetList(repository, db);
        if (searched)
            list->setSearch(kProductSearch);
        else
            list->reload();
        if (!until([&] { return sheetLoaded(*list); }))
            state.SkipWithError("the sheet's products never came");
        state.counters["rows"] = double(list->state().products.size());
    }
}

// The sheet's read alone, without the list around it: one page of the same
// query through the repository.
void BM_SheetRead_Repository(benchmark::State& state) {
    AppDatabase db(purchases());
    ProductLookup repository(db);
    ProductLookupQuery query;
    if (state.range(0) == 1)
        query.search = kProductSearch;
    qsizetype rows = 0;
    for (auto _ : state) {
        // The query is passed without being moved, so it is still intact for the next pass, and
        // the last argument limits the page to 20 rows.
        const QList<Product> page = await(repository.getRows(query, {}, 20));
        rows = page.size();
        benchmark::DoNotOptimize(page);
    }
    state.counters["rows"] = double(rows);
}

// Both raw statements sort by this text, so they return their pages in the same order whichever of
// them answers.
const QString kProductOrder = QStringLiteral("name ASC, code ASC, name_ar ASC");

void BM_Sheet_RawSqlite(benchmark::State& state) {
    const bool searched = state.range(0) == 1;
    // The three comparisons share parameter 1, so the pattern is bound once.
    RawProductPage plain(purchases(),
                         searched ? QStringLiteral("active = 1 AND (name LIKE ?1 OR code LIKE ?1 "
                                                   "OR name_ar LIKE ?1)")
                                  : QStringLiteral("active = 1"),
                         kProductOrder);
    // A unary plus keeps SQLite from using an index on that column, here for the active test and
    // for sorting by name, which leaves the rowid list to drive the read. That list arrives as one
    // JSON text, which json_each turns into rows.
    RawProductPage narrowed(purchases(),
                            QStringLiteral("+active = 1 AND (name LIKE ?1 OR code LIKE ?1 OR "
                                           "name_ar LIKE ?1) AND rowid IN (SELECT value FROM "
                                           "json_each(?2))"),
                            "+" + kProductOrder);
    // This works on the connection that belongs to the narrowed page, so it must be declared after
    // that page; being destroyed in reverse order, it goes first.
    RawCandidates candidates(narrowed.db, AppDatabase::productSearch().name);
    const QString pattern = QStringLiteral("%") + kProductSearch + QStringLiteral("%");
    for (auto _ : state) {
        if (!searched) {
            benchmark::DoNotOptimize(plain.read());
            continue;
        }
        // When no candidate list comes back, the plain statement answers the search by testing the
        // pattern itself.
        const std::optional<QString> rowids = candidates.of(kProductSearch);
        benchmark::DoNotOptimize(rowids ? narrowed.read({pattern, *rowids})
                                        : plain.read({pattern}));
    }
}

} // namespace

// The range includes both ends, so cases 0 to 3 each run as a separate benchmark. The raw side is
// registered with the same range, which gives each case its counterpart.
BENCHMARK(BM_List_Repository)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_List_RawSqlite)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sheet_Repository)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK(BM_SheetRead_Repository)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sheet_RawSqlite)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    keepFreedMemory();
    cacheLocalTimeZone();
    // The application object has to exist before the benchmarks run, since their waits depend on a
    // working event loop.
    QCoreApplication app(argc, argv);
    // No log lines on either side of a pair.
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.*=false"));
    // Called for its side effect: the file is filled before any timing starts.
    purchases();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
