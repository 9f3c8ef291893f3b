/*
 * Drives the stock take list and creation screens through clicks, keys and direct calls, then
 * reads the outcome from their models, visible widgets, the router and the repository. Rows are
 * written first, a screen is opened over the same fixture, and results that arrive through the
 * event loop are awaited with the QTRY macros. An answer to a modal dialog has to be armed before
 * the action that opens the dialog. The mapping from a stock take to its card's texts is tested
 * apart, on a plain record without a screen.
 */
#include "core/sync/sync_queue_dao.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/ui/models/stock_take_list_model.h"
#include "features/stock_take/ui/models/stock_take_product_picker_model.h"
#include "features/stock_take/ui/screens/stock_take_create_screen.h"
#include "features/stock_take/ui/screens/stock_take_list_screen.h"
#include "features/stock_take/ui/widgets/stock_take_card_delegate.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/theme/theme_applier.h"
#include "shared/widgets/checklist_delegate.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "support/catalogue_records.h"
#include "support/model_watch.h"
#include "support/shell_theme.h"
#include "support/stock_screens_fixture.h"
#include "support/test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace catalogue_records;

namespace {

// Clicks the named button of the next modal dialog once it shows.
void answerStockTakeDialog(const QString& button) {
    // The timer also fires inside a dialog's own event loop, so the button is pressed even while
    // the call that opened the dialog has not returned.
    QTimer::singleShot(20, [button] {
        QWidget* dialog = QApplication::activeModalWidget();
        // With no modal dialog up yet, it arms itself again for 20 ms later. There is no limit to
        // the attempts, so call it just before an action that does open a dialog.
        if (!dialog)
            return answerStockTakeDialog(button);
        // The button is found by its object name, not its text, and the dialog must contain it:
        // the pointer is used unchecked.
        dialog->findChild<QPushButton*>(button)->click();
    });
}

struct TakeScreens : StockScreensFixture {
    // Writes the row straight into the table instead of through the repository, so a test can
    // begin with any status, a completed one included. The day falls in January 2026 and decides
    // the row's place in the list.
    QString take(const QString& reference, int day, const QString& status) {
        const QString id = newId();
        auto row =
            StockTakesCompanion::insert(id, reference, QDateTime(QDate(2026, 1, day), QTime(9, 0)));
        row.status = status;
        await(db().insert(db().stockTakes(), row));
        return id;
    }
    // Takes ownership of the widget the factory made. The cast is unchecked, so S must be the
    // screen's real type. Declare the result after the fixture, so that the screen is destroyed
    // before the database it reads.
    template <class S> std::unique_ptr<S> open(QWidget* widget) {
        std::unique_ptr<S> screen(static_cast<S*>(widget));
        screen->resize(800, 900);
        screen->show();
        watchViewModels(screen.get());
        return screen;
    }
};

// Keeps the row order, so comparing the result checks the sorting as well as the contents.
QStringList references(const StockTakeListModel& model) {
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.stockTakeAt(row).reference;
    return list;
}

} // namespace

class TestStockTakeScreens : public QObject {
    Q_OBJECT

private slots:
    // With no rows written, the list shows its empty text and the creation screen proposes the
    // first number.
    void aFreshInstallationListsNothingAndStartsAtOne() {
        TakeScreens s;
        auto list = s.open<StockTakeListScreen>(s.stockTake->makeStockTakeListScreen());
        QTRY_VERIFY(findVisible<QWidget>(list.get(), "stockTakesEmpty"));
        QVERIFY(visibleTexts(list.get()).contains("No stock takes found"));
        auto create = s.open<StockTakeCreateScreen>(s.stockTake->makeStockTakeCreateScreen());
        // The reference is read once loading has ended; before that the field need not hold the
        // proposed number yet.
        QTRY_VERIFY(!create->isLoading());
        QCOMPARE(findVisible<LTextField>(create.get(), "referenceField")->text(),
                 QString("ST-0001"));
    }

