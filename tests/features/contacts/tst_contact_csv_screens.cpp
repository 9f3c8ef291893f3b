/*
 * Drives the contact export and import screens, and the list menu that leads to them, through a
 * whole application set up in a temporary folder. A test fills the store or writes a CSV file,
 * replaces the file dialogs with fixed answers, clicks a button, waits for the screen's finished
 * signal, and then reads the cards, the files or the stored rows. The dialog override has to be in
 * place before the click that opens a dialog. Hidden and missing cards both read as empty text, so
 * one comparison covers both.
 */
#include "core/router/route_table.h"
#include "features/contacts/data/contact_export_service.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/ui/contacts_feature.h"
#include "features/contacts/ui/screens/contact_export_screen.h"
#include "features/contacts/ui/screens/contact_import_screen.h"
#include "shared/widgets/file_dialogs.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_note.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// The eight columns of the template. Import rows in these tests are appended after it, so a valid
// row holds seven commas, as in "Ann,,,,1,0,0,".
const QByteArray csvHeader = "Name,Phone,Email,Address,Is Customer (1/0),Is Supplier (1/0),"
                             "Is Employee (1/0),Tax Number";

// A file that cannot be opened reads as "(missing)", which shows up in a failed comparison instead
// of an empty array that could pass for an empty file.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// One application with its own temporary folder. Tests declare the screens after the fixture, so a
// screen still held at the end is destroyed before the application it works on.
struct Fixture {
    AppFixture app;
    // Points at the feature inside the application, not owned here; it can be fetched only once
    // the features have been added.
    ContactsFeature* contacts = nullptr;
    QTemporaryDir files;

    explicit Fixture(const QString& language = "en")
        : app(language) {
        app.holdAdministratorProfile();
        app.addFeatures();
        contacts = &app.feature<ContactsFeature>();
        // Exports go below the temporary folder, so they vanish with the fixture and a test that
        // lists the folder finds only its own files.
        contacts->exporter().setFolder(files.filePath("documents"));
    }
    // Builds the screen registered for a location without moving the router there. The location
    // must match a route, as the match is dereferenced at once. A screen of another type gives
    // null and is deleted by the first pointer.
    template <class S> std::unique_ptr<S> open(const QString& location) {
        std::unique_ptr<QWidget> built(app.router().buildScreen(*matchLocation(location)));
        auto* screen = qobject_cast<S*>(built.get());
        if (!screen)
            return nullptr;
        // Given up only after the cast succeeded, so the widget has exactly one owner on either
        // path.
        built.release();
        screen->resize(420, 900);
        screen->show();
        return std::unique_ptr<S>(screen);
    }
    // Creates all the names in one transaction, each as a customer only, which is why an exported
    // row reads 1,0,0 in its three kind columns.
    void add(const QStringList& names) {
        await(app.ctx().database().transaction([names](Session& s) {
            for (const QString& name : names)
                ContactRepository::create(s, {.name = name, .isCustomer = true});
        }));
    }
    // Each call replaces the same chosen.csv. The file is closed when this returns, so its bytes
    // are on disk before a screen opens the path.
    QString write(const QByteArray& bytes) {
        const QString path = files.filePath("chosen.csv");
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path;
    }
    // Counts the whole contacts table, so contacts a test stored beforehand are part of the
    // number.
    qint64 stored() {
        return await(
            app.ctx().database().run([](Session& s) { return s.count(Contact::table()); }));
    }
};

// Text of a card, or an empty string when it is absent or hidden, so comparing with QString()
// asserts that the card is not shown. Visibility is taken relative to the root, whatever the state
// of the window itself.
QString shownText(QWidget* root, const QString& cardName) {
    auto* card = root->findChild<LNote*>(cardName);
    return card && card->isVisibleTo(root) ? card->text() : QString();
}

// Keeps only the visible lines, in the order the child search returns them; the tests read the
// first and last of them as the first error and the closing line.
QStringList errorLinesOf(QWidget* root) {
    QStringList lines;
    for (QLabel* line : root->findChildren<QLabel*>("importErrorLine"))
        if (line->isVisibleTo(root))
            lines << line->text();
    return lines;
}

