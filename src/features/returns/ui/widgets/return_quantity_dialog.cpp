/*
 * Asks for the quantity and price of one return line in a window-modal dialog and hands both to a
 * callback. It serves two cases: adding, where both fields are typed, and editing, where only the
 * quantity is and it may not exceed a given most. The function returns while the dialog is still
 * open; the callback runs later, on a valid confirmation, and not at all on cancel.
 */
#include "features/returns/ui/widgets/return_quantity_dialog.h"

#include "core/l10n/common_texts.h"
#include "core/utils/formatters.h"
#include "features/orders/data/sale_take_back.h"
#include "features/returns/data/return_texts.h"
#include "features/returns/providers/return_draft.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

LTextField* returnNumberField(QWidget* parent, const QString& name, const QString& label,
                              const QString& text) {
    auto* field = new LTextField(label, parent);
    field->setObjectName(name);
    field->setText(text);
    // A hint for on-screen keyboards only; it does not stop other text, so positiveIn() still has
    // to check what was typed.
    field->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

// The number typed, when it is one above zero; otherwise the field is marked.
std::optional<double> positiveIn(LTextField* field) {
    const std::optional<double> value = ReturnDraft::positiveNumber(field->text());
    if (!value) {
        field->setError(CommonTexts::current().enterValidNumber);
        return std::nullopt;
    }
    // Takes away the mark of an earlier attempt once the value is good.
    field->setError(std::nullopt);
    return value;
}

} // namespace

void showReturnQuantityDialog(QWidget* parent, const QString& productName, double price,
                              std::function<void(double, double)> onAdd,
                              std::optional<ReturnQuantityEdit> edit) {
    const ReturnTexts& texts = ReturnTexts::current();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("returnQuantityDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(productName);
    dialog->setModal(true);
    dialog->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(productName, dialog);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    look::setTextRole(heading, TextRole::heading);
    layout->addWidget(heading);
    // Twelve significant digits keep 2.5 as "2.5" and 3 as "3", and show a sum such as 0.1 + 0.2
    // as "0.3" without its rounding tail.
    auto* quantity = returnNumberField(dialog, QStringLiteral("quantityField"), texts.quantity,
                                       edit ? QString::number(edit->quantity, 'g', 12) : "1");
    auto* priceField = returnNumberField(dialog, QStringLiteral("priceField"), texts.price,
                                         plainAmountText(price));
    layout->addWidget(quantity);
    layout->addWidget(priceField);
    // When editing, the price is not open to change: the field is hidden and the price passed in
    // goes back to the callback unread from it.
    priceField->setVisible(!edit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new LButton(texts.cancel, LButtonVariant::text, dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* add = new LButton(edit ? texts.save : texts.add, LButtonVariant::primary, dialog);
    add->setObjectName(QStringLiteral("addButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Captured by copy, because the locals and parameters are gone by the time the button is
    // clicked.
    QObject::connect(add, &QPushButton::clicked, dialog, [=] {
        // Both fields are read before either result is tested, so two bad entries are marked at
        // once.
        const auto q = positiveIn(quantity);
        const auto p = edit ? std::optional(price) : positiveIn(priceField);
        if (!q || !p)
            return;
        // The small margin lets rounding pass: with a most of 0.3, a computed 0.30000000000000004
        // is accepted and 0.31 is refused. The dialog stays open with the reason on the field.
        if (edit && *q > edit->most + 1e-9) {
            quantity->setError(saleTakeBack::refusalText({productName, edit->most}));
            return;
        }
        // The dialog closes before the callback runs. Qt defers the deletion on close to the event
        // loop, so the captured callback and values are still valid on the next line.
        dialog->accept();
        onAdd(*q, *p);
    });
    dialog->open();
    quantity->lineEdit()->setFocus();
    // The preset text is selected, so typing replaces it.
    quantity->lineEdit()->selectAll();
}
