// What a signed-in user may open follows the profile the tenant server gave,
// through a real sign-in against the loopback server: without a profile (its
// request failed) or with a module list that cannot be read, only the pages
// that need no module open and the shell offers to read the profile again;
// when the profile changes, every open page of a module the new role lacks
// closes and the dashboard's actions follow.

#include "app/not_found_page.h"
#include "app/shell/main_shell.h"
#include "core/sync/sync_clock.h"
#include "core/sync/sync_state.h"
#include "features/dashboard/ui/screens/dashboard_screen.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "support/api_test_environment.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include <QPointer>

namespace {

// The same two paths script the server's answers and later count its requests through
// requestsTo(), so a mistyped path would leave the waits in signIn() to time out.
const QString loginPath = "/api/v1/login";
const QString profilePath = "/api/v1/profile";

// The demo shop's cashier.
const QByteArray cashier =
    R"({"id":2,"role_id":2,"role":{"modules":["dashboard","pos","order","product","contact"]}})";

// Gives a 200 answer holding the parsed text, so the text itself must be valid JSON. A broken
// module list therefore has to sit inside a valid document, as the value of "modules".
FakeResponse answer(const QByteArray& profile) {
    return FakeResponse::json(200, parseJson(profile));
}

} // namespace

// The members are declared in the order they depend on each other: the fixture is built from the
// api's environment and the window from the fixture's context. Each test begins with signIn(),
// which builds all three afresh, and cleanup() takes them down in reverse.
class TestProfileAccess : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> api;
    std::unique_ptr<AppFixture> fixture;
    std::unique_ptr<LumoraApp> root;

    // Signs in through the login screen while the server answers the profile
    // request with `profile`; returns once the first page is shown and the
    // sync the sign-in started has ended.
    void signIn(const FakeResponse& profile) {
        api = std::make_unique<ApiTestEnvironment>();
        // The sync a sign-in starts pauses between its pulls: a fast clock
        // lets it end before the test does.
        fixture = std::make_unique<AppFixture>(
            "en", nullptr, api->environment, [](AppContextOptions& options) {
                options.syncClock = std::make_shared<SyncClock>(0.001);
            });
        fixture->addFeatures();
        root = std::make_unique<LumoraApp>(fixture->ctx());
        root->resize(1000, 700);
        root->show();
        // The login page is looked up a few lines below without waiting, so this relies on the
        // route change being done when go() returns.
        fixture->router().go("/login");
        // Both answers are in place before the button is clicked, because the click is what sends
        // the sign-in and, after it, the profile request.
        api->server.on("POST", loginPath, FakeResponse::json(200, JsonObject{{"token", "T1"}}));
        api->server.on("GET", profilePath, profile);
        QWidget* page = root->currentPage();
        QTest::keyClicks(page->findChild<LTextField*>("domainField")->lineEdit(),
                         api->tenantDomain());
        QTest::keyClicks(page->findChild<LTextField*>("emailField")->lineEdit(), "sara@x.io");
        QTest::keyClicks(page->findChild<LTextField*>("passwordField")->lineEdit(), "secret-1");
        page->findChild<LButton*>("signInButton")->click();
        QTRY_VERIFY(root->shell());
        // The sync the sign-in started asks for the profile too: it is done
        // before the test changes anything.
        QTRY_COMPARE(api->server.requestsTo(profilePath).size(), 2);
        // This wait comes after the request count on purpose: isSyncing is also false before a
        // sync has begun, so on its own it could pass too early. The second profile request shows
        // that the sync is under way, and then the flag shows its end.
        QTRY_VERIFY(!fixture->ctx().syncState().state().isSyncing);
    }

    // Looks the band up anew at each call, so a test sees the present state of the window and not
    // a pointer kept from before. Null means no visible band.
    QWidget* band() { return findVisible<QWidget>(root.get(), "profileBand"); }

    bool sidebarOffers(const QString& route) {
        return findVisible<QWidget>(root.get(), "sidebarItem:" + route) != nullptr;
    }

    // Null in two cases: no shell is shown, or the shell's current child is some other screen and
    // the cast fails. A test can therefore wait on it with QTRY_VERIFY.
    DashboardScreen* dashboard() {
        return root->shell() ? qobject_cast<DashboardScreen*>(root->shell()->currentChild())
                             : nullptr;
    }

    // Searches below the dashboard and not the whole window. The test that uses it first waits for
    // dashboard() to return a screen.
    bool offersAction(const char* name) {
        return findVisible<QWidget>(dashboard(), name) != nullptr;
    }

