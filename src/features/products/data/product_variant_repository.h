#pragma once

#include "core/db/app_database.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class SyncQueueDao;

// The values of a variant as its form gives them. Optional texts left empty
// are stored as none on creation and keep the stored value on an update; a
// quantity left empty on an update keeps the stored quantity and is not sent,
// so the server keeps the stock other tills' sales left.
struct VariantValues {
    QString name{};
    std::optional<QString> nameAr{};
    std::optional<QString> code{};
    std::optional<QString> barcode{};
    double sellingPrice = 0.0;
    double purchasePrice = 0.0;
    std::optional<double> quantity{};
    double tax = 0.0;
    double discount = 0.0;
    qint64 reorderLevel = 0;
};

// The variants of products (sizes, colours ...). Each write stores the
// variant, brings its product's stock to the sum of the product's active
// variants and queues the change, all in one transaction. Prices and flat
// discounts are stored rounded to the base currency's digits. Ids passed in
// and out are local ids.
class ProductVariantRepository {
public:
    ProductVariantRepository(AppDatabase& db, SyncQueueDao& queue);

    // Stores a new variant of the product, marks the product as having
    // variants and queues the creation; returns the stored row. Throws
    // NotFoundError, writing nothing, when no product has that id.
    QCoro::Task<ProductVariant> create(QString productId, VariantValues values);
    static ProductVariant create(Session& session, const QString& productId,
                                 const VariantValues& values);
    // Writes the changes and queues the update. Throws NotFoundError, writing
    // and queuing nothing, when no variant has that id.
    QCoro::Task<void> update(QString id, VariantValues values);
    // The same inside the caller's transaction, queued at `priority` (an
    // opening inventory's counts go after the day's changes).
    static void update(Session& session, const QString& id, const VariantValues& values,
                       qint64 priority = 1);
    // The variant's stored values, as an update that changes nothing would
    // give them: the quantity left empty.
    static VariantValues valuesOf(const ProductVariant& variant);

    // The variant, active or not, or none.
    QCoro::Task<std::optional<ProductVariant>> getById(QString id);
    // The product's active variants in their sort order.
    QCoro::Task<QList<ProductVariant>> getByProduct(QString productId);
    std::unique_ptr<Watch<QList<ProductVariant>>> watchByProduct(QString productId);

private:
    AppDatabase& m_db;
    // The queue the writes feed through queueChange inside their transaction.
    SyncQueueDao& m_queue;
};
