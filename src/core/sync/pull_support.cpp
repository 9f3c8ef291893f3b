#include "core/sync/pull_support.h"

#include "core/utils/log_categories.h"

QueryParameters listQuery(int limit, std::optional<int> offset,
                          const std::optional<QString>& updatedSince) {
    QueryParameters query{{QStringLiteral("limit"), QString::number(limit)}};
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
        for (const ResultRow& row : session.customSelect(rowsSql, {serverId})) {
            const QString id = row.text(QStringLiteral("id"));
            session.customUpdate(linesSql, {id}, {linesTable});
            removed += session.customUpdate(rowSql, {id}, {tableName});
        }
    }
    return removed;
}

// The server ids held by rows of `tableName` whose change is still to go.
static QSet<QString> serverIdsWithQueuedChanges(Session& session, const QString& tableName) {
    // A failure notice (no endpoint) is never sent: it spares nothing.
    const auto rows = session.customSelect(
        QStringLiteral("SELECT DISTINCT t.server_id FROM sync_queue q JOIN \"%1\" t ON "
                       "t.id = q.entity_id WHERE q.status IN ('pending', 'in_progress', 'failed') "
                       "AND q.endpoint <> '' AND t.server_id IS NOT NULL")
            .arg(tableName));
    QSet<QString> ids;
    for (const ResultRow& row : rows)
        ids.insert(row.text(QStringLiteral("server_id")));
    return ids;
}

QSet<QString> removableServerIds(Session& session, const QString& tableName,
                                 const QSet<QString>& heldBefore, const QSet<QString>& pulled) {
    QSet<QString> gone = heldBefore - pulled;
    if (!gone.isEmpty())
        gone -= serverIdsWithQueuedChanges(session, tableName);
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
    if (isMalformedList(reading, kind))
        return std::nullopt;
    return std::move(reading.items);
}
