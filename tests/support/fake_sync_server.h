#pragma once

#include "support/fake_tenant_server.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

// The sync side of the fake tenant server: the write endpoints of queued
// changes, "/sync/batch", "/sync/log" and "/sync/last-change".
//
// Like a careful real server it applies a change once: a repeated
// Idempotency-Key is answered again with the first answer, and a create is
// applied once per `local_id` (of a batch operation, or of a create's body).
class FakeSyncServer {
public:
    // How one write (or one batch request) is answered.
    struct Outcome {
        // Apply the change (once) before answering.
        bool store = true;
        // The answer; none means the usual success answer.
        std::optional<FakeResponse> response;

        static Outcome stored() { return {}; }
        static Outcome storedThen(FakeResponse r) { return {true, std::move(r)}; }
        static Outcome refused(FakeResponse r) { return {false, std::move(r)}; }
    };
    using Script = std::function<Outcome(const RecordedRequest&)>;
    // Refuses one batch operation: its error text, none to accept it.
    using BatchOperationScript = std::function<std::optional<QString>(const JsonObject&)>;

    // One applied change.
    struct Applied {
        QString path;
        QString idempotencyKey;
        QString localId;
        JsonValue body;
        qint64 serverId = 0;
    };

    explicit FakeSyncServer(FakeTenantServer& server);

    void setScript(Script script) { m_script = std::move(script); }
    void setBatchOperationScript(BatchOperationScript script) {
        m_batchOperationScript = std::move(script);
    }
    // Answers the GET requests that no route takes (the pulls of a full
    // sync) instead of treating them as writes.
    void setReadHandler(FakeHandler handler) { m_readHandler = std::move(handler); }
    // "/sync/batch" answers this status instead (404, 405 ...).
    void setBatchUnavailable(int status) { m_batchUnavailable = status; }
    // The change marker, the changed kinds and the entity tag of
    // "/sync/last-change"; a request carrying that tag gets 304.
    void setLastChange(JsonValue marker, std::optional<JsonObject> changes, QString etag);

    const QList<Applied>& applied() const { return m_applied; }
    // How often a request arrived for the change with this key or local id.
    int deliveries(const QString& keyOrLocalId) const { return m_deliveries.value(keyOrLocalId); }
    QList<JsonObject> loggedEntries() const;

    static inline const QString apiPrefix = QStringLiteral("/api/v1");

private:
    FakeResponse write(const RecordedRequest& request);
    FakeResponse batch(const RecordedRequest& request);
    FakeResponse lastChange(const RecordedRequest& request) const;
    // The server id of the change, applying it when it is new.
    qint64 apply(const QString& path, const QString& key, const QString& localId,
                 const JsonValue& body);
    std::optional<qint64> alreadyApplied(const QString& key, const QString& localId) const;
    static JsonObject successBody(qint64 serverId);

    FakeTenantServer& m_server;
    Script m_script;
    BatchOperationScript m_batchOperationScript;
    FakeHandler m_readHandler;
    std::optional<int> m_batchUnavailable;
    QList<Applied> m_applied;
    QHash<QString, qint64> m_byKey;
    QHash<QString, qint64> m_byLocalId;
    QHash<QString, int> m_deliveries;
    qint64 m_nextServerId = 1000;
    JsonValue m_lastChange;
    std::optional<JsonObject> m_changes;
    QString m_etag;
};
