/*
 * Describes the archive table for sync changes, pairing its columns with the row and companion
 * members in a static built on first use.
 */
#include "core/db/tables/sync_archive_table.h"

const SyncArchiveTable& SyncArchiveData::table() {
    using R = SyncArchiveData;
    using C = SyncArchiveCompanion;
    // The integer id is marked auto-increment, and no rowid member is passed after the list.
    // original_created_at has no default while archived_at does, so the time of the first attempt
    // must be supplied.
    static const SyncArchiveTable table(
        "sync_archive", "SyncArchiveData", "SyncArchiveCompanion",
        {
            col("id", &R::id, &C::id, AutoIncrement{}),
            col("entity_type", &R::entityType, &C::entityType),
            col("entity_id", &R::entityId, &C::entityId),
            col("operation", &R::operation, &C::operation),
            col("payload", &R::payload, &C::payload),
            col("endpoint", &R::endpoint, &C::endpoint),
            col("method", &R::method, &C::method),
            col("error_message", &R::errorMessage, &C::errorMessage),
            col("retry_count", &R::retryCount, &C::retryCount, withDefault(0)),
            col("error_code", &R::errorCode, &C::errorCode, withDefault("")),
            col("original_created_at", &R::originalCreatedAt, &C::originalCreatedAt),
            col("archived_at", &R::archivedAt, &C::archivedAt, defaultNow()),
        });
    return table;
}
