// A test program that ends abruptly leaves no simulator behind: this
// program starts itself again with "--abort-with-simulator", that copy
// starts a simulator, tells its process id and aborts, and the simulator
// must end with it.
//
// The simulator's certificate is valid from a day before it was made, so
// that a till whose clock runs behind the server's trusts it; one left in the
// data folder that such a till would not trust yet is made again, one it
// trusts is kept.

#include "simulator_process.h"
#include "support/test_main.h"
#include "support/test_waits.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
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

// A certificate for the simulator made in `folder`, valid from `daysBack`
// days before now; false when it could not be made.
bool makeCertificate(const QString& folder, int daysBack) {
    QStringList arguments{"openssl",  "req",
                          "-x509",    "-newkey",
                          "rsa:2048", "-nodes",
                          "-keyout",  folder + "/key.pem",
                          "-out",     folder + "/cert.pem",
                          "-days",    "30",
                          "-subj",    "/CN=127.0.0.1",
                          "-addext",  "subjectAltName=IP:127.0.0.1,DNS:localhost"};
    if (daysBack > 0)
        arguments = QStringList{"faketime", "-f", QStringLiteral("-%1d").arg(daysBack)} + arguments;
    QProcess openssl;
    openssl.start(arguments.takeFirst(), arguments);
    return openssl.waitForFinished(kTestWaitMs) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

    void theCertificateIsTrustedByATillBehind_data() {
        // The certificate left in the data folder before the start, valid
        // from so many days back (none when negative), and whether it is kept.
        QTest::addColumn<int>("leftDaysBack");
        QTest::addColumn<bool>("kept");
        QTest::newRow("none left") << -1 << false;
        QTest::newRow("left valid from now") << 0 << false;
        QTest::newRow("left valid from two days back") << 2 << true;
    }
    void theCertificateIsTrustedByATillBehind() {
        QFETCH(const int, leftDaysBack);
        QFETCH(const bool, kept);
        if (QStandardPaths::findExecutable("faketime").isEmpty())
            QSKIP("faketime is missing (scripts/setup installs it): the certificate is valid "
                  "from its making");
        SimulatorProcess simulator;
        const QString certificate = simulator.data.filePath("cert.pem");
        if (leftDaysBack >= 0)
            QVERIFY(makeCertificate(simulator.data.path(), leftDaysBack));
        const QByteArray left = contents(certificate);
        QVERIFY(simulator.start(QStringLiteral("pw-123456")));
        const QList<QSslCertificate> serving = simulator.certificates();
        QCOMPARE(serving.size(), 1);
        // A till an hour behind the simulator's clock trusts it.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY2(serving.first().effectiveDate() < now.addSecs(-3600),
                 qPrintable(serving.first().effectiveDate().toString(Qt::ISODate)));
        QVERIFY(serving.first().expiryDate() > now.addDays(7));
        QCOMPARE(contents(certificate) == left, kept);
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
