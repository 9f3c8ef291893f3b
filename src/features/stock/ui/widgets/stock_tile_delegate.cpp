/*
 * Measures and paints the rows of the stock list as cards, taking their data from the model's
 * roles. The view asks `sizeHint` for a row's height and later has `paint` draw the frame and pass
 * on to the layout with or without variants. Both sides share the padding constants and
 * `variantLineHeight`, so a change to the spacing of one has to be made in the other. Positions
 * are worked out from left to right, and the `tile` helpers receive the direction to place them
 * for the view.
 */
#include "features/stock/ui/widgets/stock_tile_delegate.h"

#include "core/db/tables/product_variants_table.h"
#include "core/utils/formatters.h"
#include "features/stock/providers/stock_providers.h"
#include "features/stock/ui/models/stock_list_model.h"
#include "features/stock/ui/stock_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/tile_painting.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The gap is part of the row's height: `sizeHint` adds it and `paint` leaves it free below the
// card.
constexpr int stockCardGap = 8;
constexpr int stockMinimumWidth = 280;
constexpr int stockPadX = 14;
constexpr int stockPadY = 10;
constexpr int stockIconSize = 22;
constexpr int variantLineGap = 6;

// The fonts are the theme's, read when a card is measured or painted.
QFont stockBoldFont(const QFont&) {
    return look::font(TextRole::subheading);
}

QFont stockSmallFont(const QFont&) {
    return look::font(TextRole::caption);
}

// A variant's code: the fixed-width family at the size of fine print.
QFont stockCodeFont(const QFont&) {
    return look::monoFont(TextRole::fine);
}

// Money figures of the cards, rounded to a whole number once, when shown.
QString wholeFigure(double value) {
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return QString::number(std::llround(value));
}

} // namespace

// A price of 1.25 and a value of 12.5 give "Purchase Price: 1.25   Stock Value: 13" in English.
QString stockCardFigures(double purchasePrice, double stockValue) {
    const StockTexts& texts = StockTexts::current();
    return texts.purchasePrice + QStringLiteral(": ") + Formatters::amount(purchasePrice) +
           QStringLiteral("   ") + texts.stockValue + QStringLiteral(": ") +
           wholeFigure(stockValue);
}

namespace {

// One variant takes a line of text, a line for its code and the gap. The code's line is counted
// even for a variant without a code, which keeps the steps equal: heights of 18 and 13 make 37.
int variantLineHeight(const QFont& base) {
    return QFontMetrics(base).height() + QFontMetrics(stockCodeFont(base)).height() +
           variantLineGap;
}

// The side of the row that the pill stands on: its end.
Qt::LayoutDirection towardsEnd(const QStyleOptionViewItem& option) {
    // The pill is placed by a direction of its own, opposite to the view's. A left-to-right view
    // yields RightToLeft, which stands for the right edge.
    return option.direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
}

} // namespace

// Healthy leaves the switch and shares the final return with any value outside the enum.
QColor stockLevelColor(StockLevel level, const ShellColors& colors) {
    switch (level) {
    case StockLevel::low:
        return colors.danger;
    case StockLevel::warning:
        return colors.warning;
    case StockLevel::healthy:
        break;
    }
    return colors.success;
}

StockTileDelegate::StockTileDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

// Adds up the padding, two lines of text and the 4 pixels between them, then the variants if
// expanded. With heights of 18 and 14 a collapsed row is 20 + 18 + 14 + 4 = 56, and 64 with the
// gap. The view keeps these heights until it is told of a change, so expanding a row has to reach
// it through the model.
QSize StockTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const QFontMetrics metrics(look::font(TextRole::body));
    int height = 2 * stockPadY + metrics.height() +
                 QFontMetrics(stockSmallFont(look::font(TextRole::body))).height() + 4;
    if (index.data(StockListModel::ExpandedRole).toBool()) {
        const auto variants =
            index.data(StockListModel::VariantsRole).value<QList<ProductVariant>>();
        // An empty list still reserves one line, which `paint` fills with the dots or with "No
        // variants".
        if (variants.isEmpty())
            height += metrics.height() + variantLineGap;
        else
            height += int(variants.size()) * variantLineHeight(look::font(TextRole::body));
    }
    // The list gives each row its whole width; a hint as wide as the rect it
    // was asked with would outgrow the list once its scroll bar shows.
    return {stockMinimumWidth, height + stockCardGap};
}

void StockTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    // The painter is shared with the other rows, so the render hint and the pen set here must be
    // undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 0, 0, -stockCardGap);
    QPainterPath path;
    // A pen one pixel wide is centred on its path. The inset of half a pixel puts the straight
    // edges on whole pixels and keeps the border inside the card.
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter->fillPath(path, colors.card);
    painter->setPen(QPen(colors.border, 1));
    painter->drawPath(path);
    if (index.data(StockListModel::HasVariantsRole).toBool())
        paintVariantCard(painter, option, card, index);
    else
        paintProduct(painter, option, card, index);
    painter->restore();
}

void StockTileDelegate::paintProduct(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QRect& card, const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    const QRect inner = card.adjusted(stockPadX, stockPadY, -stockPadX, -stockPadY);
    const QFont bold = stockBoldFont(look::font(TextRole::body));
    const QFont small = stockSmallFont(look::font(TextRole::body));
    const QString quantity = stockQuantityText(index.data(StockListModel::QuantityRole).toDouble());
    const auto level = StockLevel(index.data(StockListModel::LevelRole).toInt());
    // The pill is measured before the texts, because its width decides how much room they have.
    const tile::Pill pill = tile::tintedPill(stockLevelColor(level, colors));
    const int pillWidth = tile::pillWidth(bold, quantity, pill);
    const int pillHeight = QFontMetrics(bold).height() + 8;
    const QRect pillArea(inner.left(), inner.center().y() - pillHeight / 2, inner.width(),
                         pillHeight);
    tile::paintPill(painter, pillArea, towardsEnd(option), quantity, pill, bold);
    // Keeps 12 pixels between text and pill: an inner width of 300 and a pill of 60 leave 228, and
    // longer text is elided.
    const int textWidth = inner.width() - pillWidth - 12;
    const Qt::Alignment start = tile::startAlignment(option.direction);
    const int nameHeight = QFontMetrics(bold).height();
    const QRect name = tile::placed(option.direction, inner,
                                    QRect(inner.left(), inner.top(), textWidth, nameHeight));
    tile::drawElidedText(painter, name, start, index.data(Qt::DisplayRole).toString(), bold,
                         colors.textPrimary);
    const QString figures =
        stockCardFigures(index.data(StockListModel::PurchasePriceRole).toDouble(),
                         index.data(StockListModel::StockValueRole).toDouble());
    const QRect line = tile::placed(
        option.direction, inner,
        QRect(inner.left(), inner.top() + nameHeight + 4, textWidth, QFontMetrics(small).height()));
    tile::drawElidedText(painter, line, start, figures, small, colors.textSecondary);
}

