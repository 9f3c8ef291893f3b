#pragma once

#include <QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <functional>

class Preferences;
class QNetworkAccessManager;

// What every HTTP client of the application shares: the network access, the
// service domain, the installation's identifier and the trust settings.
struct ApiEnvironment {
    QNetworkAccessManager* network = nullptr;
    QString serviceDomain;
    QString deviceId;
    // Trusted besides the system's CA certificates; verification stays on.
    QList<QSslCertificate> trustedCaCertificates;
    // Multiplies every time-out, so that tests need not wait for real seconds.
    double timeScale = 1.0;
    // Waits out a rate limit; a real delay on the event loop unless replaced.
    std::function<QCoro::Task<void>(std::chrono::seconds)> wait;

    std::chrono::milliseconds scaled(std::chrono::milliseconds duration) const;
    QCoro::Task<void> waitFor(std::chrono::seconds duration) const;

    static ApiEnvironment fromPreferences(const Preferences& preferences, QString deviceId,
                                          QNetworkAccessManager* network);
    // The certificates of PEM files; a file without one is logged and skipped.
    static QList<QSslCertificate> readCaCertificates(const QStringList& files);
};
