/*
 * Turns the search text and category choice of a selling screen into a product query, the first
 * that applies winning: search, subcategory, category with its descendants, everything.
 */
#include "features/products/data/product_lookup_query.h"

#include "features/products/providers/category_chips.h"

ProductLookupQuery ProductLookupQuery::of(const QString& search,
                                          const std::optional<QString>& category,
                                          const std::optional<QString>& subcategory,
                                          const QList<Category>& categories) {
    if (!search.isEmpty())
        return {.search = search};
    if (subcategory)
        return {.categoryIds = QStringList{*subcategory}};
    if (!category)
        return {};
    return {.categoryIds = subtreeOf(*category, categories)};
}

ProductPageQuery ProductLookupQuery::pageQuery(qint64 offset) const {
    ProductPageQuery query;
    query.offset = offset;
    // An empty search stays unset, so the page query sees no search at all.
    if (!search.isEmpty())
        query.search = search;
    query.categoryIds = categoryIds;
    return query;
}
