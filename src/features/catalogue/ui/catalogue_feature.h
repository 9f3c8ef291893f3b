/*
 * Declares the owner of the catalogue's long-lived objects. Screens come and go with their routes,
 * while the repositories and search texts stay here and are lent out by reference, which is how a
 * list finds its search again when it is reopened.
 */
#pragma once

#include "shared/app/feature.h"

#include <memory>

class AppContext;
class BrandRepository;
class CategoryRepository;
class SearchText;
class UnitConversionRepository;
class UnitRepository;

// Categories, brands, units and unit conversions: their repositories, the
// searches their lists keep, and the screens of their routes.
class CatalogueFeature : public Feature {
public:
    explicit CatalogueFeature(AppContext& core);
    ~CatalogueFeature() override;

    void registerScreens(Router& router) override;

    // The accessors dereference without a check: the constructor fills each pointer and nothing
    // resets it. They are const, yet return mutable references, because unique_ptr does not pass
    // constness on to its target.
    CategoryRepository& categories() const { return *m_categories; }
    BrandRepository& brands() const { return *m_brands; }
    UnitRepository& units() const { return *m_units; }
    UnitConversionRepository& conversions() const { return *m_conversions; }
    SearchText& categorySearch() const { return *m_categorySearch; }
    SearchText& brandSearch() const { return *m_brandSearch; }
    SearchText& unitSearch() const { return *m_unitSearch; }

private:
    std::unique_ptr<CategoryRepository> m_categories;
    std::unique_ptr<BrandRepository> m_brands;
    std::unique_ptr<UnitRepository> m_units;
    std::unique_ptr<UnitConversionRepository> m_conversions;
    std::unique_ptr<SearchText> m_categorySearch;
    std::unique_ptr<SearchText> m_brandSearch;
    std::unique_ptr<SearchText> m_unitSearch;
};
