/*
 * Serves scripted answers over TLS on the loopback address. Fixed answers and sequences are
 * wrapped into handlers, so the route table holds one kind of entry. handleRequest logs the
 * request, asks the matching route, then the fallback, then settles for a 404, and carries out the
 * FakeResponse as bytes, a delay, silence or a closed connection. The servers of one process share
 * a certificate made on first use, so a client can trust it before any server runs. The port is 0
 * until start() succeeds, so addresses must be asked for after it.
 */
#include "support/fake_tenant_server.h"

#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <zlib.h>

namespace {

struct TestIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

// A file that cannot be opened reads as empty, which yields a null certificate or key and is
// caught in testIdentity.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A self-signed certificate made once per test program.
const TestIdentity& testIdentity() {
    // The static local runs this once, at first use, and later calls get the same identity. The
    // temporary folder goes when the lambda ends, so both files must be read into memory inside
    // it.
    static const TestIdentity identity = [] {
        QTemporaryDir dir;
        const QString key = dir.filePath("key.pem");
        const QString cert = dir.filePath("cert.pem");
        QProcess openssl;
        // Needs the openssl program on the search path. "-nodes" leaves the key unencrypted, so it
        // loads without a passphrase, and the key type must agree with QSsl::Ec below. A client
        // that checks host names accepts just those in subjectAltName, so a test using another
        // host has to extend that list.
        openssl.start(
            "openssl",
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
             "subjectAltName=IP:127.0.0.1,DNS:localhost,DNS:lumora.test,DNS:*.lumora.test"});
        // The result is not looked at: a missing program, a failed run or a time-out all show as a
        // null certificate or key below, which ends the test program with openssl's error output.
        openssl.waitForFinished(30000);
        TestIdentity made;
        made.certificate = QSslCertificate(readFile(cert), QSsl::Pem);
        made.key = QSslKey(readFile(key), QSsl::Ec, QSsl::Pem);
        if (made.certificate.isNull() || made.key.isNull())
            qFatal("FakeTenantServer: test certificate not made: %s",
                   openssl.readAllStandardError().constData());
        return made;
    }();
    return identity;
}

// Registration and lookup both build their key here, so "post" and "/x" give "POST /x" either way.
// The method's case does not matter, but the path must match exactly, down to a trailing slash.
QString routeKey(const QByteArray& method, const QString& path) {
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + path;
}

// The names are upper case as in routeKey, so handlers can compare request.method with "GET"
// directly.
QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

QByteArray gzip(const QByteArray& data) {
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead
    // of its own format.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, and gives the worst-case size for a single pass.
    // With that much room, one deflate call with Z_FINISH can write the whole output, which is
    // then cut to the bytes produced.
    QByteArray output(qsizetype(deflateBound(&stream, uLong(data.size())) + 32), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = uInt(output.size());
    deflate(&stream, Z_FINISH);
    output.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return output;
}

// Statuses not listed get a filler text, so 500 is sent as "500 Status"; the number carries the
// meaning.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 304:
        return "Not Modified";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    default:
        return "Status";
    }
}

} // namespace

