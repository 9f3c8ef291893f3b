// An exception that leaves a test function fails that function, or that row
// of its data, and the program runs the rest: a test object that throws is
// run by this program started again with "--thrower", and its report read.

#include "support/await.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <stdexcept>

namespace {

QCoro::Task<int> failingConnect() {
    co_await []() -> QCoro::Task<void> { co_return; }();
    throw std::runtime_error("connect time-out");
}

} // namespace

// Run in the second process: what it reports is checked by the first.
class Thrower : public QObject {
    Q_OBJECT

private slots:
    void awaitedTaskThrows() { QCOMPARE(await(failingConnect()), 1); }

    void rows_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("standard") << 0;
        QTest::newRow("other type") << 1;
        QTest::newRow("passes") << 2;
    }
    void rows() {
        QFETCH(int, kind);
        if (kind == 0)
            throw std::logic_error("bad row");
        if (kind == 1)
            throw 42;
    }

    void runsAfterwards() { QVERIFY(true); }
};

class TestEscapedExceptions : public QObject {
    Q_OBJECT

private slots:
    void eachThrowFailsItsOwnCase() {
        QProcess thrower;
        thrower.setProcessChannelMode(QProcess::MergedChannels);
        thrower.start(QCoreApplication::applicationFilePath(), {"--thrower"});
        QVERIFY(thrower.waitForFinished(120000));
        const QString report = QString::fromUtf8(thrower.readAll());
        QVERIFY2(thrower.exitStatus() == QProcess::NormalExit, qPrintable(report));
        // Qt Test's exit code: the number of failed cases.
        QCOMPARE(thrower.exitCode(), 3);
        const QStringList expected{
            "FAIL!  : Thrower::awaitedTaskThrows() exception escaped the test function: "
            "std::runtime_error: connect time-out",
            "FAIL!  : Thrower::rows(standard) exception escaped the test function: "
            "std::logic_error: bad row",
            "FAIL!  : Thrower::rows(other type) exception escaped the test function: int",
            "PASS   : Thrower::rows(passes)",
            "PASS   : Thrower::runsAfterwards()",
            "PASS   : Thrower::cleanupTestCase()",
        };
        for (const QString& line : expected)
            QVERIFY2(report.contains(line), qPrintable(line + "\nnot in:\n" + report));
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--thrower") == 0) {
        test_main_detail::Guarded<Thrower> thrower;
        return QTest::qExec(&thrower, 1, argv);
    }
    test_main_detail::Guarded<TestEscapedExceptions> test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_escaped_exceptions.moc"
