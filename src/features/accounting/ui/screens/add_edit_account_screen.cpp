/*
 * Edits or creates an account through a shared AccountDraft, which holds the values while the
 * widgets mirror them. Typing goes into the draft through keepTyped() and choices through its
 * setters; the draft's change signal brings render(), which sets the controls and buttons again.
 * An edit whose draft holds no account first reads it, and m_ready blocks saving until then.
 * save() checks the fields, looks up a changed code for a duplicate and hands over to store(),
 * with m_saving set all the way so that no second save starts. Success drops the draft and closes
 * the page.
 */
#include "features/accounting/ui/screens/add_edit_account_screen.h"

#include "core/l10n/common_texts.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/providers/account_chart.h"
#include "features/accounting/providers/account_draft.h"
#include "features/accounting/ui/account_labels.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/l_note.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

LTextField* field(const QString& name, const QString& label, const QString& icon, QWidget* parent) {
    auto* f = new LTextField(label, parent);
    f->setObjectName(name);
    f->setPrefixIcon(icon);
    return f;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    look::setTextRole(label, TextRole::label);
    return label;
}

QComboBox* choice(const QString& name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    return box;
}

// Shows the entry holding `value`, or the first (none) when no entry does.
void showValue(QComboBox* box, const std::optional<QString>& value) {
    // No value and a value that isn't in the box both give -1 and so entry 0, which the callers
    // fill with "none". The draft isn't changed by this: it keeps a value the box can't show.
    const int at = value ? box->findData(*value) : -1;
    box->setCurrentIndex(at < 0 ? 0 : at);
}

std::optional<QString> chosen(QComboBox* box, int index) {
    // The "none" entry carries a null QVariant, and an index without an entry gives one too; both
    // become nullopt, which is how the draft is told that nothing is chosen.
    const QVariant value = box->itemData(index);
    return value.isNull() ? std::nullopt : std::optional(value.toString());
}

} // namespace

AddEditAccountScreen::AddEditAccountScreen(Services services, std::optional<QString> id,
                                           HeldDraft<AccountDraft> draft, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(id))
    , m_draft(std::move(draft)) {
    setObjectName(QStringLiteral("addEditAccountScreen"));
    new QVBoxLayout(this);
    buildHeader();
    // The order of the pages matters: the form is page 0 and shows first, the notice for a missing
    // account is page 1, and load() switches to it by that number.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildForm());
    const AccountingTexts& texts = AccountingTexts::current();
    auto* missing =
        new LEmptyState(QStringLiteral("bank"), texts.noAccountsFound, {}, {}, {}, this);
    missing->setObjectName(QStringLiteral("accountMissing"));
    m_pages->addWidget(missing);
    layout()->addWidget(m_pages);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_pages, 1);
    for (LButton* button : {m_topSave, m_bottomSave})
        connect(button, &QPushButton::clicked, this, &AddEditAccountScreen::save);
    // Connected after the form is built, since render() touches all its controls. The same goes
    // for m_accounts below, which render() reads through renderParents().
    connect(m_draft.get(), &AccountDraft::changed, this, &AddEditAccountScreen::render);

    // The parents offered follow the chart.
    m_accounts = m_services.repository.watchAll();
    connect(m_accounts.get(), &WatchBase::changed, this, &AddEditAccountScreen::renderParents);
    // A failure redraws the choice as well, otherwise it would go on showing "loading".
    connect(m_accounts.get(), &WatchBase::failed, this, &AddEditAccountScreen::renderParents);
    // An edit reads its account unless the draft holds it already.
    m_ready = !m_id || m_draft->account();
    showTyped();
    render();
    if (!m_ready)
        load();
}

AddEditAccountScreen::~AddEditAccountScreen() {
    // The draft may outlive the form: nothing it announces reaches the form
    // being taken down.
    disconnect(m_draft.get(), nullptr, this, nullptr);
}

void AddEditAccountScreen::buildHeader() {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* header = new QHBoxLayout;
    // The title follows the id the form was opened with, so it is right even before the account
    // has been read.
    auto* title = new QLabel(m_id ? texts.editAccount : texts.addAccount, this);
    title->setObjectName(QStringLiteral("formTitle"));
    styleScreenTitle(title);
    header->addWidget(title, 1);
    m_topSave = new LButton(texts.save, LButtonVariant::primary, this);
    m_topSave->setObjectName(QStringLiteral("topSaveButton"));
    m_topSave->setIconName(QStringLiteral("check"));
    header->addWidget(m_topSave);
    static_cast<QVBoxLayout*>(layout())->addLayout(header);
}

