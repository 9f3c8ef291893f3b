#include "features/products/ui/widgets/quick_product_sheets.h"

#include "core/utils/bound_task.h"
#include "core/utils/number_parser.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/stock_state.h"
#include "features/products/ui/product_texts.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

std::optional<QString> required(const QString& text) {
    if (text.trimmed().isEmpty())
        return ProductTexts::current().fieldRequired;
    return std::nullopt;
}

std::optional<QString> price(const QString& text) {
    const auto value = parseUserNumber(text);
    if (!value || *value < 0)
        return ProductTexts::current().fieldRequired;
    return std::nullopt;
}

std::optional<QString> trimmedOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

double numberOrZero(const QString& text) {
    return parseUserNumber(text).value_or(0.0);
}

LTextField* field(const QString& label, QWidget* parent) {
    auto* f = new LTextField(label, parent);
    return f;
}

QVBoxLayout* sheetLayout(QDialog* sheet, const QString& title, const QString& subtitle) {
    sheet->setModal(true);
    sheet->setMinimumWidth(420);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(20, 16, 20, 16);
    auto* handle = new QLabel(sheet);
    handle->setFixedSize(40, 4);
    const ShellColors& colors = ShellColors::current();
    handle->setStyleSheet(
        QStringLiteral("background:%1;border-radius:2px;").arg(colors.border.name()));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    auto* heading = new QLabel(title, sheet);
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet("font-size:16pt;font-weight:700;");
    layout->addWidget(heading);
    auto* line = new QLabel(subtitle, sheet);
    line->setTextFormat(Qt::PlainText);
    line->setStyleSheet(QStringLiteral("color:%1;").arg(colors.textSecondary.name()));
    layout->addWidget(line);
    return layout;
}

LButton* newSaveButton(QWidget* parent) {
    auto* button = new LButton(ProductTexts::current().save, LButtonVariant::primary, parent);
    button->setIconName(QStringLiteral("check"));
    button->setFullWidth(true);
    return button;
}

void showError(QWidget* sheet, const QString& error) {
    MessageBar::show(sheet, ProductTexts::current().errorPrefix + error);
}

// Closes the sheet and says so over the screen that opened it.
void closeWithMessage(QDialog* sheet, const QString& message) {
    QWidget* owner = sheet->parentWidget() ? sheet->parentWidget() : sheet;
    sheet->accept();
    MessageBar::show(owner, message, 4000, ShellColors::current().success);
}

} // namespace

QuickAddProductSheet::QuickAddProductSheet(ProductRepository& repository, QWidget* parent)
    : QDialog(parent)
    , m_repository(repository) {
    const ProductTexts& texts = ProductTexts::current();
    QVBoxLayout* layout = sheetLayout(this, texts.quickAddProduct, texts.addProduct);
    m_name = field(texts.productName, this);
    m_name->setValidator(required);
    m_nameAr = field(texts.productNameArabic, this);
    m_sellingPrice = field(texts.sellingPrice, this);
    m_sellingPrice->setValidator(price);
    m_sellingPrice->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_code = field(texts.productCode, this);
    m_save = newSaveButton(this);
    for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_nameAr),
                       static_cast<QWidget*>(m_sellingPrice), static_cast<QWidget*>(m_code),
                       static_cast<QWidget*>(m_save)})
        layout->addWidget(w);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_code, &LTextField::submitted, this, [this] { save(); });
    m_name->lineEdit()->setFocus();
}

void QuickAddProductSheet::save() {
    const bool valid = m_name->validate() & m_sellingPrice->validate();
    if (!valid || m_save->isLoading())
        return;
    m_save->setLoading(true);
    const NewProduct product{.code = trimmedOrNone(m_code->text()),
                             .name = m_name->text().trimmed(),
                             .nameAr = trimmedOrNone(m_nameAr->text()),
                             .sellingPrice = numberOrZero(m_sellingPrice->text())};
    bindTask(
        this, m_repository.create(product),
        [this](const QString&) {
            m_save->setLoading(false);
            closeWithMessage(this, ProductTexts::current().productCreated);
        },
        [this](const QString& error) {
            m_save->setLoading(false);
            showError(this, error);
        });
}

QuickEditProductSheet::QuickEditProductSheet(ProductRepository& repository, const Product& product,
                                             QWidget* parent)
    : QDialog(parent)
    , m_repository(repository)
    , m_product(product) {
    const ProductTexts& texts = ProductTexts::current();
    const bool rtl = QLocale().textDirection() == Qt::RightToLeft;
    QVBoxLayout* layout = sheetLayout(this, texts.quickEditProduct,
                                      rtl && product.nameAr ? *product.nameAr : product.name);
    m_sellingPrice = field(texts.sellingPrice, this);
    m_sellingPrice->setValidator(price);
    m_sellingPrice->setText(quantityText(product.sellingPrice));
    m_purchasePrice = field(texts.purchasePrice, this);
    m_purchasePrice->setText(quantityText(product.purchasePrice));
    m_quantity = field(texts.stockQuantity, this);
    m_quantity->setText(quantityText(product.quantity));
    m_tax = field(texts.taxRate, this);
    m_tax->setText(quantityText(product.tax));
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
    if (!m_sellingPrice->validate() || m_save->isLoading())
        return;
    m_save->setLoading(true);
    const ProductChanges changes{.purchasePrice = numberOrZero(m_purchasePrice->text()),
                                 .quantity = numberOrZero(m_quantity->text()),
                                 .sellingPrice = numberOrZero(m_sellingPrice->text()),
                                 .tax = numberOrZero(m_tax->text())};
    bindTask(
        this, m_repository.update(m_product.id, changes),
        [this] {
            m_save->setLoading(false);
            closeWithMessage(this, ProductTexts::current().productSaved);
        },
        [this](const QString& error) {
            m_save->setLoading(false);
            showError(this, error);
        });
}

void showQuickAddProduct(QWidget* parent, ProductRepository& repository) {
    QuickAddProductSheet sheet(repository, parent);
    sheet.exec();
}

void showQuickEditProduct(QWidget* parent, ProductRepository& repository, const Product& product) {
    QuickEditProductSheet sheet(repository, product, parent);
    sheet.exec();
}
