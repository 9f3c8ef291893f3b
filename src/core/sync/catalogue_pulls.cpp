// Brands, units, categories, products and variants.

#include "core/db/unsynced_transaction.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/payload_readers.h"
#include "core/sync/pulled_figures.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/web_address.h"

#include "core/utils/log_categories.h"

#include <QDebug>

#include <utility>
#include <vector>

using namespace PayloadReaders;

namespace {

// The English name of a name field, else its text, else the empty text; and
// the Arabic name, else the text of `arabicKey`.
std::pair<QString, std::optional<QString>> brandLikeNames(const JsonValue& item,
                                                          const QString& arabicKey) {
    const LocalizedNames names = localizedNames(item, nameKey);
    const QString name = names.en ? *names.en : str(item, nameKey).value_or(QString());
    return {name, names.ar ? names.ar : str(item, arabicKey)};
}

void writeBrand(Session& s, const JsonValue& item, ServerIdMap& map, const QDateTime& now) {
    const auto [name, nameAr] = brandLikeNames(item, QStringLiteral("name_ar"));
    BrandsCompanion c;
    c.name = name;
    c.nameAr = nameAr;
    c.active = activeFromStatus(item);
    c.version = version(item);
    c.synced = true;
    upsertThroughMap(s, Brand::table(), map, serverId(item), echoedLocalIdOf(item), c, now);
}

void writeUnit(Session& s, const JsonValue& item, ServerIdMap& map, const QDateTime& now) {
    const LocalizedNames names = localizedNames(item, nameKey);
    UnitsCompanion c;
    c.name = names.en ? *names.en
                      : str(item, nameKey)
                            .value_or(str(item, QStringLiteral("unit_type")).value_or(QString()));
    c.nameAr = names.ar ? names.ar : str(item, QStringLiteral("name_ar"));
    const auto shortName = str(item, QStringLiteral("short_name"));
    c.shortName = shortName ? shortName : str(item, QStringLiteral("unit_short_name"));
    c.active = activeFromStatus(item);
    c.version = version(item);
    c.synced = true;
    upsertThroughMap(s, Unit::table(), map, serverId(item), echoedLocalIdOf(item), c, now);
}

std::optional<QString> lookUp(const ServerIdMap& map, const JsonValue& id) {
    const auto found = map.constFind(idText(id).value_or(QString()));
    return found == map.constEnd() ? std::nullopt : std::optional(*found);
}

void writeCategory(Session& s, const JsonValue& item, ServerIdMap& map, const QDateTime& now) {
    const auto [name, nameAr] = brandLikeNames(item, QStringLiteral("name_ar"));
    CategoriesCompanion c;
    c.name = name;
    c.nameAr = nameAr;
    c.image = str(item, QStringLiteral("image"));
    c.sortOrder = integer(item[QStringLiteral("position")]).value_or(0);
    c.active = true;
    c.version = version(item);
    c.synced = true;
    upsertThroughMap(s, Category::table(), map, serverId(item), echoedLocalIdOf(item), c, now);
}

void linkCategoryParents(Session& s, const JsonArray& items, const ServerIdMap& map) {
    for (const JsonValue& item : items) {
        const auto localId = map.constFind(serverId(item));
        if (localId == map.constEnd())
            continue;
        const JsonValue parent = item[QStringLiteral("parent_id")];
        const bool noParent = parent.isNull() || textForm(parent) == QLatin1String("0");
        CategoriesCompanion c;
        c.parentId = noParent ? std::nullopt : lookUp(map, parent);
        s.update(Category::table(), c, QStringLiteral("id = ?"), {*localId});
    }
}

// A first pull removes the top categories the server no longer holds, with
// their direct children.
void removeUnpulledRoots(Session& s, const QSet<QString>& gone) {
    const auto roots =
        s.select(Category::table(),
                 {.where = QStringLiteral("server_id IS NOT NULL AND parent_id IS NULL")});
    for (const Category& root : roots) {
        if (!gone.contains(*root.serverId))
            continue;
        s.remove(Category::table(), QStringLiteral("parent_id = ?"), {root.id});
        s.remove(Category::table(), QStringLiteral("id = ?"), {root.id});
    }
}

void writeSubcategory(Session& s, const JsonValue& item, const QString& parentLocalId,
                      ServerIdMap& map, const QDateTime& now) {
    const auto [name, nameAr] = brandLikeNames(item, QStringLiteral("name_ar"));
    CategoriesCompanion c;
    c.name = name;
    c.nameAr = nameAr;
    c.parentId = parentLocalId;
    c.active = true;
    c.synced = true;
    upsertThroughMap(s, Category::table(), map, serverId(item), echoedLocalIdOf(item), c, now);
}

bool isPosition(const JsonValue& position, int wanted) {
    if (position.isNumber())
        return position.toDouble() == wanted;
    return position.isString() && position.toString() == QString::number(wanted);
}

// The product's category: "category" when it names one, else the main
// (position 1) or fallback (position 0) entry of "category_ids".
std::optional<QString> categoryLink(const JsonValue& item, const ServerIdMap& categories) {
    const JsonValue category = item[QStringLiteral("category")];
    if (category.isObject() && !category[QStringLiteral("id")].isNull())
        return lookUp(categories, category[QStringLiteral("id")]);

    JsonValue ids = item[QStringLiteral("category_ids")];
    if (ids.isString())
        ids = tryParseJson(ids.toString().toUtf8()).value_or(JsonValue());
    if (!ids.isArray() || ids.toArray().isEmpty())
        return std::nullopt;

    const JsonArray entries = ids.toArray();
    std::optional<JsonValue> main;
    std::optional<JsonValue> fallback;
    for (const JsonValue& entry : entries) {
        const JsonValue id = entry[QStringLiteral("id")];
        if (!entry.isObject() || id.isNull() || (id.isInteger() && id.toInteger() < 1))
            continue;
        const JsonValue position = entry[QStringLiteral("position")];
        if (isPosition(position, 1))
            main = entry;
        else if (isPosition(position, 0))
            fallback = entry;
    }
    const JsonValue candidate = main ? *main : fallback ? *fallback : entries.front();
    if (!candidate.isObject())
        throw std::runtime_error("category_ids entry is not an object");
    auto link = lookUp(categories, candidate[QStringLiteral("id")]);
    if (!link && main && fallback)
        link = lookUp(categories, (*fallback)[QStringLiteral("id")]);
    return link;
}

std::optional<QString> brandLink(const JsonValue& item, const ServerIdMap& brands) {
    const JsonValue brand = item[QStringLiteral("brand")];
    if (brand.isObject() && !brand[QStringLiteral("id")].isNull())
        return lookUp(brands, brand[QStringLiteral("id")]);
    if (brand.isString() || brand.isInteger())
        return lookUp(brands, brand);
    return std::nullopt;
}

std::optional<QString> supplierLink(const JsonValue& item, const ServerIdMap& contacts) {
    const JsonValue supplier = item[QStringLiteral("supplier")];
    if (supplier.isObject() && !supplier[QStringLiteral("id")].isNull())
        return lookUp(contacts, supplier[QStringLiteral("id")]);
    const JsonValue supplierId = item[QStringLiteral("supplier_id")];
    if (!supplierId.isNull())
        return lookUp(contacts, supplierId);
    return std::nullopt;
}

// The picture's web address, the full one first. Nothing else is kept: a
// pulled file path (local, or a share on another host) or another scheme is
// never stored, so no picture is read from where the server points.
std::optional<QString> imageOf(const JsonValue& item) {
    for (const QString& key : {QStringLiteral("image_fullpath"), QStringLiteral("image")}) {
        const std::optional<QString> address = str(item, key);
        if (address && isWebAddress(*address))
            return address;
    }
    return std::nullopt;
}

QString productType(const JsonValue& item) {
    const JsonValue type = item[QStringLiteral("item_type")];
    if (type.isNull())
        return QStringLiteral("product");
    if (!type.isString())
        throw std::runtime_error("item_type is not a text");
    return type.toString();
}

ProductsCompanion productValues(const JsonValue& item, const DataSyncService::IdMaps& maps,
                                const QDateTime& now) {
    const LocalizedNames name = localizedNames(item, nameKey);
    const LocalizedNames title = localizedNames(item, QStringLiteral("title"));
    ProductsCompanion c;
    c.name = title.en   ? *title.en
             : name.en  ? *name.en
             : title.ar ? *title.ar
                        : name.ar.value_or(QString());
    c.nameAr = title.ar ? title.ar : name.ar;
    const auto productCode = str(item, QStringLiteral("product_code"));
    c.code = productCode ? productCode : str(item, QStringLiteral("code"));
    setWhenGiven(c.sellingPrice, pulled_figures::amount(item, QStringLiteral("selling_price")));
    setWhenGiven(c.purchasePrice, pulled_figures::amount(item, QStringLiteral("purchase_price")));
    setWhenGiven(c.tax, pulled_figures::amount(item, QStringLiteral("tax")));
    setWhenGiven(c.discount, pulled_figures::amount(item, QStringLiteral("discount")));
    c.discountType = str(item, QStringLiteral("discount_type")).value_or(QStringLiteral("flat"));
    c.categoryId = categoryLink(item, maps.categoryIdMap);
    c.brandId = brandLink(item, maps.brandIdMap);
    c.supplierId = supplierLink(item, maps.contactIdMap);
    c.image = imageOf(item);
    c.productType = productType(item);
    c.active = true;
    c.reorderLevel = integerFromText(item[QStringLiteral("reorder_level")]).value_or(0);
    c.expiryDate = parseDate(item[QStringLiteral("expiry_date")]);
    c.expiryAlertDays = integerFromText(item[QStringLiteral("expiry_alert_days")]);
    c.multiUnitEnabled = flag(item[QStringLiteral("multi_unit_enabled")]);
    c.hasVariants = flag(item[QStringLiteral("has_variants")]);
    c.version = version(item);
    c.synced = true;
    c.lastSynced = now;
    c.updatedAt = now;
    return c;
}

// The amounts an inserted product takes when the server sent none readable.
void fillProductInsert(ProductsCompanion& insert, double quantity) {
    insert.quantity = quantity;
    fillWhenUnset(insert.sellingPrice, 0.0);
    fillWhenUnset(insert.purchasePrice, 0.0);
    fillWhenUnset(insert.tax, 0.0);
    fillWhenUnset(insert.discount, 0.0);
}

// The products and variants whose stock a change of this till still to be
// sent moves: their local stock holds that change and the server's does not
// yet, so a pull keeps the local figure until the change is answered; after
// that the server's, which holds it, is taken again. The changes that move
// stock are a sale's and a refund's (a sale refunded in full is marked
// unsynced but sends nothing of its own: its refund's lines count while the
// refund is out), a return's approval or reversal, a stock adjustment, the
// receipt of a purchase order's goods (its invoice marks it received, both
// queued together) and a completed stock take (the server brings its lines'
// stock to their counts once it takes it, and the pull after that brings
// them here). A
// change counts while it may still reach the server: its queue row pending,
// in progress, or failed with tries left. One refused for good (or given up
// by the shop) never will, so the server's figure, without it, is taken.
struct PendingStock {
    QSet<QString> productIds;
    QSet<QString> variantIds;
};

PendingStock pendingStock(Session& s) {
    PendingStock pending;
    // A sale the server refused for good put its stock back when it was
    // refused: the server's figure holds for it.
    const auto rows = s.customSelect(
        QStringLiteral(
            "WITH unsent AS (SELECT DISTINCT entity_type, entity_id FROM sync_queue "
            "WHERE %1 AND entity_type IN "
            "('order', 'refund', 'sales_return', 'purchase_return', 'stock_adjustment', "
            "'purchase_order', 'stock_take')) "
            "SELECT i.product_id, i.variant_id FROM unsent q JOIN orders o ON o.id = q.entity_id "
            "JOIN order_items i ON i.order_id = o.id "
            "WHERE q.entity_type IN ('order', 'refund') AND o.synced = 0 "
            "AND NOT (q.entity_type = 'order' AND o.refusal IS NOT NULL) "
            "UNION SELECT i.product_id, i.variant_id FROM unsent q "
            "JOIN sales_returns r ON r.id = q.entity_id "
            "JOIN sales_return_items i ON i.sales_return_id = r.id "
            "WHERE q.entity_type = 'sales_return' AND r.status <> 'draft' "
            "UNION SELECT i.product_id, i.variant_id FROM unsent q "
            "JOIN purchase_returns r ON r.id = q.entity_id "
            "JOIN purchase_return_items i ON i.purchase_return_id = r.id "
            "WHERE q.entity_type = 'purchase_return' AND r.status <> 'draft' "
            "UNION SELECT entity_id, NULL FROM unsent WHERE entity_type = 'stock_adjustment' "
            "UNION SELECT i.product_id, i.variant_id FROM unsent q "
            "JOIN purchase_orders po ON po.id = q.entity_id "
            "JOIN purchase_order_items i ON i.purchase_order_id = po.id "
            "WHERE q.entity_type = 'purchase_order' AND po.status = 'received' "
            "UNION SELECT i.product_id, i.variant_id FROM unsent q "
            "JOIN stock_takes t ON t.id = q.entity_id "
            "JOIN stock_take_items i ON i.stock_take_id = t.id "
            "WHERE q.entity_type = 'stock_take' AND t.status = 'completed'")
            .arg(SyncQueueDao::changesOutWhere()));
    for (const ResultRow& row : rows) {
        if (const auto product = row.textOrNull(QStringLiteral("product_id"));
            product && !product->isEmpty())
            pending.productIds.insert(*product);
        if (const auto variant = row.textOrNull(QStringLiteral("variant_id"));
            variant && !variant->isEmpty())
            pending.variantIds.insert(*variant);
    }
    return pending;
}

QString variantKey(const QString& productId, const QString& name) {
    return productId + QLatin1Char('|') + name;
}

// Local variants never accepted by the server, by product and name.
QHash<QString, QString> localOnlyVariantKeys(Session& s) {
    QHash<QString, QString> keys;
    for (const ProductVariant& row :
         s.select(ProductVariant::table(), {.where = QStringLiteral("server_id IS NULL")}))
        keys.insert(variantKey(row.productId, row.name), row.id);
    return keys;
}

ProductVariantsCompanion variantValues(const JsonValue& item, const QString& productId,
                                       const QDateTime& now) {
    ProductVariantsCompanion c;
    c.productId = productId;
    c.name = str(item, nameKey).value_or(QString());
    c.nameAr = str(item, QStringLiteral("name_ar"));
    c.code = str(item, QStringLiteral("product_code"));
    c.barcode = str(item, QStringLiteral("barcode"));
    setWhenGiven(c.sellingPrice, pulled_figures::amount(item, QStringLiteral("selling_price")));
    setWhenGiven(c.purchasePrice, pulled_figures::amount(item, QStringLiteral("purchase_price")));
    setWhenGiven(c.quantity, pulled_figures::quantity(item, QStringLiteral("quantity")));
    setWhenGiven(c.tax, pulled_figures::amount(item, QStringLiteral("tax")));
    setWhenGiven(c.discount, pulled_figures::amount(item, QStringLiteral("discount")));
    c.discountType = str(item, QStringLiteral("discount_type")).value_or(QStringLiteral("flat"));
    c.reorderLevel = integerFromText(item[QStringLiteral("reorder_level")]).value_or(0);
    c.image = imageOf(item);
    const JsonValue attributes = item[QStringLiteral("variant_attributes")];
    if (attributes.isNull())
        c.variantAttributes = std::nullopt;
    else
        c.variantAttributes = attributes.isString() ? attributes.toString()
                                                    : QString::fromUtf8(attributes.serialize());
    c.active = flag(item[QStringLiteral("status")]);
    c.sortOrder = integerFromText(item[QStringLiteral("sort_order")]).value_or(0);
    c.version = version(item);
    c.synced = true;
    c.lastSynced = now;
    c.updatedAt = now;
    return c;
}

// Deletes local-only variants whose product and name a synced variant has.
int removeVariantDuplicates(Session& s) {
    QSet<QString> syncedKeys;
    QList<ProductVariant> localOnly;
    for (const ProductVariant& row : s.select(ProductVariant::table())) {
        if (row.serverId)
            syncedKeys.insert(variantKey(row.productId, row.name));
        else
            localOnly.append(row);
    }
    int removed = 0;
    for (const ProductVariant& row : localOnly)
        if (syncedKeys.contains(variantKey(row.productId, row.name)))
            removed += s.remove(ProductVariant::table(), QStringLiteral("id = ?"), {row.id});
    return removed;
}

// One product of a page, read and checked, waiting for its write.
struct PulledProduct {
    QString serverId;
    // The local id it was created under, when this till made it.
    std::optional<QString> echoedLocalId;
    ProductsCompanion values;
    std::optional<double> quantity;
    // The local id of the server's "unit_id", when that unit was pulled.
    std::optional<QString> unitId;
    QDateTime now;
};

// Reads one server product; throws when a value has the wrong type. A
// product with a local order not yet synced keeps its local stock.
PulledProduct readProduct(const JsonValue& item, const DataSyncService::IdMaps& maps,
                          const QSet<QString>& protectedServerIds, const QDateTime& now) {
    PulledProduct product;
    product.now = now;
    product.values = productValues(item, maps, product.now);
    product.serverId = serverId(item);
    product.echoedLocalId = echoedLocalIdOf(item);
    product.quantity = pulled_figures::quantity(item, QStringLiteral("quantity"));
    const JsonValue unit = item[QStringLiteral("unit_id")];
    if (!unit.isNull())
        product.unitId = lookUp(maps.unitIdMap, unit);
    if (!protectedServerIds.contains(product.serverId))
        setWhenGiven(product.values.quantity, product.quantity);
    return product;
}

// The server ids of the products whose local stock the pull keeps. Worked
// out before the pull, so that reading a page never looks at the rows the
// writer is filling.
QSet<QString> serverIdsOf(Session& s, const QSet<QString>& localIds) {
    QSet<QString> serverIds;
    for (const QString& id : localIds) {
        const SqlValue serverId = s.scalar(
            QStringLiteral("SELECT server_id FROM products WHERE id = ? AND server_id IS NOT NULL"),
            {id});
        if (!isNull(serverId))
            serverIds.insert(sqlToText(serverId));
    }
    return serverIds;
}

// Writes read products in one transaction (`withoutDiskWait`: one whose
// commit does not wait for the disk). SQLite undoes a failed statement
// alone, so a product that fails is skipped and the others are written.
QCoro::Task<void> writeProducts(AppDatabase& db, std::vector<PulledProduct> products,
                                bool withoutDiskWait) {
    if (products.empty())
        co_return;
    const auto write = [&](Session& s) {
        for (PulledProduct& product : products) {
            try {
                const double quantity = product.quantity.value_or(0.0);
                // The server's unit is the base of the product's conversions,
                // so that a product sold in several units offers them at the
                // point of sale. A new row takes it in its insert; a stored
                // row only where it has none, so a unit chosen locally stays.
                const bool inserted =
                    upsertByServerId(s, Product::table(), product.serverId, product.echoedLocalId,
                                     product.values, product.now, [&](ProductsCompanion& insert) {
                                         fillProductInsert(insert, quantity);
                                         if (product.unitId)
                                             insert.unitId = *product.unitId;
                                     });
                if (product.unitId && !inserted)
                    s.customUpdate(QStringLiteral("UPDATE products SET unit_id = ? "
                                                  "WHERE server_id = ? AND unit_id IS NULL"),
                                   {*product.unitId, product.serverId},
                                   {Product::table().actualTableName()});
            } catch (const std::exception& error) {
                qCDebug(lcSync).noquote() << "_upsertProduct error for id=" + product.serverId +
                                                 ": " + QString::fromUtf8(error.what());
            }
        }
    };
    if (withoutDiskWait)
        co_await db.run([&](Session& s) { transactionWithoutDiskWait(s, write); });
    else
        co_await db.transaction(write);
}

// Gathers read products into groups and writes each group in a transaction
// of its own while the next pages are read: at most one group is being
// written and one gathered.
//
// A first pull (`intoLog`) commits its groups into the write-ahead log, which
// the file then keeps while open, as the push's records do: each commit
// appends the pages it changed, where the rollback journal wrote each page
// twice (its old text, then the page) and waited for the disk between them.
// The log is written back into the file every 50,000 pages and as the pull
// ends (a checkpoint), not every 1,000: a new product's random id changes a
// page of the id index that each group changes again, which is then written
// back once. The groups' commits do not wait for the disk (a first pull can
// be done again: a power loss may take the latest groups back, each whole,
// and the pull's time is not stored); the checkpoint at the end does, before
// the pull's time is stored. A stop keeps the log, which the next open reads.
class ProductGroupWriter {
public:
    ProductGroupWriter(AppDatabase& db, std::size_t groupSize, bool intoLog)
        : m_db(db)
        , m_groupSize(groupSize)
        , m_intoLog(intoLog) {
        m_pending.reserve(groupSize);
    }

