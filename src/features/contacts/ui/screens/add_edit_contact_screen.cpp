/*
 * Shows one form for both adding and editing a contact. The constructor builds the header, the
 * fields and the kind boxes in that order, then connects both save buttons and, when an id was
 * given, starts reading the contact. fill() puts the contact read into the widgets and remembers
 * it in m_loaded. save() validates, gathers the input and calls update() when m_loaded is set,
 * create() otherwise. The repository calls run as tasks whose callbacks return to the screen, so
 * the button states guard against saving too early or twice.
 */
#include "features/contacts/ui/screens/add_edit_contact_screen.h"

#include "core/l10n/common_texts.h"
#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/form_text.h"
#include "core/utils/log_categories.h"
#include "core/utils/number_parser.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/ui/contact_texts.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The object name is independent of the display language, so a widget can be looked up by it
// whichever table the label came from. The parent owns the field.
LTextField* field(const QString& name, const QString& label, const QString& icon, QWidget* parent) {
    auto* f = new LTextField(label, parent);
    f->setObjectName(name);
    f->setPrefixIcon(icon);
    return f;
}

} // namespace

AddEditContactScreen::AddEditContactScreen(Services services, std::optional<QString> id,
                                           QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(id)) {
    setObjectName(QStringLiteral("addEditContactScreen"));
    const ContactTexts& texts = ContactTexts::current();
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(m_id ? texts.editContact : texts.addContact, this);
    title->setObjectName(QStringLiteral("formTitle"));
    styleScreenTitle(title);
    header->addWidget(title, 1);
    m_topSave = new LButton(texts.save, LButtonVariant::primary, this);
    m_topSave->setObjectName(QStringLiteral("topSaveButton"));
    m_topSave->setIconName(QStringLiteral("check"));
    header->addWidget(m_topSave);
    layout->addLayout(header);
    // The order matters: buildKinds() continues the column that buildFields() leaves in m_column,
    // and it creates m_bottomSave, which the loop below connects.
    buildFields();
    buildKinds();
    for (LButton* button : {m_topSave, m_bottomSave})
        connect(button, &QPushButton::clicked, this, &AddEditContactScreen::save);
    // Comes last because load() disables both save buttons and its result is written into the
    // widgets built above.
    if (m_id)
        load();
}

void AddEditContactScreen::buildFields() {
    const ContactTexts& texts = ContactTexts::current();
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* host = new QWidget(scroll);
    host->setObjectName(QStringLiteral("formBody"));
    auto* column = new QVBoxLayout(host);
    m_column = column;
    m_name = field(QStringLiteral("nameField"), texts.contactName, QStringLiteral("person"), host);
    // Name and balance are the fields given a validator here; the other fields may be left blank.
    m_name->setValidator(LTextField::required);
    m_phone = field(QStringLiteral("phoneField"), texts.phone, QStringLiteral("phone"), host);
    m_email = field(QStringLiteral("emailField"), texts.email, QStringLiteral("email"), host);
    m_address =
        field(QStringLiteral("addressField"), texts.address, QStringLiteral("location"), host);
    m_taxNumber =
        field(QStringLiteral("taxNumberField"), texts.taxNumber, QStringLiteral("receipt"), host);
    m_balance =
        field(QStringLiteral("balanceField"), texts.openingBalance, QStringLiteral("wallet"), host);
    m_balance->setText(QStringLiteral("0"));
    // Returns the message to show, or nullopt to accept. Blank text, spaces included, is accepted,
    // and the message is looked up at each validation instead of being fixed when the form is
    // built.
    m_balance->setValidator([](const QString& text) -> std::optional<QString> {
        if (!text.trimmed().isEmpty() && !parseUserNumber(text))
            return CommonTexts::current().enterValidNumber;
        return std::nullopt;
    });
    // The balance field is left out although it already exists: buildKinds() places it below the
    // check boxes.
    for (LTextField* f : {m_name, m_phone, m_email, m_address, m_taxNumber})
        column->addWidget(f);
    column->addStretch(1);
    scroll->setWidget(host);
    // This is the layout the constructor created; the header is already in it, so the scroll area
    // lands underneath.
    layout()->addWidget(scroll);
}

void AddEditContactScreen::buildKinds() {
    const ContactTexts& texts = ContactTexts::current();
    QVBoxLayout* column = m_column;
    // takeAt() hands the layout item over to the caller, hence the delete. It relies on the
    // stretch being the last item buildFields() added; anything appended after it would be removed
    // in its place.
    delete column->takeAt(column->count() - 1); // the stretch
    // The widgets are created with the screen as parent, but adding them to the column reparents
    // them to the scrolled host, so they scroll along with the fields.
    auto* heading = new QLabel(texts.contactType, this);
    look::setTextRole(heading, TextRole::label);
    column->addWidget(heading);
    m_customer = new QCheckBox(texts.customer, this);
    m_customer->setObjectName(QStringLiteral("customerBox"));
    m_supplier = new QCheckBox(texts.supplier, this);
    m_supplier->setObjectName(QStringLiteral("supplierBox"));
    m_employee = new QCheckBox(texts.employee, this);
    m_employee->setObjectName(QStringLiteral("employeeBox"));
    for (QCheckBox* box : {m_customer, m_supplier, m_employee})
        column->addWidget(box);
    column->addWidget(m_balance);
    m_bottomSave = new LButton(texts.save, LButtonVariant::primary, this);
    m_bottomSave->setObjectName(QStringLiteral("bottomSaveButton"));
    m_bottomSave->setIconName(QStringLiteral("check"));
    m_bottomSave->setFullWidth(true);
    column->addWidget(m_bottomSave);
    column->addStretch(1);
}

