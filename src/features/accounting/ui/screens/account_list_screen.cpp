#include "features/accounting/ui/screens/account_list_screen.h"

#include "core/data/refusals.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/providers/account_chart.h"
#include "features/accounting/ui/widgets/account_chart_model.h"
#include "features/accounting/ui/widgets/account_line_delegate.h"
#include "shared/router/router.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/list_runner.h"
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
    m_model = new AccountChartModel(*m_chart, this);
    new QVBoxLayout(this);
    buildHeader();
    buildChips();
    buildBody();
    connect(m_chart, &AccountChart::statusChanged, this, &AccountListScreen::render);
    connect(m_chart, &AccountChart::linesChanged, this, &AccountListScreen::render);
    connect(&services.filter, &ListFilterBase::changed, this, &AccountListScreen::renderChips);
    render();
}

void AccountListScreen::buildHeader() {
    const AccountingTexts& texts = AccountingTexts::current();
    LButton* add = addScreenHeader(static_cast<QVBoxLayout*>(layout()), this, texts.chartOfAccounts,
                                   texts.addAccount, QStringLiteral("addAccountButton"));
    add->setVisible(m_services.router.hasScreen(QStringLiteral("/accounts/add")));
    connect(add, &QPushButton::clicked, this, &AccountListScreen::openAdd);
    // The search that filters the chart is the one the field shows.
    m_search = new LSearchBar({}, LSearchBar::defaultDebounceMs, this);
    m_search->setObjectName(QStringLiteral("accountSearch"));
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
        renderChips();
    });
    layout()->addWidget(m_chips);
    renderChips();
}

void AccountListScreen::buildBody() {
    const AccountingTexts& texts = AccountingTexts::current();
    const bool canAdd = m_services.router.hasScreen(QStringLiteral("/accounts/add"));
    m_body = new LListBody({.icon = QStringLiteral("bank"),
                            .title = texts.noAccountsFound,
                            .action = canAdd ? texts.addAccount : QString(),
                            .onAction = canAdd ? std::function<void()>([this] { openAdd(); })
                                               : std::function<void()>()},
                           this);
    m_body->emptyState()->setObjectName(QStringLiteral("accountsEmpty"));
    m_view = m_body->view();
    m_view->setObjectName(QStringLiteral("accountList"));
    m_view->setModel(m_model);
    m_view->setMouseTracking(true);
    auto* delegate = new AccountLineDelegate(m_view);
    m_view->setItemDelegate(delegate);
    connect(delegate, &AccountLineDelegate::partClicked, this,
            [this](const QModelIndex& index, AccountLineDelegate::Part part) {
                switch (part) {
                case AccountLineDelegate::Part::edit:
                    openEdit(m_model->lineAt(index.row()).account.id);
                    break;
                case AccountLineDelegate::Part::remove:
                    confirmDelete(index.row());
                    break;
                case AccountLineDelegate::Part::row:
                    activate(index.row());
                    break;
                }
            });
    connect(m_view, &QListView::activated, this,
            [this](const QModelIndex& index) { activate(index.row()); });
    auto* remove = new QShortcut(QKeySequence::Delete, m_view);
    connect(remove, &QShortcut::activated, this, [this] {
        if (m_view->currentIndex().isValid())
            confirmDelete(m_view->currentIndex().row());
    });
    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    connect(reload, &QShortcut::activated, m_chart, &AccountChart::reload);
    layout()->addWidget(m_body);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_body, 1);
}

void AccountListScreen::renderChips() {
    showStatusChips(*m_chips, AccountingTexts::current().all, m_services.filter.status());
}

void AccountListScreen::render() {
    m_body->render(m_chart->status(), AccountingTexts::current().errorLine(m_chart->error()));
}

void AccountListScreen::openAdd() {
    m_services.router.pushNamed(QStringLiteral("account-add"));
}

void AccountListScreen::openEdit(const QString& id) {
    if (m_services.router.hasScreen(QStringLiteral("/accounts/edit/") + id))
        m_services.router.pushNamed(QStringLiteral("account-edit"), {{QStringLiteral("id"), id}});
}

void AccountListScreen::activate(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const AccountLine& line = m_model->lineAt(row);
    if (line.opens()) {
        m_chart->toggle(line.account.id);
        return;
    }
    const QString id = line.account.id;
    if (m_services.router.hasScreen(QStringLiteral("/accounts/detail/") + id))
        m_services.router.pushNamed(QStringLiteral("account-detail"), {{QStringLiteral("id"), id}});
}

void AccountListScreen::confirmDelete(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const AccountingTexts& texts = AccountingTexts::current();
    const Account account = m_model->lineAt(row).account;
    // A system account is refused before anything is asked.
    if (account.isSystem) {
        MessageBar::show(this, texts.cannotDeleteSystem);
        return;
    }
    ListAction action{.title = texts.deleteAction,
                      .question = texts.deleteQuestion,
                      .doneMessage = texts.deleteAction};
    action.failures.refusalLine = QStringLiteral("%1");
    const QString id = account.id;
    list_runner::run(this, action, [this, id] { return m_services.repository.remove(id); });
}
