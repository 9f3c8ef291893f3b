/*
 * Checks the typed texts of a salary configuration and, once they pass, turns them into the terms
 * to save. Each amount is tested alone, then the base and allowances together, and terms is filled
 * in only when no field has an error. A caller can therefore take a filled terms as the sign of
 * success.
 */
#include "features/hr/providers/salary_form.h"

#include "core/utils/money.h"
#include "core/utils/number_parser.h"

#include <cmath>

namespace salary_form {

// An empty result means the text passes. Blank text, spaces included, is an error only where the
// amount is required.
std::optional<FieldError> amountError(const QString& text, bool required) {
    if (text.trimmed().isEmpty())
        return required ? std::optional(FieldError::required) : std::nullopt;
    const std::optional<double> value = parseUserNumber(text);
    // NaN compares false with both bounds, so without isfinite it would pass as an amount.
    if (!value || !std::isfinite(*value) || *value < 0 || *value > money::largestAmount)
        return FieldError::invalidAmount;
    return std::nullopt;
}

// Unreadable text gives 0 just as blank text does, so the result means something only after
// amountError has passed the same text.
double amountOf(const QString& text) {
    return text.trimmed().isEmpty() ? 0.0 : parseUserNumber(text).value_or(0.0);
}

Check check(bool needsEmployee, const QString& employeeId, const QString& baseSalary,
            const QString& allowances, const QString& deductions, const QString& frequency) {
    Check result;
    if (needsEmployee && employeeId.isEmpty())
        result.employee = FieldError::required;
    result.baseSalary = amountError(baseSalary, true);
    result.allowances = amountError(allowances, false);
    result.deductions = amountError(deductions, false);
    // The base and the allowances are kept as a whole too (the largest net a
    // run works out from them): beyond the bound, the allowances are refused.
    if (!result.baseSalary && !result.allowances &&
        amountOf(baseSalary) + amountOf(allowances) > money::largestAmount)
        result.allowances = FieldError::invalidAmount;
    if (!result.employee && !result.baseSalary && !result.allowances && !result.deductions)
        result.terms = SalaryTerms{.baseSalary = amountOf(baseSalary),
                                   .allowances = amountOf(allowances),
                                   .deductions = amountOf(deductions),
                                   .paymentFrequency = frequency};
    return result;
}

} // namespace salary_form
