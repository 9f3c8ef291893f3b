/*
 * Forwards requests to the network until spoilNext arms a choice, then wraps matching ones in a
 * SpoiledReply that delivers the scripted answer instead of the server's. The request may still be
 * sent, so a server can have acted on something the client sees fail.
 */
#include "support/spoiling_network.h"

#include <QTimer>

SpoiledReply::SpoiledReply(const QNetworkRequest& request,
                           QNetworkAccessManager::Operation operation, QNetworkReply* inner,
                           Spoiling spoiling, QObject* parent)
    : KeptReply(request, operation, parent)
    , m_spoiling(std::move(spoiling)) {
    if (!inner) {
        // Finishing from the event loop gives the caller time to connect to the reply's signals
        // first.
        QTimer::singleShot(0, this, [this] { finish(); });
        return;
    }
    follow(inner);
    connect(inner, &QNetworkReply::finished, this, [this] { finish(); });
}

void SpoiledReply::finish() {
    // After an abort the inner reply can still finish, and the answer must be delivered only once.
    if (delivered())
        return;
    if (m_spoiling.status == 0) {
        setError(RemoteHostClosedError, QStringLiteral("Connection closed"));
        deliver({});
        return;
    }
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_spoiling.status);
    setRawHeader("Content-Type", "application/json");
    // For example, 503 gives InternalServerError, 404 gives ContentAccessDenied, and 200 sets no
    // error.
    if (m_spoiling.status >= 400)
        setError(m_spoiling.status >= 500 ? InternalServerError : ContentAccessDenied,
                 QStringLiteral("status %1").arg(m_spoiling.status));
    deliver(m_spoiling.body);
}

void SpoiledReply::abort() {
    if (delivered())
        return;
    // Status 0 makes finish report a closed connection instead of the scripted answer.
    m_spoiling = Spoiling::lostAnswer();
    finish();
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
    const QByteArray method = KeptReply::methodOf(op, request);
    if (m_left == 0 || !m_choose || !m_choose(method, request.url().path()))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    --m_left;
    ++m_spoiled;
    QNetworkReply* inner = m_spoiling.reachesServer
                               ? QNetworkAccessManager::createRequest(op, request, outgoingData)
                               : nullptr;
    return new SpoiledReply(request, op, inner, m_spoiling, this);
}