QWidget* AddEditAccountScreen::buildForm() {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* host = new QWidget(scroll);
    host->setObjectName(QStringLiteral("formBody"));
    auto* column = new QVBoxLayout(host);
    auto* banner = new LNote(QStringLiteral("lock"), Hue::red, host);
    banner->setObjectName(QStringLiteral("systemBanner"));
    banner->setText(texts.systemCannotEdit);
    m_banner = banner;
    column->addWidget(banner);
    m_code = field(QStringLiteral("codeField"), texts.accountCode, QStringLiteral("numbers"), host);
    // The text is trimmed for the test, so a field with three spaces counts as empty. The Arabic
    // name below gets no validator and may be left blank.
    m_code->setValidator([](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return AccountingTexts::current().codeRequired;
        return std::nullopt;
    });
    m_name = field(QStringLiteral("nameField"), texts.accountName, QStringLiteral("bank"), host);
    m_name->setValidator([](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return AccountingTexts::current().nameRequired;
        return std::nullopt;
    });
    m_nameAr =
        field(QStringLiteral("nameArField"), texts.accountNameAr, QStringLiteral("language"), host);
    for (LTextField* f : {m_code, m_name, m_nameAr})
        column->addWidget(f);
    // Both builders append to the host's column, so the order of these calls is the order on the
    // page: type, nature and parent, then the switches, with the opening balance after them.
    buildChoices(host);
    buildSwitches(host);
    m_opening =
        field(QStringLiteral("openingField"), texts.openingBalance, QStringLiteral("wallet"), host);
    // The check uses the parser itself: whatever openingBalanceOf() can't turn into a balance is
    // reported as an invalid number.
    m_opening->setValidator([](const QString& text) -> std::optional<QString> {
        if (!account_form::openingBalanceOf(text))
            return CommonTexts::current().enterValidNumber;
        return std::nullopt;
    });
    column->addWidget(m_opening);
    for (LTextField* f : {m_code, m_name, m_nameAr, m_opening})
        connect(f, &LTextField::edited, this, &AddEditAccountScreen::keepTyped);
    m_bottomSave = new LButton(texts.save, LButtonVariant::primary, host);
    m_bottomSave->setObjectName(QStringLiteral("bottomSaveButton"));
    m_bottomSave->setIconName(QStringLiteral("check"));
    m_bottomSave->setFullWidth(true);
    column->addWidget(m_bottomSave);
    column->addStretch(1);
    scroll->setWidget(host);
    return scroll;
}

void AddEditAccountScreen::buildChoices(QWidget* host) {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* column = static_cast<QVBoxLayout*>(host->layout());
    column->addWidget(heading(texts.accountType, host));
    m_type = choice(QStringLiteral("typeChoice"), host);
    // The label is for reading and the wire value is the entry's data. Handlers and render() go by
    // the data, so a translated label never reaches the draft.
    for (const AccountType type : allStatuses<AccountType>())
        m_type->addItem(typeLabel(statusWire(type)), statusWire(type));
    // activated comes only from the user's own choice, not from setCurrentIndex(). That lets
    // render() set the box without writing back to the draft and starting another round;
    // currentIndexChanged would do just that.
    connect(m_type, &QComboBox::activated, this,
            [this](int index) { m_draft->setType(m_type->itemData(index).toString()); });
    column->addWidget(m_type);

    column->addWidget(heading(texts.accountNature, host));
    m_nature = choice(QStringLiteral("natureChoice"), host);
    for (const QString& nature : {QStringLiteral("debit"), QStringLiteral("credit")})
        m_nature->addItem(natureLabel(nature), nature);
    connect(m_nature, &QComboBox::activated, this,
            [this](int index) { m_draft->setNature(m_nature->itemData(index).toString()); });
    column->addWidget(m_nature);

    column->addWidget(heading(texts.parentAccount, host));
    m_parent = choice(QStringLiteral("parentChoice"), host);
    connect(m_parent, &QComboBox::activated, this,
            [this](int index) { m_draft->setParentId(chosen(m_parent, index)); });
    column->addWidget(m_parent);
}

