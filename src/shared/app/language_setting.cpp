/*
 * Holds the language choice in memory and mirrors it to QSettings, telling listeners through
 * `changed`.
 */
#include "shared/app/language_setting.h"

#include <QLocale>
#include <QSettings>
#include <QTimer>

LanguageSetting::LanguageSetting(QSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings) {
    QTimer::singleShot(0, this, [this] {
        const QString saved = m_settings.value(key).toString();
        // A setLocale call made before this timer fires wins over the saved value.
        if (!m_locale && !saved.isEmpty())
            m_locale = saved;
        m_loaded = true;
        emit changed();
    });
}

QString LanguageSetting::effectiveLanguage() const {
    // Any chosen code other than "en" counts as Arabic: "fr" gives "ar".
    if (m_locale)
        return *m_locale == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("ar");
    return QLocale::system().language() == QLocale::English ? QStringLiteral("en")
                                                            : QStringLiteral("ar");
}

void LanguageSetting::setLocale(const QString& languageCode) {
    m_locale = languageCode;
    emit changed();
    m_settings.setValue(key, languageCode);
}
