/*
 * Edits the lines of a journal entry in place. The model presents the draft's lines as rows, each
 * row is covered by an editor that stays open, and an edit goes at once from its field through
 * setData into the draft. When the draft reports a change, the model adjusts its row count and
 * marks every row as changed, which makes the open editors show their lines again, even while the
 * user is typing. The view keeps the editors open, gives all rows the height of the tallest, and
 * links the fields for Tab and Enter.
 */
#include "features/accounting/ui/widgets/journal_lines.h"

#include "core/l10n/reading_name.h"
#include "core/utils/money.h"
#include "core/utils/number_parser.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/providers/journal_entry.h"
#include "features/accounting/ui/widgets/account_search_field.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/typed_number_validator.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A typed amount: 0 for text the reader refuses or beyond the largest amount.
double typedAmount(const QString& text) {
    // The result is always a number, so showAmounts() can compare a field's text with the stored
    // amount even while the text is empty or half typed.
    const std::optional<double> typed = parseUserNumber(text);
    return typed && std::isfinite(*typed) && *typed <= money::largestAmount ? *typed : 0.0;
}

// An amount as its field shows it: empty for 0, else the number in the
// currency's `places` digits with at least one decimal.
QString amountText(double amount, int places) {
    // Written as a negated test so that NaN gives an empty text as well as zero and negative
    // amounts.
    if (!(amount > 0))
        return {};
    const QString text = QString::number(amount, 'f', places);
    QString trimmed = text;
    // With 2 places, 12.5 becomes "12.50" and is cut to "12.5", while 12 becomes "12.00" and stops
    // at "12.0". With 0 places nothing is cut, or 120 would turn into "12".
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

// Turns an emptied field into "no value", so the draft does not hold empty strings for optional
// texts.
std::optional<QString> optionalText(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

// The count starts at the lines the draft already has, so these are never announced as inserted.
// The draft is held by reference and must outlive the model.
JournalLinesModel::JournalLinesModel(JournalEntryDraft& draft, QObject* parent)
    : QAbstractListModel(parent)
    , m_draft(draft)
    , m_rows(int(draft.lines().size())) {
    connect(&draft, &JournalEntryDraft::linesChanged, this, &JournalLinesModel::followDraft);
}

// m_rows is the count the views have been told of, and it moves only between the begin and end
// calls. Going from 3 lines to 2 always removes row 2, whichever line was deleted; the refresh at
// the end then makes rows 0 and 1 show the right lines.
void JournalLinesModel::followDraft() {
    // Lines are added at the end; a removed line's place is taken by the
    // lines after it, which change.
    const int rows = int(m_draft.lines().size());
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    changedEveryLine();
}

// The signal names no roles, which in Qt means that all of them may have changed. An empty model
// is skipped because it has no valid first or last index.
void JournalLinesModel::changedEveryLine() {
    if (m_rows > 0)
        emit dataChanged(index(0), index(m_rows - 1));
}

// The refresh refills each open editor's list of choices, and may change the line height when the
// field appears or disappears.
void JournalLinesModel::setCostCenters(QList<CostCenter> centres) {
    m_costCenters = std::move(centres);
    changedEveryLine();
}

void JournalLinesModel::setAccountsLocked(bool locked) {
    if (locked == m_locked)
        return;
    m_locked = locked;
    changedEveryLine();
}

// Returns the announced count rather than the draft's size, which can already differ before
// followDraft() has run.
int JournalLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant JournalLinesModel::data(const QModelIndex& index, int role) const {
    // Checked against the draft itself, since that is the list about to be read and it may be
    // shorter than the announced rows.
    if (!index.isValid() || index.row() >= m_draft.lines().size())
        return {};
    const JournalEntryLine& line = m_draft.lines().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return line.accountName.value_or(QString());
    case AccountIdRole:
        return line.accountId.value_or(QString());
    case AccountCodeRole:
        return line.accountCode.value_or(QString());
    case DebitRole:
        return line.debit;
    case CreditRole:
        return line.credit;
    case DescriptionRole:
        return line.description.value_or(QString());
    case CostCenterRole:
        return line.costCenterId.value_or(QString());
    case RemovableRole:
        // The same limit as in removeRows(): with 2 lines none can be removed, with 3 any of them
        // can.
        return m_rows > 2;
    case LockedRole:
        // The lock holds only for a line that already has an account, so an empty line can still
        // be given one.
        return m_locked && line.hasAccount();
    default:
        return {};
    }
}

// Changes one part of a copy of the line and hands the whole line to the draft. No dataChanged is
// emitted here; views are refreshed through followDraft() when the draft reports the change.
bool JournalLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= m_draft.lines().size())
        return false;
    JournalEntryLine line = m_draft.lines().at(index.row());
    const double amount = value.toDouble();
    switch (role) {
    case AccountRole: {
        // The list holds id, name and code in that order; a missing entry reads as an empty
        // string.
        const QStringList account = value.toStringList();
        line.accountId = account.value(0);
        line.accountName = account.value(1);
        line.accountCode = account.value(2);
        break;
    }
    case DebitRole:
    case CreditRole:
        // An amount on one side empties the other; 0 keeps the other side.
        if (amount > 0) {
            // With a debit of 100 stored, typing a credit of 40 leaves debit 0 and credit 40.
            // Clearing the credit afterwards sets it to 0 and does not bring the 100 back.
            line.debit = role == DebitRole ? amount : 0.0;
            line.credit = role == DebitRole ? 0.0 : amount;
        } else {
            (role == DebitRole ? line.debit : line.credit) = 0.0;
        }
        break;
    case DescriptionRole:
        line.description = optionalText(value.toString());
        break;
    case CostCenterRole:
        line.costCenterId = optionalText(value.toString());
        break;
    default:
        return false;
    }
    m_draft.updateLine(index.row(), line);
    return true;
}

