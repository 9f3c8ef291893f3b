#include "features/purchasing/ui/widgets/po_card_delegate.h"

#include "core/utils/formatters.h"
#include "features/purchasing/ui/widgets/po_list_model.h"
#include "features/purchasing/ui/widgets/po_status_badge.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/tile_painting.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int poPaddingX = 16;
constexpr int poPaddingY = 14;
constexpr int poBox = 44;
constexpr int poIcon = 22;
constexpr int poSmallIcon = 12;
constexpr int poInner = 12;
constexpr int poEndWidth = 120;

// As tall as its three lines in the type scale in force, and at least the box.
int poCardHeight() {
    const int lines = QFontMetrics(look::monoFont(TextRole::subheading)).height() + 4 +
                      QFontMetrics(look::font(TextRole::caption)).height() + 2 +
                      QFontMetrics(look::font(TextRole::caption)).height();
    return std::max(poBox, lines) + 2 * poPaddingY;
}

} // namespace

PoCardDelegate::PoCardDelegate(const PoListModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model) {}

QSize PoCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {320, poCardHeight() + gap};
}

void PoCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= m_model.rowCount())
        return;
    const PurchaseOrderListRow& row = m_model.rowAt(index.row());
    const PurchaseOrder& order = row.order;
    const ShellColors& colors = ShellColors::current();
    const Qt::LayoutDirection direction = option.direction;
    const int height = poCardHeight();
    const QRect card(option.rect.left(), option.rect.top(), option.rect.width(), height);
    const auto place = [&](const QRect& logical) { return tile::placed(direction, card, logical); };

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    tile::paintCard(painter, card,
                    tile::rowCard((option.state & QStyle::State_MouseOver) ||
                                  (option.state & QStyle::State_Selected)));

    const PoStatusBadge::Look status = PoStatusBadge::lookOf(order.status);
    const ShellColors::Tint& tint = colors.tint(status.hue);
    const QRect box =
        place(QRect(card.left() + poPaddingX, card.top() + (height - poBox) / 2, poBox, poBox));
    QColor boxGround = tint.solid;
    boxGround.setAlphaF(0.15);
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, 12, 12);
    painter->fillPath(boxPath, boxGround);
    tile::drawIcon(
        painter,
        QRect(box.center().x() - poIcon / 2 + 1, box.center().y() - poIcon / 2 + 1, poIcon, poIcon),
        QStringLiteral("receipt"), tint.solid);

    const int middleLeft = card.left() + poPaddingX + poBox + poInner;
    const int endLeft = card.right() - poPaddingX - poEndWidth;
    const int middleWidth = endLeft - poInner - middleLeft;
    int y = card.top() + poPaddingY;

    // The number and the badge.
    const QFont number = look::monoFont(TextRole::subheading);
    const int numberHeight = QFontMetrics(number).height();
    const QFont base = look::font(TextRole::body);
    const QSize badge = OrderStatusBadge::sizeFor(status, PoStatusBadge::Size::small, base);
    const int numberWidth = std::min(QFontMetrics(number).horizontalAdvance(order.poNumber) + 2,
                                     std::max(0, middleWidth - badge.width() - 8));
    tile::drawElidedText(painter, place(QRect(middleLeft, y, numberWidth, numberHeight)),
                         tile::startAlignment(direction) | Qt::AlignVCenter, order.poNumber, number,
                         colors.textPrimary);
    painter->save();
    painter->setLayoutDirection(Qt::LeftToRight);
    OrderStatusBadge::paint(
        *painter, place(QRect(middleLeft + numberWidth + 8, y, badge.width(), numberHeight)),
        status, PoStatusBadge::Size::small, base);
    painter->restore();
    y += numberHeight + 4;

    // The supplier, by name once known, else by its id.
    const QFont small = look::font(TextRole::caption);
    const int smallHeight = QFontMetrics(small).height();
    QColor faded = colors.textPrimary;
    faded.setAlphaF(0.55);
    tile::drawIcon(
        painter,
        place(QRect(middleLeft, y + (smallHeight - poSmallIcon) / 2, poSmallIcon, poSmallIcon)),
        QStringLiteral("person"), faded);
    // A name keeps its own direction in either layout.
    const int supplierWidth = middleWidth - poSmallIcon - 4;
    painter->setFont(small);
    painter->setPen(faded);
    drawDataText(*painter,
                 place(QRect(middleLeft + poSmallIcon + 4, y, supplierWidth, smallHeight)),
                 direction, Qt::AlignLeading | Qt::AlignVCenter,
                 QFontMetrics(small).elidedText(row.supplierName.value_or(order.supplierId),
                                                Qt::ElideRight, supplierWidth));
    y += smallHeight + 2;

    QColor fainter = colors.textPrimary;
    fainter.setAlphaF(0.45);
    tile::drawElidedText(painter, place(QRect(middleLeft, y, middleWidth, smallHeight)),
                         tile::startAlignment(direction) | Qt::AlignVCenter,
                         Formatters::date(order.date), small, fainter);

    const QFont amount = look::font(TextRole::figure);
    tile::drawElidedText(painter, place(QRect(endLeft, card.top(), poEndWidth, height)),
                         tile::endAlignment(direction) | Qt::AlignVCenter,
                         Formatters::amount(order.totalAmount), amount, colors.textPrimary);
    painter->restore();
}