private slots:
    void cleanup() {
        // A sign-in starts a full sync that nobody awaits; the context must
        // outlive it.
        if (fixture)
            QTRY_VERIFY(!fixture->ctx().syncState().state().isSyncing);
        // The window goes first because it was built on the fixture's context, then the fixture
        // because it was built on the api's environment. Another order would leave one of them
        // holding something already destroyed.
        root.reset();
        fixture.reset();
        api.reset();
    }

    // The column "held" parts two situations that open the same few pages: a failed request leaves
    // no profile at all, while a 200 answer with an unreadable module list leaves a profile with
    // no permissions.
    void withoutReadableModulesNothingButTheFrameOpens_data() {
        QTest::addColumn<FakeResponse>("profile");
        QTest::addColumn<bool>("held");
        QTest::newRow("profile request fails") << FakeResponse::json(500, JsonObject{}) << false;
        QTest::newRow("module list not JSON")
            << answer(R"({"id":2,"role_id":2,"role":{"modules":"dashboard,pos,voucher"}})") << true;
        QTest::newRow("module list an object")
            << answer(R"({"id":2,"role_id":2,"role":{"modules":"{\u0022voucher\u0022:1}"}})")
            << true;
    }
    // Checks the refusal at three levels: the profile state holds no permissions, the router has
    // no screen for the module locations, and going to one of them shows the not-found page.
    // Signing in must land on /more, as the dashboard is refused too.
    void withoutReadableModulesNothingButTheFrameOpens() {
        QFETCH(FakeResponse, profile);
        QFETCH(bool, held);
        signIn(profile);
        Router& router = fixture->router();
        QCOMPARE(router.currentLocation(), "/more");
        QCOMPARE(fixture->ctx().profile().state().isHeld(), held);
        QVERIFY(fixture->ctx().profile().state().permissions.isEmpty());
        // hasScreen() is asked without navigating, so the list can cover many modules while the
        // location stays at /more.
        for (const QString location :
             {"/users", "/vouchers", "/vouchers/quick-receipt", "/vouchers/quick-payment",
              "/dashboard", "/settings", "/reports"})
            QVERIFY2(!router.hasScreen(location), qPrintable(location));
        router.go("/vouchers");
        QTRY_VERIFY(qobject_cast<NotFoundPage*>(root->currentPage()));
        router.go("/users");
        QTRY_VERIFY(qobject_cast<NotFoundPage*>(root->currentPage()));
        // The not-found page stands outside the shell, so the test returns to /more before it
        // looks at the sidebar and the band, which are part of the shell.
        router.go("/more");
        QTRY_VERIFY(root->shell());
        QVERIFY(!sidebarOffers("/vouchers"));
        QVERIFY(!sidebarOffers("/dashboard"));
        // The shell says why only when no profile is held at all.
        QCOMPARE(band() != nullptr, !held);
    }

    // Retries twice: first while the server still answers 500, which must leave the band and the
    // closed modules as they were, then with the cashier's profile, which must remove the band and
    // open that role's modules without a new sign-in.
    void retryReadsTheProfileAgain() {
        signIn(FakeResponse::json(500, JsonObject{}));
        QTRY_VERIFY(band());
        QCOMPARE(band()->findChild<QLabel*>("profileUnreadable")->text(),
                 "Your profile could not be read, so no module is open.");

        // The pointer is used for both clicks, so the test also relies on the band keeping the
        // same button after a retry that failed.
        auto* retry = band()->findChild<LButton*>("profileRetry");
        retry->click();
        // signIn() ended with two profile requests, one of the sign-in and one of its sync, so the
        // click makes the third.
        QTRY_COMPARE(api->server.requestsTo(profilePath).size(), 3);
        // The request being counted does not mean its answer has been handled. Waiting for the
        // button to stop loading makes the next check speak of the band after the failure, not
        // during the request.
        QTRY_VERIFY(!retry->isLoading());
        QVERIFY(band());
        QVERIFY(!fixture->router().hasScreen("/orders"));

        // Replaces the 500 answer for the same path, so the next click on the same button
        // succeeds.
        api->server.on("GET", profilePath, answer(cashier));
        retry->click();
        QTRY_VERIFY(!band());
        // The retry must carry the token the login answer gave, "T1", as a bearer token.
        QCOMPARE(api->server.requestsTo(profilePath).last().header("Authorization"),
                 QByteArray("Bearer T1"));
        Router& router = fixture->router();
        for (const QString location : {"/dashboard", "/pos", "/orders", "/products", "/contacts"})
            QVERIFY2(router.hasScreen(location), qPrintable(location));
        // These belong to modules missing from the cashier's list, so a retry that opened
        // everything would fail here.
        for (const QString location : {"/users", "/vouchers", "/reports", "/settings"})
            QVERIFY2(!router.hasScreen(location), qPrintable(location));
        QVERIFY(sidebarOffers("/dashboard"));
        QVERIFY(!sidebarOffers("/vouchers"));
    }

    // Each row names a page the owner may open, whether it is pushed or gone to, the role that
    // then replaces the owner's, and where the router must end. The fallback is /dashboard when
    // the new role has that module, /pos for the role with "pos" alone, and /more for an empty
    // list.
    void aPageClosesWithTheRoleThatOpenedIt_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<QByteArray>("newRole");
        QTest::addColumn<QString>("fallback");
        QTest::newRow("reports pushed") << "/reports" << true << cashier << "/dashboard";
        QTest::newRow("a voucher form pushed")
            << "/vouchers/quick-receipt" << true << cashier << "/dashboard";
        QTest::newRow("vouchers") << "/vouchers" << false << cashier << "/dashboard";
        QTest::newRow("users") << "/users" << false << cashier << "/dashboard";
        QTest::newRow("settings") << "/settings" << false << cashier << "/dashboard";
        QTest::newRow("the dashboard, for a till-only role")
            << "/dashboard" << false
            << QByteArray(R"({"id":3,"role_id":7,"role":{"modules":["pos"]}})") << "/pos";
        // An empty list is readable, unlike the lists that cannot be parsed, yet it too leaves
        // just the pages that need no module.
        QTest::newRow("reports, for a role with nothing")
            << "/reports" << true << QByteArray(R"({"id":4,"role_id":8,"role":{"modules":[]}})")
            << "/more";
    }
    // Opens the page as the owner, whose profile carries role_id 1 and no module list, then swaps
    // the profile while the page is open. The new profile goes straight into the notifier, so no
    // server request is involved.
    void aPageClosesWithTheRoleThatOpenedIt() {
        QFETCH(QString, location);
        QFETCH(bool, pushed);
        QFETCH(QByteArray, newRole);
        QFETCH(QString, fallback);
        signIn(answer(R"({"id":1,"f_name":"Owner","role_id":1})"));
        Router& router = fixture->router();
        QCOMPARE(router.currentLocation(), "/dashboard");
        QVERIFY(router.hasScreen(location));
        if (pushed)
            router.push(location);
        else
            router.go(location);
        QTRY_COMPARE(router.currentLocation(), location);
        // A QPointer turns null when its widget is destroyed, which lets the test tell a page that
        // was closed from one that was merely hidden.
        const QPointer<QWidget> page = root->shell()->currentChild();
        QVERIFY(page && !qobject_cast<NotFoundPage*>(page.data()));

        awaitTask(fixture->ctx().profile().setFromApiResponse(parseJson(newRole).toObject()));
        // The whole stack is compared, not just the top: for /reports pushed over the dashboard,
        // ["/dashboard"] alone must remain. There is no retry here, so the router has to have
        // settled when the awaited task ends.
        QCOMPARE(router.stack(), QList<QString>{fallback});
        // The route has changed by now, but the widget may be destroyed a little later, so this
        // check does wait.
        QTRY_VERIFY(!page);
        QVERIFY(root->shell());
        QVERIFY(root->shell()->currentChild());
        QVERIFY(!qobject_cast<NotFoundPage*>(root->currentPage()));
        QVERIFY(!router.hasScreen(location));
        // None of the new roles in the rows has the voucher or reports module, so these two checks
        // hold for each row, whichever page was open.
        QVERIFY(!sidebarOffers("/vouchers"));
        QVERIFY(!sidebarOffers("/reports"));
    }

    // Moves one open dashboard through three profiles. The owner sees all four actions, the
    // cashier keeps the new sale and loses the three voucher actions, and the last role, with
    // "dashboard" and "voucher", has the opposite set. Actions are thus seen both to go and to
    // come back.
    void theDashboardsActionsFollowTheRole() {
        signIn(answer(R"({"id":1,"role_id":1})"));
        QTRY_VERIFY(dashboard());
        // If the profile change replaced the screen, this pointer would turn null or differ from
        // the new dashboard, and the comparison below would fail.
        const QPointer<DashboardScreen> screen = dashboard();
        for (const char* action : {"quickNewSale", "quickReceipt", "quickPayment", "quickVoucher"})
            QVERIFY2(offersAction(action), action);

        awaitTask(fixture->ctx().profile().setFromApiResponse(parseJson(cashier).toObject()));
        // The dashboard stays, its actions built again for the cashier.
        QCOMPARE(dashboard(), screen.data());
        QVERIFY(offersAction("quickNewSale"));
        for (const char* action : {"quickReceipt", "quickPayment", "quickVoucher"})
            QVERIFY2(!offersAction(action), action);

        awaitTask(fixture->ctx().profile().setFromApiResponse(
            parseJson(R"({"id":2,"role_id":2,"role":{"modules":["dashboard","voucher"]}})")
                .toObject()));
        QVERIFY(!offersAction("quickNewSale"));
        for (const char* action : {"quickReceipt", "quickPayment", "quickVoucher"})
            QVERIFY2(offersAction(action), action);
    }
};

LUMORA_TEST_MAIN(TestProfileAccess)
#include "tst_profile_access.moc"
