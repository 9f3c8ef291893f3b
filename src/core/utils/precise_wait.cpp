#include "core/utils/precise_wait.h"

#include <QCoroTimer>
#include <QTimer>

QCoro::Task<void> preciseWait(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}
