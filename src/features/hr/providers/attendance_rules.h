#pragma once

#include "features/hr/data/attendance_repository.h"

#include <QObject>
#include <QTime>

#include <optional>

// What the attendance screen writes for a tap: the rules of its chips and
// quick buttons, without widgets.
namespace attendance_rules {

// "HH:mm" of `time`, 24-hour.
QString clockText(QTime time);

// The hours from a stored check-in ("HH:mm") to `out`, not rounded; 0 without
// a check-in, for a text that does not split in two at ":", or when the
// check-out comes before it (a night shift past midnight counts 0).
double hoursBetween(const std::optional<QString>& checkIn, QTime out);

// The quick button a day's row offers: check in while there is no check-in,
// check out while there is no check-out, only on a present or late day.
enum class QuickAction { none, checkIn, checkOut };
QuickAction quickActionOf(const std::optional<Attendance>& day);

// A chip tapped: the status, with the moment of now as check-in when the day
// had no row and the status is present; the stored times and hours are kept
// otherwise (the times unchanged, their hours stand).
AttendanceEntry statusEntry(const QString& contactId, QDate day, AttendanceStatus status,
                            const std::optional<Attendance>& stored, QTime now);
// Check In: now as check-in, the stored status and check-out; hours 0.
AttendanceEntry checkInEntry(const QString& contactId, QDate day, const Attendance& stored,
                             QTime now);
// Check Out: now as check-out and the hours since the check-in.
AttendanceEntry checkOutEntry(const QString& contactId, QDate day, const Attendance& stored,
                              QTime now);

// The day before or after, by the calendar.
QDate stepDay(QDate day, int days);
// Day 1 of the month before or after.
QDate stepMonth(QDate day, int months);

} // namespace attendance_rules

// The attendance screen's choices, kept by the feature so the screen opens
// again on the last day, month and view: the day shown (its month is the
// month of the summary) and whether the monthly summary shows.
class AttendanceViewState : public QObject {
    Q_OBJECT

public:
    explicit AttendanceViewState(QDate today, QObject* parent = nullptr);

    QDate day() const { return m_day; }
    int month() const { return m_day.month(); }
    int year() const { return m_day.year(); }
    bool monthly() const { return m_monthly; }

    void setDay(QDate day);
    void setMonthly(bool monthly);
    // Back or forward by a day, or in the monthly summary by a month.
    void step(int direction);

signals:
    void changed();

private:
    QDate m_day;
    bool m_monthly = false;
};
