/*
 * Declares the row and companion structs for employee salaries, attendance, payroll runs and the
 * items in a run. Rows hold values with optional members where a column may be empty; companions
 * hold the same columns as Value fields for building writes. Each insert() fills the columns that
 * have no default and may not be empty, leaving the caller to set others before use. The column
 * lists behind table() take pointers to these members, so renaming or retyping one affects the
 * row, the companion and its column entry.
 */
#pragma once

#include "core/db/table.h"

struct EmployeeSalary;
struct EmployeeSalariesCompanion;
using EmployeeSalariesTable = Table<EmployeeSalary, EmployeeSalariesCompanion>;

// An employee's salary configuration.
struct EmployeeSalary : RowBase<EmployeeSalary> {
    QString id;
    std::optional<QString> serverId;
    QString contactId;
    double baseSalary = 0.0;
    double allowances = 0.0;
    double deductions = 0.0;
    // Empty in a freshly constructed row: the "monthly" default belongs to the column definition,
    // not to this member.
    QString paymentFrequency;
    bool active = true;
    bool synced = false;
    QDateTime createdAt;
    QDateTime updatedAt;

    // Returns a reference to one shared table object that lives until the program ends, so callers
    // can keep the reference and need not free anything.
    static const EmployeeSalariesTable& table();
};

struct EmployeeSalariesCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> contactId{};
    Value<double> baseSalary{};
    Value<double> allowances{};
    Value<double> deductions{};
    Value<QString> paymentFrequency{};
    Value<bool> active{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<QDateTime> updatedAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static EmployeeSalariesCompanion insert(QString id, QString contactId, double baseSalary) {
        // Strings arrive by value and are moved on, so a caller passing a temporary avoids a copy.
        // For insert("s1", "c1", 3000.0), allowances and deductions are left untouched, and their
        // columns declare 0.0 as default.
        EmployeeSalariesCompanion c;
        c.id = std::move(id);
        c.contactId = std::move(contactId);
        c.baseSalary = baseSalary;
        return c;
    }
};

struct Attendance;
struct AttendancesCompanion;
using AttendancesTable = Table<Attendance, AttendancesCompanion>;

// One day's attendance record of an employee.
struct Attendance : RowBase<Attendance> {
    QString id;
    std::optional<QString> serverId;
    QString contactId;
    QDateTime date;
    QString status;
    // Check-in and check-out are text, not date-times, and each may be empty on its own. Code that
    // needs a duration must parse them or use hoursWorked.
    std::optional<QString> checkIn;
    std::optional<QString> checkOut;
    double hoursWorked = 0.0;
    std::optional<QString> notes;
    bool synced = false;
    QDateTime createdAt;

    static const AttendancesTable& table();
};

struct AttendancesCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> contactId{};
    Value<QDateTime> date{};
    Value<QString> status{};
    Value<QString> checkIn{};
    Value<QString> checkOut{};
    Value<double> hoursWorked{};
    Value<QString> notes{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    // Passed to the table separately from the column list, since the row struct has no member to
    // pair it with.
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static AttendancesCompanion insert(QString id, QString contactId, QDateTime date,
                                       QString status) {
        AttendancesCompanion c;
        c.id = std::move(id);
        c.contactId = std::move(contactId);
        c.date = std::move(date);
        c.status = std::move(status);
        return c;
    }
};

struct Payroll;
struct PayrollsCompanion;
using PayrollsTable = Table<Payroll, PayrollsCompanion>;

// A payroll run for one month.
struct Payroll : RowBase<Payroll> {
    QString id;
    std::optional<QString> serverId;
    QString reference;
    // Starts at 0, which is no calendar month, so a row built by hand needs both month and year
    // filled in.
    qint64 month = 0;
    qint64 year = 0;
    QString status;
    double totalAmount = 0.0;
    bool synced = false;
    QDateTime createdAt;

    static const PayrollsTable& table();
};

struct PayrollsCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> reference{};
    Value<qint64> month{};
    Value<qint64> year{};
    Value<QString> status{};
    Value<double> totalAmount{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static PayrollsCompanion insert(QString id, QString reference, qint64 month, qint64 year) {
        // Month and year are stored as passed, with no conversion. Caller and reader must
        // therefore agree on the same month numbering.
        PayrollsCompanion c;
        c.id = std::move(id);
        c.reference = std::move(reference);
        c.month = month;
        c.year = year;
        return c;
    }
};

struct PayrollItem;
struct PayrollItemsCompanion;
using PayrollItemsTable = Table<PayrollItem, PayrollItemsCompanion>;

// One employee's pay within a payroll run.
struct PayrollItem : RowBase<PayrollItem> {
    QString id;
    std::optional<QString> serverId;
    QString payrollId;
    QString contactId;
    // Salary figures are held in the item itself rather than read through a link to
    // EmployeeSalary, so a later change to the salary record does not alter them by itself.
    double baseSalary = 0.0;
    double allowances = 0.0;
    double deductions = 0.0;
    qint64 daysWorked = 0;
    qint64 daysAbsent = 0;
    double netSalary = 0.0;
    QString status;
    bool synced = false;

    static const PayrollItemsTable& table();
};

struct PayrollItemsCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> payrollId{};
    Value<QString> contactId{};
    Value<double> baseSalary{};
    Value<double> allowances{};
    Value<double> deductions{};
    Value<qint64> daysWorked{};
    Value<qint64> daysAbsent{};
    Value<double> netSalary{};
    Value<QString> status{};
    Value<bool> synced{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static PayrollItemsCompanion insert(QString id, QString payrollId, QString contactId,
                                        double baseSalary, double netSalary) {
        // The net salary is taken as given, not computed. With a base of 3000, allowances of 200
        // and deductions of 50 set afterwards, netSalary still holds whatever was passed, so the
        // caller must work it out first and pass it again when the parts change.
        PayrollItemsCompanion c;
        c.id = std::move(id);
        c.payrollId = std::move(payrollId);
        c.contactId = std::move(contactId);
        c.baseSalary = baseSalary;
        c.netSalary = netSalary;
        return c;
    }
};
