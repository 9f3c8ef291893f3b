/*
 * Reduces a source's connection lists to one online flag. isOnline asks the source during the
 * call, while each pushed list that differs from the previous one updates the stored flag and is
 * then emitted.
 */
#include "core/sync/connectivity_monitor.h"

ConnectivityMonitor::ConnectivityMonitor(std::unique_ptr<ConnectivitySource> source,
                                         QObject* parent)
    : QObject(parent)
    , m_source(std::move(source)) {
    connect(m_source.get(), &ConnectivitySource::connectionsChanged, this,
            &ConnectivityMonitor::onConnectionsChanged);
}

bool ConnectivityMonitor::isOnline() const {
    return isOnlineList(m_source->currentConnections());
}

bool ConnectivityMonitor::isOnlineList(const QList<ConnectionKind>& connections) {
    return std::any_of(connections.begin(), connections.end(),
                       [](ConnectionKind kind) { return kind != ConnectionKind::none; });
}

void ConnectivityMonitor::onConnectionsChanged(const QList<ConnectionKind>& connections) {
    // Still empty before the first report, so even an empty first list passes. A switch from wifi
    // to ethernet also passes and emits true again.
    if (m_lastReported == connections)
        return;
    m_lastReported = connections;
    m_latest = isOnlineList(connections);
    emit connectivityChanged(m_latest);
}
