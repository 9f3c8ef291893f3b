#pragma once

// The client a till talks to the tenant simulator with: the simulator's
// certificate trusted, signed in with `token`, as device `deviceId`.

#include "core/api/tenant_http_client.h"
#include "simulator_process.h"

#include <memory>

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
