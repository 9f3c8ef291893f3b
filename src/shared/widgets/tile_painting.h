#pragma once

#include "shared/theme/alpha.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

class QFont;
class QPainter;

// What the delegates of the lists share when they paint a row: parts laid
// out left to right and then placed by the view's direction, single-line
// texts cut with an ellipsis, wrapped texts kept to a number of lines, icons
// and rounded pills of text.
namespace tile {

// `logical`, laid out left to right inside `area`, where it stands in `direction`.
QRect placed(Qt::LayoutDirection direction, const QRect& area, const QRect& logical);
// Text alignments at the start and at the end edge of `direction`.
Qt::Alignment startAlignment(Qt::LayoutDirection direction);
Qt::Alignment endAlignment(Qt::LayoutDirection direction);

// One line of `text` in `rect`, cut with an ellipsis where it does not fit.
void drawElidedText(QPainter* painter, const QRect& rect, Qt::Alignment alignment,
                    const QString& text, const QFont& font, const QColor& color);
// `text` wrapped to `width`, at most `maxLines` lines, the last ending in an
// ellipsis when more would follow.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines);

// The card a row is drawn on: its ground, its outline and its corners.
struct Card {
    QColor ground;
    QColor edge;
    double edgeWidth = 1.0;
    int radius = 12;
};
// A row's card in the theme in force: the card colour, the input fill while
// the pointer is over it, outlined in the border colour.
Card rowCard(bool hovered = false);
void paintCard(QPainter* painter, const QRect& rect, const Card& card);

// The ground of a row in a picker list while the pointer is over it or it
// is selected: a faint tint of the primary colour, rounded.
void paintRowHighlight(QPainter* painter, const QRect& rect);
// A round avatar's disc: `color` at the strength of `alpha`, filling `rect`.
void paintDisc(QPainter* painter, const QRect& rect, const QColor& color, look::Alpha alpha);

// An icon of the application's set, `rect` square, in `color`.
void drawIcon(QPainter* painter, const QRect& rect, const QString& name, const QColor& color);

// A pill: `text` in its colour on a ground, rounded by `radius`.
struct Pill {
    QColor ground;
    QColor text;
    int radius = 8;
    int paddingX = 8;
};
// A pill of `color` on a light tint of the same colour.
Pill tintedPill(const QColor& color);
int pillWidth(const QFont& font, const QString& text, const Pill& pill, int iconSize = 0);
// Paints the pill at the start of `area` in `direction`, with `icon` (when
// given) before the text; returns its width.
int paintPill(QPainter* painter, const QRect& area, Qt::LayoutDirection direction,
              const QString& text, const Pill& pill, const QFont& font, const QString& icon = {});

} // namespace tile
