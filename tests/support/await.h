#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

// Runs a task to its end on a nested event loop and returns its result or
// rethrows its exception (QCoro::waitFor never returns when a task throws).
namespace test_detail {

template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T>& result,
                          std::exception_ptr& error) {
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
}

inline QCoro::Task<void> capture(QCoro::Task<void> task, std::exception_ptr& error) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}

} // namespace test_detail

template <typename T> T awaitTask(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(test_detail::capture(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        QCoro::waitFor(test_detail::capture(std::move(task), result, error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}
