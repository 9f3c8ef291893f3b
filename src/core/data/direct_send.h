#pragma once

#include "core/api/http_client.h"
#include "core/db/database.h"

#include <functional>
#include <memory>
#include <optional>

// A change queued by queueChange (with its key and `sendingDirectly`) in the
// transaction that stored its record, and the request that sends it
// directly under that key once the transaction has committed.
struct DirectChange {
    qint64 queueId = 0;
    HttpRequest request;
};

// What a confirmed direct request writes into the record (its server id, its
// synced flag), in the transaction that completes the queue row.
using ConfirmedWrite = std::function<void(Session&, const HttpResponse&)>;

// Sends the change through sendWrite. A confirmation is written by
// `onConfirmed` together with the completion of the queue row, and returned.
// Anything else (no client, no answer, an error status, an unexpected answer,
// a failed write of the confirmation) is logged after `logPrefix` and hands
// the row to the push, with the reason of an unexpected answer; none is
// returned. Never throws.
QCoro::Task<std::optional<HttpResponse>>
sendQueuedChange(Database& db, std::shared_ptr<HttpClient> client, DirectChange change,
                 ConfirmedWrite onConfirmed, QString logPrefix);
