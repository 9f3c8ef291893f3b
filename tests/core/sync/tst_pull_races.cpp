// Pulls that run while this till pushes. A pull reads its kind's server-id
// map before it asks for the pages; a push that stores a server id in
// between, or a creation whose answer is not stored yet while the server
// already lists the record under the local id it was created with, must not
// leave two rows on one server id. And a product whose stock a pull keeps
// for this till's unsent sales is asked for again once they are sent.

#include "support/await.h"
#include "support/raw_sqlite.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QTest>

#include <functional>

namespace {

using Pull = QCoro::Task<void> (DataSyncService::*)();

// One kind written through a server-id map: how the till holds a row of it
// and where the server lists it.
struct MappedKind {
    QString table;
    QString path;
    QString listKey;
    Pull pull;
    std::function<void(Session&)> insertMine;
};

const QDateTime someDay(QDate(2026, 3, 10), QTime(9, 0));

const QList<MappedKind>& mappedKinds() {
    static const QList<MappedKind> kinds{
        {"orders", "/order/list", "orders", &DataSyncService::syncOrders,
         [](Session& s) { s.insert(Order::table(), OrdersCompanion::insert("mine", 10.0)); }},
        {"sales_returns", "/sales-return/list", "sales_returns", &DataSyncService::syncSalesReturns,
         [](Session& s) {
             s.insert(SalesReturn::table(), SalesReturnsCompanion::insert("mine", "SR-1", someDay));
         }},
        {"purchase_returns", "/purchase-return/list", "purchase_returns",
         &DataSyncService::syncPurchaseReturns,
         [](Session& s) {
             s.insert(PurchaseReturn::table(),
                      PurchaseReturnsCompanion::insert("mine", "PR-1", someDay));
         }},
        {"vouchers", "/vouchers", "vouchers", &DataSyncService::syncVouchers,
         [](Session& s) {
             s.insert(Voucher::table(), VouchersCompanion::insert("mine", "JV-1", "JV", someDay));
         }},
        {"purchase_orders", "/purchase/order/list", "purchase_orders",
         &DataSyncService::syncPurchaseOrders,
         [](Session& s) {
             s.insert(PurchaseOrder::table(),
                      PurchaseOrdersCompanion::insert("mine", "PO-1", "supplier", someDay));
         }},
        {"goods_received_notes", "/purchase/grn/list", "data",
         &DataSyncService::syncGoodsReceivedNotes,
         [](Session& s) {
             s.insert(GoodsReceivedNote::table(),
                      GoodsReceivedNotesCompanion::insert("mine", "GRN-1", "", "", someDay));
         }},
        {"stock_takes", "/stock-take/list", "stock_takes", &DataSyncService::syncStockTakes,
         [](Session& s) {
             s.insert(StockTake::table(), StockTakesCompanion::insert("mine", "ST-1", someDay));
         }},
        {"payrolls", "/hr/payroll/list", "payrolls", &DataSyncService::syncPayroll,
         [](Session& s) {
             s.insert(Payroll::table(), PayrollsCompanion::insert("mine", "PAY-1", 3, 2026));
         }},
        // Master data goes through the shared map writer, products through
        // their server id alone.
        {"contacts", "/contacts", "contacts", &DataSyncService::syncContacts,
         [](Session& s) { s.insert(Contact::table(), ContactsCompanion::insert("mine", "Sam")); }},
        {"brands", "/brand/list", "brands", &DataSyncService::syncBrands,
         [](Session& s) { s.insert(Brand::table(), BrandsCompanion::insert("mine", "Sam")); }},
        {"units", "/unit/list", "units", &DataSyncService::syncUnits,
         [](Session& s) { s.insert(Unit::table(), UnitsCompanion::insert("mine", "Sam")); }},
        {"categories", "/category/list", "categories", &DataSyncService::syncCategories,
         [](Session& s) {
             s.insert(Category::table(), CategoriesCompanion::insert("mine", "Sam"));
         }},
        {"products", "/product/list", "products", &DataSyncService::syncProducts,
         [](Session& s) {
             s.insert(Product::table(), ProductsCompanion::insert("mine", "Sam", 1.0));
         }},
    };
    return kinds;
}

// The server's copy of the till's row: server id 501, with the few fields
// each list's reader wants.
JsonObject serverCopy(bool withLocalId) {
    JsonObject item{{"id", 501},         {"name", "Sam"},      {"status", "draft"},
                    {"order_total", 10}, {"total_amount", 10}, {"month", 3},
                    {"year", 2026},      {"type", "JV"},       {"reference", "PAY-1"}};
    if (withLocalId)
        item.insert(QStringLiteral("local_id"), QStringLiteral("mine"));
    return item;
}

} // namespace

