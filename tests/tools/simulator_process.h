#pragma once

// Header-only: the tenant simulator program for the tests of tests/tools,
// started on a free port of 127.0.0.1 over a temporary data folder, and a
// plain HTTPS client that talks to it with its certificate trusted.

#include "support/child_process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

class SimulatorProcess {
public:
    QTemporaryDir data;
    QProcess process;
    // "127.0.0.1:PORT".
    QString domain;
    // Given to the program after the port, folder and password.
    QStringList extraArguments;

    ~SimulatorProcess() { stop(); }

    // Starts the program and waits for its banner; false when it did not start.
    bool start(const QString& password) { return launch(password) && waitForBanner(); }

    // Starts the program without waiting for it to serve.
    bool launch(const QString& password) {
        const QString program =
            QCoreApplication::applicationDirPath() + "/../tools/tenant-sim/tenant-sim";
        endWithThisProgram(process);
        process.start(program,
                      QStringList{"--port", "0", "--data", data.path(), "--password", password} +
                          extraArguments);
        return process.waitForStarted();
    }

    // Waits for the banner of a launched program and reads its domain.
    bool waitForBanner() {
        QByteArray banner;
        for (int i = 0; i < 600 && !banner.contains("tenant domain"); ++i) {
            if (process.state() == QProcess::NotRunning)
                break;
            process.waitForReadyRead(100);
            banner += process.readAll();
        }
        const auto match =
            QRegularExpression("127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(banner));
        if (!match.hasMatch()) {
            qWarning().noquote() << "simulator banner:" << banner;
            return false;
        }
        domain = "127.0.0.1:" + match.captured(1);
        return true;
    }

    void stop() {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        process.waitForFinished();
    }

    QList<QSslCertificate> certificates() const {
        return QSslCertificate::fromPath(data.filePath("cert.pem"));
    }
};

// One answer of the simulator.
struct SimReply {
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
};

// Plain HTTPS calls under "/api/v1", with the bearer token once signed in.
class SimulatorClient {
public:
    SimulatorClient(const SimulatorProcess& simulator)
        : m_base("https://" + simulator.domain + "/api/v1")
        , m_certificates(simulator.certificates()) {}

    bool signIn(const QString& email, const QString& password) {
        const SimReply reply =
            send("POST", "/login", QJsonObject{{"email", email}, {"password", password}});
        token = reply.json().value("token").toString();
        return !token.isEmpty();
    }

    SimReply get(const QString& path, const QList<QPair<QString, QString>>& query = {},
                 const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        QUrlQuery items;
        for (const auto& [key, value] : query)
            items.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        return send("GET",
                    path + (query.isEmpty() ? QString() : "?" + items.toString(QUrl::FullyEncoded)),
                    {}, headers);
    }

    SimReply send(const QByteArray& method, const QString& path, const QJsonObject& body = {},
                  const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        QNetworkRequest request(QUrl(m_base + path));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_certificates);
        request.setSslConfiguration(ssl);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Accept", "application/json");
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        const QByteArray payload = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson();
        QNetworkReply* reply = m_network.sendCustomRequest(request, method, payload);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        SimReply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.headers = reply->rawHeaderPairs();
        reply->deleteLater();
        return result;
    }

    QString token;

private:
    QNetworkAccessManager m_network;
    QString m_base;
    QList<QSslCertificate> m_certificates;
};

// The program started and its demo admin signed in, for a benchmark's
// cases to share; `ready` says both went well.
struct SignedInSimulator {
    SimulatorProcess simulator;
    std::unique_ptr<SimulatorClient> http;
    bool ready = false;

    explicit SignedInSimulator(const QString& password) {
        ready = simulator.start(password);
        if (!ready)
            return;
        http = std::make_unique<SimulatorClient>(simulator);
        ready = http->signIn("admin@demo.test", password);
    }
};

// An id the simulator sent, as text, whether it sent a number or a text.
inline QString idText(const QJsonValue& value) {
    return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
}

// The values at `path` ("items.product_id") in a document, as id texts; a
// list met on the way gives those of each of its elements.
inline QStringList valuesAt(const QJsonValue& value, QStringList path) {
    if (value.isArray()) {
        QStringList values;
        for (const QJsonValue& element : value.toArray())
            values += valuesAt(element, path);
        return values;
    }
    if (path.isEmpty())
        return {idText(value)};
    const QString member = path.takeFirst();
    return valuesAt(value.toObject().value(member), path);
}
