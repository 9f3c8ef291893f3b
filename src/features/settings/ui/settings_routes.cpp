/*
 * Registers the sync log route with a factory that keeps a reference to the context, which must
 * outlive it.
 */
#include "features/settings/ui/settings_routes.h"

#include "features/settings/ui/screens/sync_log_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

void registerSettingsScreens(AppContext& context) {
    context.router().registerScreen(
        "sync-log", [&context](const RouteMatch&) { return new SyncLogScreen(context); });
}
