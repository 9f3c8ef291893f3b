#pragma once

#include "core/data/figure_bounds.h"

class LTextField;

// The number a field holds through the shared parser, or `fallback` when it
// holds none. An empty field is not marked; any other text the parser
// refuses is marked under the field with the shared refusal, and a readable
// one clears the mark.
double fieldNumber(LTextField* field, double fallback);

// fieldNumber, a readable number also refused under the field (naming it
// `name`, as figure_bounds::refusalOf words it) when it is beyond `bound` or
// of the wrong sign; an empty field gives `fallback` unchecked.
double boundedFieldNumber(LTextField* field, double fallback, double bound,
                          figure_bounds::Sign sign, const QString& name);
