/*
 * Checks the HTTP clients from both ends: what a fake server recorded and what the caller got
 * back. A typical test scripts the server's answers, sends a request through a client, waits for
 * it with awaitTask, and then reads the recorded requests, the recorded waits or the sign-in
 * state. The tenant client is the one with recovery of its own: a 429 leads to a wait and one
 * repeat, a 401 to a token refresh and one repeat, and when recovery fails the caller gets the
 * first failure. The sign-in state is shared between that client, the notifier and the secure
 * store, so the refresh tests look at all three. The last tests cover how identifiers and query
 * values are encoded into the address.
 */
#include "core/api/central_http_client.h"
#include "core/api/endpoints.h"
#include "core/api/tenant_client_provider.h"
#include "core/api/tenant_http_client.h"
#include "core/auth/auth_notifier.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/scripted_secure_store.h"
#include "support/test_main.h"

#include <QTest>

namespace {

using namespace std::chrono_literals;
using Seconds = QList<std::chrono::seconds>;

// The path as the server sees it. Calls through the tenant client pass only "/items", because the
// client's base URL already ends in "/api/v1".
const QString itemsPath = QStringLiteral("/api/v1/items");

// Returns a copy of the failure, so a test can examine its status and response after the task is
// gone. A task that succeeds leaves nothing to return, so qFatal ends the whole run instead of
// failing one test. An exception of another type passes through to the caller.
HttpFailure failureOf(QCoro::Task<HttpResponse> task) {
    try {
        awaitTask(std::move(task));
    } catch (const HttpFailure& failure) {
        return failure;
    }
    qFatal("the request did not fail");
}

// A signed-in tenant client on the fake server, its sign-in state and store.
struct SignedInClient {
    // The sign-in is awaited before the client is built, because the client is handed the state as
    // it stands at that moment. It also gets the notifier itself, through which a refreshed token
    // or a sign-out becomes visible in auth.
    explicit SignedInClient(ApiTestEnvironment& api, QString token = "old-token")
        : auth(store) {
        awaitTask(auth.setAuth(api.tenantDomain(), token));
        client = std::make_shared<TenantHttpClient>(api.environment, auth.state(), &auth);
    }
    // The order of these members matters: auth is built on store, and client holds a pointer to
    // auth. Construction runs downwards and destruction upwards, so what is relied on is there
    // first and goes last.
    ScriptedSecureStore store;
    AuthNotifier auth;
    std::shared_ptr<TenantHttpClient> client;
};

} // namespace

