/*
 * Lets the user choose the account of a voucher line and hands the choice back. A tap on the field
 * opens a bottom sheet holding the picker, whose search box drives a list model that watches the
 * repository and keeps only accounts that are not parents. A chosen row travels back as id,
 * reading name and code, through the picker's signal, the sheet's callback and then the field's
 * own signal. The field does not change its text at that point: its owner has to call setSelection
 * with what it received.
 */
#include "features/accounting/ui/widgets/account_search_field.h"

#include "core/l10n/reading_name.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/account_type.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/ui/account_labels.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/status_pill.h"
#include "shared/widgets/tile_painting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// An account: a disc in its type's colour holding the code's first three
// characters, the name, and under it the code and the type in the reading
// language.
class LeafAccountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The 20 extra pixels cover what paint() uses besides the two text lines: 8 above, 8 below and
    // 2 between the lines, with 2 to spare. Change the margins there and this sum must follow.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {220, QFontMetrics(look::font(TextRole::body)).height() +
                         QFontMetrics(look::font(TextRole::caption)).height() + 20};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const Account account = index.data(LeafAccountModel::AccountRole).value<Account>();
        const ShellColors& colors = ShellColors::current();
        const Qt::LayoutDirection dir = option.direction;
        const QRect row = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The highlight's rectangle stops one pixel short of the row's last line, where the
        // separator is drawn next.
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            tile::paintRowHighlight(painter, row.adjusted(0, 1, 0, -1));
        painter->setPen(look::translucent(colors.border, look::Alpha::rule));
        painter->drawLine(row.left() + 16, row.bottom(), row.right() - 16, row.bottom());
        const QRect inner = row.adjusted(16, 8, -16, -8);
        const int size = 36;
        // Rectangles are measured from the left edge, and the reading direction comes in only
        // through tile::placed, so a new element must pass through it too. The text starts 36 + 12
        // = 48 pixels into `inner`, just past the disc and its gap.
        const QRect disc =
            tile::placed(dir, inner, {inner.left(), inner.center().y() - size / 2, size, size});
        const QColor hue = colors.tint(statusLookOfWire<AccountType>(account.type).hue).solid;
        tile::paintDisc(painter, disc, hue, look::Alpha::badge);
        painter->setFont(look::font(TextRole::tag));
        painter->setPen(hue);
        // A code of fewer than three characters is drawn whole.
        painter->drawText(disc, Qt::AlignCenter, account.code.left(3));
        const QFont nameFont = look::font(TextRole::body);
        const int nameHeight = QFontMetrics(nameFont).height();
        const QRect text(inner.left() + size + 12, inner.top(), inner.width() - size - 12,
                         nameHeight);
        painter->setFont(nameFont);
        painter->setPen(colors.textPrimary);
        drawDataText(*painter, tile::placed(dir, inner, text), dir,
                     Qt::AlignLeading | Qt::AlignVCenter, readingName(account));
        painter->setFont(look::font(TextRole::caption));
        painter->setPen(colors.textSecondary);
        drawDataText(*painter, tile::placed(dir, inner, text.translated(0, nameHeight + 2)), dir,
                     Qt::AlignLeading | Qt::AlignVCenter,
                     index.data(LeafAccountModel::DetailRole).toString());
        painter->restore();
    }
};

} // namespace

LeafAccountModel::LeafAccountModel(AccountRepository& repository, QObject* parent)
    : FollowingListModel(parent)
    , m_repository(repository) {
    // Starts the first watch, without a filter, so the list fills before anything is typed.
    setSearch({});
}

// Defined here because the header only forward-declares Watch, and unique_ptr needs the complete
// type to delete it.
LeafAccountModel::~LeafAccountModel() = default;

// Each call replaces the watch, and the assignment destroys the former one. The rows are left
// alone until the new watch reports a value, so the list does not blink empty between keystrokes.
void LeafAccountModel::setSearch(const QString& search) {
    m_watch = m_repository.watchAll(search.isEmpty() ? std::nullopt : std::optional(search));
    Watch<QList<Account>>* watch = m_watch.get();
    connect(watch, &WatchBase::changed, this, [this, watch] {
        // The pointer is compared before it is used, so a notification belonging to a replaced
        // watch is dropped without reading that watch. A watch that has no value yet is skipped
        // too.
        if (watch != m_watch.get() || !watch->value())
            return;
        QList<Account> leaves;
        for (const Account& account : *watch->value())
            if (!account.isParent)
                leaves.append(account);
        // The account id is the key that tells rows apart from one answer to the next.
        followRows(leaves, [](const Account& account) { return account.id; });
        // Emitted once in the model's life, and only after the rows are in place, because the
        // picker reads rowCount() in response. When the first answer is empty no row is inserted,
        // so this signal is what takes the picker off its busy page.
        if (!m_answered) {
            m_answered = true;
            emit answeredChanged();
        }
    });
}

QVariant LeafAccountModel::data(const QModelIndex& index, int role) const {
    // An index kept from before the list shrank may point past the end; it gets an empty value.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Account& account = m_rows.at(index.row());
    if (role == AccountRole)
        return QVariant::fromValue(account);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return account.code + QStringLiteral(" ") + readingName(account);
    if (role == DetailRole)
        return account.code + QStringLiteral(" - ") + typeLabel(account.type);
    return {};
}

