#pragma once

#include "core/db/app_database.h"
#include "features/products/data/product_inputs.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class SyncQueueDao;

// The products of the catalogue. Every write stores the local row, marked not
// synced, and queues the change for the tenant server in the same
// transaction, so a change is never stored without its queue row or queued
// without its row. Prices and flat discounts are stored in the base
// currency's digits; the stock of a product with active variants is their
// sum, whatever quantity an update gives. Ids passed in and out are local ids.
class ProductRepository {
public:
    // Rows a page holds at most; a shorter page is the last one.
    static constexpr int pageSize = 20;

    ProductRepository(AppDatabase& db, SyncQueueDao& queue);

    // Stores a new product and queues its creation; returns its local id.
    QCoro::Task<QString> create(NewProduct product);
    // The same inside the caller's transaction, so that many rows can be
    // written at once.
    static QString create(Session& session, const NewProduct& product);
    // Writes the changes and queues the update, which carries the stock only
    // when the changes give it and the product has no active variants. Throws
    // NotFoundError, writing and queuing nothing, when no product has that id.
    QCoro::Task<void> update(QString id, ProductChanges changes);
    static void update(Session& session, const QString& id, const ProductChanges& changes);
    // Deactivates the product (the row stays) and queues its deletion. Throws
    // NotFoundError when no product has that id.
    QCoro::Task<void> remove(QString id);

    // The product, active or not, or none.
    QCoro::Task<std::optional<Product>> getById(QString id);
    // At most `pageSize` active products from the query's offset.
    QCoro::Task<QList<Product>> getPage(ProductPageQuery query);
    // Up to `count` active products from the query's offset, in page order
    // (none: every row the query's bounds hold): a list reading again a
    // window of the rows it has loaded.
    QCoro::Task<QList<Product>> getRows(ProductPageQuery query, ProductKeyRange range,
                                        std::optional<qint64> count);
    // The value of the sort's first key that the page query's bounds compare.
    static SqlValue sortKey(const QString& sort, const Product& product);

    // Active products by name; a search also matches active variants' names,
    // codes, barcodes and Arabic names, and lists each product once.
    std::unique_ptr<Watch<QList<Product>>> watchAll(std::optional<QString> search = {});
    // Active products of exactly that category, by name.
    std::unique_ptr<Watch<QList<Product>>> watchByCategory(QString categoryId);
    // Active categories by name, roots and children in one list.
    std::unique_ptr<Watch<QList<Category>>> watchCategories();

    // The page query, for callers that run it inside their own session.
    static QList<Product> selectPage(Session& session, const ProductPageQuery& query);
    // The select behind the pages and windows: up to `limit` active products
    // (none: no limit) from the query's offset within the key range. A search
    // asks the trigram index which rows to test (core/db/text_search.h), in
    // `session`.
    static Query rowsQuery(Session& session, const ProductPageQuery& query,
                           std::optional<qint64> limit, const ProductKeyRange& range = {});

private:
    AppDatabase& m_db;
    // The queue the writes feed; each write fills it through queueChange
    // inside its own transaction.
    SyncQueueDao& m_queue;
};
