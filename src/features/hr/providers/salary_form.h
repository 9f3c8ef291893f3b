#pragma once

#include "features/hr/data/salary_repository.h"

#include <QString>

#include <optional>

// The salary form's checks, without widgets: the base salary is required,
// allowances and deductions count 0 when empty, each must read (through
// parseUserNumber) as a number from 0 up to money::largestAmount.
namespace salary_form {

// The message under an amount's field, none when it passes.
std::optional<QString> amountError(const QString& text, bool required);
// The amount a passing field holds.
double amountOf(const QString& text);

struct Check {
    std::optional<QString> employee;
    std::optional<QString> baseSalary;
    std::optional<QString> allowances;
    std::optional<QString> deductions;
    // The terms to save when every field passes.
    std::optional<SalaryTerms> terms;
};
// `needsEmployee` for a new configuration, whose employee must be chosen.
Check check(bool needsEmployee, const QString& employeeId, const QString& baseSalary,
            const QString& allowances, const QString& deductions, const QString& frequency);

// The label of a stored frequency: one not offered reads "Monthly".
QString frequencyLabel(const QString& frequency);

} // namespace salary_form
