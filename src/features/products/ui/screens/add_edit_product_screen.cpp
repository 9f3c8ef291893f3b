/*
 * Builds a scrolling product form and stores what it holds, either as a new product or as changes
 * to an existing one. Typed text lives in the field widgets, while the drop-down choices and the
 * expiry date live in m_choices, so a list can be refilled at any time without losing a choice.
 * The constructor builds the widgets, then follows the category, brand and unit lists, and last
 * reads the product when an id was given. fill() spreads that product over the form and remembers
 * it in m_existing. save() validates, gathers the form through values() and lets m_existing decide
 * between update and create.
 */
#include "features/products/ui/screens/add_edit_product_screen.h"

#include "core/db/database.h"
#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/form_text.h"
#include "core/utils/log_categories.h"
#include "features/catalogue/data/brand_repository.h"
#include "features/catalogue/data/unit_repository.h"
#include "features/catalogue/providers/category_tree.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/products/providers/product_category_list_provider.h"
#include "features/products/ui/product_form_texts.h"
#include "features/products/ui/product_texts.h"
#include "features/products/ui/widgets/product_form_parts.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/scroll_column.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A caption over a widget that is not a text field (drop-downs, the date).
QWidget* labelled(const QString& label, QWidget* content, QWidget* parent,
                  QWidget* loading = nullptr) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label, box);
    caption->setTextFormat(Qt::PlainText);
    look::setTone(caption, look::Tone::muted);
    column->addWidget(caption);
    // The bar goes between the caption and the content. A layout gives a hidden widget no room, so
    // the gap closes once the bar is hidden.
    if (loading)
        column->addWidget(loading);
    column->addWidget(content);
    return box;
}

QComboBox* choice(const QString& name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumHeight(44);
    return box;
}

// A thin running bar shown while a list loads.
QWidget* loadingBar(QWidget* parent) {
    auto* bar = makeProgressBar(parent, QString(), 0);
    bar->setFixedHeight(3);
    return bar;
}

LButton* saveButton(const QString& name, QWidget* parent) {
    auto* button = new LButton(ProductTexts::current().save, LButtonVariant::primary, parent);
    button->setObjectName(name);
    button->setIconName(QStringLiteral("check"));
    return button;
}

// Selects the entry holding `id`, or none when the list does not offer it.
void select(QComboBox* box, const std::optional<QString>& id) {
    // No id is looked up as a null QVariant, which matches the leading entry that the fill methods
    // add with QVariant(). For an id the list lacks, findData gives -1 and the box shows no
    // selection. Setting the index from code does not emit activated, so m_choices is untouched
    // either way.
    box->setCurrentIndex(box->findData(id ? QVariant(*id) : QVariant()));
}

std::optional<QString> idAt(QComboBox* box, int index) {
    // The reverse of select(): the leading entry carries a null QVariant and reads as no id, while
    // the others give their stored id as text.
    const QVariant value = box->itemData(index);
    return value.isNull() ? std::nullopt : std::optional(value.toString());
}

} // namespace

AddEditProductScreen::AddEditProductScreen(Services services, std::optional<QString> id,
                                           QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(id)) {
    setObjectName(QStringLiteral("addEditProductScreen"));
    auto* layout = new QVBoxLayout(this);
    buildHeader(layout);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* host = new QWidget(scroll);
    host->setObjectName(QStringLiteral("formBody"));
    auto* column = new QVBoxLayout(host);
    column->setSpacing(10);
    buildFields(column);
    buildExpiry(column);
    buildChoices(column);
    m_bottomSave = saveButton(QStringLiteral("bottomSaveButton"), host);
    m_bottomSave->setFullWidth(true);
    column->addWidget(m_bottomSave);
    column->addStretch(1);
    scroll->setWidget(host);
    layout->addWidget(scroll, 1);
    // Both buttons must exist by now: buildHeader() made the top one, and the bottom one was made
    // after the choices. They share one slot, so it makes no difference which is pressed.
    for (LButton* button : {m_topSave, m_bottomSave})
        connect(button, &QPushButton::clicked, this, &AddEditProductScreen::save);

    connect(&m_services.categories, &ProductCategoryListProvider::changed, this,
            &AddEditProductScreen::fillCategories);
    // The provider's state can be read straight away, so the category box is filled here as well
    // as on each change. The brand and unit boxes wait for their watch to report a change and are
    // empty until then.
    fillCategories();
    m_brandList = m_services.brands.watchAll();
    connect(m_brandList.get(), &WatchBase::changed, this, &AddEditProductScreen::fillBrands);
    m_unitList = m_services.units.watchAll();
    connect(m_unitList.get(), &WatchBase::changed, this, &AddEditProductScreen::fillUnits);
    // A list that fails leaves its place empty.
    connect(m_brandList.get(), &WatchBase::failed, m_brandLoading, &QWidget::hide);
    connect(m_unitList.get(), &WatchBase::failed, m_unitLoading, &QWidget::hide);
    // Comes last because load() switches off both save buttons and fill() later writes to the
    // widgets built above.
    if (m_id)
        load();
}

