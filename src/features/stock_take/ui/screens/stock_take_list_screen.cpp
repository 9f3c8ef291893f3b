/*
 * Shows the stock takes as a list of cards and turns taps into navigation or deletion. The
 * constructor hands the repository and the shared filter to the model, builds the header and the
 * body on one vertical layout, then renders the model's status into the body. A choice in the
 * filter menu is written to the shared filter rather than to the list. A left tap on a card
 * arrives through the event filter, which sends it to the delete question or to the take's page,
 * while the view's own activation goes straight to the page.
 */
#include "features/stock_take/ui/screens/stock_take_list_screen.h"

#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/data/stock_take_texts.h"
#include "features/stock_take/providers/stock_take_rules.h"
#include "features/stock_take/ui/models/stock_take_list_model.h"
#include "features/stock_take/ui/widgets/stock_take_card_delegate.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/action_runner.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/screen_title.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

StockTakeListScreen::StockTakeListScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("stockTakeListScreen"));
    m_model = new StockTakeListModel(services.repository, services.filter, this);
    // The list follows the table: nothing to read again after a delete.
    m_runner = new ActionRunner(
        this, {.router = services.router,
               .failureTexts =
                   [] {
                       const StockTakeTexts& texts = StockTakeTexts::current();
                       return ActionFailureTexts{texts.beingSynced, texts.errorPrefix + "%1"};
                   },
               .setBusy = {},
               .reload = {}});
    // The layout installs itself on the screen, and both build methods fetch it back through
    // layout(), so it has to exist before they run. The model must exist too, since buildBody()
    // gives it to the view.
    new QVBoxLayout(this);
    buildHeader();
    buildBody();
    connect(m_model, &StockTakeListModel::statusChanged, this, &StockTakeListScreen::render);
    // The first render is done by hand because a status the model took on before the connection
    // above would otherwise not be shown until its next change.
    render();
}

void StockTakeListScreen::buildHeader() {
    const StockTakeTexts& texts = StockTakeTexts::current();
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(texts.stockTake, this);
    styleScreenTitle(title);
    header->addWidget(title, 1);

    m_filterButton = new QToolButton(this);
    m_filterButton->setObjectName(QStringLiteral("statusFilterButton"));
    m_filterButton->setToolTip(texts.filterByStatus);
    m_filterButton->setText(texts.filterByStatus);
    m_filterButton->setPopupMode(QToolButton::InstantPopup);
    m_filterButton->setAutoRaise(true);
    m_filterButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    look::setIcon(m_filterButton, QStringLiteral("chevron-down"), look::Tone::normal);
    look::setComponent(m_filterButton, look::Component::menuButton);
    auto* menu = new QMenu(m_filterButton);
    menu->setObjectName(QStringLiteral("statusFilterMenu"));
    auto* choices = new QActionGroup(menu);
    // Every status but a draft, which the list shows under "All" alone.
    const std::optional<StockTakeStatus> entries[] = {std::nullopt, StockTakeStatus::inProgress,
                                                      StockTakeStatus::completed,
                                                      StockTakeStatus::cancelled};
    for (const std::optional<StockTakeStatus> status : entries) {
        QAction* action = menu->addAction(status ? statusLabel(*status) : texts.all);
        action->setObjectName(QStringLiteral("filter-") +
                              (status ? statusWire(*status) : QStringLiteral("all")));
        action->setCheckable(true);
        // An unset filter equals the nullopt entry, so "All" starts checked when no status is
        // chosen. The action group is exclusive by default, so checking one entry unchecks the one
        // before it.
        action->setChecked(m_services.filter.status() == status);
        choices->addAction(action);
        // The status is captured by value because the loop variable is gone when the user picks an
        // entry. QAction::triggered is not sent by setChecked(), so marking the initial entry
        // above leaves the filter untouched.
        connect(action, &QAction::triggered, this,
                [this, status] { m_services.filter.setStatus(status); });
    }
    m_filterButton->setMenu(menu);
    header->addWidget(m_filterButton);

    auto* add = new LButton(texts.newStockTake, LButtonVariant::primary, this);
    add->setObjectName(QStringLiteral("newStockTakeButton"));
    add->setIconName(QStringLiteral("add"));
    add->setToolTip(texts.newStockTake);
    // The button shows only where the router has a screen for that path. The check goes by path,
    // the push below by route name, so a change to the route has to reach both.
    add->setVisible(m_services.router.hasScreen(QStringLiteral("/stock-take/new")));
    connect(add, &QPushButton::clicked, this,
            [this] { m_services.router.pushNamed(QStringLiteral("stock-take-new")); });
    header->addWidget(add);
    static_cast<QVBoxLayout*>(layout())->addLayout(header);
}

