/*
 * Asks, starts and reports a list's action. run() and change() both end in follow(), which passes
 * the task through runAction(), binds it to the list widget and turns the resulting ActionOutcome
 * into a message and the optional callback.
 */
#include "shared/widgets/list_runner.h"

#include "core/data/action_outcome.h"
#include "core/l10n/common_texts.h"
#include "core/utils/bound_task.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/message_bar.h"

#include <QWidget>

namespace {

// A change made at once, as a task: what it throws is kept for its awaiter.
QCoro::Task<void> madeAtOnce(std::function<void()> making) {
    // Being inside a coroutine, an exception here ends up in the returned task instead of reaching
    // the caller directly.
    making();
    co_return;
}

} // namespace

ActionFailureTexts listFailureTexts() {
    const CommonTexts& texts = CommonTexts::current();
    // Passing the placeholder as the error text gives a pattern to fill in later, not a finished
    // line.
    const QString line = texts.errorLine(QStringLiteral("%1"));
    return {.beingSynced = texts.beingSynced, .errorLine = line, .refusalLine = line};
}

namespace list_runner {

void run(QWidget* list, const ListAction& action, std::function<QCoro::Task<void>()> operation,
         std::function<void()> done) {
    // Declining returns before operation() is called, so nothing has started and `done` is not
    // run.
    if (!action.question.isEmpty() &&
        !LConfirmDialog::show(list, action.question, action.title, action.confirmLabel,
                              action.destructive))
        return;
    follow(list, action, operation(), std::move(done));
}

void change(QWidget* list, const ListAction& action, std::function<void()> making,
            std::function<void()> done) {
    run(
        list, action, [making] { return madeAtOnce(making); }, std::move(done));
}

void follow(QWidget* list, const ListAction& action, QCoro::Task<void> running,
            std::function<void()> done) {
    // The action is captured by copy, since the caller's reference may be gone when the task ends.
    bindTask(list, runAction(std::move(running)),
             [list, action, done](const ActionOutcome& outcome) {
                 if (outcome.kind != ActionOutcome::Kind::done)
                     return showActionFailure(list, outcome, action.failures);
                 if (!action.doneMessage.isEmpty())
                     MessageBar::show(list, action.doneMessage);
                 if (done)
                     done();
             });
}

} // namespace list_runner
