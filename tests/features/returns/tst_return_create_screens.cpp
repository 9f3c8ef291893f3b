/*
 * Drives the form that creates a sales or purchase return, from its opening through its pickers
 * and quantity dialog to the stored rows. Tests write orders, products and contacts into the
 * database, open the form, act through its widgets, and then check both what it shows and what the
 * shared line holder or the database contains. That holder links the order list, the form and the
 * tests: lines put there before a sales form opens appear in it, and lines added later show up as
 * well. Much of the work finishes in the event loop, so the QTRY macros wait for results, while
 * plain QCOMPARE and QVERIFY mark what must already be true.
 */
#include "core/l10n/common_texts.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/ui/screens/order_list_screen.h"
#include "features/returns/providers/return_draft.h"
#include "features/returns/ui/screens/create_return_screen.h"
#include "features/returns/ui/widgets/return_picker_sheet.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "support/settled_refusals.h"
#include "support/test_main.h"

#include "../orders/order_records.h"
#include "returns_fixture.h"

#include <QDialog>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

using namespace order_records;

// Lets ReturnKind travel through QTest::addColumn and QFETCH. The macro specialises a Qt template,
// so it has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(ReturnKind)

namespace {

// Adds a window that owns the opened forms. Members of a derived struct are destroyed before its
// base, so the window and the forms still in it go before the application, its features and its
// database.
struct Fixture : ReturnsFixture {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    CreateReturnScreen* open(ReturnKind kind) {
        // As from the list, so that closing the form has somewhere to go.
        app.router().go(kind == ReturnKind::sales ? "/returns/sales" : "/returns/purchase");
        app.router().push(kind == ReturnKind::sales ? "/returns/sales/create"
                                                    : "/returns/purchase/create");
        auto* screen = returns->makeCreateScreen(kind);
        // setParent hides a widget, so the form needs its own show() below even though the window
        // is shown too. From here the window owns the form; a test may still delete it earlier,
        // which takes it out of the window.
        screen->setParent(window.get());
        window->resize(900, 1100);
        screen->resize(900, 1100);
        window->show();
        screen->show();
        return screen;
    }
    // The view is found by object name, and the result is null when the form has none; the two
    // readers below allow for that.
    static DocumentLinesView* linesView(QWidget* screen) {
        return screen->findChild<DocumentLinesView*>("returnLines");
    }
    // The lines the form shows.
    static int lineCards(QWidget* screen) {
        // A view hidden within the form counts as no lines, whatever its model still holds, so the
        // result is what a user would see. isVisibleTo leaves aside whether the window itself is
        // on screen.
        DocumentLinesView* view = linesView(screen);
        return view && view->isVisibleTo(screen) ? view->model()->rowCount() : 0;
    }
    // The text of `role` of the form's first line.
    static QString lineText(QWidget* screen, int role) {
        // Without a view or a first row the result is an empty string, so a comparison fails with
        // a readable message instead of a crash.
        DocumentLinesView* view = linesView(screen);
        return view && view->model()->rowCount() > 0
                   ? view->model()->index(0, 0).data(role).toString()
                   : QString();
    }
    // Clicks the remove button the form's line `row` shows.
    static void removeLine(QWidget* screen, int row) {
        // A failed QVERIFY here returns from this helper but not from the test that called it.
        DocumentLinesView* view = linesView(screen);
        QVERIFY(view);
        // Lays the rows out at once; otherwise visualRect could answer from a layout that does not
        // hold the new lines yet. The click then goes to the middle of the area the delegate
        // itself works out, mirrored or not according to the layout direction.
        view->doItemsLayout();
        const QRect line = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, {},
            RemovableLineDelegate::removeArea(line, view->layoutDirection()).center());
    }
    static QStringList pickerTitles(ReturnPickerSheet* sheet) {
        QStringList titles;
        for (int i = 0; i < sheet->list()->count(); ++i)
            titles << sheet->list()->item(i)->text();
        return titles;
    }
    // Null until the dialog exists, so callers poll it inside QTRY_VERIFY.
    static QDialog* quantityDialog(QWidget* screen) {
        return screen->findChild<QDialog*>("returnQuantityDialog");
    }
};

// Clicks the named button of the next modal dialog once it shows.
void answerNextDialog(const QString& button) {
    // Must be armed before the call that opens the dialog, because a modal dialog can run its own
    // event loop and hold that call until it is answered; the timer still fires inside such a
    // loop. If no dialog is up after 20 ms it arms itself again, so it also copes with one that
    // appears late.
    QTimer::singleShot(20, [button] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return answerNextDialog(button);
        dialog->findChild<QPushButton*>(button)->click();
    });
}

// A missing label reads as an empty string, which makes the comparison fail rather than
// dereference null.
QString textOf(QWidget* root, const QString& name) {
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

} // namespace

