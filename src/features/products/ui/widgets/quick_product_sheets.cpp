/*
 * Builds two modal sheets that create a product or change the figures of one. Each constructor
 * lays out its fields and leads both the save button and the submit signal of its last field to
 * save(). That method validates, turns the texts into values and hands them to the repository; the
 * result comes back later through the callbacks given to bindTask. The button's loading state
 * marks a save under way and keeps a second one from starting.
 */
#include "features/products/ui/widgets/quick_product_sheets.h"

#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/form_text.h"
#include "core/utils/number_parser.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/stock_state.h"
#include "features/products/ui/product_texts.h"
#include "features/products/ui/widgets/product_form_parts.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Fields are checked as optional numbers unless the caller names another check. The Arabic name
// and the code pass nullptr, and save() does not validate them.
LTextField* field(const QString& label, QWidget* parent,
                  LTextField::Validator check = optionalNumber) {
    return formField(QString(), label, parent, std::move(check));
}

} // namespace

QuickAddProductSheet::QuickAddProductSheet(ProductRepository& repository, QWidget* parent)
    : QDialog(parent)
    , m_repository(repository) {
    const ProductTexts& texts = ProductTexts::current();
    QVBoxLayout* layout = sheetLayout(this, texts.quickAddProduct, texts.addProduct);
    m_name = field(texts.productName, this, LTextField::required);
    m_nameAr = field(texts.productNameArabic, this, nullptr);
    m_sellingPrice = field(texts.sellingPrice, this, requiredPrice);
    // This is only a hint for on-screen keyboards; it does not filter typed text, so the price
    // check is still needed.
    m_sellingPrice->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_code = field(texts.productCode, this, nullptr);
    m_save = newSaveButton(this);
    // The casts give the list a single element type, which the loop needs to deduce it. The order
    // here is the order on the sheet from top to bottom.
    for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_nameAr),
                       static_cast<QWidget*>(m_sellingPrice), static_cast<QWidget*>(m_code),
                       static_cast<QWidget*>(m_save)})
        layout->addWidget(w);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_code, &LTextField::submitted, this, [this] { save(); });
    m_name->lineEdit()->setFocus();
}

void QuickAddProductSheet::save() {
    // Both fields are checked, so that both show their errors at once.
    const bool nameValid = m_name->validate();
    const bool priceValid = m_sellingPrice->validate();
    const bool valid = nameValid && priceValid;
    // Submitting from the code field does not go through the button, so a save may be asked for
    // while one is running. Without the loading test, that would create the product twice.
    if (!valid || m_save->isLoading())
        return;
    m_save->setLoading(true);
    // Members not named here keep the defaults that NewProduct declares.
    const NewProduct product{.code = blankAsNone(m_code->text()),
                             .name = m_name->text().trimmed(),
                             .nameAr = blankAsNone(m_nameAr->text()),
                             .sellingPrice = parseUserNumberOrZero(m_sellingPrice->text())};
    // Both outcomes end the loading state first, so after an error the sheet can be submitted
    // again with its texts intact.
    bindTask(
        this, m_repository.create(product),
        [this](const QString&) {
            m_save->setLoading(false);
            closeWithMessage(this, ProductTexts::current().productCreated);
        },
        [this](const QString& error) {
            m_save->setLoading(false);
            showSheetError(this, error);
        });
}

// The product is copied, since save() later needs its id and the stock it had when the sheet
// opened.
QuickEditProductSheet::QuickEditProductSheet(ProductRepository& repository, const Product& product,
                                             QWidget* parent)
    : QDialog(parent)
    , m_repository(repository)
    , m_product(product) {
    const ProductTexts& texts = ProductTexts::current();
    QVBoxLayout* layout = sheetLayout(this, texts.quickEditProduct, readingName(product));
    m_sellingPrice = field(texts.sellingPrice, this, requiredPrice);
    m_sellingPrice->setText(quantityText(product.sellingPrice));
    m_purchasePrice = field(texts.purchasePrice, this);
    m_purchasePrice->setText(quantityText(product.purchasePrice));
    m_quantity = field(texts.stockQuantity, this);
    m_quantity->setText(quantityText(product.quantity));
    // The stock of a product with variants is the sum of theirs, which every
    // save keeps; a typed figure would be undone by the next sale.
    if (product.hasVariants)
        showAsVariantsStock(m_quantity);
    m_tax = field(texts.taxRate, this);
    m_tax->setText(quantityText(product.tax));
    // The two rows have no parent until addLayout hands them to the sheet's layout.
    auto* prices = new QHBoxLayout;
    prices->addWidget(m_sellingPrice);
    prices->addWidget(m_purchasePrice);
    auto* stock = new QHBoxLayout;
    stock->addWidget(m_quantity);
    stock->addWidget(m_tax);
    layout->addLayout(prices);
    layout->addLayout(stock);
    m_save = newSaveButton(this);
    layout->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_tax, &LTextField::submitted, this, [this] { save(); });
    m_sellingPrice->lineEdit()->setFocus();
}

void QuickEditProductSheet::save() {
    bool valid = true;
    // The &= does not short-circuit as && would, so each field is validated and shows its own
    // error even after an earlier one has failed.
    for (LTextField* f : {m_sellingPrice, m_purchasePrice, m_quantity, m_tax})
        valid &= f->validate();
    if (!valid || m_save->isLoading())
        return;
    m_save->setLoading(true);
    // The stock goes with the change only when it reads otherwise than it
    // opened: other tills move it too.
    const double stock = parseUserNumberOrZero(m_quantity->text());
    // Both sides pass through the same text form, so rounding in quantityText does not count as a
    // change. If it wrote 2.3456 as 2.35, an untouched field would compare 2.35 with 2.35, whereas
    // the raw figure would look edited.
    const bool stockChanged = stock != parseUserNumberOrZero(quantityText(m_product.quantity));
    // An untouched stock is sent as nullopt, while the two prices and the tax rate go along with
    // every save, changed or not.
    const ProductChanges changes{.purchasePrice = parseUserNumberOrZero(m_purchasePrice->text()),
                                 .quantity = stockChanged ? std::optional(stock) : std::nullopt,
                                 .sellingPrice = parseUserNumberOrZero(m_sellingPrice->text()),
                                 .tax = parseUserNumberOrZero(m_tax->text())};
    bindTask(
        this, m_repository.update(m_product.id, changes),
        [this] {
            m_save->setLoading(false);
            closeWithMessage(this, ProductTexts::current().productSaved);
        },
        [this](const QString& error) {
            m_save->setLoading(false);
            showSheetError(this, error);
        });
}

// exec() runs its own event loop, so the repository's answer can arrive while this call waits. The
// sheet lives on the stack and is gone on return, so the repository must outlast the call.
void showQuickAddProduct(QWidget* parent, ProductRepository& repository) {
    QuickAddProductSheet sheet(repository, parent);
    sheet.exec();
}

// The sheet works on its own copy of the product, so later changes to the caller's object do not
// reach the open fields.
void showQuickEditProduct(QWidget* parent, ProductRepository& repository, const Product& product) {
    QuickEditProductSheet sheet(repository, product, parent);
    sheet.exec();
}
