#pragma once

#include "core/db/app_database.h"

#include <QDateTime>
#include <QMetaObject>
#include <QSet>

#include <functional>
#include <memory>

// The arguments of one queued change.
struct QueuedChange {
    QString entityType;
    QString entityId;
    QString operation;
    QString payload;
    QString endpoint;
    QString method;
    qint64 priority = 1;
    // Sent as the Idempotency-Key header; a new key when empty. A change that
    // is also sent directly is queued with the key of that request, so the
    // server applies it once even when it accepted the first request.
    QString idempotencyKey{};
    // Queued as "in_progress": its direct request is about to go out, so the
    // push leaves it alone until that request ends (completeDirect or
    // releaseDirect). A program stopped meanwhile leaves it to
    // recoverInterrupted at its next start, which hands it to the push with
    // its key.
    bool sendingDirectly = false;
};

// Where a push's next claim starts: after the last change it claimed, in the
// order changes are claimed (priority, then the order they were queued in).
struct ClaimCursor {
    qint64 priority = 0;
    // Seconds since the epoch, as the queue stores them.
    qint64 createdAt = 0;
    qint64 id = 0;

    static ClaimCursor after(const SyncQueueData& row);
};

// The outbound journal of local changes the tenant server has not accepted
// yet (table sync_queue), and the writer of the archive of given-up changes
// (table sync_archive). The only code that touches either table.
//
// Statuses: "pending" (waiting), "in_progress" (claimed by the running push
// pass, or its direct request is out), "completed" (accepted), "failed" (sent
// again while retry_count < 10; at 10 the row has failed for good: never sent
// again, and listed until the shop retries or archives it, or deletes the
// record it changes). A row without an endpoint is a failure notice
// (recordUnsendable): listed with the failed rows, never sent or retried.
// Nothing leaves the failed list on its own: the push archives nothing.
class SyncQueueDao {
public:
    static inline const QString statusPending = QStringLiteral("pending");
    static inline const QString statusInProgress = QStringLiteral("in_progress");
    static inline const QString statusCompleted = QStringLiteral("completed");
    static inline const QString statusFailed = QStringLiteral("failed");
    // A row that has failed this often is never sent again.
    static constexpr qint64 maxRetries = 10;
    // Announced with the written tables once a transaction that queued a
    // change has committed; it names no real table.
    static inline const QString enqueuedNotice = QStringLiteral("sync_queue:enqueued");

    explicit SyncQueueDao(AppDatabase& db);
    ~SyncQueueDao();
    SyncQueueDao(const SyncQueueDao&) = delete;
    SyncQueueDao& operator=(const SyncQueueDao&) = delete;

    AppDatabase& database() const { return m_db; }

    // Called once after every committed transaction that queued a change
    // (never for one that rolled back). Replaces any earlier callback.
    void setOnEnqueued(std::function<void()> callback) { m_onEnqueued = std::move(callback); }

    // Queues a change inside the caller's transaction: the row commits or
    // rolls back with the caller's other writes. Returns the row's id.
    static qint64 enqueue(Session& session, const QueuedChange& change);
    // Queues a change on its own.
    QCoro::Task<void> enqueue(QueuedChange change);

    // The direct request of a change queued with `sendingDirectly` was
    // confirmed: the row is done.
    static void completeDirect(Session& session, qint64 id);
    // Its direct request got no confirmation: the row goes to the push,
    // with `reason` when there is one. A row the push has taken meanwhile
    // is left as it is.
    static void releaseDirect(Session& session, qint64 id, const std::optional<QString>& reason);

    // Lists, among the failed changes, one that could not be made at all
    // (a document whose accounts are missing, for instance), so that the
    // shop sees it. It has no request: it is never sent nor retried, and
    // leaves the list only when archived.
    static qint64 recordUnsendable(Session& session, const QString& entityType,
                                   const QString& entityId, const QString& operation,
                                   const QString& reason);

    // Removes the rows of one record that have not been sent and are not in
    // flight (pending or failed), inside the caller's transaction, so that a
    // record deleted before it reached the server sends nothing. Returns the
    // number of rows removed.
    static int removeUnsent(Session& session, const QString& entityType, const QString& entityId);
    QCoro::Task<int> removeUnsent(QString entityType, QString entityId);
    // Gives the record's last change still waiting to be sent ("pending")
    // `payload` in place of its own, under a new idempotency key (it is
    // another request) and with its tries forgotten, inside the caller's
    // transaction; false when no change of the record waits. A change being
    // sent, refused or sent is never rewritten.
    static bool replaceWaiting(Session& session, const QString& entityType, const QString& entityId,
                               const QString& payload);
    // Whether a row of the record is being sent right now ("in_progress"),
    // inside the caller's transaction: such a row can no longer be withdrawn.
    static bool hasInFlight(Session& session, const QString& entityType, const QString& entityId);