    // The filter outlives the screen; "All" shows drafts too.
    void theStatusFilterNarrowsTheList() {
        TakeScreens s;
        s.take("ST-0001", 1, "completed");
        s.take("ST-0002", 3, "draft");
        s.take("ST-0003", 2, "in_progress");
        auto list = s.open<StockTakeListScreen>(s.stockTake->makeStockTakeListScreen());
        // The order is by date, newest first: days 3, 2 and 1 give ST-0002, ST-0003, ST-0001. That
        // is neither the order of insertion nor of reference, so a list sorted by either would
        // fail.
        QTRY_COMPARE(references(list->model()), (QStringList{"ST-0002", "ST-0003", "ST-0001"}));
        list->findChild<QAction*>("filter-completed")->trigger();
        QTRY_COMPARE(references(list->model()), QStringList{"ST-0001"});
        // The first screen is destroyed before the second is made, so the filter found there can't
        // come from a screen still alive.
        list.reset();
        auto again = s.open<StockTakeListScreen>(s.stockTake->makeStockTakeListScreen());
        QTRY_COMPARE(references(again->model()), QStringList{"ST-0001"});
        QVERIFY(again->findChild<QAction*>("filter-completed")->isChecked());
        again->findChild<QAction*>("filter-all")->trigger();
        QTRY_COMPARE(references(again->model()), (QStringList{"ST-0002", "ST-0003", "ST-0001"}));
        // "All" is kept as no status at all, not as a status with a name of its own.
        QCOMPARE(s.stockTake->stockTakeFilter().status(), std::nullopt);
    }

    // A completed take opens its report, one in progress its count, others
    // nothing; only a completed one has no delete button.
    void aTapOpensByStatusAndDeleteIsOfferedButForCompleted() {
        TakeScreens s;
        // Falling days put the rows in a known order, newest first: row 0 is completed, row 1 in
        // progress, row 2 cancelled. The taps below count on these numbers.
        const QString done = s.take("ST-0001", 3, "completed");
        const QString counting = s.take("ST-0002", 2, "in_progress");
        const QString dropped = s.take("ST-0003", 1, "cancelled");
        Router& router = s.app.router();
        router.go("/stock-take");
        auto list = s.open<StockTakeListScreen>(s.stockTake->makeStockTakeListScreen());
        QTRY_COMPARE(list->model().rowCount(), 3);
        QListView* view = list->view();
        // Clicks the card either at the centre of the place where the delegate puts the delete
        // button or 20 pixels in from its top left corner. The click goes to the viewport, because
        // visualRect answers in the viewport's coordinates.
        const auto tap = [&](int row, bool onBin) {
            const QRect rect = view->visualRect(list->model().index(row));
            const QPoint at =
                onBin ? StockTakeCardDelegate::deleteRect(rect, view->layoutDirection()).center()
                      : rect.topLeft() + QPoint(20, 20);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        };
        tap(0, false);
        QCOMPARE(router.currentLocation(), "/stock-take/" + done + "/report");
        // Going back to the list's route before the next tap makes the next comparison show that
        // tap's effect alone.
        router.go("/stock-take");
        tap(1, false);
        QCOMPARE(router.currentLocation(), "/stock-take/" + counting + "/count");
        router.go("/stock-take");
        // A cancelled take opens nothing, so the route must stay where it was just set.
        tap(2, false);
        QCOMPARE(router.currentLocation(), QString("/stock-take"));
        // The completed card's bin place is only a tap on the card.
        tap(0, true);
        QCOMPARE(router.currentLocation(), "/stock-take/" + done + "/report");
        QVERIFY(!QApplication::activeModalWidget());
        router.go("/stock-take");
        // Armed before the tap, as the tap may not return until the dialog has been answered.
        answerStockTakeDialog(QStringLiteral("confirmButton"));
        tap(2, true);
        // Confirming takes the cancelled ST-0003 out of the list and leaves the other two in date
        // order.
        QTRY_COMPARE(references(list->model()), (QStringList{"ST-0001", "ST-0002"}));
        QTRY_COMPARE(MessageBar::currentText(list.get()), QString("Stock take cancelled"));
        Q_UNUSED(dropped);
    }