// Defined here and not in the header, where Watch is only forward declared: destroying the
// unique_ptr members needs the complete type.
AddEditProductScreen::~AddEditProductScreen() = default;

void AddEditProductScreen::buildHeader(QVBoxLayout* layout) {
    auto* header = new QHBoxLayout;
    // The title follows the id that was passed in, not the outcome of the read, so it still says
    // edit when the id turns out to name no product.
    auto* title = new QLabel(
        m_id ? ProductFormTexts::current().editProduct : ProductTexts::current().addProduct, this);
    title->setObjectName(QStringLiteral("formTitle"));
    styleScreenTitle(title);
    header->addWidget(title, 1);
    m_topSave = saveButton(QStringLiteral("topSaveButton"), this);
    header->addWidget(m_topSave);
    layout->addLayout(header);
}

void AddEditProductScreen::buildFields(QVBoxLayout* column) {
    const ProductTexts& texts = ProductTexts::current();
    const ProductFormTexts& form = ProductFormTexts::current();
    // The column was installed on the form body, so this gives that body, and the widgets made
    // below become its children.
    QWidget* host = column->parentWidget();
    // The picture is set elsewhere; the box only shows where it goes.
    auto* image = new QLabel(host);
    image->setObjectName(QStringLiteral("imageBox"));
    image->setFixedSize(120, 120);
    image->setAlignment(Qt::AlignCenter);
    look::setComponent(image, look::Component::well);
    look::setIconPixmap(image, QStringLiteral("camera"), look::Tone::muted, 36);
    auto* imageCaption = new QLabel(form.productImage, host);
    imageCaption->setTextFormat(Qt::PlainText);
    imageCaption->setAlignment(Qt::AlignCenter);
    look::setTone(imageCaption, look::Tone::muted);
    column->addWidget(image, 0, Qt::AlignHCenter);
    column->addWidget(imageCaption, 0, Qt::AlignHCenter);

    m_name = formField(QStringLiteral("nameField"), texts.productName, host, LTextField::required);
    m_nameAr = formField(QStringLiteral("nameArField"), texts.productNameArabic, host);
    // Only the inner line edit is turned right to left; the rest of the field keeps the direction
    // of the form.
    m_nameAr->lineEdit()->setLayoutDirection(Qt::RightToLeft);
    m_code = formField(QStringLiteral("codeField"), texts.productCode, host);
    m_sellingPrice =
        numberField(QStringLiteral("sellingPriceField"), texts.sellingPrice, host, requiredPrice);
    m_purchasePrice = numberField(QStringLiteral("purchasePriceField"), texts.purchasePrice, host);
    m_quantity = numberField(QStringLiteral("quantityField"), texts.stockQuantity, host);
    m_tax = numberField(QStringLiteral("taxField"), texts.taxRate, host);
    m_reorderLevel = digitsField(QStringLiteral("reorderLevelField"), form.lowStockAlertQty, host);
    m_reorderLevel->setHint(form.useSystemDefault);
    for (LTextField* f : {m_name, m_nameAr, m_code})
        column->addWidget(f);
    column->addLayout(fieldPair(m_sellingPrice, m_purchasePrice));
    column->addLayout(fieldPair(m_quantity, m_tax));
    column->addWidget(m_reorderLevel);
}

