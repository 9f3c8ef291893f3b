/*
 * Checks that bindTask hands a coroutine's outcome to callbacks and drops it once the owning
 * QObject is destroyed. The tests await a zero-interval single-shot timer, so the task stays
 * suspended until the event loop runs. That gap lets a test check that no callback came early, or
 * destroy the owner first.
 */
#include "core/utils/bound_task.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <memory>
#include <stdexcept>

namespace {

// A task that ends when `gate` fires, with `value` or with an exception (the
// gate must be running: a stopped timer is awaited at once).
QCoro::Task<int> valueAfter(QTimer& gate, int value, bool fail) {
    co_await qCoro(gate).waitForTimeout();
    if (fail)
        throw std::runtime_error("disk full");
    co_return value;
}

QCoro::Task<void> doneAfter(QTimer& gate) {
    co_await qCoro(gate).waitForTimeout();
}

} // namespace

class TestBoundTask : public QObject {
    Q_OBJECT

private slots:
    void valueAndFailureReachTheirCallbacks_data() {
        QTest::addColumn<bool>("fail");
        QTest::newRow("value") << false;
        QTest::newRow("failure") << true;
    }

    void valueAndFailureReachTheirCallbacks() {
        QFETCH(bool, fail);
        QObject owner;
        QTimer gate;
        gate.setSingleShot(true);
        gate.start(0);
        int value = 0;
        QString error;
        bool called = false;
        // The task starts at the call and stops at its co_await, so neither callback can run
        // inside bindTask. In the failing row `value` keeps its 0 and `error` gets the exception's
        // what() text.
        bindTask(
            &owner, valueAfter(gate, 7, fail),
            [&](int v) {
                value = v;
                called = true;
            },
            [&](const QString& e) {
                error = e;
                called = true;
            });
        QVERIFY(!called);
        QTRY_VERIFY(called);
        QCOMPARE(value, fail ? 0 : 7);
        QCOMPARE(error, fail ? QStringLiteral("disk full") : QString());
    }

    void aVoidTaskCallsItsContinuation() {
        QObject owner;
        QTimer gate;
        gate.setSingleShot(true);
        gate.start(0);
        bool done = false;
        bindTask(&owner, doneAfter(gate), [&] { done = true; });
        QVERIFY(!done);
        QTRY_VERIFY(done);
    }

    void nothingRunsOnceTheOwnerIsGone() {
        auto owner = std::make_unique<QObject>();
        QTimer gate;
        gate.setSingleShot(true);
        QSignalSpy fired(&gate, &QTimer::timeout);
        gate.start(0);
        bool called = false;
        // Both callbacks set the same flag, so a result delivered by either path after the owner's
        // death is caught.
        bindTask(
            owner.get(), valueAfter(gate, 1, false), [&](int) { called = true; },
            [&](const QString&) { called = true; });
        owner.reset();
        // wait() spins the event loop and proves the timeout came; without it `called` could stay
        // false just because the timer never fired.
        QVERIFY(fired.wait(kTestWaitMs));
        // The continuation would have run in the same turn as the timeout.
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }
};

LUMORA_TEST_GUILESS_MAIN(TestBoundTask)
#include "tst_bound_task.moc"
