#pragma once

#include "support/kept_reply.h"

#include <qcoro/qcorotask.h>

#include <functional>

// The answer of one request, received from the server and kept from the
// client until release(): the client sees it then, as it came (status,
// headers, body, error), as if the network had been slow.
class HeldReply : public KeptReply {
public:
    // Takes `inner` over; `onAnswered` runs once the server's answer is in.
    HeldReply(QNetworkReply* inner, std::function<void(HeldReply*)> onAnswered, QObject* parent);

    // Hands the answer to the client.
    void release();

    void abort() override;

private:
    void take();

    QNetworkReply* m_inner;
    std::function<void(HeldReply*)> m_onAnswered;
    QByteArray m_body;
};

// Sends every request on, and holds the answer of one chosen request: once
// the server has answered it, `whileHeld` runs (a pull of the till that
// sent it, say), and only when its task is done does the client see the
// answer. So a test puts other work between the server taking a write and
// the till storing its answer.
class HoldingNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    // Picks a request by its method ("POST") and its path.
    using Choice = std::function<bool(const QByteArray& method, const QString& path)>;
    using WhileHeld = std::function<QCoro::Task<void>()>;

    using QNetworkAccessManager::QNetworkAccessManager;

    // Holds the answer of the next request `choose` picks, once.
    void holdNext(Choice choose, WhileHeld whileHeld);

    // "METHOD path" of the request whose answer was held; empty while none was.
    QString heldRequest() const { return m_heldRequest; }
    // The body that request carried.
    QByteArray heldRequestBody() const { return m_heldRequestBody; }
    // Whether the work done while the answer was held has ended.
    bool heldWorkDone() const { return m_heldWorkDone; }
    // What the work done while the answer was held threw, if it threw.
    QString heldWorkError() const { return m_heldWorkError; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    Choice m_choose;
    WhileHeld m_whileHeld;
    QString m_heldRequest;
    QByteArray m_heldRequestBody;
    bool m_heldWorkDone = false;
    QString m_heldWorkError;
};
