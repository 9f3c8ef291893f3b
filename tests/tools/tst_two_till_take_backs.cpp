// Two tills, each with its own database file, take back goods of one sale
// against the tenant simulator over real HTTPS: A sells 3 of a product and pushes,
// both pull, then A takes back 2 and B takes back 2, as returns (created and
// approved) or refunds in every mix. Online, B reads the sale's take-backs
// from the server before it saves and is refused with what is left, and
// takes back that. Offline, both are kept; the server takes A's and refuses
// B's on its push, and B's document keeps the reason, as its sync log does,
// after any number of passes. The server's stock moves only for what it took.

#include "core/api/tenant_http_client.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_error_classifier.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/ui/orders_feature.h"
#include "features/pos/data/order_service.h"
#include "features/returns/data/return_repository.h"
#include "features/returns/ui/returns_feature.h"
#include "features/settings/providers/sync_log_format.h"
#include "simulator_process.h"
#include "simulator_till_client.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/catalogue_records.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QJsonArray>

namespace {

const QString password = QStringLiteral("pw-take-backs");

QCoro::Task<bool> notRead() {
    co_return false;
}

} // namespace

class TestTwoTillTakeBacks : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    std::unique_ptr<SimulatorClient> http;
    QNetworkAccessManager network;
    qint64 teaServer = 0;
    // The product as the server and both tills name it.
    QString teaName;
    QString refusal;

    std::shared_ptr<TenantHttpClient> tenantClient(const QString& deviceId) {
        return simulatorTillClient(simulator, network, http->token, deviceId);
    }

    // One till: its own file, queue, push engine and pulls. Online, its
    // writers send directly and read a sale's take-backs from the server
    // before taking goods of it back; offline, everything waits in its queue.
    struct Till {
        Till(TestTwoTillTakeBacks& test, const QString& deviceId)
            : client(test.tenantClient(deviceId)) {
            device.auth = AuthState{test.http->token, test.simulator.domain, false};
            device.client = client;
            device.connectivitySource->goOffline();
            tea =
                catalogue_records::product(*device.db, {.name = test.teaName,
                                                        .serverId = QString::number(test.teaServer),
                                                        .quantity = 1000});
            teaName = test.teaName;
        }

        SyncTestContext device;
        std::shared_ptr<TenantHttpClient> client;
        QTemporaryDir folder;
        Preferences preferences{folder.filePath(QStringLiteral("pulls.ini"))};
        DataSyncService pulls{client, *device.db, SyncTimestamps(preferences)};
        bool online = false;
        Clock clock;
        TakeBackReader reader = [this](QString sale, std::optional<QDateTime> madeAt) {
            return online ? pulls.pullTakeBacksOf(std::move(sale), std::move(madeAt)) : notRead();
        };
        VoucherRepository vouchers{*device.db, [] { return std::shared_ptr<HttpClient>(); },
                                   [] { return false; }};
        OrderService sales{*device.db, vouchers, [] { return std::shared_ptr<HttpClient>(); },
                           [] { return false; }};
        ReturnRepository returns{
            *device.db, [this] { return online ? std::shared_ptr<HttpClient>(client) : nullptr; },
            [this] { return online; }, clock, reader};
        RefundRepository refunds{*device.db, reader};
        OrderRepository orders{*device.db, clock};
        QString tea;
        QString teaName;

        QString sellThree() {
            const CartItem teas{.productId = tea,
                                .name = teaName,
                                .price = 2,
                                .quantity = 3,
                                .maxStock = 1000,
                                .basePrice = 2};
            return await(sales.placeOrder(CartState{{teas}}, OrderChoices{}, 6));
        }

        // `quantity` teas of `sale` back as `kind`: a return created and
        // approved (left a draft unless `approve`), or a refund, which online
        // is pushed at once (as the engine pushes a queued change a few
        // seconds later). Its local id.
        QString takeBack(const QString& kind, const QString& sale, int quantity,
                         bool approve = true) {
            if (kind == QLatin1String("refund")) {
                const QString id = await(refunds.processRefund(sale,
                                                               {RefundItem{.productId = tea,
                                                                           .productName = teaName,
                                                                           .quantity = quantity,
                                                                           .unitPrice = 2}},
                                                               RefundReason::other, std::nullopt));
                if (online)
                    push();
                return id;
            }
            const QString id =
                await(returns.createSalesReturn(std::nullopt,
                                                {ReturnItemInput{.productId = tea,
                                                                 .productName = teaName,
                                                                 .quantity = double(quantity),
                                                                 .unitPrice = 2,
                                                                 .orderId = sale}},
                                                std::nullopt, std::nullopt, QStringLiteral("cash"),
                                                QDateTime::currentDateTime(), sale));
            if (approve)
                await(returns.approveSalesReturn(id));
            return id;
        }

        // Why the server does not hold the document, as its page reads it.
        std::optional<QString> failureOf(const QString& kind, const QString& id) {
            if (kind == QLatin1String("refund"))
                return await(orders.getOrderWithItems(id))->failure;
            return await(returns.getSalesReturnWithItems(id))->failure;
        }

        // The changes in the queue: entity id, status, tries and error, in
        // the order they were queued.
        QList<SyncQueueData> queued() {
            return await(device.db->run([](Session& s) {
                return s.select(SyncQueueData::table(), {.orderBy = QStringLiteral("id")});
            }));
        }

        qint64 scalar(const QString& sql) {
            return sqlToInteger(await(device.db->run([sql](Session& s) { return s.scalar(sql); })));
        }

        // Pushes until no change is left to send; answers how many sent
        // changes failed (not the notice of the receipt voucher a sale could
        // not make, the till holding no accounts).
        qint64 push() { return pushUntilSettled(device); }

        void pullOrders() { awaitTask(pulls.syncOrders()); }

        QString saleOf(const QString& serverId) {
            return sqlToText(await(device.db->run([serverId](Session& s) {
                return s.scalar("SELECT id FROM orders WHERE server_id = ?", {serverId});
            })));
        }
    };

    // The server's stock of a product; -1 when it holds none.
    double serverStock(qint64 id) {
        for (const auto& row :
             http->get("/product/list", {{"limit", "1000"}}).json().value("products").toArray())
            if (row.toObject().value("id").toInteger() == id)
                return row.toObject().value("quantity").toDouble();
        return -1;
    }
    double serverStock() { return serverStock(teaServer); }

    // A product of 50 made on the server: its server id, 0 when refused.
    qint64 newServerProduct(const QString& name) {
        const SimReply created = http->send(
            "POST", "/product/store", {{"name", name}, {"selling_price", 2}, {"quantity", 50}});
        return created.status == 201 ? created.json().value("id").toInteger() : 0;
    }

    // What the server took back of the sale: its returns not reversed and
    // its refunds.
    double takenOnServer(const QString& sale) {
        double taken = 0;
        for (const auto& row : http->get("/sales-return/list", {{"order_id", sale}})
                                   .json()
                                   .value("sales_returns")
                                   .toArray())
            if (row.toObject().value("status").toString() != "reversed")
                for (const auto& line : row.toObject().value("items").toArray())
                    taken += line.toObject().value("quantity").toDouble();
        for (const auto& row : http->get("/order/list", {{"original_order_id", sale}})
                                   .json()
                                   .value("orders")
                                   .toArray())
            for (const auto& line : row.toObject().value("order_details").toArray())
                taken += qAbs(line.toObject().value("quantity").toDouble());
        return taken;
    }

    // A sells 3 of a product and pushes, and both pull: the sale's server id.
    QString soldAndPulled(Till& a, Till& b) {
        const QString sale = a.sellThree();
        if (a.push() != 0)
            return {};
        a.pullOrders();
        b.pullOrders();
        return sqlToText(await(a.device.db->run([sale](Session& s) {
            return s.scalar("SELECT server_id FROM orders WHERE id = ?", {sale});
        })));
    }

    // The take-backs of a sale the server then refuses.
    static void takeBacksOfARefusedSale() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("approved");
        QTest::newRow("refund") << "refund" << false;
        QTest::newRow("draft return") << "return" << false;
        QTest::newRow("approved return") << "return" << true;
    }

    static void mixes() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        for (const QString first : {"return", "refund"})
            for (const QString second : {"return", "refund"})
                QTest::newRow(qPrintable(first + " then " + second)) << first << second;
    }

