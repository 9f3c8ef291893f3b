/*
 * Reads a number from a text field and leaves the verdict on the field itself, so callers check
 * the field's error, not just the number returned.
 */
#include "shared/widgets/number_field.h"

#include "core/l10n/common_texts.h"
#include "core/utils/number_parser.h"
#include "shared/widgets/l_text_field.h"

double fieldNumber(LTextField* field, double fallback) {
    const QString text = field->text();
    const std::optional<double> number = parseUserNumber(text);
    if (!number && !text.trimmed().isEmpty())
        field->setError(CommonTexts::current().enterValidNumber);
    else
        field->setError(std::nullopt);
    return number.value_or(fallback);
}

double boundedFieldNumber(LTextField* field, double fallback, double bound,
                          figure_bounds::Sign sign, const QString& name) {
    const double number = fieldNumber(field, fallback);
    // fieldNumber has just reset the error, so one found here means unreadable text, whose message
    // is kept.
    if (field->error() || field->text().trimmed().isEmpty())
        return number;
    const QString refusal = figure_bounds::refusalOf(number, bound, sign, name);
    if (!refusal.isEmpty())
        field->setError(refusal);
    // A refused number is returned as typed, not clamped or replaced by the fallback.
    return number;
}