// Rows are not selectable; the user works in the editor on top of them.
Qt::ItemFlags JournalLinesModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}

// Takes one line at a time and never goes below two. The removal is not announced here, because
// followDraft() does so when the draft changes, and a second announcement would upset the views'
// row count.
bool JournalLinesModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || count != 1 || m_rows <= 2 || row < 0 || row >= m_rows)
        return false;
    m_draft.removeLine(row);
    return true;
}

JournalLineEditor::JournalLineEditor(JournalLinesModel& lines, AccountRepository& accounts,
                                     QWidget* parent)
    : QWidget(parent)
    , m_lines(lines) {
    build(accounts);
}

QHBoxLayout* JournalLineEditor::buildHead(QWidget* body) {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* head = new QHBoxLayout;
    m_number = dataLabel(QString(), body, TextRole::tag);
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
    // The model always drops its last row, so unless this is the last line, this editor stays and
    // is refilled with the line that moved up.
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (m_index.isValid())
            m_lines.removeRow(m_index.row());
    });
    head->addWidget(m_remove);
    return head;
}

void JournalLineEditor::build(AccountRepository& accounts) {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(buildHead(body));
    m_account = new AccountSearchField(accounts, body);
    m_account->setObjectName(QStringLiteral("lineAccount"));
    // Reached by Tab like the fields around it; Enter or Space opens it.
    m_account->setFocusPolicy(Qt::StrongFocus);
    // Lets eventFilter() see taps and keys before the field does, which is how a locked account is
    // kept from opening the picker.
    m_account->installEventFilter(this);
    connect(m_account, &AccountSearchField::selected, this,
            [this](const QString& id, const QString& name, const QString& code) {
                set(QStringList{id, name, code}, JournalLinesModel::AccountRole);
            });
    column->addWidget(m_account);
    auto* amounts = new QHBoxLayout;
    m_debit = amountField(QStringLiteral("debitField"), texts.debit, body);
    m_credit = amountField(QStringLiteral("creditField"), texts.credit, body);
    look::setHue(m_debit, Hue::green);
    look::setHue(m_credit, Hue::red);
    // textEdited fires for the user's typing but not for setText(), so showLine() can fill the
    // fields without writing back to the model. The description field relies on the same rule.
    connect(m_debit, &QLineEdit::textEdited, this,
            [this](const QString& text) { set(typedAmount(text), JournalLinesModel::DebitRole); });
    connect(m_credit, &QLineEdit::textEdited, this,
            [this](const QString& text) { set(typedAmount(text), JournalLinesModel::CreditRole); });
    amounts->addWidget(m_debit, 1);
    amounts->addWidget(m_credit, 1);
    column->addLayout(amounts);
    m_description = new QLineEdit(body);
    m_description->setObjectName(QStringLiteral("lineDescription"));
    m_description->setPlaceholderText(texts.lineDescription);
    connect(m_description, &QLineEdit::textEdited, this,
            [this](const QString& text) { set(text, JournalLinesModel::DescriptionRole); });
    column->addWidget(m_description);
    m_costCenter = new QComboBox(body);
    m_costCenter->setObjectName(QStringLiteral("lineCostCenter"));
    m_costCenter->setAccessibleName(texts.costCenter);
    // Like textEdited, activated comes only from the user, so rebuilding the list in
    // showCostCenters() does not count as a choice.
    connect(m_costCenter, &QComboBox::activated, this, [this](int choice) {
        set(m_costCenter->itemData(choice), JournalLinesModel::CostCenterRole);
    });
    column->addWidget(m_costCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new LCard(body));
}

// The order here is the Tab order that openEditors() sets up, so the remove button comes last
// although it sits at the top of the card.
QList<QWidget*> JournalLineEditor::fields() const {
    return {m_account, m_debit, m_credit, m_description, m_costCenter, m_remove};
}

