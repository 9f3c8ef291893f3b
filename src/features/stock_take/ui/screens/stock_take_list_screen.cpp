#include "features/stock_take/ui/screens/stock_take_list_screen.h"

#include "core/utils/bound_task.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/providers/stock_take_actions.h"
#include "features/stock_take/providers/stock_take_status_filter.h"
#include "features/stock_take/ui/models/stock_take_list_model.h"
#include "features/stock_take/ui/stock_take_texts.h"
#include "features/stock_take/ui/widgets/stock_take_card_delegate.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/message_bar.h"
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
    new QVBoxLayout(this);
    buildHeader();
    buildBody();
    connect(m_model, &StockTakeListModel::statusChanged, this, &StockTakeListScreen::render);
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
    const std::pair<QString, QString> entries[] = {
        {texts.all, QString()},
        {texts.inProgress, StockTakeRepository::inProgress},
        {texts.completed, StockTakeRepository::completed},
        {texts.cancelled, StockTakeRepository::cancelled}};
    for (const auto& [label, status] : entries) {
        QAction* action = menu->addAction(label);
        action->setObjectName(QStringLiteral("filter-") +
                              (status.isEmpty() ? QStringLiteral("all") : status));
        action->setCheckable(true);
        action->setChecked(m_services.filter.status().value_or(QString()) == status);
        choices->addAction(action);
        connect(action, &QAction::triggered, this, [this, status = status] {
            m_services.filter.setStatus(status.isEmpty() ? std::nullopt : std::optional(status));
        });
    }
    m_filterButton->setMenu(menu);
    header->addWidget(m_filterButton);

    auto* add = new LButton(texts.newStockTake, LButtonVariant::primary, this);
    add->setObjectName(QStringLiteral("newStockTakeButton"));
    add->setIconName(QStringLiteral("add"));
    add->setToolTip(texts.newStockTake);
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
    m_view->setUniformItemSizes(false);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    m_view->viewport()->installEventFilter(this);
    connect(m_view, &QListView::activated, this,
            [this](const QModelIndex& index) { open(index.row()); });
    layout()->addWidget(m_body);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_body, 1);
}

bool StockTakeListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        if (index.isValid() && mouse->button() == Qt::LeftButton) {
            const StockTake& take = m_model->stockTakeAt(index.row());
            const QRect bin = StockTakeCardDelegate::deleteRect(m_view->visualRect(index),
                                                                m_view->layoutDirection());
            if (take.status != StockTakeRepository::completed &&
                bin.contains(mouse->position().toPoint()))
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
    if (row < 0 || row >= m_model->rowCount())
        return;
    const StockTake& take = m_model->stockTakeAt(row);
    const QHash<QString, QString> params{{QStringLiteral("id"), take.id}};
    if (take.status == StockTakeRepository::completed)
        m_services.router.pushNamed(QStringLiteral("stock-take-report"), params);
    else if (take.status == StockTakeRepository::inProgress)
        m_services.router.pushNamed(QStringLiteral("stock-take-count"), params);
}

void StockTakeListScreen::confirmDelete(int row) {
    const StockTakeTexts& texts = StockTakeTexts::current();
    const StockTake take = m_model->stockTakeAt(row);
    if (take.status == StockTakeRepository::completed)
        return;
    if (!LConfirmDialog::show(this, texts.deleteQuestion + QStringLiteral("\n\n") + take.reference,
                              texts.deleteAction, texts.deleteAction, true))
        return;
    bindTask(this, deleteStockTake(m_services.repository, take.id),
             [this](const StockTakeDeleteOutcome& outcome) {
                 const StockTakeTexts& texts = StockTakeTexts::current();
                 switch (outcome.kind) {
                 case StockTakeDeleteOutcome::Kind::deleted:
                     MessageBar::show(this, texts.stockTakeCancelled);
                     break;
                 case StockTakeDeleteOutcome::Kind::beingSynced:
                     MessageBar::show(this, texts.beingSynced, 4000, ShellColors::current().error);
                     break;
                 case StockTakeDeleteOutcome::Kind::failed:
                     MessageBar::show(this, texts.errorPrefix + outcome.error, 4000,
                                      ShellColors::current().error);
                     break;
                 }
             });
}
