/*
 * Runs the purchase hub, order list and order detail inside a whole application fixture. A test
 * writes orders into the database, takes a screen from the feature's factory, acts on it by clicks
 * or emitted signals, and reads back models, visible texts, the router's stack or the stored
 * order. ScreensFixture waits for a screen's first load before handing it out, so the first checks
 * can compare at once. Later changes arrive asynchronously and are awaited with QTRY_ macros or a
 * signal spy. The answer to a modal dialog has to be queued before the click that opens it.
 */
#include "core/utils/formatters.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "features/purchasing/ui/purchasing_feature.h"
#include "features/purchasing/ui/screens/purchase_hub_screen.h"
#include "features/purchasing/ui/screens/purchase_order_detail_screen.h"
#include "features/purchasing/ui/screens/purchase_order_list_screen.h"
#include "features/purchasing/ui/widgets/po_list_model.h"
#include "shared/router/router.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/status_pill.h"
#include "shared/widgets/tap_frame.h"
#include "support/app_fixture.h"
#include "support/db_test_support.h"
#include "support/model_watch.h"
#include "support/test_main.h"

#include "purchase_records.h"

#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace purchase_records;

namespace {

// Clicks the confirming or the cancelling button of the next modal dialog.
void answerPurchaseDialog(bool confirm) {
    // Arm this before the click that opens the dialog, so the answer is already pending whether or
    // not the click returns while the dialog is open. If no modal widget is active after 20 ms,
    // the call arms itself again and keeps polling until one appears, so each call needs a dialog
    // to answer.
    QTimer::singleShot(20, [confirm] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return answerPurchaseDialog(confirm);
        // The button is found by object name, not by its label, so the helper works in either
        // language.
        dialog->findChild<QPushButton*>(confirm ? "confirmButton" : "cancelButton")->click();
    });
}

// Holds one application and builds its screens. The caller owns each screen handed out; declaring
// the screen after the fixture destroys it first, while the feature, router and database it uses
// still exist.
struct ScreensFixture {
    AppFixture app;
    // Points at the feature inside app and is not owned here, so it is good only as long as app
    // is.
    PurchasingFeature* purchasing = nullptr;

    // The feature is looked up last because addFeatures() is what puts it into the application.
    // The language is passed on to the application, which makes the labels of a whole fixture
    // English or Arabic.
    explicit ScreensFixture(const QString& language = "en")
        : app(language) {
        app.holdAdministratorProfile();
        app.addFeatures();
        purchasing = &app.feature<PurchasingFeature>();
    }
    AppDatabase& db() { return app.ctx().database(); }
    // A stand-in screen for a route another part provides.
    void standIn(const QString& route) {
        // The blank widget is enough for tests that look only at whether a route has a screen and
        // at where the router goes.
        app.router().registerScreen(route, [](const RouteMatch&) { return new QWidget; });
    }
    std::unique_ptr<PurchaseOrderListScreen> list() {
        // Returns only when the model reports ready, so a caller may compare rows right away
        // without retrying. The view models are watched from that point on, after the first load
        // is over.
        std::unique_ptr<PurchaseOrderListScreen> screen(purchasing->makeListScreen());
        screen->resize(700, 700);
        screen->show();
        waitOrFail([&] { return screen->model()->status() == ListStatus::ready; });
        watchViewModels(screen.get());
        return screen;
    }
    std::unique_ptr<PurchaseOrderDetailScreen> detail(const QString& id) {
        std::unique_ptr<PurchaseOrderDetailScreen> screen(purchasing->makeDetailScreen(id));
        // The spy is attached before show(), so a load that finishes during show() is still
        // counted. In that case the wait is skipped: wait() looks for a further signal and would
        // run to its timeout.
        QSignalSpy loaded(screen.get(), &PurchaseOrderDetailScreen::loaded);
        screen->resize(700, 900);
        screen->show();
        if (loaded.isEmpty())
            loaded.wait(kTestWaitMs);
        return screen;
    }
    // Order numbers in the model's own row order, so comparing the result checks the sorting as
    // well as the filtering.
    static QStringList numbers(PurchaseOrderListScreen& screen) {
        QStringList shown;
        for (int i = 0; i < screen.model()->rowCount(); ++i)
            shown << screen.model()->rowAt(i).order.poNumber;
        return shown;
    }
    // Visibility is asked relative to the screen, so a button counts when nothing between it and
    // the screen hides it. The names keep the order of actionButtons(), which the comparisons
    // therefore check too.
    static QStringList buttonNames(PurchaseOrderDetailScreen& screen) {
        QStringList names;
        for (LButton* button : screen.actionButtons())
            if (button->isVisibleTo(&screen))
                names << button->objectName();
        return names;
    }
    // The labels shown and the texts of the lines the page's view paints.
    static QStringList shownTexts(PurchaseOrderDetailScreen& screen) {
        // Each cell of a line is added as an entry of its own. QStringList::contains() matches
        // whole entries, so looking for "0.5" finds a cell that reads exactly that and not "10.5"
        // or "0.50".
        QStringList texts = visibleTexts(&screen);
        for (const DocumentLineRow& line : screen.lines().lines())
            texts << line.name << line.detail << line.quantity << line.amount;
        return texts;
    }
    // Reads the stored order through the repository, not the screen, to prove that an action
    // reached the database. The order must exist, since the result is dereferenced directly.
    QString status(const QString& id) {
        return await(purchasing->repository().getById(id))->status;
    }
};

} // namespace

