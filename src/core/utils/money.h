#pragma once

#include <QtGlobal>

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

} // namespace money
