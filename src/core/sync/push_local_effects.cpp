/*
 * Applies to the local database what the outcome of a queued change implies, and picks the needed
 * values out of the server's answers. After a success the push asks serverIdRefusal, then marks
 * the record synced and stores the server id and the number the server gave; a conflict that names
 * a version leads to updateLocalVersion. A failure goes through settleGivenUp, which reads the
 * queue row again, so status and tries must be written before it, and takeBackRefusal undoes the
 * mark it left. Nothing is kept in memory between calls: the functions work together through the
 * rows of sync_queue and of the document tables, inside the session they are handed.
 */
#include "core/sync/push_local_effects.h"

#include "core/data/stock_moves.h"
#include "core/db/app_database.h"
#include "core/sync/document_readers.h"
#include "core/sync/entity_tables.h"
#include "core/sync/local_columns.h"
#include "core/sync/payload_readers.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/log_categories.h"

#include <QDebug>

namespace push_effects {

namespace {

// Table and column names are put into the SQL text because identifiers cannot be bound as
// parameters; value and key are bound. The names must therefore come from the table descriptions
// or from literals here, not from an answer.
void setColumn(Session& session, const TableInfo& table, const QString& column,
               const SqlValue& value, const QString& keyColumn, const QString& key) {
    // Q_ASSERT is gone from builds with QT_NO_DEBUG, so there a wrong column name shows up as a
    // database error.
    Q_ASSERT(table.column(column) && table.column(keyColumn));
    const QString sql = QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE \"%3\" = ?")
                            .arg(table.actualTableName(), column, keyColumn);
    session.customUpdate(sql, {value, key}, {table.actualTableName()});
}

// Ids are read as the pulls read them: 57, "57", 57.0 and 5.7e1 are all "57",
// so the next pull finds the record by its server id.
using PayloadReaders::idText;

// Looks for the number in the object under `data`, then in the one named after the entity type,
// then in the body itself; the first hit wins. With "number" among the keys,
// {"data":{"number":"V-120"},"number":"V-9"} gives "V-120".
std::optional<QString> numberIn(const JsonValue& body, const QString& entityType,
                                const QStringList& keys) {
    if (!body.isObject())
        return std::nullopt;
    std::optional<QString> number;
    for (const QString& holder : {QStringLiteral("data"), entityType}) {
        const JsonValue record = body[holder];
        if (record.isObject() && !number)
            number = DocumentReaders::firstText(record, keys);
    }
    if (!number)
        number = DocumentReaders::firstText(body, keys);
    // An empty text counts as found in the steps above, so it ends the search; turned into none
    // here, it cannot blank the number the record already has.
    if (number && number->isEmpty())
        return std::nullopt;
    return number;
}

} // namespace

void markEntitySynced(Session& session, const QString& entityType, const QString& localId) {
    const auto entry = entityTableOf(entityType);
    if (!entry) {
        // Neither case is an error for the caller: it gets no exception, goes on and completes the
        // queue row.
        if (needsNoLocalTable(entityType))
            qCDebug(lcSync).noquote() << "SyncEngine._markEntitySynced: " + entityType + "/" +
                                             localId + " marked (no local table update needed)";
        else
            qCDebug(lcSync).noquote() << "SyncEngine._markEntitySynced: unknown type " + entityType;
        return;
    }
    const QString id = QStringLiteral("id");
    setColumn(session, *entry->table, QStringLiteral("synced"), qint64(1), id, localId);
    // The lines carry a `synced` column of their own. One statement keyed on purchase_order_id
    // reaches all lines of the order.
    if (entityType == QLatin1String("purchase_order"))
        setColumn(session, PurchaseOrderItem::table(), QStringLiteral("synced"), qint64(1),
                  QStringLiteral("purchase_order_id"), localId);
}

