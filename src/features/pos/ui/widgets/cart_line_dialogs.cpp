/*
 * Opens the windows that change a cart line: its quantity, its discount and its unit. The first
 * two share a frame with Cancel and Save and check their fields on Save, staying open when the
 * text is refused; the third is a sheet that answers on the first click. The show functions return
 * at once, so their handlers work on copies of what they need from the line, and the result leaves
 * only through the callback, which is called just before the window closes.
 */
#include "features/pos/ui/widgets/cart_line_dialogs.h"

#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "core/utils/number_parser.h"
#include "features/pos/ui/pos_texts.h"
#include "features/pos/ui/widgets/number_field.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/tile_painting.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// A dialog with a title, its content and Cancel / Save, deleted once closed.
struct DialogFrame {
    // The frame owns none of these; the widgets belong to the dialog and go with it when it
    // closes.
    QDialog* dialog;
    // Empty at first, between the heading and the buttons; the caller adds its fields here.
    QVBoxLayout* content;
    // Not connected yet: the caller has to do it, because only the caller knows whether the input
    // lets the dialog close.
    LButton* save;
};

// Builds the window but does not open it, so the caller can fill it in first.
DialogFrame dialogFrame(QWidget* parent, const QString& objectName, const QString& title) {
    const PosTexts& texts = PosTexts::current();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 20);
    auto* heading = new QLabel(title, dialog);
    // QLabel would otherwise guess the format and could read a text holding tags as rich text.
    heading->setTextFormat(Qt::PlainText);
    look::setTextRole(heading, TextRole::heading);
    layout->addWidget(heading);
    auto* content = new QVBoxLayout;
    content->setSpacing(12);
    layout->addLayout(content);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new LButton(texts.cancel, LButtonVariant::text, dialog);
    cancel->setObjectName("cancelButton");
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* save = new LButton(texts.save, LButtonVariant::primary, dialog);
    save->setObjectName("saveButton");
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    return {dialog, content, save};
}

LTextField* numberField(QWidget* parent, const QString& objectName, const QString& label,
                        const QString& text) {
    auto* field = new LTextField(label, parent);
    field->setObjectName(objectName);
    field->setText(text);
    // This only suggests a keyboard to the input method and does not restrict the text, so the
    // handlers still have to parse what was typed.
    field->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

// The unit picker's rows: a radio mark, the unit's name and its factor's tag.
class UnitRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Filled in by showUnitPicker for each row; both lie above Qt::UserRole, clear of Qt's own
    // roles.
    enum Role { FactorRole = Qt::UserRole + 1, MarkedRole };

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // showUnitPicker works out the list's height with the same font height + 24; the two have
        // to change together. The width is nominal, as paint uses the row it is given.
        return QSize(200, QFontMetrics(option.font).height() + 24);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const ShellColors& colors = ShellColors::current();
        const PosTexts& texts = PosTexts::current();
        const Qt::LayoutDirection dir = option.direction;
        // The gap around the row keeps the hover backgrounds of neighbouring rows apart.
        const QRect row = option.rect.adjusted(4, 2, -4, -2);
        const bool marked = index.data(MarkedRole).toBool();
        const double factor = index.data(FactorRole).toDouble();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(look::translucent(colors.primary, look::Alpha::selected));
            painter->drawRoundedRect(row, 8, 8);
        }
        // The pieces are laid out from the left edge and mirrored within the row, so the radio
        // mark leads in either direction.
        const QRect radio =
            tile::placed(dir, row, QRect(row.left() + 8, row.center().y() - 9, 18, 18));
        painter->setPen(QPen(marked ? colors.primary : colors.border, 2));
        painter->setBrush(Qt::NoBrush);
        // Moved in by half the pen's width of 2, the ring stays within its 18 pixel square; the
        // dot, moved in by 5, is 8 across.
        painter->drawEllipse(QRectF(radio).adjusted(1, 1, -1, -1));
        if (marked) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(colors.primary);
            painter->drawEllipse(QRectF(radio).adjusted(5, 5, -5, -5));
        }
        // An exact comparison: only a factor of precisely 1 gets the base unit's label and colour,
        // while 1.5 gets a factor tag.
        const bool base = factor == 1.0;
        const QFont tagFont = look::font(TextRole::tag);
        const QString tag = base ? texts.baseUnit : unitFactorTag(factor);
        const tile::Pill pill = tile::tintedPill(base ? colors.primary : colors.accent);
        // Measured before the name is placed, because the name gets the width the tag leaves over.
        const int tagWidth = tile::pillWidth(tagFont, tag, pill);
        const int tagHeight = QFontMetrics(tagFont).height() + 4;
        const QRect tagArea =
            tile::placed(dir, row,
                         QRect(row.right() - 8 - tagWidth, row.center().y() - tagHeight / 2,
                               tagWidth, tagHeight));
        tile::paintPill(painter, tagArea, dir, tag, pill, tagFont);
        // In a row 300 wide with a tag of 40, the name starts at 36, is 204 wide and ends at 240;
        // the tag begins at 251.
        const QRect name = tile::placed(
            dir, row,
            QRect(row.left() + 36, row.top(), row.width() - 36 - tagWidth - 20, row.height()));
        tile::drawElidedText(painter, name, tile::startAlignment(dir),
                             index.data(Qt::DisplayRole).toString(), option.font,
                             colors.textPrimary);
        painter->restore();
    }
};

} // namespace

