// A sync never undoes what was done here: a sale's returns still bound a
// further return once pulled, an invoiced purchase order stays received
// while its change is out, a sale refunded in full stays "refunded" while
// its refund is out, so neither goods nor debts come in twice, and goods
// received or a stock take completed here keep the local stock until they
// have reached the server.

#include "core/sync/sync_queue_dao.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/clock.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/orders/data/order_repository.h"
#include "features/purchasing/data/purchase_invoice_service.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/returns/data/return_repository.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QTest>

namespace {

// Repositories over the fixture's file, offline: every change waits in the
// queue, as on a till whose push has not run yet.
struct Shop {
    explicit Shop(SyncTestFixture& f)
        : db(f.db) {}

    AppDatabase& db;
    Clock clock{[] { return QDateTime(QDate(2026, 3, 10), QTime(15, 0)); }};
    ReturnRepository returns{db, [] { return std::shared_ptr<HttpClient>(); }, [] { return false; },
                             clock};
    PurchaseOrderRepository orders{db, [] { return std::shared_ptr<HttpClient>(); },
                                   [] { return false; }};
    VoucherRepository vouchers{db, [] { return std::shared_ptr<HttpClient>(); },
                               [] { return false; }};
    PurchaseInvoiceService invoices{db, orders, vouchers};

