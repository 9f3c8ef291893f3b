#pragma once

#include "core/db/app_database.h"
#include "features/products/data/product_inputs.h"

#include <qcoro/qcorotask.h>

#include <optional>

class SyncQueueDao;

// One counted quantity of an opening inventory: a product's own stock, or
// one of its variants' when `variantId` is given.
struct OpeningQuantity {
    QString productId{};
    std::optional<QString> variantId{};
    double quantity = 0.0;

    bool operator==(const OpeningQuantity&) const = default;
};

// The opening inventory: the stock on hand of many products set at once.
// Every quantity and its queued change are written in one transaction, at
// priority 2, after the day's other changes.
class OpeningInventoryRepository {
public:
    static constexpr qint64 openingPriority = 2;

    OpeningInventoryRepository(AppDatabase& db, SyncQueueDao& queue);

    // The list's query: active products by name, services left out (they
    // hold no stock), whose name, code or Arabic name holds the search.
    static ProductPageQuery inventoryQuery(const QString& search);
    QCoro::Task<QList<Product>> getRows(ProductPageQuery query, ProductKeyRange range,
                                        std::optional<qint64> count);
    // The active variants of those products, by product and sort order.
    QCoro::Task<QList<ProductVariant>> variantsOf(QStringList productIds);

    // Writes the quantities in their order and queues one change each, all
    // in one transaction. A product's quantity is set and queued as a product
    // update; a variant's is queued as that variant's update, and its product
    // becomes the sum of its active variants. A product or variant that is
    // missing or inactive is left out: nothing is written or queued for it.
    // A quantity not finite or beyond stockUnits::largestQuantity refuses
    // them all (stockUnits::QuantityOutOfRange), storing none.
    QCoro::Task<void> updateQuantities(QList<OpeningQuantity> quantities);
    static void updateQuantities(Session& session, const QList<OpeningQuantity>& quantities);

private:
    AppDatabase& m_db;
    // The queue the writes feed through queueChange inside their transaction.
    SyncQueueDao& m_queue;
};
