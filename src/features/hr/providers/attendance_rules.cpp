/*
 * Works out what an attendance tap should store and which day the screen shows. The entry
 * functions take the stored row and the current time as arguments and only build an entry, leaving
 * the saving to the caller. The view state holds the shown day and mode, and signals a change only
 * when one of them really differs.
 */
#include "features/hr/providers/attendance_rules.h"

namespace attendance_rules {

QString clockText(QTime time) {
    return time.toString(QStringLiteral("HH:mm"));
}

double hoursBetween(const std::optional<QString>& checkIn, QTime out) {
    if (!checkIn)
        return 0.0;
    const QStringList parts = checkIn->split(QLatin1Char(':'));
    // A text with seconds, such as 08:30:00, splits into three parts and counts 0.
    if (parts.size() != 2)
        return 0.0;
    // A part that does not read as a whole number counts 0.
    const int hour = parts[0].toInt();
    const int minute = parts[1].toInt();
    // From 08:30 to 17:15: 9 hours plus -15 / 60 gives 8.75; a negative minute difference simply
    // lowers the hours.
    const double hours = double(out.hour() - hour) + double(out.minute() - minute) / 60.0;
    return hours < 0 ? 0.0 : hours;
}

QuickAction quickActionOf(const std::optional<Attendance>& day) {
    if (!day)
        return QuickAction::none;
    // An unknown status text gives an empty optional, which matches neither status and so offers
    // no button.
    const auto status = statusFromWire<AttendanceStatus>(day->status);
    if (status != AttendanceStatus::present && status != AttendanceStatus::late)
        return QuickAction::none;
    if (!day->checkIn)
        return QuickAction::checkIn;
    if (!day->checkOut)
        return QuickAction::checkOut;
    return QuickAction::none;
}

AttendanceEntry statusEntry(const QString& contactId, QDate day, AttendanceStatus status,
                            const std::optional<Attendance>& stored, QTime now) {
    AttendanceEntry entry{.contactId = contactId, .day = day, .status = status};
    // Without a row, any status other than present, late included, leaves both times unset.
    if (!stored) {
        if (status == AttendanceStatus::present)
            entry.checkIn = clockText(now);
        return entry;
    }
    entry.checkIn = stored->checkIn;
    entry.checkOut = stored->checkOut;
    entry.hoursWorked = stored->hoursWorked;
    return entry;
}

AttendanceEntry checkInEntry(const QString& contactId, QDate day, const Attendance& stored,
                             QTime now) {
    // A stored status that cannot be read becomes present.
    return {.contactId = contactId,
            .day = day,
            .status =
                statusFromWire<AttendanceStatus>(stored.status).value_or(AttendanceStatus::present),
            .checkIn = clockText(now),
            .checkOut = stored.checkOut,
            .hoursWorked = 0.0};
}

AttendanceEntry checkOutEntry(const QString& contactId, QDate day, const Attendance& stored,
                              QTime now) {
    // The same moment supplies the check-out text and the hours, so the two agree.
    return {.contactId = contactId,
            .day = day,
            .status =
                statusFromWire<AttendanceStatus>(stored.status).value_or(AttendanceStatus::present),
            .checkIn = stored.checkIn,
            .checkOut = clockText(now),
            .hoursWorked = hoursBetween(stored.checkIn, now)};
}

QDate stepDay(QDate day, int days) {
    return day.addDays(days);
}

// Starting from day 1 avoids clamping: 31 January plus one month is 1 February, not the last day
// of February.
QDate stepMonth(QDate day, int months) {
    const QDate first(day.year(), day.month(), 1);
    return first.addMonths(months);
}

} // namespace attendance_rules

AttendanceViewState::AttendanceViewState(QDate today, QObject* parent)
    : QObject(parent)
    , m_day(today) {}

// An invalid date is ignored, so month and year keep their meaning.
void AttendanceViewState::setDay(QDate day) {
    if (!day.isValid() || day == m_day)
        return;
    m_day = day;
    emit changed();
}

void AttendanceViewState::setMonthly(bool monthly) {
    if (monthly == m_monthly)
        return;
    m_monthly = monthly;
    emit changed();
}

// Goes through setDay, so a step signals at most once; from 15 March, one month back lands on 1
// February.
void AttendanceViewState::step(int direction) {
    setDay(m_monthly ? attendance_rules::stepMonth(m_day, direction)
                     : attendance_rules::stepDay(m_day, direction));
}
