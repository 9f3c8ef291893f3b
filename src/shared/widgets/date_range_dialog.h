#pragma once

#include "core/utils/day_range.h"

#include <QDialog>

#include <optional>

class QDateEdit;

// Picks a range of days between 1 January 2020 and today, with the current
// range preselected; the end never comes before the start. "Today" is the
// caller's (its clock) when given, else the system's date.
class DateRangeDialog : public QDialog {
    Q_OBJECT

public:
    static const QDate earliest;

    DateRangeDialog(const std::optional<DayRange>& current, QWidget* parent = nullptr,
                    const QDate& today = {});

    DayRange range() const;

    // The confirmed range, or none when the dialog was dismissed.
    static std::optional<DayRange> pick(QWidget* parent, const std::optional<DayRange>& current,
                                        const QDate& today = {});

private:
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
};
