#include "core/sync/sync_activity_log.h"
#include "core/sync/sync_queue_dao.h"
#include "features/settings/providers/sync_log_providers.h"
#include "features/settings/ui/screens/sync_log_screen.h"
#include "features/settings/ui/widgets/sync_item_tile.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/message_bar.h"
#include "support/api_test_environment.h"
#include "support/app_fixture.h"
#include "support/db_test_support.h"
#include "support/fake_sync_server.h"

#include <QPushButton>
#include <QTimer>

namespace {

using Tab = SyncLogScreen::Tab;

struct Row {
    QString entityType = "unit";
    QString entityId = "u1";
    QString operation = "update";
    QString status = SyncQueueDao::statusFailed;
    qint64 retries = 0;
    std::optional<QString> error;
    qint64 secondsAgo = 0;
};

qint64 insertRow(AppContext& ctx, const Row& r) {
    auto row = SyncQueueCompanion::insert(r.entityType, r.entityId, r.operation, R"({"name":"u"})",
                                          "/unit/update", "PUT");
    row.status = r.status;
    row.retryCount = r.retries;
    row.errorMessage = r.error;
    row.createdAt = QDateTime::currentDateTime().addSecs(-r.secondsAgo);
    AppDatabase& db = ctx.database();
    return await(db.insert(db.syncQueue(), row));
}

SyncLogEntry activity(const QString& entityType, const QString& direction, const QString& status,
                      qint64 secondsAgo, qint64 records = 0,
                      std::optional<QString> error = std::nullopt) {
    SyncLogEntry entry;
    entry.entityType = entityType;
    entry.operation = direction == "pull" ? "pull" : "create";
    entry.direction = direction;
    entry.status = status;
    entry.timestamp = QDateTime::currentDateTime().addSecs(-secondsAgo);
    entry.recordCount = records;
    entry.errorMessage = std::move(error);
    return entry;
}

QList<SyncQueueData> queueRows(AppContext& ctx) {
    return await(ctx.syncQueue().getAll());
}

QString text(SyncItemTile* tile, const QString& name) {
    auto* label = tile->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

QStringList titles(const QList<SyncItemTile*>& tiles) {
    QStringList list;
    for (SyncItemTile* tile : tiles)
        list << text(tile, "tileTitle");
    return list;
}

// Answers the next confirmation dialog.
void answerNextDialog(bool confirm) {
    QTimer::singleShot(20, [confirm] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return answerNextDialog(confirm);
        dialog->findChild<LButton*>(confirm ? "confirmButton" : "cancelButton")->click();
    });
}

// The screen over providers of its own, as the settings feature gives them.
struct OpenScreen {
    explicit OpenScreen(AppContext& ctx)
        : stream(ctx.syncQueue())
        , failed(stream)
        , recent(stream, ctx.syncActivity())
        , screen({.stream = stream,
                  .failed = failed,
                  .recent = recent,
                  .queue = ctx.syncQueue(),
                  .syncEngine = [&ctx]() -> SyncEngine& { return ctx.syncEngine(); },
                  .router = ctx.router()}) {
        screen.resize(700, 900);
        screen.show();
    }
    QLabel* badge() { return screen.findChild<QLabel*>("failedCountBadge"); }
    QPushButton* button(const QString& name) { return findVisible<QPushButton>(&screen, name); }

    SyncLogStreamProvider stream;
    FailedSyncProvider failed;
    RecentSyncProvider recent;
    SyncLogScreen screen;
};

const QString longText = QString("x").repeated(200);

} // namespace

