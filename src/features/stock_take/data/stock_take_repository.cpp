/*
 * Keeps stock takes and their lines in the local database and queues for the server what it has to
 * learn of them. Creation copies the system quantities of the products in scope into lines;
 * counting rewrites a line's counted quantity and variance; completing, cancelling and removing
 * end the stock take. The functions that take a Session work inside their caller's transaction,
 * while the task methods open one, so local rows and queued payload are stored together. Payloads
 * are read from the stored lines and name records by server id where there is one, else by local
 * id. The remaining methods only read, by name order, range and search.
 */
#include "features/stock_take/data/stock_take_repository.h"

#include "core/data/repository_support.h"
#include "core/db/text_search.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/log_categories.h"
#include "core/utils/ordered_json.h"
#include "core/utils/stock_units.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

namespace {

// The queue files changes under an entity and a local id. Creation, completion, cancelling and
// deletion share this entity under the stock take's id, which lets remove find the unsent ones;
// counts go under the other entity with the line's id.
const QString stockTakeEntity = QStringLiteral("stock_take");
const QString stockTakeCountEntity = QStringLiteral("stock_take_count");
const QString stockTakeStorePath = QStringLiteral("/stock-take/store");
const QString stockTakeCountPath = QStringLiteral("/stock-take/count");
const QString stockTakeCompletePath = QStringLiteral("/stock-take/complete");

QString newStockTakeId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Every request here is a POST, even a deletion, so the operation text and the endpoint alone tell
// the changes apart.
ChangeRoute stockTakeRoute(const QString& operation, const QString& endpoint) {
    return ChangeRoute{
        .operation = operation, .endpoint = endpoint, .method = QStringLiteral("POST")};
}

// A server id as the server takes it: a whole number when it reads as one.
JsonValue stockTakeIdJson(const QString& id) {
    // The whole text must read as a number: "42" is sent as 42, while "42a" or a UUID leaves the
    // flag false and is sent as text.
    bool whole = false;
    const qint64 number = id.toLongLong(&whole);
    return whole ? JsonValue(number) : JsonValue(id);
}

// The local date-time without a zone, to the millisecond.
QString stockTakeDateText(const QDateTime& date) {
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<StockTake> stockTakeById(Session& s, const QString& id) {
    return s.selectSingle(StockTake::table(), {.where = QStringLiteral("id = ?"), .args = {id}});
}

// Names can repeat within a stock take, so the id settles ties and the order stays the same from
// one read to the next. The paged query uses this order too.
const QString itemOrder = QStringLiteral("product_name ASC, id ASC");

QList<StockTakeItem> itemsOf(Session& s, const QString& stockTakeId) {
    return s.select(StockTakeItem::table(), {.where = QStringLiteral("stock_take_id = ?"),
                                             .args = {stockTakeId},
                                             .orderBy = itemOrder});
}

// One product of a scope, with what its lines need.
struct ScopedProduct {
    QString id;
    // None for a product that the server has not given an id yet.
    std::optional<QString> serverId;
    QString name;
    double quantity = 0.0;
    // When set, the product's own quantity is not used: its variants get the lines instead.
    bool hasVariants = false;
};

struct ScopedVariant {
    QString id;
    QString name;
    double quantity = 0.0;
};

// The scope's condition on the products (alias p), bound; none for every
// active product, and an impossible one for a scope that names nothing.
QString scopeCondition(const QString& scopeType, const std::optional<QString>& scopeValue,
                       SqlArgs& args) {
    // The placeholder's number is the size of args after the value is added, so args must reach
    // the query with its values in the same order. Both scoped queries reuse the one condition and
    // must therefore call the products table p.
    if (scopeType == StockTakeRepository::categoryScope) {
        // The condition "0" is false for every row, so a category scope without a category gives a
        // stock take with no lines, rather than one over all products.
        if (!scopeValue || scopeValue->isEmpty())
            return QStringLiteral("0");
        args << *scopeValue;
        return QStringLiteral("p.category_id = ?%1").arg(args.size());
    }
    if (scopeType == StockTakeRepository::productScope) {
        QJsonArray ids;
        // A missing value splits into one empty piece, which is skipped like any blank between
        // commas: "a, b,," gives the ids a and b.
        for (const QString& piece : scopeValue.value_or(QString()).split(QLatin1Char(','))) {
            const QString id = piece.trimmed();
            if (!id.isEmpty())
                ids.append(id);
        }
        if (ids.isEmpty())
            return QStringLiteral("0");
        // The ids are bound as one JSON array, such as ["a","b"], that json_each unfolds into
        // rows. The statement thus has a single placeholder however many ids there are, and an id
        // given twice still selects its product once.
        args << QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact));
        return QStringLiteral("p.id IN (SELECT value FROM json_each(?%1))").arg(args.size());
    }
    // An empty condition tells the callers to add no clause at all, which is how a full scope or
    // an unknown scope type takes in every product.
    return {};
}

