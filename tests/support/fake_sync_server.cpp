/*
 * Answers the sync endpoints on top of a FakeTenantServer: named routes for batch, log, last
 * change and deletions, and the server's fallback for other writes. Single writes and batch
 * operations both end in apply, which stores a change once and returns the earlier server id on a
 * repeat. The test's script decides before anything is stored, so it can refuse a request, or
 * store it and still answer with a failure. The registered handlers hold this object's address, so
 * it must outlive the requests the server handles.
 */
#include "support/fake_sync_server.h"

FakeSyncServer::FakeSyncServer(FakeTenantServer& server)
    : m_server(server) {
    m_server.setFallback([this](const RecordedRequest& request) { return write(request); });
    m_server.on("POST", apiPrefix + "/sync/batch",
                [this](const RecordedRequest& request) { return batch(request); });
    // A fixed answer is enough, because loggedEntries reads the entries back from the server's own
    // request log.
    m_server.on("POST", apiPrefix + "/sync/log",
                FakeResponse::json(200, JsonObject{{"success", true}}));
    m_server.on("GET", apiPrefix + "/sync/last-change",
                [this](const RecordedRequest& request) { return lastChange(request); });
    // A server that deleted nothing, telling its clock as the feed's position.
    m_server.on("GET", apiPrefix + "/sync/deletions", [](const RecordedRequest&) {
        return FakeResponse::json(
            200, JsonObject{
                     {"deletions", JsonArray{}},
                     {"server_time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}});
    });
}

// An empty etag switches tagging off: no ETag header is sent and no request gets a 304. Without
// changes the "changes" member is left out of the body altogether.
void FakeSyncServer::setLastChange(JsonValue marker, std::optional<JsonObject> changes,
                                   QString etag) {
    m_lastChange = std::move(marker);
    m_changes = std::move(changes);
    m_etag = std::move(etag);
}

// Clearing the tenant server's requests also empties this list, as nothing is stored here.
QList<JsonObject> FakeSyncServer::loggedEntries() const {
    QList<JsonObject> entries;
    for (const auto& request : m_server.requestsTo(apiPrefix + "/sync/log"))
        for (const auto& entry : request.json()["entries"].toArray())
            entries.append(entry.toObject());
    return entries;
}

JsonObject FakeSyncServer::successBody(qint64 serverId) {
    return JsonObject{{"success", true}, {"id", serverId}};
}

// The local id is tried after the key, so a create sent again under a new key is still recognised.
// Empty values are skipped, otherwise unrelated changes without a key would count as repeats of
// each other.
std::optional<qint64> FakeSyncServer::alreadyApplied(const QString& key,
                                                     const QString& localId) const {
    if (!key.isEmpty() && m_byKey.contains(key))
        return m_byKey.value(key);
    if (!localId.isEmpty() && m_byLocalId.contains(localId))
        return m_byLocalId.value(localId);
    return std::nullopt;
}

qint64 FakeSyncServer::apply(const QString& path, const QString& key, const QString& localId,
                             const JsonValue& body) {
    if (const auto earlier = alreadyApplied(key, localId))
        return *earlier;
    // The first new change gets 1001 and the next 1002; a repeat of the first returns 1001 above
    // and uses up no number.
    const qint64 serverId = ++m_nextServerId;
    m_applied.append(Applied{path, key, localId, body, serverId});
    if (!key.isEmpty())
        m_byKey.insert(key, serverId);
    if (!localId.isEmpty())
        m_byLocalId.insert(localId, serverId);
    return serverId;
}

FakeResponse FakeSyncServer::write(const RecordedRequest& request) {
    if (!request.path.startsWith(apiPrefix))
        return FakeResponse::json(404, JsonObject{{"message", "Not found"}});
    if (request.method == "GET" && m_readHandler)
        return m_readHandler(request);
    const QString key = QString::fromUtf8(request.header("Idempotency-Key"));
    const JsonValue body = request.json();
    const QString localId = body["local_id"].toString();
    // Counted before the script decides, so refused attempts count too. A write with a key is
    // counted under the key alone, not under its local id as well.
    ++m_deliveries[key.isEmpty() ? localId : key];
    const Outcome outcome = m_script ? m_script(request) : Outcome::stored();
    // An outcome that does not store must carry a response, as there is no default answer for a
    // refusal.
    if (!outcome.store)
        return *outcome.response;
    // The path is recorded without the prefix: "/api/v1/products" becomes "/products".
    const qint64 serverId = apply(request.path.mid(apiPrefix.size()), key, localId, body);
    return outcome.response.value_or(FakeResponse::json(201, successBody(serverId)));
}

FakeResponse FakeSyncServer::batch(const RecordedRequest& request) {
    // Checked first, so an unavailable batch endpoint counts no deliveries and never asks the
    // script.
    if (m_batchUnavailable)
        return FakeResponse::json(*m_batchUnavailable, JsonObject{{"message", "Not available"}});
    const JsonArray operations = request.json()["operations"].toArray();
    for (const auto& operation : operations)
        ++m_deliveries[operation["local_id"].toString()];
    const Outcome outcome = m_script ? m_script(request) : Outcome::stored();
    if (!outcome.store)
        return *outcome.response;
    JsonArray results;
    // One result per operation, in the order sent, and a refusal does not stop the rest: with the
    // second of three refused, the results are success, error, success under one 200.
    for (const auto& operation : operations) {
        const auto refusal =
            m_batchOperationScript ? m_batchOperationScript(operation.toObject()) : std::nullopt;
        if (refusal) {
            results.append(JsonObject{{"success", false}, {"error", *refusal}});
            continue;
        }
        // Operations are stored without a key, so only local_id guards against repeats, including
        // a create that already arrived as a single write.
        const qint64 serverId = apply(QStringLiteral("/sync/batch"), {},
                                      operation["local_id"].toString(), operation["data"]);
        results.append(successBody(serverId));
    }
    // A scripted response replaces the results, though the accepted operations are already stored.
    return outcome.response.value_or(
        FakeResponse::json(200, JsonObject{{"results", JsonValue(results)}}));
}

FakeResponse FakeSyncServer::lastChange(const RecordedRequest& request) const {
    if (!m_etag.isEmpty() && request.header("If-None-Match") == m_etag.toUtf8())
        return FakeResponse::empty(304);
    JsonObject body{{"last_change", m_lastChange}};
    if (m_changes)
        body.insert("changes", JsonValue(*m_changes));
    FakeResponse response = FakeResponse::json(200, body);
    return m_etag.isEmpty() ? response : response.withHeader("ETag", m_etag.toUtf8());
}
