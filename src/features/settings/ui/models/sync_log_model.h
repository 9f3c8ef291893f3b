#pragma once

#include "core/sync/sync_activity_log.h"

#include "core/utils/following_list_model.h"

class SyncLogListProvider;

// One of the sync log's lists as an item model: one row per entry, worded in
// the language in force. It follows its provider, which reads the queue again
// after every committed write to it: entries that came are inserted, entries
// that went are removed and entries whose status, reason or retries changed
// are updated in place, so the rows that stay keep their place on screen.
class SyncLogModel : public FollowingListModel<SyncLogEntry> {
    Q_OBJECT

public:
    enum Role {
        // Qt::DisplayRole is the title: the operation and the entity's name.
        EntityIconRole = Qt::UserRole + 1,
        IsPullRole,
        // The records a pull brought; 0 shows none.
        RecordCountRole,
        // "12 items": the record count as its counted text.
        RecordCountTextRole,
        // The age of the entry, after " items · " when a record count shows.
        DetailTextRole,
        StatusLabelRole,
        // The status pill's Hue as an int.
        StatusHueRole,
        IsFailedRole,
        // The reason as the tile words it; empty when it shows none.
        ErrorTextRole,
        // "Retries: n/10"; empty before the first retry.
        RetriesTextRole,
        // The tile offers Retry.
        CanRetryRole,
    };

    // `showRetry`: the rows of the Failed tab, which offer Retry.
    SyncLogModel(SyncLogListProvider& list, bool showRetry, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const SyncLogEntry& entryAt(int row) const { return m_rows.at(row); }
    // Every row worded again (the language or the theme changed).
    void textsChanged();

private:
    void follow();

    SyncLogListProvider& m_list;
    bool m_showRetry;
};
