#pragma once

#include "shared/widgets/action_runner.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

// The error line ("Error: …") for every failure of a master list's action.
ActionFailureTexts listFailureTexts();

// A row action of a master list (a deletion, an activation, a role written):
// how the list asks before running it and what it says once it has ended.
// Built when the row is acted on, in the reading language.
struct ListAction {
    // The confirmation dialog; without a question the action runs at once.
    QString title{};
    QString question{};
    // Empty: the dialog's own "Confirm".
    QString confirmLabel{};
    bool destructive = true;
    // The message once done; empty: nothing is said.
    QString doneMessage{};
    ActionFailureTexts failures = listFailureTexts();
};

// Runs a master list's row actions: confirm, run, then show the outcome
// (ActionOutcome, core/data/action_outcome.h) as a message on the list. The
// list follows its table, so nothing is read again; an action never waits on
// another, so none is dropped. `list` parents the dialog and the message and
// bounds the run's life; `done` follows a done outcome only.
namespace list_runner {

// Asks, and when confirmed runs `operation` (made only then) and awaits it.
void run(QWidget* list, const ListAction& action, std::function<QCoro::Task<void>()> operation,
         std::function<void()> done = {});

// The same for a change of a list kept in memory, made at once: what it
// throws is its outcome.
void change(QWidget* list, const ListAction& action, std::function<void()> making,
            std::function<void()> done = {});

// Awaits an operation already started without asking (a sheet's write) and
// shows its outcome.
void follow(QWidget* list, const ListAction& action, QCoro::Task<void> running,
            std::function<void()> done = {});

} // namespace list_runner
