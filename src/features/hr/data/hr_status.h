/*
 * Ties the attendance, payroll run and payroll item statuses to what is stored, sent and shown for
 * them. Each table row joins an enum value to its wire text, label, colour and icon. Code that
 * converts or displays a status can thus work from one table; the attendance repository reads and
 * writes its statuses this way.
 */
#pragma once

#include "core/data/status_table.h"
#include "features/hr/data/hr_texts.h"

// A day's attendance of an employee, in the order the screens offer them.
enum class AttendanceStatus { present, absent, late, halfDay, leave };

template <> struct StatusTable<AttendanceStatus> {
    using Texts = HrTexts;
    using Row = StatusRow<AttendanceStatus, Texts>;
    // The wire texts are stored in the database and sent to the server, so changing one would
    // orphan existing rows; note "half_day" beside halfDay. A new status needs the array size
    // raised and a case in addAttendanceCount.
    static constexpr std::array<Row, 5> rows{{
        {AttendanceStatus::present, QLatin1StringView("present"), &Texts::present, Hue::green,
         QLatin1StringView("check-circle")},
        {AttendanceStatus::absent, QLatin1StringView("absent"), &Texts::absent, Hue::red,
         QLatin1StringView("cancel")},
        {AttendanceStatus::late, QLatin1StringView("late"), &Texts::late, Hue::amber,
         QLatin1StringView("history")},
        {AttendanceStatus::halfDay, QLatin1StringView("half_day"), &Texts::halfDay, Hue::blue,
         QLatin1StringView("date-range")},
        {AttendanceStatus::leave, QLatin1StringView("leave"), &Texts::leave, Hue::violet,
         QLatin1StringView("calendar")},
    }};
};

// A payroll run: made as a draft, approved, then paid once every item is.
enum class PayrollStatus { draft, approved, paid };

template <> struct StatusTable<PayrollStatus> {
    using Texts = HrTexts;
    using Row = StatusRow<PayrollStatus, Texts>;
    // Labels are pointers to members, not strings, so one constexpr table serves both the English
    // and the Arabic texts.
    static constexpr std::array<Row, 3> rows{{
        {PayrollStatus::draft, QLatin1StringView("draft"), &Texts::draft, Hue::slate,
         QLatin1StringView("edit")},
        {PayrollStatus::approved, QLatin1StringView("approved"), &Texts::approved, Hue::blue,
         QLatin1StringView("check")},
        {PayrollStatus::paid, QLatin1StringView("paid"), &Texts::paid, Hue::green,
         QLatin1StringView("check-circle")},
    }};
};

// One employee's pay within a run.
enum class PayrollItemStatus { pending, paid };

template <> struct StatusTable<PayrollItemStatus> {
    using Texts = HrTexts;
    using Row = StatusRow<PayrollItemStatus, Texts>;
    // "paid" and its label also occur in the run's table, but the enum types keep the two apart.
    static constexpr std::array<Row, 2> rows{{
        {PayrollItemStatus::pending, QLatin1StringView("pending"), &Texts::pending, Hue::amber,
         QLatin1StringView("history")},
        {PayrollItemStatus::paid, QLatin1StringView("paid"), &Texts::paid, Hue::green,
         QLatin1StringView("check-circle")},
    }};
};
