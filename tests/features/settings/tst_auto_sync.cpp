/*
 * Checks the auto sync switch from its stored preference through to the engine's polling. An
 * AutoSyncNotifier starts out on and takes the stored value once the event loop has run, so the
 * tests settle before they rely on what was loaded. toggleAutoSync flips the notifier and starts
 * or stops the engine to match. Each test builds its own folder or fixture, so no stored value
 * passes from one to the next.
 */
#include "core/utils/preferences.h"
#include "features/settings/providers/auto_sync_notifier.h"
#include "support/app_fixture.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QFile>
#include <QSignalSpy>

namespace {

const QString key = AutoSyncNotifier::preferenceKey;

// Lets the stored value load.
void settle() {
    QCoreApplication::processEvents();
}

} // namespace

class TestAutoSync : public QObject {
    Q_OBJECT

private slots:
    void switchIsStoredAndDrivesPolling() {
        SyncTestContext ctx;
        SyncEngine& engine = ctx.engine();
        const QString file = ctx.folder.filePath("settings.ini");
        Preferences preferences(file);
        engine.startPeriodicSync();

        {
            AutoSyncNotifier setting(preferences);
            settle();
            QVERIFY(setting.state()); // first launch: on
            toggleAutoSync(setting, engine);
            QVERIFY(!setting.state());
            QVERIFY(!engine.isPolling());
            // Read back through a second Preferences on the same file, so the check does not rest
            // on the object that did the write.
            QCOMPARE(Preferences(file).boolean(key), std::optional(false));
        }

        // After a restart the switch reads off; turning it on polls again,
        // first after 60 seconds.
        Preferences restarted(file);
        AutoSyncNotifier setting(restarted);
        settle();
        QVERIFY(!setting.state());
        toggleAutoSync(setting, engine);
        QVERIFY(setting.state());
        QVERIFY(engine.isPolling());
        QCOMPARE(engine.pollIntervalSeconds(), autoSyncResumeInterval);
        QCOMPARE(Preferences(file).boolean(key), std::optional(true));
    }

    void toggleBeforeTheLoadIsKept() {
        QTemporaryDir folder;
        Preferences preferences(folder.filePath("settings.ini"));
        AutoSyncNotifier setting(preferences);
        QSignalSpy changes(&setting, &AutoSyncNotifier::changed);
        // Toggled before any settle, while the load is still pending: the default on flips to off.
        setting.toggle();
        QVERIFY(!setting.state());
        // Whatever the read that was under way finds, the user's choice stands.
        preferences.setBoolean(key, true);
        settle();
        QVERIFY(!setting.state());
        // Just the toggle's own signal: a load applied late would have turned the state back on
        // and added a second.
        QCOMPARE(changes.size(), 1);
    }

    void failingStoreStillStopsPolling() {
        SyncTestContext ctx;
        SyncEngine& engine = ctx.engine();
        // A settings file under a plain file can be neither read nor written,
        // whoever runs the test.
        QFile blocker(ctx.folder.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Preferences broken(ctx.folder.filePath("blocker/settings.ini"));
        AutoSyncNotifier setting(broken);
        settle();
        QVERIFY(setting.state());
        engine.startPeriodicSync();
        // The failed write is thrown to the caller, but the switch and the polling are both off by
        // then, so the error does not leave the engine running.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, toggleAutoSync(setting, engine));
        QVERIFY(!setting.state());
        QVERIFY(!engine.isPolling());
    }

    void signInPollsWhateverTheSwitchSays() {
        AppFixture fixture;
        fixture.ctx().preferences().setBoolean(key, false);
        AutoSyncNotifier setting(fixture.ctx().preferences());
        settle();
        QVERIFY(!setting.state());
        fixture.ctx().startInitialSync();
        QVERIFY(fixture.ctx().syncEngine().isPolling());
    }
};

LUMORA_TEST_MAIN(TestAutoSync)
#include "tst_auto_sync.moc"
