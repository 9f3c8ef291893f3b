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

// Makes its source on the first question asked of it, or once the delay has
// passed, whichever comes first, and passes on that source's answers and
// reports. Like every source, it reports changes only, those after the source
// is made.
class DeferredConnectivitySource : public ConnectivitySource {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<ConnectivitySource>()>;

    DeferredConnectivitySource(Factory factory, std::chrono::milliseconds delay,
                               QObject* parent = nullptr);

    QList<ConnectionKind> currentConnections() override;
    bool isMade() const { return m_source != nullptr; }

private:
    ConnectivitySource& source();

    Factory m_factory;
    std::unique_ptr<ConnectivitySource> m_source;
};

// QNetworkInformation where a backend loads, otherwise interface polling.
// Loading the backend (a plugin, and for some a system bus connection) takes
// several milliseconds, so it waits for the first question or a second after
// the call: the program's first frame does not wait for it.
std::unique_ptr<ConnectivitySource> makeSystemConnectivitySource();
