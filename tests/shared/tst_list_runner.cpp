// The master lists' runner offscreen: what a list says for each ending of a
// row action it awaited, a refusal line of its own, a question declined, and
// a change of a list in memory whose failure is shown rather than thrown
// through the menu that made it.

#include "core/data/refusals.h"
#include "core/l10n/common_texts.h"
#include "shared/widgets/list_runner.h"
#include "shared/widgets/message_bar.h"
#include "support/dialog_answers.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <stdexcept>

namespace {

enum class Ending { done, refused, beingSynced, failed };

// Ends as told once the gate fires: the runner has to await it. The gate
// waits an hour until the test starts it again at 0.
QCoro::Task<void> endingAfter(QTimer& gate, Ending ending) {
    if (!gate.isActive())
        gate.start(std::chrono::hours(1));
    co_await qCoro(gate).waitForTimeout();
    switch (ending) {
    case Ending::done:
        co_return;
    case Ending::refused:
        throw RefusedError("NameTakenError", QStringLiteral("The name is taken"));
    case Ending::beingSynced:
        throw BeingSyncedError("creation in flight");
    case Ending::failed:
        throw std::runtime_error("disk is full");
    }
}

} // namespace

Q_DECLARE_METATYPE(Ending)

class TestListRunner : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> list;

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English)); }

    void init() {
        list = std::make_unique<QWidget>();
        list->resize(400, 300);
        list->show();
    }
    void cleanup() { list.reset(); }

    void eachEndingSaysItsLine_data() {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QString>("refusalLine");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("doneRuns");
        const QString line = CommonTexts::english().errorLine("%1");
        QTest::newRow("done") << Ending::done << line << "Deleted" << true;
        QTest::newRow("refused") << Ending::refused << line << "Error: The name is taken" << false;
        QTest::newRow("refused, the list's own line") << Ending::refused << "Has subcategories"
                                                      << "Has subcategories" << false;
        QTest::newRow("refusal alone") << Ending::refused << "%1"
                                       << "The name is taken" << false;
        QTest::newRow("being synced")
            << Ending::beingSynced << line << "This record is being synced; try again in a moment."
            << false;
        QTest::newRow("failed") << Ending::failed << line << "Error: disk is full" << false;
    }
    void eachEndingSaysItsLine() {
        QFETCH(Ending, ending);
        QFETCH(QString, refusalLine);
        QFETCH(QString, message);
        QFETCH(bool, doneRuns);
        QTimer gate;
        gate.setSingleShot(true);
        ListAction action{.title = "Delete", .question = "Delete it?", .doneMessage = "Deleted"};
        action.failures.refusalLine = refusalLine;
        int made = 0;
        bool doneRan = false;
        answerNextConfirmation(true);
        list_runner::run(
            list.get(), action,
            [&] {
                ++made;
                return endingAfter(gate, ending);
            },
            [&doneRan] { doneRan = true; });
        QCOMPARE(made, 1);
        // Nothing is said before the operation has ended.
        QCOMPARE(MessageBar::currentText(list.get()), QString());
        gate.start(0);
        QTRY_COMPARE(MessageBar::currentText(list.get()), message);
        QCOMPARE(doneRan, doneRuns);
    }

    void aDeclinedQuestionRunsNothing() {
        int made = 0;
        answerNextConfirmation(false);
        list_runner::change(list.get(), {.title = "Delete", .question = "Delete it?"},
                            [&made] { ++made; });
        QCOMPARE(made, 0);
        QCOMPARE(MessageBar::currentText(list.get()), QString());
    }

    // A change in memory runs at once, with no question; what it throws is
    // shown on the list instead of leaving through the menu's slot.
    void aChangeInMemoryShowsWhatItThrows() {
        int made = 0;
        bool doneRan = false;
        list_runner::change(
            list.get(), {}, [&made] { ++made; }, [&doneRan] { doneRan = true; });
        QCOMPARE(made, 1);
        QVERIFY(doneRan);
        QCOMPARE(MessageBar::currentText(list.get()), QString());

        doneRan = false;
        list_runner::change(
            list.get(), {}, [] { throw std::invalid_argument("no such row"); },
            [&doneRan] { doneRan = true; });
        QTRY_COMPARE(MessageBar::currentText(list.get()), QString("Error: no such row"));
        QVERIFY(!doneRan);
    }

    // A list gone before its operation ends says nothing and runs nothing.
    void aListGoneHearsNothing() {
        QTimer gate;
        gate.setSingleShot(true);
        bool doneRan = false;
        list_runner::follow(list.get(), {.doneMessage = "Deleted"}, endingAfter(gate, Ending::done),
                            [&doneRan] { doneRan = true; });
        list.reset();
        QSignalSpy fired(&gate, &QTimer::timeout);
        gate.start(0);
        QVERIFY(fired.wait());
        QCoreApplication::processEvents();
        QVERIFY(!doneRan);
    }
};

LUMORA_TEST_MAIN(TestListRunner)
#include "tst_list_runner.moc"
