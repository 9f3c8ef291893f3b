// Servers given for one run (the command line's --service-domain and
// --ca-certificate) apply to that run and are never stored: a later start
// without them trusts only what the preferences say.

#include "core/utils/preferences.h"
#include "support/app_fixture.h"
#include "support/fake_tenant_server.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// The path comes back even if the file could not be opened, so a failed write shows only in the
// checks that use the certificate. The file goes with `folder`, which callers therefore keep alive
// until their last use of it.
QString writeCertificate(const QTemporaryDir& folder) {
    const QString path = folder.filePath("tenant-ca.pem");
    // The file is closed when `pem` leaves the function, so the whole certificate is on disk
    // before anyone gets the path.
    QFile pem(path);
    if (pem.open(QIODevice::WriteOnly))
        pem.write(FakeTenantServer::caCertificate().toPem());
    return path;
}

} // namespace

class TestRunOptions : public QObject {
    Q_OBJECT

private slots:
    void serversGivenForARunAreNotStored() {
        QTemporaryDir folder;
        const QString certificate = writeCertificate(folder);
        // Filled from inside the fixture's callback, because the second start needs the same
        // preferences file.
        QString settingsFile;
        {
            AppFixture fixture("en", {}, std::nullopt, [&](AppContextOptions& options) {
                options.serviceDomain = QStringLiteral("127.0.0.1:9443");
                options.caCertificateFiles = {certificate};
                settingsFile = options.settingsFile;
            });
            // The run must really use both values first; otherwise their absence from the stored
            // preferences would prove nothing.
            QCOMPARE(fixture.ctx().serviceDomain(), QString("127.0.0.1:9443"));
            QVERIFY(fixture.ctx().apiEnvironment().trustedCaCertificates.contains(
                FakeTenantServer::caCertificate()));

            // The next start over the same preferences, without the flags.
            AppContextOptions later;
            // The domain and the certificate list keep their defaults here, which is what a start
            // without the flags looks like.
            later.settingsFile = settingsFile;
            // A database of its own, since the fixture's context is still alive beside this one.
            later.databasePath = fixture.folder.filePath("later.db");
            later.secureStore = std::make_unique<MemorySecureStore>();
            AppContext next(std::move(later));
            QCOMPARE(next.serviceDomain(), Preferences::defaultServiceDomain);
            QVERIFY(next.apiEnvironment().trustedCaCertificates.isEmpty());
            QSettings stored(settingsFile, QSettings::IniFormat);
            // Asking for the key catches a stored value of any kind, even one equal to the default
            // that the checks above would let through.
            QVERIFY(!stored.contains(Preferences::serviceDomainKey));
            QVERIFY(!stored.contains(Preferences::trustedCaCertificatesKey));
        }
    }

    // The program itself, started with both flags, leaves neither in the
    // preferences it writes (the program is built with the application).
    void theProgramDoesNotStoreItsFlags() {
        const QString program =
            QFileInfo(QCoreApplication::applicationDirPath() + "/../src/lumora").absoluteFilePath();
        // The skip returns from the test, so nothing below runs without a built program.
        if (!QFileInfo(program).isExecutable())
            QSKIP("the application is not built in this tree");
        QTemporaryDir home;
        const QString certificate = writeCertificate(home);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Home, configuration, data and documents all point into the temporary folder, so the run
        // starts without preferences and leaves the user's own alone.
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        environment.insert("XDG_DATA_HOME", home.filePath("data"));
        environment.insert("XDG_DOCUMENTS_DIR", home.filePath("documents"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        QProcess lumora;
        lumora.setProcessEnvironment(environment);
        lumora.start(program, {"--measure-startup", "--service-domain", "127.0.0.1:9443",
                               "--ca-certificate", certificate});
        // Up to one minute; the exit code means something only once the process has finished.
        QVERIFY(lumora.waitForFinished(60000));
        QCOMPARE(lumora.exitCode(), 0);
        // A zero exit code alone would not show that the program got as far as painting.
        QVERIFY2(lumora.readAllStandardOutput().contains("startup to first paint"),
                 "the program did not run to its first screen");

        const QString settingsFile = home.filePath("config/lumora/lumora.conf");
        QVERIFY2(QFileInfo::exists(settingsFile), "the program stored no preferences");
        QSettings stored(settingsFile, QSettings::NativeFormat);
        // The device id proves that this is the file the program wrote; in an empty or wrong file
        // the two absent keys would pass unnoticed.
        QVERIFY(stored.contains(Preferences::deviceIdKey));
        QVERIFY(!stored.contains(Preferences::serviceDomainKey));
        QVERIFY(!stored.contains(Preferences::trustedCaCertificatesKey));
    }
};

LUMORA_TEST_MAIN(TestRunOptions)
#include "tst_run_options.moc"
