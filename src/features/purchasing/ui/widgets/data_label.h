#pragma once

#include <Qt>

class QLabel;

// Places a label's text at the start or end (`logical`: AlignLeading or
// AlignTrailing, with any vertical flags) of the screen's reading direction.
// A plain-text label otherwise aligns by its text's own direction, so a
// Latin name would sit at the left of a right-to-left row.
void alignData(QLabel* label, Qt::Alignment logical);
