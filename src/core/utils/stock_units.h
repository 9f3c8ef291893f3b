#pragma once

#include <QString>

// Quantities of stock are compared in whole thousandths of the base unit (a
// gram of a kilogram), so that three 100 g lines take exactly the last 0.3 kg
// and leave 0: 0.1 × 3 is 0.30000000000000004 as a double. The same rule runs
// in C++ and in the SQL that guards a decrement: times 1000, rounded half away
// from zero.
namespace stockUnits {

// Digits of a base unit that count.
inline constexpr int decimals = 3;

// The quantity in whole thousandths, as a whole number held in a double (so
// no quantity wraps).
double thousandths(double quantity);
// The quantity rounded to whole thousandths.
double rounded(double quantity);
// Whether `available` holds `required`, both in whole thousandths.
bool covers(double available, double required);
// The largest quantity, in thousandths of a unit of `factor` base units, that
// `available` covers; 0 when none.
double mostOf(double available, double factor);

// SQL for a column in whole thousandths, counted as thousandths() counts.
QString sqlThousandths(const QString& column);
// SQL for a quantity given in whole thousandths.
QString sqlFromThousandths(const QString& expression);

} // namespace stockUnits
