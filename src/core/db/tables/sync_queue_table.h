/*
 * Pairs a plain row struct, which holds a queued change once read, with a companion struct that
 * describes a write to the same table. Companion fields start absent, so a write can tell a column
 * left alone from one set to a value or to NULL. A new entry starts from insert(), and the caller
 * sets further columns on the returned companion before it is written.
 */
#pragma once

#include "core/db/table.h"

struct SyncQueueData;
struct SyncQueueCompanion;
using SyncQueueTable = Table<SyncQueueData, SyncQueueCompanion>;

// A local change waiting to be sent to the server.
struct SyncQueueData : RowBase<SyncQueueData> {
    qint64 id = 0;
    QString entityType;
    QString entityId;
    QString operation;
    QString payload;
    QString endpoint;
    QString method;
    QString status;
    qint64 retryCount = 0;
    // Belongs to a row object built in code; the companion's priority starts absent and insert()
    // does not copy this 1 into it.
    qint64 priority = 1;
    std::optional<QString> errorMessage;
    QString idempotencyKey;
    QDateTime createdAt;

    static const SyncQueueTable& table();
};

struct SyncQueueCompanion {
    Value<qint64> id{};
    Value<QString> entityType{};
    Value<QString> entityId{};
    Value<QString> operation{};
    Value<QString> payload{};
    Value<QString> endpoint{};
    Value<QString> method{};
    Value<QString> status{};
    Value<qint64> retryCount{};
    Value<qint64> priority{};
    // Not an optional inside Value: assigning std::nullopt already means "write NULL", while an
    // untouched field stays absent.
    Value<QString> errorMessage{};
    Value<QString> idempotencyKey{};
    Value<QDateTime> createdAt{};

    // The required columns; set the others on the result.
    static SyncQueueCompanion insert(QString entityType, QString entityId, QString operation,
                                     QString payload, QString endpoint, QString method) {
        SyncQueueCompanion c;
        c.entityType = std::move(entityType);
        c.entityId = std::move(entityId);
        c.operation = std::move(operation);
        c.payload = std::move(payload);
        c.endpoint = std::move(endpoint);
        c.method = std::move(method);
        return c;
    }
};
