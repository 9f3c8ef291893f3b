/*
 * Prepares a queued change for sending by replacing the local ids in its path and body with server
 * ids looked up in the local database. reResolve translates the path first and then the body, and
 * the first id that cannot be translated stops it. The helpers pass one Untranslated down by
 * reference and fill it in at that point; from it reResolve decides whether the change merely
 * waits or can never be sent, which it reports as a GoneReference. The body is translated on a
 * copy and the statements here only read, so a change that is held back can simply be resolved
 * again later.
 */
#include "core/sync/payload_resolver.h"

#include "core/api/endpoints.h"
#include "core/data/repository_support.h"
#include "core/db/app_database.h"
#include "core/sync/entity_tables.h"
#include "core/sync/payload_readers.h"
#include "core/sync/sync_error_classifier.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/log_categories.h"

#include <QDebug>
#include <QUrl>

// Tests the cases in a fixed order: an id no path can carry, then a refused creation, and a
// deletion when neither is set. The first case returns before `table` is used, since that may then
// hold an entity type instead of a table name.
QString GoneReference::reason() const {
    if (unaddressable)
        return QStringLiteral("The path of this change cannot carry the id \"%1\"")
            .arg(*unaddressable);
    // The kind as the queue names it ("product_variant" reads "product variant").
    QString kind = table;
    // The first entity type that keeps server ids in this table gives the word. If none matches,
    // the table's own name is used, with its underscores turned into spaces as well.
    for (const auto& entry : entityTables())
        if (entry.storesServerId && entry.table->actualTableName() == table) {
            kind = entry.entityType;
            break;
        }
    kind.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (refusedCreation) {
        const QString why = SyncErrorClassifier::reasonOf(*refusedCreation);
        return QStringLiteral("The %1 %2 this change names was refused: %3")
            .arg(kind, localId, why.isEmpty() ? QStringLiteral("its creation failed") : why);
    }
    return QStringLiteral("The %1 %2 this change names was deleted on the server")
        .arg(kind, localId);
}