// Each slot is a test of its own, and a slot ending in _data supplies rows to the one it is named
// after. Every run builds a new Fixture, so tests and data rows share no database and can run in
// any order.
class TestReturnCreateScreens : public QObject {
    Q_OBJECT

private slots:
    void aFreshFormHasNoLines_data() {
        QTest::addColumn<ReturnKind>("kind");
        QTest::newRow("sales") << ReturnKind::sales;
        QTest::newRow("purchase") << ReturnKind::purchase;
    }
    void aFreshFormHasNoLines() {
        QFETCH(ReturnKind, kind);
        Fixture f;
        auto* screen = f.open(kind);
        // With no lines there is nothing to store, so both ways of saving must be off from the
        // start.
        QVERIFY(findVisible<QLabel>(screen, "noLines"));
        QVERIFY(!screen->findChild<LButton*>("saveButton")->isEnabled());
        QVERIFY(!screen->findChild<LButton*>("approveButton")->isEnabled());
        QCOMPARE(screen->findChild<QPushButton*>("partyField")->text(),
                 QString(kind == ReturnKind::sales ? "Select Customer" : "Select Supplier"));
        // Loading from an order is offered on the sales form alone; bool() turns the found pointer
        // into a value that can be compared with the kind.
        QCOMPARE(bool(findVisible<LButton>(screen, "loadFromOrderButton")),
                 kind == ReturnKind::sales);
    }

    // The order list fills the holder just before the sales form opens; the
    // purchase form empties it; a closed form leaves it empty.
    void theSalesFormStartsFromTheOrdersLines() {
        Fixture f;
        // The total to expect is 24 + 2 × 6 + 3 = 39. The tuna was sold as one box of 12 for 24,
        // so its conversion into pieces must leave its share at 24 and not multiply it by 12.
        order(f.db(), {.id = "o-1"},
              {{.productName = "Tuna", .quantity = 1, .price = 24, .conversionFactor = 12.0},
               {.productName = "Tea", .quantity = 2, .price = 6},
               {.productName = "Milk", .quantity = 1, .price = 3}});
        const auto lines = await(f.orders->repository().getOrderItems("o-1"));
        f.lines().replaceAll(returnLinesFromOrder(lines));
        auto* screen = f.open(ReturnKind::sales);
        QTRY_COMPARE(Fixture::lineCards(screen), 3);
        QCOMPARE(textOf(screen, "returnTotal"), QStringLiteral("39.00"));
        QVERIFY(screen->findChild<LButton*>("saveButton")->isEnabled());
        // A direct delete runs the form's destructor here and now, so the holder can be checked on
        // the next line without waiting.
        delete screen;
        QVERIFY(f.lines().items().isEmpty());
        // The holder is filled again to show that the purchase form clears lines meant for a sale;
        // it must have done so by the time open() returns.
        f.lines().replaceAll(returnLinesFromOrder(lines));
        auto* purchase = f.open(ReturnKind::purchase);
        QVERIFY(f.lines().items().isEmpty());
        QTRY_COMPARE(Fixture::lineCards(purchase), 0);
    }

    // A form built again (in another language) stands beside the one it
    // replaces until that one goes: the lines stay with the new form, and
    // only the last form to close empties them.
    void theLinesStayWhileAFormIsOpenOnThem() {
        Fixture f;
        order(f.db(), {.id = "o-1"},
              {{.productName = "Tea", .quantity = 2, .price = 6},
               {.productName = "Milk", .quantity = 1, .price = 3}});
        f.lines().replaceAll(
            returnLinesFromOrder(await(f.orders->repository().getOrderItems("o-1"))));
        // Both forms are open on the same holder at once, as happens while one replaces the other.
        auto* replaced = f.open(ReturnKind::sales);
        auto* rebuilt = f.open(ReturnKind::sales);
        QTRY_COMPARE(Fixture::lineCards(rebuilt), 2);
        // The older form goes first. If its closing emptied the holder, the two lines would vanish
        // from the newer form, whose total must stay at 2 × 6 + 3 = 15.
        delete replaced;
        QCOMPARE(f.lines().items().size(), 2);
        QTRY_COMPARE(Fixture::lineCards(rebuilt), 2);
        QCOMPARE(textOf(rebuilt, "returnTotal"), QStringLiteral("15.00"));
        delete rebuilt;
        QVERIFY(f.lines().items().isEmpty());
    }

    // The order list's return action opens the real form, which shows the
    // order's lines.
    void theOrderListsReturnActionOpensTheFormWithItsLines() {
        Fixture f;
        order(f.db(), {.id = "o-1", .amount = 39},
              {{.productName = "Tuna", .quantity = 1, .price = 24},
               {.productName = "Tea", .quantity = 2, .price = 6},
               {.productName = "Milk", .quantity = 1, .price = 3}});
        std::unique_ptr<OrderListScreen> list(f.orders->makeOrderListScreen());
        list->resize(800, 700);
        list->show();
        QTRY_COMPARE(list->findChild<QListView*>("orderList")->model()->rowCount(), 1);
        // The spy has to exist before the action, or the push it waits for could be missed.
        QSignalSpy pushed(&f.app.router(), &Router::pushed);
        answerNextDialog("confirmButton");
        list->confirmReturn(0);
        QTRY_COMPARE(pushed.size(), 1);
        QCOMPARE(pushed.first().first().toString(), QStringLiteral("/returns/sales/create"));
        QVERIFY(f.app.router().hasScreen("/returns/sales/create"));
        // The form is built by the fixture, not taken from the router; its lines can only come
        // from what confirmReturn left in the holder.
        auto* screen = f.open(ReturnKind::sales);
        QTRY_COMPARE(Fixture::lineCards(screen), 3);
        QCOMPARE(textOf(screen, "returnTotal"), QStringLiteral("39.00"));
    }

