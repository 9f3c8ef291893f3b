/*
 * Calls RegisterRepository without any user interface, waits for each task with awaitTask, and
 * compares both the result and the request that reached a fake server. Registering ends in success
 * or in a message for the user. Checking a subdomain ends in an optional bool: true for free,
 * false for taken, empty for unknown. When the central check answers 404, the repository asks the
 * tenant's own host for its config instead and judges by the status of that answer.
 */
#include "core/api/central_http_client.h"
#include "features/auth/data/register_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"

#include <QTest>

namespace {

const QString registerPath = QStringLiteral("/api/central/register");
const QString checkPath = QStringLiteral("/api/central/check-subdomain");
const QString configPath = QStringLiteral("/api/v1/config");

using Availability = std::optional<bool>;

// Pairs a central client with the repository that uses it. The repository gets the client through
// a callable that captures this, so an instance must stay where it was built; a copy's callable
// would still point to the first one.
struct Registration {
    explicit Registration(ApiTestEnvironment& api)
        : central(std::make_shared<CentralHttpClient>(api.environment))
        , repository(api.environment, [this] { return central; }) {}

    // Sends fixed input, so tests differ only in the server's answer. The blank in the password
    // shows that it travels unchanged.
    RegisterResult registerShop() {
        return awaitTask(repository.registerBusiness("Acme Trading", "acme", "Sara Haddad",
                                                     "sara@acme.test", "pass word"));
    }

    // Declared before the repository, so it is initialised first and is still alive while the
    // repository is destroyed.
    std::shared_ptr<HttpClient> central;
    RegisterRepository repository;
};

} // namespace

// Lets QFETCH and addColumn carry an optional bool, which travels in a QVariant. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Availability)

class TestRegisterRepository : public QObject {
    Q_OBJECT
private slots:
    void registersWithTheFiveFieldsInOrder() {
        ApiTestEnvironment api;
        Registration registration(api);
        // The body cannot be parsed, yet the result must be a success: the 201 status alone
        // decides.
        api.server.on("POST", registerPath, FakeResponse::text(201, "not JSON at all"));
        QCOMPARE(registration.registerShop(), RegisterResult::success());
        const RecordedRequest sent = api.server.requestsTo(registerPath).first();
        // Registration goes to the service domain itself, not to a tenant's host, because the
        // tenant does not exist yet.
        QCOMPARE(sent.header("Host"), api.serviceDomain().toUtf8());
        // The body is compared byte by byte, so a change in the order of the keys fails the test
        // just like a wrong value.
        QCOMPARE(sent.body, QByteArray(R"({"company_name":"Acme Trading","subdomain":"acme",)"
                                       R"("name":"Sara Haddad","email":"sara@acme.test",)"
                                       R"("password":"pass word"})"));
        QVERIFY(!sent.hasHeader("Authorization"));
    }

