/*
 * Keeps the theme mode and stores it by name. The saved mode is read from the event loop after
 * construction; until then shownMode() looks it up directly, and a choice made through setMode()
 * takes precedence over it.
 */
#include "core/theme/theme_mode_notifier.h"

#include "core/utils/preferences.h"

#include <QTimer>

QString themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

ThemeModeNotifier::ThemeModeNotifier(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences) {
    QTimer::singleShot(0, this, &ThemeModeNotifier::load);
}

std::optional<ThemeMode> ThemeModeNotifier::saved() const {
    const std::optional<QString> name = m_preferences.text(Preferences::themeModeKey);
    if (!name)
        return std::nullopt;
    // Matching against themeModeName() keeps reading and writing in step. An unknown name falls
    // through to system.
    for (const ThemeMode candidate : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
        if (themeModeName(candidate) == *name)
            return candidate;
    }
    return ThemeMode::system;
}

ThemeMode ThemeModeNotifier::shownMode() const {
    if (m_chosen || m_loaded)
        return m_mode;
    return saved().value_or(m_mode);
}

void ThemeModeNotifier::load() {
    // Set before the early returns, so shownMode() stops reading the preferences even when nothing
    // was saved.
    m_loaded = true;
    // A choice made before the saved one was read wins.
    if (m_chosen)
        return;
    const std::optional<ThemeMode> mode = saved();
    if (!mode)
        return;
    m_mode = *mode;
    emit changed(m_mode);
}

void ThemeModeNotifier::setMode(ThemeMode mode) {
    m_chosen = true;
    m_mode = mode;
    emit changed(m_mode);
    m_preferences.setText(Preferences::themeModeKey, themeModeName(mode));
}
