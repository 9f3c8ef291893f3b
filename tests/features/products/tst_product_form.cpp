/*
 * Drives the product form and the variant sheet through their named child widgets, over the
 * application's real features and database. A test seeds records, opens a form or sheet, sets
 * texts and choices, saves, and then compares the stored record or the sync queue row the save
 * produced. Saving and loading are asynchronous, so the tests wait for a queue length, an enabled
 * save button or a dialog result before they read anything. Payloads are mostly compared as whole
 * strings, which makes key order and number format part of what is checked. Refused input is
 * checked the other way round: an error on the field and an empty queue.
 */
#include "core/sync/sync_queue_dao.h"
#include "features/catalogue/ui/catalogue_feature.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/products/ui/products_feature.h"
#include "features/products/ui/screens/add_edit_product_screen.h"
#include "features/products/ui/widgets/variant_edit_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/test_main.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace catalogue_records;

namespace {

// The application's features over a temporary folder, and the product form
// as the feature builds it.
struct Fixture {
    AppFixture app;
    // The features must be added before products() can look one up, so this happens while the
    // fixture is constructed.
    Fixture() { app.addFeatures(); }

    AppDatabase& db() { return app.ctx().database(); }
    ProductsFeature& products() { return app.feature<ProductsFeature>(); }
    // Without an id the form creates a product; with one it edits. The cast relies on
    // makeProductForm returning an AddEditProductScreen. The caller owns the screen and must
    // declare it after the Fixture, so that it is destroyed before the application it works on.
    std::unique_ptr<AddEditProductScreen> form(std::optional<QString> id = {}) {
        std::unique_ptr<AddEditProductScreen> screen(
            static_cast<AddEditProductScreen*>(products().makeProductForm(std::move(id))));
        screen->resize(700, 900);
        // Shown before use, because Qt reports the child of a hidden window as not visible
        // whatever its own state.
        screen->show();
        return screen;
    }
    // Holds every row of the queue, including those from a test's own setup. The ascending id puts
    // the latest row last, where saved() looks for it.
    QList<SyncQueueData> queued() {
        return await(db().select(db().syncQueue(), {.orderBy = QStringLiteral("id ASC")}));
    }
    // Dereferences the result unchecked, so the id must belong to an existing product.
    Product stored(const QString& id) { return *await(products().repository().getById(id)); }
    // Waits for the save's queue row.
    SyncQueueData saved(AddEditProductScreen& screen, int rows = 1) {
        // `rows` is the length the whole queue must reach, not the number of rows added. A test
        // that created its product through the repository already has one row and passes 2.
        screen.save();
        // QTRY_COMPARE leaves the enclosing function with a plain return when it fails, which a
        // function returning a value cannot compile. The lambda returns void and takes that return
        // instead.
        [&] { QTRY_COMPARE(queued().size(), rows); }();
        return queued().back();
    }
};

// Finds the field by object name at any depth. An unknown name gives null, which the callers do
// not check for.
LTextField* fieldOf(QWidget* screen, const QString& name) {
    return screen->findChild<LTextField*>(name);
}

// Replaces the whole text in one call instead of pressing keys. That is how
// refusedFieldsSaveNothing gets "1.5" into the days field, although its keyboard input takes
// digits only.
void type(QWidget* screen, const QString& name, const QString& text) {
    fieldOf(screen, name)->setText(text);
}

// Picks the entry holding `id` (none: the first entry) as a user would, once
// the list offers it.
void choose(QWidget* screen, const QString& name, const std::optional<QString>& id) {
    auto* box = screen->findChild<QComboBox*>(name);
    // No id becomes an invalid QVariant, which finds the entry that carries no data.
    const QVariant value = id ? QVariant(*id) : QVariant();
    // The lists may fill after the form is built, so the entry is polled for. On a timeout the
    // macro returns from this helper alone and the calling test runs on, already marked as failed.
    QTRY_VERIFY(box->findData(value) >= 0);
    const int index = box->findData(value);
    box->setCurrentIndex(index);
    // QComboBox emits activated for a user's pick but not for setCurrentIndex, so it is emitted by
    // hand to reach whatever listens for a real choice.
    emit box->activated(index);
}

// Its enabled state is also how the edit tests know that the product has been read and the fields
// are filled.
LButton* saveButton(QWidget* screen) {
    return screen->findChild<LButton*>("topSaveButton");
}

// An expiry is a plain day in the form and the payload but a QDateTime in the record, where it
// stands at midnight local time.
QDateTime localMidnight(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test it is named after. Every test builds its own Fixture, so none depends on what another left
// in the database or the queue.
class TestProductForm : public QObject {
    Q_OBJECT

private slots:
    // Empty figures save their defaults; money is stored in the currency's digits.
    void createPayloadKeyByKey() {
        Fixture f;
        auto screen = f.form();
        QCOMPARE(visibleTexts(screen.get()).first(), QString("Add Product"));
        // The surrounding spaces are trimmed, so "Tea" is sent. The Arabic name below is nothing
        // but spaces and counts as absent, hence null.
        type(screen.get(), "nameField", "  Tea  ");
        type(screen.get(), "nameArField", "  ");
        type(screen.get(), "codeField", "");
        // Two digits are kept: 12.505 is sent as 12.51.
        type(screen.get(), "sellingPriceField", "12.505");
        const SyncQueueData row = f.saved(*screen);
        QCOMPARE(row.operation, QString("create"));
        // An empty code goes out twice in different forms, as "" under product_code and as null
        // under code. Prices, quantity, tax and discount print with a decimal part (0.0), while
        // unit_value and reorder_level are whole numbers.
        QCOMPARE(row.payload,
                 R"({"local_id":")" + row.entityId +
                     R"(","name":"Tea","name_ar":null,"product_code":"","code":null,)"
                     R"("selling_price":12.51,"purchase_price":0.0,"quantity":0.0,"tax":0.0,)"
                     R"("discount":0.0,"discount_type":"flat","category_id":null,"brand_id":null,)"
                     R"("unit_id":null,"unit_type":"piece","unit_value":1,"supplier_id":null,)"
                     R"("reorder_level":0,"expiry_date":null,"expiry_alert_days":null,)"
                     R"("multi_unit_enabled":false})");
        // The stored record has no value at all where the texts were blank, not empty strings or
        // zeros.
        const Product p = f.stored(row.entityId);
        QVERIFY(!p.nameAr && !p.code && !p.expiryAlertDays);
    }

