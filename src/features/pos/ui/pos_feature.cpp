/*
 * Owns the long-lived state of the point of sale and hands references to it to the screens. The
 * cart, checkout state and order service exist from the start, while the filter and grid list are
 * made on first use and then kept. The screen and the checkout sheet receive their dependencies as
 * references and callbacks, so they share one cart and one set of choices. The callbacks capture
 * this object, which must therefore outlive the widgets that call them.
 */
#include "features/pos/ui/pos_feature.h"

#include "core/api/tenant_client_provider.h"
#include "core/db/app_database.h"
#include "core/sync/connectivity_monitor.h"
#include "core/sync/known_server_clock.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "features/accounting/ui/accounting_feature.h"
#include "features/contacts/ui/contacts_feature.h"
#include "features/pos/data/checkout_lookups.h"
#include "features/pos/data/order_service.h"
#include "features/pos/providers/cart_notifier.h"
#include "features/pos/providers/checkout_state.h"
#include "features/pos/providers/pos_product_filter.h"
#include "features/pos/providers/pos_product_list.h"
#include "features/pos/ui/screens/checkout_sheet.h"
#include "features/pos/ui/screens/pos_screen.h"
#include "features/pos/ui/screens/sale_receipt.h"
#include "features/printing/ui/printing_feature.h"
#include "features/products/data/product_lookup.h"
#include "features/products/data/scanner_service.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/products/ui/products_feature.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

// Members are initialised in the order the header declares them: CheckoutState keeps a reference
// to the lookups, so m_lookups must come before m_checkout. The order service gets functions
// rather than values, so the HTTP client and the online state are asked for at the time of use,
// not fixed at startup.
PosFeature::PosFeature(AppContext& core, ProductsFeature& products, ContactsFeature& contacts,
                       AccountingFeature& accounting, PrintingFeature& printing)
    : m_db(core.database())
    , m_router(core.router())
    , m_images(core.images())
    , m_products(products)
    , m_contacts(contacts)
    , m_printing(printing)
    , m_cart(std::make_unique<CartNotifier>())
    , m_lookups(std::make_unique<CheckoutLookups>(core.database()))
    , m_checkout(std::make_unique<CheckoutState>(*m_lookups))
    , m_orders(std::make_unique<OrderService>(
          core.database(), accounting.vouchers(),
          [&clients = core.tenantClients()]() -> std::shared_ptr<HttpClient> {
              return clients.client();
          },
          [&connectivity = core.connectivity()] { return connectivity.isOnline(); },
          core.serverClock().clock())) {}

// Defined here because the header just forward-declares the owned types, and unique_ptr needs them
// complete to delete them. Members go in reverse order, so the grid list ends before the filter it
// refers to.
PosFeature::~PosFeature() = default;

PosProductFilter& PosFeature::productFilter() {
    if (!m_filter)
        m_filter = std::make_unique<PosProductFilter>(m_products.categories());
    return *m_filter;
}

ProductListNotifier& PosFeature::gridProducts() {
    // Asking for productFilter() here makes the filter too if nothing has used it yet.
    if (!m_gridProducts)
        m_gridProducts = makePosProductList(m_products.lookup(), productFilter(), m_db);
    return *m_gridProducts;
}

void PosFeature::followMoneyPlaces() {
    if (m_followingMoneyPlaces)
        return;
    // Set before the first read, so opening more screens or sheets adds no second connection.
    m_followingMoneyPlaces = true;
    // The cart is the context of both the connection and the read, which ties their callbacks to
    // its lifetime.
    CartNotifier* cart = m_cart.get();
    const auto read = [cart, &db = m_db] {
        bindTask(
            cart, db.run([](Session& s) { return money::baseDecimalPlaces(s); }),
            [cart](int places) { cart->setMoneyPlaces(places); },
            [](const QString& error) {
                qCWarning(lcDb).noquote() << "PosFeature: money digits not read:" << error;
            });
    };
    // Connected before the first read, so a currency write that comes while that read runs
    // triggers another one. A failed read is logged and leaves the cart's digits as they were.
    QObject::connect(&m_db, &Database::tablesChanged, cart, [read](const QSet<QString>& tables) {
        if (tables.contains(QStringLiteral("currencies")))
            read();
    });
    read();
}

PosScreen* PosFeature::makePosScreen() {
    followMoneyPlaces();
    return new PosScreen(PosScreen::Services{
        .filter = productFilter(),
        .products = gridProducts(),
        .lowStockThreshold = m_products.lowStockThreshold(),
        .categories = m_products.categories(),
        .cart = *m_cart,
        .checkout = *m_checkout,
        .database = m_db,
        .contacts = m_contacts.repository(),
        .router = m_router,
        .variantsOf =
            [this](QString productId) {
                return m_products.lookup().getVariantsByProduct(std::move(productId));
            },
        .findByCode =
            [this](QString code) { return m_products.scanner().findProduct(std::move(code)); },
        .openCheckout = [this](QWidget* host) { openCheckout(host); },
        .images = &m_images,
    });
}

// The sheet's callbacks look things up when they run: an order is placed with the choices held at
// that moment, and a receipt is printed with the print settings of that moment.
CheckoutSheet* PosFeature::openCheckout(QWidget* host) {
    followMoneyPlaces();
    auto* sheet = new CheckoutSheet(
        host, CheckoutSheet::Services{
                  .cart = *m_cart,
                  .checkout = *m_checkout,
                  .database = m_db,
                  .contacts = m_contacts.repository(),
                  .placeOrder =
                      [this](const CartState& cart, double paid) {
                          return m_orders->placeOrder(cart, m_checkout->orderChoices(), paid);
                      },
                  .afterSale =
                      [this](const PlacedSale& sale, QWidget* shown) {
                          printSaleReceipt(sale, shown, m_printing.settings(),
                                           m_printing.printService());
                      },
              });
    sheet->open();
    return sheet;
}

void PosFeature::registerScreens(Router& router) {
    // The factory builds a new screen per call; the cart, choices and search survive because they
    // live in this feature, not in the screen.
    router.registerScreen("pos", [this](const RouteMatch&) { return makePosScreen(); });
}
