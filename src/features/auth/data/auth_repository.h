#pragma once

#include "core/api/api_environment.h"
#include "core/utils/lifetime.h"
#include "features/auth/data/login_result.h"

#include <QCoroTask>

class AuthNotifier;
class CurrentUserProfileNotifier;
class HttpFailure;
class TenantResolver;

// Signs a user in to a tenant: asks for a token, stores it with the tenant
// domain and loads the user's profile. Every failure becomes a message.
class AuthRepository {
public:
    static inline const QString noConnectionMessage = QStringLiteral("No internet connection");
    static inline const QString invalidCredentialsMessage = QStringLiteral("Invalid credentials");
    static inline const QString serverNotFoundMessage =
        QStringLiteral("Server not found. Check your tenant domain.");
    static inline const QString loginFailedMessage = QStringLiteral("Login failed");
    static inline const QString unexpectedErrorMessage =
        QStringLiteral("An unexpected error occurred");

    AuthRepository(ApiEnvironment environment, TenantResolver& resolver, AuthNotifier& auth,
                   CurrentUserProfileNotifier& profile);

    // Never fails. The domain and email arrive trimmed, the password as typed.
    QCoro::Task<LoginResult> login(QString email, QString password, QString tenantDomain);

    // Trimmed and lower-cased; a name without a dot becomes a host under the
    // service domain.
    static QString normalizeDomain(const QString& domain, const QString& serviceDomain);
    // A host name with an optional port and nothing else.
    static bool isHostAndPort(const QString& domain);
    // The server's own message from a failed answer, else the fallback.
    static QString extractErrorMessage(const HttpFailure& failure, const QString& fallback);

private:
    QCoro::Task<void> loadProfile(QString domain, QString email, QString token,
                                  std::optional<QString> previousDomain);
    static QString messageFor(const HttpFailure& failure);

    ApiEnvironment m_environment;
    TenantResolver& m_resolver;
    AuthNotifier& m_auth;
    CurrentUserProfileNotifier& m_profile;
    Lifetime m_lifetime;
};
