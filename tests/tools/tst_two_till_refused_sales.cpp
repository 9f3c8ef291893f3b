// Two tills, each with its own database file, against the tenant simulator
// over real HTTPS, each having pulled the whole shop (its accounts among it).
// B deletes goods while A, offline, sells them with goods that stay: the
// server refuses A's sale on its push, and its receipt voucher fails with it,
// never reaching the server. A's sale is marked not accepted with the
// server's reason, its stock is back, and A's sales figures, its stock and
// B's agree with the server's, before and after the refusal is archived and
// once the shop deleted the sale.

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
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QJsonArray>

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
    QNetworkAccessManager network;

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
};

LUMORA_TEST_MAIN(TestTwoTillRefusedSales)

#include "tst_two_till_refused_sales.moc"
