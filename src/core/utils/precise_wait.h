#pragma once

#include <QCoroTask>

#include <chrono>

// Waits `duration` on a precise timer. A coarse timer may fire up to 5 % of
// its interval early; a precise one never fires before the interval has
// passed on the monotonic clock.
QCoro::Task<void> preciseWait(std::chrono::milliseconds duration);
