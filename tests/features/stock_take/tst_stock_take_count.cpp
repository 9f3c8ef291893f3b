/*
 * Drives the stock take count screen with mouse and keyboard on a test database, then checks both
 * what it shows and what is stored. The tests add their products first, start() then creates a
 * take with lines for them, and open() shows the screen on that take. Clicks go to places worked
 * out by the delegate. Writes land some time after the click, so results are mostly awaited with
 * the QTRY macros, which evaluate their expression again until it holds or time runs out. The
 * first tests check the text and hue rules without a screen.
 */
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/providers/stock_take_rules.h"
#include "features/stock_take/ui/models/stock_take_count_model.h"
#include "features/stock_take/ui/screens/stock_take_count_screen.h"
#include "features/stock_take/ui/widgets/stock_take_count_delegate.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/message_bar.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/model_watch.h"
#include "support/stock_screens_fixture.h"
#include "support/test_main.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace catalogue_records;

namespace {

// Answers the next modal dialog with the named button once it shows and
// keeps the texts it showed.
void answerCountDialog(const QString& button, QStringList* shown = nullptr) {
    // Call this before the click that opens the dialog: the timer is then already armed, and it
    // fires even if the dialog holds up the caller until it is closed.
    QTimer::singleShot(20, [button, shown] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Tries again every 20 ms without a limit. Arm one answer for each dialog, as one left
        // over would answer the next dialog that opens.
        if (!dialog)
            return answerCountDialog(button, shown);
        // The list is filled when the timer fires, long after this function has returned, so it
        // must outlive the dialog.
        if (shown)
            for (QLabel* label : dialog->findChildren<QLabel*>())
                shown->append(label->text());
        // Clicked last, since the labels have to be read while the dialog is still there.
        dialog->findChild<QPushButton*>(button)->click();
    });
}

struct CountScreens : StockScreensFixture {
    StockTakeRepository& takes() { return stockTake->stockTakes(); }
    QString start() {
        return await(takes().create(
            {.date = QDateTime::currentDateTime(), .reference = "ST-0001", .scopeType = "full"}));
    }
    // The caller owns the screen. In the tests it is declared after the fixture, so it is
    // destroyed before the database and services it works with.
    std::unique_ptr<StockTakeCountScreen> open(const QString& id, int width = 800) {
        std::unique_ptr<StockTakeCountScreen> screen(
            static_cast<StockTakeCountScreen*>(stockTake->makeStockTakeCountScreen(id)));
        // The size is set and the screen shown before any click, because the row rectangles and
        // the lookups of visible widgets need a laid-out view.
        screen->resize(width, 700);
        screen->show();
        watchViewModels(screen.get());
        return screen;
    }
    // Reads the stored lines afresh on every call, which is what lets QTRY_COMPARE repeat it until
    // a write has landed. The first line of that name is taken, and an unknown name gives a
    // default item instead of a failure.
    StockTakeItem line(const QString& id, const QString& name) {
        for (const StockTakeItem& item : await(takes().getItems(id)))
            if (item.productName == name)
                return item;
        return {};
    }
};

int rowOf(const StockTakeCountModel& model, const QString& name) {
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.itemAt(row).productName == name)
            return row;
    return -1;
}

// Keeps the order of the rows, so comparing the list checks the sorting as well as the content.
QStringList names(const StockTakeCountModel& model) {
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.itemAt(row).productName;
    return list;
}

// The click goes to the view's viewport, at the centre of the part that the delegate computes from
// the row's rectangle and the layout direction. The row has to be scrolled into view, as its
// rectangle is in viewport coordinates.
void press(StockTakeCountScreen& screen, int row, bool plus) {
    QListView* view = screen.view();
    const auto parts = StockTakeCountDelegate::partsOf(view->visualRect(screen.model().index(row)),
                                                       view->layoutDirection());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      (plus ? parts.plus : parts.minus).center());
}

