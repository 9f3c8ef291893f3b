/*
 * Wires the product screens together: the constructor makes the repositories and services once,
 * and registerScreens() gives the router factories that build a new screen from them at each call.
 * Because the factories capture this feature, it must stay alive and in place as long as the
 * router may call them. Two category sources are in play: the product list and the product form
 * use the provider made here, while quick entry and the detail screen use the catalogue's.
 */
#include "features/products/ui/products_feature.h"

#include "core/utils/preferences.h"
#include "features/catalogue/ui/catalogue_feature.h"
#include "features/contacts/ui/contacts_feature.h"
#include "features/products/data/product_csv_export.h"
#include "features/products/data/product_csv_import.h"
#include "features/products/data/product_history_repository.h"
#include "features/products/data/product_lookup.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/products/data/scanner_service.h"
#include "features/products/data/service_item_repository.h"
#include "features/products/providers/low_stock_threshold_notifier.h"
#include "features/products/providers/product_category_list_provider.h"
#include "features/products/ui/screens/add_edit_product_screen.h"
#include "features/products/ui/screens/add_edit_service_item_screen.h"
#include "features/products/ui/screens/product_detail_screen.h"
#include "features/products/ui/screens/product_export_screen.h"
#include "features/products/ui/screens/product_import_screen.h"
#include "features/products/ui/screens/product_list_screen.h"
#include "features/products/ui/screens/quick_product_edit_screen.h"
#include "features/products/ui/screens/quick_product_entry_screen.h"
#include "features/products/ui/screens/service_item_list_screen.h"
#include "shared/app/app_context.h"
#include "shared/app/search_text.h"
#include "shared/router/router.h"

// Members are initialised in the order the class declares them, not the order written here.
// ScannerService is built from *m_lookup, so m_lookup must be declared before m_scanner, or a null
// pointer would be dereferenced.
ProductsFeature::ProductsFeature(AppContext& core, ContactsFeature& contacts,
                                 CatalogueFeature& catalogue)
    : m_db(core.database())
    , m_preferences(core.preferences())
    , m_router(core.router())
    , m_catalogue(catalogue)
    , m_images(core.images())
    , m_contacts(contacts)
    , m_repository(std::make_unique<ProductRepository>(core.database(), core.syncQueue()))
    , m_variants(std::make_unique<ProductVariantRepository>(core.database(), core.syncQueue()))
    , m_history(std::make_unique<ProductHistoryRepository>(core.database()))
    , m_lowStockThreshold(std::make_unique<LowStockThresholdNotifier>(core.preferences()))
    , m_lookup(std::make_unique<ProductLookup>(core.database()))
    , m_scanner(std::make_unique<ScannerService>(*m_lookup))
    , m_serviceItems(std::make_unique<ServiceItemRepository>(core.database(), core.syncQueue()))
    , m_serviceItemSearch(std::make_unique<SearchText>())
    , m_csvImport(std::make_unique<ProductImportService>(core.database()))
    , m_csvExport(std::make_unique<ProductExportService>(core.database())) {}

// Defaulted here, where the includes above make the owned types complete; unique_ptr can't delete
// a type that is only forward declared.
ProductsFeature::~ProductsFeature() = default;

// Makes the provider on the first call and returns the same one afterwards, so the list and the
// form share it. It needs m_repository, which the constructor has already made.
ProductCategoryListProvider& ProductsFeature::categories() {
    if (!m_categories)
        m_categories = std::make_unique<ProductCategoryListProvider>(*m_repository);
    return *m_categories;
}

// An empty optional opens the form for a new product, an id for an existing one. The dependencies
// are passed by position, so their order must match the fields of the struct they fill. The screen
// is created without a parent, and the caller has to take ownership.
QWidget* ProductsFeature::makeProductForm(std::optional<QString> id) {
    return new AddEditProductScreen({*m_repository, *m_variants, categories(), m_catalogue.brands(),
                                     m_catalogue.units(), m_router},
                                    std::move(id));
}

// Also returns a parentless screen for the caller to own. Its category source is the catalogue's,
// not categories() above.
QuickProductEntryScreen* ProductsFeature::makeQuickEntryScreen() {
    return new QuickProductEntryScreen({.database = m_db,
                                        .preferences = m_preferences,
                                        .categories = m_catalogue.categories(),
                                        .brands = m_catalogue.brands(),
                                        .units = m_catalogue.units(),
                                        .router = m_router});
}

QuickProductEditScreen* ProductsFeature::makeQuickEditScreen() {
    return new QuickProductEditScreen(
        {.database = m_db, .repository = *m_repository, .preferences = m_preferences});
}

// The lambdas capture the router by reference, which stays valid after this call because it refers
// to the caller's object. The form and quick entry use m_router instead, so the core's own router
// is expected here.
void ProductsFeature::registerScreens(Router& router) {
    // categories() runs inside the factory, so the provider is made when a screen first needs it
    // and not at registration.
    router.registerScreen("products", [this, &router](const RouteMatch&) {
        return new ProductListScreen(ProductListScreen::Services{
            .repository = *m_repository,
            .database = m_db,
            .lowStockThreshold = *m_lowStockThreshold,
            .categories = categories(),
            .images = &m_images,
            .router = &router,
        });
    });
    // Serves both adding and editing; the id alone decides. A route without an id gives an empty
    // string and so nullopt, while an id of "p1" is passed on as it is.
    const auto form = [this](const RouteMatch& match) {
        const QString id = match.params.value(QStringLiteral("id"));
        // std::optional(id) gives the conditional a type that nullopt can convert to; with a bare
        // id it would not compile.
        return makeProductForm(id.isEmpty() ? std::nullopt : std::optional(id));
    };
    // The same lambda is registered twice, so the two routes can't drift apart.
    router.registerScreen("product-add", form);
    router.registerScreen("product-edit", form);
    router.registerScreen("product-detail", [this, &router](const RouteMatch& match) {
        return new ProductDetailScreen(
            ProductDetailScreen::Services{
                .products = *m_repository,
                .variants = *m_variants,
                .history = *m_history,
                .contacts = m_contacts.repository(),
                .categories = m_catalogue.categories(),
                .router = router,
                .images = &m_images,
            },
            match.params.value(QStringLiteral("id")));
    });
    router.registerScreen("product-quick-entry",
                          [this](const RouteMatch&) { return makeQuickEntryScreen(); });
    router.registerScreen("product-quick-edit",
                          [this](const RouteMatch&) { return makeQuickEditScreen(); });
    // Takes the exporter as well as the importer, and the export route below uses that same
    // m_csvExport.
    router.registerScreen("product-import", [this](const RouteMatch&) {
        return new ProductImportScreen({.importer = *m_csvImport, .exporter = *m_csvExport});
    });
    router.registerScreen("product-export", [this](const RouteMatch&) {
        return new ProductExportScreen({.exporter = *m_csvExport});
    });
    // The search object belongs to the feature, so it outlives any single list screen.
    router.registerScreen("service-items", [this, &router](const RouteMatch&) {
        return new ServiceItemListScreen(
            {.repository = *m_serviceItems, .search = *m_serviceItemSearch, .router = router});
    });
    // Follows the id rule of the product form: no id means a new service item, an id means editing
    // that one.
    const auto serviceForm = [this, &router](const RouteMatch& match) {
        const QString id = match.params.value(QStringLiteral("id"));
        return new AddEditServiceItemScreen({.repository = *m_serviceItems, .router = router},
                                            id.isEmpty() ? std::nullopt : std::optional(id));
    };
    router.registerScreen("service-item-add", serviceForm);
    router.registerScreen("service-item-edit", serviceForm);
}
