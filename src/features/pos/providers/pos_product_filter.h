#pragma once

#include "features/products/data/product_lookup_query.h"

#include <QObject>

#include <optional>

class ProductCategoryListProvider;

// The point of sale's search text and category choice, kept for the whole
// run, and the product query they stand for. The query follows the live
// category list while a category is chosen without a subcategory, since the
// chosen category's descendants are read from it.
class PosProductFilter : public QObject {
    Q_OBJECT

public:
    explicit PosProductFilter(ProductCategoryListProvider& categories, QObject* parent = nullptr);

    const QString& posSearchQuery() const { return m_search; }
    const std::optional<QString>& selectedCategory() const { return m_category; }
    const std::optional<QString>& selectedSubcategory() const { return m_subcategory; }
    const ProductLookupQuery& query() const { return m_query; }

    // Used as typed, untrimmed.
    void setSearchQuery(const QString& text);
    void setSelectedCategory(const std::optional<QString>& id);
    void setSelectedSubcategory(const std::optional<QString>& id);

signals:
    // The search text or a category choice changed.
    void changed();
    // The products to list changed.
    void queryChanged();

private:
    void update();

    ProductCategoryListProvider& m_categories;
    QString m_search;
    std::optional<QString> m_category;
    std::optional<QString> m_subcategory;
    ProductLookupQuery m_query;
};
