/*
 * Drives the product list and the quick add and edit sheets as a user would, with clicks, keys,
 * swipes and typed text, over a test database. Results are read back from the list model, the
 * visible texts, the router's location, the stored rows and the sync queue. Loading and saving
 * finish later than the call that starts them, so most checks wait for a state; a check without a
 * wait states that the effect must be immediate. A modal dialog holds up the action that opens it,
 * so the timer that answers it has to be armed beforehand.
 */
#include "core/l10n/common_texts.h"
#include "core/sync/sync_queue_dao.h"
#include "features/catalogue/ui/catalogue_feature.h"
#include "features/contacts/ui/contacts_feature.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/products/providers/low_stock_threshold_notifier.h"
#include "features/products/providers/product_category_list_provider.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/products/ui/models/product_list_model.h"
#include "features/products/ui/products_feature.h"
#include "features/products/ui/screens/product_list_screen.h"
#include "features/products/ui/widgets/product_tile_delegate.h"
#include "features/products/ui/widgets/quick_product_sheets.h"
#include "shared/router/router.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/model_watch.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QKeySequence>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace catalogue_records;

namespace {

// The order of these rows is not relied on: a test that queues two entries sorts them by id before
// looking at one.
QList<SyncQueueData> queued(AppContext& ctx) {
    return await(ctx.syncQueue().getAll());
}

// The three products cover the three stock states: Tea with 40 is well stocked, Coffee with 4 is
// low, and Bread, given no quantity, is out of stock. By name they list as Bread, Coffee, Tea, so
// the actions on row 0 meet Bread.
void seedCatalogue(AppDatabase& db) {
    const QString drinks = category(db, "Drinks");
    category(db, "Bakery");
    product(db, {.name = "Tea",
                 .sellingPrice = 12.5,
                 .code = QString("TEA-01"),
                 .nameAr = QString::fromUtf8("شاي"),
                 .categoryId = drinks,
                 .quantity = 40});
    product(db, {.name = "Coffee",
                 .sellingPrice = 30,
                 .nameAr = QString::fromUtf8("قهوة"),
                 .categoryId = drinks,
                 .quantity = 4});
    product(db, {.name = "Bread", .sellingPrice = 2, .nameAr = QString::fromUtf8("خبز")});
}

// Answers the next confirmation dialog.
void answerNextDialog(bool confirm) {
    // Must be called before the action that opens the dialog, because that action does not return
    // until the dialog is answered; the timer fires inside the dialog's own event loop. If no
    // dialog is open yet it tries again every 50 ms, so call it only where a dialog will follow.
    QTimer::singleShot(50, [confirm] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return answerNextDialog(confirm);
        auto* button = dialog->findChild<LButton*>(confirm ? "confirmButton" : "cancelButton");
        button->click();
    });
}

// The columns of `image` inside `area` holding a pixel far from the
// area's most common colour: the extent of what was drawn there.
std::pair<int, int> inkSpan(const QImage& image, const QRect& area) {
    // The area must be non-empty and lie inside the image. Its coordinates are used directly as
    // pixel positions, which fits a picture grabbed at a device pixel ratio of 1.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    // Dereferencing a QHash iterator gives the value, so the comparison is between counts; key()
    // then turns the winning entry back into its colour.
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](int a, int b) { return a < b; }).key();
    // Both stay at -1 when nothing stands out from the background. The grey levels must differ by
    // more than 60 of 255, which leaves out the faint edges of smoothed letters.
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qAbs(qGray(image.pixel(x, y)) - qGray(background)) > 60) {
                if (first < 0)
                    first = x;
                // Columns are visited from left to right, so the latest hit is the rightmost. One
                // pixel is enough for a column, hence the break to the next.
                last = x;
                break;
            }
    return {first, last};
}

// Covers the rows loaded so far, not the whole table: with 25 products it gives 20 names until the
// second page is in.
QStringList shownNames(ProductListScreen& screen) {
    QStringList names;
    for (int row = 0; row < screen.model().rowCount(); ++row)
        names << screen.model().productAt(row).name;
    return names;
}

