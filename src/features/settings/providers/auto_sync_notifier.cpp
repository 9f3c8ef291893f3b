/*
 * Keeps the automatic-sync choice in memory, backed by the preferences, and lets the switch drive
 * the sync engine. Memory and the changed signal go ahead of the store, so a failing write cannot
 * hold back either.
 */
#include "features/settings/providers/auto_sync_notifier.h"

#include "core/sync/sync_engine.h"
#include "core/utils/preferences.h"

#include <QTimer>

#include <exception>

AutoSyncNotifier::AutoSyncNotifier(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences) {
    // The zero timer runs once control is back in the event loop, so listeners connected right
    // after construction hear a stored "off".
    QTimer::singleShot(0, this, &AutoSyncNotifier::load);
}

void AutoSyncNotifier::load() {
    // A switch turned before the stored value was read keeps what the user chose.
    if (m_toggled)
        return;
    const bool stored = m_preferences.boolean(preferenceKey).value_or(true);
    if (stored == m_enabled)
        return;
    m_enabled = stored;
    emit changed(m_enabled);
}

void AutoSyncNotifier::toggle() {
    // Set first, so a load still waiting in the event loop cannot overwrite this choice.
    m_toggled = true;
    m_enabled = !m_enabled;
    emit changed(m_enabled);
    m_preferences.setBoolean(preferenceKey, m_enabled);
}

void toggleAutoSync(AutoSyncNotifier& setting, SyncEngine& engine) {
    // Must be read before toggle() flips it.
    const bool wasOn = setting.state();
    std::exception_ptr storeFailure;
    try {
        setting.toggle();
    } catch (...) {
        // Held until the engine has been switched, then thrown again.
        storeFailure = std::current_exception();
    }
    if (wasOn)
        engine.stopPeriodicSync();
    else
        engine.startPeriodicSync(autoSyncResumeInterval);
    if (storeFailure)
        std::rethrow_exception(storeFailure);
}
