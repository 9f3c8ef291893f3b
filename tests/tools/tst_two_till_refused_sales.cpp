// Two tills, each with its own database file, against the tenant simulator
// over real HTTPS, each having pulled the whole shop (its accounts among it).
// B deletes goods while A, offline, sells them with goods that stay: the
// server refuses A's sale on its push, and its receipt voucher fails with it,
// never reaching the server. A's sale is marked not accepted with the
// server's reason, its stock is back, and A's sales figures, its stock and
// B's agree with the server's, before and after the refusal is archived and
// once the shop deleted the sale.
//
// A's network spoils chosen requests: a 500 before or after the server
// stored the sale, or its answer lost ten times, leaves the sale standing
// (counted, its stock out), and whatever the shop does next, the server's
// books end up holding the sale and its receipt voucher once. An answer
// naming the server id of another sale is a refusal settled like any other,
// and the deletion of a refused sale takes its approved voucher whole.

#include "core/data/sales_figures.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_error_classifier.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/clock.h"
#include "core/utils/day_range.h"
#include "core/utils/preferences.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/orders/data/order_repository.h"
#include "features/pos/data/order_service.h"
#include "features/products/data/product_repository.h"
#include "features/reports/data/daily_sales_repository.h"
#include "simulator_process.h"
#include "simulator_till_client.h"
#include "support/await.h"
#include "support/spoiling_network.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QUuid>

namespace {

const QString password = QStringLiteral("pw-refused-sales");

// What a till shows of the day's sales, on every screen that counts them.
struct DayFigures {
    DashboardStats dashboard;
    double dailySales = 0.0;
    int dailyOrders = 0;
    TodayOrderStats orderList;

    bool operator==(const DayFigures&) const = default;
};

char* describe(const DayFigures& f) {
    return qstrdup(QStringLiteral("dashboard %1/%2 (%7 products), daily sales %3/%4, orders %5/%6")
                       .arg(f.dashboard.todaySales)
                       .arg(f.dashboard.todayOrders)
                       .arg(f.dailySales)
                       .arg(f.dailyOrders)
                       .arg(f.orderList.totalAmount)
                       .arg(f.orderList.orderCount)
                       .arg(f.dashboard.totalProducts)
                       .toUtf8()
                       .constData());
}

} // namespace

namespace QTest {
template <> char* toString(const DayFigures& figures) {
    return describe(figures);
}
} // namespace QTest

