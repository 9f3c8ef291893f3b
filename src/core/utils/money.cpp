#include "core/utils/money.h"

#include <algorithm>
#include <cmath>

namespace money {

namespace {

constexpr double unitsPerWhole() {
    double factor = 1.0;
    for (int i = 0; i < decimals; ++i)
        factor *= 10.0;
    return factor;
}

} // namespace

qint64 toUnits(double amount) {
    // The shortest decimal text of a double is what the user typed; scaling
    // 1.005 by 100 gives 100.49999…, so the product is rounded after a small
    // correction toward the typed value.
    const double scaled = amount * unitsPerWhole();
    const double corrected =
        scaled + std::copysign(1e-9 * std::max(1.0, std::fabs(scaled)), scaled);
    return qint64(std::llround(corrected));
}

double fromUnits(qint64 units) {
    return double(units) / unitsPerWhole();
}

double rounded(double amount) {
    return fromUnits(toUnits(amount));
}

} // namespace money
