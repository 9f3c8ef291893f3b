#pragma once

#include "features/reports/data/account_reports.h"
#include "features/reports/data/aging_repository.h"
#include "features/reports/data/daily_sales_repository.h"
#include "features/reports/providers/report_figures.h"
#include "features/reports/server/ui/server_reports_feature.h"
#include "shared/app/feature.h"

#include <memory>

class AppContext;
class AppDatabase;
class Clock;
class ReportPeriod;
class Router;

// The reports computed from the local database: their repositories, the
// periods and choices they keep for the life of the application, their
// figures (computed on first showing, a new period, Refresh and Retry), the
// clock "today" is read from, and the screens of the hub and the reports.
// The reports read from the server are kept here too (`ServerReports`).
class ReportsFeature : public Feature {
public:
    explicit ReportsFeature(AppContext& core);
    ~ReportsFeature() override;

    void registerScreens(Router& router) override;

    // Tests set the moment "today" is read from.
    Clock& clock() const { return *m_clock; }

    ReportPeriod& trialBalancePeriod() const { return *m_trialBalancePeriod; }
    ReportPeriod& profitLossPeriod() const { return *m_profitLossPeriod; }
    // Its end day only: the as-of day, none for every date.
    ReportPeriod& balanceSheetDate() const { return *m_balanceSheetDate; }
    // Starts as the current month to today, the first time it is read.
    ReportPeriod& dailySalesPeriod();
    AgingType agingType() const { return m_agingType; }
    // Stores the choice and computes the report for it.
    void setAgingType(AgingType type);

    ReportFigures<TrialBalanceData>& trialBalance() const { return *m_trialBalance; }
    ReportFigures<ProfitLossData>& profitLoss() const { return *m_profitLoss; }
    ReportFigures<BalanceSheetData>& balanceSheet() const { return *m_balanceSheet; }
    ReportFigures<AgingReportData>& aging() const { return *m_aging; }
    ReportFigures<DailySalesData>& dailySales() const { return *m_dailySales; }
    // The reports read from the server, their periods starting as the month
    // to the day the clock reads when each report is first opened.
    ServerReports& serverReports() const { return *m_serverReports; }

private:
    AppDatabase& m_db;
    std::unique_ptr<Clock> m_clock;
    TrialBalanceRepository m_trialBalanceRepository;
    ProfitLossRepository m_profitLossRepository;
    BalanceSheetRepository m_balanceSheetRepository;
    AgingRepository m_agingRepository;
    DailySalesRepository m_dailySalesRepository;
    std::unique_ptr<ReportPeriod> m_trialBalancePeriod;
    std::unique_ptr<ReportPeriod> m_profitLossPeriod;
    std::unique_ptr<ReportPeriod> m_balanceSheetDate;
    std::unique_ptr<ReportPeriod> m_dailySalesPeriod;
    AgingType m_agingType = AgingType::receivables;
    std::unique_ptr<ReportFigures<TrialBalanceData>> m_trialBalance;
    std::unique_ptr<ReportFigures<ProfitLossData>> m_profitLoss;
    std::unique_ptr<ReportFigures<BalanceSheetData>> m_balanceSheet;
    std::unique_ptr<ReportFigures<AgingReportData>> m_aging;
    std::unique_ptr<ReportFigures<DailySalesData>> m_dailySales;
    std::unique_ptr<ServerReports> m_serverReports;
};
