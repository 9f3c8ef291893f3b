// The product import and export screens offscreen, built through the
// features, with files chosen through the file dialogs' seam.

#include "core/db/app_database.h"
#include "features/products/data/product_csv_export.h"
#include "features/products/ui/products_feature.h"
#include "features/products/ui/screens/product_export_screen.h"
#include "features/products/ui/screens/product_import_screen.h"
#include "features/products/ui/screens/product_list_screen.h"
#include "shared/widgets/file_dialogs.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>

using namespace catalogue_records;

namespace {

// Only the list menu test signs in with this profile. The others build a screen straight from the
// products feature, so they need no session.
const QString csvSignedInProfile = R"({"id":1,"email":"a@b.test","role_id":1})";
// Twelve columns, and each data row in these tests carries eleven commas to match. The template
// test compares the written file with this text byte for byte, so a change to the columns the
// exporter writes has to be made here too.
const QByteArray csvScreenHeader = "Code,Name (EN),Name (AR),Selling Price,Purchase Price,"
                                   "Quantity,Tax%,Discount,Discount Type,Category,Brand,Unit";

// A missing or hidden note reads as an empty string, so a check on its text fails without a crash.
// A note that is shown must hold a label named noteText, because that look-up is not checked for
// null.
QString noteText(QWidget* root, const QString& name) {
    auto* note = root->findChild<QWidget*>(name);
    if (!note || !note->isVisibleTo(root))
        return {};
    return note->findChild<QLabel*>("noteText")->text();
}

// Gives an empty string when no such label is visible, so comparing with the expected words also
// proves that the label is on show.
QString labelText(QWidget* root, const QString& name) {
    auto* label = findVisible<QLabel>(root, name);
    return label ? label->text() : QString();
}

} // namespace

// Every test gets a new application fixture from init(), but all of them share one documents
// folder. Files written by one test are therefore still there for the next, and Qt Test runs the
// slots in the order they are declared.
class TestProductCsvScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> fixture;
    // Lives as long as the test object, not one test. The export tests count the products_export_
    // files in it, so a new test that exports successfully before them would upset their counts.
    QTemporaryDir documents;

    // Looked up on each call because init() replaces the fixture, so a reference kept from an
    // earlier test would dangle.
    ProductsFeature& products() { return fixture->feature<ProductsFeature>(); }
    AppDatabase& db() { return fixture->ctx().database(); }

    // Writes the bytes as given, with no text translation, so line endings and invalid characters
    // reach the importer untouched. An existing file of the same name is replaced, and a short
    // write aborts the whole run.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = documents.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture file");
        // The file closes as it goes out of scope here, which flushes it before the caller hands
        // the path to a screen.
        return path;
    }
    // The import screen also takes the exporter, which supplies its template download. Tests hold
    // the screen in a local variable, so it is destroyed before cleanup() drops the fixture that
    // owns the services.
    std::unique_ptr<ProductImportScreen> importScreen() {
        auto screen = std::make_unique<ProductImportScreen>(ProductImportScreen::Services{
            .importer = products().csvImport(), .exporter = products().csvExport()});
        screen->resize(600, 900);
        // The tests look for visible widgets, so the screen has to be shown even though it runs
        // offscreen.
        screen->show();
        return screen;
    }
    std::unique_ptr<ProductExportScreen> exportScreen() {
        auto screen = std::make_unique<ProductExportScreen>(
            ProductExportScreen::Services{.exporter = products().csvExport()});
        screen->resize(600, 800);
        screen->show();
        return screen;
    }

