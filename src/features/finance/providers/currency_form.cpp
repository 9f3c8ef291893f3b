/*
 * Turns a stored currency into sheet texts and checked texts into a Record. check collects the
 * errors of all fields before it returns, so several can be reported at once, and parses the
 * figures to save only after all have passed. A rate goes into the record only when it is new or
 * changed.
 */
#include "features/finance/providers/currency_form.h"

#include "core/utils/form_text.h"
#include "core/utils/money.h"
#include "core/utils/number_parser.h"

namespace currency_form {

using form_checks::Least;

namespace {

std::optional<FieldError> codeError(const QString& text) {
    if (const auto blank = form_checks::required(text))
        return blank;
    // Spaces at the ends do not count, which matches the trimmed code that check stores.
    const qsizetype length = text.trimmed().size();
    if (length < 2 || length > 4)
        return FieldError::invalid;
    return std::nullopt;
}

} // namespace

Fields shown(const std::optional<CurrencyItem>& currency) {
    if (!currency)
        return {.places = QStringLiteral("2")};
    return {.code = currency->code,
            .name = currency->name,
            .nameAr = currency->nameAr.value_or(QString()),
            .symbol = currency->symbol,
            .rate = QString::number(currency->exchangeRate, 'f', 2),
            .places = QString::number(currency->decimalPlaces)};
}

Check check(const std::optional<CurrencyItem>& stored, const Fields& opened, const Fields& typed) {
    Check result;
    if (!stored)
        result.code = codeError(typed.code);
    result.name = form_checks::required(typed.name);
    result.symbol = form_checks::required(typed.symbol);
    // The base currency's rate is neither checked nor recorded.
    const bool rated = !stored || !stored->isBase;
    if (rated)
        result.rate = form_checks::figure(typed.rate, 0, Least::excluded, money::largestAmount);
    result.places = form_checks::wholeNumber(typed.places, 0, 4);
    if (result.code || result.name || result.symbol || result.rate || result.places)
        return result;

    std::optional<double> rate;
    // Two tests find an unchanged rate. For a stored 3.6725 shown as 3.67, leaving 3.67 fails the
    // text test and typing 3.6725 fails the value test, so both give none; 3.70 passes both and is
    // recorded.
    if (rated && (!stored || typed.rate != opened.rate)) {
        const double value = *parseUserNumber(typed.rate);
        if (!stored || value != stored->exchangeRate)
            rate = value;
    }
    result.record = Record{.code = stored ? stored->code : typed.code.trimmed(),
                           .name = typed.name.trimmed(),
                           .nameAr = blankAsNone(typed.nameAr),
                           .symbol = typed.symbol.trimmed(),
                           .rate = rate,
                           .places = int(*parseUserWholeNumber(typed.places))};
    return result;
}

} // namespace currency_form
