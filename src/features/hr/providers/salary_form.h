#pragma once

#include "features/hr/data/salary_repository.h"

#include <QString>

#include <optional>

// The salary form's checks, without widgets: the base salary is required,
// allowances and deductions count 0 when empty, each must read (through
// parseUserNumber) as a number from 0 up to money::largestAmount, and the
// base and allowances together stay within it (else the allowances are refused).
namespace salary_form {

// Why a field is refused: left empty while required, or not a number from 0
// up to the largest amount.
enum class FieldError { required, invalidAmount };

// What is wrong with an amount's text, none when it passes.
std::optional<FieldError> amountError(const QString& text, bool required);
// The amount a passing field holds.
double amountOf(const QString& text);

struct Check {
    std::optional<FieldError> employee;
    std::optional<FieldError> baseSalary;
    std::optional<FieldError> allowances;
    std::optional<FieldError> deductions;
    // The terms to save when every field passes.
    std::optional<SalaryTerms> terms;
};
// `needsEmployee` for a new configuration, whose employee must be chosen.
Check check(bool needsEmployee, const QString& employeeId, const QString& baseSalary,
            const QString& allowances, const QString& deductions, const QString& frequency);

} // namespace salary_form
