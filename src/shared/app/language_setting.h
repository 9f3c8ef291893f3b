#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QSettings;

// The chosen language ("ar" or "en"), none until the user picks one; stored
// under "locale". Until the application's shared locale state is merged this
// small holder plays its part for the screens.
class LanguageSetting : public QObject {
    Q_OBJECT
public:
    static inline const QString key = QStringLiteral("locale");

    // Reads the saved choice right after the event loop turns, then reports
    // the end of the load even when nothing was saved.
    explicit LanguageSetting(QSettings& settings, QObject* parent = nullptr);

    const std::optional<QString>& locale() const { return m_locale; }
    bool isLoaded() const { return m_loaded; }
    // The chosen language, else the system's when it is Arabic or English,
    // else Arabic.
    QString effectiveLanguage() const;
    bool isArabic() const { return effectiveLanguage() == QLatin1String("ar"); }

    // In force at once; the preference is written right after.
    void setLocale(const QString& languageCode);

signals:
    void changed();

private:
    QSettings& m_settings;
    std::optional<QString> m_locale;
    bool m_loaded = false;
};
