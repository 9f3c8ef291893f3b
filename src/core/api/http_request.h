#pragma once

#include "core/api/http_response.h"
#include "core/utils/ordered_json.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <optional>

// One request of an HTTP client: its complete options, so that it can be
// sent again as it was.
struct HttpRequest {
    QByteArray method = "GET";
    // Appended to the client's base address.
    QString path;
    QList<QPair<QString, QString>> query;
    // JSON text; no body when absent.
    std::optional<QByteArray> body;
    // Replace the client's default headers of the same name.
    HttpHeaders headers;
    // Values that travel with the request and are never sent.
    QVariantMap extra;
    // The largest body, in bytes, the answer may have as received and once
    // decoded; a larger one fails with HttpFailureKind::tooLarge, its reading
    // stopped as soon as the size is known. 0 reads any size.
    qint64 bodyLimit = 0;
    // Whether a JSON answer is parsed into HttpResponse::json on the calling
    // thread; a caller that parses elsewhere turns it off.
    bool parsesJson = true;

    static HttpRequest get(QString path, QList<QPair<QString, QString>> query = {});
    static HttpRequest post(QString path, std::optional<JsonValue> json = {});
    static HttpRequest put(QString path, std::optional<JsonValue> json = {});
    static HttpRequest patch(QString path, std::optional<JsonValue> json = {});
    static HttpRequest del(QString path, std::optional<JsonValue> json = {});

    // Sets a header, replacing one of the same name.
    void setHeader(const QByteArray& name, const QByteArray& value);
};
