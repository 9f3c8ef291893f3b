#pragma once

#include "core/api/api_environment.h"
#include "support/fake_tenant_server.h"
#include "support/loopback_network.h"

#include <memory>

// The time-out scale of a case that waits for a time-out to fire: a connect
// time-out of 15 s fires after 1.5 s.
inline constexpr double firingTimeScale = 0.1;

// A fake server on loopback and the environment the clients need to reach
// it: the service domain is "lumora.test" on the server's port, the server's
// certificate is trusted, time-outs are multiplied by timeScale, and
// rate-limit waits are recorded instead of slept.
struct ApiTestEnvironment {
    // The time-outs stay as the application has them unless a case waits for
    // one to fire (firingTimeScale): a loaded machine may take a second to
    // connect, but never fifteen.
    explicit ApiTestEnvironment(double timeScale = 1.0);

    LoopbackNetworkAccessManager network;
    FakeTenantServer server;
    std::shared_ptr<QList<std::chrono::seconds>> waits =
        std::make_shared<QList<std::chrono::seconds>>();
    ApiEnvironment environment;

    // "127.0.0.1:PORT": a tenant domain that reaches the fake server.
    QString tenantDomain() const { return server.address(); }
    QString serviceDomain() const { return environment.serviceDomain; }

    // Whether every request the clients sent to `path` has been read by the
    // server: a case that checks that nothing came of a request waits for
    // this rather than for a while.
    bool serverReadAllSentTo(const QString& path) const {
        return server.requestsTo(path).size() == network.sentPaths().count(path);
    }
};
