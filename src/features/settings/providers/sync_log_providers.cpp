/*
 * Feeds the sync log's two lists from one watch on the queue. SyncLogStreamProvider holds the raw
 * rows and signals each change; the failed and recent providers then rebuild their whole list from
 * its state and publish it. Failed rows go to one list and the others to the second, which also
 * takes the activity log. Loading and errors pass through from the stream to both.
 */
#include "features/settings/providers/sync_log_providers.h"

#include "core/db/database.h"
#include "core/sync/sync_queue_dao.h"

#include <algorithm>

namespace {

const QString pushDirection = QStringLiteral("push");

SyncLogListState derivedState(const SyncLogStreamProvider::State& stream,
                              QList<SyncLogEntry> entries) {
    SyncLogListState state;
    state.isLoading = stream.isLoading;
    state.error = stream.error;
    // Entries are dropped while loading or after a failure, even though the stream still holds its
    // last rows when its watch fails.
    if (!stream.isLoading && !stream.error)
        state.entries = std::move(entries);
    return state;
}

} // namespace

SyncLogEntry syncLogEntryFromQueueRow(const SyncQueueData& row, const QString& status) {
    SyncLogEntry entry;
    entry.entityType = row.entityType;
    entry.operation = row.operation;
    entry.direction = pushDirection;
    entry.status = status;
    entry.timestamp = row.createdAt;
    entry.recordCount = 0;
    entry.errorMessage = row.errorMessage;
    entry.retryCount = row.retryCount;
    entry.localEntityId = row.entityId;
    // Final when the retries are used up or the row has no endpoint to be sent to; any other
    // failed row may still be tried.
    entry.failedForGood = status == SyncQueueDao::statusFailed &&
                          (row.retryCount >= SyncQueueDao::maxRetries || row.endpoint.isEmpty());
    return entry;
}

QList<SyncLogEntry> failedSyncEntries(const QList<SyncQueueData>& rows) {
    QList<SyncLogEntry> entries;
    for (const SyncQueueData& row : rows) {
        if (row.status == SyncQueueDao::statusFailed)
            entries.append(syncLogEntryFromQueueRow(row, SyncQueueDao::statusFailed));
    }
    return entries;
}

QList<SyncLogEntry> recentSyncEntries(const QList<SyncLogEntry>& activity,
                                      const QList<SyncQueueData>& rows) {
    QList<SyncLogEntry> merged = activity;
    for (const SyncQueueData& row : rows) {
        if (row.status != SyncQueueDao::statusFailed)
            merged.append(syncLogEntryFromQueueRow(row, row.status));
    }
    // Stable, so entries with equal times keep the merged order: activity first, then queue rows.
    std::stable_sort(
        merged.begin(), merged.end(),
        [](const SyncLogEntry& a, const SyncLogEntry& b) { return a.timestamp > b.timestamp; });
    QList<SyncLogEntry> shown;
    // Runs after the sort, so the limit keeps the newest. It counts shown entries, so a skipped
    // pull takes no place. Moving out of merged is fine, as it is a local copy.
    for (SyncLogEntry& entry : merged) {
        if (shown.size() == recentSyncLimit)
            break;
        // A pull that brought nothing and did not fail is not worth a line.
        if (entry.direction == pushDirection || entry.recordCount >= 1 || entry.errorMessage)
            shown.append(std::move(entry));
    }
    return shown;
}

SyncLogStreamProvider::SyncLogStreamProvider(SyncQueueDao& queue, QObject* parent)
    : QObject(parent)
    , m_queue(queue) {
    subscribe();
}

// Defined here, where Watch is a complete type for the unique_ptr to delete.
SyncLogStreamProvider::~SyncLogStreamProvider() = default;

void SyncLogStreamProvider::refresh() {
    // Resetting and signalling first lets both lists show loading before the new watch can answer.
    m_state = State{};
    emit changed();
    subscribe();
}

void SyncLogStreamProvider::subscribe() {
    // Replacing the pointer destroys the previous watch and its connections, so an old answer
    // cannot arrive. The same tie keeps the raw pointer captured below valid whenever its slot
    // runs.
    m_watch = m_queue.watchAll();
    Watch<QList<SyncQueueData>>* watch = m_watch.get();
    connect(watch, &WatchBase::changed, this, [this, watch] {
        // A whole new state also clears an earlier error, so the list recovers when the watch
        // answers again. No value counts as no rows.
        m_state = State{false, std::nullopt, watch->value().value_or(QList<SyncQueueData>())};
        emit changed();
    });
    connect(watch, &WatchBase::failed, this, [this](const QString& message) {
        // Only the flag and the message change; the rows stay, and derivedState keeps them from
        // showing.
        m_state.isLoading = false;
        m_state.error = message;
        emit changed();
    });
}

void SyncLogListProvider::publish(SyncLogListState state) {
    // Stored before the signal, because listeners read state() from their slots.
    m_state = std::move(state);
    emit changed();
}

FailedSyncProvider::FailedSyncProvider(SyncLogStreamProvider& stream, QObject* parent)
    : SyncLogListProvider(parent)
    , m_stream(stream) {
    connect(&m_stream, &SyncLogStreamProvider::changed, this, &FailedSyncProvider::recompute);
    // The stream may have answered before this provider existed, so the first list does not wait
    // for a signal.
    recompute();
}

void FailedSyncProvider::recompute() {
    const auto& stream = m_stream.state();
    publish(derivedState(stream, failedSyncEntries(stream.rows)));
}

RecentSyncProvider::RecentSyncProvider(SyncLogStreamProvider& stream,
                                       SyncActivityNotifier& activity, QObject* parent)
    : SyncLogListProvider(parent)
    , m_stream(stream)
    , m_activity(activity) {
    connect(&m_stream, &SyncLogStreamProvider::changed, this, &RecentSyncProvider::recompute);
    connect(&m_activity, &SyncActivityNotifier::changed, this, &RecentSyncProvider::recompute);
    recompute();
}

void RecentSyncProvider::recompute() {
    const auto& stream = m_stream.state();
    // The stream's state governs the whole list: while the queue loads or has failed, the activity
    // entries are hidden too.
    publish(derivedState(stream, recentSyncEntries(m_activity.entries(), stream.rows)));
}
