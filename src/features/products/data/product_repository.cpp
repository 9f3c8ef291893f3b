/*
 * Stores products, queues their changes for the server and builds the queries that list them. A
 * write rounds the given values, writes the row and queues the payload in one transaction, so the
 * row and its queued change stand or fall together. Pages, key windows and the lists of
 * ProductLookup go through the local pageQuery, which picks between an ordered search by name, a
 * search narrowed by the trigram index and a plain indexed read. The watches have simpler queries
 * of their own, except that watchAll with a search also looks into variants.
 */
#include "features/products/data/product_repository.h"

#include "core/data/product_stock.h"
#include "core/data/repository_support.h"
#include "core/utils/money.h"
#include "core/utils/stock_units.h"
#include "features/products/data/product_variant_repository.h"

#include <QUuid>

#include <algorithm>

namespace {

const QString productEntity = QStringLiteral("product");
const ChangeRoute productCreate{.operation = QStringLiteral("create"),
                                .endpoint = QStringLiteral("/product/store"),
                                .method = QStringLiteral("POST")};
const ChangeRoute productUpdate{.operation = QStringLiteral("update"),
                                .endpoint = QStringLiteral("/product/update"),
                                .method = QStringLiteral("POST")};
const ChangeRoute productDelete{.operation = QStringLiteral("delete"),
                                .endpoint = QStringLiteral("/product/delete"),
                                .method = QStringLiteral("DELETE")};
const QString pieceUnit = QStringLiteral("piece");
const QString productFlatDiscount = QStringLiteral("flat");

// Prices and a flat discount are money, stored in the base currency's digits;
// a percentage discount stays as given. A stock beyond the quantity bound is
// refused as an amount beyond the money bound is.
NewProduct storedValues(Session& s, NewProduct p) {
    // Works on its own copy. Callers must use the returned values for both the row and the
    // payload, or the server would get other figures than the ones stored.
    stockUnits::requireInRange(p.quantity);
    p.sellingPrice = money::roundedToBase(s, p.sellingPrice);
    p.purchasePrice = money::roundedToBase(s, p.purchasePrice);
    if (p.discountType == productFlatDiscount)
        p.discount = money::roundedToBase(s, p.discount);
    return p;
}

// The type in force after the edit decides about rounding: the given one, else the stored one.
// With two digits, a discount of 12.346 given without a type becomes 12.35 on a product stored as
// "flat" and stays 12.346 on one of another type.
ProductChanges storedValues(Session& s, ProductChanges c, const QString& storedDiscountType) {
    if (c.quantity)
        stockUnits::requireInRange(*c.quantity);
    c.sellingPrice = money::roundedToBase(s, c.sellingPrice);
    c.purchasePrice = money::roundedToBase(s, c.purchasePrice);
    if (c.discount && c.discountType.value_or(storedDiscountType) == productFlatDiscount)
        c.discount = money::roundedToBase(s, *c.discount);
    return c;
}

// Falls back to "piece" both when no unit is given and when the unit's row, or its name, is not
// there.
QString unitType(Session& session, const std::optional<QString>& unitId) {
    if (!unitId)
        return pieceUnit;
    const SqlValue name =
        session.scalar(QStringLiteral("SELECT name FROM units WHERE id = ?"), {*unitId});
    return isNull(name) ? pieceUnit : sqlToText(name);
}

// Finds inactive products too; remove relies on that when it reads the row it has just switched
// off.
std::optional<Product> productById(Session& session, const QString& id) {
    return session.selectSingle(Product::table(),
                                {.where = QStringLiteral("id = ?"), .args = {id}});
}

// Both times come from the one `now`, so a product that was never edited has equal creation and
// update times.
ProductsCompanion newRow(const QString& id, const NewProduct& p, const QDateTime& now) {
    auto row = ProductsCompanion::insert(id, p.name, p.sellingPrice);
    row.nameAr = p.nameAr;
    row.code = p.code;
    row.purchasePrice = p.purchasePrice;
    row.quantity = p.quantity;
    row.tax = p.tax;
    row.discount = p.discount;
    row.discountType = p.discountType;
    row.categoryId = p.categoryId;
    row.brandId = p.brandId;
    row.unitId = p.unitId;
    row.supplierId = std::nullopt;
    row.image = std::nullopt;
    row.reorderLevel = p.reorderLevel;
    row.expiryDate = p.expiryDate;
    row.expiryAlertDays = p.expiryAlertDays;
    row.multiUnitEnabled = p.multiUnitEnabled;
    row.createdAt = now;
    row.updatedAt = now;
    return row;
}

// Columns left unset in the companion are not part of the update and keep their stored value. That
// is why the optional values go through setWhenGiven, while the two prices and the tax are
// assigned outright.
ProductsCompanion changedRow(const ProductChanges& c) {
    ProductsCompanion row;
    row.sellingPrice = c.sellingPrice;
    row.purchasePrice = c.purchasePrice;
    setWhenGiven(row.quantity, c.quantity);
    row.tax = c.tax;
    // Marks the row as holding a change the server does not have yet.
    row.synced = false;
    row.updatedAt = QDateTime::currentDateTime();
    setWhenGiven(row.name, c.name);
    setWhenGiven(row.nameAr, c.nameAr);
    setWhenGiven(row.code, c.code);
    setWhenGiven(row.discount, c.discount);
    setWhenGiven(row.discountType, c.discountType);
    setWhenGiven(row.categoryId, c.categoryId);
    setWhenGiven(row.brandId, c.brandId);
    setWhenGiven(row.unitId, c.unitId);
    setWhenGiven(row.reorderLevel, c.reorderLevel);
    setWhenGiven(row.expiryAlertDays, c.expiryAlertDays);
    setWhenGiven(row.multiUnitEnabled, c.multiUnitEnabled);
    // A given date wins over clearExpiryDate; with neither, the column stays unset and the stored
    // date is kept.
    if (c.expiryDate)
        row.expiryDate = *c.expiryDate;
    else if (c.clearExpiryDate)
        row.expiryDate = std::nullopt;
    return row;
}

// Expects the values storedValues returned, not the caller's. The product's own id goes out as
// "local_id", while category, brand and unit go out under their server id or, lacking one, their
// local id. A product without a code sends "" as "product_code" and null as "code".
JsonObject createPayload(Session& s, const QString& id, const NewProduct& p) {
    const auto categoryId = serverIdOrLocal(s, QStringLiteral("categories"), p.categoryId);
    const auto brandId = serverIdOrLocal(s, QStringLiteral("brands"), p.brandId);
    const auto unitId = serverIdOrLocal(s, QStringLiteral("units"), p.unitId);
    return JsonObject{
        {"local_id", id},
        {"name", p.name},
        {"name_ar", jsonOrNull(p.nameAr)},
        {"product_code", p.code.value_or(QString())},
        {"code", jsonOrNull(p.code)},
        {"selling_price", p.sellingPrice},
        {"purchase_price", p.purchasePrice},
        {"quantity", p.quantity},
        {"tax", p.tax},
        {"discount", p.discount},
        {"discount_type", p.discountType},
        {"category_id", jsonOrNull(categoryId)},
        {"brand_id", jsonOrNull(brandId)},
        {"unit_id", jsonOrNull(unitId)},
        {"unit_type", unitType(s, p.unitId)},
        {"unit_value", 1},
        {"supplier_id", JsonValue()},
        {"reorder_level", p.reorderLevel},
        {"expiry_date", jsonLocalDate(p.expiryDate)},
        {"expiry_alert_days", jsonOrNull(p.expiryAlertDays)},
        {"multi_unit_enabled", p.multiUnitEnabled},
    };
}

// Reads after the write, so the unit falls back to the stored one. The stock
// goes out only when the edit gave it and the product holds its own: the
// server keeps a product with variants at their sum.
JsonObject updatePayload(Session& s, const Product& stored, const ProductChanges& c,
                         bool variantsHoldStock) {
    const auto categoryId = serverIdOrLocal(s, QStringLiteral("categories"), c.categoryId);
    const auto brandId = serverIdOrLocal(s, QStringLiteral("brands"), c.brandId);
    const auto unitId = serverIdOrLocal(s, QStringLiteral("units"), c.unitId);
    // Name, discount and the other optional values come from the edit, so one that was left out
    // goes out as null. Id, quantity and version come from the stored row.
    JsonObject payload{
        {"id", stored.id},
        {"name", jsonOrNull(c.name)},
        {"name_ar", jsonOrNull(c.nameAr)},
        {"product_code", c.code.value_or(QString())},
        {"code", jsonOrNull(c.code)},
        {"selling_price", c.sellingPrice},
        {"purchase_price", c.purchasePrice},
        {"quantity", stored.quantity},
        {"tax", c.tax},
        {"discount", jsonOrNull(c.discount)},
        {"discount_type", jsonOrNull(c.discountType)},
        {"category_id", jsonOrNull(categoryId)},
        {"brand_id", jsonOrNull(brandId)},
        {"unit_id", jsonOrNull(unitId)},
        {"unit_type", unitType(s, c.unitId ? c.unitId : stored.unitId)},
        {"unit_value", 1},
        {"reorder_level", jsonOrNull(c.reorderLevel)},
        {"expiry_date", jsonLocalDate(c.expiryDate)},
        {"expiry_alert_days", jsonOrNull(c.expiryAlertDays)},
        {"multi_unit_enabled", jsonOrNull(c.multiUnitEnabled)},
        {"version", stored.version},
    };
    // The key is removed rather than set to null, so the payload says nothing about stock.
    if (!c.quantity || variantsHoldStock)
        payload.remove(QStringLiteral("quantity"));
    return payload;
}

NotFoundError productNotFound(const QString& id) {
    return NotFoundError(QStringLiteral("Product not found: %1").arg(id));
}

// A product's stock value as the stock orders and their index compute it.
const QString stockValueSql = QStringLiteral("quantity * purchase_price");

// A sort's order and its first key, which a window's bounds compare. By name
// the order is the one of the index on (active, name, code, name_ar), so a
// page reads the index in order and sorts nothing.
struct SortOrder {
    QString orderBy;
    QString key;
    // The direction of the key alone: the name that breaks ties ascends in the descending sorts
    // too.
    bool descending = false;
};

// An unknown sort falls through to name order. A new sort needs a case here and, when its key is
// new, one in ProductRepository::sortKey; without the latter its window bounds would be names
// compared with another column.
SortOrder sortOrderOf(const QString& sort) {
    if (sort == QLatin1String("priceAsc"))
        return {QStringLiteral("selling_price ASC, name ASC"), QStringLiteral("selling_price")};
    if (sort == QLatin1String("priceDesc"))
        return {QStringLiteral("selling_price DESC, name ASC"), QStringLiteral("selling_price"),
                true};
    if (sort == QLatin1String("newest"))
        return {QStringLiteral("created_at DESC, name ASC"), QStringLiteral("created_at"), true};
    // The stock orders read the indexes on quantity and on stock value.
    if (sort == QLatin1String("quantityAsc"))
        return {QStringLiteral("quantity ASC, name ASC"), QStringLiteral("quantity")};
    if (sort == QLatin1String("quantityDesc"))
        return {QStringLiteral("quantity DESC, name ASC"), QStringLiteral("quantity"), true};
    if (sort == QLatin1String("valueDesc"))
        return {QStringLiteral("quantity * purchase_price DESC, name ASC"), stockValueSql, true};
    return {QStringLiteral("name ASC, code ASC, name_ar ASC"), QStringLiteral("name")};
}

// The search pattern is bound, never spliced; "%" and "_" typed by the user
// keep their LIKE meaning. A search the trigram index narrows reads the rows
// it names by rowid and sorts them: the unary "+" keeps the planner from
// walking the (active, name) index instead. A page in name order finds its
// rows through the ordered search (core/db/ordered_search.h), each row decided
// by the same condition, and then reads just those rows: a text the index
// cannot narrow (too short, or held by too many rows) costs no scan, and one
// it can costs no read of every row holding it. A text whose characters and
// pairs are common but which few rows hold ("cofee") is walked among the
// rows the trigram index names once the walk has not filled the page soon.
Query pageQuery(Session& session, const ProductPageQuery& page,
                std::optional<qint64> limit = ProductRepository::pageSize,
                const ProductKeyRange& range = {}) {
    // Placeholders are numbered by hand: each argument is appended first, and the size of `args`
    // is then its number. The search pattern has to come first, because its clause says ?1
    // outright. A search with two categories and a stock limit binds the pattern as ?1, the
    // categories as ?2 and ?3 and the limit as ?4.
    QStringList clauses;
    SqlArgs args;
    const SortOrder order = sortOrderOf(page.sort);
    const bool searched = page.search && !page.search->isEmpty();
    // A page (or a window up to a key) in name order: the ordered search.
    const OrderedSearch* ordered =
        searched && order.key == QLatin1String("name") && (limit || range.to)
            ? OrderedSearch::of(session, AppDatabase::productOrder())
            : nullptr;
    std::optional<QString> narrowedTo;
    if (searched) {
        // For the ordered search only the pattern is made here; the trigram index is asked later,
        // through `narrowing`, and only if the ordered search calls for it.
        const ListSearch search =
            ordered ? ListSearch::of(*page.search, std::nullopt)
                    : ListSearch::of(session, AppDatabase::productSearch(), *page.search);
        narrowedTo = search.rowids;
        clauses << QStringLiteral("(name LIKE ?1 OR code LIKE ?1 OR name_ar LIKE ?1)");
        args << search.pattern;
    }
    // The same categories as in the clause, handed to the ordered search. Unset means no
    // restriction, so an empty categoryIds list without a single id lists products of all
    // categories.
    std::optional<QStringList> groups;
    if (page.categoryIds && !page.categoryIds->isEmpty()) {
        QStringList marks;
        for (const QString& id : *page.categoryIds) {
            args << id;
            marks << QStringLiteral("?%1").arg(args.size());
        }
        clauses << QStringLiteral("category_id IN (%1)").arg(marks.join(QStringLiteral(", ")));
        groups = *page.categoryIds;
    } else if (page.categoryId) {
        args << *page.categoryId;
        clauses << QStringLiteral("category_id = ?%1").arg(args.size());
        groups = QStringList{*page.categoryId};
    }
    if (page.maxQuantity) {
        args << *page.maxQuantity;
        clauses << QStringLiteral("quantity <= ?%1").arg(args.size());
    }
    if (page.stockedOnly)
        clauses << QStringLiteral("product_type <> 'service'");
    // Bounds follow the direction of the list, not the size of the values: `from` is where the
    // window starts. In an ascending sort it becomes ">=" and `to` becomes "<=". In a descending
    // one they swap, so a "priceDesc" window from 90 to 40 reads selling_price <= 90 and
    // selling_price >= 40. Both ends are included.
    const auto bound = [&](const std::optional<SqlValue>& value, bool upper) {
        if (!value)
            return;
        args << *value;
        clauses << QStringLiteral("%1 %2 ?%3")
                       .arg(order.key,
                            upper != order.descending ? QStringLiteral("<=") : QStringLiteral(">="))
                       .arg(args.size());
    };
    bound(range.from, false);
    bound(range.to, true);

    if (ordered) {
        // There is at least one clause here, as `ordered` is set only with a search. The text ends
        // in "AND" because the rowid clause is put behind it.
        const QString condition = QStringLiteral("+active = 1 AND ") +
                                  clauses.join(QStringLiteral(" AND ")) + QStringLiteral(" AND ");
        // Names the placeholder after the last one in use. Both users append exactly one rowid
        // array to the same arguments, the chunk check below and the final query, so one clause
        // serves both: with a pattern and one category it refers to ?3. An argument added to
        // `args` between here and the final query would shift that number.
        const QString among =
            ListSearch::amongClause(QStringLiteral("rowid"), int(args.size()) + 1);
        const QString chunkSql =
            QStringLiteral("SELECT rowid FROM products WHERE ") + condition + among;
        // Finds the rowids of the page in name order. The ordered search proposes rows in chunks,
        // and the second callback tells which of them meet the full condition, including stock,
        // category and bounds.
        const QList<qint64> rows = ordered->page(
            session,
            {.typed = *page.search,
             .groups = groups,
             .from = range.from,
             .to = range.to,
             .skip = page.offset,
             .count = limit,
             .narrowing = [&]() -> std::optional<QList<qint64>> {
                 // LIKE reads its pattern up to a NUL; the
                 // index would read past it.
                 if (page.search->contains(QChar(0)))
                     return std::nullopt;
                 return AppDatabase::productSearch().candidates(session, *page.search);
             }},
            [&](const QList<qint64>& chunk) {
                // A fresh copy for each chunk, so that the rowid array always lands on the same
                // placeholder.
                SqlArgs chunkArgs = args;
                chunkArgs << rowidArray(chunk);
                QSet<qint64> matched;
                for (const ResultRow& row : session.customSelect(chunkSql, chunkArgs))
                    matched.insert(row.integer(QStringLiteral("rowid")));
                return matched;
            });
        // The offset went to the ordered search as `skip`, so the query returned here sets none;
        // adding it would skip rows a second time.
        args << rowidArray(rows);
        // The rowid breaks ties as the (active, name) index does.
        return Query{.where = condition + among,
                     .args = args,
                     .orderBy = QLatin1Char('+') + order.orderBy + QStringLiteral(", rowid ASC"),
                     .limit = limit};
    }
    // Reached without a search, in a sort other than by name, when there is neither a limit nor an
    // upper bound, or when no ordered search is available. The condition then stands on its own,
    // which counting relies on.
    const bool narrowed = narrowedTo.has_value();
    if (narrowed) {
        // The rowids the index named travel as one bound value. They only narrow the read: the
        // LIKE clause still decides each row.
        args << *narrowedTo;
        clauses << ListSearch::amongClause(QStringLiteral("rowid"), int(args.size()));
    }
    // Put in front after all else, so the condition is never empty. It binds nothing and leaves
    // the placeholder numbers as they are.
    clauses.prepend(narrowed ? QStringLiteral("+active = 1") : QStringLiteral("active = 1"));
    return Query{.where = clauses.join(QStringLiteral(" AND ")),
                 .args = args,
                 .orderBy = narrowed ? QLatin1Char('+') + order.orderBy : order.orderBy,
                 .limit = limit,
                 .offset = page.offset};
}

// One pattern, lower-cased on both sides, over the product's and its active
// variants' texts; EXISTS lists a product once however many variants match.
// %2 narrows it to the rows the trigram indexes name (or is empty).
const QString searchAllSql = QStringLiteral(
    "SELECT %1 FROM products p WHERE %2p.active = 1 AND ("
    "LOWER(p.name) LIKE ?1 OR LOWER(p.code) LIKE ?1 OR LOWER(p.name_ar) LIKE ?1 "
    "OR EXISTS (SELECT 1 FROM product_variants v WHERE v.product_id = p.id AND v.active = 1 "
    "AND (LOWER(v.name) LIKE ?1 OR LOWER(v.code) LIKE ?1 OR LOWER(v.barcode) LIKE ?1 "
    "OR LOWER(v.name_ar) LIKE ?1))) ORDER BY %3p.name ASC");

// The products that may hold `lowered` in their own texts or in a
// variant's; none when either index cannot narrow it.
std::optional<QList<qint64>> productsOrVariantsHolding(Session& s, const QString& lowered) {
    // An unset result means the index cannot narrow the text, an empty list means it names no row.
    // Both indexes must give a list: with one of them missing, products that match only there
    // would be lost.
    const auto own = AppDatabase::productSearch().candidates(s, lowered);
    if (!own)
        return std::nullopt;
    const auto variants = AppDatabase::productVariantSearch().candidates(s, lowered);
    if (!variants)
        return std::nullopt;
    QList<qint64> rowids = *own;
    // Variant rows are turned into the rows of their products, since the search lists products.
    if (!variants->isEmpty()) {
        const auto rows =
            s.customSelect(QStringLiteral("SELECT p.rowid AS product_row FROM product_variants v "
                                          "JOIN products p ON p.id = v.product_id "
                                          "WHERE v.rowid IN (SELECT value FROM json_each(?1))"),
                           {rowidArray(*variants)});
        for (const ResultRow& row : rows)
            rowids.append(row.integer(QStringLiteral("product_row")));
        // std::unique drops only neighbouring duplicates, so the sort has to come first. A product
        // found by its own name and by a variant appears twice: 7, 3, 7 becomes 3, 7, 7 and then
        // 3, 7.
        std::sort(rowids.begin(), rowids.end());
        rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
    }
    // Each list may be short enough while both together are not, so the limit is checked again on
    // the merged one.
    if (rowids.size() > TextSearchIndex::narrowingLimit)
        return std::nullopt;
    return rowids;
}

} // namespace