    void aDeleteWhileBeingSyncedIsRefusedWithItsText() {
        TakeScreens s;
        s.add("Bolts", 5);
        const QString id = await(s.stockTake->stockTakes().create(
            {.date = QDateTime::currentDateTime(), .reference = "ST-0001", .scopeType = "full"}));
        // Claiming stands in for a sync under way. The size of one also shows that creating the
        // take queued a single change, the one now claimed.
        QCOMPARE(await(s.app.ctx().syncQueue().claimPending()).size(), 1);
        auto list = s.open<StockTakeListScreen>(s.stockTake->makeStockTakeListScreen());
        QTRY_COMPARE(list->model().rowCount(), 1);
        // The confirmation is still asked and given; the refusal comes after it, as a message.
        answerStockTakeDialog(QStringLiteral("confirmButton"));
        list->confirmDelete(0);
        QTRY_COMPARE(MessageBar::currentText(list.get()),
                     QString("This stock take is being synced; try again in a moment."));
        // The refused delete must leave the stock take stored.
        QVERIFY(await(s.stockTake->stockTakes().getById(id)));
    }

    // A card names the scope, the full count's too, and puts the notes on one
    // line after the date; a status the application does not know shows as
    // itself on slate, with the stock take's own icon.
    void aCardSaysWhatItShows_data() {
        // The icon column serves twice: as the card's icon and, for a status the application
        // knows, as the status label's icon. The party column holds the text for the scope.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Hue>("hue");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("date");
        QTest::newRow("counting a category") << "in_progress"
                                             << "category"
                                             << ""
                                             << "history"
                                             << "In Progress" << Hue::blue << "By Category"
                                             << "2026-01-05";
        // The notes " Shelf\n B " must come out as "Shelf B": blanks at the ends go, and the line
        // break with the blank after it becomes one space. A dot then parts them from the date.
        QTest::newRow("a full count with notes") << "completed"
                                                 << "full"
                                                 << " Shelf\n B "
                                                 << "check"
                                                 << "Completed" << Hue::green << "Full Count"
                                                 << "2026-01-05 · Shelf B";
        // Notes of blanks alone count as none, so the date stands without the dot.
        QTest::newRow("a status of the server's") << "recounting"
                                                  << "product"
                                                  << "  "
                                                  << "inventory"
                                                  << "recounting" << Hue::slate << "By Product"
                                                  << "2026-01-05";
    }
    void aCardSaysWhatItShows() {
        QFETCH(QString, status);
        QFETCH(QString, scope);
        QFETCH(QString, notes);
        QFETCH(QString, icon);
        QFETCH(QString, label);
        QFETCH(Hue, hue);
        QFETCH(QString, party);
        QFETCH(QString, date);
        StockTake take;
        take.reference = "ST-0007";
        take.date = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
        take.status = status;
        take.scopeType = scope;
        // An empty column leaves the notes unset, while the two blanks of the last row are set, so
        // both absent and blank notes are covered.
        if (!notes.isEmpty())
            take.notes = notes;
        const document_card::Content content = StockTakeCardDelegate::contentOf(take);
        QCOMPARE(content.icon, icon);
        QCOMPARE(content.number, QString("ST-0007"));
        // An unknown status keeps its raw text as the label and carries no icon there, although
        // the card itself still shows "inventory".
        QCOMPARE(content.status, (StatusLook{label, hue, status == "recounting" ? "" : icon}));
        QCOMPARE(content.party, party);
        QCOMPARE(content.date, date);
        // The card's layout has a place for an amount, which a stock take leaves empty.
        QVERIFY(content.amount.isEmpty());
    }

