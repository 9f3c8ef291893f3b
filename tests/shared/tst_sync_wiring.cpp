// How the application context wires the sync engine: which sign-ins start
// it, what returning to the foreground does, what a sign-out during a full
// sync leaves, and what the shell shows of the queue and the sync. Real
// context, real screens, the fake server on loopback, and the sync's clock
// compressed a hundredfold.

#include "core/sync/known_server_clock.h"
#include "core/sync/sync_clock.h"
#include "core/sync/sync_engine.h"
#include "features/pos/data/order_service.h"
#include "features/pos/ui/pos_feature.h"
#include "features/products/data/product_repository.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/log_capture.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

const QString api = FakeSyncServer::apiPrefix;
const QString rolesPath = api + "/role/list";
const QString lastChangePath = api + "/sync/last-change";
// Real seconds per second of the sync's clock.
constexpr double clockScale = 0.01;

// What the secure store holds at start.
enum class Saved { nothing, tokenOnly, tokenAndDomain };

// Seconds of the sync's clock between two requests' arrivals.
double clockSecondsBetween(const RecordedRequest& earlier, const RecordedRequest& later) {
    return double(earlier.receivedAt.msecsTo(later.receivedAt)) / clockScale / 1000.0;
}

// The platform's notice of the application coming back to the foreground;
// the offscreen platform has no background to come back from.
void resume() {
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
}

} // namespace

class TestSyncWiring : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> env;
    std::unique_ptr<FakeSyncServer> sync;
    std::shared_ptr<SyncClock> clock;
    ScriptedConnectivitySource* connectivity = nullptr;
    std::unique_ptr<AppFixture> fixture;
    std::unique_ptr<LumoraApp> root;

    // The application started over the fake server, the splash shown;
    // `timeScale` as the environment takes it.
    void start(Saved saved, double timeScale = 1.0) {
        env = std::make_unique<ApiTestEnvironment>(timeScale);
        const QString domain = env->tenantDomain();
        const auto store = [saved, domain](MemorySecureStore& secrets) {
            // The last user's cached profile, which opens the dashboard.
            awaitTask(secrets.write(CurrentUserProfileNotifier::cacheKey,
                                    R"({"server_id":1,"role_id":1,"permissions":[]})"));
            if (saved == Saved::nothing)
                return;
            awaitTask(secrets.write(AuthNotifier::tokenKey, "saved-token"));
            if (saved == Saved::tokenAndDomain)
                awaitTask(secrets.write(AuthNotifier::tenantDomainKey, domain));
        };
        sync = std::make_unique<FakeSyncServer>(env->server);
        // The pulls of a full sync find nothing on this server.
        sync->setReadHandler([](const RecordedRequest&) {
            return FakeResponse::json(404, JsonObject{{"message", "Not found"}});
        });
        clock = std::make_shared<SyncClock>(clockScale);
        fixture = std::make_unique<AppFixture>(
            "en", store, env->environment, [this](AppContextOptions& options) {
                auto source = std::make_unique<ScriptedConnectivitySource>();
                connectivity = source.get();
                options.connectivitySource = std::move(source);
                options.syncClock = clock;
            });
        fixture->addFeatures({.splashMinimumTime = 50ms});
        root = std::make_unique<LumoraApp>(fixture->ctx());
        root->resize(900, 700);
        root->show();
    }

    QList<RecordedRequest> requestsTo(const QString& path) const {
        return env->server.requestsTo(path);
    }

    void signInOnTheLoginScreen() {
        QTRY_COMPARE(fixture->router().currentLocation(), "/login");
        env->server.on("POST", api + "/login",
                       FakeResponse::json(200, JsonObject{{"token", "T1"}}));
        env->server.on(
            "GET", api + "/profile",
            FakeResponse::json(
                200, JsonObject{{"id", 9}, {"email", "sara@example.com"}, {"role_id", 1}}));
        QWidget* page = root->currentPage();
        QTest::keyClicks(page->findChild<LTextField*>("domainField")->lineEdit(),
                         env->tenantDomain());
        QTest::keyClicks(page->findChild<LTextField*>("emailField")->lineEdit(),
                         "sara@example.com");
        QTest::keyClicks(page->findChild<LTextField*>("passwordField")->lineEdit(), "secret-1");
        page->findChild<LButton*>("signInButton")->click();
    }

    QString syncRowText() const {
        return root->shell()->findChild<QLabel*>("syncStatusText")->text();
    }