ProductRepository::ProductRepository(AppDatabase& db, SyncQueueDao& queue)
    : m_db(db)
    , m_queue(queue) {}

// Opens a transaction around the static create, which callers with a transaction of their own use
// directly.
QCoro::Task<QString> ProductRepository::create(NewProduct product) {
    return m_db.transaction([product](Session& s) { return create(s, product); });
}

// The values are checked and rounded before the insert, so a refused quantity leaves nothing
// written. The payload is built from the same rounded values as the row. The returned id is the
// local one, made here without asking the server.
QString ProductRepository::create(Session& s, const NewProduct& given) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const NewProduct product = storedValues(s, given);
    s.insert(Product::table(), newRow(id, product, QDateTime::currentDateTime()));
    queueChange(s, productEntity, id, productCreate, createPayload(s, id, product));
    return id;
}

QCoro::Task<void> ProductRepository::update(QString id, ProductChanges changes) {
    return m_db.transaction([id, changes](Session& s) { update(s, id, changes); });
}

// Must run inside a transaction, as the row, the stock settled after it and the queued change
// belong together. The order matters: the old row supplies the discount type for rounding, and the
// payload is built last.
void ProductRepository::update(Session& s, const QString& id, const ProductChanges& given) {
    const auto before = productById(s, id);
    if (!before)
        throw productNotFound(id);
    const ProductChanges changes = storedValues(s, given, before->discountType);
    s.update(Product::table(), changedRow(changes), QStringLiteral("id = ?"), {id});
    // Runs after the update, since the edit may just have written a quantity to a product whose
    // variants hold the stock. A value in the result means they do, and the payload then leaves
    // the quantity out.
    const bool variantsHoldStock = settleProductStock(s, id).has_value();
    // Read again, because `before` is out of date by now: the payload takes the quantity, unit and
    // version from the row as it stands after the update and the settling.
    const auto stored = productById(s, id);
    queueChange(s, productEntity, id, productUpdate,
                updatePayload(s, *stored, changes, variantsHoldStock));
}