// Services are left out here. Since create walks this list to make its lines, what is missing from
// it gets no line, whatever scopedVariants returns.
QList<ScopedProduct> scopedProducts(Session& s, const QString& condition, const SqlArgs& args) {
    QString sql = QStringLiteral("SELECT p.id, p.server_id, p.name, p.quantity, p.has_variants "
                                 "FROM products p WHERE p.active = 1 "
                                 "AND p.product_type <> 'service'");
    if (!condition.isEmpty())
        sql += QStringLiteral(" AND ") + condition;
    sql += QStringLiteral(" ORDER BY p.name ASC");
    QList<ScopedProduct> products;
    for (const ResultRow& row : s.customSelect(sql, args))
        products.append({.id = row.text(QStringLiteral("id")),
                         .serverId = row.textOrNull(QStringLiteral("server_id")),
                         .name = row.text(QStringLiteral("name")),
                         .quantity = row.real(QStringLiteral("quantity")),
                         .hasVariants = row.boolean(QStringLiteral("has_variants"))});
    return products;
}

// The active variants of the scope's products with variants, by product and
// sort order.
QHash<QString, QList<ScopedVariant>> scopedVariants(Session& s, const QString& condition,
                                                    const SqlArgs& args) {
    // This query does not look at the product type, so it may return variants of a service. They
    // have no effect, because create looks variants up only for the products that scopedProducts
    // returned.
    QString sql =
        QStringLiteral("SELECT v.id, v.product_id, v.name, v.quantity FROM product_variants v "
                       "JOIN products p ON p.id = v.product_id "
                       "WHERE v.active = 1 AND p.active = 1 AND p.has_variants = 1");
    if (!condition.isEmpty())
        sql += QStringLiteral(" AND ") + condition;
    // Rows are appended in the order they arrive, so each product's list keeps its sort order,
    // with the rowid settling equal positions. The order of the hash's keys means nothing.
    sql += QStringLiteral(" ORDER BY v.product_id, v.sort_order ASC, v.rowid ASC");
    QHash<QString, QList<ScopedVariant>> variants;
    for (const ResultRow& row : s.customSelect(sql, args))
        variants[row.text(QStringLiteral("product_id"))].append(
            {.id = row.text(QStringLiteral("id")),
             .name = row.text(QStringLiteral("name")),
             .quantity = row.real(QStringLiteral("quantity"))});
    return variants;
}

// Stores one line with the name and system quantity as they are now; later changes to the product
// do not reach the line through this code. A variant's line holds its product's id as well, with
// variantId telling it from a line of the product itself.
void insertLine(Session& s, const QString& stockTakeId, const QString& productId,
                const std::optional<QString>& variantId, const QString& name, double quantity) {
    auto line =
        StockTakeItemsCompanion::insert(newStockTakeId(), stockTakeId, productId, name, quantity);
    line.variantId = variantId;
    line.countedQuantity = 0.0;
    // The variance is counted minus system, and nothing is counted yet: a system quantity of 10
    // starts at -10. A line with a system quantity of 0 therefore counts as matched from the
    // start.
    line.variance = -quantity;
    line.synced = false;
    s.insert(StockTakeItem::table(), line);
}

