#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// The key-value preferences store. Keys are the application's own names and
// are stored verbatim.
class Preferences {
public:
    static inline const QString deviceIdKey = QStringLiteral("lumora_device_id");
    static inline const QString themeModeKey = QStringLiteral("theme_mode");
    static inline const QString localeKey = QStringLiteral("locale");
    // The host name (with an optional port) of the central server, and the
    // parent domain of tenants typed as a bare name.
    static inline const QString serviceDomainKey = QStringLiteral("service_domain");
    // PEM files of CA certificates trusted besides the system's (a local tenant
    // server with its own certificate authority).
    static inline const QString trustedCaCertificatesKey =
        QStringLiteral("trusted_ca_certificates");

    static inline const QString defaultServiceDomain = QStringLiteral("localhost");

    // The application's settings in the platform's usual place.
    Preferences();
    // The settings in one file (INI format).
    explicit Preferences(const QString& fileName);

    std::optional<QString> text(const QString& key) const;
    void setText(const QString& key, const QString& value);
    void remove(const QString& key);
    // An integer setting; none when absent or not a whole number.
    std::optional<qint64> integer(const QString& key) const;
    // Stores the integer; throws std::runtime_error when the store cannot be written.
    void setInteger(const QString& key, qint64 value);
    // A yes/no setting; none when absent or neither "true" nor "false".
    std::optional<bool> boolean(const QString& key) const;
    // Stores the value; throws std::runtime_error when the store cannot be written.
    void setBoolean(const QString& key, bool value);

    QString serviceDomain() const;
    QStringList trustedCaCertificateFiles() const;

private:
    std::shared_ptr<QSettings> m_settings;
};
