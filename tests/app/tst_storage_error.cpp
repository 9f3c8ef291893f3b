// The application started over a data file it cannot use shows the storage
// error screen (file and cause, in the language in force) instead of any
// other, leaves the file as it was, and goes on once Retry opens it; so does
// a file found damaged inside while the application runs, which then writes
// nothing more. A queue that cannot be counted shows as an error in the
// shell, never as synced.

#include "app/shell/main_shell.h"
#include "core/db/app_database.h"
#include "core/l10n/shell_screen_texts.h"
#include "core/l10n/storage_texts.h"
#include "shared/widgets/l_button.h"
#include "support/app_fixture.h"
#include "support/older_files.h"
#include "support/raw_sqlite.h"
#include "support/test_main.h"
#include "support/unusable_files.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QSignalSpy>

namespace {

const QString administrator = R"({"id":1,"f_name":"Sara","l_name":"Admin","role_id":1})";

QString labelText(QWidget* root, const char* name) {
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

bool showsStorageError(LumoraApp& root) {
    return root.currentPage() && root.currentPage()->objectName() == "storageErrorScreen";
}

// Overwrites the root page of `table` with bytes that are no b-tree page, as
// a failing disk would, and moves the file's change counter so that an open
// connection reads the page again. The open file's write-ahead log is first
// written into the file and emptied, so that the damaged page is the one read.
void damageTable(const QString& path, const QString& table) {
    int pageSize = 0;
    int root = 0;
    {
        RawSqlite raw(path);
        raw.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        pageSize = raw.scalar("PRAGMA page_size").toInt();
        root =
            raw.scalar("SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'").toInt();
    }
    QVERIFY(pageSize > 0 && root > 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(qint64(root - 1) * pageSize));
    QVERIFY(file.write(QByteArray(pageSize, char(0x5a))) == pageSize);
    QVERIFY(file.seek(24));
    QByteArray counter = file.read(4);
    counter[3] = char(counter[3] + 1);
    QVERIFY(file.seek(24));
    QVERIFY(file.write(counter) == 4);
}

} // namespace

class TestStorageError : public QObject {
    Q_OBJECT

private slots:
    void unusableFileStartsToTheStorageScreen_data() {
        QTest::addColumn<Unusable>("kind");
        QTest::addColumn<QString>("language");
        QTest::addColumn<OpenFailureCause>("cause");
        QTest::newRow("random bytes, English")
            << Unusable::randomBytes << "en" << OpenFailureCause::damaged;
        QTest::newRow("random bytes, Arabic")
            << Unusable::randomBytes << "ar" << OpenFailureCause::damaged;
        QTest::newRow("read-only file, English")
            << Unusable::readOnlyFile << "en" << OpenFailureCause::readOnly;
        QTest::newRow("read-only folder, Arabic")
            << Unusable::readOnlyFolder << "ar" << OpenFailureCause::readOnly;
        QTest::newRow("locked, English") << Unusable::locked << "en" << OpenFailureCause::locked;
    }
    void unusableFileStartsToTheStorageScreen() {
        QFETCH(Unusable, kind);
        QFETCH(QString, language);
        QFETCH(OpenFailureCause, cause);
        std::optional<UnprivilegedFileAccess> access;
        std::unique_ptr<RawSqlite> holder;
        QString path;
        QByteArray before;
        AppFixture fixture(language, {}, std::nullopt, [&](AppContextOptions& options) {
            path = options.databasePath;
            {
                AppDatabase db(path);
                awaitTask(db.insert(db.products(), ProductsCompanion::insert("p1", "Tea", 5.0)));
            }
            QSettings(options.settingsFile, QSettings::IniFormat).setValue("locale", language);
            access.emplace(QFileInfo(path).absolutePath());
            holder = makeUnusable(path, kind);
            before = fileChecksum(path);
        });
        fixture.addFeatures({.splashMinimumTime = std::chrono::milliseconds(20)});
        LumoraApp root(fixture.ctx());
        root.resize(900, 700);
        root.show();

        QTRY_VERIFY(showsStorageError(root));
        const StorageTexts& texts =
            language == "ar" ? StorageTexts::arabic() : StorageTexts::english();
        QCOMPARE(labelText(&root, "storageErrorTitle"), texts.title);
        QCOMPARE(labelText(&root, "storageErrorFile"), QDir::toNativeSeparators(path));
        QCOMPARE(labelText(&root, "storageErrorCause"), texts.causeText(cause));
        // The screen stands whatever the router is told.
        fixture.router().go("/login");
        QVERIFY(showsStorageError(root));

        // Retrying while the cause is still there keeps the screen.
        auto* retry = root.findChild<LButton*>("storageErrorRetry");
        QSignalSpy failed(&fixture.ctx().database(), &Database::openFailed);
        retry->click();
        QTRY_COMPARE(failed.size(), 1);
        QTRY_VERIFY(!retry->isLoading());
        QVERIFY(showsStorageError(root));
        for (const QString& text : visibleTexts(&root))
            QVERIFY2(!text.contains("database") && !text.contains("Error:"), qPrintable(text));
        QCOMPARE(fileChecksum(path), before);

        if (kind == Unusable::randomBytes)
            return;
        // Once the cause is gone, Retry opens the file and the start goes on,
        // still without changing it.
        makeUsableAgain(path, kind, holder);
        QSignalSpy opened(&fixture.ctx().database(), &Database::opened);
        root.findChild<LButton*>("storageErrorRetry")->click();
        QTRY_COMPARE(opened.size(), 1);
        QTRY_VERIFY(!showsStorageError(root));
        QCOMPARE(fixture.router().currentLocation(), "/login");
        QTRY_VERIFY(!fixture.ctx().pendingSyncCountUnreadable());
        QCOMPARE(fileChecksum(path), before);
    }

