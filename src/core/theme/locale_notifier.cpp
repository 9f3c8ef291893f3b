/*
 * Publishes a chosen language code before storing it, and lets the deferred read of the saved code
 * take effect only while no choice has been made.
 */
#include "core/theme/locale_notifier.h"

#include "core/utils/preferences.h"

#include <QTimer>

LocaleNotifier::LocaleNotifier(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences) {
    QTimer::singleShot(0, this, &LocaleNotifier::load);
}

void LocaleNotifier::load() {
    const std::optional<QString> saved = m_preferences.text(Preferences::localeKey);
    // A choice made before the saved one was read wins.
    if (saved && !m_chosen) {
        m_languageCode = saved;
        emit changed(m_languageCode);
    }
    // Set even when nothing was saved, so whoever waits for the read is released.
    m_loaded = true;
    emit loadedChanged();
}

void LocaleNotifier::setLocale(const QString& languageCode) {
    m_chosen = true;
    m_languageCode = languageCode;
    emit changed(m_languageCode);
    m_preferences.setText(Preferences::localeKey, languageCode);
}
