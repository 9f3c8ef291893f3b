#pragma once

#include "core/api/api_environment.h"
#include "core/api/tenant_http_client.h"

#include <QObject>

#include <memory>

class AuthNotifier;

// Hands out the tenant client for the current sign-in state and builds a new
// one whenever that state changes. Read client() at the moment of sending.
class TenantClientProvider : public QObject {
    Q_OBJECT
public:
    TenantClientProvider(ApiEnvironment environment, AuthNotifier& auth, QObject* parent = nullptr);

    std::shared_ptr<TenantHttpClient> client() const { return m_client; }

signals:
    void clientChanged();

private:
    void rebuild();

    ApiEnvironment m_environment;
    AuthNotifier& m_auth;
    std::shared_ptr<TenantHttpClient> m_client;
};
