/*
 * Shows a form for one service item and creates, updates or deletes it through the repository. The
 * screen has two pages: a loading view, and the form, which an edit reaches only after load() has
 * found the item, while a new item starts on the form directly. The id given at construction
 * decides between creating and updating, and whether there is a delete button at all. Saving and
 * deleting share the m_saving flag, so neither starts while the other runs, and both leave the
 * screen on success and stay on it with a message on failure.
 */
#include "features/products/ui/screens/add_edit_service_item_screen.h"

#include "core/l10n/common_texts.h"
#include "core/utils/bound_task.h"
#include "core/utils/form_text.h"
#include "core/utils/number_parser.h"
#include "features/products/data/service_item_repository.h"
#include "features/products/ui/service_item_texts.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A percentage: empty is 0; anything else must read as a number.
std::optional<QString> percentRefusal(const QString& text) {
    // No value means the text is accepted. Blank text and "5" pass, while "abc" is refused with
    // the message below.
    if (text.trimmed().isEmpty() || parseUserNumber(text))
        return std::nullopt;
    return CommonTexts::current().enterValidNumber;
}

double percentValue(const QString& text) {
    // Text that does not parse counts as 0. After percentRefusal() has accepted a field, only
    // blank text can take that fallback.
    return parseUserNumber(text).value_or(0.0);
}

} // namespace

AddEditServiceItemScreen::AddEditServiceItemScreen(Services services, std::optional<QString> id,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(id)) {
    setObjectName(QStringLiteral("addEditServiceItemScreen"));
    const ServiceItemTexts& texts = ServiceItemTexts::current();
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(m_id ? texts.editServiceItem : texts.addServiceItem, this);
    title->setObjectName(QStringLiteral("formTitle"));
    styleScreenTitle(title);
    header->addWidget(title, 1);
    // The button exists only when editing, so m_delete stays null for a new item and shared code
    // such as setSaving() has to check it.
    if (m_id) {
        m_delete = new QToolButton(this);
        m_delete->setObjectName(QStringLiteral("deleteButton"));
        m_delete->setAutoRaise(true);
        m_delete->setToolTip(texts.deleteTitle);
        look::setIcon(m_delete, QStringLiteral("delete"), look::Tone::error);
        connect(m_delete, &QToolButton::clicked, this, &AddEditServiceItemScreen::remove);
        header->addWidget(m_delete);
    }
    layout->addLayout(header);
    // Pages are addressed by position: the loading view is added first and is 0, and buildForm()
    // adds the form as 1. Changing the order in which they are added would swap the views.
    m_pages = new QStackedWidget(this);
    auto* loading = new QWidget(m_pages);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* spinner = makeProgressBar(loading, QString(), 0);
    spinner->setMaximumWidth(120);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_pages->addWidget(loading);
    buildForm();
    layout->addWidget(m_pages, 1);
    // An edit starts on the loading page with the delete button hidden, so nothing can be changed
    // or deleted before the item has been read.
    if (m_id) {
        if (m_delete)
            m_delete->hide();
        m_pages->setCurrentIndex(0);
        load();
    } else {
        m_pages->setCurrentIndex(1);
    }
}

void AddEditServiceItemScreen::buildForm() {
    const ServiceItemTexts& texts = ServiceItemTexts::current();
    auto* scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* host = new QWidget(scroll);
    auto* column = new QVBoxLayout(host);
    // Captures host by value, as a pointer, and makes each field a child of the form body.
    // Validators are set separately, because the Arabic name has none.
    const auto field = [host](const QString& name, const QString& label, const QString& icon) {
        auto* f = new LTextField(label, host);
        f->setObjectName(name);
        f->setPrefixIcon(icon);
        return f;
    };
    m_name = field(QStringLiteral("nameField"), texts.serviceName, QStringLiteral("tools"));
    m_name->setValidator(LTextField::required);
    m_nameAr =
        field(QStringLiteral("nameArField"), texts.serviceNameArabic, QStringLiteral("language"));
    m_code = field(QStringLiteral("codeField"), texts.serviceCode, QStringLiteral("qr-scan"));
    m_code->setValidator(LTextField::required);
    m_price = field(QStringLiteral("priceField"), texts.sellingPrice, QStringLiteral("payments"));
    // Refuses whatever does not parse as a number, blank text included. save() relies on this when
    // it dereferences the parsed price, so loosening the check means changing that line as well.
    m_price->setValidator([](const QString& text) -> std::optional<QString> {
        if (!parseUserNumber(text))
            return CommonTexts::current().fieldRequired;
        return std::nullopt;
    });
    m_tax = field(QStringLiteral("taxField"), texts.tax, QStringLiteral("percent"));
    // A new item starts with 0 in both percentages; load() replaces them for an existing one.
    m_tax->setText(QStringLiteral("0"));
    m_tax->setValidator(percentRefusal);
    m_discount = field(QStringLiteral("discountField"), texts.discount, QStringLiteral("tag"));
    m_discount->setText(QStringLiteral("0"));
    m_discount->setValidator(percentRefusal);
    auto* figures = new QHBoxLayout;
    figures->addWidget(m_tax, 1);
    figures->addWidget(m_discount, 1);
    auto* descriptionLabel = new QLabel(texts.description, host);
    look::setText(descriptionLabel, TextRole::label, look::Tone::muted);
    m_description = new QPlainTextEdit(host);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    // Room for three lines of text plus 16 pixels: with a line spacing of 20 the box is 76 pixels
    // high.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 3 + 16);
    m_save = new LButton(m_id ? texts.save : texts.addServiceItem, LButtonVariant::primary, host);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setIconName(QStringLiteral("check"));
    m_save->setFullWidth(true);
    connect(m_save, &QPushButton::clicked, this, &AddEditServiceItemScreen::save);
    for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_nameAr),
                       static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_price)})
        column->addWidget(w);
    column->addLayout(figures);
    column->addWidget(descriptionLabel);
    column->addWidget(m_description);
    column->addWidget(m_save);
    column->addStretch(1);
    scroll->setWidget(host);
    m_pages->addWidget(scroll);
}

