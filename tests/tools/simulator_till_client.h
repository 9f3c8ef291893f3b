#pragma once

// What a till of the simulator tests needs of the simulator: the client it
// talks to it with, and pushing until its queue settles.

#include "core/api/tenant_http_client.h"
#include "simulator_process.h"
#include "support/await.h"
#include "support/db_test_support.h"
#include "support/sync_test_context.h"

#include <memory>

// The client: the simulator's certificate trusted, signed in with `token`,
// as device `deviceId`.
inline std::shared_ptr<TenantHttpClient> simulatorTillClient(const SimulatorProcess& simulator,
                                                             QNetworkAccessManager& network,
                                                             const QString& token,
                                                             const QString& deviceId) {
    ApiEnvironment api;
    api.network = &network;
    api.serviceDomain = simulator.domain;
    api.deviceId = deviceId;
    api.trustedCaCertificates = simulator.certificates();
    return std::make_shared<TenantHttpClient>(api, AuthState{token, simulator.domain, false},
                                              nullptr);
}

// Pushes until no change is left to send; answers how many sent changes
// failed (a failure notice, which is never sent, is not one), or -1 when
// the queue never settled.
inline qint64 pushUntilSettled(SyncTestContext& device) {
    const auto count = [&device](const QString& sql) {
        return sqlToInteger(awaitTask(device.db->run([sql](Session& s) { return s.scalar(sql); })));
    };
    const auto settled = [&] {
        awaitTask(device.engine().pushPending());
        return count("SELECT COUNT(*) FROM sync_queue WHERE status = 'in_progress' OR "
                     "(status IN ('pending', 'failed') AND retry_count < 10 AND "
                     "endpoint <> '')") == 0;
    };
    if (!waitUntil(settled))
        return -1;
    return count("SELECT COUNT(*) FROM sync_queue WHERE status = 'failed' AND endpoint <> ''");
}
