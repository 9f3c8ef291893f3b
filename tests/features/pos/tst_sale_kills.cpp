// A sale is written whole, and a document is queued before it is sent: a
// till process placing orders is killed at random moments (offline, and
// against the fake tenant server on loopback), and every order it left has
// its lines, its stock changes, its receipt voucher and their queued
// changes; a till killed while a voucher's direct request is out leaves the
// voucher queued under that request's key, which the server applies once.
//
// The till is this program started again with "--till"; the kill moments
// come from the seed in LUMORA_KILL_SEED (a new one when unset), printed
// when a test fails.

#include "core/api/tenant_http_client.h"
#include "core/sync/sync_queue_dao.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/pos/data/checkout_lookups.h"
#include "features/pos/data/order_service.h"
#include "features/pos/providers/checkout_state.h"
#include "support/await.h"
#include "support/kill_runs.h"
#include "support/raw_sqlite.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>

namespace {

const QString offline = QStringLiteral("offline");
constexpr int productCount = 6;
constexpr double openingStock = 1.0e9;
constexpr int killsPerRun = 20;

// ---- the till process ------------------------------------------------------

// What the till process runs on: the database file, and the tenant server
// it trusts through the certificate file, or none when offline.
struct Till {
    Till(const QString& databasePath, const QString& certificateFile, const QString& domain)
        : db(databasePath)
        , online(domain != offline) {
        ApiEnvironment environment;
        environment.network = &network;
        environment.serviceDomain = domain;
        environment.deviceId = QStringLiteral("till-under-test");
        environment.trustedCaCertificates = ApiEnvironment::readCaCertificates({certificateFile});
        client = std::make_shared<TenantHttpClient>(
            environment, AuthState{QStringLiteral("token-1"), domain, false}, nullptr);
    }

    QNetworkAccessManager network;
    AppDatabase db;
    bool online;
    std::shared_ptr<HttpClient> client;
    VoucherRepository vouchers{db, [this] { return client; }, [this] { return online; }};
    CheckoutLookups lookups{db};
    CheckoutState checkout{lookups};
    OrderService orders{db, vouchers, [this] { return client; }, [this] { return online; }};
};

// Places orders of one to three random lines, paid in full, until killed.
QCoro::Task<void> placeOrdersForever(Till& till, quint32 seed) {
    auto opening = till.db.run([](Session&) {});
    co_await std::move(opening);
    kill_runs::say("ready");
    QRandomGenerator random(seed);
    for (;;) {
        CartState cart;
        const int lines = random.bounded(1, 4);
        for (int i = 0; i < lines; ++i) {
            const int product = random.bounded(productCount);
            cart.items.append({.productId = "p-" + QString::number(product),
                               .name = "Item " + QString::number(product),
                               .price = double(product + 1),
                               .quantity = double(random.bounded(1, 4)),
                               .maxStock = openingStock,
                               .basePrice = double(product + 1)});
        }
        try {
            auto placing =
                till.orders.placeOrder(cart, till.checkout.orderChoices(), cart.grandTotal());
            co_await std::move(placing);
            kill_runs::say("sold");
        } catch (const std::exception& error) {
            std::fprintf(stderr, "placeOrder failed: %s\n", error.what());
        }
    }
}

QCoro::Task<void> createOneVoucher(Till& till) {
    auto opening = till.db.run([](Session&) {});
    co_await std::move(opening);
    kill_runs::say("ready");
    auto creating =
        till.vouchers.create(QString("Receipt"),
                             {{.accountId = "a-cash", .accountName = "Cash", .debit = 40},
                              {.accountId = "a-revenue", .accountName = "Revenue", .credit = 40}},
                             "RV", QDateTime::currentDateTime());
    co_await std::move(creating);
    kill_runs::say("voucher sent");
}

// "--till orders|voucher DATABASE CERTIFICATE DOMAIN|offline SEED"
int runTill(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 7)
        return 2;
    Till till(args[3], args[4], args[5]);
    auto work =
        args[2] == "voucher" ? createOneVoucher(till) : placeOrdersForever(till, args[6].toUInt());
    return app.exec();
}

// ---- the test side ---------------------------------------------------------

// A loopback tenant server (or none) and a shop whose products and receipt
// accounts it knows.
struct Shop {
    ApiTestEnvironment api;
    FakeSyncServer sync{api.server};
    QTemporaryDir folder;
    QString databasePath = folder.filePath("lumora_pos.db");
    QString certificateFile = folder.filePath("tenant-ca.pem");

    Shop() {
        kill_runs::writeCaCertificate(certificateFile);
        AppDatabase db(databasePath);
        await(db.run([](Session& s) {
            for (int i = 0; i < productCount; ++i) {
                auto product = ProductsCompanion::insert("p-" + QString::number(i),
                                                         "Item " + QString::number(i), i + 1);
                product.serverId = QString::number(500 + i);
                product.quantity = openingStock;
                s.insert(Product::table(), product);
            }
            for (const auto& [id, code, role, serverId] :
                 {std::tuple{"a-cash", "1110", "main_cash", "11"},
                  std::tuple{"a-revenue", "4100", "sales_revenue", "41"}}) {
                auto account = AccountsCompanion::insert(id, code, id, "asset", "debit");
                account.defaultFor = QString(role);
                account.serverId = QString(serverId);
                s.insert(Account::table(), account);
            }
        }));
        db.close();
    }

