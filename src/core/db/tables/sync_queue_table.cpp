/*
 * Describes the queue of changes waiting to be sent, built once in a local static and shared by
 * later callers.
 */
#include "core/db/tables/sync_queue_table.h"

const SyncQueueTable& SyncQueueData::table() {
    using R = SyncQueueData;
    using C = SyncQueueCompanion;
    // A new entry given only its request details starts as "pending" with 0 retries and priority
    // 1. The list does not say whether higher or lower priorities go first; that is up to the code
    // that reads the queue.
    static const SyncQueueTable table(
        "sync_queue", "SyncQueueData", "SyncQueueCompanion",
        {
            col("id", &R::id, &C::id, AutoIncrement{}),
            col("entity_type", &R::entityType, &C::entityType),
            col("entity_id", &R::entityId, &C::entityId),
            col("operation", &R::operation, &C::operation),
            col("payload", &R::payload, &C::payload),
            col("endpoint", &R::endpoint, &C::endpoint),
            col("method", &R::method, &C::method),
            col("status", &R::status, &C::status, withDefault("pending")),
            col("retry_count", &R::retryCount, &C::retryCount, withDefault(0)),
            col("priority", &R::priority, &C::priority, withDefault(1)),
            col("error_message", &R::errorMessage, &C::errorMessage),
            col("idempotency_key", &R::idempotencyKey, &C::idempotencyKey, withDefault("")),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
        });
    return table;
}
