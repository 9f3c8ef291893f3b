#pragma once

#include "core/db/tables/sync_queue_table.h"
#include "core/sync/sync_activity_log.h"

#include <QObject>

#include <memory>
#include <optional>

class SyncQueueDao;
template <class T> class Watch;

// A list the sync log shows: loading until the queue first answers, then
// either the entries or the failure of the queue's watch.
struct SyncLogListState {
    bool isLoading = true;
    std::optional<QString> error;
    QList<SyncLogEntry> entries;
};

// The Recent tab lists at most this many entries.
inline constexpr qsizetype recentSyncLimit = 200;

// A queue row as a sync log entry: a push of the row's change, stamped with
// the row's creation time.
SyncLogEntry syncLogEntryFromQueueRow(const SyncQueueData& row, const QString& status);
// The failed rows, in the order given (newest first), each as a failed entry.
QList<SyncLogEntry> failedSyncEntries(const QList<SyncQueueData>& rows);
// The activity log and the queue rows that have not failed, newest first,
// without pulls that brought nothing and reported no error, at most 200.
QList<SyncLogEntry> recentSyncEntries(const QList<SyncLogEntry>& activity,
                                      const QList<SyncQueueData>& rows);

// Every queue row, newest first, read again whenever the queue changes.
class SyncLogStreamProvider : public QObject {
    Q_OBJECT

public:
    struct State {
        bool isLoading = true;
        std::optional<QString> error;
        QList<SyncQueueData> rows;
    };

    explicit SyncLogStreamProvider(SyncQueueDao& queue, QObject* parent = nullptr);
    ~SyncLogStreamProvider() override;

    const State& state() const { return m_state; }
    // Drops the current watch and starts a new one: loading until it answers.
    void refresh();

signals:
    void changed();

private:
    void subscribe();

    SyncQueueDao& m_queue;
    std::unique_ptr<Watch<QList<SyncQueueData>>> m_watch;
    State m_state;
};

// One of the sync log's lists: its state and a signal after every change.
class SyncLogListProvider : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const SyncLogListState& state() const { return m_state; }

signals:
    void changed();

protected:
    void publish(SyncLogListState state);

private:
    SyncLogListState m_state;
};

// The failed queue rows, newest first, with no limit.
class FailedSyncProvider : public SyncLogListProvider {
    Q_OBJECT

public:
    explicit FailedSyncProvider(SyncLogStreamProvider& stream, QObject* parent = nullptr);

private:
    void recompute();

    SyncLogStreamProvider& m_stream;
};

// The recent activity: the in-memory activity log merged with the queue rows
// that have not failed; recomputed when either changes.
class RecentSyncProvider : public SyncLogListProvider {
    Q_OBJECT

public:
    RecentSyncProvider(SyncLogStreamProvider& stream, SyncActivityNotifier& activity,
                       QObject* parent = nullptr);

private:
    void recompute();

    SyncLogStreamProvider& m_stream;
    SyncActivityNotifier& m_activity;
};
