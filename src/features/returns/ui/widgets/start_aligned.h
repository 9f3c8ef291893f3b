#pragma once

class QLabel;

// Places a label's text at the start of the reading direction in force,
// whatever the text's own direction: an English product name in an Arabic
// card stands on the right, beside the words it belongs to.
void alignToReadingStart(QLabel* label);