class TestTwoTillRefusedSales : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    std::unique_ptr<SimulatorClient> http;
    SpoilingNetworkAccessManager network;

    // One till that pulled the whole shop. Offline its sales wait in its
    // queue for its push.
    struct Till {
        Till(TestTwoTillRefusedSales& test, const QString& deviceId)
            : client(
                  simulatorTillClient(test.simulator, test.network, test.http->token, deviceId)) {
            device.auth = AuthState{test.http->token, test.simulator.domain, false};
            device.client = client;
            device.connectivitySource->goOffline();
            pulls.setWait(
                [](std::chrono::milliseconds, QObject*) -> QCoro::Task<void> { co_return; });
            pullAll();
        }

        SyncTestContext device;
        std::shared_ptr<TenantHttpClient> client;
        QTemporaryDir folder;
        Preferences preferences{folder.filePath(QStringLiteral("pulls.ini"))};
        DataSyncService pulls{client, *device.db, SyncTimestamps(preferences)};
        Clock clock;
        VoucherRepository vouchers{*device.db, [] { return std::shared_ptr<HttpClient>(); },
                                   [] { return false; }};
        OrderService sales{*device.db, vouchers, [] { return std::shared_ptr<HttpClient>(); },
                           [] { return false; }};
        OrderRepository orders{*device.db, clock};
        ProductRepository products{*device.db, *device.queue};

        // A full sync's pulls, the server's deletions among them.
        void pullAll() {
            SyncStateHolder state;
            QVERIFY(awaitTask(pulls.syncAll(state)));
            awaitTask(pulls.syncDeletions());
        }

        template <class F> auto read(F work) { return await(device.db->run(std::move(work))); }

        QString scalar(const QString& sql, const SqlArgs& args = {}) {
            return read([sql, args](Session& s) {
                const SqlValue value = s.scalar(sql, args);
                return isNull(value) ? QStringLiteral("null") : sqlToText(value);
            });
        }

        QString productNamed(const QString& name) {
            return scalar("SELECT id FROM products WHERE name = ?", {name});
        }

        double stockOf(const QString& name) {
            return scalar("SELECT quantity FROM products WHERE name = ?", {name}).toDouble();
        }

        DayFigures figures() {
            return read([now = clock.now()](Session& s) {
                const DailySalesData day = DailySalesRepository::select(s, now.date(), now.date());
                return DayFigures{DashboardRepository::stats(s, now), day.totalAmount,
                                  day.totalOrders, OrderRepository::todayStats(s, now)};
            });
        }

        // The dashboard's best sellers and its order statuses, as text.
        QStringList bestSellersAndStatuses() {
            return read([now = clock.now()](Session& s) {
                QStringList lines;
                for (const TopProductData& top : DashboardRepository::topSellingProducts(s, now))
                    lines << top.name + " " + QString::number(top.quantity);
                for (const OrderStatusData& status :
                     DashboardRepository::orderStatusDistribution(s, now))
                    lines << status.status + " " + QString::number(status.count);
                return lines;
            });
        }

        // A sale of `quantity` of the goods named `name`, at 5 each, offline.
        QString sell(const QString& name, double quantity) {
            const CartItem line{.productId = productNamed(name),
                                .name = name,
                                .price = 5,
                                .quantity = quantity,
                                .maxStock = 50,
                                .basePrice = 5};
            return await(sales.placeOrder(CartState{{line}}, {}, 5 * quantity));
        }

        QString numberOf(const QString& sale) {
            return scalar("SELECT number FROM orders WHERE id = ?", {sale});
        }

        // The id of the queue row of the sale's creation.
        qint64 creationRowOf(const QString& sale) {
            return scalar("SELECT id FROM sync_queue WHERE entity_type = 'order' AND entity_id = ? "
                          "AND operation = 'create'",
                          {sale})
                .toLongLong();
        }

        QString failedRows() {
            return scalar("SELECT COUNT(*) FROM sync_queue WHERE status = 'failed'");
        }

        // The sale's row as the order list reads it.
        OrderListRow listed(const QString& id) {
            for (const OrderListRow& row :
                 read([](Session& s) { return OrderRepository::selectRows(s, {}, {}, 200); }))
                if (row.order.id == id)
                    return row;
            return {};
        }
    };

    // The server's stock of a product, by name; -1 when it holds none.
    double serverStock(const QString& name) {
        for (const auto& row :
             http->get("/product/list", {{"limit", "2000"}}).json().value("products").toArray())
            if (row.toObject().value("name").toObject().value("en").toString() == name)
                return row.toObject().value("quantity").toDouble();
        return -1;
    }

    // The server's vouchers of the sale: described by its number.
    int serverVouchersOf(const QString& number) {
        int found = 0;
        for (const auto& row :
             http->get("/vouchers", {{"limit", "2000"}}).json().value("vouchers").toArray())
            if (row.toObject().value("description").toString() == "POS Sale #" + number)
                ++found;
        return found;
    }

    // The server's sales made under the local id `sale`.
    int serverSalesOf(const QString& sale) {
        int found = 0;
        for (const auto& row :
             http->get("/order/list", {{"limit", "2000"}}).json().value("orders").toArray())
            if (row.toObject().value("local_id").toString() == sale)
                ++found;
        return found;
    }

    static bool isSale(const QByteArray& method, const QString& path) {
        return method == "POST" && path.endsWith("/pos/place/order");
    }

    qint64 newProduct(const QString& name, double price) {
        const SimReply created = http->send(
            "POST", "/product/store", {{"name", name}, {"selling_price", price}, {"quantity", 50}});
        return created.status == 201 ? created.json().value("id").toInteger() : 0;
    }

