#pragma once

#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

// Runs a task to its end on a nested event loop and returns its result or
// rethrows its exception (QCoro::waitFor never returns when the task throws).
namespace await_detail {

template <class T>
QCoro::Task<void> drive(QCoro::Task<T>& task, std::optional<T>& result, std::exception_ptr& error,
                        bool& done, QEventLoop& loop) {
    try {
        result.emplace(co_await task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<void> drive(QCoro::Task<void>& task, std::exception_ptr& error, bool& done,
                               QEventLoop& loop) {
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace await_detail

template <class T> T await(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto driver = await_detail::drive(task, result, error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(QCoro::Task<void> task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto driver = await_detail::drive(task, error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

// The same, under the name some tests use.
template <class T> T awaitTask(QCoro::Task<T> task) { return await(std::move(task)); }
