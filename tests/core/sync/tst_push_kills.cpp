// A push process killed at random moments leaves the queue whole: the
// pusher (this program started again with "--pusher") pushes a queue of
// batched brand creations, unit edits sent one by one and edits held back
// for a server id that never comes, whose outcomes are settled in groups,
// against the fake tenant server on loopback, pass after pass, until killed.
// After every kill the file is intact, no queued change is lost, changed or
// doubled, and a change marked done has its local effects; a last push sends
// what is left, and the server holds every change once.
//
// The kill moments come from the seed in LUMORA_KILL_SEED (a new one when
// unset), printed when the test fails.

#include "core/api/tenant_http_client.h"
#include "core/data/repository_support.h"
#include "core/sync/sync_engine.h"
#include "support/await.h"
#include "support/kill_runs.h"
#include "support/pushing_program.h"
#include "support/raw_sqlite.h"
#include "support/sync_test_context.h"
#include "support/sync_test_records.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <cstdio>

namespace {

constexpr int brandCreations = 600;
constexpr int unitEdits = 150;
constexpr int heldBackEdits = 900;
constexpr int killsPerRun = 12;

// ---- the pusher process ----------------------------------------------------

// The engine of a running program over the file, signed in to the server the
// certificate file vouches for.
struct Pusher : PushingProgram {
    Pusher(const QString& databasePath, const QString& certificateFile, const QString& domain,
           const QString& preferences)
        : PushingProgram(databasePath, preferences,
                         trusting(certificateFile, domain, QStringLiteral("pusher-under-test")),
                         AuthState{QStringLiteral("token-1"), domain, false}) {}
};

// Push passes, one after another, until killed.
QCoro::Task<void> pushForever(Pusher& pusher) {
    auto opening = pusher.db.run([](Session&) {});
    co_await std::move(opening);
    kill_runs::say("ready");
    for (;;) {
        try {
            auto pushing = pusher.engine->pushPending();
            co_await std::move(pushing);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "push failed: %s\n", error.what());
        }
    }
}

// "--pusher DATABASE CERTIFICATE DOMAIN PREFERENCES"
int runPusher(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6)
        return 2;
    Pusher pusher(args[2], args[3], args[4], args[5]);
    auto work = pushForever(pusher);
    return app.exec();
}

// ---- the test side ---------------------------------------------------------

// The server, and a file whose queue holds the three kinds of change.
struct Shop {
    ApiTestEnvironment api;
    FakeSyncServer sync{api.server};
    QTemporaryDir folder;
    QString databasePath = folder.filePath("lumora_pos.db");
    QString certificateFile = folder.filePath("tenant-ca.pem");
    QString preferences = folder.filePath("prefs.ini");

    Shop() {
        kill_runs::writeCaCertificate(certificateFile);
        AppDatabase db(databasePath);
        await(db.transaction([](Session& s) {
            for (int i = 0; i < brandCreations; ++i) {
                const QString id = sync_records::brand(s);
                queueChange(s, "brand", id,
                            {.operation = "create", .endpoint = "/brand/store", .method = "POST"},
                            JsonObject{{"local_id", id}, {"name", "Brand"}});
            }
            for (int i = 0; i < unitEdits + heldBackEdits; ++i) {
                const QString id = sync_records::newId();
                auto unit = UnitsCompanion::insert(id, "Unit " + QString::number(i));
                if (i < unitEdits)
                    unit.serverId = QString::number(100 + i);
                s.insert(Unit::table(), unit);
                queueChange(s, "unit", id,
                            {.operation = "update", .endpoint = "/unit/update", .method = "PUT"},
                            JsonObject{{"id", id}, {"name", "Unit"}});
            }
        }));
        db.close();
    }

    std::unique_ptr<QProcess> startPusher() {
        auto pusher = std::make_unique<QProcess>();
        endWithThisProgram(*pusher);
        pusher->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_LOGGING_RULES", "*.debug=false");
        pusher->setProcessEnvironment(environment);
        pusher->start(QCoreApplication::applicationFilePath(),
                      {"--pusher", databasePath, certificateFile, api.tenantDomain(), preferences});
        return pusher;
    }
};

// What a queued change is, whatever became of it.
QStringList queuedChanges(RawSqlite& file) {
    return file.column("SELECT entity_type || '|' || entity_id || '|' || operation || '|' || "
                       "payload || '|' || idempotency_key FROM sync_queue ORDER BY id");
}

} // namespace

class TestPushKills : public QObject {
    Q_OBJECT