class TestHttpClients : public QObject {
    Q_OBJECT
private slots:
    void tenantClientSendsItsHeaders() {
        ApiTestEnvironment api;
        SignedInClient signedIn(api);
        // The body is sent gzipped, so the comparison of the JSON below holds only if the client
        // unpacked it.
        api.server.on("GET", itemsPath,
                      FakeResponse::json(200, JsonObject{{"count", 2}, {"name", "ok"}}).gzipped());

        const HttpResponse answer = awaitTask(signedIn.client->get("/items", {{"page", "2"}}));
        QCOMPARE(answer.json->serialize(), QByteArray(R"({"count":2,"name":"ok"})"));

        const RecordedRequest sent = api.server.requests().last();
        QCOMPARE(sent.query.queryItemValue("page"), QString("2"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.header("Accept-Encoding"), QByteArray("gzip, deflate"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer old-token"));
        QCOMPARE(sent.header("X-Platform"), QByteArray("mobile"));
        QCOMPARE(sent.header("X-App-Version"), QByteArray("1.0.0"));
        QCOMPARE(sent.header("X-Device-Id"), api.environment.deviceId.toUtf8());
        // A header of this name must not reach the server with an ordinary request.
        QVERIFY(!sent.hasHeader("_429_retried"));
    }

    void signedOutTenantClientUsesTheServiceDomain() {
        ApiTestEnvironment api;
        ScriptedSecureStore store;
        AuthNotifier auth(store);
        // The notifier loads its state from the store after it is constructed, so the test waits
        // for that to end before a client is made from the state.
        QTRY_VERIFY(!auth.state().isLoading);
        TenantClientProvider provider(api.environment, auth);
        QCOMPARE(provider.client()->options().baseUrl,
                 "https://" + api.serviceDomain() + "/api/v1");
        api.server.on("GET", itemsPath, FakeResponse::json(200, JsonArray{}));

        awaitTask(provider.client()->get("/items"));
        const RecordedRequest sent = api.server.requests().last();
        // One fake server answers for the service domain and the tenant domain alike, so the Host
        // header is what tells which of them the client addressed.
        QCOMPARE(sent.header("Host"), api.serviceDomain().toUtf8());
        QVERIFY(!sent.hasHeader("Authorization"));
        QCOMPARE(sent.header("X-Platform"), QByteArray("mobile"));
        QCOMPARE(sent.header("X-App-Version"), QByteArray("1.0.0"));
        QVERIFY(sent.hasHeader("X-Device-Id"));

        // The same provider is asked for its client again after the sign-in. Token and base URL
        // must both follow the new state, without a new provider being made.
        awaitTask(auth.setAuth(api.tenantDomain(), "fresh"));
        QCOMPARE(provider.client()->authState().token, QString("fresh"));
        QCOMPARE(provider.client()->options().baseUrl, "https://" + api.tenantDomain() + "/api/v1");
    }

    // This client is built from the environment alone, with no sign-in state, and its paths go
    // under "/api/central" on the service domain.
    void centralClientSendsNoTokenOrDeviceHeaders() {
        ApiTestEnvironment api;
        CentralHttpClient central(api.environment);
        api.server.on("POST", "/api/central/register", FakeResponse::empty(201));
        awaitTask(central.post("/register", JsonObject{{"a", 1}}));
        const RecordedRequest sent = api.server.requests().last();
        QCOMPARE(sent.header("Host"), api.serviceDomain().toUtf8());
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.header("Accept-Encoding"), QByteArray("gzip, deflate"));
        for (const QByteArray name :
             {"Authorization", "X-Platform", "X-App-Version", "X-Device-Id"})
            QVERIFY2(!sent.hasHeader(name), name);
        QCOMPARE(sent.body, QByteArray(R"({"a":1})"));
    }

    // A whole number of seconds is kept within 5 to 30: 2 is raised to 5, 12 stays, 120 is cut to
    // 30. A value that is no whole number counts as missing and gives 5, so "7.5" is not rounded
    // to 7 or 8.
    void rateLimitWaitsAndRetriesOnce_data() {
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("seconds");
        QTest::newRow("under the floor") << QByteArray("2") << 5;
        QTest::newRow("inside the range") << QByteArray("12") << 12;
        QTest::newRow("over the ceiling") << QByteArray("120") << 30;
        QTest::newRow("missing") << QByteArray() << 5;
        QTest::newRow("HTTP date") << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT") << 5;
        QTest::newRow("fraction") << QByteArray("7.5") << 5;
    }
    void rateLimitWaitsAndRetriesOnce() {
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, seconds);
        ApiTestEnvironment api;
        SignedInClient signedIn(api);
        FakeResponse limited = FakeResponse::json(429, JsonObject{});
        // The row with an empty value stands for an answer without the header, not for a header
        // with nothing in it.
        if (!retryAfter.isEmpty())
            limited = limited.withHeader("Retry-After", retryAfter);
        api.server.onSequence("GET", itemsPath,
                              {limited, FakeResponse::json(200, JsonObject{{"ok", true}})});

        const HttpResponse answer = awaitTask(signedIn.client->get("/items"));
        QCOMPARE(answer.statusCode, 200);
        // Comparing the whole list checks the length of the wait and also that there was just one.
        QCOMPARE(*api.waits, Seconds{std::chrono::seconds(seconds)});
        QCOMPARE(api.server.requestsTo(itemsPath).size(), 2);
    }

    // However the repeat fails, the caller is told of the first 429. The bodies number the
    // attempts, so the test can tell which answer was handed on.
    void failedRetryReportsTheFirstRateLimit_data() {
        QTest::addColumn<FakeResponse>("second");
        QTest::newRow("429 again") << FakeResponse::json(429, JsonObject{{"try", 2}});
        QTest::newRow("receive time-out") << FakeResponse::stalled();
        QTest::newRow("server error") << FakeResponse::json(500, JsonObject{{"try", 2}});
    }
    void failedRetryReportsTheFirstRateLimit() {
        QFETCH(FakeResponse, second);
        // A stalled answer ends only when the client's time limit runs out, so that row needs the
        // time scale at which limits fire. The other rows keep the normal scale, so that no limit
        // cuts in.
        ApiTestEnvironment api(second.stall ? firingTimeScale : 1.0);
        SignedInClient signedIn(api);
        api.server.onSequence("GET", itemsPath,
                              {FakeResponse::json(429, JsonObject{{"try", 1}}), second});

        const HttpFailure failure = failureOf(signedIn.client->get("/items"));
        QCOMPARE(failure.statusCode(), 429);
        QCOMPARE(failure.response()->json->serialize(), QByteArray(R"({"try":1})"));
        // In the row "429 again" this shows that a second 429 starts no further wait.
        QCOMPARE(api.waits->size(), 1);
        QCOMPARE(api.server.requestsTo(itemsPath).size(), 2);
    }

    void unauthorisedRequestIsRepeatedWithARefreshedToken() {
        ApiTestEnvironment api;
        SignedInClient signedIn(api);
        // The answer depends on the token and not on the order of requests, so the call can
        // succeed only if the repeat carries the new token.
        api.server.on("GET", itemsPath, [](const RecordedRequest& request) {
            return request.header("Authorization") == "Bearer new-token"
                       ? FakeResponse::json(200, JsonObject{{"ok", true}})
                       : FakeResponse::json(401, JsonObject{{"message", "expired"}});
        });
        api.server.on("POST", "/api/v1/refresh-token",
                      FakeResponse::json(200, JsonObject{{"token", "new-token"}}));

        const HttpResponse answer = awaitTask(signedIn.client->get("/items"));
        QCOMPARE(answer.json->serialize(), QByteArray(R"({"ok":true})"));
        // The new token must be both in the published state and in the store; otherwise the old
        // one would come back at the next start.
        QCOMPARE(signedIn.auth.state().token, QString("new-token"));
        QCOMPARE(signedIn.store.peek(AuthNotifier::tokenKey), QString("new-token"));

        // The refresh authenticates with the token that was just refused, and it goes out with no
        // body and without the platform and device headers of ordinary tenant requests.
        const RecordedRequest refresh = api.server.requestsTo("/api/v1/refresh-token").first();
        QCOMPARE(refresh.header("Authorization"), QByteArray("Bearer old-token"));
        QCOMPARE(refresh.header("Accept"), QByteArray("application/json"));
        QCOMPARE(refresh.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(refresh.body.isEmpty());
        for (const QByteArray name : {"X-Platform", "X-App-Version", "X-Device-Id"})
            QVERIFY2(!refresh.hasHeader(name), name);
        QCOMPARE(api.server.requestsTo(itemsPath).size(), 2);
    }

    // A refresh answered with 200 still fails if it brings no usable token: missing, empty, or a
    // number, which is not turned into text. In the last row the refresh itself works but the
    // repeated request does not, and that signs out as well.
    void failedRefreshSignsOut_data() {
        QTest::addColumn<FakeResponse>("refresh");
        QTest::addColumn<bool>("repeatFails");
        QTest::newRow("no token") << FakeResponse::json(200, JsonObject{}) << false;
        QTest::newRow("empty token") << FakeResponse::json(200, JsonObject{{"token", ""}}) << false;
        QTest::newRow("token not text")
            << FakeResponse::json(200, JsonObject{{"token", 5}}) << false;
        QTest::newRow("refresh 401") << FakeResponse::json(401, JsonObject{}) << false;
        QTest::newRow("refresh 500") << FakeResponse::text(500, "boom") << false;
        QTest::newRow("repeat fails")
            << FakeResponse::json(200, JsonObject{{"token", "t2"}}) << true;
    }
    void failedRefreshSignsOut() {
        QFETCH(FakeResponse, refresh);
        QFETCH(bool, repeatFails);
        ApiTestEnvironment api;
        SignedInClient signedIn(api);
        // The second answer is scripted only for the row in which the request is repeated. In the
        // others the refresh fails first, so the request goes out once.
        QList<FakeResponse> answers{FakeResponse::json(401, JsonObject{{"first", true}})};
        if (repeatFails)
            answers.append(FakeResponse::text(500, "down"));
        api.server.onSequence("GET", itemsPath, answers);
        api.server.on("POST", "/api/v1/refresh-token", refresh);

        const HttpFailure failure = failureOf(signedIn.client->get("/items"));
        QCOMPARE(failure.statusCode(), 401);
        // The caller gets the body of the original 401, not that of the refresh or of the repeat.
        QCOMPARE(failure.response()->json->serialize(), QByteArray(R"({"first":true})"));
        // The sign-out may finish after the failure has reached the caller, so the state is
        // polled. The store is checked after it.
        QTRY_COMPARE(signedIn.auth.state(), AuthState::signedOut());
        QVERIFY(!signedIn.store.contains(AuthNotifier::tokenKey));
        QVERIFY(!signedIn.store.contains(AuthNotifier::tenantDomainKey));
    }

    // Two requests meet a 401 while a single refresh is under way. A second refresh must not
    // start, and the request that did not start the refresh does not wait for it.
    void concurrentUnauthorisedRequestsRefreshOnce() {
        ApiTestEnvironment api;
        SignedInClient signedIn(api);
        for (const QString path : {"/api/v1/a", "/api/v1/b"}) {
            api.server.on("GET", path, [](const RecordedRequest& request) {
                return request.header("Authorization") == "Bearer t2"
                           ? FakeResponse::json(200, JsonObject{})
                           : FakeResponse::json(401, JsonObject{});
            });
        }
        // The refresh answers only after the second 401 has arrived.
        api.server.on("POST", "/api/v1/refresh-token",
                      FakeResponse::json(200, JsonObject{{"token", "t2"}}).after(300ms));

        // A QCoro task starts running when it is called, so both requests are under way before the
        // first is awaited. Awaiting each in turn would let the first refresh finish before the
        // second request was sent.
        std::vector<QCoro::Task<HttpResponse>> requests;
        requests.push_back(signedIn.client->get("/a"));
        requests.push_back(signedIn.client->get("/b"));
        QList<int> statuses;
        for (auto& request : requests) {
            try {
                statuses.append(awaitTask(std::move(request)).statusCode);
            } catch (const HttpFailure& failure) {
                statuses.append(failure.statusCode());
            }
        }
        // Which of the two runs the refresh is not fixed, so the statuses are sorted before they
        // are compared.
        std::sort(statuses.begin(), statuses.end());
        // One ran the refresh and was repeated; the other got its 401 at once.
        QCOMPARE(statuses, (QList<int>{200, 401}));
        QCOMPARE(api.server.requestsTo("/api/v1/refresh-token").size(), 1);
        QCOMPARE(signedIn.auth.state().token, QString("t2"));
    }

    void otherFailuresPassUntouched_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("403") << 403;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    void otherFailuresPassUntouched() {
        QFETCH(int, status);
        ApiTestEnvironment api;
        SignedInClient signedIn(api);
        api.server.on("GET", itemsPath, FakeResponse::text(status, "no"));
        const HttpFailure failure = failureOf(signedIn.client->get("/items"));
        QCOMPARE(failure.kind(), HttpFailureKind::badResponse);
        QCOMPARE(failure.statusCode(), status);
        QCOMPARE(failure.response()->text(), QString("no"));
        // This counts requests to any path, so it rules out a refresh as well as a repeat.
        QCOMPARE(api.server.requests().size(), 1);
        QVERIFY(api.waits->isEmpty());
    }

    // The target picks the host to call and is also used as the path. Targets that name no special
    // host go to the fake server, where "stalled", "stalled-post" and "closed" have scripted
    // answers.
    void transportFailuresAreTold_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("trustServer");
        QTest::addColumn<HttpFailureKind>("kind");
        QTest::newRow("refused") << "refused" << true << HttpFailureKind::connectionError;
        QTest::newRow("unresolved")
            << "nowhere.invalid" << true << HttpFailureKind::connectionError;
        // A peer that never completes the handshake counts as a connect time-out. The receive
        // time-out is for a server that was reached but did not answer.
        QTest::newRow("no handshake") << "silent" << true << HttpFailureKind::connectTimeout;
        QTest::newRow("no answer") << "stalled" << true << HttpFailureKind::receiveTimeout;
        QTest::newRow("no answer to a post")
            << "stalled-post" << true << HttpFailureKind::receiveTimeout;
        QTest::newRow("untrusted") << "server" << false << HttpFailureKind::badCertificate;
        QTest::newRow("closed") << "closed" << true << HttpFailureKind::other;
    }
    void transportFailuresAreTold() {
        QFETCH(QString, target);
        QFETCH(bool, trustServer);
        QFETCH(HttpFailureKind, kind);
        const bool timesOut =
            kind == HttpFailureKind::connectTimeout || kind == HttpFailureKind::receiveTimeout;
        // Only the rows that expect a time-out run at the scale at which limits fire; in the
        // others a limit might hide the failure being tested.
        ApiTestEnvironment api(timesOut ? firingTimeScale : 1.0);
        SilentServer silent;
        // With no trusted certificates left, the fake server's own is refused. The list is cleared
        // before the client is built from this environment.
        if (!trustServer)
            api.environment.trustedCaCertificates.clear();
        api.server.on("GET", "/stalled", FakeResponse::stalled());
        api.server.on("GET", "/closed", FakeResponse::closed());
        api.server.on("POST", "/stalled-post", FakeResponse::stalled());
        QString host = api.tenantDomain();
        if (target == "refused")
            host = "127.0.0.1:" + QString::number(refusingPort());
        else if (target == "nowhere.invalid")
            host = target;
        else if (target == "silent")
            host = silent.address();
        // A plain client is used, without sign-in state, so the failure is seen without the tenant
        // client's handling around it.
        HttpClient plain(api.environment, {"https://" + host, {}, 15s, 15s});
        const bool post = target.endsWith("-post");
        const HttpFailure failure =
            failureOf(post ? plain.post("/" + target) : plain.get("/" + target));
        QCOMPARE(failure.kind(), kind);
        // No answer arrived in any of these cases, so the failure must carry none.
        QVERIFY(!failure.response());
    }

    // Whatever an identifier that names a record holds, it reaches the server
    // as one segment of the path the client built.
    void identifiersTravelAsOneSegment_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("slashes, dots and a query") << "a/../b?x";
        QTest::newRow("dots inside") << "1.5";
        QTest::newRow("three dots") << "...";
        // The percent signs must themselves be encoded. Sent as they are, they would be read as
        // two dots, and the server would see another path.
        QTest::newRow("percent") << "%2E%2E";
    }
    void identifiersTravelAsOneSegment() {
        QFETCH(QString, id);
        ApiTestEnvironment api;
        SignedInClient signedIn(api);
        // The server has no answer scripted for this path, so the call fails, but the request is
        // recorded all the same and can be examined.
        QVERIFY_THROWS_EXCEPTION(HttpFailure,
                                 awaitTask(signedIn.client->get(Endpoints::contactStatement(id))));
        const RecordedRequest sent = api.server.requests().last();
        QCOMPARE(sent.path, "/api/v1/contacts/" + id + "/statement");
        QVERIFY(sent.encodedPath.startsWith("/api/v1/contacts/"));
        // The five slashes are those before api, v1, contacts, the identifier and statement.
        // Slashes inside the identifier must arrive encoded and so are not counted.
        QCOMPARE(sent.encodedPath.count('/'), 5);
        // A question mark inside the identifier must not begin a query.
        QVERIFY(sent.query.isEmpty());
    }

