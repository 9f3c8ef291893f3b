/*
 * Runs a private session bus and a keyring daemon on it as child processes. The order in start
 * matters: the bus comes first, its address then goes into this process's environment, the daemon
 * inherits it, and the bus is polled until the secrets service has an owner. A failure returns its
 * reason at once and leaves what already runs to stopDaemons.
 */
#include "support/test_keyring.h"

#include "support/child_process.h"
#include "support/test_waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

namespace test_keyring {

namespace {

QProcess* bus = nullptr;
QProcess* keyring = nullptr;
QString address;

// Run by the application's end, after the routines added later (the
// keyring client's own, which stops its thread).
void stopDaemons() {
    // The keyring goes first, while the bus it is connected to still runs. Either pointer is null
    // when start returned before making that process.
    for (QProcess* process : {keyring, bus}) {
        if (!process)
            continue;
        process->terminate();
        // terminate() only asks, and deleting a QProcess that still runs kills it, so the wait
        // gives the daemon time to close properly.
        process->waitForFinished();
        delete process;
    }
    keyring = nullptr;
    bus = nullptr;
}

// Asking through a child program keeps this process off the bus. A failed or late answer lacks
// "boolean true" and so counts as not owned.
bool secretsServiceOwned() {
    QProcess ask;
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"),
               QStringLiteral("--dest=org.freedesktop.DBus"),
               QStringLiteral("/org/freedesktop/DBus"),
               QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
               QStringLiteral("string:org.freedesktop.secrets")});
    ask.waitForFinished(5000);
    return ask.readAllStandardOutput().contains("boolean true");
}

} // namespace

QString start(const QString& folder, const QByteArray& password) {
    const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString keyringDaemon =
        QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (busDaemon.isEmpty() || keyringDaemon.isEmpty())
        return QStringLiteral(
            "no dbus-daemon or gnome-keyring-daemon (scripts/setup installs them)");
    if (bus)
        return QStringLiteral("the test keyring was started twice");
    // Registered before the first process starts, so that the early returns below are cleaned up
    // after too.
    qAddPostRoutine(stopDaemons);
    bus = new QProcess;
    endWithThisProgram(*bus);
    // --nofork keeps the daemon the very process that QProcess watches and ends; the address
    // arrives on its standard output.
    bus->start(busDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
    if (!bus->waitForStarted() || !bus->waitForReadyRead(kTestWaitMs))
        return QStringLiteral("the session bus did not start");
    address = QString::fromUtf8(bus->readLine().trimmed());
    if (address.isEmpty())
        return QStringLiteral("the session bus gave no address");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    keyring = new QProcess;
    endWithThisProgram(*keyring);
    // Taken after qputenv, so the copy holds the new bus address. XDG_DATA_HOME changes for the
    // daemon alone.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder);
    keyring->setProcessEnvironment(environment);
    keyring->start(keyringDaemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                   QStringLiteral("--components=secrets")});
    if (!keyring->waitForStarted())
        return QStringLiteral("the keyring daemon did not start");
    // The daemon reads the password before it takes the service.
    keyring->write(password);
    keyring->waitForBytesWritten(kTestWaitMs);
    // The end of input marks the end of the password, which is sent without a newline.
    keyring->closeWriteChannel();
    const QDeadlineTimer deadline(kTestWaitMs);
    while (!secretsServiceOwned()) {
        if (deadline.hasExpired())
            return QStringLiteral("the keyring daemon did not take the secrets service");
        QThread::msleep(20);
    }
    return {};
}

QString busAddress() {
    return address;
}

} // namespace test_keyring
