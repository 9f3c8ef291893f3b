#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// Progress of work that runs on a worker thread, told to a screen on the
// main thread. Made where the work is asked for, while the screen that asked
// certainly exists; from then on a report is posted to the main thread and
// heard there only while that screen still exists, so a screen closed
// meanwhile, even between a report and its delivery, hears nothing. Without
// a receiver, a report is told at once on the thread that reports it.
class ProgressRelay {
public:
    using Listener = std::function<void(qsizetype done, qsizetype total)>;

    ProgressRelay() = default;
    ProgressRelay(Listener listener, QObject* receiver);

    // Whether anyone listens.
    explicit operator bool() const { return m_listener != nullptr; }
    void report(qsizetype done, qsizetype total) const;

private:
    std::shared_ptr<const Listener> m_listener;
    QPointer<QObject> m_receiver;
    bool m_toReceiver = false;
};
