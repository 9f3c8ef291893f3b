/*
 * Keeps the theme mode in memory, loads it once from QSettings and writes each change back.
 */
#include "shared/app/theme_mode_setting.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

namespace {
const char* modeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return "light";
    case ThemeMode::dark:
        return "dark";
    case ThemeMode::system:
        break;
    }
    return "system";
}
} // namespace

ThemeModeSetting::ThemeModeSetting(QSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_systemDark(QGuiApplication::palette().color(QPalette::Window).lightness() < 128) {
    // A missing or unknown value leaves the default, system.
    const QString saved = m_settings.value(key).toString();
    if (saved == QLatin1String("light"))
        m_mode = ThemeMode::light;
    else if (saved == QLatin1String("dark"))
        m_mode = ThemeMode::dark;
}

bool ThemeModeSetting::isDark() const {
    if (m_mode != ThemeMode::system)
        return m_mode == ThemeMode::dark;
    // Fixed at construction: a window colour of lightness 40 out of 255 is below 128 and counts as
    // dark, and a later palette change has no effect here.
    return m_systemDark;
}

void ThemeModeSetting::setMode(ThemeMode mode) {
    m_mode = mode;
    emit changed();
    m_settings.setValue(key, QString::fromLatin1(modeName(mode)));
}
