/*
 * Takes a supplier payment from form to stored voucher. The fields write to a draft object, the
 * draft's changed signal calls render(), and render() brings the labels, the Save button and,
 * through followBalance(), the supplier's balance in line with the draft. save() checks the
 * amount, copies the payment out of the draft and gives it to the action runner, which reports
 * busy and leaves the page by the callbacks set in the constructor. The stored voucher's id passes
 * from paymentStored() to the leave callback through m_savedId.
 */
#include "features/purchasing/ui/screens/supplier_payment_screen.h"

#include "core/db/database.h"
#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/ui/widgets/advice_note.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "features/purchasing/data/supplier_dues_repository.h"
#include "features/purchasing/data/supplier_payment_repository.h"
#include "features/purchasing/providers/supplier_payment_draft.h"
#include "features/purchasing/ui/widgets/supplier_picker_sheet.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/action_runner.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/document_page.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/number_field.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/scroll_column.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A field's caption: a small icon before a bold label.
QWidget* paymentCaption(const QString& text, const QString& icon) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* glyph = new QLabel(row);
    look::setIconPixmap(glyph, icon, look::Tone::muted, 16);
    line->addWidget(glyph);
    line->addWidget(dataLabel(text, row, TextRole::label), 1);
    return row;
}

// The saving, a refused cash floor told as the rule rather than as the
// exception's text; the stored voucher's id kept for the page left to.
QCoro::Task<void> paymentStored(QCoro::Task<QString> saving, std::shared_ptr<QString> id) {
    // Only the cash floor exception is translated; others pass unchanged to whoever awaits the
    // task. The shared pointer is a parameter by value, so the coroutine keeps the string alive
    // even if the form is closed during the save.
    try {
        *id = co_await std::move(saving);
    } catch (const CashNegativeBalanceException&) {
        throw VoucherValidationException(PurchasingTexts::current().cashNegative);
    }
}

// The roles of the accounts a supplier may be paid from, in chip order.
const QStringList& payingRoles() {
    // Built once, on the first call. The order fixes the order of the chips, and the length is the
    // number of reads loadAccounts() waits for.
    static const QStringList roles{AccountRepository::mainCash, AccountRepository::bank,
                                   AccountRepository::pettyCash};
    return roles;
}

} // namespace

