/*
 * Lists payment vouchers through a general voucher model that is given its source as a callback.
 * The model asks that callback for a watch with a row limit and announces its status, and render()
 * passes status and error text on to the list body. Opening a row and starting a new payment both
 * go through the router, and both are offered only when it has the page.
 */
#include "features/purchasing/ui/screens/supplier_payment_list_screen.h"

#include "core/db/database.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "features/purchasing/data/supplier_payment_repository.h"
#include "features/purchasing/ui/widgets/purchase_voucher_list_model.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/screen_title.h"

#include <QKeySequence>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

SupplierPaymentListScreen::SupplierPaymentListScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("supplierPaymentListScreen"));
    const PurchasingTexts& texts = PurchasingTexts::current();
    SupplierPaymentRepository& payments = services.payments;
    // The lambda refers to the repository itself, not to the services parameter, which is gone
    // once the constructor returns. The limit is the model's to choose on each call.
    m_model = new PurchaseVoucherListModel(
        [&payments](qint64 limit) { return payments.watchPayments({}, limit); }, this);
    auto* layout = new QVBoxLayout(this);
    LButton* add = addScreenHeader(layout, this, texts.supplierPayments, texts.newPayment,
                                   QStringLiteral("newPaymentButton"));
    add->setVisible(services.router.hasScreen(QStringLiteral("/supplier-payment")));
    connect(add, &QPushButton::clicked, this,
            [this] { m_services.router.pushNamed(QStringLiteral("supplier-payment")); });

    m_body = new LListBody({.icon = QStringLiteral("payments"), .title = texts.noPayments}, this);
    m_body->emptyState()->setObjectName(QStringLiteral("paymentsEmpty"));
    QListView* view = m_body->view();
    view->setObjectName(QStringLiteral("paymentList"));
    view->setModel(m_model);
    view->setItemDelegate(
        new PurchaseVoucherCardDelegate(*m_model, QStringLiteral("payments"), view));
    connect(view, &QListView::clicked, this,
            [this](const QModelIndex& index) { openPayment(index.row()); });
    connect(view, &QListView::activated, this,
            [this](const QModelIndex& index) { openPayment(index.row()); });
    layout->addWidget(m_body, 1);
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, m_model, [this] { m_model->restart(); });

    // The first render() follows by hand, since the status the model has at this point was set
    // before the connection existed.
    connect(m_model, &PurchaseVoucherListModel::statusChanged, this,
            &SupplierPaymentListScreen::render);
    render();
}

void SupplierPaymentListScreen::render() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    m_body->render(m_model->status(), texts.errorLine.arg(m_model->error()));
}

void SupplierPaymentListScreen::openPayment(int row) {
    // An invalid index has row -1; with no rows, row 0 is refused as well.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Vouchers open once their page exists.
    const QString id = m_model->rowAt(row).id;
    // The path is checked with the id in it: for id v7 the router is asked about /vouchers/v7.
    if (m_services.router.hasScreen(QStringLiteral("/vouchers/") + id))
        m_services.router.pushNamed(QStringLiteral("voucher-detail"), {{QStringLiteral("id"), id}});
}
