#include "core/utils/number_parser.h"

#include <cmath>

namespace {

// The text with the digits of an Arabic keyboard (Arabic-Indic U+0660..U+0669
// and Extended Arabic-Indic U+06F0..U+06F9) and the Arabic decimal separator
// (U+066B) written as the C locale's. Everything else stays as typed, so the
// Arabic thousands separator (U+066C) is refused as any grouping is.
QString withLatinDigits(const QString& text) {
    QString latin = text;
    for (QChar& c : latin) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
        else if (u == 0x066B)
            c = QLatin1Char('.');
    }
    return latin;
}

} // namespace

std::optional<double> parseUserNumber(const QString& text) {
    bool ok = false;
    const double value = withLatinDigits(text.trimmed()).toDouble(&ok);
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
