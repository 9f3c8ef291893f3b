#pragma once

#include "features/hr/data/payroll_repository.h"

#include <QList>
#include <QString>

// What the payroll screens show and offer, without widgets.
namespace payroll_rules {

// The month's full name in the reading language and the year in decimal
// digits: "March 2025", "مارس 2025".
QString periodText(int month, int year);
// The names of the months in the reading language, January first.
QStringList monthNames();
// The years the generate dialog offers: two before `year` to two after.
QList<int> yearChoices(int year);

// The figures of a run's page, from the items listed: the sum of their stored
// nets, those paid and the others.
struct DetailFigures {
    double total = 0.0;
    qint64 paid = 0;
    qint64 pending = 0;

    bool operator==(const DetailFigures&) const = default;
};
DetailFigures detailFigures(const QList<PayrollItemWithEmployee>& items);

// A draft run offers its approval; an approved run with an item not paid
// offers paying them all; an approved run's pending item offers its payment.
bool offersApproval(const Payroll& run);
bool offersPayAll(const Payroll& run, const DetailFigures& figures);
bool offersItemPayment(const Payroll& run, const PayrollItem& item);

// A payslip's figures, from the item as the run stored it.
struct PayslipFigures {
    double dailyRate = 0.0;
    double absentDeduction = 0.0;
    double earnings = 0.0;
    double deductions = 0.0;
};
PayslipFigures payslipFigures(const PayrollItem& item);

} // namespace payroll_rules
