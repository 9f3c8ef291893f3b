/*
 * Shows purchase orders in a list whose narrowing lives in one filter object handed in from
 * outside. The search bar and the chips write to that filter, the model is built over the same
 * filter and the repository, and the model's status signal updates the body through render(). The
 * constructor builds header, chips and body in the order they stand on screen and calls render()
 * after them, because that needs the body widget. Repository, filter and router are held by
 * reference and must outlive the screen.
 */
#include "features/purchasing/ui/screens/purchase_order_list_screen.h"

#include "features/purchasing/data/purchase_order_repository.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "features/purchasing/ui/widgets/po_card_delegate.h"
#include "features/purchasing/ui/widgets/po_list_model.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/status_chips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QShortcut>
#include <QVBoxLayout>

PurchaseOrderListScreen::PurchaseOrderListScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("purchaseOrderListScreen"));
    m_model = new PoListModel(services.repository, services.filter, this);
    // The layout installs itself on the screen, and the three build methods reach it through
    // layout(), so it has to exist before them.
    new QVBoxLayout(this);
    buildHeader();
    buildChips();
    buildBody();
    connect(m_model, &PoListModel::statusChanged, this, &PurchaseOrderListScreen::render);
    // The filter can also be changed from outside this screen, and the chips then follow. With
    // this as the context object, the connection ends when the screen does.
    connect(&services.filter, &ListFilterBase::changed, this,
            &PurchaseOrderListScreen::renderChips);
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, m_model, &PoListModel::restart);
    // A search kept from an earlier opening shows in its open field.
    if (!services.filter.search().isEmpty())
        setSearching(true);
    render();
}

void PurchaseOrderListScreen::buildHeader() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(texts.purchaseOrders, this);
    styleScreenTitle(title);
    header->addWidget(title, 1);
    m_searchToggle = new LButton(QString(), LButtonVariant::text, this);
    m_searchToggle->setObjectName(QStringLiteral("poSearchToggle"));
    m_searchToggle->setIconName(QStringLiteral("search"));
    m_searchToggle->setToolTip(texts.search);
    m_searchToggle->setAccessibleName(texts.search);
    connect(m_searchToggle, &QPushButton::clicked, this, [this] { setSearching(!m_searching); });
    header->addWidget(m_searchToggle);
    auto* add = new LButton(texts.newPurchaseOrder, LButtonVariant::primary, this);
    add->setObjectName(QStringLiteral("addPurchaseOrderButton"));
    add->setIconName(QStringLiteral("add"));
    add->setToolTip(texts.newPurchaseOrder);
    // Without a registered page the button stays hidden rather than leading nowhere.
    add->setVisible(m_services.router.hasScreen(QStringLiteral("/purchase-orders/new")));
    connect(add, &QPushButton::clicked, this,
            [this] { m_services.router.pushNamed(QStringLiteral("purchase-order-new")); });
    header->addWidget(add);
    static_cast<QVBoxLayout*>(layout())->addLayout(header);

    // The search the list filters by is the one the bar shows; the list opens
    // with the title, the bar hidden.
    m_search = new LSearchBar(texts.search, LSearchBar::defaultDebounceMs, this);
    m_search->setObjectName(QStringLiteral("poSearch"));
    m_search->setVisible(false);
    // The bar's text counts only while the search is open. setSearching() clears the flag first
    // when closing, so neither the emptied bar nor a text it announces late can write to the
    // filter.
    connect(m_search, &LSearchBar::searchChanged, this, [this](const QString& text) {
        if (m_searching)
            m_services.filter.setSearch(text);
    });
    layout()->addWidget(m_search);
}

void PurchaseOrderListScreen::setSearching(bool searching) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    m_searching = searching;
    m_search->setVisible(searching);
    m_searchToggle->setIconName(searching ? QStringLiteral("close") : QStringLiteral("search"));
    m_searchToggle->setToolTip(searching ? texts.closeSearch : texts.search);
    m_searchToggle->setAccessibleName(searching ? texts.closeSearch : texts.search);
    if (searching) {
        m_search->setText(m_services.filter.search());
        m_search->setFocus();
        return;
    }
    m_search->setText(QString());
    // Cleared here directly, since the handler in buildHeader() ignores the bar once m_searching
    // is false.
    m_services.filter.setSearch(QString());
}

void PurchaseOrderListScreen::buildChips() {
    m_chips = new LChipRow(this);
    m_chips->setObjectName(QStringLiteral("poStatusChips"));
    connect(m_chips, &LChipRow::chipTapped, this, [this](const QString& key) {
        // A chip only chooses; "View All" alone clears the choice.
        m_services.filter.setStatus(statusFromWire<PurchaseOrderStatus>(key));
        // Rendered here as well as on the filter's signal, so the row matches the filter even if
        // setStatus() announces nothing.
        renderChips();
    });
    layout()->addWidget(m_chips);
    renderChips();
}

void PurchaseOrderListScreen::renderChips() {
    showStatusChips(*m_chips, PurchasingTexts::current().viewAll, m_services.filter.status());
}

void PurchaseOrderListScreen::buildBody() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    m_body =
        new LListBody({.icon = QStringLiteral("receipt"), .title = texts.noPurchaseOrders}, this);
    m_body->emptyState()->setObjectName(QStringLiteral("poListEmpty"));
    m_view = m_body->view();
    m_view->setObjectName(QStringLiteral("poList"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new PoCardDelegate(*m_model, m_view));
    // The view measures one row and uses that size for the rest, so the delegate must give each
    // row the same height.
    m_view->setUniformItemSizes(true);
    connect(m_view, &QListView::clicked, this,
            [this](const QModelIndex& index) { openOrder(index.row()); });
    connect(m_view, &QListView::activated, this,
            [this](const QModelIndex& index) { openOrder(index.row()); });
    layout()->addWidget(m_body);
    // QLayout::addWidget() takes no stretch, so it is set afterwards; the cast holds because the
    // constructor installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_body, 1);
}

void PurchaseOrderListScreen::render() {
    m_body->render(m_model->status(), PurchasingTexts::current().errorLine.arg(m_model->error()));
}

void PurchaseOrderListScreen::openOrder(int row) {
    // An invalid index has row -1, and the list may have shrunk: with 3 rows, 0 to 2 open an order
    // and -1 or 3 do nothing.
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_services.router.pushNamed(QStringLiteral("purchase-order-detail"),
                                {{QStringLiteral("id"), m_model->rowAt(row).order.id}});
}
