#pragma once

#include "features/reports/server/ui/server_report_screen.h"
#include <QDate>

#include <memory>

class AppContext;
class Clock;

// Registers the four server report routes ("inventory-report",
// "sales-performance", "sold-goods", "purchased-goods") over `services`.
void registerServerReports(Router& router, ServerReportServices services);

// The server reports: their repository on the tenant client of the current
// sign-in, and their states, kept for the life of the application by the
// reports feature; each period starts as the month to the day `clock` reads
// when its report is first opened.
class ServerReports {
public:
    ServerReports(AppContext& core, const Clock& clock);
    ~ServerReports();

    ServerReportServices services() const;

private:
    AppContext& m_core;
    const Clock& m_clock;
    std::unique_ptr<ServerReportRepository> m_repository;
    std::unique_ptr<InventoryReportLoad> m_inventory;
    std::unique_ptr<SalesPerformanceLoad> m_performance;
    std::unique_ptr<SoldGoodsLoad> m_sold;
    std::unique_ptr<PurchasedGoodsLoad> m_purchased;
};
