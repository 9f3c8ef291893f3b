/*
 * Draws a variant's row with painter calls, working inward from both edges: the icon box is fixed
 * at the start, the chevron, stock chip and price take their widths from the end, and the name and
 * code get what is left. Positions are computed as if the row ran left to right, and one helper
 * turns them into real rectangles for the view's direction. The size hint and the painting share
 * one fixed row height, which the vertical centring relies on.
 */
#include "features/products/ui/widgets/variant_tile_delegate.h"

#include "features/products/providers/stock_state.h"
#include "features/products/ui/models/variant_list_model.h"
#include "features/products/ui/widgets/product_tile_delegate.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/tile_painting.h"

#include <QPainter>

namespace {

constexpr int rowHeight = 56;
constexpr int iconBox = 36;
constexpr int padding = 8;
constexpr int variantGap = 10;
constexpr int chevron = 16;

} // namespace

QSize VariantTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

void VariantTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    const Qt::LayoutDirection direction = option.direction;
    const QRect area = option.rect;
    // Parts are laid out left to right in `area`'s own frame, then placed.
    const auto place = [&](const QRect& logical) {
        return tile::placed(direction, area, logical.translated(area.topLeft()));
    };
    // The view may use the same painter for other rows, so the pen, brush and render hint set here
    // are undone by restore() at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(area, colors.inputFill);
    painter->setPen(colors.border);
    painter->drawLine(area.bottomLeft(), area.bottomRight());

    const int top = (rowHeight - iconBox) / 2;
    const QRect box = place(QRect(padding, top, iconBox, iconBox));
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.inputFill);
    painter->drawRoundedRect(box, 8, 8);
    tile::drawIcon(painter, box.adjusted(8, 8, -8, -8), QStringLiteral("layers"),
                   colors.textSecondary);

    const QFont base = option.font;
    QFont bold = base;
    bold.setWeight(QFont::Bold);
    QFont small = base;
    // With a 10 point base the code is drawn at 8.5 and the chip at 9. A font sized in pixels
    // reports -1 points, and the floor then keeps the size passed on positive.
    small.setPointSizeF(std::max(7.5, base.pointSizeF() - 1.5));
    small.setFamily(QStringLiteral("monospace"));
    QFont pillFont = base;
    pillFont.setPointSizeF(std::max(8.0, base.pointSizeF() - 1));
    pillFont.setWeight(QFont::DemiBold);

    // From the end: the chevron, the stock chip, the price.
    int end = area.width() - padding;
    // `end` is the right edge still free. In a row 400 wide it starts at 392, the chevron begins
    // at 376, and the next part must end by 366.
    const QRect arrow = place(QRect(end - chevron, (rowHeight - chevron) / 2, chevron, chevron));
    tile::drawIcon(painter, arrow,
                   direction == Qt::RightToLeft ? QStringLiteral("chevron-left")
                                                : QStringLiteral("chevron-right"),
                   colors.textSecondary);
    end -= chevron + variantGap;
    const QString stock = index.data(VariantListModel::StockTextRole).toString();
    const auto state = StockState(index.data(VariantListModel::StockStateRole).toInt());
    const tile::Pill pill = tile::tintedPill(stockColor(state, colors));
    const int pillWidth = tile::pillWidth(pillFont, stock, pill);
    const int pillHeight = QFontMetrics(pillFont).height() + 4;
    tile::paintPill(
        painter, place(QRect(end - pillWidth, (rowHeight - pillHeight) / 2, pillWidth, pillHeight)),
        direction, stock, pill, pillFont);
    end -= pillWidth + variantGap;
    const QString price = index.data(VariantListModel::PriceTextRole).toString();
    // Measured in the same bold font it is drawn in, with 2 spare pixels so that a rounding
    // difference does not elide the price.
    const int priceWidth = QFontMetrics(bold).horizontalAdvance(price) + 2;
    tile::drawElidedText(painter, place(QRect(end - priceWidth, 0, priceWidth, rowHeight)),
                         Qt::AlignVCenter | tile::endAlignment(direction), price, bold,
                         colors.primary);
    end -= priceWidth + variantGap;

    const int textStart = padding + iconBox + variantGap;
    // In a narrow row the chip and price may reach past the text's start at 54; the clamp then
    // gives a width of 0 instead of a negative one.
    const int textWidth = std::max(0, end - textStart);
    const QString code = index.data(VariantListModel::CodeRole).toString();
    QFont nameFont = base;
    nameFont.setWeight(QFont::DemiBold);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int codeHeight = code.isEmpty() ? 0 : QFontMetrics(small).height();
    // With a name 18 high and a code 14 high the block starts at 12; without a code the name alone
    // starts at 19.
    const int textTop = (rowHeight - nameHeight - codeHeight) / 2;
    const Qt::Alignment start = Qt::AlignVCenter | tile::startAlignment(direction);
    tile::drawElidedText(painter, place(QRect(textStart, textTop, textWidth, nameHeight)), start,
                         index.data(Qt::DisplayRole).toString(), nameFont, colors.textPrimary);
    if (!code.isEmpty())
        tile::drawElidedText(painter,
                             place(QRect(textStart, textTop + nameHeight, textWidth, codeHeight)),
                             start, code, small, colors.textSecondary);
    painter->restore();
}
