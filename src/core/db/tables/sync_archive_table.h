/*
 * Declares the record of a sync change that has left the queue, along with the companion used to
 * write it. The row keeps the request details together with the last error and retry count, so an
 * entry can be read without its queue row.
 */
#pragma once

#include "core/db/table.h"

struct SyncArchiveData;
struct SyncArchiveCompanion;
using SyncArchiveTable = Table<SyncArchiveData, SyncArchiveCompanion>;

// A queued change that failed for good, kept for inspection.
struct SyncArchiveData : RowBase<SyncArchiveData> {
    // Numbered by the database, so the 0 here only marks a row that has not been stored.
    qint64 id = 0;
    QString entityType;
    QString entityId;
    QString operation;
    QString payload;
    QString endpoint;
    QString method;
    // Optional, unlike errorCode, so the message can be missing while the code is always a string.
    std::optional<QString> errorMessage;
    qint64 retryCount = 0;
    QString errorCode;
    // Copied from the queued change by the caller; archivedAt holds the separate moment of
    // archiving.
    QDateTime originalCreatedAt;
    QDateTime archivedAt;

    static const SyncArchiveTable& table();
};

struct SyncArchiveCompanion {
    Value<qint64> id{};
    Value<QString> entityType{};
    Value<QString> entityId{};
    Value<QString> operation{};
    Value<QString> payload{};
    Value<QString> endpoint{};
    Value<QString> method{};
    Value<QString> errorMessage{};
    Value<qint64> retryCount{};
    Value<QString> errorCode{};
    Value<QDateTime> originalCreatedAt{};
    Value<QDateTime> archivedAt{};

    // The required columns; set the others on the result.
    static SyncArchiveCompanion insert(QString entityType, QString entityId, QString operation,
                                       QString payload, QString endpoint, QString method,
                                       QDateTime originalCreatedAt) {
        // The id is left unset for auto-increment. retryCount also stays unset, so without a
        // further assignment the archive shows 0 retries however many were made.
        SyncArchiveCompanion c;
        c.entityType = std::move(entityType);
        c.entityId = std::move(entityId);
        c.operation = std::move(operation);
        c.payload = std::move(payload);
        c.endpoint = std::move(endpoint);
        c.method = std::move(method);
        c.originalCreatedAt = std::move(originalCreatedAt);
        return c;
    }
};
