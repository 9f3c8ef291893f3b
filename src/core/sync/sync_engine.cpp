/*
 * Decides when queued local changes are pushed and server changes pulled. A queued change, a
 * regained connection, the poll timer or a direct request starts the work; a full or targeted sync
 * pushes, pulls and pushes again. Busy flags turn away a second push, pull or sync while one is
 * marked as running, and the cooldown and rate-limit pause hold back new ones. The engine may be
 * destroyed or reset during an await, so coroutines check a QPointer, and syncs also the run
 * number, before they go on. A reset raises that number, which stops earlier syncs at their next
 * check.
 */
#include "core/sync/sync_engine.h"

#include "core/sync/connectivity_monitor.h"
#include "core/sync/inbound_sync.h"
#include "core/sync/push_pass.h"
#include "core/sync/push_result_reporter.h"
#include "core/sync/sync_state.h"
#include "core/sync/sync_timestamps.h"

#include "core/utils/log_categories.h"

namespace {

using namespace std::chrono_literals;

const QString lastChangePath = QStringLiteral("/sync/last-change");
constexpr int minPollInterval = 30;
constexpr int maxPollInterval = 300;
// Full syncs are kept this far apart.
constexpr qint64 fullSyncPauseSeconds = 30;

void log(const QString& line) {
    qCDebug(lcSync).noquote() << line;
}

// Rethrows the exception to reach its text, which an exception_ptr doesn't give directly. The
// pointer must not be null.
QString whatOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The task and the prefix are taken by value: they then live in the coroutine's own frame and stay
// valid after the caller has returned.
QCoro::Task<void> guarded(QCoro::Task<void> task, QString prefix) {
    try {
        co_await std::move(task);
    } catch (...) {
        log(prefix + whatOf(std::current_exception()));
    }
}

} // namespace

SyncEngine::SyncEngine(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services)) {
    // The timer fires once; pollTick arms it again when its poll has ended, so a slow answer isn't
    // overtaken by the next tick.
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pollTimer, &QTimer::timeout, this,
            [this] { detach(pollTick(), QStringLiteral("SyncEngine: poll error: ")); });
    m_services.queue->setOnEnqueued([this] { onEnqueued(); });
    if (m_services.connectivity)
        connect(m_services.connectivity, &ConnectivityMonitor::connectivityChanged, this,
                &SyncEngine::onConnectivityChanged);
    if (m_services.syncState)
        connect(m_services.syncState, &SyncStateHolder::changed, this,
                [this](const SyncState& state) {
                    // States published while syncing carry no last sync time, so the latest one is
                    // remembered here for settleState to put back.
                    if (!state.isSyncing && state.lastSyncAt)
                        m_lastSyncAt = state.lastSyncAt;
                });
}

SyncEngine::~SyncEngine() {
    // The callback holds `this`, so it is taken out before the engine goes. The queue therefore
    // has to outlive the engine.
    m_services.queue->setOnEnqueued({});
}

// Starts work that nobody awaits. QCoro tasks begin at once and run on after the task object is
// dropped, so the failure has to be caught and logged inside guarded.
void SyncEngine::detach(QCoro::Task<void> task, const QString& prefix) {
    guarded(std::move(task), prefix);
}

// The delay is in the engine's time and converted for the real timer. With `this` as the timer's
// context, the action is dropped when the engine is destroyed, so actions may use `this` freely.
void SyncEngine::runLater(std::chrono::milliseconds delay, std::function<void()> action) {
    QTimer::singleShot(m_services.clock->real(delay), Qt::PreciseTimer, this, std::move(action));
}

bool SyncEngine::signedIn() const {
    return m_services.authState && m_services.authState().isAuthenticated();
}

// ---- triggers ---------------------------------------------------------------

void SyncEngine::onEnqueued() {
    // Without a connectivity monitor the engine counts as online.
    if (m_services.connectivity && !m_services.connectivity->isOnline())
        return;
    if (m_isPushing || isRateLimited())
        return;
    // Each queued change arms its own timer, and the conditions are tested again when it fires, as
    // a push or a pause may have begun in those five seconds.
    runLater(5s, [this] {
        if (m_isPushing || isRateLimited())
            return;
        detach(pushPending(), QStringLiteral("SyncEngine: onEnqueued push error: "));
    });
}

