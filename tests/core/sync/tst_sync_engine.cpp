#include "support/sync_test_context.h"
#include "support/sync_test_records.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

const QString api = FakeSyncServer::apiPrefix;

QueuedChange unitUpdate(const QString& id) {
    return QueuedChange{"unit", id, "update", R"({"name":"u"})", "/unit/update", "PUT"};
}

int writeCount(const FakeTenantServer& server) {
    return int(server.requestsTo(api + "/unit/update").size());
}

// Lets the engine's clock run `delay` past every trigger the engine has taken
// and waits for what those triggers started to end. A trigger arms a precise
// timer of its delay; one armed now for the same delay fires after it (timers
// of one length fire in the order they were armed), so once it has fired a
// push or full sync the engine's timer started is under way.
bool passTriggerDelay(SyncTestContext& ctx, std::chrono::milliseconds delay) {
    SyncEngine& engine = ctx.engine();
    // A queued change reaches the engine with the database's notice.
    settleDatabase(*ctx.db);
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    QSignalSpy fired(&marker, &QTimer::timeout);
    marker.start(engine.clock().real(delay));
    return fired.wait(kTestWaitMs) &&
           waitUntil([&] { return !engine.isPushing() && !engine.isFullSyncing(); });
}

// Pauses the engine for its longest rate-limit pause and keeps that pause in
// force however slowly the test runs: its clock is turned back a day, so the
// 60 seconds end a day of its time later.
void pauseForTheTest(SyncTestContext& ctx) {
    for (int i = 0; i < 4; ++i)
        ctx.engine().notifyRateLimited();
    ctx.clock->advance(-24h);
}

qint64 pauseSeconds(SyncEngine& engine) {
    return (engine.clock().now().msecsTo(*engine.rateLimitedUntil()) + 500) / 1000;
}

} // namespace

class TestSyncEngine : public QObject {
    Q_OBJECT

private slots:
    void enqueueTriggerPushesFiveSecondsLater() {
        SyncTestContext ctx(0.002);
        ctx.signIn();
        SyncEngine& engine = ctx.engine();
        const QDateTime queuedAt = engine.clock().now();
        await(ctx.queue->enqueue(unitUpdate("u1")));
        QVERIFY(waitUntil([&] { return writeCount(ctx.api.server) == 1; }));
        QVERIFY(queuedAt.msecsTo(engine.clock().now()) >= 5000);
    }

    void offlineOrPausedEnqueueArmsNothing() {
        SyncTestContext ctx(0.01);
        ctx.signIn();
        SyncEngine& engine = ctx.engine();
        ctx.connectivitySource->current = {ConnectionKind::none};
        await(ctx.queue->enqueue(unitUpdate("u1")));
        QVERIFY(passTriggerDelay(ctx, 5s));
        QCOMPARE(writeCount(ctx.api.server), 0);

        // Paused by a rate limit (60 s after four reports): nothing either,
        // but a direct push runs.
        ctx.connectivitySource->current = {ConnectionKind::wifi};
        pauseForTheTest(ctx);
        await(ctx.queue->enqueue(unitUpdate("u2")));
        QVERIFY(passTriggerDelay(ctx, 5s));
        QCOMPARE(writeCount(ctx.api.server), 0);
        await(engine.pushPending());
        QCOMPARE(writeCount(ctx.api.server), 2);
    }

    void connectivityTriggerRunsAFullSyncAfterAnOfflineReport() {
        SyncTestContext ctx(0.002);
        ctx.signIn();
        SyncEngine& engine = ctx.engine();
        QSignalSpy fullSyncs(&engine, &SyncEngine::fullSyncFinished);
        ctx.connectivitySource->goOnline(ConnectionKind::ethernet);
        QVERIFY(passTriggerDelay(ctx, 5s));
        QCOMPARE(fullSyncs.size(), 0);

        ctx.connectivitySource->goOffline();
        const QDateTime backAt = engine.clock().now();
        ctx.connectivitySource->goOnline();
        QVERIFY(waitUntil([&] { return fullSyncs.size() == 1; }));
        QVERIFY(backAt.msecsTo(*engine.lastFullSyncAt()) >= 5000);
        QCOMPARE(ctx.inbound.syncAllCalls, 1);
        QCOMPARE(ctx.inbound.domains, QStringList{ctx.api.tenantDomain()});
        QCOMPARE(ctx.api.server.requestsTo(api + "/sync/last-change").size(), 1);
    }

