/*
 * Shows the lines of one stock take for counting and keeps the footer's figures in step with the
 * database. The constructor builds the runner, title bar, list and footer, connects the model and
 * the database, then does a first render and a first read of the figures. A click on a row's parts
 * is caught on the list's viewport and becomes a model step or an open editor; a change to the
 * item table then leads to a new read of the figures. Completing and cancelling both go through
 * one ActionRunner, whose callbacks decide where the router goes next.
 */
#include "features/stock_take/ui/screens/stock_take_count_screen.h"

#include "core/db/database.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/data/stock_take_texts.h"
#include "features/stock_take/ui/models/stock_take_count_model.h"
#include "features/stock_take/ui/widgets/stock_take_count_delegate.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/action_runner.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/title_search.h"
#include "shared/widgets/visible_rows.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

StockTakeCountScreen::StockTakeCountScreen(Services services, QString stockTakeId, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(stockTakeId)) {
    setObjectName(QStringLiteral("stockTakeCountScreen"));
    const StockTakeTexts& texts = StockTakeTexts::current();
    buildRunner();
    auto* layout = new QVBoxLayout(this);
    // The search handler connected here uses m_model, which the next line creates, so nothing may
    // change the search text before that.
    buildHeader(layout);
    m_model = new StockTakeCountModel(services.repository, services.database, m_id, this);
    m_body = new LListBody({.icon = QStringLiteral("search"),
                            .title = texts.noData,
                            .subtitle = {},
                            .action = {},
                            .onAction = {}},
                           this);
    m_body->emptyState()->setObjectName(QStringLiteral("countEmpty"));
    QListView* list = m_body->view();
    list->setObjectName(QStringLiteral("countList"));
    // The delegate takes the model by reference, so the model has to exist first.
    m_delegate = new StockTakeCountDelegate(*m_model, list);
    list->setModel(m_model);
    list->setItemDelegate(m_delegate);
    // The view takes one row's size for all rows, so the delegate must give each row the same
    // height.
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // No click or key opens an editor by itself; the explicit edit() call in eventFilter still
    // works with this setting.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFrameShape(QFrame::NoFrame);
    // Qt delivers mouse events to the viewport and not to the view itself, so the filter has to
    // sit there.
    list->viewport()->installEventFilter(this);
    followVisibleRows(list, this,
                      [this](int first, int last) { m_model->setVisibleRows(first, last); });
    layout->addWidget(m_body, 1);
    buildFooter(layout);

    connect(m_model, &StockTakeCountModel::changed, this, &StockTakeCountScreen::renderList);
    connect(m_model, &StockTakeCountModel::writeFailed, this, [this](const QString& error) {
        MessageBar::show(this, StockTakeTexts::current().errorPrefix + error, 4000,
                         ShellColors::current().error);
    });
    // The signal names tables, not stock takes, so a change to another stock take's lines also
    // causes a read here; the read itself is limited to m_id.
    connect(&services.database, &Database::tablesChanged, this,
            [this](const QSet<QString>& tables) {
                if (tables.contains(StockTakeItem::table().actualTableName()))
                    readFigures();
            });
    // Both are called once by hand, since the connections above only react to later changes.
    renderList();
    readFigures();
}

void StockTakeCountScreen::buildRunner() {
    // A reference, so the lambdas that capture it by reference are bound to the Router itself and
    // not to this local name; they stay valid after this function returns, as long as the Router
    // lives.
    Router& router = m_services.router;
    const QString id = m_id;
    m_runner = new ActionRunner(
        this, {.router = router,
               // A refusal shows its message alone, as any other failure its text.
               .failureTexts =
                   [] {
                       return ActionFailureTexts{StockTakeTexts::current().beingSynced,
                                                 QStringLiteral("%1")};
                   },
               .setBusy =
                   [this](bool busy) {
                       // The runner is built before the footer, so the button is still null until
                       // buildFooter has run.
                       if (m_completeButton)
                           m_completeButton->setLoading(busy);
                   },
               // Read again, a completed stock take is its report.
               .reload =
                   [&router, id] {
                       router.replaceNamed(QStringLiteral("stock-take-report"),
                                           {{QStringLiteral("id"), id}});
                   },
               // Reached from the creation, nothing lies below: the list then.
               .leave =
                   [&router] {
                       // With two screens on the stack, pop shows the one below; with one, that is
                       // this screen itself and a pop would have nothing to show.
                       if (router.stack().size() > 1)
                           router.pop();
                       else
                           router.goNamed(QStringLiteral("stock-take"));
                   }});
}

