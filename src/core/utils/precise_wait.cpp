#include "core/utils/precise_wait.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTimer>

QCoro::Task<void> preciseWait(std::chrono::milliseconds duration, QObject* owner) {
    if (!owner) {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        timer.start(duration);
        co_await timer;
        co_return;
    }
    // Awaiting the signal: a destroyed timer drops the connection, and with
    // it the resumption.
    auto* timer = new QTimer(owner);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    timer->start(duration);
    co_await qCoro(timer, &QTimer::timeout);
    delete timer;
}