// The creation's lines as stored, by product name: the product's server id
// as text (its local id without one), its name and the two quantities.
JsonArray creationLines(Session& s, const QString& stockTakeId) {
    // Reads the lines back inside the transaction that has just inserted them, so the payload
    // carries what was stored. The left join keeps a line even when its product row is not found.
    JsonArray lines;
    const QList<ResultRow> rows = s.customSelect(
        QStringLiteral("SELECT i.product_id, p.server_id, i.product_name, i.system_quantity, "
                       "i.counted_quantity FROM stock_take_items i "
                       "LEFT JOIN products p ON p.id = i.product_id "
                       "WHERE i.stock_take_id = ?1 ORDER BY i.product_name ASC, i.id ASC"),
        {stockTakeId});
    lines.reserve(rows.size());
    for (const ResultRow& row : rows) {
        // A server id that is null and one that is empty are treated alike: both fall back to the
        // local product id.
        const QString serverId = row.textOrNull(QStringLiteral("server_id")).value_or(QString());
        lines.append(JsonObject{
            {"product_id", serverId.isEmpty() ? row.text(QStringLiteral("product_id")) : serverId},
            {"product_name", row.text(QStringLiteral("product_name"))},
            {"system_quantity", row.real(QStringLiteral("system_quantity"))},
            {"counted_quantity", row.real(QStringLiteral("counted_quantity"))}});
    }
    return lines;
}

// A server id as sent: a whole number when it reads as one, else the text;
// the local id when the row has none (the push puts the server's in).
JsonValue serverIdJsonOr(const std::optional<QString>& serverId, const QString& localId) {
    return serverId && !serverId->isEmpty() ? stockTakeIdJson(*serverId) : JsonValue(localId);
}

// What a line names its product or variant by: the record's server id; its
// local id while it is here without one (the push waits for its creation);
// the id the line holds when that is the server's (a line pulled before its
// product was known, or one whose product a pull deleted). None for a record
// gone from here that never reached the server: the server cannot know it.
std::optional<JsonValue> lineReference(const std::optional<QString>& held,
                                       const std::optional<QString>& serverId, bool present) {
    // The server id of the joined record goes first, ahead of the id held by the line, since the
    // line may hold a local id that the server does not know.
    if (serverId && !serverId->isEmpty())
        return stockTakeIdJson(*serverId);
    if (!held || held->isEmpty())
        return std::nullopt;
    // The record exists here without a server id, so its local id can stand in until the push
    // resolves it. This must come before the UUID test below, which would otherwise drop a record
    // that is only waiting for its creation.
    if (present)
        return JsonValue(*held);
    // With the record gone, only the form of the held id tells its origin: "42" is taken for a
    // server id and sent as 42, while a UUID is one made locally and leads to no reference.
    if (!payload_resolver::looksLikeUuid(*held))
        return stockTakeIdJson(*held);
    return std::nullopt;
}