    void createWithEveryValue() {
        Fixture f;
        // The category and the unit are made with a further id, "7" and "u-3", and the payload
        // carries those. The brand has none and is sent under its local id.
        const QString drinks = category(f.db(), "Drinks", {}, QString("7"));
        const QString acme = brand(f.db(), "Acme");
        const QString box = unit(f.db(), "Box", QString("u-3"));
        auto screen = f.form();
        type(screen.get(), "nameField", "Tea");
        type(screen.get(), "nameArField", QString::fromUtf8("شاي"));
        // Trimmed to "T-1", which then appears under both product_code and code.
        type(screen.get(), "codeField", " T-1 ");
        // Zero is a valid selling price; the required check refuses a missing or negative figure,
        // not this one.
        type(screen.get(), "sellingPriceField", "0");
        // Rounded to two digits like the selling price: 8.125 is sent as 8.13.
        type(screen.get(), "purchasePriceField", "8.125");
        type(screen.get(), "quantityField", "2.5");
        type(screen.get(), "taxField", "15");
        type(screen.get(), "reorderLevelField", "4");
        type(screen.get(), "alertDaysField", "14");
        type(screen.get(), "discountField", "12.5");
        choose(screen.get(), "discountTypeChoice", QString("percent"));
        choose(screen.get(), "categoryChoice", drinks);
        choose(screen.get(), "brandChoice", acme);
        // One choice fills two payload keys: unit_id with "u-3" and unit_type with the unit's
        // name, "Box".
        choose(screen.get(), "unitChoice", box);
        screen->findChild<QCheckBox*>("multiUnitSwitch")->setChecked(true);

        // The picker opens a month ahead, between today and ten years on.
        screen->findChild<QPushButton*>("expiryButton")->click();
        auto* calendar = screen->expiryPicker()->findChild<QCalendarWidget*>();
        const QDate today = QDate::currentDate();
        QCOMPARE(calendar->selectedDate(), today.addDays(30));
        QCOMPARE(calendar->minimumDate(), today);
        // The bound is counted in days, ten times 365, so leap days leave it a little short of the
        // same calendar date ten years on.
        QCOMPARE(calendar->maximumDate(), today.addDays(3650));
        // Emitting the signal picks a fixed day without finding its cell in the calendar, so the
        // button text and the payload can be compared with literals.
        emit calendar->clicked(QDate(2030, 3, 9));
        // One click on a day is enough: it takes the date and closes the picker.
        QVERIFY(!screen->expiryPicker()->isVisible());
        QCOMPARE(screen->findChild<QPushButton*>("expiryButton")->text(), QString("2030-03-09"));

        const SyncQueueData row = f.saved(*screen);
        // The expected text is joined as UTF-8 bytes and decoded once as a whole, so that the
        // Arabic name compares as characters.
        QCOMPARE(row.payload,
                 QString::fromUtf8(
                     R"({"local_id":")" + row.entityId.toUtf8() +
                     R"(","name":"Tea","name_ar":"شاي","product_code":"T-1","code":"T-1",)"
                     R"("selling_price":0.0,"purchase_price":8.13,"quantity":2.5,"tax":15.0,)"
                     R"("discount":12.5,"discount_type":"percent","category_id":"7","brand_id":")" +
                     acme.toUtf8() +
                     R"(","unit_id":"u-3","unit_type":"Box","unit_value":1,"supplier_id":null,)"
                     R"("reorder_level":4,"expiry_date":"2030-03-09","expiry_alert_days":14,)"
                     R"("multi_unit_enabled":true})"));
        // The payload holds just the day, "2030-03-09"; the record holds that day's local
        // midnight.
        QCOMPARE(f.stored(row.entityId).expiryDate, localMidnight(2030, 3, 9));
    }

    // Save waits for the edited product's read: an early save would create a
    // second product.
    void editFillsTheFormOnceLoaded() {
        Fixture f;
        const QString drinks = category(f.db(), "Drinks");
        const QString id =
            await(f.products().repository().create({.code = QString("T-1"),
                                                    .name = "Tea",
                                                    .nameAr = QString("AR"),
                                                    .sellingPrice = 12,
                                                    .purchasePrice = 2.5,
                                                    .discountType = "percent",
                                                    .categoryId = drinks,
                                                    .reorderLevel = 0,
                                                    .expiryDate = localMidnight(2031, 1, 2)}));
        auto screen = f.form(id);
        // Checked before the event loop has run, while the product's read is still outstanding.
        QVERIFY(!saveButton(screen.get())->isEnabled());
        screen->save();
        QTRY_VERIFY(saveButton(screen.get())->isEnabled());
        // The single row comes from the repository's create above, so the early save() added
        // nothing.
        QCOMPARE(f.queued().size(), 1);
        QCOMPARE(visibleTexts(screen.get()).first(), QString("Edit Product"));
        QCOMPARE(fieldOf(screen.get(), "nameField")->text(), QString("Tea"));
        // A whole price shows with one decimal, and 2.5 shows as it is.
        QCOMPARE(fieldOf(screen.get(), "sellingPriceField")->text(), QString("12.0"));
        QCOMPARE(fieldOf(screen.get(), "purchasePriceField")->text(), QString("2.5"));
        // A stored zero shows as "0", whereas the alert days, which were not set, show as an empty
        // field. The two must stay distinguishable.
        QCOMPARE(fieldOf(screen.get(), "reorderLevelField")->text(), QString("0"));
        QCOMPARE(fieldOf(screen.get(), "alertDaysField")->text(), QString());
        // The record stores "percent"; the list shows its label.
        QCOMPARE(screen->findChild<QComboBox*>("discountTypeChoice")->currentText(),
                 QString("Percentage"));
        // The category list is waited for separately, since an enabled save button says nothing
        // about whether its entries have arrived.
        QTRY_COMPARE(screen->findChild<QComboBox*>("categoryChoice")->currentText(),
                     QString("Drinks"));
        QCOMPARE(screen->findChild<QPushButton*>("expiryButton")->text(), QString("2031-01-02"));
    }

    // Emptied texts and "All" keep what is stored while the change carries
    // null; the expiry date is cleared.
    void editPayloadKeyByKey() {
        Fixture f;
        const QString drinks = category(f.db(), "Drinks");
        const QString id =
            await(f.products().repository().create({.code = QString("T-1"),
                                                    .name = "Tea",
                                                    .nameAr = QString("AR"),
                                                    .sellingPrice = 12,
                                                    .categoryId = drinks,
                                                    .expiryDate = localMidnight(2031, 1, 2),
                                                    .expiryAlertDays = 5}));
        auto screen = f.form(id);
        QTRY_VERIFY(saveButton(screen.get())->isEnabled());
        type(screen.get(), "nameArField", "");
        // A blank code is sent as "" and null, as in a creation, yet the stored "T-1" survives, as
        // checked below.
        type(screen.get(), "codeField", " ");
        type(screen.get(), "alertDaysField", "");
        type(screen.get(), "sellingPriceField", "3.333");
        // Picks the entry without an id, which sends a null category_id.
        choose(screen.get(), "categoryChoice", std::nullopt);
        screen->findChild<QToolButton*>("clearExpiryButton")->click();
        QCOMPARE(screen->findChild<QPushButton*>("expiryButton")->text(), QString("No Expiry"));

        // Two rows: the create from the setup and this update.
        const SyncQueueData row = f.saved(*screen, 2);
        QCOMPARE(row.operation, QString("update"));
        // Unlike a creation, the update names the product by "id" instead of "local_id", adds the
        // version, and leaves out both quantity and supplier_id.
        QCOMPARE(row.payload,
                 R"({"id":")" + id +
                     R"(","name":"Tea","name_ar":null,"product_code":"","code":null,)"
                     R"("selling_price":3.33,"purchase_price":0.0,"tax":0.0,)"
                     R"("discount":0.0,"discount_type":"flat","category_id":null,"brand_id":null,)"
                     R"("unit_id":null,"unit_type":"piece","unit_value":1,"reorder_level":0,)"
                     R"("expiry_date":null,"expiry_alert_days":null,"multi_unit_enabled":false,)"
                     R"("version":1})");
        const Product p = f.stored(id);
        QCOMPARE(p.nameAr, QString("AR"));
        QCOMPARE(p.code, QString("T-1"));
        QCOMPARE(p.categoryId, drinks);
        QCOMPARE(p.expiryAlertDays, 5);
        QVERIFY(!p.expiryDate);
        // The price is rounded before it is stored, not just in the payload: 3.333 is kept as
        // 3.33.
        QCOMPARE(p.sellingPrice, 3.33);
    }

    // The stock goes with the edit only when typed otherwise than it showed:
    // other tills move it too, and a figure left alone would undo their sales.
    void editSendsTheStockOnlyWhenTyped_data() {
        // An empty `typed` means the stock field is not touched, and an empty `sent` means the
        // payload must not mention a quantity.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("sent");
        QTest::newRow("left alone") << "" << 12.5 << "";
        // The comparison is by number, not by text: "12.50" equals the 12.5 shown, so nothing is
        // sent.
        QTest::newRow("typed as it showed") << "12.50" << 12.5 << "";
        QTest::newRow("typed") << "11" << 11.0 << R"("quantity":11.0)";
        // A single space rather than an empty string, because the test skips typing when `typed`
        // is empty. The blank field is then a change to zero, not an untouched stock.
        QTest::newRow("emptied") << " " << 0.0 << R"("quantity":0.0)";
    }
    void editSendsTheStockOnlyWhenTyped() {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, sent);
        Fixture f;
        const QString id =
            await(f.products().repository().create({.name = "Tea", .quantity = 12.5}));
        auto screen = f.form(id);
        QTRY_VERIFY(saveButton(screen.get())->isEnabled());
        QCOMPARE(fieldOf(screen.get(), "quantityField")->text(), QString("12.5"));
        // Gives the save another change to carry in the rows where the stock is left alone.
        type(screen.get(), "sellingPriceField", "4");
        if (!typed.isEmpty())
            type(screen.get(), "quantityField", typed);
        const SyncQueueData row = f.saved(*screen, 2);
        QCOMPARE(f.stored(id).quantity, stored);
        if (sent.isEmpty())
            QVERIFY2(!row.payload.contains(R"("quantity")"), qPrintable(row.payload));
        else
            QVERIFY2(row.payload.contains(sent), qPrintable(row.payload));
    }

    // A stored choice that the list does not offer shows no selection and
    // stays as it is.
    void aChoiceNotOfferedIsKept() {
        Fixture f;
        // The final false keeps this category out of the form's list, although the product can
        // still refer to it.
        const QString retired = category(f.db(), "Retired", {}, {}, false);
        category(f.db(), "Drinks");
        const QString id = await(f.products().repository().create(
            {.name = "Tea", .sellingPrice = 1, .categoryId = retired}));
        auto screen = f.form(id);
        QTRY_VERIFY(saveButton(screen.get())->isEnabled());
        auto* box = screen->findChild<QComboBox*>("categoryChoice");
        // Two entries are the one without an id and "Drinks". Waiting for them matters, because an
        // index of -1 would also hold for a list that is still empty.
        QTRY_COMPARE(box->count(), 2);
        QCOMPARE(box->currentIndex(), -1);
        // Saved without touching the choice; the missing selection must not be taken for a cleared
        // category.
        f.saved(*screen, 2);
        QCOMPARE(f.stored(id).categoryId, retired);
    }

    // When the read finds no product, the save button is still enabled and the title still says
    // "Edit Product", but the fields are empty and the save creates a new record.
    void anUnknownIdOpensTheCreation() {
        Fixture f;
        auto screen = f.form(QString("no-such-product"));
        QTRY_VERIFY(saveButton(screen.get())->isEnabled());
        QCOMPARE(visibleTexts(screen.get()).first(), QString("Edit Product"));
        QCOMPARE(fieldOf(screen.get(), "nameField")->text(), QString());
        type(screen.get(), "nameField", "Fresh");
        type(screen.get(), "sellingPriceField", "1");
        QCOMPARE(f.saved(*screen).operation, QString("create"));
    }

    void refusedFieldsSaveNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The selling price answers with this message for every unusable text, not just an empty
        // one. The optional figures answer with the other message.
        const QString required = "This field is required";
        const QString invalid = "Enter a valid number";
        QTest::newRow("blank name") << "nameField"
                                    << "   " << required;
        QTest::newRow("empty price") << "sellingPriceField"
                                     << "" << required;
        QTest::newRow("negative price") << "sellingPriceField"
                                        << "-1" << required;
        QTest::newRow("letters in price") << "sellingPriceField"
                                          << "12a" << required;
        QTest::newRow("purchase price") << "purchasePriceField"
                                        << "abc" << invalid;
        // A comma is not accepted as a decimal separator.
        QTest::newRow("comma quantity") << "quantityField"
                                        << "2,5" << invalid;
        // Qt's number parsing reads "inf" as infinity, so a successful conversion alone would let
        // it through.
        QTest::newRow("endless tax") << "taxField"
                                     << "inf" << invalid;
        QTest::newRow("discount") << "discountField"
                                  << "5%" << invalid;
        // Twenty digits exceed even a 64-bit integer, so the text must be refused rather than
        // wrapped or cut to some other number.
        QTest::newRow("huge reorder level") << "reorderLevelField"
                                            << "99999999999999999999" << invalid;
        QTest::newRow("fraction of days") << "alertDaysField"
                                          << "1.5" << invalid;
    }
    void refusedFieldsSaveNothing() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Fixture f;
        auto screen = f.form();
        // A valid name and price go in first and the row's text then overwrites one field, so that
        // field alone can be the cause of the refusal.
        type(screen.get(), "nameField", "Tea");
        type(screen.get(), "sellingPriceField", "1");
        type(screen.get(), field, text);
        screen->save();
        // Compared without waiting: the check runs inside save(), before any database work.
        QCOMPARE(fieldOf(screen.get(), field)->error(), message);
        QVERIFY(!saveButton(screen.get())->isLoading());
        // An empty database call answers after anything the save had started.
        await(f.db().run([](Session&) {}));
        QVERIFY(f.queued().isEmpty());
    }

    void digitsOnlyCanBeTypedAsDays() {
        Fixture f;
        auto screen = f.form();
        // The keys go to the inner line edit, since the filter acts on typing and not on texts set
        // from code. Of "1a.5-" just the 1 and the 5 remain.
        QLineEdit* days = fieldOf(screen.get(), "alertDaysField")->lineEdit();
        QTest::keyClicks(days, "1a.5-");
        QCOMPARE(days->text(), QString("15"));
    }

    // The stock of a product with variants is theirs: shown read-only, kept
    // by the save.
    void variantsStockIsReadOnly() {
        Fixture f;
        // Starts with a stock of 9, which the variants' sum, 1.5 + 2.0 = 3.5, replaces.
        const QString id = product(f.db(), {.name = "Shirt", .quantity = 9});
        for (const double quantity : {1.5, 2.0})
            await(f.products().variants().create(id, {.name = "V", .quantity = quantity}));
        auto screen = f.form(id);
        LTextField* quantity = fieldOf(screen.get(), "quantityField");
        // The field turns read-only once the form has loaded, so this also serves as the wait for
        // that.
        QTRY_VERIFY(quantity->lineEdit()->isReadOnly());
        QCOMPARE(quantity->text(), QString("3.5"));
        QVERIFY(visibleTexts(screen.get()).contains("Sum of the variants' stock"));
        // Three rows: one for each of the two variants and one for this save. The product() helper
        // adds none.
        f.saved(*screen, 3);
        QCOMPARE(f.stored(id).quantity, 3.5);
    }

    void variantSheetCreates() {
        Fixture f;
        const QString id = product(f.db(), {.name = "Shirt", .quantity = 9});
        // No variant given means the sheet creates one for this product.
        VariantEditSheet sheet(f.products().variants(), id, std::nullopt);
        sheet.show();
        QVERIFY(visibleTexts(&sheet).contains("Add Variant"));
        // The price opens empty, because it must be filled in, while the optional figures open at
        // zero.
        for (const auto& [name, text] : {std::pair{"sellingPriceField", ""},
                                         {"quantityField", "0"},
                                         {"taxField", "0"},
                                         {"discountField", "0"},
                                         {"reorderLevelField", "0"}})
            QCOMPARE(fieldOf(&sheet, name)->text(), QString(text));
        type(&sheet, "nameField", " Large ");
        type(&sheet, "barcodeField", " ");
        // A variant's price may be negative: -5 is stored as given, whereas the product form
        // refuses -1.
        type(&sheet, "sellingPriceField", "-5");
        type(&sheet, "quantityField", "3");
        sheet.save();
        // A dialog's result starts as Rejected, so Accepted shows that the save went through and
        // the variant can be read.
        QTRY_COMPARE(sheet.result(), int(QDialog::Accepted));
        const auto variants = await(f.products().variants().getByProduct(id));
        QCOMPARE(variants.size(), 1);
        QCOMPARE(variants[0].name, QString("Large"));
        QVERIFY(!variants[0].barcode);
        QCOMPARE(variants[0].sellingPrice, -5.0);
        // The product's own 9 gives way to the sum of its variants, here the single 3.
        QCOMPARE(f.stored(id).quantity, 3.0);
        QVERIFY(f.stored(id).hasVariants);
    }

    void variantSheetRefuses_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << "nameField"
                                    << " "
                                    << "This field is required";
        QTest::newRow("empty price") << "sellingPriceField"
                                     << ""
                                     << "This field is required";
        QTest::newRow("letters in price") << "sellingPriceField"
                                          << "five"
                                          << "This field is required";
        QTest::newRow("tax") << "taxField"
                             << "1/2"
                             << "Enter a valid number";
        QTest::newRow("stock") << "quantityField"
                               << "x"
                               << "Enter a valid number";
    }
    void variantSheetRefuses() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Fixture f;
        const QString id = product(f.db(), {.name = "Shirt"});
        VariantEditSheet sheet(f.products().variants(), id, std::nullopt);
        // Valid values first, then the row's text over one of them, so a single field is wrong.
        type(&sheet, "nameField", "Large");
        type(&sheet, "sellingPriceField", "5");
        type(&sheet, field, text);
        sheet.save();
        QCOMPARE(fieldOf(&sheet, field)->error(), message);
        // An empty database call, answered after any write the save might have started, so the
        // empty queue below is not just an early look.
        await(f.db().run([](Session&) {}));
        QVERIFY(f.queued().isEmpty());
        // Rejected is also the initial result, so this says the sheet was not accepted.
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
    }

    // The stock shows as a whole number; left as it opened, the stored
    // figure stays.
    void variantSheetEditKeepsAnUntouchedStock_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("untouched") << "" << 2.5;
        QTest::newRow("typed") << "3" << 3.0;
        // The field shows "2" for a stored 2.5. Typing that same "2" is no change, so 2.5 stays
        // and is not cut to 2.
        QTest::newRow("typed as it showed") << "2" << 2.5;
    }
    void variantSheetEditKeepsAnUntouchedStock() {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        Fixture f;
        const QString id = product(f.db(), {.name = "Shirt"});
        const ProductVariant variant =
            await(f.products().variants().create(id, {.name = "Large",
                                                      .barcode = QString("628"),
                                                      .sellingPrice = 25.5,
                                                      .quantity = 2.5,
                                                      .tax = 15}));
        VariantEditSheet sheet(f.products().variants(), id, variant);
        sheet.show();
        QVERIFY(visibleTexts(&sheet).contains("Edit Variant"));
        QCOMPARE(fieldOf(&sheet, "quantityField")->text(), QString("2"));
        // The price shows two decimals and the tax one, unlike the product form, where a price of
        // 12 shows as "12.0".
        QCOMPARE(fieldOf(&sheet, "sellingPriceField")->text(), QString("25.50"));
        QCOMPARE(fieldOf(&sheet, "taxField")->text(), QString("15.0"));
        type(&sheet, "barcodeField", "");
        if (!typed.isEmpty())
            type(&sheet, "quantityField", typed);
        sheet.save();
        QTRY_COMPARE(sheet.result(), int(QDialog::Accepted));
        const ProductVariant saved = *await(f.products().variants().getById(variant.id));
        QCOMPARE(saved.quantity, stored);
        // The barcode was emptied above, yet the stored one is kept, as the product form does with
        // its emptied texts.
        QCOMPARE(saved.barcode, QString("628"));
        // With one variant the product's stock equals that variant's.
        QCOMPARE(f.stored(id).quantity, stored);
        // The stock goes out only when typed otherwise: other tills move it too.
        QCOMPARE(f.queued().back().payload.contains(R"("quantity")"), stored != 2.5);
    }
};

// A class with Q_OBJECT inside a .cpp file needs its generated moc code included in the same file,
// after the class.
LUMORA_TEST_MAIN(TestProductForm)
#include "tst_product_form.moc"