    // A sale loaded into the form, from its "Load from Order" or from the
    // order list's menu: its line offers what is left after a refund, with
    // the tax each unit was sold with, and may be lowered (not raised past
    // what is left); the sale's customer and refund method come along; the
    // saved return gives back what was paid.
    void aLoadedSaleOffersWhatIsLeftToReturn_data() {
        QTest::addColumn<bool>("fromTheList");
        QTest::addColumn<double>("sold");
        QTest::addColumn<double>("refunded");
        QTest::addColumn<double>("setTo"); // 0: kept as loaded
        QTest::addColumn<QString>("returned");
        // Each unit costs 6.50 plus 0.98 tax, 7.48 in all. With 4 sold and 1 refunded, 3 are left,
        // worth 22.44; lowering the line to 2 gives 13.00 + 1.96 = 14.96.
        QTest::newRow("Load from Order: 4 sold, 1 refunded, 2 returned")
            << false << 4.0 << 1.0 << 2.0 << "14.96";
        QTest::newRow("the order's menu: 4 sold, 1 refunded, 2 returned")
            << true << 4.0 << 1.0 << 2.0 << "14.96";
        // A single unit, with nothing refunded and the quantity kept, must give back exactly the
        // 7.48 that was charged.
        QTest::newRow("the order's menu: a sale charged 7.48")
            << true << 1.0 << 0.0 << 0.0 << "7.48";
    }
    void aLoadedSaleOffersWhatIsLeftToReturn() {
        QFETCH(bool, fromTheList);
        QFETCH(double, sold);
        QFETCH(double, refunded);
        QFETCH(double, setTo);
        QFETCH(QString, returned);
        Fixture f;
        const QString huda = f.contact("Huda", true, false);
        // The rate of 15 % on 6.50 is 0.975, charged as 0.98 per unit. Working the tax out afresh
        // on two units would give 1.95, whereas the sale's own tax gives 1.96, so the checks below
        // can tell the two ways apart.
        const QString chickpeas = f.product("Chickpeas", 6.5, 10, {}, 15);
        const LineRecord line{.productId = chickpeas,
                              .productName = "Chickpeas",
                              .quantity = sold,
                              .price = 6.5,
                              .tax = 0.98 * sold};
        order(f.db(),
              {.id = "o-1",
               .amount = 7.48 * sold,
               .customerId = huda,
               .paymentMethod = "card",
               .totalTax = 0.98 * sold},
              {line});
        if (refunded > 0)
            refund(f.db(), "o-1", {{.productId = chickpeas, .quantity = refunded, .tax = 0.98}});

        CreateReturnScreen* screen = nullptr;
        if (fromTheList) {
            // The list lives only inside this block, while the form opened here belongs to the
            // fixture's window and outlasts it.
            std::unique_ptr<OrderListScreen> list(f.orders->makeOrderListScreen());
            list->resize(800, 700);
            list->show();
            QTRY_VERIFY(list->findChild<QListView*>("orderList")->model()->rowCount() > 0);
            QSignalSpy pushed(&f.app.router(), &Router::pushed);
            answerNextDialog("confirmButton");
            // The sale is taken from the list's last row, so the step does not depend on how many
            // rows stand before it.
            list->confirmReturn(list->findChild<QListView*>("orderList")->model()->rowCount() - 1);
            QTRY_COMPARE(pushed.size(), 1);
            screen = f.open(ReturnKind::sales);
        } else {
            screen = f.open(ReturnKind::sales);
            screen->findChild<LButton*>("loadFromOrderButton")->click();
            QTRY_VERIFY(screen->openPicker());
            QTRY_COMPARE(screen->openPicker()->rowCount(), 1);
            screen->openPicker()->pick(0);
        }
        // What remains after the refund, for example 4 - 1 = 3, is the quantity the line must
        // start with; its tax must be 0.98 × 3 = 2.94.
        const double left = sold - refunded;
        QTRY_COMPARE(Fixture::lineCards(screen), 1);
        QCOMPARE(f.lines().items().first().quantity, left);
        QCOMPARE(f.lines().items().first().tax, money::rounded(0.98 * left));
        QCOMPARE(textOf(screen, "returnTotal"), Formatters::amount(7.48 * left));
        QTRY_COMPARE(screen->findChild<QPushButton*>("partyField")->text(), QString("Huda"));
        // A sale paid by card is refunded through the bank, so that segment must be the one
        // chosen, and the stored return below must say "bank".
        QVERIFY(screen->findChild<QPushButton*>("bankSegment")->isChecked());
        QVERIFY(!screen->findChild<QPushButton*>("cashSegment")->isChecked());

        if (setTo > 0) {
            DocumentLinesView* view = Fixture::linesView(screen);
            // Forces the layout so that the row's rectangle is valid before the click. Pressing
            // the row itself, here near its top left corner, opens the quantity dialog.
            view->doItemsLayout();
            const QRect row = view->visualRect(view->model()->index(0, 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.topLeft() + QPoint(20, 10));
            QDialog* dialog = nullptr;
            // The assignment sits inside the condition, so each retry looks for the dialog again
            // and the pointer is ready for use once it is found.
            QTRY_VERIFY((dialog = Fixture::quantityDialog(screen)));
            auto* quantity = dialog->findChild<LTextField*>("quantityField");
            // The field's text is parsed rather than compared, so the check does not depend on how
            // many decimals the dialog shows.
            QCOMPARE(ReturnDraft::positiveNumber(quantity->text()), std::optional(left));
            // The price of a line loaded from a sale cannot be edited; the dialog offers its
            // quantity but keeps the price field hidden.
            QVERIFY(!dialog->findChild<LTextField*>("priceField")->isVisible());
            // One more than is left, 4 where 3 remain, must be refused: the dialog stays open and
            // the quantity field names the limit. The same dialog then accepts the lower number.
            quantity->setText(QString::number(left + 1));
            dialog->findChild<LButton*>("addButton")->click();
            QVERIFY(dialog->isVisible());
            QCOMPARE(quantity->error(),
                     std::optional(QString("Cannot return more than was sold: %1 of Chickpeas "
                                           "left to return")
                                       .arg(left)));
            quantity->setText(QString::number(setTo));
            dialog->findChild<LButton*>("addButton")->click();
            QTRY_COMPARE(f.lines().items().first().quantity, setTo);
            QCOMPARE(f.lines().items().first().tax, money::rounded(0.98 * setTo));
        }
        QCOMPARE(textOf(screen, "returnTotal"), returned);
        screen->findChild<LButton*>("saveButton")->click();
        QTRY_COMPARE(f.count("sales_returns"), 1);
        const SalesReturn stored = await(f.db().select(f.db().salesReturns())).first();
        QCOMPARE(stored.orderId, std::optional<QString>("o-1"));
        QCOMPARE(stored.contactId, std::optional(huda));
        QCOMPARE(stored.refundMethod, QString("bank"));
        // Compared as formatted text, since sums such as 7.48 × 2 need not be exact in a double.
        QCOMPARE(Formatters::amount(stored.totalAmount), returned);
        // The tax to store follows the quantity that was finally kept: the lowered one if the row
        // sets it, otherwise all that was left.
        const double kept = setTo > 0 ? setTo : left;
        QCOMPARE(stored.taxAmount, money::rounded(0.98 * kept));
    }

    // A return the server did not accept takes nothing back of its sale: a
    // sale loaded again offers its goods as if that return were not there.
    // One still to be sent, or to be tried again, still counts.
    void aReturnTheServerDidNotAcceptLeavesItsGoods_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("tries");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<double>("left");
        // Of 3 sold, the return takes 2. While it still counts, 1 is left; once it no longer
        // counts, all 3 are on offer again. The two failed cases differ in their number of tries:
        // at 3 the entry is still to be tried again, at 10 it is refused for good.
        QTest::newRow("waiting to be sent") << "pending" << 0 << false << 1.0;
        QTest::newRow("to be tried again") << "failed" << 3 << false << 1.0;
        QTest::newRow("refused for good") << "failed" << 10 << false << 3.0;
        QTest::newRow("refused, then archived") << "failed" << 10 << true << 3.0;
    }
    void aReturnTheServerDidNotAcceptLeavesItsGoods() {
        QFETCH(QString, status);
        QFETCH(int, tries);
        QFETCH(bool, archived);
        QFETCH(double, left);
        Fixture f;
        const QString chickpeas = f.product("Chickpeas", 6.5);
        order(f.db(), {.id = "o-1", .amount = 19.5},
              {{.productId = chickpeas, .productName = "Chickpeas", .quantity = 3, .price = 6.5}});
        // Naming the order as the last argument ties the return to the sale; without it there
        // would be nothing to take off the sale's goods.
        await(f.repository().createSalesReturn(
            {},
            {{.productId = chickpeas, .productName = "Chickpeas", .quantity = 2, .unitPrice = 6.5}},
            {}, {}, "cash", QDateTime(QDate(2026, 3, 10), QTime(12, 0)), QString("o-1")));
        // The update has no WHERE and so reaches every entry in the queue; in this new database
        // the archive step below expects exactly one. settleRefusals comes after it so that it
        // works on the new status and number of tries.
        await(f.db().run([status, tries](Session& s) {
            s.customUpdate("UPDATE sync_queue SET status = ?, retry_count = ?, error_message = "
                           "'Server error (422): {}'",
                           {status, tries}, {"sync_queue"});
            settleRefusals(s);
        }));
        if (archived)
            QCOMPARE(await(f.app.ctx().syncQueue().archiveFailed()), 1);

        auto* screen = f.open(ReturnKind::sales);
        screen->findChild<LButton*>("loadFromOrderButton")->click();
        QTRY_VERIFY(screen->openPicker());
        QTRY_COMPARE(screen->openPicker()->rowCount(), 1);
        screen->openPicker()->pick(0);
        QTRY_COMPARE(Fixture::lineCards(screen), 1);
        QCOMPARE(f.lines().items().first().quantity, left);
    }

