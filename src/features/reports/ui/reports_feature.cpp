/*
 * Connects each report computed from the local database to the state it depends on and to the
 * screen that shows it. A figures object holds a callback that reads the current period, or the
 * aging type, at the moment it runs and then queries a repository, so a recompute needs no
 * arguments about what changed. A period's change signal starts that recompute, while the aging
 * type goes through its setter. The router's factories hand the screens references to this shared
 * state, so a choice made on one screen is still there when the screen is built again.
 */
#include "features/reports/ui/reports_feature.h"

#include "core/utils/clock.h"
#include "features/reports/providers/report_period.h"
#include "features/reports/ui/screens/account_report_screens.h"
#include "features/reports/ui/screens/aging_report_screen.h"
#include "features/reports/ui/screens/daily_sales_screen.h"
#include "features/reports/ui/screens/reports_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

ReportsFeature::ReportsFeature(AppContext& core)
    : m_db(core.database())
    , m_clock(std::make_unique<Clock>())
    , m_trialBalanceRepository(m_db)
    , m_profitLossRepository(m_db)
    , m_balanceSheetRepository(m_db)
    , m_agingRepository(m_db)
    , m_dailySalesRepository(m_db)
    , m_trialBalancePeriod(std::make_unique<ReportPeriod>())
    , m_profitLossPeriod(std::make_unique<ReportPeriod>())
    , m_balanceSheetDate(std::make_unique<ReportPeriod>())
    , m_serverReports(std::make_unique<ServerReports>(core, *m_clock)) {
    m_trialBalance = std::make_unique<ReportFigures<TrialBalanceData>>([this] {
        const DateRangeFilter& period = m_trialBalancePeriod->filter();
        return m_trialBalanceRepository.getTrialBalance(period.startDate, period.endDate);
    });
    m_profitLoss = std::make_unique<ReportFigures<ProfitLossData>>([this] {
        const DateRangeFilter& period = m_profitLossPeriod->filter();
        return m_profitLossRepository.getProfitLoss(period.startDate, period.endDate);
    });
    m_balanceSheet = std::make_unique<ReportFigures<BalanceSheetData>>([this] {
        return m_balanceSheetRepository.getBalanceSheet(m_balanceSheetDate->filter().endDate);
    });
    m_aging = std::make_unique<ReportFigures<AgingReportData>>(
        [this] { return m_agingRepository.getAgingReport(m_agingType, m_clock->today()); });
    // Goes through dailySalesPeriod() and not the member, which stays null until the first call
    // creates it.
    m_dailySales = std::make_unique<ReportFigures<DailySalesData>>([this] {
        // An open start is 1 January of this year, an open end today.
        const DateRangeFilter& period = dailySalesPeriod().filter();
        // Read once, so both defaults come from the same day even if midnight passes in between.
        const QDate today = m_clock->today();
        return m_dailySalesRepository.getDailySales(
            period.startDate.value_or(QDate(today.year(), 1, 1)), period.endDate.value_or(today));
    });
    // The same object is passed twice: as its base for the connection's context, which ends the
    // connection with the figures, and as its full type for recompute. The callback refers to the
    // heap object itself, so it stays valid after this constructor returns.
    const auto follow = [](ReportPeriod& period, ReportFiguresBase& figures, auto& typed) {
        QObject::connect(&period, &ReportPeriod::changed, &figures,
                         [&typed] { typed.recompute(false); });
    };
    // The daily sales period is absent here because it does not exist yet; it is connected where
    // it is created.
    follow(*m_trialBalancePeriod, *m_trialBalance, *m_trialBalance);
    follow(*m_profitLossPeriod, *m_profitLoss, *m_profitLoss);
    follow(*m_balanceSheetDate, *m_balanceSheet, *m_balanceSheet);
}

// Defaulted here because the header only forward-declares Clock and ReportPeriod, and unique_ptr
// needs the complete types to delete them.
ReportsFeature::~ReportsFeature() = default;

// The first call fixes the default range from the clock as it reads then; setting the clock later
// does not move it.
ReportPeriod& ReportsFeature::dailySalesPeriod() {
    if (!m_dailySalesPeriod) {
        m_dailySalesPeriod = std::make_unique<ReportPeriod>(salesReportDefault(m_clock->today()));
        QObject::connect(m_dailySalesPeriod.get(), &ReportPeriod::changed, m_dailySales.get(),
                         [this] { m_dailySales->recompute(false); });
    }
    return *m_dailySalesPeriod;
}

// The type must be stored before the recompute, since the figures' callback reads m_agingType.
void ReportsFeature::setAgingType(AgingType type) {
    m_agingType = type;
    m_aging->recompute(false);
}

void ReportsFeature::registerScreens(Router& router) {
    router.registerScreen(QStringLiteral("reports"),
                          [&router](const RouteMatch&) { return new ReportsScreen(router); });
    router.registerScreen(QStringLiteral("trial-balance"), [this](const RouteMatch&) {
        return new TrialBalanceScreen({*m_trialBalancePeriod, *m_trialBalance, *m_clock});
    });
    router.registerScreen(QStringLiteral("profit-loss"), [this](const RouteMatch&) {
        return new ProfitLossScreen({*m_profitLossPeriod, *m_profitLoss, *m_clock});
    });
    router.registerScreen(QStringLiteral("balance-sheet"), [this](const RouteMatch&) {
        return new BalanceSheetScreen({*m_balanceSheetDate, *m_balanceSheet, *m_clock});
    });
    router.registerScreen(QStringLiteral("aging-report"), [this](const RouteMatch&) {
        return new AgingReportScreen({*m_aging, [this] { return m_agingType; },
                                      [this](AgingType type) { setAgingType(type); }});
    });
    router.registerScreen(QStringLiteral("daily-sales"), [this](const RouteMatch&) {
        return new DailySalesScreen({dailySalesPeriod(), *m_dailySales, *m_clock});
    });
    registerServerReports(router, m_serverReports->services());
}
