#pragma once

#include "core/api/api_environment.h"
#include "core/api/http_failure.h"
#include "core/api/http_request.h"

#include <QCoroTask>

#include <chrono>

struct HttpClientOptions {
    // Paths are appended to it as text ("https://host/api/v1" + "/login").
    QString baseUrl;
    // Sent with every request, in this order.
    HttpHeaders headers;
    // Until the request has been sent (connection and TLS handshake included).
    std::chrono::milliseconds connectTimeout{15000};
    // Without data arriving once the request has been sent.
    std::chrono::milliseconds receiveTimeout{15000};
};

// An HTTP client over the environment's network access. A request completes
// with the answer when its status is 200 to 299 and fails with HttpFailure
// otherwise; a redirect is such an answer, never followed. TLS peers are
// always verified.
class HttpClient {
public:
    HttpClient(ApiEnvironment environment, HttpClientOptions options);
    virtual ~HttpClient() = default;

    // Sends the complete request; a repeated request is sent the same way.
    virtual QCoro::Task<HttpResponse> send(HttpRequest request);

    QCoro::Task<HttpResponse> get(QString path, QList<QPair<QString, QString>> query = {});
    QCoro::Task<HttpResponse> post(QString path, std::optional<JsonValue> json = {});
    QCoro::Task<HttpResponse> put(QString path, std::optional<JsonValue> json = {});
    QCoro::Task<HttpResponse> patch(QString path, std::optional<JsonValue> json = {});
    QCoro::Task<HttpResponse> del(QString path, std::optional<JsonValue> json = {});

    const HttpClientOptions& options() const { return m_options; }
    const ApiEnvironment& environment() const { return m_environment; }

    // One request without the client's own behaviour around failures.
    static QCoro::Task<HttpResponse> perform(ApiEnvironment environment, HttpClientOptions options,
                                             HttpRequest request);

private:
    ApiEnvironment m_environment;
    HttpClientOptions m_options;
};
