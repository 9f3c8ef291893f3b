/*
 * Takes an action from its question to its result: run() ignores a second start while busy, asks,
 * runs the operation, shows the outcome and then reloads or leaves the page. Any outcome but done
 * goes to showActionFailure() and ends there, with the page neither reloaded nor left.
 */
#include "shared/widgets/action_runner.h"

#include "core/data/action_outcome.h"
#include "core/utils/bound_task.h"
#include "shared/router/router.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/message_bar.h"

#include <QWidget>

namespace {

constexpr int outcomeMessageMs = 4000;

} // namespace

void showActionFailure(QWidget* page, const ActionOutcome& outcome,
                       const ActionFailureTexts& texts) {
    QString line;
    switch (outcome.kind) {
    case ActionOutcome::Kind::done:
        return;
    case ActionOutcome::Kind::refused:
        // QString::arg() warns when there is no placeholder to fill, so a fixed refusal line is
        // used as it is.
        line = texts.refusalLine.contains(QStringLiteral("%1"))
                   ? texts.refusalLine.arg(outcome.message)
                   : texts.refusalLine;
        break;
    case ActionOutcome::Kind::beingSynced:
        line = texts.beingSynced;
        break;
    case ActionOutcome::Kind::failed:
        line = texts.errorLine.arg(outcome.message);
        break;
    }
    MessageBar::show(page, line, outcomeMessageMs, ShellColors::current().error);
}

ActionRunner::ActionRunner(QWidget* page, Hooks hooks)
    : QObject(page)
    , m_page(page)
    , m_hooks(std::move(hooks)) {}

void ActionRunner::setBusy(bool busy) {
    m_busy = busy;
    if (m_hooks.setBusy)
        m_hooks.setBusy(busy);
}

void ActionRunner::run(const DocumentAction& action, std::function<QCoro::Task<void>()> operation) {
    if (m_busy)
        return;
    if (!action.question.isEmpty() &&
        !LConfirmDialog::show(m_page, action.question, action.title, action.confirmLabel,
                              action.destructive))
        return;
    // Set before the task starts: set afterwards, it would leave the page busy for good if the
    // task finished at once.
    setBusy(true);
    // The action is captured by copy, since the caller's may be gone when the task ends.
    bindTask(m_page, runAction(operation()), [this, action](const ActionOutcome& outcome) {
        setBusy(false);
        if (outcome.kind != ActionOutcome::Kind::done)
            return showActionFailure(m_page, outcome, m_hooks.failureTexts());
        MessageBar::show(m_page, action.doneMessage, outcomeMessageMs,
                         action.doneInGreen ? std::optional(ShellColors::current().green.solid)
                                            : std::nullopt);
        if (!action.leavesPage) {
            if (m_hooks.reload)
                m_hooks.reload();
        } else if (m_hooks.leave) {
            // Takes the place of the pop below, which needs a second page on the stack.
            m_hooks.leave();
        } else if (m_hooks.router.stack().size() > 1) {
            m_hooks.router.pop();
        }
    });
}