void StockTakeListScreen::buildBody() {
    const StockTakeTexts& texts = StockTakeTexts::current();
    m_body = new LListBody({.icon = QStringLiteral("inventory"),
                            .title = texts.noStockTakes,
                            .subtitle = {},
                            .action = {},
                            .onAction = {}},
                           this);
    m_body->emptyState()->setObjectName(QStringLiteral("stockTakesEmpty"));
    m_view = m_body->view();
    m_view->setObjectName(QStringLiteral("stockTakeList"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new StockTakeCardDelegate(m_view));
    // Cards may differ in height, so the view has to ask the delegate for the size of each one
    // instead of reusing the first.
    m_view->setUniformItemSizes(false);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setFrameShape(QFrame::NoFrame);
    // Without tracking, the view would get mouse moves only while a button is held.
    m_view->setMouseTracking(true);
    // An item view receives its mouse events on the viewport, so a filter on the view itself would
    // miss the releases.
    m_view->viewport()->installEventFilter(this);
    connect(m_view, &QListView::activated, this,
            [this](const QModelIndex& index) { open(index.row()); });
    layout()->addWidget(m_body);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_body, 1);
}

// Decides what a left release on a card means. Inside the delete button's rectangle of a take that
// may be deleted it asks for confirmation; elsewhere on the card it opens the take. A take that
// may not be deleted opens even when the tap lands where the button would be. Returning true keeps
// the release from the view, so the same tap is not handled twice; other buttons and empty space
// pass on as usual.
bool StockTakeListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        if (index.isValid() && mouse->button() == Qt::LeftButton) {
            const StockTake& take = m_model->stockTakeAt(index.row());
            // The rectangle is worked out again from the card's place in the view and the layout
            // direction, so the tap area moves with scrolling and with a right-to-left layout.
            const QRect bin = StockTakeCardDelegate::deleteRect(m_view->visualRect(index),
                                                                m_view->layoutDirection());
            if (stock_take_rules::canDelete(take) && bin.contains(mouse->position().toPoint()))
                confirmDelete(index.row());
            else
                open(index.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StockTakeListScreen::render() {
    m_body->render(m_model->status(), StockTakeTexts::current().errorPrefix + m_model->error());
}

void StockTakeListScreen::open(int row) {
    // Rows come from the view as well as from outside callers, and an invalid index has row -1, so
    // a row the model does not have is ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const StockTake& take = m_model->stockTakeAt(row);
    if (const std::optional<QString> page = stock_take_rules::pageOf(take))
        m_services.router.pushNamed(*page, {{QStringLiteral("id"), take.id}});
}

// Asks before removing the take. The row must exist in the model, and the rule is checked again
// here because the method can be called without a tap on the button.
void StockTakeListScreen::confirmDelete(int row) {
    const StockTakeTexts& texts = StockTakeTexts::current();
    const StockTake take = m_model->stockTakeAt(row);
    if (!stock_take_rules::canDelete(take))
        return;
    StockTakeRepository& repository = m_services.repository;
    // The action carries its own copy of the id and a reference to the repository, not the row, so
    // rows that shift while the question is open cannot change which take is removed. The
    // repository has to outlive the action.
    m_runner->run({.title = texts.deleteAction,
                   .question = texts.deleteQuestion + QStringLiteral("\n\n") + take.reference,
                   .confirmLabel = texts.deleteAction,
                   .destructive = true,
                   .doneMessage = texts.stockTakeCancelled},
                  [&repository, id = take.id] { return repository.remove(id); });
}
