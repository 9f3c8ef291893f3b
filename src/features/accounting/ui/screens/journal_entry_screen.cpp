/*
 * Turns an entry draft into an editable form whose widgets write to the draft and whose derived
 * state is painted back by one render pass. Totals, date and save button are refreshed from the
 * draft's changed signal, while the account lock and the saving state belong to the form and need
 * an explicit render call. Default accounts, currency digits and the save itself arrive through
 * asynchronous tasks bound to the form. A run counter lets the latest choice of type win over
 * slower earlier answers. A successful save gives up the draft and then routes to the stored
 * voucher.
 */
#include "features/accounting/ui/screens/journal_entry_screen.h"

#include "core/db/database.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/ui/widgets/advice_note.h"
#include "features/accounting/ui/widgets/journal_lines.h"
#include "features/accounting/ui/widgets/voucher_date_dialog.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int journalMessageMs = 3000;
// The type chips' order.
constexpr std::array journalTypes{VoucherType::journal, VoucherType::receipt, VoucherType::payment,
                                  VoucherType::contra};

} // namespace

// Builds the widgets from top to bottom and only then connects the draft, because render touches
// widgets from the header, the top, the lines and the footer without null checks. Move the
// connection or the first render above any of the build steps and render would use a null pointer.
JournalEntryFormScreen::JournalEntryFormScreen(Services services,
                                               HeldDraft<JournalEntryDraft> draft, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_draft(std::move(draft)) {
    setObjectName(QStringLiteral("journalEntryScreen"));
    auto* layout = new QVBoxLayout(this);
    buildHeader(layout);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 8, 0, 16);
    body->setSpacing(12);
    buildTop(body);
    m_lineModel = new JournalLinesModel(*m_draft, this);
    m_lineView = new JournalLinesView(m_lineModel, m_services.accounts, content);
    // The answer of confirmExpert is dropped here: accepting unlocks the lines through render, so
    // the tap that raised the question does not itself go on to change an account.
    connect(m_lineView, &JournalLinesView::lockedTapped, this, [this] { confirmExpert(); });
    body->addWidget(m_lineView);
    auto* addBelow =
        new LButton(AccountingTexts::current().addLine, LButtonVariant::outlined, content);
    addBelow->setObjectName(QStringLiteral("addLineBelow"));
    addBelow->setIconName(QStringLiteral("add"));
    addBelow->setFullWidth(true);
    connect(addBelow, &QPushButton::clicked, m_draft.get(), &JournalEntryDraft::addLine);
    body->addWidget(addBelow);
    body->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    buildFooter(layout);
    connect(m_draft.get(), &JournalEntryDraft::changed, this, &JournalEntryFormScreen::render);
    // Lists active cost centres only, ordered by code and then name. While the watch holds no
    // value the line model gets an empty list.
    m_costCenterWatch = m_services.database.watchSelect(
        CostCenter::table(), Query{.where = QStringLiteral("is_active = 1"),
                                   .orderBy = QStringLiteral("code ASC, name ASC")});
    connect(m_costCenterWatch.get(), &WatchBase::changed, this, [this] {
        m_lineModel->setCostCenters(m_costCenterWatch->value().value_or(QList<CostCenter>()));
    });
    // The draft may already hold entered data, and its changed signal tells only of later changes,
    // so the first paint is done by hand.
    render();
    // The digits come later than the first paint, which uses the places the draft already has. If
    // the read fails, the draft keeps those and the form stays usable.
    bindTask(
        this, m_services.database.run([](Session& s) { return money::baseDecimalPlaces(s); }),
        [this](int places) { m_draft->setMoneyPlaces(places); },
        [](const QString& error) {
            qCWarning(lcUi) << "base currency digits unavailable:" << error;
        });
    // The zero timer starts the defaults from the event loop, after the constructor has returned,
    // so whoever builds the form can connect to defaultsReady first. For a draft that is not fresh
    // no read is started, so the pending mark, which begins at 1, is cleared here; otherwise
    // defaultsLoaded would stay false until a type is chosen.
    if (m_draft.fresh())
        QTimer::singleShot(0, this, &JournalEntryFormScreen::applyDefaults);
    else
        m_pendingDefaults = 0;
}

