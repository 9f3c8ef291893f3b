/*
 * Turns a Qt HTTP request into the plain ApiRequest that handlers read, and their ApiAnswer back
 * into a Qt response. Parsing settles the method name, the path below the API root, the query, the
 * JSON body and two headers, while the query helpers read single values on demand. The answer
 * builders fill in status, body and content type, from which toResponse picks the kind of
 * response.
 */
#include "api_support.h"

#include <QHttpServerRequest>
#include <QJsonDocument>

namespace {

// Header names compare without regard to case.
QByteArray headerValue(const QHttpServerRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace

std::optional<QString> ApiRequest::queryValue(const QString& key) const {
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

int ApiRequest::queryNumber(const QString& key, int fallback) const {
    bool ok = false;
    // An absent key becomes an empty string, which toInt refuses just as it refuses "abc" or
    // "12.5", so each yields the fallback.
    const int value = queryValue(key).value_or(QString()).toInt(&ok);
    return ok ? value : fallback;
}

ApiRequest ApiRequest::from(const QHttpServerRequest& request, const QString& apiRoot) {
    ApiRequest api;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        api.method = "GET";
        break;
    case QHttpServerRequest::Method::Post:
        api.method = "POST";
        break;
    case QHttpServerRequest::Method::Put:
        api.method = "PUT";
        break;
    case QHttpServerRequest::Method::Delete:
        api.method = "DELETE";
        break;
    case QHttpServerRequest::Method::Patch:
        api.method = "PATCH";
        break;
    default:
        api.method = "OTHER";
        break;
    }
    // Cuts by length without comparing, so the caller must pass a root that the path starts with.
    api.path = request.url().path().mid(apiRoot.size());
    api.query = request.query();
    const QByteArray body = request.body().trimmed();
    if (!body.isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        // Broken JSON and a JSON array both set badBody and leave body an empty object.
        api.badBody = !document.isObject();
        api.body = document.object();
    }
    api.idempotencyKey = headerValue(request, "Idempotency-Key");
    api.ifNoneMatch = headerValue(request, "If-None-Match");
    return api;
}

ApiAnswer ApiAnswer::json(const QJsonObject& body, int status) {
    return ApiAnswer{
        status, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json", {}};
}

ApiAnswer ApiAnswer::message(const QString& text, int status) {
    return json(QJsonObject{{"message", text}}, status);
}

ApiAnswer ApiAnswer::empty(int status) {
    // The empty content type is what makes toResponse send the status without a body.
    return ApiAnswer{status, {}, {}, {}};
}

QHttpServerResponse ApiAnswer::toResponse() const {
    const auto code = static_cast<QHttpServerResponse::StatusCode>(status);
    QHttpServerResponse response = contentType.isEmpty()
                                       ? QHttpServerResponse(code)
                                       : QHttpServerResponse(contentType, body, code);
    for (const auto& [name, value] : headers)
        response.setHeader(name, value);
    return response;
}

QString bearerToken(const QHttpServerRequest& request) {
    const QByteArray header = headerValue(request, "Authorization");
    // Seven is the length of "Bearer " with its space; another scheme yields an empty string.
    return header.startsWith("Bearer ") ? QString::fromLatin1(header.mid(7)) : QString();
}
