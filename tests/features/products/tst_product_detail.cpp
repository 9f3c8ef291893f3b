// The product detail screen offscreen: its states, header, figures and
// details, its three activity tabs and the edit button.

#include "core/utils/formatters.h"
#include "features/catalogue/ui/catalogue_feature.h"
#include "features/contacts/ui/contacts_feature.h"
#include "features/products/data/product_history_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/products/providers/stock_state.h"
#include "features/products/ui/models/product_history_model.h"
#include "features/products/ui/models/variant_list_model.h"
#include "features/products/ui/products_feature.h"
#include "features/products/ui/screens/product_detail_screen.h"
#include "features/products/ui/widgets/product_history_tab.h"
#include "features/products/ui/widgets/variant_edit_sheet.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/model_watch.h"
#include "support/raw_sqlite.h"
#include "support/test_main.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace catalogue_records;

namespace {

// What a product row holds beyond its name.
struct Figures {
    double purchasePrice = 0.0;
    double sellingPrice = 0.0;
    // May be a fraction: 2.5 shows as such in the badge and as 2.50 in the stock figure.
    double quantity = 0.0;
    // At 0 a default threshold applies instead, under which a quantity of 5 is low and 6 is not.
    qint64 reorderLevel = 0;
    double tax = 0.0;
    // Read together with discountType: 5 shows as 5.00 when flat and as 5.0% when percent.
    double discount = 0.0;
    QString discountType = "flat";
    // Left unset, the screen has no supplier row at all. An id that matches no contact keeps the
    // row and shows a dash. The category below behaves the same way.
    std::optional<QString> supplierId{};
    std::optional<QString> categoryId{};
    // This flag decides whether the variant list shows. Variant rows in the table are not enough
    // by themselves.
    bool hasVariants = false;
};

// One application with its database, and a separate router that the detail screen is given. Each
// test declares its fixture before its screens, so the screens are destroyed first, while the
// repositories and router they use still exist.
struct Fixture {
    AppFixture app;
    Router router;

    Fixture() { app.addFeatures(); }

    AppDatabase& db() { return app.ctx().database(); }

    // Inserts the row straight into the table and waits for it, so a screen opened next will find
    // it. All products share the same code and Arabic name; only the id, the name and the figures
    // tell them apart.
    QString product(const QString& name, const Figures& f = {}) {
        const QString id = newId();
        auto row = ProductsCompanion::insert(id, name, f.sellingPrice);
        row.nameAr = QString::fromUtf8("شاي");
        row.code = QString("TEA-1");
        row.purchasePrice = f.purchasePrice;
        row.quantity = f.quantity;
        row.reorderLevel = f.reorderLevel;
        row.tax = f.tax;
        row.discount = f.discount;
        row.discountType = f.discountType;
        row.supplierId = f.supplierId;
        row.categoryId = f.categoryId;
        row.hasVariants = f.hasVariants;
        await(db().insert(db().products(), row));
        return id;
    }

    // An order, a purchase order and a stock take, each with one line of
    // the product, dated on day n of March 2024.
    void activity(const QString& productId, int n, double quantity, double price, double counted) {
        // One transaction, so the three documents and their lines appear together or not at all.
        await(db().transaction([&](Session& s) {
            const QDateTime date(QDate(2024, 3, n), QTime(9, 0));
            // The day also makes up the ids, such as order-1 and pol-1, so n must differ between
            // calls within a test, even for different products.
            const QString key = QString::number(n);
            // The order's total is that of its single line: 2.5 at 10 gives 25.
            auto order = OrdersCompanion::insert("order-" + key, quantity * price);
            order.createdAt = date;
            s.insert(Order::table(), order);
            s.insert(OrderItem::table(),
                     OrderItemsCompanion::insert("line-" + key, "order-" + key, productId, "Tea",
                                                 quantity, price));
            auto purchase = PurchaseOrdersCompanion::insert("po-" + key, "PO-" + key, "", date);
            s.insert(PurchaseOrder::table(), purchase);
            s.insert(PurchaseOrderItem::table(),
                     PurchaseOrderItemsCompanion::insert("pol-" + key, "po-" + key, productId,
                                                         quantity, price, quantity * price));
            s.insert(StockTake::table(), StockTakesCompanion::insert("st-" + key, "ST", date));
            // The expected quantity is fixed at 10, so the difference shown is counted less 10: 12
            // gives +2 and 7 gives -3.
            auto count =
                StockTakeItemsCompanion::insert("stl-" + key, "st-" + key, productId, "Tea", 10);
            count.countedQuantity = counted;
            s.insert(StockTakeItem::table(), count);
        }));
    }

