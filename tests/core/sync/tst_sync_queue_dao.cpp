#include "core/db/unsynced_transaction.h"
#include "core/sync/sync_queue_dao.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QUuid>

namespace {

QueuedChange change(const QString& id, qint64 priority = 1) {
    return QueuedChange{"brand", id, "create", R"({"name":"B"})", "/brand/store", "POST", priority};
}

// A row as an older pass may have left it.
qint64 insertRow(AppDatabase& db, const QString& id, const QString& status, qint64 retries,
                 const QDateTime& createdAt, qint64 priority = 1) {
    auto row = SyncQueueCompanion::insert("brand", id, "update", "{}", "/brand/update", "PUT");
    row.status = status;
    row.retryCount = retries;
    row.createdAt = createdAt;
    row.priority = priority;
    row.errorMessage = QStringLiteral("earlier failure");
    return await(db.insert(db.syncQueue(), row));
}

QStringList entityIds(const QList<SyncQueueData>& rows) {
    QStringList ids;
    for (const auto& row : rows)
        ids << row.entityId;
    return ids;
}

} // namespace

class TestSyncQueueDao : public QObject {
    Q_OBJECT

private slots:
    void enqueueStoresDefaultsAndAFreshKey() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        await(dao.enqueue(change("a")));
        await(dao.enqueue(change("b")));
        const auto rows = await(dao.getPending());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].status, QString("pending"));
        QCOMPARE(rows[0].priority, 1);
        QCOMPARE(rows[0].retryCount, 0);
        QVERIFY(!rows[0].errorMessage);
        QCOMPARE(rows[0].idempotencyKey.size(), 36);
        QVERIFY(rows[0].idempotencyKey != rows[1].idempotencyKey);
    }

    void onEnqueuedFollowsCommitOnly() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        int calls = 0;
        dao.setOnEnqueued([&] { ++calls; });

        await(dao.enqueue(change("a")));
        QVERIFY(waitUntil([&] { return calls == 1; }));

        // Inside a caller's transaction that rolls back: no row, no call.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(db.transaction([](Session& s) {
                                     SyncQueueDao::enqueue(s, change("b"));
                                     throw std::runtime_error("business write failed");
                                 })));
        // A committed transaction queuing two changes arms once, after commit.
        await(db.transaction([](Session& s) {
            SyncQueueDao::enqueue(s, change("c"));
            SyncQueueDao::enqueue(s, change("d"));
        }));
        QVERIFY(waitUntil([&] { return calls == 2; }));
        settleDatabase(db);
        QCOMPARE(calls, 2);
        QCOMPARE(entityIds(await(dao.getAll())).size(), 3);
        // Other writes to the queue arm nothing.
        await(dao.markStatus(1, "failed"));
        settleDatabase(db);
        QCOMPARE(calls, 2);
    }

    void sendableOrderAndExhaustedRows() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        const QDateTime now = QDateTime::currentDateTime();
        insertRow(db, "old-p1", "pending", 0, now.addDays(-3), 1);
        insertRow(db, "new-p0", "pending", 0, now, 0);
        insertRow(db, "failed-9", "failed", 9, now.addSecs(-10), 1);
        insertRow(db, "exhausted", "failed", 10, now.addSecs(-20), 1);
        insertRow(db, "done", "completed", 0, now.addSecs(-30), 1);
        insertRow(db, "p2", "pending", 0, now.addDays(-5), 2);
        const auto watch = dao.watchPendingCount();
        QVERIFY(waitUntil([&] { return watch->value() == 4; }));

        const auto claimed = await(dao.claimPending());
        QCOMPARE(entityIds(claimed), (QStringList{"new-p0", "old-p1", "failed-9", "p2"}));
        for (const auto& row : await(dao.getAll())) {
            if (claimed.contains(row)) // the claim's own copy predates the update
                QFAIL("claimed row unchanged");
            if (entityIds(claimed).contains(row.entityId)) {
                QCOMPARE(row.status, QString("in_progress"));
                QVERIFY(!row.errorMessage);
            }
        }
        QVERIFY(waitUntil([&] { return watch->value() == 0; }));

        QCOMPARE(await(dao.retryAllFailed()), 1); // the exhausted one, reset
        const auto pending = await(dao.getPending());
        QCOMPARE(entityIds(pending), QStringList{"exhausted"});
        QCOMPARE(pending[0].retryCount, 0);
    }

    // A push claims the queue a pass at a time: each claim takes the next
    // sendable rows in claim order after the last row it took, so every row
    // goes to one pass; a row queued behind the passes so far waits for the
    // next push, which starts from the first row again.
    void claimsInPassesTakeEachRowOnceInOrder() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        const QDateTime now = QDateTime::currentDateTime();
        insertRow(db, "p1-old", "pending", 0, now.addDays(-3), 1);
        insertRow(db, "p0", "pending", 0, now, 0);
        insertRow(db, "p1-a", "pending", 0, now, 1);
        insertRow(db, "done", "completed", 0, now, 1);
        insertRow(db, "exhausted", "failed", 10, now, 1);
        insertRow(db, "p1-b", "failed", 3, now, 1); // the same second: queuing order
        insertRow(db, "p2", "pending", 0, now.addDays(-5), 2);

        const auto first = await(dao.claimNext(std::nullopt, 2));
        QCOMPARE(entityIds(first), (QStringList{"p0", "p1-old"}));
        insertRow(db, "p0-late", "pending", 0, now, 0);
        const auto second = await(dao.claimNext(ClaimCursor::after(first.last()), 2));
        QCOMPARE(entityIds(second), (QStringList{"p1-a", "p1-b"}));
        const auto third = await(dao.claimNext(ClaimCursor::after(second.last()), 2));
        QCOMPARE(entityIds(third), QStringList{"p2"});
        QVERIFY(await(dao.claimNext(ClaimCursor::after(third.last()), 2)).isEmpty());

        QStringList statuses;
        for (const auto& row : await(dao.getAll()))
            statuses << row.entityId + ":" + row.status + (row.errorMessage ? "!" : "");
        statuses.sort();
        QCOMPARE(statuses, (QStringList{"done:completed!", "exhausted:failed!", "p0-late:pending!",
                                        "p0:in_progress", "p1-a:in_progress", "p1-b:in_progress",
                                        "p1-old:in_progress", "p2:in_progress"}));
        QCOMPARE(entityIds(await(dao.claimNext(std::nullopt, 10))), QStringList{"p0-late"});
    }

    // One claim marking thousands of rows in one statement, once the file
    // keeps the write-ahead log (as after a push's first outcomes): the
    // statement's journal outgrows memory and moves to a temporary file,
    // which once failed as "database or disk is full" with room on the disk.
    void aClaimOfThousandsInTheLogSucceeds() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        const QString payload =
            JsonValue(JsonObject{{"name", QString(400, QLatin1Char('x'))}}).serialize();
        await(db.run([&](Session& s) {
            transactionWithoutDiskWait(s, [&](Session& s) {
                for (int i = 0; i < 17'000; ++i)
                    SyncQueueDao::enqueue(s, QueuedChange{"product", QString::number(i), "create",
                                                          payload, "/products", "POST"});
            });
        }));
        QCOMPARE(await(dao.claimPending()).size(), 17'000);
    }

    // The changes of one record still out and made before a given one: those
    // waiting, failed for a passing reason or being sent, not those sent,
    // given up or made later, nor another record's.
    void earlierChangesOutOfOneRecord() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 waiting = insertRow(db, "r", "pending", 0, now.addSecs(-9));
        const qint64 retried = insertRow(db, "r", "failed", 4, now.addSecs(-8));
        const qint64 sending = insertRow(db, "r", "in_progress", 0, now);
        insertRow(db, "r", "completed", 0, now.addSecs(-7));
        insertRow(db, "r", "failed", 10, now.addSecs(-6));
        insertRow(db, "other", "pending", 0, now.addSecs(-5));
        const qint64 row = insertRow(db, "r", "pending", 0, now);
        insertRow(db, "r", "pending", 0, now);
        const QList<qint64> earlier = await(db.run([row](Session& s) {
            const SyncQueueData self =
                *s.selectSingle(SyncQueueData::table(), Query{QStringLiteral("id = ?"), {row}});
            return SyncQueueDao::earlierChangesOut(s, "brand", "r", self);
        }));
        QCOMPARE(earlier, (QList<qint64>{waiting, retried, sending}));
    }

    // created_at holds whole seconds: rows of one second keep the order they
    // were queued in, newest first in the log, oldest first to send.
    void rowsOfOneSecondKeepTheirQueuingOrder() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        const QDateTime now = QDateTime::currentDateTime();
        for (const QString id : {"d", "b", "c", "a"})
            insertRow(db, id, id == "b" || id == "a" ? "failed" : "pending", 0, now);
        QCOMPARE(entityIds(await(dao.getAll())), (QStringList{"a", "c", "b", "d"}));
        QCOMPARE(entityIds(await(dao.getFailed())), (QStringList{"a", "b"}));
        QCOMPARE(entityIds(await(dao.getPending())), (QStringList{"d", "b", "c", "a"}));
        const auto watch = dao.watchAll();
        QVERIFY(waitUntil([&] { return watch->value().has_value(); }));
        QCOMPARE(entityIds(*watch->value()), (QStringList{"a", "c", "b", "d"}));
    }

    void incrementRetryAnnouncesTheWrite() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        const qint64 id = insertRow(db, "x", "failed", 8, QDateTime::currentDateTime());
        const auto watch = dao.watchPendingCount();
        QVERIFY(waitUntil([&] { return watch->value() == 1; }));
        await(dao.incrementRetry(id, 2));
        QVERIFY(waitUntil([&] { return watch->value() == 0; }));
        QCOMPARE(await(dao.getAll())[0].retryCount, 10);
    }

    void recoverInterruptedReturnsClaimsUncounted() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        insertRow(db, "x", "in_progress", 3, QDateTime::currentDateTime());
        insertRow(db, "y", "completed", 0, QDateTime::currentDateTime());
        QCOMPARE(await(dao.recoverInterrupted()), 1);
        const auto pending = await(dao.getPending());
        QCOMPARE(entityIds(pending), QStringList{"x"});
        QCOMPARE(pending[0].retryCount, 3);
    }

    void clearCompletedCountsFromQueuingTime() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        const QDateTime now = QDateTime::currentDateTime();
        insertRow(db, "old", "completed", 0, now.addSecs(-3601));
        insertRow(db, "recent", "completed", 0, now.addSecs(-3500));
        insertRow(db, "old-failed", "failed", 1, now.addSecs(-7200));
        QCOMPARE(await(dao.clearCompleted(now)), 1);
        QCOMPARE(entityIds(await(dao.getAll())), (QStringList{"recent", "old-failed"}));
    }

    // Archive All takes every failed row, used up or not, and leaves the rest.
    void archiveFailed() {
        const int archived = 2;
        const QStringList left{"pending"};
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        QCOMPARE(await(dao.archiveFailed()), 0);
        const QDateTime created = QDateTime::currentDateTime().addDays(-1);
        insertRow(db, "pending", "pending", 0, created);
        insertRow(db, "failed-3", "failed", 3, created.addSecs(1));
        insertRow(db, "failed-10", "failed", 10, created.addSecs(2));
        QCOMPARE(await(dao.archiveFailed()), archived);
        QCOMPARE(entityIds(await(dao.getAll())), left);
        const auto archive = await(db.select(db.syncArchive()));
        QCOMPARE(archive.size(), archived);
        const auto& row = archive.back();
        QCOMPARE(row.errorCode, QString());
        QCOMPARE(row.errorMessage, std::optional<QString>("earlier failure"));
        QCOMPARE(row.entityId, QString("failed-10"));
        QCOMPARE(row.retryCount, 10);
        QCOMPARE(row.originalCreatedAt, created.addSecs(2).addMSecs(-created.time().msec()));
    }

    // A refused take-back (a sales return, a refund) reads why from the
    // queue, where its failures began, then, once the shop archived it, from
    // the archive; a later change of it knows its creation failed while that
    // is listed.
    void refusedTakeBacksStayListed() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        const QDateTime created = QDateTime::currentDateTime().addDays(-1);
        const auto failed = [&](const QString& type, const QString& id, const QString& operation,
                                const QString& error, int second) {
            auto row = SyncQueueCompanion::insert(type, id, operation, "{}", "/x", "POST");
            row.status = SyncQueueDao::statusFailed;
            row.retryCount = SyncQueueDao::maxRetries;
            row.createdAt = created.addSecs(second);
            row.errorMessage = error;
            await(db.insert(db.syncQueue(), row));
        };
        failed("brand", "b", "create", "gone", 0);
        failed("sales_return", "r", "create", "1 left", 1);
        failed("sales_return", "r", "update", "not sent", 2);
        failed("refund", "f", "create", "0 left", 3);
        QCOMPARE(entityIds(await(dao.getFailed())), (QStringList{"f", "r", "r", "b"}));
        const auto read = [&](auto question, const QString& type, const QString& id) {
            return await(db.run([=](Session& s) { return question(s, type, id); }));
        };
        QCOMPARE(read(SyncQueueDao::failureOf, "sales_return", "r"),
                 std::optional<QString>("1 left"));
        QCOMPARE(read(SyncQueueDao::creationFailureOf, "refund", "f"),
                 std::optional<QString>("0 left"));
        QCOMPARE(read(SyncQueueDao::failureOf, "brand", "other"), std::nullopt);

        QCOMPARE(await(dao.archiveFailed()), 4);
        QCOMPARE(read(SyncQueueDao::failureOf, "sales_return", "r"),
                 std::optional<QString>("1 left"));
        QCOMPARE(read(SyncQueueDao::creationFailureOf, "sales_return", "r"), std::nullopt);
    }

    void retryOneRevivesAnyRow() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        const qint64 id = insertRow(db, "x", "completed", 4, QDateTime::currentDateTime());
        await(dao.retryOne(id));
        const auto rows = await(dao.getPending());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].retryCount, 0);
        QVERIFY(!rows[0].errorMessage);
    }

    void clearAllFailedAndGetFailed() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        const QDateTime now = QDateTime::currentDateTime();
        insertRow(db, "f1", "failed", 1, now.addSecs(-20));
        insertRow(db, "f2", "failed", 10, now.addSecs(-10));
        insertRow(db, "p", "pending", 0, now);
        QCOMPARE(entityIds(await(dao.getFailed())), (QStringList{"f2", "f1"}));
        QCOMPARE(await(dao.clearAllFailed()), 2);
        QCOMPARE(entityIds(await(dao.getAll())), QStringList{"p"});
        QCOMPARE(await(db.select(db.syncArchive())).size(), 0);
    }

    // A change also sent directly waits "in_progress" while its request is
    // out, so the push leaves it alone; a confirmation completes it, no
    // confirmation hands it to the push with its key (and the reason, when
    // an answer came), and a stopped program leaves it to recoverInterrupted.
    void directlySentChanges() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        int pushes = 0;
        dao.setOnEnqueued([&] { ++pushes; });
        QueuedChange sent = change("sent");
        sent.idempotencyKey = "key-1";
        sent.sendingDirectly = true;
        const qint64 confirmed =
            await(db.run([sent](Session& s) { return SyncQueueDao::enqueue(s, sent); }));
        sent.entityId = "unanswered";
        sent.idempotencyKey = "key-2";
        const qint64 unanswered =
            await(db.run([sent](Session& s) { return SyncQueueDao::enqueue(s, sent); }));
        QVERIFY(await(dao.claimPending()).isEmpty());
        QVERIFY(await(dao.getPending()).isEmpty());

        await(db.run([=](Session& s) {
            SyncQueueDao::completeDirect(s, confirmed);
            SyncQueueDao::releaseDirect(s, unanswered,
                                        QString("Unexpected answer (200, text/html)"));
        }));
        QTRY_COMPARE(pushes, 3);
        const auto rows = await(dao.getAll());
        QCOMPARE(rows.size(), 2);
        const auto pending = await(dao.getPending());
        QCOMPARE(entityIds(pending), QStringList{"unanswered"});
        QCOMPARE(pending[0].idempotencyKey, QString("key-2"));
        QCOMPARE(pending[0].errorMessage,
                 std::optional<QString>("Unexpected answer (200, text/html)"));
        QCOMPARE(pending[0].retryCount, 0);

        // Taken by the push meanwhile: a late release hands it back to the
        // push, which sends it again under the same key (the server applies a
        // key once).
        QCOMPARE(await(dao.claimPending()).size(), 1);
        await(
            db.run([=](Session& s) { SyncQueueDao::releaseDirect(s, unanswered, std::nullopt); }));
        const auto released = await(dao.getPending());
        QCOMPARE(entityIds(released), QStringList{"unanswered"});
        QCOMPARE(released[0].idempotencyKey, QString("key-2"));
    }

    // The queue's two counts: what the push will still send (waiting, or
    // failed with tries left), and what failed for good (tries used up, or a
    // failure notice), which only the shop takes off the list.
    void countsTellWaitingFromFailedForGood() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        const QDateTime now = QDateTime::currentDateTime();
        insertRow(db, "waiting", "pending", 0, now);
        insertRow(db, "to-retry", "failed", 3, now);
        insertRow(db, "refused", "failed", 10, now);
        insertRow(db, "done", "completed", 0, now);
        await(db.run([](Session& s) {
            SyncQueueDao::recordUnsendable(s, "voucher", "o-1", "create", "no cash account");
        }));
        const auto waiting = dao.watchPendingCount();
        const auto failed = dao.watchFailedForGoodCount();
        QVERIFY(waitUntil([&] { return waiting->value() && failed->value(); }));
        QCOMPARE(*waiting->value(), 2);
        QCOMPARE(*failed->value(), 2);
        // Retried, the refusal waits again; archived, the notice is gone.
        await(dao.retryAllFailed());
        QVERIFY(waitUntil([&] { return *failed->value() == 1 && *waiting->value() == 3; }));
        await(dao.archiveFailed());
        QVERIFY(waitUntil([&] { return *failed->value() == 0; }));
        QCOMPARE(*waiting->value(), 3);
    }

    // A change that could not be made is listed with the failed ones, and is
    // never claimed, counted as waiting, retried or archived by the push;
    // archiving all failures takes it.
    void failureNoticesAreListedOnly() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        await(db.run([](Session& s) {
            SyncQueueDao::recordUnsendable(s, "voucher", "o-1", "create",
                                           "Receipt voucher not created: no cash account");
        }));
        const auto failed = await(dao.getFailed());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0].errorMessage,
                 std::optional<QString>("Receipt voucher not created: no cash account"));
        QCOMPARE(failed[0].retryCount, 0);
        QVERIFY(await(dao.claimPending()).isEmpty());
        const auto count = dao.watchPendingCount();
        QVERIFY(waitUntil([&] { return count->value().has_value(); }));
        QCOMPARE(*count->value(), 0);
        QCOMPARE(await(dao.retryAllFailed()), 0);
        await(dao.retryOne(failed[0].id));
        QCOMPARE(await(dao.getFailed()).size(), 1);
        QCOMPARE(await(dao.archiveFailed()), 1);
        QVERIFY(await(dao.getAll()).isEmpty());
    }

    void removeUnsentLeavesRowsInFlightAndOtherRecords() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao dao(db);
        const QDateTime now = QDateTime::currentDateTime();
        insertRow(db, "c1", "pending", 0, now);
        insertRow(db, "c1", "failed", 2, now);
        insertRow(db, "c1", "in_progress", 0, now);
        insertRow(db, "c1", "completed", 0, now);
        insertRow(db, "c2", "pending", 0, now);
        const int removed = await(db.transaction([](Session& s) {
            return SyncQueueDao::removeUnsent(s, QStringLiteral("brand"), QStringLiteral("c1"));
        }));
        QCOMPARE(removed, 2);
        QStringList statuses;
        for (const auto& row : await(dao.getAll()))
            statuses << row.entityId + ":" + row.status;
        QCOMPARE(statuses, (QStringList{"c2:pending", "c1:completed", "c1:in_progress"}));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestSyncQueueDao)
#include "tst_sync_queue_dao.moc"
