#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

// What the inbound sync is doing. Every publication is a complete value:
// fields not given are absent, so `lastSyncAt` and `error` are absent while a
// run goes on.
struct SyncState {
    bool isSyncing = false;
    std::optional<QString> phase;
    int progress = 0;
    std::optional<QString> error;
    std::optional<QDateTime> lastSyncAt;

    bool operator==(const SyncState&) const = default;
};
Q_DECLARE_METATYPE(SyncState)

// The one writable holder of the sync state; screens watch changed().
class SyncStateNotifier : public QObject {
    Q_OBJECT

public:
    explicit SyncStateNotifier(QObject* parent = nullptr)
        : QObject(parent) {}

    const SyncState& state() const { return m_state; }
    void setState(SyncState state) {
        m_state = std::move(state);
        emit changed(m_state);
    }

signals:
    void changed(const SyncState& state);

private:
    SyncState m_state;
};
