#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>

#include <chrono>

// The engine's sense of time. In the application it is the wall clock; tests
// give it a scale so that the 5-second delays, the 30-second cooldown, the
// rate-limit pauses and the poll intervals pass in milliseconds, and may move
// it forward at once.
class SyncClock {
public:
    // `scale` real seconds pass for every second of this clock.
    explicit SyncClock(double scale = 1.0);

    QDateTime now() const;
    // How long a timer of `duration` of this clock really waits.
    std::chrono::milliseconds real(std::chrono::milliseconds duration) const;
    // With an `owner`, the sleep never ends once the owner is destroyed.
    QCoro::Task<void> sleep(std::chrono::milliseconds duration, QObject* owner = nullptr) const;
    // Moves the clock forward without waiting.
    void advance(std::chrono::milliseconds duration) { m_offset += duration; }

private:
    double m_scale;
    QDateTime m_start;
    QElapsedTimer m_elapsed;
    std::chrono::milliseconds m_offset{0};
};
