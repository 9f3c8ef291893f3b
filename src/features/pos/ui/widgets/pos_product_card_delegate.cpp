/*
 * Draws a product as a card inside a list view cell and answers the tooltip over its stock dot.
 * paint works from the outside in: it shrinks the cell to the card, fills it, puts picture and
 * badge on the upper part and then sets name, price and dot below. dotRect serves both paint and
 * helpEvent, so the pointer is tested against the spot that was painted. The delegate keeps no
 * state between calls; it works from the option, the index and the current theme and texts.
 */
#include "features/pos/ui/widgets/pos_product_card_delegate.h"

#include "features/pos/providers/cart_state.h"
#include "features/pos/ui/pos_texts.h"
#include "features/products/ui/models/product_list_model.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/tile_painting.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>

namespace {

constexpr int radius = 12;
constexpr int insetX = 8;
constexpr int insetY = 6;
constexpr int dotSize = 8;
constexpr int placeholderIcon = 36;

// For a cell of 180 by 250 pixels the card is 170 by 240, as the margin of 5 is taken off each
// side.
QRect cardRect(const QStyleOptionViewItem& option) {
    const int m = PosProductCardDelegate::cellMargin;
    return option.rect.adjusted(m, m, -m, -m);
}

// The picture area: the upper three fifths of the card.
QRect pictureRect(const QRect& card) {
    return QRect(card.topLeft(), QSize(card.width(), card.height() * 3 / 5));
}

void paintPicture(QPainter* painter, const QRect& area, const QModelIndex& index,
                  const ShellColors& colors) {
    QPainterPath top;
    // The rounded shape reaches 12 pixels below the area, so that its lower corners fall outside.
    // Cut with the area, it keeps only the upper two corners round, and the picture meets the
    // lower part of the card in a straight line.
    top.addRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, radius), radius, radius);
    QPainterPath clip;
    clip.addRect(area);
    painter->save();
    painter->setClipPath(top.intersected(clip));
    QColor ground = colors.inputFill;
    // The fill stays visible beside a picture that does not cover the area.
    painter->fillRect(area, ground);
    const QImage image = index.data(ProductListModel::PictureRole).value<QImage>();
    if (!image.isNull()) {
        // Scaled down to fit when larger, centred.
        QSize size = image.size();
        // A 400 by 200 picture in a 170 by 144 area becomes 170 by 85; one that fits keeps its
        // size and is not enlarged.
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), size);
        target.moveCenter(area.center());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, image);
    } else {
        const QColor icon = look::translucent(colors.textSecondary, look::Alpha::trace);
        QRect box(0, 0, placeholderIcon, placeholderIcon);
        box.moveCenter(area.center());
        tile::drawIcon(painter, box, QStringLiteral("inventory"), icon);
    }
    painter->restore();
}

void paintVariantsBadge(QPainter* painter, const QRect& area, const ShellColors& colors) {
    const QFont font = look::font(TextRole::tag);
    const QString text = PosTexts::current().variantsBadge;
    const QFontMetrics metrics(font);
    const int iconSize = 10;
    const int height = metrics.height() + 4;
    // Padding, icon, gap, text, padding: 25 pixels more than the text. The text is drawn from 19
    // pixels in to 4 before the edge, which leaves it 2 pixels more than its measured width.
    const int width = 6 + iconSize + 3 + metrics.horizontalAdvance(text) + 6;
    // At the top left in either direction.
    const QRect badge(area.left() + 4, area.top() + 4, width, height);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.primary);
    painter->drawRoundedRect(badge, 8, 8);
    tile::drawIcon(painter,
                   QRect(badge.left() + 6, badge.center().y() - iconSize / 2, iconSize, iconSize),
                   QStringLiteral("layers"), colors.onPrimary);
    painter->setFont(font);
    painter->setPen(colors.onPrimary);
    painter->drawText(badge.adjusted(6 + iconSize + 3, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      text);
}

} // namespace

// The quantity decides only when neither of the first two cases holds, so a product with variants
// stays in stock at quantity zero. A missing quantity reads as 0 and so as out of stock.
bool PosProductCardDelegate::inStock(const QModelIndex& index) {
    return index.data(ProductListModel::HasVariantsRole).toBool() ||
           soldWithoutStock(index.data(ProductListModel::ProductTypeRole).toString()) ||
           index.data(ProductListModel::QuantityRole).toDouble() > 0;
}

