#pragma once

#include "features/stock_take/data/stock_take_status.h"
#include "shared/app/feature.h"

#include <memory>

class AppContext;
class AppDatabase;
class CatalogueFeature;
class OpeningInventoryRepository;
class QWidget;
class StockTakeRepository;

// The counts of the stock: the opening inventory and the stock takes. It
// owns the opening-inventory and stock take repositories and the stock take
// list's status filter, which outlive the screens.
class StockTakeFeature : public Feature {
public:
    // The catalogue gives the categories a stock take may count.
    StockTakeFeature(AppContext& core, CatalogueFeature& catalogue);
    ~StockTakeFeature() override;

    void registerScreens(Router& router) override;

    OpeningInventoryRepository& openingInventory() const { return *m_openingInventory; }
    StockTakeRepository& stockTakes() const { return *m_stockTakes; }
    StockTakeFilter& stockTakeFilter() const { return *m_stockTakeFilter; }
    // The screens as their routes make them.
    QWidget* makeOpeningInventoryScreen();
    QWidget* makeStockTakeListScreen();
    QWidget* makeStockTakeCreateScreen();
    QWidget* makeStockTakeCountScreen(const QString& id);
    QWidget* makeStockTakeReportScreen(const QString& id);

private:
    AppDatabase& m_db;
    Router& m_router;
    CatalogueFeature& m_catalogue;
    std::unique_ptr<OpeningInventoryRepository> m_openingInventory;
    std::unique_ptr<StockTakeRepository> m_stockTakes;
    std::unique_ptr<StockTakeFilter> m_stockTakeFilter;
};
