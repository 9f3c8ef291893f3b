// The quick entry and edit grids typed into with the keyboard, the service
// item list and form, the scanner screen, and what the application keeps of
// a screen while another is pushed over it.

#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/preferences.h"
#include "features/pos/ui/pos_feature.h"
#include "features/pos/ui/screens/pos_screen.h"
#include "features/products/ui/grids/edit_grid_model.h"
#include "features/products/ui/grids/entry_grid_model.h"
#include "features/products/ui/grids/product_grid_view.h"
#include "features/products/ui/models/service_item_list_model.h"
#include "features/products/ui/products_feature.h"
#include "features/products/ui/screens/add_edit_service_item_screen.h"
#include "features/products/ui/screens/product_list_screen.h"
#include "features/products/ui/screens/quick_product_edit_screen.h"
#include "features/products/ui/screens/quick_product_entry_screen.h"
#include "features/products/ui/screens/service_item_list_screen.h"
#include "features/scanner/ui/screens/scanner_screen.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QToolButton>

using namespace catalogue_records;

namespace {

// Signed in by the tests that open the whole application window; the others build their screens
// directly.
const QString signedInProfile = R"({"id":1,"email":"a@b.test","role_id":1})";

// Types `text` into a grid cell as a user does: the first key opens the
// cell's editor, the rest go to it, and `leave` (Tab or Enter) moves on.
void typeCell(ProductGridView* view, int row, const QString& key, const QString& text,
              Qt::Key leave = Qt::Key_Tab) {
    // The column is looked up by key because the visible columns depend on a preference, so
    // positions are not fixed.
    const QModelIndex index = view->model()->index(row, view->gridModel()->columnOf(key));
    QVERIFY(index.isValid());
    // Set each time, so the call does not depend on where the previous cell's Tab or Enter moved
    // the selection.
    view->setCurrentIndex(index);
    // `text` must have at least one character, and the first must be in Latin-1, since it is sent
    // as a single key.
    QTest::keyClick(view, text.at(0).toLatin1());
    // While a cell is being edited, indexWidget returns its editor. Null means the key did not
    // open one; QVERIFY then leaves this helper, not the calling test.
    QWidget* editor = view->indexWidget(index);
    QVERIFY(editor);
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, leave);
}

// Reads the display role, so the result is the formatted text a user sees and not the model's raw
// value.
QString cellText(ProductGridView* view, int row, const QString& key) {
    return view->model()
        ->index(row, view->gridModel()->columnOf(key))
        .data(Qt::DisplayRole)
        .toString();
}

} // namespace

// The tests share one `fixture` member that init() and cleanup() replace around each test and each
// data row. Screens and application windows are locals of the tests, so they are gone before
// cleanup() drops the application they use.
class TestProductGridScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> fixture;

    ProductsFeature& products() { return fixture->feature<ProductsFeature>(); }
    AppDatabase& db() { return fixture->ctx().database(); }
    // Ordered by id, so the latest change is the last row.
    QList<SyncQueueData> queued() {
        return await(db().select(db().syncQueue(), {.orderBy = QStringLiteral("id ASC")}));
    }