class TestPullRaces : public QObject {
    Q_OBJECT
private slots:
    void oneRowPerServerIdWhenAPushStoresItsIdDuringAPull_data();
    void oneRowPerServerIdWhenAPushStoresItsIdDuringAPull();
    void aFirstPullRemovesOnlyWhatItCouldHaveRead_data();
    void aFirstPullRemovesOnlyWhatItCouldHaveRead();
    void heldBackStockIsAskedForAgainOnceTheSalesAreSent();
    void aSaleWithEveryChangeAnsweredHoldsNoStockBack();
};

void TestPullRaces::oneRowPerServerIdWhenAPushStoresItsIdDuringAPull_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("answerStoredFirst");
    for (qsizetype i = 0; i < mappedKinds().size(); ++i) {
        const MappedKind& kind = mappedKinds()[i];
        // The push's answer is stored after the pull read its map and
        // before the page is written.
        QTest::addRow("%s, answer stored while the page comes", qPrintable(kind.table))
            << int(i) << true;
        // The answer is not stored yet; the server lists the record under
        // the local id it was created with (every creation carries it).
        QTest::addRow("%s, answer not stored, local id listed", qPrintable(kind.table))
            << int(i) << false;
    }
}

void TestPullRaces::oneRowPerServerIdWhenAPushStoresItsIdDuringAPull() {
    QFETCH(int, kind);
    QFETCH(bool, answerStoredFirst);
    const MappedKind& k = mappedKinds()[kind];

    SyncTestFixture f;
    awaitTask(f.db.run(k.insertMine));
    const QString path = f.file.path();
    const QString table = k.table;
    f.serve(k.path, [=](const RecordedRequest&) {
        if (answerStoredFirst) {
            RawSqlite file(path);
            if (!file.exec("UPDATE " + table + " SET server_id = '501' WHERE id = 'mine'"))
                qFatal("%s", qPrintable(file.lastError()));
        }
        return listAnswer(k.listKey, {JsonValue(serverCopy(!answerStoredFirst))}, {{"total", 1}});
    });

    auto pulling = (f.service.get()->*k.pull)();
    awaitTask(std::move(pulling));
    QCOMPARE(f.requestsTo(k.path).size(), 1);

    RawSqlite file(f.file.path());
    QCOMPARE(file.column("SELECT id || '/' || IFNULL(server_id, '-') FROM " + table),
             QStringList{"mine/501"});
}

void TestPullRaces::aFirstPullRemovesOnlyWhatItCouldHaveRead_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("listKey");
    QTest::addColumn<QString>("pull");
    // How the till's row stands: "sent while the pages came" (its answer
    // stored once page 1 was asked for), or held before with its change
    // "pending", "in_progress", "failed" or "completed".
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("stays");
    const QList<QStringList> kinds{
        {"orders", "/order/list", "orders", "orders"},
        {"purchase_orders", "/purchase/order/list", "purchase_orders", "purchase_orders"},
        {"vouchers", "/vouchers", "vouchers", "vouchers"},
        {"products", "/product/list", "products", "products"},
        {"contacts", "/contacts", "contacts", "contacts"},
    };
    const QList<QPair<QString, bool>> rows{{"sent while the pages came", true},
                                           {"pending", true},
                                           {"in_progress", true},
                                           {"failed", true},
                                           {"completed", false}};
    for (const QStringList& kind : kinds)
        for (const auto& [row, stays] : rows)
            QTest::addRow("%s, %s", qPrintable(kind[0]), qPrintable(row))
                << kind[0] << kind[1] << kind[2] << kind[3] << row << stays;
}