private slots:
    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        QVERIFY(http->signIn("admin@demo.test", password));
        QLocale::setDefault(QLocale(QLocale::English));
        for (const auto& product :
             http->get("/product/list", {{"limit", "500"}}).json().value("products").toArray())
            if (!product.toObject().value("has_variants").toBool() &&
                product.toObject().value("item_type").toString() != "service") {
                teaServer = product.toObject().value("id").toInteger();
                teaName = product.toObject().value("name").toObject().value("en").toString();
            }
        QVERIFY(teaServer > 0);
        refusal = "Cannot return more than was sold: 1 of " + teaName + " left to return";
        QCOMPARE(
            http->send("POST", "/product/update", {{"id", teaServer}, {"quantity", 100000}}).status,
            200);
    }

    void onlineTheSecondIsRefusedWithWhatIsLeft_data() { mixes(); }
    void onlineTheSecondIsRefusedWithWhatIsLeft() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000ca001"));
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000cb002"));
        const QString sale = soldAndPulled(a, b);
        QVERIFY(!sale.isEmpty());
        const double sold = serverStock();
        a.online = b.online = true;

        a.takeBack(first, a.saleOf(sale), 2);
        const qint64 rowsBefore = b.scalar("SELECT (SELECT COUNT(*) FROM sales_returns) + "
                                           "(SELECT COUNT(*) FROM orders)");
        try {
            b.takeBack(second, b.saleOf(sale), 2);
            QFAIL("B took back 2 of the 1 left");
        } catch (const RefusedError& error) {
            QCOMPARE(error.message(), refusal);
        }
        // Nothing of B's was written or queued; A's take-back was read in.
        QCOMPARE(b.scalar("SELECT COUNT(*) FROM sync_queue"), 0);
        QCOMPARE(b.scalar("SELECT (SELECT COUNT(*) FROM sales_returns) + "
                          "(SELECT COUNT(*) FROM orders)"),
                 rowsBefore + 1);

        // What is left, B may take.
        b.takeBack(second, b.saleOf(sale), 1);
        QCOMPARE(b.push(), 0);
        QCOMPARE(takenOnServer(sale), 3.0);
        QCOMPARE(serverStock(), sold + 3);
    }

    void offlineBothAreKeptAndTheServerRefusesTheSecond_data() { mixes(); }
    void offlineBothAreKeptAndTheServerRefusesTheSecond() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000da001"));
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000db002"));
        const QString sale = soldAndPulled(a, b);
        QVERIFY(!sale.isEmpty());
        const double sold = serverStock();

        const QString taken = a.takeBack(first, a.saleOf(sale), 2);
        const QString kept = b.takeBack(second, b.saleOf(sale), 2);
        QCOMPARE(a.push(), 0);
        QVERIFY(b.push() > 0);
        QCOMPARE(takenOnServer(sale), 2.0);
        QCOMPARE(serverStock(), sold + 2);

        // B's document stays, with the server's reason, as its sync log has it,
        // through the passes after (which archive what is exhausted).
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(b.failureOf(second, kept), std::optional<QString>(refusal));
            const QList<SyncQueueData> failed = await(b.device.queue->getFailed());
            QVERIFY(!failed.isEmpty());
            for (const SyncQueueData& row : failed) {
                QCOMPARE(row.entityId, kept);
                QCOMPARE(friendlySyncError(row.errorMessage.value_or(QString()), false),
                         "Validation error: " + refusal);
            }
            awaitTask(b.device.engine().pushPending());
        }
        QCOMPARE(b.scalar("SELECT COUNT(*) FROM sync_queue WHERE status <> 'failed'"), 0);
        QCOMPARE(a.failureOf(first, taken), std::nullopt);
    }

    // A refund the server refused (the other till took the goods back
    // first) is marked in the list and on its page with the server's reason,
    // takes nothing back of its sale any more, so that a return of what is
    // truly left goes through, and can be deleted, its units leaving the
    // stock again.
    void aRefusedRefundNoLongerCountsAndCanBeDeleted() {
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000fa001"));
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000fb002"));
        const QString sale = soldAndPulled(a, b);
        QVERIFY(!sale.isEmpty());
        b.online = true;
        b.takeBack("return", b.saleOf(sale), 2);
        QCOMPARE(b.push(), 0);

        const QString refund = a.takeBack("refund", a.saleOf(sale), 2);
        QCOMPARE(a.push(), 1);
        const auto page = await(a.orders.getOrderWithItems(refund));
        QVERIFY(page->refused);
        QCOMPARE(page->failure, std::optional<QString>(refusal));
        const QList<OrderListRow> rows = await(a.device.db->run(
            [](Session& s) { return OrderRepository::selectRows(s, {}, {}, std::nullopt); }));
        for (const OrderListRow& row : rows)
            QCOMPARE(row.refused, row.order.id == refund);
        QCOMPARE(await(a.refunds.getRefundedQuantity(a.saleOf(sale), a.tea)), 0.0);

        // Online, A reads B's return and takes back the one left.
        a.online = true;
        const QString returned = a.takeBack("return", a.saleOf(sale), 1);
        QCOMPARE(a.push(), 1);
        QVERIFY(!a.scalar("SELECT COUNT(*) FROM sales_returns WHERE id = '" + returned +
                          "' AND COALESCE(server_id, '') = ''"));
        QCOMPARE(takenOnServer(sale), 3.0);

        const qint64 stock = a.scalar("SELECT quantity FROM products WHERE id = '" + a.tea + "'");
        await(a.orders.deleteRefused(refund));
        QCOMPARE(a.scalar("SELECT quantity FROM products WHERE id = '" + a.tea + "'"), stock - 2);
        QCOMPARE(a.scalar("SELECT COUNT(*) FROM orders WHERE id = '" + refund + "'"), 0);
        QCOMPARE(a.scalar("SELECT COUNT(*) FROM sync_queue WHERE entity_id = '" + refund + "'"), 0);
        QCOMPARE(a.push(), 0);
    }

    // A sale the server refuses for good (its product was deleted there
    // while the till was offline) takes back nothing: a refund or a return
    // of it (and the return's approval) fails in the same push with a reason
    // naming the sale, instead of waiting a day for a server id that never
    // comes, and the sale's refusal stays in the failed list while a change
    // names it. The other till never sees any of it.
    void aTakeBackOfARefusedSaleFailsAtOnce_data() { takeBacksOfARefusedSale(); }
    void aTakeBackOfARefusedSaleFailsAtOnce() {
        QFETCH(QString, kind);
        QFETCH(bool, approved);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const qint64 withdrawn = newServerProduct("Withdrawn " + tag);
        QVERIFY(withdrawn > 0);
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000ea001"));
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000eb002"));
        a.teaName = "Withdrawn " + tag;
        a.tea = catalogue_records::product(
            *a.device.db,
            {.name = a.teaName, .serverId = QString::number(withdrawn), .quantity = 50});

        const QString sale = a.sellThree();
        const QString taken = a.takeBack(kind, sale, 1, approved);
        QCOMPARE(http->send("DELETE", "/product/delete", {{"id", withdrawn}}).status, 200);
        awaitTask(a.device.engine().pushPending());

        const QString saleRefusal = "The selected cart.0.id is invalid.";
        const QString named =
            "The order " + sale + " this change names was refused: " + saleRefusal;
        QList<SyncQueueData> rows = a.queued();
        QStringList seen;
        for (const SyncQueueData& row : rows)
            seen << row.entityId + " " + row.status + " " + QString::number(row.retryCount) + " " +
                        SyncErrorClassifier::reasonOf(row.errorMessage.value_or(QString()));
        QStringList expected{sale + " failed 10 " + saleRefusal};
        expected << taken + " failed 10 " + named;
        if (approved)
            expected << taken + " failed 10 " + named;
        // The receipt voucher the sale could not make (the till holds no
        // accounts) is listed beside, never sent.
        seen.removeIf([](const QString& line) { return line.contains("Receipt voucher"); });
        QCOMPARE(seen, expected);
        QCOMPARE(a.failureOf(kind, taken), std::optional<QString>(named));

        // The next push archives nothing: the sale's refusal stays listed.
        awaitTask(a.device.engine().pushPending());
        QCOMPARE(a.scalar("SELECT COUNT(*) FROM sync_queue WHERE entity_id = '" + sale +
                          "' AND status = 'failed' AND endpoint <> ''"),
                 1);
        QCOMPARE(a.scalar("SELECT COUNT(*) FROM sync_archive"), 0);
        // The shop deletes the refused return: its changes go, and the sale's
        // refusal still stays until the shop deals with it.
        if (kind == "return") {
            await(a.returns.deleteRefusedReturn(ReturnKind::sales, taken));
            awaitTask(a.device.engine().pushPending());
            QCOMPARE(a.scalar("SELECT COUNT(*) FROM sync_queue WHERE endpoint <> ''"), 1);
            QCOMPARE(a.scalar("SELECT COUNT(*) FROM sync_archive"), 0);
        }

        b.pullOrders();
        QCOMPARE(
            b.scalar("SELECT COUNT(*) FROM orders WHERE number = '" + sale.left(8).toUpper() + "'"),
            0);
    }

    // A sells offline goods B then deletes with goods that stay, and takes
    // one of the kept back: the server refuses the sale, and the take-back
    // with it. The refusal puts back only what the take-back did not, so A
    // reads the server's figure; the refused take-back holds no figure, so
    // B's sale of the kept goods comes in with A's next pull, whose time
    // moves; deleting the take-back and then the sale moves nothing more.
    void aRefusedSaleGivesBackWhatItsTakeBacksDidNot_data() { takeBacksOfARefusedSale(); }
    void aRefusedSaleGivesBackWhatItsTakeBacksDidNot() {
        QFETCH(QString, kind);
        QFETCH(bool, approved);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString withdrawnName = "Withdrawn stock " + tag;
        const QString keptName = "Kept stock " + tag;
        const qint64 withdrawn = newServerProduct(withdrawnName);
        const qint64 kept = newServerProduct(keptName);
        QVERIFY(withdrawn > 0 && kept > 0);
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000da001"));
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000db002"));
        for (Till* till : {&a, &b}) {
            till->teaName = keptName;
            till->tea = catalogue_records::product(
                *till->device.db,
                {.name = keptName, .serverId = QString::number(kept), .quantity = 50});
        }
        const QString gone = catalogue_records::product(
            *a.device.db,
            {.name = withdrawnName, .serverId = QString::number(withdrawn), .quantity = 50});
        const auto stockOf = [&a] {
            return sqlToReal(await(a.device.db->run([id = a.tea](Session& s) {
                return s.scalar("SELECT quantity FROM products WHERE id = ?", {id});
            })));
        };

        const CartItem gones{.productId = gone,
                             .name = withdrawnName,
                             .price = 2,
                             .quantity = 1,
                             .maxStock = 50,
                             .basePrice = 2};
        const CartItem keeps{.productId = a.tea,
                             .name = keptName,
                             .price = 2,
                             .quantity = 3,
                             .maxStock = 50,
                             .basePrice = 2};
        const QString sale = await(a.sales.placeOrder(CartState{{gones, keeps}}, {}, 8));
        const QString taken = a.takeBack(kind, sale, 1, approved);
        QCOMPARE(stockOf(), approved || kind == "refund" ? 48.0 : 47.0);
        QCOMPARE(http->send("DELETE", "/product/delete", {{"id", withdrawn}}).status, 200);
        awaitTask(a.device.engine().pushPending());
        QCOMPARE(a.scalar("SELECT COUNT(*) FROM sync_queue WHERE entity_id = '" + taken +
                          "' AND status = 'failed' AND retry_count >= 10"),
                 approved ? 2 : 1);
        QCOMPARE(stockOf(), 50.0);
        QCOMPARE(serverStock(kept), 50.0);

        b.sellThree();
        QCOMPARE(b.push(), 0);
        QCOMPARE(serverStock(kept), 47.0);
        awaitTask(a.pulls.syncProducts());
        QCOMPARE(stockOf(), 47.0);
        QVERIFY(SyncTimestamps(a.preferences).get(QStringLiteral("products")).has_value());

        if (kind == "refund")
            await(a.orders.deleteRefused(taken));
        else
            await(a.returns.deleteRefusedReturn(ReturnKind::sales, taken));
        QCOMPARE(stockOf(), 47.0);
        await(a.orders.deleteRefused(sale));
        QCOMPARE(stockOf(), 47.0);
        QCOMPARE(a.scalar("SELECT COUNT(*) FROM orders"), 0);
    }

    // The application as it runs: signed in to the server and online, its
    // refunds and returns read the sale's take-backs through its inbound
    // sync before they save; offline, its bound counts what it holds.
    void theApplicationReadsTheServerBeforeItTakesBack() {
        const SimReply sold = http->send(
            "POST", "/pos/place/order",
            {{"paid_amount", 6},
             {"cart", QJsonArray{QJsonObject{
                          {"id", QString::number(teaServer)}, {"quantity", 3}, {"price", 2}}}}});
        QCOMPARE(sold.status, 201);
        const qint64 sale = sold.json().value("id").toInteger();
        const SimReply returned =
            http->send("POST", "/sales-returns",
                       {{"order_id", QString::number(sale)},
                        {"return_date", "2026-03-10"},
                        {"items", QJsonArray{QJsonObject{{"product_id", QString::number(teaServer)},
                                                         {"quantity", 2},
                                                         {"unit_price", 2}}}}});
        QCOMPARE(returned.status, 201);

        ScriptedConnectivitySource* connectivity = nullptr;
        AppFixture app("en", {}, std::nullopt, [&](AppContextOptions& options) {
            options.serviceDomain = simulator.domain;
            options.caCertificateFiles = {simulator.data.filePath("cert.pem")};
            auto source = std::make_unique<ScriptedConnectivitySource>();
            connectivity = source.get();
            options.connectivitySource = std::move(source);
        });
        awaitTask(app.ctx().auth().setAuth(simulator.domain, http->token));
        app.addFeatures();
        AppDatabase& db = app.ctx().database();
        const QString tea = catalogue_records::product(
            db, {.name = teaName, .serverId = QString::number(teaServer), .quantity = 10});
        const QString here = catalogue_records::newId();
        await(db.transaction([&](Session& s) {
            auto row = OrdersCompanion::insert(here, 6);
            row.serverId = QString::number(sale);
            row.orderStatus = QStringLiteral("completed");
            row.synced = true;
            row.createdAt = QDateTime::currentDateTime();
            s.insert(Order::table(), row);
            s.insert(OrderItem::table(), OrderItemsCompanion::insert(catalogue_records::newId(),
                                                                     here, tea, teaName, 3, 2));
        }));
        const RefundItem two{
            .productId = tea, .productName = teaName, .quantity = 2, .unitPrice = 2};
        RefundRepository& refunds = app.feature<OrdersFeature>().refunds();
        ReturnRepository& returns = app.feature<ReturnsFeature>().repository();
        try {
            await(refunds.processRefund(here, {two}, RefundReason::other, std::nullopt));
            QFAIL("a refund took back 2 of the 1 left");
        } catch (const RefusedError& error) {
            QCOMPARE(error.message(), refusal);
        }
        try {
            await(returns.createSalesReturn(
                std::nullopt,
                {ReturnItemInput{
                    .productId = tea, .productName = teaName, .quantity = 2, .unitPrice = 2}},
                std::nullopt, std::nullopt, QStringLiteral("cash"), QDateTime::currentDateTime(),
                here));
            QFAIL("a return took back 2 of the 1 left");
        } catch (const RefusedError& error) {
            QCOMPARE(error.message(), refusal);
        }

        // Offline, on a till that has not read the server's return since.
        connectivity->goOffline();
        QTRY_VERIFY(!app.ctx().connectivity().isOnline());
        await(db.run([](Session& s) {
            s.customUpdate("DELETE FROM sales_return_items", {}, {"sales_return_items"});
            s.customUpdate("DELETE FROM sales_returns", {}, {"sales_returns"});
        }));
        await(refunds.processRefund(here, {two}, RefundReason::other, std::nullopt));
    }
};

LUMORA_TEST_MAIN(TestTwoTillTakeBacks)
#include "tst_two_till_take_backs.moc"
