/*
 * Registers a business through the central server's client and tells whether a subdomain is free,
 * reporting failed requests as values instead of exceptions. A failed registration yields the most
 * specific message its JSON body offers, down to a fixed text. An availability check asks the
 * central server first; when that answers 404, it asks the would-be tenant host itself, where a
 * 200 means the name is taken. Both public calls hold the client in a local shared pointer, so it
 * outlives their suspension points.
 */
#include "features/auth/data/register_repository.h"

#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "core/utils/log_categories.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

using namespace std::chrono_literals;

const QString noConnectionMessage = QStringLiteral("No internet connection");
const QString unexpectedErrorMessage = QStringLiteral("An unexpected error occurred");

// The first field's first message, in the order the server sent the fields.
std::optional<QString> fieldError(const JsonValue& errors) {
    const JsonObject fields = errors.toObject();
    if (fields.isEmpty())
        return std::nullopt;
    // For {"email": ["Taken", "Too long"], "name": ["Short"]} this is the email list, and "Taken"
    // is returned. An empty list or a null first entry gives nothing, even if a later field has a
    // message.
    const JsonValue first = fields.members().first().second;
    if (!first.isArray() || first.toArray().isEmpty() || first.toArray().first().isNull())
        return std::nullopt;
    return jsonText(first.toArray().first());
}

QString registrationMessage(const HttpFailure& failure) {
    if (failure.kind() == HttpFailureKind::connectionError)
        return noConnectionMessage;
    if (failure.response() && failure.response()->isJsonObject()) {
        const JsonValue body = *failure.response()->json;
        // Once errors is an object, message is no longer looked at: {"errors": {}, "message":
        // "Busy"} gives the fixed registration text.
        if (body["errors"].isObject())
            return fieldError(body["errors"])
                .value_or(RegisterRepository::registrationFailedMessage);
        if (body["message"].isString())
            return body["message"].toString();
    }
    return RegisterRepository::registrationFailedMessage;
}

// The first boolean found wins: available, then data.available, then taken and exists, which are
// inverted because they state the opposite. So {"taken": true} gives false, while {"available":
// "yes"} gives nothing, as text is not a boolean.
std::optional<bool> availabilityFrom(const HttpResponse& answer) {
    if (!answer.isJsonObject())
        return std::nullopt;
    const JsonValue body = *answer.json;
    if (body["available"].isBool())
        return body["available"].toBool();
    if (body["data"].isObject() && body["data"]["available"].isBool())
        return body["data"]["available"].toBool();
    if (body["taken"].isBool())
        return !body["taken"].toBool();
    if (body["exists"].isBool())
        return !body["exists"].toBool();
    return std::nullopt;
}

// A subdomain becomes part of a host name: anything but a DNS label could
// send the request to another host.
bool isHostLabel(const QString& subdomain) {
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9-]+$"));
    return label.match(subdomain).hasMatch();
}

} // namespace

RegisterRepository::RegisterRepository(ApiEnvironment environment,
                                       std::function<std::shared_ptr<HttpClient>()> centralClient)
    : m_environment(std::move(environment))
    , m_centralClient(std::move(centralClient)) {}

QCoro::Task<RegisterResult> RegisterRepository::registerBusiness(QString companyName,
                                                                 QString subdomain, QString name,
                                                                 QString email, QString password) {
    const std::shared_ptr<HttpClient> central = m_centralClient();
    const JsonObject body{{"company_name", companyName},
                          {"subdomain", subdomain},
                          {"name", name},
                          {"email", email},
                          {"password", password}};
    try {
        // An answer that does not throw counts as success; its body is not read.
        co_await central->post(Endpoints::centralRegister, body);
        co_return RegisterResult::success();
    } catch (const HttpFailure& failure) {
        qCDebug(lcAuth).noquote() << "RegisterRepository.register: failed,"
                                  << httpFailureKindName(failure.kind()) << "status"
                                  << failure.statusCode();
        co_return RegisterResult::error(registrationMessage(failure));
    } catch (const std::exception& error) {
        qCDebug(lcAuth) << "RegisterRepository.register: unexpected error:" << error.what();
    }
    co_return RegisterResult::error(unexpectedErrorMessage);
}

QCoro::Task<std::optional<bool>> RegisterRepository::checkSubdomain(QString subdomain) {
    // The repository may be gone by the time the central server answers. The fallback reads
    // m_environment, so it is started only while this pointer is still set.
    const QPointer<QObject> alive = m_lifetime.watch();
    const std::shared_ptr<HttpClient> central = m_centralClient();
    const JsonObject body{{"subdomain", subdomain}};
    // Carries the failure's status out of the handler, since C++ forbids co_await inside a catch
    // block. It stays 0 after any other exception, which ends in no answer.
    int status = 0;
    try {
        const HttpResponse answer = co_await central->post(Endpoints::centralCheckSubdomain, body);
        co_return availabilityFrom(answer);
    } catch (const HttpFailure& failure) {
        status = failure.statusCode();
    } catch (const std::exception& error) {
        qCDebug(lcAuth) << "RegisterRepository.checkSubdomain: unexpected error:" << error.what();
    }
    // A 422 is read as "not available" without looking at the body.
    if (status == 422)
        co_return false;
    if (status == 404 && alive)
        co_return co_await checkSubdomainFallback(subdomain);
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> RegisterRepository::checkSubdomainFallback(QString subdomain) {
    if (!isHostLabel(subdomain))
        co_return std::nullopt;
    HttpClientOptions options;
    options.connectTimeout = 5s;
    options.receiveTimeout = 5s;
    // For "my-store" the host is my-store, a dot and the service domain.
    const QString url =
        Endpoints::tenantBase(subdomain + QLatin1Char('.') + m_environment.serviceDomain) +
        Endpoints::config;
    try {
        const HttpResponse answer =
            co_await HttpClient::perform(m_environment, options, HttpRequest::get(url));
        // A 200 shows that a store already answers under this name, so it is not free.
        co_return answer.statusCode != 200;
    } catch (const HttpFailure& failure) {
        // A 404 or an unreachable host is taken as a free name. Another HttpFailure, such as one
        // with status 500, proves nothing and falls through to no answer.
        if (failure.statusCode() == 404 || failure.kind() == HttpFailureKind::connectionError)
            co_return true;
    } catch (const std::exception& error) {
        qCDebug(lcAuth) << "RegisterRepository.checkSubdomainFallback: unexpected error:"
                        << error.what();
    }
    co_return std::nullopt;
}
