/*
 * Drives the purchase order form and its item sheet as widgets, against a database that the test
 * fills itself. A test builds its own FormFixture, inserts the rows it needs, opens a form through
 * the feature, and then types, clicks or emits the signal a click would give. What it checks is
 * the sheet's fields, the lines the form holds, the message bar and the rows stored. Reads and
 * saves finish in the event loop, so results are awaited with the QTRY macros or a signal spy, and
 * a spy has to exist before the action it watches.
 */
#include "core/l10n/common_texts.h"
#include "features/contacts/ui/widgets/contact_list_model.h"
#include "features/products/ui/models/product_list_model.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/purchasing/providers/po_items_notifier.h"
#include "features/purchasing/ui/purchasing_feature.h"
#include "features/purchasing/ui/screens/purchase_order_form_screen.h"
#include "features/purchasing/ui/widgets/po_form_lines.h"
#include "features/purchasing/ui/widgets/po_item_sheet.h"
#include "features/purchasing/ui/widgets/supplier_picker_sheet.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/db_test_support.h"
#include "support/model_watch.h"
#include "support/test_main.h"

#include "purchase_records.h"

#include <QComboBox>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace purchase_records;

namespace {

// Ids of the units that FormFixture inserts. They are generated on each run, so tests compare
// against these fields and not against literals.
struct Catalogue {
    QString piece, box, gram, kilo, crate;
};

// The order of members matters: app is declared first and so outlives window and the widgets still
// in it. Tests declare the forms after the fixture, so a form is destroyed before the window that
// is its parent.
struct FormFixture {
    AppFixture app;
    PurchasingFeature* purchasing = nullptr;
    Catalogue units;
    QWidget window;

