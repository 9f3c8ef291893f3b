/*
 * Reads and writes settings through one shared QSettings object. An absent value reads as none, so
 * the caller picks the default, except in serviceDomain(), which supplies its own. Each write or
 * removal is followed by sync(), which brings it to permanent storage before the method returns.
 */
#include "core/utils/preferences.h"

#include <stdexcept>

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

std::optional<qint64> Preferences::integer(const QString& key) const {
    const QVariant value = m_settings->value(key);
    bool ok = false;
    // An absent key gives an invalid QVariant, which leaves `ok` false just as text like "abc"
    // does; the text "42" from an INI file reads as 42.
    const qint64 number = value.toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

void Preferences::setInteger(const QString& key, qint64 value) {
    m_settings->setValue(key, value);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw std::runtime_error("The preferences could not be stored");
}

std::optional<bool> Preferences::boolean(const QString& key) const {
    const QVariant value = m_settings->value(key);
    // An INI file gives a stored boolean back as text, so both forms are accepted. The text must
    // match exactly: "True" or "1" reads as none.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

void Preferences::setBoolean(const QString& key, bool value) {
    m_settings->setValue(key, value);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw std::runtime_error("The preferences could not be stored");
}

void Preferences::remove(const QString& key) {
    m_settings->remove(key);
    m_settings->sync();
}

QString Preferences::serviceDomain() const {
    // A domain of spaces alone counts as unset, like an absent one.
    const QString domain = text(serviceDomainKey).value_or(QString()).trimmed();
    return domain.isEmpty() ? defaultServiceDomain : domain;
}

QStringList Preferences::trustedCaCertificateFiles() const {
    return m_settings->value(trustedCaCertificatesKey).toStringList();
}
