#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// How an operation on a record ended, as a screen reports it.
struct ActionOutcome {
    enum class Kind { done, refused, beingSynced, failed };
    Kind kind = Kind::done;
    // The repository's refusal (RefusedError::message), or the error's text.
    QString message{};
    // The error's whole text as what() gives it: a refusal's text form (its
    // kind, a colon and the message), any other error's text.
    QString errorText{};

    bool operator==(const ActionOutcome&) const = default;
};

// Runs the operation and sorts its ending: a RefusedError carries its
// message alone, a BeingSyncedError nothing, any other error its text. Never
// throws.
QCoro::Task<ActionOutcome> runAction(QCoro::Task<void> operation);

// Awaits a creation whose new id the caller does not need.
template <class T> QCoro::Task<void> withoutResult(QCoro::Task<T> creating) {
    co_await std::move(creating);
}
