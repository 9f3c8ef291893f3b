#pragma once

#include <QtGlobal>

#include <stdexcept>

class Session;

// Amounts of money as whole smallest units (hundredths with two decimals), so
// that sums of many amounts are exact and a settled account is exactly 0.
namespace money {

// Digits after the decimal point of a stored amount.
inline constexpr int decimals = 2;

// The largest amount, of either sign, the helper keeps: a trillion, far above
// any sale, voucher or balance of a shop, and small enough that every amount
// up to it keeps its hundredths (and a three-digit currency's thousandths)
// exactly in a double and in 64-bit units. Anything larger is refused.
inline constexpr double largestAmount = 1e12;

// An amount beyond largestAmount, or not a number at all. Its text says which
// amount and what the bound is.
class AmountOutOfRange : public std::range_error {
public:
    explicit AmountOutOfRange(double amount);
    const double amount;
};

// Throws AmountOutOfRange unless the amount is finite and within largestAmount.
void requireInRange(double amount);

// `value` × 10^places rounded half away from zero, after a small correction
// toward the typed decimal (1.005 gives 101 hundredths). The whole number is
// kept in a double, so no value wraps.
double scaledWhole(double value, int places);

// The amount in smallest units, rounded half away from zero. Throws
// AmountOutOfRange beyond largestAmount.
qint64 toUnits(double amount);
// Smallest units back to an amount.
double fromUnits(qint64 units);
// The same at `places` digits (0 to 9): whole units of a currency of that
// many digits, and back.
qint64 toUnits(double amount, int places);
double fromUnits(qint64 units, int places);
// Whether the amount is one the helper keeps: finite and within largestAmount.
bool inRange(double amount);
// The amount rounded to `decimals` digits (half away from zero). Throws
// AmountOutOfRange beyond largestAmount.
double rounded(double amount);

// The amount rounded half away from zero to `places` digits (0 to 9). Throws
// AmountOutOfRange beyond largestAmount.
double roundedTo(double amount, int places);
// Whether two sums agree to half a unit of the last of `places` digits (0 to
// 9), both ends included: 100 and 99.995 at two digits do, 1.235 and 1.234 at
// three do not. The amounts' own rounding (a few units in the last place of
// the larger) is allowed on top. A sum that is not a number never agrees.
bool agreeWithinHalfUnit(double a, double b, int places);

// The digits of the base currency (the currencies row marked base), inside
// the caller's session; `decimals` without a base currency.
int baseDecimalPlaces(Session& session);
// The amount rounded to the base currency's digits.
double roundedToBase(Session& session, double amount);

} // namespace money
