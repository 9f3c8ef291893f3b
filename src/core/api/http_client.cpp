#include "core/api/http_client.h"

#include "core/api/content_decoding.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>

namespace {

// Which time-out ended a request, if one did.
struct TimeoutWatch {
    std::optional<HttpFailureKind> expired;
    // The body went beyond the request's limit and its reading was stopped.
    bool tooLarge = false;
    bool connecting = false;
    QTimer connectTimer;
    QTimer receiveTimer;
    // The receiver of every signal watched: the reply can report (a queued
    // report from the network thread included) after the request's task has
    // ended and this watch is gone, and the connections go with it.
    QObject listener;
};

QUrl requestUrl(const HttpClientOptions& options, const HttpRequest& request) {
    QUrl url(options.baseUrl + request.path);
    if (!request.query.isEmpty()) {
        // '+', '&', '=', '#' and '%' are encoded (servers read a bare '+' as
        // a space, and stored times carry "+03:00"); characters that mean
        // nothing special inside a query value stay as they are.
        static const QByteArray plain = ":/?@!$'()*,;";
        QStringList pairs;
        for (const auto& [key, value] : request.query)
            pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(key, plain) + '=' +
                                             QUrl::toPercentEncoding(value, plain)));
        url.setQuery(pairs.join('&'), QUrl::StrictMode);
    }
    return url;
}

HttpHeaders mergedHeaders(const HttpHeaders& defaults, const HttpHeaders& overrides) {
    HttpHeaders merged = defaults;
    for (const auto& [name, value] : overrides) {
        const auto same = [&](const auto& header) {
            return header.first.compare(name, Qt::CaseInsensitive) == 0;
        };
        const auto found = std::find_if(merged.begin(), merged.end(), same);
        if (found != merged.end())
            found->second = value;
        else
            merged.append({name, value});
    }
    return merged;
}

QNetworkRequest networkRequest(const ApiEnvironment& environment, const QUrl& url,
                               const HttpHeaders& headers) {
    QNetworkRequest request(url);
    // A redirect is an answer of its own, never followed: a proxy that sends
    // the request elsewhere must not turn into the endpoint's confirmation.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!environment.trustedCaCertificates.isEmpty())
        ssl.addCaCertificates(environment.trustedCaCertificates);
    request.setSslConfiguration(ssl);
    return request;
}

// The connect time-out covers opening a connection and its TLS handshake.
// The network stack tells when it starts connecting and when the handshake is
// done, but says nothing for a request that reuses an open connection: when
// the connect time-out passes without a connection being opened, the request
// was already out and only the receive time-out applies, counted from the
// start.
void watchTimeouts(QNetworkReply* reply, TimeoutWatch& watch, const ApiEnvironment& environment,
                   const HttpClientOptions& options) {
    const auto connectLimit = environment.scaled(options.connectTimeout);
    const auto receiveLimit = environment.scaled(options.receiveTimeout);
    // The reply may be gone before the watch (its network manager deleted
    // it with the requests still out): a time-out then has nothing to end.
    const auto expire = [reply = QPointer<QNetworkReply>(reply), &watch](HttpFailureKind kind) {
        watch.expired = kind;
        if (reply)
            reply->abort();
    };
    watch.connectTimer.setSingleShot(true);
    watch.receiveTimer.setSingleShot(true);
    // A time-out never ends a request before its limit has passed.
    watch.connectTimer.setTimerType(Qt::PreciseTimer);
    watch.receiveTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &watch.listener,
                     [&watch] { watch.connecting = true; });
    QObject::connect(&watch.connectTimer, &QTimer::timeout, &watch.listener,
                     [expire, &watch, connectLimit, receiveLimit] {
                         if (watch.connecting)
                             expire(HttpFailureKind::connectTimeout);
                         else
                             watch.receiveTimer.start(std::max(receiveLimit - connectLimit,
                                                               std::chrono::milliseconds(0)));
                     });
    QObject::connect(&watch.receiveTimer, &QTimer::timeout, &watch.listener,
                     [expire] { expire(HttpFailureKind::receiveTimeout); });
    // Connected, or data arriving: the receive time-out starts (again).
    const auto receiving = [&watch, receiveLimit] {
        watch.connecting = false;
        watch.connectTimer.stop();
        watch.receiveTimer.start(receiveLimit);
    };
    QObject::connect(reply, &QNetworkReply::encrypted, &watch.listener, receiving);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &watch.listener, receiving);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &watch.listener, receiving);
    watch.connectTimer.start(connectLimit);
}