void AddEditProductScreen::buildExpiry(QVBoxLayout* column) {
    const ProductFormTexts& form = ProductFormTexts::current();
    QWidget* host = column->parentWidget();
    auto* box = new QWidget(host);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    m_expiry = new QPushButton(box);
    m_expiry->setObjectName(QStringLiteral("expiryButton"));
    m_expiry->setMinimumHeight(44);
    connect(m_expiry, &QPushButton::clicked, this, &AddEditProductScreen::pickExpiryDate);
    m_clearExpiry = new QToolButton(box);
    m_clearExpiry->setObjectName(QStringLiteral("clearExpiryButton"));
    m_clearExpiry->setAutoRaise(true);
    m_clearExpiry->setToolTip(form.clearExpiry);
    look::setIcon(m_clearExpiry, QStringLiteral("close"), look::Tone::muted);
    // Clearing goes through setExpiryDate() like a pick does, so the stored value, the button text
    // and this button's visibility change together.
    connect(m_clearExpiry, &QToolButton::clicked, this, [this] { setExpiryDate(std::nullopt); });
    line->addWidget(m_expiry, 1);
    line->addWidget(m_clearExpiry);
    m_alertDays = digitsField(QStringLiteral("alertDaysField"), form.alertDays, host);
    m_alertDays->setHint(form.alertDaysHint);
    column->addLayout(fieldPair(labelled(form.expiryDate, box, host), m_alertDays));
    // Must follow the creation of both buttons, since it writes to each. It gives the date button
    // its first text and hides the clear button while no date is held.
    showExpiry();

    auto* multiUnit = new QWidget(host);
    auto* multiColumn = new QVBoxLayout(multiUnit);
    multiColumn->setContentsMargins(0, 4, 0, 4);
    multiColumn->setSpacing(2);
    m_multiUnit = new QCheckBox(form.multiUnit, multiUnit);
    m_multiUnit->setObjectName(QStringLiteral("multiUnitSwitch"));
    auto* subtitle = new QLabel(form.multiUnitSubtitle, multiUnit);
    subtitle->setTextFormat(Qt::PlainText);
    look::setTone(subtitle, look::Tone::muted);
    multiColumn->addWidget(m_multiUnit);
    multiColumn->addWidget(subtitle);
    column->addWidget(multiUnit);
}

void AddEditProductScreen::buildChoices(QVBoxLayout* column) {
    const ProductFormTexts& form = ProductFormTexts::current();
    QWidget* host = column->parentWidget();
    m_discount = numberField(QStringLiteral("discountField"), form.discountAmount, host);
    m_discountType = choice(QStringLiteral("discountTypeChoice"), host);
    m_discountType->addItem(form.flat, QStringLiteral("flat"));
    m_discountType->addItem(form.percentage, QStringLiteral("percent"));
    // activated is emitted for a pick by the user, not for an index set from code, so refilling or
    // selecting never overwrites m_choices. The dereference holds because both entries above carry
    // data, "flat" or "percent"; an entry added without data would break it.
    connect(m_discountType, &QComboBox::activated, this,
            [this](int index) { m_choices.discountType = *idAt(m_discountType, index); });
    column->addLayout(fieldPair(m_discount, labelled(form.discountType, m_discountType, host)));

    m_category = choice(QStringLiteral("categoryChoice"), host);
    m_brand = choice(QStringLiteral("brandChoice"), host);
    m_unit = choice(QStringLiteral("unitChoice"), host);
    // The bars are made before the captioned boxes that take them in. They stay visible until the
    // list's first change or its failure hides them.
    m_brandLoading = loadingBar(host);
    m_unitLoading = loadingBar(host);
    connect(m_category, &QComboBox::activated, this,
            [this](int index) { m_choices.categoryId = idAt(m_category, index); });
    connect(m_brand, &QComboBox::activated, this,
            [this](int index) { m_choices.brandId = idAt(m_brand, index); });
    connect(m_unit, &QComboBox::activated, this,
            [this](int index) { m_choices.unitId = idAt(m_unit, index); });
    column->addWidget(labelled(form.category, m_category, host));
    column->addWidget(labelled(form.brand, m_brand, host, m_brandLoading));
    column->addWidget(labelled(form.unit, m_unit, host, m_unitLoading));
}

void AddEditProductScreen::fillCategories() {
    // Rebuilds the box from scratch on each change. Clearing drops the shown selection, so the
    // last step restores it from m_choices. The first entry has null data and stands for no
    // category.
    m_category->clear();
    m_category->addItem(ProductTexts::current().all, QVariant());
    for (const Category& c : m_services.categories.state())
        m_category->addItem(readingName(c), c.id);
    select(m_category, m_choices.categoryId);
}

void AddEditProductScreen::fillBrands() {
    m_brandLoading->hide();
    const ProductFormTexts& form = ProductFormTexts::current();
    m_brand->clear();
    m_brand->addItem(form.noneEntry(form.brand), QVariant());
    // The watch may hold no value, in which case only the "none" entry is offered.
    for (const Brand& b : m_brandList->value().value_or(QList<Brand>()))
        m_brand->addItem(readingName(b), b.id);
    // A brand id kept in m_choices that is not in the new list leaves the box without a selection,
    // yet the id is still saved unless the user picks something else.
    select(m_brand, m_choices.brandId);
}

