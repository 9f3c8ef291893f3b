/*
 * Takes the database layer through its life on real files: opening on first use, creating or
 * upgrading the schema, transactions, watches that re-run their query, and closing. Calls return
 * tasks that the tests await, while notices of changed tables come later through the event loop. A
 * test that expects a notice waits for it, and one that expects none first lets the database
 * settle. Results are checked through the layer itself, through a log of its statements, or
 * through a RawSqlite connection that goes around it.
 */
#include "core/db/app_database.h"
#include "support/db_test_support.h"
#include "support/raw_sqlite.h"
#include "support/test_main.h"

#include <QFile>
#include <QSignalSpy>

#include <atomic>

namespace {

// The defaults leave the id as the only thing a test must choose; reusing an id makes the insert
// fail on the duplicate key.
ProductsCompanion newProduct(const QString& id, const QString& name = QStringLiteral("Tea"),
                             double price = 5.0) {
    return ProductsCompanion::insert(id, name, price);
}

// A schema whose creation can be counted or made to fail.
DatabaseOptions stubOptions(const QString& path, std::function<void(Session&)> onCreate) {
    SchemaStrategy schema;
    schema.version = 27;
    schema.onCreate = std::move(onCreate);
    // The path is captured by copy, so the function stays valid after the caller's string is gone.
    return DatabaseOptions{[path] { return path; }, schema};
}

} // namespace

class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    void constructionOpensNothing() {
        TempDatabaseFile file;
        StatementLog log;
        {
            AppDatabase idle(file.path());
            // The observer is set before anything could open the file, so the log would show any
            // statement run on the way.
            idle.setStatementObserver(log.observer());
            // What the construction left for later runs; closing waits for
            // every call the worker was given.
            QCoreApplication::processEvents();
            idle.close();
        }
        QVERIFY(!QFile::exists(file.path()));
        QVERIFY(log.take().isEmpty());