// The error lines an import screen shows at the moment it says the import
// finished, and how often it said so: its outcome is on screen by then, not
// an event pass later.
class ShownAtFinish {
public:
    // The connection has no context object, so the handler runs directly inside the signal's
    // emission. It would also outlive this recorder and write into it after its end, hence the
    // disconnect in the destructor.
    explicit ShownAtFinish(ContactImportScreen* screen)
        : m_watch(QObject::connect(screen, &ContactImportScreen::importFinished, [this, screen] {
            ++finished;
            errorLines = errorLinesOf(screen);
        })) {}
    ~ShownAtFinish() { QObject::disconnect(m_watch); }
    // The handler holds this object's address and the destructor cuts the connection, so a copy
    // would never be filled and would silence the original.
    ShownAtFinish(const ShownAtFinish&) = delete;
    ShownAtFinish& operator=(const ShownAtFinish&) = delete;

    // Counts every emission, while the lines are those of the latest one; waiting for 1 therefore
    // also fails if the screen reports the same import twice.
    int finished = 0;
    QStringList errorLines;

private:
    QMetaObject::Connection m_watch;
};

// File dialogs that answer with `open` and save copies at `save`, showing no folder.
FileDialogs::Backend answering(const QString& open, const QString& save = {}) {
    // The answers are captured by value, so they stay valid after the arguments are gone. An empty
    // path stands for a dialog the user cancelled.
    return {.chooseFileToOpen = [open](QWidget*, const QString&, const QString&) { return open; },
            .chooseFileToSave = [save](QWidget*, const QString&, const QString&,
                                       const QString&) { return save; },
            .revealFolder = [](const QString&) {}};
}

} // namespace

class TestContactCsvScreens : public QObject {
    Q_OBJECT

private slots:
    void listMenuOpensImportAndExport_data() {
        // The one column serves twice: it is the object name of the menu action and the name of
        // the route that action must lead to.
        QTest::addColumn<QString>("action");
        QTest::newRow("import") << "contact-import";
        QTest::newRow("export") << "contact-export";
    }
    void listMenuOpensImportAndExport() {
        QFETCH(QString, action);
        Fixture f;
        // Sets the router's location separately, since opening the list below builds the widget
        // without navigating.
        f.app.router().go("/contacts");
        auto list = f.open<QWidget>("/contacts");
        auto* button = list->findChild<QToolButton*>("contactListMenuButton");
        QVERIFY(button && button->isVisibleTo(list.get()));
        QStringList entries;
        for (QAction* entry : button->menu()->actions())
            entries << entry->text();
        QCOMPARE(entries, (QStringList{"Import Contacts", "Export Contacts"}));
        button->menu()->findChild<QAction*>(action)->trigger();
        QCOMPARE(f.app.router().currentLocation(), locationFor(action));
        // Triggering the action changed only the router's location, so the test builds the target
        // itself to see which screen the location yields.
        std::unique_ptr<QWidget> opened(
            f.app.router().buildScreen(*matchLocation(locationFor(action))));
        QCOMPARE(opened->objectName(),
                 action == "contact-import" ? "contactImportScreen" : "contactExportScreen");
    }

    void exportWithoutContactsSaysSo() {
        Fixture f;
        auto screen = f.open<ContactExportScreen>("/contacts/export");
        QSignalSpy finished(screen.get(), &ContactExportScreen::exportFinished);
        screen->findChild<LButton*>("exportButton")->click();
        // An export with nothing to write still reports that it finished; the wait would time out
        // if it ended silently.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(shownText(screen.get(), "exportErrorCard"), "No contacts to export");
        QCOMPARE(shownText(screen.get(), "exportResultCard"), QString());
        QVERIFY(!screen->findChild<LButton*>("shareButton")->isVisibleTo(screen.get()));
    }