    // A sale whose every line is back already opens a form that says so,
    // its Save off; a fresh form asks for an item as before.
    void aSaleWithNothingLeftSaysSo() {
        Fixture f;
        const QString chickpeas = f.product("Chickpeas", 6.5, 10, {}, 15);
        order(f.db(), {.id = "o-1", .amount = 13, .paymentMethod = "cash"},
              {{.productId = chickpeas, .productName = "Chickpeas", .quantity = 2, .price = 6.5}});
        // Both units sold are refunded, so loading the sale finds no line to offer.
        refund(f.db(), "o-1", {{.productId = chickpeas, .quantity = 2}});
        std::unique_ptr<OrderListScreen> list(f.orders->makeOrderListScreen());
        list->resize(800, 700);
        list->show();
        auto* orders = list->findChild<QListView*>("orderList");
        QTRY_VERIFY(orders->model()->rowCount() > 0);
        QSignalSpy pushed(&f.app.router(), &Router::pushed);
        answerNextDialog("confirmButton");
        list->confirmReturn(orders->model()->rowCount() - 1);
        QTRY_COMPARE(pushed.size(), 1);
        auto* screen = f.open(ReturnKind::sales);
        QTRY_VERIFY(findVisible<QLabel>(screen, "noLines"));
        QCOMPARE(findVisible<QLabel>(screen, "noLines")->text(),
                 QString("Nothing is left to return on this sale"));
        QCOMPARE(Fixture::lineCards(screen), 0);
        QVERIFY(!screen->findChild<LButton*>("saveButton")->isEnabled());
        // Closing the form must also end the "nothing left" state. The next form uses the same
        // label, and it has to show its usual prompt again.
        delete screen;
        auto* fresh = f.open(ReturnKind::sales);
        QCOMPARE(findVisible<QLabel>(fresh, "noLines")->text(), QString("Add Item"));
    }

