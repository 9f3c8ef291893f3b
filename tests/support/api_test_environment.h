#pragma once

#include "core/api/api_environment.h"
#include "support/fake_tenant_server.h"
#include "support/loopback_network.h"

#include <memory>

// A fake server on loopback and the environment the clients need to reach
// it: the service domain is "lumora.test" on the server's port, the server's
// certificate is trusted, time-outs are shortened by timeScale, and rate-limit
// waits are recorded instead of slept.
struct ApiTestEnvironment {
    explicit ApiTestEnvironment(double timeScale = 0.05);

    LoopbackNetworkAccessManager network;
    FakeTenantServer server;
    std::shared_ptr<QList<std::chrono::seconds>> waits =
        std::make_shared<QList<std::chrono::seconds>>();
    ApiEnvironment environment;

    // "127.0.0.1:PORT": a tenant domain that reaches the fake server.
    QString tenantDomain() const { return server.address(); }
    QString serviceDomain() const { return environment.serviceDomain; }
};
