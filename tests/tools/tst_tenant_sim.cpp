// Starts the tenant simulator program and signs in to it through the
// application's own services, over TLS with its certificate trusted.

#include "features/auth/data/auth_repository.h"
#include "features/auth/data/login_result.h"
#include "features/auth/data/register_repository.h"
#include "features/auth/ui/login_screen.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "support/app_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>

class TestTenantSim : public QObject {
    Q_OBJECT

    QTemporaryDir data;
    QProcess simulator;
    QString domain;

private slots:
    void initTestCase() {
        const QString program =
            QCoreApplication::applicationDirPath() + "/../tools/tenant-sim/tenant-sim";
        simulator.start(program, {"--port", "0", "--data", data.path(), "--password", "pw-123456"});
        QVERIFY(simulator.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            simulator.canReadLine() || simulator.state() == QProcess::NotRunning, 30000);
        const QString banner = QString::fromUtf8(simulator.readAll());
        const auto match = QRegularExpression("127\\.0\\.0\\.1:(\\d+)").match(banner);
        QVERIFY2(match.hasMatch(), qPrintable(banner));
        domain = "127.0.0.1:" + match.captured(1);
    }

    void cleanupTestCase() {
        simulator.terminate();
        simulator.waitForFinished();
    }

    void signInLandsInTheShellWithTheRolesModules() {
        ApiEnvironment api;
        api.serviceDomain = domain;
        api.trustedCaCertificates = QSslCertificate::fromPath(data.filePath("cert.pem"));
        AppFixture fixture("en", nullptr, api);
        registerShellScreens(fixture.ctx());
        LumoraApp root(fixture.ctx());
        root.resize(900, 700);
        root.show();
        fixture.router().go("/login");
        auto* screen = root.currentPage();
        QTest::keyClicks(screen->findChild<LTextField*>("domainField")->lineEdit(), domain);
        QTest::keyClicks(screen->findChild<LTextField*>("emailField")->lineEdit(),
                         "cashier@demo.test");
        QTest::keyClicks(screen->findChild<LTextField*>("passwordField")->lineEdit(), "pw-123456");
        screen->findChild<LButton*>("signInButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(fixture.router().currentLocation(), "/dashboard", 20000);
        QTRY_COMPARE(fixture.ctx().profile().state().name, "Omar Nasser");
        const CurrentUserProfile& profile = fixture.ctx().profile().state();
        QVERIFY(profile.hasPermission(ModulePermission::pos));
        QVERIFY(!profile.hasPermission(ModulePermission::account));
    }

    void wrongPasswordIsRefused() {
        ApiEnvironment api;
        api.serviceDomain = domain;
        api.trustedCaCertificates = QSslCertificate::fromPath(data.filePath("cert.pem"));
        AppFixture fixture("en", nullptr, api);
        const LoginResult result = awaitTask(
            fixture.ctx().authRepository().login("admin@demo.test", "wrong-pass", domain));
        QVERIFY(!result.isSuccess);
        QCOMPARE(result.errorMessage, "Invalid credentials");
    }

    void registrationChecksAndStoresTheSubdomain() {
        ApiEnvironment api;
        api.serviceDomain = domain;
        api.trustedCaCertificates = QSslCertificate::fromPath(data.filePath("cert.pem"));
        AppFixture fixture("en", nullptr, api);
        RegisterRepository& registration = fixture.ctx().registerRepository();
        QCOMPARE(awaitTask(registration.checkSubdomain("demo")), std::optional<bool>(false));
        QCOMPARE(awaitTask(registration.checkSubdomain("corner-shop")), std::optional<bool>(true));
        const RegisterResult result = awaitTask(registration.registerBusiness(
            "Corner Shop", "corner-shop", "Lina", "lina@corner.test", "secret-123"));
        QVERIFY(result.isSuccess);
        QCOMPARE(awaitTask(registration.checkSubdomain("corner-shop")), std::optional<bool>(false));
        const RegisterResult again = awaitTask(registration.registerBusiness(
            "Corner Shop", "corner-shop", "Lina", "other@corner.test", "secret-123"));
        QCOMPARE(again.errorMessage, "The subdomain has already been taken.");
    }
};

QTEST_MAIN(TestTenantSim)
#include "tst_tenant_sim.moc"
