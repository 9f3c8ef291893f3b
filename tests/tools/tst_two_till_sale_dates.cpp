// Two tills, each with its own database file, against the tenant simulator
// over real HTTPS. Till A, whose clock runs ten minutes ahead of the
// server's, pulls (and learns the server's clock from its answers), then
// sells offline just before midnight and pushes the sale just after it. The
// sale is of the day it was made on the server's clock everywhere: on A (its
// order and its receipt voucher), on the server, and on B, which pulls it.
//
// Midnight is put between the sale and its push by this program's time zone
// (local midnight one or two seconds after the sale), so no clock but A's
// own is moved.

#include "core/sync/data_sync_service.h"
#include "core/sync/known_server_clock.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/preferences.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/pos/data/order_service.h"
#include "features/reports/data/daily_sales_repository.h"
#include "simulator_process.h"
#include "simulator_till_client.h"
#include "support/await.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QJsonArray>

#include <ctime>

namespace {

const QString password = QStringLiteral("pw-sale-dates");
constexpr qint64 tillAheadSecs = 600;

// This program's local time zone for as long as it lives: local midnight
// falls at `midnight` (whole seconds since the epoch), with no daylight
// saving. The zone it replaces comes back after.
class MidnightAt {
public:
    explicit MidnightAt(qint64 midnight)
        : m_before(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ")) {
        // A POSIX zone "hh:mm:ss" west of UTC: local = UTC - that offset.
        const qint64 west = midnight % 86400;
        set(QStringLiteral("XMT+%1:%2:%3")
                .arg(west / 3600, 2, 10, QLatin1Char('0'))
                .arg(west / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(west % 60, 2, 10, QLatin1Char('0'))
                .toLatin1());
    }
    ~MidnightAt() {
        if (m_had)
            set(m_before);
        else
            set({});
    }
    MidnightAt(const MidnightAt&) = delete;
    MidnightAt& operator=(const MidnightAt&) = delete;

private:
    static void set(const QByteArray& zone) {
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
    }

    QByteArray m_before;
    bool m_had;
};

} // namespace

class TestTwoTillSaleDates : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    std::unique_ptr<SimulatorClient> http;
    QNetworkAccessManager network;

    // A till that pulled the whole shop, its clock `aheadSecs` ahead of the
    // wall clock. Offline, its sales wait in its queue for its push.
    struct Till {
        Till(TestTwoTillSaleDates& test, const QString& deviceId, qint64 aheadSecs)
            : client(
                  simulatorTillClient(test.simulator, test.network, test.http->token, deviceId)) {
            device.auth = AuthState{test.http->token, test.simulator.domain, false};
            device.client = client;
            device.connectivitySource->goOffline();
            serverClock.till().setSource(
                [aheadSecs] { return QDateTime::currentDateTime().addSecs(aheadSecs); });
            pulls.onServerTime = [this](const QDateTime& time) { serverClock.told(time); };
            pulls.setWait(
                [](std::chrono::milliseconds, QObject*) -> QCoro::Task<void> { co_return; });
            pullAll();
        }

        SyncTestContext device;
        std::shared_ptr<TenantHttpClient> client;
        QTemporaryDir folder;
        Preferences preferences{folder.filePath(QStringLiteral("pulls.ini"))};
        DataSyncService pulls{client, *device.db, SyncTimestamps(preferences)};
        KnownServerClock serverClock;
        VoucherRepository vouchers{*device.db, [] { return std::shared_ptr<HttpClient>(); },
                                   [] { return false; }};
        OrderService sales{*device.db, vouchers, [] { return std::shared_ptr<HttpClient>(); },
                           [] { return false; }, serverClock.clock()};

        void pullAll() {
            SyncStateHolder state;
            QVERIFY(awaitTask(pulls.syncAll(state)));
        }

        QString scalar(const QString& sql, const SqlArgs& args = {}) {
            return await(device.db->run([sql, args](Session& s) {
                const SqlValue value = s.scalar(sql, args);
                return isNull(value) ? QStringLiteral("null") : sqlToText(value);
            }));
        }

