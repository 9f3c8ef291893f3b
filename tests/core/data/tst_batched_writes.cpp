/*
 * Drives writeInBatches over numbered rows in a temporary database and checks which rows survive a
 * failure, when the run ends early, and where progress reports go. RowScript writes a sync queue
 * row for each index and then throws for chosen ones; storedRows reads back the ids that stayed.
 * The statement log shows how the work was split into transactions and savepoints. Reports to a
 * receiver are delivered through its event loop, so tests that count them must let events run
 * first.
 */
#include "core/data/batched_writes.h"
#include "core/data/repository_support.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QPointer>
#include <QRegularExpression>
#include <QThread>

namespace {

// Each row queues one change under its index; `failing` rows queue theirs and
// then throw, so an undone row shows as a missing queue row.
struct RowScript {
    QSet<qsizetype> failing;
    // No index is -1, so a script left at its defaults never stops the run.
    qsizetype stopAt = -1;
    bool throwsNonStandard = false;

    // The change is queued before anything is thrown. Otherwise a refused row would have written
    // nothing, and its absence would not show that it was undone.
    void write(Session& session, qsizetype index) const {
        queueChange(session, "row", QString::number(index),
                    ChangeRoute{.operation = "create", .endpoint = "/row", .method = "POST"},
                    JsonObject{{"index", qint64(index)}});
        // An int cannot be handed to onFailure, which takes a std::exception, so this failure ends
        // the run without the handler having a say.
        if (index == stopAt && throwsNonStandard)
            throw 42;
        if (failing.contains(index) || index == stopAt)
            throw std::runtime_error(QStringLiteral("row %1 refused").arg(index).toStdString());
    }
};

// No sort order is requested; the tests compare the ids in the order in which their rows were
// queued.
QStringList storedRows(AppDatabase& db) {
    QStringList ids;
    for (const auto& row : await(db.select(db.syncQueue())))
        ids << row.entityId;
    return ids;
}

} // namespace

