#include "features/accounting/ui/screens/journal_entry_screen.h"

#include "core/db/database.h"
#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "core/utils/number_parser.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/ui/widgets/account_search_field.h"
#include "features/accounting/ui/widgets/advice_note.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/typed_number_validator.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int journalMessageMs = 3000;
const QDate journalFirstDay(2020, 1, 1);
// The type chips' order.
constexpr std::array journalTypes{VoucherType::journal, VoucherType::receipt, VoucherType::payment,
                                  VoucherType::contra};

// A typed amount: 0 for text the reader refuses or beyond the largest amount.
double typedAmount(const QString& text) {
    const std::optional<double> typed = parseUserNumber(text);
    return typed && std::isfinite(*typed) && *typed <= money::largestAmount ? *typed : 0.0;
}

// An amount as its field shows it: empty for 0, else the number in the
// currency's `places` digits with at least one decimal.
QString amountText(double amount, int places) {
    if (!(amount > 0))
        return {};
    const QString text = QString::number(amount, 'f', places);
    QString trimmed = text;
    while (places > 0 && trimmed.endsWith(u'0') && !trimmed.endsWith(QStringLiteral(".0")))
        trimmed.chop(1);
    return trimmed;
}

QLineEdit* amountField(const QString& name, const QString& placeholder, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    return field;
}

} // namespace

JournalLineCard::JournalLineCard(JournalEntryDraft& draft, AccountRepository& accounts, int index,
                                 QWidget* parent)
    : QWidget(parent)
    , m_draft(draft)
    , m_index(index) {
    const AccountingTexts& texts = AccountingTexts::current();
    setObjectName(QStringLiteral("journalLine%1").arg(index));
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    m_number = dataLabel(QStringLiteral("#%1").arg(index + 1), body, TextRole::tag);
    look::setComponent(m_number, look::Component::pill);
    look::setTone(m_number, look::Tone::primary);
    head->addWidget(m_number);
    head->addStretch(1);
    m_remove = new QPushButton(body);
    m_remove->setObjectName(QStringLiteral("removeLine"));
    m_remove->setFlat(true);
    m_remove->setToolTip(texts.removeLine);
    m_remove->setAccessibleName(texts.removeLine);
    look::setIcon(m_remove, QStringLiteral("delete"), look::Tone::error);
    connect(m_remove, &QPushButton::clicked, this, [this] { m_draft.removeLine(m_index); });
    head->addWidget(m_remove);
    column->addLayout(head);
    m_account = new AccountSearchField(accounts, body);
    m_account->setObjectName(QStringLiteral("lineAccount"));
    m_account->installEventFilter(this);
    connect(m_account, &AccountSearchField::selected, this,
            [this](const QString& id, const QString& name, const QString& code) {
                edit([&](JournalEntryLine& line) {
                    line.accountId = id;
                    line.accountName = name;
                    line.accountCode = code;
                });
            });
    column->addWidget(m_account);
    auto* amounts = new QHBoxLayout;
    m_debit = amountField(QStringLiteral("debitField"), texts.debit, body);
    m_credit = amountField(QStringLiteral("creditField"), texts.credit, body);
    look::setHue(m_debit, Hue::green);
    look::setHue(m_credit, Hue::red);
    connect(m_debit, &QLineEdit::textEdited, this,
            [this](const QString& text) { typeAmount(true, text); });
    connect(m_credit, &QLineEdit::textEdited, this,
            [this](const QString& text) { typeAmount(false, text); });
    amounts->addWidget(m_debit, 1);
    amounts->addWidget(m_credit, 1);
    column->addLayout(amounts);
    m_description = new QLineEdit(body);
    m_description->setObjectName(QStringLiteral("lineDescription"));
    m_description->setPlaceholderText(texts.lineDescription);
    connect(m_description, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&](JournalEntryLine& line) {
            line.description = text.isEmpty() ? std::nullopt : std::optional(text);
        });
    });
    column->addWidget(m_description);
    m_costCenter = new QComboBox(body);
    m_costCenter->setObjectName(QStringLiteral("lineCostCenter"));
    m_costCenter->setAccessibleName(texts.costCenter);
    connect(m_costCenter, &QComboBox::activated, this, [this](int choice) {
        const QString id = m_costCenter->itemData(choice).toString();
        edit([&](JournalEntryLine& line) {
            line.costCenterId = id.isEmpty() ? std::nullopt : std::optional(id);
        });
    });
    column->addWidget(m_costCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new LCard(body));
}

