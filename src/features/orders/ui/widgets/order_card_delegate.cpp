#include "features/orders/ui/widgets/order_card_delegate.h"

#include "core/utils/formatters.h"
#include "features/orders/providers/order_detail_rules.h"
#include "features/orders/ui/models/order_list_model.h"
#include "features/orders/ui/order_texts.h"
#include "features/orders/ui/widgets/order_status_badge.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/tile_painting.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int cardPaddingX = 14;
constexpr int cardPaddingY = 12;
constexpr int cardTile = 40;
constexpr int cardGapInner = 12;
constexpr int cardIcon = 20;
constexpr int cardSmallIcon = 12;
constexpr int cardEndWidth = 120;

QFont cardBold() {
    QFont font = look::font(TextRole::label);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    return font;
}

// As tall as its three lines in the type scale in force, and at least the
// leading tile.
int cardHeightNow() {
    const int lines = QFontMetrics(cardBold()).height() + 4 +
                      QFontMetrics(look::font(TextRole::body)).height() + 4 +
                      QFontMetrics(look::font(TextRole::caption)).height();
    return std::max(OrderCardDelegate::cardHeight, 2 * cardPaddingY + lines);
}

} // namespace

OrderCardDelegate::OrderCardDelegate(const OrderListModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model) {}

QSize OrderCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The view gives each card its whole width.
    return {320, cardHeightNow() + cardGap};
}

Hue OrderCardDelegate::sourceHue(const QString& source) {
    const QString key = source.toLower();
    if (key == QLatin1String("pos_mobile"))
        return Hue::blue;
    if (key == QLatin1String("pos_web"))
        return Hue::violet;
    if (key == QLatin1String("online_store") || key == QLatin1String("online"))
        return Hue::amber;
    return Hue::green;
}

std::optional<OrderCardDelegate::SourceBadge>
OrderCardDelegate::sourceBadge(const QString& source) {
    if (source.isEmpty() || source == QLatin1String("pos"))
        return std::nullopt;
    const OrderTexts& texts = OrderTexts::current();
    const QString key = source.toLower();
    if (key == QLatin1String("pos_mobile"))
        return SourceBadge{texts.sourceMobile, Hue::blue};
    if (key == QLatin1String("pos_web"))
        return SourceBadge{texts.sourceWeb, Hue::violet};
    if (key == QLatin1String("online_store") || key == QLatin1String("online"))
        return SourceBadge{texts.sourceOnline, Hue::slate};
    return SourceBadge{source, Hue::slate};
}

QString OrderCardDelegate::paymentIcon(const QString& method) {
    if (method == QLatin1String("cash"))
        return QStringLiteral("payments");
    if (method == QLatin1String("card"))
        return QStringLiteral("credit-card");
    if (method == QLatin1String("bank_transfer"))
        return QStringLiteral("bank");
    return QStringLiteral("receipt");
}

void OrderCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= m_model.rowCount())
        return;
    const OrderListRow& row = m_model.rowAt(index.row());
    const Order& order = row.order;
    const ShellColors& colors = ShellColors::current();
    const Qt::LayoutDirection direction = option.direction;
    const int cardHeight = cardHeightNow();
    QRect card(option.rect.left(), option.rect.top(), option.rect.width(), cardHeight);
    painter->save();
    if (m_swipeRow == index.row() && m_swipeOffset > 0) {
        paintReturnPanel(painter, card, direction, option.font);
        card.translate(direction == Qt::LeftToRight ? -m_swipeOffset : m_swipeOffset, 0);
    }
    const auto place = [&](const QRect& logical) { return tile::placed(direction, card, logical); };

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter->fillPath(outline, colors.surface);
    QColor edge = colors.border;
    if (option.state & QStyle::State_Selected)
        edge = colors.primary;
    painter->setPen(edge);
    painter->drawPath(outline);

    // The payment icon on the source's tint.
    const ShellColors::Tint& source = colors.tint(sourceHue(order.source));
    const QRect tileRect = place(QRect(
        card.left() + cardPaddingX, card.top() + (cardHeight - cardTile) / 2, cardTile, cardTile));
    QColor tileGround = source.solid;
    tileGround.setAlphaF(0.08);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tileRect, 10, 10);
    painter->fillPath(tilePath, tileGround);
    tile::drawIcon(painter,
                   QRect(tileRect.center().x() - cardIcon / 2 + 1,
                         tileRect.center().y() - cardIcon / 2 + 1, cardIcon, cardIcon),
                   paymentIcon(order.paymentMethod), source.solid);

    const QFont base = look::font(TextRole::body);
    const QFont bold = cardBold();
    const QFont small = look::font(TextRole::caption);
    const int middleLeft = card.left() + cardPaddingX + cardTile + cardGapInner;
    const int endLeft = card.right() - cardPaddingX - cardEndWidth;
    const int middleWidth = endLeft - cardGapInner - middleLeft;
    const int lineHeight = QFontMetrics(bold).height();
    int y = card.top() + cardPaddingY;

    // Number, status, source.
    const QString number = QStringLiteral("#") + shortOrderNumber(order.id);
    const int numberWidth = QFontMetrics(bold).horizontalAdvance(number) + 2;
    tile::drawElidedText(painter, place(QRect(middleLeft, y, numberWidth, lineHeight)),
                         tile::startAlignment(direction) | Qt::AlignVCenter, number, bold,
                         colors.textPrimary);
    int x = middleLeft + numberWidth + 8;
    const OrderStatusBadge::Look look = OrderStatusBadge::lookOf(order.orderStatus);
    const QSize badge = OrderStatusBadge::sizeFor(look, OrderStatusBadge::Size::small, base);
    painter->setLayoutDirection(Qt::LeftToRight);
    const QRect badgeRect = place(QRect(x, y, badge.width(), lineHeight));
    OrderStatusBadge::paint(*painter, badgeRect, look, OrderStatusBadge::Size::small, base);
    x += badge.width() + 6;
    if (const auto sourceBadgeLook = sourceBadge(order.source)) {
        const ShellColors::Tint& tint = colors.tint(sourceBadgeLook->hue);
        const tile::Pill pill{.ground = tint.background, .text = tint.foreground, .radius = 8};
        const int width = tile::pillWidth(look::font(TextRole::fine), sourceBadgeLook->label, pill);
        tile::paintPill(painter, place(QRect(x, y + 1, width, lineHeight - 2)), direction,
                        sourceBadgeLook->label, pill, look::font(TextRole::fine));
    }
    y += lineHeight + 4;

    // First product.
    const QFontMetrics baseMetrics(base);
    if (row.figures.firstProductName && !row.figures.firstProductName->isEmpty()) {
        const QFont medium = look::font(TextRole::body);
        tile::drawElidedText(painter,
                             place(QRect(middleLeft, y, middleWidth, baseMetrics.height())),
                             tile::startAlignment(direction) | Qt::AlignVCenter,
                             *row.figures.firstProductName, medium, colors.textPrimary);
    }
    y += baseMetrics.height() + 4;

    // Date and item count.
    const int smallHeight = QFontMetrics(small).height();
    tile::drawIcon(painter,
                   place(QRect(middleLeft, y + (smallHeight - cardSmallIcon) / 2, cardSmallIcon,
                               cardSmallIcon)),
                   QStringLiteral("history"), colors.textSecondary);
    QString when = Formatters::dateTime(order.createdAt, direction);
    const qint64 count = qint64(std::trunc(row.figures.itemCount));
    if (count > 0)
        when += QStringLiteral("   ") + OrderTexts::current().itemCount(count);
    tile::drawElidedText(painter,
                         place(QRect(middleLeft + cardSmallIcon + 4, y,
                                     middleWidth - cardSmallIcon - 4, smallHeight)),
                         tile::startAlignment(direction) | Qt::AlignVCenter, when, small,
                         colors.textSecondary);

    // Amount and profit at the end.
    const QFont amountFont = look::font(TextRole::figure);
    const int amountHeight = QFontMetrics(amountFont).height();
    const int endTop = card.top() + (cardHeight - amountHeight - smallHeight - 4) / 2;
    tile::drawElidedText(painter, place(QRect(endLeft, endTop, cardEndWidth, amountHeight)),
                         tile::endAlignment(direction) | Qt::AlignVCenter,
                         Formatters::amount(order.orderAmount), amountFont, colors.textPrimary);
    if (row.figures.profit != 0) {
        const bool up = row.figures.profit > 0;
        const QColor tone = up ? colors.green.solid : colors.red.solid;
        const QFont profitFont = look::font(TextRole::tag);
        const QString profit = Formatters::amount(row.figures.profit);
        const int profitWidth = QFontMetrics(profitFont).horizontalAdvance(profit) + 2;
        const int profitTop = endTop + amountHeight + 4;
        const int right = card.right() - cardPaddingX;
        tile::drawElidedText(
            painter, place(QRect(right - profitWidth, profitTop, profitWidth, smallHeight)),
            tile::endAlignment(direction) | Qt::AlignVCenter, profit, profitFont, tone);
        tile::drawIcon(painter,
                       place(QRect(right - profitWidth - cardSmallIcon - 3,
                                   profitTop + (smallHeight - cardSmallIcon) / 2, cardSmallIcon,
                                   cardSmallIcon)),
                       up ? QStringLiteral("arrow-up") : QStringLiteral("arrow-down"), tone);
    }
    painter->restore();
    painter->restore();
}

void OrderCardDelegate::setSwipe(std::optional<int> row, int offset) {
    m_swipeRow = row;
    m_swipeOffset = std::max(0, offset);
}

void OrderCardDelegate::paintReturnPanel(QPainter* painter, const QRect& card,
                                         Qt::LayoutDirection direction, const QFont& base) const {
    const ShellColors& colors = ShellColors::current();
    QPainterPath panel;
    panel.addRoundedRect(QRectF(card), 16, 16);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(panel, colors.amber.solid);
    Q_UNUSED(base);
    const QFont bold = look::font(TextRole::label);
    const QString label = OrderTexts::current().salesReturns;
    const int labelWidth = QFontMetrics(bold).horizontalAdvance(label) + 2;
    constexpr int panelPadding = 24;
    constexpr int panelIcon = 22;
    const int right = card.right() - panelPadding;
    const QRect text(right - labelWidth, card.top(), labelWidth, card.height());
    const QRect icon(text.left() - 8 - panelIcon, card.center().y() - panelIcon / 2, panelIcon,
                     panelIcon);
    tile::drawIcon(painter, tile::placed(direction, card, icon),
                   QStringLiteral("assignment-return"), colors.onPrimary);
    tile::drawElidedText(painter, tile::placed(direction, card, text), Qt::AlignCenter, label, bold,
                         colors.onPrimary);
}
