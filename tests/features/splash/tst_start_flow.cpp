/*
 * Runs the app from its first page and checks where the router ends up: the splash's choice
 * between language picker, login and the pages behind a sign-in, then the picker, onboarding and
 * the not-found page. Tests that need a window go through start(), which builds an AppFixture and
 * a LumoraApp on its context; two others make the splash by hand, without a window. What was saved
 * before launch is set by the fixture's language and by a function that fills the in-memory secure
 * store. Moves made by the splash are waited for, while those caused by a click are compared at
 * once.
 */
#include "core/sync/sync_state.h"
#include "features/onboarding/ui/onboarding_screen.h"
#include "features/splash/ui/splash_feature.h"
#include "shared/widgets/l_button.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

namespace {

// `profile`: the cached profile's modules, none cached when empty.
std::function<void(MemorySecureStore&)> savedSignIn(bool withDomain,
                                                    const QString& permissions = {}) {
    // Captured by value, since the returned function runs after this call has ended, when the
    // caller's string may be gone.
    return [withDomain, permissions](MemorySecureStore& store) {
        awaitTask(store.write(AuthNotifier::tokenKey, "saved-token"));
        if (withDomain)
            awaitTask(store.write(AuthNotifier::tenantDomainKey, "shop.example.com"));
        // The permissions are JSON text pasted in as they are: ["pos"] gives
        // {"server_id":2,"role_id":2,"permissions":["pos"]}. An empty string writes no profile at
        // all, which is not the same as a profile with an empty list.
        if (!permissions.isEmpty())
            awaitTask(
                store.write(CurrentUserProfileNotifier::cacheKey,
                            R"({"server_id":2,"role_id":2,"permissions":)" + permissions + "}"));
    };
}

} // namespace

class TestStartFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> fixture;
    std::unique_ptr<LumoraApp> root;

    // An empty language stands for none chosen yet, and an empty function saves nothing
    // beforehand. Call it once per test run: a second call would destroy the old fixture while the
    // old window still stands on its context.
    void start(const QString& language, std::function<void(MemorySecureStore&)> store = {}) {
        fixture = std::make_unique<AppFixture>(language, std::move(store));
        fixture->addFeatures({.splashMinimumTime = std::chrono::milliseconds(50)});
        root = std::make_unique<LumoraApp>(fixture->ctx());
        root->resize(800, 640);
        root->show();
    }

