#pragma once

#include "support/child_process.h"
#include "support/fake_tenant_server.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>

#include <cstdio>

// What the tests that kill a child process at random moments share: the
// seed of those moments, the child's lines on standard output and its end.
namespace kill_runs {

// LUMORA_KILL_SEED replays a failed run; without it each run draws its own.
inline quint32 baseSeed() {
    static const quint32 seed = [] {
        bool ok = false;
        const quint32 given = qEnvironmentVariable("LUMORA_KILL_SEED").toUInt(&ok);
        return ok ? given : QRandomGenerator::global()->generate();
    }();
    return seed;
}

// The child's side: one line the test waits for.
inline void say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Waits until the child writes `line`; false when it ends first or the time
// runs out.
inline bool waitForLine(QProcess& process, const QByteArray& line, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (process.canReadLine() || process.waitForReadyRead(100)) {
            while (process.canReadLine()) {
                if (process.readLine().trimmed() == line)
                    return true;
            }
        }
        QCoreApplication::processEvents();
        if (process.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

inline void killNow(QProcess& process) {
    process.kill();
    process.waitForFinished(10000);
}

// The loopback server's certificate, for the child to trust.
inline void writeCaCertificate(const QString& path) {
    QFile pem(path);
    if (!pem.open(QIODevice::WriteOnly) ||
        pem.write(FakeTenantServer::caCertificate().toPem()) <= 0)
        qFatal("the certificate file was not written");
}

} // namespace kill_runs
