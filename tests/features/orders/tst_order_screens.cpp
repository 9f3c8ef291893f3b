/*
 * Drives the order list and order detail screens through their real widgets, against a database
 * filled by the record helpers, and checks what they show, store and queue for sending. A test
 * builds its own Fixture, writes orders, opens a screen and then clicks, types or drags on it.
 * Reads finish after the action that starts them, so results that arrive later are polled with the
 * QTRY macros. Modal dialogs block their caller, so the answer to one must be arranged before the
 * click or drag that opens it.
 */
#include "core/sync/push_local_effects.h"
#include "core/sync/sync_error_classifier.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/clock.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/data/order_texts.h"
#include "features/orders/providers/order_list_filter.h"
#include "features/orders/providers/order_list_notifier.h"
#include "features/orders/providers/return_items_notifier.h"
#include "features/orders/ui/orders_feature.h"
#include "features/orders/ui/screens/order_detail_screen.h"
#include "features/orders/ui/screens/order_list_screen.h"
#include "features/orders/ui/widgets/order_card_delegate.h"
#include "features/printing/ui/a4_printer_service.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/model_watch.h"
#include "support/settled_refusals.h"
#include "support/test_main.h"

#include "order_records.h"

#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

using namespace order_records;

namespace {

// Test days all fall in March 2026, so a bare day number orders the records; without an hour the
// time is noon.
QDateTime at(int day, int hour = 12) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0));
}

// Clicks the named button of the next modal dialog once it shows; the
// dialog's texts go to `shown` when given.
void answerNextDialog(const QString& button, QStringList* shown = nullptr) {
    // The timer is armed before the dialog exists and fires inside the dialog's own event loop,
    // while the call that opened it is still blocked. Arming it after that call would never be
    // reached.
    QTimer::singleShot(20, [button, shown] {
        QWidget* dialog = QApplication::activeModalWidget();
        // With no dialog up yet it arms itself again, every 20 ms, until one shows. An answer left
        // over from an action that asked nothing would therefore press a button in a later dialog.
        if (!dialog)
            return answerNextDialog(button, shown);
        // The texts are read before the click, since the click may close the dialog and take its
        // labels with it. The list behind the pointer must outlive the wait for the dialog.
        if (shown)
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                shown->append(label->text());
        dialog->findChild<QPushButton*>(button)->click();
    });
}

// A running app with one test's database and the orders feature inside it. The screens it hands
// out belong to the caller and use the feature's shared state, so they must be destroyed before
// the fixture; declaring them after it in the test does that.
struct Fixture {
    AppFixture app;
    // Points into the app above, which owns the feature; it is set once the features have been
    // added.
    OrdersFeature* orders = nullptr;

    explicit Fixture(const QString& language = QStringLiteral("en"))
        : app(language) {
        // The order matters: the profile is held before the features are added, and the feature
        // can be looked up only after that.
        app.holdAdministratorProfile();
        app.addFeatures();
        orders = &app.feature<OrdersFeature>();
        // Fixes the present at 10 March 2026, 15:00, so that today's figures depend on the records
        // and not on the day the tests run. A record made at(10, 9) is from today, one made at(8)
        // is not.
        orders->clock().setSource([] { return at(10, 15); });
    }
    AppDatabase& db() { return app.ctx().database(); }

    // Returns the list only once its first load has ended, so a test can compare rows straight
    // away.
    std::unique_ptr<OrderListScreen> list() {
        std::unique_ptr<OrderListScreen> screen(orders->makeOrderListScreen());
        screen->resize(800, 700);
        screen->show();
        watchViewModels(screen.get());
        settle(*screen);
        return screen;
    }
    // Kept as a void function of its own because the QTRY macros leave with a bare return on
    // failure, which would not compile in list(), a function that returns a pointer. A timeout
    // here marks the test failed but lets list() go on.
    static void settle(OrderListScreen& screen) {
        QTRY_VERIFY(!screen.list().flags().isLoading && !screen.list().flags().isRefreshing);
    }
    // The ids in the order the list shows them, so comparing with a list checks the sorting as
    // well as the filtering.
    static QStringList ids(OrderListScreen& screen) {
        QStringList list;
        for (const OrderListRow& row : screen.list().rows())
            list << row.order.id;
        return list;
    }
    std::unique_ptr<OrderDetailScreen> detail(const QString& id, int width = 800) {
        std::unique_ptr<OrderDetailScreen> screen(orders->makeOrderDetailScreen(id));
        // The spy is connected before the screen is shown, so a load that ends during show() is
        // counted too.
        QSignalSpy loaded(screen.get(), &OrderDetailScreen::loaded);
        screen->resize(width, 900);
        screen->show();
        // Waits only if the signal has not come yet; waiting after it had already fired would run
        // into the timeout. The result of the wait is not checked here, so a load that never ends
        // shows in the caller's own comparisons.
        if (loaded.isEmpty())
            loaded.wait(kTestWaitMs);
        return screen;
    }
    // A stand-in screen for a route another feature provides.
    void standIn(const QString& route) {
        app.router().registerScreen(route, [](const RouteMatch&) { return new QWidget; });
    }
};

