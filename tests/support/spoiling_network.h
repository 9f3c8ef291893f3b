#pragma once

#include "support/kept_reply.h"

#include <functional>

// What the network does to a request it spoils: whether the request reaches
// the server, and what the client gets instead of the server's answer (a
// status and a JSON body, or, with status 0, a connection closed before any
// answer).
struct Spoiling {
    bool reachesServer = false;
    int status = 0;
    QByteArray body{};

    static Spoiling answered(int status, QByteArray body, bool reachesServer) {
        return {reachesServer, status, std::move(body)};
    }
    // The request reaches the server, and its answer is lost on the way back.
    static Spoiling lostAnswer() { return {true, 0, {}}; }
};

// The answer a spoiled request gets: finished once the request it wraps (if
// it reached the server) has been answered there.
class SpoiledReply : public KeptReply {
public:
    SpoiledReply(const QNetworkRequest& request, QNetworkAccessManager::Operation operation,
                 QNetworkReply* inner, Spoiling spoiling, QObject* parent);

    void abort() override;

private:
    void finish();

    Spoiling m_spoiling;
};

// Sends every request on, except the ones it was told to spoil.
class SpoilingNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    // Picks a request by its method ("POST") and its path.
    using Choice = std::function<bool(const QByteArray& method, const QString& path)>;

    using QNetworkAccessManager::QNetworkAccessManager;

    // Spoils the next `times` requests `choose` picks, as `spoiling` says.
    void spoilNext(Choice choose, Spoiling spoiling, int times = 1);
    // How many requests were spoiled since the last spoilNext.
    int spoiled() const { return m_spoiled; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    Choice m_choose;
    Spoiling m_spoiling;
    int m_left = 0;
    int m_spoiled = 0;
};