    // The result card with the count and Share File, which keeps a copy where
    // the user chooses; a later failing export replaces the card by the error.
    void exportShowsItsResultAndSharesTheFile() {
        Fixture f;
        f.add({"Ann", "Bob", "Cy"});
        auto screen = f.open<ContactExportScreen>("/contacts/export");
        auto* bar = screen->findChild<QProgressBar*>("exportProgress");
        // Every value the bar takes is collected, because by the time the export has finished the
        // bar is hidden again.
        QList<int> values;
        connect(bar, &QProgressBar::valueChanged, [&](int v) { values << v; });
        QSignalSpy finished(screen.get(), &ContactExportScreen::exportFinished);
        auto* exportButton = screen->findChild<LButton*>("exportButton");
        exportButton->click();
        // Checked before the event loop runs again, so the click itself must switch the screen to
        // its working state.
        QVERIFY(bar->isVisibleTo(screen.get()) && exportButton->isLoading());
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!bar->isVisibleTo(screen.get()) && !exportButton->isLoading());
        // The value lookup yields 0 for an empty list, so an export that never moved its bar fails
        // here as a comparison instead of reading out of bounds.
        QCOMPARE(values.value(values.size() - 1), 1000);
        QCOMPARE(shownText(screen.get(), "exportResultCard"),
                 "Export completed successfully — 3 Contacts");
        QCOMPARE(shownText(screen.get(), "exportErrorCard"), QString());

        const QString copy = f.files.filePath("kept.csv");
        FileDialogs::Override dialogs(answering({}, copy));
        auto* share = screen->findChild<LButton*>("shareButton");
        QVERIFY(share->isVisibleTo(screen.get()));
        share->click();
        // Read straight after the click, so the copy has to be complete when the click returns.
        // Two missing files would compare equal here; the ending checked next rules that out.
        QCOMPARE(contentOf(copy), contentOf(screen->result()->filePath));
        // Rows are parted by CRLF and none follows the last one. An exported row has nine fields,
        // one more than the import template's eight.
        QVERIFY(contentOf(copy).endsWith("\r\nCy,,,,1,0,0,,0.0"));

