#pragma once

#include "core/data/refusals.h"

#include <QString>

#include <utility>

// The one check a writer makes of each figure it stores or sends: finite,
// within the project's bound (money::largestAmount for amounts, prices and
// rates, stockUnits::largestQuantity for quantities) and of the sign the
// field takes. A refusal is thrown before anything is written; its message is
// short, names the field and is in the language in force.
namespace figure_bounds {

enum class Sign {
    any,         // either sign, as an adjustment
    notNegative, // 0 or more, as a price or a salvage value
    aboveZero,   // more than 0, as a rate or a quantity to correct
};

// The figure refused: the field's name as shown and the message, which names it.
class FigureRefused : public RefusedError {
public:
    FigureRefused(QString field, const QString& message)
        : RefusedError(message)
        , field(std::move(field)) {}
    const QString field;
};

// The refusal's message for `value`, or an empty text when it is within
// `bound` and of the sign `sign`.
QString refusalOf(double value, double bound, Sign sign, const QString& field);

// Throws FigureRefused unless the amount is finite, within
// money::largestAmount and of the sign asked; returns it.
double amount(double value, const QString& field, Sign sign = Sign::notNegative);
// The same for a quantity, within stockUnits::largestQuantity.
double quantity(double value, const QString& field, Sign sign = Sign::aboveZero);

} // namespace figure_bounds
