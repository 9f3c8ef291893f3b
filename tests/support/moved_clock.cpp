#include "support/moved_clock.h"

#include <atomic>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

// The calendar time is read through clock_gettime (Qt, the C++ library),
// gettimeofday (SQLite) and time(). Defined in the program, these are the
// definitions every library of the process calls; each reads the C
// library's clock_gettime and moves its wall clock readings.

namespace {

constexpr qint64 nanosPerSecond = 1'000'000'000;

std::atomic<qint64> movedByNanos{0};

using ClockReader = int (*)(clockid_t, timespec*);

// The C library's reader (or the sanitizer's before it); the kernel's when
// none follows this program.
int readUnmoved(clockid_t id, timespec* time) {
    static const ClockReader next =
        reinterpret_cast<ClockReader>(dlsym(RTLD_NEXT, "clock_gettime"));
    if (next)
        return next(id, time);
    return int(syscall(SYS_clock_gettime, id, time));
}

bool isWallClock(clockid_t id) {
    return id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE;
}

void moveBy(timespec& time, qint64 nanos) {
    const qint64 total = qint64(time.tv_nsec) + nanos % nanosPerSecond;
    time.tv_sec += time_t(nanos / nanosPerSecond + (total >= nanosPerSecond) - (total < 0));
    time.tv_nsec = long((total % nanosPerSecond + nanosPerSecond) % nanosPerSecond);
}

int readMoved(clockid_t id, timespec* time) {
    const int result = readUnmoved(id, time);
    const qint64 moved = movedByNanos.load(std::memory_order_relaxed);
    if (result == 0 && time && moved != 0 && isWallClock(id))
        moveBy(*time, moved);
    return result;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int clock_gettime(clockid_t id, timespec* time) noexcept {
    return readMoved(id, time);
}

__attribute__((visibility("default"))) int gettimeofday(timeval* __restrict time,
                                                        void* __restrict zone) noexcept {
    timespec now{};
    const int result = readMoved(CLOCK_REALTIME, &now);
    if (result == 0) {
        time->tv_sec = now.tv_sec;
        time->tv_usec = suseconds_t(now.tv_nsec / 1000);
    }
    if (zone)
        *static_cast<struct timezone*>(zone) = {};
    return result;
}

__attribute__((visibility("default"))) time_t time(time_t* seconds) noexcept {
    timespec now{};
    if (readMoved(CLOCK_REALTIME, &now) != 0)
        return time_t(-1);
    if (seconds)
        *seconds = now.tv_sec;
    return now.tv_sec;
}

} // extern "C"

namespace moved_clock {

void setOffset(std::chrono::milliseconds offset) {
    movedByNanos.store(std::chrono::nanoseconds(offset).count(), std::memory_order_relaxed);
}

std::chrono::milliseconds offset() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::nanoseconds(movedByNanos.load(std::memory_order_relaxed)));
}

qint64 realMSecsSinceEpoch() {
    timespec now{};
    readUnmoved(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

} // namespace moved_clock
