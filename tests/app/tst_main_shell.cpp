/*
 * Tests the application's shell end to end: a signed-in profile, a window of a given width and a
 * start location go in, and the visible menus, the sync row, the route and the stored sign-in are
 * checked. Each test calls openShell(), directly or through openSyncRow(), unless it checks a
 * plain function such as currentNavIndex(). Widgets are found by object name, so those names are
 * part of what is tested. Results that arrive through the event loop or the database are awaited
 * with the QTRY macros; a plain QCOMPARE after a change also demands that it shows at once.
 */
#include "app/shell/bottom_nav_item.h"
#include "app/shell/main_shell.h"
#include "app/shell/sidebar_tile.h"
#include "core/db/app_database.h"
#include "core/l10n/shell_screen_texts.h"
#include "core/l10n/sync_log_texts.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/sync_state.h"
#include "core/theme/locale_notifier.h"
#include "features/more/ui/more_screen.h"
#include "features/more/ui/more_texts.h"
#include "features/settings/ui/models/sync_log_model.h"
#include "features/settings/ui/screens/sync_log_screen.h"
#include "shared/layouts/module_menus.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Has no list of modules at all: role 1 sees every entry without one.
const QString administrator = R"({"id":1,"f_name":"Sara","l_name":"Admin","role_id":1})";
// A role limited to its listed modules, here two, so that tests can tell a filtered menu from a
// full one.
const QString dashboardAndOrders =
    R"({"id":2,"f_name":"Omar","role_id":5,"role":{"modules":["dashboard","order"]}})";

// Gives every route of the shell a screen, as the finished application will.
void registerEveryShellRoute(Router& router) {
    for (const RouteDefinition& route : routeTable()) {
        // A screen that a feature has already registered stays; only the gaps get a label showing
        // the route's name.
        if (route.inShell && !router.hasScreen(route.path))
            router.registerScreen(
                route.name, [name = route.name](const RouteMatch&) { return new QLabel(name); });
    }
}

// Reads the routes back out of the tiles' object names, "sidebarItem:/orders" giving "/orders", in
// the order findChildren() meets them. The prefix leaves out the sign-out tile. Visibility is not
// looked at, so a tile that was merely hidden would still be listed.
QStringList sidebarRoutes(MainShell* shell) {
    QStringList routes;
    for (SidebarTile* tile : shell->findChildren<SidebarTile*>()) {
        if (tile->objectName().startsWith("sidebarItem:"))
            routes.append(tile->objectName().mid(QString("sidebarItem:").size()));
    }
    return routes;
}

// The same reading for the tiles of the More screen, whose prefix is "moduleTile:".
QStringList moreRoutes(QWidget* screen) {
    QStringList routes;
    for (QWidget* tile : screen->findChildren<QWidget*>()) {
        if (tile->objectName().startsWith("moduleTile:"))
            routes.append(tile->objectName().mid(QString("moduleTile:").size()));
    }
    return routes;
}

// Answers the next modal dialog by pressing the named button.
void answerNextDialog(const QString& buttonName) {
    // The timer fires when an event loop next runs, which is the dialog's own while it is open.
    // Tests must therefore call this before the click that opens the dialog.
    QTimer::singleShot(0, [buttonName] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Returns from the lambda only: the failure is recorded, but the test function itself runs
        // on.
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>(buttonName)->click();
    });
}

} // namespace

class TestMainShell : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> fixture;
    // Built on the fixture's context. Declared after the fixture, it is also destroyed before it.
    std::unique_ptr<LumoraApp> root;

    // Opens the application signed in with `profile`, `width` by 700, at `location`. With
    // `everyRoute` false only the routes the features registered have screens. The shell is valid
    // until cleanup(). Call it once per test, because it replaces the fixture while an earlier
    // window would still stand on the old one.
    MainShell* openShell(const QString& profile, const QString& location, int width,
                         bool everyRoute = true, const QString& language = QStringLiteral("en")) {
        fixture = std::make_unique<AppFixture>(language);
        fixture->addFeatures();
        // After addFeatures(), so that the labels fill in only for routes without a real screen.
        if (everyRoute)
            registerEveryShellRoute(fixture->router());
        fixture->signIn(profile);
        root = std::make_unique<LumoraApp>(fixture->ctx());
        root->resize(width, 700);
        root->show();
        fixture->router().go(location);
        return root->shell();
    }

    // The side menu's sync row of a shell opened on the dashboard, and the
    // texts of its language.
    struct SyncRow {
        MainShell* shell = nullptr;
        // Null when no such row is visible, so the tests check it before they use it.
        QWidget* row = nullptr;
        QLabel* text = nullptr;
        const ShellScreenTexts* texts = nullptr;
    };
    // A width of 900 brings out the side menu that holds the row. Any language other than "ar" is
    // compared with the English texts.
    SyncRow openSyncRow(const QString& profile, const QString& language) {
        MainShell* shell = openShell(profile, "/dashboard", 900, false, language);
        return {shell, findVisible<QWidget>(shell, "syncStatusRow"),
                shell->findChild<QLabel*>("syncStatusText"),
                language == "ar" ? &ShellScreenTexts::arabic() : &ShellScreenTexts::english()};
    }

