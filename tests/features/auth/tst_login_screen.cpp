/*
 * Runs the sign-in page inside a complete LumoraApp window against a fake HTTP server, typing and
 * clicking through the widgets, then compares the error texts, the requests that arrived and the
 * location the router ends on. openLogin builds the server, the fixture and the window, and the
 * other helpers reach them through the members, so a test calls it before it sets answers or fills
 * fields. Answers arrive through the event loop, which is why results of a request are polled with
 * the QTRY macros. After each run cleanup waits for a started sync and takes the three objects
 * down in reverse order.
 */
#include "core/sync/sync_clock.h"
#include "core/sync/sync_state.h"
#include "features/auth/providers/login_form_state.h"
#include "features/auth/ui/auth_feature.h"
#include "features/auth/ui/login_screen.h"
#include "features/auth/ui/register_screen.h"
#include "shared/theme/app_fonts.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "support/api_test_environment.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include <QPushButton>

namespace {
const QString loginPath = "/api/v1/login";
const QString profilePath = "/api/v1/profile";
} // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> api;
    // Stands between api and root because it is built from api's environment and the window is
    // built on its context. Members are destroyed in reverse order of declaration, so this order
    // also holds if cleanup has not run.
    std::unique_ptr<AppFixture> fixture;
    std::unique_ptr<LumoraApp> root;

    // Replaces the server, fixture and window with new ones and shows the page at /login. The
    // result is null if the current page is not a LoginScreen. Answers must be registered after
    // this call, since the server they belong to is created here.
    LoginScreen* openLogin(const QString& language = "en") {
        api = std::make_unique<ApiTestEnvironment>();
        // The sync a sign-in starts pauses between its pulls: a fast clock
        // lets it end before the test does.
        fixture = std::make_unique<AppFixture>(
            language, nullptr, api->environment, [](AppContextOptions& options) {
                options.syncClock = std::make_shared<SyncClock>(0.001);
            });
        fixture->addFeatures();
        root = std::make_unique<LumoraApp>(fixture->ctx());
        root->resize(800, 700);
        root->show();
        fixture->router().go("/login");
        return qobject_cast<LoginScreen*>(root->currentPage());
    }

    // Searches below the current page at each call, so after a navigation it finds the widget of
    // the page now shown. An unknown object name gives null, and the callers use the result
    // directly, so the name must exist on that page.
    LTextField* field(const QString& name) {
        return root->currentPage()->findChild<LTextField*>(name);
    }

    // Types after whatever the fields already hold and clears nothing. An empty string sends no
    // keys, which leaves that field untouched.
    void fill(const QString& domain, const QString& email, const QString& password) {
        QTest::keyClicks(field("domainField")->lineEdit(), domain);
        QTest::keyClicks(field("emailField")->lineEdit(), email);
        QTest::keyClicks(field("passwordField")->lineEdit(), password);
    }

    void pressSignIn() { root->currentPage()->findChild<LButton*>("signInButton")->click(); }

    // Returns an empty string while the label is hidden, even if it still holds an old text.
    // isVisibleTo asks about the label relative to the page, so the answer does not depend on the
    // window itself being on screen.
    QString errorBoxText() {
        auto* label = root->currentPage()->findChild<QLabel*>("loginError");
        return label->isVisibleTo(root->currentPage()) ? label->text() : QString();
    }

    // The rows (top to bottom) on which the domain field paints its suffix:
    // whatever differs from the field's fill right of the typed text.
    static std::pair<int, int> suffixRows(QLineEdit* edit) {
        const QImage image = edit->grab().toImage();
        // The scan covers the columns from 12 pixels left of the right text margin up to 6 pixels
        // before the edge. In an image 300 wide with a right margin of 100, that is column 182 up
        // to, but not including, 294.
        const int right = image.width() - 6;
        const int left = right - edit->textMargins().right() - 12;
        // The background colour is sampled two pixels right of the scanned columns at half height,
        // so the comparison follows the theme's colours instead of a fixed value.
        const QColor fill = image.pixelColor(right + 2, image.height() / 2);
        // These start values stand for nothing found: without a differing pixel bottom stays -1
        // and below top, and callers test bottom >= top to learn whether anything was painted.
        int top = image.height(), bottom = -1;
        // The outer three rows at the top and bottom are left out, so a frame drawn there does not
        // count as part of the suffix.
        for (int y = 3; y < image.height() - 3; ++y) {
            for (int x = std::max(left, 0); x < right; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                const int difference = std::abs(pixel.red() - fill.red()) +
                                       std::abs(pixel.green() - fill.green()) +
                                       std::abs(pixel.blue() - fill.blue());
                // The sum of the three channel differences runs from 0 to 765. On a white fill a
                // pixel of 240, 240, 240 differs by 45 and is ignored, while 230, 230, 230 differs
                // by 75 and counts, which filters out faint shading.
                if (difference > 60) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return {top, bottom};
    }

private slots:
    // Runs once before the first test, and if it fails Qt Test runs none of the others. The suffix
    // tests compare painted rows with font metrics, so the fonts have to be loaded by then.
    void initTestCase() { QVERIFY(loadAppFonts()); }

    // Qt Test calls this after each data row, also after a failed one. The check for a fixture
    // covers a run that ended before openLogin had built it.
    void cleanup() {
        // A sign-in starts a full sync that nobody awaits; the context must
        // outlive it.
        if (fixture)
            QTRY_VERIFY_WITH_TIMEOUT(!fixture->ctx().syncState().state().isSyncing, kTestWaitMs);
        // The window uses the fixture's context and the fixture was built on the server's
        // environment, so the users go before what they use.
        root.reset();
        fixture.reset();
        api.reset();
    }

    // The errors column lists the domain, email and password field in that order, and an empty
    // string means that the field shows no error.
    void fieldChecks_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("all empty")
            << "en"
            << ""
            << ""
            << "" << QStringList{"Tenant domain is required", "Email or Username", "Password"};
        // Three blanks count as no domain, and five characters are one short of the minimum of
        // six.
        QTest::newRow("blank domain, short password")
            << "en"
            << "   "
            << "sara"
            << "12345" << QStringList{"Tenant domain is required", "", "Password (min 6)"};
        // The password is not trimmed before its length is checked: six blanks are six characters
        // and pass.
        QTest::newRow("six blanks pass") << "en"
                                         << "shop"
                                         << "sara"
                                         << "      " << QStringList{"", "", ""};
        // A single blank counts as a missing email here, just as blanks do for the domain. The
        // length hint keeps its Latin form in the Arabic text.
        QTest::newRow("arabic") << "ar"
                                << ""
                                << " "
                                << "abc"
                                << QStringList{"مطلوب اسم النطاق", "البريد أو اسم المستخدم",
                                               "كلمة المرور (min 6)"};
    }
    void fieldChecks() {
        QFETCH(QString, language);
        QFETCH(QString, domain);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QStringList, errors);
        openLogin(language);
        fill(domain, email, password);
        // Only the row of six blanks has no errors. It gets a 401 as its answer, so the request
        // can be counted without a sign-in taking place.
        const bool allPass = errors == QStringList{"", "", ""};
        if (allPass)
            api->server.on("POST", loginPath, FakeResponse::json(401, JsonObject{}));
        pressSignIn();
        QStringList shown;
        // A field without an error turns into an empty string here, so the list always has three
        // entries in the order of the errors column. It is read without waiting, which requires
        // the checks to finish within the click.
        for (const char* name : {"domainField", "emailField", "passwordField"})
            shown.append(field(name)->error().value_or(QString()));
        QCOMPARE(shown, errors);
        // One rejected field is enough to keep the request from being sent. A form that passes
        // sends exactly one, and that is waited for because it reaches the server only later.
        if (!allPass)
            QVERIFY(api->server.requests().isEmpty());
        else
            QTRY_COMPARE(api->server.requestsTo(loginPath).size(), 1);
    }

    void serverErrorsShowInTheBox_data() {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password")
            << FakeResponse::json(401, JsonObject{{"message", "Wrong password"}})
            << "Wrong password";
        // The server's own message is shown for a 401 when there is one, and this row covers the
        // text used in its place. The 404 row below goes the other way: its message is ignored in
        // favour of the hint about the domain.
        QTest::newRow("401 without message") << FakeResponse::empty(401) << "Invalid credentials";
        QTest::newRow("404") << FakeResponse::json(404, JsonObject{{"message", "nope"}})
                             << "Server not found. Check your tenant domain.";
        QTest::newRow("500") << FakeResponse::empty(500) << "Login failed";
    }
    void serverErrorsShowInTheBox() {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        openLogin();
        api->server.on("POST", loginPath, answer);
        fill(api->tenantDomain(), "sara@example.com", "secret-1");
        pressSignIn();
        QTRY_COMPARE(errorBoxText(), message);
        // A failure must end the loading state and leave the user on the login page, so that
        // another attempt is possible.
        QVERIFY(!fixture->feature<AuthFeature>().loginForm().isLoading());
        QCOMPARE(fixture->router().currentLocation(), "/login");
        const RecordedRequest sent = api->server.requestsTo(loginPath).first();
        QCOMPARE(sent.json().toObject().value("password").toString(), "secret-1");
    }

    // The first attempt fails with a 401 and the second with a 422. After a visit to the register
    // page the second message is still there while the email field is empty, so the message
    // outlives the typed text.
    void nextAttemptClearsTheMessageAndItSurvivesAVisit() {
        openLogin();
        api->server.on("POST", loginPath, FakeResponse::empty(401));
        fill(api->tenantDomain(), "sara", "secret-1");
        pressSignIn();
        QTRY_COMPARE(errorBoxText(), "Invalid credentials");
        // This answer takes the place of the 401 for the same route. QVERIFY returns without a
        // value on failure, which a lambda returning a FakeResponse cannot do, so it sits in an
        // inner lambda of its own.
        api->server.on("POST", loginPath, [this](const RecordedRequest&) {
            // While the request is in flight the old message is gone.
            [&] { QVERIFY(!fixture->feature<AuthFeature>().loginForm().error()); }();
            return FakeResponse::json(422, JsonObject{{"message", "Locked"}});
        });
        pressSignIn();
        QTRY_COMPARE(errorBoxText(), "Locked");
        fixture->router().go("/register");
        fixture->router().go("/login");
        QCOMPARE(errorBoxText(), "Locked");
        QVERIFY(field("emailField")->text().isEmpty());
    }

    void successLandsInTheShell() {
        openLogin();
        api->server.on("POST", loginPath, FakeResponse::json(200, JsonObject{{"token", "T1"}}));
        api->server.on("GET", profilePath,
                       FakeResponse::json(200, parseJson(R"({"id":9,"f_name":"Sara","l_name":"K",
                           "email":"sara@example.com","role_id":1})")));
        // The blanks around the email are typed on purpose: the request body checked at the end
        // must hold the address without them.
        fill(api->tenantDomain(), "  sara@example.com ", "secret-1");
        pressSignIn();
        QTRY_COMPARE(fixture->router().currentLocation(), "/dashboard");
        QVERIFY(root->shell());
        QCOMPARE(fixture->ctx().auth().state().token, "T1");
        QCOMPARE(fixture->ctx().auth().state().tenantDomain, api->tenantDomain());
        // The name is put together from f_name and l_name of the profile answer, \"Sara\" and
        // \"K\". It is polled because the sidebar may fill in after the location has changed.
        QTRY_COMPARE(root->shell()->findChild<QLabel*>("sidebarUserName")->text(), "Sara K");
        const JsonObject body = api->server.requestsTo(loginPath).first().json().toObject();
        QCOMPARE(body.value("email").toString(), "sara@example.com");
    }

    // Sets answers for the login and the profile only, and waits until the sync has asked for the
    // roles. The token T1 from the login answer must come back in that request's header; cleanup
    // then waits for the rest of the sync.
    void signInStartsTheFullSync() {
        openLogin();
        api->server.on("POST", loginPath, FakeResponse::json(200, JsonObject{{"token", "T1"}}));
        api->server.on(
            "GET", profilePath,
            FakeResponse::json(
                200, JsonObject{{"id", 9}, {"email", "sara@example.com"}, {"role_id", 1}}));
        fill(api->tenantDomain(), "sara@example.com", "secret-1");
        pressSignIn();
        QTRY_COMPARE(fixture->router().currentLocation(), "/dashboard");
        // The full sync pulls the roles first after the profile, with the new token.
        QTRY_VERIFY_WITH_TIMEOUT(!api->server.requestsTo("/api/v1/role/list").isEmpty(),
                                 kTestWaitMs);
        QCOMPARE(api->server.requestsTo("/api/v1/role/list").first().header("Authorization"),
                 QByteArray("Bearer T1"));
    }

    void toggleSwitchesLanguageAndKeepsTheFields() {
        LoginScreen* screen = openLogin("en");
        // The same button is used before and after the switch, so this also relies on the page
        // keeping its widgets when the language changes. Its text names the language a press
        // switches to, not the current one.
        auto* toggle = screen->findChild<QPushButton*>("languageToggle");
        QCOMPARE(toggle->text(), "AR");
        QVERIFY(toggle->x() > screen->width() / 2);
        fill("shop", "sara", "x");
        toggle->click();
        QCOMPARE(fixture->ctx().locale().state(), "ar");
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(toggle->text(), "EN");
        QVERIFY(toggle->x() < screen->width() / 2);
        QCOMPARE(screen->findChild<LButton*>("signInButton")->label(), "تسجيل الدخول");
        QCOMPARE(field("domainField")->text(), "shop");
        // The domain field keeps its left-to-right direction although the application has just
        // turned right-to-left, since a domain is written that way in both languages.
        QCOMPARE(field("domainField")->lineEdit()->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(field("emailField")->text(), "sara");
    }

    // Two languages and five window sizes give ten rows, named in the manner of \"en 1100x720\".
    void tenantSuffixStaysOnOneLine_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char* language : {"en", "ar"}) {
            for (const QSize size : {QSize(1100, 720), QSize(800, 700), QSize(600, 720),
                                     QSize(400, 760), QSize(320, 640)}) {
                QTest::addRow("%s %dx%d", language, size.width(), size.height())
                    << QString(language) << size;
            }
        }
    }
    void tenantSuffixStaysOnOneLine() {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        openLogin(language);
        root->resize(size);
        QLineEdit* edit = field("domainField")->lineEdit();
        QTRY_VERIFY(edit->isVisible() && edit->width() > 0);
        // Handles the events still pending after the resize, so that the picture is taken with the
        // final layout.
        QCoreApplication::processEvents();
        const auto [top, bottom] = suffixRows(edit);
        // This must come before the height check: with nothing painted in an image 40 high, top is
        // 40 and bottom -1, the row count is -40, and the next check would pass.
        QVERIFY2(bottom >= top, "no suffix painted");
        QVERIFY2(bottom - top + 1 <= QFontMetrics(edit->font()).height(),
                 qPrintable(QStringLiteral("suffix spans rows %1 to %2").arg(top).arg(bottom)));
    }

    // The suffix shows while the sign-in would add the service domain: a
    // store's name, or nothing typed yet; never beside a domain with a dot.
    void theSuffixShowsOnlyWhenItWillBeAdded_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("suffix");
        QTest::newRow("nothing typed") << "" << true;
        QTest::newRow("a store's name") << "shop" << true;
        QTest::newRow("a domain") << "shop.example.com" << false;
        // The port plays no part in the result: like the row above, this text contains a dot, and
        // that is what hides the suffix.
        QTest::newRow("a domain and port") << "shop.local:8443" << false;
    }
    void theSuffixShowsOnlyWhenItWillBeAdded() {
        QFETCH(QString, typed);
        QFETCH(bool, suffix);
        openLogin();
        // The wide window keeps the typed text away from the scanned columns. suffixRows only sees
        // differing pixels and would take text reaching that far for the suffix.
        root->resize(1100, 720);
        QLineEdit* edit = field("domainField")->lineEdit();
        QTRY_VERIFY(edit->isVisible() && edit->width() > 0);
        QTest::keyClicks(edit, typed);
        QCoreApplication::processEvents();
        const auto [top, bottom] = suffixRows(edit);
        QCOMPARE(bottom >= top, suffix);
    }

    void createAccountOpensRegistration() {
        openLogin();
        root->currentPage()->findChild<LButton*>("createAccountLink")->click();
        QCOMPARE(fixture->router().currentLocation(), "/register");
        QVERIFY(qobject_cast<RegisterScreen*>(root->currentPage()));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the generated .moc has to be included after
// it; without that its meta-object code is missing at link time.
LUMORA_TEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