    // A variant row as a pull leaves it.
    void variant(const QString& productId, const QString& name, double quantity, qint64 reorder,
                 qint64 sortOrder, bool active = true) {
        // Goes round the variants repository, so the product's own flag and quantity stay as they
        // were. firstVariantFromManageVariants depends on that to have a variant row on a product
        // not flagged as having any.
        auto row = ProductVariantsCompanion::insert(newId(), productId, name);
        row.barcode = QString("BC-") + name;
        // The same price for every variant made here; it shows as 4.50.
        row.sellingPrice = 4.5;
        row.quantity = quantity;
        row.reorderLevel = reorder;
        row.sortOrder = sortOrder;
        row.active = active;
        await(db().insert(db().productVariants(), row));
    }

    // Returns at once, perhaps before the product has been read. Tests of a missing product or a
    // failed read use this one, since the body that openLoaded() waits for never appears for them.
    std::unique_ptr<ProductDetailScreen> open(const QString& id, QSize size = {500, 900}) {
        auto screen = std::make_unique<ProductDetailScreen>(
            ProductDetailScreen::Services{
                .products = app.feature<ProductsFeature>().repository(),
                .variants = app.feature<ProductsFeature>().variants(),
                .history = app.feature<ProductsFeature>().history(),
                .contacts = app.feature<ContactsFeature>().repository(),
                .categories = app.feature<CatalogueFeature>().categories(),
                .router = router,
            },
            id);
        screen->resize(size);
        screen->show();
        return screen;
    }

    // Opened with its product read, so its body exists.
    std::unique_ptr<ProductDetailScreen> openLoaded(const QString& id, QSize size = {500, 900}) {
        // The activity tabs are part of the body, so finding them shows that the product has
        // arrived. On a timeout this only warns and still returns the screen, and the test then
        // fails at its own checks.
        auto screen = open(id, size);
        if (!QTest::qWaitFor([&] { return screen->findChild<QTabWidget*>("activityTabs"); },
                             kTestWaitMs))
            qWarning("the product was not read in time");
        // Comes after the wait so that the views in the body already exist.
        watchViewModels(screen.get());
        return screen;
    }
};

// Day n of March 2024 as the tables show dates.
QString day(int n) {
    // Uses the same date and time as activity() and the application's own formatter, so the
    // expected cells follow any change of date format.
    return Formatters::date(QDateTime(QDate(2024, 3, n), QTime(9, 0)));
}

// Gives a marker for a label that does not exist, which keeps it apart from one that is there but
// empty. Hidden labels are read too.
QString text(QWidget& root, const char* name) {
    auto* label = root.findChild<QLabel*>(name);
    return label ? label->text() : QString("<none>");
}

// Searches inside the named card, because the cards use the same names for their parts:
// stockFigure and marginFigure each have a figureValue.
QString figure(QWidget& screen, const char* card, const char* part = "figureValue") {
    QWidget* box = screen.findChild<QWidget*>(card);
    return box ? text(*box, part) : QString("<none>");
}

ProductHistoryTab* tab(QWidget& screen, const char* name) {
    return screen.findChild<ProductHistoryTab*>(name);
}

// A row past the end gives an empty list instead of a crash, since value() falls back to a default
// row.
QStringList cells(ProductHistoryTab* tab, int row) {
    return tab->model().rows().value(row).cells;
}

// Runs `act` on the variant sheet once it is open (the sheet is modal).
void onVariantSheet(std::function<void(VariantEditSheet*)> act) {
    // Call this before the click that opens the sheet. The sheet runs its own event loop and holds
    // up the click until it closes, so only something already scheduled, such as this timer, can
    // act on it. The lambda copies what it needs because this function has returned long before.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* sheet = qobject_cast<VariantEditSheet*>(QApplication::activeModalWidget())) {
            // Stopped before acting, so that the action runs once even if it lets the event loop
            // turn while the sheet is still open.
            poll->stop();
            poll->deleteLater();
            act(sheet);
        }
    });
    poll->start();
}