    // The address reads "%2E" as a dot, so a segment "." or ".." steps to
    // another path however it is encoded ("/contacts/%2E%2E/statement"
    // reaches "/statement"): such an id names no record, and no path is
    // built with it.
    void onlyAnIdentifierThatNamesARecordGoesInAPath() {
        ApiTestEnvironment api;
        SignedInClient signedIn(api);
        // This path is written by hand, past the check in Endpoints, to show where such a segment
        // really leads.
        QVERIFY_THROWS_EXCEPTION(HttpFailure,
                                 awaitTask(signedIn.client->get("/contacts/%2E%2E/statement")));
        QCOMPARE(api.server.requests().last().path, "/api/v1/statement");
        const qsizetype sent = api.server.requests().size();
        QVERIFY_THROWS_EXCEPTION(UnaddressableRecord, Endpoints::contactStatement(".."));
        QCOMPARE(api.server.requests().size(), sent);
        for (const QString id : {"", ".", ".."})
            QVERIFY2(!Endpoints::isPathIdentifier(id), qPrintable(id));
        // The identifier "a/.." is allowed because its slash is encoded: the dots stay part of a
        // longer segment and never form one of their own.
        for (const QString id : {"0", "a", "...", ".a", "a.", "a/.."})
            QVERIFY2(Endpoints::isPathIdentifier(id), qPrintable(id));
    }