void AddEditProductScreen::fillUnits() {
    m_unitLoading->hide();
    const ProductFormTexts& form = ProductFormTexts::current();
    m_unit->clear();
    m_unit->addItem(form.noneEntry(form.unit), QVariant());
    for (const Unit& u : m_unitList->value().value_or(QList<Unit>())) {
        QString text = readingName(u);
        // The short name is appended only when there is one: a unit named Kilogram with the short
        // name kg reads "Kilogram (kg)", and without it just "Kilogram".
        if (u.shortName && !u.shortName->isEmpty())
            text += QStringLiteral(" (") + *u.shortName + QStringLiteral(")");
        m_unit->addItem(text, u.id);
    }
    select(m_unit, m_choices.unitId);
}

void AddEditProductScreen::setExpiryDate(std::optional<QDate> day) {
    // The form values hold a date with a time, so a picked day is stored as its midnight in local
    // time. showExpiry() reads back only the date part, which gives the same day again.
    m_choices.expiryDate =
        day ? std::optional(QDateTime(*day, QTime(0, 0))) : std::optional<QDateTime>();
    showExpiry();
}

void AddEditProductScreen::showExpiry() {
    // The one place that turns the held date into what is seen. It is called after each change of
    // m_choices.expiryDate: from setExpiryDate(), from fill() and once while the form is built.
    const bool set = m_choices.expiryDate.has_value();
    m_expiry->setText(set ? m_choices.expiryDate->date().toString(QStringLiteral("yyyy-MM-dd"))
                          : ProductFormTexts::current().noExpiry);
    look::setComponent(m_expiry, look::Component::field);
    look::setTone(m_expiry, set ? look::Tone::normal : look::Tone::muted);
    m_clearExpiry->setVisible(set);
}

void AddEditProductScreen::pickExpiryDate() {
    const QDate today = QDate::currentDate();
    // The dialog outlives its closing, so the one from an earlier opening is deleted here;
    // deleting null on the first call does nothing. Building it anew also brings the date limits
    // up to the current day.
    delete m_picker;
    m_picker = new QDialog(this);
    m_picker->setObjectName(QStringLiteral("expiryPicker"));
    auto* layout = new QVBoxLayout(m_picker);
    auto* calendar = new QCalendarWidget(m_picker);
    // The calendar offers today up to 3650 days ahead, about ten years. With no date held it
    // starts 30 days from now, otherwise on the held one.
    calendar->setMinimumDate(today);
    calendar->setMaximumDate(today.addDays(3650));
    calendar->setSelectedDate(m_choices.expiryDate ? m_choices.expiryDate->date()
                                                   : today.addDays(30));
    layout->addWidget(calendar);
    // One click on a day both stores it and closes the dialog. The picker is the context object of
    // the connection, so the handler goes away with it.
    connect(calendar, &QCalendarWidget::clicked, m_picker, [this](QDate day) {
        setExpiryDate(day);
        m_picker->accept();
    });
    // activated covers choosing the day from the keyboard with Enter, which clicked does not
    // report.
    connect(calendar, &QCalendarWidget::activated, m_picker, [this](QDate day) {
        setExpiryDate(day);
        m_picker->accept();
    });
    // open() returns at once and leaves the dialog modal to its window. The result therefore
    // arrives through the handlers above and not as a return value.
    m_picker->open();
}

void AddEditProductScreen::setSaveEnabled(bool enabled) {
    // The two buttons are always switched together, which lets save() ask only the top one whether
    // saving is allowed.
    m_topSave->setEnabled(enabled);
    m_bottomSave->setEnabled(enabled);
}

void AddEditProductScreen::load() {
    // Saving before the product is read would create a second one.
    setSaveEnabled(false);
    // Three outcomes are possible. A product found fills the form and makes save() update it. No
    // product leaves m_existing empty, so save() creates one. An error shows a message and leaves
    // saving disabled, because nothing is known about the stored product.
    bindTask(
        this, m_services.repository.getById(*m_id),
        [this](const std::optional<Product>& product) {
            if (product) {
                fill(*product);
                // Runs after fill(), which writes the product's own quantity; the sum over the
                // variants then replaces that text.
                loadVariantStock(product->id);
            }
            setSaveEnabled(true);
        },
        [this](const QString& error) {
            qCWarning(lcUi) << "product form could not read the product:" << error;
            MessageBar::show(this, ProductTexts::current().errorPrefix + error);
        });
}