// A label that is absent and one that is hidden both give an empty text, so an empty result means
// the reader does not see it. Visibility is taken relative to root, whatever the state of the
// windows above it.
QString textOf(QWidget* root, const QString& name) {
    auto* label = root->findChild<QLabel*>(name);
    return label && label->isVisibleTo(root) ? label->text() : QString();
}

// Drags the card of `row` by `dx` pixels and lets go.
void drag(QListView* view, int row, int dx) {
    // The row must be laid out in the view, because the press lands on the centre of its visual
    // rectangle.
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    const QPoint from = rect.center();
    QWidget* port = view->viewport();
    // Events go straight to the viewport and are handled before sendEvent returns. A dialog opened
    // by the release therefore runs within drag(), which returns once the dialog has been
    // answered.
    const auto send = [port](QEvent::Type type, const QPoint& p, Qt::MouseButtons buttons) {
        QMouseEvent event(type, p, port->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(port, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The way is split into five moves, as a hand would make it: a dx of -150 passes -30, -60, -90
    // and -120 before it reaches -150.
    for (int step = 1; step <= 5; ++step)
        send(QEvent::MouseMove, from + QPoint(dx * step / 5, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::NoButton);
}

} // namespace

class TestOrderScreens : public QObject {
    Q_OBJECT

private slots:
    // The filter belongs to the feature and not to the screen. The test narrows the list by
    // status, search and dates, destroys the screen, and expects a new one to start from the same
    // filter.
    void filtersPersistAcrossReopening() {
        Fixture f;
        order(f.db(), {.id = "o-pending", .status = "pending", .createdAt = at(3)},
              {{.productName = "Green Tea"}});
        order(f.db(), {.id = "o-done", .status = "completed", .createdAt = at(4)},
              {{.productName = "Coffee"}});
        order(f.db(), {.id = "o-late", .status = "pending", .createdAt = at(8)},
              {{.productName = "Cocoa"}});
        {
            auto screen = f.list();
            // Newest first: made on 8, 4 and 3 March.
            QCOMPARE(Fixture::ids(*screen), (QStringList{"o-late", "o-done", "o-pending"}));
            screen->findChild<LChip*>("chip-pending")->click();
            QTRY_COMPARE(Fixture::ids(*screen), (QStringList{"o-late", "o-pending"}));
            // A chip tapped again stays chosen.
            screen->findChild<LChip*>("chip-pending")->click();
            QVERIFY(screen->findChild<LChip*>("chip-pending")->isChecked());
            screen->findChild<QToolButton*>("searchToggle")->click();
            // Typed in capitals to show that the search ignores case: TEA finds the product Green
            // Tea on the one pending order that has it.
            QTest::keyClicks(screen->findChild<LSearchBar*>("orderSearch"), "TEA");
            QTRY_COMPARE(Fixture::ids(*screen), QStringList{"o-pending"});
            // The range of 1 to 5 March holds the order of the 3rd, so the single row stays. It is
            // set on the shared filter directly, and the open screen has to pick it up.
            f.orders->listFilter().setDateRange(DayRange{QDate(2026, 3, 1), QDate(2026, 3, 5)});
            QTRY_VERIFY(screen->findChild<QWidget*>("dateRangeChip")->isVisible());
        }
        // Left with the search open: the search, status and range still
        // hold, and the next visit shows the search it filters by.
        auto again = f.list();
        QVERIFY(again->isSearching());
        QCOMPARE(again->findChild<LSearchBar*>("orderSearch")->text(), QString("TEA"));
        QVERIFY(again->findChild<LChip*>("chip-pending")->isChecked());
        QVERIFY(!again->findChild<LChip*>("chip-all")->isChecked());
        QCOMPARE(Fixture::ids(*again), QStringList{"o-pending"});
        // Closing the search clears it and shows the title; the chip row's
        // View All clears the status.
        again->findChild<QToolButton*>("searchToggle")->click();
        QVERIFY(!again->isSearching());
        QCOMPARE(textOf(again.get(), "ordersTitle"), QStringLiteral("Orders"));
        QTRY_COMPARE(f.orders->listFilter().search(), QString());
        // Search, dates and status are three separate filters. All of them have to be cleared
        // before the completed order and the one of 8 March come back.
        again->findChild<QToolButton*>("clearDateRange")->click();
        again->findChild<LChip*>("chip-all")->click();
        QTRY_COMPARE(Fixture::ids(*again), (QStringList{"o-late", "o-done", "o-pending"}));
    }

    // Checks that the list follows the database by itself: after the first load nothing on the
    // screen is touched, yet figures and cards change.
    void listFollowsWritesAndShowsTodaysFigures() {
        Fixture f;
        order(f.db(), {.id = "sale", .amount = 100, .createdAt = at(10, 9)},
              {{.quantity = 2.5, .price = 40}});
        // The refund is an order row of its own, with a negative amount and quantity and the
        // sale's id in its customer field.
        order(f.db(),
              {.id = "back",
               .amount = -30,
               .status = "refunded",
               .createdAt = at(10, 11),
               .customerId = QStringLiteral("refund:sale")},
              {{.quantity = -1, .price = 30}});
        auto screen = f.list();
        // Today's figures come in their own read: the refund takes its
        // amount back and is no order of its own.
        QTRY_COMPARE(textOf(screen.get(), "orderCountValue"), QStringLiteral("1"));
        // 100 sold less 30 refunded is 70, and the average divides by the one sale, 70 / 1.
        // Counting the refund as an order would give 35.00.
        QCOMPARE(textOf(screen.get(), "totalRevenueValue"), QStringLiteral("70.00"));
        QCOMPARE(textOf(screen.get(), "averageOrderValue"), QStringLiteral("70.00"));
        // The refund of 11:00 is newer than the sale of 9:00 and takes row 0, so the sale is row
        // 1. The item count adds up quantities, fractions included, and is not the number of
        // lines.
        QCOMPARE(screen->list().rows().at(1).figures.itemCount, 2.5);
        // A status change elsewhere reaches the card without any action.
        await(f.orders->repository().updateStatus("sale", OrderStatus::cancelled));
        QTRY_COMPARE(screen->list().rows().at(1).order.orderStatus, QStringLiteral("cancelled"));
    }

    // The banner's figures count the orders the list shows: today's while
    // nothing narrows it, those a search finds (whenever made) as it is
    // typed, today's again once the search is closed.
    void theFiguresFollowTheSearch() {
        Fixture f;
        order(f.db(), {.id = "today", .amount = 100, .createdAt = at(10, 9)},
              {{.productName = "Coffee"}});
        order(f.db(), {.id = "green", .amount = 40, .createdAt = at(4)},
              {{.productName = "Green Tea"}});
        order(f.db(), {.id = "iced", .amount = 1250, .createdAt = at(5)},
              {{.productName = "Iced Tea"}});
        auto screen = f.list();
        // Reads the three labels afresh at each call, so QTRY_COMPARE can poll them together as
        // one value.
        const auto figures = [&screen] {
            return QStringList{textOf(screen.get(), "orderCountValue"),
                               textOf(screen.get(), "totalRevenueValue"),
                               textOf(screen.get(), "averageOrderValue")};
        };
        // Only the order of 10 March counts although all three are listed, because the fixed clock
        // makes that day today.
        QTRY_COMPARE(figures(), (QStringList{"1", "100.00", "100.00"}));
        screen->findChild<QToolButton*>("searchToggle")->click();
        QTest::keyClicks(screen->findChild<LSearchBar*>("orderSearch"), "tea");
        // The two tea orders are from other days and still count: 40 + 1250 = 1,290, and 1,290 / 2
        // = 645. Today's coffee order drops out.
        QTRY_COMPARE(figures(), (QStringList{"2", "1,290.00", "645.00"}));
        QCOMPARE(Fixture::ids(*screen), (QStringList{"iced", "green"}));
        // The field now reads "teax", which matches nothing. The average of no orders is shown as
        // 0.00 and not left over from the last search or divided by zero.
        QTest::keyClicks(screen->findChild<LSearchBar*>("orderSearch"), "x");
        QTRY_COMPARE(figures(), (QStringList{"0", "0.00", "0.00"}));
        screen->findChild<QToolButton*>("searchToggle")->click();
        QTRY_COMPARE(figures(), (QStringList{"1", "100.00", "100.00"}));
    }

    // What the order list reads in each language: the first line's product
    // in the reading language, the menu entry that makes a return from an
    // order, and the order's number kept behind its "#" in an Arabic line.
    void listTextsInEachLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("menuEntry");
        QTest::addColumn<QString>("reference");
        QTest::newRow("english") << "en"
                                 << "Tuna"
                                 << "Create Sales Return"
                                 << "Orders #ORD-0697";
        // In the Arabic reference the characters U+2066 and U+2069 open and close a left-to-right
        // isolate. Without them the right-to-left line could move the "#" to the other side of the
        // number.
        QTest::newRow("arabic") << "ar" << QString::fromUtf8("تونة")
                                << QString::fromUtf8("إنشاء مرتجع مبيعات")
                                << QString::fromUtf8("الطلبات \u2066#ORD-0697\u2069");
    }
    void listTextsInEachLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, product);
        QFETCH(QString, menuEntry);
        QFETCH(QString, reference);
        Fixture f(language);
        // The Arabic name is stored on the product alone; the order line below keeps "Tuna". The
        // Arabic card can read the translated name only by going from the line's product id to the
        // catalogue.
        auto tuna = ProductsCompanion::insert("tuna", "Tuna", 5);
        tuna.nameAr = QStringLiteral("تونة");
        await(f.db().insert(f.db().products(), tuna));
        order(f.db(), {.id = "o-1", .amount = 24},
              {{.productId = "tuna", .productName = "Tuna", .quantity = 1, .price = 24}});
        f.standIn("sales-return-create");
        auto screen = f.list();
        QCOMPARE(screen->list().rows().size(), 1);
        const Qt::LayoutDirection reading = language == "ar" ? Qt::RightToLeft : Qt::LeftToRight;
        // The order has no customer, so the card names it by the product of its first line.
        QCOMPARE(OrderCardDelegate::contentOf(screen->list().rows().first(), reading).party,
                 product);

        auto* view = screen->findChild<QListView*>("orderList");
        QString entry;
        // Queued before the menu is requested, because the menu runs its own event loop and the
        // code after the request waits for it to close. If no menu is up, QVERIFY leaves only this
        // lambda, and the empty entry then fails the comparison below.
        QTimer::singleShot(0, [&entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            entry = menu->findChild<QAction*>("createSalesReturnAction")->text();
            menu->close();
        });
        // Emits the view's own signal with the centre of the first card, as a right click there
        // would, so the menu belongs to that order.
        emit view->customContextMenuRequested(
            view->visualRect(view->model()->index(0, 0)).center());
        QCOMPARE(entry, menuEntry);
        QCOMPARE(OrderTexts::current().orderReference.arg("ORD-0697"), reference);
    }

    // Three drags on the same card: one long and cancelled, one too short to ask, and one long and
    // confirmed. Only the last may change the return lines or leave the list.
    void swipeFillsTheReturnLinesAndOpensTheForm() {
        Fixture f;
        order(f.db(), {.id = "o-1", .amount = 36},
              {{.productId = "tuna",
                .productName = "Tuna",
                .quantity = 1,
                .price = 24,
                .purchasePrice = 12,
                .tax = 2,
                .conversionFactor = 12.0},
               {.productName = "Tea", .quantity = 2, .price = 6}});
        auto screen = f.list();
        auto* view = screen->findChild<QListView*>("orderList");
        QSignalSpy pushed(&f.app.router(), &Router::pushed);
        f.standIn("sales-return-create");
        // A line from an earlier return that was never finished. It has to survive the cancelled
        // drag and be gone after the confirmed one, which replaces the lines and does not add to
        // them.
        f.orders->returnItems().addItem({.productId = "left-over"});
        // Cancelled: nothing changes; the card stays. The dialog is answered
        // before the drag returns; a read it started would be answered by now.
        answerNextDialog("cancelButton");
        drag(view, 0, -150);
        settleDatabase(f.db());
        QCOMPARE(pushed.size(), 0);
        QCOMPARE(f.orders->returnItems().items().size(), 1);
        // A short drag springs back without asking.
        drag(view, 0, -30);
        // No answer is armed for this drag, so a dialog would have kept drag() from returning.
        QVERIFY(!QApplication::activeModalWidget());
        answerNextDialog("confirmButton");
        drag(view, 0, -150);
        QTRY_COMPARE(pushed.size(), 1);
        QCOMPARE(pushed.first().first().toString(), QStringLiteral("/returns/sales/create"));
        const QList<ReturnItemInput> lines = f.orders->returnItems().items();
        // Two lines, those of the order: the left-over one has been replaced.
        QCOMPARE(lines.size(), 2);
        // The line keeps the tax it was sold with, and offers what is left.
        QCOMPARE(lines[0], (ReturnItemInput{"tuna", std::nullopt, "Tuna", 12, 2, 1, 2, 0,
                                            QString("o-1"), 2.0 / 12, 12.0}));
        QCOMPARE(lines[1].quantity, 2.0);
        QCOMPARE(Fixture::ids(*screen), QStringList{"o-1"});
    }

    // A row gives a stored status, whether it can still be changed, and whether the order can be
    // refunded. The two are independent: a confirmed order allows both, a delivered one only the
    // refund, and a completed sale at the till neither.
    void detailOffersTheAllowedTransitions_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<bool>("refunds");
        QTest::newRow("pending") << "pending" << true << false;
        QTest::newRow("confirmed") << "confirmed" << true << true;
        QTest::newRow("delivered") << "delivered" << false << true;
        QTest::newRow("cancelled") << "cancelled" << false << false;
        QTest::newRow("point of sale") << "completed" << false << false;
        QTest::newRow("refunded") << "refunded" << false << false;
    }
    void detailOffersTheAllowedTransitions() {
        QFETCH(QString, status);
        QFETCH(bool, changes);
        QFETCH(bool, refunds);
        Fixture f;
        f.standIn("refund");
        order(f.db(), {.id = "o-1", .status = status});
        auto screen = f.detail("o-1");
        // A button that does not apply is expected not to exist at all, so a disabled or hidden
        // one would fail too. Printing is offered in any of these states.
        QCOMPARE(screen->findChild<LButton*>("changeStatusButton") != nullptr, changes);
        QCOMPARE(screen->findChild<LButton*>("refundButton") != nullptr, refunds);
        QVERIFY(screen->findChild<LButton*>("printReceiptButton"));
    }

    void statusChangeIsStoredQueuedAndShown() {
        Fixture f;
        f.standIn("refund");
        order(f.db(), {.id = "o-1", .status = "pending", .serverId = QStringLiteral("57")});
        auto screen = f.detail("o-1");
        // detail() has already waited for the first load, so this new spy counts only loads that
        // follow the change; its first signal is the page showing the stored status.
        QSignalSpy loaded(screen.get(), &OrderDetailScreen::loaded);
        // The status dialog names its buttons by the status they set, so the answer picks the new
        // status directly.
        answerNextDialog("status-confirmed");
        screen->findChild<LButton*>("changeStatusButton")->click();
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(MessageBar::currentText(screen.get()),
                 QStringLiteral("Status updated successfully"));
        QCOMPARE(screen->order()->order.orderStatus, QStringLiteral("confirmed"));
        // Pending orders offer no refund, confirmed ones do: the button shows that the page was
        // rebuilt from the new status.
        QVERIFY(screen->findChild<LButton*>("refundButton"));
        const auto queued = await(f.db().select(f.db().syncQueue()));
        QCOMPARE(queued.size(), 1);
        // The queued change addresses the order by its server id, 57, and not by the local id o-1.
        QCOMPARE(queued[0].endpoint, QStringLiteral("/order/details/57"));
        // The order is gone meanwhile: the change says so rather than nothing.
        await(f.db().remove(f.db().orders(), "id = ?", {QStringLiteral("o-1")}));
        answerNextDialog("status-delivered");
        screen->findChild<LButton*>("changeStatusButton")->click();
        QTRY_VERIFY(MessageBar::currentText(screen.get()).startsWith("Error: "));
        // Still the one change from before: a status that could not be stored must not be queued
        // for the server.
        QCOMPARE(await(f.db().select(f.db().syncQueue())).size(), 1);
    }

    void detailShowsBillingAndTheCustomer() {
        Fixture f;
        // The contact's local id is c-1 and its server id 31. The order names its customer by the
        // server id, so the name can be found only by looking there.
        auto contact = ContactsCompanion::insert("c-1", "Huda");
        contact.serverId = QStringLiteral("31");
        await(f.db().insert(f.db().contacts(), contact));
        order(f.db(),
              {.id = "pulled",
               .amount = 44,
               .status = "delivered",
               .customerId = QStringLiteral("31"),
               .source = "online_store",
               .totalTax = 15,
               .totalDiscount = 0,
               .couponDiscount = 1,
               .couponCode = QStringLiteral("SPRING")},
              {{.quantity = 2.5, .price = 10, .purchasePrice = 6},
               {.productName = "Cup", .quantity = 1, .price = 20, .purchasePrice = 25}});
        auto screen = f.detail("pulled");
        // The lines give 2.5 x 10 + 1 x 20 = 45. Less the coupon of 1 that is the stored total of
        // 44; the tax of 15 is shown but not added on top.
        QCOMPARE(textOf(screen.get(), "subtotalValue"), QStringLiteral("45.00"));
        QCOMPARE(textOf(screen.get(), "taxValue"), QStringLiteral("15.00"));
        // A discount of zero gets no visible value, while the coupon's is shown with a minus sign.
        QVERIFY(textOf(screen.get(), "discountValue").isEmpty());
        QCOMPARE(textOf(screen.get(), "couponDiscountValue"), QStringLiteral("-1.00"));
        QCOMPARE(textOf(screen.get(), "grandTotalValue"), QStringLiteral("44.00"));
        // Profit is taken line by line and may be negative on one: (10 - 6) x 2.5 = 10 and (20 -
        // 25) x 1 = -5, together 5. The coupon is not taken off it.
        QCOMPARE(textOf(screen.get(), "profitValue"), QStringLiteral("5.00"));
        QCOMPARE(textOf(screen.get(), "sourceValue"), QStringLiteral("Online Store"));
        QCOMPARE(textOf(screen.get(), "couponValue"), QStringLiteral("SPRING"));
        QTRY_COMPARE(textOf(screen.get(), "customerValue"), QStringLiteral("Huda"));
        QStringList quantities;
        for (const DocumentLineRow& line : screen->lines().lines())
            quantities << line.quantity;
        // The page's lines show whole quantities, so 2.5 reads 2, while the subtotal above is
        // still worked out from 2.5.
        QCOMPARE(quantities, (QStringList{"2", "1"}));

        order(f.db(), {.id = "refund-1",
                       .amount = -10,
                       .status = "refunded",
                       .customerId = QStringLiteral("refund:gone")});
        auto refund = f.detail("refund-1");
        // The name's read is answered: no contact has the id, which stays.
        settleDatabase(f.db());
        QCOMPARE(textOf(refund.get(), "customerValue"), QStringLiteral("refund:gone"));
        auto missing = f.detail("nothing");
        // An id that no order has still ends its load and leads to the empty state.
        QVERIFY(missing->findChild<QWidget*>("emptyState")->isVisible());
    }

    // A refund the server refused says why at the top of its page, in the
    // server's words, in either language; a sale's page says nothing of it.
    void aRefusedRefundSaysWhy_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("note");
        // Only the server's message is expected on the page, after a prefix in the reader's
        // language. The message itself is not translated.
        const QString why = "Cannot return more than was sold: 1 of Tea left to return";
        QTest::newRow("en") << "en"
                            << "Not accepted by the server: " + why;
        QTest::newRow("ar") << "ar" << QStringLiteral("لم يقبله الخادم: ") + why;
    }
    void aRefusedRefundSaysWhy() {
        QFETCH(QString, language);
        QFETCH(QString, note);
        Fixture f(language);
        order(f.db(), {.id = "o-1", .serverId = QStringLiteral("41")},
              {{.productId = "tea", .quantity = 3}});
        const QString id = refund(f.db(), "o-1", {{.productId = "tea", .quantity = 2}});
        // Rebuilds the state a refused push leaves: the refund unsynced, its queue row failed with
        // the server's answer, and its retries used up. Settling comes last because it works from
        // those rows.
        await(f.db().run([id](Session& s) {
            s.customUpdate("UPDATE orders SET synced = 0 WHERE id = ?", {id}, {"orders"});
            const qint64 row = SyncQueueDao::enqueue(s, {.entityType = "refund",
                                                         .entityId = id,
                                                         .operation = "create",
                                                         .payload = "{}",
                                                         .endpoint = "/order/refund",
                                                         .method = "POST"});
            SyncQueueDao::setStatus(
                s, row, SyncQueueDao::statusFailed,
                QStringLiteral("Server error (422): {\"message\":\"Cannot return more than was "
                               "sold: 1 of Tea left to return\",\"left\":1}"));
            SyncQueueDao::addRetries(s, row, int(SyncQueueDao::maxRetries));
            settleRefusals(s);
        }));
        auto refunded = f.detail(id);
        QCOMPARE(textOf(refunded.get(), "noteText"), note);
        auto sale = f.detail("o-1");
        QVERIFY(!sale->findChild<QWidget*>("failureNote"));
    }

    // A sale or a refund whose creation the server refused for good: its
    // card says so as soon as the push fails it, its page says why and
    // offers its deletion alone, and the deletion takes it off the till with
    // its changes in the queue, its stock as if it had never been made.
    void aRefusedSaleOrRefundIsMarkedAndCanOnlyBeDeleted_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("question");
        QTest::newRow("sale") << "order"
                              << "The server did not accept this sale. Delete it and its receipt "
                                 "voucher from this device?";
        QTest::newRow("refund") << "refund"
                                << "The server did not accept this refund. Delete it from this "
                                   "device? The stock it put back is taken out again.";
    }
    // One body serves both kinds. With kind "order" the refused record is the sale o-1; with
    // "refund" it is the refund of two of its three teas, and the sale itself stays.
    void aRefusedSaleOrRefundIsMarkedAndCanOnlyBeDeleted() {
        QFETCH(QString, kind);
        QFETCH(QString, question);
        Fixture f;
        const QString tea =
            catalogue_records::product(f.db(), {.name = "Tea", .serverId = "7", .quantity = 10});
        // Reads the stock from the database at each call. The checks compare it with an earlier
        // reading and not with a fixed number, so they measure the step between the two.
        const auto stock = [&] {
            return sqlToReal(await(f.db().run([tea](Session& s) {
                return s.scalar("SELECT quantity FROM products WHERE id = ?", {tea});
            })));
        };
        order(f.db(), {.id = "o-1", .amount = 30, .createdAt = at(10)},
              {{.productId = tea, .quantity = 3}});
        QString id = "o-1";
        if (kind == "refund")
            id = refund(f.db(), "o-1", {{.productId = tea, .quantity = 2}}, at(10, 13));
        const qint64 queued = await(f.db().run([id, kind](Session& s) {
            s.customUpdate("UPDATE orders SET synced = 0 WHERE id = ?", {id}, {"orders"});
            return SyncQueueDao::enqueue(s, {.entityType = kind,
                                             .entityId = id,
                                             .operation = "create",
                                             .payload = "{}",
                                             .endpoint = "/pos/place/order",
                                             .method = "POST"});
        }));
        auto list = f.list();
        // Looks the row up again at each call because the model changes under the open list. An
        // order that is not listed gives empty content.
        const auto card = [&] {
            for (const OrderListRow& row : list->list().rows())
                if (row.order.id == id)
                    return OrderCardDelegate::contentOf(row, Qt::LeftToRight);
            return document_card::Content{};
        };
        QCOMPARE(card().amountNote.label.contains("Not accepted"), false);
        // Before the refusal the page is an ordinary one, printable and without deletion, so the
        // later checks show a change.
        auto page = f.detail(id);
        QVERIFY(page->findChild<LButton*>("printReceiptButton"));
        QVERIFY(!page->findChild<LButton*>("deleteButton"));

        // The push fails its creation for good.
        const double sold = stock();
        await(f.db().run([queued](Session& s) {
            SyncQueueDao::setStatus(s, queued, SyncQueueDao::statusFailed,
                                    QStringLiteral("Server error (422): {\"message\":\"The "
                                                   "selected cart.0.id is invalid.\"}"));
            SyncQueueDao::addRetries(s, queued, int(SyncQueueDao::maxRetries));
            settleRefusals(s);
        }));
        // The list has been open since before the failure and gets no action; the mark must reach
        // the card through the database.
        QTRY_COMPARE(card().amountNote, (StatusLook{"Not accepted", Hue::red, "error"}));
        QCOMPARE(card().boxHue, std::optional(Hue::red));
        page = f.detail(id);
        QCOMPARE(textOf(page.get(), "noteText"),
                 "Not accepted by the server: The selected cart.0.id is invalid.");
        QVERIFY(!page->findChild<LButton*>("printReceiptButton"));
        QVERIFY(!page->findChild<LButton*>("changeStatusButton"));
        QVERIFY(!page->findChild<LButton*>("refundButton"));
        // A sale's refusal put back what it took; a refund's moved nothing.
        QCOMPARE(stock(), sold + (kind == "order" ? 3 : 0));
        // Read again after the refusal, so the next comparison sees the deletion alone.
        const double before = stock();
        QStringList asked;
        answerNextDialog("confirmButton", &asked);
        page->findChild<LButton*>("deleteButton")->click();
        // Adds three counts so that one zero proves all of them: the order, its lines, and the
        // whole queue. For a refund the sale o-1 remains, as only the refused id is counted.
        QTRY_COMPARE(await(f.db().run([id](Session& s) {
                         return sqlToInteger(s.scalar(
                             "SELECT (SELECT COUNT(*) FROM orders WHERE id = ?1) + (SELECT "
                             "COUNT(*) FROM order_items WHERE order_id = ?1) + (SELECT COUNT(*) "
                             "FROM sync_queue)",
                             {id}));
                     })),
                     qint64(0));
        // The dialog must hold the question as one whole label text, not as part of a longer one.
        // On failure all the texts it showed are printed.
        QVERIFY2(asked.contains(question), qPrintable(asked.join('|')));
        // A sale moves nothing more; a refund takes out what it put back.
        QCOMPARE(stock(), before + (kind == "order" ? 0 : -2));
        QTRY_VERIFY(!Fixture::ids(*list).contains(id));
    }

    // A sale whose creation failed for good without a refusal (a 500): the
    // server may hold it, so it stands as made (no mark, printable), its page
    // says why it was not sent and offers Retry Sending, which sends it again
    // with its receipt voucher that failed with it.
    void aSaleNotSentSaysWhyAndIsSentAgain() {
        Fixture f;
        order(f.db(), {.id = "o-1", .amount = 30, .createdAt = at(10)},
              {{.productId = "tea", .quantity = 3}});
        const QString error = R"(Server error (500): {"message":"Server Error"})";
        await(f.db().run([error](Session& s) {
            s.customUpdate("UPDATE orders SET synced = 0 WHERE id = 'o-1'", {}, {"orders"});
            const qint64 sale = SyncQueueDao::enqueue(s, {.entityType = "order",
                                                          .entityId = "o-1",
                                                          .operation = "create",
                                                          .payload = "{}",
                                                          .endpoint = "/pos/place/order",
                                                          .method = "POST"});
            // The voucher's payload names the sale by order_id. That link is what lets a retry of
            // the sale find the voucher that failed along with it.
            const qint64 voucher = SyncQueueDao::enqueue(s, {.entityType = "voucher",
                                                             .entityId = "v-1",
                                                             .operation = "create",
                                                             .payload = R"({"order_id":"o-1"})",
                                                             .endpoint = "/vouchers",
                                                             .method = "POST"});
            SyncQueueDao::setStatus(s, sale, SyncQueueDao::statusFailed, error);
            SyncQueueDao::setStatus(s, voucher, SyncQueueDao::statusFailed,
                                    "The order o-1 this change names was refused: Server Error");
            for (const qint64 row : {sale, voucher}) {
                SyncQueueDao::addRetries(s, row, int(SyncQueueDao::maxRetries));
                // Both rows are given up as unsettled, which undoes nothing: unlike a refusal, a
                // 500 does not tell whether the server kept the sale.
                push_effects::settleGivenUp(s, row, push_effects::GivenUp::unsettled);
            }
        }));
        auto page = f.detail("o-1");
        QCOMPARE(textOf(page.get(), "noteText"),
                 "Not sent to the server: " + SyncErrorClassifier::reasonOf(error));
        QVERIFY(!page->findChild<LButton*>("deleteButton"));
        QVERIFY(page->findChild<LButton*>("printReceiptButton"));
        auto* retry = page->findChild<LButton*>("retrySendButton");
        QVERIFY(retry);
        // The pointer is not used after the click, since the page may replace its buttons when it
        // loads again; the check below looks the button up anew.
        retry->click();
        // Both rows must be waiting again with their retries back at zero. The two parts of the
        // text are equal, so the order in which SQLite joins them does not matter.
        QTRY_COMPARE(await(f.db().run([](Session& s) {
                         return sqlToText(s.scalar("SELECT group_concat(status || ' ' || "
                                                   "retry_count, ', ') FROM sync_queue"));
                     })),
                     QString("pending 0, pending 0"));
        QTRY_VERIFY(!page->findChild<LButton*>("retrySendButton"));
    }

    // First checks the receipt data built from the stored order, then prints it to a PDF and reads
    // that back with the Poppler tools pdftotext and pdftoppm, which must be on the path.
    void reprintIsTheStoredOrderOnPaper() {
        Fixture f;
        order(f.db(),
              {.id = "abcdefgh-1111-0000",
               .amount = 31.5,
               .status = "completed",
               .createdAt = QDateTime(QDate(2026, 2, 3), QTime(14, 5)),
               .paymentMethod = "card",
               .totalTax = 2},
              {{.productName = "Loose Tea", .quantity = 1.5, .price = 10},
               {.productName = "Mug", .quantity = 2, .price = 8}});
        auto screen = f.detail("abcdefgh-1111-0000");
        const ReceiptData data = *screen->receiptData();
        // The printed number is the first eight characters of the id, in capitals. The date is the
        // sale's own, from February, and not the fixed present of 10 March.
        QCOMPARE(data.orderNumber, QStringLiteral("ABCDEFGH"));
        QCOMPARE(data.date, QDateTime(QDate(2026, 2, 3), QTime(14, 5)));
        // The subtotal comes from the lines, 1.5 x 10 + 2 x 8 = 31. The total is the stored 31.5
        // and is not worked out again from subtotal and tax, which would give 33.
        QCOMPARE(data.subtotal, 31.0);
        QCOMPARE(data.total, 31.5);
        QCOMPARE(data.paymentLabel, QStringLiteral("Card"));
        // The stored order has no customer and no cash figures, so these stay unset and are not
        // printed as zeros.
        QVERIFY(!data.receivedAmount && !data.changeAmount && !data.customerName);

        QTemporaryDir folder;
        const QString pdf = folder.filePath("reprint.pdf");
        A4PrinterService printer;
        // writePdf returns an error text, or nothing when it succeeded.
        QCOMPARE(printer.writePdf(data, pdf), std::optional<QString>());
        QProcess text;
        // The "-" sends the text to standard output, and -layout keeps the columns in place. A
        // tool that cannot be started makes the wait return false, so the test fails and is not
        // skipped.
        text.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(printed.contains("ABCDEFGH"), qPrintable(printed));
        // Paper keeps the fraction: the loose tea's quantity is printed as 1.50 and its line total
        // as 1.5 x 10 = 15.00.
        QVERIFY2(printed.contains("1.50"), qPrintable(printed));
        QVERIFY2(printed.contains("15.00"), qPrintable(printed));
        QProcess page;
        // Draws the page as an image as well, at a low 50 dpi because only its existence matters.
        // With -singlefile the tool writes page.png with no page number in the name, which the
        // next check relies on.
        page.start("pdftoppm", {"-png", "-r", "50", "-singlefile", pdf, folder.filePath("page")});
        QVERIFY(page.waitForFinished(30000));
        QVERIFY(QImage(folder.filePath("page.png")).width() > 0);
    }
};

// The class is declared in a source file and not in a header, so the moc output has to be included
// after it for its slots to be found.
LUMORA_TEST_MAIN(TestOrderScreens)
#include "tst_order_screens.moc"