SupplierPaymentScreen::SupplierPaymentScreen(Services services,
                                             HeldDraft<SupplierPaymentDraft> draft, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_draft(std::move(draft))
    , m_savedId(std::make_shared<QString>()) {
    setObjectName(QStringLiteral("supplierPaymentScreen"));
    const PurchasingTexts& texts = PurchasingTexts::current();
    m_runner = new ActionRunner(
        this, {.router = services.router,
               .failureTexts =
                   [] {
                       // Read when a failure is told, not when the form was built, so the words
                       // follow the texts current at that time.
                       const PurchasingTexts& texts = PurchasingTexts::current();
                       return ActionFailureTexts{texts.beingSynced, texts.saveFailed};
                   },
               .setBusy =
                   [this](bool busy) {
                       // A change of the busy state redraws the form, which also brings the kept
                       // note up to date after a save, as render() reads the kept payment afresh.
                       m_busy = busy;
                       render();
                   },
               .reload = [] {},
               // The voucher once its page exists, else back where the form came from.
               .leave =
                   [this] {
                       // The payment is stored by now, so the draft has served; the id is read
                       // from m_savedId, not from the draft.
                       m_draft.drop();
                       const QString id = *m_savedId;
                       // For id v7 the check is for /vouchers/v7. Replacing rather than pushing
                       // means that going back from the voucher does not return to this form.
                       if (m_services.router.hasScreen(QStringLiteral("/vouchers/") + id))
                           m_services.router.replaceNamed(QStringLiteral("voucher-detail"),
                                                          {{QStringLiteral("id"), id}});
                       else
                           m_services.router.pop();
                   }});

    auto* layout = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    QLabel* title = addScreenTitle(layout, this, texts.supplierPayment);
    layout->removeWidget(title);
    titleRow->addWidget(title, 1);
    m_save = new LButton(texts.save, LButtonVariant::primary, this);
    m_save->setObjectName(QStringLiteral("savePaymentButton"));
    m_save->setIconName(QStringLiteral("check"));
    connect(m_save, &QPushButton::clicked, this, &SupplierPaymentScreen::save);
    titleRow->addWidget(m_save);
    layout->addLayout(titleRow);

    m_amount = new LTextField(texts.amount);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setPrefixIcon(QStringLiteral("payments"));
    // The draft's text is put in before the edited signal is connected, so filling the field
    // cannot write back to the draft.
    m_amount->setText(m_draft->amountText());
    // A text the parser refuses, or an amount beyond the money bound, is
    // marked as it is typed; Save stays off.
    connect(m_amount, &LTextField::edited, this, [this](const QString& text) {
        boundedFieldNumber(m_amount, 0.0, money::largestAmount, figure_bounds::Sign::any,
                           PurchasingTexts::current().amount);
        // Even a refused text goes to the draft, so the draft holds exactly what was typed.
        m_draft->setAmountText(text);
    });
    // The sections are built in the order they stand on the page. They have to exist before
    // render() below, which writes to their widgets without a null check.
    addScrollColumn(layout, this, QStringLiteral("paymentBody"), [&](QVBoxLayout* column) {
        column->setContentsMargins(0, 8, 0, 16);
        column->setSpacing(10);
        column->addWidget(buildTypeHeader());
        column->addWidget(paymentCaption(texts.supplier, QStringLiteral("person")));
        column->addWidget(buildSupplierField());
        column->addWidget(buildBalance());
        // The field was made before the scroll column existed, so it gets its parent now.
        m_amount->setParent(column->parentWidget());
        column->addWidget(m_amount);
        column->addWidget(paymentCaption(texts.paymentAccount, QStringLiteral("wallet")));
        column->addWidget(buildAccounts());
        column->addWidget(buildDateAndNarration());
        column->addWidget(buildApprove());
        // Shown while a refused approval's draft waits for the next save.
        m_keptNote = new AdviceNote(texts.paymentDraftKept, column->parentWidget());
        m_keptNote->setObjectName(QStringLiteral("draftKeptNote"));
        column->addWidget(m_keptNote);
    });
    // Connected before loadAccounts(), whose first choice of cash changes the draft and has to
    // show on the account line.
    connect(m_draft.get(), &SupplierPaymentDraft::changed, this, &SupplierPaymentScreen::render);
    render();
    loadAccounts();
}

SupplierPaymentScreen::~SupplierPaymentScreen() {
    // The draft may outlive the form: nothing it announces reaches the form
    // being taken down.
    disconnect(m_draft.get(), nullptr, this, nullptr);
}

const std::optional<KeptSupplierPayment>& SupplierPaymentScreen::kept() const {
    // kept() gives a pointer to an optional, and the caller gets a reference to that same
    // optional, not a copy. It may be used only while the draft's optional exists.
    return *m_draft->kept();
}

QWidget* SupplierPaymentScreen::buildTypeHeader() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("paymentTypeHeader"));
    look::setComponent(box, look::Component::note);
    look::setHue(box, Hue::red);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* icon = new QLabel(box);
    look::setIconPixmap(icon, QStringLiteral("payments"), Hue::red, 28);
    row->addWidget(icon);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(noteLabel(texts.supplierPayment, box, TextRole::label));
    QLabel* desc = noteLabel(texts.supplierPaymentDesc, box, TextRole::caption);
    desc->setWordWrap(true);
    words->addWidget(desc);
    row->addLayout(words, 1);
    QLabel* tag = dataLabel(texts.paymentVoucherTag, box, TextRole::label);
    look::setComponent(tag, look::Component::pill);
    look::setHue(tag, Hue::red);
    row->addWidget(tag);
    return box;
}

