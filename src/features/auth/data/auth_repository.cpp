/*
 * Signs a user in to a tenant and turns failures into messages for the login form. login puts the
 * domain in full form, checks its shape, fetches a token and stores it, and then loads the user's
 * profile. A failure up to storing the token fails the sign-in, while a profile that cannot be
 * fetched does not. The repository may be destroyed during a request, so code after a wait uses
 * locals and references taken beforehand, or checks first that it is still alive.
 */
#include "features/auth/data/auth_repository.h"

#include "core/api/http_failure.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/utils/log_categories.h"
#include "features/auth/data/tenant_resolver.h"

#include <QDebug>
#include <QRegularExpression>

AuthRepository::AuthRepository(ApiEnvironment environment, TenantResolver& resolver,
                               AuthNotifier& auth, CurrentUserProfileNotifier& profile)
    : m_environment(std::move(environment))
    , m_resolver(resolver)
    , m_auth(auth)
    , m_profile(profile) {}

// A name with a dot counts as complete and is only trimmed and lower-cased. " Shop " has none, so
// it becomes "shop", a dot and the service domain.
QString AuthRepository::normalizeDomain(const QString& domain, const QString& serviceDomain) {
    const QString normalized = domain.trimmed().toLower();
    if (normalized.contains(QLatin1Char('.')))
        return normalized;
    return normalized + QLatin1Char('.') + serviceDomain;
}

bool AuthRepository::isHostAndPort(const QString& domain) {
    // The anchors make the whole text match: letters, digits, dots and hyphens, then optionally a
    // colon and one to five digits. A scheme, path, space or user part is refused.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9.-]+(:[0-9]{1,5})?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(domain).hasMatch();
}

// Prefers a non-empty "message" string from a JSON object. Plain text is used only when the body
// did not parse as JSON and is short: 99 characters are shown, 100 give the fallback. JSON without
// a usable message also gives the fallback.
QString AuthRepository::extractErrorMessage(const HttpFailure& failure, const QString& fallback) {
    if (!failure.response())
        return fallback;
    const HttpResponse& answer = *failure.response();
    if (answer.isJsonObject()) {
        const JsonValue message = (*answer.json)["message"];
        if (message.isString() && !message.toString().isEmpty())
            return message.toString();
    }
    if (!answer.json) {
        const QString text = answer.text();
        if (!text.isEmpty() && text.size() < 100)
            return text;
    }
    return fallback;
}

QString AuthRepository::messageFor(const HttpFailure& failure) {
    qCDebug(lcAuth).noquote() << "AuthRepository.login: HTTP failure,"
                              << httpFailureKindName(failure.kind()) << "status"
                              << (failure.statusCode() ? QString::number(failure.statusCode())
                                                       : "none");
    // Connection failures are settled by kind first, before the status code is looked at.
    switch (failure.kind()) {
    case HttpFailureKind::connectionError:
    case HttpFailureKind::connectTimeout:
        return noConnectionMessage;
    default:
        break;
    }
    const int status = failure.statusCode();
    // The server's own wording wins for these two, so a 422 with a message shows that message and
    // one without shows the invalid credentials text. A 404 below ignores the body.
    if (status == 401 || status == 422)
        return extractErrorMessage(failure, invalidCredentialsMessage);
    if (status == 404)
        return serverNotFoundMessage;
    return extractErrorMessage(failure, loginFailedMessage);
}

// The texts are taken by value because the coroutine goes on after its caller's arguments may be
// gone.
QCoro::Task<LoginResult> AuthRepository::login(QString email, QString password,
                                               QString tenantDomain) {
    const QString domain = normalizeDomain(tenantDomain, m_environment.serviceDomain);
    qCDebug(lcAuth).noquote() << "AuthRepository.login: signing in to" << domain << "as" << email;
    if (!isHostAndPort(domain)) {
        qCDebug(lcAuth) << "AuthRepository.login: refused, the domain is not a host name";
        co_return LoginResult::error(serverNotFoundMessage);
    }
    // Read before setAuth stores the new domain; loadProfile needs the old one to tell whose
    // profile is held.
    const std::optional<QString> previousDomain = m_auth.state().tenantDomain;
    // The sign-in state outlives the repository, which may go while the
    // request is out: the profile is then left to the sync after sign-in.
    const QPointer<QObject> alive = m_lifetime.watch();
    AuthNotifier& auth = m_auth;
    QString token;
    std::optional<LoginResult> failed;
    try {
        token = co_await m_resolver.tenantLogin(domain, email, password);
        co_await auth.setAuth(domain, token);
    } catch (const HttpFailure& failure) {
        failed = LoginResult::error(messageFor(failure));
    } catch (const std::exception& error) {
        qCDebug(lcAuth) << "AuthRepository.login: unexpected error:" << error.what();
        failed = LoginResult::error(unexpectedErrorMessage);
    }
    if (failed)
        co_return *failed;
    // The token is already stored, so this is still a success; going on would use members of a
    // destroyed repository.
    if (!alive)
        co_return LoginResult::success();
    co_await loadProfile(domain, email, token, previousDomain);
    co_return LoginResult::success();
}

QCoro::Task<void> AuthRepository::loadProfile(QString domain, QString email, QString token,
                                              std::optional<QString> previousDomain) {
    // Outlives the repository, which may go while the request is out.
    CurrentUserProfileNotifier& profileState = m_profile;
    try {
        const std::optional<JsonObject> profile = co_await m_resolver.fetchProfile(domain, token);
        // Without a profile in the answer, control falls through to the check below, just as after
        // an exception.
        if (profile) {
            co_await profileState.setFromApiResponse(*profile);
            co_return;
        }
    } catch (const std::exception& error) {
        qCDebug(lcAuth) << "AuthRepository.login: profile not loaded:" << error.what();
    }
    // A profile held from another user or tenant must not open its modules to
    // the user signing in now; the sync after sign-in loads the right one.
    const CurrentUserProfile& held = profileState.state();
    // Emails are compared without regard to case, the domain exactly. The same email on another
    // tenant counts as another user, and so does a sign-in with no earlier domain.
    const bool sameUser =
        held.email.compare(email, Qt::CaseInsensitive) == 0 && previousDomain == domain;
    // An empty profile has nothing to clear, and the same user's held profile stays in use
    // although the fetch brought no new one.
    if (held != CurrentUserProfile{} && !sameUser) {
        qCDebug(lcAuth)
            << "AuthRepository.login: the held profile belongs to another user, cleared";
        co_await profileState.clear();
    }
}
