#pragma once

#include "core/api/tenant_http_client.h"
#include "core/sync/connectivity_monitor.h"
#include "core/sync/inbound_sync.h"
#include "core/sync/sync_activity_log.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_state.h"
#include "core/sync/sync_timestamps.h"
#include "support/api_test_environment.h"
#include "support/db_test_support.h"
#include "support/fake_sync_server.h"

#include <QTemporaryDir>

// A connectivity watcher whose list a test sets and reports.
class ScriptedConnectivitySource : public ConnectivitySource {
    Q_OBJECT
public:
    QList<ConnectionKind> current{ConnectionKind::wifi};
    QList<ConnectionKind> currentConnections() override { return current; }
    void report(QList<ConnectionKind> kinds) {
        current = kinds;
        emit connectionsChanged(kinds);
    }
    void goOffline() { report({ConnectionKind::none}); }
    void goOnline(ConnectionKind kind = ConnectionKind::wifi) { report({kind}); }
};

// The inbound sync's stand-in: records what the engine asks of it.
class FakeDataSyncService : public InboundSync {
public:
    QCoro::Task<bool> syncAll(SyncStateHolder& state, QString tenantDomain) override;
    QCoro::Task<void> syncEntityByName(QString name) override;
    QCoro::Task<void> syncDeletions() override;
    // The application's own order.
    QStringList inPullOrder(QStringList names) const override;

    int syncAllCalls = 0;
    QStringList domains;
    QStringList entityCalls;
    int deletionCalls = 0;
    // Runs inside syncAll (to report rate limits, for instance).
    std::function<void()> duringSyncAll;
    // The lists the run tells it could not read whole.
    std::optional<QStringList> notReadWhole;
    // Names whose pull fails.
    QSet<QString> failing;
};

// Everything a sync engine runs on, over a temporary database file, the fake
// tenant server on loopback and a compressed clock.
struct SyncTestContext {
    // `clockScale`: real seconds per second of the engine's clock;
    // `apiTimeScale`: the same for the HTTP clients' time-outs.
    explicit SyncTestContext(double clockScale = 0.001, double apiTimeScale = 1.0);
    ~SyncTestContext();

    // Signs in to the fake server (or out); the client is rebuilt.
    void signIn();
    void signOut();

    // The engine, built on first use.
    SyncEngine& engine();
    // Ends the application's side (engine, queue, database) as a stopped
    // program would, in whatever state it is, and opens it again on the
    // same file. The server and the network stay.
    void restartApplication();

    QTemporaryDir folder;
    QString databasePath;
    ApiTestEnvironment api;
    FakeSyncServer sync{api.server};
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<SyncQueueDao> queue;
    ScriptedConnectivitySource* connectivitySource = nullptr;
    std::unique_ptr<ConnectivityMonitor> connectivity;
    AuthState auth = AuthState::signedOut();
    std::shared_ptr<TenantHttpClient> client;
    FakeDataSyncService inbound;
    // The inbound sync the engine pulls through in place of `inbound`, when set.
    std::shared_ptr<InboundSync> pulls;
    SyncStateHolder syncState;
    SyncActivityNotifier activity;
    std::unique_ptr<SyncTimestamps> timestamps;
    std::shared_ptr<SyncClock> clock;
    std::unique_ptr<SyncEngine> builtEngine;
};
