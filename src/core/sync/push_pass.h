#pragma once

#include "core/api/http_client.h"
#include "core/sync/batch_bounds.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/push_local_effects.h"
#include "core/sync/sync_queue_dao.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class SyncClock;

// When a change was made, as the queue orders changes: the second it was
// queued in (since the epoch), then its row id.
using MadeAt = std::pair<qint64, qint64>;

// The documents (see PushPass::inMadeOrder) with a change that a push left
// unsent, each with when the earliest such change was made: a change of the
// document made after it waits for a later push too. A document's creation
// holds every change of it.
using HeldDocuments = QHash<QString, MadeAt>;

// What one push pass needs; read by the engine at the start of the pass.
struct PushPassServices {
    AppDatabase& db;
    SyncQueueDao& queue;
    std::shared_ptr<HttpClient> client;
    const SyncClock& clock;
    // Batch requests allowed; turned off for good by an answer that shows the
    // server does not offer them.
    bool& batchEnabled;
    // The size of the batch requests; a 413 answer lowers it.
    BatchBounds& batchBounds;
    // Shared by the passes of one push, so that a change left unsent in one
    // pass holds back the later changes of its documents in the next ones.
    HeldDocuments& heldDocuments;
    // Starts a pull in the background after a version conflict.
    std::function<void()> schedulePull;
    // Ends the pass quietly when its owner is gone.
    QPointer<QObject> owner;
};

// How a change that fails for good is settled: as `why`, or refused when the
// document it names (`namedTable`, `namedId`) carries a refusal.
struct ChangeFailing {
    push_effects::GivenUp why = push_effects::GivenUp::unsettled;
    QString namedTable{};
    QString namedId{};
};

// One push pass over the claimed rows: each row is translated, sent (one by
// one, or plain creations together as one batch), its outcome applied to the
// local tables and recorded on the row, and the reportable outcomes collected.
// Every claimed row is settled before the pass ends: "completed", "failed" or
// back to "pending".
class PushPass {
public:
    PushPass(PushPassServices services, QList<SyncQueueData> rows);

    // The result entries of the pass. An error that is not an HTTP failure
    // returns the unsettled rows to "pending" and is passed on.
    QCoro::Task<QList<JsonObject>> run();
    // The pass stopped sending for a reason that holds for the rest of the
    // push: the connection was lost, or the server asked to slow down.
    bool stopped() const { return m_stopped; }

    // A row that has failed this often is no longer batched: sent alone, a
    // change the server chokes on fails by itself and the others go through.
    static constexpr qint64 batchAttemptsBeforeAlone = 3;
    // Outcomes written in one transaction.
    static constexpr qsizetype outcomesPerCommit = 250;

    static bool isBatchable(const SyncQueueData& row);
    // A creation the push may send in a batch, whatever its attempts so far.
    static bool isBatchableKind(const SyncQueueData& row);
    // The body a change is sent with. A creation that may travel in a batch
    // carries its record's local id in it (added when its payload has none),
    // as its batch operation does: sent in a batch or alone, under its
    // Idempotency-Key, the server knows it for the same change.
    static JsonValue bodyOf(const SyncQueueData& row, const JsonValue& payload);
    // The claimed rows in the order they go out: claim order, except that a
    // change never goes before a change made earlier on one of its documents
    // (`documents` of a row: its own record and the document it is made on,
    // e.g. a refund's sale).
    static QList<SyncQueueData> inMadeOrder(const QList<SyncQueueData>& claimed,
                                            const QHash<qint64, QStringList>& documents);

    using Failing = ChangeFailing;

private:
    enum class Route { single, besideBatch };
    enum class Next { carryOn, stopSending };

    // A row ready to send, or why it is not.
    struct Prepared {
        std::optional<ResolvedChange> change;
        bool undecodable = false;
        // A record the change names (its own among them) never reaches the
        // server: it is no longer on this device, or its creation failed
        // for good.
        std::optional<GoneReference> gone = std::nullopt;
    };

    QCoro::Task<void> sendAll(QList<SyncQueueData> rows, Route route);
    // One operation of a batch: its row and its JSON text.
    struct BatchOperation {
        SyncQueueData row;
        QByteArray json;
    };

