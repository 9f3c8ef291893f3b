/*
 * Checks what the sync log screen shows in its Recent and Failed tabs, its failure badge, its
 * buttons and its message bar. A test puts rows in the sync queue table or events in the activity
 * log, opens the screen over providers that share one stream, then reads the result from the list
 * models, the delegate's rectangles or the visible labels. Updates reach the screen through the
 * event loop, so the first expectation after a change usually polls with a QTRY_ macro and plain
 * compares follow once that state has settled. Lists run newest first, so the age given to a row
 * decides the index where a test looks for it.
 */
#include "core/l10n/sync_log_texts.h"
#include "core/sync/sync_activity_log.h"
#include "core/sync/sync_clock.h"
#include "core/sync/sync_queue_dao.h"
#include "features/settings/providers/sync_log_providers.h"
#include "features/settings/ui/models/sync_log_model.h"
#include "features/settings/ui/screens/sync_log_screen.h"
#include "features/settings/ui/widgets/sync_item_delegate.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/message_bar.h"
#include "support/api_test_environment.h"
#include "support/app_fixture.h"
#include "support/db_test_support.h"
#include "support/fake_sync_server.h"
#include "support/model_watch.h"
#include "support/test_main.h"

#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

namespace {

using Tab = SyncLogScreen::Tab;

// The defaults make a failed update of unit u1 with no tries counted and no error, so a test names
// just the fields it is about. Designated initializers must follow the order of declaration, so
// moving a field here breaks the callers.
struct Row {
    QString entityType = "unit";
    QString entityId = "u1";
    QString operation = "update";
    QString status = SyncQueueDao::statusFailed;
    qint64 retries = 0;
    std::optional<QString> error{};
    qint64 secondsAgo = 0;
    // None for a failure notice, which is never sent.
    QString endpoint = "/unit/update";
};

// Writes straight to the table instead of going through the queue's own operations, so a row can
// start in any status with any number of tries. The insert is awaited, so the row is there when
// the test goes on, and the returned id fits a later WHERE id = ?.
qint64 insertRow(AppContext& ctx, const Row& r) {
    auto row = SyncQueueCompanion::insert(r.entityType, r.entityId, r.operation, R"({"name":"u"})",
                                          r.endpoint, r.endpoint.isEmpty() ? "" : "PUT");
    row.status = r.status;
    row.retryCount = r.retries;
    row.errorMessage = r.error;
    // Ages count from one moment: rows one second apart must not tie when the
    // clock turns a second between two inserts.
    static const QDateTime reference = QDateTime::currentDateTime();
    // The reference is set by the first insert of the whole run, so a row is really older than
    // secondsAgo by the time passed since then. Four seconds into the run, a row given 90 is 94
    // seconds old and still reads as one minute. Expected age texts need that slack.
    row.createdAt = reference.addSecs(-r.secondsAgo);
    AppDatabase& db = ctx.database();
    return await(db.insert(db.syncQueue(), row));
}

// Builds an event in memory, without the database. Any direction but "pull" gets the operation
// "create", which is why a pushed brand is titled "Create Brand". The age counts from the present
// moment, not from insertRow's fixed one, so tests that mix both kinds need clear gaps between
// ages.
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

// Reads the table past the providers and models, so it tells what is stored even while the screen
// has yet to catch up.
QList<SyncQueueData> queueRows(AppContext& ctx) {
    return await(ctx.syncQueue().getAll());
}

// A row that does not exist gives an invalid index and so an empty string. That lets a QTRY_ macro
// poll before the row has arrived, but an expected empty text proves something only once the row
// count is known.
QString text(const SyncLogModel& model, int row, int role) {
    return model.index(row).data(role).toString();
}

// Comparing the whole list checks number, order and titles at once.
QStringList titles(const SyncLogModel& model) {
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << text(model, row, Qt::DisplayRole);
    return list;
}

// A list the test fills by hand.
struct HandList : SyncLogListProvider {
    // Publishes a finished, error-free load, so a model can be tested with no queue or stream
    // behind it.
    void show(QList<SyncLogEntry> entries) {
        publish({.isLoading = false, .error = std::nullopt, .entries = std::move(entries)});
    }
};

// Answers the next confirmation dialog.
void answerNextDialog(bool confirm) {
    // Must be called before the click that opens the dialog, because that click() does not return
    // until the modal dialog closes. The timer then fires inside the dialog's own event loop. If
    // no modal widget is up after 20 ms it tries again, for as long as events are processed.
    QTimer::singleShot(20, [confirm] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return answerNextDialog(confirm);
        dialog->findChild<LButton*>(confirm ? "confirmButton" : "cancelButton")->click();
    });
}

