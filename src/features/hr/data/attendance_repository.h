#pragma once

#include "core/db/app_database.h"
#include "core/utils/clock.h"
#include "features/hr/data/hr_status.h"

#include <qcoro/qcorotask.h>

#include <QDate>
#include <QHash>

#include <memory>
#include <optional>

// One row of the day list: the attendance row and its employee.
struct AttendanceWithEmployee {
    Attendance attendance;
    Contact employee;

    bool operator==(const AttendanceWithEmployee&) const = default;
};

// One row of the attendance screen: an employee and the row of the day
// shown, none when nothing is recorded (the latest when the server sent two).
struct EmployeeDay {
    Contact employee;
    std::optional<Attendance> day;

    bool operator==(const EmployeeDay&) const = default;
};

// One employee's rows of a month, counted per status; a row of any other
// status counts nowhere.
struct AttendanceMonthSummary {
    qint64 present = 0;
    qint64 absent = 0;
    qint64 late = 0;
    qint64 halfDay = 0;
    qint64 leave = 0;

    bool operator==(const AttendanceMonthSummary&) const = default;
};

// What a day's record of an employee holds.
struct AttendanceEntry {
    QString contactId;
    // Any moment of the day.
    QDate day;
    AttendanceStatus status = AttendanceStatus::present;
    // "HH:mm" or none.
    std::optional<QString> checkIn{};
    std::optional<QString> checkOut{};
    double hoursWorked = 0.0;
};

// The one writer of attendance rows besides the pulls. Each employee has at
// most one row per calendar day: a write for an employee and day updates the
// row of that day, else inserts one. The look-up, the write and its queued
// change run in one transaction, so two writes for the same day never make
// two rows. Days and months are calendar days from local midnight, so a
// daylight-saving change never moves a row into another day.
class AttendanceRepository {
public:
    static inline const QString entityType = QStringLiteral("attendance");

    explicit AttendanceRepository(AppDatabase& db, const Clock& clock);

    // The local id of the row written. Throws std::invalid_argument (storing
    // nothing) for a time that is not "HH:mm" or hours not finite or below 0.
    QCoro::Task<QString> record(AttendanceEntry entry);
    static QString record(Session& session, const AttendanceEntry& entry, const QDateTime& now);

    QCoro::Task<AttendanceMonthSummary> monthSummary(QString contactId, int month, int year);
    static AttendanceMonthSummary monthSummary(Session& session, const QString& contactId,
                                               int month, int year);

    // Every employee's counts of the month, by contact id; an employee
    // without rows is left out.
    QCoro::Task<QHash<QString, AttendanceMonthSummary>> monthSummaries(int month, int year);

    // The rows of `day` with their employees, by employee name.
    std::unique_ptr<Watch<QList<AttendanceWithEmployee>>> watchByDate(QDate day);
    static QString dayListSql();
    // Every employee by name with the row of `day`.
    std::unique_ptr<Watch<QList<EmployeeDay>>> watchEmployeeDays(QDate day);
    QCoro::Task<QList<EmployeeDay>> employeeDays(QDate day);
    static QList<EmployeeDay> employeeDays(Session& session, QDate day);
    static QString employeeDaysSql();

    // Local midnight starting `day`, and the one starting the next calendar day.
    static QDateTime dayStart(QDate day);
    static QDateTime dayEnd(QDate day);
    // Local midnight of day 1 of the month, and of the month after (December
    // ends on 1 January of the next year).
    static QDateTime monthStart(int month, int year);
    static QDateTime monthEnd(int month, int year);

private:
    AppDatabase& m_db;
    const Clock& m_clock;
};