// A label that is not found gives an empty text, so a QTRY_COMPARE on it keeps waiting until the
// figures are there.
QString figure(QWidget* screen, int which) {
    const auto* label = findVisible<QLabel>(screen, QStringLiteral("countFigure%1").arg(which));
    return label ? label->text() : QString();
}

} // namespace

class TestStockTakeCount : public QObject {
    Q_OBJECT

private slots:
    void varianceTakesItsHueAndText_data() {
        QTest::addColumn<double>("counted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Hue>("hue");
        // A line of system quantity 5.
        QTest::newRow("uncounted") << 0.0 << "-5.0" << Hue::red;
        QTest::newRow("one short") << 4.0 << "-1.0" << Hue::amber;
        // An exact match is written with a plus sign, +0.0.
        QTest::newRow("matched") << 5.0 << "+0.0" << Hue::green;
        // The edge lies at 2: 7 - 5 = 2 is still amber, while 7.5 - 5 = 2.5 is already red.
        QTest::newRow("two over") << 7.0 << "+2.0" << Hue::amber;
        QTest::newRow("three over") << 8.0 << "+3.0" << Hue::red;
        QTest::newRow("two and a half over") << 7.5 << "+2.5" << Hue::red;
    }
    void varianceTakesItsHueAndText() {
        QFETCH(double, counted);
        QFETCH(QString, text);
        QFETCH(Hue, hue);
        QCOMPARE(stock_take_rules::varianceText(counted - 5.0), text);
        QCOMPARE(stock_take_rules::varianceHue(counted - 5.0), hue);
    }

    void countsAreWrittenAsWholeOrTwoDecimals() {
        QCOMPARE(stock_take_rules::countText(5), QString("5"));
        QCOMPARE(stock_take_rules::countText(2.5), QString("2.50"));
        // A leading zero does not change the number, so text such as 012 can stay in a field while
        // the count is 12.
        QCOMPARE(stock_take_rules::countFromText("012"), std::optional(12.0));
        QCOMPARE(stock_take_rules::countFromText(QString::fromUtf8("١٢")), std::optional(12.0));
        // Empty text is no count, which is not the same as a count of 0.
        QCOMPARE(stock_take_rules::countFromText(""), std::nullopt);
        QCOMPARE(stock_take_rules::countFromText("-1"), std::nullopt);
    }

    // +1 from 0 writes 1; −1 at 0 does nothing; −1 from a fraction stops at 0.
    void theButtonsStepTheCount_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 800;
        QTest::newRow("narrow") << 420;
    }
    void theButtonsStepTheCount() {
        QFETCH(int, width);
        CountScreens s;
        s.add("Bolts", 5);
        s.add("Nails", 5);
        // Enough lines below them for a scroll bar.
        for (int i = 0; i < 30; ++i)
            s.add(QString("Zinc %1").arg(i), 1);
        const QString id = s.start();
        // Set through the repository, because steps of 1 from 0 would never reach a fraction.
        await(s.takes().updateItemCount(s.line(id, "Nails").id, 0.5));
        auto screen = s.open(id, width);
        // Lines come sorted by name, so Bolts is row 0, Nails is row 1 and the Zinc lines follow.
        QTRY_VERIFY(screen->model().rowCount() >= 2);
        // The scroll bar takes width from the viewport, so the width check below tells something
        // only once the bar is showing.
        QTRY_VERIFY(screen->view()->verticalScrollBar()->isVisible());
        // Each line fills the view's width, no more.
        QCOMPARE(screen->view()->visualRect(screen->model().index(1)).width(),
                 screen->view()->viewport()->width());
        press(*screen, 0, false);
        // The count is expected to stay at 0, so there is no new value to wait for. Without
        // settling first, a wrong write still under way would go unnoticed.
        settleDatabase(s.db());
        QCOMPARE(s.line(id, "Bolts").countedQuantity, 0.0);
        press(*screen, 0, true);
        QTRY_COMPARE(s.line(id, "Bolts").countedQuantity, 1.0);
        // The variance is stored with the count: 1 - 5 = -4.
        QTRY_COMPARE(s.line(id, "Bolts").variance, -4.0);
        press(*screen, 0, true);
        QTRY_COMPARE(s.line(id, "Bolts").countedQuantity, 2.0);
        QCOMPARE(screen->model().countAt(0), 2.0);
        press(*screen, 1, false);
        // 0.5 - 1 would be -0.5; the count stops at 0 instead.
        QTRY_COMPARE(s.line(id, "Nails").countedQuantity, 0.0);
        QCOMPARE(screen->model().countAt(1), 0.0);
        // Grabbing renders the view, so the lines are also painted once at each of the two widths.
        QVERIFY(!screen->view()->grab().isNull());
    }

