#include "features/dashboard/ui/dashboard_feature.h"

#include "features/dashboard/ui/interim_dashboard_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

DashboardFeature::DashboardFeature(AppContext& core)
    : m_core(core) {}

void DashboardFeature::registerScreens(Router& router) {
    router.registerScreen("dashboard", [this](const RouteMatch&) {
        auto* screen = new InterimDashboardScreen(m_core.profile(), m_core.auth());
        const auto show = [this, screen](int count) {
            screen->setPendingSyncCount(count, m_core.pendingSyncCountUnreadable());
        };
        show(m_core.pendingSyncCount());
        QObject::connect(&m_core, &AppContext::pendingSyncCountChanged, screen, show);
        return screen;
    });
}