private slots:
    // Runs before each test. The features must be added before products() can find theirs, and the
    // documents folder is then pointed at the temporary one, where the tests look for templates
    // and exports.
    void init() {
        fixture = std::make_unique<AppFixture>();
        fixture->addFeatures();
        products().csvExport().setDocumentsFolder(documents.path());
    }
    void cleanup() { fixture.reset(); }

    void theListMenuOpensBothScreens() {
        // Signing in comes before the application window is built and before the router is sent to
        // the product list.
        fixture->signIn(csvSignedInProfile);
        LumoraApp root(fixture->ctx());
        root.resize(1200, 700);
        root.show();
        fixture->router().go("/products");
        // The list screen may appear only after the event loop has run, so this polls, as do the
        // later checks that follow a change of route.
        QTRY_VERIFY(root.findChild<ProductListScreen*>());
        auto* menuButton = root.findChild<QToolButton*>("gridMenuButton");
        QVERIFY(menuButton);
        QMenu* menu = menuButton->menu();
        QAction* importAction = menu->findChild<QAction*>("product-import");
        QAction* exportAction = menu->findChild<QAction*>("product-export");
        QVERIFY(importAction && exportAction);
        QCOMPARE(importAction->text(), QString("Import Products"));
        QCOMPARE(exportAction->text(), QString("Export Products"));
        importAction->trigger();
        QTRY_VERIFY(findVisible<ProductImportScreen>(&root, "productImportScreen"));
        QCOMPARE(fixture->router().currentPath(), QString("/products/import"));
        fixture->router().go("/products");
        QTRY_VERIFY(root.findChild<ProductListScreen*>());
        // The button is looked up again because the list was left and reopened in between, and
        // menuButton may belong to a screen that is gone.
        root.findChild<QToolButton*>("gridMenuButton")
            ->menu()
            ->findChild<QAction*>("product-export")
            ->trigger();
        QTRY_VERIFY(findVisible<ProductExportScreen>(&root, "productExportScreen"));
        QCOMPARE(fixture->router().currentPath(), QString("/products/export"));
    }

    // Choosing, importing with progress, the result with its chips and the
    // first 50 of 120 errors, and a new choice clearing it all.
    void importShowsProgressResultAndErrors() {
        QByteArray bytes = csvScreenHeader + "\r\nA1,Tea,,1,,,,,,Drinks,,\r\nA2,Coffee,,2,,,,,,,,";
        for (int i = 0; i < 120; ++i)
            bytes += "\r\nB,,,1,,,,,,,,";
        const QString path = writeFile("products.csv", bytes);
        QString chosen;
        // The lambda holds chosen by reference, so the test changes the dialog's answer by
        // assigning to it. While it is still empty the dialog counts as cancelled.
        FileDialogs::Override dialogs(
            {.chooseFileToOpen = [&](QWidget*, const QString&, const QString&) { return chosen; }});
        auto screen = importScreen();
        auto* button = screen->findChild<LButton*>("importButton");
        QCOMPARE(labelText(screen.get(), "pickTitle"), QString("Choose CSV File"));
        QVERIFY(!button->isEnabled());

        screen->pickFile(); // cancelled
        QVERIFY(!button->isEnabled());
        chosen = path;
        screen->pickFile();
        QCOMPARE(labelText(screen.get(), "pickTitle"), QString("File Selected"));
        QCOMPARE(labelText(screen.get(), "fileName"), QString("products.csv"));
        QVERIFY(button->isEnabled());

        button->click();
        // The click only starts the import. These checks run before control returns to the event
        // loop, which is why they can still see 0%; a wait placed above them would let the import
        // move on.
        QVERIFY(screen->isImporting());
        QVERIFY(button->isLoading());
        QVERIFY(findVisible<QProgressBar>(screen.get(), "importProgress"));
        QCOMPARE(labelText(screen.get(), "importProgressText"), QString("Importing...  0%"));
        QTRY_VERIFY(!screen->isImporting());
        // The value stays at its end after the bar itself is hidden.
        QCOMPARE(screen->progress(), 1.0);
        QVERIFY(!findVisible<QProgressBar>(screen.get(), "importProgress"));
        QCOMPARE(labelText(screen.get(), "importedChip"), QString("2 Imported"));
        QCOMPARE(labelText(screen.get(), "errorChip"), QString("120 Errors"));
        auto* table = findVisible<QWidget>(screen.get(), "importErrorTable");
        QVERIFY(table);
        // Rows added to a shown table show once the event loop has run.
        QTRY_COMPARE(visibleTexts(table).count("This field is required"),
                     ProductImportScreen::listedErrors);
        // Taken after the wait above, once the listed rows are in the table.
        const QStringList cells = visibleTexts(table);
        QCOMPARE(cells.count("Name (EN)"), ProductImportScreen::listedErrors);
        QVERIFY(cells.contains("4") && cells.contains("53") && !cells.contains("54"));
        // 120 errors less the 50 listed leaves 70.
        QCOMPARE(labelText(screen.get(), "moreErrors"), QString("... +70"));
        // Bad rows do not hold back the good ones: Tea and Coffee are stored although 120 other
        // rows failed.
        QCOMPARE(await(db().select(db().products())).size(), 2);

        // The file stays chosen; choosing again clears the outcome.
        QVERIFY(button->isEnabled());
        // The dialog gives the same path again, so it is the act of choosing that clears the
        // result, not a change of file.
        screen->pickFile();
        QVERIFY(!findVisible<QWidget>(screen.get(), "importResultCard"));
        QVERIFY(!findVisible<QWidget>(screen.get(), "importErrorTable"));
    }

    void importOfAGoodFileShowsNoErrorChipOrTable() {
        const QString path = writeFile("ok.csv", csvScreenHeader + "\r\nA,Tea,,1,,,,,,,,");
        FileDialogs::Override dialogs(
            {.chooseFileToOpen = [&](QWidget*, const QString&, const QString&) { return path; }});
        auto screen = importScreen();
        screen->pickFile();
        screen->startImport();
        // Waits for the card itself, so the absence of an error chip and table is checked on a
        // finished result and not on one still to come.
        QTRY_VERIFY(findVisible<QWidget>(screen.get(), "importResultCard"));
        QCOMPARE(labelText(screen.get(), "importedChip"), QString("1 Imported"));
        QVERIFY(!findVisible<QLabel>(screen.get(), "errorChip"));
        QVERIFY(!findVisible<QWidget>(screen.get(), "importErrorTable"));
    }

    void aFileThatIsNotUtf8ShowsTheErrorAndStoresNothing() {
        // The byte E9 is an accented e in Latin-1. In UTF-8 it opens a three-byte sequence, and
        // the comma after it cannot continue one, so the file is not valid UTF-8.
        const QString path = writeFile("latin1.csv", csvScreenHeader + "\r\nA,Caf\xE9,,1,,,,,,,,");
        FileDialogs::Override dialogs(
            {.chooseFileToOpen = [&](QWidget*, const QString&, const QString&) { return path; }});
        auto screen = importScreen();
        screen->pickFile();
        screen->startImport();
        // No result card appears on this path, so the end of the import is the thing to wait for.
        QTRY_VERIFY(!screen->isImporting());
        QVERIFY(noteText(screen.get(), "importErrorNote").startsWith("Error: "));
        QVERIFY(noteText(screen.get(), "importErrorNote").contains("UTF-8"));
        QVERIFY(!findVisible<QWidget>(screen.get(), "importResultCard"));
        // The header and the start of the row are readable, yet nothing from the file may be
        // stored.
        QVERIFY(await(db().select(db().products())).isEmpty());
    }

    // The template is written to the documents folder, the message says
    // where, and a copy goes where the user chooses.
    void templateIsWrittenAndCopied() {
        QTemporaryDir elsewhere;
        const QString copy = elsewhere.filePath("template.csv");
        QStringList revealed;
        // Both calls are replaced: the save dialog answers at once with the copy's path, and the
        // folder that would be revealed is only recorded.
        FileDialogs::Override dialogs(
            {.chooseFileToSave = [&](QWidget*, const QString&, const QString&,
                                     const QString&) { return copy; },
             .revealFolder = [&](const QString& folder) { revealed << folder; }});
        auto screen = importScreen();
        screen->findChild<LButton*>("templateButton")->click();
        const QString written = documents.filePath("products_import_template.csv");
        // The message names the file in the documents folder, not the copy the user chose.
        QCOMPARE(MessageBar::currentText(screen.get()), "Template: " + written);
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The template opens with the three-byte UTF-8 mark and ends right after the header, with
        // no line break.
        QCOMPARE(file.readAll(), "\xEF\xBB\xBF" + csvScreenHeader);
        QVERIFY(QFile::exists(written));
        // Comparing the whole list proves that one folder was revealed, the copy's, and that the
        // documents folder was not.
        QCOMPARE(revealed, QStringList{elsewhere.path()});

        // The parent of this path is an ordinary file, so no folder can exist below it and the
        // write must fail. The setting goes away with the fixture.
        products().csvExport().setDocumentsFolder(writeFile("not-a-folder", "x") + "/below");
        screen->downloadTemplate();
        QVERIFY(MessageBar::currentText(screen.get()).startsWith("Error: "));
    }

    void exportWithoutProductsSaysSo() {
        // The only product is inactive, which the export treats the same as having none.
        product(db(), {.name = "Deleted", .active = false});
        auto screen = exportScreen();
        screen->findChild<LButton*>("exportButton")->click();
        QVERIFY(screen->isExporting());
        QVERIFY(findVisible<QProgressBar>(screen.get(), "exportProgress"));
        QTRY_VERIFY(!screen->isExporting());
        QCOMPARE(noteText(screen.get(), "exportErrorNote"), QString("No products to export"));
        QVERIFY(!findVisible<QWidget>(screen.get(), "exportResult"));
        // A failed export leaves no file behind. The count is zero only because no earlier test
        // has exported into the shared folder.
        QCOMPARE(QDir(documents.path()).entryList({"products_export_*"}, QDir::Files).size(), 0);
    }

    void exportShowsTheFileAndSharesACopy() {
        product(db(), {.name = "Tea"});
        product(db(), {.name = "Coffee"});
        auto screen = exportScreen();
        screen->startExport();
        QTRY_VERIFY(findVisible<QWidget>(screen.get(), "exportResult"));
        QVERIFY(!findVisible<QProgressBar>(screen.get(), "exportProgress"));
        // The bar is hidden by now, so it is found by name alone. It counts products, not percent,
        // and so ends at 2.
        QCOMPARE(screen->findChild<QProgressBar*>("exportProgress")->value(), 2);
        QCOMPARE(labelText(screen.get(), "exportCount"), QString("2 Products"));
        const QStringList files =
            QDir(documents.path()).entryList({"products_export_*.csv"}, QDir::Files);
        // One file for the whole export, and none left by the tests before it.
        QCOMPARE(files.size(), 1);
        const QString written = documents.filePath(files[0]);
        QCOMPARE(labelText(screen.get(), "exportPath"), QDir::toNativeSeparators(written));

        QTemporaryDir elsewhere;
        QString suggested;
        // Set up only now, since the export above wrote to the documents folder without asking for
        // a path.
        FileDialogs::Override dialogs(
            {.chooseFileToSave =
                 [&](QWidget*, const QString&, const QString& suggestedPath, const QString&) {
                     suggested = suggestedPath;
                     return elsewhere.filePath("mine.csv");
                 },
             .revealFolder = [](const QString&) {}});
        screen->findChild<LButton*>("shareButton")->click();
        // The dialog starts from the exported file's own path, and the copy goes wherever the
        // dialog answers.
        QCOMPARE(suggested, written);
        QVERIFY(QFile::exists(elsewhere.filePath("mine.csv")));
        QVERIFY(findVisible<QWidget>(screen.get(), "exportResult"));
    }
};

// The generated moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
LUMORA_TEST_MAIN(TestProductCsvScreens)
#include "tst_product_csv_screens.moc"
