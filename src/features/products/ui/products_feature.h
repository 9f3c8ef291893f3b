#pragma once

#include "shared/app/feature.h"

#include <memory>

class AppContext;
class AppDatabase;
class LowStockThresholdNotifier;
class NetworkImageLoader;
class Preferences;
class ProductCategoryListProvider;
class ProductRepository;
class ProductVariantRepository;

// The catalogue's products: the product and variant repositories, the low-stock
// threshold and the live category list, and the product list screen.
class ProductsFeature : public Feature {
public:
    explicit ProductsFeature(AppContext& core);
    ~ProductsFeature() override;

    void registerScreens(Router& router) override;

    ProductRepository& repository() const { return *m_repository; }
    ProductVariantRepository& variants() const { return *m_variants; }
    LowStockThresholdNotifier& lowStockThreshold() const { return *m_lowStockThreshold; }
    // Made on first use: its live query opens the database.
    ProductCategoryListProvider& categories();

private:
    AppDatabase& m_db;
    NetworkImageLoader& m_images;
    std::unique_ptr<ProductRepository> m_repository;
    std::unique_ptr<ProductVariantRepository> m_variants;
    std::unique_ptr<LowStockThresholdNotifier> m_lowStockThreshold;
    std::unique_ptr<ProductCategoryListProvider> m_categories;
};
