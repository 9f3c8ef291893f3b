#pragma once

#include <QDate>
#include <QDateTime>

// Calendar days, both included.
struct DayRange {
    QDate start;
    QDate end;

    bool operator==(const DayRange&) const = default;
};

// The first moment of `day` in local time, in Unix seconds (the form dates
// are stored in). A range of days runs from the start of its first day to
// before the start of the day after its last, so the last day counts whole.
inline qint64 dayStartSeconds(const QDate& day) {
    return day.startOfDay().toSecsSinceEpoch();
}