// The completion's lines: each line's product, its quantities and variance,
// and its variant when it has one. A line naming a product or variant that
// is gone without a server id is left out, so that the completion never
// waits for it and every other count reaches the server.
JsonArray completionLines(Session& s, const QString& stockTakeId) {
    JsonArray lines;
    // A missing record and a record without a server id both give a null server_id through the
    // left joins. The two present columns tell them apart, and lineReference treats the cases
    // differently.
    const QList<ResultRow> rows = s.customSelect(
        QStringLiteral("SELECT i.product_id, p.server_id AS product_server_id, "
                       "p.id IS NOT NULL AS product_present, i.variant_id, "
                       "v.server_id AS variant_server_id, v.id IS NOT NULL AS variant_present, "
                       "i.system_quantity, i.counted_quantity, i.variance "
                       "FROM stock_take_items i "
                       "LEFT JOIN products p ON p.id = i.product_id "
                       "LEFT JOIN product_variants v ON v.id = i.variant_id "
                       "WHERE i.stock_take_id = ?1 ORDER BY i.product_name ASC, i.id ASC"),
        {stockTakeId});
    lines.reserve(rows.size());
    for (const ResultRow& row : rows) {
        const auto product = lineReference(row.textOrNull(QStringLiteral("product_id")),
                                           row.textOrNull(QStringLiteral("product_server_id")),
                                           row.boolean(QStringLiteral("product_present")));
        // A line without a variant must not be confused with one whose variant cannot be named.
        // The first is sent with its product alone; the second is dropped, as sending it would
        // report a variant's count as that of the whole product.
        const auto variantId = row.textOrNull(QStringLiteral("variant_id"));
        const auto variant =
            variantId
                ? lineReference(variantId, row.textOrNull(QStringLiteral("variant_server_id")),
                                row.boolean(QStringLiteral("variant_present")))
                : std::nullopt;
        // Only the payload loses the line; its row stays stored with its count.
        if (!product || (variantId && !variant)) {
            qCDebug(lcDb) << "stock take" << stockTakeId << "completes without the line of"
                          << row.text(QStringLiteral("product_id")) << "gone from here";
            continue;
        }
        JsonObject line{{"product_id", *product},
                        {"system_quantity", row.real(QStringLiteral("system_quantity"))},
                        {"counted_quantity", row.real(QStringLiteral("counted_quantity"))},
                        {"variance", row.real(QStringLiteral("variance"))}};
        if (variant)
            line.insert(QStringLiteral("variant_id"), *variant);
        lines.append(JsonValue(std::move(line)));
    }
    return lines;
}

// Turns an empty stored id into none, so that callers need only ask whether there is a value to
// know if the server holds the stock take.
std::optional<QString> serverIdOf(const StockTake& take) {
    if (take.serverId && !take.serverId->isEmpty())
        return take.serverId;
    return std::nullopt;
}

// Changes the local row only and checks nothing. The callers test the current status first and
// queue the matching request in the same transaction.
void setStatus(Session& s, const QString& id, StockTakeStatus status) {
    StockTakesCompanion change;
    change.status = statusWire(status);
    change.synced = false;
    s.update(StockTake::table(), change, QStringLiteral("id = ?"), {id});
}

} // namespace

// Compares with exactly 0, without a tolerance, as getCountFigures does in SQL. A variance that is
// not a number equals nothing, so its line counts as a variance.
int StockTakeWithItems::matchedItems() const {
    int matched = 0;
    for (const StockTakeItem& item : items)
        if (item.variance == 0.0)
            ++matched;
    return matched;
}

// Writes queue their changes through queueChange inside their own transaction.
StockTakeRepository::StockTakeRepository(AppDatabase& db, SyncQueueDao&)
    : m_db(db) {}

// Works from the references stored at this moment and reserves nothing: two calls with no stock
// take stored in between give the same text.
QString StockTakeRepository::nextReference(Session& session) {
    static const QRegularExpression number(QStringLiteral("ST-([0-9]+)"));
    qint64 largest = 0;
    for (const ResultRow& row :
         session.customSelect(QStringLiteral("SELECT reference FROM stock_takes"))) {
        // The pattern is not anchored, so the first "ST-" followed by digits counts wherever it
        // stands in the reference. References without one are passed over.
        const QRegularExpressionMatch match = number.match(row.text(QStringLiteral("reference")));
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 value = match.captured(1).toLongLong(&ok);
        // Digits too long for a 64-bit number fail to convert and count as 0, so they do not
        // affect the result.
        largest = std::max(largest, ok ? value : 0);
    }
    // Four is the least width, not a limit: with no references the result is ST-0001, after
    // ST-0009 comes ST-0010, and after ST-12345 comes ST-12346.
    return QStringLiteral("ST-") + QStringLiteral("%1").arg(largest + 1, 4, 10, QLatin1Char('0'));
}

QCoro::Task<QString> StockTakeRepository::getNextReference() {
    return m_db.run([](Session& s) { return nextReference(s); });
}

