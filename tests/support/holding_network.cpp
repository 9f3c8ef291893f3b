/*
 * Holds back a network answer while a test's own work runs. holdNext arms the manager; the first
 * request its choice accepts is sent as usual, but the caller gets a HeldReply around the real
 * one. When the real reply finishes, its answer is copied, the work starts, and the answer is
 * delivered once the work ends or throws a std::exception. Other requests pass unchanged.
 */
#include "support/holding_network.h"

#include <QPointer>

#include <utility>

HeldReply::HeldReply(QNetworkReply* inner, std::function<void(HeldReply*)> onAnswered,
                     QObject* parent)
    : KeptReply(inner->request(), inner->operation(), parent)
    , m_inner(inner)
    , m_onAnswered(std::move(onAnswered)) {
    follow(m_inner);
    connect(m_inner, &QNetworkReply::finished, this, [this] {
        if (delivered())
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
    deliver(m_body);
}

void HeldReply::abort() {
    if (delivered())
        return;
    // Dropped before the inner abort, which can emit finished at once and would otherwise start
    // the held work. That handler also copies the inner error and body, so both are set again
    // afterwards.
    m_onAnswered = {};
    m_inner->abort();
    setError(OperationCanceledError, QStringLiteral("Operation canceled"));
    m_body.clear();
    deliver({});
}

namespace {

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

// Each call holds at most one request, and a new call replaces a choice still waiting and clears
// the earlier record.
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
    const QByteArray method = KeptReply::methodOf(op, request);
    const bool chosen = m_choose && m_choose(method, request.url().path());
    if (chosen) {
        m_choose = {};
        m_heldRequest = QString::fromLatin1(method) + QLatin1Char(' ') + request.url().path();
        // Peeking leaves the bytes in the device, so the real request still sends its whole body.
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
            // The callback is destroyed once this call returns, perhaps with the work still
            // suspended; the coroutine takes whileHeld by value and so keeps its own copy.
            workThenRelease(whileHeld, QPointer<HeldReply>(held), &m_heldWorkDone,
                            &m_heldWorkError);
        },
        this);
}