    // Sets up two conversions: 12 pieces to a box and 1000 grams to a kilogram. Crate is left
    // without one on purpose of the unit tests, which need a base unit with nothing to convert to.
    // The window is shown because isVisible() is false for a widget whose window is hidden.
    FormFixture() {
        app.holdAdministratorProfile();
        app.addFeatures();
        purchasing = &app.feature<PurchasingFeature>();
        units.piece = unit("Piece");
        units.box = unit("Box");
        units.gram = unit("Gram");
        units.kilo = unit("Kilogram");
        units.crate = unit("Crate");
        await(db().insert(db().unitConversions(),
                          UnitConversionsCompanion::insert(units.piece, units.box, 12)));
        await(db().insert(db().unitConversions(),
                          UnitConversionsCompanion::insert(units.gram, units.kilo, 1000)));
        window.resize(700, 900);
        window.show();
    }
    AppDatabase& db() { return app.ctx().database(); }
    QString unit(const QString& name) {
        const QString id = newRecordId();
        await(db().insert(db().units(), UnitsCompanion::insert(id, name)));
        return id;
    }
    // A base unit also switches on multiUnitEnabled, and choose() relies on that flag to know
    // whether units will be loaded. The insert call gets twice the price while purchasePrice gets
    // the price itself, so the two differ: a product made with 5 must show 5.00 in the sheet, not
    // 10.00.
    QString product(const QString& name, double price, double tax = 0,
                    const std::optional<QString>& baseUnit = {}, bool hasVariants = false,
                    const QString& code = {}) {
        const QString id = newRecordId();
        auto row = ProductsCompanion::insert(id, name, price * 2);
        row.purchasePrice = price;
        row.tax = tax;
        row.unitId = baseUnit;
        row.multiUnitEnabled = baseUnit.has_value();
        row.hasVariants = hasVariants;
        row.quantity = 12;
        if (!code.isEmpty())
            row.code = code;
        await(db().insert(db().products(), row));
        return id;
    }
    // Stock is not set here, which is why the variant list shows "Stock: 0" although the product
    // itself has a quantity of 12.
    QString variant(const QString& productId, const QString& name, double price,
                    const QString& barcode = {}) {
        const QString id = newRecordId();
        auto row = ProductVariantsCompanion::insert(id, productId, name);
        row.purchasePrice = price;
        if (!barcode.isEmpty())
            row.barcode = barcode;
        await(db().insert(db().productVariants(), row));
        return id;
    }
    // The result is dereferenced without a check, so the id must be that of a product already
    // inserted.
    Product productRow(const QString& id) {
        return *await(db().selectSingle(db().products(), {.where = "id = ?", .args = {id}}));
    }
    // Opens a form for an existing order, or for a new one when no id is given. Only an existing
    // order has something to read, so only then does the call run the event loop until loaded
    // arrives; the caller can then compare the header and lines directly.
    std::unique_ptr<PurchaseOrderFormScreen> form(const std::optional<QString>& id = {}) {
        std::unique_ptr<PurchaseOrderFormScreen> screen(purchasing->makeFormScreen(id));
        QSignalSpy loaded(screen.get(), &PurchaseOrderFormScreen::loaded);
        // The window becomes the parent although the unique_ptr owns the screen. This works as
        // long as the pointer goes first: a QObject leaves its parent when destroyed, whereas a
        // window destroyed earlier would delete the screen a second time.
        screen->setParent(&window);
        screen->resize(700, 900);
        screen->show();
        if (id)
            loaded.wait(kTestWaitMs);
        watchViewModels(screen.get());
        return screen;
    }
    // The item sheet opened over the form, as the Add Item button opens it.
    PoItemSheet* openSheet(PurchaseOrderFormScreen& form,
                           const std::optional<Product>& preselected = {}) {
        form.addItem(preselected);
        // The sheet is looked up under the window, not under the form. findChild returns the first
        // match, or null when no sheet opened, so a test opens one sheet per fixture.
        PoItemSheet* sheet = window.findChild<PoItemSheet*>();
        return sheet;
    }
    // Chooses a product in the sheet and waits for its units.
    static void choose(PoItemSheet& sheet, const Product& product) {
        // The spy is made before the product is selected because the units may arrive while the
        // next check is still polling. In that case the spy is no longer empty and the wait is
        // skipped; waiting then would be for a second signal that does not come.
        QSignalSpy units(&sheet, &PoItemSheet::unitsLoaded);
        sheet.selectProduct(product);
        // A product with variants has no value here until a variant is picked, so such a product
        // is passed to selectProduct directly and not through this helper. A failed check leaves
        // only the helper, and the calling test goes on.
        QTRY_VERIFY(sheet.product().has_value());
        if (product.multiUnitEnabled && units.isEmpty())
            QVERIFY(units.wait(kTestWaitMs));
    }
    static void type(LTextField* field, const QString& text) {
        // Selecting everything lets the first key replace the old text. An empty text sends no key
        // and so leaves the field as it was. Keys also make QLineEdit emit textEdited, which
        // setText does not.
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), text);
    }
    // Clicks the remove button the form's line `row` shows.
    static void removeLine(PurchaseOrderFormScreen& form, int row) {
        auto* view = form.findChild<DocumentLinesView*>("poFormLines");
        QVERIFY(view);
        // Item views put off their layout until the event loop runs. Forcing it gives visualRect a
        // real rectangle for lines added just before.
        view->doItemsLayout();
        const QRect line = view->visualRect(view->model()->index(row, 0));
        // The delegate works out where its button lies, so the click follows the layout direction
        // instead of assuming a side.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          PoFormLineDelegate::removeArea(line, view->layoutDirection()).center());
    }
    // The texts of `role` the form's lines show, leaving out empty ones.
    static QStringList lineTexts(PurchaseOrderFormScreen& form, int role) {
        // Since empty texts are dropped, a position in the result is not a row number: three lines
        // of which one has a unit give a list of one. A form without the view gives an empty list.
        auto* view = form.findChild<DocumentLinesView*>("poFormLines");
        QStringList texts;
        for (int i = 0; view && i < view->model()->rowCount(); ++i)
            if (const QString text = view->model()->index(i, 0).data(role).toString();
                !text.isEmpty())
                texts << text;
        return texts;
    }
    static QStringList entries(QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
};

// Confirms the sheet and returns the line it emitted. The signal is read straight after confirm(),
// without running the event loop. A sheet that refuses its input emits nothing, and the caller
// then gets a default-constructed line.
PurchaseOrderItemInput confirmedLine(PoItemSheet& sheet) {
    QSignalSpy confirmed(&sheet, &PoItemSheet::confirmed);
    sheet.confirm();
    return confirmed.isEmpty() ? PurchaseOrderItemInput{}
                               : confirmed.first().first().value<PurchaseOrderItemInput>();
}

} // namespace

