/*
 * Builds the catalogue's repositories and search holders once and hands references to them to the
 * screens the router creates. The repositories share the database and sync queue of the context
 * passed in. registerScreens only stores factories; a screen comes into being when its factory is
 * called for a matched route. Those factories keep plain references, so this object has to outlive
 * any call the router makes to them.
 */
#include "features/catalogue/ui/catalogue_feature.h"

#include "features/catalogue/data/brand_repository.h"
#include "features/catalogue/data/category_repository.h"
#include "features/catalogue/data/unit_conversion_repository.h"
#include "features/catalogue/data/unit_repository.h"
#include "features/catalogue/ui/screens/add_edit_category_screen.h"
#include "features/catalogue/ui/screens/brand_list_screen.h"
#include "features/catalogue/ui/screens/category_list_screen.h"
#include "features/catalogue/ui/screens/unit_list_screen.h"
#include "shared/app/app_context.h"
#include "shared/app/search_text.h"
#include "shared/router/router.h"

CatalogueFeature::CatalogueFeature(AppContext& core)
    : m_categories(std::make_unique<CategoryRepository>(core.database(), core.syncQueue()))
    , m_brands(std::make_unique<BrandRepository>(core.database(), core.syncQueue()))
    , m_units(std::make_unique<UnitRepository>(core.database(), core.syncQueue()))
    , m_conversions(std::make_unique<UnitConversionRepository>(core.database(), core.syncQueue()))
    , m_categorySearch(std::make_unique<SearchText>())
    , m_brandSearch(std::make_unique<SearchText>())
    , m_unitSearch(std::make_unique<SearchText>()) {}

// Defaulted here rather than in the header because unique_ptr needs the complete repository and
// SearchText types to delete them, and the header only forward-declares those.
CatalogueFeature::~CatalogueFeature() = default;

void CatalogueFeature::registerScreens(Router& router) {
    // Bound to the pointed-to object, not to the unique_ptr or to this local name, so the
    // reference captured below stays valid after registerScreens returns.
    CategoryRepository& categories = *m_categories;
    SearchText& categorySearch = *m_categorySearch;
    router.registerScreen(QStringLiteral("categories"),
                          [&categories, &categorySearch, &router](const RouteMatch&) {
                              return new CategoryListScreen({categories, categorySearch, router});
                          });
    router.registerScreen(QStringLiteral("category-add"),
                          [&categories, &router](const RouteMatch&) {
                              // std::nullopt is what makes the form open for a new category.
                              return new AddEditCategoryScreen({categories, router}, std::nullopt);
                          });
    router.registerScreen(QStringLiteral("category-edit"),
                          [&categories, &router](const RouteMatch& match) {
                              // Whatever the id parameter holds, even an empty string, engages the
                              // optional, so this route opens the form in its editing mode and
                              // makes it look the id up.
                              return new AddEditCategoryScreen(
                                  {categories, router}, match.params.value(QStringLiteral("id")));
                          });
    BrandRepository& brands = *m_brands;
    SearchText& brandSearch = *m_brandSearch;
    // No router is passed, as brands are added and edited in a sheet over the list instead of on a
    // route of their own.
    router.registerScreen(QStringLiteral("brands"), [&brands, &brandSearch](const RouteMatch&) {
        return new BrandListScreen({brands, brandSearch});
    });
    UnitRepository& units = *m_units;
    UnitConversionRepository& conversions = *m_conversions;
    SearchText& unitSearch = *m_unitSearch;
    router.registerScreen(QStringLiteral("units"),
                          [&units, &conversions, &unitSearch](const RouteMatch&) {
                              return new UnitListScreen({units, conversions, unitSearch});
                          });
}
