/*
 * Stores product variants and queues each change for the server. The task-returning writes open a
 * transaction and call the static overloads, which a caller can also run inside its own. Each
 * write follows one order: store the variant row, settle the product's stock, read the row back,
 * then queue a payload built from it. The reads share one row lookup and one active-variants
 * query.
 */
#include "features/products/data/product_variant_repository.h"

#include "core/data/product_stock.h"
#include "core/data/repository_support.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "core/utils/stock_units.h"

#include <QUuid>

namespace {

const QString variantEntity = QStringLiteral("product_variant");
const ChangeRoute variantCreate{.operation = QStringLiteral("create"),
                                .endpoint = QStringLiteral("/product-variant/store"),
                                .method = QStringLiteral("POST")};
const ChangeRoute variantUpdate{.operation = QStringLiteral("update"),
                                .endpoint = QStringLiteral("/product-variant/update"),
                                .method = QStringLiteral("POST")};
const QString variantFlatDiscount = QStringLiteral("flat");

// Finds inactive variants too, so they can still be read and updated by id.
std::optional<ProductVariant> variantById(Session& session, const QString& id) {
    return session.selectSingle(ProductVariant::table(),
                                {.where = QStringLiteral("id = ?"), .args = {id}});
}

// Shared by the one-time read and the watch, so both give the same rows in the same order; name
// settles equal sort_order values.
Query activeOf(const QString& productId) {
    return {.where = QStringLiteral("product_id = ? AND active = 1"),
            .args = {productId},
            .orderBy = QStringLiteral("sort_order ASC, name ASC")};
}

// The values as stored: money rounded to the base currency's digits; a
// percentage discount is not money and stays as given.
VariantValues storedValues(Session& s, VariantValues v, const QString& discountType) {
    // An empty quantity has no figure to check, and stays empty so that an update can tell it from
    // a given zero.
    if (v.quantity)
        stockUnits::requireInRange(*v.quantity);
    v.sellingPrice = money::roundedToBase(s, v.sellingPrice);
    v.purchasePrice = money::roundedToBase(s, v.purchasePrice);
    // With a two-digit base currency, a flat 1.239 is stored as 1.24, while a percentage of 1.239
    // stays 1.239.
    if (discountType == variantFlatDiscount)
        v.discount = money::roundedToBase(s, v.discount);
    return v;
}

ProductVariantsCompanion newRow(const QString& id, const QString& productId, const VariantValues& v,
                                const QDateTime& now) {
    auto row = ProductVariantsCompanion::insert(id, productId, v.name);
    row.nameAr = v.nameAr;
    row.code = v.code;
    row.barcode = v.barcode;
    row.sellingPrice = v.sellingPrice;
    row.purchasePrice = v.purchasePrice;
    // A variant created without a quantity starts at zero stock.
    row.quantity = v.quantity.value_or(0.0);
    row.tax = v.tax;
    row.discount = v.discount;
    // VariantValues carries no discount type, so a new variant is flat. This must match the type
    // that create passes to storedValues, or the discount would skip its rounding.
    row.discountType = variantFlatDiscount;
    row.reorderLevel = v.reorderLevel;
    row.synced = false;
    row.createdAt = now;
    row.updatedAt = now;
    return row;
}

// Builds a partial row: optional values left empty keep their columns as they are. The plain
// fields are written on every update, so a price left at its default 0.0 replaces the stored one.
// Starting from valuesOf avoids that.
ProductVariantsCompanion changedRow(const VariantValues& v) {
    ProductVariantsCompanion row;
    row.name = v.name;
    setWhenGiven(row.nameAr, v.nameAr);
    setWhenGiven(row.code, v.code);
    setWhenGiven(row.barcode, v.barcode);
    setWhenGiven(row.quantity, v.quantity);
    row.sellingPrice = v.sellingPrice;
    row.purchasePrice = v.purchasePrice;
    row.tax = v.tax;
    row.discount = v.discount;
    row.reorderLevel = v.reorderLevel;
    row.synced = false;
    row.updatedAt = QDateTime::currentDateTime();
    return row;
}

JsonObject createPayload(Session& s, const ProductVariant& v) {
    return JsonObject{
        {"local_id", v.id},
        {"product_id", *serverIdOrLocal(s, QStringLiteral("products"), v.productId)},
        {"name", v.name},
        {"name_ar", jsonOrNull(v.nameAr)},
        {"product_code", jsonOrNull(v.code)},
        {"barcode", jsonOrNull(v.barcode)},
        {"selling_price", v.sellingPrice},
        {"purchase_price", v.purchasePrice},
        {"quantity", v.quantity},
        {"tax", v.tax},
        {"discount", v.discount},
        {"discount_type", v.discountType},
        {"reorder_level", v.reorderLevel},
    };
}

// Read after the write: texts not given go out as stored. The stock goes out
// only when the edit gave it: other tills move it too, and a figure the user
// did not change would undo their sales.
JsonObject updatePayload(Session& s, const ProductVariant& v, bool quantityGiven) {
    // The product and the discount type are left out, since an update changes neither.
    JsonObject payload{
        {"id", *serverIdOrLocal(s, QStringLiteral("product_variants"), v.id)},
        {"name", v.name},
        {"name_ar", jsonOrNull(v.nameAr)},
        {"product_code", jsonOrNull(v.code)},
        {"barcode", jsonOrNull(v.barcode)},
        {"selling_price", v.sellingPrice},
        {"purchase_price", v.purchasePrice},
        {"quantity", v.quantity},
        {"tax", v.tax},
        {"discount", v.discount},
        {"reorder_level", v.reorderLevel},
    };
    // The key is removed, not sent as null or zero. If stock is 7 and only the name was edited,
    // the payload says nothing about quantity.
    if (!quantityGiven)
        payload.remove(QStringLiteral("quantity"));
    return payload;
}

} // namespace