    void rateLimitPauseLadder() {
        SyncTestContext ctx(1.0);
        ctx.signIn();
        SyncEngine& engine = ctx.engine();
        bool reportLimit = true;
        ctx.inbound.duringSyncAll = [&] {
            if (reportLimit)
                engine.notifyRateLimited();
        };
        QList<qint64> pauses;
        for (int i = 0; i < 5; ++i) {
            await(engine.pullFromServer());
            pauses << pauseSeconds(engine);
        }
        QCOMPARE(pauses, (QList<qint64>{10, 20, 40, 60, 60}));
        QVERIFY(engine.isRateLimited());

        // While paused the full sync, the triggers and the poll do nothing.
        await(engine.fullSync());
        QCOMPARE(ctx.inbound.syncAllCalls, 5);

        ctx.clock->advance(61s);
        QVERIFY(!engine.isRateLimited());
        reportLimit = false;
        await(engine.fullSync());
        QCOMPARE(ctx.inbound.syncAllCalls, 6);
        QCOMPARE(engine.consecutiveRateLimits(), 0);
        engine.notifyRateLimited();
        QCOMPARE(pauseSeconds(engine), 10);
    }

    void fullSyncCooldown() {
        SyncTestContext ctx(1.0);
        ctx.signIn();
        SyncEngine& engine = ctx.engine();
        await(ctx.queue->enqueue(unitUpdate("u1")));
        await(engine.fullSync());
        QCOMPARE(ctx.inbound.syncAllCalls, 1);
        QCOMPARE(writeCount(ctx.api.server), 1);

        const QDateTime last = *engine.lastFullSyncAt();
        ctx.clock->advance(std::chrono::milliseconds(29900 - last.msecsTo(engine.clock().now())));
        await(engine.fullSync());
        QCOMPARE(ctx.inbound.syncAllCalls, 1);
        ctx.clock->advance(100ms);
        await(engine.fullSync());
        QCOMPARE(ctx.inbound.syncAllCalls, 2);
    }

    // The push archives nothing: a change the server refused, one whose
    // passing failures used up its tries and a failure notice stay listed
    // through every later push, a day on, until the shop archives them.
    void failuresStayThroughEveryPush() {
        SyncTestContext ctx(0.001);
        ctx.signIn();
        SyncEngine& engine = ctx.engine();
        ctx.sync.setBatchUnavailable(404);
        ctx.sync.setScript([](const RecordedRequest& request) {
            const QString name = request.json()["name"].toString();
            if (name == "refused")
                return FakeSyncServer::Outcome::refused(
                    FakeResponse::json(422, JsonObject{{"message", "Unit deleted"}}));
            if (name == "flaky")
                return FakeSyncServer::Outcome::refused(FakeResponse::json(503, JsonObject{}));
            return FakeSyncServer::Outcome::stored();
        });
        for (const QString name : {"refused", "flaky"})
            await(ctx.queue->enqueue(QueuedChange{
                "unit", name, "update", R"({"name":")" + name + R"("})", "/unit/update", "PUT"}));
        await(ctx.db->run([](Session& s) {
            s.customUpdate("UPDATE sync_queue SET retry_count = 9 WHERE entity_id = 'flaky'", {},
                           {"sync_queue"});
            SyncQueueDao::recordUnsendable(s, "voucher", "notice", "create", "No cash account");
        }));
        const auto listed = [&] {
            QStringList rows;
            for (const SyncQueueData& row : await(ctx.queue->getAll()))
                if (row.status != SyncQueueDao::statusCompleted)
                    rows << row.entityId + " " + row.status + " " + QString::number(row.retryCount);
            rows.sort();
            return rows;
        };
        const QStringList failed{"flaky failed 10", "notice failed 0", "refused failed 10"};
        // The queueing's own push may be the one that sends them.
        await(engine.pushPending());
        QVERIFY(waitUntil([&] { return !engine.isPushing() && listed() == failed; }));
        QCOMPARE(writeCount(ctx.api.server), 2);
        // A day on, each pass sends what is new and leaves the failures.
        for (int pass = 1; pass <= 3; ++pass) {
            ctx.clock->advance(24h);
            await(engine.pushPending());
            await(ctx.queue->enqueue(unitUpdate("u" + QString::number(pass))));
            await(engine.pushPending());
            QVERIFY(waitUntil([&] {
                return !engine.isPushing() && writeCount(ctx.api.server) == 2 + pass &&
                       listed() == failed;
            }));
        }
        QCOMPARE(await(ctx.db->select(ctx.db->syncArchive())).size(), 0);
        QCOMPARE(await(ctx.queue->archiveFailed()), 3);
    }