// Qt Test runs the private slots one by one and calls a data-driven one once per row of its _data
// function. The fixture is built inside the test function, so each row starts with a newly built
// application.
class TestPurchaseOrderScreens : public QObject {
    Q_OBJECT

private slots:
    void theHubListsTheAreasWhoseScreensExist() {
        ScreensFixture f;
        {
            // A router where only the order list has a screen.
            Router bare;
            // One registered route must give one entry: the hub leaves out the areas for which its
            // router has no screen.
            bare.registerScreen("purchase-orders", [](const RouteMatch&) { return new QWidget; });
            PurchaseHubScreen hub(bare);
            QCOMPARE(hub.entries().size(), 1);
            QCOMPARE(hub.entries()[0]->objectName(), QString("hub-purchase-orders"));
        }
        // These are route names, while the list of paths below holds the locations they lead to.
        // They are registered before the hub is made, so the routes have their screens by the time
        // it picks its entries.
        for (const char* route :
             {"purchase-invoice-list", "supplier-payment-list", "supplier-dues"})
            f.standIn(route);
        std::unique_ptr<PurchaseHubScreen> hub(f.purchasing->makeHubScreen());
        hub->show();
        // Listed in the order the hub must show its entries, because the loop pairs paths[i] with
        // entries()[i].
        const QStringList paths{"/purchase-orders", "/purchase-invoices", "/supplier-payments",
                                "/supplier-dues"};
        QCOMPARE(hub->entries().size(), 4);
        for (int i = 0; i < 4; ++i) {
            // Going back to the hub resets the stack each round, so a tap must leave exactly two
            // locations: the hub and the area opened on top of it.
            f.app.router().go("/purchase");
            emit hub->entries()[i]->tapped();
            // The extra parentheses keep the commas inside the braces from being read as
            // separators of the macro's arguments.
            QCOMPARE(f.app.router().stack(), (QList<QString>{"/purchase", paths[i]}));
        }
        QVERIFY(visibleTexts(hub.get()).contains(PurchasingTexts::english().supplierDuesReport));
    }

