/*
 * Shows the entry form for a quick receipt or payment and saves it. The constructor lays out the
 * sections once; what is entered goes into a held draft, whose changed signal runs render, which
 * copies the draft back into the widgets. Base currency digits and default accounts arrive later
 * through tasks bound to the screen, the defaults filling only a source or counterpart still
 * unset. Saving hands the draft's input to a task and, once a voucher id comes back, drops the
 * draft and has the router replace the screen.
 */
#include "features/accounting/ui/screens/quick_voucher_screen.h"

#include "core/db/database.h"
#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/ui/widgets/account_search_field.h"
#include "features/accounting/ui/widgets/advice_note.h"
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
#include "shared/widgets/status_pill.h"
#include "shared/widgets/typed_number_validator.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int savedMessageMs = 3000;

bool isReceipt(QuickVoucherKind kind) {
    return kind == QuickVoucherKind::receipt;
}

Hue kindHue(QuickVoucherKind kind) {
    return isReceipt(kind) ? Hue::green : Hue::red;
}

QPushButton* fieldBox(const QString& name, QWidget* parent) {
    auto* box = new QPushButton(parent);
    box->setObjectName(name);
    box->setCursor(Qt::PointingHandCursor);
    look::setComponent(box, look::Component::field);
    return box;
}

// A section's heading: its icon in the primary colour and its title, whose
// label is handed back through `titleLabel` when one is asked for.
QWidget* sectionLabel(const QString& icon, const QString& title, QWidget* parent,
                      QLabel** titleLabel) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 0);
    line->setSpacing(6);
    auto* glyph = new QLabel(row);
    look::setIconPixmap(glyph, icon, look::Tone::primary, 18);
    line->addWidget(glyph);
    QLabel* label = dataLabel(title, row, TextRole::label);
    line->addWidget(label, 1);
    if (titleLabel)
        *titleLabel = label;
    return row;
}

// `fill` is called before this returns and is not kept, so callers may capture their locals by
// reference in it. Slots connected inside `fill` run later and must capture such locals by value.
QWidget* section(const QString& icon, const QString& title, QWidget* owner,
                 const std::function<void(QVBoxLayout*, QWidget*)>& fill,
                 QLabel** titleLabel = nullptr) {
    auto* box = new QWidget(owner);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(sectionLabel(icon, title, box, titleLabel));
    fill(column, box);
    return box;
}

} // namespace

QuickVoucherScreen::QuickVoucherScreen(Services services, HeldDraft<QuickVoucherDraft> draft,
                                       Preset preset, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_draft(std::move(draft)) {
    const QuickVoucherKind kind = m_draft->kind();
    setObjectName(isReceipt(kind) ? QStringLiteral("quickReceiptScreen")
                                  : QStringLiteral("quickPaymentScreen"));
    // The preset counts only for a fresh draft; one held over from an earlier form keeps its own
    // contact, even when that is none. This runs before changed is connected, so render is not
    // called on widgets not yet built.
    if (m_draft.fresh() && preset.contactId)
        m_draft->setContact(preset.contactId, preset.contactName);
    auto* layout = new QVBoxLayout(this);
    buildHeader(layout);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 8, 0, 16);
    body->setSpacing(14);
    buildTypeHeader(body);
    buildAmount(body);
    QWidget* counterpart = buildCounterpart(content);
    QWidget* source = buildSource(content);
    // A receipt names where the money came from first, a payment where it
    // leaves from.
    body->addWidget(isReceipt(kind) ? counterpart : source);
    body->addWidget(isReceipt(kind) ? source : counterpart);
    body->addWidget(buildContact(content));
    body->addWidget(buildDate(content));
    body->addWidget(buildNarration(content));
    body->addWidget(buildAutoApprove(content));
    // Shown while a refused approval's draft waits for the next save.
    m_keptNote = new AdviceNote(AccountingTexts::current().draftKept, content);
    m_keptNote->setObjectName(QStringLiteral("draftKeptNote"));
    body->addWidget(m_keptNote);
    body->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    // render uses widgets from every section, so the connection waits until all of them and the
    // kept note exist. The call after it shows the draft's present state, which no signal
    // announces to a new form.
    connect(m_draft.get(), &QuickVoucherDraft::changed, this, &QuickVoucherScreen::render);
    render();
    m_amount->setFocus();
    // The field takes two digits until the base currency's own number is read; a failed read is
    // logged and the two digits stay.
    bindTask(
        this, m_services.database.run([](Session& s) { return money::baseDecimalPlaces(s); }),
        [this](int places) { setMoneyPlaces(places); },
        [](const QString& error) {
            qCWarning(lcUi) << "base currency digits unavailable:" << error;
        });
    // Queued for the event loop, so whoever makes the screen can connect to defaultsReady first.
    // Until then m_pendingDefaults keeps its starting 1 and defaultsLoaded answers false.
    QTimer::singleShot(0, this, &QuickVoucherScreen::loadDefaults);
}

