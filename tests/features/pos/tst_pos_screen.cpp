// The point-of-sale screen as a cashier uses it: products added by a tap and
// by a code typed with Enter, variants, a box unit, quantity and discount
// edits, refused numbers, the customer pick, clearing the cart. Real
// database file, real widgets offscreen, built through the feature.

#include "core/l10n/common_texts.h"
#include "features/pos/providers/cart_notifier.h"
#include "features/pos/providers/checkout_state.h"
#include "features/pos/providers/pos_product_filter.h"
#include "features/pos/ui/pos_feature.h"
#include "features/pos/ui/screens/checkout_sheet.h"
#include "features/pos/ui/screens/pos_screen.h"
#include "features/pos/ui/widgets/cart_line_delegate.h"
#include "features/pos/ui/widgets/cart_line_model.h"
#include "features/pos/ui/widgets/cart_panel.h"
#include "features/pos/ui/widgets/customer_picker.h"
#include "features/pos/ui/widgets/pos_product_card_delegate.h"
#include "features/pos/ui/widgets/pos_product_grid.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/products/ui/models/product_list_model.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/test_main.h"
#include "support/typing.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QListView>
#include <QListWidget>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QTimer>
#include <QToolButton>

using namespace catalogue_records;

namespace {

// Keeps the database worker busy until released, as a long write would: the
// calls made meanwhile wait behind it. Released at the latest when it goes.
class HeldWorker {
public:
    // The job blocks the worker thread on the semaphore's first permit. It captures its own copy
    // of the shared pointer, so the semaphore outlives this object if the job is still waking up
    // when the object goes.
    explicit HeldWorker(Database& db)
        : m_free(std::make_shared<QSemaphore>())
        , m_job(db.run([free = m_free](Session&) { free->acquire(); })) {}
    // Gives the permit only if release() did not, so a test that stops early on a failed check
    // still lets the worker go on. It does not wait for the job to end.
    ~HeldWorker() {
        if (!m_released)
            m_free->release();
    }
    // Frees the worker and returns once the blocking job has ended. The job is moved into await,
    // so this can be called once per object.
    void release() {
        // Set before anything else, so the destructor does not hand out a second permit even if
        // the await throws.
        m_released = true;
        m_free->release();
        await(std::move(m_job));
    }

private:
    // Shared by this object and the lambda that runs on the worker.
    std::shared_ptr<QSemaphore> m_free;
    // Declared after m_free because members are initialised in this order and the job's lambda
    // copies m_free.
    QCoro::Task<void> m_job;
    bool m_released = false;
};

// What a test has to say about a product. The defaults let it name just the values it is about: a
// product given only a name costs 1.0, has 10 in stock and carries no code.
struct Item {
    QString name;
    double price = 1.0;
    double quantity = 10.0;
    std::optional<QString> code{};
};

// Passes the item on to the shared record helper and returns the new product's id.
QString addProduct(AppDatabase& db, const Item& item) {
    return product(db, {.name = item.name,
                        .sellingPrice = item.price,
                        .code = item.code,
                        .quantity = item.quantity});
}

// Stores a variant of an existing product and returns its id. Stock and price belong to the
// variant itself and may differ from the product's.
QString addVariant(AppDatabase& db, const QString& productId, const QString& name, double quantity,
                   double price, const std::optional<QString>& barcode = {}) {
    // Rises through the whole run, across tests, so a variant added later sorts after an earlier
    // one. Only the relative order matters: Red added before Blue is expected at row 0, Blue at
    // row 1.
    static qint64 order = 0;
    const QString id = newId();
    auto row = ProductVariantsCompanion::insert(id, productId, name);
    row.sortOrder = ++order;
    row.quantity = quantity;
    row.sellingPrice = price;
    row.barcode = barcode;
    // Waits for the write, so the row is stored before the caller opens a screen that reads it.
    await(db.insert(db.productVariants(), row));
    return id;
}

// Stores a contact and returns its id. With `customer` false the row is a supplier and not a
// customer, which gives the picker test someone it must leave out.
QString addCustomer(AppDatabase& db, const QString& name, const QString& phone,
                    bool customer = true) {
    const QString id = newId();
    auto row = ContactsCompanion::insert(id, name);
    row.phone = phone;
    row.isCustomer = customer;
    row.isSupplier = !customer;
    await(db.insert(db.contacts(), row));
    return id;
}

// Answers the next modal question (the clear-cart confirmation).
void answerNextQuestion(bool confirm) {
    // Call this before the click that opens the question. The click does not return until the
    // dialog is answered, so the answer has to come from a timer that fires inside the dialog's
    // own event loop.
    QTimer::singleShot(0, [confirm] {
        // If the dialog is not up yet, or another modal widget is in front, the function queues
        // itself again and looks at the next turn of the event loop.
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != "confirmDialog")
            return answerNextQuestion(confirm);
        // Presses the real button, so the dialog closes the way it does for a user and the waiting
        // click handler gets its answer.
        dialog->findChild<LButton*>(confirm ? "confirmButton" : "cancelButton")->click();
    });
}

} // namespace

