/*
 * Keeps service items as rows of the products table, marked by the product type "service" and
 * created with zero stock, zero purchase price and no category. Each write runs in one transaction
 * that changes the local row first and then queues the matching request, so a failure in between
 * leaves neither. Reads filter on the product type, which keeps ordinary products out of the
 * results.
 */
#include "features/products/data/service_item_repository.h"

#include "core/data/repository_support.h"
#include "core/utils/money.h"

#include <QUuid>

namespace {

// The queue entity is that of products, because a service is a row of their table.
const QString serviceEntity = QStringLiteral("product");
const QString serviceType = QStringLiteral("service");
const QString servicePercent = QStringLiteral("percent");
const ChangeRoute serviceCreate{.operation = QStringLiteral("create"),
                                .endpoint = QStringLiteral("/product/store"),
                                .method = QStringLiteral("POST")};
const ChangeRoute serviceUpdate{.operation = QStringLiteral("update"),
                                .endpoint = QStringLiteral("/product/update"),
                                .method = QStringLiteral("PUT")};
const ChangeRoute serviceDelete{.operation = QStringLiteral("delete"),
                                .endpoint = QStringLiteral("/product/delete"),
                                .method = QStringLiteral("DELETE"),
                                .priority = 2};

// Filters on neither type nor active flag, so remove can still read the row it has just
// deactivated.
std::optional<Product> serviceById(Session& session, const QString& id) {
    return session.selectSingle(Product::table(),
                                {.where = QStringLiteral("id = ?"), .args = {id}});
}

NotFoundError serviceNotFound(const QString& id) {
    return NotFoundError(QStringLiteral("Service item not found: %1").arg(id));
}

// The selling price is money, kept in the base currency's digits; tax and
// discount are percentages and stay as given.
ServiceItemInput storedService(Session& session, ServiceItemInput item) {
    // Works on its own copy of the input. Only the price is rounded; a tax of 12.345 percent
    // passes the range check and is stored as 12.345.
    item.sellingPrice = money::roundedToBase(session, item.sellingPrice);
    money::requireInRange(item.tax);
    money::requireInRange(item.discount);
    return item;
}

} // namespace

// Writes queue their changes through queueChange inside their own transaction.
ServiceItemRepository::ServiceItemRepository(AppDatabase& db, SyncQueueDao&)
    : m_db(db) {}

QCoro::Task<std::optional<Product>> ServiceItemRepository::getById(QString id) {
    return m_db.run([id](Session& s) {
        // The type condition makes the id of an ordinary product give none, while an inactive
        // service is still found.
        return s.selectSingle(
            Product::table(),
            {.where = QStringLiteral("id = ? AND product_type = ?"), .args = {id, serviceType}});
    });
}

QCoro::Task<QString> ServiceItemRepository::create(ServiceItemInput item) {
    return m_db.transaction([item](Session& s) { return create(s, item); });
}

QString ServiceItemRepository::create(Session& s, const ServiceItemInput& given) {
    // The row and the payload both use this adjusted copy, so the table and the server receive the
    // same price.
    const ServiceItemInput item = storedService(s, given);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDateTime now = QDateTime::currentDateTime();
    auto row = ProductsCompanion::insert(id, item.name, item.sellingPrice);
    row.nameAr = item.nameAr;
    row.code = item.code;
    row.purchasePrice = 0.0;
    row.quantity = 0.0;
    row.tax = item.tax;
    row.discount = item.discount;
    // The discount of a service is a percentage, which is why storedService does not round it as
    // money. The payload must name the same type.
    row.discountType = servicePercent;
    row.categoryId = std::nullopt;
    row.productType = serviceType;
    row.active = true;
    row.synced = false;
    row.createdAt = now;
    row.updatedAt = now;
    // The description is not set on the row; it travels only in the queued payload below.
    s.insert(Product::table(), row);
    // The local id lets the server apply a creation sent twice only once.
    queueChange(s, serviceEntity, id, serviceCreate,
                JsonObject{
                    {"local_id", id},
                    {"name", item.name},
                    {"name_ar", jsonOrNull(item.nameAr)},
                    {"product_code", item.code},
                    {"selling_price", item.sellingPrice},
                    {"purchase_price", 0},
                    {"quantity", 0},
                    {"tax", item.tax},
                    {"discount", item.discount},
                    {"discount_type", servicePercent},
                    {"item_type", serviceType},
                    {"unit_type", serviceType},
                    {"category_id", JsonValue()},
                    {"description", jsonOrNull(item.description)},
                });
    return id;
}

