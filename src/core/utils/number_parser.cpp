#include "core/utils/number_parser.h"

#include <cmath>

std::optional<double> parseUserNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> parseUserWholeNumber(const QString& text) {
    const auto value = parseUserNumber(text);
    // 2^63 itself is out of range; every double below it in magnitude fits.
    constexpr double limit = 9223372036854775808.0;
    if (!value || std::trunc(*value) != *value || *value >= limit || *value < -limit)
        return std::nullopt;
    return qint64(*value);
}

double parseUserNumberOrZero(const QString& text) {
    return parseUserNumber(text).value_or(0.0);
}