    double number(const QString& sql, const SqlArgs& args = {}) {
        return sqlToReal(awaitTask(db.run([=](Session& s) { return s.scalar(sql, args); })));
    }
    QString text(const QString& sql, const SqlArgs& args = {}) {
        return sqlToText(awaitTask(db.run([=](Session& s) { return s.scalar(sql, args); })));
    }
    void exec(const QString& sql, const QString& table) {
        awaitTask(db.run([=](Session& s) { s.customUpdate(sql, {}, {table}); }));
    }
};

// Customer "3", product "100" with its variant "200" (97 left), and the
// sale "70" of one of that variant, all known to the server.
void storeSale(Session& s) {
    auto customer = ContactsCompanion::insert("customer", "Sam");
    customer.serverId = QString("3");
    customer.isCustomer = true;
    s.insert(Contact::table(), customer);
    auto product = ProductsCompanion::insert("tea", "Tea", 10.0);
    product.serverId = QString("100");
    product.quantity = 97.0;
    s.insert(Product::table(), product);
    auto variant = ProductVariantsCompanion::insert("tea-large", "tea", "Large");
    variant.serverId = QString("200");
    variant.quantity = 97.0;
    s.insert(ProductVariant::table(), variant);
    auto sale = OrdersCompanion::insert("sale", 10.0);
    sale.serverId = QString("70");
    sale.synced = true;
    s.insert(Order::table(), sale);
    auto line = OrderItemsCompanion::insert("sale-line", "sale", "tea", "Tea - Large", 1.0, 10.0);
    line.variantId = QString("tea-large");
    s.insert(OrderItem::table(), line);
}

QList<ReturnItemInput> oneBackOfTheSale() {
    return {ReturnItemInput{.productId = "tea",
                            .variantId = QString("tea-large"),
                            .productName = "Tea - Large",
                            .quantity = 1.0,
                            .unitPrice = 10.0,
                            .orderId = QString("sale")}};
}

QCoro::Task<QString> returnOneOfTheSale(Shop& shop) {
    return shop.returns.createSalesReturn(QString("customer"), oneBackOfTheSale(), std::nullopt,
                                          std::nullopt, QStringLiteral("cash"),
                                          QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
}

// Refunds one of the sale's teas, offline; gives the refund's id.
QString refundOneOfTheSale(AppDatabase& db) {
    RefundRepository refunds(db);
    return awaitTask(refunds.processRefund("sale",
                                           {RefundItem{.productId = "tea",
                                                       .productName = "Tea - Large",
                                                       .quantity = 1,
                                                       .unitPrice = 10.0,
                                                       .variantId = QString("tea-large")}},
                                           RefundReason::defective, std::nullopt));
}

// The accounts an invoice posts to, the supplier "3", the product "tea"
// (server id 100, 5 held) and the product "shirt" (101) whose one variant
// "large" (201) holds its 5, all known to the server.
void storeStock(Session& s) {
    for (const auto& [id, code, role, nature] :
         {std::tuple{"inventory", "1400", "inventory", "debit"},
          std::tuple{"payable", "2100", "accounts_payable", "credit"}}) {
        auto account = AccountsCompanion::insert(id, code, id, "asset", nature);
        account.defaultFor = QString(role);
        s.insert(Account::table(), account);
    }
    auto supplier = ContactsCompanion::insert("supplier", "Nile Foods");
    supplier.serverId = QString("3");
    supplier.isSupplier = true;
    s.insert(Contact::table(), supplier);
    for (const auto& [id, name, serverId] :
         {std::tuple{"tea", "Tea", "100"}, std::tuple{"shirt", "Shirt", "101"}}) {
        auto product = ProductsCompanion::insert(id, name, 10.0);
        product.serverId = QString(serverId);
        product.quantity = 5.0;
        product.hasVariants = QString(id) == "shirt";
        s.insert(Product::table(), product);
    }
    auto variant = ProductVariantsCompanion::insert("large", "shirt", "Large");
    variant.serverId = QString("201");
    variant.quantity = 5.0;
    s.insert(ProductVariant::table(), variant);
}

// The server's tea, shirt and large as the pulls list them.
void serveStock(SyncTestFixture& f, double tea, double large) {
    f.serve("/product/list",
            listAnswer("products",
                       JsonArray{JsonObject{{"id", 100}, {"name", "Tea"}, {"quantity", tea}},
                                 JsonObject{{"id", 101},
                                            {"name", "Shirt"},
                                            {"has_variants", true},
                                            {"quantity", large}}}));
    f.serve("/product-variant/list",
            FakeResponse::json(
                200, JsonObject{{"server_time", "2026-03-10 15:00:00"},
                                {"variants", JsonArray{JsonObject{{"id", 201},
                                                                  {"product_id", 101},
                                                                  {"name", "Large"},
                                                                  {"quantity", large}}}}}));
}

// What the push leaves once the server has taken every queued change.
void answerEveryChange(Shop& shop) {
    shop.exec("UPDATE sync_queue SET status = 'completed'", "sync_queue");
}

// What the push leaves once the server has refused every queued change for
// good.
void refuseEveryChange(Shop& shop) {
    shop.exec(QStringLiteral("UPDATE sync_queue SET status = 'failed', retry_count = %1")
                  .arg(SyncQueueDao::maxRetries),
              "sync_queue");
}

} // namespace

class TestPullsOverLocalWork : public QObject {
    Q_OBJECT
private slots:
    void aSaleReturnedOnceIsRefusedAfterASync_data();
    void aSaleReturnedOnceIsRefusedAfterASync();
    void anInvoicedOrderStaysReceivedAcrossAFullSync();
    void aSaleStaysRefundedWhileItsRefundIsOut_data();
    void aSaleStaysRefundedWhileItsRefundIsOut();
    void aFirstPullRemovesOnlyWhatTheServerDeletedAndNothingNamed_data();
    void aFirstPullRemovesOnlyWhatTheServerDeletedAndNothingNamed();
    void stockMovedHereStaysUntilItReachesTheServer_data();
    void stockMovedHereStaysUntilItReachesTheServer();
    void aFirstPullAsksForBoundedlyManyRecordsAlone();
};

void TestPullsOverLocalWork::aSaleReturnedOnceIsRefusedAfterASync_data() {
    QTest::addColumn<bool>("madeHere");
    QTest::addColumn<QByteArray>("served");
    // The server's copy of a return made here names no sale.
    QTest::newRow("returned here, then synced")
        << true << QByteArray(R"({"sales_returns": [{"id": 1, "return_number": "SR-1",
            "contact_id": 3, "status": "approved",
            "items": [{"product_id": 100, "variant_id": 200, "quantity": 1}]}]})");
    QTest::newRow("returned on another till")
        << false << QByteArray(R"({"sales_returns": [{"id": 2, "order_id": 70,
            "contact_id": 3, "status": "approved",
            "items": [{"product_id": 100, "variant_id": 200, "quantity": 1}]}]})");
}

