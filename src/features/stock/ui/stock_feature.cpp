/*
 * Wires the stock repository and filters to the screen and offers the screen to the router under
 * the name stock.
 */
#include "features/stock/ui/stock_feature.h"

#include "features/products/ui/products_feature.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/providers/stock_providers.h"
#include "features/stock/ui/screens/stock_list_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

StockFeature::StockFeature(AppContext& core, ProductsFeature& products)
    : m_db(core.database())
    , m_router(core.router())
    , m_products(products)
    , m_repository(std::make_unique<StockRepository>(core.database(), core.syncQueue()))
    , m_filters(std::make_unique<StockFilters>()) {}

// Written here because unique_ptr needs the complete repository and filter types to delete them.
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

void StockFeature::registerScreens(Router& router) {
    // The factory captures this, so the feature must live as long as the router can make the
    // screen.
    router.registerScreen("stock", [this](const RouteMatch&) { return makeStockScreen(); });
}
