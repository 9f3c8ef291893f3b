/*
 * Turns sales and purchase orders into card rows, keeps them in a list model and paints them. The
 * two factory functions format everything into finished text once, so painting only has to elide
 * and place it. setRows replaces the whole list with a reset, after which the view asks the
 * delegate for sizes and painting, and paint reads each row back under RowRole. sizeHint and paint
 * share the constants below and have to change together.
 */
#include "features/contacts/ui/widgets/document_card.h"

#include "core/data/document_numbers.h"
#include "core/theme/design_constants.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/contacts/providers/contact_document_look.h"
#include "features/contacts/ui/contact_texts.h"
#include "features/orders/data/order_status.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/tile_painting.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Left free in full at the sides and by half above and below, so two neighbouring cards are 4 + 4
// = 8 pixels apart.
constexpr int documentCardMargin = 8;
constexpr int padding = 14;
constexpr int trailingWidth = 150;

} // namespace

DocumentCardRow DocumentCardRow::ofOrder(const Order& order) {
    return {order.id, ContactTexts::current().orderNumber + document_numbers::sale(order),
            Formatters::dateTime(order.createdAt), Formatters::amount(order.orderAmount),
            statusLookOf(orderStatusOf(order.orderStatus), order.orderStatus)};
}

DocumentCardRow DocumentCardRow::ofPurchaseOrder(const PurchaseOrder& order) {
    // The conversion to local time must come before the date is taken: 22:30 UTC on 3 March is
    // already 4 March two hours east. The hue is looked up by the status as stored, not by the
    // upper-cased label.
    return {order.id,
            document_numbers::purchaseOrder(order),
            order.date.toLocalTime().date().toString(Qt::ISODate),
            plainAmountText(order.totalAmount),
            {order.status.toUpper(), purchaseOrderCardHue(order.status), {}}};
}

void DocumentCardModel::setRows(QList<DocumentCardRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    qCDebug(lcUi) << "document cards shown:" << m_rows.size();
}

int DocumentCardModel::rowCount(const QModelIndex& parent) const {
    // A list has no nested rows, so a valid parent, which is one of the cards, has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DocumentCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DocumentCardRow& row = m_rows.at(index.row());
    if (role == RowRole)
        return QVariant::fromValue(row);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row.title;
    return {};
}

DocumentCardDelegate::DocumentCardDelegate(bool tappable, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_tappable(tappable) {}

QSize DocumentCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const int lines = QFontMetrics(look::font(TextRole::label)).height() + 4 +
                      QFontMetrics(look::font(TextRole::body)).height();
    // With lines of 16 and 18 pixels the height is 16 + 4 + 18 + 28 + 8 = 74, the last 8 being the
    // margin that paint takes off again.
    return {option.rect.width(), lines + 2 * padding + documentCardMargin};
}

void DocumentCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const auto row = index.data(DocumentCardModel::RowRole).value<DocumentCardRow>();
    const ShellColors& colors = ShellColors::current();
    const QRect card = option.rect.adjusted(documentCardMargin, documentCardMargin / 2,
                                            -documentCardMargin, -documentCardMargin / 2);
    // Mirrors a rectangle within the card for right to left: in a card 300 wide starting at 0, one
    // at 14 with a width of 100 moves to 186.
    const auto place = [&](const QRect& r) {
        return QStyle::visualRect(option.direction, card, r);
    };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Makes leading and trailing alignment in drawText follow the row's direction, as place only
    // moves the rectangles.
    painter->setLayoutDirection(option.direction);
    tile::paintCard(painter, card,
                    tile::rowCard(m_tappable && (option.state & QStyle::State_MouseOver)));

    const QFont bold = look::font(TextRole::label);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics metrics(look::font(TextRole::body));
    const int top = card.top() + padding;
    const int left = card.left() + padding;
    const int trailingLeft = card.right() - padding - trailingWidth;
    // The 8 keeps a gap to the trailing column. A card 400 wide starting at 0 has its trailing
    // column at 235 and leaves 213 for the title and the subtitle.
    const int textWidth = trailingLeft - 8 - left;
    const Qt::Alignment start = Qt::AlignVCenter | Qt::AlignLeading;
    const Qt::Alignment end = Qt::AlignVCenter | Qt::AlignTrailing;

    painter->setFont(bold);
    painter->setPen(colors.textPrimary);
    drawDataText(*painter, place({left, top, textWidth, boldMetrics.height()}), option.direction,
                 start, boldMetrics.elidedText(row.title, Qt::ElideRight, textWidth));
    // An amount wider than its column is cut at the front, so its last digits stay visible.
    painter->drawText(place({trailingLeft, top, trailingWidth, boldMetrics.height()}), end,
                      boldMetrics.elidedText(row.amount, Qt::ElideLeft, trailingWidth));
    const int second = top + boldMetrics.height() + 4;
    painter->setFont(look::font(TextRole::body));
    painter->setPen(colors.textSecondary);
    drawDataText(*painter, place({left, second, textWidth, metrics.height()}), option.direction,
                 start, metrics.elidedText(row.subtitle, Qt::ElideRight, textWidth));
    // The pill takes the width its label needs and is placed back from the card's end. Its height
    // is the body line's, which keeps it within the height sizeHint reserved.
    const QSize pill = status_pill::sizeFor(row.status, status_pill::Size::small);
    status_pill::paint(
        *painter,
        place({card.right() - padding - pill.width(), second, pill.width(), metrics.height()}),
        row.status, status_pill::Size::small);
    painter->restore();
}