ProductVariantRepository::ProductVariantRepository(AppDatabase& db, SyncQueueDao& queue)
    : m_db(db)
    , m_queue(queue) {}

QCoro::Task<ProductVariant> ProductVariantRepository::create(QString productId,
                                                             VariantValues values) {
    // The task is returned, not awaited here, so the lambda holds its own copies of the
    // parameters, which may be gone by the time it runs.
    return m_db.transaction(
        [productId, values](Session& s) { return create(s, productId, values); });
}

ProductVariant ProductVariantRepository::create(Session& s, const QString& productId,
                                                const VariantValues& values) {
    // Flagging the product comes first because it also proves that the product exists: zero
    // updated rows throws before any variant is inserted.
    ProductsCompanion flag;
    flag.hasVariants = true;
    flag.synced = false;
    if (s.update(Product::table(), flag, QStringLiteral("id = ?"), {productId}) == 0)
        throw NotFoundError(QStringLiteral("Product not found: %1").arg(productId));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    s.insert(ProductVariant::table(),
             newRow(id, productId, storedValues(s, values, variantFlatDiscount),
                    QDateTime::currentDateTime()));
    // Must follow the insert, so that the sum is taken over the rows as they now stand.
    settleProductStock(s, productId);
    // Reading the row back also brings in columns that newRow leaves to their defaults. The result
    // can be dereferenced because the insert ran in this same transaction.
    const ProductVariant stored = *variantById(s, id);
    queueChange(s, variantEntity, id, variantCreate, createPayload(s, stored));
    qCDebug(lcSync).noquote() << "ProductVariantRepo: created variant " + id + " for product " +
                                     productId + ", enqueued sync";
    return stored;
}

QCoro::Task<void> ProductVariantRepository::update(QString id, VariantValues values) {
    return m_db.transaction([id, values](Session& s) { update(s, id, values); });
}

void ProductVariantRepository::update(Session& s, const QString& id, const VariantValues& values,
                                      qint64 priority) {
    // The old row is needed beyond the existence check: its discount type decides whether the
    // discount is rounded, and its product id says whose stock to settle.
    const auto before = variantById(s, id);
    if (!before)
        throw NotFoundError(QStringLiteral("Variant not found: %1").arg(id));
    s.update(ProductVariant::table(), changedRow(storedValues(s, values, before->discountType)),
             QStringLiteral("id = ?"), {id});
    // With two active variants at 4 and 6, editing the 6 to 10 moves the product's stock from 10
    // to 14.
    settleProductStock(s, before->productId);
    // The route is copied because the constant is shared by all updates, while the priority
    // belongs to this call.
    ChangeRoute route = variantUpdate;
    route.priority = priority;
    // Whether a quantity was given must come from the input values, since the row read back holds
    // a quantity either way.
    queueChange(s, variantEntity, id, route,
                updatePayload(s, *variantById(s, id), values.quantity.has_value()));
    qCDebug(lcSync).noquote() << "ProductVariantRepo: updated variant " + id + ", enqueued sync";
}

// Lets a caller change one field and hand the rest back to update unchanged. Leaving out the
// quantity means such an edit neither writes nor sends the stock.
VariantValues ProductVariantRepository::valuesOf(const ProductVariant& v) {
    return VariantValues{.name = v.name,
                         .nameAr = v.nameAr,
                         .code = v.code,
                         .barcode = v.barcode,
                         .sellingPrice = v.sellingPrice,
                         .purchasePrice = v.purchasePrice,
                         .tax = v.tax,
                         .discount = v.discount,
                         .reorderLevel = v.reorderLevel};
}

QCoro::Task<std::optional<ProductVariant>> ProductVariantRepository::getById(QString id) {
    return m_db.run([id](Session& s) { return variantById(s, id); });
}

QCoro::Task<QList<ProductVariant>> ProductVariantRepository::getByProduct(QString productId) {
    return m_db.run(
        [productId](Session& s) { return s.select(ProductVariant::table(), activeOf(productId)); });
}

std::unique_ptr<Watch<QList<ProductVariant>>>
ProductVariantRepository::watchByProduct(QString productId) {
    return m_db.watchSelect(ProductVariant::table(), activeOf(productId));
}
