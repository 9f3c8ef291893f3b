/*
 * Shows an account's movements with four summary figures above them, for the date range held in
 * the shared StatementRangeState. The range bar changes that state and the state's signal starts
 * load(), so bar and screen never call each other. load() reads the balances, the totals and the
 * first entries together, fills the labels and the list model, and gives the model a function for
 * fetching later pages. The counter m_load lets the latest read alone reach the page.
 */
#include "features/accounting/ui/screens/account_statement_screen.h"

#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/accounting/data/account_statement_repository.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/providers/statement_range_state.h"
#include "features/accounting/ui/widgets/statement_entry_card.h"
#include "features/accounting/ui/widgets/statement_range_bar.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/visible_rows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace {

// A summary figure: its small faded label above the amount.
QLabel* summaryItem(QGridLayout* grid, int row, int column, const QString& label,
                    const QString& name, QWidget* parent) {
    // Builds the cell with an empty amount and returns that label, so the caller can keep it and
    // load() can fill it in after each read.
    auto* cell = new QWidget(parent);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* caption = new QLabel(label, cell);
    caption->setAlignment(Qt::AlignCenter);
    look::setText(caption, TextRole::caption, look::Tone::muted);
    auto* amount = dataLabel(QString(), cell, TextRole::figure);
    amount->setObjectName(name);
    amount->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
    layout->addWidget(amount);
    grid->addWidget(cell, row, column);
    return amount;
}

} // namespace

AccountStatementScreen::AccountStatementScreen(Services services, QString id, QString title,
                                               QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(id)) {
    setObjectName(QStringLiteral("accountStatementScreen"));
    const AccountingTexts& texts = AccountingTexts::current();
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title.isEmpty() ? texts.statement : title, this);
    heading->setObjectName(QStringLiteral("statementTitle"));
    styleScreenTitle(heading);
    layout->addWidget(heading);
    layout->addWidget(buildRangeBar());
    // buildContent() runs here and creates the summary labels and m_lines, which the answer of
    // load() writes to; the first load() must therefore come after it. No loading widget is
    // passed, unlike on the account page.
    m_states = new LoadStateStack(
        buildContent(), nullptr, QStringLiteral("receipt"), texts.noTransactions,
        [this] { load(); }, this);
    m_states->setObjectName(QStringLiteral("statementStates"));
    layout->addWidget(m_states, 1);
    // One read for each change announced by the range, whether it came from the bar on this page
    // or from elsewhere, since the state is shared.
    connect(&m_services.range, &StatementRangeState::changed, this, [this] { load(); });
    load();
}

QWidget* AccountStatementScreen::buildRangeBar() {
    auto* bar = new StatementRangeBar(m_services.range, StatementRangeBar::Fit::fill, this);
    bar->setContentsMargins(0, 8, 0, 8);
    return bar;
}

QWidget* AccountStatementScreen::buildContent() {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget;
    auto* grid = new QGridLayout(inner);
    grid->setContentsMargins(0, 0, 0, 0);
    m_opening =
        summaryItem(grid, 0, 0, texts.openingBalance, QStringLiteral("openingBalance"), inner);
    m_closing =
        summaryItem(grid, 0, 1, texts.closingBalance, QStringLiteral("closingBalance"), inner);
    m_debit = summaryItem(grid, 1, 0, texts.totalDebit, QStringLiteral("totalDebit"), inner);
    look::setHue(m_debit, Hue::green);
    m_credit = summaryItem(grid, 1, 1, texts.totalCredit, QStringLiteral("totalCredit"), inner);
    look::setTone(m_credit, look::Tone::error);
    auto* summary = new LCard(inner, {}, false, content);
    summary->setObjectName(QStringLiteral("balanceSummary"));
    column->addWidget(summary);

    // A view doesn't take ownership of its model or its delegate, so each is given a parent: the
    // screen for the model, the view for the delegate.
    m_lines = new StatementListModel(this);
    auto* view = new QListView(content);
    view->setObjectName(QStringLiteral("statementList"));
    view->setModel(m_lines);
    view->setItemDelegate(new StatementEntryCard(view));
    view->setFrameShape(QFrame::NoFrame);
    // Entries can be tall and of different heights; scrolling by whole items would make the list
    // jump from one to the next.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    // With uniform sizes the view would take the height of the first entry for all of them, and
    // taller ones would be cut off.
    view->setUniformItemSizes(false);
    // The lines sit on the surface colour (the item views' base is the input fill).
    view->viewport()->setBackgroundRole(QPalette::AlternateBase);
    // The next page is read before the end of the lines comes into sight.
    followVisibleRows(view, this, [](int, int) {});
    column->addWidget(view, 1);
    return content;
}

void AccountStatementScreen::load() {
    // Only the answer of the latest read is shown when the range changes quickly.
    const int load = ++m_load;
    // Taken once and used for the first read and the later pages alike. Were the state asked again
    // at scrolling time, a list begun for March could go on with entries from April while that
    // change was still being read.
    const std::optional<StatementDateRange> range = m_services.range.range();
    // Shown on every read, even over existing content, because the figures on the page may belong
    // to another range.
    m_states->showBusy();
    bindTask(
        this, m_services.statements.statement(m_id, range),
        [this, load, range](const AccountStatementResult& result) {
            if (load != m_load)
                return;
            m_opening->setText(Formatters::amount(result.openingBalance));
            m_closing->setText(Formatters::amount(result.closingBalance));
            // The totals come with the result and are not added up from the list, which at this
            // point holds just the first page.
            m_debit->setText(Formatters::amount(result.totalDebit));
            m_credit->setText(Formatters::amount(result.totalCredit));
            // Later pages are read over the range the totals were summed over.
            m_lines->setEntries(
                result.entries, result.next,
                [statements = &m_services.statements, id = m_id, range](StatementCursor after) {
                    return statements->statementPage(id, range, after);
                });
            m_states->showContent(result.entries.isEmpty());
            emit loaded();
        },
        [this, load](const QString& error) {
            // An overtaken read leaves without a message and without loaded(), so a change of
            // range during a read doesn't bring up an error for the old range.
            if (load != m_load)
                return;
            qCWarning(lcUi) << "account statement failed:" << error;
            m_states->showError(AccountingTexts::current().errorLine(error));
            emit loaded();
        });
}
