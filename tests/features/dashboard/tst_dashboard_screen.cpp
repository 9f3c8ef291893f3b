// The dashboard screen offscreen, built through its feature over a real
// database: the layout either side of 600 pixels, cards and quick actions
// shown only where their route has a screen and leading there, the refresh
// (one full sync, figures read again), the figures following committed
// writes and a sync from the fake server on loopback, what the sections show
// of a small shop, the day's sales as the order list and daily sales show
// them, and a language switch while open.

#include "core/router/route_table.h"
#include "core/sync/sync_clock.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/dashboard/providers/dashboard_figures.h"
#include "features/dashboard/ui/dashboard_feature.h"
#include "features/dashboard/ui/dashboard_texts.h"
#include "features/dashboard/ui/screens/dashboard_screen.h"
#include "features/dashboard/ui/widgets/dashboard_charts.h"
#include "features/dashboard/ui/widgets/dashboard_painted.h"
#include "features/orders/ui/orders_feature.h"
#include "features/orders/ui/screens/order_list_screen.h"
#include "features/products/ui/product_texts.h"
#include "features/reports/ui/reports_feature.h"
#include "features/reports/ui/screens/daily_sales_screen.h"
#include "shared/router/router.h"
#include "shared/widgets/status_pill.h"
#include "support/api_test_environment.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/fake_sync_server.h"
#include "support/test_main.h"

#include "../orders/order_records.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

#include <ctime>

using namespace order_records;

namespace {

// Drives the dashboard screen through its widgets and compares what they show with rows the tests
// insert themselves. Shop holds the application fixture, a separate router and the screen: a test
// inserts its rows, lets open() build and show the screen and wait for the figures, then finds
// widgets by object name. Screen, order feature and test rows share this fixed moment, a Tuesday
// at 15:00, so "today", "yesterday" and the week have known bounds. Figures arrive asynchronously,
// so a first look at a new state polls with QTRY_, and plain checks follow once that state is
// known to be there.
const QDateTime now(QDate(2026, 3, 10), QTime(15, 0));

// One application with one dashboard screen. Every test builds its own, so its figures start from
// the rows it inserts. A test that needs another fake server or other options passes them to the
// constructor.
struct Shop {
    AppFixture fixture;
    // Raised by the startFullSync callback given to the screen. No sync runs from that callback,
    // so a test can tell the screen asking for a sync from a sync really happening.
    int syncs = 0;
    Router router;
    // Declared last so that it is destroyed first: the screen is built over the router above and
    // over figures and a clock that belong to the fixture.
    std::unique_ptr<DashboardScreen> screen;

    // `api` and `configure` as the fixture takes them.
    explicit Shop(std::optional<ApiEnvironment> api = std::nullopt,
                  std::function<void(AppContextOptions&)> configure = {})
        : fixture("en", {}, std::move(api), std::move(configure)) {
        fixture.holdAdministratorProfile();
        fixture.addFeatures();
        // The features must be added before one can be looked up. The same clock object is handed
        // to the screen in make(), so screen and orders agree on which day is today.
        fixture.feature<OrdersFeature>().clock().setSource([] { return now; });
    }
    AppDatabase& db() { return fixture.ctx().database(); }
    DashboardFigures& figures() { return fixture.feature<DashboardFeature>().figures(); }

