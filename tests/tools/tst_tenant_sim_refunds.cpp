// Refunds against the tenant simulator over real HTTPS: the application's
// refund waits in its queue for the sale's own create, then reaches the
// server, which puts the units back and refunds the sale once all of it has
// come back; the next order pulls keep the refund linked to its sale. A
// refund and a return made on one device reach another through the pulls,
// linked to their sale, and bound what that device may still take back.

#include "core/api/tenant_http_client.h"
#include "core/data/repository_support.h"
#include "core/db/app_database.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/data/sale_take_back.h"
#include "features/returns/data/return_repository.h"
#include "simulator_process.h"
#include "support/await.h"
#include "support/catalogue_records.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QJsonArray>

namespace {

// Drives one simulator process, shared by the whole class, and checks outcomes from two sides: the
// server's JSON lists read through `http`, and rows of local databases read with SQL. The setup
// has to succeed first, because the helpers take the token, domain and certificates from the
// started simulator and its signed-in client. The device tests make their changes through the
// repositories, push the queue until no change is left uncompleted, then pull with fresh
// timestamps. Server data carries over from one test to the next, so the tests set the stock they
// rely on and look up orders by the ids they were given.
const QString password = QStringLiteral("pw-123456");

} // namespace

class TestTenantSimRefunds : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    // Empty until the setup has started the simulator. Declared after `simulator`, so it is
    // destroyed before the process it talks to.
    std::unique_ptr<SimulatorClient> http;
    // The clients made by tenantClient() keep a bare pointer to this manager, so it has to outlive
    // them; as a member it outlasts the devices and services local to a test.
    QNetworkAccessManager network;

    // Builds a new client on each call with the token `http` holds at that moment, so it may be
    // called only after sign-in. The device id is the same for every client: the two devices of
    // the take-back test differ by their databases, not by this id.
    std::shared_ptr<TenantHttpClient> tenantClient() {
        ApiEnvironment api;
        api.network = &network;
        api.serviceDomain = simulator.domain;
        api.deviceId = QStringLiteral("7d0c2a44-0000-4000-8000-0000000000ab");
        api.trustedCaCertificates = simulator.certificates();
        return std::make_shared<TenantHttpClient>(
            api, AuthState{http->token, simulator.domain, false}, nullptr);
    }

    // Searches a single reply of up to 1000 orders. An unknown id gives an empty object, whose
    // fields read as 0 or empty text, so a missing order shows up as a failed comparison in the
    // caller. Refunds are found here too, since the server lists them as orders.
    QJsonObject serverOrder(qint64 id) {
        for (const auto& order :
             http->get("/order/list", {{"limit", "1000"}}).json().value("orders").toArray())
            if (order.toObject().value("id").toInteger() == id)
                return order.toObject();
        return {};
    }
    // A plain product that holds stock on the server, with `quantity` of it.
    qint64 stockedProduct(double quantity) {
        // The loop does not stop at a match, so the last fitting product of the list wins. It
        // stays 0 when none fits, which the callers check before they go on.
        qint64 found = 0;
        for (const auto& product :
             http->get("/product/list", {{"limit", "500"}}).json().value("products").toArray())
            if (!product.toObject().value("has_variants").toBool() &&
                product.toObject().value("item_type").toString() != "service")
                found = product.toObject().value("id").toInteger();
        // The stock is set before the test sells anything, so the sale starts from a known
        // quantity. With nothing found no update is sent, and 0 never goes out as a product id.
        if (found > 0)
            http->send("POST", "/product/update", {{"id", found}, {"quantity", quantity}});
        return found;
    }
    // Pulls the orders and the sales returns from the start.
    void pullSales(AppDatabase& db) {
        // A new, empty preferences file means no earlier pull time is known, which is what makes
        // the pull start from the beginning. The folder is declared first so that it is removed
        // only after the service and the preferences are gone.
        QTemporaryDir folder;
        Preferences preferences(folder.filePath(QStringLiteral("pulls.ini")));
        DataSyncService service(tenantClient(), db, SyncTimestamps(preferences));
        // Orders come before returns, so the sale that a return names is already stored when the
        // return arrives.
        awaitTask(service.syncOrders());
        awaitTask(service.syncSalesReturns());
    }
    // Gives -1 for an id that is not listed, which cannot be mistaken for a stock of 0. `key` must
    // be the array name that belongs to `path`, such as "products" for "/product/list"; with a
    // wrong key the array is empty and the result is again -1.
    double serverStock(const QString& path, const QString& key, qint64 id) {
        for (const auto& row : http->get(path, {{"limit", "1000"}}).json().value(key).toArray())
            if (row.toObject().value("id").toInteger() == id)
                return row.toObject().value("quantity").toDouble();
        return -1;
    }