    QCoro::Task<void> pushBatch(QList<SyncQueueData> rows);
    // One try of the batch over `rows`. With `mayWait`, a change naming a
    // record without a server id yet (sent in this batch, perhaps) and the
    // later changes of its documents are left out and returned, for a second
    // try once the batch is answered; without it, they stay unsent.
    QCoro::Task<QList<SyncQueueData>> tryBatch(QList<SyncQueueData> rows, bool mayWait);
    QCoro::Task<Next> sendBatch(QList<BatchOperation> operations);
    void appendBatchFailures(const QList<SyncQueueData>& rows, const QString& reason);
    // Sends a prepared row and applies its answer; while the request is out,
    // starts `next`'s preparation in `ahead` when its translation cannot
    // depend on this answer.
    QCoro::Task<Next> sendPrepared(const SyncQueueData& row, Route route, Prepared prepared,
                                   const SyncQueueData* next,
                                   std::optional<QCoro::Task<Prepared>>& ahead);
    // A successful answer to this change may store a server id.
    static bool mayStoreServerId(const SyncQueueData& row);
    QCoro::Task<Prepared> prepare(const SyncQueueData& row);
    QCoro::Task<void> settleUnsendable(const SyncQueueData& row, const Prepared& prepared);
    // Fails the change for good with `reason`, and logs it as failed.
    QCoro::Task<void> failForGood(const SyncQueueData& row, QString reason, Failing how = {});
    QCoro::Task<void> onSuccess(const SyncQueueData& row, Route route, const HttpResponse& response,
                                const QElapsedTimer& started);
    QCoro::Task<Next> onFailure(const SyncQueueData& row, Route route, const HttpFailure& failure,
                                const QElapsedTimer& started);
    QCoro::Task<Next> onNoLongerDraft(const SyncQueueData& row, const HttpFailure& failure,
                                      const QElapsedTimer& started);
    QCoro::Task<void> onConflict(const SyncQueueData& row, const HttpFailure& failure,
                                 const QElapsedTimer& started);
    QCoro::Task<void> applyBatchResults(QList<SyncQueueData> sent, HttpResponse response);
    // Waits for the outcomes of the last answered batch, written while the
    // next request is out; every path of the pass ends through it.
    QCoro::Task<void> finishApplying();
    QCoro::Task<void> settle(qint64 id, QString status, std::optional<QString> error,
                             int addedRetries = 0, Failing failing = {});
    QCoro::Task<void> settleLater(qint64 id, QString status, std::optional<QString> error,
                                  int addedRetries = 0, Failing failing = {});
    QCoro::Task<void> settleUnanswered(const SyncQueueData& row, QString reason);
    // Settles `rows` alike in one transaction.
    QCoro::Task<void> settleAll(QList<qint64> ids, QString status, std::optional<QString> error,
                                int addedRetries = 0);
    // The outcomes of rows that were never sent (held back for a missing
    // server id, or not JSON) are written together, a few hundred per
    // transaction, instead of one disk sync each: `defer` keeps one (saving
    // the group once full), `save` writes the group kept so far. The group
    // is also written by `prepare`, in the trip that reads the next change:
    // a successful answer's outcome is stored before the next request goes
    // out, or while it is out when that change was read ahead, so a stopped
    // program sends at most the last answered change again, under its key.
    // Rows of an unsaved group stay claimed, and the next start hands them
    // back to the push.
    QCoro::Task<void> defer(qint64 id, std::function<void(Session&)> write);
    QCoro::Task<void> save();
    QCoro::Task<void> returnUnsettledToPending();
    bool alive() const { return !m_services.owner.isNull(); }
    // A change left unsent in this pass holds back the later changes of its
    // documents, which then wait for a later pass with it; so does a change
    // made earlier on one of its documents that is still out but not in this
    // pass (claimed later, or being sent directly).
    void holdBackFollowersOf(const SyncQueueData& row);
    bool isHeldBack(const SyncQueueData& row) const;

    static HttpRequest requestFor(const SyncQueueData& row, const ResolvedChange& change,
                                  Route route);

    PushPassServices m_services;
    QList<SyncQueueData> m_rows;
    // The documents of each claimed row, by row id.
    QHash<qint64, QStringList> m_documents;
    // The documents held back so far in this pass: every change of them the
    // pass comes to later waits (the pass goes in the order changes go out).
    QSet<QString> m_heldDocuments;
    // Rows that wait for an earlier change of their documents outside the pass.
    QSet<qint64> m_waiting;
    bool m_stopped = false;
    // Rows a batch answer settled as sent.
    QSet<qint64> m_completed;
    QSet<qint64> m_settled;
    QList<std::function<void(Session&)>> m_unsaved;
    QList<qint64> m_unsavedIds;
    QList<JsonObject> m_entries;
    std::optional<QCoro::Task<void>> m_applying;
};
