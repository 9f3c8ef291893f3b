#include "features/stock_take/ui/widgets/stock_take_card_delegate.h"

#include "features/stock_take/providers/stock_take_rules.h"
#include "features/stock_take/ui/models/stock_take_list_model.h"
#include "features/stock_take/ui/stock_take_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/tile_painting.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int takeCardGap = 8;
constexpr int takePad = 12;
constexpr int takeIconBox = 44;
constexpr int takeDeleteSize = 32;
constexpr int takeBadgeWidth = 110;

QRect takeCardRect(const QRect& rect) {
    return rect.adjusted(0, 0, 0, -takeCardGap);
}

} // namespace

QRect StockTakeCardDelegate::deleteRect(const QRect& rect, Qt::LayoutDirection direction) {
    const QRect card = takeCardRect(rect);
    // Before the status badge, which ends the row.
    const QRect logical(card.right() - takePad - takeBadgeWidth - 8 - takeDeleteSize,
                        card.center().y() - takeDeleteSize / 2, takeDeleteSize, takeDeleteSize);
    return QStyle::visualRect(direction, card, logical);
}

QSize StockTakeCardDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const StockTake take = index.data(StockTakeListModel::StockTakeRole).value<StockTake>();
    const int line = QFontMetrics(look::font(TextRole::body)).height();
    int height = 2 * takePad + QFontMetrics(look::font(TextRole::label)).height() + 2 + line;
    if (take.scopeType != QLatin1String("full"))
        height += QFontMetrics(look::font(TextRole::tag)).height() + 8;
    if (take.notes && !take.notes->isEmpty())
        height += line + 2;
    return {option.rect.width(), std::max(height, takeIconBox + 2 * takePad) + takeCardGap};
}

void StockTakeCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const StockTake take = index.data(StockTakeListModel::StockTakeRole).value<StockTake>();
    const ShellColors& colors = ShellColors::current();
    const StockTakeTexts& texts = StockTakeTexts::current();
    const Qt::LayoutDirection direction = option.direction;
    const QRect card = takeCardRect(option.rect);
    const auto place = [&](const QRect& r) { return QStyle::visualRect(direction, card, r); };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(direction);
    tile::paintCard(painter, card, tile::rowCard(option.state & QStyle::State_MouseOver));

    const ShellColors::Tint& tint = colors.tint(stock_take_rules::statusHue(take.status));
    const QRect iconBox = place(
        {card.left() + takePad, card.center().y() - takeIconBox / 2, takeIconBox, takeIconBox});
    QPainterPath box;
    box.addRoundedRect(iconBox, 10, 10);
    painter->fillPath(box, tint.background);
    tile::drawIcon(painter, iconBox.adjusted(11, 11, -11, -11),
                   stock_take_rules::statusIcon(take.status), tint.solid);

    // The end block: the status badge, and the delete button before it.
    const QFont tagFont = look::font(TextRole::tag);
    const int badgeWidth = takeBadgeWidth;
    const QString label = texts.statusLabel(take.status);
    const tile::Pill pill = tile::tintedPill(tint.solid);
    const int pillWidth = std::min(badgeWidth, tile::pillWidth(tagFont, label, pill));
    const int pillHeight = QFontMetrics(tagFont).height() + 6;
    const QRect pillRect = place({card.right() - takePad - pillWidth,
                                  card.center().y() - pillHeight / 2, pillWidth, pillHeight});
    tile::paintPill(painter, pillRect, direction, label, pill, tagFont);
    const bool deletable = take.status != QLatin1String("completed");
    if (deletable)
        tile::drawIcon(painter, deleteRect(option.rect, direction).adjusted(6, 6, -6, -6),
                       QStringLiteral("delete"), colors.red.solid);

    const int textLeft = card.left() + takePad + takeIconBox + 12;
    const int textRight = card.right() - takePad - badgeWidth - 8 - takeDeleteSize - 8;
    const int width = textRight - textLeft;
    const Qt::Alignment start = Qt::AlignVCenter | Qt::AlignLeading;
    int y = card.top() + takePad;
    QFont font = look::font(TextRole::label);
    painter->setFont(font);
    painter->setPen(colors.textPrimary);
    const QFontMetrics nameMetrics(font);
    drawDataText(*painter, place({textLeft, y, width, nameMetrics.height()}), direction, start,
                 nameMetrics.elidedText(take.reference, Qt::ElideRight, width));
    y += nameMetrics.height() + 2;
    font = look::font(TextRole::body);
    painter->setFont(font);
    painter->setPen(colors.textSecondary);
    const QFontMetrics metrics(font);
    drawDataText(*painter, place({textLeft, y, width, metrics.height()}), direction, start,
                 take.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
    y += metrics.height();
    if (take.scopeType != QLatin1String("full")) {
        y += 4;
        const ShellColors::Tint& scope = colors.tint(stock_take_rules::scopeHue(take.scopeType));
        const int chipHeight = QFontMetrics(tagFont).height() + 4;
        tile::paintPill(painter, place({textLeft, y, width, chipHeight}), direction,
                        texts.scopeLabel(take.scopeType), tile::tintedPill(scope.solid), tagFont,
                        stock_take_rules::scopeIcon(take.scopeType));
        y += chipHeight + 4;
    }
    if (take.notes && !take.notes->isEmpty()) {
        painter->setFont(font);
        painter->setPen(colors.textSecondary);
        y += 2;
        drawDataText(*painter, place({textLeft, y, width, metrics.height()}), direction, start,
                     metrics.elidedText(take.notes->simplified(), Qt::ElideRight, width));
    }
    painter->restore();
}
