/*
 * Owns what the server reports share and makes their screens reachable by route. ServerReports
 * builds one repository and four load states over it, and services() bundles references to them
 * for the screens. registerServerReports copies that bundle into each route, so the ServerReports
 * object must outlive the routes and the screens they create.
 */
#include "features/reports/server/ui/server_reports_feature.h"

#include "core/api/tenant_client_provider.h"
#include "core/api/tenant_http_client.h"
#include "core/utils/clock.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

void registerServerReports(Router& router, ServerReportServices services) {
    const std::pair<const char*, ServerReportScreen::Kind> routes[] = {
        {"inventory-report", ServerReportScreen::Kind::inventory},
        {"sales-performance", ServerReportScreen::Kind::performance},
        {"sold-goods", ServerReportScreen::Kind::sold},
        {"purchased-goods", ServerReportScreen::Kind::purchased},
    };
    // Each visit builds a new screen, while the load states behind it stay the same, so a report
    // keeps its period and data between visits.
    for (const auto& [route, kind] : routes)
        router.registerScreen(QString::fromLatin1(route), [services, kind](const RouteMatch&) {
            return new ServerReportScreen(kind, services);
        });
}

ServerReports::ServerReports(AppContext& core, const Clock& clock)
    : m_core(core)
    , m_clock(clock)
    , m_repository(std::make_unique<ServerReportRepository>(
          // The client of the current sign-in, taken when a request is sent.
          [&clients = core.tenantClients()]() -> std::shared_ptr<HttpClient> {
              return clients.client();
          })) {
    // Called once for each report with a period, so each gets its own and changing one leaves the
    // others alone. The clock is read when the inner function runs, not here.
    const auto start = [&clock] {
        return ReportLoadPeriod([&clock] { return serverReportStartingPeriod(clock.today()); });
    };
    ServerReportRepository& repository = *m_repository;
    m_inventory = std::make_unique<InventoryReportLoad>(repository);
    m_performance = std::make_unique<SalesPerformanceLoad>(repository, start());
    m_sold = std::make_unique<SoldGoodsLoad>(
        [&repository](std::optional<QDate> from, std::optional<QDate> to) {
            return repository.getSoldGoods(from, to);
        },
        start());
    m_purchased = std::make_unique<PurchasedGoodsLoad>(
        [&repository](std::optional<QDate> from, std::optional<QDate> to) {
            return repository.getPurchasedGoods(from, to);
        },
        start());
}

// Members are destroyed in reverse order of declaration, so the load states go before the
// repository they refer to.
ServerReports::~ServerReports() = default;

ServerReportServices ServerReports::services() const {
    return {*m_repository, *m_inventory,      *m_performance,  *m_sold,
            *m_purchased,  m_core.database(), m_core.router(), m_clock};
}
