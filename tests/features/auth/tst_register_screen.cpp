/*
 * Drives the two-step registration form as a widget of its own, outside the application window,
 * against a fake HTTP server. Typing a business name derives a subdomain, which is checked on the
 * server after a pause in typing; the account step then collects the remaining fields and sends
 * the registration. open builds the server, the fixture and the screen, and reachAccountStep
 * passes the first step with a name reported as free. Tests look at the widgets as well as at the
 * requests, since several rules are about a request that must not be sent.
 */
#include "features/auth/ui/auth_feature.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "support/api_test_environment.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTimer>

using namespace std::chrono_literals;

namespace {
const QString checkPath = "/api/central/check-subdomain";
const QString registerPath = "/api/central/register";
} // namespace

class TestRegisterScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> api;
    std::unique_ptr<AppFixture> fixture;
    // Owned by the test and not by a window or the router, so navigating does not replace or
    // delete it.
    std::unique_ptr<RegisterScreen> screen;

    RegisterScreen* open(const QString& language = "en") {
        api = std::make_unique<ApiTestEnvironment>();
        fixture = std::make_unique<AppFixture>(language, nullptr, api->environment);
        fixture->addFeatures();
        // The pause before a check is cut to 30 ms to keep the tests short. It must stay above
        // zero in effect, because the tests expect a whole typed name to cause a single check.
        screen.reset(fixture->feature<AuthFeature>().makeRegisterScreen(30ms));
        screen->resize(700, 900);
        screen->show();
        return screen.get();
    }

    LTextField* field(const QString& name) { return screen->findChild<LTextField*>(name); }
    // Key presses carrying their text, so that Arabic letters can be typed too.
    void type(const QString& name, const QString& text) {
        QLineEdit* edit = field(name)->lineEdit();
        for (const QChar character : text) {
            // The key code is 0 because QLineEdit inserts the event's text. sendEvent delivers
            // directly, so the field has changed by the time the loop ends, and each character
            // counts as a separate edit.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(edit, &press);
        }
    }
    void click(const QString& name) { screen->findChild<LButton*>(name)->click(); }
    // The pause after typing that a check waits for.
    QTimer* checkDelay() { return screen->findChild<QTimer*>("subdomainCheckDelay"); }
    // Checks sent, whether or not the server has read them yet.
    qsizetype checksSent() const { return api->network.sentPaths().count(checkPath); }
    // Returns an empty string while the label is hidden, even if it still holds a text.
    QString banner() {
        auto* text = screen->findChild<QLabel*>("accountError");
        return text->isVisibleTo(screen.get()) ? text->text() : QString();
    }

    // The defaults are valid: the password has nine characters where eight are needed, and the
    // confirmation equals it. The terms stay unticked, so a test that wants to submit has to tick
    // them itself.
    void fillAccount(const QString& password = "secret-12", const QString& confirm = "secret-12") {
        type("fullNameField", "Sara Haddad");
        type("emailField", "sara@example.com");
        type("passwordField", password);
        type("confirmPasswordField", confirm);
    }

    void reachAccountStep(const QString& subdomain = "my-shop") {
        api->server.on("POST", checkPath, FakeResponse::json(200, JsonObject{{"available", true}}));
        type("companyNameField", "Shop");
        // The business name has already filled this field with \"shop\", and type only appends.
        // Without clearing it the text would become \"shopmy-shop\".
        field("subdomainField")->setText(QString());
        type("subdomainField", subdomain);
        QTRY_VERIFY(!screen->isCheckingSubdomain());
        click("continueButton");
        QCOMPARE(screen->currentStep(), 1);
    }