// Both buttons have to change together, because save() looks at the top one alone to decide
// whether saving is allowed.
void AddEditContactScreen::setSaveEnabled(bool enabled) {
    m_topSave->setEnabled(enabled);
    m_bottomSave->setEnabled(enabled);
}

void AddEditContactScreen::load() {
    // Saving before the contact is read would create a second one.
    setSaveEnabled(false);
    // Dereferences m_id unchecked, so load() may be called only when an id was given. The read
    // finishes later, through one of the two callbacks.
    bindTask(
        this, m_services.repository.getById(*m_id),
        [this](const std::optional<Contact>& contact) {
            if (contact)
                fill(*contact);
            setSaveEnabled(true);
        },
        [this](const QString& error) {
            // The save buttons stay disabled after a failed read: m_loaded is still empty, so a
            // save would take the create path.
            qCWarning(lcUi) << "contact form could not read the contact:" << error;
            MessageBar::show(this, ContactTexts::current().errorLine(error));
        });
}

void AddEditContactScreen::fill(const Contact& contact) {
    // From here on save() updates this contact instead of creating one, and it takes the id and
    // the name that is not being edited from this copy.
    m_loaded = contact;
    m_name->setText(readingName(contact));
    // An absent value appears as an empty field; save() passes the text back through
    // blankAsNone().
    m_phone->setText(contact.phone.value_or(QString()));
    m_email->setText(contact.email.value_or(QString()));
    m_address->setText(contact.address.value_or(QString()));
    m_taxNumber->setText(contact.taxNumber.value_or(QString()));
    // save() reads this text back with parseUserNumber(), so the two formats have to agree or an
    // untouched balance would change or fail validation.
    m_balance->setText(decimalText(contact.balance));
    m_customer->setChecked(contact.isCustomer);
    m_supplier->setChecked(contact.isSupplier);
    m_employee->setChecked(contact.isEmployee);
}

// m_saving is kept apart from the enabled state, which load() uses: one marks a running save, the
// other a contact not yet read.
void AddEditContactScreen::setSaving(bool saving) {
    m_saving = saving;
    m_topSave->setLoading(saving);
    m_bottomSave->setLoading(saving);
}

void AddEditContactScreen::save() {
    // Stops a second click while a save is running, and a save while the contact is still being
    // read or could not be read.
    if (m_saving || !m_topSave->isEnabled())
        return;
    // Both validators run before the test; joining the calls with && would skip the balance check
    // whenever the name is invalid.
    const bool nameValid = m_name->validate();
    const bool balanceValid = m_balance->validate();
    if (!nameValid || !balanceValid)
        return;
    // The field holds the name of the reading language; the other one is
    // kept as it was.
    const QString typed = m_name->text().trimmed();
    // True only when an edited contact has a non-blank Arabic name and the reading language is
    // Arabic. It has to agree with the name readingName() put into the field, or the typed text
    // would overwrite the wrong one.
    const bool arabicName =
        m_loaded && readingArabic() && m_loaded->nameAr && !m_loaded->nameAr->trimmed().isEmpty();
    // For a contact with both names, editing in Arabic writes the typed text to nameAr and keeps
    // name; editing in English does the reverse. A new contact stores the typed text as name and
    // has no nameAr. A balance that yields no number, which validation lets through only when
    // blank, is saved as 0.
    const ContactInput input{.name = arabicName ? m_loaded->name : typed,
                             .nameAr = arabicName ? std::optional(typed)
                                       : m_loaded ? m_loaded->nameAr
                                                  : std::nullopt,
                             .phone = blankAsNone(m_phone->text()),
                             .email = blankAsNone(m_email->text()),
                             .address = blankAsNone(m_address->text()),
                             .taxNumber = blankAsNone(m_taxNumber->text()),
                             .isCustomer = m_customer->isChecked(),
                             .isSupplier = m_supplier->isChecked(),
                             .isEmployee = m_employee->isChecked(),
                             .balance = parseUserNumber(m_balance->text()).value_or(0.0)};
    setSaving(true);
    // Leaving the screen comes last, because the steps before it still work on this form.
    const auto done = [this] {
        setSaving(false);
        MessageBar::show(this, ContactTexts::current().contactSaved);
        m_services.router.pop();
    };
    // The form stays open with its entries and the buttons leave their loading state, so the user
    // can try again.
    const auto failed = [this](const QString& error) {
        setSaving(false);
        MessageBar::show(this, ContactTexts::current().errorLine(error));
    };
    if (m_loaded)
        bindTask(this, m_services.repository.update(m_loaded->id, input), done, failed);
    else
        bindTask(
            this, m_services.repository.create(input), [done](const QString&) { done(); }, failed);
}
