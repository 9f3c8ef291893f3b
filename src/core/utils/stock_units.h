#pragma once

#include <QString>

#include <stdexcept>

// Quantities of stock are compared in whole thousandths of the base unit (a
// gram of a kilogram), so that three 100 g lines take exactly the last 0.3 kg
// and leave 0: 0.1 × 3 is 0.30000000000000004 as a double. The same rule runs
// in C++ and in the SQL that guards a decrement: times 1000, rounded half away
// from zero.
namespace stockUnits {

// Digits of a base unit that count.
inline constexpr int decimals = 3;

// The largest stock, of either sign, a quantity or a product's stock may
// hold: a billion base units, far above any shop's stock, and small enough
// that its thousandths, and its value at any price the money helper keeps,
// stay exact. A quantity beyond it, or not a number, is refused.
inline constexpr double largestQuantity = 1e9;

// A quantity, or the stock it would leave, beyond largestQuantity or not a
// number at all. Its text says which quantity and what the bound is.
class QuantityOutOfRange : public std::range_error {
public:
    explicit QuantityOutOfRange(double quantity);
    const double quantity;
};

// Throws QuantityOutOfRange unless the quantity is finite and within
// largestQuantity.
void requireInRange(double quantity);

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

// A quantity as the screens write it: its shortest decimal form, never in
// exponent form, with at least one decimal ("100000.0", "2.5", "0.0001").
QString text(double quantity);

// SQL for a column in whole thousandths, counted as thousandths() counts.
QString sqlThousandths(const QString& column);
// SQL for a quantity given in whole thousandths.
QString sqlFromThousandths(const QString& expression);

} // namespace stockUnits