QCoro::Task<void> ServiceItemRepository::update(QString id, ServiceItemInput given) {
    return m_db.transaction([id, given](Session& s) {
        // Done inside the transaction because rounding needs the session.
        const ServiceItemInput item = storedService(s, given);
        ProductsCompanion row;
        row.name = item.name;
        // Assigned even when empty, so an update without an Arabic name clears the stored one and
        // sends null. A caller must pass each value it wants to keep.
        row.nameAr = item.nameAr;
        row.code = item.code;
        row.sellingPrice = item.sellingPrice;
        row.tax = item.tax;
        row.discount = item.discount;
        row.discountType = servicePercent;
        row.categoryId = std::nullopt;
        row.synced = false;
        row.updatedAt = QDateTime::currentDateTime();
        // Zero changed rows means that no product has this id. Throwing here comes before
        // queueChange, so nothing is queued for it.
        if (s.update(Product::table(), row, QStringLiteral("id = ?"), {id}) == 0)
            throw serviceNotFound(id);
        // An item the server knows as "57" goes out as "57"; one without a server id goes out
        // under its local id. The dereference holds because the update above matched the row.
        const QString target = serviceById(s, id)->serverId.value_or(id);
        // No quantity is sent, since a service has no stock to change and the local update leaves
        // that column alone too.
        queueChange(s, serviceEntity, id, serviceUpdate,
                    JsonObject{
                        {"id", target},
                        {"name", item.name},
                        {"name_ar", jsonOrNull(item.nameAr)},
                        {"product_code", item.code},
                        {"selling_price", item.sellingPrice},
                        {"purchase_price", 0},
                        {"tax", item.tax},
                        {"discount", item.discount},
                        {"discount_type", servicePercent},
                        {"item_type", serviceType},
                        {"category_id", JsonValue()},
                        {"description", jsonOrNull(item.description)},
                    });
    });
}

QCoro::Task<void> ServiceItemRepository::remove(QString id) {
    return m_db.transaction([id](Session& s) {
        // Only the flags change: the item leaves watchAll, while getById still finds it.
        ProductsCompanion row;
        row.active = false;
        row.synced = false;
        if (s.update(Product::table(), row, QStringLiteral("id = ?"), {id}) == 0)
            throw serviceNotFound(id);
        // Without a server id the local id goes out: the row stays (inactive),
        // so the push can translate it once the creation has gone through.
        const QString target = serviceById(s, id)->serverId.value_or(id);
        // Queued after the row is changed, so an unknown id has already thrown and no deletion
        // goes out for it.
        queueChange(s, serviceEntity, id, serviceDelete, JsonObject{{"id", target}});
    });
}

std::unique_ptr<Watch<QList<Product>>>
ServiceItemRepository::watchAll(std::optional<QString> search) {
    // The parameters are numbered so that one search argument can serve all three LIKE tests.
    QString where = QStringLiteral("product_type = ?1 AND active = 1");
    SqlArgs args{serviceType};
    // An absent or empty search lists every active service and binds no second argument, matching
    // a condition that has no ?2.
    if (search && !search->isEmpty()) {
        where += QStringLiteral(" AND (name LIKE ?2 OR name_ar LIKE ?2 OR code LIKE ?2)");
        // Searching for "cut" binds "%cut%", which matches anywhere in the text. A row with no
        // Arabic name can still match through its name or code.
        args << QStringLiteral("%") + *search + QStringLiteral("%");
    }
    // Newest first; rowid settles the order of services that share a creation time, so the list
    // does not shuffle between refreshes.
    return m_db.watchSelect(
        Product::table(),
        {.where = where, .args = args, .orderBy = QStringLiteral("created_at DESC, rowid DESC")});
}
