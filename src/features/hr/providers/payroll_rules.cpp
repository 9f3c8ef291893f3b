/*
 * Turns stored payroll runs and items into the figures, texts and yes-or-no answers that screens
 * show. A caller works out the item counts with detailFigures first and hands them to
 * offersPayAll, while the other checks need just the run or the item. Nothing is kept between
 * calls, and month names are looked up afresh in the current HrTexts.
 */
#include "features/hr/providers/payroll_rules.h"

#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "features/hr/data/hr_texts.h"

namespace payroll_rules {

QStringList monthNames() {
    const auto& months = HrTexts::current().months;
    return QStringList(months.cbegin(), months.cend());
}

QString periodText(int month, int year) {
    // A month outside 1 to 12 gives the year alone, which also keeps the index below in range: 13
    // and 2025 give "2025".
    if (month < 1 || month > 12)
        return QString::number(year);
    return monthNames().at(month - 1) + QLatin1Char(' ') + QString::number(year);
}

QList<int> yearChoices(int year) {
    return {year - 2, year - 1, year, year + 1, year + 2};
}

DetailFigures detailFigures(const QList<PayrollItemWithEmployee>& items) {
    DetailFigures figures;
    // Added in whole units of the base currency, the digits it is shown in.
    const int places = Formatters::basePlaces();
    // Summing integers keeps the small errors of doubles from piling up over many rows; the sum is
    // converted back once, after the loop.
    qint64 units = 0;
    for (const PayrollItemWithEmployee& row : items) {
        units += money::toUnits(row.item.netSalary, places);
        if (PayrollRepository::statusOf(row.item) == PayrollItemStatus::paid)
            ++figures.paid;
    }
    figures.total = money::fromUnits(units, places);
    // Whatever is not paid counts as pending, so the two counts add up to the number of rows.
    figures.pending = qint64(items.size()) - figures.paid;
    return figures;
}

bool offersApproval(const Payroll& run) {
    return PayrollRepository::statusOf(run) == PayrollStatus::draft;
}

bool offersPayAll(const Payroll& run, const DetailFigures& figures) {
    return PayrollRepository::statusOf(run) == PayrollStatus::approved && figures.pending > 0;
}

bool offersItemPayment(const Payroll& run, const PayrollItem& item) {
    return PayrollRepository::statusOf(run) == PayrollStatus::approved &&
           PayrollRepository::statusOf(item) == PayrollItemStatus::pending;
}

PayslipFigures payslipFigures(const PayrollItem& item) {
    PayslipFigures figures;
    figures.dailyRate = payroll_figures::dailyRate(item.baseSalary);
    // Absence is charged by the day and joins the stored deductions below: at a daily rate of 100,
    // 2 days absent and 50 stored give 250.
    figures.absentDeduction = double(item.daysAbsent) * figures.dailyRate;
    figures.earnings = item.baseSalary + item.allowances;
    figures.deductions = item.deductions + figures.absentDeduction;
    return figures;
}

} // namespace payroll_rules
