#include "core/data/repository_support.h"

#include "core/sync/sync_queue_dao.h"

qint64 queueChange(Session& session, const QString& entityType, const QString& entityId,
                   const ChangeRoute& route, const JsonObject& payload,
                   const QString& idempotencyKey, bool sendingDirectly) {
    return SyncQueueDao::enqueue(
        session, QueuedChange{.entityType = entityType,
                              .entityId = entityId,
                              .operation = route.operation,
                              .payload = QString::fromUtf8(JsonValue(payload).serialize()),
                              .endpoint = route.endpoint,
                              .method = route.method,
                              .priority = route.priority,
                              .idempotencyKey = idempotencyKey,
                              .sendingDirectly = sendingDirectly});
}

JsonValue jsonLocalDate(const std::optional<QDateTime>& date) {
    return date ? JsonValue(date->toLocalTime().toString(QStringLiteral("yyyy-MM-dd")))
                : JsonValue();
}

std::optional<QString> serverIdOrLocal(Session& session, const QString& table,
                                       const std::optional<QString>& localId) {
    if (!localId)
        return std::nullopt;
    const SqlValue serverId = session.scalar(
        QStringLiteral("SELECT server_id FROM \"%1\" WHERE id = ?").arg(table), {*localId});
    const QString text = isNull(serverId) ? QString() : sqlToText(serverId);
    return text.isEmpty() ? *localId : text;
}

JsonValue jsonServerId(const QString& serverId) {
    bool whole = false;
    const qint64 number = serverId.toLongLong(&whole);
    return whole ? JsonValue(number) : JsonValue(serverId);
}

ServerReference serverReferenceTo(Session& session, const QString& table, const QString& localId) {
    const SqlValue serverId = session.scalar(
        QStringLiteral("SELECT server_id FROM \"%1\" WHERE id = ?").arg(table), {localId});
    const QString text = isNull(serverId) ? QString() : sqlToText(serverId);
    if (text.isEmpty())
        return {.value = JsonValue(localId)};
    bool whole = false;
    text.toLongLong(&whole);
    return {.value = jsonServerId(text), .hasServerId = true, .wholeServerId = whole};
}