// Lets a QVariant hold the line, which is how QSignalSpy stores the argument of confirmed. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(PurchaseOrderItemInput)

class TestPurchaseOrderForm : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so the type is registered by the time a spy records it.
    void initTestCase() { qRegisterMetaType<PurchaseOrderItemInput>(); }

    // A box of 12 is priced per box: the base price times 12, and the tax
    // follows quantity and price until it is typed.
    void aBoxOfTwelveIsPricedPerBox() {
        FormFixture f;
        const QString tea = f.product("Tea", 5, 10, f.units.piece);
        auto form = f.form();
        PoItemSheet* sheet = f.openSheet(*form);
        QVERIFY(sheet);
        FormFixture::choose(*sheet, f.productRow(tea));
        QCOMPARE(FormFixture::entries(sheet->unitBox()), (QStringList{"Piece", "Box x12"}));
        QVERIFY(sheet->unitBox()->isVisibleTo(sheet));
        // One piece at 5 with 10 percent tax: 1 x 5 x 0.10 = 0.50.
        QCOMPARE(sheet->priceField()->text(), QString("5.00"));
        QCOMPARE(sheet->taxField()->text(), QString("0.50"));
        sheet->unitBox()->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which a combo box sends only for a user's
        // choice, so the test emits it itself.
        emit sheet->unitBox()->activated(1);
        // The price per piece times the factor of the box: 5 x 12 = 60.
        QCOMPARE(sheet->priceField()->text(), QString("60.00"));
        FormFixture::type(sheet->quantityField(), "3");
        // The tax has not been typed, so it is worked out again from the new quantity and price: 3
        // x 60 x 0.10 = 18.
        QCOMPARE(sheet->taxField()->text(), QString("18.00"));
        const PurchaseOrderItemInput line = confirmedLine(*sheet);
        QCOMPARE(line.productId, tea);
        QCOMPARE(line.unitId, f.units.box);
        QCOMPARE(line.unitName, QString("Box"));
        QCOMPARE(line.conversionFactor, 12.0);
        QCOMPARE(line.quantity, 3.0);
        QCOMPARE(line.unitPrice, 60.0);
        QCOMPARE(line.tax, 18.0);
        QTRY_COMPARE(form->items().items().size(), 1);
        // Tax is added on top of the lines: 3 x 60 + 18 = 198.
        QCOMPARE(form->items().totalAmount(), 198.0);
        // A closing sheet may still exist for a while, so either state passes: the sheet is gone,
        // or its bottom sheet is on its way out.
        QVERIFY(!f.window.findChild<PoItemSheet*>() ||
                f.window.findChild<LBottomSheet*>("poItemBottomSheet")->isClosing());
    }

    // The base column holds a key and not an id, because unit ids are generated when the fixture
    // is built, after this table. An empty key stands for a product without a base unit.
    void unitOptionsFollowTheConversions_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("dropDown");
        QTest::addColumn<QString>("unitName");
        QTest::newRow("a single unit") << QString() << QStringList{} << false << QString();
        // The conversion is read backwards here: a gram is 1/1000 of a kilogram, and 0.001 shown
        // with two decimals reads 0.00.
        QTest::newRow("kilogram, gram into it")
            << "kilo" << QStringList{"Kilogram", "Gram x0.00"} << true << "Kilogram";
        // With a single entry there is nothing to choose, so the box stays hidden, yet the line
        // still carries the unit's name.
        QTest::newRow("a base unit without conversions")
            << "crate" << QStringList{"Crate"} << false << "Crate";
        // The product points to an id that no unit has. It behaves like a product without units
        // and can still be confirmed.
        QTest::newRow("a base unit that is gone") << "gone" << QStringList{} << false << QString();
    }
    void unitOptionsFollowTheConversions() {
        QFETCH(QString, base);
        QFETCH(QStringList, entries);
        QFETCH(bool, dropDown);
        QFETCH(QString, unitName);
        FormFixture f;
        const QHash<QString, QString> ids{
            {"kilo", f.units.kilo}, {"crate", f.units.crate}, {"gone", "no-such-unit"}};
        // Passing no base unit also leaves multiUnitEnabled off, so choose() does not wait for
        // units in that row.
        const QString id =
            f.product("Flour", 2, 0, base.isEmpty() ? std::nullopt : std::optional(ids[base]));
        auto form = f.form();
        PoItemSheet* sheet = f.openSheet(*form);
        FormFixture::choose(*sheet, f.productRow(id));
        QCOMPARE(FormFixture::entries(sheet->unitBox()), entries);
        QCOMPARE(sheet->unitBox()->isVisibleTo(sheet), dropDown);
        const PurchaseOrderItemInput line = confirmedLine(*sheet);
        QCOMPARE(line.unitName.value_or(QString()), unitName);
        // The base unit is left selected, and then the line has neither unit id nor factor, even
        // where it has a unit name. Both are filled once a converted unit is chosen, as with the
        // box of 12.
        QVERIFY(!line.unitId && !line.conversionFactor);
    }

    // The refused column lists the fields that must show an error. A bare field name expects the
    // general "required" text; a name followed by a colon expects the text after it. An empty list
    // means that the line is accepted.
    void theSheetRefusesWhatItCannotRead_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QStringList>("refused");
        QTest::newRow("quantity 0") << "0"
                                    << "5"
                                    << "0"
                                    << "0" << QStringList{"poQuantity"};
        // A quantity has to be a whole number, so a fraction is refused just like zero or letters.
        QTest::newRow("quantity 1.5") << "1.5"
                                      << "5"
                                      << "0"
                                      << "0" << QStringList{"poQuantity"};
        QTest::newRow("quantity in letters") << "abc"
                                             << "5"
                                             << "0"
                                             << "0" << QStringList{"poQuantity"};
        QTest::newRow("no price") << "1"
                                  << ""
                                  << "0"
                                  << "0" << QStringList{"poPrice"};
        QTest::newRow("price -1") << "1"
                                  << "-1"
                                  << "0"
                                  << "0" << QStringList{"poPrice"};
        QTest::newRow("tax in letters") << "1"
                                        << "5"
                                        << "abc"
                                        << "0" << QStringList{"poTax"};
        QTest::newRow("discount infinite") << "1"
                                           << "5"
                                           << "0"
                                           << "inf" << QStringList{"poDiscount"};
        // Digits and the decimal separator in Arabic script are read as 3 and 5.5, the values the
        // test expects of an accepted line.
        QTest::newRow("Arabic digits") << "٣"
                                       << "٥٫٥"
                                       << "0"
                                       << "0" << QStringList{};
        // The repository's rules, said under their fields ("field:text").
        QTest::newRow("negative tax") << "1"
                                      << "5"
                                      << "-1"
                                      << "0" << QStringList{"poTax:Tax cannot be negative"};
        // The line amount is 2 x 5 = 10, so 10.01 is the smallest step over the limit at two
        // decimals.
        QTest::newRow("discount beyond the amount")
            << "2"
            << "5"
            << "0"
            << "10.01" << QStringList{"poDiscount:Discount must be between 0 and the line amount"};
        // 3 x 5.5 = 16.5, and a discount equal to the line amount is still allowed.
        QTest::newRow("the whole amount off") << "3"
                                              << "5.5"
                                              << "0"
                                              << "16.5" << QStringList{};
    }
    void theSheetRefusesWhatItCannotRead() {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, tax);
        QFETCH(QString, discount);
        QFETCH(QStringList, refused);
        FormFixture f;
        const QString id = f.product("Tea", 5);
        auto form = f.form();
        PoItemSheet* sheet = f.openSheet(*form);
        FormFixture::choose(*sheet, f.productRow(id));
        // Quantity and price go in before the tax, because the tax follows them until it is
        // entered. In the other order a recalculation could replace the value under test.
        sheet->quantityField()->setText(quantity);
        sheet->priceField()->setText(price);
        sheet->taxField()->setText(tax);
        sheet->discountField()->setText(discount);
        QSignalSpy confirmed(sheet, &PoItemSheet::confirmed);
        sheet->confirm();
        // The line is emitted exactly when no field is refused.
        QCOMPARE(confirmed.isEmpty(), !refused.isEmpty());
        QHash<QString, QString> errors;
        for (const QString& entry : refused) {
            // Without a colon indexOf gives -1, and left(-1) returns the whole entry, so a bare
            // field name becomes the key as it is.
            const qsizetype colon = entry.indexOf(':');
            errors.insert(entry.left(colon),
                          colon < 0 ? CommonTexts::english().fieldRequired : entry.mid(colon + 1));
        }
        // All four fields are compared, not only the refused ones: a field missing from the list
        // must have no error, so one bad value may not mark its neighbours.
        for (LTextField* field : {sheet->quantityField(), sheet->priceField(), sheet->taxField(),
                                  sheet->discountField()})
            QCOMPARE(field->error(), errors.contains(field->objectName())
                                         ? std::optional(errors.value(field->objectName()))
                                         : std::nullopt);
        // An accepted row has to stand for quantity 3 and price 5.5, whatever script it is written
        // in; a new accepted row with other numbers would fail here.
        if (refused.isEmpty()) {
            const auto line = confirmed.first().first().value<PurchaseOrderItemInput>();
            QCOMPARE(line.quantity, 3.0);
            QCOMPARE(line.unitPrice, 5.5);
        }
    }

    void aProductWithVariantsAsksForOne() {
        FormFixture f;
        const QString shirt = f.product("Shirt", 5, 0, {}, true);
        f.variant(shirt, "Small", 7);
        const QString large = f.variant(shirt, "Large", 8);
        // This product is flagged as having variants but has none.
        const QString flagged = f.product("Empty", 5, 0, {}, true);
        auto form = f.form();
        PoItemSheet* sheet = f.openSheet(*form);
        sheet->selectProduct(f.productRow(flagged));
        // Its variants are read: none is offered and nothing is chosen.
        settleDatabase(f.db());
        QVERIFY(!sheet->product());

        // The same sheet is used again, so the product without variants must not have blocked a
        // later choice.
        sheet->selectProduct(f.productRow(shirt));
        QListWidget* variants = nullptr;
        // The list opens outside the sheet, so it is searched from the window, and only after the
        // variants have been read.
        QTRY_VERIFY((variants = f.window.findChild<QListWidget*>("poVariantList")));
        QCOMPARE(variants->count(), 2);
        // In their order: by sort order, then by name.
        QCOMPARE(variants->item(0)->text(), QString("Large\nPurchase Price: 8.00  |  Stock: 0"));
        // Picking from the list is what finally sets the product; until then the sheet has none.
        emit variants->itemClicked(variants->item(0));
        QTRY_VERIFY(sheet->product().has_value());
        QCOMPARE(sheet->variant()->id, large);
        // The variant's own price of 8 is used, not the product's 5.
        QCOMPARE(sheet->priceField()->text(), QString("8.00"));
        const PurchaseOrderItemInput line = confirmedLine(*sheet);
        QCOMPARE(line.productId, shirt);
        QCOMPARE(line.variantId, large);
    }

    void theSearchReadsMatchingProducts() {
        FormFixture f;
        f.product("Green Tea", 5);
        f.product("Black Tea", 5);
        f.product("Coffee", 5);
        auto form = f.form();
        PoItemSheet* sheet = f.openSheet(*form);
        // The unfiltered list has to arrive first, so that the later count of 2 is known to come
        // from the search.
        QTRY_COMPARE(sheet->productModel()->rowCount(), 3);
        // The match ignores case and may lie inside the name: "tea" finds Green Tea and Black Tea
        // but not Coffee.
        QTest::keyClicks(sheet->searchBar(), "tea");
        QTRY_COMPARE(sheet->productModel()->rowCount(), 2);
        // These keys are added to the earlier ones, making "teazz", which no product matches.
        QTest::keyClicks(sheet->searchBar(), "zz");
        QTRY_VERIFY(f.window.findChild<QLabel*>("poNoProducts")->isVisible());
    }

    void savingChecksTheSupplierThenTheLines() {
        FormFixture f;
        auto form = f.form();
        // The line is there so that only the supplier is missing; the second half turns this
        // round, with a supplier and no lines.
        form->items().addItem({.productId = "p", .quantity = 1, .unitPrice = 1});
        form->save();
        QCOMPARE(MessageBar::currentText(form.get()), QString("Select Supplier"));
        form->setSupplier("s1", QString("Delta"));
        form->items().setItems({});
        form->save();
        QCOMPARE(MessageBar::currentText(form.get()), QString("Add Item"));
        // Both saves stopped at the form's checks, so no order was written.
        QVERIFY(await(f.db().select(f.db().purchaseOrders())).isEmpty());
    }

    // A new order is created with its lines; empty notes are none, the
    // screen goes back, and the next opening starts empty.
    void savingANewOrder() {
        FormFixture f;
        const QString supplierId = supplier(f.db(), "Delta Trading", QString("0500"));
        // The products must exist as rows, since saving refuses a line whose product is gone.
        await(f.db().transaction([](Session& s) {
            for (const char* id : {"p1", "p2", "p3"})
                s.insert(Product::table(), ProductsCompanion::insert(id, id, 5.0));
        }));
        // The form is pushed on top of the list so that there is a page to go back to after
        // saving.
        f.app.router().go("/purchase-orders");
        f.app.router().push("/purchase-orders/new");
        auto form = f.form();
        // The supplier comes from the picker sheet.
        form->findChild<QPushButton*>("supplierBox")->click();
        SupplierPicker* picker = f.window.findChild<SupplierPicker*>();
        QVERIFY(picker);
        QTRY_COMPARE(picker->model()->rowCount(), 1);
        emit picker->list()->clicked(picker->model()->index(0));
        QCOMPARE(form->supplierId(), supplierId);
        // The name is wrapped in the Unicode characters for first strong isolate and pop
        // directional isolate, which keep its writing direction from affecting the text around it.
        QCOMPARE(form->findChild<QPushButton*>("supplierBox")->text(),
                 QChar(0x2068) + QString("Delta Trading") + QChar(0x2069));
        // This line comes to 2 x 10 + 3 - 1 = 22: tax is added and the discount taken off.
        form->items().addItem(
            {.productId = "p1", .quantity = 2, .unitPrice = 10, .tax = 3, .discount = 1});
        form->items().addItem({.productId = "p2", .quantity = 1, .unitPrice = 5});
        form->items().addItem({.productId = "p3", .quantity = 1, .unitPrice = 7});
        // Objects waiting in deleteLater are destroyed now, before removeLine sends a real mouse
        // click to the form.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Row 1 is p2. The total falls from 22 + 5 + 7 = 34 to 29, and p3 moves up to index 1,
        // which is why the next removal uses 1 again.
        FormFixture::removeLine(*form, 1);
        QCOMPARE(form->findChild<QLabel*>("grandTotal")->text(), QString("29.00"));
        QCOMPARE(form->items().items()[1].productId, QString("p3"));
        form->items().removeItem(1);
        QCOMPARE(form->findChild<QLabel*>("grandTotal")->text(), QString("22.00"));
        form->items().addItem({.productId = "p2", .quantity = 1, .unitPrice = 5});
        QSignalSpy saved(form.get(), &PurchaseOrderFormScreen::savedOrder);
        form->findChild<QPushButton*>("saveButton")->click();
        QVERIFY(saved.wait(kTestWaitMs));
        QCOMPARE(MessageBar::currentText(form.get()), QString("Purchase order saved successfully"));
        QCOMPARE(f.app.router().stack(), QList<QString>{"/purchase-orders"});
        const auto orders = await(f.db().select(f.db().purchaseOrders()));
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders[0].supplierId, supplierId);
        // The lines left are p1 at 22 and the p2 added again at 5, so 27 is stored.
        QCOMPARE(orders[0].totalAmount, 27.0);
        QVERIFY(!orders[0].notes);
        QVERIFY(!orders[0].expectedDate);
        // The saved form is still alive at this point, so the new one is empty because of the save
        // and not because the old form was destroyed.
        auto next = f.form();
        QVERIFY(next->items().items().isEmpty());
    }

    // Editing loads the header and the lines (their variants and unit
    // names kept), and saving rewrites the same draft.
    void editingKeepsVariantsAndUnits() {
        FormFixture f;
        const QString supplierId = supplier(f.db(), "Delta Trading");
        const QString shirt = f.product("Shirt", 5, 0, {}, true);
        const QString large = f.variant(shirt, "Large", 8);
        // The three lines cover a variant without a unit, a box with factor 12, and a product that
        // has no row.
        const QString id =
            order(f.db(),
                  {.supplierId = supplierId,
                   .expectedDate = QDateTime(QDate(2026, 3, 20), QTime(0, 0)),
                   .notes = QString("Call first")},
                  {{.productId = shirt, .quantity = 2, .unitPrice = 8, .variantId = large},
                   {.productId = shirt,
                    .quantity = 1,
                    .unitPrice = 96,
                    .unitId = f.units.box,
                    .factor = 12},
                   {.productId = "p-gone", .quantity = 1, .unitPrice = 1}});
        auto form = f.form(id);
        QCOMPARE(form->supplierId(), supplierId);
        QCOMPARE(form->findChild<QPushButton*>("supplierBox")->text(),
                 QChar(0x2068) + QString("Delta Trading") + QChar(0x2069));
        QCOMPARE(form->findChild<QPlainTextEdit*>("notesField")->toPlainText(),
                 QString("Call first"));
        QCOMPARE(form->expectedDate()->date(), QDate(2026, 3, 20));
        const auto lines = form->items().items();
        QCOMPARE(lines.size(), 3);
        // Units are gathered in a set, so the test does not depend on the order of the lines. The
        // two lines without a unit fall together into the empty string.
        QSet<QString> units;
        for (const auto& line : lines)
            units << line.unitName.value_or(QString());
        QCOMPARE(units, (QSet<QString>{"", "Box"}));
        QTRY_COMPARE(FormFixture::lineTexts(*form, PoFormLinesModel::UnitRole).size(), 1);
        QCOMPARE(FormFixture::lineTexts(*form, PoFormLinesModel::UnitRole)[0],
                 QString("Unit: Box"));
        QStringList names = FormFixture::lineTexts(*form, Qt::DisplayRole);
        names.sort();
        // A line whose product cannot be found shows the product id in place of a name.
        QCOMPARE(names, (QStringList{"Shirt", "Shirt", "p-gone"}));

        // The line of the product the server deleted could never be sent:
        // the save is refused naming it, and goes through without it.
        form->save();
        QTRY_VERIFY(MessageBar::currentText(form.get()).contains("\"p-gone\""));
        // The refused save has to be over before the lines are changed and the form is saved
        // again.
        QTRY_VERIFY(!form->isSaving());
        // Removing inside the loop works because one line matches and size() is read again on each
        // pass, so the index stays in range.
        for (qsizetype i = 0; i < form->items().items().size(); ++i)
            if (form->items().items()[i].productId == "p-gone")
                form->items().removeItem(i);
        // Made after the refused save, so the spy records only the second one.
        QSignalSpy saved(form.get(), &PurchaseOrderFormScreen::savedOrder);
        form->save();
        QVERIFY(saved.wait(kTestWaitMs));
        const auto items = await(f.purchasing->repository().getItems(id));
        QCOMPARE(items.size(), 2);
        QSet<QString> variants;
        for (const auto& item : items)
            variants << item.variantId.value_or(QString());
        QCOMPARE(variants, (QSet<QString>{large, ""}));
        const auto order = await(f.purchasing->repository().getById(id));
        QCOMPARE(order->notes, QString("Call first"));
    }

    // The feature keeps a draft per order rewritten and one for a new order:
    // a form built beside another of the same order (a language switch does
    // so) shows what was entered there, a new order's form none of it, and
    // once the order's forms are gone it is read afresh.
    void eachOrderKeepsItsOwnDraft() {
        FormFixture f;
        const QString supplierId = supplier(f.db(), "Delta Trading");
        const QString tea = f.product("Tea", 5);
        const QString id = order(f.db(), {.supplierId = supplierId},
                                 {{.productId = tea, .quantity = 2, .unitPrice = 5}});
        auto edited = f.form(id);
        QCOMPARE(edited->items().items().size(), 1);
        edited->addLine({.productId = tea, .quantity = 7, .unitPrice = 5}, "Tea");
        // Built through the feature and not through form(), which would wait for loaded. The
        // order's draft is already in memory, so the two lines are there at once, without running
        // the event loop.
        std::unique_ptr<PurchaseOrderFormScreen> rebuilt(f.purchasing->makeFormScreen(id));
        QCOMPARE(rebuilt->items().items().size(), 2);
        QCOMPARE(rebuilt->supplierId(), supplierId);
        QCOMPARE(FormFixture::lineTexts(*rebuilt, Qt::DisplayRole), (QStringList{"Tea", "Tea"}));

        auto fresh = f.form();
        QVERIFY(fresh->items().items().isEmpty());
        QVERIFY(!fresh->supplierId());
        fresh->addLine({.productId = tea, .quantity = 1, .unitPrice = 5}, "Tea");
        // The line added to the new order's form has not reached this draft, which still has its
        // two.
        QCOMPARE(rebuilt->items().items().size(), 2);

        // Both forms must go, because either one keeps the shared draft alive. The new order's
        // form may stay, as it has a draft of its own.
        edited.reset();
        rebuilt.reset();
        auto again = f.form(id);
        // Back to the stored line with quantity 2; the line with quantity 7 was never saved and
        // went with the draft.
        QCOMPARE(again->items().items().size(), 1);
        QCOMPARE(again->items().items().first().quantity, 2.0);
    }

    // The order was approved meanwhile: the repository's refusal shows alone
    // and the form keeps its values.
    void savingAnOrderNoLongerADraftIsRefused() {
        FormFixture f;
        const QString id = order(f.db(), {.supplierId = "s1"}, {{.productId = "p1"}});
        auto form = f.form(id);
        QCOMPARE(form->items().items().size(), 1);
        // The status is changed by SQL behind the form's back, so the form still holds the order
        // as the draft it loaded.
        await(f.db().run([id](Session& s) {
            s.customUpdate("UPDATE purchase_orders SET status = 'approved' WHERE id = ?", {id},
                           {"purchase_orders"});
        }));
        form->save();
        QTRY_COMPARE(MessageBar::currentText(form.get()),
                     QString("Only draft purchase orders can be updated"));
        QTRY_VERIFY(!form->isSaving());
        QCOMPARE(form->items().items().size(), 1);
        QCOMPARE(form->supplierId(), QString("s1"));
    }

    // An amount beyond what money keeps shows, and its save is refused with
    // the error's text: nothing is stored.
    void anAmountTooLargeIsRefusedOnSave() {
        FormFixture f;
        auto form = f.form();
        form->setSupplier("s1", QString("Delta"));
        // The total is 1e13 x 1. The form's own checks pass, as there is a supplier and a line, so
        // the refusal comes from the save itself.
        form->items().addItem({.productId = "p1", .quantity = 1e13, .unitPrice = 1});
        QVERIFY(!form->findChild<QLabel*>("grandTotal")->text().isEmpty());
        form->save();
        // Only the prefix is compared; the rest is the text of the error.
        QTRY_VERIFY(MessageBar::currentText(form.get()).startsWith("Error: "));
        QTRY_VERIFY(!form->isSaving());
        QVERIFY(await(f.db().select(f.db().purchaseOrders())).isEmpty());
    }

    void scannedCodesOpenTheSheetOrSayNotFound() {
        FormFixture f;
        const QString shirt = f.product("Shirt", 5, 0, {}, true, "SH-1");
        f.variant(shirt, "Large", 8, "629000");
        auto form = f.form();
        form->handleScannedCode("nothing-here");
        QTRY_COMPARE(MessageBar::currentText(form.get()), QString("Product not found"));
        // The code is the variant's barcode, not the product's "SH-1". The product is found
        // through it, and the list of variants opens even though it holds a single entry.
        form->handleScannedCode("629000");
        QListWidget* variants = nullptr;
        QTRY_VERIFY((variants = f.window.findChild<QListWidget*>("poVariantList")));
        QCOMPARE(variants->count(), 1);
    }
};

// The test class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included
// after it for the meta-object code to be built.
LUMORA_TEST_MAIN(TestPurchaseOrderForm)
#include "tst_purchase_order_form.moc"
