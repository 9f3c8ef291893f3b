#pragma once

#include <QObject>
#include <QString>

#include <optional>

class Preferences;

enum class ThemeMode { system, light, dark };

QString themeModeName(ThemeMode mode);

// The user's choice of theme mode, kept under "theme_mode". The saved choice
// is read right after creation, from the event loop.
class ThemeModeNotifier : public QObject {
    Q_OBJECT
public:
    explicit ThemeModeNotifier(Preferences& preferences, QObject* parent = nullptr);

    ThemeMode state() const { return m_mode; }
    // The mode to draw now: until the saved choice is read from the event
    // loop, the choice as saved, so that the first frame is not drawn in
    // another mode and then again.
    ThemeMode shownMode() const;
    // Publishes at once, then stores the mode's name.
    void setMode(ThemeMode mode);

signals:
    void changed(ThemeMode mode);

private:
    void load();
    std::optional<ThemeMode> saved() const;

    Preferences& m_preferences;
    ThemeMode m_mode = ThemeMode::system;
    bool m_chosen = false;
    bool m_loaded = false;
};