    void badgesNameTheStatuses_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        // The hue travels as an int, which the test table accepts without a metatype declaration
        // for the enum; the comparison casts the same way.
        QTest::addColumn<int>("hue");
        QTest::newRow("draft") << "en"
                               << "draft"
                               << "Draft" << int(Hue::amber);
        QTest::newRow("approved") << "en"
                                  << "approved"
                                  << "Approved" << int(Hue::blue);
        // The label need not be the stored word: "received" is shown as "Delivered", and the next
        // row checks the same status in Arabic.
        QTest::newRow("received") << "en"
                                  << "received"
                                  << "Delivered" << int(Hue::green);
        QTest::newRow("received, Arabic") << "ar"
                                          << "received"
                                          << "تم التسليم" << int(Hue::green);
        QTest::newRow("cancelled") << "en"
                                   << "cancelled"
                                   << "Cancelled" << int(Hue::red);
        // A status without a look of its own keeps its raw text as the label and gets the slate
        // hue, instead of failing or showing nothing.
        QTest::newRow("a server's status") << "en"
                                           << "sent"
                                           << "sent" << int(Hue::slate);
        // Matching is case-sensitive, so "Draft" is not the status "draft" and takes the fallback.
        // Its label looks the same as a real draft's; only slate in place of amber tells the two
        // apart.
        QTest::newRow("compared exactly") << "en"
                                          << "Draft"
                                          << "Draft" << int(Hue::slate);
    }
    void badgesNameTheStatuses() {
        QFETCH(QString, language);
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(int, hue);
        // Needed only for the language it sets, so it has to exist before the pills take their
        // labels.
        ScreensFixture f(language);
        const StatusPill small(statusLookOfWire<PurchaseOrderStatus>(status),
                               StatusPill::Size::small);
        const StatusPill large(statusLookOfWire<PurchaseOrderStatus>(status),
                               StatusPill::Size::large);
        QCOMPARE(small.look().label, label);
        QCOMPARE(int(small.look().hue), hue);
        // Size must change nothing but the dimensions: label and hue agree between both pills, and
        // the large one is taller.
        QCOMPARE(large.look(), small.look());
        QVERIFY(large.sizeHint().height() > small.sizeHint().height());
    }

    void chipsFilterTheList_data() {
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("checked");
        // Newest first: the orders below are dated one day apart, with PO-0005 the latest.
        const QStringList all{"PO-0005", "PO-0004", "PO-0003", "PO-0002", "PO-0001"};
        QTest::newRow("all") << QStringList{} << all << "chip-all";
        QTest::newRow("delivered")
            << QStringList{"received"} << QStringList{"PO-0003"} << "chip-received";
        // A second tap on the checked chip must not switch it off, so the list stays at the one
        // draft and does not fall back to all orders.
        QTest::newRow("draft tapped twice stays")
            << QStringList{"draft", "draft"} << QStringList{"PO-0001"} << "chip-draft";
        // The empty string is the key of the "all" chip; tapping it lifts the filter set by the
        // tap before.
        QTest::newRow("back to all") << QStringList{"approved", ""} << all << "chip-all";
        QTest::newRow("nothing of that status")
            << QStringList{"cancelled"} << QStringList{} << "chip-cancelled";
    }
    void chipsFilterTheList() {
        QFETCH(QStringList, taps);
        QFETCH(QStringList, numbers);
        QFETCH(QString, checked);
        ScreensFixture f;
        // Index 0 gives PO-0001, a draft of 1 March, and index 4 gives PO-0005, "partial", of 5
        // March. No order is cancelled, which leaves that filter with an empty list.
        const QStringList statuses{"draft", "approved", "received", "sent", "partial"};
        for (int i = 0; i < statuses.size(); ++i)
            order(f.db(), {.number = QString("PO-000%1").arg(i + 1),
                           .status = statuses[i],
                           .date = QDateTime(QDate(2026, 3, 1 + i), QTime(9, 0))});
        auto screen = f.list();
        // The taps follow each other without waiting for the list, so the result of the last one
        // must win over any load still under way.
        for (const QString& tap : taps)
            emit screen->chips()->chipTapped(tap);
        QTRY_COMPARE(ScreensFixture::numbers(*screen), numbers);
        // Checks all chips, not just the expected one, so a chip left checked from an earlier tap
        // fails the test.
        for (LChip* chip : screen->chips()->chips())
            QCOMPARE(chip->isChecked(), chip->objectName() == checked);
        // The empty state has to be visible exactly when no order is left, so both directions are
        // covered by the rows.
        QCOMPARE(screen->findChild<QWidget*>("poListEmpty")->isVisibleTo(screen.get()),
                 numbers.isEmpty());
        // The filter outlives the screen.
        screen.reset();
        // list() returns at the first ready state, and the check below does not retry. The kept
        // filter must therefore already apply to the first load, not be put on afterwards.
        auto again = f.list();
        QCOMPARE(ScreensFixture::numbers(*again), numbers);
    }

    void theSearchFindsNumbersAndClosingClearsIt() {
        ScreensFixture f;
        order(f.db(), {.number = "PO-0042", .date = QDateTime(QDate(2026, 3, 2), QTime(9, 0))});
        // Chosen as a near miss: it holds "00" but not "po-00", so the search below must leave it
        // out.
        order(f.db(), {.number = "PO-1000", .date = QDateTime(QDate(2026, 3, 3), QTime(9, 0))});
        auto screen = f.list();
        QVERIFY(!screen->searchBar()->isVisible());
        screen->findChild<LButton*>("poSearchToggle")->click();
        QVERIFY(screen->searchBar()->isVisible());
        // Typed in lower case to show that the search ignores case when it matches PO-0042.
        QTest::keyClicks(screen->searchBar(), "po-00");
        QTRY_COMPARE(ScreensFixture::numbers(*screen), QStringList{"PO-0042"});
        // Opened again, the list shows the search it still filters by.
        {
            // A second list is opened while the first is still alive. Both read the filter kept by
            // the feature, so the new one opens with its search bar showing and filled.
            auto again = f.list();
            QVERIFY(again->searchBar()->isVisible());
            QCOMPARE(again->searchBar()->text(), QString("po-00"));
            QTRY_COMPARE(ScreensFixture::numbers(*again), QStringList{"PO-0042"});
        }
        // The same button closes the bar again. Hiding it must also empty the stored search, or
        // the list would stay filtered with nothing on the screen to say so.
        screen->findChild<LButton*>("poSearchToggle")->click();
        QVERIFY(!screen->searchBar()->isVisible());
        QCOMPARE(f.purchasing->listFilter().search(), QString());
        QTRY_COMPARE(ScreensFixture::numbers(*screen), (QStringList{"PO-1000", "PO-0042"}));
    }

    // The list follows the table: a new order shows, a deleted one leaves,
    // without any action on the screen; the card shows the supplier's name,
    // or its id when the contact is gone.
    void theListFollowsTheDatabase() {
        ScreensFixture f;
        const QString supplierId = supplier(f.db(), "Delta Trading");
        order(f.db(), {.number = "PO-0001", .supplierId = supplierId});
        auto screen = f.list();
        QCOMPARE(screen->model()->rowAt(0).supplierName, QString("Delta Trading"));
        f.app.router().go("/purchase-orders");
        // No contact has the id "gone", so this order covers the missing supplier. It also sorts
        // to the top, which makes it row 0 in the checks below.
        const QString later = order(f.db(), {.number = "PO-0002",
                                             .supplierId = "gone",
                                             .date = QDateTime(QDate(2026, 4, 1), QTime(9, 0))});
        QTRY_COMPARE(ScreensFixture::numbers(*screen), (QStringList{"PO-0002", "PO-0001"}));
        QVERIFY(!screen->model()->rowAt(0).supplierName);
        // Painting into a pixmap that is thrown away makes the view draw its cards, including the
        // one without a supplier name, which reading the model alone would not do.
        screen->listView()->grab();
        const QModelIndex first = screen->model()->index(0);
        emit screen->listView()->clicked(first);
        QCOMPARE(f.app.router().currentLocation(), "/purchase-orders/" + later);
        // Removed through the repository while the screen stays untouched; the row has to leave
        // because the list watches the table.
        await(f.purchasing->repository().remove(later));
        QTRY_COMPARE(ScreensFixture::numbers(*screen), QStringList{"PO-0001"});
    }

    void theDetailShowsTheActionsItsStatusAllows_data() {
        QTest::addColumn<QString>("status");
        // Says whether the route "purchase-invoice" gets a blank screen before the page is built.
        QTest::addColumn<bool>("invoiceScreen");
        QTest::addColumn<QStringList>("buttons");
        // Only a draft and an approved order have actions. The rows without any include "sent" and
        // "partial", for which the page must offer nothing.
        QTest::newRow("draft") << "draft" << false
                               << QStringList{"approveButton", "editButton", "deleteButton"};
        QTest::newRow("approved") << "approved" << true
                                  << QStringList{"createInvoiceButton", "receiveButton",
                                                 "cancelOrderButton"};
        QTest::newRow("received") << "received" << true << QStringList{};
        QTest::newRow("cancelled") << "cancelled" << true << QStringList{};
        QTest::newRow("sent") << "sent" << true << QStringList{};
        QTest::newRow("partial") << "partial" << true << QStringList{};
    }
    void theDetailShowsTheActionsItsStatusAllows() {
        QFETCH(QString, status);
        QFETCH(bool, invoiceScreen);
        QFETCH(QStringList, buttons);
        ScreensFixture f;
        if (invoiceScreen)
            f.standIn("purchase-invoice");
        const QString id = order(f.db(), {.status = status}, {{.quantity = 2, .unitPrice = 5}});
        auto screen = f.detail(id);
        QCOMPARE(ScreensFixture::buttonNames(*screen), buttons);
    }

    void theDetailShowsTheOrder() {
        ScreensFixture f;
        const QString supplierId = supplier(f.db(), "Delta Trading");
        auto product = ProductsCompanion::insert("p-tea", "Green Tea", 5);
        await(f.db().insert(f.db().products(), product));
        // The second line names a product that has no row, so its id must appear where the name
        // would. The total is 2 x 1250.5 + 1 x 3 + 0.5 x 4 = 2501 + 3 + 2 = 2506, shown as
        // "2,506.00".
        const QString withAll = order(f.db(),
                                      {.number = "PO-0042",
                                       .supplierId = supplierId,
                                       .expectedDate = QDateTime(QDate(2026, 3, 14), QTime(0, 0)),
                                       .notes = QString("Call first")},
                                      {{.productId = "p-tea", .quantity = 2, .unitPrice = 1250.5},
                                       {.productId = "p-gone", .quantity = 1, .unitPrice = 3},
                                       {.productId = "p-tea", .quantity = 0.5, .unitPrice = 4}});
        auto screen = f.detail(withAll);
        const QStringList texts = ScreensFixture::shownTexts(*screen);
        QVERIFY(texts.contains("PO-0042"));
        QVERIFY(texts.contains("Delta Trading"));
        // Goes through the same formatter as the application, so the test does not fix a date
        // format.
        QVERIFY(texts.contains(Formatters::date(QDateTime(QDate(2026, 3, 14), QTime(0, 0)))));
        QVERIFY(texts.contains("Call first"));
        // The heading counts lines, not quantities: these three lines add up to a quantity of 3.5.
        QVERIFY(texts.contains("Items (3)"));
        QVERIFY(texts.contains("Green Tea"));
        QVERIFY(texts.contains("p-gone"));
        QVERIFY(texts.contains("1,250.50 x 2"));
        QVERIFY(texts.contains("0.5"));
        QVERIFY(texts.contains("2,506.00"));

        const QString bare =
            order(f.db(), {.number = "PO-0043", .supplierId = "s-gone", .notes = QString()}, {{}});
        auto plain = f.detail(bare);
        // Without an expected date or note text the value labels must not be created at all, so
        // the lookup returns null, not a hidden label.
        QVERIFY(!plain->findChild<QLabel*>("expectedDateValue"));
        QVERIFY(!plain->findChild<QLabel*>("notesValue"));
        QCOMPARE(plain->findChild<QLabel*>("supplierValue")->text(), QString("s-gone"));

        // A line entered in boxes says so beside its quantity.
        await(f.db().run([](Session& s) {
            s.customStatement("INSERT INTO units (id, name) VALUES ('u-box', 'Box')");
        }));
        // Five boxes of twelve are 60 pieces, yet the price text must stay in the unit entered:
        // "60.00 x 5", with the factor shown only beside the quantity as "5 Box x12".
        const QString boxes = order(f.db(), {.number = "PO-0044"},
                                    {{.productId = "p-tea",
                                      .quantity = 5,
                                      .unitPrice = 60,
                                      .unitId = QString("u-box"),
                                      .factor = 12}});
        auto inBoxes = f.detail(boxes);
        const QStringList boxTexts = ScreensFixture::shownTexts(*inBoxes);
        QVERIFY(boxTexts.contains("5 Box x12"));
        QVERIFY(boxTexts.contains("60.00 x 5"));

        // An unknown id must still finish loading and end in a message without buttons.
        auto missing = f.detail("no-such-order");
        QVERIFY(visibleTexts(missing.get()).contains("No purchase orders found"));
        QVERIFY(ScreensFixture::buttonNames(*missing).isEmpty());

        // A second application in Arabic is set up last, after all the English texts have been
        // checked.
        ScreensFixture arabic("ar");
        // Each inner pair of braces is one line, and an empty pair takes the helper's defaults, so
        // the heading must say 3.
        const QString three = order(arabic.db(), {.number = "PO-0001"}, {{}, {}, {.quantity = 3}});
        auto inArabic = arabic.detail(three);
        QVERIFY(visibleTexts(inArabic.get()).contains("عناصر الطلب (3)"));
    }

    void approvingAsksThenShowsTheNewStatus() {
        ScreensFixture f;
        const QString id = order(f.db(), {.status = "draft"}, {{}});
        auto screen = f.detail(id);
        // Cancelling comes first: the order must stay a draft and no message may appear, and the
        // same button must then still work.
        answerPurchaseDialog(false);
        screen->findChild<LButton*>("approveButton")->click();
        QCOMPARE(f.status(id), QString("draft"));
        QVERIFY(MessageBar::currentText(screen.get()).isEmpty());

        // Created after the first load, so it sees only the reloads that the actions cause. It
        // serves both waits below, since each wait() looks for a signal arriving after it starts.
        QSignalSpy loaded(screen.get(), &PurchaseOrderDetailScreen::loaded);
        answerPurchaseDialog(true);
        screen->findChild<LButton*>("approveButton")->click();
        QVERIFY(loaded.wait(kTestWaitMs));
        QCOMPARE(f.status(id), QString("approved"));
        QCOMPARE(MessageBar::currentText(screen.get()),
                 QString("Purchase order approved successfully"));
        // The buttons must change with the reload, without the page being opened again.
        QCOMPARE(ScreensFixture::buttonNames(*screen),
                 (QStringList{"createInvoiceButton", "receiveButton", "cancelOrderButton"}));
        QVERIFY(!screen->isBusy());

        answerPurchaseDialog(true);
        // Works on the same page instance, going from approved to received, which is a state
        // without actions.
        screen->findChild<LButton*>("receiveButton")->click();
        QVERIFY(loaded.wait(kTestWaitMs));
        QCOMPARE(f.status(id), QString("received"));
        QVERIFY(ScreensFixture::buttonNames(*screen).isEmpty());
    }

    // The order changed behind the screen (a pull): the repository's refusal
    // shows alone, and the buttons are usable again.
    void aRefusedActionShowsTheRepositorysMessage() {
        ScreensFixture f;
        const QString id = order(f.db(), {.status = "draft"}, {{}});
        auto screen = f.detail(id);
        // Written with plain SQL past the repository, after the page has loaded the order as a
        // draft. The approval is then started from a page that showed a draft, and the repository
        // has to refuse it.
        await(f.db().run([id](Session& s) {
            s.customUpdate("UPDATE purchase_orders SET status = 'approved' WHERE id = ?", {id},
                           {"purchase_orders"});
        }));
        answerPurchaseDialog(true);
        screen->findChild<LButton*>("approveButton")->click();
        QTRY_COMPARE(MessageBar::currentText(screen.get()),
                     QString("Only draft purchase orders can be approved"));
        QVERIFY(!screen->isBusy());
        // A refusal brings no change of status, so the page itself has to end the busy state and
        // enable its buttons again.
        for (LButton* button : screen->actionButtons())
            QVERIFY(button->isEnabled());
    }

    // One of its changes is being sent: the delete is refused and says so.
    void aDraftBeingSyncedIsNotDeleted() {
        ScreensFixture f;
        await(f.db().transaction([](Session& s) {
            s.insert(Contact::table(), ContactsCompanion::insert("s1", "Supplier"));
            s.insert(Product::table(), ProductsCompanion::insert("p1", "Tea", 2.0));
        }));
        // Created through the repository, unlike the orders of the other tests, so that the sync
        // queue has changes of this order for the next statement to mark.
        const QString id = await(f.purchasing->repository().create(
            "s1", QDateTime(QDate(2026, 3, 7), QTime(9, 0)), std::nullopt, std::nullopt,
            {{.productId = "p1", .quantity = 1, .unitPrice = 2}}));
        await(f.db().run([](Session& s) {
            // Without a WHERE clause this marks every queued change as being sent, so it does not
            // matter how many the creation queued.
            s.customUpdate("UPDATE sync_queue SET status = 'in_progress'", {}, {"sync_queue"});
        }));
        auto screen = f.detail(id);
        answerPurchaseDialog(true);
        screen->findChild<LButton*>("deleteButton")->click();
        QTRY_COMPARE(MessageBar::currentText(screen.get()),
                     QString("This purchase order is being synced; try again in a moment."));
        // The message alone would not prove the refusal; the order must still be stored.
        QVERIFY(await(f.purchasing->repository().getById(id)));
        QVERIFY(!screen->isBusy());
    }

    void deletingPopsTheScreen() {
        ScreensFixture f;
        const QString id = order(f.db(), {.status = "draft"}, {{}});
        // The stack needs the list below the detail, because deleting pops the top location and
        // the test checks what remains.
        f.app.router().go("/purchase-orders");
        f.app.router().pushNamed("purchase-order-detail", {{"id", id}});
        // This page is separate from whatever the router shows for the pushed location. The test
        // owns it, so its message can still be read after the pop.
        auto screen = f.detail(id);
        answerPurchaseDialog(true);
        screen->findChild<LButton*>("deleteButton")->click();
        QTRY_COMPARE(f.app.router().stack(), QList<QString>{"/purchase-orders"});
        QVERIFY(!await(f.purchasing->repository().getById(id)));
        QCOMPARE(MessageBar::currentText(screen.get()), QString("Purchase order deleted"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// here, after the class.
LUMORA_TEST_MAIN(TestPurchaseOrderScreens)
#include "tst_purchase_order_screens.moc"