namespace {

// The update that took a role off an account, naming the account the role
// moved to, failed for good: the server still holds the role on the account
// it left. Unless the new holder reached the server (the update failed for a
// reason of its own), the account that held the role holds it again and the
// new holder, which no other till knows, no more: this till sells into the
// account the server and the other tills hold as the role's.
void restoreMovedRole(Session& s, qint64 queueId) {
    // settleGivenUp calls this for every kind of failed change, so the query is the filter: the
    // tries must be used up, which leaves out a failure that will be sent again. The instr test
    // drops payloads without the member before anything is parsed.
    const QList<ResultRow> rows = s.customSelect(
        QStringLiteral("SELECT entity_id, payload FROM sync_queue WHERE id = ?1 AND entity_type = "
                       "'account' AND operation = 'update' AND status = ?2 AND retry_count >= ?3 "
                       "AND instr(payload, '\"role_moved_to_id\"') > 0"),
        {queueId, SyncQueueDao::statusFailed, SyncQueueDao::maxRetries});
    if (rows.isEmpty())
        return;
    const QString left = rows.front().text(QStringLiteral("entity_id"));
    const std::optional<JsonValue> payload =
        tryParseJson(rows.front().text(QStringLiteral("payload")).toUtf8());
    // A payload that does not parse becomes a null value here and ends at the string check, with
    // both accounts unchanged.
    const JsonValue holder = payload ? (*payload)[QStringLiteral("role_moved_to_id")] : JsonValue();
    if (!holder.isString())
        return;
    // A holder with a server id is known to the server and keeps the role. COALESCE makes NULL and
    // an empty text count alike, both for the id and for the role.
    const QList<ResultRow> held = s.customSelect(
        QStringLiteral("SELECT default_for FROM accounts WHERE id = ?1 AND COALESCE(server_id, "
                       "'') = '' AND COALESCE(default_for, '') <> ''"),
        {holder.toString()});
    if (held.isEmpty())
        return;
    // The role is taken from the new holder's row, so it has to be read before the next update
    // clears it.
    const QString role = held.front().text(QStringLiteral("default_for"));
    const QString accounts = Account::table().actualTableName();
    // Cleared on the new holder before it is set on the old one, so that the two accounts do not
    // hold the role at once, even between the statements.
    s.customUpdate(QStringLiteral("UPDATE accounts SET default_for = NULL WHERE id = ?"),
                   {holder.toString()}, {accounts});
    // If the old account has been given another role in the meantime, it keeps that one.
    s.customUpdate(QStringLiteral("UPDATE accounts SET default_for = ?1 WHERE id = ?2 AND "
                                  "COALESCE(default_for, '') = ''"),
                   {role, left}, {accounts});
    qCDebug(lcSync).noquote() << "SyncEngine: role " + role + " back on account " + left +
                                     ": its move to " + holder.toString() + " was refused";
}

// The documents whose creation a refusal marks, by the queue's kind.
const TableInfo* refusableTable(const QString& entityType) {
    // Sales and refunds are rows of the same table, so the table alone does not tell them apart;
    // settleGivenUp looks at the kind again before it moves stock.
    if (entityType == QLatin1String("order") || entityType == QLatin1String("refund"))
        return &Order::table();
    if (entityType == QLatin1String("sales_return"))
        return &SalesReturn::table();
    if (entityType == QLatin1String("purchase_return"))
        return &PurchaseReturn::table();
    return nullptr;
}

} // namespace

void settleGivenUp(Session& s, qint64 queueId, GivenUp why) {
    // Comes before the test of `why` because the role goes back whether the change was refused or
    // its fate is unknown.
    restoreMovedRole(s, queueId);
    if (why != GivenUp::refused)
        return;
    // Selects a creation whose tries are used up. A refused update finds no row and leaves its
    // document unmarked, and so does a failure that still has tries left.
    const QList<ResultRow> rows = s.customSelect(
        QStringLiteral("SELECT entity_type, entity_id, COALESCE(error_message, '') AS error FROM "
                       "sync_queue WHERE id = ?1 AND operation = 'create' AND status = ?2 AND "
                       "retry_count >= ?3 AND endpoint <> ''"),
        {queueId, SyncQueueDao::statusFailed, SyncQueueDao::maxRetries});
    if (rows.isEmpty())
        return;
    const QString kind = rows.front().text(QStringLiteral("entity_type"));
    const TableInfo* table = refusableTable(kind);
    if (!table)
        return;
    const QString id = rows.front().text(QStringLiteral("entity_id"));
    const QString error = rows.front().text(QStringLiteral("error"));
    // Mark and stock movement succeed or are undone together. Without the inner transaction, a
    // failed stock movement would leave a sale marked as refused with its units still out.
    try {
        // Its own savepoint: a stock that cannot move leaves the document
        // as it is.
        s.transaction([&](Session& s) {
            // Written once, on a document the server does not hold.
            if (s.customUpdate(QStringLiteral("UPDATE \"%1\" SET refusal = ?1 WHERE id = ?2 AND "
                                              "COALESCE(server_id, '') = '' AND refusal IS NULL")
                                   .arg(table->actualTableName()),
                               {error, id}, {table->actualTableName()}) == 0)
                return;
            // Reached when the update above has just written the mark, so a second settling of the
            // same sale does not put its units back twice. Refunds and returns are marked without
            // any stock movement.
            if (kind == QLatin1String("order") &&
                sqlToText(s.scalar(QStringLiteral("SELECT order_status FROM orders WHERE id = ?"),
                                   {id})) != QLatin1String("cancelled"))
                stockMoves::putBackSale(s, id, QDateTime::currentDateTime());
            qCDebug(lcSync).noquote() << "SyncEngine: " + kind + " " + id + " refused: marked";
        });
    } catch (const std::exception& error) {
        // Not rethrown: the caller has written the queue row's outcome in the surrounding
        // transaction, and an exception leaving here would endanger that too.
        qCWarning(lcSync).noquote() << "SyncEngine: refused " + kind + " " + id +
                                           " not settled: " + QString::fromUtf8(error.what());
    }
}