void StockTileDelegate::paintVariantCard(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QRect& card, const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    const StockTexts& texts = StockTexts::current();
    const QRect inner = card.adjusted(stockPadX, stockPadY, -stockPadX, -stockPadY);
    const QFont bold = stockBoldFont(look::font(TextRole::body));
    const QFont small = stockSmallFont(look::font(TextRole::body));
    const Qt::Alignment start = tile::startAlignment(option.direction);
    const Qt::Alignment end = tile::endAlignment(option.direction);
    const int headHeight = QFontMetrics(bold).height() + 4 + QFontMetrics(small).height();
    const bool expanded = index.data(StockListModel::ExpandedRole).toBool();
    // Takes offsets from the inner top left corner as in a left-to-right card; `tile::placed` gets
    // the direction to turn them into the final rectangle.
    const auto at = [&](int x, int y, int w, int h) {
        return tile::placed(option.direction, inner,
                            QRect(inner.left() + x, inner.top() + y, w, h));
    };
    // Centred on the two heading lines, not on the whole card, so the icon stays put when the card
    // expands. A heading of 40 puts the icon of 22 at 9.
    tile::drawIcon(painter, at(0, (headHeight - stockIconSize) / 2, stockIconSize, stockIconSize),
                   QStringLiteral("layers"), colors.primary);
    tile::drawIcon(painter,
                   at(inner.width() - stockIconSize, (headHeight - stockIconSize) / 2,
                      stockIconSize, stockIconSize),
                   expanded ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                   colors.textSecondary);
    const int textX = stockIconSize + 12;
    // The name stands between the two icons with 12 pixels on either side: 300 - 34 - 22 - 12
    // leaves 232.
    const int textWidth = inner.width() - textX - stockIconSize - 12;
    tile::drawElidedText(painter, at(textX, 0, textWidth, QFontMetrics(bold).height()), start,
                         index.data(Qt::DisplayRole).toString(), bold, colors.textPrimary);
    // The product's own quantity, cut to a whole number.
    const QString subtitle =
        texts.variants + QStringLiteral(" | ") + texts.stockQuantity + QStringLiteral(": ") +
        QString::number(qint64(std::trunc(index.data(StockListModel::QuantityRole).toDouble())));
    tile::drawElidedText(
        painter,
        at(textX, QFontMetrics(bold).height() + 4, textWidth, QFontMetrics(small).height()), start,
        subtitle, small, colors.textSecondary);
    if (!expanded)
        return;
    int y = headHeight + variantLineGap;
    const int lineHeight = QFontMetrics(look::font(TextRole::body)).height();
    // Tested before the list itself, since a list that is still being read could be empty and
    // would then show as "No variants".
    if (index.data(StockListModel::VariantsLoadingRole).toBool()) {
        tile::drawElidedText(painter, at(textX, y, textWidth, lineHeight), start,
                             QStringLiteral("…"), look::font(TextRole::body), colors.textSecondary);
        return;
    }
    const auto variants = index.data(StockListModel::VariantsRole).value<QList<ProductVariant>>();
    if (variants.isEmpty()) {
        tile::drawElidedText(painter, at(textX, y, textWidth, lineHeight), start, texts.noVariants,
                             look::font(TextRole::body), colors.textSecondary);
        return;
    }
    const QFont code = stockCodeFont(look::font(TextRole::body));
    for (const ProductVariant& v : variants) {
        // The pill cuts the quantity while the value is worked out from the full one and then
        // rounded. A quantity of 2.5 at a price of 3 shows 2 in the pill and 8 as the value. The
        // level's colour is judged by the full quantity too.
        const QString quantity = QString::number(qint64(std::trunc(v.quantity)));
        const tile::Pill pill = tile::tintedPill(
            stockLevelColor(variantStockLevel(v.quantity, v.reorderLevel), colors));
        const int pillWidth = tile::pillWidth(bold, quantity, pill);
        tile::paintPill(painter, at(0, y, inner.width(), lineHeight + 4), towardsEnd(option),
                        quantity, pill, bold);
        const QString value = wholeFigure(v.purchasePrice * v.quantity);
        // The 4 spare pixels keep the figure from being elided in a rectangle of its exact width.
        const int valueWidth =
            QFontMetrics(look::font(TextRole::body)).horizontalAdvance(value) + 4;
        tile::drawElidedText(
            painter, at(inner.width() - pillWidth - 12 - valueWidth, y, valueWidth, lineHeight),
            end, value, look::font(TextRole::body), colors.textSecondary);
        // The 24 are two gaps of 12, one before the value and one before the pill. With an inner
        // width of 300, a pill of 40 and a value of 54, the name runs from 34 to 182 and the value
        // starts at 194.
        const int nameWidth = inner.width() - textX - pillWidth - valueWidth - 24;
        tile::drawElidedText(painter, at(textX, y, nameWidth, lineHeight), start,
                             QString::fromUtf8("↳ ") + v.name, look::font(TextRole::body),
                             colors.textPrimary);
        // A missing or empty code draws nothing, but its line stays free.
        if (v.code && !v.code->isEmpty())
            tile::drawElidedText(
                painter,
                at(textX + 16, y + lineHeight, nameWidth - 16, QFontMetrics(code).height()), start,
                *v.code, code, colors.textSecondary);
        // The same step that `sizeHint` counted for each variant; any other would leave the card
        // too short or too tall.
        y += variantLineHeight(look::font(TextRole::body));
    }
}
