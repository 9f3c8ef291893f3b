#include "shared/app/shell_routes.h"

#include "features/dashboard/ui/interim_dashboard_screen.h"
#include "features/more/ui/more_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

void registerShellScreens(AppContext& context) {
    Router& router = context.router();
    router.registerScreen(
        "dashboard", [&context](const RouteMatch&) { return new InterimDashboardScreen(context); });
    router.registerScreen("more",
                          [&context](const RouteMatch&) { return new MoreScreen(context); });
}
