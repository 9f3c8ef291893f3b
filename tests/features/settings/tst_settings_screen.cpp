// The settings screen offscreen, built through the features over a real
// database file and the fake server on loopback: its rows act on the
// settings and the sync they show, and the language and theme switch live.

#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/sync/sync_clock.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/sync_state.h"
#include "core/theme/theme_mode_notifier.h"
#include "core/theme/typography.h"
#include "features/printing/providers/print_settings_store.h"
#include "features/printing/ui/printing_feature.h"
#include "features/products/providers/low_stock_threshold_notifier.h"
#include "features/products/ui/products_feature.h"
#include "features/settings/providers/about_links.h"
#include "features/settings/providers/auto_sync_notifier.h"
#include "features/settings/ui/screens/settings_screen.h"
#include "features/settings/ui/settings_feature.h"
#include "features/settings/ui/settings_texts.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/message_bar.h"
#include "support/api_test_environment.h"
#include "support/app_fixture.h"
#include "support/fake_sync_server.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

namespace {

// The user that open() stores as the profile, shaped like the API's answer.
const QString administrator = R"({"id":1,"f_name":"Sara","l_name":"Admin","role_id":1})";
const QString api = FakeSyncServer::apiPrefix;

// Call this before the click that opens the dialog: a modal dialog can hold that click until it
// closes, so the press has to come from a timer. It looks every 20 ms until a modal widget is
// active. That widget must contain an LButton named confirmButton.
void confirmNextDialog() {
    QTimer::singleShot(20, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return confirmNextDialog();
        dialog->findChild<LButton*>("confirmButton")->click();
    });
}

// Queued changes as a push leaves them: failed (given up after ten tries or not).
void seedQueue(AppDatabase& db, const QList<std::pair<QString, qint64>>& rows) {
    // One transaction for all the rows, awaited so that they are in the database when the caller
    // goes on. Ids count up from b-1 in each call, so three rows become b-1, b-2 and b-3, and a
    // later call starts again at b-1.
    await(db.transaction([rows](Session& s) {
        int index = 0;
        for (const auto& [status, retries] : rows) {
            auto row =
                SyncQueueCompanion::insert("brand", QStringLiteral("b-%1").arg(++index), "create",
                                           R"({"name":"Acme"})", "/brand/store", "POST");
            // insert() takes neither a status nor a retry count, so both are set on the row before
            // it is stored.
            row.status = status;
            row.retryCount = retries;
            s.insert(SyncQueueData::table(), row);
        }
    }));
}

} // namespace

