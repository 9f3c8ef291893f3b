#pragma once

#include "core/api/http_client.h"
#include "core/auth/auth_state.h"
#include "core/sync/batch_bounds.h"
#include "core/sync/sync_clock.h"
#include "core/sync/sync_queue_dao.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ConnectivityMonitor;
class InboundSync;
class SyncActivityNotifier;
class SyncStateHolder;
class SyncTimestamps;

// Drives the two-way sync: pushes the change queue when a change was queued
// (5 seconds later, while online), runs the full sync (push, pull everything,
// push again) and the targeted sync of change polling, pauses its own work
// after rate-limit answers and keeps full syncs 30 seconds apart. A poll that
// finds nothing new on the server still pushes changes waiting in the queue,
// so a sale queued while the server was down leaves when it answers again.
// Everything runs on the event loop; one push, one pull and one full or
// targeted sync at a time, each guarded by its busy flag.
class SyncEngine : public QObject {
    Q_OBJECT

public:
    // What the engine reads at the moment of use; the client and the inbound
    // sync are rebuilt with every change of the sign-in state.
    struct Services {
        AppDatabase* db = nullptr;
        SyncQueueDao* queue = nullptr;
        ConnectivityMonitor* connectivity = nullptr;
        std::function<std::shared_ptr<HttpClient>()> client;
        std::function<AuthState()> authState;
        // Shared: a run keeps the service it started with until it ends.
        std::function<std::shared_ptr<InboundSync>()> inbound;
        SyncStateHolder* syncState = nullptr;
        SyncActivityNotifier* activity = nullptr;
        SyncTimestamps* timestamps = nullptr;
        std::shared_ptr<SyncClock> clock = std::make_shared<SyncClock>();
    };

    static constexpr int defaultPollInterval = 15;
    // The phase a push of more than one pass shows, with its progress.
    static inline const QString pushPhase = QStringLiteral("push");

    // Installs the enqueue trigger on the queue and follows connectivity.
    explicit SyncEngine(Services services, QObject* parent = nullptr);
    ~SyncEngine() override;

    // One push pass; returns at once while one runs or while signed out.
    QCoro::Task<void> pushPending();
    // Push, take the server's change marker, pull everything (the deletion
    // feed too), push again; skipped while busy, paused or within 30 seconds
    // of the last one. A failed push is passed on.
    QCoro::Task<void> fullSync();
    // Sync Now: a full sync at once, or, while the pause after the last one
    // (or a rate-limit pause) runs, one at its end (one such at a time). The
    // wait until it starts, of the engine's clock: zero when at once.
    std::chrono::milliseconds syncNow();
    // Pulls every kind through the inbound sync, then applies the server's
    // deletion feed; never fails.
    QCoro::Task<void> pullFromServer();
    // The server answered 429: pause for 10, 20, 40, then 60 seconds.
    void notifyRateLimited();

    // The sign-in ended or changed: the full or targeted sync under way and
    // its pull are left behind (when their awaited steps come back they stop
    // without touching the engine or the sync state), the shown state says
    // no sync runs, and the cooldown, the rate-limit pause and the server's
    // change marker of that sign-in are forgotten, so the next full sync
    // starts at once. A push pass under way ends on its own.
    void reset();

    // Change polling: the first poll one interval (clamped to 30..300 s) later.
    void startPeriodicSync(int initialInterval = defaultPollInterval);
    void stopPeriodicSync();

    bool isCooldownOk() const;
    // What is left of the pause after the last full sync and of a rate-limit
    // pause, whichever ends later; zero when neither runs.
    std::chrono::milliseconds pauseLeft() const;
    bool isRateLimited() const;
    void clearRateLimit();

    bool isPushing() const { return m_isPushing; }
    bool isPulling() const { return m_isPulling; }
    bool isFullSyncing() const { return m_isFullSyncing; }
    bool isPolling() const { return m_pollingActive; }
    bool batchEnabled() const { return m_batchEnabled; }
    const BatchBounds& batchBounds() const { return m_batchBounds; }
    int pollIntervalSeconds() const { return m_pollIntervalSeconds; }
    std::optional<QString> lastChange() const { return m_lastChange; }
    std::optional<QString> lastEtag() const { return m_lastEtag; }
    std::optional<QDateTime> rateLimitedUntil() const { return m_rateLimitedUntil; }
    std::optional<QDateTime> lastFullSyncAt() const { return m_lastFullSyncAt; }
    qint64 consecutiveRateLimits() const { return m_consecutiveRateLimits; }
    const SyncClock& clock() const { return *m_services.clock; }

signals:
    void pushFinished();
    void fullSyncFinished();
    void pollFinished();

private:
    void onEnqueued();
    void onConnectivityChanged(bool online);
    // Runs `task` without waiting; its failure is logged with `prefix`.
    void detach(QCoro::Task<void> task, const QString& prefix);
    void runLater(std::chrono::milliseconds delay, std::function<void()> action);
    bool signedIn() const;

    // Claims and sends the queue a pass of SyncQueueDao::claimedPerPass
    // changes at a time, until every change was tried once or a pass stops.
    QCoro::Task<void> runPushPass();
    // A push's share sent, shown unless a pull shows its phases.
    void publishPushProgress(qint64 done, qint64 total);
    void endPushProgress();
    // The pull, its progress told to `state`.
    // True when the pull ran to its end without an error.
    QCoro::Task<bool> pullInto(SyncStateHolder& state);
    // `run` is the reset count the steps belong to; they stop once it moved.
    QCoro::Task<void> fullSyncSteps(quint64 run);
    // Says a full sync runs, from its first push on.
    void publishSyncing();
    // A run that ended without the pull's closing state (the push failed,
    // the pull stopped on an error, signed out) shows as not syncing again,
    // with `ended` as the last sync's time when the run ended, else the last
    // time known.
    void settleState(const std::optional<QDateTime>& ended = std::nullopt);
    // The server's change marker as GET "/sync/last-change" tells it (none
    // when the server keeps none); nothing when it could not be read.
    struct MarkerReading {
        std::optional<QString> lastChange;
    };
    QCoro::Task<std::optional<MarkerReading>> readLastChange();
    void scheduleNextPoll();
    QCoro::Task<void> pollTick();
    QCoro::Task<void> pollServer();
    // The server answered the poll and has nothing new: a push pass for the
    // changes still waiting in the queue (queued while the server could not
    // be reached, the delayed push long gone), none when none wait.
    QCoro::Task<void> pushWaiting();
    QCoro::Task<void> targetedSync(JsonObject changes);
    // `inbound` lives while the caller's run does.
    QCoro::Task<void> pullChanged(JsonObject changes, InboundSync* inbound, quint64 run);

    Services m_services;
    bool m_isPushing = false;
    bool m_isPulling = false;
    bool m_isFullSyncing = false;
    QTimer m_pollTimer;
    bool m_pollingActive = false;
    std::optional<QString> m_lastChange;
    bool m_wasOffline = false;
    std::optional<QDateTime> m_lastFullSyncAt;
    std::optional<QDateTime> m_rateLimitedUntil;
    qint64 m_consecutiveRateLimits = 0;
    int m_pollIntervalSeconds = 30;
    std::optional<QString> m_lastEtag;
    bool m_batchEnabled = true;
    BatchBounds m_batchBounds;
    bool m_recoveredInterrupted = false;
    // A Sync Now waits for the end of a pause.
    bool m_syncNowWaiting = false;
    // Counts resets; a run that began under an earlier count is left behind.
    quint64 m_run = 0;
    // The end of the last run the sync state told, kept for a reset.
    std::optional<QDateTime> m_lastSyncAt;
};