    // Typing 1 then 2 writes 1 and then 12; a typed leading zero stays.
    void typingWritesEachNumber() {
        CountScreens s;
        s.add("Bolts", 5);
        const QString id = s.start();
        const QString lineId = s.line(id, "Bolts").id;
        // The take is cancelled before the screen opens, and the typed counts below are still
        // written: writing a count does not depend on the take being in progress.
        await(s.takes().cancel(id));
        auto screen = s.open(id);
        QTRY_COMPARE(screen->model().rowCount(), 1);
        QListView* view = screen->view();
        const auto parts = StockTakeCountDelegate::partsOf(
            view->visualRect(screen->model().index(0)), view->layoutDirection());
        // Clicking the field part brings up a line edit inside the view. It is looked up right
        // after the click, without waiting, so it has to exist by then.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, parts.field.center());
        auto* field = view->findChild<QLineEdit*>("countField");
        QVERIFY(field);
        // With everything selected, the first key replaces the text that was there instead of
        // adding to it.
        field->selectAll();
        QTest::keyClicks(field, "0");
        QTest::keyClicks(field, "1");
        // The field holds 01 at this point, which reads as 1; the next key makes it 012, which
        // reads as 12.
        QTRY_COMPARE(s.line(id, "Bolts").countedQuantity, 1.0);
        QTest::keyClicks(field, "2");
        QTRY_COMPARE(s.line(id, "Bolts").countedQuantity, 12.0);
        // The stored 12 does not come back into the field as text, otherwise the typed zero would
        // be lost under the cursor.
        QCOMPARE(field->text(), QString("012"));
        // The letters are refused.
        QTest::keyClicks(field, "x");
        QCOMPARE(field->text(), QString("012"));
        // 12 - 5 = 7, so the refused letter changed neither the text nor the stored line.
        QCOMPARE(s.line(id, "Bolts").variance, 7.0);
        Q_UNUSED(lineId);
    }

