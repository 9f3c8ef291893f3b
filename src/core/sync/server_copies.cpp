/*
 * Asks the server for its current record of the document a queued change is made on, and stores
 * such a record through the writer of its kind. The fetch looks up the document's server id in a
 * database run, builds the record's path from it, sends the GET and picks the record out of the
 * body; storing it is a separate step left to the caller. One table of kinds governs both halves,
 * so a kind without an entry there is neither asked for nor written.
 */
#include "core/sync/server_copies.h"

#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "core/db/app_database.h"
#include "core/sync/entity_tables.h"
#include "core/sync/payload_readers.h"
#include "core/sync/payload_resolver.h"
#include "core/utils/log_categories.h"

#include <QDebug>

namespace {

struct CopiedKind {
    const char* entityType;
    const char* listPath;
    bool (*write)(Session&, const JsonValue&);
};

const QList<CopiedKind>& copiedKinds() {
    static const QList<CopiedKind> kinds = {
        {"voucher", "/vouchers", &server_copies::writeVoucher},
        {"purchase_order", "/purchase/order/list", &server_copies::writePurchaseOrder},
    };
    return kinds;
}

// The pointer goes into the static list and so stays valid after the call; null for a kind without
// an entry.
const CopiedKind* copiedKindOf(const QString& entityType) {
    for (const CopiedKind& kind : copiedKinds())
        if (entityType == QLatin1String(kind.entityType))
            return &kind;
    return nullptr;
}

// The server id of the document a change is made on: its row's here, else
// (the document deleted here) the one the change names it by.
std::optional<QString> documentServerIdIn(Session& s, const SyncQueueData& change) {
    if (const auto entry = entityTableOf(change.entityType))
        if (const auto stored = payload_resolver::lookupServerId(s, *entry->table, change.entityId))
            if (!stored->isEmpty())
                return stored;
    // A row that still stands here but has no server id, or an empty one, falls through to the
    // payload as well.
    const std::optional<JsonValue> payload = tryParseJson(change.payload.toUtf8());
    if (!payload || !payload->isObject())
        return std::nullopt;
    for (const char* member : {"server_id", "id"}) {
        const std::optional<QString> id =
            PayloadReaders::idText((*payload)[QString::fromLatin1(member)]);
        // A UUID is taken for an id made on a device, not the server's: a payload with nothing but
        // such an "id" gives none, and fetch then answers notAsked.
        if (id && !payload_resolver::looksLikeUuid(*id))
            return id;
    }
    return std::nullopt;
}

} // namespace

namespace server_copies {

QCoro::Task<Copy> fetch(AppDatabase& db, std::shared_ptr<HttpClient> client, SyncQueueData change) {
    // Checked before the database is touched; a default Copy says notAsked.
    if (!copiedKindOf(change.entityType) || !client)
        co_return Copy{};
    auto reading = db.run([change](Session& s) { return documentServerIdIn(s, change); });
    const std::optional<QString> serverId = co_await std::move(reading);
    const std::optional<QString> path =
        serverId ? recordPath(change.entityType, *serverId) : std::nullopt;
    if (!path)
        co_return Copy{};
    try {
        auto asking = client->get(*path);
        const HttpResponse answer = co_await std::move(asking);
        // A body without a record leaves the try block and ends as unanswered, so that only a 404
        // counts as the document being gone.
        if (auto record = recordOf(answer.anyJson().value_or(JsonValue())))
            co_return Copy{Copy::Answer::held, std::move(record)};
    } catch (const HttpFailure& failure) {
        // A cancelled request says nothing about the document, so it goes on to the caller instead
        // of becoming an answer.
        if (failure.kind() == HttpFailureKind::cancelled)
            throw;
        if (failure.statusCode() == 404)
            co_return Copy{Copy::Answer::missing};
        qCDebug(lcSync).noquote() << "SyncEngine: " + *path + " not read: " + failure.message();
    }
    co_return Copy{Copy::Answer::unanswered};
}

std::optional<QString> recordPath(const QString& entityType, const QString& serverId) {
    const CopiedKind* kind = copiedKindOf(entityType);
    if (!kind || serverId.isEmpty())
        return std::nullopt;
    const std::optional<QString> tail = Endpoints::path({serverId});
    return tail ? std::optional(QString::fromLatin1(kind->listPath) + *tail) : std::nullopt;
}

std::optional<JsonValue> recordOf(const JsonValue& body) {
    const JsonValue data = body[QStringLiteral("data")];
    // The "data" object needs an id of its own to be taken; without one the body is tried next.
    for (const JsonValue& candidate : {data, body})
        if (candidate.isObject() && PayloadReaders::idText(candidate[QStringLiteral("id")]))
            return candidate;
    return std::nullopt;
}

bool write(Session& session, const QString& entityType, const JsonValue& record) {
    const CopiedKind* kind = copiedKindOf(entityType);
    // An entity type without an entry gives false too, with nothing written.
    return kind && kind->write(session, record);
}

} // namespace server_copies