// Only a return from an offline spell leads to a sync; an online signal without an earlier offline
// one does nothing.
void SyncEngine::onConnectivityChanged(bool online) {
    if (!online) {
        m_wasOffline = true;
        return;
    }
    // During a full sync m_wasOffline stays set, so a later online signal can still start the
    // reconnect sync.
    if (!m_wasOffline || m_isFullSyncing)
        return;
    m_wasOffline = false;
    runLater(5s, [this] {
        if (m_isFullSyncing || isRateLimited() || !isCooldownOk())
            return;
        detach(fullSync(), QStringLiteral("SyncEngine: reconnect sync error: "));
    });
}

// ---- push -------------------------------------------------------------------

QCoro::Task<void> SyncEngine::pushPending() {
    // A caller that comes while a push is running returns at once; it doesn't wait for that push
    // to end.
    if (m_isPushing)
        co_return;
    m_isPushing = true;
    const QPointer<SyncEngine> self(this);
    std::exception_ptr error;
    try {
        auto pass = runPushPass();
        co_await std::move(pass);
    } catch (...) {
        // Held back until the flag is cleared and pushFinished is emitted. Thrown on directly, it
        // would leave m_isPushing set and block later pushes.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    m_isPushing = false;
    emit pushFinished();
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<void> SyncEngine::runPushPass() {
    // Signed out, the client points at the service domain without a token:
    // nothing may be sent there.
    if (!signedIn())
        co_return;
    const QPointer<SyncEngine> self(this);
    SyncQueueDao& queue = *m_services.queue;
    // Needed once per engine. The flag is set only after the recovery succeeded, so one that
    // throws is tried again by the next push.
    if (!m_recoveredInterrupted) {
        auto recovering = queue.recoverInterrupted();
        co_await std::move(recovering);
        if (!self)
            co_return;
        m_recoveredInterrupted = true;
    }
    // Changes that failed for good are not archived here: they stay listed
    // (and counted by the shell) until the shop retries or archives them.
    auto counting = queue.countSendable();
    const qint64 total = co_await std::move(counting);
    if (!self || total == 0)
        co_return;
    // A push of more than one pass tells how far it got; so do the activity
    // log and the server's sync log, which hear each pass's outcomes as it ends.
    const bool shown = total > SyncQueueDao::claimedPerPass;
    // Declared outside the loop, so that the passes of one push share it.
    HeldDocuments heldDocuments;
    std::optional<ClaimCursor> after;
    qint64 claimed = 0;
    std::exception_ptr error;
    try {
        // The sign-in is tested before each claim, as it may end while a pass is running.
        while (signedIn()) {
            auto claiming = queue.claimNext(after, SyncQueueDao::claimedPerPass);
            const QList<SyncQueueData> rows = co_await std::move(claiming);
            if (!self)
                co_return;
            if (rows.isEmpty())
                break;
            // The next claim starts behind the last row of this one, so the loop moves forward
            // through the queue.
            after = ClaimCursor::after(rows.last());
            claimed += rows.size();
            log("SyncEngine: pushing " + QString::number(rows.size()) + " pending items" +
                (shown ? " (" + QString::number(claimed) + " of " + QString::number(total) + ")"
                       : QString()));

            // Asked for anew in each pass; the shared pointer keeps this client alive until the
            // pass is done with it.
            const std::shared_ptr<HttpClient> client = m_services.client();
            PushPass pass(PushPassServices{*m_services.db, queue, client, *m_services.clock,
                                           m_batchEnabled, m_batchBounds, heldDocuments,
                                           [this] {
                                               // The pull starts from the event loop and not inside
                                               // the pass, which goes on without waiting for it.
                                               runLater(0ms, [this] {
                                                   detach(
                                                       pullFromServer(),
                                                       QStringLiteral("SyncEngine: pull error: "));
                                               });
                                           },
                                           this},
                          rows);
            auto running = pass.run();
            const QList<JsonObject> entries = co_await std::move(running);
            if (!self)
                co_return;
            if (!entries.isEmpty() && m_services.activity)
                PushResultReporter(*m_services.activity, m_services.client).report(entries);
            // Changes queued during the push can lift the claimed count above the total counted at
            // the start; the cap keeps the progress at 100 or below.
            if (shown)
                publishPushProgress(std::min(claimed, total), total);
            if (pass.stopped())
                break;
        }
    } catch (...) {
        // Kept so that the progress display is closed before the error goes on to the caller.
        error = std::current_exception();
    }
    if (shown)
        endPushProgress();
    if (error)
        std::rethrow_exception(error);
    // Reached only when no pass threw; a push that stopped early still clears what it completed.
    auto clearing = queue.clearCompleted(m_services.clock->now());
    co_await std::move(clearing);
}

// Gives whole percents, rounded down: 250 of 600 shows 41. The total must not be zero, which
// runPushPass ensures by returning early.
void SyncEngine::publishPushProgress(qint64 done, qint64 total) {
    if (!m_services.syncState)
        return;
    // A pull under way tells its own phases.
    const SyncState& shown = m_services.syncState->state();
    if (shown.isSyncing && shown.phase && *shown.phase != pushPhase)
        return;
    m_services.syncState->setState(
        {.isSyncing = true, .phase = pushPhase, .progress = int(done * 100 / total)});
}

void SyncEngine::endPushProgress() {
    if (!m_services.syncState)
        return;
    const SyncState& shown = m_services.syncState->state();
    // Leaves the state alone when something else, such as a pull's phase, has replaced the push
    // progress meanwhile.
    if (!shown.isSyncing || shown.phase != pushPhase)
        return;
    // A full or targeted sync goes on after its push; a push alone ends here.
    if (m_isFullSyncing)
        m_services.syncState->setState({.isSyncing = true});
    else
        settleState();
}

// ---- full sync and pull -----------------------------------------------------

QCoro::Task<void> SyncEngine::fullSync() {
    // Also turned away during a targeted sync, which sets the same flag.
    if (m_isFullSyncing)
        co_return;
    const QDateTime now = m_services.clock->now();
    if (isRateLimited()) {
        log("SyncEngine: fullSync skipped — rate limited until " + m_rateLimitedUntil->toString());
        co_return;
    }
    if (!isCooldownOk()) {
        log("SyncEngine: fullSync skipped — cooldown active (last sync " +
            QString::number(m_lastFullSyncAt->msecsTo(now) / 1000) + "s ago)");
        co_return;
    }
    m_isFullSyncing = true;
    const quint64 run = m_run;
    const QPointer<SyncEngine> self(this);
    std::exception_ptr error;
    // Signed out, the steps are skipped, but the flag, the cooldown and fullSyncFinished are
    // handled as for a run that did its work.
    const bool ran = signedIn();
    if (ran) {
        publishSyncing();
        try {
            auto steps = fullSyncSteps(run);
            co_await std::move(steps);
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (!self)
        co_return;
    // The reset has already cleared the flag and settled the state, and a newer run may own both
    // by now, so nothing is touched here.
    if (run != m_run) {
        log(QStringLiteral("SyncEngine: a full sync left behind by a reset has stopped"));
        co_return;
    }
    m_isFullSyncing = false;
    // Taken from the engine's clock, as the cooldown is measured on it; the published sync time
    // below is wall-clock time.
    m_lastFullSyncAt = m_services.clock->now();
    // A run ended, successfully or not: its end is the last sync's time.
    settleState(ran ? std::optional(QDateTime::currentDateTime()) : std::nullopt);
    emit fullSyncFinished();
    if (error)
        std::rethrow_exception(error);
}

// Starts a full sync at once or books one for the end of the pause, and returns the wait in the
// engine's time, zero when it started now.
std::chrono::milliseconds SyncEngine::syncNow() {
    const std::chrono::milliseconds wait = pauseLeft();
    if (wait <= 0ms) {
        detach(fullSync(), QStringLiteral("SyncEngine: sync now error: "));
        return 0ms;
    }
    log("SyncEngine: sync now in " + QString::number(wait.count()) + " ms, at the pause's end");
    // Repeated requests during a pause share one timer, so a single sync follows.
    if (!m_syncNowWaiting) {
        m_syncNowWaiting = true;
        // Asked again then, in case another pause began meanwhile.
        runLater(wait, [this] {
            m_syncNowWaiting = false;
            syncNow();
        });
    }
    return wait;
}

QCoro::Task<void> SyncEngine::fullSyncSteps(quint64 run) {
    const QPointer<SyncEngine> self(this);
    // The order of the test matters: m_run is read only once the pointer has shown that the engine
    // still exists.
    const auto goesOn = [&self, this, run] { return self && run == m_run; };
    // Local changes go out before the pull. If this push throws, the sync ends here and nothing is
    // pulled.
    auto firstPush = pushPending();
    co_await std::move(firstPush);
    if (!goesOn())
        co_return;
    // The server's change marker is taken before the pull: what changes
    // while the pull runs moves the server's marker past it, and the next
    // poll pulls it. (What this till's own second push changes is pulled
    // again by that poll, which costs a short pull.)
    auto marking = readLastChange();
    const std::optional<MarkerReading> marker = co_await std::move(marking);
    if (!goesOn())
        co_return;
    // The pull's phases are shown as they come; its closing state only once
    // the second push is done too, as the sync runs till then.
    SyncStateHolder pulled;
    std::optional<SyncState> closing;
    connect(&pulled, &SyncStateHolder::changed, this,
            [&closing, this, run](const SyncState& state) {
                if (run != m_run)
                    return;
                if (state.isSyncing)
                    m_services.syncState->setState(state);
                else
                    closing = state;
            });
    auto pull = pullInto(pulled);
    const bool pulledWhole = co_await std::move(pull);
    if (!goesOn())
        co_return;
    // An error of the second push is kept so that the pull's closing state is still published; the
    // marker then stays as it was, since the throw skips its update.
    std::exception_ptr error;
    try {
        auto secondPush = pushPending();
        co_await std::move(secondPush);
        if (!goesOn())
            co_return;
        // A pull that failed, or left a list not read whole, keeps the
        // marker it had, so that the next poll pulls what this one missed.
        const bool incomplete =
            closing &&
            (closing->error || (closing->notReadWhole && !closing->notReadWhole->isEmpty()));
        if (marker && pulledWhole && !incomplete)
            m_lastChange = marker->lastChange;
        clearRateLimit();
    } catch (...) {
        error = std::current_exception();
    }
    if (!goesOn())
        co_return;
    if (closing)
        m_services.syncState->setState(*closing);
    if (error)
        std::rethrow_exception(error);
}

void SyncEngine::publishSyncing() {
    if (m_services.syncState)
        m_services.syncState->setState({.isSyncing = true});
}

// Acts only while the state still says syncing, so a closing state published by the run itself is
// not overwritten. Without an end time, the last known one is shown again.
void SyncEngine::settleState(const std::optional<QDateTime>& ended) {
    if (m_services.syncState && m_services.syncState->state().isSyncing)
        m_services.syncState->setState({.lastSyncAt = ended ? ended : m_lastSyncAt});
}

// The new run number comes with cleared flags, so a new sync can start while an older one is still
// winding down. Marker and etag go too, as they describe what the earlier sign-in had seen. A push
// under way clears its own flag when it ends.
void SyncEngine::reset() {
    ++m_run;
    m_isFullSyncing = false;
    m_isPulling = false;
    m_lastFullSyncAt.reset();
    m_lastChange.reset();
    m_lastEtag.reset();
    clearRateLimit();
    settleState();
    log(QStringLiteral("SyncEngine: reset (the sign-in ended or changed)"));
}

// The result has two levels: no reading at all when the request failed or the answer was unusable,
// and a reading without a value when the server answered with a null marker.
QCoro::Task<std::optional<SyncEngine::MarkerReading>> SyncEngine::readLastChange() {
    try {
        auto asking = m_services.client()->send(HttpRequest::get(lastChangePath));
        const HttpResponse response = co_await std::move(asking);
        if (response.statusCode != 200 || !response.isJsonObject())
            co_return std::nullopt;
        const JsonValue marker = (*response.json)["last_change"];
        co_return MarkerReading{marker.isNull() ? std::nullopt : std::optional(jsonText(marker))};
    } catch (const std::exception&) {
        // The marker is only a hint for the next poll.
        co_return std::nullopt;
    }
}

QCoro::Task<void> SyncEngine::pullFromServer() {
    auto pulling = pullInto(*m_services.syncState);
    co_await std::move(pulling);
}

// Returns true only when both the pull and the deletions finished without a throw in the same run.
// Signed out, failed, reset or already pulling all give false; errors are logged here and not
// passed on.
QCoro::Task<bool> SyncEngine::pullInto(SyncStateHolder& state) {
    if (m_isPulling)
        co_return false;
    m_isPulling = true;
    const quint64 run = m_run;
    const QPointer<SyncEngine> self(this);
    const AuthState auth = m_services.authState ? m_services.authState() : AuthState{};
    bool whole = false;
    if (auth.isAuthenticated()) {
        try {
            const std::shared_ptr<InboundSync> inbound =
                m_services.inbound ? m_services.inbound() : nullptr;
            if (!inbound)
                throw std::runtime_error("no inbound sync service");
            auto pulling = inbound->syncAll(state, *auth.tenantDomain);
            co_await std::move(pulling);
            // A pull by change time removes nothing itself: the server's
            // deletions since the feed was last read, those made while the
            // kinds were pulled among them, are applied here.
            if (self && run == m_run) {
                auto deleting = inbound->syncDeletions();
                co_await std::move(deleting);
                whole = true;
            }
        } catch (...) {
            log("SyncEngine.pullFromServer error: " + whatOf(std::current_exception()));
        }
    }
    // After a reset the flag may belong to a newer pull, so an older one must not clear it.
    if (self && run == m_run)
        m_isPulling = false;
    co_return whole;
}

// ---- cooldown and rate-limit pause ------------------------------------------

bool SyncEngine::isCooldownOk() const {
    if (!m_lastFullSyncAt)
        return true;
    // The division drops the rest: 29999 ms count as 29 seconds and still wait, 30000 ms are
    // enough. pauseLeft reaches zero at the same moment.
    return m_lastFullSyncAt->msecsTo(m_services.clock->now()) / 1000 >= fullSyncPauseSeconds;
}

// Gives the longer of the two waits and zero when neither applies. With a full sync ended 12 s ago
// and a rate limit lasting 40 s more, these are 18000 and 40000 ms, so the result is 40000.
std::chrono::milliseconds SyncEngine::pauseLeft() const {
    const QDateTime now = m_services.clock->now();
    qint64 left = 0;
    if (m_lastFullSyncAt)
        left = std::max(left, fullSyncPauseSeconds * 1000 - m_lastFullSyncAt->msecsTo(now));
    if (m_rateLimitedUntil)
        left = std::max(left, now.msecsTo(*m_rateLimitedUntil));
    return std::chrono::milliseconds(left);
}

bool SyncEngine::isRateLimited() const {
    return m_rateLimitedUntil && m_services.clock->now() < *m_rateLimitedUntil;
}

// With the count back at zero, the next rate limit starts again with the shortest pause.
void SyncEngine::clearRateLimit() {
    m_consecutiveRateLimits = 0;
    m_rateLimitedUntil.reset();
}

// The pause doubles with each limit in a row: 10, 20, 40 and then 60 seconds. From the fourth on
// the shift is skipped, so a long series can't overflow it.
void SyncEngine::notifyRateLimited() {
    const qint64 earlier = m_consecutiveRateLimits++;
    const qint64 pause = earlier >= 3 ? 60 : std::clamp<qint64>(10 << earlier, 10, 60);
    m_rateLimitedUntil = m_services.clock->now().addSecs(pause);
    log("SyncEngine: rate limited — pausing all sync for " + QString::number(pause) +
        "s (consecutive: " + QString::number(m_consecutiveRateLimits) + ")");
}

// ---- change polling ---------------------------------------------------------

void SyncEngine::startPeriodicSync(int initialInterval) {
    m_pollTimer.stop();
    // Values outside the range are pulled to its ends: 10 becomes 30 and 600 becomes 300.
    m_pollIntervalSeconds = std::clamp(initialInterval, minPollInterval, maxPollInterval);
    m_pollingActive = true;
    scheduleNextPoll();
    log("SyncEngine: adaptive change detection started (" + QString::number(m_pollIntervalSeconds) +
        "s)");
}

// A poll already running still finishes; the cleared flag keeps it from arming the timer again.
void SyncEngine::stopPeriodicSync() {
    m_pollTimer.stop();
    m_pollingActive = false;
    log(QStringLiteral("SyncEngine: change detection stopped"));
}

void SyncEngine::scheduleNextPoll() {
    m_pollTimer.start(m_services.clock->real(std::chrono::seconds(m_pollIntervalSeconds)));
}

QCoro::Task<void> SyncEngine::pollTick() {
    const QPointer<SyncEngine> self(this);
    try {
        const bool online = !m_services.connectivity || m_services.connectivity->isOnline();
        // When a condition fails, only this poll is left out; the timer is armed again below all
        // the same.
        if (online && !m_isFullSyncing && !isRateLimited() && isCooldownOk() && signedIn()) {
            auto polling = pollServer();
            co_await std::move(polling);
        }
    } catch (const std::exception&) {
        // Server errors, time-outs and lost connections: the next tick tries again.
    }
    if (!self)
        co_return;
    if (m_pollingActive)
        scheduleNextPoll();
    emit pollFinished();
}

QCoro::Task<void> SyncEngine::pollServer() {
    const QPointer<SyncEngine> self(this);
    HttpRequest request = HttpRequest::get(lastChangePath);
    // With the last etag in the request the server can answer 304 without a body when nothing has
    // changed.
    if (m_lastEtag)
        request.setHeader("If-None-Match", m_lastEtag->toUtf8());
    std::optional<HttpResponse> response;
    try {
        auto asking = m_services.client()->send(request);
        HttpResponse answer = co_await std::move(asking);
        response.emplace(std::move(answer));
    } catch (const HttpFailure& failure) {
        // Answers below 400 (304 above all) count as answers here.
        if (failure.kind() != HttpFailureKind::badResponse || !failure.response() ||
            failure.statusCode() >= 400)
            throw;
        response = failure.response();
    }
    if (!self)
        co_return;
    // Quiet polls grow further apart: from 30 seconds to 60, 120, 240 and then 300, where the cap
    // holds.
    const auto doubleInterval = [this] {
        m_pollIntervalSeconds =
            std::min(maxPollInterval, std::max(minPollInterval, 2 * m_pollIntervalSeconds));
    };
    if (response->statusCode == 304) {
        doubleInterval();
        auto pushing = pushWaiting();
        co_await std::move(pushing);
        co_return;
    }
    // Such an answer tells nothing about changes, so the marker, the etag and the interval stay as
    // they are.
    if (response->statusCode != 200 || !response->isJsonObject())
        co_return;
    const QByteArray etag = response->header("etag");
    m_lastEtag = etag.isEmpty() ? std::nullopt : std::optional(QString::fromUtf8(etag));
    const JsonValue body = *response->json;
    const JsonValue marker = body["last_change"];
    // An empty m_lastChange equals no text, so without a known marker the first one the server
    // sends counts as a change.
    if (marker.isNull() || jsonText(marker) == m_lastChange) {
        doubleInterval();
        auto pushing = pushWaiting();
        co_await std::move(pushing);
        co_return;
    }
    log(QStringLiteral("SyncEngine: server changed → targeted sync (interval reset to 30s)"));
    m_lastChange = jsonText(marker);
    m_pollIntervalSeconds = minPollInterval;
    // The list of changed kinds allows a pull of just those; without it, a full sync has to find
    // out.
    if (body["changes"].isObject()) {
        auto targeted = targetedSync(body["changes"].toObject());
        co_await std::move(targeted);
    } else {
        auto full = fullSync();
        co_await std::move(full);
    }
}

// Sends what is still queued when a poll brings no news, such as changes whose own timer did
// nothing because of a pause or a running push.
QCoro::Task<void> SyncEngine::pushWaiting() {
    const QPointer<SyncEngine> self(this);
    auto counting = m_services.queue->countSendable();
    const qint64 waiting = co_await std::move(counting);
    if (!self || waiting == 0)
        co_return;
    log("SyncEngine: nothing new on the server, " + QString::number(waiting) +
        " changes waiting → push");
    auto pushing = pushPending();
    co_await std::move(pushing);
}

// Shares m_isFullSyncing with fullSync, so the two exclude each other, but doesn't set
// m_lastFullSyncAt and thus starts no cooldown. The changes are taken by value to stay valid
// across the awaits.
QCoro::Task<void> SyncEngine::targetedSync(JsonObject changes) {
    if (m_isFullSyncing)
        co_return;
    m_isFullSyncing = true;
    const quint64 run = m_run;
    const QPointer<SyncEngine> self(this);
    const auto goesOn = [&self, this, run] { return self && run == m_run; };
    std::exception_ptr error;
    if (signedIn()) {
        try {
            auto firstPush = pushPending();
            co_await std::move(firstPush);
            if (!goesOn())
                co_return;
            // pullChanged gets a plain pointer, so this shared one has to live until that call has
            // been awaited.
            const std::shared_ptr<InboundSync> inbound =
                m_services.inbound ? m_services.inbound() : nullptr;
            if (!inbound)
                throw std::runtime_error("no inbound sync service");
            auto pulling = pullChanged(changes, inbound.get(), run);
            co_await std::move(pulling);
            if (!goesOn())
                co_return;
            auto secondPush = pushPending();
            co_await std::move(secondPush);
            if (!goesOn())
                co_return;
            SyncState done;
            done.progress = 100;
            done.lastSyncAt = QDateTime::currentDateTime();
            m_services.syncState->setState(done);
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (!goesOn())
        co_return;
    m_isFullSyncing = false;
    // Has an effect only if the run ended without its own closing state, as after an error;
    // otherwise the state is no longer syncing.
    settleState();
    if (error)
        std::rethrow_exception(error);
}

// Pulls the kinds the server reports as changed, one after the other, then applies the deletions.
// Kinds with a null change time are left out.
QCoro::Task<void> SyncEngine::pullChanged(JsonObject changes, InboundSync* inbound, quint64 run) {
    const QPointer<SyncEngine> self(this);
    QStringList changed;
    for (const auto& [name, value] : changes)
        if (!value.isNull())
            changed.append(name);
    // Each kind after the kinds its records name: a variant pulled before
    // its product would be skipped.
    for (const QString& name : inbound->inPullOrder(changed)) {
        const QString changedAt = jsonText(changes[name]);
        const std::optional<QString> pulledAt = m_services.timestamps->get(name);
        // A kind never pulled is fetched in any case, and equal times count as up to date. The
        // times are compared as text, which follows their order only if both are written in the
        // same format.
        if (pulledAt && !(changedAt > *pulledAt))
            continue;
        log("SyncEngine: entity \"" + name + "\" changed → syncing");
        SyncState syncing;
        syncing.isSyncing = true;
        syncing.phase = name;
        m_services.syncState->setState(syncing);
        // Caught for each kind, so that one failing doesn't keep the others or the deletions from
        // being pulled.
        try {
            auto pulling = inbound->syncEntityByName(name);
            co_await std::move(pulling);
        } catch (...) {
            log("SyncEngine: targeted sync error for " + name + ": " +
                whatOf(std::current_exception()));
        }
        if (!self || run != m_run)
            co_return;
    }
    try {
        auto deletions = inbound->syncDeletions();
        co_await std::move(deletions);
    } catch (...) {
        log("SyncEngine: deletion sync error: " + whatOf(std::current_exception()));
    }
}