// Does nothing until showLine() has given the editor a row.
void JournalLineEditor::set(const QVariant& value, int role) {
    if (m_index.isValid())
        m_lines.setData(m_index, value, role);
}

// Runs again on each refresh, including those caused by this editor's own edits, so it must not
// disturb a field in use.
void JournalLineEditor::showLine(const QModelIndex& index) {
    m_index = index;
    // The object name counts from 0 and the visible number from 1: the first line is
    // "journalLine0" and shows "#1".
    setObjectName(QStringLiteral("journalLine%1").arg(index.row()));
    m_number->setText(QStringLiteral("#%1").arg(index.row() + 1));
    // Kept for eventFilter(), which decides on taps and keys without asking the model.
    m_locked = index.data(JournalLinesModel::LockedRole).toBool();
    m_remove->setVisible(index.data(JournalLinesModel::RemovableRole).toBool());
    const QString accountId = index.data(JournalLinesModel::AccountIdRole).toString();
    m_account->setSelection(optionalText(accountId), index.data(Qt::DisplayRole).toString());
    showAmounts(index);
    const QString description = index.data(JournalLinesModel::DescriptionRole).toString();
    // setText() moves the cursor to the end and clears the undo history, so an unchanged text is
    // left alone.
    if (m_description->text() != description)
        m_description->setText(description);
    showCostCenters(index);
}

void JournalLineEditor::showAmounts(const QModelIndex& index) {
    const int places = m_lines.draft().moneyPlaces();
    if (places != m_places) {
        // The fields take as many decimals as the base currency has.
        m_places = places;
        for (QLineEdit* field : {m_debit, m_credit}) {
            // setValidator() does not delete the validator it replaces, so the old one is deleted
            // by hand. Where there is none yet, deleting null does nothing.
            delete field->validator();
            field->setValidator(unsignedNumberValidator(places > 0, field, places));
        }
    }
    const double debit = index.data(JournalLinesModel::DebitRole).toDouble();
    const double credit = index.data(JournalLinesModel::CreditRole).toDouble();
    // Numbers are compared, not texts. Typing "12.50" stores 12.5, which would be written as
    // "12.5"; since both read as the same number, the field keeps what was typed. When an amount
    // on the other side has emptied this one, the values differ and the field is cleared.
    if (typedAmount(m_debit->text()) != debit)
        m_debit->setText(amountText(debit, places));
    if (typedAmount(m_credit->text()) != credit)
        m_credit->setText(amountText(credit, places));
}

void JournalLineEditor::showCostCenters(const QModelIndex& index) {
    const QList<CostCenter>& centres = m_lines.costCenters();
    const QString chosenId = index.data(JournalLinesModel::CostCenterRole).toString();
    // No active cost centre: no field at all.
    m_costCenter->setVisible(!centres.isEmpty());
    m_costCenter->clear();
    // The entry for "none" carries an empty id, which setData() stores as no value.
    m_costCenter->addItem(QStringLiteral("---"), QString());
    int chosen = 0;
    for (const CostCenter& centre : centres) {
        m_costCenter->addItem(centre.code + QStringLiteral(" - ") + readingName(centre), centre.id);
        // The index counts the "---" entry, so the second centre is item 2. If no centre matches,
        // item 0 stays chosen and the line's stored id is not touched.
        if (chosenId == centre.id)
            chosen = m_costCenter->count() - 1;
    }
    m_costCenter->setCurrentIndex(chosen);
}

bool JournalLineEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_account)
        return QWidget::eventFilter(watched, event);
    const bool tap = event->type() == QEvent::MouseButtonRelease;
    const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
    const bool opening = key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                                 key->key() == Qt::Key_Space);
    // Returning true keeps the event from the field, so the picker stays shut.
    if (m_locked && (tap || opening)) {
        // The signal waits for the event loop, so whatever it leads to runs after this event has
        // been dealt with. If the editor is destroyed first, the timer's call is dropped.
        QTimer::singleShot(0, this, [this] { emit lockedTapped(); });
        return true;
    }
    // Only keys are handled here; an unlocked tap goes on to the field, which opens its picker
    // itself.
    if (opening) {
        m_account->openPicker();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void JournalLineEditor::keyPressEvent(QKeyEvent* event) {
    // A line field's Enter or Return, which the field leaves to its line.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_index.isValid()) {
        emit enterPressed(m_index.row());
        return;
    }
    QWidget::keyPressEvent(event);
}

JournalLineDelegate::JournalLineDelegate(JournalLinesModel& lines, AccountRepository& accounts,
                                         QObject* parent)
    : QStyledItemDelegate(parent)
    , m_lines(lines)
    , m_accounts(accounts) {}

