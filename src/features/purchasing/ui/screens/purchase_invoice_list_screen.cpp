/*
 * Lists purchase invoices through a model fed by a query function: given a row limit, it asks the
 * service to watch the invoices of the chosen status. A tapped chip reaches setStatus, which
 * restarts the model with a query for that status and redraws the chips. The model's statusChanged
 * signal leads to render, which passes its state and error text to the list body. A row opens its
 * voucher, and the header button and the empty state's action both open the order picker.
 */
#include "features/purchasing/ui/screens/purchase_invoice_list_screen.h"

#include "core/db/database.h"
#include "features/accounting/data/voucher_status.h"
#include "features/purchasing/data/purchase_invoice_service.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "features/purchasing/ui/widgets/invoice_order_picker.h"
#include "features/purchasing/ui/widgets/purchase_voucher_list_model.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/screen_title.h"

#include <QKeySequence>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

PurchaseInvoiceListScreen::PurchaseInvoiceListScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("purchaseInvoiceListScreen"));
    const PurchasingTexts& texts = PurchasingTexts::current();
    PurchaseInvoiceService& invoices = services.invoices;
    // The first query has no status, in step with m_status, which is empty until a chip is tapped.
    // The lambda refers to the service itself and not to the screen, so it stays valid after the
    // constructor returns as long as the service outlives the model.
    m_model = new PurchaseVoucherListModel(
        [&invoices](qint64 limit) { return invoices.watchInvoices({}, limit); }, this);
    auto* layout = new QVBoxLayout(this);
    LButton* add = addScreenHeader(layout, this, texts.purchaseInvoices, texts.createInvoice,
                                   QStringLiteral("createInvoiceButton"));
    connect(add, &QPushButton::clicked, this, &PurchaseInvoiceListScreen::pickOrder);

    m_chips = new LChipRow(this);
    m_chips->setObjectName(QStringLiteral("invoiceStatusChips"));
    // A chip's key is the wire form that renderChips wrote with statusWire, turned back into a
    // status here, so the two conversions must stay inverse to each other.
    connect(m_chips, &LChipRow::chipTapped, this,
            [this](const QString& key) { setStatus(statusFromWire<VoucherStatus>(key)); });
    layout->addWidget(m_chips);

    m_body = new LListBody({.icon = QStringLiteral("long-receipt"),
                            .title = texts.noData,
                            .subtitle = texts.purchaseInvoicesSubtitle,
                            .action = texts.createInvoice,
                            .onAction = [this] { pickOrder(); }},
                           this);
    m_body->emptyState()->setObjectName(QStringLiteral("invoicesEmpty"));
    QListView* view = m_body->view();
    view->setObjectName(QStringLiteral("invoiceList"));
    view->setModel(m_model);
    view->setItemDelegate(
        new PurchaseVoucherCardDelegate(*m_model, QStringLiteral("long-receipt"), view));
    connect(view, &QListView::clicked, this,
            [this](const QModelIndex& index) { openInvoice(index.row()); });
    connect(view, &QListView::activated, this,
            [this](const QModelIndex& index) { openInvoice(index.row()); });
    layout->addWidget(m_body, 1);
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, m_model, [this] { m_model->restart(); });

    connect(m_model, &PurchaseVoucherListModel::statusChanged, this,
            &PurchaseInvoiceListScreen::render);
    // The first drawing is made by hand: the model got its query before the signal was connected,
    // and statusChanged tells only of changes from then on.
    renderChips();
    render();
}

// The status is copied into the query, which the model may call again with another limit after
// this returns. m_status is set before renderChips, which reads it to mark the selected chip.
void PurchaseInvoiceListScreen::setStatus(std::optional<VoucherStatus> status) {
    m_status = status;
    PurchaseInvoiceService& invoices = m_services.invoices;
    m_model->restart(
        [&invoices, status](qint64 limit) { return invoices.watchInvoices(status, limit); });
    renderChips();
}

void PurchaseInvoiceListScreen::renderChips() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    // "All", "Draft" and "Approved": a reversed invoice shows under "All".
    m_chips->setItems(
        {{QString(), texts.all, QStringLiteral("invoiceChip-all")},
         {statusWire(VoucherStatus::draft), texts.draft, QStringLiteral("invoiceChip-draft")},
         {statusWire(VoucherStatus::approved), texts.approved,
          QStringLiteral("invoiceChip-approved")}},
        m_status ? statusWire(*m_status) : QString());
}

void PurchaseInvoiceListScreen::render() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    m_body->render(m_model->status(), texts.errorLine.arg(m_model->error()));
}

void PurchaseInvoiceListScreen::openInvoice(int row) {
    // An invalid index gives row -1, and a row can be past the end once the list has shrunk; rowAt
    // is not reached with either.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Vouchers open once their page exists.
    const QString id = m_model->rowAt(row).id;
    // The router is asked with the full path but pushed by name: for an id of "v7" it must know
    // "/vouchers/v7" before voucher-detail is pushed with id "v7". Without that page the tap does
    // nothing.
    if (m_services.router.hasScreen(QStringLiteral("/vouchers/") + id))
        m_services.router.pushNamed(QStringLiteral("voucher-detail"), {{QStringLiteral("id"), id}});
}

void PurchaseInvoiceListScreen::pickOrder() {
    Router& router = m_services.router;
    // The callback holds the router alone, not the screen, so an order picked does not depend on
    // this list still being there.
    openInvoiceOrderPicker(this, m_services.orders, [&router](const PurchaseOrder& order) {
        // An approved order is invoiced; any other is approved on its page first.
        const bool approved =
            PurchaseOrderRepository::statusOf(order) == PurchaseOrderStatus::approved;
        router.pushNamed(approved ? QStringLiteral("purchase-invoice")
                                  : QStringLiteral("purchase-order-detail"),
                         {{QStringLiteral("id"), order.id}});
    });
}
