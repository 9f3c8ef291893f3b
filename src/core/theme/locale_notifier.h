#pragma once

#include <QObject>
#include <QString>

#include <optional>

class Preferences;

// The chosen language ("ar" or "en"), kept under "locale"; none until a
// language has been chosen. The saved choice is read right after creation,
// from the event loop, and loadedChanged() tells that the read has ended.
class LocaleNotifier : public QObject {
    Q_OBJECT
public:
    explicit LocaleNotifier(Preferences& preferences, QObject* parent = nullptr);

    const std::optional<QString>& state() const { return m_languageCode; }
    bool isLoaded() const { return m_loaded; }
    // Publishes at once, then stores the language code.
    void setLocale(const QString& languageCode);

signals:
    void changed(const std::optional<QString>& languageCode);
    void loadedChanged();

private:
    void load();

    Preferences& m_preferences;
    std::optional<QString> m_languageCode;
    bool m_loaded = false;
    bool m_chosen = false;
};
