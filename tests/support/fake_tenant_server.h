#pragma once

#include "core/api/http_response.h"
#include "core/utils/ordered_json.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>

// One request as the fake server received it.
struct RecordedRequest {
    QByteArray method;
    // Decoded, as routes match it.
    QString path;
    // As sent, percent-encoding kept.
    QByteArray encodedPath;
    QUrlQuery query;
    HttpHeaders headers;
    QByteArray body;
    // Wall-clock time of arrival.
    QDateTime receivedAt;

    QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
    bool hasHeader(const QByteArray& name) const;
    // The body parsed as JSON (keeping member order); null when not JSON.
    JsonValue json() const;
};

// How the fake server answers one request.
struct FakeResponse {
    int status = 200;
    HttpHeaders headers;
    QByteArray body;
    // Time before the answer is written.
    std::chrono::milliseconds delay{0};
    // Close the connection instead of answering.
    bool closeConnection = false;
    // Never answer (the client's receive time-out ends the request).
    bool stall = false;

    static FakeResponse json(int status, const JsonValue& body);
    static FakeResponse text(int status, QByteArray body,
                             QByteArray contentType = "text/plain; charset=utf-8");
    static FakeResponse empty(int status);
    static FakeResponse closed();
    static FakeResponse stalled();

    FakeResponse withHeader(QByteArray name, QByteArray value) const;
    FakeResponse after(std::chrono::milliseconds wait) const;
    // The body gzip-compressed, with Content-Encoding "gzip".
    FakeResponse gzipped() const;
};

using FakeHandler = std::function<FakeResponse(const RecordedRequest&)>;

// A tenant (and central) server on 127.0.0.1 over TLS, for tests: routes by
// method and exact path, a 404 for anything else, and a log of every request.
// Its certificate is made when the tests run and names 127.0.0.1, localhost,
// lumora.test and *.lumora.test; clients trust it through caCertificate().
class FakeTenantServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit FakeTenantServer(QObject* parent = nullptr);
    ~FakeTenantServer() override;

    // Listens on a free port of 127.0.0.1; false when that fails.
    bool start();
    quint16 port() const { return m_port; }
    // "127.0.0.1:PORT", usable as a tenant domain or service domain.
    QString address() const;
    // The given host with this server's port.
    QString hostWithPort(const QString& host) const;

    static QSslCertificate caCertificate();

    void on(const QByteArray& method, const QString& path, FakeHandler handler);
    void on(const QByteArray& method, const QString& path, FakeResponse response);
    // Answers every request that no route matches (a 404 without one).
    void setFallback(FakeHandler handler) { m_fallback = std::move(handler); }
    // Answers in turn; the last answer repeats.
    void onSequence(const QByteArray& method, const QString& path, QList<FakeResponse> responses);

    const QList<RecordedRequest>& requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    void clearRequests() { m_requests.clear(); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void answer(QTcpSocket* socket, const FakeResponse& response);

    quint16 m_port = 0;
    QHash<QString, FakeHandler> m_routes;
    FakeHandler m_fallback;
    QList<RecordedRequest> m_requests;
};
Q_DECLARE_METATYPE(FakeResponse)
