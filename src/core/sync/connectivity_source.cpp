/*
 * Provides connection lists from QNetworkInformation or, where that gives no source, from a timer
 * that reads the network interfaces. Both remember the last list in m_last and emit only when a
 * fresh reading differs from it. A deferred wrapper builds the chosen source on first use or after
 * a delay, keeps it, and forwards its answers and its signal. The system factory at the end joins
 * these parts, trying QNetworkInformation first.
 */
#include "core/sync/connectivity_source.h"
#include "core/utils/log_categories.h"

#include <QDebug>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QTimer>

namespace {

class NetworkInformationSource : public ConnectivitySource {
public:
    // m_last is filled by a call to currentConnections, which reads m_information, so
    // m_information must stay declared before m_last.
    explicit NetworkInformationSource(QNetworkInformation* information)
        : m_information(information)
        , m_last(currentConnections()) {
        // Both signals lead to report, which ignores their arguments and reads the whole state
        // again. If one switch from wifi to mobile fires both, the second reading equals m_last
        // and is dropped.
        connect(information, &QNetworkInformation::reachabilityChanged, this,
                &NetworkInformationSource::report);
        connect(information, &QNetworkInformation::transportMediumChanged, this,
                &NetworkInformationSource::report);
    }

    QList<ConnectionKind> currentConnections() override {
        switch (m_information->reachability()) {
        case QNetworkInformation::Reachability::Disconnected:
            return {ConnectionKind::none};
        case QNetworkInformation::Reachability::Unknown:
            // An unknown state yields `other` instead of `none`, so the monitor treats it as
            // online.
            return {ConnectionKind::other};
        // Any other reachability, even one limited to the local network, counts as connected, and
        // the medium below decides the kind.
        default:
            break;
        }
        switch (m_information->transportMedium()) {
        case QNetworkInformation::TransportMedium::Ethernet:
            return {ConnectionKind::ethernet};
        case QNetworkInformation::TransportMedium::WiFi:
            return {ConnectionKind::wifi};
        case QNetworkInformation::TransportMedium::Cellular:
            return {ConnectionKind::mobile};
        case QNetworkInformation::TransportMedium::Bluetooth:
            return {ConnectionKind::bluetooth};
        default:
            return {ConnectionKind::other};
        }
    }

private:
    void report() {
        const QList<ConnectionKind> now = currentConnections();
        if (now == m_last)
            return;
        m_last = now;
        emit connectionsChanged(now);
    }

    // Not owned: it is the instance that Qt manages.
    QNetworkInformation* m_information;
    QList<ConnectionKind> m_last;
};

// Interface types without a case become `other`, which still counts as a connection.
ConnectionKind kindOf(const QNetworkInterface& interface) {
    switch (interface.type()) {
    case QNetworkInterface::Ethernet:
        return ConnectionKind::ethernet;
    case QNetworkInterface::Wifi:
        return ConnectionKind::wifi;
    case QNetworkInterface::Phonet:
    case QNetworkInterface::Ppp:
        return ConnectionKind::mobile;
    case QNetworkInterface::Virtual:
        return ConnectionKind::vpn;
    default:
        return ConnectionKind::other;
    }
}

} // namespace

std::unique_ptr<ConnectivitySource> makeNetworkInformationSource() {
    // The order matters: instance() stays null until a backend has been loaded.
    if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance())
        return nullptr;
    return std::make_unique<NetworkInformationSource>(QNetworkInformation::instance());
}

// An empty lister is replaced by interfaceConnections. m_last takes its starting value from
// m_lister, so m_lister must be declared first; that first reading is not emitted, and the first
// poll follows one interval later.
InterfacePollingSource::InterfacePollingSource(std::chrono::milliseconds interval, Lister lister,
                                               QObject* parent)
    : ConnectivitySource(parent)
    , m_lister(lister ? std::move(lister) : Lister(&InterfacePollingSource::interfaceConnections))
    , m_last(m_lister()) {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &InterfacePollingSource::poll);
    timer->start(interval);
}

QList<ConnectionKind> InterfacePollingSource::currentConnections() {
    return m_lister();
}

QList<ConnectionKind> InterfacePollingSource::interfaceConnections() {
    QList<ConnectionKind> kinds;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        // Each kind is listed once, in the order first met: two running ethernet adapters and one
        // wifi adapter give {ethernet, wifi}.
        if (flags.testFlag(QNetworkInterface::IsUp) &&
            flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack) && !kinds.contains(kindOf(interface)))
            kinds.append(kindOf(interface));
    }
    return kinds.isEmpty() ? QList<ConnectionKind>{ConnectionKind::none} : kinds;
}

void InterfacePollingSource::poll() {
    const QList<ConnectionKind> now = m_lister();
    // The comparison respects order, so {wifi, ethernet} after {ethernet, wifi} counts as a
    // change.
    if (now == m_last)
        return;
    m_last = now;
    emit connectionsChanged(now);
}

DeferredConnectivitySource::DeferredConnectivitySource(Factory factory,
                                                       std::chrono::milliseconds delay,
                                                       QObject* parent)
    : ConnectivitySource(parent)
    , m_factory(std::move(factory)) {
    // Called only to have the source made, so that reports begin even if nobody asks. With `this`
    // as context, the timer does nothing once this object is gone.
    QTimer::singleShot(delay, this, [this] { source(); });
}

QList<ConnectionKind> DeferredConnectivitySource::currentConnections() {
    return source().currentConnections();
}

ConnectivitySource& DeferredConnectivitySource::source() {
    // The factory must return a source, since the result is dereferenced below. Later calls find
    // m_source set and reuse it, so the connection is made once.
    if (!m_source) {
        m_source = m_factory();
        connect(m_source.get(), &ConnectivitySource::connectionsChanged, this,
                &ConnectivitySource::connectionsChanged);
    }
    return *m_source;
}

std::unique_ptr<ConnectivitySource> makeSystemConnectivitySource() {
    return std::make_unique<DeferredConnectivitySource>(
        []() -> std::unique_ptr<ConnectivitySource> {
            if (auto source = makeNetworkInformationSource())
                return source;
            qCDebug(lcSync)
                << "ConnectivityMonitor: no network information backend, polling the interfaces";
            return std::make_unique<InterfacePollingSource>();
        },
        std::chrono::seconds(1));
}
