/*
 * Works out the days a report's date picker opens on and the sales reports' starting period.
 */
#include "features/reports/providers/report_period.h"

DayRange accountReportPickRange(const DateRangeFilter& filter, const QDate& today) {
    // One bound alone is ignored: a lone start still gives the year to date.
    if (filter.startDate && filter.endDate)
        return {*filter.startDate, *filter.endDate};
    return {QDate(today.year(), 1, 1), today};
}

DayRange salesReportPickRange(const DateRangeFilter& filter, const QDate& today) {
    return {filter.startDate.value_or(QDate(today.year(), today.month(), 1)),
            filter.endDate.value_or(today)};
}

DateRangeFilter salesReportDefault(const QDate& today) {
    return {QDate(today.year(), today.month(), 1), today};
}