// Ignores case, as HTTP header names do, and counts a header with an empty value as present.
bool RecordedRequest::hasHeader(const QByteArray& name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

JsonValue RecordedRequest::json() const {
    return tryParseJson(body).value_or(JsonValue());
}

FakeResponse FakeResponse::json(int status, const JsonValue& body) {
    return text(status, body.serialize(), "application/json");
}

FakeResponse FakeResponse::text(int status, QByteArray body, QByteArray contentType) {
    FakeResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers.append({"Content-Type", std::move(contentType)});
    return response;
}

FakeResponse FakeResponse::empty(int status) {
    FakeResponse response;
    response.status = status;
    return response;
}

FakeResponse FakeResponse::closed() {
    FakeResponse response;
    response.closeConnection = true;
    return response;
}

FakeResponse FakeResponse::stalled() {
    FakeResponse response;
    response.stall = true;
    return response;
}

// Works on a copy, so one base response can be varied for several routes. The header is appended,
// not replaced: a name used twice is sent twice.
FakeResponse FakeResponse::withHeader(QByteArray name, QByteArray value) const {
    FakeResponse copy = *this;
    copy.headers.append({std::move(name), std::move(value)});
    return copy;
}

FakeResponse FakeResponse::after(std::chrono::milliseconds wait) const {
    FakeResponse copy = *this;
    copy.delay = wait;
    return copy;
}

// The compressed size needs no care here, as answer() takes Content-Length from the final body.
FakeResponse FakeResponse::gzipped() const {
    FakeResponse copy = withHeader("Content-Encoding", "gzip");
    copy.body = gzip(body);
    return copy;
}

FakeTenantServer::FakeTenantServer(QObject* parent)
    : QAbstractHttpServer(parent) {}

FakeTenantServer::~FakeTenantServer() = default;

bool FakeTenantServer::start() {
    const TestIdentity& identity = testIdentity();
    // TLS has to be set up before listening, so that the first connection already uses it. Port 0
    // lets the system pick a free one, and a returned 0 means that listening failed.
    sslSetup(identity.certificate, identity.key);
    m_port = listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

QString FakeTenantServer::address() const {
    return hostWithPort(QStringLiteral("127.0.0.1"));
}

QString FakeTenantServer::hostWithPort(const QString& host) const {
    return host + QLatin1Char(':') + QString::number(m_port);
}

// The certificate is self-signed, so it serves as its own authority.
QSslCertificate FakeTenantServer::caCertificate() {
    return testIdentity().certificate;
}

// Registering the same method and path again replaces the earlier handler.
void FakeTenantServer::on(const QByteArray& method, const QString& path, FakeHandler handler) {
    m_routes.insert(routeKey(method, path), std::move(handler));
}

void FakeTenantServer::on(const QByteArray& method, const QString& path, FakeResponse response) {
    on(method, path, [response](const RecordedRequest&) { return response; });
}

void FakeTenantServer::onSequence(const QByteArray& method, const QString& path,
                                  QList<FakeResponse> responses) {
    // Copies of the handler share this list, so a copy does not restart the sequence. With answers
    // A and B, the first request gets A and every later one B, since the last entry is never taken
    // out. The list must hold at least one answer.
    auto remaining = std::make_shared<QList<FakeResponse>>(std::move(responses));
    on(method, path, [remaining](const RecordedRequest&) {
        return remaining->size() > 1 ? remaining->takeFirst() : remaining->first();
    });
}

// Matches the decoded path for any method and ignores the query; the order is that of arrival.
QList<RecordedRequest> FakeTenantServer::requestsTo(const QString& path) const {
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

bool FakeTenantServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    recorded.path = request.url().path();
    recorded.encodedPath = request.url().path(QUrl::FullyEncoded).toUtf8();
    recorded.query = request.query();
    recorded.headers = request.headers();
    recorded.body = request.body();
    recorded.receivedAt = QDateTime::currentDateTime();
    // Logged before the handler runs, so stalled and dropped requests appear too, and a handler
    // that reads requests() finds its own request last.
    m_requests.append(recorded);

    const auto route = m_routes.constFind(routeKey(recorded.method, recorded.path));
    const FakeResponse response =
        route != m_routes.constEnd() ? (*route)(recorded)
        : m_fallback                 ? m_fallback(recorded)
                     : FakeResponse::json(404, JsonObject{{"message", "Not found"}});
    // Returning true claims the request, so Qt writes nothing either and the client is left
    // waiting on an open connection.
    if (response.stall)
        return true;
    if (response.delay.count() > 0) {
        // The client may disconnect during the delay, hence the guarded pointer; with this as
        // context, the timer is dropped if the server is destroyed first. Other requests are
        // served meanwhile.
        QTimer::singleShot(response.delay, this,
                           [this, target = QPointer<QTcpSocket>(socket), response] {
                               if (target)
                                   answer(target, response);
                           });
    } else {
        answer(socket, response);
    }
    return true;
}

void FakeTenantServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    answer(socket, FakeResponse::empty(404));
}

// Written by hand rather than through a responder, so that an answer can be
// delayed or dropped after the client has gone.
void FakeTenantServer::answer(QTcpSocket* socket, const FakeResponse& response) {
    // The client sees the connection end without a status line; the response's other fields, apart
    // from a delay already waited for, have no effect.
    if (response.closeConnection) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // The connection stays open after the answer, so the client needs the length to know where the
    // body ends.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    socket->write(head + response.body);
}