// Opposite of the marking in settleGivenUp. It opens no transaction and catches nothing, so
// clearing the mark and moving the stock are one unit just when the caller runs them in one
// transaction.
void takeBackRefusal(Session& s, const QString& entityType, const QString& entityId) {
    const TableInfo* table = refusableTable(entityType);
    if (!table)
        return;
    const QString name = table->actualTableName();
    const bool sale = entityType == QLatin1String("order");
    // Has to be asked before the update below, which clears the mark this count depends on. The
    // test for 'cancelled' matches the one in settleGivenUp, where a cancelled sale got no units
    // back.
    const bool stockBack =
        sale && sqlToInteger(s.scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE id = ? AND "
                                                     "refusal IS NOT NULL AND order_status <> "
                                                     "'cancelled'"),
                                      {entityId})) > 0;
    // No row changed means there was no mark, so a repeated call ends here and does not take the
    // units out a second time.
    if (s.customUpdate(
            QStringLiteral("UPDATE \"%1\" SET refusal = NULL WHERE id = ? AND refusal IS NOT NULL")
                .arg(name),
            {entityId}, {name}) == 0)
        return;
    // The sale stands again: what its refusal put back leaves the stock again.
    if (stockBack)
        stockMoves::takeSaleAgain(s, entityId, QDateTime::currentDateTime());
    qCDebug(lcSync).noquote() << "SyncEngine: refusal of " + entityType + " " + entityId +
                                     " taken back";
}

bool carriesRefusal(Session& s, const QString& table, const QString& id) {
    // "refund" is not listed because it shares the table of "order". Each kind listed must be
    // known to refusableTable, whose result is dereferenced without a null check. The name enters
    // the SQL after it has matched one of these tables.
    for (const QString& kind : {QStringLiteral("order"), QStringLiteral("sales_return"),
                                QStringLiteral("purchase_return")})
        if (refusableTable(kind)->actualTableName() == table)
            return sqlToInteger(s.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE id = ? "
                                                        "AND refusal IS NOT NULL")
                                             .arg(table),
                                         {id})) > 0;
    return false;
}

// Used both for the body of a change sent alone and for one result of a batch. Keys at the top
// level win over nested ones: {"order_id":57,"data":{"id":9}} gives "57", while
// {"success":true,"data":{"id":9}} gives "9".
std::optional<QString> serverIdIn(const JsonValue& body) {
    if (!body.isObject())
        return std::nullopt;
    for (const char* key : {"id", "order_id", "purchase_order_id", "voucher_id", "stock_take_id"}) {
        if (auto id = idText(body[QString::fromLatin1(key)]))
            return id;
    }
    for (const char* holder : {"stock_take", "data"}) {
        const JsonValue inner = body[QString::fromLatin1(holder)];
        // `data` may hold something other than a record, such as a list; it is passed over.
        if (!inner.isObject())
            continue;
        if (auto id = idText(inner[QStringLiteral("id")]))
            return id;
    }
    return std::nullopt;
}

