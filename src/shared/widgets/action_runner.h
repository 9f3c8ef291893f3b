#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class Router;
class QWidget;

// One row of a document kind's table of actions: how the page asks before
// running it and what it says once it is done.
struct DocumentAction {
    // The confirmation dialog. Without a question (the page asked already,
    // as a choice among statuses does) the action runs at once.
    QString title;
    QString question;
    // Empty: the dialog's own "Confirm".
    QString confirmLabel{};
    bool destructive = false;
    // The message once done, on green when `doneInGreen`.
    QString doneMessage{};
    bool doneInGreen = false;
    // Done, the page is left (a deletion) instead of read again.
    bool leavesPage = false;
};

// The texts of an area the runner shows for a failure: its "being synced"
// line, its error line, whose "%1" is the error's text, and its refusal
// line, whose "%1" is the refusal's message (the message alone unless said).
// A refusal line without "%1" stands for every refusal.
struct ActionFailureTexts {
    QString beingSynced;
    QString errorLine;
    QString refusalLine = QStringLiteral("%1");
};

struct ActionOutcome;

// Shows an outcome that is not done (ActionOutcome, core/data/action_outcome.h)
// as a message on the error colour, in `texts`' words.
void showActionFailure(QWidget* page, const ActionOutcome& outcome,
                       const ActionFailureTexts& texts);

// Runs a document page's actions one at a time: confirm, run, show the
// outcome (ActionOutcome, core/data/action_outcome.h) as a message, then read
// the page again or leave it. While one runs the page is busy; a refusal
// shows the repository's message alone.
class ActionRunner : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        Router& router;
        // The area's failure texts in the reading language, read when shown.
        std::function<ActionFailureTexts()> failureTexts;
        // The page's buttons follow this.
        std::function<void(bool busy)> setBusy;
        // Reads the record again after an action that keeps the page.
        std::function<void()> reload;
        // Leaves the page after an action that leaves it; none: back to the
        // page below, when there is one.
        std::function<void()> leave{};
    };

    // `page` parents the dialogs and messages and bounds the run's life.
    ActionRunner(QWidget* page, Hooks hooks);

    bool isBusy() const { return m_busy; }
    // Asks, and when confirmed runs `operation` (made only then).
    void run(const DocumentAction& action, std::function<QCoro::Task<void>()> operation);

private:
    void setBusy(bool busy);

    QWidget* m_page;
    Hooks m_hooks;
    bool m_busy = false;
};
