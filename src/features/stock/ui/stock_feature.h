#pragma once

#include "shared/app/feature.h"

#include <memory>

class AppContext;
class AppDatabase;
class ProductsFeature;
class QWidget;
class StockFilters;
class StockRepository;

// Stock control: the stock levels with their adjustments by hand. It owns
// the stock repository and the stock list's search, sort and low-only
// choice, which outlive the screen.
class StockFeature : public Feature {
public:
    // The products give the low-stock threshold and the variants.
    StockFeature(AppContext& core, ProductsFeature& products);
    ~StockFeature() override;

    void registerScreens(Router& router) override;

    StockRepository& repository() const { return *m_repository; }
    StockFilters& filters() const { return *m_filters; }
    // The screen as its route makes it.
    QWidget* makeStockScreen();

private:
    AppDatabase& m_db;
    Router& m_router;
    ProductsFeature& m_products;
    std::unique_ptr<StockRepository> m_repository;
    std::unique_ptr<StockFilters> m_filters;
};
