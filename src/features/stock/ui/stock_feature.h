#pragma once

#include "shared/app/feature.h"

#include <memory>

class AppContext;
class AppDatabase;
class CatalogueFeature;
class OpeningInventoryRepository;
class ProductsFeature;
class QWidget;
class StockFilters;
class StockRepository;
class StockTakeRepository;
class StockTakeStatusFilter;
class SyncQueueDao;

// Stock control: the stock levels with their adjustments by hand, the
// opening inventory and the stock takes. It owns the stock, opening-inventory
// and stock take repositories, the stock list's search, sort and low-only
// choice and the stock take list's status filter, which outlive the screens.
class StockFeature : public Feature {
public:
    // The products give the low-stock threshold and the variants; the
    // catalogue the categories a stock take may count.
    StockFeature(AppContext& core, ProductsFeature& products, CatalogueFeature& catalogue);
    ~StockFeature() override;

    void registerScreens(Router& router) override;

    StockRepository& repository() const { return *m_repository; }
    OpeningInventoryRepository& openingInventory() const { return *m_openingInventory; }
    StockFilters& filters() const { return *m_filters; }
    StockTakeRepository& stockTakes() const { return *m_stockTakes; }
    StockTakeStatusFilter& stockTakeFilter() const { return *m_stockTakeFilter; }
    // The screens as their routes make them.
    QWidget* makeStockScreen();
    QWidget* makeOpeningInventoryScreen();
    QWidget* makeStockTakeListScreen();
    QWidget* makeStockTakeCreateScreen();
    QWidget* makeStockTakeCountScreen(const QString& id);
    QWidget* makeStockTakeReportScreen(const QString& id);

private:
    AppDatabase& m_db;
    Router& m_router;
    ProductsFeature& m_products;
    CatalogueFeature& m_catalogue;
    std::unique_ptr<StockRepository> m_repository;
    std::unique_ptr<OpeningInventoryRepository> m_openingInventory;
    std::unique_ptr<StockFilters> m_filters;
    std::unique_ptr<StockTakeRepository> m_stockTakes;
    std::unique_ptr<StockTakeStatusFilter> m_stockTakeFilter;
};