    // A file made before the search index opens with a band over the page
    // while the index is filled, counting up to the end; then the band goes.
    void aFileFilledAtOpenShowsItsProgress() {
        AppFixture fixture("en", {}, std::nullopt, [&](AppContextOptions& options) {
            makeFileWithoutProductSearch(options.databasePath, 45'000);
        });
        fixture.addFeatures({.splashMinimumTime = std::chrono::milliseconds(20)});
        LumoraApp root(fixture.ctx());
        root.resize(900, 700);
        root.show();
        auto* band = root.findChild<QWidget*>("preparingBand");
        QVERIFY(band && !band->isVisible());
        // Seen after the application took each report in.
        QList<int> shown;
        QStringList texts;
        connect(&fixture.ctx().database(), &Database::preparing, &root, [&] {
            shown << (band->isVisible() ? band->findChild<QProgressBar*>()->value() : -1);
            for (QLabel* label : band->findChildren<QLabel*>())
                texts << label->text();
        });
        QSignalSpy opened(&fixture.ctx().database(), &Database::opened);
        QTRY_VERIFY(!opened.isEmpty() || fixture.ctx().database().openFailure());
        QTRY_VERIFY(!shown.isEmpty() && shown.last() == -1);
        QVERIFY2(shown.size() >= 3, qPrintable(QString::number(shown.size())));
        QCOMPARE(shown.first(), 0);
        QVERIFY(std::is_sorted(shown.begin(), shown.end() - 1));
        QVERIFY(texts.contains(ShellScreenTexts::english().preparingSearch));
        QVERIFY(!band->isVisible());
    }

    // A page damaged inside the file opens normally and fails on its first
    // read: the storage error screen stands in for every screen as at start,
    // no statement runs against the file after it, and Retry keeps the
    // screen while the damage is there.
    void aDamagedPageMetWhileRunningShowsTheStorageScreen() {
        AppFixture fixture;
        fixture.addFeatures({.splashMinimumTime = std::chrono::milliseconds(20)});
        AppDatabase& db = fixture.ctx().database();
        awaitTask(db.run([](Session& s) {
            for (int i = 0; i < 200; ++i)
                s.insert(Product::table(),
                         ProductsCompanion::insert("p" + QString::number(i),
                                                   "Product " + QString::number(i), 5.0));
        }));
        LumoraApp root(fixture.ctx());
        root.resize(900, 700);
        root.show();
        fixture.router().go("/login");
        QTRY_VERIFY(!showsStorageError(root) && root.currentPage());

        const QString path = fixture.folder.filePath("lumora_pos.db");
        // Every call queued so far has ended, so the file is free to change.
        awaitTask(db.run([](Session&) {}));
        damageTable(path, "products");
        const QByteArray damaged = fileChecksum(path);

        QSignalSpy failed(&db, &Database::openFailed);
        QVERIFY_THROWS_EXCEPTION(DatabaseException, awaitTask(db.run([](Session& s) {
                                     return s.select(Product::table(), {});
                                 })));
        QTRY_VERIFY(showsStorageError(root));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(labelText(&root, "storageErrorCause"),
                 StorageTexts::english().causeText(OpenFailureCause::damaged));
        QCOMPARE(labelText(&root, "storageErrorFile"), QDir::toNativeSeparators(path));

        // Nothing is written after it, not even to tables it did not touch.
        QVERIFY_THROWS_EXCEPTION(
            DatabaseException,
            awaitTask(db.insert(db.brands(), BrandsCompanion::insert("b1", "Brand"))));
        fixture.router().go("/login");
        QVERIFY(showsStorageError(root));
        root.findChild<LButton*>("storageErrorRetry")->click();
        QTRY_COMPARE(failed.size(), 2);
        QTRY_VERIFY(!root.findChild<LButton*>("storageErrorRetry")->isLoading());
        QVERIFY(showsStorageError(root));
        QCOMPARE(fileChecksum(path), damaged);
    }

    void unreadableCountShowsAsAnError() {
        AppFixture fixture;
        fixture.signIn(administrator);
        fixture.addFeatures({.splashMinimumTime = std::chrono::milliseconds(20)});
        LumoraApp root(fixture.ctx());
        root.resize(900, 700);
        root.show();
        fixture.router().go("/dashboard");
        QVERIFY(root.shell());
        auto* row = root.shell()->findChild<QLabel*>("syncStatusText");
        QTRY_COMPARE(row->text(), "Sync Complete");

        // The queue table goes away behind the application's back; the next
        // count fails.
        AppDatabase& db = fixture.ctx().database();
        const QString path = fixture.folder.filePath("lumora_pos.db");
        // Every read queued so far has ended, so the file is free to change.
        awaitTask(db.run([](Session&) {}));
        QVERIFY(RawSqlite(path).exec("ALTER TABLE sync_queue RENAME TO sync_queue_aside"));
        emit db.tablesChanged({"sync_queue"});
        const QString unreadable = StorageTexts::english().syncStateUnreadable;
        QTRY_COMPARE(row->text(), unreadable);

        awaitTask(db.run([](Session&) {}));
        QVERIFY(RawSqlite(path).exec("ALTER TABLE sync_queue_aside RENAME TO sync_queue"));
        emit db.tablesChanged({"sync_queue"});
        QTRY_COMPARE(row->text(), "Sync Complete");
    }
};

LUMORA_TEST_MAIN(TestStorageError)
#include "tst_storage_error.moc"