    // The screen over a router of its own, where only `routes` have screens.
    DashboardScreen* open(const QStringList& routes, int width = 1000) {
        // The size is set before show(), so the first layout already happens at the width under
        // test. The figures are awaited before the drawing, since the lower sections may still be
        // missing when the first figures land.
        make(routes);
        screen->resize(width, 900);
        screen->show();
        waitLoaded();
        waitDrawn();
        return screen.get();
    }
    // The same, not yet shown; the sections below the trend wait `lowerWait`
    // at most for the first figures.
    DashboardScreen* make(const QStringList& routes,
                          std::chrono::milliseconds lowerWait = std::chrono::milliseconds(250)) {
        // An empty widget is enough for a route to count as having a screen. Routes left out stay
        // unregistered, which is what hides their cards and actions.
        for (const QString& route : routes)
            router.registerScreen(route, [](const RouteMatch&) { return new QWidget; });
        // Puts the dashboard at the bottom of the stack, so a test can see whether a tap replaced
        // it or opened a screen over it.
        router.go(QStringLiteral("/dashboard"));
        screen = std::make_unique<DashboardScreen>(
            DashboardScreen::Services{.figures = figures(),
                                      .router = router,
                                      .clock = fixture.feature<OrdersFeature>().clock(),
                                      .startFullSync = [this] { ++syncs; },
                                      .lowerSectionsWait = lowerWait});
        return screen.get();
    }
    // The sections below the trend are made after the first figures' frame.
    void waitDrawn() { QTRY_VERIFY(screen->showsEveryFigure()); }
    void waitLoaded() {
        // All eight readings must hold a value, not just the statistics, because tests compare
        // several sections straight after open() without polling again.
        QTRY_VERIFY(figures().stats().value && figures().recentOrders().value &&
                    figures().expiring().value && figures().lowStock().value &&
                    figures().statuses().value && figures().topProducts().value &&
                    figures().hourly().value && figures().previousHourly().value);
    }
    template <class W> W* find(const QString& name) { return screen->findChild<W*>(name); }
    // False both for a widget that does not exist and for one that is hidden, so a negated check
    // accepts either. Visibility is taken relative to the screen, so a widget inside a hidden
    // section counts as hidden too.
    bool shown(const QString& name) {
        auto* widget = find<QWidget>(name);
        return widget && widget->isVisibleTo(screen.get());
    }
    // Without an expiry the product can only turn up among the low stock alerts, and with a large
    // quantity only among the expiring ones. The tests use this to place a product in one list at
    // a time.
    void product(const QString& id, double quantity, std::optional<QDateTime> expiry = {}) {
        auto row = ProductsCompanion::insert(id, "Product " + id, 5);
        row.quantity = quantity;
        row.expiryDate = expiry;
        await(db().insert(db().products(), row));
    }
};

// Several labels share one object name, one for each card or row, so the result is a list in the
// order of the widget tree. For "statValue" that is sales, orders, products, customers, which is
// why tests read at(0), at(1) and mid(2). Hidden labels are left out, so an empty list means that
// nothing of that name is shown.
QStringList texts(QWidget* root, const QString& name) {
    QStringList list;
    for (QLabel* label : root->findChildren<QLabel*>(name))
        if (label->isVisibleTo(root))
            list << label->text();
    return list;
}

// Route names as registerScreen takes them, not paths: "quick-receipt" here is the location
// /vouchers/quick-receipt in the router's stack.
const QStringList everyRoute{"orders",   "products",      "contacts",     "pos",
                             "vouchers", "quick-receipt", "quick-payment"};

} // namespace

