#pragma once

#include <optional>

class LTextField;

// The number a field holds through the shared parser, or `fallback` when it
// holds none. An empty field is not marked; any other text the parser
// refuses is marked under the field with the shared refusal, and a readable
// one clears the mark.
double fieldNumber(LTextField* field, double fallback);

// The quantity a field holds: a number above zero, or none. A text the
// parser refuses and a quantity of zero or less are marked under the field;
// an empty field is marked as required only when `markEmpty`, and a readable
// quantity clears the mark.
std::optional<double> fieldQuantity(LTextField* field, bool markEmpty);