    // Covers paging, search by code and by name, and how a picked product becomes a line with its
    // tax and purchase price.
    void theProductPickerReadsPagesAndSearches() {
        Fixture f;
        // Together with the two products below this makes 27 rows: 20 on the first page and the
        // other 7 once the list is scrolled to its end. Two-digit numbers keep the names in order
        // when sorted as text.
        for (int i = 0; i < 25; ++i)
            f.product(QString("Bulk %1").arg(i, 2, 10, QChar('0')), 1);
        const QString milk = f.product("Milk powder", 10, 0, QString("MP-1"), 15);
        f.product("Sugar", 2, 5, QString("AB-100"));
        auto* screen = f.open(ReturnKind::sales);
        screen->findChild<LButton*>("addItemButton")->click();
        ReturnPickerSheet* sheet = screen->openPicker();
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->rowCount(), 20);
        sheet->list()->verticalScrollBar()->setValue(sheet->list()->verticalScrollBar()->maximum());
        QTRY_COMPARE(sheet->rowCount(), 27);
        // No product name contains "ab", so the match must come from Sugar's code AB-100, whatever
        // the letter case.
        QTest::keyClicks(sheet->searchField(), "ab");
        QTRY_COMPARE(Fixture::pickerTitles(sheet), QStringList{"Sugar"});
        sheet->searchField()->clear();
        QTest::keyClicks(sheet->searchField(), "MILK");
        QTRY_COMPARE(Fixture::pickerTitles(sheet), QStringList{"Milk powder"});
        // Milk powder has a stock of 0: its row says so and carries a true value in the next role,
        // yet it can still be picked for a return.
        QCOMPARE(sheet->list()->item(0)->data(Qt::UserRole + 2).toString(),
                 QStringLiteral("0 In Stock"));
        QVERIFY(sheet->list()->item(0)->data(Qt::UserRole + 3).toBool());
        sheet->pick(0);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = Fixture::quantityDialog(screen)));
        // A sales line starts at the selling price of 10, not at the purchase price of 4, which
        // travels along in the line separately.
        QCOMPARE(dialog->findChild<LTextField*>("priceField")->text(), QStringLiteral("10.00"));
        dialog->findChild<LTextField*>("quantityField")->setText("2");
        dialog->findChild<LButton*>("addButton")->click();
        QTRY_COMPARE(f.lines().items().size(), 1);
        const ReturnItemInput line = f.lines().items().first();
        QCOMPARE(line.productId, milk);
        QCOMPARE(line.quantity, 2.0);
        QCOMPARE(line.unitPrice, 10.0);
        QCOMPARE(line.tax, 3.0); // 2 × 10 × 15 %
        QCOMPARE(line.purchasePrice, 4.0);
        // The total includes the tax: 2 × 10 + 3 = 23.
        QCOMPARE(textOf(screen, "returnTotal"), QStringLiteral("23.00"));
    }

    // Each row spoils one field and leaves the other valid, so the error has just one field where
    // it belongs.
    void theQuantityDialogRefusesWhatIsNotAbove0_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("refused"); // the field marked
        QTest::newRow("quantity 0") << "0"
                                    << "5"
                                    << "quantityField";
        QTest::newRow("quantity -1") << "-1"
                                     << "5"
                                     << "quantityField";
        QTest::newRow("quantity not a number") << "abc"
                                               << "5"
                                               << "quantityField";
        QTest::newRow("quantity inf") << "inf"
                                      << "5"
                                      << "quantityField";
        QTest::newRow("price 0") << "2"
                                 << "0"
                                 << "priceField";
        QTest::newRow("price not a number") << "2"
                                            << "1.2.3"
                                            << "priceField";
    }
    void theQuantityDialogRefusesWhatIsNotAbove0() {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, refused);
        Fixture f;
        f.product("Tea", 7.5);
        auto* screen = f.open(ReturnKind::purchase);
        screen->findChild<LButton*>("addItemButton")->click();
        // The picker opens before its rows have arrived, so the row is waited for before it is
        // picked.
        QTRY_COMPARE(screen->openPicker()->rowCount(), 1);
        screen->openPicker()->pick(0);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = Fixture::quantityDialog(screen)));
        // A purchase line starts at the purchase price.
        QCOMPARE(dialog->findChild<LTextField*>("priceField")->text(), QStringLiteral("4.00"));
        dialog->findChild<LTextField*>("quantityField")->setText(quantity);
        dialog->findChild<LTextField*>("priceField")->setText(price);
        dialog->findChild<LButton*>("addButton")->click();
        // A refusal must keep the dialog open, mark the field at fault and leave the holder empty.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<LTextField*>(refused)->error(),
                 std::optional(CommonTexts::current().enterValidNumber));
        QVERIFY(f.lines().items().isEmpty());
        // The same dialog is corrected and sent again, which shows that an earlier refusal does
        // not block a good entry. The line then reads 4.0 x 7.50 and amounts to 30.00, with no tax
        // because the product has none.
        dialog->findChild<LTextField*>("quantityField")->setText("4");
        dialog->findChild<LTextField*>("priceField")->setText("7.5");
        dialog->findChild<LButton*>("addButton")->click();
        QTRY_COMPARE(f.lines().items().size(), 1);
        QCOMPARE(f.lines().items().first().tax, 0.0);
        QTRY_COMPARE(Fixture::lineCards(screen), 1);
        QCOMPARE(Fixture::lineText(screen, DocumentLinesModel::DetailRole),
                 QStringLiteral("4.0 x 7.50"));
        QCOMPARE(Fixture::lineText(screen, DocumentLinesModel::AmountRole),
                 QStringLiteral("30.00"));
    }

    // Amal is both customer and supplier, Zed a customer only. The purchase form must list Amal
    // alone and the sales form both, by name rather than in the order they were added.
    void theContactPickerListsOnlyItsKind() {
        Fixture f;
        f.contact("Zed", true, false);
        f.contact("Amal", true, true, QString("0555"));
        auto* screen = f.open(ReturnKind::purchase);
        screen->findChild<QPushButton*>("partyField")->click();
        QTRY_VERIFY(screen->openPicker());
        ReturnPickerSheet* sheet = screen->openPicker();
        // Compared without waiting: the contact picker must already hold its rows when it opens.
        QCOMPARE(Fixture::pickerTitles(sheet), QStringList{"Amal"});
        sheet->pick(0);
        QTRY_COMPARE(screen->findChild<QPushButton*>("partyField")->text(), QStringLiteral("Amal"));
        // The first picker has to be gone before the field is pressed again, or the next wait
        // could be met by the old one.
        QTRY_VERIFY(!screen->openPicker());
        // Dismissed without a choice: the supplier stays.
        screen->findChild<QPushButton*>("partyField")->click();
        QTRY_VERIFY(screen->openPicker());
        screen->openPicker()->close();
        QTRY_VERIFY(!screen->openPicker());
        QCOMPARE(screen->findChild<QPushButton*>("partyField")->text(), QStringLiteral("Amal"));
        delete screen;

        auto* sales = f.open(ReturnKind::sales);
        sales->findChild<QPushButton*>("partyField")->click();
        QTRY_VERIFY(sales->openPicker());
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(Fixture::pickerTitles(sales->openPicker()), (QStringList{"Amal", "Zed"}));
    }

    // A contact exists here but is a customer only, so the empty text must follow from the filter
    // and not from an empty table.
    void withoutSuppliersThePickerSaysSo() {
        Fixture f;
        f.contact("Zed", true, false);
        auto* screen = f.open(ReturnKind::purchase);
        screen->findChild<QPushButton*>("partyField")->click();
        QTRY_VERIFY(screen->openPicker());
        // Asks whether the label is shown within the sheet, which does not depend on the sheet
        // itself being on screen.
        QVERIFY(screen->openPicker()->emptyLabel()->isVisibleTo(screen->openPicker()));
        QCOMPARE(screen->openPicker()->emptyLabel()->text(), QStringLiteral("No suppliers found"));
    }

    // First tries with no orders at all, which gives a message and no picker, and then loads two
    // orders in turn, each replacing the lines before it.
    void loadFromOrderReplacesTheLines() {
        Fixture f;
        auto* screen = f.open(ReturnKind::sales);
        screen->findChild<LButton*>("loadFromOrderButton")->click();
        QTRY_COMPARE(MessageBar::currentText(screen), QStringLiteral("No data available"));
        QVERIFY(!screen->openPicker());

        const QString customer = f.contact("Huda", true, false);
        const QString picked = f.contact("Omar", true, false);
        order(f.db(),
              {.id = "aaaa-ab12",
               .createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0)),
               .customerId = customer},
              {{.productName = "Tuna", .quantity = 2, .price = 24, .conversionFactor = 12.0}});
        order(f.db(),
              {.id = "bbbb-cd34",
               .createdAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0)),
               .serverId = "758"},
              {{.productName = "Tea", .quantity = 1, .price = 6},
               {.productName = "Cocoa", .quantity = 1, .price = 8}});
        // A pending order must not be offered; the titles below list just the other two, newest
        // first.
        order(f.db(), {.id = "cccc", .status = "pending"}, {{.productName = "Late"}});
        // A line typed in by hand, there to show that loading an order replaces the lines instead
        // of adding to them.
        f.lines().addItem({.productId = "x", .productName = "Typed", .quantity = 1});
        screen->findChild<LButton*>("loadFromOrderButton")->click();
        QTRY_VERIFY(screen->openPicker());
        ReturnPickerSheet* sheet = screen->openPicker();
        // Each order under the number its receipt printed, found by it as
        // printed or in any letter case, and by its server id.
        QCOMPARE(Fixture::pickerTitles(sheet),
                 (QStringList{"Orders #BBBB-CD3", "Orders #AAAA-AB1"}));
        QTest::keyClicks(sheet->searchField(), "#aaaa");
        QTRY_COMPARE(Fixture::pickerTitles(sheet), QStringList{"Orders #AAAA-AB1"});
        sheet->pick(0);
        QTRY_COMPARE(screen->findChild<QPushButton*>("partyField")->text(), QStringLiteral("Huda"));
        // One line means that the typed one is gone. The sale of 2 boxes at 24 becomes 2 × 12 = 24
        // pieces at 24 / 12 = 2 each.
        QCOMPARE(f.lines().items().size(), 1);
        // Sold in boxes of 12: entered in pieces at the piece's price.
        QCOMPARE(f.lines().items().first().quantity, 24.0);
        QCOMPARE(f.lines().items().first().unitPrice, 2.0);

        // An order without a customer keeps the one chosen.
        await(f.db().run([picked](Session& s) {
            // Writes the name back unchanged, so contacts is written to without any contact
            // becoming different; the customer chosen on the form must stay as it is.
            s.customUpdate("UPDATE contacts SET name = name WHERE id = ?", {picked}, {"contacts"});
        }));
        // Waits for the first picker to close, so that the one found next is the new one.
        QTRY_VERIFY(!screen->openPicker());
        screen->findChild<LButton*>("loadFromOrderButton")->click();
        QTRY_VERIFY(screen->openPicker());
        // The search finds the order by its server id, while its title still shows the number from
        // the receipt.
        QTest::keyClicks(screen->openPicker()->searchField(), "758");
        QTRY_COMPARE(Fixture::pickerTitles(screen->openPicker()), QStringList{"Orders #BBBB-CD3"});
        screen->openPicker()->pick(0);
        QTRY_COMPARE(f.lines().items().size(), 2);
        QCOMPARE(f.lines().items().first().productName, QStringLiteral("Tea"));
        QCOMPARE(screen->findChild<QPushButton*>("partyField")->text(), QStringLiteral("Huda"));
    }

    // Run for both kinds, since each is stored in a table of its own and read back through a
    // different query.
    void saveStoresADraftAsTyped_data() {
        QTest::addColumn<ReturnKind>("kind");
        QTest::newRow("sales") << ReturnKind::sales;
        QTest::newRow("purchase") << ReturnKind::purchase;
    }
    void saveStoresADraftAsTyped() {
        QFETCH(ReturnKind, kind);
        Fixture f;
        const QString tea = f.product("Tea", 5);
        auto* screen = f.open(kind);
        QSignalSpy popped(&f.app.router(), &Router::popped);
        // The line goes straight into the shared holder, which skips the picker; the form enables
        // its buttons from there.
        f.lines().addItem({.productId = tea, .productName = "Tea", .quantity = 2, .unitPrice = 5});
        // A reason made of blanks must be stored as the two spaces typed, neither trimmed nor
        // turned into null.
        screen->findChild<QPlainTextEdit*>("reasonField")->setPlainText("  ");
        if (kind == ReturnKind::sales)
            screen->findChild<QPushButton*>("bankSegment")->click();
        screen->findChild<LButton*>("saveButton")->click();
        QTRY_COMPARE(popped.size(), 1);
        // Read through the window, because the form has already been left when the message shows.
        QCOMPARE(MessageBar::currentText(f.window.get()),
                 QStringLiteral("Return created successfully"));
        if (kind == ReturnKind::sales) {
            auto watch = f.repository().watchSalesReturns({});
            // A watch has no value until its first result arrives, so the pointer is tested before
            // the size.
            QTRY_VERIFY(watch->value() && watch->value()->size() == 1);
            const SalesReturn r = watch->value()->first();
            QCOMPARE(r.reason, std::optional<QString>("  "));
            QCOMPARE(r.notes, std::nullopt);
            QCOMPARE(r.contactId, std::nullopt);
            QCOMPARE(r.refundMethod, QStringLiteral("bank"));
            QCOMPARE(r.status, QStringLiteral("draft"));
            QCOMPARE(r.totalAmount, 10.0);
            // The date comes from the clock the fixture has pinned.
            QCOMPARE(r.returnDate, QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        } else {
            auto watch = f.repository().watchPurchaseReturns({});
            QTRY_VERIFY(watch->value() && watch->value()->size() == 1);
            QCOMPARE(watch->value()->first().reason, std::optional<QString>("  "));
            QCOMPARE(watch->value()->first().status, QStringLiteral("draft"));
        }
        // A draft leaves the stock at its starting 10; moving goods is left to the approval.
        QCOMPARE(f.stock(tea), 10.0);
    }

    // Two fast presses store one return; once approved the form closes and
    // the stock has moved.
    void saveAndApproveRunsOnce_data() {
        QTest::addColumn<ReturnKind>("kind");
        QTest::addColumn<double>("stock");
        // From a stock of 10, a sales return of 3 brings goods in and gives 13, while a purchase
        // return of 3 sends them out and gives 7.
        QTest::newRow("sales") << ReturnKind::sales << 13.0;
        QTest::newRow("purchase") << ReturnKind::purchase << 7.0;
    }
    void saveAndApproveRunsOnce() {
        QFETCH(ReturnKind, kind);
        QFETCH(double, stock);
        Fixture f;
        const QString tea = f.product("Tea", 5);
        auto* screen = f.open(kind);
        QSignalSpy popped(&f.app.router(), &Router::popped);
        f.lines().addItem({.productId = tea, .productName = "Tea", .quantity = 3, .unitPrice = 5});
        // The methods are called directly, since a disabled button would swallow a second press
        // and hide whether the form itself refuses it. The saving state must be set before the
        // first call returns, which is why it is checked without waiting.
        screen->saveAndApprove();
        QVERIFY(screen->isSaving());
        QVERIFY(!screen->findChild<LButton*>("approveButton")->isEnabled());
        QVERIFY(screen->findChild<LButton*>("saveButton")->isLoading());
        // Both calls come while the first is still under way and must do nothing; a second stored
        // return or a second stock movement would show in the checks below.
        screen->saveAndApprove();
        screen->save();
        QTRY_COMPARE(popped.size(), 1);
        QCOMPARE(MessageBar::currentText(f.window.get()),
                 QStringLiteral("Return approved successfully"));
        // Adding the two tables lets one check serve both kinds, and it also catches a return
        // stored in each.
        QCOMPARE(f.count("sales_returns") + f.count("purchase_returns"), 1);
        QCOMPARE(f.stock(tea), stock);
    }

    // The approval fails after the creation: the form stays open with its
    // lines and says why; the next press approves and closes it (the draft's
    // test shows that the stored return is the one approved).
    void aFailedApprovalKeepsTheForm() {
        Fixture f;
        const QString tea = f.product("Tea", 5);
        await(f.db().run([](Session& s) {
            // The trigger aborts a change of status but not an insert, so the return is created
            // and its approval then fails, which is the state this test needs.
            s.customStatement("CREATE TRIGGER refuse_approval BEFORE UPDATE OF status ON "
                              "sales_returns BEGIN SELECT RAISE(ABORT, 'approval refused'); END");
        }));
        auto* screen = f.open(ReturnKind::sales);
        QSignalSpy popped(&f.app.router(), &Router::popped);
        f.lines().addItem({.productId = tea, .productName = "Tea", .quantity = 3, .unitPrice = 5});
        screen->findChild<LButton*>("approveButton")->click();
        // The form must leave its saving state after a failure too, or its buttons would stay off
        // and no second try would be possible.
        QTRY_VERIFY(!screen->isSaving());
        QVERIFY(MessageBar::currentText(screen).contains("approval refused"));
        QCOMPARE(popped.size(), 0);
        QCOMPARE(Fixture::lineCards(screen), 1);
        QVERIFY(screen->findChild<LButton*>("approveButton")->isEnabled());
        await(f.db().run([](Session& s) { s.customStatement("DROP TRIGGER refuse_approval"); }));
        screen->findChild<LButton*>("approveButton")->click();
        QTRY_COMPARE(popped.size(), 1);
        // The second press must go on with the return stored by the first; creating another would
        // make this 2.
        QCOMPARE(f.count("sales_returns"), 1);
    }

    // Both lines carry the same product id, so a removal that went by product would take the wrong
    // line or both; it has to go by row.
    void removingALineKeepsTheOthers() {
        Fixture f;
        auto* screen = f.open(ReturnKind::purchase);
        f.lines().addItem({.productId = "a", .productName = "First", .quantity = 1});
        f.lines().addItem({.productId = "a", .productName = "Second", .quantity = 1});
        QTRY_COMPARE(Fixture::lineCards(screen), 2);
        Fixture::removeLine(screen, 0);
        QTRY_COMPARE(f.lines().items().size(), 1);
        QCOMPARE(f.lines().items().first().productName, QStringLiteral("Second"));
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output must be included at its end;
// without it the class would lack the meta-object through which the test slots are found and run.
LUMORA_TEST_MAIN(TestReturnCreateScreens)
#include "tst_return_create_screens.moc"
