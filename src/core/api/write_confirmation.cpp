/*
 * Judges whether an answer to a write came from the endpoint, and sends writes under that rule.
 * sendWrite() throws the failure that unexpectedAnswerReason() later recognises, and both word it
 * through unexpectedAnswerText().
 */
#include "core/api/write_confirmation.h"

bool confirmsWrite(const HttpResponse& response, const QByteArray& method) {
    if (response.statusCode < 200 || response.statusCode > 299)
        return false;
    // Settled before the JSON test, since an empty body holds no object; whitespace alone counts
    // as empty.
    if (response.statusCode == 204 && method.toUpper() == "DELETE")
        return response.body.trimmed().isEmpty();
    const std::optional<JsonValue> body = response.anyJson();
    return body && body->isObject();
}

QString unexpectedAnswerText(const HttpResponse& response) {
    // Parameters are cut off: "Text/HTML; charset=utf-8" becomes "text/html".
    const QByteArray mime = response.header("Content-Type").split(';').first().trimmed().toLower();
    const QString kind = !mime.isEmpty()           ? QString::fromLatin1(mime)
                         : response.body.isEmpty() ? QStringLiteral("no body")
                                                   : QStringLiteral("no content type");
    return QStringLiteral("Unexpected answer from the server (%1, %2)")
        .arg(response.statusCode)
        .arg(kind);
}

std::optional<QString> unexpectedAnswerReason(const HttpFailure& failure) {
    const auto& response = failure.response();
    if (!response)
        return std::nullopt;
    // A redirect arrives as badResponse, so it is picked out by status: 302 gets a text, 404 gets
    // none.
    const bool redirect = failure.kind() == HttpFailureKind::badResponse &&
                          response->statusCode >= 300 && response->statusCode <= 399;
    if (failure.kind() != HttpFailureKind::unexpectedAnswer && !redirect)
        return std::nullopt;
    return unexpectedAnswerText(*response);
}

QCoro::Task<HttpResponse> sendWrite(std::shared_ptr<HttpClient> client, HttpRequest request) {
    // Copied first, because the request is moved into send() and the check still needs the method.
    const QByteArray method = request.method;
    auto sending = client->send(std::move(request));
    HttpResponse response = co_await std::move(sending);
    if (!confirmsWrite(response, method)) {
        // Built before the response is moved into the failure.
        const QString reason = unexpectedAnswerText(response);
        throw HttpFailure(HttpFailureKind::unexpectedAnswer, reason, std::move(response));
    }
    co_return response;
}