// The rows of the variant list: name, code, price, stock text and state.
QList<QStringList> variantRows(QWidget& screen) {
    // Reads through the model's roles, not the painted tiles. A list that does not exist gives no
    // rows, just like an empty one, so callers can poll this while the screen is still loading.
    QList<QStringList> rows;
    auto* view = screen.findChild<QListView*>("variantList");
    if (!view)
        return rows;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        rows.append({index.data().toString(), index.data(VariantListModel::CodeRole).toString(),
                     index.data(VariantListModel::PriceTextRole).toString(),
                     index.data(VariantListModel::StockTextRole).toString(),
                     QString::number(index.data(VariantListModel::StockStateRole).toInt())});
    }
    return rows;
}

// Goes by the object name of the current page. It serves the screen's own states and also the
// history tabs, which are stacked widgets themselves.
bool shows(QStackedWidget* stack, const char* page) {
    return stack->currentWidget() && stack->currentWidget()->objectName() == page;
}

} // namespace

// Lets both types travel through the data table's columns and QFETCH. The macro has to stand
// outside any namespace, though Figures is declared inside one.
Q_DECLARE_METATYPE(Figures)
Q_DECLARE_METATYPE(Hue)

class TestProductDetail : public QObject {
    Q_OBJECT

private slots:
    void missingProductShowsNoData();
    void failedReadShowsItsText();
    // Paired by name with the test below: Qt Test calls this first and then runs headerAndFigures
    // once for each row it adds.
    void headerAndFigures_data();
    void headerAndFigures();
    void supplierAndCategoryRows();
    void variantsFollowTheTable();
    void firstVariantFromManageVariants();
    void threeActivityTabs();
    void emptyAndFailingTabs();
    void editButtonOpensTheForm();
    void wideWindowsPutTheActivityBeside();
};

void TestProductDetail::missingProductShowsNoData() {
    Fixture f;
    // No row has this id, so the screen moves to its message page and never builds a body.
    auto screen = f.open("missing");
    QTRY_VERIFY(shows(screen->findChild<QStackedWidget*>("detailStates"), "detailMessage"));
    QCOMPARE(text(*screen, "detailMessage"), QString("No data available"));
    QCOMPARE(text(*screen, "detailTitle"), QString("Product Details"));
    // The button exists from the start and is only hidden, as there is nothing to edit.
    QVERIFY(!screen->findChild<LButton*>("editButton")->isVisible());
}

void TestProductDetail::failedReadShowsItsText() {
    Fixture f;
    // Writing a product makes sure the database file and its tables exist before the next step
    // alters them. Its id is not needed, because the read fails whichever product is asked for.
    f.product("Tea");
    // Renaming the table behind the application's back makes the product query fail, and the error
    // then names the missing table, which is the text looked for below.
    QVERIFY(RawSqlite(f.app.folder.filePath("lumora_pos.db"))
                .exec("ALTER TABLE products RENAME TO away"));
    auto screen = f.open("any");
    QTRY_VERIFY(shows(screen->findChild<QStackedWidget*>("detailStates"), "detailMessage"));
    QVERIFY(text(*screen, "detailMessage").contains("products"));
}

