#pragma once

class QLabel;

// Gives a label the look of a screen's title (large, bold) and shows its text
// as plain text: a title may name a record.
void styleScreenTitle(QLabel* title);
