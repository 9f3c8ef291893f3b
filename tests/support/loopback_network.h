#pragma once

#include <QNetworkAccessManager>
#include <QStringList>
#include <QTcpServer>

// Sends every request to 127.0.0.1 whatever its host name, keeping the port,
// the Host header and the name the TLS certificate must match. Host names
// under ".invalid" are left alone, so they fail to resolve.
class LoopbackNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    // The path of every request made so far, in order: what the clients have
    // sent, whether or not the server has read it yet.
    const QStringList& sentPaths() const { return m_sentPaths; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    QStringList m_sentPaths;
};

// A port on 127.0.0.1 where nothing listens: connections are refused.
quint16 refusingPort();

// Accepts connections and never says a word (no TLS handshake either).
class SilentServer : public QTcpServer {
    Q_OBJECT
public:
    explicit SilentServer(QObject* parent = nullptr);
    QString address() const;
};
