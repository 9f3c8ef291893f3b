/*
 * Builds the purchasing repositories and services once and shares them by reference among the
 * screens it makes. registerScreens() ties each route name to a make method, and the router's
 * callbacks pass on the id where a route has one. The order and payment forms also get a draft,
 * asked for by key from a holder kept in this object, with a function that makes a new one.
 * Products, contacts, accounts and vouchers come from the neighbouring features.
 */
#include "features/purchasing/ui/purchasing_feature.h"

#include "core/api/tenant_client_provider.h"
#include "core/api/tenant_http_client.h"
#include "core/sync/connectivity_monitor.h"
#include "features/accounting/ui/accounting_feature.h"
#include "features/catalogue/ui/catalogue_feature.h"
#include "features/contacts/ui/contacts_feature.h"
#include "features/products/data/product_lookup.h"
#include "features/products/data/product_units.h"
#include "features/products/data/scanner_service.h"
#include "features/products/ui/products_feature.h"
#include "features/purchasing/data/purchase_invoice_service.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/purchasing/data/supplier_dues_repository.h"
#include "features/purchasing/data/supplier_payment_repository.h"
#include "features/purchasing/providers/purchase_order_draft.h"
#include "features/purchasing/providers/supplier_payment_draft.h"
#include "features/purchasing/ui/screens/purchase_hub_screen.h"
#include "features/purchasing/ui/screens/purchase_invoice_list_screen.h"
#include "features/purchasing/ui/screens/purchase_invoice_screen.h"
#include "features/purchasing/ui/screens/purchase_order_detail_screen.h"
#include "features/purchasing/ui/screens/purchase_order_form_screen.h"
#include "features/purchasing/ui/screens/purchase_order_list_screen.h"
#include "features/purchasing/ui/screens/supplier_due_detail_screen.h"
#include "features/purchasing/ui/screens/supplier_dues_screen.h"
#include "features/purchasing/ui/screens/supplier_payment_list_screen.h"
#include "features/purchasing/ui/screens/supplier_payment_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

// Members are initialised in the order the class declares them, not the order of this list. The
// invoice service is given *m_repository, so m_repository must be declared before m_invoices;
// otherwise a null pointer or an unbuilt one would be dereferenced.
PurchasingFeature::PurchasingFeature(AppContext& core, ProductsFeature& products,
                                     CatalogueFeature& catalogue, ContactsFeature& contacts,
                                     AccountingFeature& accounting)
    : m_core(core)
    , m_products(products)
    , m_catalogue(catalogue)
    , m_contacts(contacts)
    , m_accounting(accounting)
    , m_repository(std::make_unique<PurchaseOrderRepository>(
          core.database(),
          // The client of the current sign-in, taken when a request is sent.
          [&clients = core.tenantClients()]() -> std::shared_ptr<HttpClient> {
              // The capture refers to the core's provider and not to a client, so the provider
              // must outlive every call of this function.
              return clients.client();
          },
          [&connectivity = core.connectivity()] { return connectivity.isOnline(); }))
    , m_invoices(std::make_unique<PurchaseInvoiceService>(core.database(), *m_repository,
                                                          accounting.vouchers()))
    , m_dues(std::make_unique<SupplierDuesRepository>(core.database()))
    , m_payments(
          std::make_unique<SupplierPaymentRepository>(core.database(), accounting.vouchers()))
    , m_filter(std::make_unique<PurchaseOrderFilter>()) {}

// Defined here because destroying what a unique_ptr holds needs the complete type, which the
// includes above supply.
PurchasingFeature::~PurchasingFeature() = default;

PurchaseHubScreen* PurchasingFeature::makeHubScreen() {
    // The screen is created without an owner, as in the other make methods, so whoever receives it
    // must take it over.
    return new PurchaseHubScreen(m_core.router());
}

PurchaseOrderListScreen* PurchasingFeature::makeListScreen() {
    // The filter belongs to the feature, so each list screen made here works on the same one and
    // finds the values an earlier screen left.
    return new PurchaseOrderListScreen({*m_repository, *m_filter, m_core.router()});
}

PurchaseOrderDetailScreen* PurchasingFeature::makeDetailScreen(const QString& id) {
    return new PurchaseOrderDetailScreen({*m_repository, m_core.router()}, id);
}

PurchaseInvoiceScreen* PurchasingFeature::makeInvoiceScreen(const QString& orderId) {
    return new PurchaseInvoiceScreen({*m_invoices, m_core.router()}, orderId);
}

