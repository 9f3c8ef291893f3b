/*
 * Checks how a list of connection kinds becomes an online state and how changes to that list
 * travel from a source, through the monitor, to its listeners. A scripted source lets a test set
 * the list silently or report it, which separates asking from being told. The polling source is
 * driven by a lister that replays prepared lists, and the deferred source by a factory that counts
 * its calls. The monitor takes ownership of its source, so tests that steer one keep a raw pointer
 * taken before the move.
 */
#include "core/sync/connectivity_monitor.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Kinds = QList<ConnectionKind>;

// A watcher whose list the test sets and reports.
class ScriptedSource : public ConnectivitySource {
public:
    Kinds current{ConnectionKind::wifi};
    QList<ConnectionKind> currentConnections() override { return current; }
    void report(Kinds kinds) {
        // The list is stored before the signal goes out, so a listener that asks back while
        // handling it already gets the new list.
        current = kinds;
        emit connectionsChanged(kinds);
    }
};

} // namespace

// Has to stand at global scope, because the macro specializes a Qt template.
Q_DECLARE_METATYPE(Kinds)

class TestConnectivityMonitor : public QObject {
    Q_OBJECT
private slots:
    void onlineTest_data() {
        QTest::addColumn<Kinds>("kinds");
        QTest::addColumn<bool>("online");
        QTest::newRow("only none") << Kinds{ConnectionKind::none} << false;
        QTest::newRow("empty") << Kinds{} << false;
        // A real kind outweighs none: only a list without any real kind, the empty one included,
        // is offline.
        QTest::newRow("none and wifi") << Kinds{ConnectionKind::none, ConnectionKind::wifi} << true;
        QTest::newRow("vpn") << Kinds{ConnectionKind::vpn} << true;
    }
    void onlineTest() {
        QFETCH(Kinds, kinds);
        QFETCH(bool, online);
        QCOMPARE(ConnectivityMonitor::isOnlineList(kinds), online);
        auto source = std::make_unique<ScriptedSource>();
        // The list must be set before the move, which leaves this pointer null.
        source->current = kinds;
        ConnectivityMonitor monitor(std::move(source));
        QCOMPARE(monitor.isOnline(), online);
    }

    void reportsOnlyChangesOfTheList() {
        auto owned = std::make_unique<ScriptedSource>();
        ScriptedSource* source = owned.get();
        ConnectivityMonitor monitor(std::move(owned));
        QSignalSpy spy(&monitor, &ConnectivityMonitor::connectivityChanged);
        QVERIFY(monitor.latestOnline());

        // Four reports give three signals: wifi to none is false, none again is silent, then wifi
        // and ethernet are each true.
        source->report({ConnectionKind::none});
        source->report({ConnectionKind::none});
        source->report({ConnectionKind::wifi});
        source->report({ConnectionKind::ethernet});
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0).first().toBool(), false);
        QCOMPARE(spy.at(1).first().toBool(), true);
        // wifi to ethernet is a fresh online report.
        QCOMPARE(spy.at(2).first().toBool(), true);
        QVERIFY(monitor.latestOnline());

        // Asked directly, the platform's answer of the moment counts.
        source->current = {ConnectionKind::none};
        // The list was changed without a report, so only a fresh question to the source can give
        // this answer.
        QVERIFY(!monitor.isOnline());
    }

    void pollingSourceReportsChanges() {
        auto lists = std::make_shared<QList<Kinds>>(QList<Kinds>{
            {ConnectionKind::ethernet}, {ConnectionKind::ethernet}, {ConnectionKind::none}});
        auto polls = std::make_shared<int>(0);
        auto lister = [lists, polls] {
            ++*polls;
            // The last list is never taken, so polling can go on for as long as the test runs
            // without emptying the queue.
            return lists->size() > 1 ? lists->takeFirst() : lists->first();
        };
        InterfacePollingSource source(std::chrono::milliseconds(5), lister);
        QSignalSpy spy(&source, &ConnectivitySource::connectionsChanged);
        // The repeated ethernet list must stay silent, so the first signal to arrive already
        // carries none.
        QVERIFY(spy.wait(kTestWaitMs));
        QCOMPARE(spy.first().first().value<Kinds>(), Kinds{ConnectionKind::none});
        // Further polls find the same list and report nothing.
        const int reported = *polls;
        // Three more polls show that the timer still runs; otherwise a single signal would prove
        // nothing.
        QTRY_VERIFY(*polls >= reported + 3);
        QCOMPARE(spy.count(), 1);
    }

    // The platform's watcher is made on the first question, or once the delay
    // has passed, and only once; its reports pass through.
    void deferredSourceMakesItsSourceWhenFirstNeeded_data() {
        QTest::addColumn<bool>("asked");
        QTest::newRow("asked first") << true;
        QTest::newRow("delay passed") << false;
    }
    void deferredSourceMakesItsSourceWhenFirstNeeded() {
        QFETCH(bool, asked);
        int made = 0;
        ScriptedSource* inner = nullptr;
        // With 60 seconds the delay cannot pass during the test, so only the question makes the
        // source; with 10 ms nobody asks and the delay does it.
        DeferredConnectivitySource source(
            [&] {
                ++made;
                auto owned = std::make_unique<ScriptedSource>();
                owned->current = {ConnectionKind::ethernet};
                inner = owned.get();
                return owned;
            },
            std::chrono::milliseconds(asked ? 60'000 : 10));
        QSignalSpy spy(&source, &ConnectivitySource::connectionsChanged);
        QCOMPARE(made, 0);
        if (asked)
            QCOMPARE(source.currentConnections(), Kinds{ConnectionKind::ethernet});
        else
            QTRY_VERIFY(source.isMade());
        QCOMPARE(made, 1);
        // Making the inner source is not a change, so its starting list is not reported.
        QCOMPARE(spy.count(), 0);

        inner->report({ConnectionKind::none});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().value<Kinds>(), Kinds{ConnectionKind::none});
        QCOMPARE(source.currentConnections(), Kinds{ConnectionKind::none});
        QCOMPARE(made, 1);
    }

    void interfaceListIsNoneAloneOrRealKinds() {
        const Kinds kinds = InterfacePollingSource::interfaceConnections();
        QVERIFY(!kinds.isEmpty());
        // The result depends on the machine, so only its shape is checked: none never stands
        // beside a real kind.
        QVERIFY(kinds == Kinds{ConnectionKind::none} || !kinds.contains(ConnectionKind::none));
        ConnectivityMonitor monitor(std::make_unique<InterfacePollingSource>());
        QCOMPARE(monitor.isOnline(), kinds != Kinds{ConnectionKind::none});
    }
};

LUMORA_TEST_GUILESS_MAIN(TestConnectivityMonitor)
#include "tst_connectivity_monitor.moc"