JournalEntryFormScreen::~JournalEntryFormScreen() {
    // The draft may outlive the form: nothing it announces reaches the form
    // being taken down.
    disconnect(m_draft.get(), nullptr, this, nullptr);
}

// The header goes into the outer layout, not the scrolled body, so the save button stays in view
// however many lines there are.
void JournalEntryFormScreen::buildHeader(QVBoxLayout* layout) {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(texts.journalEntry, this);
    styleScreenTitle(title);
    header->addWidget(title, 1);
    m_save = new LButton(texts.save, LButtonVariant::primary, this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setIconName(QStringLiteral("check"));
    connect(m_save, &QPushButton::clicked, this, &JournalEntryFormScreen::save);
    header->addWidget(m_save);
    layout->addLayout(header);
}

void JournalEntryFormScreen::buildTop(QVBoxLayout* body) {
    const AccountingTexts& texts = AccountingTexts::current();
    // Requires that the body layout is already installed on a widget, since that widget becomes
    // the parent of everything built here.
    QWidget* owner = body->parentWidget();
    m_types = new LChipRow(owner);
    m_types->setObjectName(QStringLiteral("journalTypeChips"));
    QList<LChipItem> items;
    for (const VoucherType type : journalTypes)
        items.append(
            {statusWire(type), statusLabel(type), QStringLiteral("chip-") + statusWire(type)});
    m_types->setItems(items, statusWire(m_draft->type()));
    // The chips exist only after setItems. Each object name is "chip-" plus the type's wire text,
    // and mid(5) cuts off those five characters to get the type back; a different prefix needs a
    // different count.
    for (LChip* chip : m_types->chips())
        if (const auto type = statusFromWire<VoucherType>(chip->objectName().mid(5)))
            look::setHue(chip, statusRow(*type).hue);
    connect(m_types, &LChipRow::chipTapped, this, [this](const QString& key) {
        if (const auto type = statusFromWire<VoucherType>(key))
            chooseType(*type);
    });
    body->addWidget(m_types);
    auto* facts = new QWidget(owner);
    auto* grid = new QGridLayout(facts);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(dataLabel(texts.voucherDate, facts, TextRole::caption, look::Tone::muted), 0,
                    0);
    m_dateBox = new QPushButton(facts);
    m_dateBox->setObjectName(QStringLiteral("dateBox"));
    look::setComponent(m_dateBox, look::Component::field);
    connect(m_dateBox, &QPushButton::clicked, this, &JournalEntryFormScreen::pickDate);
    grid->addWidget(m_dateBox, 1, 0);
    grid->addWidget(dataLabel(texts.narration, facts, TextRole::caption, look::Tone::muted), 0, 1);
    m_narration = new QLineEdit(facts);
    m_narration->setObjectName(QStringLiteral("narrationField"));
    m_narration->setPlaceholderText(texts.description);
    m_narration->setText(m_draft->narration());
    // textEdited fires for typing but not for setText, so filling the field from the draft is not
    // written back as an edit. render leaves this field alone, so typing does not reset the text
    // or the cursor.
    connect(m_narration, &QLineEdit::textEdited, m_draft.get(), &JournalEntryDraft::setNarration);
    grid->addWidget(m_narration, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    body->addWidget(facts);
    m_lockNote = new AdviceNote(texts.accountsAutoFilled, owner);
    m_lockNote->setObjectName(QStringLiteral("accountsAutoFilledNote"));
    body->addWidget(m_lockNote);
    auto* heading = new QHBoxLayout;
    heading->addWidget(dataLabel(texts.voucherItems, owner, TextRole::subheading), 1);
    auto* add = new LButton(texts.addLine, LButtonVariant::text, owner);
    add->setObjectName(QStringLiteral("addLineButton"));
    add->setIconName(QStringLiteral("add"));
    connect(add, &QPushButton::clicked, m_draft.get(), &JournalEntryDraft::addLine);
    heading->addWidget(add);
    body->addLayout(heading);
}

void JournalEntryFormScreen::buildFooter(QVBoxLayout* layout) {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("totalsFooter"));
    look::setComponent(footer, look::Component::footer);
    auto* row = new QHBoxLayout(footer);
    // Adds one captioned column and hands back its value label, which stays blank until render
    // fills it.
    const auto column = [&](const QString& caption, const QString& name) {
        auto* box = new QVBoxLayout;
        QLabel* label = dataLabel(caption, footer, TextRole::caption, look::Tone::muted);
        label->setAlignment(Qt::AlignCenter);
        box->addWidget(label);
        QLabel* value = dataLabel(QString(), footer, TextRole::label);
        value->setObjectName(name);
        value->setAlignment(Qt::AlignCenter);
        box->addWidget(value, 0, Qt::AlignHCenter);
        row->addLayout(box, 1);
        return value;
    };
    m_totalDebit = column(texts.totalDebit, QStringLiteral("totalDebitValue"));
    m_totalCredit = column(texts.totalCredit, QStringLiteral("totalCreditValue"));
    m_difference = column(texts.difference, QStringLiteral("differenceValue"));
    look::setHue(m_totalDebit, Hue::green);
    look::setHue(m_totalCredit, Hue::red);
    look::setComponent(m_difference, look::Component::pill);
    layout->addWidget(footer);
}

void JournalEntryFormScreen::chooseType(VoucherType type) {
    m_types->setSelected(statusWire(type));
    // An acceptance counts for one type only. It is cleared before the draft changes, so a render
    // set off by the draft already shows the new type's lock.
    m_expertConfirmed = false;
    m_draft->chooseType(type);
    applyDefaults();
}

void JournalEntryFormScreen::applyDefaults() {
    const std::optional<std::pair<QString, QString>> roles = journalDefaultRoles(m_draft->type());
    // Counted up before the roles are looked at, so switching to a type without default roles also
    // makes the answers still under way stale.
    const int run = ++m_defaultsRun;
    if (!roles) {
        m_pendingDefaults = 0;
        emit defaultsReady();
        return;
    }
    // One mark stands for the whole pair of reads, not one per account.
    m_pendingDefaults = 1;
    // The second role is asked once the first answered; both are applied
    // together, and only those of the type chosen last.
    const auto failed = [this, run](const QString& error) {
        qCWarning(lcUi).noquote() << "JournalEntryFormScreen: default accounts failed:" << error;
        // A stale run's failure is logged but must not end the wait of the newer run. For the
        // current run defaultsReady is emitted here too, so the signal means the reading has
        // ended, not that accounts were filled in.
        if (run == m_defaultsRun) {
            m_pendingDefaults = 0;
            emit defaultsReady();
        }
    };
    // The second role is copied into the lambda because the local roles are gone by the time the
    // first answer arrives.
    bindTask(
        this, m_services.accounts.getDefaultAccount(roles->first),
        [this, run, second = roles->second, failed](const std::optional<Account>& first) {
            bindTask(
                this, m_services.accounts.getDefaultAccount(second),
                [this, run, first](const std::optional<Account>& account) {
                    // Say run 1 is still reading when another type starts run 2: run 1's late
                    // answer finds 1 != 2 and is dropped, leaving the pending mark for run 2 to
                    // clear.
                    if (run != m_defaultsRun)
                        return;
                    m_draft->applyDefaults(first, account);
                    m_pendingDefaults = 0;
                    emit defaultsReady();
                },
                failed);
        },
        failed);
}

QList<JournalLineEditor*> JournalEntryFormScreen::lineEditors() const {
    QList<JournalLineEditor*> editors;
    for (int row = 0; row < m_lineModel->rowCount(); ++row)
        editors.append(m_lineView->lineEditor(row));
    return editors;
}

void JournalEntryFormScreen::render() {
    const AccountingTexts& texts = AccountingTexts::current();
    const JournalEntryTotals totals = m_draft->totals();
    // Saving needs a balanced draft and no save under way, so the button is also off while a save
    // runs.
    m_save->setActionEnabled(totals.isBalanced && !m_saving);
    m_save->setLoading(m_saving);
    const int places = m_draft->moneyPlaces();
    m_totalDebit->setText(Formatters::amount(totals.totalDebit, places));
    m_totalCredit->setText(Formatters::amount(totals.totalCredit, places));
    m_difference->setText(totals.isBalanced ? texts.balanced
                                            : Formatters::amount(totals.difference, places));
    look::setHue(m_difference, totals.isBalanced ? Hue::green : Hue::red);
    // A journal voucher is never locked. A receipt, for example, is locked until the expert
    // question is accepted, and locked again after the next choice of type.
    const bool locked = m_draft->type() != VoucherType::journal && !m_expertConfirmed;
    m_lineModel->setAccountsLocked(locked);
    m_lockNote->setVisible(locked);
    m_dateBox->setText(Formatters::date(m_draft->date()));
}

// Asks only while nothing has been accepted; a refusal is not remembered, so the next call asks
// again. The type is not looked at here, so a direct call for a journal voucher asks too.
bool JournalEntryFormScreen::confirmExpert() {
    if (m_expertConfirmed)
        return true;
    const AccountingTexts& texts = AccountingTexts::current();
    if (!LConfirmDialog::show(this, texts.journalExpertMessage, texts.expertWarningTitle,
                              texts.expertProceed))
        return false;
    m_expertConfirmed = true;
    // The acceptance is kept in the form, not in the draft, so no changed signal would repaint the
    // lock.
    render();
    return true;
}

void JournalEntryFormScreen::pickDate() {
    openVoucherDateDialog(this, m_draft->date().date(), [this](QDate day) {
        // Only the day is replaced: a draft at 14:30 on the 3rd moved to the 5th stays at 14:30.
        m_draft->setDate(QDateTime(day, m_draft->date().time()));
    });
}

namespace {

// A save as the form reports it: the new id, or the failure's message.
struct JournalSaveOutcome {
    std::optional<QString> voucherId{};
    QString message{};
};

// Turns the exceptions a save may throw into an outcome with a message to show. The coroutine
// holds its parameters by reference, so the draft, database and repository must outlive it.
QCoro::Task<JournalSaveOutcome> saveReported(const JournalEntryDraft& draft, AppDatabase& db,
                                             VoucherRepository& vouchers) {
    const AccountingTexts& texts = AccountingTexts::current();
    try {
        auto saving = draft.save(db, vouchers);
        // Awaited inside the try block, so a failure that comes up after a suspension still
        // reaches the handlers below.
        const QString id = co_await std::move(saving);
        co_return JournalSaveOutcome{.voucherId = id};
    } catch (const VoucherUnbalancedException&) {
        co_return JournalSaveOutcome{.message = texts.voucherMustBalance};
    } catch (const RefusedError& refusal) {
        co_return JournalSaveOutcome{.message = refusal.message()};
    } catch (const std::exception& error) {
        co_return JournalSaveOutcome{.message =
                                         texts.failedToSave.arg(QString::fromUtf8(error.what()))};
    }
}

} // namespace

// The guard is needed besides the disabled button because save is public and can be called
// directly. Balance is not tested here; an unbalanced voucher refused during the save comes back
// as a message.
void JournalEntryFormScreen::save() {
    if (m_saving)
        return;
    m_saving = true;
    render();
    bindTask(
        this, saveReported(*m_draft, m_services.database, m_services.vouchers),
        [this](const JournalSaveOutcome& outcome) {
            m_saving = false;
            render();
            const ShellColors& colors = ShellColors::current();
            // On failure the form and its draft stay as they are, so the entry can be corrected
            // and saved again.
            if (!outcome.voucherId) {
                MessageBar::show(this, outcome.message, journalMessageMs, colors.error);
                return;
            }
            // Shown on the window rather than on the form, which the route below is about to
            // replace.
            MessageBar::show(window(), AccountingTexts::current().voucherSaved, journalMessageMs,
                             colors.green.solid);
            // The draft is given up only once the voucher is stored, and before the route changes;
            // nothing after this line may use m_draft.
            m_draft.drop();
            m_services.router.replaceNamed(QStringLiteral("voucher-detail"),
                                           {{QStringLiteral("id"), *outcome.voucherId}});
        },
        [this](const QString& error) {
            // Serves errors that reach the task itself instead of an outcome; the saving state
            // must be cleared here as well, or the button would stay off.
            m_saving = false;
            render();
            MessageBar::show(this, AccountingTexts::current().failedToSave.arg(error),
                             journalMessageMs, ShellColors::current().error);
        });
}
