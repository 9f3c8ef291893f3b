/*
 * Runs a SyncEngine over a temporary database, with a fake inbound sync that records the calls
 * made to it. The engine is built lazily from pointers into the context, but fetches its client,
 * sign-in and inbound sync through callbacks, so signing in or out also reaches an engine already
 * built.
 */
#include "support/sync_test_context.h"

#include "core/sync/data_sync_service.h"

QCoro::Task<bool> FakeDataSyncService::syncAll(SyncStateHolder& state, QString tenantDomain) {
    ++syncAllCalls;
    domains.append(tenantDomain);
    // The hook runs before the finished state is set, so a test can act while the pull is still
    // under way.
    if (duringSyncAll)
        duringSyncAll();
    SyncState done;
    done.progress = 100;
    done.lastSyncAt = QDateTime::currentDateTime();
    done.notReadWhole = notReadWhole;
    state.setState(done);
    co_return true;
}

QCoro::Task<void> FakeDataSyncService::syncEntityByName(QString name) {
    // Recorded before the failure check, so entityCalls includes pulls that threw.
    entityCalls.append(name);
    if (failing.contains(name))
        throw std::runtime_error("pull failed");
    co_return;
}

QStringList FakeDataSyncService::inPullOrder(QStringList names) const {
    return DataSyncService::changeOrder(names);
}

QCoro::Task<void> FakeDataSyncService::syncDeletions() {
    ++deletionCalls;
    co_return;
}

SyncTestContext::SyncTestContext(double clockScale, double apiTimeScale)
    : databasePath(folder.filePath("lumora_pos.db"))
    , api(apiTimeScale)
    , db(std::make_unique<AppDatabase>(databasePath))
    , queue(std::make_unique<SyncQueueDao>(*db))
    , timestamps(std::make_unique<SyncTimestamps>(Preferences(folder.filePath("prefs.ini"))))
    , clock(std::make_shared<SyncClock>(clockScale)) {
    auto source = std::make_unique<ScriptedConnectivitySource>();
    // Taken before the move, which leaves source null.
    connectivitySource = source.get();
    connectivity = std::make_unique<ConnectivityMonitor>(std::move(source));
    client = std::make_shared<TenantHttpClient>(api.environment, auth, nullptr);
}

SyncTestContext::~SyncTestContext() {
    // The engine holds raw pointers to the queue and database, and the queue refers to the
    // database, so they go in this order.
    builtEngine.reset();
    queue.reset();
    db->close();
}

void SyncTestContext::signIn() {
    auth = AuthState{QStringLiteral("token-1"), api.tenantDomain(), false};
    client = std::make_shared<TenantHttpClient>(api.environment, auth, nullptr);
}

void SyncTestContext::signOut() {
    auth = AuthState::signedOut();
    client = std::make_shared<TenantHttpClient>(api.environment, auth, nullptr);
}

SyncEngine& SyncTestContext::engine() {
    if (!builtEngine) {
        SyncEngine::Services services;
        services.db = db.get();
        services.queue = queue.get();
        services.connectivity = connectivity.get();
        services.client = [this] { return std::static_pointer_cast<HttpClient>(client); };
        services.authState = [this] { return auth; };
        // Not owned: the context holds it.
        services.inbound = [this] {
            // The empty owner gives a non-null shared_ptr that never deletes the member.
            return pulls ? pulls : std::shared_ptr<InboundSync>(std::shared_ptr<void>(), &inbound);
        };
        services.syncState = &syncState;
        services.activity = &activity;
        services.timestamps = timestamps.get();
        services.clock = clock;
        builtEngine = std::make_unique<SyncEngine>(std::move(services));
    }
    return *builtEngine;
}

void SyncTestContext::restartApplication() {
    builtEngine.reset();
    queue.reset();
    db->close();
    // The old database is closed above because this assignment constructs the new one before
    // destroying the old. The next engine() call builds on the new pointers; references to the
    // earlier engine are dead.
    db = std::make_unique<AppDatabase>(databasePath);
    queue = std::make_unique<SyncQueueDao>(*db);
}