// Every test starts with open(), which builds the server, the app context and the window afresh,
// and then works the visible screen through shown() and value(). Results are read from the
// notifiers, the engine, the database or the fake server as well as from the page. Qt Test calls
// cleanup() after each test function and each data row, so nothing built by one reaches the next.
class TestSettingsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> env;
    // Answers on the server that env owns, so env has to outlive it.
    std::unique_ptr<FakeSyncServer> sync;
    std::unique_ptr<AppFixture> fixture;
    // Built on the fixture's context, so it has to go before the fixture does.
    std::unique_ptr<LumoraApp> root;
    // The addresses the screen asked to open, in the order of the clicks.
    QList<QUrl> opened;

    // Signed in to the fake server, the settings screen shown.
    std::shared_ptr<SyncClock> clock;

    // The language goes to the fixture as the chosen one; an empty string means none was chosen.
    // The prepare callback may write to settings.ini. It runs after the fixture has made the
    // folder and before the features are added, so they are built over a file that already holds
    // its values.
    SettingsScreen* open(const QString& language = QStringLiteral("en"),
                         const std::function<void(QSettings&)>& prepare = {}) {
        env = std::make_unique<ApiTestEnvironment>();
        sync = std::make_unique<FakeSyncServer>(env->server);
        // The read handler has one answer, a 404, whatever the request: these tests need no data
        // from the server.
        sync->setReadHandler([](const RecordedRequest&) {
            return FakeResponse::json(404, JsonObject{{"message", "Not found"}});
        });
        const QString domain = env->tenantDomain();
        fixture = std::make_unique<AppFixture>(
            language,
            [domain](MemorySecureStore& secrets) {
                // A saved token and tenant domain take the place of signing in through the login
                // screen.
                awaitTask(secrets.write(AuthNotifier::tokenKey, "saved-token"));
                awaitTask(secrets.write(AuthNotifier::tenantDomainKey, domain));
            },
            env->environment,
            [this](AppContextOptions& options) {
                // The test keeps a share in the engine's clock, so that it can move the time while
                // the app is running.
                clock = std::make_shared<SyncClock>(0.01);
                options.syncClock = clock;
            });
        if (prepare) {
            // This object ends with the block, and its destructor flushes the changes to the file
            // before the features are added.
            QSettings settings(fixture->folder.filePath("settings.ini"), QSettings::IniFormat);
            prepare(settings);
        }
        fixture->addFeatures();
        // A click on a link row is recorded here and opens no browser or mail program.
        fixture->feature<SettingsFeature>().setUrlOpener(
            [this](const QUrl& url) { opened.append(url); });
        // Awaited, so the profile is in place before the window is built.
        awaitTask(fixture->ctx().profile().setFromApiResponse(
            parseJson(administrator.toUtf8()).toObject()));
        root = std::make_unique<LumoraApp>(fixture->ctx());
        root->resize(900, 760);
        root->show();
        fixture->router().go("/settings");
        return screen();
    }
    // More than one settings screen can sit under the window, for instance while pages are being
    // rebuilt, so the visible one is picked. The result is null when none is visible, which is why
    // some tests wait for it with QTRY_VERIFY.
    SettingsScreen* screen() const {
        for (auto* page : root->findChildren<SettingsScreen*>())
            if (page->isVisible())
                return page;
        return nullptr;
    }
    // Gives null for a widget that is hidden or not there, so the tests use a negated call to
    // check that something is not on show.
    template <class W = QWidget> W* shown(const QString& name) const {
        return findVisible<W>(screen(), name);
    }
    // The text of a row's value label, found by name: "lastSyncRow" leads to "lastSyncRowValue".
    // Unlike shown(), this also finds a hidden label, and the label must exist.
    QString value(const QString& row) const {
        return screen()->findChild<QLabel*>(row + QStringLiteral("Value"))->text();
    }
    // The same notifier that the screen's threshold controls act on, so a test can set the start
    // value and read the outcome without going through the page.
    LowStockThresholdNotifier& threshold() {
        return fixture->feature<ProductsFeature>().lowStockThreshold();
    }

