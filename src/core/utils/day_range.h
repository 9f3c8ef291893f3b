#pragma once

#include <QDate>

// Calendar days, both included.
struct DayRange {
    QDate start;
    QDate end;

    bool operator==(const DayRange&) const = default;
};
