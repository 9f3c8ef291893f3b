/*
 * Fills the partner sheet and turns its texts into the PartnerInput that PartnerRepository takes.
 * check marks each failing field and builds the record only when none failed. The shown figures
 * are rounded, so typed is compared with opened, and unchanged text stands for the stored figure.
 */
#include "features/finance/providers/partner_form.h"

#include "core/utils/form_text.h"
#include "core/utils/money.h"
#include "core/utils/number_parser.h"

namespace partner_form {

using form_checks::Least;

Fields shown(const std::optional<Partner>& partner, const QDateTime& now) {
    if (!partner)
        return {.joinDate = now};
    return {.name = partner->name,
            .nameAr = partner->nameAr.value_or(QString()),
            .capital = form_checks::typedWhole(partner->capital),
            .share = QString::number(partner->percentage, 'f', 1),
            .joinDate = partner->joinDate,
            .phone = partner->phone.value_or(QString()),
            .email = partner->email.value_or(QString()),
            .notes = partner->notes.value_or(QString())};
}

Check check(const std::optional<Partner>& stored, const Fields& opened, const Fields& typed) {
    Check result;
    result.name = form_checks::required(typed.name);
    // Kept figures skip the range check, since rounding could fail them: a stored share of 0.04
    // shows as 0.0, which is not above 0.
    const bool capitalKept = stored && typed.capital == opened.capital;
    const bool shareKept = stored && typed.share == opened.share;
    if (!capitalKept)
        result.capital =
            form_checks::figure(typed.capital, 0, Least::excluded, money::largestAmount);
    if (!shareKept)
        result.share = form_checks::figure(typed.share, 0, Least::excluded, 100);
    if (result.name || result.capital || result.share)
        return result;
    // Saving 33.333 percent shown as 33.3 without a change writes 33.333 back. With no date
    // picked, an edit passes none for joinDate, which PartnerRepository::update reads as keep.
    result.record = PartnerInput{
        .name = typed.name.trimmed(),
        .nameAr = blankAsNone(typed.nameAr),
        .capital = capitalKept ? stored->capital : *parseUserNumber(typed.capital),
        .percentage = shareKept ? stored->percentage : *parseUserNumber(typed.share),
        .joinDate = stored && !typed.datePicked ? std::nullopt : std::optional(typed.joinDate),
        .phone = blankAsNone(typed.phone),
        .email = blankAsNone(typed.email),
        .notes = blankAsNone(typed.notes)};
    return result;
}

} // namespace partner_form
