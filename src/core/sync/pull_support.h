#pragma once

#include "core/api/http_response.h"
#include "core/db/session.h"
#include "core/sync/payload_readers.h"
#include "core/utils/ordered_json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// The building blocks every pull shares: server-id maps, the list query,
// the answer's body, the upsert through a map and the first-pull removal.

// Server id (text) to the local id of the row that holds it.
using ServerIdMap = QHash<QString, QString>;
using QueryParameters = QList<QPair<QString, QString>>;

// Records per page of the paged kinds.
inline constexpr int pageSize = 200;

// `limit`, then `offset` when given, then `updated_since` when a pull time is stored.
QueryParameters listQuery(int limit, std::optional<int> offset,
                          const std::optional<QString>& updatedSince);

// The decoded JSON of a JSON answer, else the answer's text.
JsonValue bodyOf(const HttpResponse& response);

QString newLocalId();

// Adds or overwrites map[server_id] = id for every row of `tableName` with a
// server id; nothing is removed. `tableName` comes from a table definition.
void fillServerIdMap(Session& session, const QString& tableName, ServerIdMap& map);
template <class T> void fillServerIdMap(Session& session, const T& table, ServerIdMap& map) {
    fillServerIdMap(session, table.actualTableName(), map);
}
// The same, only when the map is empty (a map another kind's pull fills).
template <class T> void fillWhenEmpty(Session& session, const T& table, ServerIdMap& map) {
    if (map.isEmpty())
        fillServerIdMap(session, table, map);
}

// A number read from the server is set with setWhenGiven (core/db/value.h):
// nothing read (absent or unreadable, such as "12,5") leaves the field unset,
// so that an update keeps the stored value rather than writing a default over it.
// Before an insert: a field left unset takes `fallback`.
template <class T> void fillWhenUnset(Value<T>& field, T fallback) {
    if (!field.present())
        field = std::move(fallback);
}

// The row of `tableName` that stands for a pulled item its map does not
// name, read in the write's own transaction: the row holding `serverId` (a
// push may have stored it since the map was filled), else the row without a
// server id created under `echoedLocalId`, the local id the server lists the
// item with (its creation's answer is not stored yet). Nothing: a new item.
std::optional<QString> unmappedRowOf(Session& session, const QString& tableName,
                                     const QString& serverId,
                                     const std::optional<QString>& echoedLocalId);

// Writes a pulled item over the local row that stands for it: the mapped
// row, else the one unmappedRowOf finds, then recorded in the map; the
// lookup runs only where the map names no row or its row is gone.
// `update(localId)` writes the item and returns the rows it changed. Returns
// the local id written; nothing means the item is new and the caller inserts
// it, so that one server id never gets a second row.
template <class Update>
std::optional<QString> updateStandingRow(Session& session, const QString& tableName,
                                         ServerIdMap& map, const QString& serverId,
                                         const std::optional<QString>& echoedLocalId,
                                         Update update) {
    std::optional<QString> mapped;
    if (const auto found = map.constFind(serverId); found != map.constEnd()) {
        mapped = *found;
        if (update(*mapped) > 0)
            return mapped;
    }
    const std::optional<QString> stored =
        unmappedRowOf(session, tableName, serverId, echoedLocalId);
    if (!stored || stored == mapped || update(*stored) <= 0)
        return std::nullopt;
    map.insert(serverId, *stored);
    return stored;
}

// The local id a pulled item names as the one it was created under
// ("local_id"): the server lists a record created here under it, so that a
// pull that comes before the creation's answer finds the row it was made from.
inline std::optional<QString> echoedLocalIdOf(const JsonValue& item) {
    return PayloadReaders::str(item, QStringLiteral("local_id"));
}

