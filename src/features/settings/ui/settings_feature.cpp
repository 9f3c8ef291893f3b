/*
 * Registers the factories for three routes; those for the settings and the sync log build a new
 * screen on each call, from services borrowed from the app context and the printing and products
 * features. The automatic-sync notifier and the sync log providers outlive a single screen: they
 * stay in the feature and are passed by reference. The factories capture the feature, so it must
 * live as long as the router can call them.
 */
#include "features/settings/ui/settings_feature.h"

#include "core/auth/auth_notifier.h"
#include "features/printing/ui/print_settings_screen.h"
#include "features/printing/ui/printing_feature.h"
#include "features/products/ui/products_feature.h"
#include "features/settings/providers/auto_sync_notifier.h"
#include "features/settings/providers/sync_log_providers.h"
#include "features/settings/ui/screens/settings_screen.h"
#include "features/settings/ui/screens/sync_log_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

#include <QDesktopServices>

SettingsFeature::SettingsFeature(AppContext& core, PrintingFeature& printing,
                                 ProductsFeature& products)
    : m_core(core)
    , m_printing(printing)
    , m_products(products)
    , m_autoSync(std::make_unique<AutoSyncNotifier>(core.preferences()))
    , m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }) {}

// Defaulted here because the unique_ptr members need their complete types to delete them, and the
// header only declares those.
SettingsFeature::~SettingsFeature() = default;

void SettingsFeature::makeSyncLogProviders() {
    if (m_syncLog)
        return;
    // The stream comes first because the other two are built on it; the header declares it before
    // them, so it is also destroyed after them.
    m_syncLog = std::make_unique<SyncLogStreamProvider>(m_core.syncQueue());
    m_failedSync = std::make_unique<FailedSyncProvider>(*m_syncLog);
    m_recentSync = std::make_unique<RecentSyncProvider>(*m_syncLog, m_core.syncActivity());
}

SettingsScreen* SettingsFeature::makeSettingsScreen() {
    AppContext& core = m_core;
    // The opener is reached through the feature at click time, so a later setUrlOpener also
    // affects a screen that is already open.
    auto* screen = new SettingsScreen(SettingsScreen::Services{
        .auth = core.auth(),
        .locale = core.locale(),
        .themeMode = core.themeMode(),
        .syncState = core.syncState(),
        .autoSync = *m_autoSync,
        .threshold = m_products.lowStockThreshold(),
        .print = m_printing.settings(),
        .queue = core.syncQueue(),
        .router = core.router(),
        .links = AboutLinks::read(core.preferences()),
        .syncEngine = [&core]() -> SyncEngine& { return core.syncEngine(); },
        .signOutToLogin = [&core] { core.signOutToLogin(); },
        .openUrl = [this](const QUrl& url) { m_openUrl(url); },
        .pendingCount = core.pendingSyncCount(),
        .pendingUnreadable = core.pendingSyncCountUnreadable(),
    });
    // The screen is the connection's context object, so its deletion ends the connection before
    // the captured pointer can dangle.
    QObject::connect(&core, &AppContext::pendingSyncCountChanged, screen,
                     [screen, &core](int count) {
                         screen->setPendingSyncCount(count, core.pendingSyncCountUnreadable());
                     });
    return screen;
}

void SettingsFeature::registerScreens(Router& router) {
    router.registerScreen("settings", [this](const RouteMatch&) { return makeSettingsScreen(); });
    router.registerScreen("print-settings", [this](const RouteMatch&) {
        return m_printing.makePrintSettingsScreen();
    });
    // The providers must exist before the pointers are dereferenced below; later openings reuse
    // them.
    router.registerScreen("sync-log", [this, &router](const RouteMatch& match) {
        makeSyncLogProviders();
        AppContext& core = m_core;
        auto* screen = new SyncLogScreen(SyncLogScreen::Services{
            .stream = *m_syncLog,
            .failed = *m_failedSync,
            .recent = *m_recentSync,
            .queue = core.syncQueue(),
            .syncEngine = [&core]() -> SyncEngine& { return core.syncEngine(); },
            .router = router,
        });
        // The shell's count of failed changes leads to them.
        if (match.query.queryItemValue(QStringLiteral("tab")) == QLatin1String("failed"))
            screen->showTab(SyncLogScreen::Tab::failed);
        return screen;
    });
}
