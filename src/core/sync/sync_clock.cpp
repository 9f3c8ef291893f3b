/*
 * Derives a scaled time from a monotonic timer and a start date, and converts durations back to
 * real ones; the scale must not be zero.
 */
#include "core/sync/sync_clock.h"

#include "core/utils/precise_wait.h"

SyncClock::SyncClock(double scale)
    : m_scale(scale)
    , m_start(QDateTime::currentDateTime()) {
    m_elapsed.start();
}

QDateTime SyncClock::now() const {
    // With a scale of 0.01, 50 real milliseconds count as 5000 here.
    const auto elapsed = qint64(double(m_elapsed.elapsed()) / m_scale);
    return m_start.addMSecs(elapsed + m_offset.count());
}

std::chrono::milliseconds SyncClock::real(std::chrono::milliseconds duration) const {
    return std::chrono::milliseconds(qint64(double(duration.count()) * m_scale));
}

QCoro::Task<void> SyncClock::sleep(std::chrono::milliseconds duration) const {
    co_await preciseWait(real(duration));
}