// Each test fills the database, opens the screen, acts on its widgets and then checks the cart,
// filter or checkout state that the feature holds. The helpers come first; the slots after them
// are the tests, and a slot ending in _data supplies the rows for the test it is named after.
class TestPosScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> fixture;
    // Declared after the fixture, so it is destroyed first even without cleanup(): the screen
    // works on state that the fixture's feature owns.
    std::unique_ptr<PosScreen> screen;

    // Looked up on each call, not kept, because some tests replace the fixture to change the
    // language and must then reach the new one's database and cart.
    AppDatabase& db() { return fixture->ctx().database(); }
    PosFeature& pos() { return fixture->feature<PosFeature>(); }
    CartNotifier& cart() { return pos().cart(); }

    // Shows a new screen in place of any earlier one. The cart and the filter live in the feature,
    // so they carry over from one screen to the next within a test. The default width is enough
    // for the cart panel to stand beside the grid, which the tests that use cartPanel() straight
    // away rely on.
    void open(int width = 1000) {
        screen.reset(pos().makePosScreen());
        screen->resize(width, 760);
        screen->show();
        // The clicks below are aimed at real geometry, so the window must be up first. A failure
        // here leaves only this helper; the test itself runs on with the failure recorded.
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    }

    // Waits for the grid to list `count` products.
    void waitForGrid(int count) {
        // Waits for the read to end before counting, so rows left from an earlier answer are not
        // taken for the new one.
        QTRY_VERIFY(!pos().gridProducts().state().isLoading);
        QTRY_COMPARE(screen->gridModel().rowCount(), count);
    }

    // The row of the first product with this stored name, or -1 if the grid does not list it.
    int gridRow(const QString& name) {
        ProductListModel& model = screen->gridModel();
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.productAt(row).name == name)
                return row;
        return -1;
    }

    // Sends a real mouse click to the middle of the product's cell, so it passes through the
    // view's own event handling. visualRect is in viewport coordinates, which is why the click
    // goes to the viewport and not to the view.
    void tapCard(const QString& name) {
        const int row = gridRow(name);
        QVERIFY2(row >= 0, qPrintable(name));
        QListView* view = screen->grid()->view();
        const QRect cell = view->visualRect(screen->gridModel().index(row));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }

    QString message() { return MessageBar::currentText(screen.get()); }

    // Taps a part of the cart line at `row` as the cashier would.
    void tapLinePart(int row, CartLineDelegate::Part part) {
        // The parts of a line are painted by the delegate and are not widgets, so there is no
        // child to find and click. The helper asks the delegate which part lies at a point and
        // clicks the first point that answers with the wanted one.
        CartPanel* panel = screen->cartPanel();
        QVERIFY(panel);
        QListView* view = panel->view();
        // The line may reach the panel's model a little after the cart changed, so its row is
        // waited for.
        QTRY_VERIFY(panel->model().rowCount() > row);
        // The option is filled from the view itself: same rectangle, direction and font. partAt
        // works out the layout from these, so a difference here would put the parts somewhere
        // other than where they are drawn.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(panel->model().index(row));
        option.direction = view->layoutDirection();
        option.font = view->font();
        auto* delegate = static_cast<CartLineDelegate*>(view->itemDelegate());
        // Scans the line from the top left in steps of two pixels. That is fine enough for any
        // part at least two pixels wide and high, and takes a quarter of the calls a full scan
        // would.
        for (int y = option.rect.top(); y <= option.rect.bottom(); y += 2)
            for (int x = option.rect.left(); x <= option.rect.right(); x += 2)
                if (delegate->partAt(option, panel->model().index(row), {x, y}) == part) {
                    // Clicks the point that matched, which lies at the part's upper edge and not
                    // at its centre.
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, y));
                    return;
                }
        // Throws instead of using a check macro, which would return from this helper alone and let
        // the test go on as if the tap had happened.
        throw std::runtime_error("part not found on the line");
    }

    // The child once it shows; the test stops when it does not.
    template <class W> W* waitForChild(const QString& name) {
        // The search starts at the window and not at the screen, so a sheet or dialog that hangs
        // on the window is found as well.
        W* found = nullptr;
        // QTRY_VERIFY leaves a failed check with a bare return, which does not compile in a
        // function that returns a pointer. Inside the lambda it does, but it then leaves only the
        // lambda, so the result is tested again below.
        [&] { QTRY_VERIFY((found = screen->window()->findChild<W*>(name)) != nullptr); }();
        if (!found)
            throw std::runtime_error("no " + name.toStdString());
        return found;
    }

    void typeInto(LTextField* field, const QString& text) { retypeLine(field->lineEdit(), text); }

    // The screen in a window beside a side menu of 260 pixels, shown. The
    // test owns the screen: the window only lends it room and gives it back.
    auto besideASideMenu(int width, int height) {
        // Runs when the host goes out of scope. A QWidget deletes its children, so the screen is
        // taken out first; otherwise the unique_ptr that owns it would delete it a second time.
        const auto giveBack = [this](QWidget* host) {
            screen->setParent(nullptr);
            delete host;
        };
        // The deleter captures `this`, so its type is part of the pointer's type and the lambda
        // itself has to be passed in. From here on, a return or an exception still gives the
        // screen back.
        std::unique_ptr<QWidget, decltype(giveBack)> host(new QWidget, giveBack);
        auto* row = new QHBoxLayout(host.get());
        // Without margins the menu and the screen share the window's full width.
        row->setContentsMargins(0, 0, 0, 0);
        auto* menu = new QWidget(host.get());
        menu->setFixedWidth(260);
        row->addWidget(menu);
        // Adding the screen to the layout makes the host its parent. The stretch of 1 gives it
        // what the menu leaves: at most 540 of 800 pixels, or 840 of 1100.
        row->addWidget(screen.get(), 1);
        host->resize(width, height);
        host->show();
        return host;
    }

