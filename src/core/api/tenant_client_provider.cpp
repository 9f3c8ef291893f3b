/*
 * Replaces the shared client on each sign-in change; holders of the earlier pointer keep their
 * client alive.
 */
#include "core/api/tenant_client_provider.h"

#include "core/auth/auth_notifier.h"

TenantClientProvider::TenantClientProvider(ApiEnvironment environment, AuthNotifier& auth,
                                           QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_auth(auth) {
    // Builds the first client here, so client() is not null before any change.
    rebuild();
    connect(&m_auth, &AuthNotifier::changed, this, &TenantClientProvider::rebuild);
}

void TenantClientProvider::rebuild() {
    m_client = std::make_shared<TenantHttpClient>(m_environment, m_auth.state(), &m_auth);
    emit clientChanged();
}
