/*
 * Fills the tax sheet and turns its texts into a TaxInput, which check builds only when both the
 * name and the rate pass.
 */
#include "features/finance/providers/tax_form.h"

#include "core/utils/form_text.h"
#include "core/utils/number_parser.h"

namespace tax_form {

Fields shown(const std::optional<TaxConfig>& tax) {
    if (!tax)
        return {};
    return {.name = tax->name,
            .nameAr = tax->nameAr.value_or(QString()),
            .rate = QString::number(tax->rate, 'f', 2),
            .type = tax->type,
            .description = tax->description.value_or(QString()),
            .isDefault = tax->isDefault};
}

Check check(const std::optional<TaxConfig>& stored, const Fields& opened, const Fields& typed) {
    Check result;
    result.name = form_checks::required(typed.name);
    // Both ends are allowed, so a rate of 0 or 100 passes.
    result.rate = form_checks::figure(typed.rate, 0, form_checks::Least::included, 100);
    if (result.name || result.rate)
        return result;
    // The rate shows with two decimals, so a stored 14.999 appears as 15.00; left unchanged, it is
    // saved as 14.999 and not 15.
    result.record = TaxInput{
        .name = typed.name.trimmed(),
        .nameAr = blankAsNone(typed.nameAr),
        .rate = stored && typed.rate == opened.rate ? stored->rate : *parseUserNumber(typed.rate),
        .type = typed.type,
        .isDefault = typed.isDefault,
        .description = blankAsNone(typed.description)};
    return result;
}

} // namespace tax_form
