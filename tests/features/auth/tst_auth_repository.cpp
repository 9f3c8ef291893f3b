/*
 * Runs the repository's sign-in against a fake tenant server and a scripted store, then checks the
 * result, the auth state, the stored values, the profile and the recorded requests. Each test that
 * signs in builds its own SignIn, scripts the server's answers, and only then calls login, so
 * nothing carries over between tests or data rows. The table-driven tests fix which message the
 * user gets for each kind of failure. Others cover what is logged, a store that refuses writes,
 * and what happens to a cached profile when a later profile request fails.
 */
#include "core/api/tenant_http_client.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/data/tenant_resolver.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "support/scripted_secure_store.h"
#include "support/test_main.h"

#include <QTest>

namespace {

const QString loginPath = QStringLiteral("/api/v1/login");
const QString profilePath = QStringLiteral("/api/v1/profile");

// The email equals the default one in SignIn::login, so a plain login and this profile belong to
// the same user. Tests recognise a loaded profile by the name "Sara", taken from f_name.
const JsonObject saraProfile{{"id", 7},
                             {"f_name", "Sara"},
                             {"email", "sara@shop.test"},
                             {"role_id", 5},
                             {"role", JsonObject{{"modules", JsonArray{"pos", "order"}}}}};

// Everything a sign-in touches, over one fake tenant server.
struct SignIn {
    explicit SignIn(double timeScale = 1.0)
        : api(timeScale)
        , resolver(api.environment)
        , auth(store)
        , profile(store)
        , repository(api.environment, resolver, auth, profile) {
        // Waits for the notifier to finish its initial load, so that a test never starts a login
        // or reads the state while loading is still under way.
        QTRY_VERIFY(!auth.state().isLoading);
    }

    // Blocks until the login task has finished and returns its result. The password is fixed here,
    // and the request body check and the log check both look for this exact text, so change all
    // three together.
    LoginResult login(const QString& domain, const QString& email = "sara@shop.test") {
        return awaitTask(repository.login(email, "secret pw", domain));
    }

    // Members are initialised in this order, whatever the initialiser list says. The repository
    // takes the four objects it works with from above, so it must stay last; it is then also
    // destroyed first.
    ApiTestEnvironment api;
    ScriptedSecureStore store;
    TenantResolver resolver;
    AuthNotifier auth;
    CurrentUserProfileNotifier profile;
    AuthRepository repository;
};

} // namespace

