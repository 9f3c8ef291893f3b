#pragma once

#include <Qt>

class QPainter;
class QRect;
class QString;

// Draws a data text (a name, a phone, a voucher number) as plain text in its
// own direction: a Latin name in a right-to-left row keeps its full stop at
// its end, an Arabic one in a left-to-right row its own order. `alignment`
// (leading or trailing) is placed by the row's direction, so the layout of
// the row stays mirrored as a whole.
void drawDataText(QPainter& painter, const QRect& rect, Qt::LayoutDirection rowDirection,
                  Qt::Alignment alignment, const QString& text);