void JournalLineCard::edit(const std::function<void(JournalEntryLine&)>& change) {
    if (m_index >= m_draft.lines().size())
        return;
    JournalEntryLine line = m_draft.lines()[m_index];
    change(line);
    m_draft.updateLine(m_index, line);
}

void JournalLineCard::typeAmount(bool debit, const QString& text) {
    const double amount = typedAmount(text);
    QLineEdit* other = debit ? m_credit : m_debit;
    edit([&](JournalEntryLine& line) {
        // An amount on one side empties the other; 0 keeps the other side.
        if (amount > 0) {
            other->clear();
            line.debit = debit ? amount : 0.0;
            line.credit = debit ? 0.0 : amount;
        } else if (debit) {
            line.debit = 0.0;
        } else {
            line.credit = 0.0;
        }
    });
}

void JournalLineCard::showLine(const JournalEntryLine& line, bool canRemove, bool locked,
                               const QList<CostCenter>& costCenters) {
    m_locked = locked;
    m_remove->setVisible(canRemove);
    m_account->setSelection(line.accountId, line.accountName);
    const int places = m_draft.moneyPlaces();
    if (places != m_places) {
        // The fields take as many decimals as the base currency has.
        m_places = places;
        for (QLineEdit* field : {m_debit, m_credit}) {
            delete field->validator();
            field->setValidator(unsignedNumberValidator(places > 0, field, places));
        }
    }
    if (typedAmount(m_debit->text()) != line.debit)
        m_debit->setText(amountText(line.debit, places));
    if (typedAmount(m_credit->text()) != line.credit)
        m_credit->setText(amountText(line.credit, places));
    if (m_description->text() != line.description.value_or(QString()))
        m_description->setText(line.description.value_or(QString()));
    // No active cost centre: no field at all.
    m_costCenter->setVisible(!costCenters.isEmpty());
    m_costCenter->clear();
    m_costCenter->addItem(QStringLiteral("---"), QString());
    int chosen = 0;
    for (const CostCenter& centre : costCenters) {
        m_costCenter->addItem(centre.code + QStringLiteral(" - ") + readingName(centre), centre.id);
        if (line.costCenterId == centre.id)
            chosen = m_costCenter->count() - 1;
    }
    m_costCenter->setCurrentIndex(chosen);
}