// Makes the form for a new order when `id` is none, and for rewriting a stored one otherwise. What
// the form and its item sheet look up is handed over as functions, which keeps the lookup, the
// database query and the scanner behind plain calls.
PurchaseOrderFormScreen* PurchasingFeature::makeFormScreen(const std::optional<QString>& id) {
    // The functions below capture these local references by reference, which binds them to the
    // objects themselves. They stay usable after this method returns, for as long as those objects
    // live.
    ProductLookup& lookup = m_products.lookup();
    AppDatabase& db = m_core.database();
    PoItemSheet::Services items{
        .products =
            [&lookup](ProductPageQuery query, ProductKeyRange range, std::optional<qint64> count) {
                // Only the search text is carried over from the page query; the rest of the lookup
                // query keeps its defaults, and no search becomes an empty one.
                ProductLookupQuery active;
                active.search = query.search.value_or(QString());
                return lookup.getRows(std::move(active), range, count);
            },
        .database = db,
        .threshold = m_products.lowStockThreshold(),
        .variantsOf =
            [&lookup](QString productId) { return lookup.getVariantsByProduct(productId); },
        .unitsOf =
            [&db](QString productId) {
                // The id is captured by copy, so the work given to run() does not depend on this
                // call's parameter still existing when it executes.
                return db.run([productId](Session& s) { return productUnits(s, productId); });
            },
    };
    ScannerService& scanner = m_products.scanner();
    // The draft's key is the order's id, or an empty string for a new order, so a new order and
    // each order being rewritten are asked for under separate keys.
    return new PurchaseOrderFormScreen(
        {.repository = *m_repository,
         .contacts = m_contacts.repository(),
         .router = m_core.router(),
         .items = std::move(items),
         .findByCode = [&scanner](QString code) { return scanner.findProduct(std::move(code)); }},
        m_orderDrafts.hold(id.value_or(QString()), [id] {
            // The id decides what saving does: none creates an order, any other updates that one.
            // The present moment is the order date until the user picks another or load() brings
            // the stored one.
            return std::make_unique<PurchaseOrderDraft>(id, QDateTime::currentDateTime());
        }));
}

SupplierDuesScreen* PurchasingFeature::makeDuesScreen() {
    return new SupplierDuesScreen({*m_dues, m_core.router()});
}

SupplierDueDetailScreen* PurchasingFeature::makeDueDetailScreen(const QString& contactId,
                                                                const QString& title) {
    return new SupplierDueDetailScreen({*m_dues, m_core.router()}, contactId, title);
}

SupplierPaymentScreen* PurchasingFeature::makePaymentScreen() {
    // The payment draft is always asked for under the same empty key, unlike the order form's,
    // since a payment here is only entered and not reopened by id.
    return new SupplierPaymentScreen({.payments = *m_payments,
                                      .dues = *m_dues,
                                      .accounts = m_accounting.accounts(),
                                      .contacts = m_contacts.repository(),
                                      .router = m_core.router()},
                                     m_paymentDrafts.hold({}, [] {
                                         // The payment's date is taken when the draft is made,
                                         // which need not be when a screen showing it is.
                                         return std::make_unique<SupplierPaymentDraft>(
                                             QDateTime::currentDateTime());
                                     }));
}

SupplierPaymentListScreen* PurchasingFeature::makePaymentListScreen() {
    return new SupplierPaymentListScreen({*m_payments, m_core.router()});
}

PurchaseInvoiceListScreen* PurchasingFeature::makeInvoiceListScreen() {
    return new PurchaseInvoiceListScreen({*m_invoices, *m_repository, m_core.router()});
}

void PurchasingFeature::registerScreens(Router& router) {
    // The callbacks capture `this`, so the feature must outlive any use the router makes of them.
    router.registerScreen(QStringLiteral("purchase"),
                          [this](const RouteMatch&) { return makeHubScreen(); });
    router.registerScreen(QStringLiteral("purchase-orders"),
                          [this](const RouteMatch&) { return makeListScreen(); });
    router.registerScreen(QStringLiteral("purchase-order-detail"), [this](const RouteMatch& match) {
        return makeDetailScreen(match.params.value(QStringLiteral("id")));
    });
    router.registerScreen(QStringLiteral("purchase-invoice"), [this](const RouteMatch& match) {
        // The id in this route is that of the purchase order, not of an invoice.
        return makeInvoiceScreen(match.params.value(QStringLiteral("id")));
    });
    // This route and the edit route share one form; passing none here is what makes the draft
    // create an order on saving.
    router.registerScreen(QStringLiteral("purchase-order-new"),
                          [this](const RouteMatch&) { return makeFormScreen(std::nullopt); });
    router.registerScreen(QStringLiteral("purchase-order-edit"), [this](const RouteMatch& match) {
        return makeFormScreen(match.params.value(QStringLiteral("id")));
    });
    router.registerScreen(QStringLiteral("supplier-dues"),
                          [this](const RouteMatch&) { return makeDuesScreen(); });
    router.registerScreen(QStringLiteral("supplier-due-detail"), [this](const RouteMatch& match) {
        // The id picks the supplier; the title travels apart from it in the route's extra value.
        return makeDueDetailScreen(match.params.value(QStringLiteral("id")),
                                   match.extra.toString());
    });
    router.registerScreen(QStringLiteral("supplier-payment"),
                          [this](const RouteMatch&) { return makePaymentScreen(); });
    router.registerScreen(QStringLiteral("supplier-payment-list"),
                          [this](const RouteMatch&) { return makePaymentListScreen(); });
    router.registerScreen(QStringLiteral("purchase-invoice-list"),
                          [this](const RouteMatch&) { return makeInvoiceListScreen(); });
}