// The server lists 300 records, none of them the till's row 900: a first
// pull removes the row only when it held its server id before page 1 and
// has no change left to send.
void TestPullRaces::aFirstPullRemovesOnlyWhatItCouldHaveRead() {
    QFETCH(QString, table);
    QFETCH(QString, path);
    QFETCH(QString, listKey);
    QFETCH(QString, pull);
    QFETCH(QString, row);
    QFETCH(bool, stays);
    static const QHash<QString, Pull> pulls{
        {"orders", &DataSyncService::syncOrders},
        {"purchase_orders", &DataSyncService::syncPurchaseOrders},
        {"vouchers", &DataSyncService::syncVouchers},
        {"products", &DataSyncService::syncProducts},
        {"contacts", &DataSyncService::syncContacts},
    };
    const bool sentMeanwhile = row == QLatin1String("sent while the pages came");

    SyncTestFixture f;
    const QString file = f.file.path();
    awaitTask(f.db.run([&](Session& s) {
        if (table == QLatin1String("orders"))
            s.insert(Order::table(), OrdersCompanion::insert("mine", 10.0));
        else if (table == QLatin1String("purchase_orders"))
            s.insert(PurchaseOrder::table(),
                     PurchaseOrdersCompanion::insert("mine", "PO-1", "supplier", someDay));
        else if (table == QLatin1String("vouchers"))
            s.insert(Voucher::table(), VouchersCompanion::insert("mine", "RV-1", "RV", someDay));
        else if (table == QLatin1String("products"))
            s.insert(Product::table(), ProductsCompanion::insert("mine", "Tea", 1.0));
        else
            s.insert(Contact::table(), ContactsCompanion::insert("mine", "Sam"));
        if (!sentMeanwhile) {
            s.customUpdate("UPDATE " + table + " SET server_id = '900' WHERE id = 'mine'", {},
                           {table});
            auto change =
                SyncQueueCompanion::insert(table, "mine", "update", "{}", "/change", "POST");
            change.status = row;
            s.insert(SyncQueueData::table(), change);
        }
    }));
    JsonArray listed;
    for (int id = 1; id <= 300; ++id)
        listed.append(JsonObject{{"id", id}, {"name", QString("Name %1").arg(id)}});
    // The server deleted "900": only what the work here still names stays.
    f.serveDeletions({{table, "900"}});
    f.serve(path, [=](const RecordedRequest& request) {
        const int page = request.query.queryItemValue("offset").toInt();
        // A sale sent directly, or a push, stores its answer as the pages come.
        if (page == 1 && sentMeanwhile) {
            RawSqlite till(file);
            if (!till.exec("UPDATE " + table + " SET server_id = '900' WHERE id = 'mine'"))
                qFatal("%s", qPrintable(till.lastError()));
        }
        return listAnswer(listKey, listed.mid((page - 1) * 200, 200), {{"total", 300}});
    });

    awaitTask((f.service.get()->*pulls.value(pull))());

    RawSqlite after(file);
    QCOMPARE(after.column("SELECT COUNT(*) FROM " + table + " WHERE server_id = '900'"),
             QStringList{stays ? "1" : "0"});
    QCOMPARE(after.column("SELECT COUNT(DISTINCT server_id) FROM " + table +
                          " WHERE CAST(server_id AS INTEGER) BETWEEN 1 AND 300"),
             QStringList{"300"});
}