private slots:
    // Qt Test runs this once before the tests and skips them all if it fails. The client is built
    // only after the start has succeeded, because it is made from the running simulator.
    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        QVERIFY(http->signIn("admin@demo.test", password));
    }

    // The server keeps a sale's and a refund's totals to the cent, as the
    // application does: each line rounded, the totals their sums, and a
    // refund's total minus what was paid back, tax included.
    void saleAndRefundTotalsAreKeptToTheCent() {
        // Any product will do, because the totals follow from the prices sent in the cart and not
        // from the product's own price.
        const QJsonObject product =
            http->get("/product/list", {{"limit", "1"}}).json().value("products")[0].toObject();
        const QString productId = QString::number(product.value("id").toInteger());
        // The tax here is for the whole line, not for a unit: a line is 3 × 0.10 + 0.01 = 0.31, so
        // three lines make 0.93 with 0.03 of tax. Taken per unit, the tax would bring the sale to
        // 0.99.
        QJsonArray cart;
        for (int i = 0; i < 3; ++i)
            cart.append(QJsonObject{{"id", productId},
                                    {"quantity", 3},
                                    {"price", 0.1},
                                    {"purchase_price", 0.05},
                                    {"tax", 0.01},
                                    {"discount", 0}});
        const SimReply sale = http->send(
            "POST", "/pos/place/order",
            {{"paid_amount", 0.93}, {"payment_method", "cash"}, {"source", "pos"}, {"cart", cart}});
        QCOMPARE(sale.status, 201);
        const qint64 saleId = sale.json().value("id").toInteger();
        QCOMPARE(serverOrder(saleId).value("order_total").toDouble(), 0.93);
        QCOMPARE(serverOrder(saleId).value("order_tax").toDouble(), 0.03);

        // A refund's tax is per unit, unlike the sale's. One line of three goes back: 3 × 0.10
        // plus 3 × (0.01 / 3) is 0.31. Rounding the unit tax to the cent before multiplying would
        // turn it into 0 and lose the cent.
        const SimReply refund =
            http->send("POST", "/order/refund",
                       {{"original_order_id", saleId},
                        {"refund_order_id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                        {"reason", "other"},
                        {"note", QJsonValue()},
                        {"items", QJsonArray{QJsonObject{{"product_id", productId},
                                                         {"product_name", "Tea"},
                                                         {"quantity", 3},
                                                         {"price", 0.1},
                                                         {"tax", 0.01 / 3}}}}});
        QCOMPARE(refund.status, 201);
        // The refund is an order of its own with its own id, and both its total and its tax are
        // negative.
        const QJsonObject back = serverOrder(refund.json().value("id").toInteger());
        QCOMPARE(back.value("order_total").toDouble(), -0.31);
        QCOMPARE(back.value("order_tax").toDouble(), -0.01);
    }

    // The order of the steps is the test: the refund is queued while the sale is not, a push must
    // leave it waiting, then the sale is queued and both go through. A second refund empties the
    // sale, and two pulls must leave the links as they were.
    void refundWaitsForItsSaleThenStaysLinked() {
        // A plain product with 100 in stock and a variant with 10, on both sides.
        const QJsonArray variants = http->get("/product-variant/list", {{"limit", "1000"}})
                                        .json()
                                        .value("variants")
                                        .toArray();
        const QJsonObject variant = variants.first().toObject();
        const qint64 shirtServer = variant.value("product_id").toInteger();
        const qint64 redServer = variant.value("id").toInteger();
        qint64 teaServer = 0;
        // The shirt's product is left out so that the tea is a different record and the two stock
        // figures cannot mix.
        for (const auto& product :
             http->get("/product/list", {{"limit", "500"}}).json().value("products").toArray())
            // Services hold no stock on the server either.
            if (!product.toObject().value("has_variants").toBool() &&
                product.toObject().value("item_type").toString() != "service" &&
                product.toObject().value("id").toInteger() != shirtServer)
                teaServer = product.toObject().value("id").toInteger();
        QVERIFY(teaServer > 0);
        // Fixed starting stocks make the later figures exact: the tea goes 100, 97 after the sale,
        // 99 and then 100 after the refunds; the variant goes 10, 8 and 10.
        QCOMPARE(
            http->send("POST", "/product/update", {{"id", teaServer}, {"quantity", 100}}).status,
            200);
        QCOMPARE(
            http->send("POST", "/product-variant/update", {{"id", redServer}, {"quantity", 10}})
                .status,
            200);

        SyncTestContext device;
        device.auth = AuthState{http->token, simulator.domain, false};
        device.client = tenantClient();
        AppDatabase& db = *device.db;
        // The local stock is already less the sale (100 - 3 = 97, and 8 for the shirt), while the
        // server still holds the full quantities until the sale is pushed.
        const QString tea = catalogue_records::product(
            db, {.name = "Tea", .serverId = QString::number(teaServer), .quantity = 97});
        const QString shirt = catalogue_records::product(
            db, {.name = "Shirt", .serverId = QString::number(shirtServer), .quantity = 8});
        const QString red = catalogue_records::variant(db, shirt, "Red");
        // The variant needs the server's id, the same one the queued cart sends as `variant_id`,
        // so that both sides speak of one variant.
        await(db.run([red, redServer](Session& s) {
            s.customUpdate("UPDATE product_variants SET server_id = ?, quantity = 8 WHERE id = ?",
                           {QString::number(redServer), red}, {"product_variants"});
        }));

        // The sale as the point of sale leaves it while its request is out:
        // stored, its change not yet handed to the push.
        const QString sale = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The row has no server id and is marked unsynced, which is the state the refund has to
        // wait on. The sale and its lines go in together in one transaction, and the total of 60
        // is 3 × 12 + 2 × 12.
        await(db.transaction([&](Session& s) {
            auto row = OrdersCompanion::insert(sale, 60);
            row.orderStatus = QStringLiteral("completed");
            row.paymentMethod = QStringLiteral("cash");
            row.source = QStringLiteral("pos");
            row.synced = false;
            row.createdAt = QDateTime::currentDateTime();
            s.insert(Order::table(), row);
            auto teaLine = OrderItemsCompanion::insert("line-tea", sale, tea, "Tea", 3, 12);
            s.insert(OrderItem::table(), teaLine);
            auto redLine = OrderItemsCompanion::insert("line-red", sale, shirt, "Shirt Red", 2, 12);
            redLine.variantId = red;
            s.insert(OrderItem::table(), redLine);
        }));
        // Kept as a function so that the test chooses when the sale enters the queue: after the
        // refund, not before. The cart carries server ids as text, whereas the local lines above
        // use local ids.
        const auto queueSale = [&](Session& s) {
            const auto line = [](qint64 product, double quantity) {
                return JsonObject{{"id", QString::number(product)},
                                  {"quantity", quantity},
                                  {"price", 12},
                                  {"purchase_price", 7},
                                  {"tax", 0},
                                  {"discount", 0}};
            };
            JsonObject ofVariant = line(shirtServer, 2);
            ofVariant.insert("variant_id", QString::number(redServer));
            const JsonObject body{{"paid_amount", 60},
                                  {"payment_method", "cash"},
                                  {"source", "pos"},
                                  {"cart", JsonArray{line(teaServer, 3), ofVariant}}};
            // The change is filed under the sale's local id. Once the server accepts it, that
            // local row has its `server_id`, which the test reads back below.
            queueChange(s, "order", sale,
                        {.operation = "create",
                         .endpoint = "/pos/place/order",
                         .method = "POST",
                         .priority = 0},
                        body);
        };

        RefundRepository refunds(db);
        RefundItem twoTeas{.productId = tea,
                           .productName = "Tea",
                           .quantity = 2,
                           .unitPrice = 12,
                           .taxPerUnit = 0};
        // The refund is stored and queued at once. The id returned is its local one, found both in
        // `orders` and as the queue's `entity_id`, so the lookups below work with it.
        const QString first =
            await(refunds.processRefund(sale, {twoTeas}, RefundReason::defective, std::nullopt));
        const auto statusOf = [&](const QString& entity) {
            return sqlToText(await(db.run([entity](Session& s) {
                return s.scalar("SELECT status FROM sync_queue WHERE entity_id = ?", {entity});
            })));
        };
        // A column name cannot be a bound parameter, so it is joined into the statement; the
        // callers pass fixed names. The id is bound.
        const auto orderColumn = [&](const QString& column, const QString& id) {
            return await(db.run([column, id](Session& s) {
                return s.scalar("SELECT " + column + " FROM orders WHERE id = ?", {id});
            }));
        };

        // The sale has no server id yet: the refund waits.
        const qint64 ordersBefore =
            http->get("/order/list", {{"limit", "1"}}).json().value("total").toInteger();
        awaitTask(device.engine().pushPending());
        // The refund must be back at pending, not failed or completed. The check is retried
        // because another pass may still hold the row for a moment.
        QTRY_COMPARE(statusOf(first), SyncQueueDao::statusPending);
        // `total` counts the orders on the server whatever the limit of 1 returns, so an unchanged
        // figure shows that no refund was created early.
        QCOMPARE(http->get("/order/list", {{"limit", "1"}}).json().value("total").toInteger(),
                 ordersBefore);

        // A pass the engine started by itself may hold the rows meanwhile:
        // push until every change is accepted.
        const auto settled = [&] {
            // QTRY calls this repeatedly, so each try pushes again before it counts. A row in any
            // state other than completed keeps it false, and a change the server never accepts
            // ends in a timeout.
            awaitTask(device.engine().pushPending());
            return sqlToInteger(await(db.run([](Session& s) {
                       return s.scalar(
                           "SELECT COUNT(*) FROM sync_queue WHERE status <> 'completed'");
                   }))) == 0;
        };
        // The sale's request got no answer: its change goes to the push.
        await(db.transaction(queueSale));
        // The sale entered the queue after the refund but has to be accepted before it, so more
        // than one pass may be needed.
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kTestWaitMs);
        const qint64 saleServer = sqlToText(orderColumn("server_id", sale)).toLongLong();
        QVERIFY(saleServer > 0);
        QCOMPARE(sqlToInteger(orderColumn("synced", first)), 1);
        // 100 - 3 sold + 2 refunded = 99 teas. No shirt has come back yet, so the variant stays at
        // 10 - 2 = 8, and with one tea and two shirts still out the sale remains completed.
        QCOMPARE(serverStock("/product/list", "products", teaServer), 99.0);
        QCOMPARE(serverStock("/product-variant/list", "variants", redServer), 8.0);
        QCOMPARE(serverOrder(saleServer).value("order_status").toString(), "completed");

        // The rest of the sale comes back: the server refunds the sale too.
        RefundItem lastTea = twoTeas;
        // 3 sold less the 2 already refunded leaves 1. Together with both shirts this takes back
        // all that was left of the sale.
        lastTea.quantity = 1;
        RefundItem shirts{.productId = shirt,
                          .productName = "Shirt Red",
                          .quantity = 2,
                          .unitPrice = 12,
                          .taxPerUnit = 0,
                          .variantId = red};
        const QString second = await(
            refunds.processRefund(sale, {lastTea, shirts}, RefundReason::other, QString("box")));
        // Locally the sale turns refunded as soon as the refund is stored, before anything is
        // pushed; the server follows once the queue is through.
        QCOMPARE(sqlToText(orderColumn("order_status", sale)), "refunded");
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kTestWaitMs);
        QCOMPARE(serverStock("/product/list", "products", teaServer), 100.0);
        QCOMPARE(serverStock("/product-variant/list", "variants", redServer), 10.0);
        QCOMPARE(serverOrder(saleServer).value("order_status").toString(), "refunded");

        // Pulled twice (adopted, then known by server id): each refund keeps
        // its sale, and nothing is stored twice.
        QTemporaryDir folder;
        for (int pull = 0; pull < 2; ++pull) {
            // Each pull from the start, so the refunds are in both.
            Preferences preferences(folder.filePath(QStringLiteral("p%1.ini").arg(pull)));
            DataSyncService service(tenantClient(), db, SyncTimestamps(preferences));
            awaitTask(service.syncOrders());
            for (const QString& id : {first, second}) {
                // The link to the sale is kept in the refund row's `customer_id`, as "refund:" and
                // the sale's local id. A pull that overwrote this column would cut the refund off
                // from its sale.
                QCOMPARE(sqlToText(orderColumn("customer_id", id)), "refund:" + sale);
                const SqlValue serverId = orderColumn("server_id", id);
                QVERIFY(!isNull(serverId));
                // Exactly one row may carry the server id. A second one would mean that the pull
                // had stored a copy instead of recognising the refund made here.
                QCOMPARE(sqlToInteger(await(db.run([serverId](Session& s) {
                             return s.scalar("SELECT COUNT(*) FROM orders WHERE server_id = ?",
                                             {serverId});
                         }))),
                         1);
            }
            QCOMPARE(awaitTask(refunds.getRefundsForOrder(sale)).size(), 2);
        }
    }

    // One device refunds one of a sale's three teas and returns another;
    // a second device pulls the sale, the refund and the return, each linked
    // to the sale, and may take back only the last tea, by return or refund.
    void takeBacksMadeElsewhereCountAgainstTheSale() {
        // The sale is placed straight on the server, so both devices learn of it only by pulling.
        // Of its 3 teas, 1 is refunded and 1 returned on the first device, which leaves 3 - 1 - 1
        // = 1 for the second.
        const qint64 teaServer = stockedProduct(100);
        QVERIFY(teaServer > 0);
        const SimReply sold =
            http->send("POST", "/pos/place/order",
                       {{"paid_amount", 36},
                        {"payment_method", "cash"},
                        {"source", "pos"},
                        {"cart", QJsonArray{QJsonObject{{"id", QString::number(teaServer)},
                                                        {"quantity", 3},
                                                        {"price", 12},
                                                        {"purchase_price", 7},
                                                        {"tax", 0},
                                                        {"discount", 0}}}}});
        QCOMPARE(sold.status, 201);
        const QString saleServer = QString::number(sold.json().value("id").toInteger());
        const Clock clock;
        // The repositories take local ids, so the pulled sale is looked up by the id the server
        // gave it.
        const auto localSale = [](AppDatabase& db, const QString& serverId) {
            return sqlToText(await(db.run([serverId](Session& s) {
                return s.scalar("SELECT id FROM orders WHERE server_id = ?", {serverId});
            })));
        };

        SyncTestContext first;
        first.auth = AuthState{http->token, simulator.domain, false};
        first.client = tenantClient();
        // Stored with the server's id before the pull, so that the sale's pulled line can be
        // matched to this product. 97 is 100 less the 3 sold.
        const QString teaFirst = catalogue_records::product(
            *first.db, {.name = "Tea", .serverId = QString::number(teaServer), .quantity = 97});
        pullSales(*first.db);
        const QString saleFirst = localSale(*first.db, saleServer);
        QVERIFY(!saleFirst.isEmpty());
        RefundRepository refundsFirst(*first.db);
        await(refundsFirst.processRefund(
            saleFirst,
            {{.productId = teaFirst, .productName = "Tea", .quantity = 1, .unitPrice = 12}},
            RefundReason::defective, std::nullopt));
        // The repository is given an empty client, so the return cannot be sent directly; it
        // reaches the server through the queue that settled() pushes.
        ReturnRepository returnsFirst(
            *first.db, [] { return std::shared_ptr<HttpClient>(); }, [] { return false; }, clock);
        // `orderId` ties the return to the sale, which is what makes it count against the quantity
        // left to take back.
        const ReturnItemInput oneTea{.productId = teaFirst,
                                     .productName = "Tea",
                                     .quantity = 1,
                                     .unitPrice = 12,
                                     .orderId = saleFirst};
        await(returnsFirst.createSalesReturn(std::nullopt, {oneTea}, {}, {}, "cash",
                                             QDateTime::currentDateTime()));
        const auto settled = [&] {
            awaitTask(first.engine().pushPending());
            return sqlToInteger(await(first.db->run([](Session& s) {
                       return s.scalar(
                           "SELECT COUNT(*) FROM sync_queue WHERE status <> 'completed'");
                   }))) == 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kTestWaitMs);
        // The server holds the return's sale.
        const QJsonArray serverReturns = http->get("/sales-return/list", {{"limit", "200"}})
                                             .json()
                                             .value("sales_returns")
                                             .toArray();
        // `order_id` must arrive as text to match: a JSON number would read as an empty string
        // here.
        QVERIFY(std::any_of(serverReturns.begin(), serverReturns.end(), [&](const QJsonValue& r) {
            return r.toObject().value("order_id").toString() == saleServer;
        }));
        // The refund keeps the server's id: pulled, it is the same row.
        pullSales(*first.db);
        // One, not two: the pull stored no copy of the refund, and the return is not counted among
        // the refunds.
        QCOMPARE(awaitTask(refundsFirst.getRefundsForOrder(saleFirst)).size(), 1);

        // This device gets no sign-in or client of its own because it never pushes; pullSales()
        // makes the client it needs. What it takes back stays in its own database.
        SyncTestContext second;
        const QString teaSecond = catalogue_records::product(
            *second.db, {.name = "Tea", .serverId = QString::number(teaServer), .quantity = 97});
        pullSales(*second.db);
        const QString saleSecond = localSale(*second.db, saleServer);
        QVERIFY(!saleSecond.isEmpty());
        RefundRepository refundsSecond(*second.db);
        QCOMPARE(awaitTask(refundsSecond.getRefundsForOrder(saleSecond)).size(), 1);
        ReturnRepository returnsSecond(
            *second.db, [] { return std::shared_ptr<HttpClient>(); }, [] { return false; }, clock);
        ReturnItemInput twoTeas{.productId = teaSecond,
                                .productName = "Tea",
                                .quantity = 2,
                                .unitPrice = 12,
                                .orderId = saleSecond};
        // One tea is left, so asking for two must be refused. Both repositories are held to the
        // same text, although they throw different exception types.
        const QString refusal = saleTakeBack::refusalText({.productName = "Tea", .left = 1});
        try {
            await(returnsSecond.createSalesReturn(std::nullopt, {twoTeas}, {}, {}, "cash",
                                                  QDateTime::currentDateTime()));
            // Reached only if nothing was thrown. QFAIL records the failure and returns from the
            // test; it does not throw, so the handler below cannot swallow it.
            QFAIL("a return of two teas was taken");
        } catch (const ReturnValidationException& error) {
            QCOMPARE(error.message(), refusal);
        }
        try {
            await(refundsSecond.processRefund(
                saleSecond,
                {{.productId = teaSecond, .productName = "Tea", .quantity = 2, .unitPrice = 12}},
                RefundReason::defective, std::nullopt));
            QFAIL("a refund of two teas was taken");
        } catch (const RefundRefusedError& error) {
            QCOMPARE(error.message(), refusal);
        }
        // The last tea can still be returned after two refusals, so a refused attempt uses up
        // nothing. An exception here would not be caught and would fail the test.
        twoTeas.quantity = 1;
        await(returnsSecond.createSalesReturn(std::nullopt, {twoTeas}, {}, {}, "cash",
                                              QDateTime::currentDateTime()));
    }

    // A sale's status changed and then the whole sale refunded while the
    // till was offline: the server takes them in that order, so the sale
    // ends refunded there and on the till after its next pull.
    void aStatusChangeThenAWholeRefundLeaveTheSaleRefunded() {
        // Two teas at 12 make the sale of 24, and the refund below takes back both, so nothing of
        // it is left.
        const qint64 teaServer = stockedProduct(100);
        QVERIFY(teaServer > 0);
        const SimReply sold =
            http->send("POST", "/pos/place/order",
                       {{"paid_amount", 24},
                        {"payment_method", "cash"},
                        {"source", "pos"},
                        {"cart", QJsonArray{QJsonObject{{"id", QString::number(teaServer)},
                                                        {"quantity", 2},
                                                        {"price", 12},
                                                        {"purchase_price", 7},
                                                        {"tax", 0},
                                                        {"discount", 0}}}}});
        QCOMPARE(sold.status, 201);
        const qint64 saleServer = sold.json().value("id").toInteger();

        SyncTestContext device;
        device.auth = AuthState{http->token, simulator.domain, false};
        device.client = tenantClient();
        AppDatabase& db = *device.db;
        const QString tea = catalogue_records::product(
            db, {.name = "Tea", .serverId = QString::number(teaServer), .quantity = 98});
        pullSales(db);
        const QString sale = sqlToText(await(db.run([saleServer](Session& s) {
            return s.scalar("SELECT id FROM orders WHERE server_id = ?",
                            {QString::number(saleServer)});
        })));
        QVERIFY(!sale.isEmpty());
        const Clock clock;
        OrderRepository orders(db, clock);
        // The order of these two calls is what is being tested: the status change is queued first,
        // then the refund. If the server applied the status last, the sale would end up confirmed.
        await(orders.updateStatus(sale, OrderStatus::confirmed));
        RefundRepository refunds(db);
        await(refunds.processRefund(
            sale, {{.productId = tea, .productName = "Tea", .quantity = 2, .unitPrice = 12}},
            RefundReason::defective, std::nullopt));

        // The engine is first asked to push here, after both changes have been made, so they go
        // out from one queue.
        const auto settled = [&] {
            awaitTask(device.engine().pushPending());
            return sqlToInteger(await(db.run([](Session& s) {
                       return s.scalar(
                           "SELECT COUNT(*) FROM sync_queue WHERE status <> 'completed'");
                   }))) == 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kTestWaitMs);
        QCOMPARE(serverOrder(saleServer).value("order_status").toString(), "refunded");
        // The local status is read only after this pull, to show that the server's answer does not
        // bring the earlier confirmed status back.
        pullSales(db);
        QCOMPARE(sqlToText(await(db.run([sale](Session& s) {
                     return s.scalar("SELECT order_status FROM orders WHERE id = ?", {sale});
                 }))),
                 "refunded");
    }
};

// Supplies the program's entry point for the class. The class is declared with Q_OBJECT in a
// source file, so its generated moc code has to be included after it for the test to link.
LUMORA_TEST_MAIN(TestTenantSimRefunds)
#include "tst_tenant_sim_refunds.moc"