void TestProductDetail::headerAndFigures_data() {
    QTest::addColumn<Figures>("figures");
    QTest::addColumn<QStringList>("expected"); // badge, stock, stock value, margin, tax, discount
    QTest::addColumn<Hue>("marginHue");
    // The margin is taken on the selling price, (100 - 80) / 100 = 20%, and stock is valued at the
    // purchase price, 12 x 80 = 960.
    QTest::newRow("margin 20.0%, whole stock")
        << Figures{.purchasePrice = 80, .sellingPrice = 100, .quantity = 12, .tax = 15}
        << QStringList{"12 · In Stock", "12", "960.00", "20.0%", "15.0%", "0.00"} << Hue::green;
    // With a selling price of 0 the margin shows as 0.0% instead of dividing by zero, and zero
    // still counts as green. An empty stock is out of stock, not low, even with a reorder level of
    // 9.
    QTest::newRow("selling 0, out of stock")
        << Figures{.purchasePrice = 5, .sellingPrice = 0, .quantity = 0, .reorderLevel = 9}
        << QStringList{"0 · Out of Stock", "0", "0.00", "0.0%", "0.0%", "0.00"} << Hue::green;
    // A loss is negative and red: (100 - 120) / 100 = -20%. No reorder level is set, so a quantity
    // of 5 is low by the default threshold.
    QTest::newRow("negative margin, low by default threshold")
        << Figures{.purchasePrice = 120, .sellingPrice = 100, .quantity = 5, .discount = 5}
        << QStringList{"5 · Low Stock", "5", "600.00", "-20.0%", "0.0%", "5.00"} << Hue::red;
    // 2.5 is below the reorder level of 3 and so is low. The value is 2.5 x 2 = 5.00 and the
    // margin (4 - 2) / 4 = 50%.
    QTest::newRow("fraction under the reorder level, percent discount")
        << Figures{.purchasePrice = 2,
                   .sellingPrice = 4,
                   .quantity = 2.5,
                   .reorderLevel = 3,
                   .discount = 5,
                   .discountType = "percent"}
        << QStringList{"2.5 · Low Stock", "2.50", "5.00", "50.0%", "0.0%", "5.0%"} << Hue::green;
    // One more than the quantity of the default threshold case above, and no longer low. With no
    // purchase price the margin is the full 100% and the stock is worth nothing.
    QTest::newRow("above the default threshold")
        << Figures{.sellingPrice = 1, .quantity = 6}
        << QStringList{"6 · In Stock", "6", "0.00", "100.0%", "0.0%", "0.00"} << Hue::green;
}

void TestProductDetail::headerAndFigures() {
    QFETCH(Figures, figures);
    QFETCH(QStringList, expected);
    QFETCH(Hue, marginHue);
    Fixture f;
    // Each data row builds its own fixture, so this is the only product in the database.
    auto screen = f.openLoaded(f.product("Tea", figures));
    QCOMPARE(text(*screen, "productName"), QString("Tea"));
    QCOMPARE(text(*screen, "productCode"), QString("TEA-1"));
    QVERIFY(!screen->findChild<QLabel*>("hasVariants"));
    // The order has to match the one given beside the expected column.
    const QStringList shown{text(*screen, "stockBadge"),
                            figure(*screen, "stockFigure"),
                            figure(*screen, "stockFigure", "figureSecond"),
                            figure(*screen, "marginFigure"),
                            text(*screen, "taxValue"),
                            text(*screen, "discountValue")};
    QCOMPARE(shown, expected);
    QCOMPARE(figure(*screen, "purchaseFigure", "figureSecond"), QString("Per Unit"));
    QCOMPARE(figure(*screen, "marginFigure", "figureSecond"), QString("<none>"));
    const QLabel* marginValue =
        screen->findChild<QWidget*>("marginFigure")->findChild<QLabel*>("figureValue");
    // The colour is checked through the name of the hue set on the label, so the test does not
    // depend on the theme's actual colours.
    QCOMPARE(marginValue->property("hue").toString(), QString(look::hueName(marginHue)));
}