HttpFailureKind transportFailureKind(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return HttpFailureKind::connectionError;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpFailureKind::badCertificate;
    case QNetworkReply::OperationCanceledError:
        return HttpFailureKind::cancelled;
    default:
        return HttpFailureKind::other;
    }
}

bool declaresJson(const QByteArray& contentType) {
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    return mime == "application/json" || mime.endsWith("+json");
}

// Stops reading an answer as soon as its announced or received size is
// beyond `limit`.
void watchBodyLimit(QNetworkReply* reply, TimeoutWatch& watch, qint64 limit) {
    if (limit <= 0)
        return;
    QObject::connect(reply, &QNetworkReply::downloadProgress, &watch.listener,
                     [reply, &watch, limit](qint64 received, qint64 total) {
                         if (watch.tooLarge || (received <= limit && total <= limit))
                             return;
                         watch.tooLarge = true;
                         reply->abort();
                     });
}

[[noreturn]] void refuseTooLarge(qint64 limit) {
    throw HttpFailure(HttpFailureKind::tooLarge,
                      QStringLiteral("answer beyond %1 bytes").arg(limit));
}

HttpResponse readResponse(QNetworkReply* reply, bool decodesContent, const HttpRequest& request) {
    HttpResponse response;
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.headers = reply->rawHeaderPairs();
    response.body = reply->readAll();
    if (request.bodyLimit > 0 && response.body.size() > request.bodyLimit)
        refuseTooLarge(request.bodyLimit);
    if (decodesContent) {
        const auto decoded = decodeContent(response.body, response.header("Content-Encoding"));
        if (!decoded)
            throw HttpFailure(HttpFailureKind::other, QStringLiteral("damaged compressed answer"));
        response.body = *decoded;
        if (request.bodyLimit > 0 && response.body.size() > request.bodyLimit)
            refuseTooLarge(request.bodyLimit);
    }
    if (request.parsesJson && declaresJson(response.header("Content-Type")))
        response.json = tryParseJson(response.body);
    return response;
}

} // namespace

HttpClient::HttpClient(ApiEnvironment environment, HttpClientOptions options)
    : m_environment(std::move(environment))
    , m_options(std::move(options)) {}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    return perform(m_environment, m_options, std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::perform(ApiEnvironment environment, HttpClientOptions options,
                                              HttpRequest request) {
    const HttpHeaders headers = mergedHeaders(options.headers, request.headers);
    // Setting Accept-Encoding by hand turns the network stack's own
    // decompression off, so the body is inflated here.
    const bool decodesContent = !headerValue(headers, "Accept-Encoding").isEmpty();
    const QNetworkRequest networkRequestValue =
        networkRequest(environment, requestUrl(options, request), headers);

    QPointer<QNetworkReply> reply = environment.network->sendCustomRequest(
        networkRequestValue, request.method, request.body.value_or(QByteArray()));
    TimeoutWatch watch;
    watchTimeouts(reply, watch, environment, options);
    watchBodyLimit(reply, watch, request.bodyLimit);
    co_await qCoro(reply.data()).waitForFinished(std::chrono::milliseconds(-1));
    watch.connectTimer.stop();
    watch.receiveTimer.stop();
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply.data(), [](QNetworkReply* r) { r->deleteLater(); });

    if (watch.tooLarge)
        refuseTooLarge(request.bodyLimit);
    if (watch.expired)
        throw HttpFailure(*watch.expired, httpFailureKindName(*watch.expired));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() == QNetworkReply::RemoteHostClosedError)
            throw HttpFailure::closedBeforeAnswer(reply->errorString());
        throw HttpFailure(transportFailureKind(reply->error()), reply->errorString());
    }
    HttpResponse response = readResponse(reply, decodesContent, request);
    if (response.statusCode < 200 || response.statusCode > 299) {
        const QString message = QStringLiteral("status %1").arg(response.statusCode);
        throw HttpFailure(HttpFailureKind::badResponse, message, std::move(response));
    }
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::get(QString path, QList<QPair<QString, QString>> query) {
    return send(HttpRequest::get(std::move(path), std::move(query)));
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, std::optional<JsonValue> json) {
    return send(HttpRequest::post(std::move(path), std::move(json)));
}

QCoro::Task<HttpResponse> HttpClient::put(QString path, std::optional<JsonValue> json) {
    return send(HttpRequest::put(std::move(path), std::move(json)));
}

QCoro::Task<HttpResponse> HttpClient::patch(QString path, std::optional<JsonValue> json) {
    return send(HttpRequest::patch(std::move(path), std::move(json)));
}

QCoro::Task<HttpResponse> HttpClient::del(QString path, std::optional<JsonValue> json) {
    return send(HttpRequest::del(std::move(path), std::move(json)));
}
