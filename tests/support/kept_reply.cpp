/*
 * Plays a reply back from memory: it opens for reading at once but yields nothing until deliver()
 * stores the body and emits the closing signals. From then on readData() moves m_read through
 * m_body, and m_done tells a body still to come from one fully read.
 */
#include "support/kept_reply.h"

#include <cstring>
#include <utility>

KeptReply::KeptReply(const QNetworkRequest& request, QNetworkAccessManager::Operation operation,
                     QObject* parent)
    : QNetworkReply(parent) {
    setRequest(request);
    setOperation(operation);
    setUrl(request.url());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void KeptReply::follow(QNetworkReply* inner) {
    inner->setParent(this);
    connect(inner, &QNetworkReply::socketStartedConnecting, this,
            &QNetworkReply::socketStartedConnecting);
    connect(inner, &QNetworkReply::encrypted, this, &QNetworkReply::encrypted);
}

void KeptReply::deliver(QByteArray body) {
    if (m_done)
        return;
    // Set before any signal, so a slot can read the body at once and a second deliver() does
    // nothing.
    m_done = true;
    m_body = std::move(body);
    setFinished(true);
    emit metaDataChanged();
    emit downloadProgress(m_body.size(), m_body.size());
    if (!m_body.isEmpty())
        emit readyRead();
    if (error() != NoError)
        emit errorOccurred(error());
    emit finished();
}

qint64 KeptReply::bytesAvailable() const {
    return (m_done ? m_body.size() - m_read : 0) + QIODevice::bytesAvailable();
}

qint64 KeptReply::readData(char* data, qint64 maxSize) {
    // Zero means nothing yet, -1 below means the end: a 10-byte body read with maxSize 8 gives 8,
    // 2, then -1.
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

QByteArray KeptReply::methodOf(QNetworkAccessManager::Operation op,
                               const QNetworkRequest& request) {
    switch (op) {
    case QNetworkAccessManager::HeadOperation:
        return "HEAD";
    case QNetworkAccessManager::GetOperation:
        return "GET";
    case QNetworkAccessManager::PutOperation:
        return "PUT";
    case QNetworkAccessManager::PostOperation:
        return "POST";
    case QNetworkAccessManager::DeleteOperation:
        return "DELETE";
    default:
        // Other methods travel as an attribute of the request; the result is empty when none was
        // set.
        return request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    }
}
