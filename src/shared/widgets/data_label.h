#pragma once

#include "shared/theme/look.h"

#include <QString>
#include <Qt>

class QLabel;
class QWidget;

// A label showing data (a name, a number, a note) as plain text, in `role`
// and `tone`.
QLabel* dataLabel(const QString& text, QWidget* parent, TextRole role,
                  look::Tone tone = look::Tone::normal);

// A label showing data as plain text in the application's own font, its look
// left to what it becomes (a pill, an avatar, a role set later): a text role
// would outweigh a component's own size. Named `name` when one is given.
QLabel* plainDataLabel(const QString& text, QWidget* parent, const QString& name = {});

// Places a label's text at the start or end (`logical`: AlignLeading or
// AlignTrailing, with any vertical flags) of the screen's reading direction.
// A plain-text label otherwise aligns by its text's own direction, so a
// Latin name would sit at the left of a right-to-left row.
void alignData(QLabel* label, Qt::Alignment logical);

// alignData at the start of the reading direction, keeping the label's own
// vertical alignment: an English product name in an Arabic card stands on
// the right, beside the words it belongs to.
void alignToReadingStart(QLabel* label);