    void failuresBecomeMessages_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("first field in server order")
            << QByteArray(R"({"message":"Invalid data","errors":{"subdomain":["Subdomain taken",)"
                          R"("Too short"],"email":["Email taken"]}})")
            << 422 << "Subdomain taken";
        // The row above would fail if the fields were sorted by name, and this one would fail if
        // the subdomain were always preferred. Together they pin the rule that the field the
        // server wrote first wins.
        QTest::newRow("email first when sent first")
            << QByteArray(R"({"errors":{"email":["Email taken"],"subdomain":["Subdomain taken"]}})")
            << 422 << "Email taken";
        QTest::newRow("number as first message")
            << QByteArray(R"({"errors":{"code":[42]}})") << 422 << "42";
        // As soon as there is an errors object, the message beside it is not used, even if the
        // errors are empty. The message counts in the row that has no errors at all.
        QTest::newRow("empty errors")
            << QByteArray(R"({"errors":{},"message":"x"})") << 422 << "Registration failed";
        // A field's value must be a list: plain text is not taken over as the message, and neither
        // is a null as the list's first entry in the next row.
        QTest::newRow("first value plain text")
            << QByteArray(R"({"errors":{"email":"Email taken"}})") << 422 << "Registration failed";
        QTest::newRow("first message null")
            << QByteArray(R"({"errors":{"email":[null]}})") << 422 << "Registration failed";
        QTest::newRow("message only")
            << QByteArray(R"({"message":"Closed for now"})") << 400 << "Closed for now";
        QTest::newRow("no body") << QByteArray() << 500 << "Registration failed";
    }
    void failuresBecomeMessages() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        ApiTestEnvironment api;
        Registration registration(api);
        api.server.on("POST", registerPath,
                      body.isEmpty() ? FakeResponse::empty(status)
                                     : FakeResponse::text(status, body, "application/json"));
        QCOMPARE(registration.registerShop(), RegisterResult::error(message));
    }

    void htmlAndTransportFailures() {
        ApiTestEnvironment api;
        Registration registration(api);
        api.server.on(
            "POST", registerPath,
            FakeResponse::text(500, "<html><body>Server Error</body></html>", "text/html"));
        QCOMPARE(registration.registerShop(), RegisterResult::error("Registration failed"));

        // A refused connection is the one failure here reported as a missing connection. The
        // environment is changed before the new Registration is built, so that both its client and
        // its repository start from the new address.
        api.environment.serviceDomain = "127.0.0.1:" + QString::number(refusingPort());
        Registration refused(api);
        QCOMPARE(refused.registerShop(), RegisterResult::error("No internet connection"));

        // A timeout gives the general message, unlike the refused connection above. The time scale
        // is changed as well, so that the timeout strikes within the test.
        SilentServer silent;
        api.environment.serviceDomain = silent.address();
        api.environment.timeScale = firingTimeScale;
        Registration timedOut(api);
        QCOMPARE(timedOut.registerShop(), RegisterResult::error("Registration failed"));
    }

    void checkReadsTheAvailabilityAnswer_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Availability>("expected");
        QTest::newRow("available false")
            << QByteArray(R"({"available":false})") << Availability(false);
        QTest::newRow("data available")
            << QByteArray(R"({"data":{"available":true}})") << Availability(true);
        // The keys taken and exists mean the opposite of available, so their value is inverted:
        // taken true becomes false, exists false becomes true.
        QTest::newRow("taken") << QByteArray(R"({"taken":true})") << Availability(false);
        QTest::newRow("exists false") << QByteArray(R"({"exists":false})") << Availability(true);
        QTest::newRow("available as text")
            << QByteArray(R"({"available":"yes"})") << Availability();
        // A value that is not a bool does not end the search. The text under available is passed
        // over, and taken false then yields true; in the row above no other key follows, so the
        // answer stays unknown.
        QTest::newRow("text then taken")
            << QByteArray(R"({"available":"yes","taken":false})") << Availability(true);
        QTest::newRow("not an object") << QByteArray("[true]") << Availability();
    }
    void checkReadsTheAvailabilityAnswer() {
        QFETCH(QByteArray, body);
        QFETCH(Availability, expected);
        ApiTestEnvironment api;
        Registration registration(api);
        api.server.on("POST", checkPath, FakeResponse::text(200, body, "application/json"));
        QCOMPARE(awaitTask(registration.repository.checkSubdomain("acme")), expected);
        QCOMPARE(api.server.requestsTo(checkPath).first().body,
                 QByteArray(R"({"subdomain":"acme"})"));
    }

    // A configStatus of 0 is only a filler for rows in which the tenant's host must not be asked;
    // fallbackSent says whether that request is expected.
    void checkFailuresAndTheFallback_data() {
        QTest::addColumn<int>("checkStatus");
        QTest::addColumn<QString>("subdomain");
        QTest::addColumn<int>("configStatus");
        QTest::addColumn<Availability>("expected");
        QTest::addColumn<bool>("fallbackSent");
        QTest::newRow("422 taken") << 422 << "acme" << 0 << Availability(false) << false;
        QTest::newRow("500 unknown") << 500 << "acme" << 0 << Availability() << false;
        // An answer of 200 shows that a tenant already lives at that host, so the name is taken. A
        // 204 or 404 means free, and a 503 says nothing either way.
        QTest::newRow("tenant answers 200") << 404 << "acme" << 200 << Availability(false) << true;
        QTest::newRow("tenant answers 204") << 404 << "acme" << 204 << Availability(true) << true;
        QTest::newRow("tenant answers 404") << 404 << "acme" << 404 << Availability(true) << true;
        QTest::newRow("tenant answers 503") << 404 << "acme" << 503 << Availability() << true;
        // A slash cannot be part of a host name, so the fallback is not sent although the config
        // route would answer 200.
        QTest::newRow("not a host label") << 404 << "a/b" << 200 << Availability() << false;
    }
    void checkFailuresAndTheFallback() {
        QFETCH(int, checkStatus);
        QFETCH(QString, subdomain);
        QFETCH(int, configStatus);
        QFETCH(Availability, expected);
        QFETCH(bool, fallbackSent);
        ApiTestEnvironment api;
        Registration registration(api);
        api.server.on("POST", checkPath, FakeResponse::empty(checkStatus));
        api.server.on("GET", configPath, FakeResponse::empty(configStatus));
        QCOMPARE(awaitTask(registration.repository.checkSubdomain(subdomain)), expected);
        const auto fallback = api.server.requestsTo(configPath);
        QCOMPARE(fallback.size(), fallbackSent ? 1 : 0);
        if (fallbackSent) {
            // The fallback's host is the subdomain put in front of the service domain, with the
            // fake server's port.
            QCOMPARE(fallback.first().header("Host"),
                     api.server.hostWithPort("acme.lumora.test").toUtf8());
            QVERIFY(!fallback.first().hasHeader("Content-Type"));
        }
    }

    void fallbackToAnUnresolvedHostMeansFree() {
        ApiTestEnvironment api;
        Registration registration(api);
        api.server.on("POST", checkPath, FakeResponse::empty(404));
        // The top-level domain .invalid is reserved and never resolves. The check itself still
        // gets its 404 through the client built before this change; the repository built after it
        // uses the new domain for the fallback, and a host that cannot be found counts as free.
        api.environment.serviceDomain = "lumora.invalid";
        RegisterRepository unresolved(api.environment, [&] { return registration.central; });
        QCOMPARE(awaitTask(unresolved.checkSubdomain("acme")), Availability(true));
    }
};

// No widgets are created here, so the variant without a GUI is enough.
LUMORA_TEST_GUILESS_MAIN(TestRegisterRepository)
#include "tst_register_repository.moc"