bool JournalLineCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_account && m_locked &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress)) {
        QTimer::singleShot(0, this, [this] { emit lockedTapped(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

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
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(10);
    body->addLayout(m_lines);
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
    connect(m_draft.get(), &JournalEntryDraft::linesChanged, this,
            &JournalEntryFormScreen::renderLines);
    connect(m_draft.get(), &JournalEntryDraft::changed, this, &JournalEntryFormScreen::render);
    m_costCenterWatch = m_services.database.watchSelect(
        CostCenter::table(), Query{.where = QStringLiteral("is_active = 1"),
                                   .orderBy = QStringLiteral("code ASC, name ASC")});
    connect(m_costCenterWatch.get(), &WatchBase::changed, this, [this] {
        m_costCenters = m_costCenterWatch->value().value_or(QList<CostCenter>());
        renderLines();
    });
    renderLines();
    render();
    bindTask(
        this, m_services.database.run([](Session& s) { return money::baseDecimalPlaces(s); }),
        [this](int places) { m_draft->setMoneyPlaces(places); },
        [](const QString& error) {
            qCWarning(lcUi) << "base currency digits unavailable:" << error;
        });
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
    QWidget* owner = body->parentWidget();
    m_types = new LChipRow(owner);
    m_types->setObjectName(QStringLiteral("journalTypeChips"));
    QList<LChipItem> items;
    for (const VoucherType type : journalTypes)
        items.append(
            {statusWire(type), statusLabel(type), QStringLiteral("chip-") + statusWire(type)});
    m_types->setItems(items, statusWire(m_draft->type()));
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
    m_expertConfirmed = false;
    m_draft->chooseType(type);
    applyDefaults();
}

void JournalEntryFormScreen::applyDefaults() {
    const std::optional<std::pair<QString, QString>> roles = journalDefaultRoles(m_draft->type());
    const int run = ++m_defaultsRun;
    if (!roles) {
        m_pendingDefaults = 0;
        emit defaultsReady();
        return;
    }
    m_pendingDefaults = 1;
    // The second role is asked once the first answered; both are applied
    // together, and only those of the type chosen last.
    const auto failed = [this, run](const QString& error) {
        qCWarning(lcUi).noquote() << "JournalEntryFormScreen: default accounts failed:" << error;
        if (run == m_defaultsRun) {
            m_pendingDefaults = 0;
            emit defaultsReady();
        }
    };
    bindTask(
        this, m_services.accounts.getDefaultAccount(roles->first),
        [this, run, second = roles->second, failed](const std::optional<Account>& first) {
            bindTask(
                this, m_services.accounts.getDefaultAccount(second),
                [this, run, first](const std::optional<Account>& account) {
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

void JournalEntryFormScreen::renderLines() {
    const QList<JournalEntryLine>& lines = m_draft->lines();
    while (m_cards.size() > lines.size())
        m_cards.takeLast()->deleteLater();
    while (m_cards.size() < lines.size()) {
        auto* card = new JournalLineCard(*m_draft, m_services.accounts, int(m_cards.size()),
                                         m_lines->parentWidget());
        connect(card, &JournalLineCard::lockedTapped, this, [this] { confirmExpert(); });
        m_lines->addWidget(card);
        m_cards.append(card);
    }
    const bool lockable = m_draft->type() != VoucherType::journal && !m_expertConfirmed;
    for (qsizetype i = 0; i < lines.size(); ++i)
        m_cards[i]->showLine(lines[i], lines.size() > 2, lockable && lines[i].hasAccount(),
                             m_costCenters);
}

void JournalEntryFormScreen::render() {
    const AccountingTexts& texts = AccountingTexts::current();
    const JournalEntryTotals totals = m_draft->totals();
    m_save->setActionEnabled(totals.isBalanced && !m_saving);
    m_save->setLoading(m_saving);
    const int places = m_draft->moneyPlaces();
    m_totalDebit->setText(Formatters::amount(totals.totalDebit, places));
    m_totalCredit->setText(Formatters::amount(totals.totalCredit, places));
    m_difference->setText(totals.isBalanced ? texts.balanced
                                            : Formatters::amount(totals.difference, places));
    look::setHue(m_difference, totals.isBalanced ? Hue::green : Hue::red);
    m_lockNote->setVisible(m_draft->type() != VoucherType::journal && !m_expertConfirmed);
    m_dateBox->setText(Formatters::date(m_draft->date()));
}

bool JournalEntryFormScreen::confirmExpert() {
    if (m_expertConfirmed)
        return true;
    const AccountingTexts& texts = AccountingTexts::current();
    if (!LConfirmDialog::show(this, texts.journalExpertMessage, texts.expertWarningTitle,
                              texts.expertProceed))
        return false;
    m_expertConfirmed = true;
    renderLines();
    render();
    return true;
}

void JournalEntryFormScreen::pickDate() {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("datePicker"));
    dialog->setWindowTitle(texts.voucherDate);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(dataLabel(texts.voucherDate, dialog, TextRole::subheading));
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setMinimumDate(journalFirstDay);
    calendar->setMaximumDate(QDate::currentDate().addDays(365));
    calendar->setSelectedDate(m_draft->date().date());
    layout->addWidget(calendar);
    const auto take = [this, dialog](QDate day) {
        m_draft->setDate(QDateTime(day, m_draft->date().time()));
        dialog->accept();
    };
    connect(calendar, &QCalendarWidget::clicked, dialog, take);
    connect(calendar, &QCalendarWidget::activated, dialog, take);
    dialog->open();
}

namespace {

// A save as the form reports it: the new id, or the failure's message.
struct JournalSaveOutcome {
    std::optional<QString> voucherId{};
    QString message{};
};

QCoro::Task<JournalSaveOutcome> saveReported(const JournalEntryDraft& draft, AppDatabase& db,
                                             VoucherRepository& vouchers) {
    const AccountingTexts& texts = AccountingTexts::current();
    try {
        auto saving = draft.save(db, vouchers);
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
            if (!outcome.voucherId) {
                MessageBar::show(this, outcome.message, journalMessageMs, colors.error);
                return;
            }
            MessageBar::show(window(), AccountingTexts::current().voucherSaved, journalMessageMs,
                             colors.green.solid);
            m_draft.drop();
            m_services.router.replaceNamed(QStringLiteral("voucher-detail"),
                                           {{QStringLiteral("id"), *outcome.voucherId}});
        },
        [this](const QString& error) {
            m_saving = false;
            render();
            MessageBar::show(this, AccountingTexts::current().failedToSave.arg(error),
                             journalMessageMs, ShellColors::current().error);
        });
}
