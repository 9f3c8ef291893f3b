/*
 * Builds requests without sending them. The factories share make(), which fills in method, path
 * and body and leaves the other fields at their defaults; get() adds the query afterwards.
 */
#include "core/api/http_request.h"

namespace {

HttpRequest make(QByteArray method, QString path, const std::optional<JsonValue>& json) {
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    // Only an absent value leaves the body unset; a JsonValue that is given is serialized even
    // when it holds a JSON null.
    if (json)
        request.body = json->serialize();
    return request;
}

} // namespace

HttpRequest HttpRequest::get(QString path, QList<QPair<QString, QString>> query) {
    HttpRequest request = make("GET", std::move(path), std::nullopt);
    request.query = std::move(query);
    return request;
}

HttpRequest HttpRequest::post(QString path, std::optional<JsonValue> json) {
    return make("POST", std::move(path), json);
}

HttpRequest HttpRequest::put(QString path, std::optional<JsonValue> json) {
    return make("PUT", std::move(path), json);
}

HttpRequest HttpRequest::patch(QString path, std::optional<JsonValue> json) {
    return make("PATCH", std::move(path), json);
}

HttpRequest HttpRequest::del(QString path, std::optional<JsonValue> json) {
    return make("DELETE", std::move(path), json);
}

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& header : headers) {
        // Replacing in place means a request sent again with a new Authorization value does not
        // carry two of them.
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}
