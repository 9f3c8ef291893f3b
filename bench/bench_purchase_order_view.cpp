// Opening a purchase order of 500 lines (goal: under 100 ms), against raw
// SQLite reading the same order, its lines and their names in the same run,
// on the same file, with logging off on both sides:
//   Screen: the detail screen made, its order read (the order, its lines, the
//     supplier's and the products' names), its lines given to their model and
//     the page drawn once (the lines in sight painted by the view);
//   Read: the repository's read of the same detail alone;
//   RawSqlite: the same statements by hand (the order by id, its lines, then
//     the supplier's and each product's name).
// Times are wall-clock (the database works on its own thread).

#include "core/utils/time_zone.h"
#include "event_wait.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/purchasing/ui/screens/purchase_order_detail_screen.h"
#include "raw_sqlite_rows.h"
#include "shared/router/router.h"
#include "shared/widgets/document_lines.h"
#include "support/await.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kOrderLines = 500;
// Both the seeding code and every read below use this one key, so changing it here keeps them in
// step.
const QString kOrderId = QStringLiteral("po-big");

// Builds the file on the first call and hands back the same path afterwards, because both statics
// are initialised once. The directory is declared before the path so that the lambda can use it,
// and being static it stays on disk until the program exits.
const QString& bigOrderFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("big-order.db");
        AppDatabase db(p);
        const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
        // All rows go in under one transaction, which avoids a commit per insert, and await holds
        // this function until it has ended, so the close below cannot overtake it.
        await(db.transaction([&](Session& s) {
            auto supplier = ContactsCompanion::insert(QStringLiteral("supplier-1"),
                                                      QStringLiteral("Delta Trading"));
            supplier.isSupplier = true;
            s.insert(db.contacts(), supplier);
            auto order = PurchaseOrdersCompanion::insert(kOrderId, QStringLiteral("PO-0001"),
                                                         QStringLiteral("supplier-1"), start);
            order.status = QStringLiteral("draft");
            order.totalAmount = 0;
            order.createdAt = start;
            order.updatedAt = start;
            s.insert(db.purchaseOrders(), order);
            for (int l = 0; l < kOrderLines; ++l) {
                // Each line gets a product of its own, so reading the order means finding 500
                // different names, with no repeats to save work.
                const QString product = QStringLiteral("product-%1").arg(l);
                auto row =
                    ProductsCompanion::insert(product, QStringLiteral("Product %1").arg(l), 2.5);
                row.createdAt = start;
                row.updatedAt = start;
                s.insert(db.products(), row);
                auto line =
                    PurchaseOrderItemsCompanion::insert(QStringLiteral("line-%1").arg(l), kOrderId,
                                                        product, 1 + l % 7, 2.5, 2.5 * (1 + l % 7));
                s.insert(db.purchaseOrderItems(), line);
            }
        }));
        db.close();
        return p;
    }();
    return path;
}

PurchaseOrderRepository repositoryOver(AppDatabase& db) {
    // The first callable returns an empty pointer, so the repository has no HTTP client to work
    // with and the timings cover local data alone.
    return PurchaseOrderRepository(
        db, [] { return std::shared_ptr<HttpClient>(); }, [] { return false; });
}

void BM_OpenOrder_Screen(benchmark::State& state) {
    // Database, repository and router are made outside the loop, so the cost of opening them is
    // not part of the time per pass.
    AppDatabase db(bigOrderFile());
    PurchaseOrderRepository repository = repositoryOver(db);
    Router router;
    qsizetype lines = 0;
    for (auto _ : state) {
        PurchaseOrderDetailScreen screen({repository, router}, kOrderId);
        // The spy counts only signals emitted after it is connected, so it has to exist before the
        // wait below starts to process events.
        QSignalSpy loaded(&screen, &PurchaseOrderDetailScreen::loaded);
        // The size decides how many lines are in sight, and so how much the grab has to paint;
        // times taken at different sizes do not compare.
        screen.resize(700, 900);
        screen.show();
        if (!until([&] { return !loaded.isEmpty(); }))
            state.SkipWithError("the order never came");
        // Grabbing renders the widget into a pixmap at once, so painting falls inside the timed
        // pass instead of waiting for a later paint event.
        benchmark::DoNotOptimize(screen.grab());
        lines = screen.lines().rowCount();
    }
    state.counters["lines"] = double(lines);
}

