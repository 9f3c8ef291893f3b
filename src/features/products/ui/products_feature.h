#pragma once

#include "shared/app/feature.h"

#include <QString>

#include <memory>
#include <optional>

class AppContext;
class AppDatabase;
class CatalogueFeature;
class LowStockThresholdNotifier;
class NetworkImageLoader;
class Preferences;
class ProductCategoryListProvider;
class ProductRepository;
class ProductVariantRepository;
class QWidget;

// The catalogue's products: the product and variant repositories, the low-stock
// threshold and the live category list, the product list screen and the
// product form.
class ProductsFeature : public Feature {
public:
    // The form offers the catalogue's brands and units.
    ProductsFeature(AppContext& core, CatalogueFeature& catalogue);
    ~ProductsFeature() override;

    void registerScreens(Router& router) override;

    ProductRepository& repository() const { return *m_repository; }
    ProductVariantRepository& variants() const { return *m_variants; }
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
    std::unique_ptr<ProductRepository> m_repository;
    std::unique_ptr<ProductVariantRepository> m_variants;
    std::unique_ptr<LowStockThresholdNotifier> m_lowStockThreshold;
    std::unique_ptr<ProductCategoryListProvider> m_categories;
};
