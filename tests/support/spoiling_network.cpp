#include "support/spoiling_network.h"

#include <QTimer>

#include <cstring>

SpoiledReply::SpoiledReply(const QNetworkRequest& request,
                           QNetworkAccessManager::Operation operation, QNetworkReply* inner,
                           Spoiling spoiling, QObject* parent)
    : QNetworkReply(parent)
    , m_spoiling(std::move(spoiling)) {
    setRequest(request);
    setOperation(operation);
    setUrl(request.url());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (!inner) {
        QTimer::singleShot(0, this, [this] { finish(); });
        return;
    }
    inner->setParent(this);
    // The client's time-outs follow the connection as it is made.
    connect(inner, &QNetworkReply::socketStartedConnecting, this,
            &QNetworkReply::socketStartedConnecting);
    connect(inner, &QNetworkReply::encrypted, this, &QNetworkReply::encrypted);
    connect(inner, &QNetworkReply::finished, this, [this] { finish(); });
}

void SpoiledReply::finish() {
    if (m_done)
        return;
    m_done = true;
    if (m_spoiling.status == 0) {
        setError(RemoteHostClosedError, QStringLiteral("Connection closed"));
    } else {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_spoiling.status);
        setRawHeader("Content-Type", "application/json");
        m_body = m_spoiling.body;
        if (m_spoiling.status >= 400)
            setError(m_spoiling.status >= 500 ? InternalServerError : ContentAccessDenied,
                     QStringLiteral("status %1").arg(m_spoiling.status));
    }
    setFinished(true);
    emit metaDataChanged();
    emit downloadProgress(m_body.size(), m_body.size());
    if (!m_body.isEmpty())
        emit readyRead();
    if (error() != NoError)
        emit errorOccurred(error());
    emit finished();
}

void SpoiledReply::abort() {
    if (m_done)
        return;
    m_spoiling = Spoiling::lostAnswer();
    finish();
}

qint64 SpoiledReply::bytesAvailable() const {
    return (m_done ? m_body.size() - m_read : 0) + QIODevice::bytesAvailable();
}

qint64 SpoiledReply::readData(char* data, qint64 maxSize) {
    if (!m_done)
        return 0;
    const qint64 left = m_body.size() - m_read;
    if (left <= 0)
        return -1;
    const qint64 count = std::min(left, maxSize);
    std::memcpy(data, m_body.constData() + m_read, size_t(count));
    m_read += count;
    return count;
}

void SpoilingNetworkAccessManager::spoilNext(Choice choose, Spoiling spoiling, int times) {
    m_choose = std::move(choose);
    m_spoiling = std::move(spoiling);
    m_left = times;
    m_spoiled = 0;
}

QNetworkReply* SpoilingNetworkAccessManager::createRequest(Operation op,
                                                           const QNetworkRequest& request,
                                                           QIODevice* outgoingData) {
    const QByteArray method =
        op == CustomOperation
            ? request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray()
        : op == PostOperation ? QByteArray("POST")
        : op == GetOperation  ? QByteArray("GET")
        : op == PutOperation  ? QByteArray("PUT")
                              : QByteArray();
    if (m_left == 0 || !m_choose || !m_choose(method, request.url().path()))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    --m_left;
    ++m_spoiled;
    QNetworkReply* inner = m_spoiling.reachesServer
                               ? QNetworkAccessManager::createRequest(op, request, outgoingData)
                               : nullptr;
    return new SpoiledReply(request, op, inner, m_spoiling, this);
}
