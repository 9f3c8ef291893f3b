/*
 * Starts the loopback server before describing it to the clients, because the service domain is
 * built with the server's port.
 */
#include "support/api_test_environment.h"

ApiTestEnvironment::ApiTestEnvironment(double timeScale) {
    if (!server.start())
        qFatal("ApiTestEnvironment: the fake server did not start");
    environment.network = &network;
    environment.serviceDomain = server.hostWithPort(QStringLiteral("lumora.test"));
    environment.deviceId = QStringLiteral("3f1c2d9e-0000-4000-8000-00000000abcd");
    environment.trustedCaCertificates = {FakeTenantServer::caCertificate()};
    environment.timeScale = timeScale;
    // The list is captured by shared pointer, so waits recorded through a copy of the environment
    // still reach the test.
    environment.wait = [waits = waits](std::chrono::seconds duration) -> QCoro::Task<void> {
        waits->append(duration);
        co_return;
    };
}
