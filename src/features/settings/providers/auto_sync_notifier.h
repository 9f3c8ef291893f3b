#pragma once

#include <QObject>
#include <QString>

class Preferences;
class SyncEngine;

// Whether the user wants automatic sync (change polling), kept under
// "auto_sync_enabled"; on until the user turns it off. The stored choice is
// read right after creation, from the event loop.
class AutoSyncNotifier : public QObject {
    Q_OBJECT

public:
    static inline const QString preferenceKey = QStringLiteral("auto_sync_enabled");

    explicit AutoSyncNotifier(Preferences& preferences, QObject* parent = nullptr);

    bool state() const { return m_enabled; }

    // Flips the setting at once, then stores it. A failing store throws; the
    // new value stays in memory.
    void toggle();

signals:
    void changed(bool enabled);

private:
    void load();

    Preferences& m_preferences;
    bool m_enabled = true;
    bool m_toggled = false;
};

// The automatic-sync switch: flips and stores the setting, then stops change
// polling when it was on, or starts it with a 60-second first wait when it
// was off. Polling follows the switch even when the store fails; that
// failure is passed on afterwards.
void toggleAutoSync(AutoSyncNotifier& setting, SyncEngine& engine);

// The first wait of polling turned back on by the switch, in seconds.
inline constexpr int autoSyncResumeInterval = 60;