    // Sync Now within the pause after a full sync starts none at once: it
    // tells how long until the pause ends and runs one then (one however
    // often it is asked); once the pause is over it runs at once.
    void syncNowWithinThePauseRunsAtItsEnd() {
        SyncTestContext ctx(1.0);
        ctx.signIn();
        SyncEngine& engine = ctx.engine();
        QSignalSpy fullSyncs(&engine, &SyncEngine::fullSyncFinished);
        QVERIFY(engine.syncNow() == 0ms);
        QVERIFY(waitUntil([&] { return fullSyncs.size() == 1; }));
        const QDateTime first = *engine.lastFullSyncAt();

        // Two seconds of the pause left.
        ctx.clock->advance(28s - std::chrono::milliseconds(first.msecsTo(engine.clock().now())));
        const std::chrono::milliseconds wait = engine.syncNow();
        QVERIFY2(wait > 0ms && wait <= 2s, qPrintable(QString::number(wait.count())));
        QVERIFY(engine.syncNow() > 0ms);
        QCOMPARE(ctx.inbound.syncAllCalls, 1);
        QVERIFY(waitUntil([&] { return fullSyncs.size() == 2; }));
        QCOMPARE(ctx.inbound.syncAllCalls, 2);
        QVERIFY(first.msecsTo(*engine.lastFullSyncAt()) >= 30000);
        QVERIFY(passTriggerDelay(ctx, 3s));
        QCOMPARE(fullSyncs.size(), 2);

        // A rate-limit pause is waited for the same way.
        ctx.clock->advance(31s);
        engine.notifyRateLimited();
        const std::chrono::milliseconds limited = engine.syncNow();
        QVERIFY(limited > 9s && limited <= 10s);
    }

    void signedOutFullSyncStampsTheCooldown() {
        SyncTestContext ctx(1.0);
        SyncEngine& engine = ctx.engine();
        await(ctx.queue->enqueue(unitUpdate("u1")));
        await(engine.fullSync());
        QVERIFY(engine.lastFullSyncAt());
        QVERIFY(ctx.api.server.requests().isEmpty());
        QCOMPARE(ctx.inbound.syncAllCalls, 0);
        ctx.signIn();
        await(engine.fullSync());
        QCOMPARE(ctx.inbound.syncAllCalls, 0);
    }

    // A full sync whose pull stopped on an error before its closing state
    // still ended: settings show its end as the last sync, not "Never synced".
    void aFailedPullStillRecordsTheSyncsEnd() {
        SyncTestContext ctx(1.0);
        ctx.signIn();
        SyncEngine& engine = ctx.engine();
        ctx.sync.setLastChange("m1", std::nullopt, "\"e1\"");
        ctx.inbound.duringSyncAll = [] { throw std::runtime_error("disk full"); };
        const QDateTime before = QDateTime::currentDateTime();
        await(engine.fullSync());
        QCOMPARE(ctx.inbound.syncAllCalls, 1);
        const SyncState& state = ctx.syncState.state();
        QVERIFY(!state.isSyncing);
        QVERIFY(state.lastSyncAt && *state.lastSyncAt >= before);
        // The server's marker is kept only by a pull that ended whole: the
        // next poll pulls what this one missed.
        QCOMPARE(engine.lastChange(), std::nullopt);
        ctx.inbound.duringSyncAll = {};
        ctx.clock->advance(31s);
        await(engine.fullSync());
        QCOMPARE(ctx.inbound.syncAllCalls, 2);
        QCOMPARE(engine.lastChange(), std::optional<QString>("m1"));
        // A list not read whole keeps it too.
        ctx.sync.setLastChange("m2", std::nullopt, "\"e2\"");
        ctx.inbound.notReadWhole = QStringList{"vouchers"};
        ctx.clock->advance(31s);
        await(engine.fullSync());
        QCOMPARE(ctx.inbound.syncAllCalls, 3);
        QCOMPARE(engine.lastChange(), std::optional<QString>("m1"));

        // Signed out, no run ends: the time stays the last one known.
        const QDateTime last = *state.lastSyncAt;
        ctx.signOut();
        ctx.clock->advance(31s);
        ctx.syncState.setState({.isSyncing = true});
        await(engine.fullSync());
        QCOMPARE(ctx.syncState.state().lastSyncAt, std::optional(last));
    }

