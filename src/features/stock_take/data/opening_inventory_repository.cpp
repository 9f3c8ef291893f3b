/*
 * Reads the stocked products and their variants for an opening count and writes the counted
 * quantities back. A save runs as one transaction: all quantities are checked first, then each
 * goes to a variant or to a product. A product's row is updated here and its change queued through
 * the same session, while a variant goes through `ProductVariantRepository`.
 */
#include "features/stock_take/data/opening_inventory_repository.h"

#include "core/data/repository_support.h"
#include "core/utils/log_categories.h"
#include "core/utils/stock_units.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"

namespace {

const QString openingProductEntity = QStringLiteral("product");
const ChangeRoute openingProductUpdate{.operation = QStringLiteral("update"),
                                       .endpoint = QStringLiteral("/product/update"),
                                       .method = QStringLiteral("POST"),
                                       .priority = OpeningInventoryRepository::openingPriority};

// Replaces the quantity and does not add to it: a count of 5 over a stock of 8 stores 5.
void setProductQuantity(Session& s, const QString& productId, double quantity,
                        const QDateTime& now) {
    ProductsCompanion row;
    row.quantity = quantity;
    row.synced = false;
    row.updatedAt = now;
    // No row matched, so the product is unknown or inactive. Returning here keeps a change that
    // was never stored out of the queue.
    if (s.update(Product::table(), row, QStringLiteral("id = ? AND active = 1"), {productId}) == 0)
        return;
    queueChange(s, openingProductEntity, productId, openingProductUpdate,
                JsonObject{{"id", productId}, {"quantity", quantity}});
}

void setVariantQuantity(Session& s, const QString& variantId, double quantity) {
    const auto variant =
        s.selectSingle(ProductVariant::table(),
                       {.where = QStringLiteral("id = ? AND active = 1"), .args = {variantId}});
    if (!variant)
        return;
    // The update takes a whole set of values, so the stored ones are read first and only the
    // quantity is replaced.
    VariantValues values = ProductVariantRepository::valuesOf(*variant);
    values.quantity = quantity;
    ProductVariantRepository::update(s, variantId, values,
                                     OpeningInventoryRepository::openingPriority);
}

} // namespace

OpeningInventoryRepository::OpeningInventoryRepository(AppDatabase& db, SyncQueueDao& queue)
    : m_db(db)
    , m_queue(queue) {}

ProductPageQuery OpeningInventoryRepository::inventoryQuery(const QString& search) {
    ProductPageQuery query;
    // An empty search box leaves the filter unset, which lists the stocked products without
    // narrowing them by text.
    if (!search.isEmpty())
        query.search = search;
    query.stockedOnly = true;
    return query;
}

QCoro::Task<QList<Product>> OpeningInventoryRepository::getRows(ProductPageQuery query,
                                                                ProductKeyRange range,
                                                                std::optional<qint64> count) {
    // The arguments are captured by value, because the work may run after this call has returned.
    return m_db.run([query, range, count](Session& s) {
        return s.select(Product::table(), ProductRepository::rowsQuery(s, query, count, range));
    });
}

QCoro::Task<QList<ProductVariant>> OpeningInventoryRepository::variantsOf(QStringList productIds) {
    return m_db.run([productIds](Session& s) {
        // Without ids there is nothing to look up, so no statement with an empty list is built.
        if (productIds.isEmpty())
            return QList<ProductVariant>();
        SqlArgs args;
        QStringList marks;
        // One mark per id, with the ids bound as arguments: three ids give "?,?,?". Marks and
        // arguments must stay equal in number.
        for (const QString& id : productIds) {
            args << id;
            marks << QStringLiteral("?");
        }
        return s.select(
            ProductVariant::table(),
            {.where = QStringLiteral("active = 1 AND product_id IN (%1)").arg(marks.join(u',')),
             .args = args,
             .orderBy = QStringLiteral("product_id, sort_order ASC, name ASC")});
    });
}

QCoro::Task<void> OpeningInventoryRepository::updateQuantities(QList<OpeningQuantity> quantities) {
    return m_db.transaction([quantities](Session& s) { updateQuantities(s, quantities); });
}

// Works in the caller's session, so it can be part of a larger transaction. It opens none itself,
// and a caller that wants all or nothing has to provide one.
void OpeningInventoryRepository::updateQuantities(Session& s,
                                                  const QList<OpeningQuantity>& quantities) {
    const QDateTime now = QDateTime::currentDateTime();
    // Checked before the first write, so a refused count stores none of them.
    for (const OpeningQuantity& entry : quantities)
        stockUnits::requireInRange(entry.quantity);
    for (const OpeningQuantity& entry : quantities) {
        // With a variant id only the variant is written and the product id is not read. If an item
        // occurs twice, the later entry wins.
        if (entry.variantId)
            setVariantQuantity(s, *entry.variantId, entry.quantity);
        else
            setProductQuantity(s, entry.productId, entry.quantity, now);
    }
    qCDebug(lcSync).noquote() << "OpeningInventoryRepository: saved" << quantities.size()
                              << "quantities";
}