class TestSyncLogScreen : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QApplication::setLayoutDirection(Qt::LeftToRight); }

    void failedTabShowsReadableFailures_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("validation");
        QTest::addColumn<QString>("retries");
        QTest::newRow("English") << "en"
                                 << QStringList{"Sync Log", "Recent", "Failed", "Retry All",
                                                "Archive All"}
                                 << "Validation error: Name is required"
                                 << "Retries: 3/10";
        QTest::newRow("Arabic") << "ar"
                                << QStringList{"سجل المزامنة", "الأخيرة", "الفاشلة",
                                               "إعادة محاولة الكل", "أرشفة الكل"}
                                << "خطأ في التحقق: Name is required"
                                << "المحاولات: 3/10";
    }
    void failedTabShowsReadableFailures() {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        QFETCH(QString, validation);
        QFETCH(QString, retries);
        AppFixture fixture(language);
        if (language == "ar")
            QApplication::setLayoutDirection(Qt::RightToLeft);
        AppContext& ctx = fixture.ctx();
        insertRow(ctx, {.entityType = "product",
                        .entityId = "p1",
                        .operation = "create",
                        .retries = 3,
                        .error = R"(Server error (422): {"message":"Name is required"})",
                        .secondsAgo = 90});
        insertRow(ctx, {.entityId = "u2", .error = longText, .secondsAgo = 8 * 86400});
        insertRow(ctx, {.entityId = "u3", .status = SyncQueueDao::statusPending});

        OpenScreen open(ctx);
        QTRY_VERIFY(open.badge()->isVisible());
        QCOMPARE(open.badge()->text(), "2");
        open.screen.showTab(Tab::failed);
        QTRY_COMPARE(open.screen.tiles(Tab::failed).size(), 2);
        const QList<SyncItemTile*> failed = open.screen.tiles(Tab::failed);
        QCOMPARE(failed[0]->errorText(), validation);
        QCOMPARE(text(failed[0], "retryCount"), retries);
        QCOMPARE(text(failed[0], "statusBadge"), language == "ar" ? "فشل" : "Failed");
        QCOMPARE(text(failed[0], "timeText"), language == "ar" ? "منذ 1 دقيقة" : "1m ago");
        QCOMPARE(failed[1]->errorText(), longText.left(150) + "...");
        QVERIFY(!failed[1]->findChild<QLabel*>("retryCount")); // no retries yet
        const QDate old = QDate::currentDate().addDays(-8);
        QCOMPARE(text(failed[1], "timeText"),
                 QString("%1/%2/%3").arg(old.day()).arg(old.month()).arg(old.year()));
        for (SyncItemTile* tile : failed)
            QVERIFY(findVisible<LButton>(tile, "retryButton"));
        const QStringList shown = visibleTexts(&open.screen);
        for (const QString& expected : texts.mid(0, 3))
            QVERIFY2(shown.contains(expected), qPrintable(expected));
        QCOMPARE(open.button("retryAllButton")->text(), texts[3]);
        QCOMPARE(open.button("archiveAllButton")->text(), texts[4]);

        // The pending row is recent activity, without a Retry button.
        QTRY_COMPARE(open.screen.tiles(Tab::recent).size(), 1);
        SyncItemTile* pending = open.screen.tiles(Tab::recent).first();
        QCOMPARE(text(pending, "statusBadge"), language == "ar" ? "بانتظار" : "Pending");
        QVERIFY(!pending->findChild<LButton*>("retryButton"));
    }

    void longReasonsKeepToThreeLines() {
        AppFixture fixture;
        SyncLogEntry entry = activity("unit", "push", SyncQueueDao::statusFailed, 0);
        const QString reason = QString("word ").repeated(30).trimmed();
        entry.errorMessage = reason;
        SyncItemTile tile(entry, true);
        tile.resize(240, 400);
        tile.show();
        auto* label = tile.findChild<QLabel*>("errorText");
        QTRY_VERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY(label->height() <= 3 * label->fontMetrics().lineSpacing() + 2);
        QCOMPARE(label->toolTip(), reason);
        QCOMPARE(tile.errorText(), reason);
    }

    void emptyTabsSayAllIsWell() {
        AppFixture fixture;
        OpenScreen open(fixture.ctx());
        QTRY_VERIFY(visibleTexts(&open.screen).contains("No sync activity"));
        QVERIFY(!open.badge()->isVisible());
        open.screen.showTab(Tab::failed);
        QTRY_VERIFY(visibleTexts(&open.screen).contains("All synced!"));
        QVERIFY(
            visibleTexts(&open.screen).contains("No failed operations — everything is up to date"));
        QVERIFY(!open.button("retryAllButton"));
        QVERIFY(!open.button("archiveAllButton"));
    }

    void aFailingQueueShowsItsErrorInBothTabs() {
        AppFixture fixture;
        AppContext& ctx = fixture.ctx();
        insertRow(ctx, {.entityId = "a", .error = "HTTP 500"});
        OpenScreen open(ctx);
        QTRY_VERIFY(open.badge()->isVisible());
        await(ctx.database().customUpdate("DROP TABLE sync_queue", {}, {"sync_queue"}));
        for (const Tab tab : {Tab::recent, Tab::failed}) {
            open.screen.showTab(tab);
            QTRY_VERIFY(findVisible<QLabel>(&open.screen, "loadError"));
            QVERIFY(findVisible<QLabel>(&open.screen, "loadError")->text().contains("sync_queue"));
            QVERIFY(open.screen.tiles(tab).isEmpty() ||
                    !open.screen.tiles(tab).first()->isVisibleTo(&open.screen));
        }
        QVERIFY(!open.badge()->isVisible());
    }

    void recentMergesActivityAndQueueNewestFirst() {
        AppFixture fixture;
        AppContext& ctx = fixture.ctx();
        SyncActivityNotifier& log = ctx.syncActivity();
        log.add(activity("product", "pull", "completed", 10));        // nothing pulled: hidden
        log.add(activity("grn", "pull", "failed", 20, 0, "timeout")); // shown
        log.add(activity("contact", "pull", "completed", 2 * 3600, 12));
        log.add(activity("brand", "push", "completed", 5));
        insertRow(ctx, {.entityType = "category",
                        .entityId = "c1",
                        .operation = "delete",
                        .status = SyncQueueDao::statusInProgress,
                        .secondsAgo = 30 * 60});
        insertRow(ctx, {.entityId = "u9", .error = "HTTP 500", .secondsAgo = 1}); // Failed tab

        OpenScreen open(ctx);
        QTRY_COMPARE(titles(open.screen.tiles(Tab::recent)),
                     (QStringList{"Create Brand", "Sync grn", "Delete Category", "Sync Contact"}));
        const QList<SyncItemTile*> tiles = open.screen.tiles(Tab::recent);
        QCOMPARE(text(tiles[0], "statusBadge"), "Synced");
        QCOMPARE(text(tiles[0], "timeText"), "Just now");
        QVERIFY(tiles[0]->findChild<QLabel*>("pushIcon"));
        QCOMPARE(text(tiles[1], "statusBadge"), "Failed");
        QCOMPARE(tiles[1]->errorText(), "timeout");
        QVERIFY(tiles[1]->findChild<QLabel*>("pullIcon"));
        QCOMPARE(text(tiles[2], "statusBadge"), "Syncing");
        QCOMPARE(text(tiles[2], "timeText"), "30m ago");
        QCOMPARE(text(tiles[3], "recordCount"), "12");
        QCOMPARE(text(tiles[3], "timeText"), "items · 2h ago");

        // A new event shows at once.
        log.logPull("currency", 3, std::nullopt);
        QTRY_COMPARE(titles(open.screen.tiles(Tab::recent)).first(), "Sync Currency");
    }

    void recentKeepsThe200Newest() {
        AppFixture fixture;
        AppContext& ctx = fixture.ctx();
        await(ctx.database().transaction([](Session& s) {
            const QDateTime now = QDateTime::currentDateTime();
            for (int i = 0; i < 250; ++i) {
                auto row = SyncQueueCompanion::insert("unit", QString("u%1").arg(i), "update", "{}",
                                                      "/unit/update", "PUT");
                row.createdAt = now.addSecs(-60 * i);
                s.insert(SyncQueueData::table(), row);
            }
        }));
        OpenScreen open(ctx);
        QTRY_COMPARE(open.screen.tiles(Tab::recent).size(), 200);
        const QList<SyncItemTile*> tiles = open.screen.tiles(Tab::recent);
        QCOMPARE(tiles.first()->entry().localEntityId, std::optional<QString>("u0"));
        QCOMPARE(tiles.last()->entry().localEntityId, std::optional<QString>("u199"));
    }

    void retryPutsTheRowBackAndPushesAtOnce() {
        ApiTestEnvironment api;
        FakeSyncServer sync(api.server);
        AppFixture fixture("en", {}, api.environment);
        AppContext& ctx = fixture.ctx();
        awaitTask(ctx.auth().setAuth(api.tenantDomain(), "token-1"));
        insertRow(ctx, {.entityId = "u1", .retries = 4, .error = "HTTP 503", .secondsAgo = 60});

        OpenScreen open(ctx);
        open.screen.showTab(Tab::failed);
        QTRY_COMPARE(open.screen.tiles(Tab::failed).size(), 1);
        SyncItemTile* tile = open.screen.tiles(Tab::failed).first();
        QCOMPARE(tile->errorText(), "Server temporarily unavailable");
        const SyncLogEntry entry = tile->entry();
        findVisible<LButton>(tile, "retryButton")->click();
        QTRY_COMPARE(MessageBar::currentText(&open.screen), "Syncing...");
        // Sent at once, not after the 5-second delay of a queued change.
        QTRY_COMPARE_WITH_TIMEOUT(sync.applied().size(), 1, 3000);
        QCOMPARE(sync.applied().first().path, "/unit/update");
        QVERIFY(waitUntil([&] {
            const auto rows = queueRows(ctx);
            return rows.size() == 1 && rows[0].status == SyncQueueDao::statusCompleted;
        }));
        QTRY_VERIFY(visibleTexts(&open.screen).contains("All synced!"));

        // The same tile again, its change no longer failed: nothing changes.
        MessageBar::show(&open.screen, "other");
        const auto before = queueRows(ctx);
        open.screen.retryOne(entry);
        QTRY_COMPARE(MessageBar::currentText(&open.screen), "Syncing...");
        await(ctx.database().run([](Session&) {}));
        QCOMPARE(queueRows(ctx), before);
        QCOMPARE(sync.applied().size(), 1);
    }

    void retryAllResetsEveryFailure() {
        AppFixture fixture;
        AppContext& ctx = fixture.ctx();
        for (const QString id : {"a", "b", "c"})
            insertRow(ctx, {.entityId = id, .retries = 10, .error = "HTTP 400"});
        insertRow(ctx, {.entityId = "d", .status = SyncQueueDao::statusPending});

        OpenScreen open(ctx);
        open.screen.showTab(Tab::failed);
        QTRY_VERIFY(open.button("retryAllButton"));
        open.button("retryAllButton")->click();
        QTRY_COMPARE(MessageBar::currentText(&open.screen), "Retry All: 3");
        for (const SyncQueueData& row : queueRows(ctx)) {
            QCOMPARE(row.status, SyncQueueDao::statusPending);
            QCOMPARE(row.retryCount, 0);
            QCOMPARE(row.errorMessage, std::nullopt);
        }
        QTRY_VERIFY(visibleTexts(&open.screen).contains("All synced!"));
        QVERIFY(!open.badge()->isVisible());
        QCOMPARE(open.screen.tiles(Tab::recent).size(), 4);
    }

    void archiveAllAsksFirst() {
        AppFixture fixture;
        AppContext& ctx = fixture.ctx();
        insertRow(ctx, {.entityId = "a", .retries = 1, .error = "HTTP 403"});
        insertRow(ctx, {.entityId = "b", .retries = 2, .error = "HTTP 404"});
        insertRow(ctx, {.entityId = "c", .status = SyncQueueDao::statusPending});

        OpenScreen open(ctx);
        open.screen.showTab(Tab::failed);
        QTRY_VERIFY(open.button("archiveAllButton"));
        answerNextDialog(false);
        open.button("archiveAllButton")->click();
        QTest::qWait(50);
        QCOMPARE(queueRows(ctx).size(), 3);
        QCOMPARE(MessageBar::currentText(&open.screen), QString());

        answerNextDialog(true);
        open.button("archiveAllButton")->click();
        QTRY_COMPARE(MessageBar::currentText(&open.screen), "Archive: 2");
        const auto rows = queueRows(ctx);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().entityId, "c");
        AppDatabase& db = ctx.database();
        QCOMPARE(await(db.select(db.syncArchive())).size(), 2);
        QTRY_VERIFY(visibleTexts(&open.screen).contains("All synced!"));
    }
};

QTEST_MAIN(TestSyncLogScreen)
#include "tst_sync_log_screen.moc"
