#include "core/api/http_failure.h"
#include "support/await.h"
#include "support/sync_test_fixture.h"

#include <QTest>

// Answers that must never cost stored data: lists that are not lists, numbers
// that cannot be read, ids that are reals or missing, and a server that drops
// the connection.
namespace {

FakeResponse rawJson(const QByteArray& body) {
    return FakeResponse::text(200, body, "application/json");
}

QCoro::Task<void> runPull(DataSyncService& service, const QString& kind) {
    if (kind == "products")
        return service.syncProducts();
    if (kind == "orders")
        return service.syncOrders();
    if (kind == "purchase_orders")
        return service.syncPurchaseOrders();
    if (kind == "vouchers")
        return service.syncVouchers();
    if (kind == "tax_configurations")
        return service.syncTaxConfigurations();
    if (kind == "goods_received_notes")
        return service.syncGoodsReceivedNotes();
    return service.syncBrands();
}

qint64 rowCount(AppDatabase& db, const QString& table) {
    return awaitTask(db.run([table](Session& s) {
        return s.customSelect("SELECT COUNT(*) AS n FROM " + table).front().integer("n");
    }));
}

Product productByServerId(SyncTestFixture& f, const QString& serverId) {
    const auto rows = awaitTask(f.db.run([serverId](Session& s) {
        return s.select(Product::table(), {.where = "server_id = ?", .args = {serverId}});
    }));
    if (rows.size() != 1)
        throw std::runtime_error("not exactly one product with that server id");
    return rows.front();
}

} // namespace

