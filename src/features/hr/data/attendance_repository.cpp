/*
 * Stores employees' attendance by day and reads it back as month counts and day lists. Writes go
 * through record(), which checks the entry, finds the employee's row for that day, inserts or
 * updates it and queues the matching change for the server, all in one session. Reads turn a day
 * or month into a half-open range from local midnight, so a row at the next midnight belongs to
 * the next range. The overloads taking a Session do their work inside the caller's session; the
 * others open one through m_db and pass it on.
 */
#include "features/hr/data/attendance_repository.h"

#include "core/api/endpoints.h"
#include "core/data/repository_support.h"
#include "core/db/result_row.h"

#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <stdexcept>

namespace {

const ChangeRoute attendanceCreate{.operation = QStringLiteral("create"),
                                   .endpoint = QStringLiteral("/hr/attendance/store"),
                                   .method = QStringLiteral("POST")};

// No time at all passes, since both times are optional. Hours need two digits: "09:15" and "23:59"
// match, "9:15" and "24:00" do not.
bool isClockTime(const std::optional<QString>& time) {
    static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return !time || pattern.match(*time).hasMatch();
}

// The day's start as the server takes it: local, with milliseconds, no zone.
QString attendanceDayText(const QDateTime& start) {
    // For 5 March 2024 this gives "2024-03-05T00:00:00.000".
    return start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Adds `count` rows of the stored status `status` to the summary; a status of
// no row of the table counts nowhere.
void addAttendanceCount(AttendanceMonthSummary& summary, const QString& status, qint64 count) {
    const auto value = statusFromWire<AttendanceStatus>(status);
    if (!value)
        return;
    // Has a case for each status and no default, so a compiler that warns about unhandled enum
    // values can point here when a status is added.
    switch (*value) {
    case AttendanceStatus::present:
        summary.present += count;
        break;
    case AttendanceStatus::absent:
        summary.absent += count;
        break;
    case AttendanceStatus::late:
        summary.late += count;
        break;
    case AttendanceStatus::halfDay:
        summary.halfDay += count;
        break;
    case AttendanceStatus::leave:
        summary.leave += count;
        break;
    }
}

} // namespace

AttendanceRepository::AttendanceRepository(AppDatabase& db, const Clock& clock)
    : m_db(db)
    , m_clock(clock) {}

QDateTime AttendanceRepository::dayStart(QDate day) {
    return QDateTime(day, QTime(0, 0));
}

QDateTime AttendanceRepository::dayEnd(QDate day) {
    // Steps by a calendar day, not by 24 hours: where the clocks change, the day from one local
    // midnight to the next lasts 23 or 25 hours.
    return QDateTime(day.addDays(1), QTime(0, 0));
}

QDateTime AttendanceRepository::monthStart(int month, int year) {
    return QDateTime(QDate(year, month, 1), QTime(0, 0));
}

QDateTime AttendanceRepository::monthEnd(int month, int year) {
    // Adding a month to day 1 needs no month lengths: February 2024 ends at 1 March, so 29
    // February is inside. The month must be 1 to 12, or the date is invalid; the summaries check
    // that before calling.
    return QDateTime(QDate(year, month, 1).addMonths(1), QTime(0, 0));
}

QCoro::Task<QString> AttendanceRepository::record(AttendanceEntry entry) {
    // Read once, before the transaction, and passed in, so the static overload depends on no
    // clock.
    const QDateTime now = m_clock.now();
    return m_db.transaction([entry, now](Session& s) { return record(s, entry, now); });
}

// Checks come first, then the look-up, then one write with one queued change. A throw anywhere in
// here must reach the transaction, so that a row is never stored without its change. `now` is used
// only for a new row's creation time.
QString AttendanceRepository::record(Session& s, const AttendanceEntry& entry,
                                     const QDateTime& now) {
    if (!entry.day.isValid())
        throw std::invalid_argument("an attendance needs a day");
    if (!isClockTime(entry.checkIn) || !isClockTime(entry.checkOut))
        throw std::invalid_argument("a check-in or check-out time must be HH:mm");
    // NaN would pass both comparisons, as each is false for it, so isfinite is needed. Exactly 0
    // and exactly 24 are accepted.
    if (!std::isfinite(entry.hoursWorked) || entry.hoursWorked < 0 || entry.hoursWorked > 24)
        throw std::invalid_argument("hours worked must be between 0 and 24");
    // An employee the server deleted can never be named to it.
    requireRecord(s, QStringLiteral("contacts"), entry.contactId, NamedRecord::employee,
                  entry.contactId);
    const QDateTime start = dayStart(entry.day);
    const QDateTime end = dayEnd(entry.day);
    // More than one row in the day (from the server) fails here, writing nothing.
    const auto existing = s.selectSingle(
        Attendance::table(), {.where = QStringLiteral("contact_id = ? AND date >= ? AND date < ?"),
                              .args = {entry.contactId, toSql(start), toSql(end)}});
    // The queued body names the employee by this reference, while the stored row keeps the local
    // contact id.
    const JsonValue employee =
        serverReferenceTo(s, QStringLiteral("contacts"), entry.contactId).value;
    const QString status = statusWire(entry.status);
    if (!existing) {
        // The id is made here, so the row can be stored before the server knows it. It also goes
        // out as local_id, which ties the creation to this row.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto row = AttendancesCompanion::insert(id, entry.contactId, start, status);
        row.checkIn = entry.checkIn;
        row.checkOut = entry.checkOut;
        row.hoursWorked = entry.hoursWorked;
        // An entry carries no notes, so the queued body sends null for them, on an update as well.
        row.notes = std::optional<QString>();
        row.synced = false;
        row.createdAt = now;
        s.insert(Attendance::table(), row);
        queueChange(s, AttendanceRepository::entityType, id, attendanceCreate,
                    JsonObject{{"local_id", id},
                               {"admin_id", employee},
                               {"date", attendanceDayText(start)},
                               {"status", status},
                               {"check_in", jsonOrNull(entry.checkIn)},
                               {"check_out", jsonOrNull(entry.checkOut)},
                               {"hours_worked", entry.hoursWorked},
                               {"notes", JsonValue()}});
        return id;
    }
    // The entry replaces the day's values as a whole instead of merging: recording a day again
    // without a check-in sends null for it, even if one was sent before. The employee, the date
    // and the creation time are left out, as they do not change.
    AttendancesCompanion change;
    change.status = status;
    change.checkIn = entry.checkIn;
    change.checkOut = entry.checkOut;
    change.hoursWorked = entry.hoursWorked;
    change.notes = std::optional<QString>();
    change.synced = false;
    s.update(Attendance::table(), change, QStringLiteral("id = ?"), {existing->id});
    // The row's server id, else its local id, which the push translates once
    // the creation has given it one.
    const QString target = existing->serverId.value_or(existing->id);
    // The change is filed under the local id even when the path and the body carry the server id,
    // so creations and updates of a row share one key.
    queueChange(s, AttendanceRepository::entityType, existing->id,
                {.operation = QStringLiteral("update"),
                 .endpoint = Endpoints::requiredPath({u"hr", u"attendance", u"store", target}),
                 .method = QStringLiteral("PUT")},
                JsonObject{{"id", target},
                           {"admin_id", employee},
                           {"date", attendanceDayText(start)},
                           {"status", status},
                           {"check_in", jsonOrNull(entry.checkIn)},
                           {"check_out", jsonOrNull(entry.checkOut)},
                           {"hours_worked", entry.hoursWorked},
                           {"notes", JsonValue()}});
    return existing->id;
}

QCoro::Task<AttendanceMonthSummary> AttendanceRepository::monthSummary(QString contactId, int month,
                                                                       int year) {
    return m_db.run(
        [contactId, month, year](Session& s) { return monthSummary(s, contactId, month, year); });
}

// Groups in the database and adds each group to its counter. A month with 20 rows present and 2
// late comes back as one result row for each, and the other counters stay 0; so does everything
// for an employee without rows.
AttendanceMonthSummary AttendanceRepository::monthSummary(Session& s, const QString& contactId,
                                                          int month, int year) {
    if (month < 1 || month > 12)
        throw std::invalid_argument("a month is 1 to 12");
    AttendanceMonthSummary summary;
    s.customSelectEach(
        QStringLiteral("SELECT status, COUNT(*) FROM attendances "
                       "WHERE contact_id = ? AND date >= ? AND date < ? GROUP BY status"),
        {contactId, toSql(monthStart(month, year)), toSql(monthEnd(month, year))},
        [&summary](const SqlValue* values) {
            addAttendanceCount(summary, sqlToText(values[0]), sqlToInteger(values[1]));
        });
    return summary;
}

QCoro::Task<QHash<QString, AttendanceMonthSummary>> AttendanceRepository::monthSummaries(int month,
                                                                                         int year) {
    // Checked before the arguments are built, because monthStart() and monthEnd() need a valid
    // month. This function is no coroutine, so the exception leaves the call itself, not the
    // awaited task.
    if (month < 1 || month > 12)
        throw std::invalid_argument("a month is 1 to 12");
    const SqlArgs args{toSql(monthStart(month, year)), toSql(monthEnd(month, year))};
    return m_db.run([args](Session& s) {
        QHash<QString, AttendanceMonthSummary> summaries;
        s.customSelectEach(
            QStringLiteral("SELECT contact_id, status, COUNT(*) FROM attendances "
                           "WHERE date >= ? AND date < ? GROUP BY contact_id, status"),
            args, [&summaries](const SqlValue* values) {
                // operator[] creates an all-zero summary on first sight of a contact, before the
                // status is looked at. An employee whose rows all have unknown statuses is
                // therefore present with zeros.
                addAttendanceCount(summaries[sqlToText(values[0])], sqlToText(values[1]),
                                   sqlToInteger(values[2]));
            });
        return summaries;
    });
}

QString AttendanceRepository::dayListSql() {
    // %1 and %2 are filled by arg() with the column lists, while ?1 and ?2 stay for SQLite to
    // bind. The prefixes a and c must match those given to map(). The inner join leaves out a row
    // whose contact does not exist.
    return QStringLiteral("SELECT %1, %2 FROM attendances a JOIN contacts c ON c.id = a.contact_id "
                          "WHERE a.date >= ?1 AND a.date < ?2 ORDER BY c.name ASC")
        .arg(Attendance::table().selectList(QStringLiteral("a")),
             Contact::table().selectList(QStringLiteral("c")));
}

std::unique_ptr<Watch<QList<AttendanceWithEmployee>>> AttendanceRepository::watchByDate(QDate day) {
    const SqlArgs args{toSql(dayStart(day)), toSql(dayEnd(day))};
    // Both tables are named because the rows show and sort by contact data too, so a renamed
    // employee matters as much as a new attendance row.
    return m_db.watch<QList<AttendanceWithEmployee>>(
        {Attendance::table().actualTableName(), Contact::table().actualTableName()},
        [args](Session& s) {
            QList<AttendanceWithEmployee> rows;
            for (const ResultRow& row : s.customSelect(dayListSql(), args))
                rows.append({Attendance::table().map(row, QStringLiteral("a")),
                             Contact::table().map(row, QStringLiteral("c"))});
            return rows;
        });
}

// Starts from the contacts, so an employee with nothing recorded still gets a row. The inner query
// picks a single attendance id: of two rows with rowid 12 and 15 it takes 15, so no employee
// appears twice. The contact id settles the order of equal names.
QString AttendanceRepository::employeeDaysSql() {
    return QStringLiteral(
               "SELECT %1, %2 FROM contacts c LEFT JOIN attendances a ON a.id = "
               "(SELECT d.id FROM attendances d WHERE d.contact_id = c.id AND d.date >= ?1 "
               "AND d.date < ?2 ORDER BY d.rowid DESC LIMIT 1) "
               "WHERE c.is_employee = 1 ORDER BY c.name ASC, c.id ASC")
        .arg(Contact::table().selectList(QStringLiteral("c")),
             Attendance::table().selectList(QStringLiteral("a")));
}

// mapOrNull, unlike map, copes with the empty attendance columns that the left join yields for an
// employee without a row. The one-off read and the watch both use this overload, so they give the
// same list.
QList<EmployeeDay> AttendanceRepository::employeeDays(Session& s, QDate day) {
    QList<EmployeeDay> rows;
    for (const ResultRow& row :
         s.customSelect(employeeDaysSql(), {toSql(dayStart(day)), toSql(dayEnd(day))}))
        rows.append({Contact::table().map(row, QStringLiteral("c")),
                     Attendance::table().mapOrNull(row, QStringLiteral("a"))});
    return rows;
}

QCoro::Task<QList<EmployeeDay>> AttendanceRepository::employeeDays(QDate day) {
    return m_db.run([day](Session& s) { return employeeDays(s, day); });
}

std::unique_ptr<Watch<QList<EmployeeDay>>> AttendanceRepository::watchEmployeeDays(QDate day) {
    return m_db.watch<QList<EmployeeDay>>(
        {Attendance::table().actualTableName(), Contact::table().actualTableName()},
        [day](Session& s) { return employeeDays(s, day); });
}
