#include "core/utils/progress_relay.h"

#include <QCoreApplication>
#include <QMetaObject>

ProgressRelay::ProgressRelay(Listener listener, QObject* receiver)
    : m_listener(listener ? std::make_shared<const Listener>(std::move(listener)) : nullptr)
    , m_receiver(receiver)
    , m_toReceiver(receiver != nullptr) {}

void ProgressRelay::report(qsizetype done, qsizetype total) const {
    if (!m_listener)
        return;
    if (!m_toReceiver) {
        (*m_listener)(done, total);
        return;
    }
    // Posted to the application object, which outlives every screen; the
    // receiver is looked at only on the main thread, where it is deleted.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [listener = m_listener, receiver = m_receiver, done, total] {
            if (receiver)
                (*listener)(done, total);
        },
        Qt::QueuedConnection);
}