bool StockTakeCountScreen::isBusy() const {
    return m_runner->isBusy();
}

QListView* StockTakeCountScreen::view() const {
    return m_body->view();
}

void StockTakeCountScreen::buildHeader(QVBoxLayout* layout) {
    const StockTakeTexts& texts = StockTakeTexts::current();
    auto* header = new QHBoxLayout;
    m_search = new TitleSearch(header, this, {texts.countItems, texts.search, texts.closeSearch},
                               QStringLiteral("countSearch"));
    connect(m_search->field(), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_model->setSearch(text); });

    auto* scan = new QToolButton(this);
    scan->setObjectName(QStringLiteral("scanButton"));
    scan->setAutoRaise(true);
    scan->setToolTip(texts.scanBarcode);
    look::setIcon(scan, QStringLiteral("camera"), look::Tone::normal);
    // The desktop's scanner screen answers no code; typed text filters by name.
    connect(scan, &QToolButton::clicked, this,
            [this] { m_services.router.push(QStringLiteral("/scanner?mode=stockTake")); });
    // Decided once, when the header is built: with no scanner screen registered, the push above
    // would have no target.
    scan->setVisible(m_services.router.hasScreen(QStringLiteral("/scanner")));
    header->addWidget(scan);

    auto* more = new QToolButton(this);
    more->setObjectName(QStringLiteral("countMenuButton"));
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    look::setIcon(more, QStringLiteral("chevron-down"), look::Tone::normal);
    look::setComponent(more, look::Component::menuButton);
    // setMenu does not take ownership of the menu, so the button is made its parent here.
    auto* menu = new QMenu(more);
    QAction* cancel =
        menu->addAction(texts.cancelStockTake, this, &StockTakeCountScreen::cancelStockTake);
    cancel->setObjectName(QStringLiteral("cancelStockTakeAction"));
    cancel->setIcon(QIcon());
    more->setMenu(menu);
    header->addWidget(more);
    layout->addLayout(header);
}

void StockTakeCountScreen::buildFooter(QVBoxLayout* layout) {
    const StockTakeTexts& texts = StockTakeTexts::current();
    m_footer = new QFrame(this);
    m_footer->setObjectName(QStringLiteral("countFooter"));
    look::setComponent(m_footer, look::Component::footer);
    auto* column = new QVBoxLayout(m_footer);
    auto* row = new QHBoxLayout;
    // The order gives the indices of m_figures: 0 total, 1 matched, 2 with variance. readFigures
    // writes by the same indices, so both must change together.
    const QString labels[] = {texts.totalItems, texts.matched, texts.withVariance};
    for (int i = 0; i < 3; ++i) {
        auto* cell = new QVBoxLayout;
        m_figures[i] = new QLabel(QStringLiteral("0"), m_footer);
        m_figures[i]->setObjectName(QStringLiteral("countFigure%1").arg(i));
        m_figures[i]->setTextFormat(Qt::PlainText);
        m_figures[i]->setAlignment(Qt::AlignCenter);
        look::setTextRole(m_figures[i], TextRole::figure);
        auto* label = new QLabel(labels[i], m_footer);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        look::setText(label, TextRole::caption, look::Tone::muted);
        cell->addWidget(m_figures[i]);
        cell->addWidget(label);
        row->addLayout(cell, 1);
    }
    // The first two figures keep a fixed colour; the third gets its colour with each read in
    // readFigures.
    look::setTone(m_figures[0], look::Tone::primary);
    look::setHue(m_figures[1], Hue::green);
    column->addLayout(row);
    m_completeButton = new LButton(texts.completeStockTake, LButtonVariant::primary, m_footer);
    m_completeButton->setObjectName(QStringLiteral("completeButton"));
    m_completeButton->setIconName(QStringLiteral("check"));
    m_completeButton->setFullWidth(true);
    m_completeButton->setMinimumHeight(48);
    connect(m_completeButton, &QPushButton::clicked, this,
            &StockTakeCountScreen::completeStockTake);
    column->addWidget(m_completeButton);
    layout->addWidget(m_footer);
    // Stays hidden until a read of the figures succeeds, so the starting zeros are not taken for
    // results. The complete button lies in the footer and appears with it.
    m_footer->hide();
}

void StockTakeCountScreen::setSearchOpen(bool open) {
    m_search->setOpen(open);
}

void StockTakeCountScreen::renderList() {
    const RowListFlags& flags = m_model->listFlags();
    m_body->renderRead(flags.isLoading, flags.error, m_model->rowCount() > 0);
}

