/*
 * Starts the server requests behind the inventory and sales performance reports. A setter stores
 * its new choice, then reloads with the old content hidden, because that content answers another
 * question; run() then takes only the newest answer.
 */
#include "features/reports/server/providers/server_report_loads.h"

#include "features/reports/providers/report_period.h"

DayRange serverReportStartingPeriod(const QDate& today) {
    const DateRangeFilter first = salesReportDefault(today);
    return {*first.startDate, *first.endDate};
}

InventoryReportLoad::InventoryReportLoad(ServerReportRepository& repository, QObject* parent)
    : ServerReportLoad(parent)
    , m_repository(repository) {}

void InventoryReportLoad::setStatus(const QString& status) {
    if (status == m_status)
        return;
    m_status = status;
    reload(false);
}

void InventoryReportLoad::reload(bool keepShown) {
    run(m_repository.getInventoryReport(m_status), keepShown);
}

void InventoryReportLoad::ensureLoaded() {
    // A failed answer counts as a result too, so opening the screen again shows the error instead
    // of asking again; reload() is the way to retry.
    if (!hasResult() && !isLoading())
        reload(false);
}

SalesPerformanceLoad::SalesPerformanceLoad(ServerReportRepository& repository,
                                           ReportLoadPeriod period, QObject* parent)
    : ServerReportLoad(parent)
    , m_repository(repository)
    , m_period(std::move(period)) {}

void SalesPerformanceLoad::setPeriod(const DayRange& period) {
    m_period.set(period);
    reload(false);
}

void SalesPerformanceLoad::setSort(const QString& sort) {
    if (sort == m_sort)
        return;
    m_sort = sort;
    reload(false);
}

void SalesPerformanceLoad::reload(bool keepShown) {
    // period() settles the starting period if nothing has read it yet, so this request may fix the
    // month shown.
    run(m_repository.getSalesPerformance(period().start, period().end, m_sort), keepShown);
}

void SalesPerformanceLoad::ensureLoaded() {
    if (!hasResult() && !isLoading())
        reload(false);
}
