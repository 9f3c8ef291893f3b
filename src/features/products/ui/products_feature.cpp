#include "features/products/ui/products_feature.h"

#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/products/providers/low_stock_threshold_notifier.h"
#include "features/products/providers/product_category_list_provider.h"
#include "features/products/ui/screens/product_list_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

ProductsFeature::ProductsFeature(AppContext& core)
    : m_db(core.database())
    , m_images(core.images())
    , m_repository(std::make_unique<ProductRepository>(core.database(), core.syncQueue()))
    , m_variants(std::make_unique<ProductVariantRepository>(core.database(), core.syncQueue()))
    , m_lowStockThreshold(std::make_unique<LowStockThresholdNotifier>(core.preferences())) {}

ProductsFeature::~ProductsFeature() = default;

ProductCategoryListProvider& ProductsFeature::categories() {
    if (!m_categories)
        m_categories = std::make_unique<ProductCategoryListProvider>(*m_repository);
    return *m_categories;
}

void ProductsFeature::registerScreens(Router& router) {
    router.registerScreen("products", [this](const RouteMatch&) {
        return new ProductListScreen(ProductListScreen::Services{
            .repository = *m_repository,
            .database = m_db,
            .lowStockThreshold = *m_lowStockThreshold,
            .categories = categories(),
            .images = &m_images,
        });
    });
}
