#pragma once

#include "core/api/api_environment.h"
#include "core/api/tenant_http_client.h"
#include "core/auth/auth_state.h"
#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/preferences.h"
#include "support/sync_test_context.h"

#include <QNetworkAccessManager>
#include <QString>

#include <memory>

// The push side of a program running over one database file, signed in to a
// server: the sync engine with its queue, connectivity, state and log, and an
// inbound sync that does nothing (a test runs its pulls itself). The tests
// that kill such a program start it, and start it again over the same file.
struct PushingProgram {
    // `environment` without a network uses the program's own.
    PushingProgram(const QString& databasePath, const QString& enginePreferences,
                   ApiEnvironment environment, const AuthState& auth)
        : db(databasePath)
        , timestamps(Preferences(enginePreferences)) {
        if (!environment.network)
            environment.network = &network;
        client = std::make_shared<TenantHttpClient>(environment, auth, nullptr);
        SyncEngine::Services services;
        services.db = &db;
        services.queue = &queue;
        services.connectivity = &connectivity;
        services.client = [this] { return std::static_pointer_cast<HttpClient>(client); };
        services.authState = [auth] { return auth; };
        services.inbound = [this] {
            return std::shared_ptr<InboundSync>(std::shared_ptr<void>(), &inbound);
        };
        services.syncState = &state;
        services.activity = &activity;
        services.timestamps = &timestamps;
        engine = std::make_unique<SyncEngine>(std::move(services));
    }

    // The environment of a program that trusts the certificate in
    // `certificateFile` for `domain`, as `deviceId`.
    static ApiEnvironment trusting(const QString& certificateFile, const QString& domain,
                                   const QString& deviceId) {
        ApiEnvironment environment;
        environment.serviceDomain = domain;
        environment.deviceId = deviceId;
        environment.trustedCaCertificates = ApiEnvironment::readCaCertificates({certificateFile});
        return environment;
    }

    QNetworkAccessManager network;
    AppDatabase db;
    SyncQueueDao queue{db};
    ConnectivityMonitor connectivity{std::make_unique<ScriptedConnectivitySource>()};
    SyncActivityNotifier activity;
    SyncStateHolder state;
    SyncTimestamps timestamps;
    FakeDataSyncService inbound;
    std::shared_ptr<TenantHttpClient> client;
    std::unique_ptr<SyncEngine> engine;
};
