#pragma once

#include "shared/app/feature.h"

#include <memory>

class AppContext;
class AppDatabase;
class CatalogueFeature;
class ContactsFeature;
class LowStockThresholdNotifier;
class NetworkImageLoader;
class Preferences;
class ProductCategoryListProvider;
class ProductHistoryRepository;
class ProductRepository;
class Router;

// The catalogue's products: the one product repository, the product history
// reads, the low-stock threshold and the live category list, and the product
// list and detail screens. The detail names the product's supplier and
// category through the contacts' and the catalogue's repositories.
class ProductsFeature : public Feature {
public:
    ProductsFeature(AppContext& core, ContactsFeature& contacts, CatalogueFeature& catalogue);
    ~ProductsFeature() override;

    void registerScreens(Router& router) override;

    ProductRepository& repository() const { return *m_repository; }
    ProductHistoryRepository& history() const { return *m_history; }
    LowStockThresholdNotifier& lowStockThreshold() const { return *m_lowStockThreshold; }
    // Made on first use: its live query opens the database.
    ProductCategoryListProvider& categories();

private:
    AppDatabase& m_db;
    NetworkImageLoader& m_images;
    ContactsFeature& m_contacts;
    CatalogueFeature& m_catalogue;
    std::unique_ptr<ProductRepository> m_repository;
    std::unique_ptr<ProductHistoryRepository> m_history;
    std::unique_ptr<LowStockThresholdNotifier> m_lowStockThreshold;
    std::unique_ptr<ProductCategoryListProvider> m_categories;
};