// Every role text of the loaded rows, for "does the list show X".
QStringList rowTexts(ProductListScreen& screen) {
    QStringList texts;
    const ProductListModel& model = screen.model();
    for (int row = 0; row < model.rowCount(); ++row)
        for (int role :
             {int(Qt::DisplayRole), int(ProductListModel::CodeRole),
              int(ProductListModel::PriceTextRole), int(ProductListModel::QuantityTextRole),
              int(ProductListModel::StockLabelRole)})
            texts << model.index(row).data(role).toString();
    return texts;
}

// The product screens over the fixture's context, as the feature builds them.
struct Products {
    explicit Products(AppContext& ctx)
        : contacts(ctx)
        , catalogue(ctx)
        , feature(ctx, contacts, catalogue) {}
    // Without an image loader the pointer is null, and the tests here run the screen that way.
    ProductListScreen::Services services(AppContext& ctx, NetworkImageLoader* images = nullptr) {
        return {.repository = feature.repository(),
                .database = ctx.database(),
                .lowStockThreshold = feature.lowStockThreshold(),
                .categories = feature.categories(),
                .images = images};
    }
    // Members are built in the order they are declared, whatever the initialiser list says. The
    // products feature takes the other two, so it has to come last, and it is destroyed first.
    ContactsFeature contacts;
    CatalogueFeature catalogue;
    ProductsFeature feature;
};

// Shows the list of 25 products and scrolls to its end, which loads the
// second page.
bool scrollToSecondPage(ProductListScreen& screen) {
    // The window is kept low so that 20 rows do not fit and there is something to scroll.
    screen.resize(500, 500);
    screen.show();
    if (!QTest::qWaitFor([&] { return screen.model().rowCount() == 20; }, kTestWaitMs))
        return false;
    // The scroll range is worked out by the layout, which can come after the rows have arrived.
    // Moving the bar while its maximum is still 0 would change nothing and load no page.
    QScrollBar* bar = screen.view()->verticalScrollBar();
    if (!QTest::qWaitFor([&] { return bar->maximum() > 0; }, kTestWaitMs))
        return false;
    bar->setValue(bar->maximum());
    return QTest::qWaitFor([&] { return screen.model().rowCount() == 25; }, kTestWaitMs);
}

// Drags the row from its end towards its start, past a third of its width.
void swipe(QListView* view, int row) {
    // The row must be laid out and in view, since the mouse positions come from its rectangle. The
    // end of a row is its right side, or its left side in a mirrored layout, and the drag runs
    // from 10 pixels inside one edge to 10 pixels inside the other.
    const QRect box = view->visualRect(view->model()->index(row, 0));
    QWidget* viewport = view->viewport();
    const int y = box.center().y();
    const QPoint end(view->isRightToLeft() ? box.left() + 10 : box.right() - 10, y);
    const QPoint start(view->isRightToLeft() ? box.right() - 10 : box.left() + 10, y);
    QTest::mousePress(viewport, Qt::LeftButton, {}, end);
    // The event is built by hand to say that the left button is held during the move. The button
    // argument is NoButton because a move does not itself press or release one.
    QMouseEvent move(QEvent::MouseMove, QPointF(start), viewport->mapToGlobal(QPointF(start)),
                     Qt::NoButton, Qt::LeftButton, {});
    // sendEvent delivers the move before it returns, so the list has seen the drag by the time of
    // the release.
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start);
}

} // namespace

// In these tests the fixture is declared first, then the features, then the screen. Destruction
// runs the other way, so the screen goes while the database and repositories it refers to still
// exist.
class TestProductScreens : public QObject {
    Q_OBJECT

private slots:
    // 25 products make one full page of 20 and a second of 5. The short page is the last, so the
    // list must then report that there is no more.
    void listPagesAsItScrolls() {
        AppFixture fixture;
        for (int i = 0; i < 25; ++i)
            product(fixture.ctx().database(), {.name = QString("P%1").arg(i, 2, 10, QChar('0'))});
        Products products(fixture.ctx());
        ProductListScreen screen(products.services(fixture.ctx()));
        QVERIFY(scrollToSecondPage(screen));
        QTRY_VERIFY(!screen.list().state().hasMore);
    }