private slots:
    // Runs after each data row as well as each plain test. The window goes first, since it was
    // built on the fixture's context.
    void cleanup() {
        root.reset();
        fixture.reset();
    }

    void layoutFollowsTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // The threshold is 600 itself: one pixel less still has the bottom bar.
        QTest::newRow("599 bottom bar") << 599 << false;
        QTest::newRow("600 sidebar") << 600 << true;
        QTest::newRow("1200 sidebar") << 1200 << true;
    }
    void layoutFollowsTheWidth() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        MainShell* shell = openShell(administrator, "/dashboard", width);
        QVERIFY(shell);
        QCOMPARE(shell->isWideLayout(), wide);
        // Both bars exist in either layout, so each lookup finds its widget and only the
        // visibility tells them apart.
        QCOMPARE(shell->findChild<QWidget*>("sidebar")->isVisible(), wide);
        QCOMPARE(shell->findChild<QWidget*>("bottomBar")->isVisible(), !wide);
    }

    void resizingAcrossTheThresholdKeepsTheScreen() {
        MainShell* shell = openShell(administrator, "/orders", 599);
        // Comparing the pointer later proves that the same screen widget moved between the
        // layouts; a rebuilt one would lose what the user had entered.
        QWidget* screen = shell->currentChild();
        root->resize(600, 700);
        QTRY_VERIFY(shell->isWideLayout());
        QCOMPARE(shell->currentChild(), screen);
        QCOMPARE(fixture->router().currentLocation(), "/orders");
        root->resize(599, 700);
        QTRY_VERIFY(!shell->isWideLayout());
        QCOMPARE(shell->currentChild(), screen);
    }

    void administratorSeesEveryItem() {
        MainShell* shell = openShell(administrator, "/dashboard", 900);
        // Expected entries come from the shell's own menu table, in its order, so a new entry
        // there needs no change here. The More screen is not in that table and comes last.
        QStringList expected;
        for (const ModuleMenuEntry& entry : sidebarItems())
            expected.append(entry.route);
        expected.append("/more");
        QCOMPARE(sidebarRoutes(shell), expected);
        QVERIFY(findVisible<LButton>(shell, "sidebarPosButton"));
        QVERIFY(findVisible<SidebarTile>(shell, "sidebarLogout"));
        QCOMPARE(findVisible<QLabel>(shell, "sidebarUserName")->text(), "Sara Admin");
    }

    // In a window 720 high the side menu's entries scroll only when they do
    // not fit, and then beside the scroll bar, never under it, in either
    // reading direction; each entry keeps its whole height.
    void sidebarScrollsOnlyWhatDoesNotFit_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("three entries") << dashboardAndOrders << false << Qt::LeftToRight;
        QTest::newRow("every entry") << administrator << true << Qt::LeftToRight;
        QTest::newRow("every entry, right to left") << administrator << true << Qt::RightToLeft;
    }
    void sidebarScrollsOnlyWhatDoesNotFit() {
        QFETCH(QString, profile);
        QFETCH(bool, scrolls);
        QFETCH(Qt::LayoutDirection, direction);
        MainShell* shell = openShell(profile, "/dashboard", 1366);
        root->setLayoutDirection(direction);
        root->resize(1366, 720);
        auto* items = shell->findChild<QScrollArea*>("sidebarItems");
        QVERIFY(items);
        const QScrollBar* bar = items->verticalScrollBar();
        QTRY_COMPARE(bar->isVisible(), scrolls);
        // The viewport's geometry and each tile's place below are both in the scroll area's
        // coordinates, which makes them comparable.
        const QRect viewport = items->viewport()->geometry();
        const QList<SidebarTile*> tiles = items->widget()->findChildren<SidebarTile*>();
        QVERIFY(!tiles.isEmpty());
        for (const SidebarTile* tile : tiles) {
            const QRect place(tile->mapTo(items, QPoint()), tile->size());
            // Checks the sides only: entries further down may well lie below the viewport while
            // the menu is scrolled to its top.
            QVERIFY2(place.left() >= viewport.left() && place.right() <= viewport.right(),
                     qPrintable(tile->objectName()));
            // Checked apart from the viewport's edges, so that a bar drawn on top of the viewport
            // would also be caught.
            QVERIFY2(!bar->isVisible() ||
                         !place.intersects(QRect(bar->mapTo(items, QPoint()), bar->size())),
                     qPrintable(tile->objectName()));
            // A layout short of room could squeeze the entries instead of scrolling; a height
            // below the hint would show that.
            QCOMPARE(tile->height(), tile->sizeHint().height());
        }
    }

    void roleFiltersTheSidebar() {
        MainShell* shell = openShell(dashboardAndOrders, "/dashboard", 900);
        QCOMPARE(sidebarRoutes(shell), (QStringList{"/dashboard", "/orders"}));
        QVERIFY(!findVisible<LButton>(shell, "sidebarPosButton"));
        QVERIFY(findVisible<SidebarTile>(shell, "sidebarLogout"));
        // The bottom bar's items and the point-of-sale button follow the
        // role as the sidebar does.
        root->resize(500, 700);
        QTRY_VERIFY(!shell->isWideLayout());
        // The numbers belong to fixed items, as in currentNavIndex(): 0 dashboard, 1 orders, 2
        // accounts, 3 More. Hiding accounts therefore leaves a gap at 2 and does not renumber
        // More.
        QVERIFY(findVisible<BottomNavItem>(shell, "bottomNav0"));
        QVERIFY(findVisible<BottomNavItem>(shell, "bottomNav1"));
        QVERIFY(!findVisible<BottomNavItem>(shell, "bottomNav2"));
        QVERIFY(findVisible<BottomNavItem>(shell, "bottomNav3"));
        QVERIFY(!findVisible<QPushButton>(shell, "floatingPosButton"));
        // The new profile swaps the order module for account while the shell stays open, so item 2
        // must appear without a new sign-in.
        awaitTask(fixture->ctx().profile().setFromApiResponse(
            parseJson(R"({"id":2,"role_id":5,"role":{"modules":["dashboard","account"]}})")
                .toObject()));
        QTRY_VERIFY(findVisible<BottomNavItem>(shell, "bottomNav2"));
    }

    void profileChangesRefilter() {
        MainShell* shell = openShell(dashboardAndOrders, "/dashboard", 900);
        awaitTask(fixture->ctx().profile().setFromApiResponse(
            parseJson(R"({"id":2,"role_id":5,"role":{"modules":["dashboard","account"]}})")
                .toObject()));
        // One module can open several entries: "account" brings both /accounts and /tax, while
        // /orders goes with its module. There is no waiting here, so the menu must be refiltered
        // by the time the profile is set.
        QCOMPARE(sidebarRoutes(shell), (QStringList{"/dashboard", "/accounts", "/tax"}));
    }

    void entriesWithoutScreensStayHidden() {
        // Of the features built so far, only these have screens among the
        // sidebar's entries.
        MainShell* shell = openShell(administrator, "/dashboard", 900, false);
        // The same administrator sees every entry once all routes have screens, so what is absent
        // here is absent for want of a screen. The list has to grow when a feature registers
        // another of the sidebar's routes.
        QCOMPARE(sidebarRoutes(shell),
                 (QStringList{"/dashboard", "/orders", "/accounts", "/products", "/contacts",
                              "/vouchers", "/purchase", "/reports", "/stock-take", "/hr",
                              "/fixed-assets", "/partners", "/currency", "/tax", "/users",
                              "/service-items", "/settings", "/more"}));
        // The point of sale has its screen: its buttons show.
        QVERIFY(findVisible<LButton>(shell, "sidebarPosButton"));
        root->resize(500, 700);
        QTRY_VERIFY(!shell->isWideLayout());
        QVERIFY(findVisible<BottomNavItem>(shell, "bottomNav0"));
        QVERIFY(findVisible<BottomNavItem>(shell, "bottomNav1"));
        QVERIFY(findVisible<BottomNavItem>(shell, "bottomNav2"));
        QVERIFY(findVisible<BottomNavItem>(shell, "bottomNav3"));
        QVERIFY(findVisible<QPushButton>(shell, "floatingPosButton"));
    }

    // The wide layout ends its sidebar with the More screen while that screen
    // offers a module the sidebar lacks or the settings reached only there.
    void sidebarOffersTheMoreScreen_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("everyRoute");
        QTest::addColumn<bool>("offered");
        QTest::newRow("administrator, every screen built") << administrator << true << true;
        QTest::newRow("only the sidebar's modules") << dashboardAndOrders << true << false;
        // Needs no label screens: the returns module alone makes the More screen worth offering,
        // since the sidebar has no entry for it.
        QTest::newRow("returns, listed only on the More screen")
            << R"({"id":3,"role_id":4,"role":{"modules":["returns"]}})" << false << true;
        // The features build the settings screen, which the sidebar offers itself.
        QTest::newRow("settings built by the features")
            << R"({"id":3,"role_id":4,"role":{"modules":["dashboard","setting"]}})" << false
            << false;
        // The same role with every route registered: more screens alone must not bring the entry
        // in when the role has no module for them.
        QTest::newRow("settings with their screen")
            << R"({"id":3,"role_id":4,"role":{"modules":["dashboard","setting"]}})" << true
            << false;
    }
    void sidebarOffersTheMoreScreen() {
        QFETCH(QString, profile);
        QFETCH(bool, everyRoute);
        QFETCH(bool, offered);
        // Every role may open the More screen, whatever its modules.
        MainShell* shell = openShell(profile, "/more", 900, everyRoute);
        QCOMPARE(sidebarRoutes(shell).contains("/more"), offered);
        // Without the entry there is no tile to click, and the lookup below would give null.
        if (!offered)
            return;
        // The shell already stands on /more, so the click has to leave the location as it is and
        // the tile selected.
        QTest::mouseClick(findVisible<SidebarTile>(shell, "sidebarItem:/more"), Qt::LeftButton);
        QCOMPARE(fixture->router().currentLocation(), "/more");
        QVERIFY(findVisible<SidebarTile>(shell, "sidebarItem:/more")->isSelected());
    }

    void currentItemFollowsThePath_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("selected");
        // A path below an entry's own route still selects that entry.
        QTest::newRow("product edit") << "/products/edit/p1"
                                      << "/products";
        // Not a path below /purchase, only one with the same beginning, yet it belongs to that
        // entry.
        QTest::newRow("purchase orders") << "/purchase-orders"
                                         << "/purchase";
        QTest::newRow("dashboard") << "/dashboard"
                                   << "/dashboard";
    }
    void currentItemFollowsThePath() {
        QFETCH(QString, location);
        QFETCH(QString, selected);
        MainShell* shell = openShell(administrator, location, 900);
        // Collects every selected tile, so the comparison fails both when none is selected and
        // when a second one is.
        QStringList current;
        for (SidebarTile* tile : shell->findChildren<SidebarTile*>()) {
            if (tile->isSelected())
                current.append(tile->objectName());
        }
        QCOMPARE(current, QStringList{"sidebarItem:" + selected});
    }

    // The narrow bar marks the page open: the round point-of-sale button
    // while the point of sale is, else the one item of its part.
    void narrowBarMarksThePageOpen_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("selected");
        // The point of sale has no item in the bar, so its round button must be the only thing
        // marked.
        QTest::newRow("point of sale") << "/pos"
                                       << "floatingPosButton";
        QTest::newRow("dashboard") << "/dashboard"
                                   << "bottomNav0";
        QTest::newRow("orders") << "/orders"
                                << "bottomNav1";
    }
    void narrowBarMarksThePageOpen() {
        QFETCH(QString, location);
        QFETCH(QString, selected);
        MainShell* shell = openShell(administrator, location, 500);
        QTRY_VERIFY(!shell->isWideLayout());
        // Items and the round button go into one list; comparing it with a single name shows that
        // exactly one of them is marked.
        QStringList current;
        for (BottomNavItem* item : shell->findChildren<BottomNavItem*>()) {
            if (item->isSelected())
                current.append(item->objectName());
        }
        if (findVisible<QPushButton>(shell, "floatingPosButton")->isChecked())
            current.append("floatingPosButton");
        QCOMPARE(current, QStringList{selected});
    }

    void bottomBarIndex_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("index");
        QTest::newRow("dashboard") << "/dashboard" << 0;
        // -1 stands for no item at all, which leaves the mark to the round button.
        QTest::newRow("pos") << "/pos" << -1;
        // Starts with the same letters as /pos but is another path, so a bare prefix test would
        // wrongly give -1.
        QTest::newRow("pos-like path") << "/postings" << 0;
        // This path and /returns/sales have no item of their own and count as the dashboard's,
        // unlike /settings below, which counts as More's.
        QTest::newRow("stock") << "/stock" << 0;
        QTest::newRow("returns") << "/returns/sales" << 0;
        QTest::newRow("orders") << "/orders/7" << 1;
        QTest::newRow("accounts") << "/accounts/add" << 2;
        QTest::newRow("more") << "/more" << 3;
        QTest::newRow("purchase order new") << "/purchase-orders/new" << 3;
        QTest::newRow("settings") << "/settings" << 3;
    }
    void bottomBarIndex() {
        QFETCH(QString, path);
        QFETCH(int, index);
        QCOMPARE(currentNavIndex(path), index);
    }

    void badgeText_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // No count gives an empty text rather than "0".
        QTest::newRow("0") << 0 << "";
        QTest::newRow("1") << 1 << "1";
        // The largest count shown exactly; from 100 on the text stays "99+", so the badge grows no
        // wider.
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
        QTest::newRow("250") << 250 << "99+";
    }
    void badgeText() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(countBadgeText(count), text);
    }

    void ordersBadgeCountsPendingOrders() {
        MainShell* shell = openShell(administrator, "/dashboard", 500);
        auto* orders = findVisible<BottomNavItem>(shell, "bottomNav1");
        QVERIFY(orders);
        // Starts empty, so the "1" below can only come from the orders added here.
        QCOMPARE(orders->badgeText(), "");
        AppDatabase& db = fixture->ctx().database();
        const QString insert =
            "INSERT INTO orders (id, order_amount, order_status) VALUES (?, 10, ?)";
        // Two orders go in, one pending and one completed, and the badge must say 1: it counts by
        // status, not by rows. Each call names the orders table as the one it changes.
        awaitTask(db.customUpdate(insert, {QString("o1"), QString("pending")}, {"orders"}));
        awaitTask(db.customUpdate(insert, {QString("o2"), QString("completed")}, {"orders"}));
        QTRY_COMPARE(orders->badgeText(), "1");
        // Completes both orders, so the count falls from 1 to 0 and the badge's text is empty
        // again.
        awaitTask(db.customUpdate("UPDATE orders SET order_status = 'completed'", {}, {"orders"}));
        QTRY_COMPARE(orders->badgeText(), "");
    }

    void syncRowShowsThePendingCount() {
        MainShell* shell = openShell(administrator, "/dashboard", 900);
        auto* row = shell->findChild<QLabel*>("syncStatusText");
        QCOMPARE(row->text(), "Sync Complete");
        // The signal is emitted by hand, so no queued change is needed. The text is compared
        // straight afterwards, which means the label must be set while the signal is being
        // delivered.
        emit fixture->ctx().pendingSyncCountChanged(2);
        QCOMPARE(row->text(), "Pending Sync: 2");
        emit fixture->ctx().pendingSyncCountChanged(0);
        QCOMPARE(row->text(), "Sync Complete");
    }

    // Changes that failed for good (refused, tries used up, or never
    // sendable) are counted in the sync row in the error role, above any
    // other state, until the shop deals with them; the count leads to the
    // sync log's failures where the role may open it.
    void syncRowCountsChangesThatFailedForGood_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("profile");
        // Refused changes, besides one failure notice.
        QTest::addColumn<int>("refused");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("leads");
        // The number shown is `refused` plus the one notice: 0 gives 1, 2 gives 3, and 10 gives
        // 11.
        QTest::newRow("one") << "en" << administrator << 0 << "1 change failed permanently" << true;
        QTest::newRow("three") << "en" << administrator << 2 << "3 changes failed permanently"
                               << true;
        // Arabic words the count differently for two, for three and for eleven: two has its own
        // form without a numeral, and the noun after 3 differs from the noun after 11. Each row
        // covers one form.
        QTest::newRow("Arabic two")
            << "ar" << administrator << 1 << QString::fromUtf8("فشل تغييران نهائياً") << true;
        QTest::newRow("Arabic three")
            << "ar" << administrator << 2 << QString::fromUtf8("فشلت 3 تغييرات نهائياً") << true;
        QTest::newRow("Arabic eleven")
            << "ar" << administrator << 10 << QString::fromUtf8("فشل 11 تغييرًا نهائياً") << true;
        // The failures are counted for this role too; what it lacks is the way to the log.
        QTest::newRow("a role without the sync log")
            << "en" << dashboardAndOrders << 1 << "2 changes failed permanently" << false;
    }
    void syncRowCountsChangesThatFailedForGood() {
        QFETCH(QString, language);
        QFETCH(QString, profile);
        QFETCH(int, refused);
        QFETCH(QString, shown);
        QFETCH(bool, leads);
        const SyncRow opened = openSyncRow(profile, language);
        MainShell* shell = opened.shell;
        QWidget* row = opened.row;
        QLabel* text = opened.text;
        QVERIFY(row);
        const ShellScreenTexts& texts = *opened.texts;
        // Waits for the opening state to settle, so that the later change is seen to come from the
        // failures written below.
        QTRY_COMPARE(text->text(), texts.syncComplete);
        AppDatabase& db = fixture->ctx().database();
        // One transaction writes the refused changes and the notice, so they are committed
        // together.
        await(db.transaction([refused](Session& s) {
            for (int i = 0; i < refused; ++i) {
                auto row = SyncQueueCompanion::insert("order", QString::number(i), "create", "{}",
                                                      "/pos/place/order", "POST");
                // The status and the used-up tries are set together, to leave the row as a change
                // that was refused for good.
                row.status = SyncQueueDao::statusFailed;
                row.retryCount = SyncQueueDao::maxRetries;
                row.errorMessage = QStringLiteral("Server error (422): {}");
                s.insert(SyncQueueData::table(), row);
            }
            // Adds the single notice, the 1 in `refused + 1` further down.
            SyncQueueDao::recordUnsendable(s, "voucher", "v", "create", "no cash account");
        }));
        QTRY_COMPARE(text->text(), shown);
        QCOMPARE(text->property("tone").toString(), "error");
        // Tone and hue are two ways to colour the text. In the error state the hue must be unset,
        // not just overruled, or the green of the finished sync would linger on the label.
        QVERIFY(!text->property("hue").isValid());
        // A sync under way does not hide them.
        fixture->ctx().syncState().setState({.isSyncing = true});
        // Compared without waiting: the state is delivered at once, so a "syncing" text would
        // already show here.
        QCOMPARE(text->text(), shown);
        fixture->ctx().syncState().setState({});

        // The pointing hand must appear exactly when a click leads somewhere.
        QCOMPARE(row->cursor().shape(), leads ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QTest::mouseClick(row, Qt::LeftButton);
        if (!leads) {
            // The click is made for this role as well, to show that it does nothing.
            QCOMPARE(fixture->router().currentLocation(), "/dashboard");
        } else {
            // The query is what selects the log's tab; the check on currentTab() below proves that
            // the screen reads it.
            QCOMPARE(fixture->router().currentLocation(), "/settings/sync-log?tab=failed");
            auto* log = qobject_cast<SyncLogScreen*>(shell->currentChild());
            QVERIFY(log);
            QCOMPARE(log->currentTab(), SyncLogScreen::Tab::failed);
            // The tab lists the same failures the row counted, notice included. Its model reads
            // the database, hence the wait.
            QTRY_COMPARE(log->model(SyncLogScreen::Tab::failed).rowCount(), refused + 1);
        }

        // Dealt with (archived), the row says so again.
        QCOMPARE(await(fixture->ctx().syncQueue().archiveFailed()), refused + 1);
        // The archive call above returns how many it took, refused changes and notice alike. With
        // none left, the error tone gives way to the green hue and the row stops leading to the
        // log.
        QTRY_COMPARE(text->text(), texts.syncComplete);
        QCOMPARE(text->property("hue").toString(), "green");
        QCOMPARE(row->cursor().shape(), Qt::ArrowCursor);
    }

    void syncRowTellsAnIncompleteSync_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("leads");
        QTest::newRow("English") << "en" << administrator << true;
        QTest::newRow("Arabic") << "ar" << administrator << true;
        QTest::newRow("a role without the sync log") << "en" << dashboardAndOrders << false;
    }
    // A full sync that left a list not read whole is told in the error tone
    // until a full sync reads every list; a push or a targeted sync between
    // them does not clear it, and changes that failed for good come first.
    void syncRowTellsAnIncompleteSync() {
        QFETCH(QString, language);
        QFETCH(QString, profile);
        QFETCH(bool, leads);
        const SyncRow opened = openSyncRow(profile, language);
        MainShell* shell = opened.shell;
        QWidget* row = opened.row;
        QLabel* text = opened.text;
        QVERIFY(row);
        const ShellScreenTexts& texts = *opened.texts;
        // The row must first stand at complete, so that the error below is known to come from the
        // state set next.
        QTRY_COMPARE(text->text(), texts.syncComplete);
        SyncStateHolder& state = fixture->ctx().syncState();
        state.setState({.progress = 100,
                        .lastSyncAt = QDateTime::currentDateTime(),
                        .notReadWhole = QStringList{"voucher"}});
        // `progress` at 100 and a sync time are not enough for "complete": one list named in
        // notReadWhole turns the row to the error text.
        QCOMPARE(text->text(), texts.lastSyncIncomplete);
        QCOMPARE(text->property("tone").toString(), "error");
        QVERIFY(!text->property("hue").isValid());
        state.setState({.isSyncing = true});
        // Here a running sync does take over the text, unlike with changes that failed for good.
        QCOMPARE(text->text(), SyncLogTexts::current().syncing);
        // Leaving notReadWhole out, as a push or a targeted sync does, says nothing about the
        // lists, so the earlier verdict must come back. An empty list, given at the end of this
        // test, is different: it says that every list was read.
        state.setState({.lastSyncAt = QDateTime::currentDateTime()});
        QCOMPARE(text->text(), texts.lastSyncIncomplete);

        AppDatabase& db = fixture->ctx().database();
        await(db.transaction([](Session& s) {
            SyncQueueDao::recordUnsendable(s, "voucher", "v", "create", "no cash account");
        }));
        // Both troubles exist now, and the failed change wins the one line of text.
        QTRY_COMPARE(text->text(), texts.failedSyncCount(1));
        QCOMPARE(await(fixture->ctx().syncQueue().archiveFailed()), 1);
        // Archiving the failure must uncover the incomplete sync again, not jump to complete.
        QTRY_COMPARE(text->text(), texts.lastSyncIncomplete);

        QCOMPARE(row->cursor().shape(), leads ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QTest::mouseClick(row, Qt::LeftButton);
        if (!leads) {
            QCOMPARE(fixture->router().currentLocation(), "/dashboard");
        } else {
            // No tab is named in this route, so the log opens on its recent tab; the failures tab
            // would have nothing to show for an incomplete sync.
            QCOMPARE(fixture->router().currentLocation(), "/settings/sync-log");
            auto* log = qobject_cast<SyncLogScreen*>(shell->currentChild());
            QVERIFY(log);
            QCOMPARE(log->currentTab(), SyncLogScreen::Tab::recent);
        }

        // A full sync that reads every list clears it.
        state.setState({.progress = 100,
                        .lastSyncAt = QDateTime::currentDateTime(),
                        .notReadWhole = QStringList{}});
        // The explicit empty list has cleared the remembered verdict: text, hue and cursor all
        // return to the finished state.
        QCOMPARE(text->text(), texts.syncComplete);
        QCOMPARE(text->property("hue").toString(), "green");
        QCOMPARE(row->cursor().shape(), Qt::ArrowCursor);
    }

    // Below the side menu's width, a band above the screen tells what the
    // side menu's sync row tells in its error tone, in the same words, and
    // leads where the row leads; it goes once nothing failed, and while the
    // window is wide enough for the side menu.
    void narrowWindowTellsSyncFailures_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("incomplete");
        QTest::addColumn<QString>("leadsTo");
        QTest::newRow("failed changes")
            << "en" << administrator << false << "/settings/sync-log?tab=failed";
        QTest::newRow("failed changes, Arabic")
            << "ar" << administrator << false << "/settings/sync-log?tab=failed";
        QTest::newRow("an incomplete sync")
            << "en" << administrator << true << "/settings/sync-log";
        QTest::newRow("an incomplete sync, Arabic")
            << "ar" << administrator << true << "/settings/sync-log";
        // An empty target means that the band tells the failure but leads nowhere.
        QTest::newRow("a role without the sync log") << "en" << dashboardAndOrders << false << "";
    }
    void narrowWindowTellsSyncFailures() {
        QFETCH(QString, language);
        QFETCH(QString, profile);
        QFETCH(bool, incomplete);
        QFETCH(QString, leadsTo);
        MainShell* shell = openShell(profile, "/dashboard", 500, false, language);
        QVERIFY(!shell->isWideLayout());
        const ShellScreenTexts& texts =
            language == "ar" ? ShellScreenTexts::arabic() : ShellScreenTexts::english();
        auto* band = shell->findChild<QWidget*>("syncAlertBand");
        auto* text = shell->findChild<QLabel*>("syncAlertText");
        QVERIFY(band && text);
        // The side menu is hidden at this width, but its label still exists and follows the state.
        // Waiting on it shows that the first state has arrived before the band is checked for
        // absence.
        QTRY_COMPARE(shell->findChild<QLabel*>("syncStatusText")->text(), texts.syncComplete);
        // Asks whether the band would show within the shell, whatever the state of the window
        // itself.
        QVERIFY(!band->isVisibleTo(shell));

        AppDatabase& db = fixture->ctx().database();
        if (incomplete) {
            fixture->ctx().syncState().setState({.progress = 100,
                                                 .lastSyncAt = QDateTime::currentDateTime(),
                                                 .notReadWhole = QStringList{"voucher"}});
        } else {
            await(db.transaction([](Session& s) {
                // Two different vouchers, so the expected text is the one for a count of 2.
                SyncQueueDao::recordUnsendable(s, "voucher", "v1", "create", "no cash account");
                SyncQueueDao::recordUnsendable(s, "voucher", "v2", "create", "no cash account");
            }));
        }
        const QString shown = incomplete ? texts.lastSyncIncomplete : texts.failedSyncCount(2);
        QTRY_VERIFY(band->isVisibleTo(shell));
        QCOMPARE(text->text(), shown);
        QCOMPARE(text->property("tone").toString(), "error");
        // The band must end where the screen begins. A band 40 high from 0 has its bottom at 39,
        // and a screen starting at 40 gives 39 < 41.
        QVERIFY(band->geometry().bottom() < shell->currentChild()->mapTo(shell, QPoint()).y() + 1);

        // Wide enough for the side menu, its row tells it and the band goes.
        root->resize(900, 700);
        QTRY_VERIFY(shell->isWideLayout());
        QVERIFY(!band->isVisibleTo(shell));
        // The same text the band had, which ties the two places to one wording.
        QCOMPARE(findVisible<QLabel>(shell, "syncStatusText")->text(), shown);
        // Narrow again with no new state sent: the band must come back from what the shell already
        // knows.
        root->resize(500, 700);
        QTRY_VERIFY(band->isVisibleTo(shell));

        QCOMPARE(band->cursor().shape(),
                 leadsTo.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        QTest::mouseClick(band, Qt::LeftButton);
        // A band that leads nowhere leaves the route at /dashboard, where the shell was opened.
        QCOMPARE(fixture->router().currentLocation(), leadsTo.isEmpty() ? "/dashboard" : leadsTo);

        // Dealt with, nothing is told.
        if (incomplete)
            fixture->ctx().syncState().setState({.progress = 100,
                                                 .lastSyncAt = QDateTime::currentDateTime(),
                                                 .notReadWhole = QStringList{}});
        else
            QCOMPARE(await(fixture->ctx().syncQueue().archiveFailed()), 2);
        // Either way of dealing with the trouble, a full sync that read everything or archiving
        // both notices, must remove the band.
        QTRY_VERIFY(!band->isVisibleTo(shell));
    }

    void signOutClearsTokenDomainAndProfile() {
        MainShell* shell = openShell(administrator, "/dashboard", 900);
        // Queued before the click, because the dialog opens during it.
        answerNextDialog("confirmButton");
        findVisible<SidebarTile>(shell, "sidebarLogout")->click();
        // Compared without waiting, so the route has changed by the time the click returns.
        // Clearing the stored values may take longer and is awaited below.
        QCOMPARE(fixture->router().currentLocation(), "/login");
        QTRY_VERIFY(!fixture->ctx().auth().state().isAuthenticated());
        QTRY_VERIFY(!fixture->store->contains(AuthNotifier::tokenKey));
        QVERIFY(!fixture->store->contains(AuthNotifier::tenantDomainKey));
        QTRY_VERIFY(!fixture->store->contains(CurrentUserProfileNotifier::cacheKey));
        // The profile in memory must be back to its default as well, or the next user would start
        // with the last one's modules.
        QCOMPARE(fixture->ctx().profile().state(), CurrentUserProfile{});
    }

    void cancellingSignOutChangesNothing() {
        MainShell* shell = openShell(administrator, "/dashboard", 900);
        // The same path as signing out except for the button pressed, so the checks below fail if
        // the answer is ignored.
        answerNextDialog("cancelButton");
        findVisible<SidebarTile>(shell, "sidebarLogout")->click();
        QCOMPARE(fixture->router().currentLocation(), "/dashboard");
        QVERIFY(fixture->ctx().auth().state().isAuthenticated());
        QVERIFY(fixture->store->contains(AuthNotifier::tokenKey));
    }

    void narrowBackGoesHomeThenAsksBeforeExit() {
        MainShell* shell = openShell(administrator, "/orders", 500);
        // Set up before the first step back, so that an early exit request would be counted too.
        QSignalSpy exit(shell, &MainShell::exitRequested);
        shell->handleBack();
        // Off the dashboard, going back leads there and does not count as the first press towards
        // leaving.
        QCOMPARE(fixture->router().currentLocation(), "/dashboard");
        shell->handleBack();
        QCOMPARE(MessageBar::currentText(shell), "Press again to exit");
        // The second press only warns; the request comes with the third.
        QCOMPARE(exit.count(), 0);
        shell->handleBack();
        QCOMPARE(exit.count(), 1);
    }

    void moreScreenShowsPermittedModules_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("routes");
        // Taken from the More screen's own table, so the administrator's row checks the order as
        // well as the entries.
        QStringList all;
        for (const ModuleMenuEntry& entry : moreModules())
            all.append(entry.route);
        QTest::newRow("administrator") << administrator << all;
        // One module opens both return screens, though this role has no purchase module.
        QTest::newRow("returns without purchase")
            << R"({"id":3,"role_id":4,"role":{"modules":["returns"]}})"
            << QStringList{"/returns/sales", "/returns/purchase"};
        // A profile without any role details gets no tiles, yet the screen still opens and offers
        // signing out.
        QTest::newRow("nothing") << R"({"id":3,"role_id":4})" << QStringList{};
    }
    void moreScreenShowsPermittedModules() {
        QFETCH(QString, profile);
        QFETCH(QStringList, routes);
        MainShell* shell = openShell(profile, "/more", 500);
        QCOMPARE(moreRoutes(shell->currentChild()), routes);
        QVERIFY(findVisible<LButton>(shell, "moreLogout"));
    }

    // The sync log is reached through the settings screen, which the More
    // screen offers to the roles that may open the settings.
    void settingsScreenLeadsToTheSyncLog_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("offered");
        QTest::newRow("administrator") << administrator << true;
        QTest::newRow("without settings") << dashboardAndOrders << false;
    }
    void settingsScreenLeadsToTheSyncLog() {
        QFETCH(QString, profile);
        QFETCH(bool, offered);
        MainShell* shell = openShell(profile, "/more", 500, false);
        auto* entry = findVisible<QWidget>(shell->currentChild(), "moduleTile:/settings");
        // The lookup gives null for a role without the settings, which is the expected result
        // there and the reason for returning below.
        QCOMPARE(entry != nullptr, offered);
        // The More screen must not offer the sync log or the print settings directly; the way to
        // the log is through the settings screen.
        QVERIFY(!findVisible<QWidget>(shell->currentChild(), "syncLogEntry"));
        QVERIFY(!findVisible<QWidget>(shell->currentChild(), "printSettingsEntry"));
        if (!offered)
            return;
        QTest::mouseClick(entry, Qt::LeftButton);
        QCOMPARE(fixture->router().currentLocation(), "/settings");
        // The current screen is looked up anew after each step, because every navigation changes
        // it.
        QTest::mouseClick(findVisible<QWidget>(shell->currentChild(), "syncLogRow"),
                          Qt::LeftButton);
        QCOMPARE(fixture->router().currentLocation(), "/settings/sync-log");
        QVERIFY(qobject_cast<SyncLogScreen*>(shell->currentChild()));
        findVisible<QToolButton>(shell->currentChild(), "backButton")->click();
        // Back from the log leads one step up, to the settings, and not to the More screen where
        // the walk began.
        QCOMPARE(fixture->router().currentLocation(), "/settings");
    }

    // The More screen rebuilds its tiles on the switch, while the switch is
    // still telling the other widgets.
    void moreScreenFollowsALanguageSwitch() {
        MainShell* shell = openShell(administrator, "/more", 500);
        fixture->ctx().locale().setLocale("ar");
        // There is no waiting, so the tiles must be rebuilt before setLocale() returns.
        QVERIFY(visibleTexts(shell->currentChild()).contains(MoreTexts::arabic().allModules));
    }

    void moreColumnsKeepTilesNarrow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("360") << 360 << 2;
        // The widest window for two columns: tiles of 160 take 320 of it, and margins and gap the
        // other 44. One pixel more would push a tile past 160, so 365 goes to three columns.
        QTest::newRow("364 exactly two of 160") << 364 << 2;
        QTest::newRow("365") << 365 << 3;
        QTest::newRow("599") << 599 << 4;
    }
    void moreColumnsKeepTilesNarrow() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(MoreScreen::columnsFor(width), columns);
    }

    void moreSignOutClearsTheSignIn() {
        MainShell* shell = openShell(administrator, "/more", 500);
        // The More screen's button goes through the same confirmation as the side menu's, so the
        // same answer serves.
        answerNextDialog("confirmButton");
        findVisible<LButton>(shell, "moreLogout")->click();
        QCOMPARE(fixture->router().currentLocation(), "/login");
        // The token and the cached profile are awaited separately, since they need not disappear
        // at the same moment.
        QTRY_VERIFY(!fixture->store->contains(AuthNotifier::tokenKey));
        QTRY_VERIFY(!fixture->store->contains(CurrentUserProfileNotifier::cacheKey));
    }
};

LUMORA_TEST_MAIN(TestMainShell)
#include "tst_main_shell.moc"