void AddEditAccountScreen::buildSwitches(QWidget* host) {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* column = static_cast<QVBoxLayout*>(host->layout());
    const auto addSwitch = [&](const QString& name, const QString& label, const QString& note,
                               void (AccountDraft::*set)(bool)) {
        auto* box = new QCheckBox(label, host);
        box->setObjectName(name);
        // toggled also fires when the code sets the box, unlike activated on the combo boxes, so
        // render() has to block the signal when it copies the draft's value in.
        connect(box, &QCheckBox::toggled, m_draft.get(), set);
        column->addWidget(box);
        auto* noteLabel = new QLabel(note, host);
        noteLabel->setWordWrap(true);
        look::setText(noteLabel, TextRole::caption, look::Tone::muted);
        column->addWidget(noteLabel);
        return box;
    };
    m_isParent = addSwitch(QStringLiteral("isParentSwitch"), texts.parentSwitch, texts.parentNote,
                           &AccountDraft::setIsParent);

    column->addWidget(heading(texts.defaultFor, host));
    m_role = choice(QStringLiteral("roleChoice"), host);
    m_role->addItem(texts.none, QVariant());
    for (const QString& role : account_form::offeredRoles())
        m_role->addItem(roleLabel(role), role);
    connect(m_role, &QComboBox::activated, this,
            [this](int index) { m_draft->setDefaultFor(chosen(m_role, index)); });
    column->addWidget(m_role);

    column->addWidget(heading(texts.subType, host));
    // Left empty here, because the entries depend on the account type; render() fills it.
    m_subType = choice(QStringLiteral("subTypeChoice"), host);
    connect(m_subType, &QComboBox::activated, this,
            [this](int index) { m_draft->setSubType(chosen(m_subType, index)); });
    column->addWidget(m_subType);

    m_reconcile = addSwitch(QStringLiteral("reconcileSwitch"), texts.reconcilable,
                            texts.reconcileNote, &AccountDraft::setReconcile);
    m_deprecated = addSwitch(QStringLiteral("deprecatedSwitch"), texts.deprecated,
                             texts.deprecatedNote, &AccountDraft::setDeprecated);
}

void AddEditAccountScreen::load() {
    bindTask(
        this, m_services.repository.getById(*m_id),
        [this](const std::optional<Account>& account) {
            if (account) {
                // The draft takes the account first, since showTyped() copies the text fields from
                // the draft and not from the account.
                m_draft->load(*account);
                showTyped();
                m_ready = true;
            } else {
                // m_ready stays false for a missing account, so the save button in the header,
                // which is outside the pages, remains disabled.
                m_pages->setCurrentIndex(1);
            }
            // Needed after m_ready has changed: a render during the draft's load() would still
            // have found it false and left the buttons disabled.
            render();
            emit loaded();
        },
        [this](const QString& error) {
            qCWarning(lcUi) << "account form could not read the account:" << error;
            // The form stays on show but m_ready remains false, so blank fields can't be saved
            // over an account that was never read.
            MessageBar::show(this, AccountingTexts::current().errorLine(error));
            emit loaded();
        });
}

void AddEditAccountScreen::showTyped() {
    const AccountDraft::Typed& typed = m_draft->typed();
    m_code->setText(typed.code);
    m_name->setText(typed.name);
    m_nameAr->setText(typed.nameAr);
    m_opening->setText(typed.opening);
}

void AddEditAccountScreen::keepTyped() {
    // Hands over all four texts together at each edit, so the draft has the current input even if
    // the form is taken down without a save.
    m_draft->setTyped({.code = m_code->text(),
                       .name = m_name->text(),
                       .nameAr = m_nameAr->text(),
                       .opening = m_opening->text()});
}

void AddEditAccountScreen::render() {
    const AccountInput& choices = m_draft->choices();
    const bool editable = !m_draft->readOnly();
    m_banner->setVisible(m_draft->readOnly());
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_code, m_name, m_nameAr, m_opening, m_type, m_nature, m_parent, m_role, m_subType,
             m_isParent, m_reconcile, m_deprecated})
        control->setEnabled(editable);
    // An edit still being read has m_ready false and gives disabled buttons. During a save canSave
    // is false too, but the buttons stay enabled beside their loading sign; save() itself turns
    // away a press at that time.
    const bool canSave = editable && m_ready && !m_saving;
    m_topSave->setEnabled(canSave || m_saving);
    m_bottomSave->setEnabled(canSave || m_saving);

    const int type = m_type->findData(choices.type);
    if (type < 0) {
        // A type of no row shows as itself.
        m_type->addItem(choices.type, choices.type);
        // The entry is added once: at the next render findData() finds it and the other branch is
        // taken. The nature below is handled the same way.
        m_type->setCurrentIndex(m_type->count() - 1);
    } else {
        m_type->setCurrentIndex(type);
    }
    const int nature = m_nature->findData(choices.nature);
    if (nature < 0) {
        m_nature->addItem(choices.nature, choices.nature);
        m_nature->setCurrentIndex(m_nature->count() - 1);
    } else {
        m_nature->setCurrentIndex(nature);
    }
    showValue(m_role, choices.defaultFor);
    // Filled again at every render because the sub types on offer depend on the type. If the type
    // changes and the kept sub type isn't among the new entries, the box falls back to "none".
    m_subType->clear();
    m_subType->addItem(AccountingTexts::current().none, QVariant());
    for (const QString& key : account_form::subTypesOf(choices.type))
        m_subType->addItem(subTypeLabel(key), key);
    showValue(m_subType, choices.subType);
    for (auto [box, on] :
         {std::pair{m_isParent, choices.isParent}, std::pair{m_reconcile, choices.reconcile},
          std::pair{m_deprecated, choices.deprecated}}) {
        // Without the blocker setChecked() would emit toggled and call the draft's setter in the
        // middle of a render. It lasts for one turn of the loop, so the user's next click is
        // heard.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    // Comes last because it sets the parent box's enabled state anew: the loop above enables it on
    // an editable draft, and this disables it again while the accounts are still loading.
    renderParents();
}