namespace {

// The local id of another row of `table` that holds `serverId`.
std::optional<QString> otherHolder(Session& session, const TableInfo& table, const QString& localId,
                                   const QString& serverId) {
    // Leaving out the record's own row lets a repeated answer for the same record through; without
    // `id <> ?` it would be refused for holding its own id.
    const auto rows = session.customSelect(
        QStringLiteral("SELECT id FROM \"%1\" WHERE server_id = ? AND id <> ? LIMIT 1")
            .arg(table.actualTableName()),
        {serverId, localId});
    if (rows.isEmpty())
        return std::nullopt;
    return sqlToText(rows.front().values().value(0));
}

} // namespace

std::optional<QString> serverIdRefusal(Session& session, const QString& entityType,
                                       const QString& localId, const QString& serverId) {
    const auto entry = entityTableOf(entityType);
    // Types that keep no server id cannot clash, and updateLocalServerId writes nothing for them
    // either.
    if (!entry || !entry->storesServerId)
        return std::nullopt;
    const std::optional<QString> other = otherHolder(session, *entry->table, localId, serverId);
    if (!other)
        return std::nullopt;
    // The push stores this text as the error of the queue row and shows it in its log entry. If
    // order A holds "57" and the answer for order B names "57" too, B's change fails with a text
    // naming A's local id.
    return "The answer names server id " + serverId + ", which another record here (" +
           entry->table->actualTableName() + "/" + *other + ") holds; not stored";
}

void updateLocalServerId(Session& session, const QString& entityType, const QString& localId,
                         const QString& serverId) {
    const auto entry = entityTableOf(entityType);
    if (entry && entry->storesServerId)
        setColumn(session, *entry->table, QStringLiteral("server_id"), serverId,
                  QStringLiteral("id"), localId);
    qCDebug(lcSync).noquote() << "SyncEngine: saved serverId=" + serverId + " for " + entityType +
                                     "/" + localId;
}

bool isVoucherReversal(const QString& entityType, const QString& endpoint) {
    // Goes by the end of the endpoint, so "/vouchers/57/reverse" matches and "/vouchers/57" does
    // not; operation and method play no part.
    return entityType == QLatin1String("voucher") && endpoint.endsWith(QLatin1String("/reverse"));
}

void storeServerNumber(Session& session, const QString& entityType, const QString& localId,
                       const JsonValue& body) {
    const auto entry = entityTableOf(entityType);
    const LocalColumn* column = entry ? numberColumn(entry->table->actualTableName()) : nullptr;
    if (!column)
        return;
    const std::optional<QString> number = numberIn(body, entityType, column->keys);
    if (!number)
        return;
    // Must run before the voucher's own number changes, because the subquery reads the old number
    // from its row. When "V-3" becomes "V-120", "Reversal of V-3" becomes "Reversal of V-120".
    // Left with the old text, the reversal could no longer be found by reversalOf, which matches
    // on the description.
    if (entityType == QLatin1String("voucher"))
        session.customUpdate(
            QStringLiteral("UPDATE vouchers SET description = 'Reversal of ' || ?1 "
                           "WHERE id <> ?2 AND description = 'Reversal of ' || "
                           "(SELECT voucher_number FROM vouchers WHERE id = ?2)"),
            {*number, localId}, {QStringLiteral("vouchers")});
    setColumn(session, *entry->table, column->column, *number, QStringLiteral("id"), localId);
    qCDebug(lcSync).noquote() << "SyncEngine: saved number " + *number + " for " + entityType +
                                     "/" + localId;
}

namespace {

// The server id an accepted reversal's answer gives its reversal voucher.
std::optional<QString> reversalServerIdIn(const JsonValue& body) {
    const JsonValue data = body[QStringLiteral("data")];
    // Stricter than serverIdIn: an id at the top level of the body is not taken for the
    // reversal's.
    return body.isObject() && data.isObject() ? idText(data[QStringLiteral("id")]) : std::nullopt;
}

// The reversal voucher of `sourceId` still without a server id.
std::optional<QString> reversalOf(Session& session, const QString& sourceId) {
    // The link between the two vouchers is the description, compared with the source's current
    // number. A source whose number is NULL matches nothing, since the joined text is NULL as
    // well. Among several matches the newest is taken.
    const auto reversal = session.customSelect(
        QStringLiteral("SELECT r.id FROM vouchers r JOIN vouchers s ON s.id = ?1 "
                       "WHERE r.server_id IS NULL AND r.description = 'Reversal of ' || "
                       "s.voucher_number ORDER BY r.created_at DESC LIMIT 1"),
        {sourceId});
    if (reversal.isEmpty())
        return std::nullopt;
    return reversal.front().text(QStringLiteral("id"));
}

} // namespace

