/*
 * Lays out, paints and edits the lines of a count. One function computes the geometry, and both
 * the painting and the placing of the editor use it, so the line edit lands exactly on the painted
 * field. Painting reads the item and its count from the model by row, while typed text travels the
 * other way, from the editor's signal straight into the model's setCount. The size hint and the
 * layout must agree on the wide or narrow form, so both ask the same width test.
 */
#include "features/stock_take/ui/widgets/stock_take_count_delegate.h"

#include "features/stock_take/data/stock_take_texts.h"
#include "features/stock_take/providers/stock_take_rules.h"
#include "features/stock_take/ui/models/stock_take_count_model.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/tile_painting.h"
#include "shared/widgets/typed_number_validator.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QValidator>

namespace {

// Part of each line's height: sizeHint adds it and partsOf takes it off the bottom again, so a
// change here moves both together.
constexpr int countGap = 6;
constexpr int countPad = 12;
constexpr int countButton = 36;
constexpr int countFieldWidth = 72;
constexpr int countFieldHeight = 40;
constexpr int countBadgeWidth = 64;
constexpr int countSystemWidth = 80;
constexpr int countSpacing = 8;
// Less two paddings of 12 this leaves 40, exactly the field's height; a taller field needs a
// taller row.
constexpr int wideRowHeight = 64;

// Tests the full width of the line, before padding: 600 is wide, 599 is narrow.
bool isWide(const QRect& rect) {
    return rect.width() >= StockTakeCountDelegate::wideFrom;
}

// Adds up the two rows that partsOf stacks, without the gap below the card. With a label font 20
// high it is 24 + 20 + 8 + 40 = 92.
int narrowHeight() {
    return 2 * countPad + QFontMetrics(look::font(TextRole::label)).height() + countSpacing +
           countFieldHeight;
}

} // namespace

StockTakeCountDelegate::StockTakeCountDelegate(StockTakeCountModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model) {}

// Everything is computed as if left to right, and place mirrors each finished rectangle within the
// card for a right-to-left layout. Mirroring earlier would break the sums that derive one part
// from another.
StockTakeCountDelegate::Parts StockTakeCountDelegate::partsOf(const QRect& rect,
                                                              Qt::LayoutDirection direction) {
    Parts parts;
    parts.card = rect.adjusted(0, 0, 0, -countGap);
    const QRect inner = parts.card.adjusted(countPad, countPad, -countPad, -countPad);
    const auto place = [&](const QRect& r) { return QStyle::visualRect(direction, parts.card, r); };
    if (isWide(rect)) {
        const int mid = inner.center().y();
        int x = inner.right() + 1 - countBadgeWidth;
        const QRect badge(x, mid - 14, countBadgeWidth, 28);
        x -= countSpacing + countButton;
        const QRect plus(x, mid - countButton / 2, countButton, countButton);
        x -= countSpacing + countFieldWidth;
        const QRect field(x, mid - countFieldHeight / 2, countFieldWidth, countFieldHeight);
        x -= countSpacing + countButton;
        const QRect minus(x, mid - countButton / 2, countButton, countButton);
        x -= countSpacing + countSystemWidth;
        const QRect system(x, inner.top(), countSystemWidth, inner.height());
        const QRect name(inner.left(), inner.top(), x - countSpacing - inner.left(),
                         inner.height());
        // The values follow the declaration order of Parts. The list is complete before the
        // assignment happens, so place still mirrors within the card set above.
        parts = {parts.card,   place(name), place(system), place(minus),
                 place(field), place(plus), place(badge)};
        return parts;
    }
    const int nameHeight = QFontMetrics(look::font(TextRole::label)).height();
    // Half the inner width, but at most 160: an inner width of 300 gives 150 and leaves the name
    // 142, while 400 gives 160.
    const int systemWidth = std::min(inner.width() / 2, 160);
    const QRect name(inner.left(), inner.top(), inner.width() - systemWidth - countSpacing,
                     nameHeight);
    const QRect system(inner.right() + 1 - systemWidth, inner.top(), systemWidth, nameHeight);
    // The centre line of the second row; the 36-pixel buttons are centred on it beside the
    // 40-pixel field and so start 2 pixels lower.
    const int mid = inner.top() + nameHeight + countSpacing + countFieldHeight / 2;
    const QRect minus(inner.left(), mid - countButton / 2, countButton, countButton);
    const QRect field(minus.right() + 1 + countSpacing, mid - countFieldHeight / 2, countFieldWidth,
                      countFieldHeight);
    const QRect plus(field.right() + 1 + countSpacing, mid - countButton / 2, countButton,
                     countButton);
    const QRect badge(inner.right() + 1 - countBadgeWidth, mid - 14, countBadgeWidth, 28);
    return {parts.card,   place(name), place(system), place(minus),
            place(field), place(plus), place(badge)};
}

QSize StockTakeCountDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex&) const {
    // The height depends on the width, so a resize across the threshold needs the lines laid out
    // again.
    const int height = isWide(option.rect) ? wideRowHeight : narrowHeight();
    // No width of its own: the view gives each line its viewport's width.
    return {0, height + countGap};
}

void StockTakeCountDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    using namespace stock_take_rules;
    const ShellColors& colors = ShellColors::current();
    const StockTakeTexts& texts = StockTakeTexts::current();
    const StockTakeItem& item = m_model.itemAt(index.row());
    // The field shows this count, while the badge and the hue follow the variance held in the
    // item.
    const double count = m_model.countAt(index.row());
    const Qt::LayoutDirection direction = option.direction;
    const Parts parts = partsOf(option.rect, direction);
    const ShellColors::Tint& tint = colors.tint(varianceHue(item.variance));
    // The view goes on using this painter, so the font, pen and render hint set below are undone
    // at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    tile::Card card = tile::rowCard();
    if (item.variance != 0.0)
        card.edge = look::translucent(tint.solid, look::Alpha::edge);
    tile::paintCard(painter, parts.card, card);

    const Qt::Alignment start = Qt::AlignVCenter | Qt::AlignLeading;
    const QFont nameFont = look::font(TextRole::label);
    painter->setFont(nameFont);
    painter->setPen(colors.textPrimary);
    drawDataText(
        *painter, parts.name, direction, start,
        QFontMetrics(nameFont).elidedText(item.productName, Qt::ElideRight, parts.name.width()));
    const QFont small = look::font(TextRole::caption);
    painter->setFont(small);
    painter->setPen(colors.textSecondary);
    const bool wide = isWide(option.rect);
    // The wide form has room for the bare figure alone; the narrow one sets the figure into a line
    // of text.
    const QString system = wide ? quantityText(item.systemQuantity)
                                : texts.systemQtyLine.arg(quantityText(item.systemQuantity));
    // Figures keep their own direction ("+2.0", never "2.0+") in either row.
    drawDataText(*painter, parts.system, direction,
                 Qt::AlignVCenter | (wide ? Qt::AlignHCenter : Qt::AlignTrailing),
                 QFontMetrics(small).elidedText(system, Qt::ElideRight, parts.system.width()));

    // The buttons: tonal squares with their icons; −1 is dimmed at 0.
    const auto button = [&](const QRect& rect, const QString& icon, bool enabled) {
        // The enabled flag picks colours and nothing else.
        QPainterPath path;
        path.addRoundedRect(QRectF(rect), 8, 8);
        painter->fillPath(path, look::translucent(colors.primary, enabled ? look::Alpha::chip
                                                                          : look::Alpha::disabled));
        tile::drawIcon(painter, rect.adjusted(9, 9, -9, -9), icon,
                       enabled ? colors.primary : colors.textSecondary);
    };
    button(parts.minus, QStringLiteral("minus"), count > 0.0);
    button(parts.plus, QStringLiteral("add"), true);
    tile::paintCard(painter, parts.field,
                    {.ground = colors.inputFill, .edge = colors.border, .radius = 6});
    // The same text role as the editor's, so the figure keeps its font when editing starts.
    const QFont bold = look::font(TextRole::label);
    painter->setFont(bold);
    painter->setPen(colors.textPrimary);
    drawDataText(*painter, parts.field, direction, Qt::AlignCenter, countText(count));

    QPainterPath badge;
    badge.addRoundedRect(QRectF(parts.badge), 8, 8);
    painter->fillPath(badge, look::translucent(tint.solid, look::Alpha::wash));
    painter->setPen(tint.solid);
    painter->setFont(look::font(TextRole::tag));
    drawDataText(*painter, parts.badge, direction, Qt::AlignCenter, varianceText(item.variance));
    painter->restore();
}

QWidget* StockTakeCountDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex& index) const {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("countField"));
    edit->setAlignment(Qt::AlignCenter);
    look::setTextRole(edit, TextRole::label);
    edit->setValidator(unsignedNumberValidator(false, edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // Filled before the signal is connected, and setText does not emit textEdited anyway, so
    // opening an editor never writes to the model.
    edit->setText(stock_take_rules::countText(m_model.countAt(index.row())));
    // The line is remembered by id, not by row, because rows may shift while the editor is open.
    const QString id = m_model.itemAt(index.row()).id;
    // With the editor as context object the connection ends when the editor is destroyed.
    connect(edit, &QLineEdit::textEdited, edit, [model = &m_model, id](const QString& text) {
        const auto count = stock_take_rules::countFromText(text);
        // Text that reads as no count leaves the model at its last value: deleting "12" by
        // backspace reports 1 and then nothing, so the count stays 1.
        if (!count)
            return;
        // Looks up the present row of the id at each change; if the line has gone, nothing is
        // written.
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->itemAt(row).id == id)
                return model->setCount(row, *count);
    });
    return edit;
}

void StockTakeCountDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // A new count is written into the field unless its text already reads
    // as it (a typed leading zero stays as typed).
    auto* edit = qobject_cast<QLineEdit*>(editor);
    const double count = m_model.countAt(index.row());
    // The view also calls this when the row's data changes, including after the user's own typing.
    // A typed "05" reads as 5 and is left alone, but a count raised to 6 by other means replaces
    // it. An empty field reads as no count, which differs from any number, so such a call fills it
    // again.
    if (edit && stock_take_rules::countFromText(edit->text()) != std::optional(count))
        edit->setText(stock_take_rules::countText(count));
}

// Must stay overridden though empty: the base class would write the editor's text into the model
// through setData when the editor commits.
void StockTakeCountDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {
    // Every change was given as it was typed.
}

void StockTakeCountDelegate::updateEditorGeometry(QWidget* editor,
                                                  const QStyleOptionViewItem& option,
                                                  const QModelIndex&) const {
    // The field is already mirrored for the layout direction, so it is used as it is.
    editor->setGeometry(partsOf(option.rect, option.direction).field);
}
