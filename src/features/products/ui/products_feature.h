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
class ProductHistoryRepository;
class ProductRepository;
class ProductVariantRepository;
class QWidget;
class Router;

// The catalogue's products: the product and variant repositories, the
// product history reads, the low-stock threshold and the live category list,
// the product list, detail and form screens.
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
    LowStockThresholdNotifier& lowStockThreshold() const { return *m_lowStockThreshold; }
    // The product form: creation without an id, else the edit of that product.
    QWidget* makeProductForm(std::optional<QString> id);
    // Made on first use: its live query opens the database.
    ProductCategoryListProvider& categories();

private:
    AppDatabase& m_db;
    Router& m_router;
    CatalogueFeature& m_catalogue;
    NetworkImageLoader& m_images;
    ContactsFeature& m_contacts;
    std::unique_ptr<ProductRepository> m_repository;
    std::unique_ptr<ProductVariantRepository> m_variants;
    std::unique_ptr<ProductHistoryRepository> m_history;
    std::unique_ptr<LowStockThresholdNotifier> m_lowStockThreshold;
    std::unique_ptr<ProductCategoryListProvider> m_categories;
};