// Each private slot is run by Qt Test as a test of its own, and a slot ending in _data supplies
// the rows that its namesake fetches by column name.
class TestDashboardScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Rows are placed by local time and grouped by local day, so the zone must not depend on
        // the machine. This one has no daylight saving, so 86400 seconds back from 15:00 is 15:00
        // the day before. tzset() makes the C library read the changed variable.
        qputenv("TZ", "Asia/Riyadh");
        tzset();
    }

    // The statistic cards four in a row where their captions and figures fit
    // (in a window of 600 or more); the two charts side by side only where
    // each keeps its texts whole.
    void chartsShareARowWhereBothFit_data() {
        // The row at 600 expects the same as the one at 599: reaching 600 is not enough by itself,
        // the contents must fit as well. At 760 both the charts and the four cards have their
        // room.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("fourCards");
        QTest::newRow("phone") << 400 << false << false;
        QTest::newRow("599") << 599 << false << false;
        QTest::newRow("600") << 600 << false << false;
        QTest::newRow("760") << 760 << true << true;
    }
    void chartsShareARowWhereBothFit() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(bool, fourCards);
        Shop shop;
        DashboardScreen* screen = shop.open(everyRoute, width);
        QTRY_COMPARE(screen->wide(), wide);
        auto* status = shop.find<QWidget>("dashboardStatus");
        auto* top = shop.find<QWidget>("dashboardTopProducts");
        // Until the layout has run, positions say nothing: two widgets still at their initial
        // place would have equal y and pass for sharing a row.
        QTRY_VERIFY(status->width() > 0);
        QCOMPARE(status->y() == top->y(), wide);
        // Also fixes the order when stacked: the status chart stands above the top products, not
        // merely on another row.
        QCOMPARE(top->y() > status->y(), !wide);
        // Four statistic cards in a row, or two rows of two.
        auto* sales = shop.find<QWidget>("dashboardSalesCard");
        auto* customers = shop.find<QWidget>("dashboardCustomersCard");
        QCOMPARE(sales->y() == customers->y(), fourCards);
        // The column fits the width: nothing scrolls sideways.
        QTRY_COMPARE(screen->findChild<QScrollArea*>()->horizontalScrollBar()->maximum(), 0);
    }

    // Beside a side menu the statistic cards keep their captions and figures
    // whole: where four would cut one, fewer stand on a row and the rest wrap; with
    // the room of a wide window all four share one.
    void statCardsShowTheirFiguresWhole_data() {
        // The window width includes the menu's fixed 260 pixels, so the screen gets at most 440,
        // 540 and 1106 pixels, less the layout's spacing. The second row shows that a window wider
        // than 600 does not help when the screen inside it is narrower.
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("oneRow");
        QTest::addColumn<bool>("chartsSideBySide");
        QTest::newRow("700 beside a menu") << 700 << false << false;
        QTest::newRow("800 beside a menu") << 800 << false << false;
        QTest::newRow("1366 beside a menu") << 1366 << true << true;
    }
    void statCardsShowTheirFiguresWhole() {
        QFETCH(int, window);
        QFETCH(bool, oneRow);
        QFETCH(bool, chartsSideBySide);
        Shop shop;
        // A seven-digit amount makes the sales figure long enough to be cut if the cards were
        // squeezed.
        order(shop.db(), {.amount = 1234567.89, .createdAt = now.addSecs(-3600)});
        // Opened at the default 1000 pixels first and moved into the host afterwards, so the
        // screen has to lay itself out again for its new width.
        DashboardScreen* screen = shop.open(everyRoute);
        QWidget host;
        auto* row = new QHBoxLayout(&host);
        row->setContentsMargins(0, 0, 0, 0);
        auto* menu = new QWidget(&host);
        menu->setFixedWidth(260);
        row->addWidget(menu);
        // Adding the screen to the layout makes the host its parent, and a parent deletes its
        // children. The guard below is declared after the host and so runs before the host is
        // destroyed, also when a failed check returns early. Without it the screen would be
        // deleted twice, by the host and by the shop.
        row->addWidget(screen, 1);
        // The shop owns the screen; the host only lends it room.
        const auto giveBack = qScopeGuard([screen] { screen->setParent(nullptr); });
        host.resize(window, 800);
        host.show();
        QTRY_COMPARE(screen->wide(), chartsSideBySide);
        auto* sales = shop.find<QWidget>("dashboardSalesCard");
        auto* customers = shop.find<QWidget>("dashboardCustomersCard");
        QTRY_VERIFY(sales->width() > 0);
        QTRY_COMPARE(sales->y() == customers->y(), oneRow);
        // A label narrower than its size hint would show its text cut. Each one is polled because
        // the cards may still be wrapping when the loop reaches it.
        for (const char* part : {"statValue", "statTitle"})
            for (QLabel* label : screen->findChildren<QLabel*>(part))
                if (label->isVisibleTo(screen))
                    QTRY_VERIFY2(label->width() >= label->sizeHint().width(),
                                 qPrintable(label->text()));
        QTRY_COMPARE(screen->findChild<QScrollArea*>()->horizontalScrollBar()->maximum(), 0);
    }

    void cardsAndActionsFollowTheirRoutes() {
        Shop shop;
        // One route can carry several widgets: "orders" brings both the sales and the orders card.
        // The products and customers cards need "products" and "contacts", which are missing here.
        shop.open({"orders", "pos", "quick-receipt"});
        QVERIFY(shop.shown("dashboardSalesCard"));
        QVERIFY(shop.shown("dashboardOrdersCard"));
        QVERIFY(!shop.shown("dashboardProductsCard"));
        QVERIFY(!shop.shown("dashboardCustomersCard"));
        QVERIFY(shop.shown("quickNewSale"));
        QVERIFY(shop.shown("quickReceipt"));
        QVERIFY(!shop.shown("quickPayment"));
        QVERIFY(!shop.shown("quickVoucher"));

        Shop bare;
        bare.open({});
        // With no action left the whole strip goes, not only its buttons.
        QVERIFY(!bare.shown("dashboardQuickActions"));
        QVERIFY(!bare.shown("dashboardSalesCard"));
        QVERIFY(!bare.shown("recentViewAll"));
    }

    void tapsLeadToTheirScreens_data() {
        QTest::addColumn<QString>("target");
        // The complete stack expected after the tap. One entry means that the dashboard was
        // replaced; two mean that the screen was opened over it, so that going back returns to the
        // dashboard, as for the quick receipt and the quick payment.
        QTest::addColumn<QStringList>("stack");
        QTest::newRow("sales card") << "dashboardSalesCard" << QStringList{"/orders"};
        QTest::newRow("products card") << "dashboardProductsCard" << QStringList{"/products"};
        QTest::newRow("customers card") << "dashboardCustomersCard" << QStringList{"/contacts"};
        QTest::newRow("new sale") << "quickNewSale" << QStringList{"/pos"};
        QTest::newRow("quick receipt")
            << "quickReceipt" << QStringList{"/dashboard", "/vouchers/quick-receipt"};
        QTest::newRow("quick payment")
            << "quickPayment" << QStringList{"/dashboard", "/vouchers/quick-payment"};
        QTest::newRow("new voucher") << "quickVoucher" << QStringList{"/vouchers"};
    }
    void tapsLeadToTheirScreens() {
        QFETCH(QString, target);
        QFETCH(QStringList, stack);
        Shop shop;
        shop.open(everyRoute);
        // The click is delivered synchronously and the stack compared at once, so the navigation
        // has to happen within the click itself.
        QTest::mouseClick(shop.find<QWidget>(target), Qt::LeftButton);
        QCOMPARE(shop.router.stack(), stack);
    }

    // In the application every quick action has its screen.
    void theApplicationOffersEveryAction() {
        // Here the feature builds the screen itself, so the widgets depend on the routes the
        // application's features registered and not on a list given by the test. The shop's own
        // router and screen stay unused.
        Shop shop;
        std::unique_ptr<QWidget> screen(
            shop.fixture.feature<DashboardFeature>().makeDashboardScreen());
        screen->resize(900, 900);
        screen->show();
        // Waiting for every figure also guarantees that the lower sections exist, which the loop
        // below needs because it uses the found widgets without a null check.
        QTRY_VERIFY(static_cast<DashboardScreen*>(screen.get())->showsEveryFigure());
        for (const char* name : {"quickNewSale", "quickReceipt", "quickPayment", "quickVoucher",
                                 "dashboardCustomersCard", "recentViewAll"})
            QVERIFY2(screen->findChild<QWidget*>(name)->isVisibleTo(screen.get()), name);
    }

    // The grid and the trend are drawn with the first figures; what lies
    // below them is made after that frame, then shows its own figures.
    void theLowerSectionsFollowTheFirstFigures() {
        Shop shop;
        order(shop.db(), {.id = "today-1", .amount = 40, .createdAt = now.addSecs(-600)});
        // With an hour to wait, the time limit cannot be what creates the lower sections during
        // the test; only the arrival of the first figures can.
        DashboardScreen* screen = shop.make(everyRoute, std::chrono::hours(1));
        // Starts as true so that the check below also fails if the signal is never sent.
        bool lowerAtFirstFigures = true;
        // Connected between make() and show(), before the screen has been shown, so the signal
        // cannot be missed. The lambda records whether a lower section exists at the very moment
        // the first figures appear.
        QObject::connect(screen, &DashboardScreen::firstFiguresShown, screen,
                         [&] { lowerAtFirstFigures = shop.find<QWidget>("quickNewSale"); });
        screen->resize(1000, 900);
        screen->show();
        QTRY_VERIFY(screen->showsFigures());
        QVERIFY(!lowerAtFirstFigures);
        shop.waitDrawn();
        QVERIFY(shop.shown("quickNewSale"));
        // The number is the start of the order's id in capitals. This id has seven characters and
        // is shown whole; a longer one is cut to eight, as the small shop's test shows.
        QTRY_COMPARE(texts(screen, "recentNumber"), QStringList{"#TODAY-1"});
    }

    // Figures slow to come (the database busy) hold the lower sections back
    // only so long: they are made, loading, and fill in as the figures come.
    void theLowerSectionsComeWhileTheFiguresAreSlow() {
        Shop shop;
        // Starts with nothing to acquire, so the job below blocks inside the database until
        // release() is called, and the dashboard's readings wait behind it.
        QSemaphore gate;
        auto busy = shop.db().run([&gate](Session&) { gate.acquire(); });
        // If a check fails and returns early, this still opens the gate and waits for the job,
        // which holds a reference to the local semaphore and must end before it is destroyed.
        auto release = qScopeGuard([&] {
            gate.release();
            await(std::move(busy));
        });
        // One millisecond instead of the usual 250, so the time limit passes while the gate is
        // still closed.
        DashboardScreen* screen = shop.make(everyRoute, std::chrono::milliseconds(1));
        screen->resize(1000, 900);
        screen->show();
        QTRY_VERIFY(shop.find<QWidget>("quickNewSale"));
        // Shows that the limit created the sections and not the figures, which are still on their
        // way.
        QVERIFY(shop.figures().stats().loading());
        QVERIFY(!screen->showsFigures());
        // From here the test does the guard's work itself. The task is moved into await() and can
        // be awaited only once, so the guard must be dismissed first.
        release.dismiss();
        gate.release();
        await(std::move(busy));
        shop.waitLoaded();
        shop.waitDrawn();
    }

    void refreshSyncsOnceAndReadsAgain() {
        Shop shop;
        shop.open(everyRoute);
        int readings = 0;
        // Connected after open() has waited for the first load, so only the readings caused by the
        // refresh are counted.
        QObject::connect(&shop.figures(), &DashboardFigures::changed, shop.screen.get(),
                         [&readings] { ++readings; });
        shop.find<QToolButton>("dashboardRefresh")->click();
        // The callback runs within the click, so there is nothing to wait for. It only counts, so
        // the new readings below come from the refresh itself and not from records a sync brought.
        QCOMPARE(shop.syncs, 1);
        // The figures stay shown while they are read again.
        QVERIFY(!shop.shown("dashboardStatsShimmer"));
        // One changed signal for each section: the refresh reads every section again, not only the
        // statistics.
        QTRY_COMPARE(readings, dashboardSectionCount);
    }

    void figuresFollowCommittedWrites() {
        Shop shop;
        shop.open(everyRoute);
        int readings = 0;
        // Counted apart from the other sections, because a write may touch several of them while
        // the burst below is about how often one section is read.
        int statsReadings = 0;
        QObject::connect(&shop.figures(), &DashboardFigures::changed, shop.screen.get(),
                         [&](DashboardSection section) {
                             ++readings;
                             statsReadings += section == DashboardSection::stats;
                         });
        // Until two empty calls in a row pass without a figure landing: a
        // reading waiting or running then would have landed before them.
        const auto settle = [&] {
            // No count can equal -1, so the loop body runs at least once. If a figure lands during
            // the two empty calls, the counts differ and another round follows.
            int before = -1;
            while (before != readings) {
                before = readings;
                await(shop.db().run([](Session&) {}));
                await(shop.db().run([](Session&) {}));
            }
        };
        // Uses the application's own formatter, so the test fixes the amount and not the currency
        // symbol or the way digits are grouped.
        const auto sales = [](double amount) {
            return Formatters::amount(amount, 2, Formatters::baseCurrencySymbol());
        };
        QCOMPARE(texts(shop.screen.get(), "statValue").at(0), sales(0));

        // A sale: its order and its line, without the refresh.
        order(shop.db(), {.id = "today-1", .amount = 1234.5, .createdAt = now.addSecs(-600)},
              {{.productId = "p-1", .quantity = 2, .price = 617.25}});
        // The sales figure is polled, but the order count after it is not: both cards are filled
        // from the same reading. The line adds up to the order's amount, 2 × 617.25 = 1234.5.
        QTRY_COMPARE(texts(shop.screen.get(), "statValue").at(0), sales(1234.5));
        QCOMPARE(texts(shop.screen.get(), "statValue").at(1), "1");
        QTRY_COMPARE(texts(shop.screen.get(), "recentNumber"), QStringList{"#TODAY-1"});
        QCOMPARE(shop.syncs, 0);
        // Lets every reading caused by the first sale land, so that none is counted with the
        // burst.
        settle();

        // Five sales committed one after another, all on their way before the
        // first is announced: the figures are read once, with all five.
        statsReadings = 0;
        // All five inserts are started before any is awaited. A QCoro task begins to run when it
        // is created, so pushing it is enough to send the write on its way; awaiting each insert
        // inside the loop would give five separate commits to react to.
        std::vector<QCoro::Task<qint64>> burst;
        for (int i = 0; i < 5; ++i)
            burst.push_back(shop.db().insert(shop.db().orders(), [i] {
                auto row = OrdersCompanion::insert(QStringLiteral("burst-%1").arg(i), 10);
                row.createdAt = now.addSecs(-60);
                return row;
            }()));
        for (auto& write : burst)
            await(std::move(write));
        QTRY_COMPARE(texts(shop.screen.get(), "statValue").at(1), "6");
        settle();
        // Five writes but one reading of the statistics. The total is 1234.5 + 5 × 10 = 1284.5,
        // over 1 + 5 = 6 orders.
        QCOMPARE(statsReadings, 1);
        QCOMPARE(texts(shop.screen.get(), "statValue").at(0), sales(1284.5));

        // A write to a table the figures do not read changes nothing.
        readings = 0;
        catalogue_records::brand(shop.db(), "Acme");
        settle();
        QCOMPARE(readings, 0);
    }

    void countsFollowASync() {
        // The environment and the server are declared before the shop, so they outlive the
        // application that sends requests to them.
        ApiTestEnvironment env;
        FakeSyncServer server(env.server);
        const QString api = FakeSyncServer::apiPrefix;
        server.setReadHandler([api](const RecordedRequest& request) {
            if (request.path == api + "/product/list")
                return FakeResponse::json(200, parseJson(R"({"products": [
                    {"id": 100, "name": "Green tea", "selling_price": 9.5, "quantity": 20},
                    {"id": 101, "name": "Black tea", "selling_price": 8, "quantity": 10}]})"));
            if (request.path == api + "/contacts")
                return FakeResponse::json(200, parseJson(R"({"contacts": [
                    {"id": 3, "name": "Sam", "type": "customer"}]})"));
            // Only products and contacts have answers. The counts below are still expected to
            // arrive, so the other reads failing must not keep these records out.
            return FakeResponse::json(404, JsonObject{{"message", "Not found"}});
        });
        Shop shop(env.environment, [](AppContextOptions& options) {
            options.syncClock = std::make_shared<SyncClock>(0.01);
        });
        shop.open(everyRoute);
        // The last two cards are products and customers. Both start at zero, so the later 2 and 1
        // can only come from the server's records.
        QCOMPARE(texts(shop.screen.get(), "statValue").mid(2), (QStringList{"0", "0"}));

        awaitTask(shop.fixture.ctx().auth().setAuth(env.tenantDomain(), "T1"));
        // Started through the application context after the session is set, not through the
        // screen. The cards must therefore change because the sync writes to the database, and the
        // screen's own counter stays at 0.
        shop.fixture.ctx().startInitialSync();
        QTRY_COMPARE(texts(shop.screen.get(), "statValue").mid(2), (QStringList{"2", "1"}));
        QCOMPARE(shop.syncs, 0);
    }

    void sectionsShowASmallShop() {
        Shop shop;
        // The first two products are low on stock and have no expiry; the other two have plenty of
        // stock and an expiry within reach. Each alert list therefore gets exactly two rows.
        shop.product("low", 3);
        shop.product("lower", 3.5);
        shop.product("soon", 20, now.addSecs(5 * 3600));
        shop.product("later", 20, now.addSecs(8 * 86400));
        // Longer than the number shown for an order: only the eight characters before the first
        // dash remain, as "#3C9E7A10".
        const QString longId = "3c9e7a10-aaaa-4000-8000-0000000d7e1a";
        // The orders fall at 14:00 and 13:00 today and at 15:00 yesterday, and the recent list
        // expects them newest first. The capital in "Delivered" is deliberate input: the status
        // must still get its green pill.
        order(shop.db(),
              {.id = longId, .amount = 50, .status = "Delivered", .createdAt = now.addSecs(-3600)},
              {{.productId = "low", .quantity = 2, .price = 25}});
        order(shop.db(),
              {.id = "b", .amount = 20, .status = "confirmed", .createdAt = now.addSecs(-7200)},
              {{.productId = "soon", .quantity = 1, .price = 20}});
        order(shop.db(),
              {.id = "c", .amount = 10, .status = "pending", .createdAt = now.addSecs(-86400)});
        DashboardScreen* screen = shop.open(everyRoute);
        const ProductTexts& products = ProductTexts::english();
        // Low stock comes first, then the expiring products. The one expiring at 20:00 today
        // already reads as expired, though the count below includes it among those expiring soon.
        QTRY_COMPARE(texts(screen, "alertRowBadge"),
                     (QStringList{"3.0", "3.5", products.expired, products.daysLeft(8)}));
        QCOMPARE(texts(screen, "alertCount"),
                 (QStringList{"2 items low on stock", "2 expiring soon"}));
        QTRY_COMPARE(texts(screen, "recentNumber"), (QStringList{"#3C9E7A10", "#B", "#C"}));
        QList<Hue> hues;
        for (StatusPill* pill : screen->findChildren<StatusPill*>("recentStatus"))
            hues << pill->look().hue;
        QCOMPARE(hues, (QList<Hue>{Hue::green, Hue::slate, Hue::amber}));
        // Sales card: today's 70 against yesterday's 10.
        QCOMPARE(texts(screen, "statValue").at(0).endsWith("70.00"), true);
        QVERIFY(shop.shown("statChange"));
        // A slice for each status present: delivered, confirmed and pending.
        QCOMPARE(shop.find<DashboardDonutChart>("statusDonut")->series()->count(), 3);
        QCOMPARE(texts(screen, "statusTotal"), QStringList{"3"});
        // Two products were sold on order lines. The third order has no lines and adds no bar.
        QCOMPARE(shop.find<DashboardProductBars>("topProductBars")->products().size(), 2);
        // The day chart: today's two sales drawn, yesterday's as the dashed line.
        auto* chart = shop.find<DashboardTrendChart>("trendChart");
        QVERIFY(chart->isVisibleTo(screen));
        // Round steps of 20 over the largest hour's 50 and a quarter more.
        QCOMPARE(chart->scale().top, 80.0);
        QCOMPARE(chart->xLabels().first(), "12am");
        QVERIFY(!chart->previousCurve().isEmpty());
        QCOMPARE(texts(screen, "trendPeriod"), QStringList{"Today"});
        // There is no period after the current one to go to, so the button is enabled only after
        // stepping back.
        QVERIFY(!shop.find<QToolButton>("trendNext")->isEnabled());
        shop.find<QToolButton>("trendPrevious")->click();
        QTRY_COMPARE(texts(screen, "trendPeriod"), QStringList{"Yesterday"});
        QVERIFY(shop.find<QToolButton>("trendNext")->isEnabled());
        shop.find<QToolButton>("trendPrevious")->click();
        QTRY_COMPARE(texts(screen, "trendPeriod"), QStringList{Formatters::date(now.addDays(-2))});
        // The day shown at this point is Sunday 8 March, whose own week would end that day. The
        // expected 9 to 15 March is the week holding today, so choosing the week view returns to
        // the current period.
        shop.find<QPushButton>("trendWeek")->click();
        QTRY_COMPARE(texts(screen, "trendPeriod"), QStringList{"9/3 - 15/3"});
        QCOMPARE(texts(screen, "trendSubtitle"), QStringList{"vs last period"});
        QTRY_VERIFY(shop.find<DashboardTrendChart>("trendChart")->xLabels().contains("Tue"));
    }

    // One day's sales read the same on the order list's banner, the
    // dashboard's card and the daily sales report's day: the orders that are
    // not cancelled (a refund takes its amount back but is no order) less the
    // day's approved returns, 100 + 55.09 − 12 − 13 = 130.09 over two orders.
    void todaysSalesAreOneFigureOnEveryScreen() {
        Shop shop;
        // The reports feature has a clock of its own. Left on the real time, its report would
        // cover other days than the orders inserted below.
        shop.fixture.feature<ReportsFeature>().clock().setSource([] { return now; });
        order(shop.db(), {.amount = 100, .createdAt = now.addSecs(-6 * 3600)});
        order(shop.db(),
              {.amount = 55.09, .status = "delivered", .createdAt = now.addSecs(-5 * 3600)});
        order(shop.db(),
              {.amount = 40, .status = "cancelled", .createdAt = now.addSecs(-4 * 3600)});
        order(shop.db(),
              {.amount = -12, .status = "refunded", .createdAt = now.addSecs(-3 * 3600)});
        // Yesterday's order must stay out of today's figure, where it would give 630.09. It also
        // gives the daily sales report its second row.
        order(shop.db(), {.amount = 500, .createdAt = now.addDays(-1)});
        // Returns are stored apart from orders and count by their status. Were the draft of 5
        // taken off as well, the figure would be 125.09 instead of 130.09.
        const auto salesReturn = [&](const QString& id, double amount, const QString& status) {
            auto row = SalesReturnsCompanion::insert(id, id, now.addSecs(-3600));
            row.status = status;
            row.totalAmount = amount;
            await(shop.db().insert(shop.db().salesReturns(), row));
        };
        salesReturn("SR-1", 13, "approved");
        salesReturn("SR-2", 5, "draft");

        std::unique_ptr<OrderListScreen> list(
            shop.fixture.feature<OrdersFeature>().makeOrderListScreen());
        list->show();
        // Two orders remain, those of 100 and 55.09. The revenue is compared without polling once
        // the count has arrived.
        QTRY_COMPARE(list->findChild<QLabel*>("orderCountValue")->text(), QStringLiteral("2"));
        QCOMPARE(list->findChild<QLabel*>("totalRevenueValue")->text(), QStringLiteral("130.09"));

        DashboardScreen* dashboard = shop.open(everyRoute);
        QCOMPARE(texts(dashboard, "statValue").at(0),
                 Formatters::amount(130.09, 2, Formatters::baseCurrencySymbol()));
        QCOMPARE(texts(dashboard, "statValue").at(1), QStringLiteral("2"));

        // Built from its location through the application's router, as a user would reach it, and
        // not through the shop's router, which has only empty widgets.
        std::unique_ptr<QWidget> report(shop.fixture.router().buildScreen(
            *matchLocation(QStringLiteral("/reports/daily-sales"))));
        report->show();
        auto* days = static_cast<DailySalesScreen*>(report.get())->days();
        // The table may have no model until the report has loaded, so that is tested before the
        // rows. The two rows are today and yesterday, with today first.
        QTRY_VERIFY(days->model() && days->model()->rowCount() == 2);
        const auto* model = static_cast<QStandardItemModel*>(days->model());
        QCOMPARE(model->item(0, 1)->text(), QStringLiteral("130.09"));
        QVERIFY2(model->item(0, 0)->text().endsWith(QStringLiteral("2 orders")),
                 qPrintable(model->item(0, 0)->text()));
    }

    void emptyShopShowsItsEmptyStates() {
        Shop shop;
        DashboardScreen* screen = shop.open(everyRoute);
        // open() has already waited for every reading, so these empty states are the result of
        // finished readings that found nothing, not of sections still loading.
        QVERIFY(shop.shown("recentEmpty"));
        QVERIFY(shop.shown("alertEmpty"));
        QVERIFY(texts(screen, "alertCount").isEmpty());
        QVERIFY(shop.shown("trendEmpty"));
        QVERIFY(!shop.shown("trendTotal"));
        QVERIFY(shop.shown("topProductsEmpty"));
        // The total stays visible and reads 0, while the trend hides its total and the alerts show
        // no count at all.
        QCOMPARE(texts(screen, "statusTotal"), QStringList{"0"});
        QVERIFY(!shop.shown("statChange"));
        QVERIFY(!shop.shown("statSparkline"));
    }

    void followsALanguageSwitch() {
        Shop shop;
        shop.product("low", 2);
        DashboardScreen* screen = shop.open(everyRoute);
        // The default locale and the layout direction are set before the event is sent, so the
        // screen finds the new language in place when it renews its texts. Both belong to the
        // whole process, so the end of the test puts English and left to right back for whatever
        // runs next.
        QLocale::setDefault(QLocale(QLocale::Arabic));
        QApplication::setLayoutDirection(Qt::RightToLeft);
        QEvent change(QEvent::LanguageChange);
        // Sent straight to the screen and handled before the call returns, so the texts can be
        // compared at once.
        QApplication::sendEvent(screen, &change);
        const DashboardTexts& arabic = DashboardTexts::arabic();
        QVERIFY(visibleTexts(screen).contains(arabic.title));
        QVERIFY(visibleTexts(screen).contains(arabic.salesTrend));
        QVERIFY(visibleTexts(screen).contains(arabic.today));
        // The count is a sentence built from a number, so this shows that texts made from figures
        // are renewed too, not only fixed captions.
        QCOMPARE(texts(screen, "alertCount"), QStringList{arabic.lowStockCount(1)});
        QVERIFY(visibleTexts(screen).contains(arabic.newSale));
        QLocale::setDefault(QLocale(QLocale::English));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QApplication::sendEvent(screen, &change);
        QVERIFY(visibleTexts(screen).contains(DashboardTexts::english().title));
    }
};

// The test class has Q_OBJECT inside a .cpp file, so the code moc generates for it must be
// included here, after the class is complete.
LUMORA_TEST_MAIN(TestDashboardScreen)
#include "tst_dashboard_screen.moc"
