#include "features/pos/ui/pos_feature.h"

#include "features/pos/data/checkout_lookups.h"
#include "features/pos/data/pos_repository.h"
#include "features/pos/data/scanner_service.h"
#include "features/pos/providers/cart_notifier.h"
#include "features/pos/providers/checkout_state.h"
#include "features/pos/providers/pos_product_filter.h"
#include "features/products/ui/products_feature.h"
#include "shared/app/app_context.h"

PosFeature::PosFeature(AppContext& core, ProductsFeature& products)
    : m_products(products)
    , m_cart(std::make_unique<CartNotifier>())
    , m_lookups(std::make_unique<CheckoutLookups>(core.database()))
    , m_checkout(std::make_unique<CheckoutState>(*m_lookups))
    , m_repository(std::make_unique<PosRepository>(core.database()))
    , m_scanner(std::make_unique<ScannerService>(*m_repository)) {}

PosFeature::~PosFeature() = default;

PosProductFilter& PosFeature::productFilter() {
    if (!m_filter)
        m_filter = std::make_unique<PosProductFilter>(m_products.categories());
    return *m_filter;
}

void PosFeature::registerScreens(Router&) {}
