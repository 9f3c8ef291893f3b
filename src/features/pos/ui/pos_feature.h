#pragma once

#include "shared/app/feature.h"

#include <memory>

class AccountingFeature;
class AppContext;
class AppDatabase;
class CartNotifier;
class CheckoutLookups;
class CheckoutSheet;
class CheckoutState;
class ContactsFeature;
class NetworkImageLoader;
class OrderService;
class PosProductFilter;
class PosScreen;
class PrintingFeature;
class ProductListNotifier;
class ProductsFeature;
class QWidget;
class Router;

// The point of sale: the one cart, the checkout choices, the product search
// and category choice (over the products' lookup), the placing of orders (which drafts receipt
// vouchers through accounting), and the point-of-sale screen (route "pos") with its checkout sheet.
class PosFeature : public Feature {
public:
    PosFeature(AppContext& core, ProductsFeature& products, ContactsFeature& contacts,
               AccountingFeature& accounting, PrintingFeature& printing);
    ~PosFeature() override;

    void registerScreens(Router& router) override;

    CartNotifier& cart() const { return *m_cart; }
    CheckoutState& checkout() const { return *m_checkout; }
    OrderService& orders() const { return *m_orders; }
    // Made on first use: it follows the live category list, whose query
    // opens the database.
    PosProductFilter& productFilter();
    // The grid's products for the filter, following the database; made on
    // first use, then kept, so the grid shows the last search on return.
    ProductListNotifier& gridProducts();

    // The screen of the route "pos", as the route makes it.
    PosScreen* makePosScreen();
    // The checkout sheet over `host`.
    CheckoutSheet* openCheckout(QWidget* host);

private:
    // Keeps the cart's money digits those of the base currency, read now and
    // again after each write to the currencies; started by the first screen.
    void followMoneyPlaces();

    AppDatabase& m_db;
    Router& m_router;
    NetworkImageLoader& m_images;
    ProductsFeature& m_products;
    ContactsFeature& m_contacts;
    PrintingFeature& m_printing;
    std::unique_ptr<CartNotifier> m_cart;
    std::unique_ptr<CheckoutLookups> m_lookups;
    std::unique_ptr<CheckoutState> m_checkout;
    std::unique_ptr<OrderService> m_orders;
    std::unique_ptr<PosProductFilter> m_filter;
    std::unique_ptr<ProductListNotifier> m_gridProducts;
    bool m_followingMoneyPlaces = false;
};