private slots:
    void cleanup() {
        // The screen was made by a feature of the fixture, and the fixture was built on the
        // server's environment, so they go in this order.
        screen.reset();
        fixture.reset();
        api.reset();
    }

    void slugs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("words and digits") << "My Store 1"
                                          << "my-store-1";
        QTest::newRow("arabic only") << "متجري"
                                     << "";
        // The accented letter and the two underscores together become one hyphen, and the blanks
        // and hyphens at both ends disappear, which leaves \"caf-bar\".
        QTest::newRow("edges and runs") << "  --Café__Bar--  "
                                        << "caf-bar";
    }
    void slugs() {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        // slugFor is static, so no screen is opened; cleanup then resets pointers that are already
        // empty.
        QCOMPARE(RegisterScreen::slugFor(name), slug);
    }

    void businessNameFillsAndChecksTheSubdomain() {
        open();
        api->server.on("POST", checkPath, FakeResponse::json(200, JsonObject{{"available", true}}));
        type("companyNameField", "My Store 1");
        QCOMPARE(field("subdomainField")->text(), "my-store-1");
        // The screen already counts as checking during the pause, before any request is sent. That
        // is why other tests can wait for this state to end right after typing.
        QVERIFY(screen->isCheckingSubdomain());
        QVERIFY(checkDelay()->isActive());
        QTRY_COMPARE(screen->subdomainAvailable(), std::optional<bool>(true));
        // One check, for the whole name, after typing paused.
        QCOMPARE(api->server.requestsTo(checkPath).size(), 1);
        QCOMPARE(api->server.requestsTo(checkPath)
                     .first()
                     .json()
                     .toObject()
                     .value("subdomain")
                     .toString(),
                 "my-store-1");
    }

    void arabicNameEmptiesTheSubdomainAndChecksNothing() {
        open();
        type("companyNameField", "متجري");
        QCOMPARE(field("subdomainField")->text(), "");
        // Nothing waits for the pause and nothing was sent: no check can come.
        QVERIFY(!screen->isCheckingSubdomain());
        QVERIFY(!checkDelay()->isActive());
        QCOMPARE(checksSent(), 0);
    }

    // The checked column says whether the text may cause a request at all. Texts that break the
    // format and texts of two letters cause none.
    void subdomainValidation_data() {
        QTest::addColumn<QString>("subdomain");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("checked");
        const QString invalid = "Only lowercase letters, numbers and hyphens allowed";
        QTest::newRow("empty") << ""
                               << "This field is required" << false;
        // Capitals are rejected in this field and not lowered, unlike in a business name, where
        // \"My Store 1\" becomes \"my-store-1\".
        QTest::newRow("upper case") << "MyStore" << invalid << false;
        QTest::newRow("one letter") << "a" << invalid << false;
        QTest::newRow("leading hyphen") << "-ab" << invalid << false;
        QTest::newRow("trailing hyphen") << "ab-" << invalid << false;
        QTest::newRow("two letters pass unchecked") << "ab"
                                                    << "" << false;
        // The surrounding blanks are tolerated, and the request must carry \"shop-1\" without
        // them.
        QTest::newRow("blanks around") << "  shop-1  "
                                       << "" << true;
    }
    void subdomainValidation() {
        QFETCH(QString, subdomain);
        QFETCH(QString, error);
        QFETCH(bool, checked);
        open();
        api->server.on("POST", checkPath, FakeResponse::json(200, JsonObject{{"available", true}}));
        // A two-letter name gives a subdomain too short to check.
        type("companyNameField", "Sh");
        // The name \"Sh\" has put \"sh\" into the field, which has to go before the row's own text
        // is typed.
        field("subdomainField")->setText(QString());
        type("subdomainField", subdomain);
        if (checked)
            QTRY_VERIFY(!screen->isCheckingSubdomain());
        // Unchecked, nothing waits for the pause and nothing was sent.
        QCOMPARE(checkDelay()->isActive(), false);
        QCOMPARE(checksSent() > 0, checked);
        click("continueButton");
        QCOMPARE(field("subdomainField")->error().value_or(QString()), error);
        // Step 0 is the business step and step 1 the account step, so an error has to keep the
        // screen at 0.
        QCOMPARE(screen->currentStep(), error.isEmpty() ? 1 : 0);
        const auto checks = api->server.requestsTo(checkPath);
        QCOMPARE(!checks.isEmpty(), checked);
        if (checked)
            QCOMPARE(checks.last().json().toObject().value("subdomain").toString(), "shop-1");
    }

    void takenMarkShowsAtOnceAndBlocksContinue() {
        open();
        api->server.on("POST", checkPath,
                       FakeResponse::json(200, JsonObject{{"available", false}}));
        type("companyNameField", "Taken Shop");
        QTRY_COMPARE(screen->subdomainAvailable(), std::optional<bool>(false));
        // The error is on the field before continue is pressed; the press afterwards only shows
        // that it also blocks the way.
        QCOMPARE(field("subdomainField")->error(), "This subdomain is already taken");
        click("continueButton");
        QCOMPARE(screen->currentStep(), 0);
    }

    void answerForOldTextIsDropped() {
        open();
        // The first request is answered with taken after 300 ms and the second with free at once,
        // so the answers come back in the opposite order of the requests.
        api->server.onSequence(
            "POST", checkPath,
            {FakeResponse::json(200, JsonObject{{"available", false}}).after(300ms),
             FakeResponse::json(200, JsonObject{{"available", true}})});
        // Counts finished replies on the client's side. The late answer changes nothing visible,
        // so this is the only way to tell that it has arrived.
        QSignalSpy answered(&api->network, &QNetworkAccessManager::finished);
        type("subdomainField", "first");
        // The first check must have reached the server before typing goes on. Otherwise the new
        // text would merely restart the pause, and a single request would be sent for
        // \"first-two\".
        QTRY_COMPARE(api->server.requestsTo(checkPath).size(), 1);
        type("subdomainField", "-two");
        QVERIFY(screen->isCheckingSubdomain());
        QTRY_COMPARE(screen->subdomainAvailable(), std::optional<bool>(true));
        // The first answer, for the old text, comes last and changes nothing.
        QTRY_COMPARE(answered.size(), 2);
        QCOMPARE(screen->subdomainAvailable(), std::optional<bool>(true));
    }

    void failedCheckShowsNothingAndDoesNotBlock() {
        open();
        api->server.on("POST", checkPath, FakeResponse::empty(503));
        type("companyNameField", "Shop");
        QTRY_VERIFY(!screen->isCheckingSubdomain());
        // An answer of 503 leaves the availability unknown, which is different from taken: the
        // field gets no mark and continue works.
        QCOMPARE(screen->subdomainAvailable(), std::nullopt);
        click("continueButton");
        QCOMPARE(screen->currentStep(), 1);
    }

    void accountValidation_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("all empty")
            << ""
            << ""
            << ""
            << QStringList{"This field is required", "This field is required",
                           "This field is required"};
        // Seven characters are one short of the minimum of eight. The confirmation has the same
        // seven and shows no error, since it is only compared with the password.
        QTest::newRow("bad email, seven characters")
            << "sara@"
            << "1234567"
            << "1234567" << QStringList{"Email", "Password (min 8)", ""};
        // The confirmation is compared as typed, without trimming, so one extra blank is a
        // mismatch.
        QTest::newRow("trailing blank in the confirmation")
            << "sara@example.com"
            << "secret-12"
            << "secret-12 " << QStringList{"", "", "Passwords do not match"};
    }
    void accountValidation() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QStringList, errors);
        open();
        reachAccountStep();
        type("fullNameField", "Sara");
        type("emailField", email);
        type("passwordField", password);
        type("confirmPasswordField", confirm);
        click("createAccountButton");
        QStringList shown;
        for (const char* name : {"emailField", "passwordField", "confirmPasswordField"})
            shown.append(field(name)->error().value_or(QString()));
        QCOMPARE(shown, errors);
        // The fields are judged before anything is sent, so no registration may have reached the
        // server.
        QVERIFY(api->server.requestsTo(registerPath).isEmpty());
    }

    void termsMustBeAccepted() {
        open();
        reachAccountStep();
        fillAccount();
        click("createAccountButton");
        QCOMPARE(banner(), "I agree to the Terms of Service");
        // Ticking the box removes the message at once, without another press, and does not submit
        // the form by itself.
        screen->findChild<QCheckBox*>("termsCheckBox")->setChecked(true);
        QCOMPARE(banner(), "");
        QVERIFY(api->server.requestsTo(registerPath).isEmpty());
    }

    void failureAboutTheSubdomainOpensTheSection() {
        open();
        reachAccountStep();
        fillAccount();
        screen->findChild<QCheckBox*>("termsCheckBox")->setChecked(true);
        // The refusal names only the email field, yet the screen is expected to open the subdomain
        // section and mark the subdomain as taken.
        api->server.on(
            "POST", registerPath,
            FakeResponse::json(422,
                               parseJson(R"({"errors":{"email":["The email has been taken."]}})")));
        click("createAccountButton");
        QTRY_COMPARE(banner(), "The email has been taken.");
        QVERIFY(screen->showsSubdomainSection());
        QCOMPARE(screen->subdomainAvailable(), std::optional<bool>(false));
        // Pressing again stops at the field until the subdomain is edited.
        click("createAccountButton");
        QCOMPARE(field("sectionSubdomainField")->error(), "This subdomain is already taken");
        QCOMPARE(api->server.requestsTo(registerPath).size(), 1);
        // Editing in the section also edits the field of the first step, so \"my-shop\" becomes
        // \"my-shopx\". The edit closes the section and clears the message, which lifts the block.
        type("sectionSubdomainField", "x");
        QVERIFY(!screen->showsSubdomainSection());
        QCOMPARE(banner(), "");
        QCOMPARE(field("subdomainField")->text(), "my-shopx");
    }

    void successGoesToLogin() {
        open();
        reachAccountStep();
        fillAccount();
        screen->findChild<QCheckBox*>("termsCheckBox")->setChecked(true);
        api->server.on("POST", registerPath, FakeResponse::json(201, JsonObject{}));
        // The screen stands outside the router, so the location is set to /register by hand.
        // Reaching /login afterwards can then only come from the successful registration.
        fixture->router().go("/register");
        click("createAccountButton");
        QTRY_COMPARE(fixture->router().currentLocation(), "/login");
        QCOMPARE(MessageBar::currentText(screen.get()), "Registration successful!");
        const JsonObject body = api->server.requestsTo(registerPath).first().json().toObject();
        // Lists compare in order, so the five keys must appear in exactly this sequence.
        QCOMPARE(body.keys(),
                 (QStringList{"company_name", "subdomain", "name", "email", "password"}));
        QCOMPARE(body.value("subdomain").toString(), "my-shop");
    }

    void backKeepsTheFieldsAndLanguageSwitchKeepsTheStep() {
        open();
        reachAccountStep();
        type("fullNameField", "Sara");
        // The button names the language a press switches to. It is used again after the switch, so
        // the screen has to keep its widgets, and with them the step and the typed text.
        auto* toggle = screen->findChild<QPushButton*>("languageToggle");
        QCOMPARE(toggle->text(), "AR");
        toggle->click();
        QCOMPARE(toggle->text(), "EN");
        QCOMPARE(screen->currentStep(), 1);
        QCOMPARE(field("fullNameField")->text(), "Sara");
        click("backButton");
        QCOMPARE(screen->currentStep(), 0);
        // Going back must not derive the subdomain from the name again: \"Shop\" would give
        // \"shop\", while the text typed by hand was \"my-shop\".
        QCOMPARE(field("subdomainField")->text(), "my-shop");
        QCOMPARE(field("companyNameField")->text(), "Shop");
    }
};

// As the class is declared in this .cpp, the generated .moc has to follow it.
LUMORA_TEST_MAIN(TestRegisterScreen)
#include "tst_register_screen.moc"