// For a cell of 180 by 250 at 0,0 the price line runs from x 13 to 166 and ends at y 238, so the
// dot covers x 159 to 166 before tile::placed fits it to the layout direction. Margins, insets and
// price font must stay the same here and in paint, or the dot leaves the price line.
QRect PosProductCardDelegate::dotRect(const QStyleOptionViewItem& option) {
    const QRect card = cardRect(option);
    const QRect lower(card.left() + insetX, card.top() + card.height() * 3 / 5 + insetY,
                      card.width() - 2 * insetX, card.height() * 2 / 5 - 2 * insetY);
    const int priceHeight = QFontMetrics(look::font(TextRole::label)).height();
    const QRect priceLine(lower.left(), lower.bottom() - priceHeight + 1, lower.width(),
                          priceHeight);
    const QRect logical(priceLine.right() - dotSize + 1, priceLine.center().y() - dotSize / 2,
                        dotSize, dotSize);
    return tile::placed(option.direction, priceLine, logical);
}

void PosProductCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    const QRect card = cardRect(option);
    const Qt::LayoutDirection direction = option.direction;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The card, its border stronger under the pointer.
    QColor border = colors.border;
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (hovered)
        border = colors.primary;
    tile::paintCard(painter, card,
                    {.ground = colors.card,
                     .edge = border,
                     .edgeWidth = hovered ? 1.5 : 1.0,
                     .radius = radius});

    const QRect picture = pictureRect(card);
    paintPicture(painter, picture, index, colors);
    if (index.data(ProductListModel::HasVariantsRole).toBool())
        paintVariantsBadge(painter, picture, colors);

    // The name at the top of the lower two fifths, the price line at its bottom.
    const QRect lower(card.left() + insetX, picture.bottom() + 1 + insetY,
                      card.width() - 2 * insetX, card.height() - picture.height() - 2 * insetY);
    const QFont name = look::font(TextRole::label);
    const QFontMetrics nameMetrics(name);
    painter->setFont(name);
    painter->setPen(colors.textPrimary);
    const QStringList lines =
        tile::wrappedLines(index.data(Qt::DisplayRole).toString(), name, lower.width(), 2);
    // Each line moves y down by one font height. The price does not follow: it is set from the
    // bottom, so it stands at the same height under a name of one line or two.
    int y = lower.top();
    for (const QString& line : lines) {
        drawDataText(*painter, QRect(lower.left(), y, lower.width(), nameMetrics.height()),
                     direction, Qt::AlignLeading | Qt::AlignVCenter, line);
        y += nameMetrics.height();
    }

    const QFont price = look::font(TextRole::label);
    const int priceHeight = QFontMetrics(price).height();
    const QRect priceLine(lower.left(), lower.bottom() - priceHeight + 1, lower.width(),
                          priceHeight);
    // The price gives up 12 pixels at its end, the dot's 8 and a gap of 4, so a long price is
    // elided before it reaches the dot.
    const QRect priceText = tile::placed(
        direction, priceLine,
        QRect(priceLine.topLeft(), QSize(priceLine.width() - dotSize - 4, priceHeight)));
    tile::drawElidedText(painter, priceText, tile::startAlignment(direction),
                         index.data(ProductListModel::PriceTextRole).toString(), price,
                         colors.primary);
    painter->setPen(Qt::NoPen);
    painter->setBrush(inStock(index) ? colors.success : colors.error);
    painter->drawEllipse(dotRect(option));
    painter->restore();
}

QSize PosProductCardDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex&) const {
    // A card fills its cell: an item of a list view in icon mode is as large
    // as its size hint, and the grid only spaces the items.
    if (const auto* view = qobject_cast<const QListView*>(option.widget))
        if (view->gridSize().isValid())
            return view->gridSize();
    // The size of a card when no grid is set.
    return QSize(180, 250);
}

bool PosProductCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                       const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    // Four more pixels on each side make the 8 pixel dot a 16 pixel target; elsewhere the base
    // class handles the event.
    if (event->type() == QEvent::ToolTip && index.isValid() &&
        dotRect(option).adjusted(-4, -4, 4, 4).contains(event->pos())) {
        const PosTexts& texts = PosTexts::current();
        QToolTip::showText(event->globalPos(), inStock(index) ? texts.inStock : texts.outOfStock,
                           view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