// Must run inside a transaction, as it writes the header, the lines and the queued creation in
// separate steps that belong together. The task version below supplies one.
QString StockTakeRepository::create(Session& s, const StockTakeInput& input) {
    const QString id = newStockTakeId();
    const QDateTime now = QDateTime::currentDateTime();
    auto row = StockTakesCompanion::insert(id, input.reference, input.date);
    row.notes = input.notes;
    row.scopeType = input.scopeType;
    row.scopeValue = input.scopeValue;
    row.status = statusWire(StockTakeStatus::inProgress);
    row.synced = false;
    row.createdAt = now;
    s.insert(StockTake::table(), row);

    // The condition and its bound values are built once and given to both queries, so products and
    // variants are chosen by the same scope.
    SqlArgs args;
    const QString condition = scopeCondition(input.scopeType, input.scopeValue, args);
    const QList<ScopedProduct> products = scopedProducts(s, condition, args);
    const QHash<QString, QList<ScopedVariant>> variants = scopedVariants(s, condition, args);
    for (const ScopedProduct& product : products) {
        if (!product.hasVariants) {
            insertLine(s, id, product.id, std::nullopt, product.name, product.quantity);
            continue;
        }
        // A product marked as having variants but with no active one gets no line, as the lookup
        // then gives an empty list. Otherwise a product "Shirt" with the variants "Red" and "Blue"
        // gives the lines "Shirt - Red" and "Shirt - Blue".
        for (const ScopedVariant& variant : variants.value(product.id))
            insertLine(s, id, product.id, variant.id,
                       product.name + QStringLiteral(" - ") + variant.name, variant.quantity);
    }

    // Built only after the lines are inserted, since creationLines reads them from the table. The
    // local id is sent along as local_id.
    const JsonObject payload{{"local_id", id},
                             {"reference", input.reference},
                             {"date", stockTakeDateText(input.date)},
                             {"notes", jsonOrNull(input.notes)},
                             {"status", statusWire(StockTakeStatus::inProgress)},
                             {"scope_type", input.scopeType},
                             {"scope_value", jsonOrNull(input.scopeValue)},
                             {"items", creationLines(s, id)}};
    queueChange(s, stockTakeEntity, id,
                stockTakeRoute(QStringLiteral("create"), stockTakeStorePath), payload);
    qCDebug(lcDb) << "stock take" << id << "created with" << products.size() << "products";
    return id;
}

QCoro::Task<QString> StockTakeRepository::create(StockTakeInput input) {
    return m_db.transaction([input](Session& s) { return create(s, input); });
}

QCoro::Task<void> StockTakeRepository::updateItemCount(QString itemId, double counted) {
    return m_db.transaction([itemId, counted](Session& s) {
        // Checked before anything is read or written, so a refused count leaves both the line and
        // the queue as they were.
        stockUnits::requireInRange(counted);
        const auto item = s.selectSingle(StockTakeItem::table(),
                                         {.where = QStringLiteral("id = ?"), .args = {itemId}});
        if (!item) {
            qCDebug(lcDb) << "stock take count names no line" << itemId;
            return;
        }
        StockTakeItemsCompanion change;
        change.countedQuantity = counted;
        // Measured against the system quantity stored at creation, not the product's stock of
        // today: with 10 in the system, a count of 7 gives -3 and a count of 12 gives 2.
        change.variance = counted - item->systemQuantity;
        change.synced = false;
        s.update(StockTakeItem::table(), change, QStringLiteral("id = ?"), {itemId});
        // The count is already written at this point. The returns below end only the queueing, and
        // the line keeps its new figures.
        const auto take = stockTakeById(s, item->stockTakeId);
        const auto takeServerId = take ? serverIdOf(*take) : std::nullopt;
        // Counts of a stock take the server does not hold yet travel with
        // its completion.
        if (!takeServerId)
            return;
        // Looks the record up at the time of the count, so a server id received since the line was
        // made is used. The table name is put into the SQL text and comes only from the two
        // literals below; the id is bound.
        const auto referenceIn = [&s](const QString& table, const QString& id) {
            const QList<ResultRow> rows = s.customSelect(
                QStringLiteral("SELECT server_id FROM %1 WHERE id = ?").arg(table), {id});
            return lineReference(id,
                                 rows.isEmpty()
                                     ? std::nullopt
                                     : rows.front().textOrNull(QStringLiteral("server_id")),
                                 !rows.isEmpty());
        };
        // A count of a product gone from here that the server never knew
        // goes nowhere; it would wait for ever.
        const auto product = referenceIn(QStringLiteral("products"), item->productId);
        if (!product)
            return;
        // The payload does not name the line itself: the server is given the stock take, the
        // product and, where there is one, the variant.
        JsonObject payload{{"stock_take_id", stockTakeIdJson(*takeServerId)},
                           {"product_id", *product}};
        if (item->variantId) {
            // A variant made here is named by its local id, as its product
            // is: the count waits for its creation, as the completion does.
            const auto variant = referenceIn(QStringLiteral("product_variants"), *item->variantId);
            if (!variant)
                return;
            payload.insert(QStringLiteral("variant_id"), *variant);
        }
        payload.insert(QStringLiteral("physical_quantity"), counted);
        // One count, one change: a count written while the line's last count
        // still waits to be sent takes that change's place, so typing 1 and
        // 2, or pressing +1 three times, sends only the count that stands.
        // Its request is another, so it goes under a key of its own; a count
        // being sent (or refused) is left as it is and this one follows it.
        if (SyncQueueDao::replaceWaiting(s, stockTakeCountEntity, itemId,
                                         QString::fromUtf8(JsonValue(payload).serialize())))
            return;
        // Reached when no waiting change could be replaced. The change is filed under the line's
        // id, the same key by which the next count of this line looks for it.
        queueChange(s, stockTakeCountEntity, itemId,
                    stockTakeRoute(QStringLiteral("update"), stockTakeCountPath), payload);
    });
}