        // A plain file stands where the export folder should be, so no file can be created below
        // it and the export must fail.
        QFile blocker(f.files.filePath("blocker"));
        blocker.open(QIODevice::WriteOnly);
        f.contacts->exporter().setFolder(blocker.fileName());
        exportButton->click();
        // The spy keeps counting from the first export, so the second report is awaited as 2; a
        // failed export reports its end as well.
        QTRY_COMPARE(finished.size(), 2);
        QVERIFY(shownText(screen.get(), "exportErrorCard").startsWith("Error: Cannot write "));
        QCOMPARE(shownText(screen.get(), "exportResultCard"), QString());
        QVERIFY(!share->isVisibleTo(screen.get()));
    }

    // Both screens download the template the same way; a copy that cannot be
    // made says why in a message bar.
    void templateIsSavedWhereChosen_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("fails");
        QTest::newRow("export screen") << "/contacts/export" << false;
        QTest::newRow("import screen") << "/contacts/import" << false;
        QTest::newRow("export screen, no copy") << "/contacts/export" << true;
        QTest::newRow("import screen, no copy") << "/contacts/import" << true;
    }
    void templateIsSavedWhereChosen() {
        QFETCH(QString, location);
        QFETCH(bool, fails);
        Fixture f;
        // The folder "missing" is never created, so the copy to it cannot be made.
        const QString copy = f.files.filePath(fails ? "missing/template.csv" : "template.csv");
        FileDialogs::Override dialogs(answering({}, copy));
        auto screen = f.open<QWidget>(location);
        auto* button = screen->findChild<LButton*>("templateButton");
        button->click();
        // No wait precedes this: saving the template is over when the click returns, unlike an
        // export or an import.
        QVERIFY(!button->isLoading());
        if (fails) {
            QVERIFY(MessageBar::currentText(screen.get()).startsWith("Cannot copy "));
            QVERIFY(!QFile::exists(copy));
        } else {
            // The template is a UTF-8 byte order mark and the header alone, without a line break
            // after it.
            QCOMPARE(contentOf(copy), "\xEF\xBB\xBF" + csvHeader);
            QCOMPARE(MessageBar::currentText(screen.get()), QString());
        }
    }

    // 3 contacts created and 25 rows failed: the first 20 errors listed,
    // then how many more, in the reading language.
    void importShowsItsOutcome_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("cards"); // imported, failed
        QTest::addColumn<QString>("firstError");
        QTest::addColumn<QString>("more");
        QTest::newRow("en") << "en" << QStringList{"3 contacts imported", "25 errors"}
                            << "Row 3: Row has 3 columns, expected 8"
                            << "... +5 more";
        QTest::newRow("ar") << "ar" << QStringList{"3 جهات اتصال تم استيرادها", "25 خطأً"}
                            << "صف 3: Row has 3 columns, expected 8"
                            << "... +5 المزيد";
    }
    void importShowsItsOutcome() {
        QFETCH(QString, language);
        QFETCH(QStringList, cards);
        QFETCH(QString, firstError);
        QFETCH(QString, more);
        Fixture f(language);
        // The header is row 1 and Ann row 2, so the first failing line is row 3. Even steps add 13
        // rows with three columns, odd steps 12 rows whose name is only a space; with Bob and Cy
        // after them, 3 of 28 rows are good.
        QByteArray text = csvHeader + "\nAnn,,,,1,0,0,";
        for (int i = 0; i < 25; ++i)
            text += i % 2 ? "\n ,,,,1,0,0," : "\nShort,1,0";
        text += "\nBob,,,,0,1,0,\nCy,,,,0,0,1,";
        FileDialogs::Override dialogs(answering(f.write(text)));
        auto screen = f.open<ContactImportScreen>("/contacts/import");
        auto* bar = screen->findChild<QProgressBar*>("importProgress");
        QList<int> values;
        connect(bar, &QProgressBar::valueChanged, [&](int v) { values << v; });
        ShownAtFinish shown(screen.get());
        auto* importButton = screen->findChild<LButton*>("importButton");
        importButton->click();
        QVERIFY(bar->isVisibleTo(screen.get()) && importButton->isLoading());
        QTRY_COMPARE(shown.finished, 1);
        QVERIFY(!bar->isVisibleTo(screen.get()) && !importButton->isLoading());
        QCOMPARE(values.value(values.size() - 1), 1000);
        // Progress may repeat a value but never steps back, also across rows that fail.
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QCOMPARE(screen->findChild<QLabel*>("importPercent")->text(), "100%");
        QCOMPARE(f.stored(), 3);
        QCOMPARE(shownText(screen.get(), "importedCard"), cards[0]);
        QCOMPARE(shownText(screen.get(), "failedCard"), cards[1]);
        // Failed rows are reported by the failed card and the lines; this card stays away because
        // the file as a whole could be read.
        QCOMPARE(shownText(screen.get(), "importErrorCard"), QString());
        const QStringList lines = shown.errorLines;
        // Twenty listed errors and one closing line make 21, and 25 - 20 gives the 5 named in that
        // line.
        QCOMPARE(lines.size(), ContactImportScreen::shownErrors + 1);
        QCOMPARE(lines.first(), firstError);
        QCOMPARE(lines.last(), more);
    }

    // A taken phone, stored before or by an earlier row, is named in the
    // reading language.
    void importNamesATakenPhoneInTheReadingLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("en") << "en"
                            << QStringList{"Row 3: Phone already exists",
                                           "Row 4: Phone already exists"};
        QTest::newRow("ar") << "ar"
                            << QStringList{"صف 3: رقم الهاتف موجود مسبقاً",
                                           "صف 4: رقم الهاتف موجود مسبقاً"};
    }
    void importNamesATakenPhoneInTheReadingLanguage() {
        QFETCH(QString, language);
        QFETCH(QStringList, lines);
        Fixture f(language);
        await(f.app.ctx().database().transaction([](Session& s) {
            ContactRepository::create(s, {.name = "Ann", .phone = QString("0501")});
        }));
        // Row 2 takes 0502 first, so Cy in row 3 clashes with an earlier row of the file, and Dee
        // in row 4 with the stored Ann. Ann and Bob remain, hence the count of 2.
        FileDialogs::Override dialogs(answering(
            f.write(csvHeader + "\nBob,0502,,,1,0,0,\nCy,0502,,,1,0,0,\nDee,0501,,,1,0,0,")));
        auto screen = f.open<ContactImportScreen>("/contacts/import");
        ShownAtFinish shown(screen.get());
        screen->findChild<LButton*>("importButton")->click();
        QTRY_COMPARE(shown.finished, 1);
        QCOMPARE(shown.errorLines, lines);
        QCOMPARE(f.stored(), 2);
    }

    // Progress shows as a whole percentage, its fraction dropped.
    void importProgressShowsWholePercent() {
        Fixture f;
        FileDialogs::Override dialogs(
            answering(f.write(csvHeader + "\nA,,,,1,0,0,\nB,,,,1,0,0,\nC,,,,1,0,0,")));
        auto screen = f.open<ContactImportScreen>("/contacts/import");
        auto* percent = screen->findChild<QLabel*>("importPercent");
        QStringList shown;
        QSignalSpy finished(screen.get(), &ContactImportScreen::importFinished);
        // The label is read inside the bar's own signal, so the screen has to set the percentage
        // before the bar's value; the other way round each entry would lag one step.
        QMetaObject::Connection watch =
            connect(screen->findChild<QProgressBar*>("importProgress"), &QProgressBar::valueChanged,
                    [&] { shown << percent->text(); });
        screen->findChild<LButton*>("importButton")->click();
        QTRY_COMPARE(finished.size(), 1);
        // The list is destroyed before the screen, so the handler that writes to it is cut off
        // first.
        disconnect(watch);
        // Three rows give 33.3, 66.7 and 100 percent; rounding to the nearest would show 67%.
        QCOMPARE(shown, (QStringList{"33%", "66%", "100%"}));
    }

    // Closing a screen while it works stops nothing: the export's file is
    // written and every row of the import is created.
    void leavingTheScreenLetsTheWorkFinish_data() {
        QTest::addColumn<QString>("location");
        QTest::newRow("export") << "/contacts/export";
        QTest::newRow("import") << "/contacts/import";
    }
    void leavingTheScreenLetsTheWorkFinish() {
        QFETCH(QString, location);
        Fixture f;
        f.add({"Ann", "Bob"});
        QByteArray text = csvHeader;
        for (int i = 0; i < 600; ++i)
            text += "\nImported " + QByteArray::number(i) + ",,,,1,0,0,";
        FileDialogs::Override dialogs(answering(f.write(text)));
        auto screen = f.open<QWidget>(location);
        screen->findChild<LButton*>(location.endsWith("export") ? "exportButton" : "importButton")
            ->click();
        // The screen goes right after the click with no event loop pass between, so its work has
        // to end without it. No signal can be awaited any more, and the test polls the folder or
        // the store instead.
        screen.reset();
        if (location.endsWith("export")) {
            const QDir documents(f.contacts->exporter().folder());
            QTRY_COMPARE(documents.entryList({"contacts_export_*.csv"}, QDir::Files).size(), 1);
        } else {
            // The two contacts added first and the 600 imported rows.
            QTRY_COMPARE(f.stored(), 602);
        }
    }

    void importWithoutRowsOrFileShowsNoResult_data() {
        QTest::addColumn<QByteArray>("bytes"); // empty: the picker is cancelled
        QTest::addColumn<QString>("error");    // the error card's text begins so
        QTest::newRow("header only") << csvHeader << QString();
        // The byte E9 followed by a comma is not a valid UTF-8 sequence, so the file is refused as
        // a whole.
        QTest::newRow("not UTF-8") << csvHeader + "\nJos\xE9,,,,1,0,0,"
                                   << "chosen.csv";
        QTest::newRow("cancelled") << QByteArray() << QString();
    }
    void importWithoutRowsOrFileShowsNoResult() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        Fixture f;
        FileDialogs::Override dialogs(answering(bytes.isEmpty() ? QString() : f.write(bytes)));
        auto screen = f.open<ContactImportScreen>("/contacts/import");
        QSignalSpy finished(screen.get(), &ContactImportScreen::importFinished);
        screen->findChild<LButton*>("importButton")->click();
        // A cancelled picker starts nothing and sends no finished signal, so there is only the
        // idle state to check, and at once.
        if (bytes.isEmpty())
            QVERIFY(!screen->isImporting());
        else
            QTRY_COMPARE(finished.size(), 1);
        const QString shownError = shownText(screen.get(), "importErrorCard");
        // An expected text is searched for within the card, since the message may carry more
        // around the file name; an empty one demands that the card is not shown.
        QVERIFY2(error.isEmpty() ? shownError.isEmpty()
                                 : shownError.contains(error + " is not UTF-8 text"),
                 qPrintable(shownError));
        QCOMPARE(shownText(screen.get(), "importedCard"), QString());
        QCOMPARE(shownText(screen.get(), "failedCard"), QString());
        QVERIFY(errorLinesOf(screen.get()).isEmpty());
        QCOMPARE(f.stored(), 0);
    }
};

// The generated .moc is included after the class because a Q_OBJECT class defined in a .cpp has no
// header through which its meta-object code could be built.
LUMORA_TEST_MAIN(TestContactCsvScreens)
#include "tst_contact_csv_screens.moc"