// The screen over providers of its own, as the settings feature gives them.
struct OpenScreen {
    // The engine is passed as a function, so it is fetched when the screen calls for it and not
    // while the screen is built. The context is held by reference and must outlive this object;
    // the tests declare their fixture first for that reason.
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
        // A fixed size keeps the geometry checks and the amount of scrolling from depending on a
        // default window size.
        screen.resize(700, 900);
        screen.show();
        watchViewModels(&screen);
    }
    // Finds the label even while it is hidden, so tests can check isVisible() on it. button()
    // differs: it gives null for a button that is not visible, and tests use that null to prove
    // absence.
    QLabel* badge() { return screen.findChild<QLabel*>("failedCountBadge"); }
    SyncLogModel& model(Tab tab) { return screen.model(tab); }
    int rows(Tab tab) { return screen.model(tab).rowCount(); }
    // The delegate paints its parts, so they are no child widgets to look up. The rectangles are
    // in viewport coordinates, fit for mouse clicks, and a null one means the row lacks that part.
    // They hold for the current layout, so fetch them again after a resize or a change of rows.
    SyncItemDelegate::Parts parts(Tab tab, int row) {
        return screen.delegate(tab)->partsIn(screen.view(tab), model(tab).index(row));
    }
    QPushButton* button(const QString& name) { return findVisible<QPushButton>(&screen, name); }

    // The order of these members matters: the failed and recent providers are built from the
    // stream, and the screen from all three. Destruction runs the other way, so the screen goes
    // before the providers it refers to.
    SyncLogStreamProvider stream;
    FailedSyncProvider failed;
    RecentSyncProvider recent;
    SyncLogScreen screen;
};

// Longer than the 150 characters an error text may have: the model is expected to give the first
// 150 and then three dots, 153 in all.
const QString longText = QString("x").repeated(200);

} // namespace

