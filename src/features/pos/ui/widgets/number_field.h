#pragma once

#include "shared/widgets/number_field.h"

#include <optional>

class LTextField;

// The quantity a field holds: a number above zero, or none. A text the
// parser refuses and a quantity of zero or less are marked under the field;
// an empty field is marked as required only when `markEmpty`, and a readable
// quantity clears the mark.
std::optional<double> fieldQuantity(LTextField* field, bool markEmpty);
