// A test program that ends abruptly leaves no simulator behind: this
// program starts itself again with "--abort-with-simulator", that copy
// starts a simulator, tells its process id and aborts, and the simulator
// must end with it.

#include "simulator_process.h"
#include "support/test_main.h"
#include "support/test_waits.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const char* abortMode = "--abort-with-simulator";

// The second program: a simulator started, then an abort with no clean-up.
int abortWithSimulator() {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    auto* simulator = new SimulatorProcess;
    if (!simulator->start(QStringLiteral("pw-123456")))
        return 2;
    std::printf("simulator %lld\n", static_cast<long long>(simulator->process.processId()));
    std::fflush(stdout);
    std::abort();
}

// Whether the process `pid` ends within the tests' wait: a pidfd is readable
// once it has ended (reaped or not); one that cannot be opened is gone.
bool endsWithin(pid_t pid, int timeoutMs) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd ended{fd, POLLIN, 0};
    const int ready = poll(&ended, 1, timeoutMs);
    close(fd);
    return ready == 1;
}

} // namespace

class TestSimulatorProcess : public QObject {
    Q_OBJECT

private slots:
    void theSimulatorEndsWhenItsTestProgramAborts() {
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(abortMode)});
        QVERIFY(program.waitForFinished(kTestWaitMs));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        const QByteArray said = program.readAllStandardOutput().trimmed();
        QVERIFY2(said.startsWith("simulator "), said.constData());
        const pid_t simulator = said.mid(10).toInt();
        QVERIFY(simulator > 0);
        QVERIFY2(endsWithin(simulator, kTestWaitMs), "the simulator outlived its test program");
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], abortMode) == 0)
        return abortWithSimulator();
    test_main_detail::Guarded<TestSimulatorProcess> test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_simulator_process.moc"