void TestPullsOverLocalWork::aSaleReturnedOnceIsRefusedAfterASync() {
    QFETCH(bool, madeHere);
    QFETCH(QByteArray, served);

    SyncTestFixture f;
    Shop shop(f);
    awaitTask(f.db.run(storeSale));
    if (madeHere) {
        const QString first = awaitTask(returnOneOfTheSale(shop));
        awaitTask(shop.returns.approveSalesReturn(first));
        QCOMPARE(shop.number("SELECT quantity FROM product_variants"), 98.0);
        // The push's answers: the server's id, the changes taken.
        awaitTask(f.db.run([first](Session& s) {
            s.customUpdate("UPDATE sales_returns SET server_id = '1', synced = 1 WHERE id = ?",
                           {first}, {"sales_returns"});
        }));
        answerEveryChange(shop);
    }
    f.serve("/sales-return/list", FakeResponse::json(200, parseJson(served)));
    awaitTask(f.service->syncSalesReturns());
    QCOMPARE(shop.number("SELECT COUNT(*) FROM sales_returns WHERE order_id = 'sale'"), 1.0);

    QVERIFY_THROWS_EXCEPTION(ReturnValidationException, awaitTask(returnOneOfTheSale(shop)));
    QCOMPARE(shop.number("SELECT COUNT(*) FROM sales_returns"), 1.0);
    QCOMPARE(shop.number("SELECT quantity FROM product_variants"), madeHere ? 98.0 : 97.0);
}

void TestPullsOverLocalWork::anInvoicedOrderStaysReceivedAcrossAFullSync() {
    SyncTestFixture f;
    Shop shop(f);
    awaitTask(f.db.run([](Session& s) {
        for (const auto& [id, code, role, nature] :
             {std::tuple{"inventory", "1400", "inventory", "debit"},
              std::tuple{"payable", "2100", "accounts_payable", "credit"}}) {
            auto account = AccountsCompanion::insert(id, code, id, "asset", nature);
            account.defaultFor = QString(role);
            s.insert(Account::table(), account);
        }
        auto supplier = ContactsCompanion::insert("supplier", "Nile Foods");
        supplier.serverId = QString("3");
        supplier.isSupplier = true;
        s.insert(Contact::table(), supplier);
        auto product = ProductsCompanion::insert("tea", "Tea", 10.0);
        product.serverId = QString("100");
        product.quantity = 5.0;
        s.insert(Product::table(), product);
        auto order = PurchaseOrdersCompanion::insert("order", "PO-2026-0007", "supplier",
                                                     QDateTime(QDate(2026, 3, 7), QTime(10, 0)));
        order.serverId = QString("60");
        order.status = QString("approved");
        order.synced = true;
        s.insert(PurchaseOrder::table(), order);
        s.insert(PurchaseOrderItem::table(),
                 PurchaseOrderItemsCompanion::insert("order-line", "order", "tea", 4.0, 2.5, 10.0));
    }));
    awaitTask(shop.invoices.createFromPurchaseOrder(QStringLiteral("order"), 0.0));
    QCOMPARE(shop.text("SELECT status FROM purchase_orders"), QString("received"));
    QCOMPARE(shop.number("SELECT quantity FROM products"), 9.0);

    // The server has not taken the receipt yet: its copy is still approved.
    f.serve("/purchase/order/list",
            FakeResponse::json(200, parseJson(R"({"total": 1, "purchase_orders": [
        {"id": 60, "po_number": "PO-2026-0007", "supplier_id": 3, "status": "approved",
         "invoice_status": "no", "total": 10}]})")));
    SyncStateHolder state;
    awaitTask(f.service->syncAll(state));
    QCOMPARE(f.requestsTo("/purchase/order/list").size(), 1);

    QCOMPARE(shop.text("SELECT status FROM purchase_orders"), QString("received"));
    QVERIFY_THROWS_EXCEPTION(PurchaseInvoiceException,
                             awaitTask(shop.invoices.createFromPurchaseOrder("order", 0.0)));
    QCOMPARE(shop.number("SELECT quantity FROM products"), 9.0);
    QCOMPARE(shop.number("SELECT COUNT(*) FROM vouchers"), 1.0);

    // Once the server has answered, the next pull takes its state again.
    answerEveryChange(shop);
    f.serve("/purchase/order/list", FakeResponse::json(200, parseJson(R"({"purchase_orders": [
        {"id": 60, "supplier_id": 3, "status": "received", "invoice_status": "yes"}]})")));
    awaitTask(f.service->syncPurchaseOrders());
    QCOMPARE(shop.text("SELECT status || '/' || invoice_status || '/' || synced "
                       "FROM purchase_orders"),
             QString("received/yes/1"));
}

