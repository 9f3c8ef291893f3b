/*
 * Draws a cart line as a card and tells which part of it a point falls on. layoutOf works out the
 * rectangles from the line's data, and sizeHint, paint and partAt all go through it, so row
 * height, drawing and tap areas agree. Those rectangles are in left-to-right coordinates; paint
 * and partAt mirror them with tile::placed just before use. The view has to pass its width to
 * setRowWidth first, because the name wraps by width and so decides the row's height.
 */
#include "features/pos/ui/widgets/cart_line_delegate.h"

#include "core/l10n/reading_name.h"
#include "core/utils/formatters.h"
#include "features/pos/ui/pos_texts.h"
#include "features/pos/ui/widgets/cart_line_model.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/tile_painting.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextOption>

namespace {

// Pixels. The outer pair is the margin between the row and its card, inner the padding between the
// card's edge and its content.
constexpr int outerX = 12;
constexpr int outerY = 4;
constexpr int inner = 10;
constexpr int thumb = 48;
constexpr int stepperButton = 30;
constexpr int stepperHeight = 30;
constexpr int stepperMiddle = 40;
constexpr int removeIcon = 18;

// Figures ("12.50 x 3") read left to right in either direction; `alignment`
// is placed by `direction`.
void drawFigures(QPainter* painter, const QRect& rect, Qt::LayoutDirection direction,
                 const QString& text, const QFont& font, const QColor& color) {
    painter->setFont(font);
    painter->setPen(color);
    // visualAlignment turns AlignLeft into AlignRight for a right-to-left layout, so the text
    // moves to the other side while the direction set next keeps the order of its figures.
    QTextOption option(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter));
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    painter->drawText(QRectF(rect),
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()), option);
}

// A line without a unit name is sold in the base unit and shows that label.
QString unitLabel(const CartItem& line) {
    return line.unitName.value_or(PosTexts::current().baseUnit);
}

} // namespace

// Every part in logical (left-to-right) coordinates; placed by direction when used.
struct CartLineDelegate::Layout {
    QRect card;
    QRect thumb;
    QStringList nameLines;
    QRect name;
    QRect remove;
    // Holds the price text and the pencil behind it, so a tap on either one counts.
    QRect priceLine;
    QString priceText;
    // Stays a null rectangle for a line without a discount; paint and partAt test isValid() before
    // using it.
    QRect discount;
    QString discountText;
    QRect stepper;
    QRect minus;
    QRect quantity;
    QRect plus;
    // Null unless the product has more than one unit, and tested the same way as the discount.
    QRect unitChip;
    QRect total;
    // The whole row, with the outer margin above and below the card.
    int height = 0;
};

void CartLineDelegate::setRowWidth(int width) {
    // An unchanged width must not ask for another layout, as this may be called on each resize of
    // the view.
    if (width == m_rowWidth)
        return;
    m_rowWidth = width;
    // The index is left invalid because the new width concerns all rows, not a single one.
    emit sizeHintChanged({});
}