QWidget* SupplierPaymentScreen::buildSupplierField() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    m_supplierField = new QPushButton(row);
    m_supplierField->setObjectName(QStringLiteral("supplierField"));
    m_supplierField->setCursor(Qt::PointingHandCursor);
    look::setComponent(m_supplierField, look::Component::field);
    look::setIcon(m_supplierField, QStringLiteral("chevron-down"), look::Tone::muted);
    connect(m_supplierField, &QPushButton::clicked, this, &SupplierPaymentScreen::pickSupplier);
    line->addWidget(m_supplierField, 1);
    m_clearSupplier = new QToolButton(row);
    m_clearSupplier->setObjectName(QStringLiteral("clearSupplierButton"));
    m_clearSupplier->setAutoRaise(true);
    m_clearSupplier->setToolTip(texts.clearSupplier);
    m_clearSupplier->setAccessibleName(texts.clearSupplier);
    look::setIcon(m_clearSupplier, QStringLiteral("close"), look::Tone::muted);
    // Goes straight to the draft; the form follows through the draft's changed signal, as it does
    // for the other fields.
    connect(m_clearSupplier, &QToolButton::clicked, m_draft.get(),
            &SupplierPaymentDraft::clearSupplier);
    line->addWidget(m_clearSupplier);
    return row;
}

QWidget* SupplierPaymentScreen::buildBalance() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    m_balanceBox = new QWidget;
    m_balanceBox->setObjectName(QStringLiteral("supplierBalance"));
    look::setComponent(m_balanceBox, look::Component::note);
    auto* row = new QHBoxLayout(m_balanceBox);
    row->setContentsMargins(14, 10, 14, 10);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(noteLabel(texts.outstandingBalance, m_balanceBox, TextRole::caption));
    m_balanceValue = noteLabel(QString(), m_balanceBox, TextRole::figure);
    m_balanceValue->setObjectName(QStringLiteral("balanceValue"));
    words->addWidget(m_balanceValue);
    row->addLayout(words, 1);
    m_balanceBadge = dataLabel(QString(), m_balanceBox, TextRole::tag);
    m_balanceBadge->setObjectName(QStringLiteral("balanceBadge"));
    look::setComponent(m_balanceBadge, look::Component::pill);
    row->addWidget(m_balanceBadge, 0, Qt::AlignVCenter);
    m_balanceBox->hide();
    return m_balanceBox;
}

QWidget* SupplierPaymentScreen::buildAccounts() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_accountChips = new LChipRow(box);
    m_accountChips->setObjectName(QStringLiteral("paymentAccountChips"));
    // A chip reports only the account's id; the name and the code come from the accounts read
    // earlier. An id that matches none of them changes nothing.
    connect(m_accountChips, &LChipRow::chipTapped, this, [this](const QString& id) {
        for (const Account& account : std::as_const(m_payingAccounts))
            if (account.id == id)
                m_draft->setAccount({account.id, readingName(account), account.code});
    });
    column->addWidget(m_accountChips);
    m_accountLine = dataLabel(QString(), box, TextRole::caption, look::Tone::muted);
    m_accountLine->setObjectName(QStringLiteral("paymentAccountLine"));
    column->addWidget(m_accountLine);
    return box;
}

QWidget* SupplierPaymentScreen::buildDateAndNarration() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(paymentCaption(texts.voucherDate, QStringLiteral("calendar")));
    m_dateField = new QPushButton(box);
    m_dateField->setObjectName(QStringLiteral("voucherDateField"));
    m_dateField->setCursor(Qt::PointingHandCursor);
    look::setComponent(m_dateField, look::Component::field);
    look::setIcon(m_dateField, QStringLiteral("calendar"), look::Tone::muted);
    connect(m_dateField, &QPushButton::clicked, this, &SupplierPaymentScreen::pickDate);
    column->addWidget(m_dateField);
    column->addWidget(paymentCaption(texts.narration, QStringLiteral("edit")));
    auto* narration = new LTextField(QString(), box);
    narration->setObjectName(QStringLiteral("narrationField"));
    narration->setHint(texts.description);
    narration->setText(m_draft->narration());
    connect(narration, &LTextField::edited, m_draft.get(), &SupplierPaymentDraft::setNarration);
    column->addWidget(narration);
    return box;
}

