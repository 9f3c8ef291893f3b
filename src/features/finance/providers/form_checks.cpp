/*
 * Checks typed texts for the finance sheets: blank text gives required, text that does not parse
 * or lies out of range gives invalid, and no value means the field passes.
 */
#include "features/finance/providers/form_checks.h"

#include "core/utils/formatters.h"
#include "core/utils/number_parser.h"

namespace form_checks {

std::optional<FieldError> required(const QString& text) {
    if (text.trimmed().isEmpty())
        return FieldError::required;
    return std::nullopt;
}

std::optional<FieldError> figure(const QString& text, double least, Least bound, double most) {
    if (text.trimmed().isEmpty())
        return FieldError::required;
    const std::optional<double> value = parseUserNumber(text);
    // With least 0 and most 100, 0 passes only when the bound is included, while 100 passes either
    // way.
    if (!value || *value < least || (bound == Least::excluded && *value == least) || *value > most)
        return FieldError::invalid;
    return std::nullopt;
}

std::optional<FieldError> wholeNumber(const QString& text, qint64 least, qint64 most) {
    if (text.trimmed().isEmpty())
        return FieldError::required;
    const std::optional<qint64> value = parseUserWholeNumber(text);
    if (!value || *value < least || *value > most)
        return FieldError::invalid;
    return std::nullopt;
}

// Removing the commas leaves bare digits to type over: 1,235 becomes 1235.
QString typedWhole(double amount) {
    return Formatters::amount(amount, 0).remove(QLatin1Char(','));
}

} // namespace form_checks
