#pragma once

#include "core/utils/log_categories.h"
#include "core/utils/shown_error.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// Continuations of a task bound to the object that started it: the callback
// runs only while that object still exists (a screen closed before its load
// answered is never touched), and a failure reaches a callback of its own
// instead of being lost with a dropped task.
//
//     bindTask(this, repository.getById(id),
//              [this](Product p) { show(p); },
//              [this](const QString& error) { showError(error); });

namespace bound_task_detail {

template <class T> struct Outcome {
    std::optional<T> value;
    QString error;
};
template <> struct Outcome<void> {
    bool done = false;
    QString error;
};

inline QString messageOf(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ShownError& error) {
        // A refusal reads as its message, without its kind.
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

template <class T> QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task) {
    Outcome<T> outcome;
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome.done = true;
        } else {
            outcome.value.emplace(co_await task);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        outcome.error = messageOf(failure);
    co_return outcome;
}

} // namespace bound_task_detail

namespace bound_task_detail {

template <class T> struct Callbacks { using Done = std::function<void(T)>; };
template <> struct Callbacks<void> { using Done = std::function<void()>; };
using OnError = std::function<void(const QString&)>;

// Runs detached: a dropped QCoro task keeps running to its end. The callbacks
// are held as functions, so the coroutine is made once per result type rather
// than once per call site.
template <class T>
QCoro::Task<void> runBound(QPointer<QObject> owner, QCoro::Task<T> task,
                           typename Callbacks<T>::Done onDone, OnError onError) {
    auto captured = capture(std::move(task));
    Outcome<T> outcome = co_await captured;
    if (!owner)
        co_return;
    if constexpr (std::is_void_v<T>) {
        if (outcome.done)
            onDone();
        else
            onError(outcome.error);
    } else {
        if (outcome.value)
            onDone(std::move(*outcome.value));
        else
            onError(outcome.error);
    }
}

} // namespace bound_task_detail

template <class T, class Owner, class OnDone, class OnError>
void bindTask(Owner* owner, QCoro::Task<T> task, OnDone onDone, OnError onError) {
    static_assert(std::is_base_of_v<QObject, Owner>);
    bound_task_detail::runBound<T>(
        QPointer<QObject>(owner), std::move(task),
        typename bound_task_detail::Callbacks<T>::Done(std::move(onDone)),
        bound_task_detail::OnError(std::move(onError)));
}

// The same, with a failure only logged (under lumora.ui).
template <class T, class Owner, class OnDone>
void bindTask(Owner* owner, QCoro::Task<T> task, OnDone onDone) {
    bindTask(owner, std::move(task), std::move(onDone), [](const QString& error) {
        qCWarning(lcUi).noquote() << "A background task failed:" << error;
    });
}
