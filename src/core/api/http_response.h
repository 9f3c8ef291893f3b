#pragma once

#include "core/utils/ordered_json.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The value of a header, its name compared without regard to case; empty
// when absent.
QByteArray headerValue(const HttpHeaders& headers, const QByteArray& name);

// A server's answer: status, headers and the body, decoded from JSON when the
// answer declares a JSON content type.
struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    // The body as received, after content decoding.
    QByteArray body;
    // Set when the content type is JSON and the body parses.
    std::optional<JsonValue> json;

    QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
    bool isJsonObject() const { return json && json->isObject(); }
    // The body read as JSON whatever its declared type; none when it is not JSON.
    std::optional<JsonValue> anyJson() const { return json ? json : tryParseJson(body); }
    // The body as text, for answers that are not JSON.
    QString text() const { return QString::fromUtf8(body); }
};
