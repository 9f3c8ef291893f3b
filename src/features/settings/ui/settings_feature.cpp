#include "features/settings/ui/settings_feature.h"

#include "features/settings/providers/auto_sync_notifier.h"
#include "features/settings/providers/sync_log_providers.h"
#include "features/settings/ui/screens/sync_log_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

SettingsFeature::SettingsFeature(AppContext& core)
    : m_core(core)
    , m_autoSync(std::make_unique<AutoSyncNotifier>(core.preferences())) {}

SettingsFeature::~SettingsFeature() = default;

void SettingsFeature::makeSyncLogProviders() {
    if (m_syncLog)
        return;
    m_syncLog = std::make_unique<SyncLogStreamProvider>(m_core.syncQueue());
    m_failedSync = std::make_unique<FailedSyncProvider>(*m_syncLog);
    m_recentSync = std::make_unique<RecentSyncProvider>(*m_syncLog, m_core.syncActivity());
}

void SettingsFeature::registerScreens(Router& router) {
    router.registerScreen("sync-log", [this, &router](const RouteMatch&) {
        makeSyncLogProviders();
        AppContext& core = m_core;
        return new SyncLogScreen(SyncLogScreen::Services{
            .stream = *m_syncLog,
            .failed = *m_failedSync,
            .recent = *m_recentSync,
            .queue = core.syncQueue(),
            .syncEngine = [&core]() -> SyncEngine& { return core.syncEngine(); },
            .router = router,
        });
    });
}
