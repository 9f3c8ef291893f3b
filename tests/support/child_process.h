#pragma once

// The programs a test starts beside itself (the tenant simulator, a till
// killed at random moments, the test keyring's daemons) end with the test
// program, also when it aborts or is killed before its own clean-up runs:
// the kernel kills the child when the thread that started it ends, so a
// failed run leaves no server listening behind it.

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

// Call before `process.start()`, on the thread that lives as long as the
// program (the main thread in every test).
inline void endWithThisProgram(QProcess& process) {
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have ended between the fork and the line above.
        if (getppid() != parent)
            _exit(127);
    });
}