void TestProductDetail::supplierAndCategoryRows() {
    Fixture f;
    auto supplier = ContactsCompanion::insert("contact-1", "Nile Traders");
    await(f.db().insert(f.db().contacts(), supplier));
    // A category deleted here still names itself.
    const QString drinks = category(f.db(), "Drinks", {}, {}, false);
    auto named = f.openLoaded(f.product("Tea", {.supplierId = "contact-1", .categoryId = drinks}));
    // The names come from their own look-ups, which may answer after the body is built, so these
    // two poll.
    QTRY_COMPARE(text(*named, "supplierValue"), QString("Nile Traders"));
    QTRY_COMPARE(text(*named, "categoryValue"), QString("Drinks"));

    auto missing = f.openLoaded(f.product("Tea", {.supplierId = "gone", .categoryId = "gone"}));
    // This may be read before the look-up has answered. It is checked again further down, where a
    // dash can only be the final answer.
    QCOMPARE(text(*missing, "supplierValue"), QString("—"));
    // The look-ups answer in order: once the product's own has, so have these.
    auto none = f.openLoaded(f.product("Tea"));
    QCOMPARE(text(*missing, "supplierValue"), QString("—"));
    QCOMPARE(text(*missing, "categoryValue"), QString("—"));
    // Without an id there is no row at all, unlike an id that finds nothing.
    QVERIFY(!none->findChild<QLabel*>("supplierValue"));
    QVERIFY(!none->findChild<QLabel*>("categoryValue"));
}

void TestProductDetail::variantsFollowTheTable() {
    Fixture f;
    const QString shirt = f.product("Shirt", {.hasVariants = true});
    // Inserted before Small but with the higher sort order, so the list has to sort by that and
    // not by insertion. Its quantity equals its reorder level, which already counts as low.
    f.variant(shirt, "Medium", 3, 3, 2);
    // Shows as 0 once rounded, yet counts as in stock, since the state is worked out from the real
    // 0.4. With a reorder level of 0 it is not low either.
    f.variant(shirt, "Small", 0.4, 0, 1);
    // Inactive, so it must be left out, although its sort order would put it first.
    f.variant(shirt, "Gone", 9, 0, 0, false);
    // A variant of another product, which must not appear in this list.
    f.variant(f.product("Other"), "Elsewhere", 1, 0, 0);
    auto screen = f.openLoaded(shirt);
    QVERIFY(screen->findChild<QWidget*>("hasVariantsChip"));
    // The button is offered only while the product has no variants; afterwards the list takes its
    // place.
    QVERIFY(!screen->findChild<LButton*>("manageVariants"));
    const QString low = QString::number(int(StockState::lowStock));
    const QString in = QString::number(int(StockState::inStock));
    const QString out = QString::number(int(StockState::outOfStock));
    QTRY_COMPARE(variantRows(*screen),
                 (QList<QStringList>{{"Small", "BC-Small", "4.50", "0", in},
                                     {"Medium", "BC-Medium", "4.50", "3", low}}));

    // A variant written elsewhere shows at once.
    await(f.app.feature<ProductsFeature>().variants().create(
        shirt, {.name = "Large", .code = QString("SH-L"), .quantity = 0.0}));
    // The screen is not told to reload. The new row arrives because the list follows the table.
    QTRY_COMPARE(variantRows(*screen).size(), 3);
    // Created without a price or a place in the order, it shows 0.00 and comes before Small. A
    // quantity of exactly 0 is out of stock.
    QCOMPARE(variantRows(*screen)[0], (QStringList{"Large", "SH-L", "0.00", "0", out}));
}