// The refund of the whole sale marks it "refunded" here; the server's copy
// says "completed" until the refund reaches it. While the refund is out the
// pull keeps "refunded" (a status change offered on a "completed" sale would
// later overwrite the server's "refunded"); once the refund is answered for
// good, the server's status is taken.
void TestPullsOverLocalWork::aSaleStaysRefundedWhileItsRefundIsOut_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<qint64>("retries");
    QTest::addColumn<QString>("expected");
    QTest::newRow("refund waiting") << "pending" << qint64(0) << "refunded";
    QTest::newRow("refund being sent") << "in_progress" << qint64(0) << "refunded";
    QTest::newRow("refund failed, sent again") << "failed" << qint64(2) << "refunded";
    QTest::newRow("refund sent") << "completed" << qint64(0) << "completed";
    QTest::newRow("refund failed for good") << "failed" << SyncQueueDao::maxRetries << "completed";
}

void TestPullsOverLocalWork::aSaleStaysRefundedWhileItsRefundIsOut() {
    QFETCH(QString, status);
    QFETCH(qint64, retries);
    QFETCH(QString, expected);

    SyncTestFixture f;
    Shop shop(f);
    awaitTask(f.db.run(storeSale));
    const QString refund = refundOneOfTheSale(f.db);
    QCOMPARE(shop.text("SELECT order_status FROM orders WHERE id = 'sale'"), QString("refunded"));
    shop.exec(QStringLiteral("UPDATE sync_queue SET status = '%1', retry_count = %2 "
                             "WHERE entity_id = '%3'")
                  .arg(status)
                  .arg(retries)
                  .arg(refund),
              "sync_queue");

    f.serve("/order/list", FakeResponse::json(200, parseJson(R"({"orders": [
        {"id": 70, "order_amount": 10, "order_status": "completed"}]})")));
    awaitTask(f.service->syncOrders());

    QCOMPARE(shop.text("SELECT order_status FROM orders WHERE id = 'sale'"), expected);
    QCOMPARE(shop.number("SELECT COUNT(*) FROM orders WHERE server_id = '70'"), 1.0);
}

void TestPullsOverLocalWork::aFirstPullRemovesOnlyWhatTheServerDeletedAndNothingNamed_data() {
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<bool>("deletedOnServer");
    // What the server answers when asked for the sale alone: "" when it
    // answers no record alone (404 for the sale listed too), else the
    // status it answers for the sale, the listed sale answered.
    QTest::addColumn<int>("askedAlone");
    QTest::addColumn<bool>("kept");
    QTest::newRow("nothing waits, the server deleted it") << "" << true << 0 << false;
    QTest::newRow("nothing waits, no page held it, the feed does not name it")
        << "" << false << 0 << true;
    QTest::newRow("the feed does not name it, asked alone it is not found")
        << "" << false << 404 << false;
    QTest::newRow("the feed does not name it, asked alone the server fails")
        << "" << false << 500 << true;
    QTest::newRow("the feed does not name it, asked alone it is there")
        << "" << false << 200 << true;
    QTest::newRow("its failed change was archived") << "archived" << false << 0 << true;
    QTest::newRow("a refund of it waits") << "refund" << true << 404 << true;
    QTest::newRow("a return of it waits") << "return" << true << 404 << true;
}