// At most one read runs at a time. A call during a read only sets m_figuresWanted, so three
// changes in that time lead to one further read after it, not three, and that read sees the latest
// state.
void StockTakeCountScreen::readFigures() {
    if (m_readingFigures) {
        m_figuresWanted = true;
        return;
    }
    m_readingFigures = true;
    bindTask(
        this, m_services.repository.getCountFigures(m_id),
        [this](const StockTakeCountFigures& figures) {
            // Must be cleared before the repeat below, which would otherwise stop at the guard and
            // only set the flag again.
            m_readingFigures = false;
            m_figures[0]->setText(QString::number(figures.total));
            m_figures[1]->setText(QString::number(figures.matched));
            m_figures[2]->setText(QString::number(figures.withVariance()));
            // Green at 0 lines with variance, red from 1 on.
            look::setHue(m_figures[2], figures.withVariance() > 0 ? Hue::red : Hue::green);
            m_footer->show();
            // Tests the flag and clears it in one step; if it stayed set, each result would start
            // another read without end.
            if (std::exchange(m_figuresWanted, false))
                readFigures();
        },
        [this](const QString& error) {
            m_readingFigures = false;
            qCWarning(lcDb).noquote() << "StockTakeCountScreen: figures not read:" << error;
            // Hides the figures rather than leave old ones standing; the next read that succeeds
            // shows the footer again.
            m_footer->hide();
        });
}

// Turns a left click on a row's plus, minus or field into an action. It acts on the release, and a
// double click sends two of these, so two quick clicks on plus add 2.
bool StockTakeCountScreen::eventFilter(QObject* watched, QEvent* event) {
    QListView* list = view();
    if (watched == list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = list->indexAt(at);
        if (index.isValid() && mouse->button() == Qt::LeftButton) {
            // The parts are worked out from the row's rectangle in viewport coordinates, the same
            // as the mouse position. The layout direction goes in as well, so the hit areas can
            // follow a mirrored layout.
            const StockTakeCountDelegate::Parts parts =
                StockTakeCountDelegate::partsOf(list->visualRect(index), list->layoutDirection());
            if (parts.plus.contains(at))
                m_model->step(index.row(), 1);
            else if (parts.minus.contains(at))
                m_model->step(index.row(), -1);
            else if (parts.field.contains(at))
                list->edit(index);
            // True swallows the release, so the list does not handle it as well. A click elsewhere
            // in the row, or with another button, goes on to the list.
            return parts.plus.contains(at) || parts.minus.contains(at) || parts.field.contains(at);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Works in two steps: it first reads how many lines are uncounted, then askToComplete puts that
// number into the question. If the read fails, nothing is asked and only the error is shown.
void StockTakeCountScreen::completeStockTake() {
    if (isBusy())
        return;
    bindTask(
        this, m_services.repository.countUncounted(m_id),
        [this](qint64 uncounted) { askToComplete(uncounted); },
        [this](const QString& error) {
            MessageBar::show(this, error, 4000, ShellColors::current().error);
        });
}

void StockTakeCountScreen::askToComplete(qint64 uncounted) {
    const StockTakeTexts& texts = StockTakeTexts::current();
    // With 3 lines uncounted the text names them, leaves a blank line and then asks; with 0 it is
    // the question alone.
    const QString question = uncounted > 0 ? texts.uncountedLines(int(uncounted)) +
                                                 QStringLiteral("\n\n") + texts.completeQuestion
                                           : texts.completeQuestion;
    StockTakeRepository& repository = m_services.repository;
    // leavesPage is not set, unlike in cancelStockTake, because the stock take remains and is
    // shown as its report. The action captures the repository and a copy of the id, so it does not
    // reach through the screen.
    m_runner->run({.title = texts.completeStockTake,
                   .question = question,
                   .confirmLabel = texts.confirm,
                   .doneMessage = texts.completedMessage,
                   .doneInGreen = true},
                  [&repository, id = m_id] { return repository.complete(id); });
}

void StockTakeCountScreen::cancelStockTake() {
    const StockTakeTexts& texts = StockTakeTexts::current();
    StockTakeRepository& repository = m_services.repository;
    // leavesPage goes with the runner's leave callback: a cancelled stock take has no report to
    // move on to.
    m_runner->run({.title = texts.cancelStockTake,
                   .question = texts.cancelQuestion,
                   .confirmLabel = texts.confirm,
                   .destructive = true,
                   .doneMessage = texts.stockTakeCancelled,
                   .leavesPage = true},
                  [&repository, id = m_id] { return repository.cancel(id); });
}