// Writes one pulled item through a server-id map: an update of the mapped
// row (or of the row unmappedRowOf finds: the one holding the server id, or
// the one created here under `echoedLocalId` whose creation's answer is not
// stored yet), or an insert of a new row (new local id, the server id,
// created now) recorded in the map. A mapped row that is gone is inserted
// anew and the map re-pointed, so that a stale entry never hides an item.
// Returns the local id. `completeInsert` adds the values only an insert writes.
template <class T, class CompleteInsert>
QString upsertThroughMap(Session& session, const T& table, ServerIdMap& map,
                         const QString& serverId, const std::optional<QString>& echoedLocalId,
                         typename T::Companion values, const QDateTime& now,
                         CompleteInsert completeInsert) {
    values.serverId = serverId;
    const auto written = updateStandingRow(
        session, table.actualTableName(), map, serverId, echoedLocalId, [&](const QString& id) {
            return session.update(table, values, QStringLiteral("id = ?"), {id});
        });
    if (written)
        return *written;
    completeInsert(values);
    const QString localId = newLocalId();
    values.id = localId;
    values.createdAt = now;
    session.insert(table, values);
    map.insert(serverId, localId);
    return localId;
}
template <class T>
QString upsertThroughMap(Session& session, const T& table, ServerIdMap& map,
                         const QString& serverId, const std::optional<QString>& echoedLocalId,
                         typename T::Companion values, const QDateTime& now) {
    return upsertThroughMap(session, table, map, serverId, echoedLocalId, std::move(values), now,
                            [](typename T::Companion&) {});
}

// Writes one pulled item found by its server id, for the kinds too large to
// keep an id map of in memory (the table has an index on server_id): an
// update of the rows holding `serverId`, else of the row created here under
// `echoedLocalId` that holds no server id yet (its creation's answer is not
// stored), which takes the server id; else an insert of a new row (new local
// id, the server id, created now) completed by `completeInsert`. Returns
// whether it inserted.
template <class T, class CompleteInsert>
bool upsertByServerId(Session& session, const T& table, const QString& serverId,
                      const std::optional<QString>& echoedLocalId, typename T::Companion values,
                      const QDateTime& now, CompleteInsert completeInsert) {
    if (session.update(table, values, QStringLiteral("server_id = ?"), {serverId}) > 0)
        return false;
    values.serverId = serverId;
    if (echoedLocalId && !echoedLocalId->isEmpty())
        if (const auto made =
                unmappedRowOf(session, table.actualTableName(), serverId, echoedLocalId);
            made && session.update(table, values, QStringLiteral("id = ?"), {*made}) > 0)
            return false;
    completeInsert(values);
    values.id = newLocalId();
    values.createdAt = now;
    session.insert(table, values);
    return true;
}

// Deletes the rows of `tableName` that hold one of `serverIds`, further
// narrowed by `extraCondition` (SQL written in code). Returns the number of
// deleted rows.
int removeByServerIds(Session& session, const QString& tableName, const QSet<QString>& serverIds,
                      const QString& extraCondition = {});
// The same for a document with lines: each row's lines (the rows of
// `linesTable` whose `parentColumn` names it) go with it.
int removeWithLinesByServerIds(Session& session, const QString& tableName,
                               const QString& linesTable, const QString& parentColumn,
                               const QSet<QString>& serverIds);

// What a first pull of `tableName` may remove: the server ids held before
// it asked for anything (`heldBefore`) that it did not receive (`pulled`),
// except those of rows that a change queued, in flight or failed to be sent
// again is about or names in its payload (a refund's sale). A row that got
// its server id meanwhile is in no such set.
QSet<QString> removableServerIds(Session& session, const QString& tableName,
                                 const QSet<QString>& heldBefore, const QSet<QString>& pulled);

// Whether a list reading is malformed; logs it once under `kind`. The pull
// then ends as incomplete: nothing removed, no pull time stored.
bool isMalformedList(const PayloadReaders::ListReading& reading, const QString& kind);

// The list of a single answer under `key`, else `fallbackKey`; nothing when
// none was found, and a malformed one (isMalformedList) is logged once under
// `kind`. The pulls that stop on a missing list use it.
std::optional<JsonArray> checkedList(const JsonValue& body, const QString& key,
                                     const QString& fallbackKey, const QString& kind);

// The server ids held by rows of `tableName` (a first pull's removal
// compares them with what it received).
QSet<QString> storedServerIds(Session& session, const QString& tableName);