// A first pull of orders whose pages do not hold the sale "70": the sale is
// removed only when the server is known not to hold it (its deletion feed
// names it, or asked for that one sale it answers 404, while it answers
// one a page held), and never while a change still to go names it (a
// refund's or a return's payload), which would otherwise fail for good as
// deleted on the server.
void TestPullsOverLocalWork::aFirstPullRemovesOnlyWhatTheServerDeletedAndNothingNamed() {
    QFETCH(QString, waiting);
    QFETCH(bool, deletedOnServer);
    QFETCH(int, askedAlone);
    QFETCH(bool, kept);

    SyncTestFixture f;
    Shop shop(f);
    awaitTask(f.db.run(storeSale));
    if (waiting == QLatin1String("refund")) {
        refundOneOfTheSale(f.db);
    } else if (waiting == QLatin1String("return")) {
        awaitTask(returnOneOfTheSale(shop));
    } else if (waiting == QLatin1String("archived")) {
        shop.exec("INSERT INTO sync_archive (entity_type, entity_id, operation, endpoint, "
                  "method, payload, error_message, original_created_at) VALUES ('order', "
                  "'sale', 'update', '/order/status', 'POST', '{\"id\": 70}', 'refused', "
                  "'2026-03-10T15:00:00')",
                  "sync_archive");
    }
    // The sale "71" was there before the pull as well.
    auto listed = OrdersCompanion::insert("listed", 5.0);
    listed.serverId = QString("71");
    listed.synced = true;
    awaitTask(f.db.run([listed](Session& s) { s.insert(Order::table(), listed); }));
    const JsonObject listedSale{{"id", 71}, {"order_amount", 5}, {"order_status", "completed"}};
    f.serve("/order/list", listAnswer("orders", JsonArray{listedSale}));
    JsonArray deletions;
    if (deletedOnServer)
        deletions.append(JsonObject{{"entity_type", "orders"}, {"entity_id", 70}});
    f.serve("/sync/deletions",
            FakeResponse::json(200, JsonObject{{"deletions", deletions}, {"server_time", "9"}}));
    if (askedAlone != 0) {
        f.serve("/order/list/71", FakeResponse::json(200, JsonObject{{"data", listedSale}}));
        f.serve("/order/list/70",
                askedAlone == 200
                    ? FakeResponse::json(200, JsonObject{{"data", JsonObject{{"id", 70}}}})
                    : FakeResponse::json(askedAlone, JsonObject{{"message", "Not found"}}));
    }
    awaitTask(f.service->syncOrders());

    QCOMPARE(shop.number("SELECT COUNT(*) FROM orders WHERE server_id = '70'"), kept ? 1.0 : 0.0);
    QCOMPARE(shop.number("SELECT COUNT(*) FROM order_items WHERE order_id = 'sale'"),
             kept ? 1.0 : 0.0);
    QCOMPARE(shop.number("SELECT COUNT(*) FROM orders WHERE server_id = '71'"), 1.0);
    QVERIFY(f.preferences.text("sync_ts_orders").has_value());
}

void TestPullsOverLocalWork::stockMovedHereStaysUntilItReachesTheServer_data() {
    QTest::addColumn<QString>("work");
    // Whether the server takes the changes ("taken") or refuses every one
    // for good ("refused").
    QTest::addColumn<QString>("answer");
    // The stock of tea, shirt and large here: after the work, after a pull
    // while its changes are out, and after a pull once the server has
    // answered them (the server's figures then, which hold them only when
    // it took them).
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("pulledBefore");
    QTest::addColumn<QString>("pulledAfter");
    // Meanwhile another till sold 2 teas and 1 large: the server holds 3 and
    // 4 until this till's changes reach it.
    QTest::newRow("goods received") << "received"
                                    << "taken"
                                    << "9 8 8"
                                    << "9 8 8"
                                    << "7 7 7";
    QTest::newRow("goods received, refused") << "received"
                                             << "refused"
                                             << "9 8 8"
                                             << "9 8 8"
                                             << "3 4 4";
    QTest::newRow("stock take completed") << "counted and completed"
                                          << "taken"
                                          << "5 5 5"
                                          << "5 5 5"
                                          << "6 2 2";
    QTest::newRow("stock take completed, refused") << "counted and completed"
                                                   << "refused"
                                                   << "5 5 5"
                                                   << "5 5 5"
                                                   << "3 4 4";
    QTest::newRow("stock take still counting") << "counted"
                                               << "taken"
                                               << "5 5 5"
                                               << "3 4 4"
                                               << "3 4 4";
}

