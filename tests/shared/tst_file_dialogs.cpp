/*
 * Drives the CSV open and save-copy dialogs with no real dialog on screen: each test installs
 * lambdas that stand in for the user's choice and for showing a folder, then calls the function
 * under test. The lambdas record what they were asked into locals of the test, which are compared
 * afterwards with the returned path and the files on disk. Real files live in temporary
 * directories, removed when each test ends.
 */
#include "shared/widgets/file_dialogs.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that can't be opened gives "(missing)", so a comparison tells it apart from an empty
// file, which gives an empty array.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// QVERIFY returns from this helper alone: after a failed open the calling test is marked failed
// but still runs on. The bytes reach the disk when `file` closes on return.
void writeContent(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT

private slots:
    void openOffersCsvFilesAndCancelChangesNothing() {
        // The ".." is deliberate: "/tmp/data/../data/products.csv" must come back as
        // "/tmp/data/products.csv", so the result is the cleaned path and not the raw answer.
        QString answer = QStringLiteral("/tmp/data/../data/products.csv");
        QString filterAsked;
        FileDialogs::Override dialogs(
            {.chooseFileToOpen = [&](QWidget*, const QString&, const QString& filter) {
                filterAsked = filter;
                return answer;
            }});
        QCOMPARE(FileDialogs::openCsvFile(nullptr, "Choose"),
                 std::optional<QString>("/tmp/data/products.csv"));
        QVERIFY(filterAsked.contains("*.csv"));
        // The lambda holds `answer` by reference, so clearing it turns the next call into a
        // cancel, with the same override in place.
        answer.clear();
        QCOMPARE(FileDialogs::openCsvFile(nullptr, "Choose"), std::nullopt);
    }

    // The copy lands where the user chose, replacing a file there, and its
    // folder is shown; cancelling copies nothing and shows nothing.
    void saveCopyPutsTheFileWhereChosen_data() {
        QTest::addColumn<QString>("chosen"); // relative to the target folder; "" cancels
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << "copy.csv" << false;
        QTest::newRow("replaces a file") << "copy.csv" << true;
        QTest::newRow("cancelled") << "" << false;
    }
    void saveCopyPutsTheFileWhereChosen() {
        QFETCH(QString, chosen);
        QFETCH(bool, existing);
        QTemporaryDir source;
        QTemporaryDir target;
        const QString exported = source.filePath("products_export_1.csv");
        // The literal is split because a hex escape takes every hex digit after it: joined, the
        // "C" of "Code" would be read as part of \xBF.
        writeContent(exported, "\xEF\xBB\xBF"
                               "Code");
        const QString wanted = chosen.isEmpty() ? QString() : target.filePath(chosen);
        if (existing)
            writeContent(wanted, "older");
        QString suggested;
        QStringList revealed;
        // The lambdas write to `suggested` and `revealed` by reference, so both are declared first
        // and outlive the override.
        FileDialogs::Override dialogs(
            {.chooseFileToSave =
                 [&](QWidget*, const QString&, const QString& suggestedPath, const QString&) {
                     suggested = suggestedPath;
                     return wanted;
                 },
             .revealFolder = [&](const QString& folder) { revealed << folder; }});
        const std::optional<QString> copy = FileDialogs::saveCopy(nullptr, "Share", exported);
        QCOMPARE(suggested, exported);
        // Checked before the cancel branch, so every row proves the export stays in place
        // unchanged: it is copied, not moved.
        QCOMPARE(contentOf(exported), QByteArray("\xEF\xBB\xBF"
                                                 "Code"));
        if (chosen.isEmpty()) {
            QCOMPARE(copy, std::nullopt);
            QVERIFY(revealed.isEmpty());
            return;
        }
        QCOMPARE(copy, std::optional<QString>(wanted));
        QCOMPARE(contentOf(wanted), QByteArray("\xEF\xBB\xBF"
                                               "Code"));
        // Comparing the whole list also proves the folder was shown exactly once.
        QCOMPARE(revealed, QStringList{target.path()});
    }

    // The chosen path equals the source, where deleting the target before copying would lose the
    // only file.
    void saveCopyOntoTheFileItselfKeepsIt() {
        QTemporaryDir dir;
        const QString exported = dir.filePath("products_import_template.csv");
        writeContent(exported, "header");
        QStringList revealed;
        FileDialogs::Override dialogs(
            {.chooseFileToSave = [&](QWidget*, const QString&, const QString& suggestedPath,
                                     const QString&) { return suggestedPath; },
             .revealFolder = [&](const QString& folder) { revealed << folder; }});
        QCOMPARE(FileDialogs::saveCopy(nullptr, "Share", exported), std::optional(exported));
        QCOMPARE(contentOf(exported), QByteArray("header"));
        QCOMPARE(revealed, QStringList{dir.path()});
    }

    void aCopyThatCannotBeMadeThrows() {
        QTemporaryDir dir;
        const QString exported = dir.filePath("a.csv");
        writeContent(exported, "x");
        bool revealed = false;
        // The folder "missing" is never created, so "missing/b.csv" can't be written.
        FileDialogs::Override dialogs(
            {.chooseFileToSave = [&](QWidget*, const QString&, const QString&,
                                     const QString&) { return dir.filePath("missing/b.csv"); },
             .revealFolder = [&](const QString&) { revealed = true; }});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 FileDialogs::saveCopy(nullptr, "Share", exported));
        QVERIFY(!revealed);
    }
};

LUMORA_TEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
