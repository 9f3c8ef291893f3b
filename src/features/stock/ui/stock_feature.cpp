#include "features/stock/ui/stock_feature.h"

#include "features/catalogue/ui/catalogue_feature.h"
#include "features/products/ui/products_feature.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/providers/stock_providers.h"
#include "features/stock/ui/screens/stock_list_screen.h"
#include "features/stock_take/data/opening_inventory_repository.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/providers/stock_take_status_filter.h"
#include "features/stock_take/ui/screens/opening_inventory_screen.h"
#include "features/stock_take/ui/screens/stock_take_count_screen.h"
#include "features/stock_take/ui/screens/stock_take_create_screen.h"
#include "features/stock_take/ui/screens/stock_take_list_screen.h"
#include "features/stock_take/ui/screens/stock_take_report_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

StockFeature::StockFeature(AppContext& core, ProductsFeature& products, CatalogueFeature& catalogue)
    : m_db(core.database())
    , m_router(core.router())
    , m_products(products)
    , m_catalogue(catalogue)
    , m_repository(std::make_unique<StockRepository>(core.database(), core.syncQueue()))
    , m_openingInventory(
          std::make_unique<OpeningInventoryRepository>(core.database(), core.syncQueue()))
    , m_filters(std::make_unique<StockFilters>())
    , m_stockTakes(std::make_unique<StockTakeRepository>(core.database(), core.syncQueue()))
    , m_stockTakeFilter(std::make_unique<StockTakeStatusFilter>()) {}

StockFeature::~StockFeature() = default;

QWidget* StockFeature::makeStockScreen() {
    return new StockListScreen(StockListScreen::Services{
        .repository = *m_repository,
        .filters = *m_filters,
        .lowStockThreshold = m_products.lowStockThreshold(),
        .variants = m_products.variants(),
        .database = m_db,
        .router = &m_router,
    });
}

QWidget* StockFeature::makeOpeningInventoryScreen() {
    return new OpeningInventoryScreen(OpeningInventoryScreen::Services{
        .repository = *m_openingInventory,
        .database = m_db,
    });
}

QWidget* StockFeature::makeStockTakeListScreen() {
    return new StockTakeListScreen(StockTakeListScreen::Services{
        .repository = *m_stockTakes,
        .filter = *m_stockTakeFilter,
        .router = m_router,
    });
}

QWidget* StockFeature::makeStockTakeCreateScreen() {
    return new StockTakeCreateScreen(StockTakeCreateScreen::Services{
        .repository = *m_stockTakes,
        .categories = m_catalogue.categories(),
        .database = m_db,
        .router = m_router,
    });
}

QWidget* StockFeature::makeStockTakeCountScreen(const QString& id) {
    return new StockTakeCountScreen(
        StockTakeCountScreen::Services{
            .repository = *m_stockTakes,
            .database = m_db,
            .router = m_router,
        },
        id);
}

QWidget* StockFeature::makeStockTakeReportScreen(const QString& id) {
    return new StockTakeReportScreen(*m_stockTakes, id);
}

void StockFeature::registerScreens(Router& router) {
    router.registerScreen("stock", [this](const RouteMatch&) { return makeStockScreen(); });
    router.registerScreen("opening-inventory",
                          [this](const RouteMatch&) { return makeOpeningInventoryScreen(); });
    router.registerScreen("stock-take",
                          [this](const RouteMatch&) { return makeStockTakeListScreen(); });
    router.registerScreen("stock-take-new",
                          [this](const RouteMatch&) { return makeStockTakeCreateScreen(); });
    router.registerScreen("stock-take-count", [this](const RouteMatch& match) {
        return makeStockTakeCountScreen(match.params.value(QStringLiteral("id")));
    });
    router.registerScreen("stock-take-report", [this](const RouteMatch& match) {
        return makeStockTakeReportScreen(match.params.value(QStringLiteral("id")));
    });
}
