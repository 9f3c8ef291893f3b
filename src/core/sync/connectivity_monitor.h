#pragma once

#include "core/sync/connectivity_source.h"

#include <QObject>

#include <memory>
#include <optional>

// Whether the device has any network connection at all (not whether the
// tenant server can be reached).
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    explicit ConnectivityMonitor(std::unique_ptr<ConnectivitySource> source,
                                 QObject* parent = nullptr);

    // Asks the platform now; nothing is cached.
    bool isOnline() const;
    // The latest reported value; true until the first report arrives.
    bool latestOnline() const { return m_latest; }

    // Online when at least one kind is not `none`; an empty list is offline.
    static bool isOnlineList(const QList<ConnectionKind>& connections);

signals:
    // One value for each change of the platform's connection list.
    void connectivityChanged(bool online);

private:
    void onConnectionsChanged(const QList<ConnectionKind>& connections);

    std::unique_ptr<ConnectivitySource> m_source;
    std::optional<QList<ConnectionKind>> m_lastReported;
    bool m_latest = true;
};
