#pragma once

#include "features/purchasing/data/purchase_order_status.h"
#include "shared/app/feature.h"
#include "shared/app/form_drafts.h"

#include <memory>
#include <optional>

class AccountingFeature;
class AppContext;
class CatalogueFeature;
class ContactsFeature;
class PurchaseHubScreen;
class PurchaseInvoiceListScreen;
class PurchaseInvoiceScreen;
class PurchaseOrderListScreen;
class PurchaseOrderDetailScreen;
class PurchaseOrderDraft;
class PurchaseOrderFormScreen;
class QString;
class ProductsFeature;
class PurchaseInvoiceService;
class PurchaseOrderRepository;
class Router;
class SupplierDueDetailScreen;
class SupplierDuesRepository;
class SupplierDuesScreen;
class SupplierPaymentDraft;
class SupplierPaymentRepository;
class SupplierPaymentListScreen;
class SupplierPaymentScreen;

// Purchasing: the purchase order repository, the invoice service, the
// supplier dues, the list filter that outlives the list, the drafts of the
// purchase order and supplier payment forms (which outlast a form built again
// beside them), and the screens of the purchase hub, the purchase order list,
// detail and form, the purchase invoice and the supplier dues.
class PurchasingFeature : public Feature {
public:
    PurchasingFeature(AppContext& core, ProductsFeature& products, CatalogueFeature& catalogue,
                      ContactsFeature& contacts, AccountingFeature& accounting);
    ~PurchasingFeature() override;

    void registerScreens(Router& router) override;

    PurchaseOrderRepository& repository() const { return *m_repository; }
    PurchaseOrderFilter& listFilter() const { return *m_filter; }
    PurchaseInvoiceService& invoices() const { return *m_invoices; }
    SupplierDuesRepository& dues() const { return *m_dues; }
    SupplierPaymentRepository& payments() const { return *m_payments; }

    // The screens as their routes make them.
    PurchaseHubScreen* makeHubScreen();
    PurchaseOrderListScreen* makeListScreen();
    PurchaseOrderDetailScreen* makeDetailScreen(const QString& id);
    PurchaseInvoiceScreen* makeInvoiceScreen(const QString& orderId);
    PurchaseInvoiceListScreen* makeInvoiceListScreen();
    // Without an id, the form of a new order.
    PurchaseOrderFormScreen* makeFormScreen(const std::optional<QString>& id);
    SupplierDuesScreen* makeDuesScreen();
    // Titled with the supplier's name when one is given.
    SupplierDueDetailScreen* makeDueDetailScreen(const QString& contactId,
                                                 const QString& title = {});
    SupplierPaymentScreen* makePaymentScreen();
    SupplierPaymentListScreen* makePaymentListScreen();

private:
    AppContext& m_core;
    ProductsFeature& m_products;
    CatalogueFeature& m_catalogue;
    ContactsFeature& m_contacts;
    AccountingFeature& m_accounting;
    std::unique_ptr<PurchaseOrderRepository> m_repository;
    std::unique_ptr<PurchaseInvoiceService> m_invoices;
    std::unique_ptr<SupplierDuesRepository> m_dues;
    std::unique_ptr<SupplierPaymentRepository> m_payments;
    std::unique_ptr<PurchaseOrderFilter> m_filter;
    // By the order rewritten.
    FormDrafts<PurchaseOrderDraft> m_orderDrafts;
    FormDrafts<SupplierPaymentDraft> m_paymentDrafts;
};
