/*
 * Gives pulls the steps they share around a request: building the list query, reading the list out
 * of the answer, matching server ids to local rows and deleting rows the server no longer lists.
 * Removal depends on order: storedServerIds is read before anything is requested,
 * removableServerIds then subtracts what arrived and what queued changes still name, and a remove
 * function deletes the rest. Table and column names are spliced into the SQL because they cannot
 * be bound as parameters, so they must come from code; ids are bound.
 */
#include "core/sync/pull_support.h"

#include "core/utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>

QueryParameters listQuery(int limit, std::optional<int> offset,
                          const std::optional<QString>& updatedSince) {
    QueryParameters query{{QStringLiteral("limit"), QString::number(limit)}};
    // Presence decides, not the value: an offset of 0 is still sent, so a first page can ask for
    // limit=200 and offset=0.
    if (offset)
        query.append({QStringLiteral("offset"), QString::number(*offset)});
    if (updatedSince)
        query.append({QStringLiteral("updated_since"), *updatedSince});
    return query;
}

JsonValue bodyOf(const HttpResponse& response) {
    if (response.json)
        return *response.json;
    return JsonValue(response.text());
}

QString newLocalId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void fillServerIdMap(Session& session, const QString& tableName, ServerIdMap& map) {
    const auto rows = session.customSelect(
        QStringLiteral("SELECT id, server_id FROM \"%1\" WHERE server_id IS NOT NULL")
            .arg(tableName));
    // Sized for the entries already held plus the new rows, since the map may arrive partly
    // filled.
    map.reserve(map.size() + rows.size());
    for (const ResultRow& row : rows)
        map.insert(row.text(QStringLiteral("server_id")), row.text(QStringLiteral("id")));
}

std::optional<QString> unmappedRowOf(Session& session, const QString& tableName,
                                     const QString& serverId,
                                     const std::optional<QString>& echoedLocalId) {
    auto rows = session.customSelect(
        QStringLiteral("SELECT id FROM \"%1\" WHERE server_id = ? LIMIT 1").arg(tableName),
        {serverId});
    // The echoed id is tried only when no row holds the server id. Requiring server_id IS NULL
    // keeps a row already tied to another server record from being taken over.
    if (rows.isEmpty() && echoedLocalId && !echoedLocalId->isEmpty())
        rows = session.customSelect(
            QStringLiteral("SELECT id FROM \"%1\" WHERE id = ? AND server_id IS NULL")
                .arg(tableName),
            {*echoedLocalId});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.front().text(QStringLiteral("id"));
}

int removeByServerIds(Session& session, const QString& tableName, const QSet<QString>& serverIds,
                      const QString& extraCondition) {
    QString sql = QStringLiteral("DELETE FROM \"%1\" WHERE server_id = ?").arg(tableName);
    // The condition is appended without parentheses, so one with a top-level OR must bring its
    // own: "a OR b" would read as (server_id = ? AND a) OR b and reach rows of other ids.
    if (!extraCondition.isEmpty())
        sql += QStringLiteral(" AND ") + extraCondition;
    int removed = 0;
    for (const QString& serverId : serverIds)
        removed += session.customUpdate(sql, {serverId}, {tableName});
    return removed;
}

int removeWithLinesByServerIds(Session& session, const QString& tableName,
                               const QString& linesTable, const QString& parentColumn,
                               const QSet<QString>& serverIds) {
    const QString rowsSql =
        QStringLiteral("SELECT id FROM \"%1\" WHERE server_id = ?").arg(tableName);
    const QString linesSql =
        QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?").arg(linesTable, parentColumn);
    const QString rowSql = QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(tableName);
    int removed = 0;
    for (const QString& serverId : serverIds) {
        // Lines refer to their document by local id, so the ids are looked up first. The lines go
        // before their row, so that none points at a row already deleted, and only documents are
        // counted: an order with three lines adds 1.
        for (const ResultRow& row : session.customSelect(rowsSql, {serverId})) {
            const QString id = row.text(QStringLiteral("id"));
            session.customUpdate(linesSql, {id}, {linesTable});
            removed += session.customUpdate(rowSql, {id}, {tableName});
        }
    }
    return removed;
}

// Of the rows of `tableName` holding one of `serverIds`, the server ids of
// those a change still to go is about or names anywhere in its payload (a
// refund names its sale, a return its order), by local or server id.
static QSet<QString> serverIdsNamedByQueuedChanges(Session& session, const QString& tableName,
                                                   const QSet<QString>& serverIds) {
    // A failure notice (no endpoint) is never sent: it spares nothing.
    const QString live = QStringLiteral("q.status IN ('pending', 'in_progress', 'failed') AND "
                                        "q.endpoint <> ''");
    // The ids travel as one JSON array in a single parameter, such as ["12","15"], so the
    // statement does not grow with the set. Payload integers are cast to text so that 42 matches
    // the server id "42". The match ignores what a member means: a quantity of 42 also spares the
    // row with server id 42, which errs toward keeping rows.
    const auto rows = session.customSelect(
        QStringLiteral(
            "WITH named(value) AS ("
            " SELECT q.entity_id FROM sync_queue q WHERE %2"
            " UNION SELECT CAST(j.atom AS TEXT) FROM sync_queue q, json_tree(q.payload) j"
            " WHERE %2 AND json_valid(q.payload) AND j.type IN ('text', 'integer'))"
            " SELECT DISTINCT t.server_id FROM \"%1\" t, json_each(?1) c"
            " WHERE t.server_id = c.value AND (t.id IN (SELECT value FROM named)"
            " OR t.server_id IN (SELECT value FROM named))")
            .arg(tableName, live),
        {QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(
                                             QStringList(serverIds.begin(), serverIds.end())))
                               .toJson(QJsonDocument::Compact))});
    QSet<QString> ids;
    for (const ResultRow& row : rows)
        ids.insert(row.text(QStringLiteral("server_id")));
    return ids;
}

QSet<QString> removableServerIds(Session& session, const QString& tableName,
                                 const QSet<QString>& heldBefore, const QSet<QString>& pulled) {
    // With 1, 2 and 3 held before, 2 pulled and 3 named by a queued change, only 1 is returned.
    // The queue is not searched when nothing is missing.
    QSet<QString> gone = heldBefore - pulled;
    if (!gone.isEmpty())
        gone -= serverIdsNamedByQueuedChanges(session, tableName, gone);
    return gone;
}

QSet<QString> storedServerIds(Session& session, const QString& tableName) {
    const auto rows = session.customSelect(
        QStringLiteral("SELECT server_id FROM \"%1\" WHERE server_id IS NOT NULL").arg(tableName));
    QSet<QString> ids;
    ids.reserve(rows.size());
    for (const ResultRow& row : rows)
        ids.insert(row.text(QStringLiteral("server_id")));
    return ids;
}

bool isMalformedList(const PayloadReaders::ListReading& reading, const QString& kind) {
    if (reading.malformed)
        qCWarning(lcSync).noquote() << "DataSync: " + kind +
                                           " answer holds no list where its list belongs; "
                                           "removal and pull time skipped";
    return reading.malformed;
}

std::optional<JsonArray> checkedList(const JsonValue& body, const QString& key,
                                     const QString& fallbackKey, const QString& kind) {
    PayloadReaders::ListReading reading = PayloadReaders::readList(body, key, fallbackKey);
    // A malformed list and a missing one both give the caller nothing, but only the malformed one
    // leaves a warning in the log.
    if (isMalformedList(reading, kind))
        return std::nullopt;
    return std::move(reading.items);
}