QCoro::Task<void> StockTakeRepository::complete(QString id) {
    return m_db.transaction([id](Session& s) {
        const auto take = stockTakeById(s, id);
        if (!take)
            throw StockTakeValidationException(notFound);
        // A stored status text that matches no known status gives none, which differs from
        // inProgress, so such a stock take is refused here too.
        if (statusOf(*take) != StockTakeStatus::inProgress)
            throw StockTakeValidationException(onlyInProgressCompletes);
        // Counts the stored lines, not those that can be sent: if completionLines leaves out every
        // line, the completion still goes out with an empty list.
        if (s.count(StockTakeItem::table(), QStringLiteral("stock_take_id = ?"), {id}) == 0)
            throw StockTakeValidationException(noItems);
        setStatus(s, id, StockTakeStatus::completed);
        // Sends all lines with their final counts, including those that updateItemCount did not
        // queue because the stock take had no server id at the time.
        const JsonObject payload{{"id", serverIdJsonOr(serverIdOf(*take), id)},
                                 {"status", statusWire(StockTakeStatus::completed)},
                                 {"items", completionLines(s, id)}};
        queueChange(s, stockTakeEntity, id,
                    stockTakeRoute(QStringLiteral("update"), stockTakeCompletePath), payload);
    });
}

QCoro::Task<void> StockTakeRepository::cancel(QString id) {
    return m_db.transaction([id](Session& s) {
        const auto take = stockTakeById(s, id);
        if (!take)
            throw StockTakeValidationException(notFound);
        // Only the two final statuses are refused, each with its own message. A status text that
        // matches none passes both tests, so such a stock take can still be cancelled.
        const std::optional<StockTakeStatus> status = statusOf(*take);
        if (status == StockTakeStatus::completed)
            throw StockTakeValidationException(completedNotCancelled);
        if (status == StockTakeStatus::cancelled)
            throw StockTakeValidationException(alreadyCancelled);
        setStatus(s, id, StockTakeStatus::cancelled);
        // Goes to the same endpoint as a completion and carries no lines; the status is what tells
        // the server which of the two is meant.
        const JsonObject payload{{"id", serverIdJsonOr(serverIdOf(*take), id)},
                                 {"status", statusWire(StockTakeStatus::cancelled)}};
        queueChange(s, stockTakeEntity, id,
                    stockTakeRoute(QStringLiteral("update"), stockTakeCompletePath), payload);
    });
}

