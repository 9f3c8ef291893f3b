#pragma once

// Waiting in the benchmarks for what the application finishes on its own
// time (a list's first page, a search's answer).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

// Waits for `done`, handling events as they come (no polling interval, so
// the time measured is the time taken); false after two minutes.
template <class F> bool until(F done) {
    QDeadlineTimer deadline(120'000);
    // Wakes the loop now and then so that the deadline is seen.
    QTimer heartbeat;
    heartbeat.start(100);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