    // Start Count needs the scope's choice; Full Count forgets it.
    void startNeedsAChoiceForCategoryAndProducts() {
        TakeScreens s;
        const QString fruit = category(s.db(), "Fruit");
        s.add("Apple", 3, {.categoryId = fruit});
        auto create = s.open<StockTakeCreateScreen>(s.stockTake->makeStockTakeCreateScreen());
        QTRY_VERIFY(!create->isLoading());
        auto* start = findVisible<LButton>(create.get(), "startCountButton");
        // The scope the screen opens with needs no choice, so counting can start at once.
        QVERIFY(start->isEnabled());
        create->setScopeType("category");
        QVERIFY(!start->isEnabled());
        QVERIFY(findVisible<QLabel>(create.get(), "categoryRequired"));
        auto* combo = findVisible<QComboBox>(create.get(), "categoryCombo");
        // There is one category, so the second entry is one that stands for no category; "Fruit"
        // is at index 1.
        QTRY_COMPARE(combo->count(), 2);
        combo->setCurrentIndex(1);
        // Qt emits activated when the user picks an entry, not when code sets the index, so the
        // test emits it itself for the screen to take the choice.
        emit combo->activated(1);
        QVERIFY(start->isEnabled());
        QCOMPARE(create->scopeValue(), std::optional<QString>(fruit));
        create->setScopeType("full");
        QVERIFY(start->isEnabled());
        QCOMPARE(create->scopeValue(), std::nullopt);
        // Coming back to the category scope finds the button disabled again: Full Count dropped
        // the choice and did not merely hide it.
        create->setScopeType("category");
        QVERIFY(!start->isEnabled());
        // No product is ticked yet, so this scope can't start either.
        create->setScopeType("product");
        QVERIFY(!start->isEnabled());
    }

    // The picker matches the name in any case, never the code.
    void theProductSearchMatchesNamesOnly() {
        TakeScreens s;
        // The code shares no text with the name, so a search for it can find this product through
        // the code alone.
        s.add("Green apple", 3, {.code = QString("ZX-9")});
        s.add("Pear", 3);
        auto create = s.open<StockTakeCreateScreen>(s.stockTake->makeStockTakeCreateScreen());
        QTRY_VERIFY(!create->isLoading());
        create->setScopeType("product");
        QTRY_COMPARE(create->products().rowCount(), 2);
        auto* search = findVisible<QLineEdit>(create.get(), "productSearch");
        // Upper case, and a word from the middle of "Green apple": the match ignores case and need
        // not begin the name.
        QTest::keyClicks(search, "APPLE");
        QTRY_COMPARE(create->products().rowCount(), 1);
        QCOMPARE(create->products().productAt(0).name, QString("Green apple"));
        // Without clearing, the keys would add up to "APPLEZX-9", which finds nothing whether or
        // not codes are searched.
        search->clear();
        QTest::keyClicks(search, "ZX-9");
        QTRY_VERIFY(findVisible<QLabel>(create.get(), "noProducts"));
        QCOMPARE(create->products().rowCount(), 0);
    }

