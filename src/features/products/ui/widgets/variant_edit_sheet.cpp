/*
 * Builds the sheet's fields, fills them from a variant or with defaults, and on save turns their
 * text into one set of values for the repository. The optional variant given at construction
 * decides between adding and editing: it picks the title, the starting text and the repository
 * call. The button's loading state marks a save in flight, and the quantity text remembered at
 * opening lets an edit tell a changed stock from an untouched one.
 */
#include "features/products/ui/widgets/variant_edit_sheet.h"

#include "core/utils/bound_task.h"
#include "core/utils/form_text.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "core/utils/number_parser.h"
#include "features/products/data/product_variant_repository.h"
#include "features/products/ui/product_form_texts.h"
#include "features/products/ui/product_texts.h"
#include "features/products/ui/widgets/product_form_parts.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

VariantEditSheet::VariantEditSheet(ProductVariantRepository& repository, QString productId,
                                   std::optional<ProductVariant> variant, QWidget* parent)
    : QDialog(parent)
    , m_repository(repository)
    , m_productId(std::move(productId))
    , m_variant(std::move(variant)) {
    setObjectName(QStringLiteral("variantEditSheet"));
    // The field pointers are null until buildFields() has run, so filling, connecting and focusing
    // come after it.
    buildFields();
    fill();
    connect(m_save, &QPushButton::clicked, this, &VariantEditSheet::save);
    m_name->lineEdit()->setFocus();
}

void VariantEditSheet::buildFields() {
    const ProductTexts& texts = ProductTexts::current();
    const ProductFormTexts& form = ProductFormTexts::current();
    QVBoxLayout* layout =
        sheetLayout(this, isEdit() ? form.editVariant : form.addVariant, {}, "layers");
    m_name = formField(QStringLiteral("nameField"), form.variantName + QStringLiteral(" (EN) *"),
                       this, LTextField::required);
    m_nameAr =
        formField(QStringLiteral("nameArField"), form.variantName + QStringLiteral(" (AR)"), this);
    m_nameAr->lineEdit()->setLayoutDirection(Qt::RightToLeft);
    m_code = formField(QStringLiteral("codeField"), form.variantCode, this);
    m_barcode = formField(QStringLiteral("barcodeField"), form.barcode, this);
    m_sellingPrice = numberField(QStringLiteral("sellingPriceField"),
                                 texts.sellingPrice + QStringLiteral(" *"), this, requiredNumber);
    m_purchasePrice = numberField(QStringLiteral("purchasePriceField"), texts.purchasePrice, this);
    m_quantity = numberField(QStringLiteral("quantityField"), texts.stockQuantity, this);
    m_tax = numberField(QStringLiteral("taxField"), texts.taxRate, this);
    m_discount = numberField(QStringLiteral("discountField"), form.discountAmount, this);
    m_reorderLevel = digitsField(QStringLiteral("reorderLevelField"), form.lowStock, this);
    m_save = newSaveButton(this);
    layout->addWidget(m_name);
    layout->addWidget(m_nameAr);
    layout->addLayout(fieldPair(m_code, m_barcode));
    layout->addLayout(fieldPair(m_sellingPrice, m_purchasePrice));
    layout->addLayout(fieldPair(m_quantity, m_tax));
    layout->addLayout(fieldPair(m_discount, m_reorderLevel));
    layout->addWidget(m_save);
}

void VariantEditSheet::fill() {
    if (!m_variant) {
        // A new variant starts with these four at 0 and both prices blank. save() reads a blank
        // purchase price as 0, while the selling price's validator asks for a number.
        for (LTextField* f : {m_quantity, m_tax, m_discount, m_reorderLevel})
            f->setText(QStringLiteral("0"));
        m_openingQuantity = m_quantity->text();
        return;
    }
    const ProductVariant& v = *m_variant;
    m_name->setText(v.name);
    m_nameAr->setText(v.nameAr.value_or(QString()));
    m_code->setText(v.code.value_or(QString()));
    m_barcode->setText(v.barcode.value_or(QString()));
    m_sellingPrice->setText(plainAmountText(v.sellingPrice));
    m_purchasePrice->setText(plainAmountText(v.purchasePrice));
    // Truncation goes toward zero, so 2.5 shows as 2 and -2.5 as -2.
    m_quantity->setText(QString::number(qint64(std::trunc(v.quantity))));
    m_tax->setText(decimalText(v.tax));
    m_discount->setText(decimalText(v.discount));
    m_reorderLevel->setText(QString::number(v.reorderLevel));
    // Read back from the field rather than worked out from the figure, so that both sides of the
    // comparison in save() come from the same widget.
    m_openingQuantity = m_quantity->text();
}

void VariantEditSheet::save() {
    bool valid = true;
    // &= does not short-circuit, so each listed field is validated even after one has failed. The
    // Arabic name, code and barcode are left out because they may be blank.
    for (LTextField* f :
         {m_name, m_sellingPrice, m_purchasePrice, m_quantity, m_tax, m_discount, m_reorderLevel})
        valid &= f->validate();
    // save() is public, so it checks for a running save itself; without this a second call could
    // create the variant twice.
    if (!valid || m_save->isLoading())
        return;
    // The stock shows as a whole number: an untouched field keeps the stored figure.
    const bool quantityKept = isEdit() && m_quantity->text() == m_openingQuantity;
    // No quantity means the stock is left alone. With 2.5 stored the field opens as 2: saved as 2
    // it passes none, changed to 3 it passes 3. A new variant passes a number in either case.
    const VariantValues values{
        .name = m_name->text().trimmed(),
        .nameAr = blankAsNone(m_nameAr->text()),
        .code = blankAsNone(m_code->text()),
        .barcode = blankAsNone(m_barcode->text()),
        .sellingPrice = parseUserNumberOrZero(m_sellingPrice->text()),
        .purchasePrice = parseUserNumberOrZero(m_purchasePrice->text()),
        .quantity =
            quantityKept ? std::nullopt : std::optional(parseUserNumberOrZero(m_quantity->text())),
        .tax = parseUserNumberOrZero(m_tax->text()),
        .discount = parseUserNumberOrZero(m_discount->text()),
        .reorderLevel = parseUserWholeNumber(m_reorderLevel->text()).value_or(0)};
    // Set before the task starts, so that the check above holds until one of the callbacks clears
    // it.
    m_save->setLoading(true);
    const auto failed = [this](const QString& error) {
        qCDebug(lcUi) << "variant sheet: save failed:" << error;
        m_save->setLoading(false);
        showSheetError(this, error);
    };
    if (isEdit()) {
        bindTask(
            this, m_repository.update(m_variant->id, values),
            [this] {
                m_save->setLoading(false);
                closeWithMessage(this, ProductFormTexts::current().variantUpdated);
            },
            failed);
    } else {
        bindTask(
            this, m_repository.create(m_productId, values),
            [this](const ProductVariant&) {
                m_save->setLoading(false);
                closeWithMessage(this, ProductFormTexts::current().variantCreated);
            },
            failed);
    }
}

bool showVariantEditSheet(QWidget* parent, ProductVariantRepository& repository,
                          const QString& productId, const std::optional<ProductVariant>& variant) {
    // exec() runs its own event loop, so the repository's task can finish and close the sheet
    // while this call waits. The sheet lives on the stack and is gone on return.
    VariantEditSheet sheet(repository, productId, variant, parent);
    return sheet.exec() == QDialog::Accepted;
}
