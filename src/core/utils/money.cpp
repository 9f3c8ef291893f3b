#include "core/utils/money.h"

#include "core/utils/line_tax.h"

#include "core/db/app_database.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace money {

namespace {

double scaleOf(int places) {
    double factor = 1.0;
    for (int i = 0; i < places; ++i)
        factor *= 10.0;
    return factor;
}

std::string amountOutOfRangeText(double amount) {
    if (!std::isfinite(amount))
        return "Amount is not a number: " + QString::number(amount).toStdString();
    return QStringLiteral("Amount out of range: %1 is beyond the largest amount kept, %2")
        .arg(QString::number(amount, 'f', decimals), QString::number(largestAmount, 'f', decimals))
        .toStdString();
}

} // namespace

AmountOutOfRange::AmountOutOfRange(double value)
    : std::range_error(amountOutOfRangeText(value))
    , amount(value) {}

bool inRange(double amount) {
    return std::fabs(amount) <= largestAmount;
}

void requireInRange(double amount) {
    if (!inRange(amount))
        throw AmountOutOfRange(amount);
}

// The shortest decimal text of a double is what the user typed; scaling 1.005
// by 100 gives 100.49999…, so the product is rounded after a small correction
// toward the typed value. The typed decimal and the scaling are each off by
// at most half a unit in the last place, so a few units in the last place
// cover them without moving any other value (a correction relative to the
// amount, such as 1e-9 of it, would lift 1000000.004 to 1000000.01 and a
// trillion by a thousand).
double scaledWhole(double value, int places) {
    const double scaled = value * scaleOf(places);
    const double correction =
        4 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(scaled));
    return std::round(scaled + std::copysign(correction, scaled));
}

qint64 toUnits(double amount) {
    requireInRange(amount);
    return qint64(scaledWhole(amount, decimals));
}

double fromUnits(qint64 units) {
    return double(units) / scaleOf(decimals);
}

qint64 toUnits(double amount, int places) {
    requireInRange(amount);
    return qint64(scaledWhole(amount, std::clamp(places, 0, 9)));
}

double fromUnits(qint64 units, int places) {
    return double(units) / scaleOf(std::clamp(places, 0, 9));
}

double rounded(double amount) {
    return roundedTo(amount, decimals);
}

double roundedTo(double amount, int places) {
    requireInRange(amount);
    places = std::clamp(places, 0, 9);
    return scaledWhole(amount, places) / scaleOf(places);
}

bool agreeWithinHalfUnit(double a, double b, int places) {
    const double scale = scaleOf(std::clamp(places, 0, 9));
    const double scaledA = a * scale;
    const double scaledB = b * scale;
    const double slack = 8 * std::numeric_limits<double>::epsilon() *
                         std::max({1.0, std::fabs(scaledA), std::fabs(scaledB)});
    return std::fabs(scaledA - scaledB) <= 0.5 + slack;
}

int baseDecimalPlaces(Session& session) {
    // One column of one row: read often, next to small reads.
    const SqlValue places = session.scalar(QStringLiteral(
        "SELECT decimal_places FROM currencies WHERE is_base = 1 ORDER BY rowid ASC LIMIT 1"));
    return isNull(places) ? decimals : int(sqlToInteger(places));
}

double roundedToBase(Session& session, double amount) {
    return roundedTo(amount, baseDecimalPlaces(session));
}

double lineTax(double quantity, double price, double ratePercent) {
    try {
        return rounded(quantity * price * ratePercent / 100.0);
    } catch (const AmountOutOfRange&) {
        return 0.0;
    }
}

} // namespace money