QCoro::Task<void> StockTakeRepository::remove(QString id) {
    return m_db.transaction([id](Session& s) {
        const auto take = stockTakeById(s, id);
        if (!take)
            throw StockTakeValidationException(notFound);
        if (statusOf(*take) == StockTakeStatus::completed)
            throw StockTakeValidationException(completedNotDeleted);
        // Read before the rows are deleted, because it decides between dropping the unsent changes
        // and reporting the deletion to the server.
        const auto serverId = serverIdOf(*take);
        // Tested before anything is removed. Once the creation is on its way, dropping the unsent
        // changes could no longer stop the server from storing the stock take, and no local row
        // would be left to receive its id.
        if (!serverId && SyncQueueDao::hasInFlight(s, stockTakeEntity, id))
            throw StockTakeBeingSyncedError();
        s.remove(StockTakeItem::table(), QStringLiteral("stock_take_id = ?"), {id});
        s.remove(StockTake::table(), QStringLiteral("id = ?"), {id});
        if (!serverId) {
            // Its creation and changes not sent yet would bring it back.
            SyncQueueDao::removeUnsent(s, stockTakeEntity, id);
            return;
        }
        // Differs from the request of cancel in its operation, "delete", and in that it always has
        // a server id. The local id would be of no use here, as its row is gone.
        const JsonObject payload{{"id", stockTakeIdJson(*serverId)},
                                 {"status", statusWire(StockTakeStatus::cancelled)}};
        queueChange(s, stockTakeEntity, id,
                    stockTakeRoute(QStringLiteral("delete"), stockTakeCompletePath), payload);
    });
}

QCoro::Task<std::optional<StockTake>> StockTakeRepository::getById(QString id) {
    return m_db.run([id](Session& s) { return stockTakeById(s, id); });
}

QCoro::Task<QList<StockTakeItem>> StockTakeRepository::getItems(QString stockTakeId) {
    return m_db.run([stockTakeId](Session& s) { return itemsOf(s, stockTakeId); });
}

// Reads the stock take and its lines within one run on the same session, and gives none when the
// id is unknown instead of an empty stock take.
QCoro::Task<std::optional<StockTakeWithItems>> StockTakeRepository::getWithItems(QString id) {
    return m_db.run([id](Session& s) -> std::optional<StockTakeWithItems> {
        auto take = stockTakeById(s, id);
        if (!take)
            return std::nullopt;
        return StockTakeWithItems{.stockTake = std::move(*take), .items = itemsOf(s, id)};
    });
}

std::unique_ptr<Watch<QList<StockTake>>>
StockTakeRepository::watchAll(std::optional<StockTakeStatus> status) {
    // Stock takes of the same date come with the latest inserted row first. The filtered query
    // replaces this one whole, so the order is repeated there.
    Query query{.orderBy = QStringLiteral("date DESC, rowid DESC")};
    if (status)
        query = Query{.where = QStringLiteral("status = ?"),
                      .args = {statusWire(*status)},
                      .orderBy = QStringLiteral("date DESC, rowid DESC")};
    return m_db.watchSelect(StockTake::table(), query);
}

Query StockTakeRepository::itemRowsQuery(const QString& stockTakeId, const QString& search,
                                         const RowKeyRange& range, std::optional<qint64> count) {
    QStringList clauses{QStringLiteral("stock_take_id = ?1")};
    SqlArgs args{stockTakeId};
    // Adds a value and returns the placeholder for its position, so optional clauses keep their
    // numbers right: with the stock take at ?1, a search and an upper bound but no lower one
    // become ?2 and ?3.
    const auto bind = [&args](const SqlValue& value) {
        args << value;
        return QStringLiteral("?%1").arg(args.size());
    };
    // Uses instr rather than LIKE, so a % or _ typed in the search is matched as an ordinary
    // character.
    if (!search.isEmpty())
        clauses << QStringLiteral("instr(lower(product_name), %1) > 0").arg(bind(search.toLower()));
    // Both bounds are inclusive and compare names only. Lines that share the name of a bound all
    // fall within the range, so neighbouring ranges that meet at a name both hold them.
    if (range.from)
        clauses << QStringLiteral("product_name >= %1").arg(bind(*range.from));
    if (range.to)
        clauses << QStringLiteral("product_name <= %1").arg(bind(*range.to));
    return Query{.where = clauses.join(QStringLiteral(" AND ")),
                 .args = args,
                 .orderBy = itemOrder,
                 .limit = count};
}