QWidget* SupplierPaymentScreen::buildApprove() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* box = new QWidget;
    look::setComponent(box, look::Component::card);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(2);
    m_approve = new QCheckBox(texts.approveImmediately, box);
    m_approve->setObjectName(QStringLiteral("approveSwitch"));
    m_approve->setChecked(m_draft->approveAtOnce());
    connect(m_approve, &QCheckBox::toggled, m_draft.get(), &SupplierPaymentDraft::setApproveAtOnce);
    column->addWidget(m_approve);
    QLabel* hint =
        dataLabel(texts.approveImmediatelyHint, box, TextRole::caption, look::Tone::muted);
    hint->setWordWrap(true);
    column->addWidget(hint);
    return box;
}

// Runs once for each form: m_payingAccounts is only added to, so a second run would double the
// chips.
void SupplierPaymentScreen::loadAccounts() {
    // Set in full before the first read starts. Counting up inside the loop would let a read that
    // answers at once bring the count to 0 early and announce the accounts while others are still
    // outstanding. With three roles it runs 3, 2, 1, 0.
    m_accountsPending = int(payingRoles().size());
    for (const QString& role : payingRoles()) {
        // The role is captured by copy, as the answer may come after the loop has ended. Success
        // and failure both end here, so a failed read is counted too.
        const auto done = [this, role](const std::optional<Account>& account) {
            if (account)
                m_payingAccounts.append(*account);
            // Cash is chosen at first, while nothing else is.
            if (account && role == AccountRepository::mainCash && !m_draft->account())
                m_draft->setAccount({account->id, readingName(*account), account->code});
            if (--m_accountsPending == 0) {
                renderAccounts();
                emit accountsLoaded();
            }
        };
        // An account that cannot be read only leaves its chip out.
        bindTask(this, m_services.accounts.getDefaultAccount(role), done,
                 [done](const QString&) { done(std::nullopt); });
    }
}

void SupplierPaymentScreen::renderAccounts() {
    // In the chips' order, whatever order the reads answered in.
    QList<LChipItem> items;
    // If the reads answer bank, petty cash, main cash, the outer loop still gives main cash, bank,
    // petty cash. An account whose defaultFor matches no role gets no chip.
    for (const QString& role : payingRoles())
        for (const Account& account : std::as_const(m_payingAccounts))
            if (account.defaultFor == role)
                items.append(
                    {account.id, readingName(account), QStringLiteral("accountChip-") + role});
    const auto chosen = m_draft->account();
    // The selection is given again with the items, because render() may have selected the account
    // while the row was still empty.
    m_accountChips->setItems(items, chosen ? chosen->id : QString());
    m_accountChips->setVisible(!items.isEmpty());
}

void SupplierPaymentScreen::pickSupplier() {
    openSupplierPicker(this, m_services.contacts, [this](const Contact& contact) {
        m_draft->setSupplier(contact.id, readingName(contact));
    });
}

