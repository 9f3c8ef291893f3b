#include "core/utils/preferences.h"

Preferences::Preferences()
    : m_settings(std::make_shared<QSettings>()) {}

Preferences::Preferences(const QString& fileName)
    : m_settings(std::make_shared<QSettings>(fileName, QSettings::IniFormat)) {}

std::optional<QString> Preferences::text(const QString& key) const {
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void Preferences::setText(const QString& key, const QString& value) {
    m_settings->setValue(key, value);
    m_settings->sync();
}

void Preferences::remove(const QString& key) {
    m_settings->remove(key);
    m_settings->sync();
}

QString Preferences::serviceDomain() const {
    const QString domain = text(serviceDomainKey).value_or(QString()).trimmed();
    return domain.isEmpty() ? defaultServiceDomain : domain;
}

QStringList Preferences::trustedCaCertificateFiles() const {
    return m_settings->value(trustedCaCertificatesKey).toStringList();
}
