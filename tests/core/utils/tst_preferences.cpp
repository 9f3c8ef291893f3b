/*
 * Checks the settings kept in an ini file: the device id, the service domain and the certificate
 * authorities for TLS. Every test works in its own temporary folder, and opening a second
 * Preferences on the same file plays the part of a restart. The certificate test goes further and
 * sends a request over HTTPS to a fake server, once before and once after its authority is named
 * in the settings.
 */
#include "core/api/api_environment.h"
#include "core/api/http_client.h"
#include "core/utils/device_info.h"
#include "core/utils/preferences.h"
#include "support/await.h"
#include "support/fake_tenant_server.h"
#include "support/test_main.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

class TestPreferences : public QObject {
    Q_OBJECT
private slots:
    void deviceIdIsCreatedOnceAndReused() {
        QTemporaryDir dir;
        const QString file = dir.filePath("settings.ini");
        // An empty stored id has to count as none, so that a new one is made; the UUID check below
        // expects the random kind, version 4.
        Preferences(file).setText(Preferences::deviceIdKey, "");
        Preferences preferences(file);
        const QString created = DeviceInfo::loadOrCreateDeviceId(preferences);
        QCOMPARE(QUuid::fromString(created).version(), QUuid::Random);
        Preferences restarted(file);
        QCOMPARE(DeviceInfo::loadOrCreateDeviceId(restarted), created);
        // Spelled out rather than taken from deviceIdKey, so a changed key name, which would lose
        // the ids already stored, fails here.
        QCOMPARE(restarted.text("lumora_device_id"), created);
    }

    void serviceDomainHasADefault() {
        QTemporaryDir dir;
        Preferences preferences(dir.filePath("settings.ini"));
        QCOMPARE(preferences.serviceDomain(), Preferences::defaultServiceDomain);
        preferences.setText(Preferences::serviceDomainKey, " pos.example.com ");
        QCOMPARE(preferences.serviceDomain(), QString("pos.example.com"));
    }

    // Verification stays on: the server is reached only once its certificate
    // authority is named in the settings.
    void trustedCertificatesComeFromTheSettings() {
        QTemporaryDir dir;
        FakeTenantServer server;
        QVERIFY(server.start());
        server.on("GET", "/api/v1/ping", FakeResponse::json(200, JsonObject{{"ok", true}}));
        QNetworkAccessManager network;
        HttpClientOptions options{"https://" + server.address() + "/api/v1", {}, {}, {}};
        options.connectTimeout = options.receiveTimeout = std::chrono::seconds(15);

        Preferences preferences(dir.filePath("settings.ini"));
        const auto untrusted = ApiEnvironment::fromPreferences(preferences, "device", &network);
        try {
            awaitTask(HttpClient::perform(untrusted, options, HttpRequest::get("/ping")));
            QFAIL("an unknown certificate was accepted");
        } catch (const HttpFailure& failure) {
            // The kind is compared so that another failure, such as a timeout, does not pass for a
            // refused certificate.
            QCOMPARE(failure.kind(), HttpFailureKind::badCertificate);
        }

        QFile pem(dir.filePath("ca.pem"));
        QVERIFY(pem.open(QIODevice::WriteOnly));
        pem.write(FakeTenantServer::caCertificate().toPem());
        // Closing flushes the data, so the whole certificate is on disk before the file is read
        // below.
        pem.close();
        // The temporary QSettings writes its changes when it is destroyed at the end of this
        // statement, before configured opens the file.
        QSettings(dir.filePath("settings.ini"), QSettings::IniFormat)
            .setValue(Preferences::trustedCaCertificatesKey, QStringList{pem.fileName()});
        // The network stack keeps a connection's TLS settings; start afresh.
        network.clearConnectionCache();
        Preferences configured(dir.filePath("settings.ini"));
        const auto trusted = ApiEnvironment::fromPreferences(configured, "device", &network);
        QCOMPARE(trusted.trustedCaCertificates.size(), 1);
        try {
            const HttpResponse answer =
                awaitTask(HttpClient::perform(trusted, options, HttpRequest::get("/ping")));
            QCOMPARE(answer.statusCode, 200);
        } catch (const HttpFailure& failure) {
            QFAIL(qPrintable(httpFailureKindName(failure.kind()) + " " + failure.message()));
        }
    }
};

LUMORA_TEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