        // The day's sales as the Daily Sales report counts them.
        QPair<int, double> dailySales(const QDate& day) {
            const DailySalesData sales = await(device.db->run(
                [day](Session& s) { return DailySalesRepository::select(s, day, day); }));
            return {sales.totalOrders, sales.totalAmount};
        }
    };

private slots:
    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        QVERIFY(http->signIn("admin@demo.test", password));
    }

    void aSaleSentAfterMidnightStaysOnTheDayItWasMade() {
        const QString name = QStringLiteral("Midnight tea");
        const SimReply product = http->send(
            "POST", "/product/store", {{"name", name}, {"selling_price", 4}, {"quantity", 20}});
        QCOMPARE(product.status, 201);
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-00000000da01"), tillAheadSecs);
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-00000000db02"), 0);
        // A's answers told it how far its clock runs from the server's.
        QVERIFY(a.serverClock.offsetMs().has_value());
        QVERIFY2(qAbs(*a.serverClock.offsetMs() + tillAheadSecs * 1000) < 2000,
                 qPrintable(QString::number(*a.serverClock.offsetMs())));

        const CartItem tea{.productId = a.scalar("SELECT id FROM products WHERE name = ?", {name}),
                           .name = name,
                           .price = 4,
                           .quantity = 3,
                           .maxStock = 20,
                           .basePrice = 4};
        const QString sale = await(a.sales.placeOrder(CartState{{tea}}, {}, 12));
        const qint64 madeAt =
            a.scalar("SELECT created_at FROM orders WHERE id = ?", {sale}).toLongLong();
        const QString number = a.scalar("SELECT number FROM orders WHERE id = ?", {sale});
        const QString voucherDate = a.scalar(
            "SELECT voucher_date FROM vouchers WHERE description = ?", {"POS Sale #" + number});
        QCOMPARE(voucherDate, QString::number(madeAt));

        // The day ends between the sale and its push.
        const qint64 midnight = QDateTime::currentSecsSinceEpoch() + 2;
        QVERIFY(madeAt < midnight);
        const MidnightAt zone(midnight);
        const QDate day = QDateTime::fromSecsSinceEpoch(madeAt).date();
        QCOMPARE(QDateTime::fromSecsSinceEpoch(midnight).time(), QTime(0, 0));
        QCOMPARE(QDateTime::fromSecsSinceEpoch(midnight).date(), day.addDays(1));
        QVERIFY(waitUntil([midnight] { return QDateTime::currentSecsSinceEpoch() >= midnight; }));
        QCOMPARE(pushUntilSettled(a.device), 0);

        // The server keeps the time it was made.
        QJsonObject kept;
        for (const auto& row :
             http->get("/order/list", {{"limit", "2000"}}).json().value("orders").toArray())
            if (row.toObject().value("local_id").toString() == sale)
                kept = row.toObject();
        QCOMPARE(QDateTime::fromString(kept.value("order_date").toString(), Qt::ISODateWithMs)
                     .toSecsSinceEpoch(),
                 madeAt);

        b.pullAll();
        a.pullAll();
        const QString onB = b.scalar("SELECT id FROM orders WHERE number = ?", {number});
        QVERIFY(onB != "null");
        QCOMPARE(b.scalar("SELECT created_at FROM orders WHERE id = ?", {onB}).toLongLong(),
                 madeAt);
        // The two tills' Daily Sales agree on that day and on the next.
        for (const QDate& date : {day, day.addDays(1)})
            QCOMPARE(a.dailySales(date), b.dailySales(date));
        QVERIFY(a.dailySales(day).first >= 1);
        QCOMPARE(a.scalar("SELECT created_at FROM orders WHERE id = ?", {sale}).toLongLong(),
                 madeAt);
    }
};

LUMORA_TEST_MAIN(TestTwoTillSaleDates)

#include "tst_two_till_sale_dates.moc"
