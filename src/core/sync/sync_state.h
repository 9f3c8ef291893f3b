#pragma once

#include <QDateTime>
#include <QObject>

#include <optional>

// The inbound sync's progress as screens show it.
struct SyncState {
    bool isSyncing = false;
    // The phase label, or the change name during a targeted sync.
    std::optional<QString> phase{};
    int progress = 0;
    std::optional<QString> error{};
    std::optional<QDateTime> lastSyncAt{};

    bool operator==(const SyncState&) const = default;
};

// Holds the one SyncState; writers replace it whole, except that a running
// sync's state without a time keeps the time the last one finished.
class SyncStateHolder : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const SyncState& state() const { return m_state; }
    void setState(SyncState state) {
        if (state.isSyncing && !state.lastSyncAt)
            state.lastSyncAt = m_state.lastSyncAt;
        m_state = std::move(state);
        emit changed(m_state);
    }

signals:
    void changed(const SyncState& state);

private:
    SyncState m_state;
};
