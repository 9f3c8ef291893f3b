/*
 * Paints the parts of a list row with a painter that the caller passes in. Horizontal places are
 * worked out left to right and mirrored by placed(), and colours come from the theme in force or
 * from the caller. paintCard(), paintRowHighlight() and paintDisc() restore the painter
 * afterwards, while drawElidedText() and paintPill() leave their font and colours set on it.
 * pillWidth() is the measure paintPill() uses too, so room can be reserved before painting.
 */
#include "shared/widgets/tile_painting.h"

#include "shared/theme/alpha.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

namespace tile {

QRect placed(Qt::LayoutDirection direction, const QRect& area, const QRect& logical) {
    return QStyle::visualRect(direction, area, logical);
}

Qt::Alignment startAlignment(Qt::LayoutDirection direction) {
    return QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter);
}

Qt::Alignment endAlignment(Qt::LayoutDirection direction) {
    return QStyle::visualAlignment(direction, Qt::AlignRight | Qt::AlignVCenter);
}

void drawElidedText(QPainter* painter, const QRect& rect, Qt::Alignment alignment,
                    const QString& text, const QFont& font, const QColor& color) {
    painter->setFont(font);
    painter->setPen(color);
    // Measured whole, a text as wide as its rect keeps every character.
    const QFontMetrics metrics(font);
    QString shown = metrics.horizontalAdvance(text) <= rect.width()
                        ? text
                        : metrics.elidedText(text, Qt::ElideRight, rect.width());
    // A line break left in the text would start a second line even with NoWrap.
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Placed by the row's direction; in a right-to-left row a text that
    // reads left to right (a Latin name, a number, an amount) is laid out in
    // its own direction: a name keeps its full stop at its end, a number its
    // "#" and a minus before it.
    const Qt::LayoutDirection row = painter->layoutDirection();
    QTextOption option(QStyle::visualAlignment(row, alignment));
    option.setTextDirection(row == Qt::RightToLeft && !text.isRightToLeft() ? Qt::LeftToRight
                                                                            : row);
    option.setWrapMode(QTextOption::NoWrap);
    painter->drawText(QRectF(rect), shown, option);
}

QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines) {
    // With no width or no text nothing is laid out: the text comes back unwrapped as one entry, so
    // the list is never empty here.
    if (width <= 0 || text.isEmpty())
        return {text};
    QString laidOut = text;
    // One character replaces one character, so the positions the layout reports also hold in
    // `text`, from which the lines are cut below.
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int end = line.textStart() + line.textLength();
        // On the last line allowed, with text still to follow, everything from this line's start
        // is elided as one line, which puts the ellipsis at its end. With maxLines 2 this happens
        // when one line is stored; a maxLines of 0 never matches and sets no limit.
        if (lines.size() + 1 == maxLines && end < laidOut.size()) {
            QString rest = text.mid(line.textStart());
            rest.replace(u'\n', u' ');
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // A wrapped line includes the space or line break it ends on; trimming drops it.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void drawIcon(QPainter* painter, const QRect& rect, const QString& name, const QColor& color) {
    painter->drawPixmap(rect, appIconPixmap(name, color, rect.width(), false,
                                            painter->device()->devicePixelRatioF()));
}

Card rowCard(bool hovered) {
    const ShellColors& colors = ShellColors::current();
    return {.ground = hovered ? colors.inputFill : colors.card, .edge = colors.border};
}

void paintCard(QPainter* painter, const QRect& rect, const Card& card) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(card.edge, card.edgeWidth));
    painter->setBrush(card.ground);
    // The pen straddles the path, so the path moves in by half its width: an edge 1.0 wide runs
    // 0.5 inside and stays within `rect`.
    const double inset = card.edgeWidth / 2;
    painter->drawRoundedRect(QRectF(rect).adjusted(inset, inset, -inset, -inset), card.radius,
                             card.radius);
    painter->restore();
}

void paintRowHighlight(QPainter* painter, const QRect& rect) {
    const QColor ground = look::translucent(ShellColors::current().primary, look::Alpha::highlight);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ground);
    painter->drawRoundedRect(rect, 8, 8);
    painter->restore();
}

void paintDisc(QPainter* painter, const QRect& rect, const QColor& color, look::Alpha alpha) {
    const QColor fill = look::translucent(color, alpha);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawEllipse(rect);
    painter->restore();
}

Pill tintedPill(const QColor& color) {
    return Pill{.ground = look::translucent(color, look::Alpha::tint), .text = color};
}

int pillWidth(const QFont& font, const QString& text, const Pill& pill, int iconSize) {
    // A text 40 wide with padding 8 and an icon of 12 needs 40 + 16 + 12 + 4 = 72; the 4 is the
    // gap after the icon.
    return QFontMetrics(font).horizontalAdvance(text) + 2 * pill.paddingX +
           (iconSize > 0 ? iconSize + 4 : 0);
}

int paintPill(QPainter* painter, const QRect& area, Qt::LayoutDirection direction,
              const QString& text, const Pill& pill, const QFont& font, const QString& icon) {
    // The icon follows the font's height. pillWidth() gives the painted width only when it is
    // passed this same icon size.
    const int iconSize = icon.isEmpty() ? 0 : QFontMetrics(font).height() - 2;
    const int width = std::min(area.width(), pillWidth(font, text, pill, iconSize));
    const QRect box = placed(direction, area, QRect(area.left(), area.top(), width, area.height()));
    painter->setPen(Qt::NoPen);
    painter->setBrush(pill.ground);
    painter->drawRoundedRect(box, pill.radius, pill.radius);
    QRect inner = box.adjusted(pill.paddingX, 0, -pill.paddingX, 0);
    if (iconSize > 0) {
        QRect iconBox =
            placed(direction, area, QRect(area.left() + pill.paddingX, 0, iconSize, iconSize));
        // Mirroring moves a rectangle sideways only, so the icon's height in the pill is set after
        // it is placed.
        iconBox.moveTop(box.top() + (box.height() - iconSize) / 2);
        drawIcon(painter, iconBox, icon, pill.text);
        // The text gets what the icon, its gap and both paddings leave: in a pill 72 wide with an
        // icon of 12, 72 - 16 - 12 - 4 = 40.
        inner = placed(direction, box,
                       QRect(box.left() + pill.paddingX + iconSize + 4, box.top(),
                             box.width() - 2 * pill.paddingX - iconSize - 4, box.height()));
    }
    painter->setPen(pill.text);
    painter->setFont(font);
    painter->drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, text);
    return width;
}

} // namespace tile