class TestPullRobustness : public QObject {
    Q_OBJECT
private slots:
    void malformedListLeavesTheKindIncomplete_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("good");
        QTest::addColumn<QByteArray>("malformed");
        QTest::addColumn<bool>("firstPull");
        const QByteArray product = R"({"products": [{"id": 5, "name": "Tea"}]})";
        for (const bool first : {true, false}) {
            const char* pull = first ? "first" : "later";
            QTest::addRow("products data text, %s", pull)
                << "products"
                << "/product/list"
                << "products" << product << QByteArray(R"({"data": "oops"})") << first;
            QTest::addRow("products as object, %s", pull)
                << "products"
                << "/product/list"
                << "products" << product << QByteArray(R"({"products": {"5": {"id": 5}}})")
                << first;
            QTest::addRow("products under data as number, %s", pull)
                << "products"
                << "/product/list"
                << "products" << product << QByteArray(R"({"data": {"products": 3}})") << first;
            QTest::addRow("orders, %s", pull)
                << "orders"
                << "/order/list"
                << "orders" << QByteArray(R"({"orders": [{"order_id": 5, "order_amount": 3}]})")
                << QByteArray(R"({"orders": "oops"})") << first;
            QTest::addRow("purchase orders, %s", pull)
                << "purchase_orders"
                << "/purchase/order/list"
                << "purchase_orders" << QByteArray(R"({"purchase_orders": [{"id": 5}]})")
                << QByteArray(R"({"purchase_orders": {"id": 5}})") << first;
            QTest::addRow("vouchers, %s", pull)
                << "vouchers"
                << "/vouchers"
                << "vouchers" << QByteArray(R"({"vouchers": [{"id": 5, "voucher_no": "V-5"}]})")
                << QByteArray(R"({"data": {"vouchers": "oops"}})") << first;
            QTest::addRow("tax configurations, %s", pull)
                << "tax_configurations"
                << "/tax-configurations"
                << "tax_configurations" << QByteArray(R"({"data": [{"id": 5, "rate": 15}]})")
                << QByteArray(R"({"data": "oops"})") << first;
            QTest::addRow("goods received notes, %s", pull)
                << "goods_received_notes"
                << "/purchase/grn/list"
                << "goods_received_notes" << QByteArray(R"({"data": [{"id": 5}]})")
                << QByteArray(R"({"data": 7})") << first;
        }
    }
    void malformedListLeavesTheKindIncomplete() {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QString, table);
        QFETCH(QByteArray, good);
        QFETCH(QByteArray, malformed);
        QFETCH(bool, firstPull);
        SyncTestFixture f;
        const QString timeKey = "sync_ts_" + kind;
        f.serveSequence(path, {rawJson(good), rawJson(malformed)});
        awaitTask(runPull(*f.service, kind));
        QCOMPARE(rowCount(f.db, table), 1);
        const std::optional<QString> stored = f.preferences.text(timeKey);
        QVERIFY(stored);
        if (firstPull)
            f.preferences.remove(timeKey);

        awaitTask(runPull(*f.service, kind));

        QCOMPARE(rowCount(f.db, table), 1);
        QCOMPARE(f.preferences.text(timeKey), firstPull ? std::nullopt : stored);
        QCOMPARE(f.requestsTo(path).size(), 2);
    }

    // An absent or empty list still ends a first pull as complete.
    void absentListStillCompletesAFirstPull() {
        SyncTestFixture f;
        f.serveSequence("/product/list", {rawJson(R"({"products": [{"id": 5, "name": "Tea"}]})"),
                                          rawJson(R"({"total": 0})")});
        awaitTask(f.service->syncProducts());
        f.preferences.remove("sync_ts_products");
        awaitTask(f.service->syncProducts());
        QCOMPARE(rowCount(f.db, "products"), 0);
        QVERIFY(f.preferences.text("sync_ts_products"));
    }

    // An update keeps a stored amount the server sent unreadable or not at
    // all; an insert takes the defaults.
    void unreadableNumbersKeepTheStoredValue() {
        SyncTestFixture f;
        f.serveSequence("/product/list",
                        {rawJson(R"({"products": [{"id": 1, "name": "Tea", "selling_price": 9.5,
                 "purchase_price": "4", "quantity": 20, "tax": 5, "discount": 1}]})"),
                         rawJson(R"({"products": [{"id": 1, "name": "Tea", "selling_price": "12,5",
                 "purchase_price": "x", "quantity": "lots", "discount": null},
                 {"id": 2, "name": "Cup", "selling_price": "12,5"}]})")});
        awaitTask(f.service->syncProducts());
        awaitTask(f.service->syncProducts());

        const Product tea = productByServerId(f, "1");
        QCOMPARE(tea.sellingPrice, 9.5);
        QCOMPARE(tea.purchasePrice, 4.0);
        QCOMPARE(tea.quantity, 20.0);
        QCOMPARE(tea.tax, 5.0);
        QCOMPARE(tea.discount, 1.0);
        const Product cup = productByServerId(f, "2");
        QCOMPARE(cup.sellingPrice, 0.0);
        QCOMPARE(cup.quantity, 0.0);
    }

    void unreadableBalanceKeepsTheStoredValue() {
        SyncTestFixture f;
        f.serveSequence("/contacts",
                        {rawJson(R"({"contacts": [{"id": 3, "name": "Sam", "balance": 12.5}]})"),
                         rawJson(R"({"contacts": [{"id": 3, "name": "Sam", "balance": "1,5"},
                                                  {"id": 4, "name": "Ali"}]})")});
        awaitTask(f.service->syncContacts());
        awaitTask(f.service->syncContacts());
        const auto contacts = awaitTask(f.db.run(
            [](Session& s) { return s.select(Contact::table(), {.orderBy = "server_id"}); }));
        QCOMPARE(contacts.size(), 2);
        QCOMPARE(contacts[0].balance, 12.5);
        QCOMPARE(contacts[1].balance, 0.0);
    }

    // A whole real is the integer id; items without a usable id are skipped.
    void idsAreReadAsIntegerTexts() {
        SyncTestFixture f;
        f.serveSequence(
            "/product/list",
            {rawJson(R"({"products": [{"id": 17, "name": "Tea"}]})"),
             rawJson(R"({"products": [{"id": 17.0, "name": "Green tea"}, {"name": "No id"},
                 {"id": null, "name": "Null id"}, {"id": "", "name": "Empty id"},
                 {"id": 4.5, "name": "Half id"}, {"id": true, "name": "Flag id"},
                 {"id": "18", "name": "Text id"}]})")});
        awaitTask(f.service->syncProducts());
        awaitTask(f.service->syncProducts());

        const auto products = awaitTask(f.db.run(
            [](Session& s) { return s.select(Product::table(), {.orderBy = "server_id"}); }));
        QCOMPARE(products.size(), 2);
        QCOMPARE(products[0].serverId, QString("17"));
        QCOMPARE(products[0].name, QString("Green tea"));
        QCOMPARE(products[1].serverId, QString("18"));
    }

    void itemsWithoutIdAreSkippedInEveryList() {
        SyncTestFixture f;
        f.serve("/brand/list", rawJson(R"({"brands": [{"name": "A"}, {"id": null, "name": "B"},
                                                       {"id": 2.0, "name": "C"}]})"));
        awaitTask(f.service->syncBrands());
        const auto brands = awaitTask(f.db.select(f.db.brands()));
        QCOMPARE(brands.size(), 1);
        QCOMPARE(brands.front().serverId, QString("2"));
    }

    // A server that reads the request and closes the connection without an
    // answer is a lost connection: the plain voucher pull ends the run.
    void droppedConnectionEndsTheReturnsGroup() {
        SyncTestFixture f;
        f.api.server.setFallback([](const RecordedRequest&) {
            return FakeResponse::json(200, JsonObject{{"data", JsonArray{}}});
        });
        f.serve("/vouchers", FakeResponse::closed());
        SyncStateHolder state;
        QList<SyncState> states;
        QObject::connect(&state, &SyncStateHolder::changed,
                         [&states](const SyncState& s) { states.append(s); });

        QVERIFY(!awaitTask(f.service->syncAll(state)));

        QCOMPARE(states.back().error, QString("Connection lost during returns/vouchers sync"));
        QCOMPARE(states.back().progress, 0);
        QVERIFY(!states.back().isSyncing);
        QVERIFY(f.requestsTo("/purchase/invoice/list").isEmpty());
        QVERIFY(!f.requestsTo("/purchase-return/list").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPullRobustness)
#include "tst_pull_robustness.moc"