// The stock of a product with variants is theirs; saving keeps it.
void AddEditProductScreen::loadVariantStock(const QString& productId) {
    bindTask(
        this, m_services.variants.getByProduct(productId),
        [this](const QList<ProductVariant>& variants) {
            // Without variants the quantity written by fill() stands and the field can still be
            // edited.
            if (variants.isEmpty())
                return;
            // Variants with 3 and 4.5 in stock put 7.5 in the field, which is then marked as a
            // figure belonging to the variants.
            double sum = 0.0;
            for (const ProductVariant& v : variants)
                sum += v.quantity;
            m_quantity->setText(decimalText(sum));
            showAsVariantsStock(m_quantity);
        },
        [](const QString& error) {
            qCWarning(lcUi) << "product form could not read the variants:" << error;
        });
}

void AddEditProductScreen::fill(const Product& product) {
    // The only place where m_existing is set. From here on save() updates this product instead of
    // creating one.
    m_existing = product;
    // Replaces all held values at once, so choices made before the product arrived are lost to the
    // stored ones. The lines below copy the text parts into their fields.
    m_choices = formValuesOf(product);
    m_name->setText(m_choices.name);
    m_nameAr->setText(m_choices.nameAr);
    m_code->setText(m_choices.code);
    m_sellingPrice->setText(m_choices.sellingPrice);
    m_purchasePrice->setText(m_choices.purchasePrice);
    m_quantity->setText(m_choices.quantity);
    m_tax->setText(m_choices.tax);
    m_discount->setText(m_choices.discount);
    m_reorderLevel->setText(m_choices.reorderLevel);
    m_alertDays->setText(m_choices.expiryAlertDays);
    m_multiUnit->setChecked(m_choices.multiUnitEnabled);
    m_discountType->setCurrentIndex(m_discountType->findData(m_choices.discountType));
    // The brand and unit lists may not have arrived yet, in which case nothing is selected here.
    // fillBrands() and fillUnits() select again from m_choices when they run, so the order of
    // arrival does not matter.
    select(m_category, m_choices.categoryId);
    select(m_brand, m_choices.brandId);
    select(m_unit, m_choices.unitId);
    showExpiry();
}

ProductFormValues AddEditProductScreen::values() const {
    // Starts from m_choices to carry the drop-down ids, the discount type and the expiry date,
    // then overwrites the parts that the user types or ticks. The text copies inside m_choices go
    // stale after fill() and must not be read directly.
    ProductFormValues v = m_choices;
    v.name = m_name->text();
    v.nameAr = m_nameAr->text();
    v.code = m_code->text();
    v.sellingPrice = m_sellingPrice->text();
    v.purchasePrice = m_purchasePrice->text();
    v.quantity = m_quantity->text();
    v.tax = m_tax->text();
    v.discount = m_discount->text();
    v.reorderLevel = m_reorderLevel->text();
    v.expiryAlertDays = m_alertDays->text();
    v.multiUnitEnabled = m_multiUnit->isChecked();
    return v;
}

void AddEditProductScreen::setSaving(bool saving) {
    // The flag is what stops a second save() while one is running; the loading state of the
    // buttons is what the user sees of it.
    m_saving = saving;
    m_topSave->setLoading(saving);
    m_bottomSave->setLoading(saving);
}

void AddEditProductScreen::save() {
    // save() is public and can be called without a button, so the disabled state is checked here
    // too. Otherwise a call during load() would create a second product.
    if (m_saving || !m_topSave->isEnabled())
        return;
    // &= does not short-circuit, so each field is validated even after one has failed. The Arabic
    // name and the code are left out and may hold anything.
    bool valid = true;
    for (LTextField* f : {m_name, m_sellingPrice, m_purchasePrice, m_quantity, m_tax,
                          m_reorderLevel, m_alertDays, m_discount})
        valid &= f->validate();
    if (!valid)
        return;
    setSaving(true);
    // The task may finish after save() has returned, so these handlers are handed over by value
    // and capture nothing local by reference. Both end the saving state, and after a failure the
    // form stays open with its content for another try.
    const auto done = [this] {
        setSaving(false);
        MessageBar::show(this, ProductTexts::current().productSaved, 4000,
                         ShellColors::current().success);
        // Leaving comes last, after the screen's own widgets have been used.
        m_services.router.pop();
    };
    const auto failed = [this](const QString& error) {
        setSaving(false);
        MessageBar::show(this, ProductTexts::current().errorPrefix + error);
    };
    const ProductFormValues form = values();
    // The update gets the loaded product along with the form values. Creation yields the new id,
    // which the wrapper drops so that both branches can share the same handler.
    if (m_existing)
        bindTask(this,
                 m_services.repository.update(m_existing->id, productChangesOf(form, *m_existing)),
                 done, failed);
    else
        bindTask(
            this, m_services.repository.create(newProductOf(form)),
            [done](const QString&) { done(); }, failed);
}