// Each test function builds its own fixture, so queue rows do not carry over. What does carry over
// is the application's layout direction and insertRow's reference time.
class TestSyncLogScreen : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, also when a check has failed
    // and returned early. Resetting the direction at the end of the Arabic case instead would
    // leave later tests mirrored after a failure.
    void cleanup() { QApplication::setLayoutDirection(Qt::LeftToRight); }

    // The position in texts matters: the first three are looked for among the visible labels,
    // while indexes 3 and 4 are the captions of the two buttons. The server's own message stays
    // untranslated behind the Arabic prefix.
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
        // The newer failure, so row 0. Its 90 seconds round down to one minute, and of the stored
        // status code and JSON body just the message is shown, behind a translated prefix.
        insertRow(ctx, {.entityType = "product",
                        .entityId = "p1",
                        .operation = "create",
                        .retries = 3,
                        .error = R"(Server error (422): {"message":"Name is required"})",
                        .secondsAgo = 90});
        // Eight days is old enough for a calendar date in place of a relative age. With no tries
        // counted, the row must also leave out the retries line.
        insertRow(ctx, {.entityId = "u2", .error = longText, .secondsAgo = 8 * 86400});
        insertRow(ctx, {.entityId = "u3", .status = SyncQueueDao::statusPending});

        OpenScreen open(ctx);
        QTRY_VERIFY(open.badge()->isVisible());
        // Two of the three rows have failed; the pending one is not counted. The badge is read
        // before the Failed tab is opened, so it must not depend on that tab.
        QCOMPARE(open.badge()->text(), "2");
        open.screen.showTab(Tab::failed);
        QTRY_COMPARE(open.rows(Tab::failed), 2);
        const SyncLogModel& failed = open.model(Tab::failed);
        QCOMPARE(text(failed, 0, SyncLogModel::ErrorTextRole), validation);
        QCOMPARE(text(failed, 0, SyncLogModel::RetriesTextRole), retries);
        QCOMPARE(text(failed, 0, SyncLogModel::StatusLabelRole),
                 language == "ar" ? "فشل" : "Failed");
        QCOMPARE(text(failed, 0, SyncLogModel::DetailTextRole),
                 language == "ar" ? "منذ دقيقة" : "1m ago");
        QCOMPARE(text(failed, 1, SyncLogModel::ErrorTextRole), longText.left(150) + "...");
        QCOMPARE(text(failed, 1, SyncLogModel::RetriesTextRole), QString()); // no retries yet
        QVERIFY(open.parts(Tab::failed, 1).retries.isNull());
        // Day and month come without leading zeros: the seventh of March starts with 7/3/.
        const QDate old = QDate::currentDate().addDays(-8);
        QCOMPARE(text(failed, 1, SyncLogModel::DetailTextRole),
                 QString("%1/%2/%3").arg(old.day()).arg(old.month()).arg(old.year()));
        QCOMPARE(open.screen.view(Tab::failed)->layoutDirection(),
                 language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        for (int row = 0; row < 2; ++row) {
            const SyncItemDelegate::Parts parts = open.parts(Tab::failed, row);
            QVERIFY(!parts.retry.isNull());
            QVERIFY(!parts.errorBox.isNull());
            // The icon at the start edge, the badge and the Retry button at the end.
            if (language == "ar") {
                QVERIFY(parts.icon.left() > parts.badge.right());
                QCOMPARE(parts.retry.left(), parts.badge.left());
            } else {
                QVERIFY(parts.icon.right() < parts.badge.left());
                QCOMPARE(parts.retry.right(), parts.badge.right());
            }
        }
        const QStringList shown = visibleTexts(&open.screen);
        for (const QString& expected : texts.mid(0, 3))
            QVERIFY2(shown.contains(expected), qPrintable(expected));
        QCOMPARE(open.button("retryAllButton")->text(), texts[3]);
        QCOMPARE(open.button("archiveAllButton")->text(), texts[4]);

        // The pending row is recent activity, without a Retry button.
        QTRY_COMPARE(open.rows(Tab::recent), 1);
        QCOMPARE(text(open.model(Tab::recent), 0, SyncLogModel::StatusLabelRole),
                 language == "ar" ? "بانتظار" : "Pending");
        open.screen.showTab(Tab::recent);
        QVERIFY(open.parts(Tab::recent, 0).retry.isNull());
    }

    // A change that failed for good says so in place of its tries, in both
    // languages, and never reads as one to be tried again: a refusal naming
    // another record by its local id is shown as the reason it is, and a
    // passing failure whose tries are used up shows the server's answer.
    void permanentFailuresSayTheyArePermanent_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("permanent");
        // Stored and expected word for word in both languages, as it has no status code to
        // translate. At 112 characters it stays under the cut at 150, so the id and the reason
        // both show in full.
        const QString named = "The order 5e1b9523-0c4f-4a7e-8d2b-3f6a1c9e0b7d this change names "
                              "was refused: The selected cart.0.id is invalid.";
        QTest::newRow("English") << "en"
                                 << QStringList{"Validation error: Product deleted", named,
                                                "Gateway gone", "No cash account"}
                                 << "Failed permanently — will not be retried";
        QTest::newRow("Arabic") << "ar"
                                << QStringList{"خطأ في التحقق: Product deleted", named,
                                               "Gateway gone", "No cash account"}
                                << "فشل نهائي — لن تُعاد المحاولة";
    }
    void permanentFailuresSayTheyArePermanent() {
        QFETCH(QString, language);
        QFETCH(QStringList, errors);
        QFETCH(QString, permanent);
        AppFixture fixture(language);
        AppContext& ctx = fixture.ctx();
        // Using the queue's own limit marks rows a to c as used up. The ages of 1 to 5 seconds put
        // the rows in the order of their insertion, so row n is compared with errors[n] and the
        // row with tries left comes last, at index 4.
        const qint64 tries = SyncQueueDao::maxRetries;
        insertRow(ctx, {.entityId = "a",
                        .retries = tries,
                        .error = R"(Server error (422): {"message":"Product deleted"})",
                        .secondsAgo = 1});
        insertRow(ctx, {.entityId = "b", .retries = tries, .error = errors[1], .secondsAgo = 2});
        // The same stored error appears again on row e, which has one try counted. Here it must
        // show the server's words and there the promise of another try, so the text depends on the
        // tries as well as on the error.
        insertRow(ctx, {.entityId = "c",
                        .retries = tries,
                        .error = "Server error (504): Gateway gone",
                        .secondsAgo = 3});
        // Has no tries counted, yet must read as permanent: with an empty endpoint there is
        // nothing to send, so the count alone does not decide.
        insertRow(ctx, {.entityType = "voucher",
                        .entityId = "d",
                        .operation = "create",
                        .error = "No cash account",
                        .secondsAgo = 4,
                        .endpoint = ""});
        // Failed once, with tries left: its tries as before.
        insertRow(ctx, {.entityId = "e",
                        .retries = 1,
                        .error = "Server error (504): Gateway gone",
                        .secondsAgo = 5});

        OpenScreen open(ctx);
        open.screen.showTab(Tab::failed);
        QTRY_COMPARE(open.rows(Tab::failed), 5);
        const SyncLogModel& failed = open.model(Tab::failed);
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(text(failed, row, SyncLogModel::ErrorTextRole), errors[row]);
            QCOMPARE(text(failed, row, SyncLogModel::RetriesTextRole), permanent);
        }
        const SyncLogTexts& texts =
            language == "ar" ? SyncLogTexts::arabic() : SyncLogTexts::english();
        QCOMPARE(text(failed, 4, SyncLogModel::RetriesTextRole), texts.retries.arg(1).arg(10));
        QCOMPARE(text(failed, 4, SyncLogModel::ErrorTextRole),
                 language == "ar" ? "انتهت مهلة الطلب — ستتم المحاولة مجدداً"
                                  : "Request timed out — will retry");
        // The permanent notice takes the place of the retries line, so that part must have room
        // although no count is shown.
        QVERIFY(!open.parts(Tab::failed, 0).retries.isNull());
    }

    void longReasonsKeepToThreeLines() {
        AppFixture fixture;
        SyncLogEntry entry = activity("unit", "push", SyncQueueDao::statusFailed, 0);
        // Thirty times five characters less the trailing space makes 149, just under the model's
        // cut at 150. The model therefore passes the reason on whole, and any shortening seen
        // below is the delegate's work.
        const QString reason = QString("word ").repeated(30).trimmed();
        entry.errorMessage = reason;
        HandList list;
        list.show({entry});
        SyncLogModel model(list, true);
        QListView view;
        SyncItemDelegate delegate;
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.resize(240, 400);
        view.show();
        // Geometry is read only after the window is exposed, when the view has its real width to
        // wrap the text in.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const SyncItemDelegate::Parts parts = delegate.partsIn(&view, model.index(0));
        QCOMPARE(parts.errorLines.size(), 3);
        // This is the single ellipsis character, unlike the three dots the model adds to an
        // overlong error. The tooltip and the role below still hold the full reason.
        QVERIFY(parts.errorLines.last().endsWith(QChar(0x2026)));
        QVERIFY(parts.errorText.height() <= 3 * view.fontMetrics().lineSpacing() + 2);
        // The row is as tall as its card needs.
        QVERIFY(view.visualRect(model.index(0)).bottom() >= parts.card.bottom());
        QCOMPARE(model.index(0).data(Qt::ToolTipRole).toString(), reason);
        QCOMPARE(text(model, 0, SyncLogModel::ErrorTextRole), reason);

        // Wider, the reason takes fewer lines and the row less height.
        const int height = view.visualRect(model.index(0)).height();
        // The new row height may follow only after events are processed, so the next check polls.
        // It would fail if the view kept the height it worked out for the narrow width.
        view.resize(900, 400);
        QTRY_VERIFY(view.visualRect(model.index(0)).height() < height);
        QVERIFY(delegate.partsIn(&view, model.index(0)).errorLines.size() < 3);
    }

    void emptyTabsSayAllIsWell() {
        AppFixture fixture;
        OpenScreen open(fixture.ctx());
        // No tab has been chosen yet, so this also shows that the screen opens on Recent.
        QTRY_VERIFY(visibleTexts(&open.screen).contains("No sync activity"));
        QVERIFY(!open.badge()->isVisible());
        open.screen.showTab(Tab::failed);
        QTRY_VERIFY(visibleTexts(&open.screen).contains("All synced!"));
        QVERIFY(
            visibleTexts(&open.screen).contains("No failed operations — everything is up to date"));
        // With no failures there is nothing to act on, so neither button may be visible.
        QVERIFY(!open.button("retryAllButton"));
        QVERIFY(!open.button("archiveAllButton"));
    }

    void aFailingQueueShowsItsErrorInBothTabs() {
        AppFixture fixture;
        AppContext& ctx = fixture.ctx();
        insertRow(ctx, {.entityId = "a", .error = "HTTP 500"});
        OpenScreen open(ctx);
        // Waiting for the badge proves a good result was delivered first, so the test covers data
        // being replaced by an error and not just a failed first load.
        QTRY_VERIFY(open.badge()->isVisible());
        // The last argument names the table that changed, so that queries watching it run again.
        // They then fail because the table is gone, and the error text names it.
        await(ctx.database().customUpdate("DROP TABLE sync_queue", {}, {"sync_queue"}));
        for (const Tab tab : {Tab::recent, Tab::failed}) {
            open.screen.showTab(tab);
            QTRY_VERIFY(findVisible<QLabel>(&open.screen, "loadError"));
            QVERIFY(findVisible<QLabel>(&open.screen, "loadError")->text().contains("sync_queue"));
            QCOMPARE(open.rows(tab), 0);
            // The list must give way to the error, not stay behind it empty.
            QVERIFY(!open.screen.view(tab)->isVisibleTo(&open.screen));
        }
        QVERIFY(!open.badge()->isVisible());
    }

    void recentMergesActivityAndQueueNewestFirst() {
        AppFixture fixture;
        AppContext& ctx = fixture.ctx();
        SyncActivityNotifier& log = ctx.syncActivity();
        // Events are added out of order, aged 10, 20, 7200 and 5 seconds, with a queue row of
        // 1800. Without the hidden pull, newest first gives 5, 20, 1800, 7200: brand, grn,
        // category, contact.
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
        QTRY_COMPARE(titles(open.model(Tab::recent)),
                     (QStringList{"Create Brand", "Sync grn", "Delete Category", "Sync Contact"}));
        const SyncLogModel& recent = open.model(Tab::recent);
        QCOMPARE(text(recent, 0, SyncLogModel::StatusLabelRole), "Synced");
        QCOMPARE(text(recent, 0, SyncLogModel::DetailTextRole), "Just now");
        QVERIFY(!recent.index(0).data(SyncLogModel::IsPullRole).toBool());
        QCOMPARE(text(recent, 1, SyncLogModel::StatusLabelRole), "Failed");
        QCOMPARE(text(recent, 1, SyncLogModel::ErrorTextRole), "timeout");
        QVERIFY(recent.index(1).data(SyncLogModel::IsPullRole).toBool());
        QVERIFY(open.parts(Tab::recent, 1).retry.isNull()); // no Retry in the Recent tab
        QCOMPARE(text(recent, 2, SyncLogModel::StatusLabelRole), "Syncing");
        QCOMPARE(text(recent, 2, SyncLogModel::DetailTextRole), "30m ago");
        // Twelve records and an age of 7200 seconds give "12 items" and "2h ago". The age starts
        // with a dot here because it follows the count on the same line.
        QCOMPARE(text(recent, 3, SyncLogModel::RecordCountRole), "12");
        QCOMPARE(text(recent, 3, SyncLogModel::RecordCountTextRole), "12 items");
        QVERIFY(!open.parts(Tab::recent, 3).recordCount.isNull());
        QCOMPARE(text(recent, 3, SyncLogModel::DetailTextRole), "· 2h ago");

        // A new event shows at once, as one inserted row.
        QSignalSpy inserted(&recent, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&recent, &QAbstractItemModel::modelReset);
        log.logPull("currency", 3, std::nullopt);
        QTRY_COMPARE(titles(open.model(Tab::recent)).first(), "Sync Currency");
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
    }

    // A committed write to the queue reaches the open list row by row: the
    // rows that stay are not rebuilt and the list keeps its scroll position.
    void failedListFollowsTheQueueWithoutARebuild() {
        AppFixture fixture;
        AppContext& ctx = fixture.ctx();
        // Row i is 60 + i seconds old, so with the newest first ids[i] belongs to list row i. The
        // checks on rows 5 and 10 rest on this.
        QList<qint64> ids;
        for (int i = 0; i < 30; ++i)
            ids << insertRow(ctx, {.entityId = QString("u%1").arg(i),
                                   .retries = 1,
                                   .error = "HTTP 500",
                                   .secondsAgo = 60 + i});
        OpenScreen open(ctx);
        open.screen.showTab(Tab::failed);
        QTRY_COMPARE(open.rows(Tab::failed), 30);
        SyncLogModel& model = open.model(Tab::failed);
        QScrollBar* bar = open.screen.view(Tab::failed)->verticalScrollBar();
        // The list must overflow by more than 300 pixels, or setValue would be clamped and the
        // later check of the scroll position would fail for the wrong reason.
        QTRY_VERIFY(bar->maximum() > 300);
        bar->setValue(300);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        AppDatabase& db = ctx.database();

        // A failure counted again: that row changes in place.
        await(db.customUpdate("UPDATE sync_queue SET retry_count = 2 WHERE id = ?", {ids[5]},
                              {"sync_queue"}));
        // The count goes from 1 to 2 for that row alone, so exactly one dataChanged at row 5 is
        // right; more would mean that unchanged rows were refreshed too.
        QTRY_COMPARE(text(model, 5, SyncLogModel::RetriesTextRole), "Retries: 2/10");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 5);
        QCOMPARE(bar->value(), 300);

        // A row retried elsewhere leaves; a new failure comes in at the top.
        await(ctx.syncQueue().retryOne(ids[10]));
        QTRY_COMPARE(removed.size(), 1);
        // Argument 1 of rowsRemoved and rowsInserted is the first row affected; argument 0 is the
        // parent.
        QCOMPARE(removed.first().at(1).toInt(), 10);
        // Inserted only after the removal has been seen, so the two changes are not merged into
        // one update. Its age of 0 seconds puts it above rows at least 60 seconds old, and the
        // total is back at 30 - 1 + 1 = 30.
        insertRow(ctx, {.entityId = "new", .error = "HTTP 500"});
        QTRY_COMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(model.entryAt(0).localEntityId, std::optional<QString>("new"));
        QCOMPARE(open.rows(Tab::failed), 30);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(open.badge()->text(), "30");
    }

    void recentKeepsThe200Newest() {
        AppFixture fixture;
        AppContext& ctx = fixture.ctx();
        // One transaction commits all 250 rows together instead of one by one.
        await(ctx.database().transaction([](Session& s) {
            const QDateTime now = QDateTime::currentDateTime();
            for (int i = 0; i < 250; ++i) {
                auto row = SyncQueueCompanion::insert("unit", QString("u%1").arg(i), "update", "{}",
                                                      "/unit/update", "PUT");
                // Row i is i minutes old, so u0 comes first, u199 is the 200th and last one kept,
                // and u200 to u249 fall off.
                row.createdAt = now.addSecs(-60 * i);
                s.insert(SyncQueueData::table(), row);
            }
        }));
        OpenScreen open(ctx);
        QTRY_COMPARE(open.rows(Tab::recent), 200);
        QCOMPARE(open.model(Tab::recent).entryAt(0).localEntityId, std::optional<QString>("u0"));
        QCOMPARE(open.model(Tab::recent).entryAt(199).localEntityId,
                 std::optional<QString>("u199"));
    }

    void retryPutsTheRowBackAndPushesAtOnce() {
        // The server side is declared before the fixture, so it is destroyed after the application
        // context that talks to it.
        ApiTestEnvironment api;
        FakeSyncServer sync(api.server);
        // The sync's 5-second delay for a queued change lasts far longer
        // than a test waits: a change that arrives was sent at once.
        AppFixture fixture("en", {}, api.environment, [](AppContextOptions& options) {
            options.syncClock = std::make_shared<SyncClock>(100.0);
        });
        AppContext& ctx = fixture.ctx();
        awaitTask(ctx.auth().setAuth(api.tenantDomain(), "token-1"));
        insertRow(ctx, {.entityId = "u1", .retries = 4, .error = "HTTP 503", .secondsAgo = 60});

        OpenScreen open(ctx);
        open.screen.showTab(Tab::failed);
        QTRY_COMPARE(open.rows(Tab::failed), 1);
        QCOMPARE(text(open.model(Tab::failed), 0, SyncLogModel::ErrorTextRole),
                 "Server temporarily unavailable");
        // Kept as a copy because the row leaves the Failed list once it is retried; the copy
        // stands in for an outdated tile further down.
        const SyncLogEntry entry = open.model(Tab::failed).entryAt(0);
        // A click beside the button does nothing; on it, the row is retried.
        const QRect retry = open.parts(Tab::failed, 0).retry;
        QWidget* viewport = open.screen.view(Tab::failed)->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, open.parts(Tab::failed, 0).title.center());
        // An empty database job gives a write wrongly started by the stray click time to land
        // before the status is read.
        await(ctx.database().run([](Session&) {}));
        QCOMPARE(queueRows(ctx).first().status, SyncQueueDao::statusFailed);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, retry.center());
        QTRY_COMPARE(MessageBar::currentText(&open.screen), "Syncing...");
        // Sent at once, not after the delay of a queued change.
        QTRY_COMPARE(sync.applied().size(), 1);
        QCOMPARE(sync.applied().first().path, "/unit/update");
        // The row stays in the table and becomes completed. That is stored after the server has
        // received the change, so it has to be waited for separately.
        QVERIFY(waitUntil([&] {
            const auto rows = queueRows(ctx);
            return rows.size() == 1 && rows[0].status == SyncQueueDao::statusCompleted;
        }));
        QTRY_VERIFY(visibleTexts(&open.screen).contains("All synced!"));

        // The same tile again, its change no longer failed: nothing changes.
        MessageBar::show(&open.screen, "other");
        // The bar was set to another text just before, since the "Syncing..." left by the first
        // retry would satisfy the next wait at once.
        const auto before = queueRows(ctx);
        // Called directly, because the list no longer has a row to click.
        open.screen.retryOne(entry);
        QTRY_COMPARE(MessageBar::currentText(&open.screen), "Syncing...");
        await(ctx.database().run([](Session&) {}));
        // Whole rows are compared, so a change to any compared field would show, not just one to
        // the status. The server's count staying at 1 proves that nothing was sent twice.
        QCOMPARE(queueRows(ctx), before);
        QCOMPARE(sync.applied().size(), 1);
    }

    void retryAllResetsEveryFailure() {
        AppFixture fixture;
        AppContext& ctx = fixture.ctx();
        // Ten tries is the limit shown in the texts, so this also covers bringing back failures
        // whose tries are used up.
        for (const QString id : {"a", "b", "c"})
            insertRow(ctx, {.entityId = id, .retries = 10, .error = "HTTP 400"});
        insertRow(ctx, {.entityId = "d", .status = SyncQueueDao::statusPending});

        OpenScreen open(ctx);
        open.screen.showTab(Tab::failed);
        QTRY_VERIFY(open.button("retryAllButton"));
        open.button("retryAllButton")->click();
        QTRY_COMPARE(MessageBar::currentText(&open.screen), "3 operations retried");
        // The pending row d goes through the same checks, as it already has these values. The
        // message still counts 3, the rows that had failed.
        for (const SyncQueueData& row : queueRows(ctx)) {
            QCOMPARE(row.status, SyncQueueDao::statusPending);
            QCOMPARE(row.retryCount, 0);
            QCOMPARE(row.errorMessage, std::nullopt);
        }
        QTRY_VERIFY(visibleTexts(&open.screen).contains("All synced!"));
        QVERIFY(!open.badge()->isVisible());
        // The three retried rows join d as pending, and pending rows belong to Recent.
        QCOMPARE(open.rows(Tab::recent), 4);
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
        // Set up before the click, which blocks until the dialog has its answer.
        answerNextDialog(false);
        open.button("archiveAllButton")->click();
        // The dialog was answered before click() returned; nothing was asked of the queue.
        QCOMPARE(queueRows(ctx).size(), 3);
        // A refused dialog must leave no message, since nothing was done.
        QCOMPARE(MessageBar::currentText(&open.screen), QString());

        answerNextDialog(true);
        open.button("archiveAllButton")->click();
        QTRY_COMPARE(MessageBar::currentText(&open.screen), "2 operations archived");
        // Archiving moves the two failures into the archive table and leaves the pending row in
        // the queue, so both tables are checked.
        const auto rows = queueRows(ctx);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().entityId, "c");
        AppDatabase& db = ctx.database();
        QCOMPARE(await(db.select(db.syncArchive())).size(), 2);
        QTRY_VERIFY(visibleTexts(&open.screen).contains("All synced!"));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file,
// where its generated code has to be compiled along with it.
LUMORA_TEST_MAIN(TestSyncLogScreen)
#include "tst_sync_log_screen.moc"