QString unitFactorTag(double factor) {
    return QStringLiteral("x") + shortestRealText(factor);
}

// The quantity and the total are two ways to enter one value. Typing a quantity recalculates the
// total; typing a total works back to the quantity, but only until a quantity has been typed,
// which then takes precedence until the dialog closes.
void showCartLineEditDialog(QWidget* parent, const CartItem& line,
                            std::function<void(double)> onSave) {
    const PosTexts& texts = PosTexts::current();
    const DialogFrame frame = dialogFrame(parent, "cartLineEditDialog", texts.editCartItem);
    QDialog* dialog = frame.dialog;
    // Copied because the handlers run after this function has returned, when the line may be gone.
    const double price = line.price;
    auto* priceLabel =
        new QLabel(texts.unitPrice + QStringLiteral(": ") + Formatters::amount(price), dialog);
    priceLabel->setTextFormat(Qt::PlainText);
    look::setText(priceLabel, TextRole::caption, look::Tone::muted);
    frame.content->addWidget(priceLabel);
    auto* quantityField =
        numberField(dialog, "quantityField", texts.quantity, cartQuantityText(line.quantity));
    auto* totalField = numberField(dialog, "totalField", texts.totalLinePrice,
                                   plainAmountText(price * line.quantity));
    frame.content->addWidget(quantityField);
    frame.content->addWidget(totalField);
    auto* note = new QLabel(texts.quantityFirstNote, dialog);
    note->setObjectName("editNote");
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    look::setComponent(note, look::Component::note);
    look::setTone(note, look::Tone::primary);
    frame.content->addWidget(note);

    // What the dialog will save (none while what was typed is refused), and
    // whether the quantity was typed in.
    struct Edit {
        std::optional<double> quantity;
        bool quantityEdited = false;
    };
    // Starts at the line's own quantity, so Save without typing hands that back. The handlers
    // capture by value, and the shared pointer lets all of them see the same Edit.
    auto edit = std::make_shared<Edit>(Edit{line.quantity});
    QObject::connect(quantityField, &LTextField::edited, dialog, [=](const QString&) {
        // Set for good: nothing clears it, and the total's handler returns early from now on.
        edit->quantityEdited = true;
        edit->quantity = fieldQuantity(quantityField, false);
        // While the quantity is refused the total keeps its last figure.
        if (edit->quantity)
            totalField->setText(plainAmountText(price * *edit->quantity));
        // A mark left by an earlier refused total has to go, since the quantity now decides and
        // Save leaves the quantity unmarked while the total has an error.
        totalField->setError(std::nullopt);
        note->setText(PosTexts::current().quantityFirstNote);
    });
    QObject::connect(totalField, &LTextField::edited, dialog, [=](const QString& text) {
        if (edit->quantityEdited)
            return;
        note->setText(PosTexts::current().priceFirstNote);
        const std::optional<double> total = parseUserNumber(text);
        // Called for the mark it puts on the field; the number it returns is not needed, as total
        // already holds it.
        fieldNumber(totalField, 0.0);
        if (!total) {
            // Without a readable total there is nothing to save, and the quantity worked out
            // earlier must not be saved in its place.
            edit->quantity.reset();
            return;
        }
        // At a unit price of zero no quantity follows from a total, and the division must not be
        // done.
        if (price > 0) {
            // At a price of 12.50 a total of 50 gives 4. Save hands over this quotient itself, not
            // the text shown in the field.
            const double quantity = *total / price;
            quantityField->setText(cartQuantityText(quantity));
            // A total of 0 gives a quantity of 0, which counts as none; the mark then goes under
            // the quantity, since the total itself could be read.
            edit->quantity = quantity > 0 ? std::optional(quantity) : std::nullopt;
            quantityField->setError(edit->quantity
                                        ? std::nullopt
                                        : std::optional(PosTexts::current().quantityAboveZero));
        }
    });
    QObject::connect(frame.save, &QPushButton::clicked, dialog, [=] {
        // When the total is already marked, the quantity is not marked as well, so the user sees
        // the one field to correct.
        if (!edit->quantity) {
            // Marked under its field; nothing is saved.
            if (!totalField->error())
                fieldQuantity(quantityField, true);
            qCDebug(lcUi) << "CartLineEditDialog: quantity refused";
            return;
        }
        qCDebug(lcUi) << "CartLineEditDialog: save quantity" << *edit->quantity;
        onSave(*edit->quantity);
        dialog->accept();
    });
    // open() shows the dialog and returns at once; from here on the connections above do the work.
    dialog->open();
    quantityField->lineEdit()->setFocus();
}

