/*
 * Makes the two requests of a sign-in against a tenant's own server, each with freshly built
 * options, so no header carries over between them. The token from tenantLogin is what fetchProfile
 * sends as its bearer header. They differ in failure: a login error reaches the caller, while a
 * missing profile is only logged.
 */
#include "features/auth/data/tenant_resolver.h"

#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "core/utils/log_categories.h"

#include <QDebug>

namespace {

using namespace std::chrono_literals;

HttpClientOptions oneOffOptions(const QString& tenantDomain) {
    HttpClientOptions options;
    options.baseUrl = Endpoints::tenantBase(tenantDomain);
    options.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    options.connectTimeout = 15s;
    options.receiveTimeout = 15s;
    return options;
}

} // namespace

TenantResolver::TenantResolver(ApiEnvironment environment)
    : m_environment(std::move(environment)) {}

QCoro::Task<QString> TenantResolver::tenantLogin(QString tenantDomain, QString email,
                                                 QString password) const {
    const JsonObject credentials{{"email", email}, {"password", password}};
    // Not caught here, so an HttpFailure passes through to the caller.
    const HttpResponse answer =
        co_await HttpClient::perform(m_environment, oneOffOptions(tenantDomain),
                                     HttpRequest::post(Endpoints::login, credentials));
    // A missing body gives an empty JsonValue, which fails the same text check as an absent or
    // numeric token.
    const JsonValue token = answer.json ? (*answer.json)["token"] : JsonValue();
    if (!token.isString())
        throw UnexpectedAnswerError("the login answer holds no text token");
    co_return token.toString();
}

QCoro::Task<std::optional<JsonObject>> TenantResolver::fetchProfile(QString tenantDomain,
                                                                    QString token) const {
    HttpClientOptions options = oneOffOptions(tenantDomain);
    options.headers.append({"Authorization", "Bearer " + token.toUtf8()});
    try {
        const HttpResponse answer = co_await HttpClient::perform(
            m_environment, options, HttpRequest::get(Endpoints::profile));
        if (answer.body.isEmpty())
            co_return std::nullopt;
        // Thrown inside the try block on purpose: the handler below logs it and the caller gets no
        // profile.
        if (!answer.isJsonObject())
            throw UnexpectedAnswerError("the profile answer is not a JSON object");
        co_return answer.json->toObject();
    } catch (const std::exception& error) {
        qCDebug(lcAuth) << "TenantResolver.fetchProfile: no profile:" << error.what();
    }
    co_return std::nullopt;
}