void TestPullRaces::heldBackStockIsAskedForAgainOnceTheSalesAreSent() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        auto product = ProductsCompanion::insert("tea", "Tea", 10.0);
        product.serverId = QString("100");
        product.quantity = 4.0;
        s.insert(Product::table(), product);
        // Sold here and not sent yet: 5 in stock before, 1 sold.
        s.insert(Order::table(), OrdersCompanion::insert("sale", 10.0));
        s.insert(OrderItem::table(),
                 OrderItemsCompanion::insert("sale-line", "sale", "tea", "Tea", 1.0, 10.0));
        s.insert(SyncQueueData::table(), SyncQueueCompanion::insert("order", "sale", "create", "{}",
                                                                    "/order/store", "POST"));
    }));
    // The other till received 20 before this till's pull: the server lists
    // the product as changed then, and holds 25 - 1 once this till's sale
    // reaches it.
    const QDateTime receivedAt = QDateTime::currentDateTimeUtc().addSecs(-60);
    double serverStock = 25.0;
    f.serve("/product/list", [&](const RecordedRequest& request) {
        const QString since = request.query.queryItemValue(QStringLiteral("updated_since"));
        JsonArray products;
        if (since.isEmpty() || QDateTime::fromString(since, Qt::ISODateWithMs) <= receivedAt)
            products.append(JsonObject{
                {"id", 100}, {"name", "Tea"}, {"selling_price", 10}, {"quantity", serverStock}});
        return listAnswer(QStringLiteral("products"), products);
    });
    // The server tells its clock with its deletion feed: the pull time.
    f.serve("/sync/deletions", [](const RecordedRequest&) {
        return FakeResponse::json(
            200, JsonObject{
                     {"deletions", JsonArray{}},
                     {"server_time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}});
    });
    RawSqlite file(f.file.path());

    awaitTask(f.service->syncProducts());
    QCOMPARE(file.scalar("SELECT quantity FROM products"), QString("4.0"));

    // The push sends the sale.
    QVERIFY(file.exec("UPDATE orders SET synced = 1, server_id = '900'; "
                      "UPDATE sync_queue SET status = 'completed'"));
    serverStock = 24.0;
    awaitTask(f.service->syncProducts());
    QCOMPARE(file.scalar("SELECT quantity FROM products"), QString("24.0"));

    // Nothing held back: the time moves, and an unchanged product is not
    // asked for again.
    serverStock = 99.0;
    awaitTask(f.service->syncProducts());
    QCOMPARE(file.scalar("SELECT quantity FROM products"), QString("24.0"));
}

// A sale refunded in full reads unsynced, but its refund is answered: the
// server's stock already holds both, and the pull takes it.
void TestPullRaces::aSaleWithEveryChangeAnsweredHoldsNoStockBack() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        auto product = ProductsCompanion::insert("tea", "Tea", 10.0);
        product.serverId = QString("100");
        product.quantity = 5.0;
        s.insert(Product::table(), product);
        auto sale = OrdersCompanion::insert("sale", 10.0);
        sale.serverId = QString("900");
        sale.orderStatus = QString("refunded");
        sale.synced = false;
        s.insert(Order::table(), sale);
        s.insert(OrderItem::table(),
                 OrderItemsCompanion::insert("sale-line", "sale", "tea", "Tea", 1.0, 10.0));
        auto refund =
            SyncQueueCompanion::insert("refund", "refund", "create", "{}", "/order/refund", "POST");
        refund.status = QString("completed");
        s.insert(SyncQueueData::table(), refund);
    }));
    f.serve(
        "/product/list",
        listAnswer(QStringLiteral("products"),
                   {JsonValue(JsonObject{
                       {"id", 100}, {"name", "Tea"}, {"selling_price", 10}, {"quantity", 7}})}));
    awaitTask(f.service->syncProducts());
    RawSqlite file(f.file.path());
    QCOMPARE(file.scalar("SELECT quantity FROM products"), QString("7.0"));
}

LUMORA_TEST_GUILESS_MAIN(TestPullRaces)
#include "tst_pull_races.moc"
