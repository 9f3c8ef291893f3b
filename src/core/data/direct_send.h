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
// synced flag), in the transaction that completes the queue row. It writes
// nothing and answers why when the answer cannot be the record's: a server
// id that another record holds (push_effects::serverIdRefusal, the rule the
// push keeps too).
using ConfirmedWrite = std::function<std::optional<QString>(Session&, const HttpResponse&)>;

// Sends the change through sendWrite. A confirmation is written by
// `onConfirmed` together with the completion of the queue row, and returned.
// Anything else (no client, no answer, an error status, an unexpected answer,
// an answer `onConfirmed` refuses, a failed write of the confirmation) is
// logged after `logPrefix` and hands the row to the push, with the reason of
// an unexpected or refused answer; none is returned. Never throws.
QCoro::Task<std::optional<HttpResponse>>
sendQueuedChange(Database& db, std::shared_ptr<HttpClient> client, DirectChange change,
                 ConfirmedWrite onConfirmed, QString logPrefix);