// The row is kept and only made inactive, so documents that refer to the product still find it. An
// id that matches no row throws before anything is queued.
QCoro::Task<void> ProductRepository::remove(QString id) {
    return m_db.transaction([id](Session& s) {
        ProductsCompanion row;
        row.active = false;
        row.synced = false;
        if (s.update(Product::table(), row, QStringLiteral("id = ?"), {id}) == 0)
            throw productNotFound(id);
        // Without a server id the local id goes out; the push holds the change
        // until the product's creation has reached the server.
        const QString target = productById(s, id)->serverId.value_or(id);
        // The queue entry is filed under the local id, whichever id the payload carries.
        queueChange(s, productEntity, id, productDelete, JsonObject{{"id", target}});
    });
}

QCoro::Task<std::optional<Product>> ProductRepository::getById(QString id) {
    return m_db.run([id](Session& s) { return productById(s, id); });
}

QCoro::Task<QList<Product>> ProductRepository::getPage(ProductPageQuery query) {
    return m_db.run([query](Session& s) { return selectPage(s, query); });
}

QList<Product> ProductRepository::selectPage(Session& session, const ProductPageQuery& query) {
    return session.select(Product::table(), pageQuery(session, query));
}

// Gives other readers the query of a page without running it, so that they can select or count
// with it in their own session.
Query ProductRepository::rowsQuery(Session& session, const ProductPageQuery& query,
                                   std::optional<qint64> limit, const ProductKeyRange& range) {
    return pageQuery(session, query, limit, range);
}

