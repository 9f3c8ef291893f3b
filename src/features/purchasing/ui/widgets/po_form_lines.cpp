/*
 * Feeds and draws the item lines of a purchase order draft. The model keeps no copy: it reads the
 * draft's items on each call and resets when they change, and the delegate pulls ready texts from
 * it through the roles. The size hint, the drawn card and the remove button's area all take their
 * height from formLineHeight, which keeps drawing and clicking aligned. A click on the button only
 * emits removeRequested; changing the draft is left to the receiver.
 */
#include "features/purchasing/ui/widgets/po_form_lines.h"

#include "core/utils/formatters.h"
#include "features/products/data/product_units.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "features/purchasing/providers/purchase_order_draft.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/tile_painting.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int formLinePadX = 12;
constexpr int formLinePadY = 10;
constexpr int formLineRemove = 28;
constexpr int formLineRemoveIcon = 18;
constexpr int formLineFigures = 4;

// Adds up the steps paint takes downwards: name, unit, figure caption, figure and total, with the
// gaps of 2, 6 and 6 between them and padding at both ends. A spacing changed in paint must change
// here too, or the total leaves the card. With label 20, caption 16 and fine 14 high it gives
// 10+20+2+16+6+14+16+6+20+10 = 120.
int formLineHeight() {
    const int label = QFontMetrics(look::font(TextRole::label)).height();
    const int caption = QFontMetrics(look::font(TextRole::caption)).height();
    const int fine = QFontMetrics(look::font(TextRole::fine)).height();
    return formLinePadY + label + 2 + caption + 6 + fine + caption + 6 + label + formLinePadY;
}

} // namespace

PoFormLinesModel::PoFormLinesModel(PurchaseOrderDraft& draft, QObject* parent)
    : QAbstractListModel(parent)
    , m_draft(draft) {
    // The signal is taken without any detail of which line changed, so the whole model is reset,
    // and attached views lose their selection and current index each time.
    connect(&draft.items(), &PoItemsNotifier::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int PoFormLinesModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a line, and a line has no children.
    return parent.isValid() ? 0 : int(m_draft.items().items().size());
}

QVariant PoFormLinesModel::data(const QModelIndex& index, int role) const {
    const QList<PurchaseOrderItemInput>& items = m_draft.items().items();
    if (!index.isValid() || index.row() >= items.size())
        return {};
    const PurchaseOrderItemInput& item = items.at(index.row());
    const PurchasingTexts& texts = PurchasingTexts::current();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_draft.productName(item.productId);
    case UnitRole:
        return item.unitName ? texts.unitLine.arg(*item.unitName) : QString();
    // The order here is a contract with paint, which pairs these four texts with its captions by
    // position.
    case FiguresRole:
        return QStringList{shortestRealText(item.quantity), Formatters::amount(item.unitPrice),
                           Formatters::amount(item.tax), Formatters::amount(item.discount)};
    case TotalRole:
        return texts.totalLine.arg(Formatters::amount(PoItemsNotifier::lineTotal(item)));
    default:
        return {};
    }
}

QRect PoFormLineDelegate::removeArea(const QRect& row, Qt::LayoutDirection direction) {
    // The card is shorter than the row, which also holds the gap below. For a row at 0,0 that is
    // 320 wide, card.right() is 319, so the button spans x 283 to 310 and y 6 to 33 before
    // tile::placed applies the direction.
    const QRect card(row.left(), row.top(), row.width(), formLineHeight());
    return tile::placed(direction, card,
                        QRect(card.right() - 8 - formLineRemove, card.top() + formLinePadY - 4,
                              formLineRemove, formLineRemove));
}

QSize PoFormLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The gap is added under the card, so the lowest 8 pixels of each row stay unpainted and
    // separate the cards.
    return {320, formLineHeight() + gap};
}

void PoFormLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const PurchasingTexts& texts = PurchasingTexts::current();
    const ShellColors& colors = ShellColors::current();
    const Qt::LayoutDirection direction = option.direction;
    const QRect card(option.rect.left(), option.rect.top(), option.rect.width(), formLineHeight());
    // Rectangles below are worked out from the left edge and then passed through here, so one set
    // of sums serves both layout directions.
    const auto place = [&](const QRect& logical) { return tile::placed(direction, card, logical); };
    const QFont label = look::font(TextRole::label);
    const QFont caption = look::font(TextRole::caption);
    const QFont fine = look::font(TextRole::fine);
    const int labelHeight = QFontMetrics(label).height();
    const int captionHeight = QFontMetrics(caption).height();
    const int fineHeight = QFontMetrics(fine).height();
    const int left = card.left() + formLinePadX;
    const int width = card.width() - 2 * formLinePadX;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    tile::paintCard(painter, card, tile::rowCard());
    int y = card.top() + formLinePadY;
    // Keeps the name and the unit clear of the remove button. On a card 320 wide, width is 296 and
    // nameWidth 264, so the text ends at x 275 and the button starts at 283.
    const int nameWidth = width - formLineRemove - 4;
    painter->setFont(label);
    painter->setPen(colors.textPrimary);
    drawDataText(*painter, place(QRect(left, y, nameWidth, labelHeight)), direction,
                 Qt::AlignLeading | Qt::AlignVCenter,
                 QFontMetrics(label).elidedText(index.data(Qt::DisplayRole).toString(),
                                                Qt::ElideRight, nameWidth));
    // Already placed for the direction by removeArea, so it must not go through place again.
    const QRect remove = removeArea(option.rect, direction);
    // QRect::center() rounds down for an even size, hence the + 1. For a button over x 283 to 310
    // the centre is 296 and the icon covers 288 to 305, with 5 pixels free on both sides.
    tile::drawIcon(painter,
                   QRect(remove.center().x() - formLineRemoveIcon / 2 + 1,
                         remove.center().y() - formLineRemoveIcon / 2 + 1, formLineRemoveIcon,
                         formLineRemoveIcon),
                   QStringLiteral("delete"), look::color(look::Tone::error));
    y += labelHeight + 2;
    tile::drawElidedText(painter, place(QRect(left, y, nameWidth, captionHeight)),
                         tile::startAlignment(direction),
                         index.data(PoFormLinesModel::UnitRole).toString(), caption,
                         look::color(look::Tone::primary));
    y += captionHeight + 6;
    const QStringList captions{texts.quantity, texts.price, texts.tax, texts.discount};
    const QStringList figures = index.data(PoFormLinesModel::FiguresRole).toStringList();
    // A width of 296 gives columns of 74, of which the text may use 62; the other 12 keep
    // neighbouring figures apart.
    const int column = width / formLineFigures;
    // The second bound covers an index that yields no figures: the columns then stay empty and
    // figures[i] is not read out of range.
    for (int i = 0; i < formLineFigures && i < figures.size(); ++i) {
        const int x = left + i * column;
        tile::drawElidedText(painter, place(QRect(x, y, column - 12, fineHeight)),
                             tile::startAlignment(direction), captions[i], fine,
                             look::color(look::Tone::muted));
        tile::drawElidedText(painter, place(QRect(x, y + fineHeight, column - 12, captionHeight)),
                             tile::startAlignment(direction), figures[i], caption,
                             look::color(look::Tone::normal));
    }
    y += fineHeight + captionHeight + 6;
    tile::drawElidedText(painter, place(QRect(left, y, width, labelHeight)),
                         tile::endAlignment(direction),
                         index.data(PoFormLinesModel::TotalRole).toString(), label,
                         look::color(look::Tone::primary));
    painter->restore();
}

bool PoFormLineDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* click = static_cast<QMouseEvent*>(event);
    // Uses the same removeArea and option.rect as paint, so the clickable area is the drawn one.
    // Other clicks return false and stay unhandled here.
    if (click->button() != Qt::LeftButton ||
        !removeArea(option.rect, option.direction).contains(click->position().toPoint()))
        return false;
    // A receiver may remove the line at once, which resets the model, so index must not be used
    // after this.
    emit removeRequested(index.row());
    return true;
}