void BM_OpenOrder_Read(benchmark::State& state) {
    AppDatabase db(bigOrderFile());
    PurchaseOrderRepository repository = repositoryOver(db);
    qsizetype lines = 0;
    for (auto _ : state) {
        const std::optional<PurchaseOrderDetail> detail = await(repository.getDetail(kOrderId));
        // An order that is not found counts as 0 lines, so the reported counter shows whether the
        // read really returned the 500 seeded ones.
        lines = detail ? detail->order.items.size() : 0;
        benchmark::DoNotOptimize(detail);
    }
    state.counters["lines"] = double(lines);
}

// Runs `sql` with `id` bound and hands each row to `read`.
template <class F> void eachRow(sqlite3_stmt* st, const QString& id, F read) {
    bindText(st, 1, id);
    while (sqlite3_step(st) == SQLITE_ROW)
        read(st);
    // Without the reset, the next bind on this statement would be refused, since SQLite does not
    // rebind a statement that is still in use.
    sqlite3_reset(st);
}

void BM_OpenOrder_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(bigOrderFile().toUtf8().constData(), &db);
    const auto prepare = [db](const QString& sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        return st;
    };
    // The column list comes from the table type, so the positions read below depend on its order;
    // for an order, position 3 is the supplier's id.
    sqlite3_stmt* order = prepare("SELECT " + PurchaseOrder::table().selectList() +
                                  " FROM purchase_orders WHERE id = ?");
    sqlite3_stmt* items = prepare("SELECT " + PurchaseOrderItem::table().selectList() +
                                  " FROM purchase_order_items WHERE purchase_order_id = ?");
    sqlite3_stmt* contact = prepare("SELECT name FROM \"contacts\" WHERE id = ?");
    sqlite3_stmt* product = prepare("SELECT name FROM \"products\" WHERE id = ?");
    qsizetype lines = 0;
    for (auto _ : state) {
        QString supplierId;
        eachRow(order, kOrderId, [&](sqlite3_stmt* st) { supplierId = sqliteText(st, 3); });
        struct Line {
            QString id, productId;
            double quantity, unitPrice, total;
        };
        QList<Line> read;
        eachRow(items, kOrderId, [&](sqlite3_stmt* st) {
            read.append({sqliteText(st, 0), sqliteText(st, 2), sqlite3_column_double(st, 4),
                         sqlite3_column_double(st, 5), sqlite3_column_double(st, 8)});
        });
        QString supplierName;
        eachRow(contact, supplierId, [&](sqlite3_stmt* st) { supplierName = sqliteText(st, 0); });
        QHash<QString, QString> names;
        // A product already in the hash is not asked for again. With this data every line has a
        // different product, so the statement runs 500 times per pass.
        for (const Line& line : read)
            if (!names.contains(line.productId))
                eachRow(product, line.productId,
                        [&](sqlite3_stmt* st) { names.insert(line.productId, sqliteText(st, 0)); });
        lines = read.size();
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(names);
    }
    state.counters["lines"] = double(lines);
    // Statements have to be finalized first, because sqlite3_close refuses to close a connection
    // that still has some.
    for (sqlite3_stmt* st : {order, items, contact, product})
        sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace

// The number of passes is fixed at 20 here, while the two benchmarks below let the library choose
// how many they need.
BENCHMARK(BM_OpenOrder_Screen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OpenOrder_Read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenOrder_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // This has to come before the QApplication, which picks its platform plugin while it is
    // constructed; offscreen lets widgets be drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    keepFreedMemory();
    cacheLocalTimeZone();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.*=false"));
    // Seeding happens here, ahead of the runs, so that no benchmark pays for it; their own calls
    // then only fetch the path.
    bigOrderFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
