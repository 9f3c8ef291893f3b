#pragma once

#include "shared/app/feature.h"

#include <QUrl>

#include <functional>
#include <memory>

class AppContext;
class AutoSyncNotifier;
class FailedSyncProvider;
class PrintingFeature;
class ProductsFeature;
class RecentSyncProvider;
class SettingsScreen;
class SyncLogStreamProvider;

// The settings area: the settings screen (over the printing and product
// settings it shows), the automatic-sync setting and the sync log with its
// providers (made when the sync log first opens, as their watch reads the
// queue after every change), and the print settings page over the settings.
class SettingsFeature : public Feature {
public:
    SettingsFeature(AppContext& core, PrintingFeature& printing, ProductsFeature& products);
    ~SettingsFeature() override;

    void registerScreens(Router& router) override;

    AutoSyncNotifier& autoSync() const { return *m_autoSync; }
    // How the about links open; the desktop's handler unless replaced (tests).
    void setUrlOpener(std::function<void(const QUrl&)> opener) { m_openUrl = std::move(opener); }

    SettingsScreen* makeSettingsScreen();

private:
    void makeSyncLogProviders();

    AppContext& m_core;
    PrintingFeature& m_printing;
    ProductsFeature& m_products;
    std::unique_ptr<AutoSyncNotifier> m_autoSync;
    std::unique_ptr<SyncLogStreamProvider> m_syncLog;
    std::unique_ptr<FailedSyncProvider> m_failedSync;
    std::unique_ptr<RecentSyncProvider> m_recentSync;
    std::function<void(const QUrl&)> m_openUrl;
};
