/*
 * Fills the settings shared by the HTTP clients from the preferences and provides their time
 * helpers. The wait hook and the time scale keep their defaults unless a caller sets them
 * afterwards.
 */
#include "core/api/api_environment.h"

#include "core/utils/precise_wait.h"
#include "core/utils/preferences.h"

#include "core/utils/log_categories.h"

std::chrono::milliseconds ApiEnvironment::scaled(std::chrono::milliseconds duration) const {
    // Rounded to the nearest millisecond: with a timeScale of 0.01, 15 s becomes 150 ms.
    return std::chrono::milliseconds(qRound64(double(duration.count()) * timeScale));
}

QCoro::Task<void> ApiEnvironment::waitFor(std::chrono::seconds duration) const {
    // The duration is passed on unscaled; timeScale has no effect on this wait.
    if (wait)
        co_await wait(duration);
    else
        co_await preciseWait(duration);
}

ApiEnvironment ApiEnvironment::fromPreferences(const Preferences& preferences, QString deviceId,
                                               QNetworkAccessManager* network) {
    ApiEnvironment environment;
    environment.network = network;
    environment.serviceDomain = preferences.serviceDomain();
    environment.deviceId = std::move(deviceId);
    environment.trustedCaCertificates = readCaCertificates(preferences.trustedCaCertificateFiles());
    return environment;
}

QList<QSslCertificate> ApiEnvironment::readCaCertificates(const QStringList& files) {
    QList<QSslCertificate> certificates;
    for (const QString& file : files) {
        const auto read = QSslCertificate::fromPath(file, QSsl::Pem);
        // One PEM file may hold several certificates, and all of them are added.
        if (read.isEmpty())
            qCWarning(lcApi).noquote() << "ApiEnvironment: no CA certificate read from" << file;
        certificates += read;
    }
    return certificates;
}