    // The condition on a sync_queue row of a change still out, one that may
    // still reach the server: waiting, being sent, or failed for a passing
    // reason and to be sent again (not one failed for good, nor a notice).
    static QString changesOutWhere();
    // The records of `entityTypes` with a change still out.
    static QSet<QString> entitiesWithChangesOut(Session& session, const QStringList& entityTypes);
    // The local ids that the changes of `entityType` still out name under
    // the payload member `key` (a refund's sale under "original_order_id").
    static QSet<QString> entitiesNamedByChangesOut(Session& session, const QString& entityType,
                                                   const QString& key);

    // Rows a stopped program left claimed go back to "pending", uncounted.
    // A row whose direct request this process has out is left to that
    // request (completeDirect or releaseDirect), so it is never sent twice.
    QCoro::Task<int> recoverInterrupted();

    // The changes a push claims at once: a push of more goes in passes of
    // this many, so that its memory stays bounded whatever the queue holds.
    static constexpr qsizetype claimedPerPass = 1000;

    QCoro::Task<QList<SyncQueueData>> getPending();
    // How many rows the next push pass would send, without reading them.
    QCoro::Task<qint64> countSendable();
    // Reads the sendable rows and marks them "in_progress", in one transaction.
    QCoro::Task<QList<SyncQueueData>> claimPending();
    // The same for the next `limit` sendable rows in claim order, after
    // `after` (from the first without it): a push's passes, one after another,
    // each claim a change once.
    QCoro::Task<QList<SyncQueueData>> claimNext(std::optional<ClaimCursor> after, qsizetype limit);
    QCoro::Task<void> markStatus(qint64 id, QString status, std::optional<QString> error = {});
    QCoro::Task<void> incrementRetry(qint64 id, int times = 1);
    // Deletes completed rows queued more than an hour before `now`.
    QCoro::Task<int> clearCompleted(QDateTime now = QDateTime::currentDateTime());
    QCoro::Task<QList<SyncQueueData>> getFailed();
    // Every failed row to the archive: the shop's Archive All, the only way
    // a failure leaves the list but a retry or the deletion of its record.
    // The failed changes of a sale or refund the server may hold (not
    // refused, no server id here) and the changes naming it stay listed.
    QCoro::Task<int> archiveFailed();
    // Why the server does not hold the record's change: the error of its
    // oldest failed change (where its failures began), else of its oldest
    // archived one; none when no change of it failed.
    static std::optional<QString> failureOf(Session& session, const QString& entityType,
                                            const QString& entityId);
    // The error of the record's creation when it failed for good (its tries
    // used up) and is still listed: the record will never have a server id,
    // so no later change of it can be sent.
    static std::optional<QString> creationFailureOf(Session& session, const QString& entityType,
                                                    const QString& entityId);
    // Sends the failed changes again (a failure notice stays), their tries
    // forgotten. A creation goes again with what failed with it (its
    // record's other changes, the changes naming the record: a sale's
    // receipt voucher), and its record's refusal is taken back
    // (push_effects::takeBackRefusal). Answers how many go again.
    QCoro::Task<int> retryAllFailed();
    // The same for one change, whatever its status.
    QCoro::Task<void> retryOne(qint64 id);
    // The same inside the caller's transaction; answers how many go again.
    static int retryOne(Session& session, qint64 id);
    // A pull found the server holding the record whose creation failed here:
    // that creation is done, the record's refusal taken back, and what
    // failed with it goes back to the queue, inside the caller's transaction.
    static void settleHeldCreation(Session& session, const QString& entityType,
                                   const QString& entityId);
    QCoro::Task<int> clearAllFailed();
    QCoro::Task<QList<SyncQueueData>> getAll();
    std::unique_ptr<Watch<QList<SyncQueueData>>> watchAll();
    // The changes the push will still send (waiting, or failed with tries left).
    std::unique_ptr<Watch<qint64>> watchPendingCount();
    // The changes that failed for good: their tries used up (the server
    // refused them, or they failed ten times) or failure notices. They stay
    // until the shop deals with them.
    std::unique_ptr<Watch<qint64>> watchFailedForGoodCount();

    // Session forms, for the push pass's own batched writes.
    static QList<SyncQueueData> sendable(Session& session);
    // The ids of the changes of one record still out (being sent, or to be
    // sent) that were made before `row`: one look-up of the record's rows.
    static QList<qint64> earlierChangesOut(Session& session, const QString& entityType,
                                           const QString& entityId, const SyncQueueData& row);
    static void setStatus(Session& session, qint64 id, const QString& status,
                          const std::optional<QString>& error = {});
    static void addRetries(Session& session, qint64 id, int times);

private:
    void onTablesChanged(const QSet<QString>& tables);

    AppDatabase& m_db;
    std::function<void()> m_onEnqueued;
    QMetaObject::Connection m_connection;
};