void AddEditServiceItemScreen::load() {
    // The form page and the delete button appear together, and only once the item is there. After
    // an error the message is shown and the loading page stays, so a form that was never filled
    // cannot be saved over the stored item.
    bindTask(
        this, m_services.repository.getById(*m_id),
        [this](const std::optional<Product>& item) {
            // An id naming no service item keeps the loading view.
            if (!item)
                return;
            m_name->setText(item->name);
            m_nameAr->setText(item->nameAr.value_or(QString()));
            m_code->setText(item->code.value_or(QString()));
            m_price->setText(decimalText(item->sellingPrice));
            m_tax->setText(decimalText(item->tax));
            m_discount->setText(decimalText(item->discount));
            // Needs no null check: load() is called only with an id, and the constructor made the
            // button in that same case.
            m_delete->show();
            m_pages->setCurrentIndex(1);
        },
        [this](const QString& error) { MessageBar::show(this, error); });
}

void AddEditServiceItemScreen::setSaving(bool saving) {
    // Used for saving and deleting alike. The save button shows the progress in both cases, and
    // the delete button is switched off meanwhile.
    m_saving = saving;
    m_save->setLoading(saving);
    if (m_delete)
        m_delete->setEnabled(!saving);
}

void AddEditServiceItemScreen::save() {
    if (m_saving)
        return;
    // validate() stands before && on purpose: the other way round, the first refused field would
    // keep the later ones from being checked.
    bool valid = true;
    for (LTextField* f : {m_name, m_code, m_price, m_tax, m_discount})
        valid = f->validate() && valid;
    if (!valid)
        return;
    // Built only after validation, so the price is known to parse. Designated initialisers must
    // follow the order in which the struct declares its members, so these lines cannot be
    // rearranged freely.
    const ServiceItemInput input{.code = m_code->text().trimmed(),
                                 .description = blankAsNone(m_description->toPlainText()),
                                 .name = m_name->text().trimmed(),
                                 .nameAr = blankAsNone(m_nameAr->text()),
                                 .discount = percentValue(m_discount->text()),
                                 .sellingPrice = *parseUserNumber(m_price->text()),
                                 .tax = percentValue(m_tax->text())};
    setSaving(true);
    // Both handlers may run after save() has returned, so they are passed on by value. Each ends
    // the saving state first, which makes the buttons usable again if the screen stays open.
    const auto done = [this] {
        setSaving(false);
        MessageBar::show(this, ServiceItemTexts::current().serviceItemSaved);
        m_services.router.pop();
    };
    const auto failed = [this](const QString& error) {
        setSaving(false);
        MessageBar::show(this, error);
    };
    // The id alone picks the branch. That is enough because the form of an edit is not shown until
    // its item has been found. The id returned by creation is dropped so that both branches share
    // one handler.
    if (m_id)
        bindTask(this, m_services.repository.update(*m_id, input), done, failed);
    else
        bindTask(
            this, m_services.repository.create(input), [done](const QString&) { done(); }, failed);
}

void AddEditServiceItemScreen::remove() {
    // Does nothing while a save or another deletion is running, or when there is no stored item to
    // delete.
    if (m_saving || !m_id)
        return;
    const ServiceItemTexts& texts = ServiceItemTexts::current();
    // The answer is needed before going on, and anything but a confirmation leaves the item and
    // the form as they are.
    if (!LConfirmDialog::show(this, texts.deleteQuestion, texts.deleteTitle, {}, true))
        return;
    // Set only after the confirmation, so a declined question never leaves the form in its saving
    // state. Both outcomes below reset it, and only success leaves the screen.
    setSaving(true);
    bindTask(
        this, m_services.repository.remove(*m_id),
        [this] {
            setSaving(false);
            MessageBar::show(this, ServiceItemTexts::current().serviceItemDeleted);
            m_services.router.pop();
        },
        [this](const QString& error) {
            setSaving(false);
            MessageBar::show(this, error);
        });
}
