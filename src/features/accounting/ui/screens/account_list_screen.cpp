/*
 * Lists the chart of accounts and keeps the list in step with two shared objects: the filter,
 * which holds the search and the chosen type, and the AccountChart, which supplies the lines. The
 * search field and the chips write to the filter and don't touch the rows. When the chart signals
 * a change, present() turns its lines into rows one for one, so a row number in the list is also
 * an index into the chart's lines. Taps and row buttons come back through that index to toggle a
 * line, open a page or delete an account.
 */
#include "features/accounting/ui/screens/account_list_screen.h"

#include "core/data/refusals.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/providers/account_chart.h"
#include "shared/router/router.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/list_runner.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_list_pane.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/status_chips.h"

#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

AccountListScreen::AccountListScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("accountListScreen"));
    m_chart = new AccountChart(services.database, services.filter, this);
    // The layout must be there before the builders run, as they add to layout() and cast it to
    // QVBoxLayout. Their order is the order on the page: header and search, chips, list.
    new QVBoxLayout(this);
    buildHeader();
    buildChips();
    buildBody();
    connect(m_chart, &AccountChart::statusChanged, this, &AccountListScreen::present);
    connect(m_chart, &AccountChart::linesChanged, this, &AccountListScreen::present);
    connect(&services.filter, &ListFilterBase::changed, this, &AccountListScreen::renderChips);
    // Called once by hand, because a signal the chart emitted before these connections were made
    // doesn't reach the screen. m_pane must exist by now.
    present();
}

MasterListModel* AccountListScreen::model() const {
    return m_pane->model();
}

QListView* AccountListScreen::listView() const {
    return m_pane->view();
}

const AccountLine& AccountListScreen::lineAt(int row) const {
    // The row must be within the chart's lines. The reference points into them, so it must not be
    // kept across a change of the chart; confirmDelete() takes a copy for that reason.
    return m_chart->lines().at(row);
}

MasterRow AccountListScreen::rowOf(const AccountLine& line) {
    const AccountingTexts& texts = AccountingTexts::current();
    const Account& account = line.account;
    MasterRow row{.id = account.id, .title = accountTitle(account), .code = account.code};
    // A parent account gets no figure, while a leaf shows its balance even when it is zero.
    if (!account.isParent) {
        row.figure = chartBalanceText(account.currentBalance);
        row.figureHue = balanceHue(account.currentBalance);
    }
    // A root's type in the tree, every line's in a search (which has no roots).
    if (line.flat() || line.depth == 0)
        row.status = statusLookOfWire<AccountType>(account.type);
    // The lock comes before the folder: a system account that is also a parent shows the lock in a
    // search. In the tree a parent carries a subtitle instead of the folder.
    if (account.isSystem)
        row.mark = QStringLiteral("lock");
    else if (line.flat() && account.isParent)
        row.mark = QStringLiteral("folder");
    if (!line.flat() && account.isParent)
        row.subtitle = texts.parentAccount;
    // Level and child count are brought into drawable ranges: a search line is drawn at level 0
    // whatever its depth, and a child count below zero becomes 0.
    row.depth = line.flat() ? 0 : line.depth;
    row.badge = std::max(line.childCount, 0);
    row.tree = !line.flat();
    row.expandable = line.opens();
    row.expanded = line.expanded;
    // A search's lines and system accounts are changed from their page only.
    row.editable = row.deletable = !line.flat() && !account.isSystem;
    return row;
}

void AccountListScreen::buildHeader() {
    const AccountingTexts& texts = AccountingTexts::current();
    LButton* add = addScreenHeader(static_cast<QVBoxLayout*>(layout()), this, texts.chartOfAccounts,
                                   texts.addAccount, QStringLiteral("addAccountButton"));
    // Hidden when the router has no such screen, since openAdd() itself doesn't test for it.
    // buildBody() makes the same test for the button in the empty list.
    add->setVisible(m_services.router.hasScreen(QStringLiteral("/accounts/add")));
    connect(add, &QPushButton::clicked, this, &AccountListScreen::openAdd);
    // The search that filters the chart is the one the field shows.
    m_search = new LSearchBar({}, LSearchBar::defaultDebounceMs, this);
    m_search->setObjectName(QStringLiteral("accountSearch"));
    // The filter is handed in from outside and may already hold a search when the page opens;
    // without this line the list would be filtered under an empty field.
    m_search->setText(m_services.filter.search());
    connect(m_search, &LSearchBar::searchChanged, &m_services.filter, &ListFilterBase::setSearch);
    layout()->addWidget(m_search);
}

