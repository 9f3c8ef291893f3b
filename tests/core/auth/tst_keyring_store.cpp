#include "core/auth/keychain_secure_store.h"
#include "support/await.h"
#include "support/test_main.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString secretsService = QStringLiteral("org.freedesktop.secrets");
const QByteArray keyringPassword = QByteArrayLiteral("keyring-test-password");

} // namespace

// The secure store on a real keyring: a session bus and a keyring daemon of
// the test's own, the keyring's files in a temporary folder, as scripts/run
// provides on a machine without a desktop session. What the application stored
// is read back by another store and is in the keyring's file.
class TestKeyringStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        m_keyringDaemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (busDaemon.isEmpty() || m_keyringDaemon.isEmpty())
            QSKIP("no dbus-daemon or gnome-keyring-daemon (scripts/setup installs them)");
        QVERIFY(m_folder.isValid());
        m_bus.start(busDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForStarted());
        QTRY_VERIFY(m_bus.canReadLine());
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Before the first use of the bus by this process or by the keyring's
        // client library.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        startKeyring();
    }

    void cleanupTestCase() {
        stopKeyring();
        m_bus.terminate();
        m_bus.waitForFinished();
    }

    // A second store (as after a restart of the application) reads what the
    // first wrote, from the keyring file on disk rather than from memory.
    void secretsAreKeptOnTheKeyring() {
        const QString file = m_folder.filePath(QStringLiteral("keyrings/login.keyring"));
        const qint64 sizeBefore = QFileInfo(file).size();
        {
            KeychainSecureStore store(QStringLiteral("lumora-keyring-test"));
            awaitTask(store.write(QStringLiteral("auth_token"), QStringLiteral("token-1")));
            awaitTask(store.write(QStringLiteral("tenant_domain"), QStringLiteral("shop.test")));
            awaitTask(store.write(QStringLiteral("gone"), QStringLiteral("x")));
            awaitTask(store.remove(QStringLiteral("gone")));
            QVERIFY(!store.usesSessionMemory());
        }
        QTRY_VERIFY(QFileInfo(file).size() > sizeBefore);

        KeychainSecureStore store(QStringLiteral("lumora-keyring-test"));
        QCOMPARE(awaitTask(store.read(QStringLiteral("auth_token"))), QString("token-1"));
        QCOMPARE(awaitTask(store.read(QStringLiteral("tenant_domain"))), QString("shop.test"));
        QCOMPARE(awaitTask(store.read(QStringLiteral("gone"))), std::nullopt);
        QVERIFY(!store.usesSessionMemory());
    }

private:
    bool serviceOwned() {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(secretsService);
    }

    void startKeyring() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.path());
        m_keyring.setProcessEnvironment(environment);
        m_keyring.start(m_keyringDaemon,
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                         QStringLiteral("--components=secrets")});
        QVERIFY(m_keyring.waitForStarted());
        m_keyring.write(keyringPassword);
        m_keyring.closeWriteChannel();
        QTRY_VERIFY(serviceOwned());
    }

    void stopKeyring() {
        if (m_keyring.state() == QProcess::NotRunning)
            return;
        m_keyring.terminate();
        QVERIFY(m_keyring.waitForFinished());
        QTRY_VERIFY(!serviceOwned());
    }

    QTemporaryDir m_folder;
    QString m_keyringDaemon;
    QProcess m_bus;
    QProcess m_keyring;
};

LUMORA_TEST_GUILESS_MAIN(TestKeyringStore)
#include "tst_keyring_store.moc"
