#pragma once

#include "core/utils/day_range.h"

#include <QDate>
#include <QObject>

#include <optional>

// A report's period: its first and last day, each open when absent. It has
// no equality of its own: every period set is a change, so picking the same
// days again computes the report again.
struct DateRangeFilter {
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;

    bool hasBound() const { return startDate || endDate; }
};

// The days the account reports' picker opens on: the period when both days
// are set, else 1 January of `today`'s year to `today`.
DayRange accountReportPickRange(const DateRangeFilter& filter, const QDate& today);
// The days the sales reports' picker opens on, each on its own: the start, or
// the first of `today`'s month; the end, or `today`.
DayRange salesReportPickRange(const DateRangeFilter& filter, const QDate& today);
// The sales reports' first period: the first of `today`'s month to `today`.
DateRangeFilter salesReportDefault(const QDate& today);

// A report's period, kept by the feature for the life of the application, so
// leaving a report and coming back shows the same one; each set announces
// changed().
class ReportPeriod : public QObject {
    Q_OBJECT

public:
    explicit ReportPeriod(DateRangeFilter initial = {}, QObject* parent = nullptr)
        : QObject(parent)
        , m_filter(initial) {}

    const DateRangeFilter& filter() const { return m_filter; }
    void set(const DateRangeFilter& filter) {
        m_filter = filter;
        emit changed();
    }
    void setRange(const DayRange& range) { set({range.start, range.end}); }
    void clear() { set({}); }

signals:
    void changed();

private:
    DateRangeFilter m_filter;
};
