#pragma once

#include "core/api/http_client.h"
#include "core/auth/auth_state.h"

#include <QPointer>

#include <memory>

class AuthNotifier;

// The client of the signed-in tenant's server, built from one sign-in state.
// Besides the bearer token and the device headers it waits out a rate limit
// once (429) and refreshes an expired token once (401); a failed refresh signs
// the user out. Hold it by shared pointer: requests in flight keep it alive.
class TenantHttpClient : public HttpClient, public std::enable_shared_from_this<TenantHttpClient> {
public:
    // Marks a request already repeated after a rate limit; never sent.
    static inline const QString retriedMarker = QStringLiteral("_429_retried");

    TenantHttpClient(ApiEnvironment environment, AuthState state, AuthNotifier* auth);

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    const AuthState& authState() const { return m_state; }

    // Seconds to wait for a Retry-After value: a whole number clamped to 5..30,
    // 5 for anything else.
    static int retryAfterSeconds(const QByteArray& value);

private:
    QCoro::Task<HttpResponse> sendIntercepted(HttpRequest request);
    QCoro::Task<HttpResponse> retryAfterRateLimit(HttpRequest request, HttpFailure failure);
    QCoro::Task<HttpResponse> refreshAndRepeat(HttpRequest request, HttpFailure failure);
    QCoro::Task<std::optional<QString>> requestNewToken() const;
    void signOut() const;

    AuthState m_state;
    QPointer<AuthNotifier> m_auth;
    bool m_refreshInProgress = false;
};