void AccountListScreen::buildChips() {
    m_chips = new LChipRow({.spacing = 6}, this);
    m_chips->setObjectName(QStringLiteral("accountTypeChips"));
    connect(m_chips, &LChipRow::chipTapped, this, [this](const QString& key) {
        // A chip only chooses; "All" alone clears the choice.
        m_services.filter.setStatus(statusFromWire<AccountType>(key));
        // Draws the chips from the filter and not from the tap, so they show its choice even if
        // the tap left that choice unchanged and no signal came.
        renderChips();
    });
    layout()->addWidget(m_chips);
    renderChips();
}

void AccountListScreen::buildBody() {
    const AccountingTexts& texts = AccountingTexts::current();
    const bool canAdd = m_services.router.hasScreen(QStringLiteral("/accounts/add"));
    m_pane =
        new MasterListPane({.emptyIcon = QStringLiteral("bank"),
                            .emptyTitle = texts.noAccountsFound,
                            .emptyAction = canAdd ? texts.addAccount : QString(),
                            .onEmptyAction = canAdd ? std::function<void()>([this] { openAdd(); })
                                                    : std::function<void()>()},
                           nullptr, this);
    m_pane->setObjectName(QStringLiteral("accountList"));
    // Without tracking, Qt reports mouse moves over the viewport only while a button is held, so
    // nothing in a row could respond to mere hovering.
    m_pane->view()->setMouseTracking(true);
    connect(m_pane, &MasterListPane::partClicked, this,
            [this](int row, MasterRowDelegate::Part part) {
                switch (part) {
                case MasterRowDelegate::Part::edit:
                    openEdit(lineAt(row).account.id);
                    break;
                case MasterRowDelegate::Part::remove:
                    confirmDelete(row);
                    break;
                // The expander does the same as the row: activate() decides from the line itself
                // whether to toggle or to open the page.
                case MasterRowDelegate::Part::row:
                case MasterRowDelegate::Part::expander:
                    activate(row);
                    break;
                }
            });
    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    connect(reload, &QShortcut::activated, m_chart, &AccountChart::reload);
    layout()->addWidget(m_pane);
    // Gives the list the height the header and chips leave over. The pane has to be in the layout
    // first, or the layout finds nothing to stretch.
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_pane, 1);
}

void AccountListScreen::renderChips() {
    showStatusChips(*m_chips, AccountingTexts::current().all, m_services.filter.status());
}

void AccountListScreen::present() {
    if (m_chart->status() == ListStatus::failed) {
        m_pane->model()->setFailed(m_chart->error());
        return;
    }
    // While the chart is neither ready nor failed the rows on show stay as they are, so the list
    // doesn't go blank during a read.
    if (m_chart->status() != ListStatus::ready)
        return;
    QList<MasterRow> rows;
    rows.reserve(m_chart->lines().size());
    for (const AccountLine& line : m_chart->lines())
        rows.append(rowOf(line));
    m_pane->model()->setRows(rows);
}

void AccountListScreen::openAdd() {
    m_services.router.pushNamed(QStringLiteral("account-add"));
}

void AccountListScreen::openEdit(const QString& id) {
    if (m_services.router.hasScreen(QStringLiteral("/accounts/edit/") + id))
        m_services.router.pushNamed(QStringLiteral("account-edit"), {{QStringLiteral("id"), id}});
}

void AccountListScreen::activate(int row) {
    if (row < 0 || row >= model()->rowCount())
        return;
    const AccountLine& line = lineAt(row);
    // A line that opens is toggled and goes no further, so a tap leads to the account's page only
    // from lines that don't open.
    if (line.opens()) {
        m_chart->toggle(line.account.id);
        return;
    }
    const QString id = line.account.id;
    if (m_services.router.hasScreen(QStringLiteral("/accounts/detail/") + id))
        m_services.router.pushNamed(QStringLiteral("account-detail"), {{QStringLiteral("id"), id}});
}

void AccountListScreen::confirmDelete(int row) {
    if (row < 0 || row >= model()->rowCount())
        return;
    const AccountingTexts& texts = AccountingTexts::current();
    // A copy, because the chart may change its lines while the question is being asked. The
    // callback below holds the id for the same reason: row 4 may be another account by the time it
    // runs.
    const Account account = lineAt(row).account;
    // A system account is refused before anything is asked.
    if (account.isSystem) {
        MessageBar::show(this, texts.cannotDeleteSystem);
        return;
    }
    ListAction action{.title = texts.deleteAction,
                      .question = texts.deleteQuestion,
                      .doneMessage = texts.deleteAction};
    // The pattern is the placeholder alone, so the reason for a refusal stands without words
    // around it.
    action.failures.refusalLine = QStringLiteral("%1");
    const QString id = account.id;
    list_runner::run(this, action, [this, id] { return m_services.repository.remove(id); });
}