class TestBatchedWrites : public QObject {
    Q_OBJECT

private slots:
    // A failing row is undone alone; every row reports progress on the
    // receiver's thread, in order, and batches are transactions of their size.
    void failingRowsAreUndoneAloneAndProgressFollowsEachRow() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        StatementLog statements;
        db.setStatementObserver(statements.observer());
        QVERIFY(storedRows(db).isEmpty()); // the file is open and its schema made
        // Throws away the statements that opened the file, leaving only those of the run to be
        // counted below.
        statements.take();
        // With batches of three, the seven rows split into 0 to 2, 3 to 5, and 6 alone. Rows 1 and
        // 4 each fail in the middle of a full batch.
        RowScript script{.failing = {1, 4}};
        QList<qsizetype> failed;
        QList<std::pair<qsizetype, qsizetype>> progress;
        QObject receiver;
        const batched_writes::Outcome outcome = await(batched_writes::writeInBatches(
            db, {.count = 7,
                 .writeRow = [&script](Session& s, qsizetype i) { script.write(s, i); },
                 .onFailure =
                     [&failed](qsizetype index, const std::exception& error) {
                         failed << index;
                         Q_ASSERT(QString(error.what()).startsWith("row"));
                         return batched_writes::AfterFailure::goOn;
                     },
                 .progress = ProgressRelay(
                     [&progress, &receiver](qsizetype done, qsizetype total) {
                         QCOMPARE(QThread::currentThread(), receiver.thread());
                         progress.append({done, total});
                     },
                     &receiver),
                 .batchSize = 3}));
        QCOMPARE(outcome.written, 5);
        QCOMPARE(outcome.failed, 2);
        QCOMPARE(failed, (QList<qsizetype>{1, 4}));
        QCOMPARE(storedRows(db), (QStringList{"0", "2", "3", "5", "6"}));
        // The reports are posted to the receiver and may still be under way when the run's result
        // is in. A failed row is reported as well, hence seven reports for five written rows.
        QTRY_COMPARE(progress.size(), 7);
        for (qsizetype i = 0; i < 7; ++i)
            QCOMPARE(progress[i], std::make_pair(i + 1, qsizetype(7)));
        const QStringList run = statements.take();
        // Seven rows in batches of three need three transactions, the last holding a single row.
        QCOMPARE(run.count("BEGIN"), 3);
        QCOMPARE(run.count("COMMIT"), 3);
        // One savepoint for each row is what lets a failing row be rolled back while the rest of
        // its batch is committed.
        QCOMPARE(run.filter(QRegularExpression("^SAVEPOINT")).size(), 7);
    }

    // A stopping failure keeps the rows before it, in its batch too, and
    // reaches the caller; no row after it is written.
    void aStoppingFailureKeepsTheRowsBeforeIt_data() {
        QTest::addColumn<bool>("nonStandard");
        QTest::addColumn<bool>("withHandler");
        QTest::newRow("handler says stop") << false << true;
        QTest::newRow("no handler") << false << false;
        QTest::newRow("not a std::exception") << true << true;
    }
    void aStoppingFailureKeepsTheRowsBeforeIt() {
        QFETCH(bool, nonStandard);
        QFETCH(bool, withHandler);
        TempDatabaseFile file;
        AppDatabase db(file.path());
        // The batches are 0 to 2, 3 to 5 and 6 to 8. Row 1 can be passed over by a handler, row 4
        // ends the run, and row 3 shares a batch with row 4.
        RowScript script{.failing = {1}, .stopAt = 4, .throwsNonStandard = nonStandard};
        qsizetype lastProgress = 0;
        batched_writes::Steps steps{
            .count = 9,
            .writeRow = [&script](Session& s, qsizetype i) { script.write(s, i); },
            .progress = ProgressRelay(
                [&lastProgress](qsizetype done, qsizetype) { lastProgress = done; }, nullptr),
            .batchSize = 3};
        // Without a handler the first failure ends the run, so it stops at row 1 and never gets to
        // row 4.
        if (withHandler)
            steps.onFailure = [](qsizetype index, const std::exception&) {
                return index == 4 ? batched_writes::AfterFailure::stop
                                  : batched_writes::AfterFailure::goOn;
            };
        bool thrown = false;
        try {
            await(batched_writes::writeInBatches(db, steps));
        } catch (const std::runtime_error& error) {
            thrown = true;
            QCOMPARE(QString(error.what()),
                     withHandler ? QString("row 4 refused") : "row 1 refused");
        } catch (int) {
            thrown = true;
        }
        QVERIFY(thrown);
        // With a handler, row 1 is undone, row 4 stops the run, and row 3 is kept although its
        // batch was cut short. Without one, only row 0 comes before the failure.
        QCOMPARE(storedRows(db), (withHandler ? QStringList{"0", "2", "3"} : QStringList{"0"}));
        // Rows 0 to 3 make four reports, the skipped row 1 among them; the row that stops the run
        // is not reported. The relay has no receiver, and its last report is in once the run has
        // been awaited.
        QCOMPARE(lastProgress, withHandler ? 4 : 1);
    }

    // A receiver gone before the run starts, or after the reports were
    // posted but before they arrive, hears nothing; the rows are written.
    void aReceiverGoneHearsNothing_data() {
        QTest::addColumn<bool>("goneBeforeTheRun");
        QTest::newRow("gone before the run") << true;
        QTest::newRow("gone before delivery") << false;
    }
    void aReceiverGoneHearsNothing() {
        QFETCH(bool, goneBeforeTheRun);
        TempDatabaseFile file;
        AppDatabase db(file.path());
        RowScript script;
        int reports = 0;
        // Held by pointer so that the test can destroy it either before the run or while reports
        // are waiting.
        auto receiver = std::make_unique<QObject>();
        const ProgressRelay progress([&reports](qsizetype, qsizetype) { ++reports; },
                                     receiver.get());
        if (goneBeforeTheRun)
            receiver.reset();
        auto task = batched_writes::writeInBatches(
            db, {.count = 3,
                 .writeRow = [&script](Session& s, qsizetype i) { script.write(s, i); },
                 .progress = progress});
        // This thread has not been back in its event loop since the run was started, so no posted
        // report can have been delivered yet. In the other case the pointer is already null and
        // this does nothing.
        receiver.reset();
        QCOMPARE(await(std::move(task)).written, 3);
        // Gives any report still queued its chance to arrive; without this the zero below would
        // prove little.
        QCoreApplication::processEvents();
        QCOMPARE(reports, 0);
        QCOMPARE(storedRows(db).size(), 3);
    }
};

LUMORA_TEST_GUILESS_MAIN(TestBatchedWrites)
#include "tst_batched_writes.moc"
