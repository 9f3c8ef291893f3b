/*
 * Draws one employee's payslip line as a card and turns taps on it into signals. offersPayment
 * decides for sizeHint, paint and editorEvent alike whether the card has a pay button, and payRect
 * gives paint and editorEvent the same place for it. The button hangs from the bottom of the card
 * while the rest is laid out from the top, so the two meet properly only if sizeHint adds up the
 * same steps as paint.
 */
#include "features/hr/ui/widgets/payroll_item_delegate.h"

#include "core/utils/formatters.h"
#include "features/hr/data/hr_texts.h"
#include "features/hr/providers/payroll_rules.h"
#include "features/hr/ui/widgets/hr_list_model.h"
#include "shared/theme/look.h"
#include "shared/widgets/status_pill.h"
#include "shared/widgets/tile_painting.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Used by sizeHint, payRect and paint together; a size written out in only one of them would shift
// the button against the content.
constexpr int itemPadding = 14;
constexpr int avatarSize = 40;
constexpr int buttonHeight = 36;

// The model behind the index must be an HrListModel of PayrollItemWithEmployee itself, as the cast
// is not checked. The reference lasts only until the model's rows change.
const PayrollItemWithEmployee& itemRowAt(const QModelIndex& index) {
    return static_cast<const HrListModel<PayrollItemWithEmployee>*>(index.model())
        ->rowAt(index.row());
}

int lineHeight(TextRole role) {
    return QFontMetrics(look::font(role)).height();
}

// Height of a caption over its amount, with 2 pixels between; paint places the amount by the same
// sum.
int detailHeight() {
    return lineHeight(TextRole::fine) + 2 + lineHeight(TextRole::caption);
}

// A blank name gives "?", so the disc is not left empty.
QString initialOf(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

} // namespace

// The four figures under the rule, in the order they are drawn. The signs are put in front of the
// formatted text, so a deduction of 50 is passed as 50 and shows with a minus. The deduction for
// absence is computed by payslipFigures, while the other three are read from the item.
QList<PayrollItemDelegate::Part> PayrollItemDelegate::partsOf(const PayrollItem& item) {
    const HrTexts& texts = HrTexts::current();
    const payroll_rules::PayslipFigures figures = payroll_rules::payslipFigures(item);
    return {
        {texts.baseSalary, Formatters::amount(item.baseSalary)},
        {texts.allowances, QStringLiteral("+") + Formatters::amount(item.allowances)},
        {texts.deductions, QStringLiteral("-") + Formatters::amount(item.deductions)},
        {texts.absentDeduction, QStringLiteral("-") + Formatters::amount(figures.absentDeduction)}};
}

// Without a run there is no offer, and the test of m_run must come first because the rule
// dereferences it.
bool PayrollItemDelegate::offersPayment(const QModelIndex& index) const {
    return m_run && payroll_rules::offersItemPayment(*m_run, itemRowAt(index).item);
}

// Adds up to 89 plus the detail lines, another 46 when payment is offered, and the gap of 8. With
// 30 of detail and a button the row is 89 + 30 + 46 + 8 = 173 high.
QSize PayrollItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    int height = itemPadding + avatarSize + 10 + 1 + 10 + detailHeight() + itemPadding;
    if (offersPayment(index))
        height += buttonHeight + 10;
    return {320, height + gap};
}

QRect PayrollItemDelegate::payRect(const QRect& rect, Qt::LayoutDirection direction) {
    const QRect card = rect.adjusted(0, 0, 0, -gap);
    // Measured from the bottom, with + 1 because QRect::bottom() is the last row inside. For a row
    // of 173 the card ends at 164, so the button starts at 164 - 14 - 36 + 1 = 115, which is 10
    // below the details ending at 105, and leaves 14 free beneath.
    const QRect logical(card.left() + itemPadding, card.bottom() - itemPadding - buttonHeight + 1,
                        card.width() - 2 * itemPadding, buttonHeight);
    return tile::placed(direction, card, logical);
}

void PayrollItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const HrTexts& texts = HrTexts::current();
    const PayrollItemWithEmployee& row = itemRowAt(index);
    const PayrollItem& item = row.item;
    const Qt::LayoutDirection direction = option.direction;
    const bool paid = PayrollRepository::statusOf(item) == PayrollItemStatus::paid;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 0, 0, -gap);
    tile::paintCard(painter, card, tile::rowCard(option.state & QStyle::State_MouseOver));
    const auto at = [&](const QRect& logical) { return tile::placed(direction, card, logical); };
    const int left = card.left() + itemPadding;
    const int inner = card.width() - 2 * itemPadding;
    int y = card.top() + itemPadding;

    const QRect avatar = at({left, y, avatarSize, avatarSize});
    // The disc and the initial turn green once the item is paid.
    const QColor avatarColor = paid ? look::color(Hue::green) : look::color(look::Tone::primary);
    tile::paintDisc(painter, avatar, avatarColor, look::Alpha::badge);
    painter->setFont(look::font(TextRole::label));
    painter->setPen(avatarColor);
    painter->drawText(avatar, Qt::AlignCenter, initialOf(row.employeeName));

    const QString net = Formatters::amount(item.netSalary);
    const QFont amountFont = look::font(TextRole::label);
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(net) + 4;
    const StatusLook badge = statusLookOfWire<PayrollItemStatus>(item.status);
    const QSize pill = status_pill::sizeFor(badge, status_pill::Size::small);
    // The net amount and the status pill share the end column, so the wider one sets its width and
    // the name and days line give way. With an inner width of 292 and an end column of 90, the
    // text gets 292 - 40 - 12 - 90 - 8 = 142 and is elided beyond that.
    const int endWidth = std::max(amountWidth, pill.width());
    const int textLeft = left + avatarSize + 12;
    const int textWidth = inner - avatarSize - 12 - endWidth - 8;
    const Qt::Alignment start = tile::startAlignment(direction) | Qt::AlignVCenter;
    const Qt::Alignment end = tile::endAlignment(direction) | Qt::AlignVCenter;
    tile::drawElidedText(painter, at({textLeft, y, textWidth, avatarSize / 2}), start,
                         row.employeeName, look::font(TextRole::label),
                         look::color(look::Tone::normal));
    tile::drawElidedText(painter, at({textLeft, y + avatarSize / 2, textWidth, avatarSize / 2}),
                         start, texts.daysLine.arg(item.daysWorked).arg(item.daysAbsent),
                         look::font(TextRole::caption), look::color(look::Tone::muted));
    const int endLeft = left + inner - endWidth;
    tile::drawElidedText(painter, at({endLeft, y, endWidth, avatarSize / 2}), end, net, amountFont,
                         look::color(look::Tone::primary));
    // Takes the pill's own width rather than the column's, so that it sits against the end edge
    // under a wider amount.
    const QRect pillArea =
        at({left + inner - pill.width(), y + avatarSize / 2, pill.width(), avatarSize / 2});
    status_pill::paint(*painter, pillArea, badge, status_pill::Size::small);
    y += avatarSize + 10;

    painter->setPen(look::color(look::Tone::faint));
    painter->drawLine(at({left, y, inner, 1}).topLeft(), at({left, y, inner, 1}).topRight());
    y += 11;

    const QList<Part> parts = partsOf(item);
    // Equal columns whatever the captions: 292 / 4 = 73 each, of which 67 are drawn, so that
    // neighbouring texts do not touch.
    const int column = inner / int(parts.size());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const int x = left + int(i) * column;
        tile::drawElidedText(painter, at({x, y, column - 6, lineHeight(TextRole::fine)}), start,
                             parts[i].caption, look::font(TextRole::fine),
                             look::color(look::Tone::muted));
        tile::drawElidedText(
            painter,
            at({x, y + lineHeight(TextRole::fine) + 2, column - 6, lineHeight(TextRole::caption)}),
            start, parts[i].amount, look::font(TextRole::caption), look::color(look::Tone::normal));
    }

    if (offersPayment(index)) {
        // Takes the whole row rectangle, not the card, because payRect removes the gap itself.
        const QRect button = payRect(option.rect, direction);
        const QColor green = look::color(Hue::green);
        painter->setPen(QPen(green, 1.2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QFont font = look::font(TextRole::label);
        const int textWidth2 = QFontMetrics(font).horizontalAdvance(texts.markAsPaid);
        const int iconSize = 18;
        const int total = iconSize + 8 + textWidth2;
        // Centres icon and caption as one group: in a button 292 wide with a caption of 80, the
        // total is 106 and the icon starts 93 from the button's left.
        const int startX = button.left() + (button.width() - total) / 2;
        tile::drawIcon(painter,
                       QRect(startX, button.center().y() - iconSize / 2, iconSize, iconSize),
                       QStringLiteral("payments"), green);
        painter->setFont(font);
        painter->setPen(green);
        painter->drawText(
            QRect(startX + iconSize + 8, button.top(), textWidth2 + 2, button.height()),
            Qt::AlignVCenter | Qt::AlignLeft, texts.markAsPaid);
    }
    painter->restore();
}

// A left release anywhere in the row emits exactly one signal, payment on the button or opening
// elsewhere, the gap below the card included. It is then reported as handled; other events are
// left to the view.
bool PayrollItemDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // The offer has to be checked before the position: payRect returns a rectangle for a row
    // without a button too, and a tap there must open the item.
    if (offersPayment(index) &&
        payRect(option.rect, option.direction).contains(mouse->position().toPoint()))
        emit payRequested(index.row());
    else
        emit openRequested(index.row());
    return true;
}