AccountPicker::AccountPicker(AccountRepository& repository, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("accountPicker"));
    const AccountingTexts& texts = AccountingTexts::current();
    m_model = new LeafAccountModel(repository, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 16);
    auto* title = new QLabel(texts.selectAccount, this);
    look::setTextRole(title, TextRole::heading);
    layout->addWidget(title);
    // Every change searches at once.
    m_search = new LSearchBar(texts.searchAccounts, 0, this);
    m_search->setObjectName(QStringLiteral("accountPickerSearch"));
    connect(m_search, &LSearchBar::searchChanged, m_model, &LeafAccountModel::setSearch);
    layout->addWidget(m_search);
    auto* note = new QLabel(texts.leafOnlyNote, this);
    note->setWordWrap(true);
    look::setText(note, TextRole::caption, look::Tone::faint);
    layout->addWidget(note);

    m_body = new QStackedWidget(this);
    auto* busy = new QLabel(QStringLiteral("…"), m_body);
    busy->setAlignment(Qt::AlignCenter);
    auto* none = new QLabel(texts.noAccountsFound, m_body);
    none->setObjectName(QStringLiteral("noAccounts"));
    none->setAlignment(Qt::AlignCenter);
    look::setText(none, TextRole::body, look::Tone::muted);
    m_list = new QListView(m_body);
    m_list->setObjectName(QStringLiteral("accountPickerList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new LeafAccountDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // render() selects pages by number, so the order of these calls matters: 0 is busy, 1 is
    // nothing found, 2 is the list.
    m_body->addWidget(busy);
    m_body->addWidget(none);
    m_body->addWidget(m_list);
    connect(m_model, &LeafAccountModel::answeredChanged, this, &AccountPicker::render);
    // Later searches no longer emit answeredChanged, so rows coming and going are what switch
    // between the list and the "nothing found" page.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &AccountPicker::render);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &AccountPicker::render);
    render();
    // accountAt() does not check its row, so the range is checked here first.
    const auto pick = [this](const QModelIndex& index) {
        if (!index.isValid() || index.row() >= m_model->rowCount())
            return;
        const Account& account = m_model->accountAt(index.row());
        emit picked(account.id, readingName(account), account.code);
    };
    connect(m_list, &QListView::clicked, this, pick);
    connect(m_list, &QListView::activated, this, pick);
    layout->addWidget(m_body, 1);
    m_search->setFocus();
}

// An empty model means "nothing found" only once an answer has come; before that it means "still
// waiting". With an answer, 0 rows show page 1 and 5 rows show page 2.
void AccountPicker::render() {
    if (!m_model->answered())
        m_body->setCurrentIndex(0);
    else
        m_body->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 2);
}

LBottomSheet* openAccountPicker(
    QWidget* host, AccountRepository& repository,
    std::function<void(const QString& id, const QString& name, const QString& code)> onPicked) {
    auto* sheet = new LBottomSheet(host, {.initial = 0.75, .smallest = 0.5, .largest = 0.95});
    sheet->setObjectName(QStringLiteral("accountPickerSheet"));
    auto* picker = new AccountPicker(repository, sheet);
    sheet->contentLayout()->addWidget(picker, 1);
    // The sheet is the connection's context, so the callback cannot run once the sheet is
    // destroyed. dismiss() comes first, so that whatever onPicked does starts with the sheet
    // already told to close.
    QObject::connect(
        picker, &AccountPicker::picked, sheet,
        [sheet, onPicked](const QString& id, const QString& name, const QString& code) {
            sheet->dismiss();
            onPicked(id, name, code);
        });
    sheet->open();
    // The picker asked for focus in its constructor, before the sheet was opened, so it is asked
    // for again here.
    picker->searchBar()->setFocus();
    return sheet;
}

AccountSearchField::AccountSearchField(AccountRepository& repository, QWidget* parent)
    : TapFrame(parent)
    , m_repository(repository) {
    setObjectName(QStringLiteral("accountSearchField"));
    look::setComponent(this, look::Component::field);
    setToolTip(AccountingTexts::current().selectAccount);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("accountFieldText"));
    // A name containing markup characters is shown as it is written instead of being read as rich
    // text.
    m_text->setTextFormat(Qt::PlainText);
    row->addWidget(m_text, 1);
    auto* arrow = new QLabel(this);
    look::setIconPixmap(arrow, QStringLiteral("chevron-down"), look::Tone::muted, 24);
    row->addWidget(arrow);
    connect(this, &TapFrame::tapped, this, &AccountSearchField::openPicker);
    // Nothing is selected yet, so this shows the placeholder.
    render();
}

void AccountSearchField::setSelection(const std::optional<QString>& accountId,
                                      const std::optional<QString>& accountName) {
    m_id = accountId;
    m_name = accountName;
    render();
}

QString AccountSearchField::shownText() const {
    return m_text->text();
}

// A null id and an empty id both count as no choice, and the name is then ignored. An id without a
// name shows an empty text rather than the placeholder, so the line does not look unfilled for
// want of a name.
void AccountSearchField::render() {
    const bool chosen = m_id && !m_id->isEmpty();
    m_text->setText(chosen ? m_name.value_or(QString()) : AccountingTexts::current().selectAccount);
    look::setText(m_text, TextRole::body, chosen ? look::Tone::normal : look::Tone::faint);
}

LBottomSheet* AccountSearchField::openPicker() {
    // The field may be destroyed while the sheet is open, for example when its line goes away. The
    // guarded pointer is then null and the choice is dropped.
    QPointer<AccountSearchField> self = this;
    return openAccountPicker(this, m_repository,
                             [self](const QString& id, const QString& name, const QString& code) {
                                 if (self)
                                     emit self->selected(id, name, code);
                             });
}