QuickVoucherScreen::~QuickVoucherScreen() {
    // The draft may outlive the form: nothing it announces reaches the form
    // being taken down.
    disconnect(m_draft.get(), nullptr, this, nullptr);
}

// Refits the amount field to the currency's digits, changing validator and placeholder together
// and leaving the typed text alone. An answer of 2 against the starting 2 does nothing.
void QuickVoucherScreen::setMoneyPlaces(int places) {
    if (places == m_moneyPlaces)
        return;
    m_moneyPlaces = places;
    // QLineEdit does not own the validator it is given, so replacing it alone would leave the old
    // one in memory beside the new.
    delete m_amount->validator();
    m_amount->setValidator(unsignedNumberValidator(places > 0, m_amount, places));
    m_amount->setPlaceholderText(Formatters::amount(0.0, places));
}

// The header goes into the screen's own layout, above the scroll area, so the save button stays in
// view while the sections scroll.
void QuickVoucherScreen::buildHeader(QVBoxLayout* layout) {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* header = new QHBoxLayout;
    auto* title =
        new QLabel(isReceipt(m_draft->kind()) ? texts.quickReceipt : texts.quickPayment, this);
    styleScreenTitle(title);
    header->addWidget(title, 1);
    m_save = new LButton(texts.save, LButtonVariant::primary, this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setIconName(QStringLiteral("check"));
    connect(m_save, &QPushButton::clicked, this, &QuickVoucherScreen::save);
    header->addWidget(m_save);
    layout->addLayout(header);
}

void QuickVoucherScreen::buildTypeHeader(QVBoxLayout* body) {
    const AccountingTexts& texts = AccountingTexts::current();
    const QuickVoucherKind kind = m_draft->kind();
    // The layout was installed on the scroll area's content widget, so parentWidget() answers that
    // widget.
    auto* box = new QFrame(body->parentWidget());
    box->setObjectName(QStringLiteral("voucherTypeHeader"));
    look::setComponent(box, look::Component::note);
    look::setHue(box, kindHue(kind));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* icon = new QLabel(box);
    look::setIconPixmap(icon,
                        isReceipt(kind) ? QStringLiteral("arrow-down") : QStringLiteral("arrow-up"),
                        kindHue(kind), 24);
    row->addWidget(icon);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    // In the note's own ink, as a note's texts are.
    const auto noteLine = [box, words](const QString& text, TextRole role) {
        auto* line = new QLabel(text, box);
        line->setTextFormat(Qt::PlainText);
        look::setTextRole(line, role);
        words->addWidget(line);
    };
    noteLine(isReceipt(kind) ? texts.quickReceipt : texts.quickPayment, TextRole::subheading);
    noteLine(isReceipt(kind) ? texts.quickReceiptDesc : texts.quickPaymentDesc, TextRole::caption);
    row->addLayout(words, 1);
    row->addWidget(
        new StatusPill({quickVoucherType(kind), kindHue(kind), {}}, StatusPill::Size::small, box));
    body->addWidget(box);
}

// The field is filled from the draft here and nowhere else. render leaves it alone, since setting
// a QLineEdit's text moves the cursor to the end and would disturb typing in the middle.
void QuickVoucherScreen::buildAmount(QVBoxLayout* body) {
    const AccountingTexts& texts = AccountingTexts::current();
    QWidget* owner = body->parentWidget();
    m_amount = new QLineEdit(owner);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setAlignment(Qt::AlignCenter);
    m_amount->setPlaceholderText(Formatters::amount(0.0, m_moneyPlaces));
    m_amount->setAccessibleName(texts.amount);
    m_amount->setValidator(unsignedNumberValidator(m_moneyPlaces > 0, m_amount, m_moneyPlaces));
    look::setComponent(m_amount, look::Component::field);
    look::setTextRole(m_amount, TextRole::figureLarge);
    // Set before textChanged is connected, so filling the field does not send the draft its own
    // text back.
    m_amount->setText(m_draft->amountText());
    connect(m_amount, &QLineEdit::textChanged, m_draft.get(), &QuickVoucherDraft::setAmountText);
    body->addWidget(m_amount);
    m_amountError = dataLabel(QString(), owner, TextRole::caption, look::Tone::error);
    m_amountError->setObjectName(QStringLiteral("amountError"));
    body->addWidget(m_amountError);
    body->addWidget(dataLabel(texts.amount, owner, TextRole::caption, look::Tone::muted));
}

// The lock is not a disabled field: the field stays enabled, and eventFilter takes its clicks and
// key presses until the draft is confirmed.
QWidget* QuickVoucherScreen::buildCounterpart(QWidget* owner) {
    const AccountingTexts& texts = AccountingTexts::current();
    const bool receipt = isReceipt(m_draft->kind());
    return section(receipt ? QStringLiteral("person") : QStringLiteral("receipt"),
                   receipt ? texts.receivedFrom : texts.payToFor, owner,
                   [&](QVBoxLayout* column, QWidget* box) {
                       m_lockNote = new AdviceNote(texts.autoFilledNote, box);
                       m_lockNote->setObjectName(QStringLiteral("autoFilledNote"));
                       column->addWidget(m_lockNote);
                       m_counterpart = new AccountSearchField(m_services.accounts, box);
                       m_counterpart->setObjectName(QStringLiteral("counterpartField"));
                       // Locked, a tap asks for the expert's word instead of
                       // opening the accounts.
                       m_counterpart->installEventFilter(this);
                       connect(m_counterpart, &AccountSearchField::selected, this,
                               [this](const QString& id, const QString& name, const QString& code) {
                                   m_draft->setCounterpart({id, name, code});
                               });
                       column->addWidget(m_counterpart);
                   });
}

QWidget* QuickVoucherScreen::buildSource(QWidget* owner) {
    const AccountingTexts& texts = AccountingTexts::current();
    return section(
        QStringLiteral("wallet"), isReceipt(m_draft->kind()) ? texts.depositInto : texts.payFrom,
        owner, [&](QVBoxLayout* column, QWidget* box) {
            m_sourceChips = new LChipRow(box);
            m_sourceChips->setObjectName(QStringLiteral("sourceChips"));
            // A chip hands over only its account's id, so m_sources is searched for the name and
            // code that the draft keeps too. An id found nowhere leaves the source as it was.
            connect(m_sourceChips, &LChipRow::chipTapped, this, [this](const QString& id) {
                for (const Account& account : m_sources)
                    if (account.id == id)
                        m_draft->setSource({account.id, readingName(account), account.code});
            });
            column->addWidget(m_sourceChips);
            m_sourceLine = dataLabel(QString(), box, TextRole::caption, look::Tone::muted);
            m_sourceLine->setObjectName(QStringLiteral("sourceLine"));
            column->addWidget(m_sourceLine);
        });
}

QWidget* QuickVoucherScreen::buildContact(QWidget* owner) {
    const AccountingTexts& texts = AccountingTexts::current();
    const bool receipt = isReceipt(m_draft->kind());
    QWidget* contactSection = section(
        QStringLiteral("person"), receipt ? texts.customerNone : texts.supplierNone, owner,
        [&](QVBoxLayout* column, QWidget* box) {
            auto* row = new QHBoxLayout;
            m_contactBox = fieldBox(QStringLiteral("contactBox"), box);
            connect(m_contactBox, &QPushButton::clicked, this, [this, receipt] {
                // pickContact is a std::function and may be unset. Calling an empty one throws
                // std::bad_function_call, so the tap does nothing then.
                if (!m_services.pickContact)
                    return;
                // The second argument asks for suppliers: a payment passes true, a receipt false.
                m_services.pickContact(this, !receipt, [this](const ::Contact& contact) {
                    m_draft->setContact(contact.id, readingName(contact));
                });
            });
            row->addWidget(m_contactBox, 1);
            m_clearContact = new QToolButton(box);
            m_clearContact->setObjectName(QStringLiteral("clearContact"));
            m_clearContact->setAutoRaise(true);
            m_clearContact->setToolTip(texts.clearContact);
            look::setIcon(m_clearContact, QStringLiteral("close"), look::Tone::muted);
            connect(m_clearContact, &QToolButton::clicked, this,
                    [this] { m_draft->setContact(std::nullopt, std::nullopt); });
            row->addWidget(m_clearContact);
            column->addLayout(row);
        },
        &m_contactHeading);
    // section has set this pointer by now, through its last argument; render needs it to reword
    // the heading with the contact's name.
    m_contactHeading->setObjectName(QStringLiteral("contactHeading"));
    return contactSection;
}

QWidget* QuickVoucherScreen::buildDate(QWidget* owner) {
    return section(QStringLiteral("calendar"), AccountingTexts::current().voucherDate, owner,
                   [&](QVBoxLayout* column, QWidget* box) {
                       m_dateBox = fieldBox(QStringLiteral("dateBox"), box);
                       connect(m_dateBox, &QPushButton::clicked, this,
                               &QuickVoucherScreen::pickDate);
                       column->addWidget(m_dateBox);
                   });
}

// Like the amount, the narration is filled once and then only sends its text to the draft. Calling
// setPlainText on each change would reset the cursor and the undo history.
QWidget* QuickVoucherScreen::buildNarration(QWidget* owner) {
    const AccountingTexts& texts = AccountingTexts::current();
    return section(
        QStringLiteral("document"), texts.narration, owner, [&](QVBoxLayout* column, QWidget* box) {
            m_narration = new QPlainTextEdit(box);
            m_narration->setObjectName(QStringLiteral("narrationField"));
            // Without this a Tab would be typed into the text and not move to the next field.
            m_narration->setTabChangesFocus(true);
            m_narration->setPlaceholderText(texts.description);
            m_narration->setAccessibleName(texts.narration);
            // Room for three lines of the font plus 16 pixels: a line spacing of 20 gives 20 * 3 +
            // 16 = 76.
            m_narration->setFixedHeight(QFontMetrics(m_narration->font()).lineSpacing() * 3 + 16);
            m_narration->setPlainText(m_draft->narration());
            connect(m_narration, &QPlainTextEdit::textChanged, this,
                    [this] { m_draft->setNarration(m_narration->toPlainText()); });
            column->addWidget(m_narration);
        });
}

QWidget* QuickVoucherScreen::buildAutoApprove(QWidget* owner) {
    // The box before its words, with what it does under them, as the
    // supplier payment and the other forms lay out a choice.
    const AccountingTexts& texts = AccountingTexts::current();
    auto* box = new QWidget(owner);
    look::setComponent(box, look::Component::card);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(2);
    m_autoApprove = new QCheckBox(texts.approveImmediately, box);
    m_autoApprove->setObjectName(QStringLiteral("autoApproveSwitch"));
    connect(m_autoApprove, &QCheckBox::toggled, m_draft.get(), &QuickVoucherDraft::setAutoApprove);
    column->addWidget(m_autoApprove);
    QLabel* hint =
        dataLabel(texts.approveImmediatelyDesc, box, TextRole::caption, look::Tone::muted);
    hint->setWordWrap(true);
    column->addWidget(hint);
    return box;
}

// Asks for the default account of each source role and of the counterpart, one task for each,
// without waiting for one before asking the next. Every answer counts down m_pendingDefaults,
// whether it found an account, found none or failed, and the last one emits defaultsReady.
void QuickVoucherScreen::loadDefaults() {
    const bool receipt = isReceipt(m_draft->kind());
    QStringList roles{AccountRepository::mainCash, AccountRepository::bank};
    if (!receipt)
        roles << AccountRepository::pettyCash;
    // Set in full before the first task starts, so an early answer cannot bring it to zero. A
    // receipt waits for 2 roles + 1 counterpart = 3 answers, a payment for 3 + 1 = 4.
    m_pendingDefaults = int(roles.size()) + 1;
    // Each task must call this once, from its success or its failure handler, or defaultsReady
    // would come early or not at all.
    const auto settled = [this] {
        if (--m_pendingDefaults == 0)
            emit defaultsReady();
    };
    // Each role's account becomes a chip in the roles' order, whatever
    // order the answers come in; a role held by none or by two shows none.
    m_sources = QList<Account>(roles.size());
    for (qsizetype i = 0; i < roles.size(); ++i) {
        const QString role = roles[i];
        bindTask(
            this, m_services.accounts.getDefaultAccount(role),
            [this, i, role, settled](const std::optional<Account>& account) {
                // Without an account, slot i keeps its empty id, and render passes over such
                // slots.
                if (account) {
                    m_sources[i] = *account;
                    // The main cash account is the source to begin with,
                    // while none is chosen.
                    if (role == AccountRepository::mainCash && !m_draft->source())
                        m_draft->setSource({account->id, readingName(*account), account->code});
                }
                // m_sources is not part of the draft, so a new account in it is announced by no
                // signal and has to be drawn from here. This comes before settled(), so the chips
                // are up to date when defaultsReady goes out.
                render();
                settled();
            },
            [role, settled](const QString& error) {
                qCWarning(lcUi).noquote()
                    << "QuickVoucherScreen: default account" << role << "failed:" << error;
                settled();
            });
    }
    bindTask(
        this, m_services.accounts.getDefaultAccount(quickCounterpartRole(m_draft->kind())),
        [this, settled](const std::optional<Account>& account) {
            // A counterpart chosen before the answer came, or held from an earlier form, is not
            // overwritten.
            if (account && !m_draft->counterpart())
                m_draft->setCounterpart({account->id, readingName(*account), account->code});
            settled();
        },
        [settled](const QString& error) {
            qCWarning(lcUi).noquote() << "QuickVoucherScreen: default counterpart failed:" << error;
            settled();
        });
}

// Brings the widgets in line with the draft and m_sources. It reads the whole state each time and
// not what changed, so calling it twice in a row gives the same view.
void QuickVoucherScreen::render() {
    const AccountingTexts& texts = AccountingTexts::current();
    const QuickVoucherDraft& draft = *m_draft;
    m_save->setActionEnabled(draft.canSave() && !draft.isSaving());
    m_save->setLoading(draft.isSaving());
    m_amountError->setText(draft.amountError());
    m_amountError->setVisible(!draft.amountError().isEmpty());
    m_lockNote->setVisible(!draft.expertConfirmed());
    m_keptNote->setVisible(draft.kept().has_value());
    m_counterpart->setSelection(
        draft.counterpart() ? std::optional(draft.counterpart()->id) : std::nullopt,
        draft.counterpart() ? std::optional(draft.counterpart()->name) : std::nullopt);
    QList<LChipItem> chips;
    const bool receipt = isReceipt(draft.kind());
    // A chip's name keeps the slot's index, not its place in the row. With no main cash account
    // the bank's chip comes first and is still named source-1.
    for (qsizetype i = 0; i < m_sources.size(); ++i)
        if (!m_sources[i].id.isEmpty())
            chips.append(
                {m_sources[i].id, readingName(m_sources[i]), QStringLiteral("source-%1").arg(i)});
    m_sourceChips->setItems(chips, draft.source() ? draft.source()->id : QString());
    // The hue follows the role through that name: main cash in slot 0 is green on a receipt and
    // red on a payment, the bank in slot 1 is blue, and petty cash in slot 2, present on payments
    // only, is amber.
    for (LChip* chip : m_sourceChips->chips()) {
        const QString name = chip->objectName();
        look::setHue(chip, name == QLatin1String("source-0")   ? (receipt ? Hue::green : Hue::red)
                           : name == QLatin1String("source-1") ? Hue::blue
                                                               : Hue::amber);
    }
    m_sourceLine->setVisible(draft.source().has_value());
    if (draft.source())
        m_sourceLine->setText(draft.source()->code + QStringLiteral(" - ") + draft.source()->name);
    // The heading names the contact chosen, kept in its own direction.
    const QString chosen = QChar(0x2068) + draft.contactName().value_or(QString()) + QChar(0x2069);
    // The name stands between U+2068 and U+2069, Unicode's first strong isolate and its closing
    // mark, so a right-to-left name does not reorder the words around it.
    m_contactHeading->setText(
        draft.contactId() ? (receipt ? texts.customerChosen : texts.supplierChosen).arg(chosen)
                          : (receipt ? texts.customerNone : texts.supplierNone));
    m_contactBox->setText(draft.contactId()
                              ? draft.contactName().value_or(QString())
                              : (receipt ? texts.selectCustomer : texts.selectSupplier));
    m_clearContact->setVisible(draft.contactId().has_value());
    m_dateBox->setText(Formatters::date(draft.date()));
    // A tick by the user reaches the draft through toggled, so the two agree already. The box is
    // written only when the draft differs, as when a held draft is first shown.
    if (m_autoApprove->isChecked() != draft.autoApprove())
        m_autoApprove->setChecked(draft.autoApprove());
}

// The dialog is answered before show returns, so the result can be used at once. Only a yes is
// stored, and in the draft, so a later form on the same draft does not ask again; after a refusal
// the next tap asks once more.
bool QuickVoucherScreen::confirmExpert() {
    if (m_draft->expertConfirmed())
        return true;
    const AccountingTexts& texts = AccountingTexts::current();
    if (!LConfirmDialog::show(
            this, texts.expertWarningMessage + QStringLiteral("\n\n") + texts.expertStatement,
            texts.expertWarningTitle, texts.expertProceed))
        return false;
    m_draft->confirmExpert();
    return true;
}

// Sees the counterpart field's events before the field does. While the draft is unconfirmed,
// returning true stops a mouse release or key press there; other events go on to the field. The
// zero timer opens the dialog after this event has been dealt with, not in the middle of its
// delivery.
bool QuickVoucherScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_counterpart && !m_draft->expertConfirmed() &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress)) {
        // The tap that unlocks does not open the accounts; the next does.
        QTimer::singleShot(0, this, [this] { confirmExpert(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The dialog takes and gives a plain day: a draft at 15:40 opens on its date, and picking that
// same day moves it to 00:00.
void QuickVoucherScreen::pickDate() {
    openVoucherDateDialog(this, m_draft->date().date(), [this](QDate day) {
        // A picked day is its local midnight.
        m_draft->setDate(QDateTime(day, QTime(0, 0)));
    });
}

// Stores the draft's input through a task with three possible ends: a voucher id, a refusal with
// its message, or an error. Being public, it can be called without the button, so it checks for a
// running save and a missing input itself.
void QuickVoucherScreen::save() {
    if (m_draft->isSaving())
        return;
    const std::optional<QuickVoucherInput> input = m_draft->input();
    if (!input)
        return;
    // Set before the task starts, so the guard above holds from here on. Both handlers must reset
    // it, or the form could not save again.
    m_draft->setSaving(true);
    // The input was taken beforehand, so edits made during the save are not part of it. The kept
    // draft of an earlier refused approval goes along with it.
    bindTask(
        this,
        saveQuickVoucherReported(m_services.database, m_services.vouchers, *input, m_draft->kept()),
        [this](const QuickSaveOutcome& outcome) {
            m_draft->setSaving(false);
            // Taken over whatever the outcome: a refusal may leave a draft for the next try, and
            // an empty value clears the earlier one and hides its note.
            m_draft->setKept(outcome.kept);
            const ShellColors& colors = ShellColors::current();
            if (!outcome.voucherId) {
                MessageBar::show(this, outcome.message, savedMessageMs, colors.error);
                return;
            }
            // The voucher's page takes the screen's place.
            Router& router = m_services.router;
            // Copied out, like the router reference, so the last step needs no member of a screen
            // that is being replaced.
            const QString id = *outcome.voucherId;
            // Shown on the window, since this screen is about to be replaced and would take the
            // message with it. The failure messages use the screen, which stays.
            MessageBar::show(window(), AccountingTexts::current().voucherSaved, savedMessageMs,
                             colors.green.solid);
            // Nothing after this may use m_draft, and the replacement below has to stay the last
            // step.
            m_draft.drop();
            router.replaceNamed(QStringLiteral("voucher-detail"), {{QStringLiteral("id"), id}});
        },
        [this](const QString& error) {
            // The kept draft is not touched on an error, so one waiting from an earlier refusal is
            // passed again with the next try.
            m_draft->setSaving(false);
            MessageBar::show(this, AccountingTexts::current().failedToSave.arg(error),
                             savedMessageMs, ShellColors::current().error);
        });
}