// Places the parts from top to bottom, y being the next free line: name, price line, discount if
// there is one, then the stepper with the chip and the total beside it. A part added here needs
// its drawing in paint and, if it can be tapped, its test in partAt.
CartLineDelegate::Layout CartLineDelegate::layoutOf(const QStyleOptionViewItem& option,
                                                    const QModelIndex& index) const {
    const CartItem line = index.data(CartLineModel::ItemRole).value<CartItem>();
    const auto units = index.data(CartLineModel::UnitsRole).value<QList<ProductUnit>>();
    const PosTexts& texts = PosTexts::current();
    Layout l;
    // A rectangle of height 0 is not valid in Qt, so the one from sizeHint takes the fallback too,
    // which has the same width and starts at 0.
    const QRect row =
        option.rect.isValid() && option.rect.width() > 0 ? option.rect : QRect(0, 0, m_rowWidth, 0);
    const int top = row.top() + outerY;
    const int left = row.left() + outerX;
    const int width = row.width() - 2 * outerX;
    l.thumb = QRect(left + inner, top + inner, thumb, thumb);
    // QRect::right() is the last pixel inside, hence the + 1 here and below. In a row 360 wide
    // starting at 0, the picture covers 22 to 69, the column starts at 80 and is 258 wide, ending
    // 10 before the card's edge at 348.
    const int columnLeft = l.thumb.right() + 1 + 10;
    const int columnWidth = left + width - inner - columnLeft;
    const QFontMetrics nameMetrics(look::font(TextRole::label));
    const QFontMetrics small(look::font(TextRole::caption));

    // The name wraps to two lines at most and leaves room for the remove icon and a gap of 8.
    l.nameLines = tile::wrappedLines(line.readingDisplayName(readingArabic()),
                                     look::font(TextRole::label), columnWidth - removeIcon - 8, 2);
    // An empty name still takes the height of one line, so the parts below keep their distance.
    l.name = QRect(columnLeft, top + inner, columnWidth - removeIcon - 8,
                   nameMetrics.height() * int(std::max<qsizetype>(1, l.nameLines.size())));
    l.remove = QRect(columnLeft + columnWidth - removeIcon, top + inner, removeIcon, removeIcon);
    int y = l.name.bottom() + 1 + 4;
    l.priceText = Formatters::baseAmount(line.price) + QStringLiteral(" x ") +
                  cartQuantityText(line.quantity);
    // The text with 4 to spare, then 12 for the pencil and 4 after it; paint takes the last 16 off
    // again to find the text's own area.
    l.priceLine =
        QRect(columnLeft, y, small.horizontalAdvance(l.priceText) + 4 + 12 + 4, small.height() + 2);
    y = l.priceLine.bottom() + 1;
    // Without a discount y is not moved, and the stepper closes up to the price line.
    if (line.discount > 0) {
        l.discountText =
            texts.itemDiscount + QStringLiteral(": -") + Formatters::baseAmount(line.discount);
        l.discount = QRect(columnLeft, y + 2, small.horizontalAdvance(l.discountText) + 4,
                           small.height() + 2);
        y = l.discount.bottom() + 1;
    }
    y += 6;
    l.minus = QRect(columnLeft, y, stepperButton, stepperHeight);
    // At least 40 wide, and wider for a long quantity, which pushes the plus button and what
    // follows it along.
    const int middle =
        std::max(stepperMiddle, nameMetrics.horizontalAdvance(cartQuantityText(line.quantity)) + 8);
    l.quantity = QRect(l.minus.right() + 1, y, middle, stepperHeight);
    l.plus = QRect(l.quantity.right() + 1, y, stepperButton, stepperHeight);
    l.stepper = l.minus.united(l.plus);
    // The units come back empty until the model has read them, so the chip can appear later; it
    // takes width only, never height.
    if (units.size() > 1) {
        // From start to end: padding 8, ruler 12, gap 4, label, gap 4, chevron 14, padding 8.
        // paint cuts the chip up by the same figures, so change both together.
        const int chipWidth = 8 + 12 + 4 + small.horizontalAdvance(unitLabel(line)) + 4 + 14 + 8;
        l.unitChip = QRect(l.stepper.right() + 1 + 6, y + 3, chipWidth, stepperHeight - 6);
    }
    // The total takes what is left of the column, starting after the chip or, without one, after
    // the stepper.
    const int totalLeft = (l.unitChip.isValid() ? l.unitChip.right() : l.stepper.right()) + 8;
    l.total = QRect(totalLeft, y, columnLeft + columnWidth - totalLeft, stepperHeight);
    const int contentBottom = std::max(l.thumb.bottom(), l.stepper.bottom());
    // With the lowest part ending at pixel 91 of a row starting at 0, the row is 91 + 1 + 10 + 4 =
    // 106 high and the card 106 - 8 = 98.
    l.height = contentBottom + 1 + inner + outerY - row.top();
    l.card = QRect(left, top, width, l.height - 2 * outerY);
    return l;
}

