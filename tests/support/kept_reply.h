#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>

// A reply a test network hands the client in place of the real one: its
// body is kept until deliver(), which finishes it as a reply of the network
// would (its meta data, progress, body, error and end), once.
class KeptReply : public QNetworkReply {
public:
    qint64 bytesAvailable() const override;

    // The method of a request as the server reads it ("POST").
    static QByteArray methodOf(QNetworkAccessManager::Operation op, const QNetworkRequest& request);

protected:
    KeptReply(const QNetworkRequest& request, QNetworkAccessManager::Operation operation,
              QObject* parent);

    // Takes `inner`, the reply of the request sent on, over: the client's
    // time-outs follow its connection as it is made.
    void follow(QNetworkReply* inner);
    // Hands `body`, the status and error already set, to the client.
    void deliver(QByteArray body);
    bool delivered() const { return m_done; }

    qint64 readData(char* data, qint64 maxSize) override;

private:
    QByteArray m_body;
    qint64 m_read = 0;
    bool m_done = false;
};