    // In the application's look the date stands as tall as the reference
    // beside it, and the product checklist's rows are spaced as a picker's:
    // the box and the text inset from the row's edges, a tap anywhere on a
    // row ticking it and a second tap clearing it.
    void theFormStandsInTheApplicationsLook() {
        // Held in a variable to the end of the test and made before the screen, so that the sizes
        // below are measured under this theme.
        const auto plain = shellThemeForTest(ShellColors::light());
        TakeScreens s;
        s.add("Green apple", 3, {.code = QString("ZX-9")});
        s.add("Pear", 3);
        auto create = s.open<StockTakeCreateScreen>(s.stockTake->makeStockTakeCreateScreen());
        QTRY_VERIFY(!create->isLoading());
        // The line edit inside the field is what the date is measured against, not the whole
        // LTextField.
        auto* reference = findVisible<LTextField>(create.get(), "referenceField")->lineEdit();
        auto* date = findVisible<QDateEdit>(create.get(), "dateField");
        QCOMPARE(date->height(), reference->height());

        create->setScopeType("product");
        QTRY_COMPARE(create->products().rowCount(), 2);
        auto* picker = findVisible<QListView>(create.get(), "productPicker");
        // A row must hold one body line plus 16 pixels: with a line of 18 it has to be at least 34
        // high.
        const int line = QFontMetrics(look::font(TextRole::body)).height();
        // "Pear" is at index 1, after "Green apple", and has no code, so it gives the height of a
        // row with the name alone.
        const QRect pear = picker->visualRect(create->products().index(1));
        QVERIFY2(pear.height() >= line + 16, qPrintable(QString::number(pear.height())));
        const QRect box = ChecklistDelegate::checkRect(pear, picker->layoutDirection());
        QVERIFY2(box.left() - pear.left() >= 12, qPrintable(QString::number(box.left())));
        // The code's line below the name makes its row taller.
        QVERIFY(picker->visualRect(create->products().index(0)).height() > pear.height());

        // The click lands at the row's centre, not on the box, and must tick the product all the
        // same.
        QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, pear.center());
        QCOMPARE(create->products().chosen(), QStringList{create->products().productAt(1).id});
        QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, pear.center());
        QVERIFY(create->products().chosen().isEmpty());
    }

    // Ticking B then A gives "B,A"; blank notes are none; the count replaces
    // every screen.
    void creatingGoesToTheCountInTickingOrder() {
        TakeScreens s;
        const QString a = s.add("A product", 3);
        const QString b = s.add("B product", 4);
        s.add("C product", 4);
        Router& router = s.app.router();
        // go sets the list as the base and push lays the creation over it, so the stack holds two
        // routes before the count opens.
        router.go("/stock-take");
        router.push("/stock-take/new");
        auto create = s.open<StockTakeCreateScreen>(s.stockTake->makeStockTakeCreateScreen());
        QTRY_VERIFY(!create->isLoading());
        create->setScopeType("product");
        QTRY_COMPARE(create->products().rowCount(), 3);
        QCOMPARE(create->products().productAt(1).id, b);
        // Row 1 is ticked before row 0, so a value built in row order would read "A,B" and fail
        // the comparison below.
        create->products().setData(create->products().index(1), Qt::Checked, Qt::CheckStateRole);
        create->products().setData(create->products().index(0), Qt::Checked, Qt::CheckStateRole);
        QCOMPARE(findVisible<QLabel>(create.get(), "chosenCount")->text(), QString("2 Products"));
        QCOMPARE(create->scopeValue(), std::optional(b + "," + a));
        findVisible<QPlainTextEdit>(create.get(), "notesField")->setPlainText("   ");
        findVisible<LButton>(create.get(), "startCountButton")->click();
        // The count takes the creation's place over the list.
        QTRY_VERIFY(router.currentLocation().endsWith("/count"));
        // Still two routes: had the count been pushed over the creation there would be three, and
        // going back would lead to the finished form.
        QCOMPARE(router.stack().size(), 2);
        QCOMPARE(router.stack().first(), QString("/stock-take"));
        const QString location = router.currentLocation();
        QVERIFY(location.startsWith("/stock-take/") && location.endsWith("/count"));
        // Split at the slashes, "/stock-take/<id>/count" gives an empty part, "stock-take", the id
        // and "count", so the id is part 2.
        const QString id = location.section('/', 2, 2);
        const StockTake take = *await(s.stockTake->stockTakes().getById(id));
        QCOMPARE(take.scopeType, QString("product"));
        QCOMPARE(take.scopeValue, std::optional(b + "," + a));
        QCOMPARE(take.notes, std::nullopt);
        QCOMPARE(take.reference, QString("ST-0001"));
        // Two items, one for each ticked product; "C product" was left unticked and must not be
        // counted.
        QCOMPARE(await(s.stockTake->stockTakes().getItems(id)).size(), 2);
    }
};

// The moc file is included below because the Q_OBJECT class is declared in a .cpp and not in a
// header.
LUMORA_TEST_MAIN(TestStockTakeScreens)
#include "tst_stock_take_screens.moc"