private slots:
    // Qt Test calls this after every test function and data row. The window goes before the
    // fixture because it was built on the fixture's context.
    void cleanup() {
        root.reset();
        fixture.reset();
    }

    void splashDecides_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("saved");
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<QString>("destination");
        // saved: 0 nothing, 1 token only, 2 token and tenant domain.
        const QString cashier = R"(["dashboard","pos","order"])";
        QTest::newRow("no language, signed in") << "" << 2 << cashier << "/language-picker";
        QTest::newRow("no token") << "en" << 0 << ""
                                  << "/login";
        // The profile is cached here too, so it is the missing domain alone that sends the user to
        // login.
        QTest::newRow("token without domain") << "ar" << 1 << cashier << "/login";
        // A saved sign-in opens the first page its cached role may see.
        QTest::newRow("token and domain") << "en" << 2 << cashier << "/dashboard";
        QTest::newRow("till-only role") << "en" << 2 << R"(["pos"])"
                                        << "/pos";
        QTest::newRow("no cached profile") << "en" << 2 << ""
                                           << "/more";
    }
    void splashDecides() {
        QFETCH(QString, language);
        QFETCH(int, saved);
        QFETCH(QString, permissions);
        QFETCH(QString, destination);
        start(language, saved == 0 ? std::function<void(MemorySecureStore&)>()
                                   : savedSignIn(saved == 2, permissions));
        QCOMPARE(fixture->router().currentLocation(), "/");
        QVERIFY(qobject_cast<SplashScreen*>(root->currentPage()));
        QTRY_COMPARE(fixture->router().currentLocation(), destination);
        // A signed-in user's page is inside the shell; the others are not.
        QCOMPARE(root->shell() != nullptr,
                 !(QStringList{"/login", "/language-picker"}.contains(destination)));
    }

    // However soon the saved state is read, the splash leaves no sooner than
    // its minimum time after it was made.
    void splashWaitsForItsMinimumTime() {
        fixture = std::make_unique<AppFixture>("en");
        QElapsedTimer clock;
        qint64 leftAfter = -1;
        // Declared after the clock and the result, so it is destroyed before them and takes the
        // connection, which holds references to both, with it.
        QObject watching;
        connect(&fixture->router(), &Router::wentTo, &watching,
                [&clock, &leftAfter] { leftAfter = clock.elapsed(); });
        // Started before the screen exists, so the measured time includes the whole of the
        // splash's own wait and cannot come out shorter than it.
        clock.start();
        std::unique_ptr<SplashScreen> splash(
            SplashFeature(fixture->ctx()).makeScreen(std::chrono::milliseconds(300)));
        QTRY_VERIFY(splash->hasNavigated());
        QCOMPARE(fixture->router().currentLocation(), "/login");
        QCOMPARE_GE(leftAfter, 300);
    }

    // A page opened before the splash decides stays: once its minimum time
    // is over, the splash (replaced, on its way out) neither navigates nor
    // starts a sync for the saved sign-in.
    void aPageOpenedMeanwhileStays() {
        fixture = std::make_unique<AppFixture>("en", savedSignIn(true, R"(["dashboard"])"));
        std::unique_ptr<SplashScreen> splash(
            SplashFeature(fixture->ctx()).makeScreen(std::chrono::milliseconds(50)));
        // Waiting on the splash's own timer puts the checks below after the end of its minimum
        // time; before that, hasNavigated() would be false in any case.
        QSignalSpy over(splash->findChild<QTimer*>("splashMinimumTime"), &QTimer::timeout);
        fixture->router().go("/settings");
        QVERIFY(over.wait(kTestWaitMs));
        QVERIFY(!splash->hasNavigated());
        QCOMPARE(fixture->router().currentLocation(), "/settings");
        QVERIFY(!fixture->ctx().syncState().state().isSyncing);
    }

    void pickerStoresTheLanguage_data() {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("code");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("next");
        QTest::newRow("english") << "englishCard"
                                 << "en" << Qt::LeftToRight << "Next";
        QTest::newRow("arabic") << "arabicCard"
                                << "ar" << Qt::RightToLeft << "التالي";
    }
    void pickerStoresTheLanguage() {
        QFETCH(QString, card);
        QFETCH(QString, code);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, next);
        start("");
        QTRY_COMPARE(fixture->router().currentLocation(), "/language-picker");
        auto* button = root->currentPage()->findChild<QAbstractButton*>(card);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(fixture->router().currentLocation(), "/onboarding");
        // A separate QSettings reads the file the app was given; objects on one file in one
        // process see each other's changes at once.
        QCOMPARE(QSettings(fixture->folder.filePath("settings.ini"), QSettings::IniFormat)
                     .value("locale")
                     .toString(),
                 code);
        QCOMPARE(QApplication::layoutDirection(), direction);
        QCOMPARE(root->currentPage()->findChild<LButton*>("nextButton")->label(), next);
    }

    void cardReleasedElsewhereChoosesNothing() {
        start("");
        QTRY_COMPARE(fixture->router().currentLocation(), "/language-picker");
        auto* button = root->currentPage()->findChild<QAbstractButton*>("englishCard");
        QTest::mousePress(button, Qt::LeftButton);
        QVERIFY(button->isDown());
        // The position counts from the button's corner, so this release lands outside it; a Qt
        // button counts as clicked when it is released within its bounds.
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-50, -50));
        QVERIFY(!button->isDown());
        QCOMPARE(fixture->router().currentLocation(), "/language-picker");
        QVERIFY(!fixture->ctx().locale().state());
    }

    void onboardingLeadsToLogin() {
        start("en");
        fixture->router().go("/onboarding");
        auto* onboarding = qobject_cast<OnboardingScreen*>(root->currentPage());
        QVERIFY(onboarding);
        auto* next = onboarding->findChild<LButton*>("nextButton");
        // Three clicks lead from page 0 to page 3, the last, where the label changes.
        for (int page = 0; page < 3; ++page) {
            QCOMPARE(next->label(), "Next");
            next->click();
        }
        QCOMPARE(onboarding->currentIndex(), 3);
        QCOMPARE(next->label(), "Get Started");
        // Going back must restore the label: it follows the page, not the number of clicks.
        onboarding->showPage(2);
        QCOMPARE(next->label(), "Next");
        onboarding->showPage(3);
        next->click();
        QCOMPARE(fixture->router().currentLocation(), "/login");
    }

    void skipGoesStraightToLogin() {
        start("ar");
        fixture->router().go("/onboarding");
        root->currentPage()->findChild<LButton*>("skipButton")->click();
        QCOMPARE(fixture->router().currentLocation(), "/login");
    }

    void unknownLocationShowsNotFoundWithHome() {
        start("en");
        fixture->router().go("/nowhere");
        auto* error = root->currentPage()->findChild<QLabel*>("notFoundError");
        QVERIFY(error);
        QVERIFY(error->text().contains("/nowhere"));
        root->currentPage()->findChild<LButton*>("notFoundHome")->click();
        // Home is the splash's location, so the splash decides afresh and, with no token saved,
        // moves on to login.
        QCOMPARE(fixture->router().currentLocation(), "/");
        QTRY_COMPARE(fixture->router().currentLocation(), "/login");
    }

    void deviceIdentifierIsKeptAcrossStarts() {
        start("en");
        const QString first = fixture->ctx().deviceId();
        // A random UUID is version 4; a string that does not parse gives a null id and fails here.
        QCOMPARE(QUuid::fromString(first).version(), QUuid::Random);
        // The second context shares nothing but the settings file with the first: database and
        // secure store are new, so an equal identifier must have come from settings.ini.
        AppContextOptions options;
        options.settingsFile = fixture->folder.filePath("settings.ini");
        options.databasePath = fixture->folder.filePath("second.db");
        options.secureStore = std::make_unique<MemorySecureStore>();
        AppContext again(std::move(options));
        QCOMPARE(again.deviceId(), first);
    }
};

LUMORA_TEST_MAIN(TestStartFlow)
#include "tst_start_flow.moc"
