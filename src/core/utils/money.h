#pragma once

#include <QtGlobal>

class Session;

// Amounts of money as whole smallest units (hundredths with two decimals), so
// that sums of many amounts are exact and a settled account is exactly 0.
namespace money {

// Digits after the decimal point of a stored amount.
inline constexpr int decimals = 2;

// The amount in smallest units, rounded half away from zero.
qint64 toUnits(double amount);
// Smallest units back to an amount.
double fromUnits(qint64 units);
// The amount rounded to `decimals` digits (half away from zero).
double rounded(double amount);

// The amount rounded half away from zero to `places` digits (0 to 9).
double roundedTo(double amount, int places);
// The digits of the base currency (the currencies row marked base), inside
// the caller's session; `decimals` without a base currency.
int baseDecimalPlaces(Session& session);
// The amount rounded to the base currency's digits.
double roundedToBase(Session& session, double amount);

} // namespace money
