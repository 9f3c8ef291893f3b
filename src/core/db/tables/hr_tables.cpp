/*
 * Defines the table objects for salaries, attendance, payroll runs and payroll items. Each table()
 * builds a static description that links a column name to one member of the row struct and one of
 * the companion, with a default where the column has one. Payroll items refer to their run through
 * payroll_id, and salaries, attendance and items share contact_id as the employee's key. Adding a
 * column means changing the row, the companion and the list here together.
 */
#include "core/db/tables/hr_tables.h"

// The local static is built on the first call and the same object is returned afterwards. C++
// makes that first construction thread-safe, and building on demand avoids depending on the
// initialization order of globals in other source files.
const EmployeeSalariesTable& EmployeeSalary::table() {
    using R = EmployeeSalary;
    using C = EmployeeSalariesCompanion;
    // Columns with neither a default nor an optional row member are id, contact_id and
    // base_salary, which are exactly the arguments of EmployeeSalariesCompanion::insert. A new
    // column of that kind should be added to insert as well.
    static const EmployeeSalariesTable table(
        "employee_salaries", "EmployeeSalary", "EmployeeSalariesCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("contact_id", &R::contactId, &C::contactId),
            col("base_salary", &R::baseSalary, &C::baseSalary),
            col("allowances", &R::allowances, &C::allowances, withDefault(0.0)),
            col("deductions", &R::deductions, &C::deductions, withDefault(0.0)),
            col("payment_frequency", &R::paymentFrequency, &C::paymentFrequency,
                withDefault("monthly")),
            col("active", &R::active, &C::active, withDefault(true)),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
            col("updated_at", &R::updatedAt, &C::updatedAt, defaultNow()),
        },
        &C::rowid);
    return table;
}

const AttendancesTable& Attendance::table() {
    using R = Attendance;
    using C = AttendancesCompanion;
    // Status carries no default, unlike the status of payrolls and payroll items, so insert asks
    // for it. Hours default to 0.0 and are not derived from the check-in and check-out columns.
    static const AttendancesTable table(
        "attendances", "Attendance", "AttendancesCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("contact_id", &R::contactId, &C::contactId),
            col("date", &R::date, &C::date),
            col("status", &R::status, &C::status),
            col("check_in", &R::checkIn, &C::checkIn),
            col("check_out", &R::checkOut, &C::checkOut),
            col("hours_worked", &R::hoursWorked, &C::hoursWorked, withDefault(0.0)),
            col("notes", &R::notes, &C::notes),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
        },
        &C::rowid);
    return table;
}

const PayrollsTable& Payroll::table() {
    using R = Payroll;
    using C = PayrollsCompanion;
    // A run defaults to "draft" with a total of 0.0. The total is a stored column of its own, so
    // adding payroll items does not change it through this definition.
    static const PayrollsTable table(
        "payrolls", "Payroll", "PayrollsCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("reference", &R::reference, &C::reference),
            col("month", &R::month, &C::month),
            col("year", &R::year, &C::year),
            col("status", &R::status, &C::status, withDefault("draft")),
            col("total_amount", &R::totalAmount, &C::totalAmount, withDefault(0.0)),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
        },
        &C::rowid);
    return table;
}

const PayrollItemsTable& PayrollItem::table() {
    using R = PayrollItem;
    using C = PayrollItemsCompanion;
    // Base and net salary have no default, so both come from the caller, while the day counts use
    // integer defaults to match their qint64 members.
    static const PayrollItemsTable table(
        "payroll_items", "PayrollItem", "PayrollItemsCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("payroll_id", &R::payrollId, &C::payrollId),
            col("contact_id", &R::contactId, &C::contactId),
            col("base_salary", &R::baseSalary, &C::baseSalary),
            col("allowances", &R::allowances, &C::allowances, withDefault(0.0)),
            col("deductions", &R::deductions, &C::deductions, withDefault(0.0)),
            col("days_worked", &R::daysWorked, &C::daysWorked, withDefault(0)),
            col("days_absent", &R::daysAbsent, &C::daysAbsent, withDefault(0)),
            col("net_salary", &R::netSalary, &C::netSalary),
            col("status", &R::status, &C::status, withDefault("pending")),
            col("synced", &R::synced, &C::synced, withDefault(false)),
        },
        &C::rowid);
    return table;
}