// Gives the value a product has in the sort's first key, for use as a bound of a ProductKeyRange.
// It must agree with the SQL key of sortOrderOf: for "valueDesc", 4 in stock at a purchase price
// of 2.5 gives 10, just as quantity * purchase_price does in the database. Sorts without a case of
// their own use the name.
SqlValue ProductRepository::sortKey(const QString& sort, const Product& product) {
    const QString key = sortOrderOf(sort).key;
    if (key == QLatin1String("selling_price"))
        return toSql(product.sellingPrice);
    if (key == QLatin1String("created_at"))
        return toSql(product.createdAt);
    if (key == QLatin1String("quantity"))
        return toSql(product.quantity);
    if (key == stockValueSql)
        return toSql(product.quantity * product.purchasePrice);
    return toSql(product.name);
}

// With a range the window stays on the same keys when rows before it are added or removed, which
// an offset would not do. Without a count it takes all rows within the bounds.
QCoro::Task<QList<Product>> ProductRepository::getRows(ProductPageQuery query,
                                                       ProductKeyRange range,
                                                       std::optional<qint64> count) {
    return m_db.run([query, range, count](Session& s) {
        return s.select(Product::table(), pageQuery(s, query, count, range));
    });
}

std::unique_ptr<Watch<QList<Product>>> ProductRepository::watchAll(std::optional<QString> search) {
    // Without a search no variant is read, so watching the products table is enough.
    if (!search || search->isEmpty())
        return m_db.watchSelect(Product::table(), {.where = QStringLiteral("active = 1"),
                                                   .orderBy = QStringLiteral("name ASC")});
    // Lower-cased once here, to meet the LOWER() around each column in the SQL.
    const QString lowered = search->toLower();
    const QString columns = Product::table().selectList(QStringLiteral("p"));
    // Both tables are watched, because a renamed or deactivated variant can change which products
    // match.
    return m_db.watch<QList<Product>>(
        {Product::table().actualTableName(), ProductVariant::table().actualTableName()},
        [lowered, columns](Session& s) {
            // Worked out anew on each run: the rows the indexes name change with the data, and a
            // list kept from the first run would miss products added later.
            const ListSearch search =
                ListSearch::of(lowered, productsOrVariantsHolding(s, lowered));
            SqlArgs args{search.pattern};
            QString sql;
            // The rowid array is bound as ?2, after the pattern. The first "+" ends up before
            // p.active and the second before p.name in ORDER BY, which keeps the planner from
            // choosing an index on those columns over the rowids.
            if (search.narrowed()) {
                args << *search.rowids;
                sql = searchAllSql.arg(columns,
                                       ListSearch::amongClause(QStringLiteral("p.rowid"), 2) +
                                           QStringLiteral(" AND +"),
                                       QStringLiteral("+"));
            } else {
                sql = searchAllSql.arg(columns, QString(), QString());
            }
            QList<Product> products;
            // Columns are selected and mapped under the same prefix "p"; the two must stay alike
            // for the mapping to find them.
            for (const ResultRow& row : s.customSelect(sql, args))
                products.append(Product::table().map(row, QStringLiteral("p")));
            return products;
        });
}

// Lists the products filed directly under this category; those of its subcategories are not
// included.
std::unique_ptr<Watch<QList<Product>>> ProductRepository::watchByCategory(QString categoryId) {
    return m_db.watchSelect(Product::table(),
                            {.where = QStringLiteral("active = 1 AND category_id = ?"),
                             .args = {categoryId},
                             .orderBy = QStringLiteral("name ASC")});
}

std::unique_ptr<Watch<QList<Category>>> ProductRepository::watchCategories() {
    return m_db.watchSelect(Category::table(), {.where = QStringLiteral("active = 1"),
                                                .orderBy = QStringLiteral("name ASC")});
}
