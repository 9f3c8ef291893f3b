#pragma once

#include "core/db/app_database.h"
#include "features/products/data/product_lookup_query.h"

#include <qcoro/qcorotask.h>

#include <optional>

// What the point of sale and purchasing read of the catalogue: products to
// sell or buy, their variants, and a product by its code; it writes nothing. Product
// lists are read a page at a time in name order, so a list of any size fills
// as it scrolls; a list that follows the database reads the window it shows
// again with getRows after a write to `products`.
class ProductLookup {
public:
    static constexpr qint64 pageSize = 40;

    explicit ProductLookup(AppDatabase& db);

    // Up to `limit` products of the query from `offset`.
    QCoro::Task<QList<Product>> getPage(ProductLookupQuery query, qint64 offset = 0,
                                        qint64 limit = pageSize);
    // The products of the query within a range of names, both ends included,
    // up to `count` (none: all of them).
    QCoro::Task<QList<Product>> getRows(ProductLookupQuery query, ProductKeyRange range,
                                        std::optional<qint64> count);
    // How many products the query lists.
    QCoro::Task<qint64> count(ProductLookupQuery query);
    static qint64 countProducts(Session& session, const ProductLookupQuery& query);

    // Active categories by name, parents and children in one list.
    QCoro::Task<QList<Category>> categories();
    // The product's active variants in their sort order.
    QCoro::Task<QList<ProductVariant>> getVariantsByProduct(QString productId);

    // The product whose code is exactly `code`, active or not; else the
    // product of an active variant whose code or barcode is exactly `code`;
    // else none. An empty code finds nothing.
    QCoro::Task<std::optional<Product>> findByCode(QString code);
    static std::optional<Product> selectByCode(Session& session, const QString& code);

private:
    AppDatabase& m_db;
};
