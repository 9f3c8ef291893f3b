#pragma once

#include "shared/app/feature.h"

#include <memory>

class AppContext;
class CartNotifier;
class CheckoutLookups;
class CheckoutState;
class PosProductFilter;
class PosRepository;
class ProductsFeature;
class ScannerService;

// The point of sale: the one cart, the checkout choices, the product search
// and category choice, and the catalogue reads and code lookup they use.
class PosFeature : public Feature {
public:
    PosFeature(AppContext& core, ProductsFeature& products);
    ~PosFeature() override;

    void registerScreens(Router& router) override;

    CartNotifier& cart() const { return *m_cart; }
    CheckoutState& checkout() const { return *m_checkout; }
    PosRepository& repository() const { return *m_repository; }
    ScannerService& scanner() const { return *m_scanner; }
    // Made on first use: it follows the live category list, whose query
    // opens the database.
    PosProductFilter& productFilter();

private:
    ProductsFeature& m_products;
    std::unique_ptr<CartNotifier> m_cart;
    std::unique_ptr<CheckoutLookups> m_lookups;
    std::unique_ptr<CheckoutState> m_checkout;
    std::unique_ptr<PosRepository> m_repository;
    std::unique_ptr<ScannerService> m_scanner;
    std::unique_ptr<PosProductFilter> m_filter;
};