void SupplierPaymentScreen::pickDate() {
    // open() below returns at once, so the dialog lives on the heap and deletes itself when
    // closed. The handler captures the pointer by value for the same reason.
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("paymentDatePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setMinimumDate(QDate(2020, 1, 1));
    // Counted from today: opened on 10 March 2025, the calendar ends at 10 March 2026.
    calendar->setMaximumDate(QDate::currentDate().addDays(365));
    calendar->setSelectedDate(m_draft->date().date());
    layout->addWidget(calendar);
    const auto choose = [this, dialog](QDate day) {
        m_draft->setDay(day);
        dialog->accept();
    };
    // A click reports the day through clicked, the Enter key through activated; both choose it and
    // close the dialog.
    connect(calendar, &QCalendarWidget::clicked, dialog, choose);
    connect(calendar, &QCalendarWidget::activated, dialog, choose);
    dialog->open();
}

void SupplierPaymentScreen::followBalance() {
    const std::optional<QString> supplier = m_draft->supplierId();
    // render() calls this on each change of the draft, a typed digit of the amount included.
    // Without this test each one would drop the watch and flash the loading text.
    if (supplier == m_balanceOf)
        return;
    m_balanceOf = supplier;
    // The old watch goes before anything else, so a late figure for the previous supplier cannot
    // appear under the new one.
    m_balanceWatch.reset();
    m_balanceBox->setVisible(supplier.has_value());
    if (!supplier)
        return;
    const PurchasingTexts& texts = PurchasingTexts::current();
    // Neutral until the first figure arrives: neither the hue nor the badge may claim a state that
    // is not known yet.
    look::setHue(m_balanceBox, Hue::slate);
    m_balanceValue->setText(texts.loading);
    m_balanceBadge->hide();
    auto watch = m_services.dues.watchBalance(*supplier);
    auto* raw = watch.get();
    connect(raw, &WatchBase::changed, this, [this, raw] {
        const PurchasingTexts& texts = PurchasingTexts::current();
        // No value counts as 0 and so as paid. A balance of 75 shows 75 in red, a balance of 0
        // shows 0 in green.
        const double balance = raw->value().value_or(0.0);
        // Anything owed at all is red here; a payment form has no tolerance.
        const Hue hue = balance > 0 ? Hue::red : Hue::green;
        look::setHue(m_balanceBox, hue);
        look::setHue(m_balanceBadge, hue);
        m_balanceValue->setText(Formatters::amount(std::abs(balance)));
        m_balanceBadge->setText(balance > 0 ? texts.owes : texts.paid);
        m_balanceBadge->show();
    });
    // A balance that cannot be read only hides its section.
    connect(raw, &WatchBase::failed, m_balanceBox, &QWidget::hide);
    // Kept as a member so that the watch outlives this call; raw stays valid as long as it does.
    m_balanceWatch = std::move(watch);
}

// Leaves the amount, the narration and the approval tick alone: they were filled from the draft
// when built, and writing them here would disturb the user's typing. The rest is redrawn in full,
// so it may be called at any time after the constructor has built the widgets.
void SupplierPaymentScreen::render() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    const std::optional<QString> supplier = m_draft->supplierId();
    // A name keeps its own direction inside the field.
    m_supplierField->setText(supplier ? QChar(0x2068) + m_draft->supplierName() + QChar(0x2069)
                                      : texts.selectSupplier);
    look::setTone(m_supplierField, supplier ? look::Tone::normal : look::Tone::faint);
    m_clearSupplier->setVisible(supplier.has_value());
    followBalance();
    const auto account = m_draft->account();
    m_accountLine->setVisible(account.has_value());
    if (account) {
        m_accountLine->setText(account->code + QStringLiteral(" - ") + account->name);
        m_accountChips->setSelected(account->id);
    }
    m_dateField->setText(Formatters::date(m_draft->date()));
    m_save->setActionEnabled(m_draft->canSave());
    m_save->setLoading(m_busy);
    m_keptNote->setVisible(m_draft->kept()->has_value());
}

bool SupplierPaymentScreen::isBusy() const {
    // Asks the runner; m_busy is only the copy that render() draws from.
    return m_runner->isBusy();
}

void SupplierPaymentScreen::save() {
    // A second click while a save is running must not store a second voucher.
    if (m_runner->isBusy())
        return;
    const PurchasingTexts& texts = PurchasingTexts::current();
    // A text the parser refuses is marked under the field; an amount beyond
    // the money bound or not above 0 is refused there too.
    const double amount = boundedFieldNumber(m_amount, 0.0, money::largestAmount,
                                             figure_bounds::Sign::any, texts.amount);
    if (m_amount->error())
        return;
    // Written as a negated comparison so that NaN is refused too, along with 0 and -5.
    if (!(amount > 0)) {
        m_amount->setError(texts.amountPositive);
        return;
    }
    // The test that render() uses for the button, repeated for a call that does not come through
    // it.
    if (!m_draft->canSave())
        return;
    // A copy taken now: what the user types while the save runs does not change what is stored.
    const NewSupplierPayment payment = m_draft->payment();
    m_runner->run({.title = texts.supplierPayment,
                   .question = {},
                   .doneMessage = texts.paymentSaved,
                   .doneInGreen = true,
                   .leavesPage = true},
                  [this, payment] {
                      // kept() is handed over as a pointer to the draft's optional, the same one
                      // that decides the note in render(). m_savedId is where the new id lands for
                      // the leave callback.
                      return paymentStored(
                          m_services.payments.createPayment(payment, m_draft->kept()), m_savedId);
                  });
}
