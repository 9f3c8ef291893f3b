/*
 * Keeps test traffic on this machine by rewriting requests just before they are sent, and offers
 * local endpoints that refuse a client or leave it waiting.
 */
#include "support/loopback_network.h"

#include <QTcpSocket>

QNetworkReply* LoopbackNetworkAccessManager::createRequest(Operation op,
                                                           const QNetworkRequest& request,
                                                           QIODevice* outgoingData) {
    m_sentPaths.append(request.url().path());
    const QString host = request.url().host();
    if (host.endsWith(QLatin1String(".invalid")) || host == QLatin1String("127.0.0.1"))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    QNetworkRequest rewritten(request);
    QUrl url = request.url();
    url.setHost(QStringLiteral("127.0.0.1"));
    rewritten.setUrl(url);
    // The URL now names an address, so the certificate is checked against the original name.
    rewritten.setPeerVerifyName(host);
    // The authority includes an explicit port: "shop.example:8443" stays whole.
    rewritten.setRawHeader("Host", request.url().authority().toUtf8());
    return QNetworkAccessManager::createRequest(op, rewritten, outgoingData);
}

quint16 refusingPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), after which serverPort() gives 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

SilentServer::SilentServer(QObject* parent)
    : QTcpServer(parent) {
    listen(QHostAddress::LocalHost, 0);
    // Connections are kept open and unanswered until the server goes.
    connect(this, &QTcpServer::newConnection, this, [this] {
        // Emptying the queue matters: QTcpServer stops accepting while too many connections are
        // pending.
        while (QTcpSocket* socket = nextPendingConnection())
            socket->setParent(this);
    });
}

QString SilentServer::address() const {
    return QStringLiteral("127.0.0.1:") + QString::number(serverPort());
}