    // A count typed digit by digit, then stepped by +1, on a take the server
    // holds queues one change, carrying the count that stands.
    void oneCountQueuesOneChange() {
        CountScreens s;
        s.add("Bolts", 5, {.serverId = QString("42")});
        const QString id = s.start();
        // Gives the take a server id directly in its row. This 900 and the product's 42 are the
        // ids expected in the payload below.
        StockTakesCompanion held;
        held.serverId = QString("900");
        await(s.db().update(s.db().stockTakes(), held, "id = ?", {id}));
        // Picks out the count changes by entity type, so rows queued for other reasons do not
        // disturb the comparison.
        const auto counts = [&s] {
            return await(s.db().run([](Session& session) {
                QStringList payloads;
                for (const ResultRow& row :
                     session.customSelect("SELECT payload FROM sync_queue WHERE entity_type = "
                                          "'stock_take_count'"))
                    payloads << row.text("payload");
                return payloads;
            }));
        };
        auto screen = s.open(id);
        QTRY_COMPARE(screen->model().rowCount(), 1);
        QListView* view = screen->view();
        const auto parts = StockTakeCountDelegate::partsOf(
            view->visualRect(screen->model().index(0)), view->layoutDirection());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, parts.field.center());
        auto* field = view->findChild<QLineEdit*>("countField");
        QVERIFY(field);
        field->selectAll();
        QTest::keyClicks(field, "1");
        QTest::keyClicks(field, "2");
        // Waits for 12 to be stored before the button is pressed, so that the step is 12 + 1 = 13.
        QTRY_COMPARE(s.line(id, "Bolts").countedQuantity, 12.0);
        press(*screen, 0, true);
        QTRY_COMPARE(s.line(id, "Bolts").countedQuantity, 13.0);
        // The whole list is compared, so a leftover row for 1 or 12 would fail the test as surely
        // as a wrong quantity.
        QCOMPARE(counts(), QStringList{R"({"stock_take_id":900,"product_id":42,)"
                                       R"("physical_quantity":13.0})"});
    }

    void aFailedWriteIsShown() {
        CountScreens s;
        s.add("Bolts", 5);
        const QString id = s.start();
        // The trigger refuses updates only; the lines can still be read, so the screen opens as
        // usual and the failure comes with the first count.
        await(s.db().run([](Session& session) {
            session.customStatement(
                "CREATE TRIGGER refuse_counts BEFORE UPDATE ON stock_take_items "
                "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
        }));
        auto screen = s.open(id);
        QTRY_COMPARE(screen->model().rowCount(), 1);
        press(*screen, 0, true);
        QTRY_VERIFY(MessageBar::currentText(screen.get()).startsWith("Error: "));
        QVERIFY(MessageBar::currentText(screen.get()).contains("disk is full"));
        // The card keeps what was given; the stored count stays.
        QCOMPARE(screen->model().countAt(0), 1.0);
        QCOMPARE(s.line(id, "Bolts").countedQuantity, 0.0);
    }

    // Two lines counted right and one of 3 left at 0: the question names
    // one uncounted line; a line of 0 left at 0 is matched, not uncounted.
    void completingNamesTheUncountedLinesThenShowsTheReport() {
        CountScreens s;
        s.add("A", 2);
        s.add("B", 4);
        s.add("C", 3);
        s.add("D", 0);
        const QString id = s.start();
        // A and B are counted in full. C stays at 0 of 3 and D at 0 of 0.
        await(s.takes().updateItemCount(s.line(id, "A").id, 2));
        await(s.takes().updateItemCount(s.line(id, "B").id, 4));
        // open() builds the screen itself, so the router is put on the count page by hand; the
        // report location checked later is then a real change.
        s.app.router().go("/stock-take/" + id + "/count");
        auto screen = s.open(id);
        // Four lines in all. A, B and D agree with the system quantity and make the 3, and C is
        // the 1.
        QTRY_COMPARE(figure(screen.get(), 0), QString("4"));
        QCOMPARE(figure(screen.get(), 1), QString("3"));
        QCOMPARE(figure(screen.get(), 2), QString("1"));
        QStringList shown;
        answerCountDialog("cancelButton", &shown);
        findVisible<LButton>(screen.get(), "completeButton")->click();
        QTRY_VERIFY(!shown.isEmpty());
        QVERIFY(shown.join('\n').contains(
            "1 item(s) have zero counted quantity but system shows stock. If the actual count is "
            "zero, proceed.\n\nAre you sure you want to complete this stock take?"));
        // Cancelling the question leaves the take as it was, so the same button can be tried
        // again.
        QCOMPARE(await(s.takes().getById(id))->status, QString("in_progress"));
        // Each call answers a single dialog, so the second question needs its own.
        answerCountDialog("confirmButton");
        findVisible<LButton>(screen.get(), "completeButton")->click();
        QTRY_COMPARE(s.app.router().currentLocation(), "/stock-take/" + id + "/report");
        QCOMPARE(await(s.takes().getById(id))->status, QString("completed"));
    }

    // Without lines: the empty face over zeros, and completing asks the
    // plain question and shows the refusal's text form.
    void aTakeWithoutLinesCannotBeCompleted() {
        CountScreens s;
        // No product was added, so the take has no lines.
        const QString id = s.start();
        auto screen = s.open(id);
        QTRY_VERIFY(findVisible<QWidget>(screen.get(), "countEmpty"));
        QTRY_COMPARE(figure(screen.get(), 0), QString("0"));
        QStringList shown;
        answerCountDialog("confirmButton", &shown);
        findVisible<LButton>(screen.get(), "completeButton")->click();
        QTRY_COMPARE(MessageBar::currentText(screen.get()),
                     QString("Cannot complete: stock take has no items."));
        // The sentence about uncounted lines appears only when there are some. The message awaited
        // above comes after the dialog was answered, so its texts have been collected by now.
        QVERIFY(!shown.join('\n').contains("item(s)"));
        // The refusal must also end the busy state, or the screen would stay blocked after the
        // message.
        QVERIFY(!screen->isBusy());
    }

    void completingATakeNotInProgressIsRefused() {
        CountScreens s;
        // The take gets a line, so the refusal comes from its status and not from being empty.
        s.add("A", 2);
        const QString id = s.start();
        await(s.takes().cancel(id));
        auto screen = s.open(id);
        QTRY_COMPARE(screen->model().rowCount(), 1);
        answerCountDialog("confirmButton");
        // Called directly, so the test does not depend on the button being offered for a cancelled
        // take.
        screen->completeStockTake();
        QTRY_COMPARE(MessageBar::currentText(screen.get()),
                     QString("Only in-progress stock takes can be completed"));
    }

    // A lower-case search keeps names holding it in any case, variant lines
    // included; closing the search shows every line again.
    void theSearchFiltersByName() {
        CountScreens s;
        s.add("Red APPLE", 2);
        s.add("Pear", 2);
        const QString shirt = s.add("Shirt", 0);
        // The flag is set and the variant added before the take is created, so the take lists the
        // variant in place of the shirt itself: three lines, not four.
        ProductsCompanion flag;
        flag.hasVariants = true;
        await(s.db().update(s.db().products(), flag, "id = ?", {shirt}));
        variant(s.db(), shirt, "Apple green");
        const QString id = s.start();
        auto screen = s.open(id);
        QTRY_COMPARE(screen->model().rowCount(), 3);
        screen->setSearchOpen(true);
        QTest::keyClicks(findVisible<QLineEdit>(screen.get(), "countSearch"), "apple");
        // The variant's line is named after both product and variant, and here the match lies in
        // the variant's part.
        QTRY_COMPARE(names(screen->model()), (QStringList{"Red APPLE", "Shirt - Apple green"}));
        // The typed text is not cleared by the test; closing the search has to lift the filter by
        // itself.
        screen->setSearchOpen(false);
        QTRY_COMPARE(names(screen->model()),
                     (QStringList{"Pear", "Red APPLE", "Shirt - Apple green"}));
        Q_UNUSED(rowOf);
    }

    void cancellingGoesBackOrToTheList() {
        CountScreens s;
        s.add("A", 2);
        const QString id = s.start();
        Router& router = s.app.router();
        router.go("/stock-take/" + id + "/count");
        auto screen = s.open(id);
        answerCountDialog("confirmButton");
        screen->cancelStockTake();
        // The location changes only after the dialog is answered, so it is awaited. No earlier
        // page was visited in this test, which makes the list the place to land.
        QTRY_COMPARE(router.currentLocation(), QString("/stock-take"));
        QCOMPARE(await(s.takes().getById(id))->status, QString("cancelled"));
    }
};

LUMORA_TEST_MAIN(TestStockTakeCount)
#include "tst_stock_take_count.moc"
