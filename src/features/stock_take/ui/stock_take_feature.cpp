/*
 * Builds the stock take screens and connects them to their routes. The feature creates its
 * repositories and the list filter once, and each factory method passes references to them into a
 * new screen, so what the screens share lives here. A route's callback calls the matching factory
 * and, for the count and the report, takes the id from the route's parameters. The feature
 * therefore has to outlive both the callbacks and the screens made from it.
 */
#include "features/stock_take/ui/stock_take_feature.h"

#include "features/catalogue/ui/catalogue_feature.h"
#include "features/stock_take/data/opening_inventory_repository.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/ui/screens/opening_inventory_screen.h"
#include "features/stock_take/ui/screens/stock_take_count_screen.h"
#include "features/stock_take/ui/screens/stock_take_create_screen.h"
#include "features/stock_take/ui/screens/stock_take_list_screen.h"
#include "features/stock_take/ui/screens/stock_take_report_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

StockTakeFeature::StockTakeFeature(AppContext& core, CatalogueFeature& catalogue)
    : m_db(core.database())
    , m_router(core.router())
    , m_catalogue(catalogue)
    , m_openingInventory(
          std::make_unique<OpeningInventoryRepository>(core.database(), core.syncQueue()))
    , m_stockTakes(std::make_unique<StockTakeRepository>(core.database(), core.syncQueue()))
    , m_stockTakeFilter(std::make_unique<StockTakeFilter>()) {}

// Defined here rather than in the header because the header only forward-declares the
// repositories, and a unique_ptr needs the complete type to delete what it owns.
StockTakeFeature::~StockTakeFeature() = default;

QWidget* StockTakeFeature::makeOpeningInventoryScreen() {
    return new OpeningInventoryScreen(OpeningInventoryScreen::Services{
        .repository = *m_openingInventory,
        .database = m_db,
    });
}

// The screen comes back without a parent, as from the other factories, so the caller has to take
// ownership. Each list gets the same filter object, which is how a chosen status carries over to
// the next one.
QWidget* StockTakeFeature::makeStockTakeListScreen() {
    return new StockTakeListScreen(StockTakeListScreen::Services{
        .repository = *m_stockTakes,
        .filter = *m_stockTakeFilter,
        .router = m_router,
    });
}

QWidget* StockTakeFeature::makeStockTakeCreateScreen() {
    return new StockTakeCreateScreen(StockTakeCreateScreen::Services{
        .repository = *m_stockTakes,
        .categories = m_catalogue.categories(),
        .database = m_db,
        .router = m_router,
    });
}

QWidget* StockTakeFeature::makeStockTakeCountScreen(const QString& id) {
    return new StockTakeCountScreen(
        StockTakeCountScreen::Services{
            .repository = *m_stockTakes,
            .database = m_db,
            .router = m_router,
        },
        id);
}

QWidget* StockTakeFeature::makeStockTakeReportScreen(const QString& id) {
    return new StockTakeReportScreen(*m_stockTakes, id);
}

// The callbacks run when a route is opened, not here, so each visit gets a new screen. They are
// registered with the router passed in, while the screens navigate through the one taken from the
// context.
void StockTakeFeature::registerScreens(Router& router) {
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
