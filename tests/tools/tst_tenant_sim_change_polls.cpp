// Tills of one shop against the tenant simulator over real HTTPS, each with
// its own database file and a sync engine that pulls through the
// application's inbound sync: what the server's change marker tells a poll
// reaches the till whole. Goods and their sizes made on one till come to the
// other with its next poll, and what changes on the server while a till's
// full sync runs (its first, or "Sync Now") comes or goes with the next one.

#include "core/api/tenant_http_client.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_engine.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "simulator_process.h"
#include "simulator_till_client.h"
#include "support/await.h"
#include "support/db_test_support.h"
#include "support/holding_network.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QSignalSpy>

namespace {

using namespace std::chrono_literals;

const QString password = QStringLiteral("pw-change-polls");

} // namespace

class TestTenantSimChangePolls : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    std::unique_ptr<SimulatorClient> http;

    // One till: its own file, pull times, network and engine, online.
    struct Till {
        Till(TestTenantSimChangePolls& test, const QString& deviceId) {
            device.auth = AuthState{test.http->token, test.simulator.domain, false};
            device.client =
                simulatorTillClient(test.simulator, network, test.http->token, deviceId);
            auto pulls =
                std::make_shared<DataSyncService>(device.client, *device.db, *device.timestamps);
            pulls->setWait(
                [](std::chrono::milliseconds, QObject*) -> QCoro::Task<void> { co_return; });
            device.pulls = pulls;
        }

        // Holds an answer while the server changes, when a test asks it to.
        HoldingNetworkAccessManager network;
        SyncTestContext device;

        SyncEngine& engine() { return device.engine(); }

        // A full sync, as the first sync of a till or "Sync Now" runs it.
        void fullSync() {
            device.clock->advance(31s);
            await(engine().fullSync());
        }

        // One poll of the server's change marker and the sync it starts.
        bool poll() {
            device.clock->advance(31s);
            QSignalSpy polls(&engine(), &SyncEngine::pollFinished);
            engine().startPeriodicSync();
            const bool polled = waitUntil([&] { return !polls.isEmpty(); });
            engine().stopPeriodicSync();
            return polled;
        }

        // Every row of a query, its columns joined by " ".
        QStringList rows(const QString& sql, const SqlArgs& args = {}) {
            return await(device.db->run([sql, args](Session& s) {
                QStringList lines;
                for (const ResultRow& row : s.customSelect(sql, args)) {
                    QStringList cells;
                    for (const SqlValue& cell : row.values())
                        cells.append(isNull(cell) ? QStringLiteral("null") : sqlToText(cell));
                    lines.append(cells.join(' '));
                }
                return lines;
            }));
        }
    };

    // Makes a product on the server, as another till or the web shop would;
    // answers its id.
    QString makeProduct(const QString& name) {
        const SimReply made = http->send(
            "POST", "/product/store",
            {{"name", name}, {"name_ar", name}, {"selling_price", 4.5}, {"quantity", 12}});
        return made.status == 201 ? idText(made.json().value("id")) : QString();
    }

    QString makeCustomer(const QString& name, const QString& phone) {
        const SimReply made = http->send("POST", "/contacts",
                                         {{"name_ar", name},
                                          {"name_en", name},
                                          {"phone", phone},
                                          {"is_customer", true},
                                          {"is_supplier", false},
                                          {"is_employee", false}});
        return made.status == 201 ? idText(made.json().value("id")) : QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        QVERIFY(http->signIn("admin@demo.test", password));
    }

    // Till A makes goods in two sizes and sends them; till B's next poll
    // pulls them by a targeted sync (the server lists the changed kinds by
    // name, the variants before their products) and holds the goods with
    // both sizes and their stock, each once.
    void goodsAndTheirSizesMadeOnOneTillReachTheOther() {
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000c0a01"));
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000c0b02"));
        a.device.connectivitySource->goOffline();
        b.fullSync();

        ProductRepository products{*a.device.db, *a.device.queue};
        ProductVariantRepository variants{*a.device.db, *a.device.queue};
        NewProduct shirt;
        shirt.name = QStringLiteral("Linen Shirt");
        shirt.sellingPrice = 45;
        const QString made = await(products.create(shirt));
        await(variants.create(
            made, {.name = QStringLiteral("Small"), .sellingPrice = 45, .quantity = 12}));
        await(variants.create(
            made, {.name = QStringLiteral("Large"), .sellingPrice = 49, .quantity = 20}));
        QCOMPARE(pushUntilSettled(a.device), 0);
        const QString serverId =
            a.rows("SELECT server_id FROM products WHERE id = ?", {made}).value(0);
        QVERIFY(!serverId.isEmpty() && serverId != "null");

        QVERIFY(b.poll());
        QCOMPARE(b.rows("SELECT name, has_variants FROM products WHERE server_id = ?", {serverId}),
                 QStringList{"Linen Shirt 1"});
        QCOMPARE(b.rows("SELECT v.name, v.quantity, v.selling_price FROM product_variants v "
                        "JOIN products p ON p.id = v.product_id WHERE p.server_id = ? "
                        "ORDER BY v.name",
                        {serverId}),
                 (QStringList{"Large 20 49", "Small 12 45"}));
        QCOMPARE(b.rows("SELECT v.server_id FROM product_variants v JOIN products p ON p.id = "
                        "v.product_id WHERE p.server_id = ? ORDER BY v.server_id",
                        {serverId}),
                 a.rows("SELECT server_id FROM product_variants WHERE product_id = ? "
                        "ORDER BY server_id",
                        {made}));
    }

    // While a till's full sync reads the sales, a customer and a product are
    // made on the server and a product the till already pulled is deleted.
    // The deleted product is gone when the sync ends; the next poll brings
    // what was made, though nothing else changed since.
    void whatChangesWhileAFullSyncRunsComesWithTheNextPoll_data() {
        QTest::addColumn<bool>("first");
        QTest::newRow("first sync") << true;
        QTest::newRow("sync now") << false;
    }
    void whatChangesWhileAFullSyncRunsComesWithTheNextPoll() {
        QFETCH(bool, first);
        const QString row = first ? QStringLiteral("first") : QStringLiteral("again");
        Till till(*this, first ? QStringLiteral("7d0c2a44-0000-4000-8000-0000000c0c03")
                               : QStringLiteral("7d0c2a44-0000-4000-8000-0000000c0d04"));
        const QString doomed = makeProduct("Doomed Jar " + row);
        QVERIFY(!doomed.isEmpty());
        if (!first)
            till.fullSync();

        QString customer;
        QString product;
        till.network.holdNext(
            [](const QByteArray& method, const QString& path) {
                return method == "GET" && path.endsWith(QLatin1String("/order/list"));
            },
            [&]() -> QCoro::Task<void> {
                customer =
                    makeCustomer("Mid Sync " + row, first ? "+966500000771" : "+966500000772");
                product = makeProduct("Mid Sync Tea " + row);
                http->send("DELETE", "/product/delete", {{"id", doomed.toLongLong()}});
                co_return;
            });
        till.fullSync();
        QVERIFY(till.network.heldWorkDone());
        QVERIFY(!customer.isEmpty() && !product.isEmpty());
        const QString held = "SELECT COUNT(*) FROM %1 WHERE server_id = ?";
        QCOMPARE(till.rows(held.arg("products"), {doomed}), QStringList{"0"});
        QCOMPARE(till.rows(held.arg("contacts"), {customer}), QStringList{"0"});

        QVERIFY(till.poll());
        QCOMPARE(till.rows(held.arg("contacts"), {customer}), QStringList{"1"});
        QCOMPARE(till.rows(held.arg("products"), {product}), QStringList{"1"});
        QCOMPARE(till.rows(held.arg("products"), {doomed}), QStringList{"0"});
    }
};

LUMORA_TEST_MAIN(TestTenantSimChangePolls)
#include "tst_tenant_sim_change_polls.moc"
