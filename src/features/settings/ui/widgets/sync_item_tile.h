#pragma once

#include "core/sync/sync_activity_log.h"

#include <QWidget>

class QLabel;

// One line of the sync log: what changed, which way, how long ago and its
// status; for a failure the readable reason and the retries so far, and in
// the Failed tab a Retry button.
class SyncItemTile : public QWidget {
    Q_OBJECT

public:
    SyncItemTile(const SyncLogEntry& entry, bool showRetry, QWidget* parent = nullptr);

    const SyncLogEntry& entry() const { return m_entry; }
    // The reason as the tile words it (before any cut to three lines); empty
    // when the tile shows none.
    const QString& errorText() const { return m_errorText; }

signals:
    void retryRequested();

private:
    SyncLogEntry m_entry;
    QString m_errorText;
};
