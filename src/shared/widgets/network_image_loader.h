#pragma once

#include "core/api/api_environment.h"

#include <QCache>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

// Pictures from web addresses (http and https) only, fetched through the
// application's network access and decoded on a worker thread, so that the
// user-interface thread never waits. A file path or any other address is
// never opened. The pictures decoded last
// stay in a small memory cache: rows scrolled back into view or drawn again
// show them at once, and one address is fetched once while it is on its way.
// No credentials are sent with these requests.
class NetworkImageLoader : public QObject {
    Q_OBJECT

public:
    struct Limits {
        // Memory of the cached pictures, decoded.
        qsizetype cacheBytes = 8 * 1024 * 1024;
        // Pictures are decoded at most this many pixels wide and high.
        int maxSide = 256;
        // Larger answers are abandoned.
        qint64 maxDownloadBytes = 10 * 1024 * 1024;
        // For the whole transfer; scaled like the API clients' time-outs.
        std::chrono::milliseconds timeout = std::chrono::seconds(30);
    };

    explicit NetworkImageLoader(ApiEnvironment environment, QObject* parent = nullptr);
    NetworkImageLoader(ApiEnvironment environment, Limits limits, QObject* parent = nullptr);
    ~NetworkImageLoader() override;

    // An absolute http or https address with a host.
    static bool isWebAddress(const QString& address);

    // The picture, when it is in the cache.
    std::optional<QImage> cached(const QString& address) const;
    // Starts fetching unless the picture is cached or already on its way;
    // `loaded` or `failed` follows. Any address but a web address fails at
    // once.
    void load(const QString& address);

signals:
    void loaded(const QString& address, const QImage& image);
    void failed(const QString& address);

private:
    void onReplyFinished(class QNetworkReply* reply, const QString& address);
    // Finishes `address` with the picture decoded on a worker thread.
    void watch(const QString& address, QFuture<QImage> picture);
    void finish(const QString& address, const QImage& image);

    ApiEnvironment m_environment;
    Limits m_limits;
    QCache<QString, QImage> m_cache;
    QSet<QString> m_inFlight;
};