    void startPeriodicSyncClamps_data() {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("interval");
        QTest::newRow("10") << 10 << 30;
        QTest::newRow("60") << 60 << 60;
        QTest::newRow("1000") << 1000 << 300;
    }
    void startPeriodicSyncClamps() {
        QFETCH(int, given);
        QFETCH(int, interval);
        SyncTestContext ctx(1.0);
        ctx.engine().startPeriodicSync(given);
        QCOMPARE(ctx.engine().pollIntervalSeconds(), interval);
        ctx.engine().startPeriodicSync();
        QCOMPARE(ctx.engine().pollIntervalSeconds(), 30);
        ctx.engine().stopPeriodicSync();
        QVERIFY(!ctx.engine().isPolling());
    }

    void pollIntervalLadderWithEntityTag() {
        SyncTestContext ctx(0.0005);
        ctx.signIn();
        SyncEngine& engine = ctx.engine();
        ctx.sync.setLastChange("m1", std::nullopt, "\"e1\"");
        QList<int> intervals;
        connect(&engine, &SyncEngine::pollFinished, this,
                [&] { intervals.append(engine.pollIntervalSeconds()); });
        engine.startPeriodicSync();
        QVERIFY(waitUntil([&] { return intervals.size() >= 8; }));
        engine.stopPeriodicSync();

        const auto polls = ctx.api.server.requestsTo(api + "/sync/last-change");
        // The first poll sees a new marker and, without a list of kinds, runs
        // a full sync (whose own marker request carries no entity tag).
        QVERIFY(!polls[0].hasHeader("If-None-Match"));
        QCOMPARE(ctx.inbound.syncAllCalls, 1);
        QCOMPARE(engine.lastChange(), std::optional<QString>("m1"));
        QCOMPARE(engine.lastEtag(), std::optional<QString>("\"e1\""));
        QCOMPARE(polls.last().header("If-None-Match"), QByteArray("\"e1\""));
        intervals.removeAll(30);
        intervals.erase(std::unique(intervals.begin(), intervals.end()), intervals.end());
        QCOMPARE(intervals.mid(0, 4), (QList<int>{60, 120, 240, 300}));
    }