namespace payload_resolver {

namespace {

// Pairs a JSON member with the table its local ids are looked up in. Both pointers are borrowed,
// so they must outlive the static lists below.
struct ReferenceKey {
    const char* member;
    const TableInfo* table; // null: the entity's own table
};

// Members that name other records, in the order they are translated.
const QList<ReferenceKey>& topLevelKeys() {
    // The first member that cannot be translated ends the work and is the one reported, so when
    // several records are missing this order decides which one a held change names.
    static const QList<ReferenceKey> keys = {
        {"contact_id", &Contact::table()},
        {"supplier_id", &Contact::table()},
        {"admin_id", &Contact::table()},
        {"account_id", &Account::table()},
        {"contra_account_id", &Account::table()},
        {"product_id", &Product::table()},
        {"category_id", &Category::table()},
        {"brand_id", &Brand::table()},
        {"unit_id", &Unit::table()},
        {"from_unit_id", &Unit::table()},
        {"to_unit_id", &Unit::table()},
        {"variant_id", &ProductVariant::table()},
        {"original_order_id", &Order::table()},
        {"order_id", &Order::table()},
        {"purchase_order_id", &PurchaseOrder::table()},
        {"cost_center_id", &CostCenter::table()},
        // The account a role moved to, in the update of the one it left.
        {"role_moved_to_id", &Account::table()},
        {"parent_id", nullptr},
    };
    return keys;
}

// Members that name a record in one kind of change only: a sale names its
// customer by "user_id" and its cash account by "type".
const QList<ReferenceKey>& ownKindKeys(const QString& entityType) {
    // Both lists are static because the function returns a reference; the empty one lets
    // translateKeys run for the other kinds without a special case.
    static const QList<ReferenceKey> none;
    static const QList<ReferenceKey> sale = {{"user_id", &Contact::table()},
                                             {"type", &Account::table()}};
    return entityType == QLatin1String("order") ? sale : none;
}

// The members holding a change's lines: "items", and a sale's "cart".
QStringList lineMembers(const QString& entityType) {
    if (entityType == QLatin1String("order"))
        return {QStringLiteral("items"), QStringLiteral("cart")};
    return {QStringLiteral("items")};
}

const QList<ReferenceKey>& itemKeys() {
    // Derived from topLevelKeys, so a member added there is translated in lines too unless it is
    // excluded here. "account_id" and "product_id" are excluded because they already head the
    // list; the contact members and "contra_account_id" are left out of lines altogether.
    static const QList<ReferenceKey> keys = [] {
        QList<ReferenceKey> list = {{"account_id", &Account::table()},
                                    {"product_id", &Product::table()}};
        for (const auto& key : topLevelKeys())
            if (qstrcmp(key.member, "account_id") != 0 && qstrcmp(key.member, "product_id") != 0 &&
                qstrcmp(key.member, "contact_id") != 0 && qstrcmp(key.member, "supplier_id") != 0 &&
                qstrcmp(key.member, "admin_id") != 0 &&
                qstrcmp(key.member, "contra_account_id") != 0)
                list.append(key);
        return list;
    }();
    return keys;
}

// The entity's own table when it keeps server identifiers.
const TableInfo* ownTable(const QString& entityType) {
    const auto entry = entityTableOf(entityType);
    // Null tells the callers that this kind has no ids to translate in its own name:
    // translateMember then leaves the member alone, and translateEndpoint only checks the
    // segments.
    return entry && entry->storesServerId ? entry->table : nullptr;
}

JsonValue translatedValue(const QString& serverId) {
    bool isInteger = false;
    // Server ids come out of the database as text. One that reads as a whole number goes out as a
    // JSON number ("42" becomes 42), and any other stays a text.
    const qint64 number = serverId.toLongLong(&isInteger);
    return isInteger ? JsonValue(number) : JsonValue(serverId);
}

// Where a record a change names stops its translation, to tell a record
// still waiting for its server identifier from one no longer here.
struct Untranslated {
    // May be null only when `unaddressable` is set. reResolve relies on this and uses the pointer
    // unchecked in its other cases.
    const TableInfo* table = nullptr;
    QString localId;
    // A segment of the endpoint that no path can carry: the change can
    // never be sent.
    std::optional<QString> unaddressable = {};
};

// Why the creation of a record of `table` held here failed for good, while
// that failure is listed: the record will never have a server identifier.
std::optional<QString> refusedCreationOf(Session& session, const TableInfo& table,
                                         const QString& localId) {
    // Goes through all matching entity types instead of stopping at the first, because creation
    // failures are looked up by entity type and more than one type may share a table. Tables are
    // compared by address, so `table` must be the same object the entries point to.
    for (const auto& entry : entityTables())
        if (entry.storesServerId && entry.table == &table)
            if (auto failure = SyncQueueDao::creationFailureOf(session, entry.entityType, localId))
                return failure;
    return std::nullopt;
}

// The server identifier of a named record, or why there is none.
std::optional<QString> serverIdOf(Session& session, const TableInfo& table, const QString& localId,
                                  std::optional<Untranslated>& untranslated) {
    const auto serverId = lookupServerId(session, table, localId);
    // Filled in only on failure. A missing row, an empty server_id column and a failed query look
    // the same here; reResolve tells a missing row apart afterwards.
    if (!serverId)
        untranslated = Untranslated{&table, localId};
    return serverId;
}

// Translates one member in place; false when it names a record without a
// server identifier.
bool translateMember(Session& session, JsonObject& object, const QString& member,
                     const TableInfo* table, std::optional<Untranslated>& untranslated) {
    const JsonValue value = object.value(member);
    // A value that does not look like a local id counts as a server id already, so 17, a short
    // text, null or a missing member passes unchanged and is no failure.
    if (!table || !looksLikeUuid(value))
        return true;
    const auto serverId = serverIdOf(session, *table, value.toString(), untranslated);
    if (!serverId)
        return false;
    object.insert(member, translatedValue(*serverId));
    return true;
}

bool translateKeys(Session& session, JsonObject& object, const QList<ReferenceKey>& keys,
                   const TableInfo* own, std::optional<Untranslated>& untranslated) {
    // Stops at the first failure, when earlier members may already be replaced. The caller must
    // then discard the object, as translateObject does.
    for (const auto& key : keys)
        if (!translateMember(session, object, QString::fromLatin1(key.member),
                             key.table ? key.table : own, untranslated))
            return false;
    return true;
}

bool translatesOwnId(const QString& entityType, const QString& operation,
                     const JsonObject& object) {
    // A record being created has no server id yet. Translating its own id would make the creation
    // wait for itself, so the id is sent as it is.
    if (operation == QLatin1String("create"))
        return false;
    // For a variant, the mere presence of "local_id" is enough to leave "id" untouched, whatever
    // its value.
    if (entityType == QLatin1String("product_variant") &&
        object.contains(QStringLiteral("local_id")))
        return false;
    return ownTable(entityType) != nullptr;
}

// Takes the object by value and edits that copy. The record's own id comes first, then the members
// naming other records, then the lines, and a failure at any step drops the copy.
std::optional<JsonObject> translateObject(Session& session, const QString& entityType,
                                          const QString& operation, JsonObject object,
                                          std::optional<Untranslated>& untranslated) {
    const TableInfo* own = ownTable(entityType);
    if (translatesOwnId(entityType, operation, object) &&
        !translateMember(session, object, QStringLiteral("id"), own, untranslated))
        return std::nullopt;
    if (!translateKeys(session, object, topLevelKeys(), own, untranslated) ||
        !translateKeys(session, object, ownKindKeys(entityType), own, untranslated))
        return std::nullopt;
    for (const QString& member : lineMembers(entityType)) {
        const JsonValue items = object.value(member);
        // A missing member or one that is not a list stays exactly as it was; nothing is inserted
        // for it.
        if (!items.isArray())
            continue;
        JsonArray translated;
        for (const JsonValue& item : items.toArray()) {
            // Elements that are not objects are copied over, so the list keeps its length and
            // order.
            if (!item.isObject()) {
                translated.append(item);
                continue;
            }
            JsonObject line = item.toObject();
            // Read before translateKeys replaces it, so the conversion check sees the unit as the
            // queue names it; unsentConversionOf accepts either kind of id.
            const JsonValue unit = line.value(QStringLiteral("unit_id"));
            if (!translateKeys(session, line, itemKeys(), own, untranslated))
                return std::nullopt;
            // Runs after the line's own keys, so a unit without a server id is reported as the
            // unit itself. idText also covers numeric ids (5 gives "5"), and a line without a
            // usable unit id skips the check.
            if (const std::optional<QString> unitId = PayloadReaders::idText(unit))
                if (const auto conversion = unsentConversionOf(session, *unitId)) {
                    // The conversion is recorded as what stops the change, so reResolve treats it
                    // like any named record: the change waits for it, or is given up if the
                    // conversion's creation is listed as refused.
                    untranslated = Untranslated{&UnitConversion::table(), *conversion};
                    return std::nullopt;
                }
            translated.append(JsonValue(std::move(line)));
        }
        object.insert(member, JsonValue(std::move(translated)));
    }
    return object;
}

std::optional<QString> translateEndpoint(Session& session, const QString& entityType,
                                         const QString& endpoint,
                                         std::optional<Untranslated>& untranslated) {
    const TableInfo* own = ownTable(entityType);
    // The stored endpoint was built by Endpoints::path: its segments are
    // encoded already, and only the local ids among them are replaced.
    QStringList segments = endpoint.split(QLatin1Char('/'));
    // Starts at 1 because the endpoint begins with "/", so splitting it leaves an empty first
    // part: "/products/7" gives "", "products" and "7". That empty part would fail the identifier
    // check.
    for (qsizetype i = 1; i < segments.size(); ++i) {
        QString& segment = segments[i];
        if (!own || !looksLikeUuid(segment)) {
            // A segment stored before paths were built by segments.
            const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
            // The check needs the decoded form: "%2E%2E" looks harmless as text but means "..". A
            // segment that passes keeps its stored encoding.
            if (!Endpoints::isPathIdentifier(decoded)) {
                untranslated = Untranslated{own, {}, decoded};
                return std::nullopt;
            }
            continue;
        }
        // Whatever its position, a local id in the path is looked up in the entity's own table and
        // in no other.
        const auto serverId = serverIdOf(session, *own, segment, untranslated);
        if (!serverId)
            return std::nullopt;
        // Whatever the server's id holds ("/", "?", "%"), it stays one
        // segment; "." and ".." cannot stand as one.
        const std::optional<QString> encoded = Endpoints::path({*serverId});
        if (!encoded) {
            untranslated = Untranslated{own, segment, *serverId};
            return std::nullopt;
        }
        // Endpoints::path returns the segment with a leading "/", which is dropped here because
        // join puts the separators back.
        segment = encoded->mid(1);
    }
    return segments.join(QLatin1Char('/'));
}

} // namespace

bool looksLikeUuid(const QString& text) {
    return text.size() == 36 && text.contains(QLatin1Char('-'));
}

bool looksLikeUuid(const JsonValue& value) {
    return value.isString() && looksLikeUuid(value.toString());
}

std::optional<QString> lookupServerId(Session& session, const TableInfo& table,
                                      const QString& localId) {
    try {
        // The limit of 2 makes a duplicate id visible; with 1 an arbitrary row would win
        // unnoticed. The table name is placed in the text because SQL cannot bind an identifier,
        // while the id is bound.
        const QString sql = QStringLiteral("SELECT server_id FROM \"%1\" WHERE id = ? LIMIT 2")
                                .arg(table.actualTableName());
        const QList<ResultRow> rows = session.customSelect(sql, {localId});
        if (rows.size() > 1)
            throw DatabaseException(QStringLiteral("more than one row with that id"));
        if (rows.isEmpty())
            return std::nullopt;
        return rows.front().textOrNull(QStringLiteral("server_id"));
    } catch (const std::exception& error) {
        // Ends the duplicate case above as well as database errors. The caller sees no server id,
        // so the change is held back and not sent with a wrong one.
        qCDebug(lcSync).noquote() << "SyncEngine._lookupServerId [" + table.actualTableName() +
                                         "/" + localId + "]: " + QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

std::optional<QString> unsentConversionOf(Session& session, const QString& unit) {
    // Null and '' both count as not sent. The unit matches directly by its local id, or through
    // the units table by its server id: for a unit stored locally as "box" with server id 5, both
    // "box" and "5" find the conversion. The ordering makes repeated calls on the same rows name
    // the same one.
    const SqlValue id = session.scalar(
        QStringLiteral("SELECT c.id FROM unit_conversions c WHERE COALESCE(c.server_id, '') = '' "
                       "AND (c.from_unit_id = ?1 OR c.to_unit_id = ?1 OR EXISTS (SELECT 1 FROM "
                       "units u WHERE u.server_id = ?1 AND u.id IN (c.from_unit_id, "
                       "c.to_unit_id))) ORDER BY c.id LIMIT 1"),
        {unit});
    return isNull(id) ? std::nullopt : std::optional(sqlToText(id));
}

std::optional<ResolvedChange> reResolve(Session& session, const QString& entityType,
                                        const QString& operation, const JsonValue& payload,
                                        const QString& endpoint,
                                        std::optional<GoneReference>* gone) {
    std::optional<Untranslated> untranslated;
    // The record that stopped the translation, when this device no longer
    // holds it at all.
    const auto held = [&]() -> std::optional<ResolvedChange> {
        // The order matters: the unaddressable case comes first because `table` may be null there,
        // and the later cases use it. A record with no row here is gone; one still here is
        // reported only if its creation was refused. Otherwise the change is just waiting and
        // `gone` is not written, so a caller should pass it in empty.
        if (gone && untranslated && untranslated->unaddressable)
            *gone = GoneReference{untranslated->table ? untranslated->table->actualTableName()
                                                      : entityType,
                                  untranslated->localId, untranslated->unaddressable};
        else if (gone && untranslated &&
                 !hasRecord(session, untranslated->table->actualTableName(), untranslated->localId))
            *gone = GoneReference{untranslated->table->actualTableName(), untranslated->localId};
        else if (gone && untranslated)
            if (auto refused =
                    refusedCreationOf(session, *untranslated->table, untranslated->localId))
                *gone = GoneReference{untranslated->table->actualTableName(), untranslated->localId,
                                      std::nullopt, std::move(refused)};
        return std::nullopt;
    };
    // The path comes before the body, so when both name an untranslatable record the one in the
    // path is reported.
    const auto path = translateEndpoint(session, entityType, endpoint, untranslated);
    if (!path)
        return held();
    if (!payload.isObject())
        return ResolvedChange{payload, *path};
    // toObject supplies the working copy, so the caller's payload keeps its local ids for a later
    // attempt.
    auto object = translateObject(session, entityType, operation, payload.toObject(), untranslated);
    if (!object)
        return held();
    return ResolvedChange{JsonValue(std::move(*object)), *path};
}

} // namespace payload_resolver
