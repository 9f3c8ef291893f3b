#pragma once

#include "core/db/tables/categories_table.h"
#include "features/products/data/product_inputs.h"

#include <QStringList>

#include <optional>

// Which active products the point of sale (or purchasing's item sheet)
// lists, by name: those matching a search, those of a set of categories, or
// all of them.
struct ProductLookupQuery {
    // Matched anywhere in the name, code or Arabic name; "%" and "_" are
    // wildcards. Empty: no search.
    QString search{};
    // The categories the products must be in; none: every category.
    std::optional<QStringList> categoryIds{};

    // The choice the point of sale's search and chips stand for. A search,
    // untrimmed, wins over the categories; a subcategory lists its own
    // products only; a category lists its own and those of its descendants
    // in `categories` (the active ones: an inactive category cuts off its
    // subtree).
    static ProductLookupQuery of(const QString& search, const std::optional<QString>& category,
                                 const std::optional<QString>& subcategory,
                                 const QList<Category>& categories);

    // The same as a product page query, from `offset`.
    ProductPageQuery pageQuery(qint64 offset = 0) const;

    bool operator==(const ProductLookupQuery&) const = default;
};