private slots:
    void cleanup() {
        root.reset();
        fixture.reset();
        sync.reset();
        env.reset();
        clock.reset();
    }

    void signInStartsOneFullSyncThenPolls_data() {
        QTest::addColumn<bool>("saved");
        QTest::newRow("sign-in on the login screen") << false;
        QTest::newRow("saved sign-in at start") << true;
    }
    void signInStartsOneFullSyncThenPolls() {
        QFETCH(bool, saved);
        start(saved ? Saved::tokenAndDomain : Saved::nothing);
        sync->setLastChange("m1", std::nullopt, "\"e1\"");
        if (!saved)
            signInOnTheLoginScreen();
        QTRY_COMPARE(fixture->router().currentLocation(), "/dashboard");

        // The full sync asks for the marker once, before its pull; the
        // second request is the first poll.
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo(lastChangePath).size() >= 2, kTestWaitMs);
        const QList<RecordedRequest> roles = requestsTo(rolesPath);
        QCOMPARE(roles.size(), 1);
        QCOMPARE(roles.first().header("Authorization"),
                 QByteArray(saved ? "Bearer saved-token" : "Bearer T1"));
        const QList<RecordedRequest> markers = requestsTo(lastChangePath);
        QVERIFY(markers[0].receivedAt <= roles.first().receivedAt);
        QVERIFY(!markers[1].hasHeader("If-None-Match"));
        // One poll interval (30 s) after the full sync ended at the earliest:
        // the tick that comes first finds the full sync's cooldown running.
        QVERIFY2(clockSecondsBetween(markers[0], markers[1]) >= 29.0,
                 qPrintable(QString::number(clockSecondsBetween(markers[0], markers[1]))));
        // The poll found the marker it already knew: no second full sync.
        QCOMPARE(requestsTo(rolesPath).size(), 1);
    }

    // A phase of a full sync, by the request that opens it.
    void signOutDuringAFullSyncThenSignIn_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("first push") << QByteArray("POST") << QString();
        QTest::newRow("change marker") << QByteArray("GET") << lastChangePath;
        QTest::newRow("profile") << QByteArray("GET") << api + "/profile";
        QTest::newRow("master_data") << QByteArray("GET") << rolesPath;
        QTest::newRow("contacts_accounts") << QByteArray("GET") << api + "/category/list";
        QTest::newRow("products") << QByteArray("GET") << api + "/product/list";
        QTest::newRow("orders") << QByteArray("GET") << api + "/order/list";
        QTest::newRow("grn") << QByteArray("GET") << api + "/purchase/grn/list";
        QTest::newRow("returns") << QByteArray("GET") << api + "/sales-return/list";
    }
    void signOutDuringAFullSyncThenSignIn() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // The held request gets no answer until the client's time-out ends it.
        start(Saved::nothing, firingTimeScale);
        QTRY_COMPARE(fixture->router().currentLocation(), "/login");
        AppContext& ctx = fixture->ctx();
        auto holding = std::make_shared<bool>(true);
        const auto held = [holding, method, path](const RecordedRequest& request) {
            return *holding && request.method == method && (path.isEmpty() || request.path == path);
        };
        const auto heldCount = [this, method, path] {
            int count = 0;
            for (const RecordedRequest& request : env->server.requests())
                count += request.method == method && (path.isEmpty() || request.path == path);
            return count;
        };
        sync->setScript([held](const RecordedRequest& request) {
            return held(request) ? FakeSyncServer::Outcome::refused(FakeResponse::stalled())
                                 : FakeSyncServer::Outcome::stored();
        });
        sync->setReadHandler([held](const RecordedRequest& request) {
            return held(request) ? FakeResponse::stalled()
                                 : FakeResponse::json(404, JsonObject{{"message", "Not found"}});
        });
        env->server.on("GET", lastChangePath, [held](const RecordedRequest& request) {
            return held(request) ? FakeResponse::stalled()
                                 : FakeResponse::json(200, JsonObject{{"last_change", "m1"}});
        });
        // A change waiting, so that the full sync opens with a push.
        NewProduct tea;
        tea.name = "Tea";
        await(ProductRepository(ctx.database(), ctx.syncQueue()).create(tea));
        fixture->router().go("/dashboard");

        awaitTask(ctx.auth().setAuth(env->tenantDomain(), "T1"));
        ctx.startInitialSync();
        QTRY_COMPARE(heldCount(), 1);
        SyncEngine& engine = ctx.syncEngine();
        QVERIFY(engine.isFullSyncing());
        QVERIFY(ctx.syncState().state().isSyncing);
        QCOMPARE(syncRowText(), "Syncing...");

        // The first request of every group of pulls, as far as they came.
        const auto pullCounts = [this] {
            QList<int> counts;
            for (const QString& pull :
                 {api + "/profile", rolesPath, api + "/category/list", api + "/product/list",
                  api + "/order/list", api + "/purchase/grn/list", api + "/sales-return/list"})
                counts << requestsTo(pull).size();
            return counts;
        };
        LogCapture log;
        ctx.signOutToLogin();
        const QList<int> atSignOut = pullCounts();
        QTRY_VERIFY(!ctx.auth().state().isAuthenticated());
        QVERIFY(!engine.isFullSyncing());
        QVERIFY(!ctx.syncState().state().isSyncing);
        QCOMPARE(ctx.syncState().state().progress, 0);
        // The held request times out; the run left behind stops there.
        QTRY_VERIFY(log.text().contains("left behind by a reset has stopped"));
        // It pulled nothing more once it was left behind.
        QCOMPARE(pullCounts(), atSignOut);

        *holding = false;
        QSignalSpy finished(&engine, &SyncEngine::fullSyncFinished);
        awaitTask(ctx.auth().setAuth(env->tenantDomain(), "T1"));
        ctx.startInitialSync();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kTestWaitMs);
        // The signed-in user's role opens the dashboard again.
        fixture->holdAdministratorProfile();
        fixture->router().go("/dashboard");
        QTRY_VERIFY(root->shell());
        const SyncState& state = ctx.syncState().state();
        QVERIFY(!state.isSyncing);
        QCOMPARE(state.progress, 100);
        QVERIFY(state.lastSyncAt.has_value());
        QVERIFY(syncRowText() != "Syncing...");
        // The new run went through every group once.
        QList<int> once = atSignOut;
        for (int& count : once)
            ++count;
        QCOMPARE(pullCounts(), once);
        // Polling goes on: the full sync's marker, then a poll.
        const int markers = requestsTo(lastChangePath).size();
        QTRY_VERIFY(requestsTo(lastChangePath).size() > markers);
        QCOMPARE(finished.size(), 1);
    }

    // The pulls' answers tell the server's clock, an hour ahead of this
    // till's here: the context's server clock runs with it, the point of
    // sale dates a sale by it, and the offset is kept for the next run.
    void theServersClockIsLearntFromThePullsAndDatesSales() {
        start(Saved::tokenAndDomain);
        const QByteArray date = QLocale::c()
                                    .toString(QDateTime::currentDateTimeUtc().addSecs(3600),
                                              QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
                                    .toLatin1();
        sync->setReadHandler([date](const RecordedRequest&) {
            return FakeResponse::json(404, JsonObject{{"message", "Not found"}})
                .withHeader("Date", date);
        });
        QTRY_COMPARE(fixture->router().currentLocation(), "/dashboard");
        KnownServerClock& clock = fixture->ctx().serverClock();
        QTRY_VERIFY_WITH_TIMEOUT(clock.offsetMs().has_value(), kTestWaitMs);
        // The answers came within a minute of the time they name.
        const auto anHourAhead = [](qint64 ms) { return qAbs(ms - 3'600'000) < 60'000; };
        QVERIFY2(anHourAhead(*clock.offsetMs()), qPrintable(QString::number(*clock.offsetMs())));
        const std::optional<qint64> kept =
            fixture->ctx().preferences().integer(QStringLiteral("server_clock_offset_ms"));
        QVERIFY(kept && anHourAhead(*kept));

        connectivity->goOffline();
        const QString tea = catalogue_records::product(
            fixture->ctx().database(),
            {.name = "Tea", .sellingPrice = 2, .serverId = QStringLiteral("5"), .quantity = 9});
        const CartItem line{
            .productId = tea, .name = "Tea", .price = 2, .quantity = 1, .maxStock = 9};
        const QString sale =
            await(fixture->feature<PosFeature>().orders().placeOrder(CartState{{line}}, {}, 2));
        const qint64 madeAt = sqlToInteger(await(fixture->ctx().database().run([sale](Session& s) {
            return s.scalar("SELECT created_at FROM orders WHERE id = ?", {sale});
        })));
        QVERIFY2(anHourAhead((madeAt - QDateTime::currentSecsSinceEpoch()) * 1000),
                 qPrintable(QString::number(madeAt)));
    }

    void tokenWithoutDomainStartsNothing() {
        start(Saved::tokenOnly);
        QTRY_COMPARE(fixture->router().currentLocation(), "/login");
        // The splash decided on the login: no sync ran, none polls, and
        // nothing was sent, so nothing can reach the server later.
        const SyncEngine& engine = fixture->ctx().syncEngine();
        QVERIFY(!engine.lastFullSyncAt());
        QVERIFY(!engine.isFullSyncing());
        QVERIFY(!engine.isPolling());
        QCOMPARE(env->network.sentPaths(), QStringList());
        QCOMPARE(env->server.requests().size(), 0);
    }

    void resumesWithinTheCooldownStartOneFullSync() {
        start(Saved::tokenAndDomain);
        QTRY_COMPARE(fixture->router().currentLocation(), "/dashboard");
        SyncEngine& engine = fixture->ctx().syncEngine();
        QTRY_VERIFY_WITH_TIMEOUT(engine.lastFullSyncAt().has_value() && !engine.isFullSyncing(),
                                 kTestWaitMs);
        QCOMPARE(requestsTo(rolesPath).size(), 1);
        clock->advance(31s);

        QSignalSpy finished(&engine, &SyncEngine::fullSyncFinished);
        resume();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kTestWaitMs);
        QCOMPARE(requestsTo(rolesPath).size(), 2);
        // Back again within 30 s of that sync: the cooldown holds it, as the
        // return decides at once.
        LogCapture log;
        resume();
        QVERIFY(!engine.isFullSyncing());
        QVERIFY(log.text().contains("cooldown active"));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(requestsTo(rolesPath).size(), 2);
        // Once the 30 s are over, the next return syncs again.
        clock->advance(31s);
        resume();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kTestWaitMs);
        QCOMPARE(requestsTo(rolesPath).size(), 3);
    }

    void shellCountersFollowTheQueue() {
        start(Saved::nothing);
        QTRY_COMPARE(fixture->router().currentLocation(), "/login");
        // Queued before the shell exists (and, signed out, not pushed).
        NewProduct tea;
        tea.name = "Tea";
        const QString teaId = await(
            ProductRepository(fixture->ctx().database(), fixture->ctx().syncQueue()).create(tea));
        QTRY_COMPARE(fixture->ctx().pendingSyncCount(), 1);
        fixture->router().go("/dashboard");
        QCOMPARE(syncRowText(), "Pending Sync: 1");
        QVERIFY(visibleTexts(root->currentPage()).join('\n').contains("Pending Sync: 1"));

        // What the row shows at every count the queue reports.
        auto shown = std::make_shared<QStringList>();
        connect(&fixture->ctx(), &AppContext::pendingSyncCountChanged, this,
                [this, shown] { shown->append(syncRowText()); });
        // Signing in starts the full sync, which pushes the change.
        awaitTask(fixture->ctx().auth().setAuth(env->tenantDomain(), "T1"));
        fixture->ctx().startInitialSync();
        QTRY_COMPARE_WITH_TIMEOUT(sync->applied().size(), 1, kTestWaitMs);
        QTRY_COMPARE(syncRowText(), "Sync Complete");
        QCOMPARE(sync->applied().first().localId, teaId);
        QVERIFY(!visibleTexts(root->currentPage()).join('\n').contains("Pending Sync"));

        // A change queued now shows at once and goes when it is pushed.
        shown->clear();
        NewProduct coffee;
        coffee.name = "Coffee";
        await(ProductRepository(fixture->ctx().database(), fixture->ctx().syncQueue())
                  .create(coffee));
        QTRY_COMPARE_WITH_TIMEOUT(sync->applied().size(), 2, kTestWaitMs);
        QTRY_COMPARE(syncRowText(), "Sync Complete");
        QCOMPARE(shown->first(), "Pending Sync: 1");
        QCOMPARE(shown->last(), "Sync Complete");
    }
};

LUMORA_TEST_MAIN(TestSyncWiring)
#include "tst_sync_wiring.moc"
