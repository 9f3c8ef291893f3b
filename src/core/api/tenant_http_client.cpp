/*
 * Sends tenant requests and handles two failures itself: a 429 is waited out and repeated once,
 * and a 401 leads to a token refresh and a repeat. send() passes to sendIntercepted(), which calls
 * perform() and picks the recovery by status. Both repeats come back through send(), so the marker
 * in the request's `extra` and m_refreshInProgress are what keep them from looping. When a
 * recovery fails, the caller gets the first failure.
 */
#include "core/api/tenant_http_client.h"

#include "core/api/endpoints.h"
#include "core/auth/auth_notifier.h"
#include "core/utils/log_categories.h"

#include <QDebug>

namespace {

using namespace std::chrono_literals;

HttpClientOptions tenantOptions(const ApiEnvironment& environment, const AuthState& state) {
    HttpClientOptions options;
    // Without a tenant domain in the state, requests go to the service domain.
    options.baseUrl = Endpoints::tenantBase(state.tenantDomain.value_or(environment.serviceDomain));
    // Setting Accept-Encoding makes perform() inflate the body itself, so only encodings that
    // decodeContent() handles may be listed.
    options.headers = {
        {"Accept", "application/json"},
        {"Content-Type", "application/json"},
        {"Accept-Encoding", "gzip, deflate"},
    };
    if (state.token)
        options.headers.append({"Authorization", "Bearer " + state.token->toUtf8()});
    options.headers.append({QByteArray("X-Platform"), QByteArray("mobile")});
    options.headers.append({QByteArray("X-App-Version"), QByteArray("1.0.0")});
    options.headers.append({"X-Device-Id", environment.deviceId.toUtf8()});
    options.connectTimeout = 15s;
    options.receiveTimeout = 30s;
    return options;
}

// The pointer is taken by value because the coroutine can outlive the client that started it.
// Exceptions end here, as no one awaits the task.
QCoro::Task<void> logoutQuietly(QPointer<AuthNotifier> auth) {
    if (!auth)
        co_return;
    try {
        co_await auth->logout();
    } catch (const std::exception& error) {
        qCWarning(lcApi) << "TenantHttpClient: sign-out failed:" << error.what();
    }
}

} // namespace

TenantHttpClient::TenantHttpClient(ApiEnvironment environment, AuthState state, AuthNotifier* auth)
    : HttpClient(environment, tenantOptions(environment, state))
    , m_state(std::move(state))
    , m_auth(auth) {}

QCoro::Task<HttpResponse> TenantHttpClient::send(HttpRequest request) {
    return sendIntercepted(std::move(request));
}

int TenantHttpClient::retryAfterSeconds(const QByteArray& value) {
    bool ok = false;
    const qint64 seconds = value.trimmed().toLongLong(&ok);
    // "12" gives 12, "2" gives 5 and "120" gives 30; a missing header or a date does not parse and
    // gives 5. Clamping before the cast keeps huge values from overflowing int.
    return ok ? int(std::clamp<qint64>(seconds, 5, 30)) : 5;
}

QCoro::Task<HttpResponse> TenantHttpClient::sendIntercepted(HttpRequest request) {
    // Keeps the client alive across the waits, even if its holder drops it meanwhile. The client
    // must therefore be owned by a shared_ptr.
    const auto self = shared_from_this();
    // The failure is carried out of the handler because co_await is not allowed inside a catch
    // block.
    std::optional<HttpFailure> failure;
    try {
        co_return co_await perform(environment(), options(), request);
    } catch (const HttpFailure& caught) {
        failure = caught;
    }
    // A failure without an answer has status 0, so time-outs and connection errors pass both
    // checks and are thrown on.
    if (failure->statusCode() == 429)
        co_return co_await retryAfterRateLimit(std::move(request), *failure);
    // While a refresh is running, a 401 goes straight to the caller; this also stops the repeated
    // request from starting another refresh.
    if (failure->statusCode() == 401 && !m_refreshInProgress)
        co_return co_await refreshAndRepeat(std::move(request), *failure);
    throw *failure;
}

QCoro::Task<HttpResponse> TenantHttpClient::retryAfterRateLimit(HttpRequest request,
                                                                HttpFailure failure) {
    if (request.extra.value(retriedMarker).toBool())
        throw failure;
    // The response is present here, since the 429 was read from it.
    const int seconds = retryAfterSeconds(failure.response()->header("Retry-After"));
    qCDebug(lcApi).noquote() << "TenantHttpClient: rate limited on" << request.method
                             << request.path << "- waiting" << seconds << "s before one retry";
    co_await environment().waitFor(std::chrono::seconds(seconds));
    // The marker travels with the request, so a second 429 is thrown at the top of this method
    // instead of waiting again.
    request.extra.insert(retriedMarker, true);
    try {
        co_return co_await send(std::move(request));
    } catch (const std::exception&) {
        // The caller learns of the rate limit, not of the retry's failure.
    }
    throw failure;
}

QCoro::Task<HttpResponse> TenantHttpClient::refreshAndRepeat(HttpRequest request,
                                                             HttpFailure failure) {
    // Set before the first co_await, as other requests can run while this one is suspended. Both
    // ways out clear it.
    m_refreshInProgress = true;
    QString problem;
    try {
        const std::optional<QString> token = co_await requestNewToken();
        if (token) {
            if (m_auth)
                co_await m_auth->updateToken(*token);
            // The client's default header still holds the token it was built with; the request's
            // own header replaces it when perform() merges them.
            request.setHeader("Authorization", "Bearer " + token->toUtf8());
            HttpResponse repeated = co_await send(std::move(request));
            m_refreshInProgress = false;
            co_return repeated;
        }
        problem = QStringLiteral("the refresh answer holds no token");
    } catch (const HttpFailure& refreshFailure) {
        problem =
            QStringLiteral("HTTP failure (%1, status %2)")
                .arg(httpFailureKindName(refreshFailure.kind()),
                     refreshFailure.statusCode() ? QString::number(refreshFailure.statusCode())
                                                 : QStringLiteral("none"));
    } catch (const std::exception& error) {
        problem = QString::fromUtf8(error.what());
    }
    qCWarning(lcApi).noquote() << "TenantHttpClient: token refresh failed:" << problem
                               << "- signing the user out";
    m_refreshInProgress = false;
    signOut();
    throw failure;
}

QCoro::Task<std::optional<QString>> TenantHttpClient::requestNewToken() const {
    HttpClientOptions refresh;
    refresh.baseUrl = options().baseUrl;
    refresh.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    if (m_state.token)
        refresh.headers.append({"Authorization", "Bearer " + m_state.token->toUtf8()});
    refresh.connectTimeout = 10s;
    refresh.receiveTimeout = 10s;
    // Calls perform() directly, so a 401 or 429 to the refresh itself is not intercepted and
    // reaches refreshAndRepeat() as a failure.
    const HttpResponse answer =
        co_await perform(environment(), refresh, HttpRequest::post(Endpoints::refreshToken));
    const JsonValue token = answer.json ? (*answer.json)["token"] : JsonValue();
    if (!token.isString() || token.toString().isEmpty())
        co_return std::nullopt;
    co_return token.toString();
}

void TenantHttpClient::signOut() const {
    // A QCoro task starts at once and runs on when its handle is dropped, so the caller gets its
    // failure without waiting for the sign-out to finish.
    logoutQuietly(m_auth);
}
