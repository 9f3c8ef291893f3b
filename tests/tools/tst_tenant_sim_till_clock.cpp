// A till whose clock runs ten minutes ahead of the simulator's, or ten
// minutes behind it, pulls products and vouchers (read by page) and product
// variants (read by change time); a product, its variant and a voucher made
// on the server after that pull arrive with the next one.

#include "core/api/tenant_http_client.h"
#include "core/db/app_database.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "simulator_process.h"
#include "simulator_till_client.h"
#include "support/await.h"
#include "support/db_test_support.h"
#include "support/raw_sqlite.h"
#include "support/test_main.h"

#include <QTemporaryDir>

namespace {

const QString password = QStringLiteral("pw-123456");

} // namespace

class TestTenantSimTillClock : public QObject {
    Q_OBJECT

    SimulatorProcess sim;
    // Makes records on the server's side. Its token is also given to the till, so both act under
    // one sign-in.
    std::unique_ptr<SimulatorClient> http;
    QNetworkAccessManager network;

    qint64 countOf(AppDatabase& db, const QString& sql) {
        return awaitTask(db.run([sql](Session& s) { return sqlToInteger(s.scalar(sql)); }));
    }
    // A failed request only logs a warning here. An answer without an id gives 0, which the test
    // then rejects.
    qint64 made(const QString& path, const QJsonObject& body) {
        const SimReply reply = http->send("POST", path, body);
        if (reply.status != 200 && reply.status != 201)
            qWarning().noquote() << path << reply.status << reply.body;
        return reply.json().value("id").toInteger();
    }

private slots:
    void initTestCase() {
        QVERIFY(sim.start(password));
        http = std::make_unique<SimulatorClient>(sim);
        QVERIFY(http->signIn("admin@demo.test", password));
    }

    void recordsMadeAfterAPullArrive_data() {
        QTest::addColumn<int>("minutes");
        QTest::newRow("the till 10 minutes ahead") << 10;
        QTest::newRow("the till 10 minutes behind") << -10;
    }

    void recordsMadeAfterAPullArrive() {
        QFETCH(int, minutes);
        // Each case gets its own database and preferences, so its first pull starts with no saved
        // sync times, while the simulator is shared by both cases.
        TempDatabaseFile file;
        AppDatabase db(file.path());
        QTemporaryDir folder;
        Preferences preferences(folder.filePath("preferences.ini"));
        DataSyncService service(
            simulatorTillClient(sim, network, http->token,
                                QStringLiteral("7d0c2a44-0000-4000-8000-00000000c10c")),
            db, SyncTimestamps(preferences));
        // Only the service's clock is shifted: 10 minutes adds 600 seconds, -10 takes 600 off. It
        // must be set before the first pull, so that the pull already runs on the shifted time.
        service.setClock(
            Clock([minutes] { return QDateTime::currentDateTime().addSecs(minutes * 60); }));
        // Each sync is awaited before the next starts, with accounts ahead of the vouchers that
        // name them and products ahead of their variants.
        const auto pull = [&] {
            awaitTask(service.syncAccounts());
            awaitTask(service.syncProducts());
            awaitTask(service.syncProductVariants());
            awaitTask(service.syncVouchers());
        };
        pull();
        // The first pull must have brought products and saved a sync time. Otherwise the second
        // would be another first pull and prove nothing about the clock.
        QVERIFY(countOf(db, "SELECT COUNT(*) FROM products") > 0);
        QVERIFY(preferences.text("sync_ts_products").has_value());

        RawSqlite server(sim.data.filePath("tenant.db"));
        // The running simulator uses this file too, so a locked database is waited for, up to 10
        // seconds, instead of failing at once.
        QVERIFY(server.exec("PRAGMA busy_timeout = 10000"));
        // The lowest and highest account ids serve as the voucher's two sides.
        const qint64 account =
            server.scalar("SELECT MIN(id) FROM records WHERE kind = 'account'").toLongLong();
        const qint64 contra =
            server.scalar("SELECT MAX(id) FROM records WHERE kind = 'account'").toLongLong();
        // The minutes keep the names of the two cases apart on the shared simulator.
        const QString name = QStringLiteral("Clock tea %1").arg(minutes);
        const qint64 product =
            made("/product/store", {{"name", name}, {"selling_price", 5}, {"quantity", 10}});
        const qint64 variant =
            made("/product-variant/store",
                 {{"product_id", product}, {"name", "Large"}, {"selling_price", 6}});
        const qint64 voucher = made("/vouchers", {{"type", "RV"},
                                                  {"status", "approved"},
                                                  {"amount", 12},
                                                  {"account_id", account},
                                                  {"contra_account_id", contra}});
        QVERIFY(product > 0 && variant > 0 && voucher > 0);

        // The same service and preferences are used again, so this pull goes on from the sync
        // times the first one saved.
        pull();
        const auto held = [&](const QString& table, qint64 id) {
            return countOf(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE server_id = '%2'")
                                   .arg(table)
                                   .arg(id));
        };
        // Exactly 1 is expected, so a record stored twice fails as well as one that never came.
        QCOMPARE(held("products", product), 1);
        QCOMPARE(held("product_variants", variant), 1);
        QCOMPARE(held("vouchers", voucher), 1);
        db.close();
    }
};

LUMORA_TEST_GUILESS_MAIN(TestTenantSimTillClock)
#include "tst_tenant_sim_till_clock.moc"