// Writes nothing, so the push can ask it before it marks the source synced. None means either that
// the id may be stored or that there is nothing to store: no id in the answer, or no reversal
// waiting for one.
std::optional<QString> reversalServerIdRefusal(Session& session, const QString& sourceId,
                                               const JsonValue& body) {
    const std::optional<QString> serverId = reversalServerIdIn(body);
    const std::optional<QString> reversalId =
        serverId ? reversalOf(session, sourceId) : std::nullopt;
    if (!reversalId)
        return std::nullopt;
    return serverIdRefusal(session, QStringLiteral("voucher"), *reversalId, *serverId);
}

void storeReversalServerId(Session& session, const QString& sourceId, const JsonValue& body) {
    const std::optional<QString> id = reversalServerIdIn(body);
    if (!id)
        return;
    const QString& serverId = *id;
    const std::optional<QString> reversal = reversalOf(session, sourceId);
    qCDebug(lcSync).noquote() << "SyncEngine: saved reversal serverId=" + serverId +
                                     " of voucher/" + sourceId +
                                     (reversal ? QString() : QStringLiteral(" (none)"));
    if (!reversal)
        return;
    const QString reversalId = *reversal;
    // Asked again here although the push has asked before; on a clash the reversal stays unsynced
    // and without a server id.
    if (const auto refusal =
            serverIdRefusal(session, QStringLiteral("voucher"), reversalId, serverId)) {
        qCDebug(lcSync).noquote() << "SyncEngine: reversal of voucher/" + sourceId + ": " +
                                         *refusal;
        return;
    }
    // Once server_id is set, reversalOf no longer finds this voucher, which is why its local id
    // was kept for the call below.
    session.customUpdate(QStringLiteral("UPDATE vouchers SET server_id = ?1, synced = 1 "
                                        "WHERE id = ?2"),
                         {serverId, reversalId}, {QStringLiteral("vouchers")});
    storeServerNumber(session, QStringLiteral("voucher"), reversalId, body);
}

// The push relies on the difference between a version and none: a 409 without a version, for a
// change sent under an idempotency key, is taken as a refusal of the key and fails for good
// instead of being retried.
std::optional<qint64> conflictVersionIn(const JsonValue& body) {
    if (!body.isObject())
        return std::nullopt;
    for (const char* key : {"server_version", "version"}) {
        const JsonValue value = body[QString::fromLatin1(key)];
        if (value.isInteger())
            return value.toInteger();
        // A value that is present but not an integer ends the search; the next key is not tried.
        // {"server_version":"x","version":5} gives none, {"version":5} gives 5.
        if (!value.isNull())
            return std::nullopt;
    }
    return std::nullopt;
}

void updateLocalVersion(Session& session, const QString& entityType, const QString& localId,
                        qint64 version) {
    const auto entry = entityTableOf(entityType);
    // For a type whose version is not written here the call does nothing, and the push still
    // returns the change to pending.
    if (entry && entry->writesVersion)
        setColumn(session, *entry->table, QStringLiteral("version"), version, QStringLiteral("id"),
                  localId);
}

std::optional<double> correctedQuantityIn(const JsonValue& body) {
    if (!body.isObject())
        return std::nullopt;
    JsonValue value = body[QStringLiteral("new_quantity")];
    // The fallbacks apply to a missing or null value, not to one of the wrong type:
    // {"new_quantity":"x","quantity":8} gives none, {"quantity":8} gives 8. Zero is a valid
    // quantity and differs from none.
    if (value.isNull())
        value = body[QStringLiteral("quantity")];
    if (value.isNull() && body[QStringLiteral("product")].isObject())
        value = body[QStringLiteral("product")][QStringLiteral("quantity")];
    if (!value.isNumber())
        return std::nullopt;
    return value.toDouble();
}

// Sets the stock to the server's figure and does not add a difference: with 10 here and 7 in the
// answer, the product ends at 7. The push passes the change's entity id as `productId`.
void applyStockCorrection(Session& session, const QString& productId, double quantity,
                          const QDateTime& now) {
    ProductsCompanion change;
    change.quantity = quantity;
    change.lastSynced = now;
    session.update(Product::table(), change, QStringLiteral("id = ?"), {productId});
    qCDebug(lcSync).noquote() << "SyncEngine: stock corrected to " + QString::number(quantity) +
                                     " for " + productId;
}

} // namespace push_effects