class TestAuthRepository : public QObject {
    Q_OBJECT
private slots:
    // The bare name is trimmed, lower-cased and given the service domain: "  MyShop " becomes
    // "myshop.lumora.test". A full host is only trimmed and lower-cased, and a host with a port
    // keeps that port.
    void normalizesTheDomain_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("bare name") << "  MyShop "
                                   << "myshop.lumora.test";
        QTest::newRow("full host") << " Shop.Example.COM "
                                   << "shop.example.com";
        QTest::newRow("host and port") << "127.0.0.1:8443"
                                       << "127.0.0.1:8443";
    }
    void normalizesTheDomain() {
        QFETCH(QString, typed);
        QFETCH(QString, normalized);
        QCOMPARE(AuthRepository::normalizeDomain(typed, "lumora.test"), normalized);
    }

    void signsInAndLoadsTheProfile() {
        SignIn signIn;
        signIn.api.server.on("POST", loginPath,
                             FakeResponse::json(200, JsonObject{{"token", "T1"}}));
        signIn.api.server.on("GET", profilePath, FakeResponse::json(200, saraProfile));

        // A bare name is a host under the service domain.
        QCOMPARE(signIn.login("  Shop "), LoginResult::success());
        // The same value is expected in the auth state, in the store and in the Host header, so
        // the typed name must have been normalised before any of them was written.
        const QString domain = signIn.api.server.hostWithPort("shop.lumora.test");
        QCOMPARE(signIn.auth.state(), (AuthState{"T1", domain, false}));
        QCOMPARE(signIn.store.peek(AuthNotifier::tokenKey), QString("T1"));
        QCOMPARE(signIn.store.peek(AuthNotifier::tenantDomainKey), domain);
        QCOMPARE(signIn.profile.state().name, QString("Sara"));
        QVERIFY(signIn.store.peek(CurrentUserProfileNotifier::cacheKey).has_value());

        const RecordedRequest login = signIn.api.server.requestsTo(loginPath).first();
        QCOMPARE(login.header("Host"), domain.toUtf8());
        // Compared byte for byte, so key order and spacing count as well as the values.
        QCOMPARE(login.body, QByteArray(R"({"email":"sara@shop.test","password":"secret pw"})"));
        QCOMPARE(login.header("Accept"), QByteArray("application/json"));
        QCOMPARE(login.header("Content-Type"), QByteArray("application/json"));
        // Signing in happens before there is a token, so Authorization must be absent here, while
        // the profile request below must carry the new one. The header's name is the failure
        // message.
        for (const QByteArray name :
             {"Authorization", "X-Platform", "X-App-Version", "X-Device-Id"})
            QVERIFY2(!login.hasHeader(name), name);

        const RecordedRequest profile = signIn.api.server.requestsTo(profilePath).first();
        QCOMPARE(profile.header("Authorization"), QByteArray("Bearer T1"));
        QCOMPARE(profile.header("Accept"), QByteArray("application/json"));
        QCOMPARE(profile.header("Content-Type"), QByteArray("application/json"));
        for (const QByteArray name : {"X-Platform", "X-App-Version", "X-Device-Id"})
            QVERIFY2(!profile.hasHeader(name), name);
    }

    void secretsNeverReachTheLog() {
        SignIn signIn;
        signIn.api.server.on("POST", loginPath,
                             FakeResponse::json(200, JsonObject{{"token", "tok-4e1d9"}}));
        // The failing profile request does not fail the login, which is still expected to succeed
        // below. It adds one more error path on which the token might be logged.
        signIn.api.server.on("GET", profilePath, FakeResponse::text(500, "down"));
        signIn.api.server.on("GET", "/api/v1/items", FakeResponse::json(401, JsonObject{}));
        signIn.api.server.on("POST", "/api/v1/refresh-token",
                             FakeResponse::json(500, JsonObject{}));
        LogCapture log;
        QVERIFY(signIn.login(signIn.api.tenantDomain()).isSuccess);
        auto client = std::make_shared<TenantHttpClient>(signIn.api.environment,
                                                         signIn.auth.state(), &signIn.auth);
        // The items request gets 401 and the token refresh gets 500, so the call ends in an
        // exception and the session is given up. The sign-out is polled for, as it need not be
        // complete when the exception arrives.
        QVERIFY_THROWS_EXCEPTION(HttpFailure, awaitTask(client->get("/items")));
        QTRY_VERIFY(!signIn.auth.state().isAuthenticated());
        // The email must be present, which proves that the capture recorded the login. Without
        // this check, an empty log would pass the two checks that follow.
        QVERIFY(log.text().contains("sara@shop.test"));
        QVERIFY(!log.text().contains("tok-4e1d9"));
        QVERIFY(!log.text().contains("secret pw"));
    }

    void answersBecomeMessages_data() {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        // A 133-character page, which must give the generic message, whereas the short plain text
        // of the 422 row is shown as it is.
        const QString html = "<html>" + QString(120, 'x') + "</html>";
        QTest::newRow("401 with message")
            << FakeResponse::json(401, JsonObject{{"message", "Wrong password"}})
            << "Wrong password";
        QTest::newRow("401 empty") << FakeResponse::empty(401) << "Invalid credentials";
        QTest::newRow("401 empty message")
            << FakeResponse::json(401, JsonObject{{"message", ""}}) << "Invalid credentials";
        QTest::newRow("422 short text")
            << FakeResponse::text(422, "Account is locked!!") << "Account is locked!!";
        QTest::newRow("500 html") << FakeResponse::text(500, html.toUtf8(), "text/html")
                                  << "Login failed";
        QTest::newRow("500 object without message")
            << FakeResponse::json(500, JsonObject{{"error", "x"}}) << "Login failed";
        QTest::newRow("503 with message")
            << FakeResponse::json(503, JsonObject{{"message", "Maintenance"}}) << "Maintenance";
        // Here the server's own message is dropped, unlike in the 401 and 503 rows: a 404 is
        // reported as a wrong tenant domain.
        QTest::newRow("404 with message")
            << FakeResponse::json(404, JsonObject{{"message", "no route"}})
            << "Server not found. Check your tenant domain.";
        // Status 200 alone is not a sign-in. The token must be present and must be text, so the
        // number 5 is refused too.
        QTest::newRow("200 without token")
            << FakeResponse::json(200, JsonObject{}) << "An unexpected error occurred";
        QTest::newRow("200 token not text")
            << FakeResponse::json(200, JsonObject{{"token", 5}}) << "An unexpected error occurred";
        QTest::newRow("no answer") << FakeResponse::stalled() << "Login failed";
    }
    void answersBecomeMessages() {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        // Only the stalled row uses firingTimeScale, because its login can end only by giving up
        // the wait.
        SignIn signIn(answer.stall ? firingTimeScale : 1.0);
        signIn.api.server.on("POST", loginPath, answer);
        QCOMPARE(signIn.login(signIn.api.tenantDomain()), LoginResult::error(message));
        QCOMPARE(signIn.auth.state(), AuthState::signedOut());
        QVERIFY(!signIn.store.contains(AuthNotifier::tokenKey));
    }

    void unreachableServersBecomeMessages_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << "refused"
                                 << "No internet connection";
        QTest::newRow("unresolved") << "shop.invalid"
                                    << "No internet connection";
        QTest::newRow("connect time-out") << "silent"
                                          << "No internet connection";
        QTest::newRow("path in domain") << "shop.test/evil?"
                                        << "Server not found. Check your tenant domain.";
        QTest::newRow("user in domain") << "me@shop.test"
                                        << "Server not found. Check your tenant domain.";
    }
    void unreachableServersBecomeMessages() {
        QFETCH(QString, where);
        QFETCH(QString, message);
        SignIn signIn(where == "silent" ? firingTimeScale : 1.0);
        SilentServer silent;
        QString domain = where;
        if (where == "refused")
            domain = "127.0.0.1:" + QString::number(refusingPort());
        else if (where == "silent")
            domain = silent.address();
        QCOMPARE(signIn.login(domain), LoginResult::error(message));
        // Holds for every row: no failed login may fall back to the fake tenant server.
        QVERIFY(signIn.api.server.requests().isEmpty());
    }

    void storeFailureIsAnUnexpectedError() {
        SignIn signIn;
        signIn.api.server.on("POST", loginPath,
                             FakeResponse::json(200, JsonObject{{"token", "T1"}}));
        // Set after construction, so the initial load is over. The server accepts the login, but a
        // token that cannot be stored must not leave the user signed in.
        signIn.store.failWrites = true;
        QCOMPARE(signIn.login(signIn.api.tenantDomain()),
                 LoginResult::error("An unexpected error occurred"));
        QCOMPARE(signIn.auth.state(), AuthState::signedOut());
    }

    // The first row differs from the earlier login only in letter case and still counts as the
    // same user. The last row has the same email under another domain, so the email alone is not
    // enough to keep a profile.
    void failedProfileKeepsOnlyTheSameUsersProfile_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("sameDomain");
        QTest::addColumn<bool>("kept");
        QTest::newRow("same user") << "SARA@shop.test" << true << true;
        QTest::newRow("another user") << "omar@shop.test" << true << false;
        QTest::newRow("another tenant") << "sara@shop.test" << false << false;
    }
    void failedProfileKeepsOnlyTheSameUsersProfile() {
        QFETCH(QString, email);
        QFETCH(bool, sameDomain);
        QFETCH(bool, kept);
        SignIn signIn;
        signIn.api.server.on("POST", loginPath,
                             FakeResponse::json(200, JsonObject{{"token", "T1"}}));
        // The first login receives the profile and the second receives the 500, so whatever
        // profile remains afterwards comes from the first login.
        signIn.api.server.onSequence(
            "GET", profilePath,
            {FakeResponse::json(200, saraProfile), FakeResponse::text(500, "down")});
        const QString first = sameDomain ? signIn.api.tenantDomain()
                                         : signIn.api.server.hostWithPort("other.lumora.test");
        QVERIFY(signIn.login(first).isSuccess);
        QCOMPARE(signIn.profile.state().name, QString("Sara"));

        QCOMPARE(signIn.login(signIn.api.tenantDomain(), email), LoginResult::success());
        QCOMPARE(signIn.auth.state().token, QString("T1"));
        QCOMPARE(signIn.profile.state().name, kept ? QString("Sara") : QString());
        // The cached copy must follow the state in memory; a leftover entry could bring back
        // another user's profile later.
        QCOMPARE(signIn.store.peek(CurrentUserProfileNotifier::cacheKey).has_value(), kept);
    }
};

// The include below is needed because a Q_OBJECT class is defined in a .cpp file, and it must come
// after that class.
LUMORA_TEST_GUILESS_MAIN(TestAuthRepository)
#include "tst_auth_repository.moc"