void TestProductDetail::firstVariantFromManageVariants() {
    Fixture f;
    // The product's own stock of 9 is there to be replaced: once it has variants, the figure shows
    // theirs instead.
    const QString shirt = f.product("Shirt", {.quantity = 9});
    // Without the flag, even active variant rows show no list.
    f.variant(shirt, "Stray", 1, 0, 0);
    auto screen = f.openLoaded(shirt);
    QVERIFY(!screen->findChild<QWidget*>("variantsSection"));
    QVERIFY(!screen->findChild<QWidget*>("hasVariantsChip"));

    // Set up before the click below, which does not return until the sheet has closed.
    onVariantSheet([](VariantEditSheet* sheet) {
        QVERIFY(!sheet->isEdit());
        sheet->findChild<LTextField*>("nameField")->setText("Large");
        sheet->findChild<LTextField*>("sellingPriceField")->setText("5");
        sheet->findChild<LTextField*>("quantityField")->setText("2");
        sheet->save();
    });
    screen->findChild<LButton*>("manageVariants")->click();
    // The product is read again: it now has variants, and their stock.
    QTRY_VERIFY(screen->findChild<QWidget*>("variantsSection"));
    // Stray, present but unlisted so far, now shows beside the new Large, because the product is
    // flagged as having variants.
    QTRY_COMPARE(variantRows(*screen).size(), 2);
    // The sum of the variants, 1 for Stray and 2 for Large. The product's own 9 no longer counts.
    QTRY_COMPARE(figure(*screen, "stockFigure"), QString("3"));
    QVERIFY(!screen->findChild<LButton*>("manageVariants"));

    // A tile opens its variant; a closed sheet changes nothing.
    const QString first = variantRows(*screen)[0][0];
    // Expects the sheet to open in edit mode on the variant in the first tile, whichever of the
    // two that is.
    onVariantSheet([first](VariantEditSheet* sheet) {
        QCOMPARE(sheet->findChild<LTextField*>("nameField")->text(), first);
        QVERIFY(sheet->isEdit());
        sheet->reject();
    });
    auto* list = screen->findChild<QListView*>("variantList");
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    // The click has returned, so the sheet has been closed without saving, and both the list and
    // the stock must be as before.
    QCOMPARE(variantRows(*screen).size(), 2);
    QCOMPARE(figure(*screen, "stockFigure"), QString("3"));
}

void TestProductDetail::threeActivityTabs() {
    Fixture f;
    const QString tea = f.product("Tea");
    f.activity(tea, 1, 2.5, 10, 12);
    // Chosen for rounding: 0.335 shows as 0.34, and the line, 3 x 0.335 = 1.005, as 1.01.
    f.activity(tea, 2, 3, 0.335, 7);
    // Activity of another product, which must stay out of all three tabs and their totals.
    f.activity(f.product("Other"), 3, 9, 9, 9);
    auto screen = f.openLoaded(tea);
    auto* tabs = screen->findChild<QTabWidget*>("activityTabs");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QString("Sales History"));
    QCOMPARE(tabs->tabText(1), QString("Purchase History"));
    QCOMPARE(tabs->tabText(2), QString("Stock Movements"));

    ProductHistoryTab* sales = tab(*screen, "salesTab");
    QTRY_COMPARE(sales->model().rowCount(), 2);
    QVERIFY(sales->isVisible());
    // The cells are date, quantity, price and line total, with the oldest day first.
    QCOMPARE(cells(sales, 0), (QStringList{day(1), "2.5", "10.00", "25.00"}));
    QCOMPARE(cells(sales, 1), (QStringList{day(2), "3", "0.34", "1.01"}));
    QCOMPARE(text(*sales, "summaryFirst"), QString("Total Sold: 5.5"));
    // 25 + 1.005 = 26.005, which rounds to 26.01.
    QCOMPARE(text(*sales, "summarySecond"), QString("Total Revenue: 26.01"));
    QCOMPARE(sales->model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QString("Date"));

    // The tab is brought to the front before its rows are waited for, as a user would do. The
    // stock tab below is handled the same way.
    tabs->setCurrentIndex(1);
    ProductHistoryTab* purchases = tab(*screen, "purchasesTab");
    QTRY_COMPARE(purchases->model().rowCount(), 2);
    QCOMPARE(text(*purchases, "summaryFirst"), QString("Total Purchased: 5.5"));
    QCOMPARE(text(*purchases, "summarySecond"), QString("Total: 26.01"));

    tabs->setCurrentIndex(2);
    ProductHistoryTab* counts = tab(*screen, "stockTab");
    QTRY_COMPARE(counts->model().rowCount(), 2);
    // The cells are date, expected, counted and the difference, which carries its sign in both
    // directions.
    QCOMPARE(cells(counts, 0), (QStringList{day(1), "10", "12", "+2"}));
    QCOMPARE(cells(counts, 1), (QStringList{day(2), "10", "7", "-3"}));
    // A surplus is green and a shortage red, and the hue belongs to the last cell alone.
    QCOMPARE(counts->model().rows()[0].lastCellHue, std::optional<Hue>(Hue::green));
    QCOMPARE(counts->model().rows()[1].lastCellHue, std::optional<Hue>(Hue::red));
    // Counts have no total to sum up, so the summary exists here but stays hidden.
    QVERIFY(!counts->findChild<QWidget*>("historySummary")->isVisible());
}

