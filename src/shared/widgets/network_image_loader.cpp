/*
 * Fetches pictures by address, decodes them off the user-interface thread and keeps them in a
 * cache bounded by bytes. load() starts a request and notes the address in m_inFlight;
 * onReplyFinished() checks the answer and passes its bytes to a worker; watch() brings the decoded
 * picture back. Once a request has started, success and failure both end in finish(), which clears
 * the address, fills the cache and emits the signal. The cache and the set are touched only by the
 * loader's own methods, not by the worker, so they need no lock.
 */
#include "shared/widgets/network_image_loader.h"
#include "core/utils/log_categories.h"
#include "core/utils/web_address.h"

#include <QBuffer>
#include <QDebug>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Runs on a worker thread: the picture, shrunk while it is decoded when it is
// larger than `maxSide`; a null image when the data is no picture.
QImage readPicture(QImageReader& reader, int maxSide) {
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Scaling during decoding avoids holding the full-size picture in memory: with maxSide 256, a
    // 1000 by 500 picture is read at 256 by 128. The limit is a square, so a quarter turn by the
    // auto transform still fits it.
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    // Catches pictures whose size the reader could not tell before decoding, which skipped the
    // step above.
    if (!image.isNull() && (image.width() > maxSide || image.height() > maxSide))
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage decodePicture(const QByteArray& bytes, int maxSide) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readPicture(reader, maxSide);
}

// An address as the debug log shows it: without user information or query,
// which may carry credentials.
QString forLog(const QString& address) {
    return QUrl(address).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace

NetworkImageLoader::NetworkImageLoader(ApiEnvironment environment, QObject* parent)
    : NetworkImageLoader(std::move(environment), Limits{}, parent) {}

NetworkImageLoader::NetworkImageLoader(ApiEnvironment environment, Limits limits, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_limits(limits)
    , m_cache(limits.cacheBytes) {}

// Replies still on their way are abandoned while the cache they would fill
// still exists; decoding still running is dropped with its watcher.
NetworkImageLoader::~NetworkImageLoader() {
    // load() made each reply a direct child, which is how they are found here. Disconnecting first
    // keeps a reply that reports its end while being deleted from calling onReplyFinished on a
    // loader being torn down.
    for (QNetworkReply* reply : findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
        reply->disconnect(this);
        delete reply;
    }
}

bool NetworkImageLoader::isWebAddress(const QString& address) {
    return ::isWebAddress(address);
}

std::optional<QImage> NetworkImageLoader::cached(const QString& address) const {
    // The lookup also marks the picture as recently used, so it is evicted later. The copy
    // returned shares its pixels and stays valid after an eviction.
    if (const QImage* image = m_cache.object(address))
        return *image;
    return std::nullopt;
}

void NetworkImageLoader::load(const QString& address) {
    // A cached address returns without a signal, so callers ask cached() first. For one on its
    // way, the signal of the running request answers this call too.
    if (m_cache.contains(address) || m_inFlight.contains(address))
        return;
    // A file path (local or on another host) or any other scheme is never
    // opened: the placeholder stays.
    if (!isWebAddress(address) || !m_environment.network) {
        // Emitted before load() returns, so the receiver must be connected before the call.
        emit failed(address);
        return;
    }
    QNetworkRequest request{QUrl(address)};
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_environment.trustedCaCertificates.isEmpty())
        ssl.addCaCertificates(m_environment.trustedCaCertificates);
    request.setSslConfiguration(ssl);
    request.setTransferTimeout(int(m_environment.scaled(m_limits.timeout).count()));
    QNetworkReply* reply = m_environment.network->get(request);
    reply->setParent(this);
    m_inFlight.insert(address);
    const qint64 maxBytes = m_limits.maxDownloadBytes;
    // The total is -1 while the server has not told the length, so the bytes received are checked
    // as well. Aborting finishes the reply with an error, which leads to failed through
    // onReplyFinished.
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, maxBytes](qint64 received, qint64 total) {
                if (received > maxBytes || total > maxBytes)
                    reply->abort();
            });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, address] { onReplyFinished(reply, address); });
}

void NetworkImageLoader::onReplyFinished(QNetworkReply* reply, const QString& address) {
    // Deferred because this runs inside the reply's own signal.
    reply->deleteLater();
    // Without a status attribute this is 0, which counts as a failure.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        qCDebug(lcUi).noquote() << "NetworkImageLoader: " + forLog(address) + " failed: " +
                                       (reply->error() != QNetworkReply::NoError
                                            ? reply->errorString()
                                            : QStringLiteral("status ") + QString::number(status));
        finish(address, QImage());
        return;
    }
    QByteArray bytes = reply->readAll();
    // The transfer may end before its progress report could stop it.
    if (bytes.size() > m_limits.maxDownloadBytes) {
        qCDebug(lcUi).noquote() << "NetworkImageLoader: " + forLog(address) + " is too large";
        finish(address, QImage());
        return;
    }
    watch(address, QtConcurrent::run(decodePicture, std::move(bytes), m_limits.maxSide));
}

void NetworkImageLoader::watch(const QString& address, QFuture<QImage> picture) {
    auto* watcher = new QFutureWatcher<QImage>(this);
    // Connected before setFuture() so that a decode already finished is not missed. The slot runs
    // on the loader's thread.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, address] {
        watcher->deleteLater();
        const QImage image = watcher->result();
        if (image.isNull())
            qCDebug(lcUi).noquote()
                << "NetworkImageLoader: " + forLog(address) + " is not a picture";
        finish(address, image);
    });
    watcher->setFuture(std::move(picture));
}

void NetworkImageLoader::finish(const QString& address, const QImage& image) {
    // Removed before any signal, so a receiver may call load() for the same address again;
    // failures are not remembered.
    m_inFlight.remove(address);
    if (image.isNull()) {
        emit failed(address);
        return;
    }
    // The cache owns the copy and counts its bytes as cost: at 4 bytes a pixel, a 256 by 256
    // picture costs 262144, so the default 8 MiB holds 32. One costing more than the whole cache
    // is dropped at once, yet still reaches receivers through the signal.
    m_cache.insert(address, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    emit loaded(address, image);
}
