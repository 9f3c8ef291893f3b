#pragma once

#include <QByteArray>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <optional>

class QHttpServerRequest;

// One request under the tenant API root, as the simulator's handlers read it.
struct ApiRequest {
    QByteArray method;
    // The path under "/api/v1", such as "/product/list".
    QString path;
    QUrlQuery query;
    QJsonObject body;
    // True when a body was sent that is not a JSON object.
    bool badBody = false;
    QByteArray idempotencyKey;
    QByteArray ifNoneMatch;
    qint64 userId = 0;

    // A query value, percent-decoded; none when absent.
    std::optional<QString> queryValue(const QString& key) const;
    // A whole-number query value, or `fallback` when absent or not a number.
    int queryNumber(const QString& key, int fallback) const;

    static ApiRequest from(const QHttpServerRequest& request, const QString& apiRoot);
};

// One answer: a status, an optional body and extra headers.
struct ApiAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;

    static ApiAnswer json(const QJsonObject& body, int status = 200);
    static ApiAnswer message(const QString& text, int status);
    static ApiAnswer empty(int status);

    QHttpServerResponse toResponse() const;
};

// The "Bearer" token of the Authorization header, or "".
QString bearerToken(const QHttpServerRequest& request);
