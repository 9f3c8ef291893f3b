#pragma once

#include "core/db/session.h"
#include "core/sync/push_local_effects.h"
#include "core/sync/sync_queue_dao.h"

// For a test that writes the queue's failures itself: settles every change
// failed for good there as the push settles a refusal, so the documents carry
// the refusal the push would have written.
inline void settleRefusals(Session& session) {
    QList<qint64> ids;
    session.customSelectEach(
        QStringLiteral("SELECT id FROM sync_queue WHERE status = 'failed' AND retry_count >= ? "
                       "AND endpoint <> '' ORDER BY id"),
        {SyncQueueDao::maxRetries},
        [&ids](const SqlValue* values) { ids.append(sqlToInteger(values[0])); });
    for (const qint64 id : ids)
        push_effects::settleGivenUp(session, id, push_effects::GivenUp::refused);
}
