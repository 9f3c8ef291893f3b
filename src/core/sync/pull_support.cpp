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

int removeUnpulled(Session& session, const QString& tableName, const QSet<QString>& pulled,
                   const QString& extraCondition) {
    QString sql = QStringLiteral("SELECT id, server_id FROM \"%1\" WHERE server_id IS NOT NULL")
                      .arg(tableName);
    if (!extraCondition.isEmpty())
        sql += QStringLiteral(" AND ") + extraCondition;
    const QString deleteSql = QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(tableName);
    int removed = 0;
    for (const ResultRow& row : session.customSelect(sql)) {
        if (pulled.contains(row.text(QStringLiteral("server_id"))))
            continue;
        removed += session.customUpdate(deleteSql, {row.value(QStringLiteral("id"))}, {tableName});
    }
    return removed;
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

int removeUnpulledByServerId(Session& session, const QString& tableName,
                             const QSet<QString>& storedBefore, const QSet<QString>& pulled) {
    const QString deleteSql =
        QStringLiteral("DELETE FROM \"%1\" WHERE server_id = ?").arg(tableName);
    int removed = 0;
    for (const QString& serverId : storedBefore)
        if (!pulled.contains(serverId))
            removed += session.customUpdate(deleteSql, {serverId}, {tableName});
    return removed;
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