    void queryValuesArriveAsStored() {
        ApiTestEnvironment api;
        SignedInClient signedIn(api);
        api.server.on("GET", "/api/v1/product/list", FakeResponse::json(200, JsonObject{}));
        // The offset contains a '+', and the other value below holds '&', '=' and a space, each of
        // which has a meaning of its own in a query.
        const QString since = "2026-03-01T10:00:00+03:00";
        awaitTask(
            signedIn.client->get("/product/list", {{"updated_since", since}, {"q", "a&b=c d"}}));
        const QUrlQuery query = api.server.requests().last().query;
        QCOMPARE(query.queryItemValue("updated_since", QUrl::FullyDecoded), since);
        QCOMPARE(query.queryItemValue("q", QUrl::FullyDecoded), QString("a&b=c d"));
        // A bare '+' would reach a real server as a space.
        QVERIFY(query.query(QUrl::FullyEncoded).contains("%2B03"));
    }

    void endpointsKeepIdentifiersInOneSegment() {
        QCOMPARE(Endpoints::tenantBase("shop.example.com"),
                 QString("https://shop.example.com/api/v1"));
        QCOMPARE(Endpoints::accountStatement("42"), QString("/accounts/42/statement"));
        // Dots are encoded along with the reserved characters: "/../" becomes "%2F%2E%2E%2F",
        // while '?' becomes "%3F" and '#' becomes "%23".
        QCOMPARE(Endpoints::contactStatement("a/../b?x#y"),
                 QString("/contacts/a%2F%2E%2E%2Fb%3Fx%23y/statement"));
        // A space in a path is written "%20"; a '+' there would stand for itself.
        QCOMPARE(Endpoints::salesReturnReverse("7 8"), QString("/sales-returns/7%208/reverse"));
        QCOMPARE(Endpoints::purchaseReturnApprove("9"), QString("/purchase-returns/9/approve"));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestHttpClients)
#include "tst_http_clients.moc"