QCoro::Task<QList<StockTakeItem>> StockTakeRepository::getItemRows(QString stockTakeId,
                                                                   QString search,
                                                                   RowKeyRange range,
                                                                   std::optional<qint64> count) {
    return m_db.run([stockTakeId, search, range, count](Session& s) {
        return s.select(StockTakeItem::table(), itemRowsQuery(stockTakeId, search, range, count));
    });
}

// Must stay the column that the ranges of itemRowsQuery compare and that the order begins with, or
// a key taken from a row would not point back to its place in the list.
SqlValue StockTakeRepository::itemKey(const StockTakeItem& item) {
    return item.productName;
}

QCoro::Task<StockTakeCountFigures> StockTakeRepository::getCountFigures(QString stockTakeId) {
    return m_db.run([stockTakeId](Session& s) {
        // Without GROUP BY the query returns one row even for a stock take without lines, which is
        // why the first row can be read directly. SUM over no rows is NULL, hence the COALESCE to
        // 0.
        const QList<ResultRow> rows = s.customSelect(
            QStringLiteral("SELECT COUNT(*) AS total, "
                           "COALESCE(SUM(CASE WHEN variance = 0 THEN 1 ELSE 0 END), 0) AS matched "
                           "FROM stock_take_items WHERE stock_take_id = ?"),
            {stockTakeId});
        return StockTakeCountFigures{.total = rows.front().integer(QStringLiteral("total")),
                                     .matched = rows.front().integer(QStringLiteral("matched"))};
    });
}

QCoro::Task<qint64> StockTakeRepository::countUncounted(QString stockTakeId) {
    return m_db.run([stockTakeId](Session& s) {
        // New lines start at a count of 0, so a line really counted as 0 cannot be told from an
        // untouched one and is included. Lines with no system stock are left out, as 0 already
        // agrees with them.
        return s.count(StockTakeItem::table(),
                       QStringLiteral("stock_take_id = ? AND counted_quantity <= 0 AND "
                                      "system_quantity > 0"),
                       {stockTakeId});
    });
}

Query StockTakeRepository::pickerQuery(Session& session, const QString& search, qint64 limit) {
    if (search.isEmpty())
        return Query{.where = QStringLiteral("active = 1"),
                     .orderBy = QStringLiteral("name ASC, id ASC"),
                     .limit = limit};
    const ListSearch found = ListSearch::of(session, AppDatabase::productSearch(), search);
    // In SQLite a unary plus keeps a column from being served by an index. When the search is
    // narrowed, the query is thereby steered to the found rowids instead of walking the active or
    // name index.
    QStringList clauses{QStringLiteral("+active = 1"), QStringLiteral("name LIKE ?1")};
    SqlArgs args{found.pattern.toLower()};
    if (found.narrowed()) {
        // Must be the second bound value, because the clause on the next line refers to
        // placeholder 2; the name pattern is the first. The LIKE stays in place and still decides
        // among the narrowed rows.
        args << *found.rowids;
        clauses << ListSearch::amongClause(QStringLiteral("rowid"), 2);
        return Query{.where = clauses.join(QStringLiteral(" AND ")),
                     .args = args,
                     .orderBy = QStringLiteral("+name ASC, id ASC"),
                     .limit = limit};
    }
    // Without a narrowed set of rowids there is nothing better to start from, so the plus is taken
    // off again and indexes on active and name may be used.
    clauses[0] = QStringLiteral("active = 1");
    return Query{.where = clauses.join(QStringLiteral(" AND ")),
                 .args = args,
                 .orderBy = QStringLiteral("name ASC, id ASC"),
                 .limit = limit};
}

QCoro::Task<QList<Product>> StockTakeRepository::getPickerProducts(QString search, qint64 limit) {
    return m_db.run([search, limit](Session& s) {
        return s.select(Product::table(), pickerQuery(s, search, limit));
    });
}
