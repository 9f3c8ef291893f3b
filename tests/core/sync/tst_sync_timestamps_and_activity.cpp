/*
 * Checks the two records that sync keeps of its own work: stored times, read and written through a
 * preferences file, and a list of activity entries, newest first. The times are read back both
 * through the same object and through new stores opened on the same file. The activity list is
 * filled one entry at a time and in batches, and both ways must end in the same list.
 */
#include "core/sync/sync_activity_log.h"
#include "core/sync/sync_timestamps.h"
#include "support/test_main.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestSyncTimestampsAndActivity : public QObject {
    Q_OBJECT

private slots:
    void timestamps() {
        QTemporaryDir dir;
        const QString file = dir.filePath("prefs.ini");
        SyncTimestamps stamps{Preferences(file)};
        QVERIFY(!stamps.get("orders"));
        stamps.touch("orders");
        QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)")
                    .match(*stamps.get("orders"))
                    .hasMatch());
        // A given text is stored as it stands, with no check that it is a time. An empty text
        // still counts as a value, so it reads back as "" and not as absent.
        stamps.touch("deletions", QString("yesterday at noon"));
        QCOMPARE(stamps.get("deletions"), std::optional<QString>("yesterday at noon"));
        stamps.touch("deletions", QString(""));
        QCOMPARE(stamps.get("deletions"), std::optional<QString>(""));
        // Kept under the prefixed key, across a new store on the same file.
        QCOMPARE(Preferences(file).text("sync_ts_deletions"), std::optional<QString>(""));
        QVERIFY(SyncTimestamps(Preferences(file)).get("orders"));
    }

    void activityLogKeepsTheNewest500() {
        SyncActivityNotifier log;
        int published = 0;
        connect(&log, &SyncActivityNotifier::changed, this, [&] { ++published; });
        for (int i = 0; i < 501; ++i)
            log.logPull(QString::number(i), 0, std::nullopt);
        QCOMPARE(log.entries().size(), 500);
        QCOMPARE(log.entries().front().entityType, QString("500"));
        QCOMPARE(log.entries().back().entityType, QString("1"));
        QVERIFY(published >= 501);

        // An error text is what turns a pull into a failed entry; the entry before it, logged with
        // nullopt, reads "completed".
        log.logPull("product", 0, QString("timeout"));
        const SyncLogEntry& failed = log.entries().front();
        QCOMPARE(failed.status, QString("failed"));
        QCOMPARE(failed.errorMessage, std::optional<QString>("timeout"));
        QCOMPARE(failed.direction, QString("pull"));
        QCOMPARE(failed.operation, QString("pull"));
        QCOMPARE(log.entries()[1].status, QString("completed"));

        // Adding several at once ends as adding each in turn.
        SyncActivityNotifier one, all;
        QList<SyncLogEntry> batch;
        for (int i = 0; i < 600; ++i) {
            batch.append(SyncLogEntry{QString::number(i),
                                      "create",
                                      "push",
                                      "completed",
                                      {},
                                      0,
                                      std::nullopt,
                                      0,
                                      std::nullopt});
            one.add(batch.back());
        }
        // The batches push this extra entry out: both lists end with "599" down to "100".
        all.logPull("first", 0, std::nullopt);
        all.addAll(batch.mid(0, 10));
        all.addAll(batch.mid(10));
        QCOMPARE(all.entries(), one.entries());
    }
};

LUMORA_TEST_GUILESS_MAIN(TestSyncTimestampsAndActivity)
#include "tst_sync_timestamps_and_activity.moc"
