#include "core/utils/money.h"

#include "core/db/app_database.h"

#include <algorithm>
#include <cmath>

namespace money {

namespace {

double scaleOf(int places) {
    double factor = 1.0;
    for (int i = 0; i < places; ++i)
        factor *= 10.0;
    return factor;
}

// The amount in units of 10^-places, rounded half away from zero. The
// shortest decimal text of a double is what the user typed; scaling 1.005 by
// 100 gives 100.49999…, so the product is rounded after a small correction
// toward the typed value.
qint64 scaledUnits(double amount, int places) {
    const double scaled = amount * scaleOf(places);
    const double corrected =
        scaled + std::copysign(1e-9 * std::max(1.0, std::fabs(scaled)), scaled);
    return qint64(std::llround(corrected));
}

} // namespace

qint64 toUnits(double amount) {
    return scaledUnits(amount, decimals);
}

double fromUnits(qint64 units) {
    return double(units) / scaleOf(decimals);
}

double rounded(double amount) {
    return fromUnits(toUnits(amount));
}

double roundedTo(double amount, int places) {
    places = std::clamp(places, 0, 9);
    return double(scaledUnits(amount, places)) / scaleOf(places);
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

} // namespace money
