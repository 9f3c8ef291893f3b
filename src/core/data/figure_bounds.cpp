/*
 * Tests a figure's range first and its sign second, and words the first broken rule in the current
 * language. The amount and quantity checks differ in their bound and default sign; both go through
 * checked, which throws the refusal or returns the value unchanged.
 */
#include "core/data/figure_bounds.h"

#include "core/l10n/common_texts.h"
#include "core/utils/money.h"
#include "core/utils/stock_units.h"

#include <cmath>

namespace figure_bounds {

namespace {

double checked(double value, double bound, Sign sign, const QString& field) {
    const QString refusal = refusalOf(value, bound, sign, field);
    if (!refusal.isEmpty())
        throw FigureRefused(field, refusal);
    return value;
}

} // namespace

// With a bound of 100, -101 is out of range whatever the sign asked, while -5 passes under
// Sign::any.
QString refusalOf(double value, double bound, Sign sign, const QString& field) {
    const CommonTexts& texts = CommonTexts::current();
    // NaN fails every comparison, so it is refused as out of range.
    if (!(std::abs(value) <= bound))
        return texts.figureOutOfRange.arg(field);
    if (sign == Sign::notNegative && value < 0)
        return texts.figureNegative.arg(field);
    if (sign == Sign::aboveZero && !(value > 0))
        return texts.figureNotAboveZero.arg(field);
    return {};
}

double amount(double value, const QString& field, Sign sign) {
    return checked(value, money::largestAmount, sign, field);
}

double quantity(double value, const QString& field, Sign sign) {
    return checked(value, stockUnits::largestQuantity, sign, field);
}

} // namespace figure_bounds
