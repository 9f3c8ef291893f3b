/*
 * Paints the opening inventory cards and supplies the line edits for typing quantities into them.
 * Measuring, painting and editing all start from the model's fields for a row: one field without a
 * variant gives a compact card, variants give one line each. fieldRects() is the shared geometry,
 * so the editor's line edits cover the painted boxes exactly. Typed numbers go to the model at
 * once through report(), which leaves nothing to commit when the editor closes. The row is
 * expected to have at least one field, since the first one decides the layout.
 */
#include "features/stock_take/ui/widgets/opening_inventory_delegate.h"

#include "features/stock/providers/stock_providers.h"
#include "features/stock_take/data/stock_take_texts.h"
#include "features/stock_take/providers/opening_inventory_edits.h"
#include "features/stock_take/ui/models/opening_inventory_model.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/tile_painting.h"
#include "shared/widgets/typed_number_validator.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QValidator>

namespace {

// Sizes in pixels shared by sizeHint(), fieldRects() and paint(). The gap is part of a row's
// height but lies below the painted card, which is what separates neighbouring cards.
constexpr int openingCardGap = 6;
constexpr int openingPadX = 14;
constexpr int openingPadY = 10;
constexpr int openingFieldWidth = 90;
constexpr int openingFieldHeight = 40;
constexpr int openingLineGap = 6;

// The fonts are the theme's, read when a card is measured or painted.
QFont openingBoldFont(const QFont&) {
    return look::font(TextRole::subheading);
}

QFont openingSmallFont(const QFont&) {
    return look::font(TextRole::caption);
}

// The name and the stock line with 2 pixels between them: font heights of 20 and 14 give 36.
// paint() leaves the same 2 pixels when it draws the pair.
int headHeight(const QFont& base) {
    return QFontMetrics(openingBoldFont(base)).height() + 2 +
           QFontMetrics(openingSmallFont(base)).height();
}

QString currentStockLine(double quantity) {
    return StockTakeTexts::current().currentStock + QStringLiteral(": ") +
           stockQuantityText(quantity);
}

} // namespace

OpeningInventoryDelegate::OpeningInventoryDelegate(OpeningInventoryModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model) {}

// A compact card is as high as the taller of its text and its field: with 36 of text the field's
// 40 wins, giving 60 with the padding and 66 with the gap. With variants the fields are stacked
// under the name: a name height of 20 and three fields give 20 + 20 + 3 * 46 = 178, and 184 with
// the gap.
QSize OpeningInventoryDelegate::sizeHint(const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    const QList<OpeningField> fields = m_model.fieldsAt(index.row());
    int height = 2 * openingPadY + std::max(headHeight(option.font), openingFieldHeight);
    if (fields.size() > 1 || fields.front().variantId)
        height = 2 * openingPadY + QFontMetrics(openingBoldFont(option.font)).height() +
                 int(fields.size()) * (openingFieldHeight + openingLineGap);
    return {option.rect.width(), height + openingCardGap};
}

// Returns one rectangle per field, in the order of the model's fields and in the view's
// coordinates. The inner area must match the one in paint(), and the steps must match sizeHint():
// for three variants and a name height of 20, the fields start 26, 72 and 118 below the inner top,
// and the last ends at 158, exactly the inner height.
QList<QRect> OpeningInventoryDelegate::fieldRects(const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const {
    const QList<OpeningField> fields = m_model.fieldsAt(index.row());
    const QRect inner =
        option.rect.adjusted(openingPadX, openingPadY, -openingPadX, -openingPadY - openingCardGap);
    // QRect::right() is the last pixel inside, hence the + 1: an inner area from 14 with width 300
    // has right() 313, and the field then covers 224 to 313.
    const int x = inner.right() + 1 - openingFieldWidth;
    QList<QRect> rects;
    if (!fields.front().variantId) {
        rects << tile::placed(option.direction, inner,
                              QRect(x, inner.center().y() - openingFieldHeight / 2,
                                    openingFieldWidth, openingFieldHeight));
        return rects;
    }
    int y = inner.top() + QFontMetrics(openingBoldFont(option.font)).height() + openingLineGap;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        rects << tile::placed(option.direction, inner,
                              QRect(x, y, openingFieldWidth, openingFieldHeight));
        y += openingFieldHeight + openingLineGap;
    }
    return rects;
}

void OpeningInventoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    const StockTakeTexts& texts = StockTakeTexts::current();
    const QList<OpeningField> fields = m_model.fieldsAt(index.row());
    const bool pending = index.data(OpeningInventoryModel::PendingRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 0, 0, -openingCardGap);
    QPainterPath path;
    // Half a pixel inwards puts the one-pixel outline on pixel centres, so antialiasing does not
    // smear it over two rows.
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const QColor ground = look::translucent(colors.info, look::Alpha::hover);
    painter->fillPath(path, colors.card);
    // The tint is translucent and goes over the opaque card colour, so the view's background does
    // not shine through.
    if (pending)
        painter->fillPath(path, ground);
    painter->setPen(QPen(pending ? colors.info : colors.border, pending ? 1.5 : 1));
    painter->drawPath(path);

    const QRect inner = card.adjusted(openingPadX, openingPadY, -openingPadX, -openingPadY);
    const QFont bold = openingBoldFont(option.font);
    const QFont small = openingSmallFont(option.font);
    const Qt::Alignment start = tile::startAlignment(option.direction);
    // The text stops 12 pixels short of the field column, so a long name is elided before it
    // reaches the boxes.
    const int textWidth = inner.width() - openingFieldWidth - 12;
    const int nameHeight = QFontMetrics(bold).height();
    // Places a line of text in the column beside the fields. The indent is taken off the width as
    // well, so an indented line ends at the same edge as the name.
    const auto at = [&](int y, int height, int indent = 0) {
        return tile::placed(option.direction, inner,
                            QRect(inner.left() + indent, y, textWidth - indent, height));
    };
    const bool single = !fields.front().variantId;
    const int top = single ? inner.center().y() - headHeight(option.font) / 2 : inner.top();
    tile::drawElidedText(painter, at(top, nameHeight), start,
                         index.data(Qt::DisplayRole).toString(), bold, colors.textPrimary);
    const QList<QRect> rects = fieldRects(option, index);
    if (single) {
        tile::drawElidedText(painter, at(top + nameHeight + 2, QFontMetrics(small).height()), start,
                             currentStockLine(fields.front().stored), small, colors.textSecondary);
    } else {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QRect field = rects[i];
            // The two lines of a variant meet at the middle of its field: the label ends there and
            // the stock line begins there.
            const int lineTop = field.center().y() - QFontMetrics(small).height();
            tile::drawElidedText(painter, at(lineTop, QFontMetrics(small).height(), 16), start,
                                 QString::fromUtf8("↳ ") + fields[i].label, small,
                                 colors.textPrimary);
            tile::drawElidedText(
                painter,
                at(lineTop + QFontMetrics(small).height(), QFontMetrics(small).height(), 16), start,
                currentStockLine(fields[i].stored), small, colors.textSecondary);
        }
    }
    // The fields as they show when not being edited.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QRect field = rects[i];
        tile::paintCard(painter, field,
                        {.ground = colors.inputFill,
                         .edge = fields[i].pending ? colors.info : colors.border,
                         .radius = 6});
        // The box shows the pending number if there is one, and a pending 0 counts as one because
        // the value is optional. The stock line above goes on showing the stored quantity.
        const QString text = openingFieldText(fields[i].pending.value_or(fields[i].stored));
        tile::drawElidedText(painter, field.adjusted(4, 0, -4, 0), Qt::AlignCenter, text,
                             look::font(TextRole::label), colors.textPrimary);
    }
    Q_UNUSED(texts);
    painter->restore();
}

// One editor covers the whole card, with a line edit for each field, so the variants of a product
// are edited together. The line edits are filled here, from the pending value or else the stored
// one.
QWidget* OpeningInventoryDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const {
    auto* editor = new QWidget(parent);
    editor->setObjectName(QStringLiteral("openingFields"));
    const QString productId = index.data(OpeningInventoryModel::IdRole).toString();
    const QList<OpeningField> fields = m_model.fieldsAt(index.row());
    const QValidator* validator = unsignedNumberValidator(true, editor);
    for (const OpeningField& field : fields) {
        auto* edit = new QLineEdit(editor);
        edit->setObjectName(field.variantId ? QStringLiteral("variantQuantityField")
                                            : QStringLiteral("quantityField"));
        edit->setAlignment(Qt::AlignCenter);
        look::setTextRole(edit, TextRole::label);
        edit->setPlaceholderText(StockTakeTexts::current().enterQuantity);
        edit->setValidator(validator);
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        edit->setText(openingFieldText(field.pending.value_or(field.stored)));
        const std::optional<QString> variantId = field.variantId;
        // textEdited comes from the user's typing and not from setText(), so opening an editor
        // reports nothing. The ids are captured by value instead of the index, so a report still
        // names the right product if rows move. Text that gives no number is not reported, and the
        // model keeps what it had.
        connect(edit, &QLineEdit::textEdited, editor,
                [model = &m_model, productId, variantId](const QString& text) {
                    if (const auto value = openingFieldValue(text))
                        model->report(productId, variantId, *value);
                });
    }
    // The container has no input of its own, so focus given to it is handed to the first field.
    if (const auto edits = editor->findChildren<QLineEdit*>(); !edits.isEmpty())
        editor->setFocusProxy(edits.front());
    updateEditorGeometry(editor, option, index);
    return editor;
}

// Left empty on purpose of the flow above: the fields are filled when the editor is made, and a
// data change reaching an open editor must not overwrite the text or move the cursor while someone
// types.
void OpeningInventoryDelegate::setEditorData(QWidget*, const QModelIndex&) const {}

void OpeningInventoryDelegate::setModelData(QWidget*, QAbstractItemModel*,
                                            const QModelIndex&) const {
    // Every change was reported as it was typed.
}

// Fits the editor to the painted card, without the gap, and each line edit to its box. The line
// edits are matched to the rectangles by position, so they must be found in the order
// createEditor() made them; the loop stops at the shorter list.
void OpeningInventoryDelegate::updateEditorGeometry(QWidget* editor,
                                                    const QStyleOptionViewItem& option,
                                                    const QModelIndex& index) const {
    editor->setGeometry(option.rect.adjusted(0, 0, 0, -openingCardGap));
    const QList<QRect> rects = fieldRects(option, index);
    const auto edits = editor->findChildren<QLineEdit*>();
    // The rectangles are in the view's coordinates, but the line edits are placed relative to the
    // editor, whose corner is that of the row. A field at y 210 in a row starting at 184 therefore
    // goes to 26.
    for (qsizetype i = 0; i < edits.size() && i < rects.size(); ++i)
        edits[i]->setGeometry(rects[i].translated(-option.rect.topLeft()));
}
