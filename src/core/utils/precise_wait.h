#pragma once

#include <QCoroTask>

#include <chrono>

// Waits `duration` on a precise timer. A coarse timer may fire up to 5 % of
// its interval early; a precise one never fires before the interval has
// passed on the monotonic clock.
//
// With an `owner`, the timer is the owner's child: once the owner is
// destroyed the wait never ends, so the code after it never runs on an object
// that is gone (the suspended coroutine is left as it is).
class QObject;
QCoro::Task<void> preciseWait(std::chrono::milliseconds duration, QObject* owner = nullptr);