    void searchAndStockMarks() {
        AppFixture fixture;
        seedCatalogue(fixture.ctx().database());
        Products products(fixture.ctx());
        ProductListScreen screen(products.services(fixture.ctx()));
        watchModel(&screen.model());
        screen.show();
        QTRY_COMPARE(shownNames(screen), (QStringList{"Bread", "Coffee", "Tea"}));
        const QStringList texts = rowTexts(screen);
        // At the starting threshold Coffee's 4 counts as low. Stock is shown with one decimal
        // ("40.0") and prices with two ("12.50").
        QVERIFY(texts.contains("Low Stock"));
        QVERIFY(texts.contains("Out of Stock"));
        QVERIFY(texts.contains("40.0"));
        QVERIFY(texts.contains("12.50"));
        QVERIFY(texts.contains("TEA-01"));

        // A new threshold recolours the rows that stay.
        QSignalSpy changed(&screen.model(), &QAbstractItemModel::dataChanged);
        // Coffee's 4 is above the new threshold of 2, so its mark has to go. The signal is counted
        // without a wait: it must come during this call, and once for the change, not once per
        // row.
        products.feature.lowStockThreshold().setThreshold(2);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!rowTexts(screen).contains("Low Stock"));

        auto* search = findVisible<LSearchBar>(&screen, "productSearch");
        // The stored code is "TEA-01", so this finds it by part of the code and in the other
        // letter case.
        search->setText("tea-0");
        QTRY_COMPARE(shownNames(screen), QStringList{"Tea"});
    }

    // In a button's text Qt takes a single & as the mark of a keyboard shortcut and does not draw
    // it. The name therefore has to be set with the sign doubled, as "Dairy && Eggs", to be shown
    // as it stands.
    void categoryChipShowsItsNameAsItStands() {
        AppFixture fixture;
        category(fixture.ctx().database(), "Dairy & Eggs");
        Products products(fixture.ctx());
        ProductListScreen screen(products.services(fixture.ctx()));
        screen.show();
        // Gives null while the categories are still loading, which is what the wait below relies
        // on.
        const auto chipFor = [&]() -> QPushButton* {
            for (QPushButton* button : screen.findChildren<QPushButton*>())
                if (button->text().startsWith("Dairy"))
                    return button;
            return nullptr;
        };
        QTRY_VERIFY(chipFor());
        QPushButton* chip = chipFor();
        QVERIFY(QKeySequence::mnemonic(chip->text()).isEmpty());
        // text() returns a copy, so replacing the doubled sign here does not alter the chip.
        QCOMPARE(chip->text().replace("&&", "&"), QString("Dairy & Eggs"));
    }

    // The swipe asks first; a confirmed deletion takes the one row out, the
    // other rows stay as they are (no reset), and the queue has the change.
    void swipeDeletesAfterConfirmation() {
        // Swipes the same row twice, once answered with cancel and once with confirm, and tells
        // from the model's signals how the list changed, not just what it shows afterwards.
        AppFixture fixture;
        seedCatalogue(fixture.ctx().database());
        Products products(fixture.ctx());
        ProductListScreen screen(products.services(fixture.ctx()));
        watchModel(&screen.model());
        screen.resize(500, 500);
        screen.show();
        QTRY_COMPARE(screen.model().rowCount(), 3);

        answerNextDialog(false);
        swipe(screen.view(), 0);
        // Nothing should change after a cancel, so there is no new state to wait for; a round trip
        // through the database takes the place of that wait.
        await(fixture.ctx().database().run([](Session&) {}));
        QCOMPARE(screen.model().rowCount(), 3);
        QVERIFY(queued(fixture.ctx()).isEmpty());

        // The spies start after the cancelled swipe, so their counts belong to the confirmed
        // deletion alone.
        QSignalSpy removed(&screen.model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&screen.model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&screen.model(), &QAbstractItemModel::rowsInserted);
        answerNextDialog(true);
        swipe(screen.view(), 0);
        QTRY_COMPARE(shownNames(screen), (QStringList{"Coffee", "Tea"}));
        QTRY_COMPARE(MessageBar::currentText(&screen), QString("Product deleted"));
        // The write's own re-read finds nothing else to change.
        QTRY_VERIFY(!screen.list().state().isRefreshing);
        await(fixture.ctx().database().run([](Session&) {}));
        // Waits a second time, because a refresh may start only after the database has reported
        // the write; the counts below are to include what that refresh does.
        QTRY_VERIFY(!screen.list().state().isRefreshing);
        QCOMPARE(removed.size(), 1);
        // rowsRemoved carries the parent, the first row and the last row, so argument 1 is the
        // first removed row.
        QCOMPARE(removed.first().at(1).toInt(), 0);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(queued(fixture.ctx()).size(), 1);
        QCOMPARE(queued(fixture.ctx()).front().operation, QString("delete"));
    }

    // A deletion that fails (the product gone from the file since the list
    // read it) says so on the list and queues nothing.
    void aFailedDeletionIsShown() {
        AppFixture fixture;
        seedCatalogue(fixture.ctx().database());
        Products products(fixture.ctx());
        ProductListScreen screen(products.services(fixture.ctx()));
        screen.resize(500, 500);
        screen.show();
        QTRY_COMPARE(screen.model().rowCount(), 3);
        const QString id = screen.model().productAt(0).id;
        // Deletes the row with a plain statement, past the repository, so the swipe acts on a
        // product that the list still shows and the table no longer has.
        await(fixture.ctx().database().run([id](Session& s) {
            s.customStatement(QStringLiteral("DELETE FROM products WHERE id = '%1'").arg(id));
        }));
        answerNextDialog(true);
        swipe(screen.view(), 0);
        // An error line built from an empty text gives the fixed beginning of the message. The
        // test needs no copy of that wording, and the reason is checked on its own below.
        QTRY_VERIFY(MessageBar::currentText(&screen).startsWith(
            CommonTexts::current().errorLine(QString())));
        QVERIFY(MessageBar::currentText(&screen).contains("Product not found"));
        QVERIFY(queued(fixture.ctx()).isEmpty());
    }

    // A right click on a row opens its menu: the quick edit of that row's
    // product, and the deletion, which asks first.
    void rowMenuOffersQuickEditAndDelete() {
        // Opens the menu twice, since triggering an action ends its use: first for the quick edit,
        // then for the deletion.
        AppFixture fixture;
        seedCatalogue(fixture.ctx().database());
        Products products(fixture.ctx());
        ProductListScreen screen(products.services(fixture.ctx()));
        screen.resize(500, 500);
        screen.show();
        QTRY_COMPARE(screen.model().rowCount(), 3);
        const QString first = screen.model().productAt(0).name;
        // The menu has to open without blocking: the event call must return before the menu can be
        // looked up by its name among the screen's children.
        const auto openMenu = [&]() -> QMenu* {
            QListView* view = screen.view();
            const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
            QContextMenuEvent click(QContextMenuEvent::Mouse, at,
                                    view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &click);
            return screen.findChild<QMenu*>("productActions");
        };
        // The menu may be deleted once it has closed. QPointer turns null in that case, so the
        // later checks can ask before they close it.
        QPointer<QMenu> menu = openMenu();
        QVERIFY(menu);
        QStringList names;
        for (const QAction* action : menu->actions())
            names << action->objectName();
        QCOMPARE(names, (QStringList{"quickEdit", "delete"}));

        // The quick edit shows that row's figures.
        std::optional<QString> quantity;
        // Runs inside the sheet's modal loop, reads the field and closes the sheet so that
        // trigger() can return. If another window or none is active, quantity stays empty and the
        // comparison below fails.
        QTimer::singleShot(0, [&quantity] {
            auto* sheet = qobject_cast<QuickEditProductSheet*>(QApplication::activeModalWidget());
            if (!sheet)
                return;
            quantity = sheet->quantityField()->text();
            sheet->reject();
        });
        menu->findChild<QAction*>("quickEdit")->trigger();
        // A second sheet for the same product, never shown, supplies the expected text, so the
        // test does not repeat how the number is written.
        const QuickEditProductSheet expected(products.feature.repository(),
                                             screen.model().productAt(0));
        QCOMPARE(quantity, std::optional(expected.quantityField()->text()));
        if (menu)
            menu->close();

        menu = openMenu();
        QVERIFY(menu);
        answerNextDialog(true);
        menu->findChild<QAction*>("delete")->trigger();
        QTRY_VERIFY(!shownNames(screen).contains(first));
        QTRY_COMPARE(MessageBar::currentText(&screen), QString("Product deleted"));
        if (menu)
            menu->close();
    }

    // Products written by a pull while the list is open show without any
    // action, and a product deleted elsewhere leaves as one removed row while
    // the scroll position holds.
    void listFollowsTheDatabase() {
        // Uses a sync fixture with a served answer in place of the app fixture, so the repository,
        // threshold and categories that the screen needs are built by hand here.
        SyncTestFixture sync;
        sync.serve("/product/list", listAnswer("products", parseJson(R"([
            {"id": 100, "name": "Green tea", "selling_price": 9.5, "quantity": 20},
            {"id": 101, "name": "Black tea", "selling_price": 8, "quantity": 10}])")
                                                               .toArray()));
        QLocale::setDefault(QLocale(QLocale::English));
        SyncQueueDao queue(sync.db);
        ProductRepository repository(sync.db, queue);
        LowStockThresholdNotifier threshold(sync.preferences);
        ProductCategoryListProvider categories(repository);
        // Names beginning with Z sort behind both pulled teas, so the new rows land above the ones
        // on screen.
        for (int i = 0; i < 30; ++i)
            product(sync.db, {.name = QString("Z%1").arg(i, 2, 10, QChar('0'))});
        ProductListScreen screen({repository, sync.db, threshold, categories});
        screen.resize(500, 400);
        screen.show();
        QTRY_COMPARE(screen.model().rowCount(), 20);
        QScrollBar* bar = screen.view()->verticalScrollBar();
        // Position 150 must be well inside the scroll range; at the very end, a row leaving the
        // list could push the bar back by itself.
        QTRY_VERIFY(bar->maximum() > 200);
        bar->setValue(150);

        awaitTask(sync.service->syncEntityByName("products"));
        // The loaded window keeps its size: the pulled rows come in at their
        // places, the last two move on to the next page.
        QTRY_COMPARE(shownNames(screen).mid(0, 3), (QStringList{"Black tea", "Green tea", "Z00"}));
        QCOMPARE(screen.model().rowCount(), 20);
        // Of the 20 loaded rows two are now teas, which leaves 18 for Z00 to Z17.
        QCOMPARE(shownNames(screen).last(), "Z17");
        QVERIFY(screen.list().state().hasMore);
        QCOMPARE(bar->value(), 150);

        QSignalSpy removed(&screen.model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&screen.model(), &QAbstractItemModel::modelReset);
        // Two teas and Z00 to Z04 come before it, so Z05 is at row 7.
        const QString z05 = screen.model().productAt(7).id;
        // Calls the repository directly, past the screen, so the list can learn of the deletion
        // only from the database.
        awaitTask(repository.remove(z05));
        QTRY_COMPARE(removed.size(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 7);
        QCOMPARE(reset.size(), 0);
        QVERIFY(!shownNames(screen).contains("Z05"));
        QCOMPARE(bar->value(), 150);
    }

    // The list starts in its empty state and must leave it when the first products arrive: the
    // view is shown again and the message goes.
    void listOpenedBeforeAPullShowsThePulledProducts() {
        SyncTestFixture sync;
        sync.serve("/product/list", listAnswer("products", parseJson(R"([
            {"id": 100, "name": "Green tea", "selling_price": 9.5, "quantity": 20}])")
                                                               .toArray()));
        QLocale::setDefault(QLocale(QLocale::English));
        SyncQueueDao queue(sync.db);
        ProductRepository repository(sync.db, queue);
        LowStockThresholdNotifier threshold(sync.preferences);
        ProductCategoryListProvider categories(repository);
        ProductListScreen screen({repository, sync.db, threshold, categories});
        watchModel(&screen.model());
        screen.show();
        QTRY_VERIFY(visibleTexts(&screen).contains("No products found"));
        awaitTask(sync.service->syncEntityByName("products"));
        QTRY_COMPARE(shownNames(screen), QStringList{"Green tea"});
        // isVisibleTo asks whether the view would show if the screen does, so it tests the switch
        // from the empty state and not the window.
        QVERIFY(screen.view()->isVisibleTo(&screen));
        QVERIFY(!visibleTexts(&screen).contains("No products found"));
    }

    void refreshButtonReloads() {
        AppFixture fixture;
        Products products(fixture.ctx());
        ProductListScreen screen(products.services(fixture.ctx()));
        watchModel(&screen.model());
        screen.show();
        auto* refresh = findVisible<QToolButton>(&screen, "refreshButton");
        QVERIFY(refresh);
        QCOMPARE(refresh->toolTip(), QString("Refresh"));
        // The first load has to be over, or the loading state seen after the click could still be
        // that one.
        QTRY_VERIFY(!screen.list().state().isLoading);
        refresh->click();
        // Checked without a wait: the click itself must put the list into loading.
        QVERIFY(screen.list().state().isLoading);
        QTRY_VERIFY(!screen.list().state().isLoading);
    }

    void rowOpensItsDetailAndTheListStartsAfreshOnReturn_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("tap") << false;
        QTest::newRow("enter") << true;
    }

    // Opens a row of the second page by click or by Enter, goes back, and expects the list to
    // start again from its first page.
    void rowOpensItsDetailAndTheListStartsAfreshOnReturn() {
        QFETCH(bool, byKey);
        AppFixture fixture;
        QStringList ids;
        for (int i = 0; i < 25; ++i)
            ids << product(fixture.ctx().database(),
                           {.name = QString("P%1").arg(i, 2, 10, QChar('0'))});
        // The profile and the features have to be in place before the router is asked to go to a
        // product page.
        fixture.holdAdministratorProfile();
        fixture.addFeatures();
        Router& router = fixture.router();
        router.go("/products");
        auto& feature = fixture.feature<ProductsFeature>();
        ProductListScreen screen({.repository = feature.repository(),
                                  .database = fixture.ctx().database(),
                                  .lowStockThreshold = feature.lowStockThreshold(),
                                  .categories = feature.categories(),
                                  .router = &router});
        QVERIFY(scrollToSecondPage(screen));

        QListView* view = screen.view();
        // Row 22 exists only once the second page is loaded, so this needs the scroll above to
        // have succeeded.
        const QModelIndex row = screen.model().index(22);
        // The click below goes to the row's place in the viewport, so the row must be scrolled
        // into view first.
        view->scrollTo(row);
        if (byKey) {
            // Key presses need an active window and a focused list; the current index then decides
            // which row Enter opens.
            screen.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&screen));
            view->setFocus();
            view->setCurrentIndex(row);
            QTest::keyClick(view, Qt::Key_Return);
        } else {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
        }
        // The ids were collected in name order, P00 to P24, so they line up with the rows of the
        // list.
        QCOMPARE(router.currentLocation(), "/products/detail/" + ids[22]);

        // Back from it the first page loads again (the load starts at once).
        router.pop();
        QVERIFY(screen.list().state().isLoading);
        QTRY_VERIFY(!screen.list().state().isLoading);
        QCOMPARE(screen.model().productAt(0).id, ids[0]);
        // One opening, one reload.
        router.push("/products/detail/" + ids[0]);
        router.pop();
        // This page was opened through the router and not from the list, so coming back must not
        // load again; a listener left over from the first opening would do so.
        QVERIFY(!screen.list().state().isLoading);
    }

    // Saves once with bad input and once with good input that has stray blanks, and checks that
    // the first attempt queues nothing.
    void quickAddChecksThenCreates() {
        AppFixture fixture;
        Products products(fixture.ctx());
        ProductRepository& repository = products.feature.repository();
        QuickAddProductSheet sheet(repository);
        sheet.show();
        sheet.nameField()->setText("   ");
        // A negative price gets the same message as a missing one.
        sheet.sellingPriceField()->setText("-1");
        sheet.save();
        QCOMPARE(sheet.nameField()->error(), QString("This field is required"));
        QCOMPARE(sheet.sellingPriceField()->error(), QString("This field is required"));
        // "inf" and "nan" can pass as numbers in a text-to-double conversion, so they are tried
        // beside plain text and the empty field.
        for (const char* refused : {"abc", "inf", "nan", ""}) {
            sheet.sellingPriceField()->setText(refused);
            QVERIFY(!sheet.sellingPriceField()->validate());
        }
        QVERIFY(queued(fixture.ctx()).isEmpty());

        sheet.nameField()->setText("  Tea  ");
        sheet.nameArField()->setText("  ");
        sheet.sellingPriceField()->setText(" 12.5 ");
        sheet.codeField()->setText("  ");
        sheet.save();
        // Saving ends later than the call. An open dialog's result is 0, so waiting for Accepted
        // also shows that the save succeeded.
        QTRY_COMPARE(sheet.result(), int(QDialog::Accepted));
        const auto page = await(repository.getPage({}));
        QCOMPARE(page.size(), 1);
        QCOMPARE(page[0].name, QString("Tea"));
        // Code and Arabic name held blanks alone and are stored as absent, not as empty texts; the
        // name is stored trimmed.
        QVERIFY(!page[0].code && !page[0].nameAr);
        QCOMPARE(page[0].sellingPrice, 12.5);
    }

    void quickEditShowsAndSavesTheFourFigures() {
        AppFixture fixture;
        Products products(fixture.ctx());
        ProductRepository& repository = products.feature.repository();
        const QString id = product(fixture.ctx().database(), {.name = "Tea", .quantity = 7});
        const Product stored = *await(repository.getById(id));
        QuickEditProductSheet sheet(repository, stored);
        sheet.show();
        QCOMPARE(sheet.quantityField()->text(), QString("7.0"));
        // The price was not set in this test; 1.0 is what the record helper gives a product by
        // default.
        QCOMPARE(sheet.sellingPriceField()->text(), QString("1.0"));
        // A figure the parser refuses is shown under its field and saves nothing.
        sheet.quantityField()->setText("7,5");
        sheet.save();
        QCOMPARE(sheet.quantityField()->error(), QString("Enter a valid number"));
        QVERIFY(queued(fixture.ctx()).isEmpty());
        sheet.quantityField()->setText("7.0");
        // An emptied price is accepted and saved as 0, unlike a figure that cannot be read.
        sheet.purchasePriceField()->setText("");
        sheet.taxField()->setText("5");
        sheet.save();
        QTRY_COMPARE(sheet.result(), int(QDialog::Accepted));
        const Product saved = *await(repository.getById(id));
        QCOMPARE(saved.purchasePrice, 0.0);
        QCOMPARE(saved.tax, 5.0);
        QCOMPARE(saved.quantity, 7.0);
        QCOMPARE(queued(fixture.ctx()).front().operation, QString("update"));
        // The stock typed as it showed is no change and is not sent: other
        // tills move it too. A stock typed otherwise is.
        QVERIFY(!queued(fixture.ctx()).front().payload.contains(R"("quantity")"));
        // Opened from the product as saved, so its stock starts at 7 and typing 8 counts as a
        // change.
        QuickEditProductSheet again(repository, saved);
        again.show();
        again.quantityField()->setText("8");
        again.save();
        QTRY_COMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(await(repository.getById(id))->quantity, 8.0);
        QList<SyncQueueData> rows = queued(fixture.ctx());
        QCOMPARE(rows.size(), 2);
        std::sort(rows.begin(), rows.end(),
                  [](const auto& x, const auto& y) { return x.id < y.id; });
        QVERIFY(rows[1].payload.contains(R"("quantity":8.0)"));
    }

    // The stock of a product with variants is theirs: shown, not edited.
    void quickEditShowsTheVariantsStockReadOnly() {
        // Creating a variant with 4.5 replaces the product's own stock of 3. The sheet shows that
        // figure, and saving it must leave it at 4.5.
        AppFixture fixture;
        Products products(fixture.ctx());
        const QString id = product(fixture.ctx().database(), {.name = "Shirt", .quantity = 3});
        await(products.feature.variants().create(id, {.name = "S", .quantity = 4.5}));
        QuickEditProductSheet sheet(products.feature.repository(),
                                    *await(products.feature.repository().getById(id)));
        sheet.show();
        QCOMPARE(sheet.quantityField()->text(), QString("4.5"));
        QVERIFY(sheet.quantityField()->lineEdit()->isReadOnly());
        QVERIFY(visibleTexts(&sheet).contains("Sum of the variants' stock"));
        sheet.save();
        QTRY_COMPARE(sheet.result(), int(QDialog::Accepted));
        QCOMPARE(await(products.feature.repository().getById(id))->quantity, 4.5);
    }

    // The header's add button and the empty list's action open the product form.
    void addButtonsOpenTheForm_data() {
        // An empty name in the button column stands for the button inside the empty state, which
        // is found by its type.
        QTest::addColumn<QString>("button");
        QTest::newRow("header") << "addProductButton";
        QTest::newRow("empty list") << "";
    }
    // No products are seeded, so the header's button and the empty state are both on the screen.
    void addButtonsOpenTheForm() {
        QFETCH(QString, button);
        AppFixture fixture;
        fixture.holdAdministratorProfile();
        fixture.addFeatures();
        fixture.router().go("/products");
        auto& feature = fixture.feature<ProductsFeature>();
        ProductListScreen screen({.repository = feature.repository(),
                                  .database = fixture.ctx().database(),
                                  .lowStockThreshold = feature.lowStockThreshold(),
                                  .categories = feature.categories(),
                                  .router = &fixture.router()});
        screen.show();
        QPushButton* add = nullptr;
        if (button.isEmpty()) {
            // The empty state appears only when the first load has come back without rows, so it
            // is waited for before its button is looked up.
            QTRY_VERIFY(findVisible<LEmptyState>(&screen, {}) != nullptr);
            add = findVisible<LEmptyState>(&screen, {})->findChild<QPushButton*>();
        } else {
            add = findVisible<LButton>(&screen, button);
        }
        QVERIFY(add);
        add->click();
        QCOMPARE(fixture.router().currentLocation(), QString("/products/add"));
        // The location alone does not prove that a page exists for it, so the matching screen is
        // built as well and known by its object name. The caller owns the widget, hence the
        // unique_ptr.
        std::unique_ptr<QWidget> form(fixture.router().buildScreen(
            matchLocation(fixture.router().currentLocation()).value()));
        QCOMPARE(form->objectName(), QString("addEditProductScreen"));
    }

    // Mirrored layouts: the name and, under it, the code both start at the
    // picture's side, whatever the direction of their own text.
    void tileTextsStartAtThePicture_data() {
        // The last row puts a Latin name into a mirrored layout, where a text aligned by its own
        // direction would start on the wrong side.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("arabicName");
        QTest::newRow("English") << "en" << true;
        QTest::newRow("Arabic") << "ar" << true;
        QTest::newRow("Arabic, no Arabic name") << "ar" << false;
    }
    // Takes the areas for name and code from the delegate, then looks in a picture of the list for
    // where the letters really begin. The areas alone would not show a text aligned to the wrong
    // side within its area.
    void tileTextsStartAtThePicture() {
        QFETCH(QString, language);
        QFETCH(bool, arabicName);
        AppFixture fixture(language);
        const bool rtl = language == "ar";
        // The direction applies to the whole application, so it is set before the screen is built
        // and put back at the end for the tests that follow.
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        product(fixture.ctx().database(),
                {.name = "Tea",
                 .sellingPrice = 12.5,
                 .code = QString("TEA-01"),
                 .nameAr = arabicName ? std::optional(QString::fromUtf8("شاي")) : std::nullopt,
                 .quantity = 40});
        Products products(fixture.ctx());
        ProductListScreen screen(products.services(fixture.ctx()));
        screen.resize(640, 300);
        screen.show();
        QTRY_COMPARE(screen.model().rowCount(), 1);
        QListView* view = screen.view();
        QCOMPARE(view->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        QStyleOptionViewItem option;
        option.initFrom(view);
        // partsOf works from the rectangle in the option, so it must be the one the row is painted
        // in; the areas then fit the grabbed viewport.
        option.rect = view->visualRect(screen.model().index(0));
        const auto parts = screen.delegate()->partsOf(option, screen.model().index(0));
        const QImage image = view->viewport()->grab().toImage();
        QVERIFY(parts.code.top() > parts.name.top());
        const auto [nameLeft, nameRight] = inkSpan(image, parts.name);
        const auto [codeLeft, codeRight] = inkSpan(image, parts.code);
        // A span of -1 means that no letters were found, and then the comparisons below would mean
        // nothing.
        QVERIFY(nameLeft >= 0 && codeLeft >= 0);
        if (rtl) {
            QVERIFY(parts.picture.left() > parts.quantity.right());
            // Letters leave slightly different gaps at their edges, so the two lines may differ by
            // up to 3 pixels.
            QVERIFY2(qAbs(nameRight - codeRight) <= 3,
                     qPrintable(QString("%1 vs %2").arg(nameRight).arg(codeRight)));
            // Being aligned with each other is not enough: the texts must also begin within 40
            // pixels of the picture and not at the far end of the row.
            QVERIFY(codeRight < parts.picture.left() && codeRight > parts.picture.left() - 40);
        } else {
            QVERIFY(parts.picture.right() < parts.quantity.left());
            QVERIFY2(qAbs(nameLeft - codeLeft) <= 3,
                     qPrintable(QString("%1 vs %2").arg(nameLeft).arg(codeLeft)));
            QVERIFY(codeLeft > parts.picture.right() && codeLeft < parts.picture.right() + 40);
        }
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

LUMORA_TEST_MAIN(TestProductScreens)
#include "tst_product_screens.moc"
