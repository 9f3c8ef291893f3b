#include "core/utils/number_parser.h"

#include <cmath>

std::optional<double> parseUserNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
