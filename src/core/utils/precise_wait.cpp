#include "core/utils/precise_wait.h"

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
    // The awaiter watches the timer through a guard: a timer destroyed with
    // its owner drops the connection, and with it the resumption. (Awaiting
    // the timeout signal itself would keep a reference to its private
    // argument past the emission.)
    auto* timer = new QTimer(owner);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    timer->start(duration);
    co_await timer;
    delete timer;
}
