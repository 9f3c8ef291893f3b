#pragma once

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// The kinds of connection the platform reports; without any connection the
// list holds only `none`.
enum class ConnectionKind { none, wifi, ethernet, mobile, vpn, bluetooth, other };

// The platform's connectivity watcher: the current connections on request,
// and a report whenever the list changes.
class ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<ConnectionKind> currentConnections() = 0;

signals:
    // Only when the list differs from the one reported before.
    void connectionsChanged(const QList<ConnectionKind>& connections);
};

// Over QNetworkInformation; null when no backend loads.
std::unique_ptr<ConnectivitySource> makeNetworkInformationSource();

// Polls the network interfaces (up, running, not loopback), for systems where
// QNetworkInformation has no backend. The lister can be replaced in tests.
class InterfacePollingSource : public ConnectivitySource {
    Q_OBJECT
public:
    using Lister = std::function<QList<ConnectionKind>()>;

    explicit InterfacePollingSource(std::chrono::milliseconds interval = std::chrono::seconds(3),
                                    Lister lister = {}, QObject* parent = nullptr);

    QList<ConnectionKind> currentConnections() override;

    static QList<ConnectionKind> interfaceConnections();

private:
    void poll();

    Lister m_lister;
    QList<ConnectionKind> m_last;
};

// QNetworkInformation where a backend loads, otherwise interface polling.
std::unique_ptr<ConnectivitySource> makeSystemConnectivitySource();
