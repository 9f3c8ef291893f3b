#pragma once

#include "core/db/session.h"
#include "core/db/tables/sync_queue_table.h"
#include "core/utils/ordered_json.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class AppDatabase;
class HttpClient;

// A document written here as the server holds it, header and lines: what a
// push does once the server refused an edit or a deletion of a document that
// is no longer a draft there (another till approved it meanwhile). The
// document's list pull would not bring it back when it pulled the approval
// before the push, nor when the server's copy never changes again.
namespace server_copies {

// The path the server answers one record of `entityType` at (its list's path,
// "/" and `serverId`); none for a kind not brought back so.
std::optional<QString> recordPath(const QString& entityType, const QString& serverId);

// The record an answer of that path holds: its "data" object, else the body
// when it is an object with an "id".
std::optional<JsonValue> recordOf(const JsonValue& body);

// Writes `record` over the document that stands for it here, its lines
// replaced by the server's, or anew when this device no longer holds it.
// False when the record was refused as unreadable (logged and kept with the
// pull refusals).
bool write(Session& session, const QString& entityType, const JsonValue& record);

// What the server answered when asked for the document a queued change is
// made on.
struct Copy {
    enum class Answer {
        // The record, in `record`.
        held,
        // 404: the server no longer holds it (its deletion feed tells the pulls).
        missing,
        // The kind is not brought back so, or the change names no server id.
        notAsked,
        // No answer of the record (the connection, a server error, a body
        // that is not the record): asked again when the change is.
        unanswered,
    };
    Answer answer = Answer::notAsked;
    std::optional<JsonValue> record = std::nullopt;
};

// Asks the server for the document `change` is made on, named by its row's
// server id here or, for a document deleted here, by the change's
// "server_id" or "id".
QCoro::Task<Copy> fetch(AppDatabase& db, std::shared_ptr<HttpClient> client, SyncQueueData change);

// Each kind's writer, beside its list pull.
bool writeVoucher(Session& session, const JsonValue& record);
bool writePurchaseOrder(Session& session, const JsonValue& record);

} // namespace server_copies