        AppDatabase db(file.path());
        // The first real call is what creates the file and its schema.
        QCOMPARE(await(db.select(db.products())).size(), 0);
        QVERIFY(QFile::exists(file.path()));
        RawSqlite raw(file.path());
        QCOMPARE(raw.userVersion(), AppDatabase::schemaVersion);
        // Counts the tables of the whole schema and has to change when a table is added or
        // dropped.
        QCOMPARE(raw.tableNames().size(), 36);
    }

    void concurrentFirstCallsOpenOnce() {
        TempDatabaseFile file;
        // Atomic because the creation callback may run on another thread than the one that reads
        // the count.
        std::atomic<int> creations = 0;
        Database db(stubOptions(file.path(), [&](Session& s) {
            ++creations;
            s.customStatement("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
        }));
        std::vector<QCoro::Task<qint64>> calls;
        // All ten calls are started before the first is awaited, so they compete to be the one
        // that opens the file.
        for (int i = 0; i < 10; ++i)
            calls.push_back(db.run([i](Session& s) {
                return qint64(
                    s.customUpdate("INSERT INTO t (v) VALUES (?)", {QString::number(i)}, {"t"}));
            }));
        for (auto& call : calls)
            QCOMPARE(await(std::move(call)), 1);
        // A second creation would also have failed, since table t would already exist.
        QCOMPARE(creations.load(), 1);
        QCOMPARE(RawSqlite(file.path()).scalar("SELECT COUNT(*) FROM t"), "10");
    }

    void failedCreateLeavesFileUnstampedAndFailsEveryCall() {
        TempDatabaseFile file;
        Database db(stubOptions(file.path(), [](Session& s) {
            // This statement succeeds and the next is a syntax error, so the table made here has
            // to be undone with the failed creation.
            s.customStatement("CREATE TABLE first_one (id TEXT)");
            s.customStatement("CREATE TABLE broken (");
        }));
        QString firstError, secondError;
        try {
            await(db.customSelect("SELECT 1"));
        } catch (const DatabaseException& e) {
            firstError = e.what();
        }
        try {
            await(db.customSelect("SELECT 1"));
        } catch (const DatabaseException& e) {
            secondError = e.what();
        }
        QVERIFY(!firstError.isEmpty());
        // Had first_one stayed behind, another attempt would stop at that table with a different
        // message.
        QCOMPARE(secondError, firstError);

        RawSqlite raw(file.path());
        // Zero is what SQLite reports for a file that was never stamped, so the file does not pass
        // for one with a finished schema.
        QCOMPARE(raw.userVersion(), 0);
        QVERIFY(raw.tableNames().isEmpty());
    }

    void storedVersionDecidesTheSchemaWork_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("upgradeCalls");
        QTest::newRow("current") << AppDatabase::schemaVersion << 0;
        // A higher stored version goes through onUpgrade as well, and the file ends up stamped
        // with the lower schemaVersion.
        QTest::newRow("newer") << AppDatabase::schemaVersion + 1 << 1;
        QTest::newRow("older") << 5 << 1;
    }
    void storedVersionDecidesTheSchemaWork() {
        QFETCH(int, stored);
        QFETCH(int, upgradeCalls);
        TempDatabaseFile file;
        SchemaStrategy schema = AppDatabase::migration();
        {
            // Every table and index is there, so only the version decides.
            RawSqlite raw(file.path());
            for (const SchemaObject& object : schema.required())
                QVERIFY(raw.exec(object.createSql));
            QVERIFY(raw.exec(QString("PRAGMA user_version = %1").arg(stored)));
        }
        int upgrades = 0;
        QPair<int, int> versions;
        // Replaces the real upgrade with a counter, so no migration step runs. It must be set
        // before the schema is copied into the options below.
        schema.onUpgrade = [&](Session&, int from, int to) {
            ++upgrades;
            versions = {from, to};
        };
        StatementLog log;
        Database db(DatabaseOptions{[&] { return file.path(); }, schema});
        db.setStatementObserver(log.observer());
        // The select is what opens the file and sets off the version check.
        QCOMPARE(await(db.select(Product::table())).size(), 0);
        QCOMPARE(upgrades, upgradeCalls);
        // For the current version the callback is not run and the pair is never filled in.
        if (upgradeCalls)
            QCOMPARE(versions, qMakePair(stored, AppDatabase::schemaVersion));
        // The tables and indexes already exist, so none may be created again, whatever version was
        // stored.
        for (const QString& sql : log.take())
            QVERIFY2(!sql.startsWith("CREATE"), qPrintable(sql));
        // Closed first so that the raw connection reads the file after the layer is done with it.
        db.close();
        QCOMPARE(RawSqlite(file.path()).userVersion(), AppDatabase::schemaVersion);
    }

    void throwingTransactionLeavesNothingWhileOthersWait() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        StatementLog log;
        db.setStatementObserver(log.observer());
        QSignalSpy notices(&db, &Database::tablesChanged);

        auto failing = db.transaction([&db](Session& s) {
            s.insert(db.products(), newProduct("a"));
            throw std::runtime_error("no stock");
        });
        // Issued while the transaction has not been awaited yet. It must neither join that
        // transaction, where the rollback would take it along, nor fail because of it.
        auto outside = db.insert(db.products(), newProduct("b"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(std::move(failing)));
        await(std::move(outside));

        const auto rows = await(db.select(db.products()));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.front().id, "b");
        const QStringList statements = log.take();
        const qsizetype rollback = statements.indexOf("ROLLBACK");
        // The transaction's own insert matches this pattern too, so the last match is the one
        // wanted. A string list matches an expression against whole entries, hence the ".*" at the
        // end.
        const qsizetype insertB =
            statements.lastIndexOf(QRegularExpression("INSERT INTO \"products\".*"));
        QVERIFY(rollback >= 0);
        QVERIFY2(insertB > rollback, "the outside write ran inside the transaction");
        // Only the outside write was announced.
        QVERIFY(waitUntil([&] { return notices.size() == 1; }));
        // One notice has come; settling gives a wrong second one, from the transaction undone,
        // time to show up.
        settleDatabase(db);
        QCOMPARE(notices.size(), 1);
    }

    void transactionCommitsTogetherAndReturnsItsResult() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const qint64 count = await(db.transaction([&db](Session& s) {
            s.insert(db.products(), newProduct("a"));
            s.insert(db.products(), newProduct("b"));
            // A nested transaction is a savepoint: its failure leaves the outer work.
            try {
                s.transaction([&db](Session& inner) {
                    inner.insert(db.products(), newProduct("c"));
                    inner.insert(db.products(), newProduct("a")); // duplicate key
                });
            } catch (const DatabaseException&) {
            }
            // "c" went in before the duplicate and is undone with it, which makes the count 2 and
            // not 3. The exception is caught inside the outer work, since letting it out would
            // undo "a" and "b" as well.
            return s.count(db.products());
        }));
        QCOMPARE(count, 2);
        // Read over a separate connection, which sees only what was committed.
        QCOMPARE(RawSqlite(file.path()).column("SELECT id FROM products ORDER BY id"),
                 QStringList({"a", "b"}));
    }

    void watchesFollowCommittedChangesOnly() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        auto watch = db.watchSelect(db.products(), Query{.orderBy = "id"});
        // The spy counts every result from here on: the first, empty one makes 1 and the insert of
        // "a" makes 2. The later checks build on that running count.
        QSignalSpy changed(watch.get(), &WatchBase::changed);
        QVERIFY(changed.wait(kTestWaitMs));
        QCOMPARE(watch->value()->size(), 0);
        auto settle = [&] {
            // Every notice and the re-run it caused have arrived.
            settleDatabase(db);
            return changed.size();
        };

        await(db.insert(db.products(), newProduct("a")));
        QVERIFY(waitUntil([&] { return changed.size() == 2; }));
        QCOMPARE(watch->value()->size(), 1);

        // Refused writes and updates that change nothing send no notice.
        QVERIFY_THROWS_EXCEPTION(InvalidDataException,
                                 await(db.insert(db.products(), ProductsCompanion{.id = "x"})));
        // "a" is already stored, so the key clashes.
        QVERIFY_THROWS_EXCEPTION(DatabaseException,
                                 await(db.insert(db.products(), newProduct("a"))));
        QCOMPARE(
            await(db.update(db.products(), ProductsCompanion{.synced = true}, "id = ?", {"none"})),
            0);
        // No row has the id "none"; the call succeeds with zero rows changed.
        QCOMPARE(await(db.remove(db.products(), "id = ?", {"none"})), 0);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(db.transaction([&db](Session& s) {
                                     // This insert succeeds by itself; only the rollback after it
                                     // keeps it from being announced.
                                     s.insert(db.products(), newProduct("rolled-back"));
                                     throw std::runtime_error("undo");
                                 })));
        // Still the first result and the insert of "a": none of the five calls above caused a
        // re-run.
        QCOMPARE(settle(), 2);

        // A transaction is announced after its commit: a burst gives at least one re-run.
        await(db.transaction([&db](Session& s) {
            for (const char* id : {"b", "c", "d"})
                s.insert(db.products(), newProduct(id));
        }));
        QVERIFY(waitUntil([&] { return watch->value()->size() == 4; }));
        // How many re-runs three inserts cause is not fixed, so the count is taken here as the new
        // base. At least one on top of the 2 before makes 3.
        const int afterBurst = settle();
        QVERIFY(afterBurst >= 3);

        // A custom update names the tables it writes.
        QCOMPARE(await(db.customUpdate("UPDATE products SET name = ? WHERE id = ?",
                                       {"Green tea", "a"}, {"products"})),
                 1);
        // One committed update gives exactly one more result.
        QVERIFY(waitUntil([&] { return changed.size() == afterBurst + 1; }));
        // The watch sorts by id, which puts "a" first.
        QCOMPARE(watch->value()->front().name, "Green tea");

        // Writes to other tables do not concern this watch.
        await(db.run([](Session& s) {
            s.customStatement("CREATE TABLE other (v TEXT)");
            s.customUpdate("INSERT INTO other VALUES ('x')", {}, {"other"});
        }));
        QCOMPARE(settle(), afterBurst + 1);
    }

    void closeEndsWatchesAndLaterCalls() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        // The watch is given its table by name beside the SQL text, in the same way customUpdate
        // names the tables it writes.
        auto watch = db.watchCustom("SELECT COUNT(*) AS n FROM products", {}, {"products"});
        QSignalSpy finished(watch.get(), &WatchBase::finished);
        QSignalSpy changed(watch.get(), &WatchBase::changed);
        QVERIFY(changed.wait(kTestWaitMs));
        QCOMPARE(watch->value()->front().integer("n"), 0);
        db.close();
        // Checked without waiting: the watch has been told of its end by the time close() returns.
        QCOMPARE(finished.size(), 1);
        QVERIFY(db.isClosed());
        // A call made after closing fails with an exception and does not open the file again.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, await(db.select(db.products())));
        // Closing a second time has to be accepted.
        db.close();
    }

    void selectSingleRefusesSeveralRows() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        // Both products are named "Tea", so a search by name finds two rows while a search by id
        // finds one.
        await(db.insert(db.products(), newProduct("a", "Tea")));
        await(db.insert(db.products(), newProduct("b", "Tea")));
        // No match is a normal, empty result. Only several matches are an error, as the last check
        // shows, because picking one of them would hide that the condition was not unique.
        QVERIFY(!await(db.selectSingle(db.products(), Query{.where = "id = ?", .args = {"z"}})));
        QCOMPARE(await(db.selectSingle(db.products(), Query{.where = "id = ?", .args = {"b"}}))->id,
                 "b");
        QVERIFY_THROWS_EXCEPTION(
            DatabaseException,
            await(db.selectSingle(db.products(), Query{.where = "name = ?", .args = {"Tea"}})));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
