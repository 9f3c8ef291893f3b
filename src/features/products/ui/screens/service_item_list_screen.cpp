/*
 * Shows the service items in a searchable list and routes to the add and edit forms. The search
 * text lives in a shared SearchText: typing writes it there, its change signal makes restart()
 * open a new watch on the repository, and what the watch delivers goes into the model. The model's
 * status signal then makes render() redraw the list body.
 */
#include "features/products/ui/screens/service_item_list_screen.h"

#include "core/db/database.h"
#include "features/products/data/service_item_repository.h"
#include "features/products/ui/models/service_item_list_model.h"
#include "features/products/ui/service_item_texts.h"
#include "shared/app/search_text.h"
#include "shared/router/router.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/screen_title.h"

#include <QListView>
#include <QShortcut>
#include <QVBoxLayout>

ServiceItemListScreen::ServiceItemListScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("serviceItemListScreen"));
    const ServiceItemTexts& texts = ServiceItemTexts::current();
    auto* layout = new QVBoxLayout(this);
    LButton* add = addScreenHeader(layout, this, texts.serviceItems, texts.addServiceItem,
                                   QStringLiteral("addServiceItemButton"));
    connect(add, &QPushButton::clicked, this, &ServiceItemListScreen::openAdd);
    auto* search = new LSearchBar(texts.search, LSearchBar::defaultDebounceMs, this);
    search->setObjectName(QStringLiteral("serviceItemSearch"));
    // The search text is held outside this screen and may already be set, so the bar is filled
    // from it to match the filter that restart() applies.
    search->setText(m_services.search.text());
    connect(search, &LSearchBar::searchChanged, &m_services.search, &SearchText::setText);
    layout->addWidget(search);
    m_body = new LListBody({.icon = QStringLiteral("tools"),
                            .title = texts.noServiceItemsFound,
                            .action = texts.addServiceItem,
                            .onAction = [this] { openAdd(); }},
                           this);
    m_model = new ServiceItemListModel(this);
    m_body->view()->setObjectName(QStringLiteral("serviceItemList"));
    m_body->view()->setModel(m_model);
    m_body->view()->setItemDelegate(new ServiceItemTileDelegate(m_body->view()));
    // The view may measure one row and reuse its size, so the delegate has to give every row the
    // same height.
    m_body->view()->setUniformItemSizes(true);
    m_body->view()->setMouseTracking(true);
    connect(m_body->view(), &QListView::clicked, this,
            [this](const QModelIndex& index) { openEdit(index.row()); });
    connect(m_body->view(), &QListView::activated, this,
            [this](const QModelIndex& index) { openEdit(index.row()); });
    layout->addWidget(m_body, 1);
    connect(m_model, &ServiceItemListModel::statusChanged, this, &ServiceItemListScreen::render);
    connect(&m_services.search, &SearchText::changed, this, &ServiceItemListScreen::restart);
    // The desktop form of pulling the list down.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, &ServiceItemListScreen::restart);
    // The starting status is drawn by hand, since the model may not have sent a signal yet.
    render();
    restart();
}

// Defined here because unique_ptr needs the full Watch type to delete it, and the header only
// declares that type.
ServiceItemListScreen::~ServiceItemListScreen() = default;

void ServiceItemListScreen::restart() {
    const QString search = m_services.search.text();
    // Replacing the watch destroys the earlier one along with its connections, so a late answer to
    // an old search cannot reach the model. An empty search is passed as nullopt, not as an empty
    // text.
    m_watch =
        m_services.repository.watchAll(search.isEmpty() ? std::nullopt : std::optional(search));
    connect(m_watch.get(), &WatchBase::changed, this,
            [this] { m_model->setItems(m_watch->value().value_or(QList<Product>())); });
    connect(m_watch.get(), &WatchBase::failed, m_model, &ServiceItemListModel::setFailed);
}

void ServiceItemListScreen::render() {
    m_body->render(m_model->status(), m_model->error());
}

void ServiceItemListScreen::openAdd() {
    m_services.router.pushNamed(QStringLiteral("service-item-add"));
}

void ServiceItemListScreen::openEdit(int row) {
    // With 3 items, rows 0 to 2 open a form and row 3 does nothing.
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_services.router.pushNamed(QStringLiteral("service-item-edit"),
                                {{QStringLiteral("id"), m_model->itemAt(row).id}});
}