    std::unique_ptr<QProcess> startTill(const QString& mode, const QString& domain, quint32 seed) {
        auto till = std::make_unique<QProcess>();
        endWithThisProgram(*till);
        till->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_LOGGING_RULES", "*.debug=false");
        till->setProcessEnvironment(environment);
        till->start(QCoreApplication::applicationFilePath(),
                    {"--till", mode, databasePath, certificateFile, domain, QString::number(seed)});
        return till;
    }
};

} // namespace

class TestSaleKills : public QObject {
    Q_OBJECT

    quint32 m_seed = 0;

private slots:
    void init() { m_seed = 0; }
    void cleanup() {
        if (QTest::currentTestFailed() && m_seed != 0)
            qWarning("kill moments from LUMORA_KILL_SEED=%u", m_seed);
    }

    void everyStoredSaleIsWhole_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("online");
        for (quint32 i = 0; i < 3; ++i) {
            const quint32 seed = kill_runs::baseSeed() + i;
            QTest::addRow("offline, seed %u", seed) << seed << false;
            QTest::addRow("online, seed %u", seed) << seed << true;
        }
    }
    void everyStoredSaleIsWhole() {
        QFETCH(quint32, seed);
        QFETCH(bool, online);
        m_seed = seed;
        Shop shop;
        const QString domain = online ? shop.api.tenantDomain() : offline;
        QRandomGenerator moments(seed);
        for (int kill = 0; kill < killsPerRun; ++kill) {
            const auto till = shop.startTill("orders", domain, moments.generate());
            QVERIFY2(kill_runs::waitForLine(*till, "ready"), "the till did not start");
            // An online sale waits for the server, which may take longer than the
            // longest moment below; the first run sells once before it is killed,
            // so the file always holds a sale to check.
            if (kill == 0)
                QVERIFY2(kill_runs::waitForLine(*till, "sold"), "the till sold nothing");
            // Long enough for a few sales, short enough to land inside one.
            QTest::qWait(int(moments.bounded(5, 120)));
            kill_runs::killNow(*till);
        }

        RawSqlite file(shop.databasePath);
        QCOMPARE(file.scalar("PRAGMA integrity_check"), QString("ok"));
        const int orders = file.scalar("SELECT COUNT(*) FROM orders").toInt();
        QVERIFY2(orders > 0, "no sale was stored");
        // Every order has lines, and they add up to its amount.
        QCOMPARE(file.scalar("SELECT COUNT(*) FROM orders o WHERE NOT EXISTS "
                             "(SELECT 1 FROM order_items i WHERE i.order_id = o.id)"),
                 QString("0"));
        QCOMPARE(file.scalar("SELECT COUNT(*) FROM orders o WHERE ABS(o.order_amount - "
                             "(SELECT SUM(i.price * i.quantity) FROM order_items i "
                             "WHERE i.order_id = o.id)) > 0.005"),
                 QString("0"));
        // Stock moved by exactly what the stored lines sold.
        QCOMPARE(
            file.scalar(
                QStringLiteral(
                    "SELECT COUNT(*) FROM products p WHERE ABS(p.quantity + COALESCE((SELECT "
                    "SUM(i.quantity) FROM order_items i WHERE i.product_id = p.id), 0) - %1) > "
                    "0.000001")
                    .arg(openingStock, 0, 'f', 0)),
            QString("0"));
        // One receipt voucher per order, of its amount, and no other.
        QCOMPARE(file.scalar("SELECT COUNT(*) FROM vouchers"), QString::number(orders));
        QCOMPARE(
            file.scalar("SELECT COUNT(*) FROM orders o WHERE (SELECT COUNT(*) FROM vouchers "
                        "v WHERE v.description = 'POS Sale #' || upper(substr(o.id, 1, 8)) AND "
                        "ABS(v.total_amount - o.order_amount) < 0.005) <> 1"),
            QString("0"));
        QCOMPARE(file.scalar("SELECT COUNT(*) FROM vouchers v WHERE (SELECT COUNT(*) FROM "
                             "voucher_items i WHERE i.voucher_id = v.id) <> 2"),
                 QString("0"));
        // Every order's creation and every voucher's is queued once, in the
        // transaction that wrote it.
        QCOMPARE(file.scalar("SELECT COUNT(*) FROM orders o WHERE (SELECT COUNT(*) FROM "
                             "sync_queue q WHERE q.entity_type = 'order' AND q.entity_id = o.id) "
                             "<> 1"),
                 QString("0"));
        QCOMPARE(file.scalar("SELECT COUNT(*) FROM sync_queue q WHERE q.entity_type = 'order' "
                             "AND NOT EXISTS (SELECT 1 FROM orders o WHERE o.id = q.entity_id)"),
                 QString("0"));
        QCOMPARE(file.scalar("SELECT COUNT(*) FROM vouchers v WHERE (SELECT COUNT(*) FROM "
                             "sync_queue q WHERE q.entity_type = 'voucher' AND q.operation = "
                             "'create' AND q.entity_id = v.id AND q.idempotency_key <> '') <> 1"),
                 QString("0"));
        QCOMPARE(file.scalar("SELECT COUNT(*) FROM sync_queue WHERE entity_type = 'voucher' AND "
                             "NOT EXISTS (SELECT 1 FROM vouchers v WHERE v.id = entity_id)"),
                 QString("0"));
        if (online) {
            // A confirmed order or voucher has its server id and its queued
            // creation done.
            QCOMPARE(file.scalar("SELECT COUNT(*) FROM orders o JOIN sync_queue q ON "
                                 "q.entity_id = o.id WHERE o.synced = 1 AND (o.server_id IS NULL "
                                 "OR q.status <> 'completed')"),
                     QString("0"));
            QCOMPARE(file.scalar("SELECT COUNT(*) FROM vouchers v JOIN sync_queue q ON "
                                 "q.entity_id = v.id WHERE v.synced = 1 AND (v.server_id IS NULL "
                                 "OR q.status <> 'completed')"),
                     QString("0"));
        } else {
            QCOMPARE(file.scalar("SELECT COUNT(*) FROM orders WHERE synced = 1"), QString("0"));
        }
    }

    // Killed while its voucher's direct request is out (the server stored
    // it but never answered): after a restart the voucher is queued under
    // that request's key, and the push has the server apply it once.
    void aVoucherWhoseRequestWasOutIsAppliedOnce() {
        Shop shop;
        auto stalled = std::make_shared<bool>(true);
        shop.sync.setScript([stalled](const RecordedRequest& request) {
            if (*stalled && request.path.endsWith("/vouchers"))
                return FakeSyncServer::Outcome::storedThen(FakeResponse::stalled());
            return FakeSyncServer::Outcome::stored();
        });
        const auto till = shop.startTill("voucher", shop.api.tenantDomain(), 0);
        QVERIFY2(kill_runs::waitForLine(*till, "ready"), "the till did not start");
        const QString path = FakeSyncServer::apiPrefix + "/vouchers";
        QTRY_COMPARE_WITH_TIMEOUT(shop.api.server.requestsTo(path).size(), 1, kTestWaitMs);
        kill_runs::killNow(*till);
        const QString key =
            QString::fromUtf8(shop.api.server.requestsTo(path).first().header("Idempotency-Key"));
        QVERIFY(!key.isEmpty());

        // The program starts again over the same file.
        AppDatabase db(shop.databasePath);
        SyncQueueDao queue(db);
        const QList<SyncQueueData> rows = await(queue.getAll());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].entityType, QString("voucher"));
        QCOMPARE(rows[0].idempotencyKey, key);
        const QList<Voucher> vouchers = await(db.select(db.vouchers()));
        QCOMPARE(vouchers.size(), 1);
        QCOMPARE(rows[0].entityId, vouchers[0].id);
        QVERIFY(!vouchers[0].synced);

        *stalled = false;
        ConnectivityMonitor connectivity(std::make_unique<ScriptedConnectivitySource>());
        SyncActivityNotifier activity;
        SyncStateHolder state;
        SyncTimestamps timestamps(Preferences(shop.folder.filePath("prefs.ini")));
        FakeDataSyncService inbound;
        const AuthState auth{QStringLiteral("token-1"), shop.api.tenantDomain(), false};
        const auto client = std::make_shared<TenantHttpClient>(shop.api.environment, auth, nullptr);
        SyncEngine::Services services;
        services.db = &db;
        services.queue = &queue;
        services.connectivity = &connectivity;
        services.client = [client] { return std::static_pointer_cast<HttpClient>(client); };
        services.authState = [auth] { return auth; };
        services.inbound = [&inbound] {
            return std::shared_ptr<InboundSync>(std::shared_ptr<void>(), &inbound);
        };
        services.syncState = &state;
        services.activity = &activity;
        services.timestamps = &timestamps;
        services.clock = std::make_shared<SyncClock>(0.001);
        SyncEngine engine(std::move(services));
        await(engine.pushPending());

        const auto requests = shop.api.server.requestsTo(path);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(QString::fromUtf8(requests[1].header("Idempotency-Key")), key);
        QCOMPARE(shop.sync.applied().size(), 1);
        const Voucher voucher = await(db.select(db.vouchers())).first();
        QCOMPARE(voucher.serverId, QString::number(shop.sync.applied().first().serverId));
        QVERIFY(voucher.synced);
        db.close();
    }
};

int main(int argc, char* argv[]) {
    if (argc > 1 && qstrcmp(argv[1], "--till") == 0)
        return runTill(argc, argv);
    QCoreApplication app(argc, argv);
    test_main_detail::Guarded<TestSaleKills> test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sale_kills.moc"