// The editor starts without a line; setEditorData() gives it one. Its signals are passed on
// through the delegate because the view connects to the delegate and not to each editor.
QWidget* JournalLineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex&) const {
    auto* editor = new JournalLineEditor(m_lines, m_accounts, parent);
    connect(editor, &JournalLineEditor::lockedTapped, this, &JournalLineDelegate::lockedTapped);
    connect(editor, &JournalLineEditor::enterPressed, this, &JournalLineDelegate::enterPressed);
    return editor;
}

void JournalLineDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* line = qobject_cast<JournalLineEditor*>(editor))
        line->showLine(index);
}

void JournalLineDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {
    // Every edit was set on the model as it was made.
}

void JournalLineDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const {
    // The row is taller than its editor by `gap`, which leaves the space between two lines.
    editor->setGeometry(option.rect.adjusted(0, 0, 0, -gap));
}

QSize JournalLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {320, m_lineHeight};
}

void JournalLineDelegate::paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const {
    // The line's editor covers it.
}

// The base class treats Tab, Enter, Escape and loss of focus as reasons to commit or close an
// editor. Returning false leaves these events to the line's own fields.
bool JournalLineDelegate::eventFilter(QObject*, QEvent*) {
    return false;
}

JournalLinesView::JournalLinesView(JournalLinesModel* model, AccountRepository& accounts,
                                   QWidget* parent)
    : DocumentLinesView(model, parent)
    , m_lines(model)
    , m_delegate(new JournalLineDelegate(*model, accounts)) {
    setObjectName(QStringLiteral("journalLines"));
    setLineDelegate(m_delegate);
    connect(m_delegate, &JournalLineDelegate::lockedTapped, this, &JournalLinesView::lockedTapped);
    connect(m_delegate, &JournalLineDelegate::enterPressed, this, &JournalLinesView::advance);
    // Removed rows need no connection of their own, since followDraft() reports the remaining
    // lines as changed right afterwards.
    connect(model, &QAbstractItemModel::rowsInserted, this, &JournalLinesView::openEditors);
    connect(model, &QAbstractItemModel::modelReset, this, &JournalLinesView::openEditors);
    // A line's height follows its fields (the cost centre comes and goes).
    connect(model, &QAbstractItemModel::dataChanged, this, &JournalLinesView::openEditors);
    openEditors();
}

// Null for a row out of range and for a row whose editor is not open, so callers have to check.
JournalLineEditor* JournalLinesView::lineEditor(int row) const {
    if (row < 0 || row >= m_lines->rowCount())
        return nullptr;
    return qobject_cast<JournalLineEditor*>(indexWidget(m_lines->index(row)));
}

QSize JournalLinesView::sizeHint() const {
    const QSize lines = DocumentLinesView::sizeHint();
    // Each row's height includes the gap below it; the last one's is taken off so no empty strip
    // follows the lines. With no rows the result is held at 0.
    return {lines.width(), std::max(0, lines.height() - JournalLineDelegate::gap)};
}

// Keeps a layout from making the view shorter than its lines.
QSize JournalLinesView::minimumSizeHint() const {
    return sizeHint();
}

// Can be called at any time: it opens only missing editors, and does the layout again only when
// the height has changed.
void JournalLinesView::openEditors() {
    int height = 0;
    // Tab goes through the lines in their order, a line's fields one after
    // another, whenever each editor was made.
    QWidget* before = nullptr;
    for (int row = 0; row < m_lines->rowCount(); ++row) {
        const QModelIndex index = m_lines->index(row);
        if (!isPersistentEditorOpen(index))
            openPersistentEditor(index);
        JournalLineEditor* editor = lineEditor(row);
        if (!editor)
            continue;
        height = std::max(height, editor->sizeHint().height());
        for (QWidget* field : editor->fields()) {
            // `before` carries over from row to row, so a line's last field leads to the next
            // line's first one.
            if (before)
                QWidget::setTabOrder(before, field);
            before = field;
        }
    }
    // Stops here when the tallest editor still fits the current row height, so ordinary edits do
    // not lay out the whole view again.
    if (height + JournalLineDelegate::gap == m_delegate->lineHeight())
        return;
    m_delegate->setLineHeight(height + JournalLineDelegate::gap);
    doItemsLayout();
    updateGeometry();
}

void JournalLinesView::showEvent(QShowEvent* event) {
    DocumentLinesView::showEvent(event);
    // Shown, the editors have their look and their true heights.
    openEditors();
}

// Enter in the last line adds a line first. The insertion reaches openEditors() through the
// model's signals, so the new row's editor should be there to take the focus; if there is none,
// the focus stays where it is.
void JournalLinesView::advance(int row) {
    if (row + 1 >= m_lines->rowCount())
        m_lines->draft().addLine();
    if (JournalLineEditor* next = lineEditor(row + 1))
        next->accountField()->setFocus(Qt::TabFocusReason);
}
