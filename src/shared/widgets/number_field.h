#pragma once

class LTextField;

// The number a field holds through the shared parser, or `fallback` when it
// holds none. An empty field is not marked; any other text the parser
// refuses is marked under the field with the shared refusal, and a readable
// one clears the mark.
double fieldNumber(LTextField* field, double fallback);
