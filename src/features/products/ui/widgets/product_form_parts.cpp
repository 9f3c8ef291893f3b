/*
 * Supplies the field checks, field builders and sheet helpers that product forms are put together
 * from. A check returns an error text, or nullopt for accepted input, and formField hands it to
 * the field. numberField and digitsField start from formField and add input hints, and digitsField
 * also filters the typing. A sheet takes its frame from sheetLayout and reports through
 * showSheetError or closeWithMessage.
 */
#include "features/products/ui/widgets/product_form_parts.h"

#include "core/l10n/common_texts.h"
#include "features/products/providers/product_form_values.h"
#include "features/products/ui/product_form_texts.h"
#include "features/products/ui/product_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

std::optional<QString> requiredPrice(const QString& text) {
    // A refused price gets the same text as a missing one, so "-1" is also reported as required.
    if (!sellingPriceAccepted(text))
        return CommonTexts::current().fieldRequired;
    return std::nullopt;
}

std::optional<QString> requiredNumber(const QString& text) {
    // optionalNumberAccepted lets an empty text through, so a required field has to test for blank
    // itself; spaces alone count as blank.
    if (text.trimmed().isEmpty() || !optionalNumberAccepted(text))
        return CommonTexts::current().fieldRequired;
    return std::nullopt;
}

std::optional<QString> optionalNumber(const QString& text) {
    if (!optionalNumberAccepted(text))
        return CommonTexts::current().enterValidNumber;
    return std::nullopt;
}

std::optional<QString> optionalWholeNumber(const QString& text) {
    if (!optionalWholeNumberAccepted(text))
        return CommonTexts::current().enterValidNumber;
    return std::nullopt;
}

LTextField* formField(const QString& name, const QString& label, QWidget* parent,
                      LTextField::Validator check) {
    auto* f = new LTextField(label, parent);
    f->setObjectName(name);
    // The default check is empty and tests false, which leaves the field without a validator.
    if (check)
        f->setValidator(check);
    return f;
}

LTextField* numberField(const QString& name, const QString& label, QWidget* parent,
                        LTextField::Validator check) {
    LTextField* f = formField(name, label, parent, check);
    // The hint only steers on-screen keyboards. Letters can still come from a hardware keyboard,
    // so the check has to refuse them.
    f->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return f;
}

// Digits only can be typed; the check still refuses a number too large to keep.
LTextField* digitsField(const QString& name, const QString& label, QWidget* parent) {
    LTextField* f = formField(name, label, parent, optionalWholeNumber);
    f->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    // The pattern must match the whole text, so typing "a" after "12" changes nothing, while an
    // empty text still matches and the field can be cleared. QLineEdit does not own its validator,
    // hence the field as parent.
    f->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), f));
    return f;
}

QHBoxLayout* fieldPair(QWidget* start, QWidget* end) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Top alignment keeps the two inputs level when only one field has grown taller.
    row->addWidget(start, 1, Qt::AlignTop);
    row->addWidget(end, 1, Qt::AlignTop);
    // The row has no parent yet; the layout it is added to takes ownership.
    return row;
}

void showAsVariantsStock(LTextField* quantity) {
    // Read-only stops typing but not code, so the sum can still be set.
    quantity->lineEdit()->setReadOnly(true);
    look::setTone(quantity->lineEdit(), look::Tone::muted);
    quantity->setCaption(ProductFormTexts::current().stockFromVariants);
}

QVBoxLayout* sheetLayout(QDialog* sheet, const QString& title, const QString& subtitle,
                         const QString& iconName) {
    sheet->setModal(true);
    sheet->setMinimumWidth(420);
    // Installed on the sheet here; callers append their own fields to the returned column.
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(20, 16, 20, 16);
    auto* handle = new QLabel(sheet);
    handle->setFixedSize(40, 4);
    look::setComponent(handle, look::Component::handle);
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    auto* titleRow = new QHBoxLayout;
    if (!iconName.isEmpty()) {
        auto* icon = new QLabel(sheet);
        look::setIconPixmap(icon, iconName, look::Tone::primary, 24);
        titleRow->addWidget(icon);
    }
    auto* heading = new QLabel(title, sheet);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    heading->setTextFormat(Qt::PlainText);
    look::setTextRole(heading, TextRole::heading);
    titleRow->addWidget(heading, 1);
    layout->addLayout(titleRow);
    if (!subtitle.isEmpty()) {
        auto* line = new QLabel(subtitle, sheet);
        line->setTextFormat(Qt::PlainText);
        look::setTone(line, look::Tone::muted);
        layout->addWidget(line);
    }
    return layout;
}

LButton* newSaveButton(QWidget* parent) {
    auto* button = new LButton(ProductTexts::current().save, LButtonVariant::primary, parent);
    button->setObjectName(QStringLiteral("saveButton"));
    button->setIconName(QStringLiteral("check"));
    button->setFullWidth(true);
    return button;
}

void showSheetError(QWidget* sheet, const QString& error) {
    MessageBar::show(sheet, ProductTexts::current().errorPrefix + error);
}

void closeWithMessage(QDialog* sheet, const QString& message) {
    // The message goes to the parent because accept() hides the sheet, and a bar shown on the
    // sheet would vanish with it.
    QWidget* owner = sheet->parentWidget() ? sheet->parentWidget() : sheet;
    sheet->accept();
    MessageBar::show(owner, message, 4000, ShellColors::current().success);
}
