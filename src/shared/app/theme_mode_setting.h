#pragma once

#include <QObject>
#include <QString>

class QSettings;

enum class ThemeMode { system, light, dark };

// The chosen theme mode, stored under "theme_mode" ("system", "light",
// "dark"). Until the application's shared theme state is merged this small
// holder plays its part.
class ThemeModeSetting : public QObject {
    Q_OBJECT
public:
    static inline const QString key = QStringLiteral("theme_mode");

    explicit ThemeModeSetting(QSettings& settings, QObject* parent = nullptr);

    ThemeMode mode() const { return m_mode; }
    // The system mode follows the platform palette's window lightness.
    bool isDark() const;
    void setMode(ThemeMode mode);

signals:
    void changed();

private:
    QSettings& m_settings;
    ThemeMode m_mode = ThemeMode::system;
    // The platform's own lightness, read before the application's palette replaces it.
    bool m_systemDark = false;
};