void showItemDiscountDialog(QWidget* parent, const CartItem& line,
                            std::function<void(double)> onSave) {
    const PosTexts& texts = PosTexts::current();
    const DialogFrame frame = dialogFrame(parent, "itemDiscountDialog", texts.itemDiscount);
    QDialog* dialog = frame.dialog;
    auto* field =
        numberField(dialog, "discountField", texts.discount, plainAmountText(line.discount));
    frame.content->addWidget(field);
    // Marks a refused text while it is being typed; the number itself is read again on Save.
    QObject::connect(field, &LTextField::edited, dialog,
                     [field](const QString&) { fieldNumber(field, 0.0); });
    const double price = line.price;
    QObject::connect(frame.save, &QPushButton::clicked, dialog, [=] {
        // An empty field clears the discount; a refused text saves nothing.
        const double discount = fieldNumber(field, 0.0);
        // The error, and not the number, tells a refused text from an empty field, which is a
        // valid way to ask for 0.
        if (field->error())
            return;
        // A discount of 15 on a unit price of 12.50 is handed over as 12.50.
        onSave(boundedDiscount(discount, price));
        dialog->accept();
    });
    dialog->open();
    field->lineEdit()->setFocus();
    // With the old discount selected, the first key typed replaces it.
    field->lineEdit()->selectAll();
}

// Shows one row per unit, in the order given. A click is final: there is no Save, and picking the
// marked unit calls back as well.
void showUnitPicker(QWidget* parent, const CartItem& line, const QList<ProductUnit>& units,
                    std::function<void(const ProductUnit&)> onPick) {
    const PosTexts& texts = PosTexts::current();
    auto* sheet = new LBottomSheet(
        parent, {.initial = 0.6, .smallest = 0.3, .largest = 0.9, .fitContent = true}, 520);
    sheet->setObjectName("unitPicker");
    QWidget* panel = sheet->panel();
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 20);
    body->setSpacing(12);
    auto* title = new QLabel(texts.selectUnit, panel);
    title->setTextFormat(Qt::PlainText);
    look::setTextRole(title, TextRole::heading);
    body->addWidget(title);
    auto* list = new QListWidget(panel);
    list->setObjectName("unitList");
    list->setFrameShape(QFrame::NoFrame);
    // Together with the hover attribute this makes the view report the row under the pointer,
    // which the delegate needs for its background.
    list->setMouseTracking(true);
    list->viewport()->setAttribute(Qt::WA_Hover);
    // A view does not take ownership of its delegate, so the list is made its parent.
    list->setItemDelegate(new UnitRowDelegate(list));
    // The line's current unit is shown by MarkedRole, so the view's own selection has no part in
    // it.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    for (const ProductUnit& unit : units) {
        auto* item = new QListWidgetItem(unit.unitName, list);
        item->setData(UnitRowDelegate::FactorRole, unit.factor);
        // A named unit is matched by name; a line without one marks the unit whose factor is
        // exactly 1. A name missing from the list leaves all rows unmarked.
        const bool marked = line.unitName ? unit.unitName == *line.unitName : unit.factor == 1.0;
        item->setData(UnitRowDelegate::MarkedRole, marked);
    }
    // Shows six rows at most and scrolls beyond that. With a font height of 16 a row takes 40, so
    // 3 units give 124 and 10 units give 244.
    list->setFixedHeight(
        std::min(6, int(units.size())) * (QFontMetrics(list->font()).height() + 24) + 4);
    body->addWidget(list);
    sheet->contentLayout()->addLayout(body);
    QObject::connect(list, &QListWidget::itemClicked, sheet, [=](QListWidgetItem* item) {
        // Rows were added in the order of units, so the row number is the index. The handler holds
        // its own copy of the list, and sorting the widget would break the match.
        const ProductUnit unit = units.at(list->row(item));
        onPick(unit);
        sheet->dismiss();
    });
    sheet->open();
}