private slots:
    // Each test, and each data row of a test, gets its own application in English, so no cart,
    // filter or record is left from the one before.
    void init() {
        fixture = std::make_unique<AppFixture>("en");
        fixture->addFeatures();
    }
    void cleanup() {
        // The screen goes first, while the feature state it is connected to still exists.
        screen.reset();
        fixture.reset();
    }

    void gridColumnsFollowItsWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The widths sit on both sides of each step: 599 gives 2 columns and 600 gives 3, 899
        // still gives 3 and 900 gives 4. Only the first pair spells out its type; the others take
        // it from there.
        for (const auto& [width, columns] : {std::pair{599, 2}, {600, 3}, {899, 3}, {900, 4}})
            QTest::addRow("%d", width) << width << columns;
    }
    // The rule is a static function of the width, so no screen is needed to check it.
    void gridColumnsFollowItsWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(PosProductGrid::columnsFor(width), columns);
    }

    // Beside a side menu the cart panel shares the screen's own width: it
    // stands beside the grid only where both keep their texts whole, else
    // the cart button opens it as a sheet.
    void cartPanelBesideTheGridWhereBothFit_data() {
        // The width of the whole window, of which the menu takes 260 pixels.
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("wide");
        QTest::newRow("800 beside a menu") << 800 << false;
        QTest::newRow("1100 beside a menu") << 1100 << true;
        QTest::newRow("1366 beside a menu") << 1366 << true;
    }
    void cartPanelBesideTheGridWhereBothFit() {
        QFETCH(int, window);
        QFETCH(bool, wide);
        screen.reset(pos().makePosScreen());
        const auto host = besideASideMenu(window, 760);
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        // The screen settles on a layout once it has its real width, so this is waited for. The
        // button is then checked at once, since it must be there exactly when the panel is not.
        QTRY_COMPARE(screen->isWide(), wide);
        QCOMPARE(screen->findChild<QToolButton*>("cartButton")->isVisible(), !wide);
    }

    // At 800 pixels beside a side menu the cards keep the page's margin,
    // the search field's edges, in either reading direction: the leading
    // card starts where the field does, the trailing one ends within it.
    void gridCardsKeepThePageMargin_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void gridCardsKeepThePageMargin() {
        QFETCH(Qt::LayoutDirection, direction);
        // The direction is set for the whole application before the screen is built, and the guard
        // puts it back on any way out, including a failed check, so later tests still read left to
        // right.
        QApplication::setLayoutDirection(direction);
        const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        // Enough products to overflow the window's height, because the check below needs the
        // scroll bar.
        for (int i = 0; i < 6; ++i)
            addProduct(db(), {.name = QString("Tea %1").arg(i), .quantity = 5});
        screen.reset(pos().makePosScreen());
        const auto host = besideASideMenu(800, 720);
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        waitForGrid(6);
        QListView* view = screen->grid()->view();
        // The scroll bar takes width from the cards, so they are measured only after it has
        // appeared.
        QTRY_VERIFY(view->verticalScrollBar()->isVisible());
        auto* search = screen->findChild<LSearchBar*>("posSearch");
        // The field and the cards have different parents, so both are mapped to the screen's
        // coordinates before they are compared.
        const int pageStart = search->mapTo(screen.get(), QPoint(0, 0)).x();
        const int pageEnd = pageStart + search->width();
        const int columns = PosProductGrid::columnsFor(screen->grid()->width());
        // The two edges start at the opposite extremes, so the first card measured replaces them
        // both.
        int cardsStart = screen->width();
        int cardsEnd = 0;
        // The first row of cards is enough: it has one card in each column. Taking the smallest
        // and largest edges makes the loop independent of the reading direction, in which index 0
        // may be the leftmost or the rightmost card.
        for (int i = 0; i < columns; ++i) {
            // visualRect gives the whole cell. The card is drawn inside it with this margin on
            // each side, and it is the card's edge that has to line up with the field.
            const int m = PosProductCardDelegate::cellMargin;
            const QRect card =
                view->visualRect(screen->gridModel().index(i)).adjusted(m, m, -m, -m);
            const int left = view->viewport()->mapTo(screen.get(), card.topLeft()).x();
            cardsStart = std::min(cardsStart, left);
            cardsEnd = std::max(cardsEnd, left + card.width());
        }
        // Printed when a check fails, so the pixel positions can be read from the test log.
        const QString place = QString("cards %1-%2, page %3-%4")
                                  .arg(cardsStart)
                                  .arg(cardsEnd)
                                  .arg(pageStart)
                                  .arg(pageEnd);
        QVERIFY2(cardsStart >= pageStart && cardsEnd <= pageEnd, qPrintable(place));
        // Only the leading edge has to match to the pixel, the left one or, from right to left,
        // the right one. The trailing edge may fall short of the page's end, as the check above
        // allows.
        QVERIFY2(direction == Qt::LeftToRight ? cardsStart == pageStart : cardsEnd == pageEnd,
                 qPrintable(place));
    }

    // A card fills its cell, at any width the grid takes: the rows of cards
    // follow each other without a band between them, and the cards keep
    // their shape.
    void gridCardsFillTheirCells_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("1100") << 1100;
        QTest::newRow("1500") << 1500;
        QTest::newRow("700") << 700;
    }
    void gridCardsFillTheirCells() {
        QFETCH(int, width);
        // There must be more products than columns, because the checks below read the first cell
        // of the second row.
        for (int i = 0; i < 8; ++i)
            addProduct(db(), {.name = QString("Tea %1").arg(i), .quantity = 5});
        screen.reset(pos().makePosScreen());
        screen->resize(width, 720);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        waitForGrid(8);
        QListView* view = screen->grid()->view();
        const auto cell = [&](int row) { return view->visualRect(screen->gridModel().index(row)); };
        // As first shown, then after the window was made wider.
        for (const int shown : {width, width + 400}) {
            // In the first pass this leaves the size as it is; in the second it widens the window
            // by 400 pixels, so the cells have to be worked out anew.
            screen->resize(shown, 720);
            const int columns = PosProductGrid::columnsFor(screen->grid()->width());
            // The view lays its items out again some time after the resize, so the first
            // comparison waits. The ones after it then read a settled layout.
            QTRY_COMPARE(cell(0).size(), view->gridSize());
            // The last cell of the first row is level with the first one, and the next cell starts
            // a new row at the same left edge. Together they show that the row holds exactly the
            // expected number of columns.
            QCOMPARE(cell(columns - 1).top(), cell(0).top());
            QCOMPARE(cell(columns).left(), cell(0).left());
            // QRect::bottom() is the last pixel inside the rectangle, so the next row must start
            // one below it. A cell with top 0 and height 300 has bottom 299, and the row after it
            // starts at 300.
            QCOMPARE(cell(columns).top(), cell(0).bottom() + 1);
            // The margin lies on both sides in each dimension, hence twice.
            const QSize card = cell(0).size() - 2 * QSize(PosProductCardDelegate::cellMargin,
                                                          PosProductCardDelegate::cellMargin);
            // Width to height is 0.72, as in a card of 180 by 250. The tolerance allows for sides
            // rounded to whole pixels.
            QVERIFY2(std::abs(card.width() / double(card.height()) - 0.72) < 0.01,
                     qPrintable(QString("%1x%2").arg(card.width()).arg(card.height())));
        }
    }

    // Until a read has said what there is, the grid shows its loading face,
    // not "No products found": at first, and when the catalogue comes in
    // (a write to the products) after an empty answer.
    void gridLoadsBeforeItSaysNothingIsThere() {
        // Names what the grid shows at this moment. The order matters: the loading and empty faces
        // are asked about first, and the cards count only when neither is visible.
        const auto face = [this] {
            auto* grid = screen->grid();
            if (grid->findChild<LLoadingShimmer*>()->isVisible())
                return QString("loading");
            if (grid->findChild<LEmptyState*>()->isVisible())
                return QString("empty");
            return grid->view()->isVisible() ? QString("cards") : QString("other");
        };
        // The worker is busy (with the sync's writes, say): the first read waits.
        HeldWorker starting(db());
        // The screen's first read queues up behind the held job, so the loading face can be
        // checked without racing against the answer.
        open();
        QCOMPARE(face(), QString("loading"));
        // The read now runs on a database without products, and its answer turns the grid to the
        // empty face.
        starting.release();
        QTRY_COMPARE(face(), QString("empty"));

        // And again when the catalogue comes in.
        HeldWorker writing(db());
        auto row = ProductsCompanion::insert(newId(), "Tea", 2);
        row.quantity = 5;
        // The insert is queued behind the second held job and has stored nothing yet. Its task is
        // kept so that it can be awaited after the release; awaiting it here would never end.
        auto storing = db().insert(db().products(), row);
        // Announces the change by hand while the write is still waiting. The grid asks again, gets
        // no answer yet, and must go back from the empty face to the loading one.
        emit db().tablesChanged({QStringLiteral("products")});
        QCOMPARE(face(), QString("loading"));
        writing.release();
        await(std::move(storing));
        QTRY_COMPARE(face(), QString("cards"));
    }

    // Half a unit shows as 0 because the part below a whole is dropped. 99 is the largest number
    // shown in full; from 100 on the badge reads 99+.
    void cartBadgeCountsWholeUnits_data() {
        QTest::addColumn<double>("units");
        QTest::addColumn<QString>("shown");
        QTest::newRow("half") << 0.5 << "0";
        QTest::newRow("99") << 99.0 << "99";
        QTest::newRow("100") << 100.0 << "99+";
    }
    void cartBadgeCountsWholeUnits() {
        QFETCH(double, units);
        QFETCH(QString, shown);
        QCOMPARE(PosScreen::badgeText(units), shown);
    }

    void addByTap_data() {
        QTest::addColumn<double>("stock");
        QTest::addColumn<int>("taps");
        QTest::addColumn<QString>("said");
        QTest::addColumn<double>("quantity");
        QTest::newRow("added") << 5.0 << 1 << "Added to cart: Tea" << 1.0;
        QTest::newRow("added twice") << 5.0 << 2 << "Added to cart: Tea" << 2.0;
        QTest::newRow("out of stock") << 0.0 << 1 << "Tea: Out of Stock" << 0.0;
        // The first tap brings the line to 1, which 1.7 covers. The second would need 2, so it is
        // refused, the message gives the stock as the whole number 1, and the cart stays at 1.
        QTest::newRow("stock reached, shown whole") << 1.7 << 2 << "Tea: Out of Stock (1)" << 1.0;
    }
    void addByTap() {
        QFETCH(double, stock);
        QFETCH(int, taps);
        QFETCH(QString, said);
        QFETCH(double, quantity);
        addProduct(db(), {.name = "Tea", .price = 2.5, .quantity = stock});
        open();
        waitForGrid(1);
        for (int i = 0; i < taps; ++i) {
            // Each tap says something once its variants were read.
            delete screen->findChild<QLabel*>("messageBar");
            // The message of the tap before has just been deleted, so a text that appears now
            // belongs to this tap. Without that, the wait below would pass at once on the old text
            // and the next tap would come too early.
            tapCard("Tea");
            QTRY_VERIFY(!message().isEmpty());
        }
        QTRY_COMPARE(message(), said);
        // Covers the refused taps as well: a product out of stock leaves the count at 0.
        QCOMPARE(cart().state().itemCount(), quantity);
    }

    void addByCodeWithEnter_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("said");
        // The name expected on the cart line; empty when nothing should be added.
        QTest::addColumn<QString>("line");
        QTest::newRow("product code") << "TEA-01"
                                      << "Added to cart: Tea"
                                      << "Tea";
        QTest::newRow("unknown code") << "NOPE-9"
                                      << "Product not found"
                                      << "";
    }
    void addByCodeWithEnter() {
        QFETCH(QString, code);
        QFETCH(QString, said);
        QFETCH(QString, line);
        addProduct(db(), {.name = "Tea", .price = 2.5, .quantity = 5, .code = QString("TEA-01")});
        open();
        waitForGrid(1);
        QTest::keyClicks(screen->searchBar(), code);
        // Enter is what hands the typed text over as a code. The result is read from the message,
        // since the lookup answers later.
        QTest::keyClick(screen->searchBar(), Qt::Key_Return);
        QTRY_COMPARE(message(), said);
        // One comparison for both rows: the cart must be empty exactly when no line is expected.
        QCOMPARE(cart().state().items.isEmpty(), line.isEmpty());
        if (!line.isEmpty())
            QCOMPARE(cart().state().items.first().displayName(), line);
    }

    // A product with variants asks which one; one out of stock cannot be
    // chosen, closing the sheet adds nothing, and a variant's barcode typed
    // with Enter opens the same sheet.
    void variantsAreChosenOnTheSheet() {
        const QString shirt = addProduct(db(), {.name = "Shirt", .price = 20, .quantity = 3});
        // Red has stock and its own price of 21 against the shirt's 20, so the price on the line
        // tells which of the two was taken. Blue has no stock and is the one that cannot be
        // chosen.
        addVariant(db(), shirt, "Red", 3, 21, QString("RED-1"));
        addVariant(db(), shirt, "Blue", 0, 22);
        open();
        waitForGrid(1);

        tapCard("Shirt");
        auto* sheet = waitForChild<LBottomSheet>("variantSheet");
        auto* list = sheet->findChild<QListView*>("variantList");
        // The sheet may show before its variants are read, so both the model and its two rows are
        // waited for.
        QTRY_VERIFY(list->model() && list->model()->rowCount() == 2);
        // Row 1 is Blue. It is checked twice: its flags say it is disabled, and the click that
        // follows must leave the cart empty.
        QVERIFY(!(list->model()->flags(list->model()->index(1, 0)) & Qt::ItemIsEnabled));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 0)).center());
        QVERIFY(cart().state().isEmpty());
        sheet->findChild<QToolButton*>("closeVariantSheet")->click();
        // Waits until the closed sheet is really gone. The second half looks for a sheet by the
        // same name and could otherwise pick up this one.
        QTRY_VERIFY(!screen->window()->findChild<LBottomSheet*>("variantSheet"));
        QVERIFY(cart().state().isEmpty());
        QVERIFY(message().isEmpty());

        QTest::keyClicks(screen->searchBar(), "RED-1");
        QTest::keyClick(screen->searchBar(), Qt::Key_Return);
        // The barcode belongs to Red, yet nothing is added directly: the sheet opens and the
        // variant is still chosen by a click.
        sheet = waitForChild<LBottomSheet>("variantSheet");
        list = sheet->findChild<QListView*>("variantList");
        QTRY_VERIFY(list->model() && list->model()->rowCount() == 2);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        QTRY_COMPARE(message(), QString("Added to cart: Shirt - Red"));
        QCOMPARE(cart().state().items.size(), 1);
        // The variant's price of 21, not the product's 20.
        QCOMPARE(cart().state().items.first().price, 21.0);
    }

    // Choosing the box on the unit chip sells the line per box: its price,
    // the discount's upper bound and the totals follow the box.
    void aBoxUnitRepricesTheLine() {
        const QString piece = unit(db(), "Piece");
        const QString box = unit(db(), "Box");
        // One box holds 12 pieces. The soap costs 1.5 per piece, so a box comes to 12 × 1.5 = 18.
        await(db().insert(db().unitConversions(),
                          UnitConversionsCompanion::insert(piece, box, 12.0)));
        const QString id = newId();
        auto row = ProductsCompanion::insert(id, "Soap", 1.5);
        row.quantity = 100;
        // The price and the stock of 100 are per piece. The box becomes available through the
        // conversion and the multi-unit flag.
        row.unitId = piece;
        row.multiUnitEnabled = true;
        await(db().insert(db().products(), row));
        open();
        waitForGrid(1);
        tapCard("Soap");
        QTRY_COMPARE(cart().state().items.size(), 1);
        // The chip shows once the product's units are read.
        QTRY_COMPARE(screen->cartPanel()->model().unitsOf(id).size(), 2);

        tapLinePart(0, CartLineDelegate::Part::unitChip);
        auto* picker = waitForChild<LBottomSheet>("unitPicker");
        auto* units = picker->findChild<QListWidget*>("unitList");
        // The piece the product is kept in comes first, the box second.
        QCOMPARE(units->count(), 2);
        QCOMPARE(units->item(1)->text(), QString("Box"));
        QTest::mouseClick(units->viewport(), Qt::LeftButton, {},
                          units->visualItemRect(units->item(1)).center());
        QTRY_COMPARE(cart().state().items.first().unitName, std::optional<QString>("Box"));
        // The cart still holds one line of quantity 1, now a box, so the line's price and the
        // grand total are both 18.
        QCOMPARE(cart().state().items.first().price, 18.0);
        QCOMPARE(cart().state().grandTotal(), 18.0);

        // The discount dialog holds it to the box's price.
        cart().updateItemDiscount(cart().state().items.first().cartKey(), 1.0);
        tapLinePart(0, CartLineDelegate::Part::discount);
        auto* dialog = waitForChild<QDialog>("itemDiscountDialog");
        // 25 is more than the box's price, so saving is expected to store 18, the highest discount
        // the line can take. Held to the price of a piece, it would have stopped at 1.5.
        typeInto(dialog->findChild<LTextField*>("discountField"), "25");
        dialog->findChild<LButton*>("saveButton")->click();
        QTRY_COMPARE(cart().state().items.first().discount, 18.0);
    }

    void quantityEdits() {
        addProduct(db(), {.name = "Tea", .price = 4, .quantity = 50});
        open();
        waitForGrid(1);
        tapCard("Tea");
        QTRY_COMPARE(cart().state().itemCount(), 1.0);
        tapLinePart(0, CartLineDelegate::Part::plus);
        QTRY_COMPARE(cart().state().itemCount(), 2.0);

        // A line total works the quantity out; a quantity typed afterwards wins.
        tapLinePart(0, CartLineDelegate::Part::editPrice);
        auto* dialog = waitForChild<QDialog>("cartLineEditDialog");
        auto* quantity = dialog->findChild<LTextField*>("quantityField");
        auto* total = dialog->findChild<LTextField*>("totalField");
        // Two at 4 each.
        QCOMPARE(total->text(), QString("8.00"));
        // 10 / 4 = 2.5, filled into the quantity field while the total is typed.
        typeInto(total, "10");
        QCOMPARE(quantity->text(), QString("2.50"));
        QCOMPARE(dialog->findChild<QLabel*>("editNote")->text(),
                 QString("Quantity will be auto-calculated from total price."));
        // The other way round, 3 × 4 = 12 goes into the total. From now on the quantity counts as
        // typed by hand.
        typeInto(quantity, "3");
        QCOMPARE(total->text(), QString("12.00"));
        // 40 would work out to 10, but the typed quantity of 3 stays, and 3 is what Save stores.
        typeInto(total, "40");
        QCOMPARE(quantity->text(), QString("3"));
        dialog->findChild<LButton*>("saveButton")->click();
        QTRY_COMPARE(cart().state().itemCount(), 3.0);

        tapLinePart(0, CartLineDelegate::Part::minus);
        QTRY_COMPARE(cart().state().itemCount(), 2.0);
        // Takes the whole line out at once, although its quantity is still 2.
        tapLinePart(0, CartLineDelegate::Part::remove);
        QTRY_VERIFY(cart().state().isEmpty());
    }

    // A number the shared parser refuses is marked under its field, and
    // Save then saves nothing and keeps the dialog open.
    void aRefusedNumberIsMarked_data() {
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<QString>("fieldName");
        // The part to tap travels through the data table as an int and is cast back in the test.
        QTest::addColumn<int>("part");
        QTest::newRow("quantity") << "cartLineEditDialog"
                                  << "quantityField" << int(CartLineDelegate::Part::editPrice);
        QTest::newRow("discount") << "itemDiscountDialog"
                                  << "discountField" << int(CartLineDelegate::Part::discount);
    }
    void aRefusedNumberIsMarked() {
        QFETCH(QString, dialogName);
        QFETCH(QString, fieldName);
        QFETCH(int, part);
        addProduct(db(), {.name = "Tea", .price = 4, .quantity = 50});
        open();
        waitForGrid(1);
        // Two taps make a quantity of 2, which differs from what a single tap gives, so the check
        // at the end can tell an untouched line from a reset one.
        tapCard("Tea");
        tapCard("Tea");
        QTRY_COMPARE(cart().state().itemCount(), 2.0);
        cart().updateItemDiscount(cart().state().items.first().cartKey(), 0.5);
        tapLinePart(0, CartLineDelegate::Part(part));
        auto* dialog = waitForChild<QDialog>(dialogName);
        auto* field = dialog->findChild<LTextField*>(fieldName);
        // The comma is not taken as a decimal separator here: the text is refused, not read as 1.5
        // or 15.
        typeInto(field, "1,5");
        QCOMPARE(field->error(), std::optional(CommonTexts::english().enterValidNumber));
        // A valid number clears the mark while typing, before Save is pressed. The next text must
        // therefore set it afresh.
        typeInto(field, "1.5");
        QCOMPARE(field->error(), std::nullopt);
        typeInto(field, "abc");
        QCOMPARE(field->error(), std::optional(CommonTexts::english().enterValidNumber));
        dialog->findChild<LButton*>("saveButton")->click();
        // Lets the events queued by the click run, so a dialog that was about to close would have
        // done so before it is looked at.
        QCoreApplication::processEvents();
        QVERIFY(dialog->isVisible());
        QCOMPARE(field->error(), std::optional(CommonTexts::english().enterValidNumber));
        // Neither value may change, whichever of the two dialogs the row opens.
        QCOMPARE(cart().state().items.first().quantity, 2.0);
        QCOMPARE(cart().state().items.first().discount, 0.5);
    }

    // The quantity dialog saves a quantity above zero, typed on either
    // keyboard, or a line total that works one out. Anything else is marked
    // under its field in the language in force, saves nothing and keeps the
    // dialog open.
    void quantityDialogSavesOnlyAQuantityAboveZero_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("text");
        // Empty when saved.
        QTest::addColumn<QString>("mark");
        // The quantity on the line after Save. It starts at 2, so 2.0 in a row means that nothing
        // was saved.
        QTest::addColumn<double>("saved");
        QTest::newRow("arabic-indic three") << "en"
                                            << "quantityField"
                                            << "٣"
                                            << "" << 3.0;
        QTest::newRow("arabic decimal separator, arabic") << "ar"
                                                          << "quantityField"
                                                          << "١٫٥"
                                                          << "" << 1.5;
        // The total is 10 and the price 4, so the quantity saved is 10 / 4 = 2.5.
        QTest::newRow("arabic-indic total") << "ar"
                                            << "totalField"
                                            << "١٠"
                                            << "" << 2.5;
        // An empty field has a message of its own, different from the one for zero and the one for
        // text that is no number.
        QTest::newRow("empty") << "en"
                               << "quantityField"
                               << ""
                               << "This field is required" << 2.0;
        QTest::newRow("empty, arabic") << "ar"
                                       << "quantityField"
                                       << ""
                                       << "هذا الحقل مطلوب" << 2.0;
        QTest::newRow("zero") << "en"
                              << "quantityField"
                              << "0"
                              << "Enter a quantity above zero" << 2.0;
        QTest::newRow("negative, arabic") << "ar"
                                          << "quantityField"
                                          << "-٢"
                                          << "أدخل كمية أكبر من صفر" << 2.0;
        // A total of zero works out to a quantity of zero, so the mark is expected under the
        // quantity field although the text went into the total.
        QTest::newRow("a total of zero") << "en"
                                         << "totalField"
                                         << "0"
                                         << "Enter a quantity above zero" << 2.0;
        QTest::newRow("not a number, arabic") << "ar"
                                              << "quantityField"
                                              << "abc"
                                              << "أدخل رقماً صالحاً" << 2.0;
    }
    void quantityDialogSavesOnlyAQuantityAboveZero() {
        QFETCH(QString, language);
        QFETCH(QString, fieldName);
        QFETCH(QString, text);
        QFETCH(QString, mark);
        QFETCH(double, saved);
        // Replaces the English fixture made by init(). This has to happen before anything is added
        // or opened, since the records and the screen belong to one fixture.
        fixture = std::make_unique<AppFixture>(language);
        fixture->addFeatures();
        addProduct(db(), {.name = "Tea", .price = 4, .quantity = 50});
        open();
        waitForGrid(1);
        tapCard("Tea");
        QTRY_COMPARE(cart().state().itemCount(), 1.0);
        // Sets 2 directly, so the value the line starts from differs from the 1 that a tap gives.
        cart().updateQuantity(cart().state().items.first().cartKey(), 2);
        tapLinePart(0, CartLineDelegate::Part::editPrice);
        // A QPointer turns null if the dialog is deleted after closing, so both outcomes can be
        // checked without touching a dead object.
        QPointer<QDialog> dialog = waitForChild<QDialog>("cartLineEditDialog");
        typeInto(dialog->findChild<LTextField*>(fieldName), text);
        dialog->findChild<LButton*>("saveButton")->click();
        QCoreApplication::processEvents();
        if (mark.isEmpty()) {
            QTRY_VERIFY(!dialog || !dialog->isVisible());
        } else {
            QVERIFY(dialog && dialog->isVisible());
            // The mark is read from the quantity field in each refused row, including the one that
            // types into the total.
            QCOMPARE(dialog->findChild<LTextField*>("quantityField")->error(), std::optional(mark));
        }
        QCOMPARE(cart().state().items.first().quantity, saved);
    }

    // A cart line reads its product's (and variant's) name in the reading
    // language, as every other list does, or the name without an Arabic one.
    void cartLinesReadTheirNames_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("english") << "en" << QStringList{"Tea", "Shirt - Red", "Cups"};
        // Cups has no Arabic name and therefore reads the same in both languages.
        QTest::newRow("arabic") << "ar" << QStringList{"شاي", "قميص - أحمر", "Cups"};
    }
    void cartLinesReadTheirNames() {
        QFETCH(QString, language);
        QFETCH(QStringList, shown);
        fixture = std::make_unique<AppFixture>(language);
        fixture->addFeatures();
        // Reads the stored row back by its id, because the cart takes whole products and not ids.
        // The result is dereferenced without a check: the ids passed in were stored just before.
        const auto productOf = [this](const QString& id) {
            return *await(db().run([id](Session& s) {
                return s.selectSingle(Product::table(), {.where = "id = ?", .args = {id}});
            }));
        };
        const QString tea = product(db(), {.name = "Tea", .nameAr = QString("شاي"), .quantity = 5});
        const QString shirt =
            product(db(), {.name = "Shirt", .nameAr = QString("قميص"), .quantity = 5});
        const QString red = addVariant(db(), shirt, "Red", 5, 3);
        // addVariant takes no Arabic name, so it is written to the row afterwards. This must come
        // before the variant is read for the cart below.
        await(db().run([red](Session& s) {
            s.customUpdate("UPDATE product_variants SET name_ar = 'أحمر' WHERE id = ?", {red},
                           {"product_variants"});
        }));
        const QString cups = product(db(), {.name = "Cups", .quantity = 5});
        open();
        // The products go straight into the cart, without taps, since only the names on the lines
        // matter here. They are listed in the order they were added.
        cart().addProduct(productOf(tea));
        cart().addVariant(*await(db().run([red](Session& s) {
            return s.selectSingle(ProductVariant::table(), {.where = "id = ?", .args = {red}});
        })),
                          productOf(shirt));
        cart().addProduct(productOf(cups));
        const QAbstractItemModel& lines = screen->cartPanel()->model();
        QTRY_COMPARE(lines.rowCount(), 3);
        QStringList names;
        // Reads the display text of each line, which is what the view draws.
        for (int row = 0; row < lines.rowCount(); ++row)
            names << lines.index(row, 0).data().toString();
        QCOMPARE(names, shown);
        // What is stored and sent keeps the names as they are.
        QCOMPARE(cart().state().items[1].displayName(), QString("Shirt - Red"));
    }

    // The search field shows the search the grid filters by: the one kept
    // from an earlier screen (a sign-out and in again builds a new one),
    // and none once something else (a category chip) cleared it.
    void theSearchFieldShowsWhatTheGridFilters() {
        addProduct(db(), {.name = "Tea"});
        addProduct(db(), {.name = "Coffee"});
        open();
        waitForGrid(2);
        auto* search = screen->findChild<LSearchBar*>("posSearch");
        retypeLine(search, "Tea");
        QTRY_COMPARE(screen->gridModel().rowCount(), 1);

        // Builds a second screen while the feature, and the search it holds, stay the same.
        open();
        // The old field went with the old screen, so the pointer has to be looked up again before
        // it is used.
        search = screen->findChild<LSearchBar*>("posSearch");
        // Compared without waiting: the new field must show the kept search as soon as the screen
        // is up.
        QCOMPARE(search->text(), QString("Tea"));
        QTRY_COMPARE(screen->gridModel().rowCount(), 1);
        // Clears the search in the filter and not in the field, as another part of the screen
        // would. The field must follow at once, and the grid once it has read again.
        pos().productFilter().setSearchQuery(QString());
        QCOMPARE(search->text(), QString());
        QTRY_COMPARE(screen->gridModel().rowCount(), 2);
    }

    // The clear action asks first; the empty cart says how to fill it.
    void clearingTheCartAsksFirst() {
        addProduct(db(), {.name = "Tea", .price = 4, .quantity = 50});
        open();
        waitForGrid(1);
        tapCard("Tea");
        QTRY_VERIFY(!cart().state().isEmpty());
        auto* clear = screen->cartPanel()->findChild<QPushButton*>("clearCartButton");
        QVERIFY(clear->isVisible());
        // Queued before the click, because the click returns only after the question is answered.
        answerNextQuestion(false);
        clear->click();
        // Cancel leaves the line in place. The same button is then pressed again and confirmed.
        QVERIFY(!cart().state().isEmpty());
        answerNextQuestion(true);
        clear->click();
        QVERIFY(cart().state().isEmpty());
        QVERIFY(!clear->isVisible());
        QVERIFY(visibleTexts(screen->cartPanel()).contains("Cart is empty"));
        // Asks whether the button would show if the panel did, so a panel hidden for another
        // reason cannot make this pass.
        QVERIFY(!screen->cartPanel()->checkoutButton()->isVisibleTo(screen->cartPanel()));
    }

    // Narrow: the cart button's badge counts whole units; the cart opens as a sheet.
    void narrowWindowOpensTheCartAsASheet() {
        // The stock of 200 leaves room for the 100 units set further down.
        addProduct(db(), {.name = "Tea", .price = 4, .quantity = 200});
        open(400);
        waitForGrid(1);
        QVERIFY(!screen->isWide());
        // An empty cart shows no badge at all, not a 0.
        QVERIFY(!screen->cartBadge()->isVisible());
        tapCard("Tea");
        QTRY_VERIFY(screen->cartBadge()->isVisible());
        QCOMPARE(screen->cartBadge()->text(), QString("1"));
        cart().updateQuantity(cart().state().items.first().cartKey(), 100);
        QCOMPARE(screen->cartBadge()->text(), QString("99+"));
        screen->cartButton()->click();
        // The panel is looked at only after the button has opened the sheet, which must show the
        // line added before it existed.
        QVERIFY(screen->cartPanel());
        QCOMPARE(screen->cartPanel()->model().rowCount(), 1);
    }

    // In the application, the point of sale is the route "pos"; a sheet
    // open over it goes when another screen takes its place.
    void aSheetClosesWithItsScreen() {
        fixture->signIn(R"({"id":1,"email":"a@b.test","role_id":1})");
        addProduct(db(), {.name = "Tea", .price = 4, .quantity = 50});
        // Declared in the test, so the application window goes before cleanup() takes the context
        // it uses.
        LumoraApp root(fixture->ctx());
        root.resize(1000, 700);
        root.show();
        fixture->router().go("/pos");
        PosScreen* shown = nullptr;
        // This screen is built by the application for its route and is not the fixture's `screen`
        // member, so it is found in the window.
        QTRY_VERIFY((shown = root.findChild<PosScreen*>()) != nullptr);
        QPointer<CheckoutSheet> sheet = pos().openCheckout(shown);
        QVERIFY(sheet->isVisible());
        fixture->router().go("/products");
        // The QPointer turns null only when the sheet is deleted; hiding it would not be enough.
        QTRY_VERIFY(!sheet);
    }

    // The picker lists customers only, finds one by part of a phone number,
    // and the cross goes back to a walk-in sale.
    void aCustomerIsPickedInTheCheckout() {
        addProduct(db(), {.name = "Tea", .price = 4, .quantity = 50});
        // Three contacts, two of them customers. Huda's number does not contain the digits
        // searched for below, and the supplier must not show up even without a search.
        addCustomer(db(), "Huda Salem", "0501234567");
        addCustomer(db(), "Omar Nasser", "0559876543");
        addCustomer(db(), "Supplies Co", "0501111111", false);
        open();
        waitForGrid(1);
        tapCard("Tea");
        QTRY_VERIFY(!cart().state().isEmpty());
        screen->cartPanel()->checkoutButton()->click();
        auto* sheet = waitForChild<CheckoutSheet>("checkoutSheet");
        CustomerPicker* picker = sheet->customerPicker();
        // The picker starts folded, and a click on its header opens the list.
        QTest::mouseClick(picker->findChild<QWidget*>("customerHeader"), Qt::LeftButton);
        QVERIFY(picker->isExpanded());
        QTRY_COMPARE(picker->list()->model()->rowCount(), 2);
        // These digits lie in the middle of 0559876543, so the match is not tied to the start of
        // the number. That leaves Omar as the single row.
        QTest::keyClicks(picker->searchField(), "98765");
        QTRY_COMPARE(picker->list()->model()->rowCount(), 1);
        QTest::mouseClick(
            picker->list()->viewport(), Qt::LeftButton, {},
            picker->list()->visualRect(picker->list()->model()->index(0, 0)).center());
        // The pick lands in the feature's checkout state, not just in the widget, and folds the
        // picker again.
        QCOMPARE(pos().checkout().customerName(), std::optional<QString>("Omar Nasser"));
        QVERIFY(!picker->isExpanded());
        picker->findChild<QToolButton*>("clearCustomer")->click();
        // No customer id is how the checkout state holds a walk-in sale, and the header's text
        // follows it.
        QCOMPARE(pos().checkout().customerId(), std::nullopt);
        QCOMPARE(picker->findChild<QLabel*>("customerName")->text(), QString("Walk-in Customer"));
    }
};

LUMORA_TEST_MAIN(TestPosScreen)
#include "tst_pos_screen.moc"