    void add(PulledProduct product) { m_pending.push_back(std::move(product)); }

    // Hands a full group to the writer, once the one before it is written.
    QCoro::Task<void> writeWhenFull() {
        if (m_pending.size() >= m_groupSize)
            co_await handOver();
    }

    // Writes what is gathered and waits for every write, however the paging
    // ended; then writes the log back into the file.
    QCoro::Task<void> finish() {
        std::exception_ptr failure;
        try {
            co_await handOver();
            co_await awaitWriting();
        } catch (...) {
            failure = std::current_exception();
        }
        // A kind read again starts over with the log taken anew.
        if (std::exchange(m_logTaken, false))
            co_await m_db.run([](Session& s) {
                s.customStatement(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                s.customStatement(QStringLiteral("PRAGMA wal_autocheckpoint = 1000"));
            });
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    QCoro::Task<void> handOver() {
        co_await awaitWriting();
        if (m_pending.empty())
            co_return;
        if (m_intoLog && !m_logTaken) {
            m_logTaken = true;
            co_await m_db.run([](Session& s) {
                s.customStatement(QStringLiteral("PRAGMA journal_mode = WAL"));
                // About 200 MB of the log (a pull of 100,000 products writes
                // some 360) between its writes back.
                s.customStatement(QStringLiteral("PRAGMA wal_autocheckpoint = 50000"));
            });
        }
        std::vector<PulledProduct> group = std::exchange(m_pending, {});
        m_pending.reserve(m_groupSize);
        m_writing.emplace(writeProducts(m_db, std::move(group), m_intoLog));
    }

    QCoro::Task<void> awaitWriting() {
        if (!m_writing)
            co_return;
        QCoro::Task<void> writing = std::move(*m_writing);
        m_writing.reset();
        co_await writing;
    }

    AppDatabase& m_db;
    std::size_t m_groupSize;
    bool m_intoLog;
    bool m_logTaken = false;
    std::vector<PulledProduct> m_pending;
    std::optional<QCoro::Task<void>> m_writing;
};

} // namespace

QCoro::Task<void> DataSyncService::syncBrands() {
    SimplePull pull{.timeKey = QStringLiteral("brands"),
                    .path = QStringLiteral("/brand/list"),
                    .limit = 500,
                    .listKey = QStringLiteral("brands"),
                    .tableName = Brand::table().actualTableName(),
                    .map = &m_maps.brandIdMap,
                    .write = writeBrand};
    co_await runSimplePull(std::move(pull));
}

QCoro::Task<void> DataSyncService::syncUnits() {
    SimplePull pull{.timeKey = QStringLiteral("units"),
                    .path = QStringLiteral("/unit/list"),
                    .limit = 500,
                    .listKey = QStringLiteral("units"),
                    .tableName = Unit::table().actualTableName(),
                    .map = &m_maps.unitIdMap,
                    .write = writeUnit};
    co_await runSimplePull(std::move(pull));
}

QCoro::Task<void> DataSyncService::syncCategoryTree() {
    co_await syncCategories();
    co_await syncSubcategories();
}

QCoro::Task<void> DataSyncService::syncCategories() {
    const QString timeKey = QStringLiteral("categories");
    co_await m_db.run(
        [this](Session& s) { fillServerIdMap(s, Category::table(), m_maps.categoryIdMap); });

    ServerIdMap& map = m_maps.categoryIdMap;
    // Parents are linked once every page is stored, so that a child listed
    // before its parent, on its page or an earlier one, still finds it.
    JsonArray pulled;
    const QDateTime now = QDateTime::currentDateTime();
    PagedPull pull{
        .kind = timeKey,
        .path = QStringLiteral("/category/list"),
        .timeKey = timeKey,
        .pageSize = 1000,
        .items =
            [](const JsonValue& body) {
                return readList(body, QStringLiteral("categories"), QStringLiteral("data"));
            },
        .firstPageWithout = PagedPull::FirstPage::emptyEnds,
        .writePage =
            [&](Session& s, const JsonArray& page) {
                for (const JsonValue& item : page) {
                    writeCategory(s, item, map, now);
                    pulled.append(item);
                }
            },
        // Each reading links what it read.
        .finish = [&]() -> QCoro::Task<void> {
            const JsonArray read = std::exchange(pulled, {});
            if (read.isEmpty())
                co_return;
            co_await m_db.transaction([&](Session& s) { linkCategoryParents(s, read, map); });
        },
        .removalTable = Category::table().actualTableName(),
        .removeUnpulled = removeUnpulledRoots,
    };
    auto run = runPagedPull(std::move(pull));
    co_await run;
}

QCoro::Task<void> DataSyncService::syncSubcategories() {
    const Query rootsQuery{.where = QStringLiteral("parent_id IS NULL"),
                           .orderBy = QStringLiteral("rowid")};
    const auto roots = co_await m_db.select(Category::table(), rootsQuery);
    for (const Category& root : roots) {
        if (!root.serverId)
            continue;
        try {
            co_await syncSubcategoriesForParent(*root.serverId, root.id);
        } catch (const std::exception& error) {
            qCDebug(lcSync).noquote() << "DataSyncService: subcategory fetch failed for " +
                                             root.name + ": " + QString::fromUtf8(error.what());
        }
    }
}

QCoro::Task<void> DataSyncService::syncSubcategoriesForParent(QString parentServerId,
                                                              QString parentLocalId) {
    const QDateTime now = QDateTime::currentDateTime();
    PagedPull pull{
        .kind = QStringLiteral("subcategories"),
        .path = QStringLiteral("/sub/category/list"),
        .pageSize = 500,
        .extraQuery = {{QStringLiteral("category_id"), parentServerId}},
        .items =
            [](const JsonValue& body) {
                return readList(body, QStringLiteral("subCategories"), QStringLiteral("data"));
            },
        .writePage =
            [&](Session& s, const JsonArray& page) {
                for (const JsonValue& item : page)
                    writeSubcategory(s, item, parentLocalId, m_maps.categoryIdMap, now);
            },
        .deletionType = QStringLiteral("categories"),
    };
    auto run = runPagedPull(std::move(pull));
    co_await run;
}

QCoro::Task<void> DataSyncService::syncProducts() {
    const QString timeKey = QStringLiteral("products");
    // Products are written by server id, not through an id map: a catalogue
    // of hundreds of thousands would keep two texts and a node per product in
    // memory. The map is emptied, before and after, on the database's thread
    // where the other kinds read it, so that they fill it anew when they need it.
    co_await m_db.run([this](Session& s) {
        m_maps.productIdMap = {};
        fillWhenEmpty(s, Category::table(), m_maps.categoryIdMap);
        fillWhenEmpty(s, Brand::table(), m_maps.brandIdMap);
        fillWhenEmpty(s, Contact::table(), m_maps.contactIdMap);
    });
    QSet<QString> protectedServerIds;
    try {
        protectedServerIds = co_await m_db.run(
            [](Session& s) { return serverIdsOf(s, pendingStock(s).productIds); });
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote() << "DataSyncService: error reading the pending stock moves: " +
                                         QString::fromUtf8(error.what());
    }
    if (!protectedServerIds.isEmpty())
        qCDebug(lcSync).noquote() << QStringLiteral(
                                         "DataSyncService: protecting stock for %1 products "
                                         "with pending offline orders")
                                         .arg(protectedServerIds.size());

    const std::optional<QString> since = m_timestamps.get(timeKey);
    // Each commit rewrites the index pages its new random ids touched, so a
    // first pull, which inserts every product, writes in larger groups; but
    // two groups are held at once (about 1.3 kB a product) and the heap they
    // leave behind stays with the process, so they stay small: 10,000 cost
    // 200 bytes a product of peak memory up to 100,000 products, 2,000 about
    // 25, for a few percent more time.
    const std::size_t productsPerWrite = since ? 1000 : 2000;
    ProductGroupWriter writer(m_db, productsPerWrite, !since);
    // Whether a received product's stock was held back: the server's value
    // was not taken, so the pull time stays where it was and the next pull
    // asks for that product again, once this till's orders are sent.
    bool stockHeldBack = false;
    PagedPull pull{
        .kind = timeKey,
        .path = QStringLiteral("/product/list"),
        .timeKey = timeKey,
        .items =
            [](const JsonValue& body) {
                return readList(body, QStringLiteral("products"), QStringLiteral("data"));
            },
        .storePage = [&](const JsonArray& page) -> QCoro::Task<void> {
            // Stored as whole seconds, the same for every product of the page.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            for (const JsonValue& item : page) {
                try {
                    PulledProduct product = readProduct(item, m_maps, protectedServerIds, now);
                    if (product.quantity && protectedServerIds.contains(product.serverId))
                        stockHeldBack = true;
                    writer.add(std::move(product));
                } catch (const pulled_figures::UnreadableItem& unreadable) {
                    // Told once the pull ends; the stored product stays.
                    refuseLater({QStringLiteral("products"), serverId(item), unreadable.reason()});
                } catch (const std::exception& error) {
                    qCDebug(lcSync).noquote()
                        << "_upsertProduct error for id=" + textForm(item[QStringLiteral("id")]) +
                               ": " + QString::fromUtf8(error.what());
                }
            }
            return writer.writeWhenFull();
        },
        // What arrived before a failure is kept, as it would be page by page.
        .finish = [&]() { return writer.finish(); },
        .removalTable = Product::table().actualTableName(),
        .removeUnpulled =
            [](Session& s, const QSet<QString>& gone) {
                removeByServerIds(s, Product::table().actualTableName(), gone);
            },
        .timeMayMove =
            [&] {
                if (stockHeldBack)
                    qCDebug(lcSync).noquote()
                        << QStringLiteral("DataSyncService: product stock held back for "
                                          "unsent orders; products pull time kept");
                return !stockHeldBack;
            },
    };
    auto run = runPagedPull(std::move(pull));
    std::optional<PagedResult> paged;
    std::exception_ptr failure;
    try {
        paged = co_await run;
    } catch (...) {
        failure = std::current_exception();
    }
    co_await m_db.run([this](Session&) { m_maps.productIdMap = {}; });
    if (failure)
        std::rethrow_exception(failure);
    if (paged->complete)
        qCDebug(lcSync).noquote() << "DataSync: products sync complete";
}

QCoro::Task<void> DataSyncService::syncProductVariants() {
    const QString timeKey = QStringLiteral("product_variants");
    const QDateTime now = QDateTime::currentDateTime();
    bool written = false;
    // Whether a received variant's stock was held back for a change still to
    // be sent, or a variant was skipped for a product not held yet (its pull
    // failed, or a targeted sync did not bring it): the pull time then stays,
    // and the next pull asks again.
    bool stockHeldBack = false;
    bool parentMissing = false;
    // The server ids of the products of variants skipped, and of one product
    // a written variant named: once the pages are in, the server is asked
    // which of the first it no longer holds. A variant of a product the
    // server deleted is set aside and holds no pull time: no later pull
    // would bring its product.
    QSet<QString> missingParents;
    std::optional<QString> heldParent;
    PagedPull pull{
        .kind = timeKey,
        .path = QStringLiteral("/product-variant/list"),
        .timeKey = timeKey,
        // The server cuts its answer at the limit and tells, in "server_time",
        // the change time to go on from.
        .cursor =
            [](const JsonValue& body) {
                const JsonValue serverTime = body[QStringLiteral("server_time")];
                return serverTime.isNull() ? std::nullopt : std::optional(textForm(serverTime));
            },
        .failureText = QStringLiteral("DataSync: variant sync failed: "),
        .items =
            [](const JsonValue& body) {
                const JsonValue variants = body[QStringLiteral("variants")];
                if (!variants.isNull() && !variants.isArray())
                    throw std::runtime_error("variants is not a list");
                return ListReading{.items = variants.toArray()};
            },
        .writePage =
            [&](Session& s, const JsonArray& page) {
                fillServerIdMap(s, ProductVariant::table(), m_maps.variantIdMap);
                fillWhenEmpty(s, Product::table(), m_maps.productIdMap);
                const QHash<QString, QString> localOnly = localOnlyVariantKeys(s);
                const QSet<QString> protectedIds = pendingStock(s).variantIds;
                for (const JsonValue& item : page) {
                    if (item.isObject())
                        pulled_figures::writeOrRefuse(s, timeKey, serverId(item), [&] {
                            const VariantWrite written =
                                upsertVariant(s, item, localOnly, protectedIds, now);
                            stockHeldBack |= written == VariantWrite::stockHeldBack;
                            const QString parent = textForm(item[QStringLiteral("product_id")]);
                            if (written == VariantWrite::parentMissing)
                                missingParents.insert(parent);
                            else if (!heldParent && !parent.isEmpty())
                                heldParent = parent;
                        });
                }
                written = true;
            },
        .finish = [&]() -> QCoro::Task<void> {
            if (!written)
                co_return;
            if (!missingParents.isEmpty()) {
                auto asking =
                    deletedOnServer(QStringLiteral("products"), QStringLiteral("/product/list"),
                                    missingParents, heldParent);
                const QSet<QString> deleted = co_await std::move(asking);
                if (!deleted.isEmpty())
                    qCDebug(lcSync).noquote()
                        << QStringLiteral("DataSync: variants of %1 products the server deleted "
                                          "set aside")
                               .arg(deleted.size());
                missingParents -= deleted;
            }
            parentMissing = !missingParents.isEmpty();
            const int removed = co_await m_db.run(removeVariantDuplicates);
            if (removed > 0)
                qCDebug(lcSync).noquote()
                    << QStringLiteral("DataSync: cleaned %1 orphan variant duplicates")
                           .arg(removed);
        },
        .timeMayMove =
            [&] {
                if (stockHeldBack)
                    qCDebug(lcSync).noquote()
                        << QStringLiteral("DataSync: variant stock held back for unsent "
                                          "changes; variants pull time kept");
                if (parentMissing)
                    qCDebug(lcSync).noquote()
                        << QStringLiteral("DataSync: variants of products not held yet "
                                          "skipped; variants pull time kept");
                return !stockHeldBack && !parentMissing;
            },
    };
    auto run = runPagedPull(std::move(pull));
    const PagedResult paged = co_await run;
    if (!paged.complete)
        co_return;
    if (paged.count == 0)
        qCDebug(lcSync).noquote() << "DataSync: product variants sync complete (0 items)";
    else
        qCDebug(lcSync).noquote()
            << QStringLiteral("DataSync: synced %1 product variants").arg(paged.count);
}

DataSyncService::VariantWrite
DataSyncService::upsertVariant(Session& s, const JsonValue& item,
                               const QHash<QString, QString>& localOnly,
                               const QSet<QString>& protectedIds, const QDateTime& now) {
    const QString id = serverId(item);
    if (id.isEmpty()) {
        qCWarning(lcSync).noquote() << "DataSync: variant skipped: no usable id";
        return VariantWrite::done;
    }
    const QString productServerId = textForm(item[QStringLiteral("product_id")]);
    std::optional<QString> parent = lookUp(m_maps.productIdMap, item[QStringLiteral("product_id")]);
    // The map may be older than the product (its creation's answer stored since).
    if (!parent && !productServerId.isEmpty()) {
        parent =
            unmappedRowOf(s, Product::table().actualTableName(), productServerId, std::nullopt);
        if (parent)
            m_maps.productIdMap.insert(productServerId, *parent);
    }
    if (!parent) {
        qCDebug(lcSync).noquote() << "DataSync: variant " + id + " skipped - parent product " +
                                         productServerId + " not found";
        return VariantWrite::parentMissing;
    }
    ProductVariantsCompanion c = variantValues(item, *parent, now);
    const std::optional<double> quantity =
        pulled_figures::quantity(item, QStringLiteral("quantity"));

    std::optional<QString> localId = lookUp(m_maps.variantIdMap, item[QStringLiteral("id")]);
    // A variant made here whose creation's answer is not stored yet.
    if (!localId)
        localId =
            unmappedRowOf(s, ProductVariant::table().actualTableName(), id, echoedLocalIdOf(item));
    if (!localId) {
        const auto orphan = localOnly.constFind(variantKey(*parent, c.name.value()));
        if (orphan != localOnly.constEnd()) {
            localId = *orphan;
            qCDebug(lcSync).noquote()
                << "DataSync: variant " + id + " matched orphan by name \"" + c.name.value() + "\"";
        }
    }
    if (localId) {
        c.serverId = id;
        const bool heldBack = quantity && protectedIds.contains(*localId);
        if (heldBack)
            c.quantity = Value<double>::absent();
        if (s.update(ProductVariant::table(), c, QStringLiteral("id = ?"), {*localId}) > 0) {
            m_maps.variantIdMap.insert(id, *localId);
            return heldBack ? VariantWrite::stockHeldBack : VariantWrite::done;
        }
    }
    c.quantity = quantity.value_or(0.0);
    fillWhenUnset(c.sellingPrice, 0.0);
    fillWhenUnset(c.purchasePrice, 0.0);
    fillWhenUnset(c.tax, 0.0);
    fillWhenUnset(c.discount, 0.0);
    const QString newId = newLocalId();
    c.id = newId;
    c.serverId = id;
    c.createdAt = now;
    s.insert(ProductVariant::table(), c);
    m_maps.variantIdMap.insert(id, newId);
    return VariantWrite::done;
}