void AddEditAccountScreen::renderParents() {
    const AccountingTexts& texts = AccountingTexts::current();
    m_parent->clear();
    // Neither a value nor an error means the first answer is still to come. A failure without a
    // value goes on and offers the root entry alone; a failure after a value keeps the last
    // accounts on offer.
    if (!m_accounts->value() && m_accounts->error().isEmpty()) {
        m_parent->addItem(texts.loading, QVariant());
        m_parent->setEnabled(false);
        return;
    }
    m_parent->addItem(texts.noneRoot, QVariant());
    m_parent->setEnabled(!m_draft->readOnly());
    if (!m_accounts->value())
        return;
    // The id of the account being edited goes to parentsFor() along with the type, so the
    // selection can take that account into account; a new one has no id to pass.
    const std::optional<QString> edited =
        m_draft->account() ? std::optional(m_draft->account()->id) : std::nullopt;
    for (const Account& account :
         account_form::parentsFor(*m_accounts->value(), m_draft->choices().type, edited))
        m_parent->addItem(account.code + QStringLiteral(" - ") + accountTitle(account), account.id);
    showValue(m_parent, m_draft->choices().parentId);
}

void AddEditAccountScreen::setSaving(bool saving) {
    // Set before render(), which reads it to decide on the buttons.
    m_saving = saving;
    m_topSave->setLoading(saving);
    m_bottomSave->setLoading(saving);
    render();
}

void AddEditAccountScreen::save() {
    // Repeats the conditions of render(), because the buttons stay enabled during a save and a
    // second press can arrive here.
    if (m_saving || !m_ready || m_draft->readOnly())
        return;
    // Each result is kept in its own variable: joined with && the checks would stop at the first
    // failure, and an empty code would hide the error on an empty name until the next try.
    const bool codeValid = m_code->validate();
    const bool nameValid = m_name->validate();
    const bool openingValid = m_opening->validate();
    const AccountDraft::Check check =
        m_draft->check(m_code->text(), m_name->text(), m_nameAr->text(), m_opening->text());
    if (!codeValid || !nameValid || !openingValid || !check.input)
        return;
    // Copied out of the check so the callbacks can carry it: what is stored is the input as it was
    // when save was pressed, even if a field changes during the lookup.
    const AccountInput input = *check.input;
    // No second save starts while the code is looked up.
    setSaving(true);
    const std::optional<Account>& stored = m_draft->account();
    // An unchanged code skips the lookup, which would find the account itself: with 1100 kept and
    // just the name changed, getByCode() would return this very account and the save would end as
    // a duplicate.
    if (stored && stored->code == input.code) {
        store(input);
        return;
    }
    bindTask(
        this, m_services.repository.getByCode(input.code),
        [this, input](const std::optional<Account>& taken) {
            if (taken) {
                // Each way out of the lookup that doesn't reach store() must end the saving state,
                // or the form would refuse all later saves. On the way to store() it stays set,
                // and store() ends it.
                setSaving(false);
                MessageBar::show(this, AccountingTexts::current().duplicateCode);
                return;
            }
            store(input);
        },
        [this](const QString& error) {
            setSaving(false);
            MessageBar::show(this, AccountingTexts::current().errorLine(error));
        });
}

void AddEditAccountScreen::store(const AccountInput& input) {
    // Decided by the account in the draft, which also supplies the id for the update. The answer
    // is captured now, because the message in done is chosen after the write, and the draft is
    // dropped there.
    const bool editing = m_draft->account().has_value();
    const auto done = [this, editing] {
        setSaving(false);
        const AccountingTexts& texts = AccountingTexts::current();
        MessageBar::show(this, editing ? texts.accountUpdated : texts.accountCreated);
        // The draft is dropped on success alone. After a failure it is left as it is and the page
        // stays open, so the user can correct the input or press save again.
        m_draft.drop();
        m_services.router.pop();
    };
    const auto failed = [this](const QString& error) {
        setSaving(false);
        MessageBar::show(this, AccountingTexts::current().errorLine(error));
    };
    // update() and create() share both callbacks. create() also delivers a string, which isn't
    // needed here, so a small lambda takes it and calls done without it.
    if (editing)
        bindTask(this, m_services.repository.update(m_draft->account()->id, input), done, failed);
    else
        bindTask(
            this, m_services.repository.create(input), [done](const QString&) { done(); }, failed);
}
