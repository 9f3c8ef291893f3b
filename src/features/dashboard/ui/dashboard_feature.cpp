#include "features/dashboard/ui/dashboard_feature.h"

#include "core/sync/sync_state.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/dashboard/providers/dashboard_figures.h"
#include "features/dashboard/ui/screens/dashboard_screen.h"
#include "features/orders/ui/orders_feature.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

DashboardFeature::DashboardFeature(AppContext& core, OrdersFeature& orders)
    : m_core(core)
    , m_orders(orders)
    , m_repository(std::make_unique<DashboardRepository>(core.database(), orders.clock()))
    , m_figures(std::make_unique<DashboardFigures>(*m_repository, orders.clock())) {
    // A sync that ended brings the figures up to date, whatever it wrote.
    QObject::connect(&core.syncState(), &SyncStateHolder::changed, m_figures.get(),
                     [figures = m_figures.get()](const SyncState& state) {
                         if (!state.isSyncing && state.progress == 100)
                             figures->noteChange();
                     });
}

DashboardFeature::~DashboardFeature() = default;

DashboardScreen* DashboardFeature::makeDashboardScreen() {
    return new DashboardScreen({.figures = *m_figures,
                                .router = m_core.router(),
                                .clock = m_orders.clock(),
                                .startFullSync = [this] { m_core.startFullSync(); }});
}

void DashboardFeature::registerScreens(Router& router) {
    router.registerScreen("dashboard", [this](const RouteMatch&) {
        // The figures are read on the database's thread while the screen is
        // made and laid out, rather than once it is shown.
        m_figures->start();
        return makeDashboardScreen();
    });
}
