#include "core/auth/keychain_secure_store.h"
#include "support/await.h"
#include "support/test_keyring.h"
#include "support/test_main.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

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
        QVERIFY(m_folder.isValid());
        const QString failure = test_keyring::start(m_folder.path(), keyringPassword);
        if (failure.startsWith(QLatin1String("no ")))
            QSKIP(qPrintable(failure));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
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

    // The keyring's round trips go on while this thread is busy (drawing the
    // window's first frames, say): a write reaches the keyring's file before
    // this thread returns to its event loop.
    void theKeyringAnswersWhileThisThreadIsBusy() {
        const QString file = m_folder.filePath(QStringLiteral("keyrings/login.keyring"));
        const qint64 sizeBefore = QFileInfo(file).size();
        KeychainSecureStore store(QStringLiteral("lumora-keyring-test"));
        auto writing = store.write(QStringLiteral("written-while-busy"), QStringLiteral("token-2"));
        const QDeadlineTimer deadline(kTestWaitMs);
        while (QFileInfo(file).size() == sizeBefore && !deadline.hasExpired())
            QThread::msleep(10);
        QVERIFY(QFileInfo(file).size() != sizeBefore);
        awaitTask(std::move(writing));
        QCOMPARE(awaitTask(store.read(QStringLiteral("written-while-busy"))), QString("token-2"));
    }

private:
    QTemporaryDir m_folder;
};

LUMORA_TEST_GUILESS_MAIN(TestKeyringStore)
#include "tst_keyring_store.moc"