    quint32 m_seed = 0;

private slots:
    void cleanup() {
        if (QTest::currentTestFailed() && m_seed != 0)
            qWarning("kill moments from LUMORA_KILL_SEED=%u", m_seed);
    }

    void killedPushLeavesTheQueueWhole() {
        m_seed = kill_runs::baseSeed();
        Shop shop;
        QStringList changes;
        {
            RawSqlite file(shop.databasePath);
            changes = queuedChanges(file);
        }
        QCOMPARE(changes.size(), brandCreations + unitEdits + heldBackEdits);

        QRandomGenerator moments(m_seed);
        for (int kill = 0; kill < killsPerRun; ++kill) {
            const auto pusher = shop.startPusher();
            QVERIFY2(kill_runs::waitForLine(*pusher, "ready"), "the pusher did not start");
            // From the claim to the grouped settling of a pass or two.
            QTest::qWait(int(moments.bounded(5, 400)));
            pusher->kill();
            pusher->waitForFinished(10000);

            RawSqlite file(shop.databasePath);
            QCOMPARE(file.scalar("PRAGMA integrity_check"), QString("ok"));
            QCOMPARE(queuedChanges(file), changes);
            QCOMPARE(file.scalar("SELECT COUNT(*) FROM sync_queue WHERE status NOT IN "
                                 "('pending', 'in_progress', 'completed')"),
                     QString("0"));
            // Done means its effects are stored with it, and only then.
            QCOMPARE(file.scalar("SELECT COUNT(*) FROM sync_queue q JOIN brands b ON b.id = "
                                 "q.entity_id WHERE (q.status = 'completed') <> (b.synced = 1 AND "
                                 "b.server_id IS NOT NULL)"),
                     QString("0"));
            QCOMPARE(file.scalar("SELECT COUNT(*) FROM sync_queue q JOIN units u ON u.id = "
                                 "q.entity_id WHERE (q.status = 'completed') <> (u.synced = 1)"),
                     QString("0"));
            QCOMPARE(file.scalar("SELECT COUNT(*) FROM sync_queue q JOIN units u ON u.id = "
                                 "q.entity_id WHERE u.server_id IS NULL AND q.status = "
                                 "'completed'"),
                     QString("0"));
        }
        const qsizetype sentByKills = shop.sync.applied().size();

        // The program starts once more and pushes what is left.
        Pusher last(shop.databasePath, shop.certificateFile, shop.api.tenantDomain(),
                    shop.preferences);
        const auto counted = [&last](const QString& status) {
            const QList<SyncQueueData> rows = await(last.queue.getAll());
            return std::count_if(rows.begin(), rows.end(), [&status](const SyncQueueData& row) {
                return row.status == status;
            });
        };
        for (int pass = 0;
             pass < 50 && (counted(SyncQueueDao::statusCompleted) < brandCreations + unitEdits ||
                           counted(SyncQueueDao::statusInProgress) > 0);
             ++pass) {
            // A pass the engine started of its own (a queued change wakes it)
            // makes this call return at once; wait for that pass to end.
            QSignalSpy finished(last.engine.get(), &SyncEngine::pushFinished);
            await(last.engine->pushPending());
            if (finished.isEmpty())
                QVERIFY(finished.wait(kTestWaitMs));
        }
        last.engine.reset();
        last.db.close();

        RawSqlite file(shop.databasePath);
        QCOMPARE(queuedChanges(file), changes);
        QCOMPARE(file.scalar("SELECT COUNT(*) FROM sync_queue WHERE status = 'completed'"),
                 QString::number(brandCreations + unitEdits));
        QCOMPARE(file.scalar("SELECT COUNT(*) FROM sync_queue WHERE status = 'pending'"),
                 QString::number(heldBackEdits));
        // The server applied each change once, however often it arrived.
        QCOMPARE(int(shop.sync.applied().size()), brandCreations + unitEdits);
        QSet<QString> applied;
        for (const auto& change : shop.sync.applied())
            applied.insert(change.localId.isEmpty() ? change.idempotencyKey : change.localId);
        QCOMPARE(int(applied.size()), brandCreations + unitEdits);
        qInfo() << "applied before the last start:" << sentByKills;
    }
};

int main(int argc, char* argv[]) {
    if (argc > 1 && qstrcmp(argv[1], "--pusher") == 0)
        return runPusher(argc, argv);
    QCoreApplication app(argc, argv);
    test_main_detail::Guarded<TestPushKills> test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_push_kills.moc"
