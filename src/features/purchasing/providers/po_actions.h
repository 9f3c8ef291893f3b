#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// How a purchase order operation ended, as a screen reports it.
struct PoActionOutcome {
    enum class Kind { done, refused, beingSynced, failed };
    Kind kind = Kind::done;
    // The repository's refusal, or the error's text.
    QString message{};
};

// Runs the operation and sorts its ending: a refusal carries the
// repository's message alone, any other error its text. Never throws.
QCoro::Task<PoActionOutcome> runPoAction(QCoro::Task<void> operation);

// Awaits a creation whose new id the caller does not need.
QCoro::Task<void> withoutResult(QCoro::Task<QString> creating);
