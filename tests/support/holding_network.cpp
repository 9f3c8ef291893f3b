#include "support/holding_network.h"

#include <QPointer>

#include <cstring>
#include <utility>

HeldReply::HeldReply(QNetworkReply* inner, std::function<void(HeldReply*)> onAnswered,
                     QObject* parent)
    : QNetworkReply(parent)
    , m_inner(inner)
    , m_onAnswered(std::move(onAnswered)) {
    m_inner->setParent(this);
    setRequest(m_inner->request());
    setOperation(m_inner->operation());
    setUrl(m_inner->url());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // The client's time-outs follow the connection as it is made.
    connect(m_inner, &QNetworkReply::socketStartedConnecting, this,
            &QNetworkReply::socketStartedConnecting);
    connect(m_inner, &QNetworkReply::encrypted, this, &QNetworkReply::encrypted);
    connect(m_inner, &QNetworkReply::finished, this, [this] {
        if (m_done)
            return;
        take();
        if (m_onAnswered)
            std::exchange(m_onAnswered, {})(this);
    });
}

void HeldReply::take() {
    setError(m_inner->error(), m_inner->errorString());
    for (const auto attribute :
         {QNetworkRequest::HttpStatusCodeAttribute, QNetworkRequest::HttpReasonPhraseAttribute,
          QNetworkRequest::RedirectionTargetAttribute,
          QNetworkRequest::ConnectionEncryptedAttribute,
          QNetworkRequest::OriginalContentLengthAttribute})
        setAttribute(attribute, m_inner->attribute(attribute));
    for (const auto& [name, value] : m_inner->rawHeaderPairs())
        setRawHeader(name, value);
    m_body = m_inner->readAll();
}

void HeldReply::release() {
    if (m_done)
        return;
    finish();
}

void HeldReply::finish() {
    m_done = true;
    setFinished(true);
    emit metaDataChanged();
    emit downloadProgress(m_body.size(), m_body.size());
    if (!m_body.isEmpty())
        emit readyRead();
    if (error() != NoError)
        emit errorOccurred(error());
    emit finished();
}

void HeldReply::abort() {
    if (m_done)
        return;
    m_onAnswered = {};
    m_inner->abort();
    setError(OperationCanceledError, QStringLiteral("Operation canceled"));
    m_body.clear();
    finish();
}

qint64 HeldReply::bytesAvailable() const {
    return (m_done ? m_body.size() - m_read : 0) + QIODevice::bytesAvailable();
}

qint64 HeldReply::readData(char* data, qint64 maxSize) {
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

namespace {

QByteArray methodOf(QNetworkAccessManager::Operation op, const QNetworkRequest& request) {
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
        return request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    }
}

// Runs the work, then lets the answer go (when its reply is still there).
QCoro::Task<void> workThenRelease(HoldingNetworkAccessManager::WhileHeld whileHeld,
                                  QPointer<HeldReply> reply, bool* done, QString* error) {
    try {
        auto working = whileHeld();
        co_await std::move(working);
    } catch (const std::exception& failure) {
        *error = QString::fromUtf8(failure.what());
    }
    *done = true;
    if (reply)
        reply->release();
}

} // namespace

void HoldingNetworkAccessManager::holdNext(Choice choose, WhileHeld whileHeld) {
    m_choose = std::move(choose);
    m_whileHeld = std::move(whileHeld);
    m_heldRequest.clear();
    m_heldRequestBody.clear();
    m_heldWorkDone = false;
    m_heldWorkError.clear();
}

QNetworkReply* HoldingNetworkAccessManager::createRequest(Operation op,
                                                          const QNetworkRequest& request,
                                                          QIODevice* outgoingData) {
    const QByteArray method = methodOf(op, request);
    const bool chosen = m_choose && m_choose(method, request.url().path());
    if (chosen) {
        m_choose = {};
        m_heldRequest = QString::fromLatin1(method) + QLatin1Char(' ') + request.url().path();
        m_heldRequestBody =
            outgoingData ? outgoingData->peek(outgoingData->bytesAvailable()) : QByteArray();
    }
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    if (!chosen)
        return reply;
    // The manager outlives the work: it is the test's.
    return new HeldReply(
        reply,
        [this, whileHeld = std::exchange(m_whileHeld, {})](HeldReply* held) {
            workThenRelease(whileHeld, QPointer<HeldReply>(held), &m_heldWorkDone,
                            &m_heldWorkError);
        },
        this);
}
