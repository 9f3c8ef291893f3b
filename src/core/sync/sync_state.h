#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <optional>

// The inbound sync's progress as screens show it.
struct SyncState {
    bool isSyncing = false;
    // The phase label, or the change name during a targeted sync.
    std::optional<QString> phase{};
    int progress = 0;
    std::optional<QString> error{};
    std::optional<QDateTime> lastSyncAt{};
    // The kinds the last full sync could not read whole (empty when it read
    // them all), told by a full sync's closing state. A state that leaves it
    // unset keeps the one before: a push, a targeted sync or a run that
    // stopped early reads no list whole.
    std::optional<QStringList> notReadWhole{};

    bool operator==(const SyncState&) const = default;
};

// Holds the one SyncState; writers replace it whole, except that a running
// sync's state without a time keeps the time the last one finished, and a
// state that does not tell which kinds were not read whole keeps the last
// full sync's.
class SyncStateHolder : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const SyncState& state() const { return m_state; }
    void setState(SyncState state) {
        if (state.isSyncing && !state.lastSyncAt)
            state.lastSyncAt = m_state.lastSyncAt;
        if (!state.notReadWhole)
            state.notReadWhole = m_state.notReadWhole;
        m_state = std::move(state);
        emit changed(m_state);
    }

signals:
    void changed(const SyncState& state);

private:
    SyncState m_state;
};