QSize CartLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem sized = option;
    // The rectangle in the option is replaced, since the height has to be worked out for the width
    // the row will get. If that width differs from m_rowWidth, the name may wrap differently and
    // the painted card no longer fits its row.
    sized.rect = QRect(0, 0, m_rowWidth, 0);
    return QSize(m_rowWidth, layoutOf(sized, index).height);
}

void CartLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    const CartItem line = index.data(CartLineModel::ItemRole).value<CartItem>();
    const Layout l = layoutOf(option, index);
    const Qt::LayoutDirection dir = option.direction;
    const QRect area = option.rect;
    // Mirrors a rectangle within the row for right-to-left layouts. It takes logical rectangles
    // only; one already placed would be mirrored back.
    const auto at = [&](const QRect& r) { return tile::placed(dir, area, r); };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    tile::Card card = tile::rowCard();
    card.radius = 10;
    tile::paintCard(painter, at(l.card), card);

    // Picture or box icon.
    const QRect thumbRect = at(l.thumb);
    // The rounded square is both the background and the clip that gives the picture its corners.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(thumbRect), 8, 8);
    painter->fillPath(clip, colors.inputFill);
    // Null while the picture is not at hand; the box icon stands in until a repaint finds one.
    const QImage image = index.data(CartLineModel::PictureRole).value<QImage>();
    if (!image.isNull()) {
        // This inner save and restore ends the clip with the picture; otherwise the rest of the
        // card would be cut to the thumbnail.
        painter->save();
        painter->setClipPath(clip);
        painter->drawImage(thumbRect,
                           image.scaled(thumbRect.size() * 2, Qt::KeepAspectRatioByExpanding,
                                        Qt::SmoothTransformation));
        painter->restore();
    } else {
        const QColor icon = look::translucent(colors.textSecondary, look::Alpha::trace);
        tile::drawIcon(painter, thumbRect.adjusted(13, 13, -13, -13), QStringLiteral("inventory"),
                       icon);
    }

    // Name and remove icon.
    const QFont name = look::font(TextRole::label);
    // The same font and line height layoutOf used for the name's rectangle, so the lines fill it
    // exactly.
    const int nameHeight = QFontMetrics(name).height();
    painter->setFont(name);
    painter->setPen(colors.textPrimary);
    for (qsizetype i = 0; i < l.nameLines.size(); ++i)
        drawDataText(*painter,
                     at(QRect(l.name.left(), l.name.top() + int(i) * nameHeight, l.name.width(),
                              nameHeight)),
                     dir, Qt::AlignLeading | Qt::AlignVCenter, l.nameLines[i]);
    tile::drawIcon(painter, at(l.remove), QStringLiteral("delete"), colors.error);

    // Price line with its pencil, and the discount.
    const QFont small = look::font(TextRole::caption);
    const int pencil = 12;
    // Leaves off the pencil and the 4 after it, which layoutOf had added to the text's width.
    const QRect priceText(l.priceLine.left(), l.priceLine.top(), l.priceLine.width() - pencil - 4,
                          l.priceLine.height());
    drawFigures(painter, at(priceText), dir, l.priceText, small, colors.textSecondary);
    const QColor pencilColor = look::translucent(colors.primary, look::Alpha::soft);
    tile::drawIcon(
        painter,
        at(QRect(priceText.right() + 1, l.priceLine.center().y() - pencil / 2, pencil, pencil)),
        QStringLiteral("edit"), pencilColor);
    if (l.discount.isValid())
        tile::drawElidedText(painter, at(l.discount), tile::startAlignment(dir), l.discountText,
                             small, colors.error);

    // Stepper.
    painter->setPen(QPen(colors.border, 1));
    painter->setBrush(Qt::NoBrush);
    // A pen of width 1 is centred on its path, so moving in by half a pixel puts the border on
    // whole pixels and inside the rectangle.
    painter->drawRoundedRect(QRectF(at(l.stepper)).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // At a quantity of 0.01 or less the minus takes the error colour; at 0.02 it still has the
    // ordinary one.
    const QColor minusColor = line.quantity <= 0.01 ? colors.error : colors.textSecondary;
    // 7 off each side of a 30 pixel button leaves a 16 pixel icon, while the tap area stays the
    // full button.
    tile::drawIcon(painter, at(l.minus).adjusted(7, 7, -7, -7), QStringLiteral("minus"),
                   minusColor);
    tile::drawIcon(painter, at(l.plus).adjusted(7, 7, -7, -7), QStringLiteral("add"),
                   colors.primary);
    painter->setFont(name);
    painter->setPen(colors.textPrimary);
    painter->drawText(at(l.quantity), Qt::AlignCenter, cartQuantityText(line.quantity));

    // Unit chip.
    if (l.unitChip.isValid()) {
        const QRect chip = at(l.unitChip);
        painter->setPen(QPen(look::translucent(colors.secondary, look::Alpha::edge), 1));
        painter->setBrush(look::translucent(colors.secondary, look::Alpha::chip));
        painter->drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // The chip's content is cut from the unmirrored rectangle, and each piece then goes
        // through at() once. Starting from chip, which is already placed, would mirror the pieces
        // twice.
        const QRect logical = l.unitChip.adjusted(8, 0, -8, 0);
        const int mid = l.unitChip.center().y();
        tile::drawIcon(painter, at(QRect(logical.left(), mid - 6, 12, 12)), QStringLiteral("ruler"),
                       colors.secondary);
        const QFont chipFont = look::font(TextRole::tag);
        // 16 in front skips the ruler and its gap, and 16 at the end keeps the label off the 14
        // pixel chevron; a label that is still too long is elided.
        tile::drawElidedText(painter,
                             at(QRect(logical.left() + 16, logical.top(), logical.width() - 16 - 16,
                                      logical.height())),
                             tile::startAlignment(dir), unitLabel(line), chipFont,
                             colors.secondary);
        tile::drawIcon(painter, at(QRect(logical.right() - 13, mid - 7, 14, 14)),
                       QStringLiteral("chevron-down"), colors.secondary);
    }

    // Line total at the end.
    tile::drawElidedText(painter, at(l.total), tile::endAlignment(dir),
                         index.data(CartLineModel::LineTotalTextRole).toString(),
                         look::font(TextRole::label), colors.primary);
    // Matches the save at the top, so the view's painter gets back its pen, brush, font and render
    // hints.
    painter->restore();
}

// Option must carry the row's real rectangle and direction, as in paint, with position in the same
// coordinates.
CartLineDelegate::Part CartLineDelegate::partAt(const QStyleOptionViewItem& option,
                                                const QModelIndex& index,
                                                const QPoint& position) const {
    const Layout l = layoutOf(option, index);
    // Each part is widened by 3 pixels to make it easier to hit. The validity test comes first, as
    // a null rectangle widened this way would become a small area that could be hit.
    const auto hit = [&](const QRect& r) {
        return r.isValid() && tile::placed(option.direction, option.rect, r)
                                  .adjusted(-3, -3, 3, 3)
                                  .contains(position);
    };
    if (hit(l.remove))
        return Part::remove;
    if (hit(l.minus))
        return Part::minus;
    if (hit(l.plus))
        return Part::plus;
    if (hit(l.unitChip))
        return Part::unitChip;
    // The discount starts 3 pixels below the last pixel of the price line, so the widened areas
    // overlap; being tested first, the discount gets a tap there.
    if (hit(l.discount))
        return Part::discount;
    if (hit(l.priceLine))
        return Part::editPrice;
    // The picture, the name, the quantity, the total and the bare card lead here.
    return Part::none;
}