// Goods received on this till (an invoiced purchase order of 4 teas and 3
// large) and a stock take completed here (6 teas and 2 large counted) keep
// the local stock over a pull made before the push; once the server has
// taken them, a pull brings its figures, which hold them, and once it has
// refused them for good, its figures without them: a refused change never
// reaches it. Either way the products' and variants' pull times then move.
// A stock take still being counted moves no stock: the pull brings the
// server's figures.
void TestPullsOverLocalWork::stockMovedHereStaysUntilItReachesTheServer() {
    QFETCH(QString, work);
    QFETCH(QString, answer);
    QFETCH(QString, done);
    QFETCH(QString, pulledBefore);
    QFETCH(QString, pulledAfter);

    SyncTestFixture f;
    Shop shop(f);
    awaitTask(f.db.run(storeStock));
    const auto stock = [&shop] {
        return shop
            .text("SELECT (SELECT quantity FROM products WHERE id = 'tea') || ' ' || "
                  "(SELECT quantity FROM products WHERE id = 'shirt') || ' ' || "
                  "(SELECT quantity FROM product_variants WHERE id = 'large')")
            .replace(".0", "");
    };
    if (work == "received") {
        awaitTask(f.db.run([](Session& s) {
            auto order = PurchaseOrdersCompanion::insert(
                "order", "PO-2026-0008", "supplier", QDateTime(QDate(2026, 3, 7), QTime(10, 0)));
            order.serverId = QString("60");
            order.status = QString("approved");
            order.synced = true;
            s.insert(PurchaseOrder::table(), order);
            s.insert(PurchaseOrderItem::table(), PurchaseOrderItemsCompanion::insert(
                                                     "tea-line", "order", "tea", 4.0, 2.5, 10.0));
            auto large =
                PurchaseOrderItemsCompanion::insert("large-line", "order", "shirt", 3.0, 4.0, 12.0);
            large.variantId = QString("large");
            s.insert(PurchaseOrderItem::table(), large);
        }));
        awaitTask(shop.invoices.createFromPurchaseOrder(QStringLiteral("order"), 0.0));
    } else {
        SyncQueueDao queue(f.db);
        StockTakeRepository takes(f.db, queue);
        const QString take = awaitTask(
            takes.create({.date = shop.clock.now(), .reference = "ST-0001", .scopeType = "full"}));
        for (const StockTakeItem& line : awaitTask(takes.getItems(take)))
            awaitTask(takes.updateItemCount(line.id, line.variantId ? 2 : 6));
        if (work.endsWith("completed"))
            awaitTask(takes.complete(take));
    }
    QCOMPARE(stock(), done);

    serveStock(f, 3, 4);
    awaitTask(f.service->syncProducts());
    awaitTask(f.service->syncProductVariants());
    QCOMPARE(stock(), pulledBefore);

    if (answer == "taken")
        answerEveryChange(shop);
    else
        refuseEveryChange(shop);
    const QStringList after = pulledAfter.split(' ');
    serveStock(f, after[0].toDouble(), after[2].toDouble());
    awaitTask(f.service->syncProducts());
    awaitTask(f.service->syncProductVariants());
    QCOMPARE(stock(), pulledAfter);
    const SyncTimestamps times(f.preferences);
    QVERIFY(times.get(QStringLiteral("products")).has_value());
    QVERIFY(times.get(QStringLiteral("product_variants")).has_value());
}

// A first pull asks for at most so many records alone: of 60 sales no page
// held, the feed naming none, the server answering 404 for each, the 50
// least ids are asked for and removed; the others stay, and the log says so.
void TestPullsOverLocalWork::aFirstPullAsksForBoundedlyManyRecordsAlone() {
    SyncTestFixture f;
    Shop shop(f);
    constexpr int held = 60;
    constexpr int asked = DataSyncService::singleRecordLookups;
    static_assert(asked < held);
    awaitTask(f.db.run([](Session& s) {
        for (int i = 0; i <= held; ++i) {
            auto sale = OrdersCompanion::insert(QStringLiteral("sale-%1").arg(i), 5.0);
            sale.serverId = QString::number(1000 + i);
            sale.synced = true;
            s.insert(Order::table(), sale);
        }
    }));
    // The sale 1060 is listed; the others are gone.
    const JsonObject listedSale{{"id", 1000 + held}, {"order_amount", 5}};
    f.serve("/order/list", listAnswer("orders", JsonArray{listedSale}));
    f.serveDeletions({});
    f.serve(QStringLiteral("/order/list/%1").arg(1000 + held),
            FakeResponse::json(200, JsonObject{{"data", listedSale}}));
    for (int i = 0; i < held; ++i)
        f.serve(QStringLiteral("/order/list/%1").arg(1000 + i),
                FakeResponse::json(404, JsonObject{{"message", "Not found"}}));
    LogCapture log;
    awaitTask(f.service->syncOrders());

    int requested = 0;
    for (int i = 0; i < held; ++i) {
        const bool wasAsked =
            !f.requestsTo(QStringLiteral("/order/list/%1").arg(1000 + i)).isEmpty();
        requested += wasAsked ? 1 : 0;
        QCOMPARE(shop.number("SELECT COUNT(*) FROM orders WHERE server_id = ?",
                             {QString::number(1000 + i)}),
                 wasAsked ? 0.0 : 1.0);
    }
    QCOMPARE(requested, asked);
    QCOMPARE(shop.number("SELECT COUNT(*) FROM orders"), double(held - asked + 1));
    QVERIFY2(log.text().contains(QStringLiteral("%1 records no page held, %2 asked for one by one")
                                     .arg(held)
                                     .arg(asked)),
             qPrintable(log.text()));
}

LUMORA_TEST_MAIN(TestPullsOverLocalWork)
#include "tst_pulls_over_local_work.moc"