private slots:
    // Undoes open() from the outside in: the window uses the fixture's context, and the sync
    // server uses env's server. The list of opened addresses is cleared too, as one test object
    // serves all the tests.
    void cleanup() {
        root.reset();
        fixture.reset();
        clock.reset();
        sync.reset();
        env.reset();
        opened.clear();
    }

    // An action is "plus", "minus" or a way to end typing followed by a colon and the text:
    // "leave:25" types 25 and then takes the focus away. The last column is the threshold expected
    // afterwards, equal to the start value where the input must be refused.
    void thresholdFollowsItsControls_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("kept");
        QTest::newRow("plus") << 10 << "plus" << 11;
        QTest::newRow("minus") << 10 << "minus" << 9;
        QTest::newRow("minus at 1 is off") << 1 << "minus" << 1;
        QTest::newRow("typed, Enter") << 10 << "enter:25" << 25;
        QTest::newRow("typed, focus leaves") << 10 << "leave:25" << 25;
        // Arabic digits are read as a number, and the field then shows 25 in Western digits, as
        // QString::number writes it.
        QTest::newRow("Arabic digits") << 10 << QString::fromUtf8("enter:٢٥") << 25;
        QTest::newRow("zero saves nothing") << 10 << "enter:0" << 10;
        QTest::newRow("emptied saves nothing") << 10 << "leave:" << 10;
        QTest::newRow("letters save nothing") << 10 << "enter:ten" << 10;
        // Twenty digits fit no 64-bit integer. The number must be refused, not wrapped or cut, so
        // 10 stays.
        QTest::newRow("past a whole number") << 10 << "enter:99999999999999999999" << 10;
    }
    void thresholdFollowsItsControls() {
        QFETCH(int, start);
        QFETCH(QString, action);
        QFETCH(int, kept);
        open();
        threshold().setThreshold(start);
        auto* field = shown<QLineEdit>("thresholdField");
        QCOMPARE(field->text(), QString::number(start));
        // The minus button works from 2 upwards, which keeps the threshold at 1 or more. In the
        // row that starts at 1 the click below lands on a disabled button and changes nothing.
        QCOMPARE(shown<LButton>("thresholdDecrease")->isEnabled(), start >= 2);
        if (action == QLatin1String("plus") || action == QLatin1String("minus")) {
            QTest::mouseClick(shown<LButton>(action == QLatin1String("plus") ? "thresholdIncrease"
                                                                             : "thresholdDecrease"),
                              Qt::LeftButton);
        } else {
            field->setFocus();
            // insert() replaces the selection, so the old number goes first. With "leave:" the
            // inserted text is empty and the field ends up blank.
            field->selectAll();
            field->insert(action.section(u':', 1));
            if (action.startsWith(QLatin1String("enter"))) {
                QTest::keyClick(field, Qt::Key_Return);
            } else {
                // The event is sent straight to the field, so the test does not depend on the
                // window system moving the focus.
                QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(field, &leave);
            }
            QApplication::processEvents();
        }
        QCOMPARE(threshold().state(), kept);
        // What was typed and not saved gives way to the threshold.
        QCOMPARE(field->text(), QString::number(kept));
    }

    void waitingChangesAreRetriedAndCleared() {
        open();
        const SettingsTexts& texts = SettingsTexts::english();
        // Waited for, because the count comes from the database and can arrive after the page is
        // shown.
        QTRY_COMPARE(shown<QLabel>("pendingChip")->text(), texts.pendingCount(0));
        QCOMPARE(shown<QLabel>("pendingChip")->property("hue").toString(), "slate");
        QVERIFY(!shown("pendingActions"));

        // Three failed rows, but the chip counts 2: the one with ten tries has been given up and
        // no longer counts as waiting. Retry below still resets all 3.
        seedQueue(fixture->ctx().database(), {{"failed", 3}, {"failed", 4}, {"failed", 10}});
        QTRY_COMPARE(shown<QLabel>("pendingChip")->text(), texts.pendingCount(2));
        QCOMPARE(shown<QLabel>("pendingChip")->property("hue").toString(), "red");
        QVERIFY(shown("pendingActions"));

        // Retry puts every failed change back and starts a push, which sends them.
        QSignalSpy pushed(&fixture->ctx().syncEngine(), &SyncEngine::pushFinished);
        shown<LButton>("retryButton")->click();
        QTRY_COMPARE(MessageBar::currentText(screen()), texts.resetCount(3));
        QTRY_VERIFY_WITH_TIMEOUT(pushed.count() >= 1, kTestWaitMs);
        QTRY_COMPARE(sync->applied().size(), 3);

        // Clear, confirmed, removes every failed change, those given up included.
        QTRY_VERIFY(!fixture->ctx().syncEngine().isPushing());
        // Seeded once no push is running, so that none picks these rows up. The chip counts 1, the
        // row with two tries, while clearing removes 2.
        seedQueue(fixture->ctx().database(), {{"failed", 2}, {"failed", 10}});
        QTRY_COMPARE(shown<QLabel>("pendingChip")->text(), texts.pendingCount(1));
        QVERIFY(shown("pendingActions"));
        // Set up before the click, since the dialog opens in answer to it.
        confirmNextDialog();
        shown<LButton>("clearButton")->click();
        QTRY_COMPARE(MessageBar::currentText(screen()), texts.clearedCount(2));
        // Counted in the table itself, because the chip leaves out the rows that were given up.
        const qint64 failed = await(fixture->ctx().database().run([](Session& s) {
            return s.count(SyncQueueData::table(), QStringLiteral("status = 'failed'"));
        }));
        QCOMPARE(failed, 0);
    }

    void autoSyncSwitchStopsAndStartsPolling() {
        open();
        SyncEngine& engine = fixture->ctx().syncEngine();
        // Polling is started by hand, so that the first click has something to stop.
        engine.startPeriodicSync();
        auto* toggle = shown<QCheckBox>("autoSyncSwitch");
        QVERIFY(toggle->isChecked());
        QCOMPARE(value("autoSyncRow"), SettingsTexts::english().autoSyncNoteOn);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!engine.isPolling());
        QVERIFY(!fixture->feature<SettingsFeature>().autoSync().state());
        QCOMPARE(value("autoSyncRow"), SettingsTexts::english().autoSyncNote);
        // Read from the file through a separate QSettings. The INI format keeps a boolean as text,
        // hence the comparison with "false".
        QCOMPARE(QSettings(fixture->folder.filePath("settings.ini"), QSettings::IniFormat)
                     .value(AutoSyncNotifier::preferenceKey)
                     .toString(),
                 "false");
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(engine.isPolling());
        QCOMPARE(engine.pollIntervalSeconds(), 60);
        QCOMPARE(value("autoSyncRow"), SettingsTexts::english().autoSyncNoteOn);
        // Stops the polling that the second click started before the app is taken down.
        engine.stopPeriodicSync();
    }

    void syncRowsShowTheSyncState() {
        open();
        const SettingsTexts& texts = SettingsTexts::english();
        QCOMPARE(value("lastSyncRow"), texts.neverSynced);
        QVERIFY(!shown("lastSyncClock"));
        QVERIFY(!shown("syncSpinner"));

        SyncStateHolder& state = fixture->ctx().syncState();
        const QDateTime at(QDate(2025, 3, 5), QTime(9, 7, 5));
        // The state is set by hand and no sync runs: the rows draw what the holder says. From
        // 09:07:05 the row shows the minute, with the date, and the clock label the seconds.
        state.setState(
            {.isSyncing = true, .phase = QString("products"), .progress = 40, .lastSyncAt = at});
        QCOMPARE(value("lastSyncRow"), QString("2025-03-05 09:07"));
        QCOMPARE(shown<QLabel>("lastSyncClock")->text(), QString("Last Sync: 09:07:05"));
        QCOMPARE(value("syncNowRow"), QString("Syncing... Products"));
        QCOMPARE(shown<QLabel>("syncProgress")->text(), QString("40%"));
        QVERIFY(shown("syncSpinner"));
        // While a sync runs the row starts none.
        QTest::mouseClick(shown("syncNowRow"), Qt::LeftButton);
        QVERIFY(!fixture->ctx().syncEngine().isFullSyncing());
        // A full sync asks for the profile, so the lack of such a request shows that the click
        // started nothing. The same request is the sign of a started sync further down.
        QVERIFY(env->server.requestsTo(api + "/profile").isEmpty());

        // The whole state is replaced, and fields not named here go back to their defaults. The
        // last sync time therefore has to be given again.
        state.setState({.isSyncing = false, .lastSyncAt = at});
        QVERIFY(!shown("syncSpinner"));
        // Sync Now after that sync: while it runs, the row keeps the time
        // the last one finished.
        QStringList whileSyncing;
        // Notes what the row reads at each change during the sync. The lambda holds a reference to
        // a local list, so it must be disconnected before the test returns.
        connect(&state, &SyncStateHolder::changed, this, [&](const SyncState& now) {
            if (now.isSyncing)
                whileSyncing << value("lastSyncRow");
        });
        QTest::mouseClick(shown("syncNowRow"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!env->server.requestsTo(api + "/profile").isEmpty(), kTestWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!state.state().isSyncing, kTestWaitMs);
        // Without this check an empty list would let the loop below pass with nothing compared.
        QVERIFY(!whileSyncing.isEmpty());
        for (const QString& shownThen : whileSyncing)
            QCOMPARE(shownThen, QString("2025-03-05 09:07"));
        disconnect(&state, &SyncStateHolder::changed, this, nullptr);
    }

    // Sync Now within the pause after the last sync says when the next one
    // starts (the engine runs it then) instead of seeming to do nothing.
    void syncNowWithinThePauseSaysWhen_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Arabic") << "ar";
    }
    void syncNowWithinThePauseSaysWhen() {
        QFETCH(QString, language);
        open(language);
        SyncEngine& engine = fixture->ctx().syncEngine();
        QSignalSpy fullSyncs(&engine, &SyncEngine::fullSyncFinished);
        QTest::mouseClick(shown("syncNowRow"), Qt::LeftButton);
        // The pause counts from a finished sync, so the first one has to end before the second
        // click.
        QTRY_COMPARE_WITH_TIMEOUT(fullSyncs.size(), 1, kTestWaitMs);
        QCOMPARE(MessageBar::currentText(screen()), QString());

        // The engine's clock turned back an hour: the pause holds however
        // slowly the test runs, and lasts an hour and 30 s more.
        clock->advance(-std::chrono::hours(1));
        QTest::mouseClick(shown("syncNowRow"), Qt::LeftButton);
        const SettingsTexts& texts =
            language == "ar" ? SettingsTexts::arabic() : SettingsTexts::english();
        const QString told = MessageBar::currentText(screen());
        QStringList expected;
        // The number told depends on how much of the pause had gone by on the engine's clock: with
        // 12 s gone it is 3630 - 12 = 3618. The test cannot know which it will be, so each text in
        // the range is accepted.
        for (int seconds = 3600; seconds <= 3630; ++seconds)
            expected << texts.syncAgainIn(seconds);
        QVERIFY2(expected.contains(told), qPrintable(told));
        QVERIFY(!engine.isFullSyncing());
        QCOMPARE(fullSyncs.size(), 1);
    }

    // A running sync's stage reads as words of the chosen language: a full
    // sync's group, the kind a targeted sync pulls, or a long push; a stage
    // without a name shows none.
    void syncStagesReadAsWords_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("shown");
        QTest::newRow("group") << "en"
                               << "contacts_accounts"
                               << "Syncing... Contacts and accounts";
        QTest::newRow("targeted kind") << "en"
                                       << "goods_received_notes"
                                       << "Syncing... Goods received notes";
        QTest::newRow("a push of several passes") << "en"
                                                  << "push"
                                                  << "Syncing... Sending changes";
        QTest::newRow("unknown") << "en"
                                 << "later_kind"
                                 << "Syncing...";
        QTest::newRow("Arabic group")
            << "ar"
            << "master_data" << QString::fromUtf8("جاري المزامنة... البيانات الأساسية");
        QTest::newRow("Arabic kind") << "ar"
                                     << "payrolls" << QString::fromUtf8("جاري المزامنة... الرواتب");
    }
    void syncStagesReadAsWords() {
        QFETCH(QString, language);
        QFETCH(QString, stage);
        // This local hides the shown() helper for the rest of the test, which reads the row
        // through value() instead.
        QFETCH(QString, shown);
        open(language);
        // Setting the phase is enough to get the text; no sync has to reach that stage.
        fixture->ctx().syncState().setState({.isSyncing = true, .phase = stage, .progress = 15});
        QCOMPARE(value("syncNowRow"), shown);
    }

    void logoutConfirmedOpensTheLogin() {
        open();
        QCOMPARE(value("domainRow"), env->tenantDomain());
        // The profile stored by open() has no email, and the row reads as four asterisks.
        QCOMPARE(value("emailRow"), QString("****"));
        confirmNextDialog();
        QTest::mouseClick(shown("logoutRow"), Qt::LeftButton);
        // The new location and the cleared token are waited for separately, so the test does not
        // rely on which comes first.
        QTRY_COMPARE(fixture->router().currentLocation(), "/login");
        QTRY_VERIFY(!fixture->ctx().auth().state().token);
        QVERIFY(!fixture->ctx().auth().state().tenantDomain);
    }

    void printerRowsSetThePrintSettings() {
        open();
        PrintSettingsStore& print = fixture->feature<PrintingFeature>().settings();
        auto* type = shown<QComboBox>("printerType");
        type->setCurrentIndex(2);
        // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the test
        // emits it to act as the user. Index 2 is the network printer.
        emit type->activated(2);
        QCOMPARE(print.state().printerType, PrinterType::network);
        // Compared with the value before the click, so the test holds whichever way the default is
        // set.
        const bool before = print.state().autoPrint;
        QTest::mouseClick(shown<QCheckBox>("autoPrintSwitch"), Qt::LeftButton);
        QCOMPARE(print.state().autoPrint, !before);
        // Now the other way round: a change made in the store has to move the combo box, here to
        // index 0 for Bluetooth.
        print.setPrinterType(PrinterType::bluetooth);
        QCOMPARE(type->currentIndex(), 0);
        QCOMPARE(value("printerStatusRow"), SettingsTexts::english().notConnected);
    }

    void aboutRowsOpenTheirLinks_data() {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QStringList>("expected");
        // An empty website means that nothing is written to the settings, so the built-in
        // addresses apply.
        QTest::newRow("defaults") << QString()
                                  << QStringList{"mailto:support@lumora-pos.example",
                                                 "https://lumora-pos.example",
                                                 "https://lumora-pos.example/privacy",
                                                 "https://lumora-pos.example/terms"};
        // The privacy and terms pages go below the path of the site, with its trailing slash not
        // doubled. The support address stays as it was.
        QTest::newRow("a site set with a path")
            << "https://shop.example/pos/"
            << QStringList{"mailto:support@lumora-pos.example", "https://shop.example/pos/",
                           "https://shop.example/pos/privacy", "https://shop.example/pos/terms"};
    }
    void aboutRowsOpenTheirLinks() {
        QFETCH(QString, website);
        QFETCH(QStringList, expected);
        open("en", [website](QSettings& settings) {
            if (!website.isEmpty())
                settings.setValue(AboutLinks::websiteKey, website);
        });
        // Clicked in the order of the expected list, as the comparison below covers the order too.
        for (const char* row : {"supportRow", "websiteRow", "privacyRow", "termsRow"})
            QTest::mouseClick(shown(QLatin1String(row)), Qt::LeftButton);
        QStringList urls;
        for (const QUrl& url : std::as_const(opened))
            urls.append(url.toString());
        QCOMPARE(urls, expected);
    }

    // With no language chosen the control selects English; choosing Arabic
    // turns the page and the one beneath it, and the theme follows its
    // control at once.
    void languageAndThemeApplyLive() {
        open("");
        QVERIFY(shown<QPushButton>("languageEnglish")->isChecked());
        // Puts a products page under the settings screen, so that the language change has a second
        // page to rebuild.
        fixture->router().go("/products");
        fixture->router().push("/settings");
        // English chosen, the pages read English whatever the system's language.
        QTest::mouseClick(shown<QPushButton>("languageEnglish"), Qt::LeftButton);
        QTRY_VERIFY(screen() && visibleTexts(screen()).contains(SettingsTexts::english().title));
        // A QPointer turns null when its widget is deleted, which tells a page that was built
        // again from one that was changed in place.
        const QPointer<SettingsScreen> english = screen();
        QTest::mouseClick(shown<QPushButton>("languageArabic"), Qt::LeftButton);
        QTRY_COMPARE(root->layoutDirection(), Qt::RightToLeft);
        // The pages are built again once the click's events are done, and the
        // English ones deleted after: then the page shown is the one last built.
        QTRY_VERIFY(!english);
        const QPointer<SettingsScreen> arabic = screen();
        QVERIFY(arabic);
        QVERIFY(visibleTexts(arabic).contains(SettingsTexts::arabic().title));
        QVERIFY(shown<QPushButton>("languageArabic")->isChecked());
        QCOMPARE(arabic->layoutDirection(), Qt::RightToLeft);
        auto* title = arabic->findChild<QLabel*>("logoutRowTitle");
        QCOMPARE(title->text(), SettingsTexts::arabic().logout);

        // The theme restyles the page in place; it is not built again.
        QTest::mouseClick(findVisible<QPushButton>(arabic, "theme:dark"), Qt::LeftButton);
        QVERIFY(ShellColors::current().dark);
        // Runs whatever the click queued, so that a rebuild, had there been one, would show up as
        // a different screen() below.
        QApplication::processEvents();
        QVERIFY(arabic);
        QCOMPARE(screen(), arabic.data());
        QVERIFY(findVisible<QPushButton>(arabic, "theme:dark")->isChecked());
        // The logout title takes the error colour, so it shows whether labels with their own
        // colour follow the theme.
        QCOMPARE(title->palette().color(title->foregroundRole()), ShellColors::current().error);
        // This local hides the value() helper from here on.
        auto* value = arabic->findChild<QLabel*>("lastSyncRowValue");
        QCOMPARE(value->palette().color(value->foregroundRole()),
                 ShellColors::current().textSecondary);
        // The page is in Arabic by now, so the size is checked against forLanguage(true).
        QCOMPARE(value->font().pixelSize(),
                 TypeScale::forLanguage(true).of(TextRole::caption).pixelSize);

        // The page beneath was built again in Arabic as well.
        QCOMPARE(fixture->router().stack().size(), 2);
        // Going back shows the products page as the rebuild left it, with no new navigation to
        // build it.
        fixture->router().pop();
        QTRY_COMPARE(fixture->router().currentLocation(), "/products");
        QCOMPARE(root->shell()->currentChild()->layoutDirection(), Qt::RightToLeft);
        fixture->router().go("/settings");
        QTRY_VERIFY(screen());
        // The way back to light works on a newly opened page, and leaves the static
        // ShellColors::current() light at the end.
        QTest::mouseClick(shown<QPushButton>("theme:light"), Qt::LeftButton);
        QVERIFY(!ShellColors::current().dark);
    }
};

LUMORA_TEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
