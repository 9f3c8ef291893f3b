#include "support/await.h"
#include "support/test_main.h"

#include "core/api/api_environment.h"
#include "core/sync/sync_clock.h"
#include "core/utils/precise_wait.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

// The waits of the sync and of the HTTP client, measured on the monotonic
// clock: a coarse timer may fire up to 5 % early, these never do.
class TestPreciseWaits : public QObject {
    Q_OBJECT
private slots:
    void waitsAreNeverShorterThanAsked_data() {
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("40 ms") << 40;
        QTest::newRow("120 ms") << 120;
        QTest::newRow("250 ms") << 250;
    }
    void waitsAreNeverShorterThanAsked() {
        QFETCH(int, milliseconds);
        const std::chrono::milliseconds asked(milliseconds);
        const SyncClock clock;
        const QList<std::pair<const char*, std::function<QCoro::Task<void>()>>> waits{
            {"preciseWait", [asked] { return preciseWait(asked); }},
            {"SyncClock::sleep", [&clock, asked] { return clock.sleep(asked); }},
        };
        for (const auto& [name, wait] : waits) {
            for (int round = 0; round < 5; ++round) {
                QElapsedTimer measured;
                measured.start();
                awaitTask(wait());
                const qint64 elapsedNs = measured.nsecsElapsed();
                QVERIFY2(elapsedNs >= qint64(milliseconds) * 1000000,
                         qPrintable(QStringLiteral("%1 waited %2 ns of %3 ms")
                                        .arg(QLatin1String(name))
                                        .arg(elapsedNs)
                                        .arg(milliseconds)));
            }
        }
    }

    // A wait bound to an owner never ends once the owner is gone: a pull
    // paused in a service that is replaced must not resume on it.
    void aWaitEndsOnlyWhileItsOwnerLives() {
        auto owner = std::make_unique<QObject>();
        bool ended = false;
        auto waiting = [](QObject* owner, bool& ended) -> QCoro::Task<void> {
            co_await preciseWait(20ms, owner);
            ended = true;
        }(owner.get(), ended);
        owner.reset();
        QTimer later;
        later.setSingleShot(true);
        QSignalSpy fired(&later, &QTimer::timeout);
        later.start(100ms);
        QVERIFY(fired.wait(kTestWaitMs));
        QVERIFY(!ended);

        QObject living;
        bool endedWhileLiving = false;
        auto kept = [](QObject* owner, bool& ended) -> QCoro::Task<void> {
            co_await preciseWait(20ms, owner);
            ended = true;
        }(&living, endedWhileLiving);
        QTRY_VERIFY(endedWhileLiving);
        QCOMPARE(living.children().size(), 0);
    }

    // The rate-limit wait of the HTTP client when no test replaces it.
    void rateLimitWaitIsNeverShorterThanAsked() {
        const ApiEnvironment environment;
        QElapsedTimer measured;
        measured.start();
        awaitTask(environment.waitFor(1s));
        QVERIFY(measured.nsecsElapsed() >= 1000000000);
    }
};

LUMORA_TEST_GUILESS_MAIN(TestPreciseWaits)
#include "tst_precise_waits.moc"