private slots:
    void init() {
        // The administrator profile is in place before the features are added, and every test
        // starts from a new database and an empty queue.
        fixture = std::make_unique<AppFixture>();
        fixture->holdAdministratorProfile();
        fixture->addFeatures();
    }
    void cleanup() { fixture.reset(); }

    // Typed with the keyboard: one complete row is created, one with a
    // refused price stays with its reason, the blank one goes.
    void entryGridCreatesTypedRows() {
        std::unique_ptr<QuickProductEntryScreen> screen(products().makeQuickEntryScreen());
        screen->resize(1100, 600);
        screen->show();
        // Waits until the window is on screen before keys are sent to the grid and its editors.
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        ProductGridView* view = screen->view();
        EntryGridModel& model = screen->model();
        // The grid opens with one blank row ready for typing.
        QCOMPARE(model.rowCount(), 1);
        typeCell(view, 0, "name", "Tea");
        // Leaves the cell with Enter instead of the default Tab; the following cell is selected
        // explicitly either way.
        typeCell(view, 0, "sellingPrice", "12.5", Qt::Key_Enter);
        typeCell(view, 0, "quantity", "7");
        QCOMPARE(cellText(view, 0, "name"), QString("Tea"));
        QCOMPARE(cellText(view, 0, "quantity"), QString("7"));
        screen->findChild<LButton*>("addRowButton")->click();
        typeCell(view, 1, "name", "Salt");
        // Digits and dots are all accepted while typing, so the text reaches the save and is
        // refused there as no number.
        typeCell(view, 1, "sellingPrice", "1.2.3");
        screen->findChild<LButton*>("addRowButton")->click();
        QCOMPARE(model.rowCount(), 3);
        // A letter never reaches a price cell.
        typeCell(view, 2, "sellingPrice", "4x");
        QCOMPARE(cellText(view, 2, "sellingPrice"), QString("4"));
        // Typing ended with a Tab that may have moved on, so the cell is selected again before
        // Delete clears it. Row 2 is then blank once more.
        view->setCurrentIndex(model.index(2, model.columnOf("sellingPrice")));
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(cellText(view, 2, "sellingPrice"), QString());

        screen->findChild<LButton*>("saveAllButton")->click();
        QTRY_VERIFY(!screen->saving());
        // The skipped one is the Salt row. The blank row is dropped without being counted.
        QCOMPARE(MessageBar::currentText(screen.get()), QString("1 product created • 1 skipped"));
        // Created and blank rows leave the grid, so the refused row is now row 0.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.rows()[0].name, QString("Salt"));
        // The row carries its own reason, which names the column at fault.
        QVERIFY(model.index(0, 0)
                    .data(ProductGridModel::ProblemRole)
                    .toString()
                    .contains("Selling Price"));
        const QList<SyncQueueData> queue = queued();
        QCOMPARE(queue.size(), 1);
        QVERIFY(queue[0].payload.contains(R"("name":"Tea")"));
        QVERIFY(queue[0].payload.contains(R"("quantity":7)"));

        // Pressing again creates nothing twice.
        screen->submit();
        // Tea has left the grid and Salt still has its bad price, so a second submit finds nothing
        // to create and the queue stays at one row.
        QTRY_VERIFY(!screen->saving());
        QCOMPARE(queued().size(), 1);
    }

    void entryGridColumnsAndRemoval() {
        // Must be written before the screen is made, which builds its columns from it.
        fixture->ctx().preferences().setText("qpe_visible_cols", R"(["brand","nameAr"])");
        std::unique_ptr<QuickProductEntryScreen> screen(products().makeQuickEntryScreen());
        screen->show();
        EntryGridModel& model = screen->model();
        QStringList keys;
        for (const GridColumn& column : model.columns())
            keys << column.key;
        // The name and the selling price appear although the preference does not list them, and
        // the order is the grid's own: "brand" comes first in the preference but last here.
        QCOMPARE(keys, (QStringList{"name", "nameAr", "sellingPrice", "brand"}));
        // Clicking the trailing cell of the only row still leaves one row, so the grid does not
        // become empty. With two rows, below, the same click removes one.
        emit screen->view()->trailingClicked(0);
        QCOMPARE(model.rowCount(), 1);
        screen->findChild<LButton*>("addRowButton")->click();
        emit screen->view()->trailingClicked(0);
        QCOMPARE(model.rowCount(), 1);
        // The button's object name is the invoice type itself, the value invoiceType() then
        // returns; the footer shows its label.
        screen->findChild<QPushButton*>("purchase_invoice")->click();
        QCOMPARE(screen->invoiceType(), QString("purchase_invoice"));
        QCOMPARE(screen->findChild<QLabel*>("footerInvoiceType")->text(),
                 QString("Purchase Invoice"));
        QCOMPARE(screen->findChild<QLabel*>("rowCount")->text(), QString("1 item"));
    }

    // Nothing loads before "Load Products"; a typed quantity marks the row
    // and its change; Save Changes writes it and loads again.
    void editGridSavesTypedChanges() {
        product(db(), {.name = "Coffee", .sellingPrice = 30, .quantity = 12});
        product(db(), {.name = "Tea", .sellingPrice = 10, .quantity = 3});
        std::unique_ptr<QuickProductEditScreen> screen(products().makeQuickEditScreen());
        screen->resize(1200, 600);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        EditGridModel& model = screen->model();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(screen->findChild<QWidget*>("emptyGrid")->isVisible());
        // Selects the low-stock filter: of the two products Tea, with 3, passes and Coffee, with
        // 12, does not.
        screen->findChild<QPushButton*>("stockLow")->click();
        screen->findChild<LButton*>("loadProductsButton")->click();
        QTRY_COMPARE(model.rowCount(), 1);
        QCOMPARE(model.rows()[0].product.name, QString("Tea"));
        screen->findChild<QPushButton*>("stockAll")->click();
        // Choosing a filter is followed by an explicit load, this time by calling the screen
        // instead of pressing its button.
        screen->loadProducts();
        QTRY_COMPARE(model.rowCount(), 2);
        ProductGridView* view = screen->view();
        // Coffee is row 0 and Tea row 1. The edit grid shows this stock as "12.0".
        QCOMPARE(cellText(view, 0, "quantity"), QString("12.0"));
        typeCell(view, 0, "quantity", "15");
        // The delta is the typed figure less the loaded one: 15 - 12 = 3.
        QCOMPARE(
            model.index(0, model.columnOf("quantity")).data(ProductGridModel::DeltaRole).toDouble(),
            3.0);
        // Retyping the price the row already has is no change, so row 1 does not count as
        // modified.
        typeCell(view, 1, "sellingPrice", "10");
        QCOMPARE(model.dirtyRows(), QList<int>{0});
        QCOMPARE(screen->findChild<QLabel*>("dirtyBadge")->text(), QString("1"));
        QCOMPARE(screen->findChild<QLabel*>("modifiedPill")->text(), QString("1 modified"));
        QCOMPARE(screen->findChild<QLabel*>("productCount")->text(), QString("2 products"));
        screen->findChild<LButton*>("saveChangesButton")->click();
        // The update, its message and the reload that follows finish at different times, so each
        // is waited for in turn before the rows are read.
        QTRY_VERIFY(!screen->saving());
        QTRY_COMPARE(MessageBar::currentText(screen.get()), QString("1 product updated"));
        QTRY_VERIFY(!screen->pages().loading());
        QCOMPARE(model.dirtyRows(), QList<int>{});
        // Read from the reloaded rows, so 15 has come back from the database and is not the
        // pending edit.
        QCOMPARE(model.rows()[0].product.quantity, 15.0);
        const QList<SyncQueueData> queue = queued();
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue[0].operation, QString("update"));
        // With no modified rows the message appears at once, without a write to wait for.
        screen->saveChanges();
        QCOMPARE(MessageBar::currentText(screen.get()), QString("No rows to save"));
    }

    // The list follows the database; the form validates, creates and edits.
    void serviceItemListAndForm() {
        // Signed in before the application window is built and sent to a page.
        fixture->signIn(signedInProfile);
        LumoraApp root(fixture->ctx());
        root.resize(1000, 700);
        root.show();
        fixture->router().go("/service-items");
        ServiceItemListScreen* list = nullptr;
        // The assignment inside the macro repeats the search on each try, because the router may
        // build the screen only after the event loop has run.
        QTRY_VERIFY((list = root.findChild<ServiceItemListScreen*>()) != nullptr);
        QTRY_VERIFY(list->findChild<QWidget*>("addServiceItemButton"));
        qobject_cast<QPushButton*>(list->findChild<QWidget*>("addServiceItemButton"))->click();
        AddEditServiceItemScreen* form = nullptr;
        QTRY_VERIFY((form = root.findChild<AddEditServiceItemScreen*>()) != nullptr);
        // A comma is refused here too, and with the message for a missing price. The name is left
        // empty, so a single save must mark both fields.
        form->findChild<LTextField*>("priceField")->setText("12,5");
        form->save();
        QCOMPARE(form->findChild<LTextField*>("nameField")->error(),
                 std::optional<QString>("This field is required"));
        QCOMPARE(form->findChild<LTextField*>("priceField")->error(),
                 std::optional<QString>("This field is required"));
        form->findChild<LTextField*>("nameField")->setText("Repair");
        form->findChild<LTextField*>("codeField")->setText("R-1");
        form->findChild<LTextField*>("priceField")->setText("100");
        // An emptied tax is allowed and is stored as 0, as checked further down.
        form->findChild<LTextField*>("taxField")->setText("");
        form->save();
        // The test does not ask the list to reload; the new row arrives because the model follows
        // the table.
        QTRY_COMPARE(list->model().rowCount(), 1);
        // The form may be destroyed or merely hidden when it closes, and either counts as closed.
        QTRY_VERIFY(!root.findChild<AddEditServiceItemScreen*>() ||
                    !root.findChild<AddEditServiceItemScreen*>()->isVisible());
        // The list is the same screen: it followed the database.
        QCOMPARE(root.findChild<ServiceItemListScreen*>(), list);
        QCOMPARE(list->model().index(0).data(ServiceItemListModel::CodeRole).toString(),
                 QString("R-1"));
        // Kept to show later that the edit wrote to this same item.
        const QString id = list->model().itemAt(0).id;
        QCOMPARE(list->model().itemAt(0).tax, 0.0);
        list->findChild<QListView*>("serviceItemList")->setCurrentIndex(list->model().index(0));
        // Opens the item as a double click or Enter would; selecting the row is not enough.
        emit list->findChild<QListView*>("serviceItemList")->activated(list->model().index(0));
        // Waits for the name as well as the form, since the fields are filled after the item has
        // been read, and an earlier form could still be found.
        QTRY_VERIFY((form = root.findChild<AddEditServiceItemScreen*>()) != nullptr &&
                    form->findChild<LTextField*>("nameField")->text() == "Repair");
        QCOMPARE(form->findChild<LTextField*>("priceField")->text(), QString("100.0"));
        form->findChild<LTextField*>("nameField")->setText("Repair+");
        form->save();
        QTRY_COMPARE(list->model().index(0).data(Qt::DisplayRole).toString(), QString("Repair+"));
        // The same id sent with PUT shows that the save updated the item instead of creating a
        // second one.
        QCOMPARE(queued().last().entityId, id);
        QCOMPARE(queued().last().method, QString("PUT"));
    }

    void scannerScreenInEachMode_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<ScanMode>("mode");
        QTest::newRow("stock take") << "/scanner?mode=stockTake" << ScanMode::stockTake;
        QTest::newRow("product search") << "/scanner?mode=productSearch" << ScanMode::productSearch;
        // A mode that is not recognised falls back to the point of sale's, just as a missing one
        // does.
        QTest::newRow("unknown") << "/scanner?mode=camera" << ScanMode::pos;
        QTest::newRow("none") << "/scanner" << ScanMode::pos;
    }
    void scannerScreenInEachMode() {
        QFETCH(QString, location);
        QFETCH(ScanMode, mode);
        // Goes through the router's own matching, so the test covers how the query string becomes
        // a mode and not just the screen.
        const auto match = matchLocation(location);
        QVERIFY(match);
        // The built screen belongs to the caller, here the unique_ptr.
        std::unique_ptr<QWidget> built(fixture->router().buildScreen(*match));
        auto* scanner = qobject_cast<ScannerScreen*>(built.get());
        QVERIFY(scanner);
        QCOMPARE(scanner->mode(), mode);
        // Without a camera the screen must still open and explain itself with a message instead of
        // failing.
        QVERIFY(!scanner->camera());
        QCOMPARE(scanner->findChild<QLabel*>("scannerMessage")->text(),
                 QString("Camera scanner is not supported on this platform"));
        QCOMPARE(scanner->findChild<QLabel*>("screenTitle")->text(), QString("Barcode Scanner"));
        // Going to the background and back changes nothing without a camera.
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(scanner->findChild<QLabel*>("scannerMessage")->text(),
                 QString("Camera scanner is not supported on this platform"));
    }

    // The scanner covers the shell and its back button uncovers the same
    // entry grid, its typed rows kept; the point of sale offers the scanner.
    void scannerOverTheEntryGridKeepsTypedRows() {
        fixture->signIn(signedInProfile);
        LumoraApp root(fixture->ctx());
        root.resize(1200, 700);
        root.show();
        fixture->router().go("/products");
        QTRY_VERIFY(root.findChild<ProductListScreen*>());
        auto* menuButton = root.findChild<QToolButton*>("gridMenuButton");
        QVERIFY(menuButton);
        // Both the order and the object names count: the first entry is triggered by position
        // below.
        QCOMPARE(menuButton->menu()->actions().first()->objectName(),
                 QString("product-quick-entry"));
        QCOMPARE(menuButton->menu()->actions().at(1)->objectName(), QString("product-quick-edit"));
        menuButton->menu()->actions().first()->trigger();
        QuickProductEntryScreen* entry = nullptr;
        QTRY_VERIFY((entry = root.findChild<QuickProductEntryScreen*>()) != nullptr);
        // Finding the screen is not enough, since it can exist before it is shown, and keys are
        // about to be typed into it.
        QTRY_VERIFY(entry->isVisible());
        typeCell(entry->view(), 0, "name", "Tea");
        QCOMPARE(entry->model().rows()[0].name, QString("Tea"));
        // The delegate draws the scan control inside the cell, so its signal is emitted directly
        // instead of clicking on a position.
        auto* delegate = qobject_cast<ProductGridDelegate*>(entry->view()->itemDelegate());
        emit delegate->scanRequested(0);
        ScannerScreen* scanner = nullptr;
        QTRY_VERIFY((scanner = root.findChild<ScannerScreen*>()) != nullptr);
        // A scan started from the entry grid opens the scanner in stock take mode.
        QCOMPARE(scanner->mode(), ScanMode::stockTake);
        QTRY_VERIFY(scanner->isVisible());
        // The entry screen is hidden, not destroyed, which is what keeps its typed rows.
        QVERIFY(!entry->isVisible());
        // A QPointer turns null when its object is deleted, so the check after the back button
        // proves the scanner is gone and not merely hidden.
        QPointer<ScannerScreen> gone = scanner;
        scanner->findChild<QToolButton*>("backButton")->click();
        QTRY_VERIFY(!gone);
        // The same address as before: the grid was uncovered, not built anew with its rows copied.
        QCOMPARE(root.findChild<QuickProductEntryScreen*>(), entry);
        QTRY_VERIFY(entry->isVisible());
        QCOMPARE(entry->model().rows()[0].name, QString("Tea"));
        QCOMPARE(fixture->router().currentPath(), QString("/products/quick-entry"));
        // Going elsewhere while the scanner covers the shell uncovers it.
        emit delegate->scanRequested(0);
        // Now follows the second scanner, opened by the signal emitted just above.
        QTRY_VERIFY((gone = root.findChild<ScannerScreen*>()) != nullptr);
        fixture->router().go("/products");
        QTRY_VERIFY(!gone);
        QTRY_VERIFY(root.findChild<ProductListScreen*>() &&
                    root.findChild<ProductListScreen*>()->isVisible());

        // This screen is built by itself and not shown, so isVisible() would be false for all its
        // children. isVisibleTo() asks whether the button would appear once its screen does.
        std::unique_ptr<PosScreen> pos(fixture->feature<PosFeature>().makePosScreen());
        QVERIFY(pos->findChild<QToolButton*>("scanButton")->isVisibleTo(pos.get()));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated moc code has to be included after
// it.
LUMORA_TEST_MAIN(TestProductGridScreens)
#include "tst_product_grid_screens.moc"
