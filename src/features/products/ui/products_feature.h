#pragma once

#include "shared/app/feature.h"

#include <QString>

#include <memory>
#include <optional>

class AppContext;
class AppDatabase;
class CatalogueFeature;
class ContactsFeature;
class LowStockThresholdNotifier;
class NetworkImageLoader;
class Preferences;
class ProductCategoryListProvider;
class ProductExportService;
class ProductImportService;
class ProductLookup;
class ProductHistoryRepository;
class ProductRepository;
class ProductVariantRepository;
class QuickProductEditScreen;
class QuickProductEntryScreen;
class SearchText;
class ScannerService;
class ServiceItemRepository;
class QWidget;
class Router;

// The catalogue's products: the product, variant and service item
// repositories, the product history reads, the low-stock threshold and the
// live category list, the product list, detail and form screens, the quick
// entry and quick edit grids, the service item list and form, the CSV
// import and export with their screens, and the lookup of products to sell
// or buy (the rows a list shows with their variants and units, and a
// product by its code) that the point of sale and purchasing share.
class ProductsFeature : public Feature {
public:
    // The form offers the catalogue's brands and units; the detail names the
    // product's supplier and category.
    ProductsFeature(AppContext& core, ContactsFeature& contacts, CatalogueFeature& catalogue);
    ~ProductsFeature() override;

    void registerScreens(Router& router) override;

    ProductRepository& repository() const { return *m_repository; }
    ProductVariantRepository& variants() const { return *m_variants; }
    ProductHistoryRepository& history() const { return *m_history; }
    ServiceItemRepository& serviceItems() const { return *m_serviceItems; }
    // The search typed into the service item list, kept while the application runs.
    SearchText& serviceItemSearch() const { return *m_serviceItemSearch; }
    LowStockThresholdNotifier& lowStockThreshold() const { return *m_lowStockThreshold; }
    ProductLookup& lookup() const { return *m_lookup; }
    ScannerService& scanner() const { return *m_scanner; }
    // The product form: creation without an id, else the edit of that product.
    QWidget* makeProductForm(std::optional<QString> id);
    // Made on first use: its live query opens the database.
    ProductCategoryListProvider& categories();
    QuickProductEntryScreen* makeQuickEntryScreen();
    QuickProductEditScreen* makeQuickEditScreen();
    ProductImportService& csvImport() const { return *m_csvImport; }
    // Writes into the user's documents folder (tests point it elsewhere).
    ProductExportService& csvExport() const { return *m_csvExport; }

private:
    AppDatabase& m_db;
    Preferences& m_preferences;
    Router& m_router;
    CatalogueFeature& m_catalogue;
    NetworkImageLoader& m_images;
    ContactsFeature& m_contacts;
    std::unique_ptr<ProductRepository> m_repository;
    std::unique_ptr<ProductVariantRepository> m_variants;
    std::unique_ptr<ProductHistoryRepository> m_history;
    std::unique_ptr<LowStockThresholdNotifier> m_lowStockThreshold;
    std::unique_ptr<ProductLookup> m_lookup;
    std::unique_ptr<ScannerService> m_scanner;
    std::unique_ptr<ProductCategoryListProvider> m_categories;
    std::unique_ptr<ServiceItemRepository> m_serviceItems;
    std::unique_ptr<SearchText> m_serviceItemSearch;
    std::unique_ptr<ProductImportService> m_csvImport;
    std::unique_ptr<ProductExportService> m_csvExport;
};
