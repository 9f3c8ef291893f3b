/*
 * Turns the ending of an awaited task into a value by catching what it throws. The specific
 * handlers come before the std::exception one, which would otherwise take a BeingSyncedError for a
 * plain failure.
 */
#include "core/data/action_outcome.h"

#include "core/data/refusals.h"
#include "core/utils/log_categories.h"

QCoro::Task<ActionOutcome> runAction(QCoro::Task<void> operation) {
    try {
        co_await std::move(operation);
        co_return ActionOutcome{};
    } catch (const RefusedError& refusal) {
        co_return ActionOutcome{ActionOutcome::Kind::refused, refusal.message(),
                                refusal.textForm()};
    } catch (const BeingSyncedError&) {
        co_return ActionOutcome{ActionOutcome::Kind::beingSynced};
    } catch (const std::exception& error) {
        // Of the endings sorted here, only this one is logged.
        qCWarning(lcUi) << "operation failed:" << error.what();
        const QString text = QString::fromUtf8(error.what());
        co_return ActionOutcome{ActionOutcome::Kind::failed, text, text};
    }
}