void TestProductDetail::emptyAndFailingTabs() {
    Fixture f;
    const QString tea = f.product("Tea");
    await(f.db().run([](Session&) {})); // the file is open before it is changed
    // Only the purchase lines are taken away. The product and its sales can still be read, so the
    // failure has to stay within one tab.
    QVERIFY(RawSqlite(f.app.folder.filePath("lumora_pos.db"))
                .exec("ALTER TABLE purchase_order_items RENAME TO away"));
    auto screen = f.openLoaded(tea);
    ProductHistoryTab* sales = tab(*screen, "salesTab");
    // A product without sales gets the empty page, which is a different page from the error one.
    QTRY_VERIFY(shows(sales, "historyEmpty"));
    QCOMPARE(text(*sales, "historyEmpty"), QString("No transactions found"));

    screen->findChild<QTabWidget*>("activityTabs")->setCurrentIndex(1);
    ProductHistoryTab* purchases = tab(*screen, "purchasesTab");
    QTRY_VERIFY(shows(purchases, "historyError"));
    // The message names the table that could not be read, so it comes from this tab's own query.
    QVERIFY(text(*purchases, "historyError").contains("purchase_order_items"));
    // The rest of the screen stands.
    QCOMPARE(text(*screen, "productName"), QString("Tea"));
}

void TestProductDetail::editButtonOpensTheForm() {
    Fixture f;
    // The edit route needs a screen to go to. A bare widget will do, since only the resulting
    // location is checked.
    f.router.registerScreen("product-edit", [](const RouteMatch&) { return new QWidget; });
    // Starts this router, the one handed to the screen, at the product list, so the location
    // compared below can only come from the click.
    f.router.go("/products");
    const QString tea = f.product("Tea");
    auto screen = f.openLoaded(tea);
    auto* edit = screen->findChild<LButton*>("editButton");
    QVERIFY(edit->isVisible());
    edit->click();
    // The route carries the product's id, so the form opens on the product that was shown.
    QCOMPARE(f.router.currentLocation(), "/products/edit/" + tea);
}

void TestProductDetail::wideWindowsPutTheActivityBeside() {
    Fixture f;
    const QString tea = f.product("Tea");
    // One width for each layout. The branch below goes by the screen's own limit, so 900 has to
    // stay above sideBySideWidth and 500 at or below it for both layouts to be covered.
    for (const int width : {900, 500}) {
        auto screen = f.openLoaded(tea, {width, 900});
        QWidget* figures = screen->findChild<QWidget*>("figures");
        QWidget* activity = screen->findChild<QWidget*>("activityTabs");
        // The two widgets may have different parents, so their corners are mapped to the screen
        // before they are compared.
        const auto at = [&](QWidget* w) { return w->mapTo(screen.get(), QPoint()); };
        // The layout may settle only after the screen is shown, so both branches poll. Beside
        // means starting at or past the right edge of the figures; otherwise the activity starts
        // at or past their bottom edge.
        if (width > ProductDetailScreen::sideBySideWidth)
            QTRY_VERIFY(at(activity).x() >= at(figures).x() + figures->width());
        else
            QTRY_VERIFY(at(activity).y() >= at(figures).y() + figures->height());
    }
}

LUMORA_TEST_MAIN(TestProductDetail)
#include "tst_product_detail.moc"