    void targetedSyncInPullOrder() {
        SyncTestContext ctx(0.0005);
        ctx.signIn();
        SyncEngine& engine = ctx.engine();
        ctx.timestamps->touch("contacts", QString("2026-01-01T00:00:00Z"));
        ctx.timestamps->touch("units", QString("2025-12-31T00:00:00Z"));
        ctx.inbound.failing = {"products"};
        ctx.sync.setLastChange(5,
                               JsonObject{{"product_variants", "2026-01-02T00:00:00Z"},
                                          {"products", "2026-01-02T00:00:00Z"},
                                          {"contacts", "2026-01-01T00:00:00Z"},
                                          {"orders", nullptr},
                                          {"units", "2026-01-01T00:00:00Z"},
                                          {"widgets", "2026-01-01T00:00:00Z"}},
                               {});
        await(ctx.queue->enqueue(unitUpdate("u1")));
        QList<SyncState> states;
        connect(&ctx.syncState, &SyncStateHolder::changed, this,
                [&](const SyncState& s) { states.append(s); });
        QSignalSpy polls(&engine, &SyncEngine::pollFinished);
        engine.startPeriodicSync();
        QVERIFY(waitUntil([&] { return polls.size() >= 1; }));
        engine.stopPeriodicSync();

        // Units before the products that name them, products before their
        // variants, whatever the answer's order; a name no pull knows last.
        QCOMPARE(ctx.inbound.entityCalls,
                 (QStringList{"units", "products", "product_variants", "widgets"}));
        QCOMPARE(ctx.inbound.deletionCalls, 1);
        QCOMPARE(ctx.inbound.syncAllCalls, 0);
        // Pushed by the targeted sync, or by the enqueue trigger that got there first.
        QVERIFY(waitUntil([&] { return writeCount(ctx.api.server) == 1; }));
        QCOMPARE(engine.lastChange(), std::optional<QString>("5"));
        QCOMPARE(engine.pollIntervalSeconds(), 30);
        QCOMPARE(states.size(), 5);
        QCOMPARE(states[0].phase, std::optional<QString>("units"));
        QVERIFY(states[0].isSyncing);
        QCOMPARE(states.last().progress, 100);
        QVERIFY(!states.last().isSyncing);
        QVERIFY(states.last().lastSyncAt);
        QVERIFY(!engine.isFullSyncing());
    }

    // A change whose push failed waits in the queue; a poll that then finds
    // nothing new on the server (a 304 to its entity tag, or the marker it
    // knows) still pushes it. A rate-limit pause holds the poll and its push
    // back alike.
    void aPollWithNothingNewPushesWaitingChanges_data() {
        QTest::addColumn<bool>("sameTag");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<int>("writes");
        QTest::newRow("304") << true << false << 2;
        QTest::newRow("same marker") << false << false << 2;
        QTest::newRow("paused") << true << true << 1;
    }
    void aPollWithNothingNewPushesWaitingChanges() {
        QFETCH(bool, sameTag);
        QFETCH(bool, paused);
        QFETCH(int, writes);
        SyncTestContext ctx(0.0005);
        ctx.signIn();
        SyncEngine& engine = ctx.engine();
        ctx.sync.setLastChange("m1", JsonObject{}, "\"e1\"");
        QSignalSpy polls(&engine, &SyncEngine::pollFinished);
        engine.startPeriodicSync();
        QVERIFY(polls.wait(kTestWaitMs));
        engine.stopPeriodicSync();
        QCOMPARE(engine.lastChange(), std::optional<QString>("m1"));

        bool down = true;
        ctx.sync.setScript([&down](const RecordedRequest&) {
            return down ? FakeSyncServer::Outcome::refused(FakeResponse::json(503, JsonObject{}))
                        : FakeSyncServer::Outcome::stored();
        });
        QSignalSpy pushes(&engine, &SyncEngine::pushFinished);
        await(ctx.queue->enqueue(unitUpdate("u1")));
        QVERIFY(pushes.wait(kTestWaitMs));
        QCOMPARE(writeCount(ctx.api.server), 1);

        down = false;
        if (!sameTag)
            ctx.sync.setLastChange("m1", JsonObject{}, "\"e2\"");
        if (paused)
            pauseForTheTest(ctx);
        polls.clear();
        engine.startPeriodicSync();
        QVERIFY(polls.wait(kTestWaitMs));
        engine.stopPeriodicSync();
        QCOMPARE(writeCount(ctx.api.server), writes);
        const QStringList status = await(ctx.db->run([](Session& s) {
            return QStringList{sqlToText(s.scalar("SELECT status FROM sync_queue"))};
        }));
        QCOMPARE(status, QStringList{paused ? "failed" : "completed"});
    }

    void pollSendsNothingWhileSignedOut() {
        SyncTestContext ctx(0.0005);
        SyncEngine& engine = ctx.engine();
        QSignalSpy polls(&engine, &SyncEngine::pollFinished);
        engine.startPeriodicSync();
        QVERIFY(waitUntil([&] { return polls.size() >= 3; }));
        engine.stopPeriodicSync();
        QVERIFY(ctx.api.server.requests().isEmpty());
    }
};

LUMORA_TEST_GUILESS_MAIN(TestSyncEngine)
#include "tst_sync_engine.moc"