private slots:
    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        QVERIFY(http->signIn("admin@demo.test", password));
        QLocale::setDefault(QLocale(QLocale::English));
    }

    void aSaleOfGoodsTheOtherTillDeletedIsNotAccepted() {
        const QString gone = QStringLiteral("Withdrawn kettle");
        const QString kept = QStringLiteral("Kept kettle");
        QVERIFY(newProduct(gone, 7) > 0);
        QVERIFY(newProduct(kept, 5) > 0);
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000fa001"));
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000fb002"));
        QCOMPARE(a.stockOf(kept), 50.0);
        DayFigures before = a.figures();
        QCOMPARE(b.figures(), before);
        // The goods deleted are one product fewer on every till.
        --before.dashboard.totalProducts;

        // B deletes the goods; A, offline, sells them with goods that stay.
        await(b.products.remove(b.productNamed(gone)));
        QCOMPARE(pushUntilSettled(b.device), 0);
        QCOMPARE(serverStock(gone), -1.0);
        const CartItem gones{.productId = a.productNamed(gone),
                             .name = gone,
                             .price = 7,
                             .quantity = 2,
                             .maxStock = 50,
                             .basePrice = 7};
        const CartItem keeps{.productId = a.productNamed(kept),
                             .name = kept,
                             .price = 5,
                             .quantity = 3,
                             .maxStock = 50,
                             .basePrice = 5};
        const QString sale = await(a.sales.placeOrder(CartState{{gones, keeps}}, {}, 29));
        const QString number = a.scalar("SELECT number FROM orders WHERE id = ?", {sale});
        QCOMPARE(a.stockOf(kept), 47.0);
        QCOMPARE(a.scalar("SELECT COUNT(*) FROM vouchers WHERE description = ?",
                          {"POS Sale #" + number}),
                 QString("1"));
        QVERIFY(a.figures().orderList != before.orderList);

        // The push: the server refuses the sale, and its voucher with it.
        QCOMPARE(pushUntilSettled(a.device), 2);
        const QString saleRefusal =
            a.scalar("SELECT error_message FROM sync_queue WHERE entity_id = ?", {sale});
        QVERIFY2(saleRefusal.startsWith("Server error (422)"), qPrintable(saleRefusal));
        const QString reason = SyncErrorClassifier::reasonOf(saleRefusal);
        QCOMPARE(SyncErrorClassifier::reasonOf(a.scalar(
                     "SELECT error_message FROM sync_queue WHERE entity_type = 'voucher'")),
                 "The order " + sale + " this change names was refused: " + reason);
        QCOMPARE(serverVouchersOf(number), 0);

        const auto agreed = [&](const char* when) {
            a.pullAll();
            b.pullAll();
            QCOMPARE(a.figures(), before);
            QCOMPARE(b.figures(), before);
            QCOMPARE(a.bestSellersAndStatuses(), b.bestSellersAndStatuses());
            QCOMPARE(a.productNamed(gone), QString("null"));
            QVERIFY2(!QTest::currentTestFailed(), when);
            QCOMPARE(a.stockOf(kept), 50.0);
            QCOMPARE(b.stockOf(kept), 50.0);
            QCOMPARE(serverStock(kept), 50.0);
            QCOMPARE(serverVouchersOf(number), 0);
            QCOMPARE(b.scalar("SELECT COUNT(*) FROM orders WHERE number = ?", {number}),
                     QString("0"));
            QCOMPARE(b.scalar("SELECT COUNT(*) FROM vouchers WHERE description = ?",
                              {"POS Sale #" + number}),
                     QString("0"));
        };
        const auto marked = [&] {
            const OrderListRow row = a.listed(sale);
            QCOMPARE(row.order.id, sale);
            QVERIFY(row.refused);
            const auto page = await(a.orders.getOrderWithItems(sale));
            QVERIFY(page->refused);
            QCOMPARE(page->failure, std::optional<QString>(reason));
        };
        // A's sale is not accepted, its stock is back, and its figures are
        // as if it never was.
        QCOMPARE(a.stockOf(kept), 50.0);
        marked();
        QCOMPARE(a.figures().orderList, before.orderList);
        agreed("after the refusal");

        // The refusal stays listed through the pushes until the shop
        // archives it; then the sale is still marked, and nothing else moves.
        for (int pass = 0; pass < 2; ++pass)
            awaitTask(a.device.engine().pushPending());
        QCOMPARE(a.scalar("SELECT COUNT(*) FROM sync_queue WHERE endpoint <> ''"), QString("2"));
        marked();
        awaitTask(a.device.queue->archiveFailed());
        QCOMPARE(a.scalar("SELECT COUNT(*) FROM sync_queue WHERE endpoint <> ''"), QString("0"));
        QCOMPARE(a.scalar("SELECT COUNT(*) FROM sync_archive WHERE entity_id = ?", {sale}),
                 QString("1"));
        marked();
        agreed("after the archive");

        // The shop deletes it, with its receipt voucher.
        await(a.orders.deleteRefused(sale));
        QCOMPARE(a.scalar("SELECT COUNT(*) FROM orders WHERE id = ?", {sale}), QString("0"));
        QCOMPARE(a.scalar("SELECT COUNT(*) FROM order_items WHERE order_id = ?", {sale}),
                 QString("0"));
        QCOMPARE(a.scalar("SELECT COUNT(*) FROM vouchers WHERE description = ?",
                          {"POS Sale #" + number}),
                 QString("0"));
        agreed("after its deletion");
    }

    // A sale the server may hold stays as it stands: counted, its stock out,
    // failed in the queue with its reason. Whatever the shop does next, and
    // a Retry All at the end, the server's books hold the sale and its
    // receipt voucher once, and the tills agree with them.
    void aSaleTheServerMayHoldReachesItOnce_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("remedy");
        // Whether, once the remedy is pushed, the server holds the sale and
        // its voucher.
        QTest::addColumn<bool>("saleHeld");
        QTest::addColumn<bool>("voucherHeld");
        const QStringList faults{"500 unsent", "500 stored", "no answer"};
        for (const QString& fault : faults) {
            const bool stored = fault != "500 unsent";
            for (const QString& remedy :
                 {QStringLiteral("retry row"), QStringLiteral("retry all"), QStringLiteral("pull"),
                  QStringLiteral("delete"), QStringLiteral("archive")}) {
                const bool retried = remedy.startsWith("retry");
                QTest::addRow("%s, %s", qPrintable(fault), qPrintable(remedy))
                    << fault << remedy << (stored || retried)
                    << (retried || (stored && remedy == "pull"));
            }
        }
    }
    void aSaleTheServerMayHoldReachesItOnce() {
        QFETCH(QString, fault);
        QFETCH(QString, remedy);
        QFETCH(bool, saleHeld);
        QFETCH(bool, voucherHeld);
        const QString goods = "Kettle for " + QString(QTest::currentDataTag());
        QVERIFY(newProduct(goods, 5) > 0);
        Till a(*this, QUuid::createUuid().toString(QUuid::WithoutBraces));
        Till b(*this, QUuid::createUuid().toString(QUuid::WithoutBraces));
        const DayFigures before = a.figures();
        QCOMPARE(b.figures(), before);

        const QString sale = a.sell(goods, 3);
        const QString number = a.numberOf(sale);
        const DayFigures sold = a.figures();
        QVERIFY(sold != before);
        const int tries = fault == "no answer" ? int(SyncQueueDao::maxRetries) : 1;
        network.spoilNext(
            isSale,
            fault == "no answer"
                ? Spoiling::lostAnswer()
                : Spoiling::answered(500, R"({"message":"Server Error"})", fault == "500 stored"),
            tries);
        QCOMPARE(pushUntilSettled(a.device), 2);
        QCOMPARE(network.spoiled(), tries);
        QCOMPARE(serverSalesOf(sale), fault == "500 unsent" ? 0 : 1);
        QCOMPARE(serverVouchersOf(number), 0);

        // The sale stands, not refused, with the reason it was not sent.
        QCOMPARE(a.stockOf(goods), 47.0);
        QCOMPARE(a.figures(), sold);
        QVERIFY(!a.listed(sale).refused);
        const auto page = await(a.orders.getOrderWithItems(sale));
        QVERIFY(!page->refused);
        QVERIFY(page->failure);
        QCOMPARE(a.scalar("SELECT order_status FROM orders WHERE id = ?", {sale}),
                 QString("completed"));

        if (remedy == "retry row") {
            await(a.device.queue->retryOne(a.creationRowOf(sale)));
        } else if (remedy == "retry all") {
            QCOMPARE(await(a.device.queue->retryAllFailed()), 2);
        } else if (remedy == "pull") {
            a.pullAll();
        } else if (remedy == "delete") {
            QVERIFY_THROWS_EXCEPTION(OrderRefusedError, await(a.orders.deleteRefused(sale)));
            QCOMPARE(a.scalar("SELECT COUNT(*) FROM orders WHERE id = ?", {sale}), QString("1"));
        } else {
            awaitTask(a.device.queue->archiveFailed());
            QCOMPARE(a.scalar("SELECT COUNT(*) FROM sync_archive"), QString("0"));
        }
        const qint64 failed = pushUntilSettled(a.device);
        QCOMPARE(failed, voucherHeld ? 0 : 2 - int(saleHeld && remedy == "pull"));
        QCOMPARE(serverSalesOf(sale), int(saleHeld));
        QCOMPARE(serverVouchersOf(number), int(voucherHeld));

        // What is still failed goes again.
        awaitTask(a.device.queue->retryAllFailed());
        QCOMPARE(pushUntilSettled(a.device), 0);
        QCOMPARE(a.failedRows(), QString("0"));
        QCOMPARE(serverSalesOf(sale), 1);
        QCOMPARE(serverVouchersOf(number), 1);
        a.pullAll();
        b.pullAll();
        QVERIFY(a.scalar("SELECT server_id FROM orders WHERE id = ?", {sale}) != "null");
        QCOMPARE(a.figures(), b.figures());
        QCOMPARE(a.figures(), sold);
        QCOMPARE(a.stockOf(goods), 47.0);
        QCOMPARE(b.stockOf(goods), 47.0);
        QCOMPARE(serverStock(goods), 47.0);
        QCOMPARE(b.scalar("SELECT order_status FROM orders WHERE number = ?", {number}),
                 QString("completed"));
        QCOMPARE(a.scalar("SELECT order_status FROM orders WHERE id = ?", {sale}),
                 QString("completed"));
    }

    // An answer naming the server id another sale here holds is a refusal,
    // settled as every refusal is: the sale is marked, counts in no figure
    // and its stock is back, and its deletion moves nothing again.
    void anAnswerNamingAnotherSalesIdIsSettledAsARefusal() {
        const QString goods = QStringLiteral("Teapot named twice");
        QVERIFY(newProduct(goods, 5) > 0);
        Till a(*this, QUuid::createUuid().toString(QUuid::WithoutBraces));
        Till b(*this, QUuid::createUuid().toString(QUuid::WithoutBraces));
        const QString first = a.sell(goods, 2);
        QCOMPARE(pushUntilSettled(a.device), 0);
        const QString firstId = a.scalar("SELECT server_id FROM orders WHERE id = ?", {first});
        QVERIFY(firstId != "null");
        const DayFigures before = a.figures();

        const QString second = a.sell(goods, 3);
        QCOMPARE(a.stockOf(goods), 45.0);
        network.spoilNext(
            isSale, Spoiling::answered(
                        201, R"({"success":true,"order_id":)" + firstId.toUtf8() + "}", false));
        QCOMPARE(pushUntilSettled(a.device), 2);
        QCOMPARE(network.spoiled(), 1);
        QVERIFY(a.listed(second).refused);
        QVERIFY(a.scalar("SELECT refusal FROM orders WHERE id = ?", {second})
                    .contains("server id " + firstId));
        QCOMPARE(a.stockOf(goods), 48.0);
        b.pullAll();
        QCOMPARE(a.figures(), before);
        QCOMPARE(b.figures(), before);
        QCOMPARE(serverStock(goods), 48.0);

        await(a.orders.deleteRefused(second));
        QCOMPARE(a.stockOf(goods), 48.0);
        QCOMPARE(a.figures(), before);
        a.pullAll();
        QCOMPARE(a.stockOf(goods), 48.0);
        QCOMPARE(serverSalesOf(first), 1);
    }

    // A refused sale whose receipt voucher was approved here: its deletion
    // takes the voucher whole, header, lines and queued changes.
    void deletingARefusedSaleTakesItsApprovedVoucherWhole() {
        const QString goods = QStringLiteral("Refused mug");
        QVERIFY(newProduct(goods, 5) > 0);
        Till a(*this, QUuid::createUuid().toString(QUuid::WithoutBraces));
        const QString sale = a.sell(goods, 2);
        const QString number = a.numberOf(sale);
        const QString voucher =
            a.scalar("SELECT id FROM vouchers WHERE description = ?", {"POS Sale #" + number});
        QVERIFY(voucher != "null");
        if (a.scalar("SELECT status FROM vouchers WHERE id = ?", {voucher}) == "draft")
            await(a.vouchers.approveVoucher(voucher));
        QCOMPARE(a.scalar("SELECT status FROM vouchers WHERE id = ?", {voucher}),
                 QString("approved"));
        network.spoilNext(
            isSale,
            Spoiling::answered(422, R"({"message":"The selected cart.0.id is invalid."})", false));
        QVERIFY(pushUntilSettled(a.device) >= 2);
        QVERIFY(a.listed(sale).refused);
        QCOMPARE(a.stockOf(goods), 50.0);

        await(a.orders.deleteRefused(sale));
        QCOMPARE(a.scalar("SELECT (SELECT COUNT(*) FROM vouchers WHERE id = ?1) + (SELECT "
                          "COUNT(*) FROM voucher_items WHERE voucher_id = ?1) + (SELECT COUNT(*) "
                          "FROM sync_queue WHERE entity_id IN (?1, ?2) AND status <> 'completed')",
                          {voucher, sale}),
                 QString("0"));
        QCOMPARE(a.stockOf(goods), 50.0);
        QCOMPARE(serverVouchersOf(number), 0);
        QCOMPARE(serverSalesOf(sale), 0);
    }
};

LUMORA_TEST_MAIN(TestTwoTillRefusedSales)

#include "tst_two_till_refused_sales.moc"
