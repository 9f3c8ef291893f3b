#pragma once

#include "shared/app/feature.h"

#include <memory>

class AppContext;
class AutoSyncNotifier;
class FailedSyncProvider;
class RecentSyncProvider;
class SyncLogStreamProvider;

// The settings area: the automatic-sync setting and the sync log with its
// providers (made when the sync log first opens, as their watch reads the
// queue after every change).
class SettingsFeature : public Feature {
public:
    explicit SettingsFeature(AppContext& core);
    ~SettingsFeature() override;

    void registerScreens(Router& router) override;

    AutoSyncNotifier& autoSync() const { return *m_autoSync; }

private:
    void makeSyncLogProviders();

    AppContext& m_core;
    std::unique_ptr<AutoSyncNotifier> m_autoSync;
    std::unique_ptr<SyncLogStreamProvider> m_syncLog;
    std::unique_ptr<FailedSyncProvider> m_failedSync;
    std::unique_ptr<RecentSyncProvider> m_recentSync;
};
