#pragma once

#include <QString>

#include <array>

// The English and Arabic texts of the HR hub, attendance, salary
// configurations, payroll runs and payslips.
struct HrTexts {
    QString hrTitle;
    QString employeeSalaries;
    QString salaryConfiguration;
    QString attendance;
    QString attendanceRecording;
    QString payroll;
    QString payrollGeneration;

    // Attendance statuses.
    QString present;
    QString absent;
    QString late;
    QString halfDay;
    QString leave;

    QString monthlySummary;
    QString dailyView;
    QString previous;
    QString next;
    QString noEmployees;
    QString checkIn;
    QString checkOut;
    // "Check In: 09:15", "Check Out: 17:40", both joined by " - ".
    QString checkInAt;
    QString checkOutAt;
    QString pickDate;

    // Salary configurations.
    QString noSalaries;
    QString addSalary;
    QString editSalary;
    QString selectEmployee;
    QString baseSalary;
    QString allowances;
    QString deductions;
    QString netSalary;
    QString paymentFrequency;
    QString monthly;
    QString weekly;
    QString biweekly;
    QString active;
    QString inactive;
    QString edit;
    QString deleteAction;
    QString deleteSalaryQuestion;
    QString salaryDeleted;
    QString salarySaved;
    QString salaryExists;
    QString salaryBeingSynced;
    QString fieldRequired;
    QString invalidAmount;
    QString save;
    QString cancel;
    QString error;

    // Payroll runs.
    QString generatePayroll;
    QString noPayrolls;
    QString approved;
    QString paid;
    QString draft;
    QString pending;
    QString totalPayroll;
    QString generateQuestion;
    QString payrollPeriod;
    QString year;
    QString payrollGenerated;
    QString payrollExists;
    QString payrollDetail;
    QString noData;
    QString approvePayroll;
    QString approveQuestion;
    QString payrollApproved;
    QString markAsPaid;
    QString payQuestion;
    QString markedPaid;
    QString beingSynced;
    // "Days Worked: 22 | Days Absent: 1".
    QString daysLine;
    QString daysWorked;
    QString daysAbsent;

    // Payslip.
    QString payslip;
    QString companyPayslip;
    QString employeeDetails;
    QString earnings;
    QString contactName;
    QString phone;
    QString period;
    QString total;
    QString absentDeduction;
    // "Absent Deduction (2 x 100.00)".
    QString absentDeductionLine;
    QString attendanceSummary;
    QString dailyRate;
    // The names of the months, January first: a payroll's period and the
    // month the generate dialog offers.
    std::array<QString, 12> months;

    // The label of a stored payment frequency: one not offered reads "Monthly".
    QString frequencyLabel(const QString& frequency) const;

    static const HrTexts& english();
    static const HrTexts& arabic();
    static const HrTexts& current();
};
