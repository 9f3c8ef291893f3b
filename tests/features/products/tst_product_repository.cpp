/*
 * Runs the product repository against a database file in a temporary folder and checks both sides
 * of a write: the row left in the table and the sync queue entry made with it, down to the
 * payload's text. Reads are checked by seeding rows and comparing the names that come back, in
 * order. Seed rows go straight into the tables and queue nothing, so the queue holds just what the
 * repository calls under test put there. The watch tests wait for a first result, change a table
 * and wait for the query to run again.
 */
#include "core/data/repository_support.h"
#include "core/sync/sync_queue_dao.h"
#include "features/products/data/product_repository.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QUuid>

using namespace catalogue_records;

namespace {

// A database with its queue and repository, in a temporary folder.
struct Fixture {
    // The order of these members matters: the database opens the file's path, the queue needs the
    // database, and the repository needs both. They are destroyed in reverse, so the database is
    // gone before the temporary file.
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    ProductRepository repository{db, queue};

    // Inserts through the record helpers, not the repository, so a test can seed rows and still
    // count its queue entries from zero.
    QString category(const QString& name, const std::optional<QString>& parentId = {},
                     const std::optional<QString>& serverId = {}, bool active = true) {
        return catalogue_records::category(db, name, parentId, serverId, active);
    }
    QString unit(const QString& name, const std::optional<QString>& serverId = {}) {
        return catalogue_records::unit(db, name, serverId);
    }
    QString brand(const QString& name) { return catalogue_records::brand(db, name); }
    QString product(const ProductRecord& record) { return catalogue_records::product(db, record); }
    QString variant(const QString& productId, const QString& name,
                    const std::optional<QString>& barcode = {}, bool active = true) {
        return catalogue_records::variant(db, productId, name, barcode, active);
    }

    // The result is dereferenced unchecked, so the id must be in the table. Inactive rows are
    // found as well, which lets the deletion test read a row after it was removed.
    Product stored(const QString& id) { return *await(repository.getById(id)); }
    // In the order they were queued. The queue's own listing orders by creation
    // time in whole seconds, which ties or flips rows queued around a second's turn.
    QList<SyncQueueData> queued() {
        // Tests index into this list: entry 0 is the first change queued and back() is the latest.
        return await(db.select(db.syncQueue(), {.orderBy = QStringLiteral("id ASC")}));
    }
    QStringList names(const QList<Product>& products) {
        QStringList list;
        for (const auto& p : products)
            list << p.name;
        return list;
    }
    // Names stand in for whole products here, so the names seeded in one test must differ for a
    // wrong row or order to show.
    QStringList page(ProductPageQuery query) { return names(await(repository.getPage(query))); }
    // Puts a chosen version into the row behind the repository's back. The companion has just this
    // one value set, so the other columns keep what they hold.
    void setVersion(const QString& id, qint64 version) {
        ProductsCompanion row;
        row.version = version;
        await(db.update(db.products(), row, "id = ?", {id}));
    }
};

// Noon is twelve hours from either change of date, so shifting the time by an offset of less than
// that leaves the calendar day alone. The payload carries the day without the time, and a value
// near midnight could slip to the day before or after.
QDateTime localNoon(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(12, 0));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot of the same name. Tests build their own Fixture, so no row or queue entry passes
// from one test to the next.
class TestProductRepository : public QObject {
    Q_OBJECT

private slots:
    // Gives nearly every value a product can be created with and follows them into the row and the
    // payload. The payload is compared as text, not as parsed JSON, so the order of its keys and
    // the form of its numbers (10.0, not 10) are held fixed too.
    void createStoresTheRowAndQueuesItsCreation() {
        Fixture f;
        const QString category = f.category("Drinks", {}, QString("7"));
        const QString brand = f.brand("Local brand");
        const QString unit = f.unit("box", QString("u-3"));
        const QString id = await(f.repository.create(NewProduct{.code = "C-1",
                                                                .name = "Tea",
                                                                .nameAr = QString::fromUtf8("شاي"),
                                                                .sellingPrice = 12.5,
                                                                .purchasePrice = 10.0,
                                                                .quantity = 3.0,
                                                                .tax = 15.0,
                                                                .discount = 1.5,
                                                                .discountType = "percent",
                                                                .categoryId = category,
                                                                .brandId = brand,
                                                                .unitId = unit,
                                                                .reorderLevel = 4,
                                                                .expiryDate = localNoon(2027, 3, 9),
                                                                .expiryAlertDays = 14,
                                                                .multiUnitEnabled = true}));

        const Product p = f.stored(id);
        // A UUID written without braces has 32 hex digits and 4 hyphens, 36 characters in all.
        QCOMPARE(id.size(), 36);
        QCOMPARE(p.name, QString("Tea"));
        // The row keeps the local ids of category and unit. Their server ids, "7" and "u-3",
        // appear in the payload alone.
        QCOMPARE(p.categoryId, category);
        QCOMPARE(p.unitId, unit);
        // The row keeps the time of day, while the payload below carries the date alone, as
        // "2027-03-09".
        QCOMPARE(p.expiryDate, localNoon(2027, 3, 9));
        QCOMPARE(p.version, 1);
        // A new row starts unsynced at version 1 and has no server id yet.
        QVERIFY(!p.synced);
        QVERIFY(p.active);
        QCOMPARE(p.productType, QString("physical"));
        QVERIFY(!p.hasVariants);
        QVERIFY(!p.serverId && !p.supplierId && !p.image);
        QCOMPARE(p.createdAt, p.updatedAt);

        const auto rows = f.queued();
        // The category, brand and unit made above add no entries of their own, so a second entry
        // here would come from create itself.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].entityType, QString("product"));
        QCOMPARE(rows[0].entityId, id);
        QCOMPARE(rows[0].operation, QString("create"));
        QCOMPARE(rows[0].endpoint, QString("/product/store"));
        QCOMPARE(rows[0].method, QString("POST"));
        QCOMPARE(rows[0].priority, 1);
        // The category and unit go by their server ids, the unsynced brand by its local id.
        QCOMPARE(rows[0].payload,
                 QString::fromUtf8(
                     R"({"local_id":")" + id.toUtf8() +
                     R"(","name":"Tea","name_ar":"شاي","product_code":"C-1","code":"C-1",)"
                     R"("selling_price":12.5,"purchase_price":10.0,"quantity":3.0,"tax":15.0,)"
                     R"("discount":1.5,"discount_type":"percent","category_id":"7","brand_id":")" +
                     brand.toUtf8() +
                     R"(","unit_id":"u-3","unit_type":"box","unit_value":1,"supplier_id":null,)"
                     R"("reorder_level":4,"expiry_date":"2027-03-09","expiry_alert_days":14,)"
                     R"("multi_unit_enabled":true})"));
    }

    // Shows what stands in for values left out: "flat" for the discount type, "piece" for the unit
    // type, zero for the amounts and null for most of the rest. The code goes out under two keys
    // that treat absence differently: product_code becomes an empty text and code becomes null. An
    // empty name is accepted at this level; the quick add sheet is where a blank name is refused.
    void createWithOnlyTheRequiredValues() {
        Fixture f;
        const QString id =
            await(f.repository.create(NewProduct{.code = {}, .name = "", .sellingPrice = 0}));
        // Qt compares a null and an empty string as equal, so this holds for either one.
        QCOMPARE(f.stored(id).name, QString());
        QCOMPARE(f.queued()[0].payload,
                 R"({"local_id":")" + id +
                     R"(","name":"","name_ar":null,"product_code":"","code":null,)"
                     R"("selling_price":0.0,"purchase_price":0.0,"quantity":0.0,"tax":0.0,)"
                     R"("discount":0.0,"discount_type":"flat","category_id":null,"brand_id":null,)"
                     R"("unit_id":null,"unit_type":"piece","unit_value":1,"supplier_id":null,)"
                     R"("reorder_level":0,"expiry_date":null,"expiry_alert_days":null,)"
                     R"("multi_unit_enabled":false})");
    }

    // The unit id matches no row. The id is still sent as given, and the unit type, which would
    // come from that row, falls back to "piece".
    void createWithAMissingUnitSendsPiece() {
        Fixture f;
        await(f.repository.create(NewProduct{.name = "Tea", .unitId = QString("gone")}));
        const JsonObject payload = parseJson(f.queued()[0].payload.toUtf8()).toObject();
        QCOMPARE(payload["unit_id"].toString(), QString("gone"));
        QCOMPARE(payload["unit_type"].toString(), QString("piece"));
    }

    // Updates one product twice, first with four figures and then with most fields. The row merges
    // the changes into what it holds, but the payload states just what the call gave: the Arabic
    // name "AR" stays in the row while name_ar goes out as null.
    void updateWritesGivenValuesAndQueuesThem() {
        Fixture f;
        const QString unit = f.unit("carton");
        const QString id =
            await(f.repository.create(NewProduct{.code = "OLD",
                                                 .name = "Tea",
                                                 .nameAr = QString("AR"),
                                                 .sellingPrice = 1,
                                                 .unitId = unit,
                                                 .expiryDate = localNoon(2027, 1, 2)}));
        // Creation leaves version 1, so 4 shows that the payload's version is read from the row
        // and is not a fixed starting value.
        f.setVersion(id, 4);
        // Taken before the update, to show afterwards that an edit leaves the creation time alone.
        const QDateTime created = f.stored(id).createdAt;

        await(f.repository.update(
            id, ProductChanges{.purchasePrice = 2, .quantity = 7, .sellingPrice = 3, .tax = 5}));
        Product p = f.stored(id);
        QCOMPARE(p.sellingPrice, 3.0);
        QCOMPARE(p.quantity, 7.0);
        // Values not given keep what is stored.
        QCOMPARE(p.nameAr, QString("AR"));
        QCOMPARE(p.code, QString("OLD"));
        QCOMPARE(p.expiryDate, localNoon(2027, 1, 2));
        // A local edit does not count the version up; it stays at the 4 set above.
        QCOMPARE(p.version, 4);
        QCOMPARE(p.createdAt, created);
        QVERIFY(!p.synced);

        // Entry 0 is the creation at the top of this test, so the update is entry 1.
        auto rows = f.queued();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].operation, QString("update"));
        QCOMPARE(rows[1].entityId, id);
        QCOMPARE(rows[1].endpoint, QString("/product/update"));
        QCOMPARE(rows[1].method, QString("POST"));
        // What was not given goes out as null; the unit type is the stored unit's.
        QCOMPARE(rows[1].payload,
                 R"({"id":")" + id +
                     R"(","name":null,"name_ar":null,"product_code":"","code":null,)"
                     R"("selling_price":3.0,"purchase_price":2.0,"quantity":7.0,"tax":5.0,)"
                     R"("discount":null,"discount_type":null,"category_id":null,"brand_id":null,)"
                     R"("unit_id":null,"unit_type":"carton","unit_value":1,"reorder_level":null,)"
                     R"("expiry_date":null,"expiry_alert_days":null,"multi_unit_enabled":null,)"
                     R"("version":4})");

        // A second update sends the same version again.
        const QString category = f.category("Hot", {}, QString("12"));
        // The unit is not given again, so unit_id goes out as null while unit_type still says
        // "carton", taken from the unit stored with the product. The category goes out as its
        // server id "12", and the row keeps the local id.
        await(f.repository.update(id, ProductChanges{.purchasePrice = 2,
                                                     .quantity = 7,
                                                     .sellingPrice = 3,
                                                     .tax = 5,
                                                     .name = "Green tea",
                                                     .code = "NEW",
                                                     .discount = 0.5,
                                                     .discountType = "flat",
                                                     .categoryId = category,
                                                     .reorderLevel = 2,
                                                     .expiryAlertDays = 3,
                                                     .expiryDate = localNoon(2028, 5, 6),
                                                     .multiUnitEnabled = true}));
        p = f.stored(id);
        QCOMPARE(p.name, QString("Green tea"));
        QCOMPARE(p.categoryId, category);
        QCOMPARE(p.expiryDate, localNoon(2028, 5, 6));
        // With a code given, product_code and code both carry "NEW"; in the first update, without
        // one, they were an empty text and null.
        QCOMPARE(
            f.queued()[2].payload,
            R"({"id":")" + id +
                R"(","name":"Green tea","name_ar":null,"product_code":"NEW","code":"NEW",)"
                R"("selling_price":3.0,"purchase_price":2.0,"quantity":7.0,"tax":5.0,)"
                R"("discount":0.5,"discount_type":"flat","category_id":"12","brand_id":null,)"
                R"("unit_id":null,"unit_type":"carton","unit_value":1,"reorder_level":2,)"
                R"("expiry_date":"2028-05-06","expiry_alert_days":3,"multi_unit_enabled":true,)"
                R"("version":4})");
    }

    // The two columns are opposites: clearing leaves no date, and not clearing keeps the one from
    // the creation.
    void clearExpiryDate_data() {
        QTest::addColumn<bool>("clear");
        QTest::addColumn<bool>("kept");
        QTest::newRow("cleared") << true << false;
        QTest::newRow("kept") << false << true;
    }
    // An expiry date left out of an update means "keep", so removing one needs a flag of its own.
    // The payload reads null in both cases, which leaves the stored row as the place where they
    // differ.
    void clearExpiryDate() {
        QFETCH(bool, clear);
        QFETCH(bool, kept);
        Fixture f;
        const QString id = await(
            f.repository.create(NewProduct{.name = "Milk", .expiryDate = localNoon(2027, 1, 2)}));
        await(f.repository.update(id, ProductChanges{.clearExpiryDate = clear}));
        QCOMPARE(f.stored(id).expiryDate.has_value(), kept);
        // Entry 1 is the update; entry 0 is the creation and carries the date.
        QVERIFY(parseJson(f.queued()[1].payload.toUtf8())["expiry_date"].isNull());
    }

    // The call fails with NotFoundError and leaves the queue empty, so no change goes out for a
    // product that is not there.
    void updateOfAnUnknownIdQueuesNothing() {
        Fixture f;
        QVERIFY_THROWS_EXCEPTION(NotFoundError,
                                 await(f.repository.update("missing", ProductChanges{})));
        QVERIFY(f.queued().isEmpty());
    }

    // Prices and a flat discount are money; a percentage is not.
    void moneyIsStoredInTheBaseCurrencyDigits_data() {
        // The discount column works as a switch for the expected result: 0.13 selects the rounded
        // 0.1, and any other value the unrounded 0.125. The discount handed to the repository is
        // 0.125 in both rows.
        QTest::addColumn<QString>("discountType");
        QTest::addColumn<double>("discount");
        QTest::newRow("flat discount") << "flat" << 0.13;
        QTest::newRow("percent discount") << "percent" << 0.125;
    }
    // With one decimal digit in the base currency, rounding shows in small numbers: 2.25 becomes
    // 2.3, 1.04 becomes 1.0 and a flat discount of 0.125 becomes 0.1. The tax of 0.125 is a rate
    // and stays as given, and so does a percentage discount.
    void moneyIsStoredInTheBaseCurrencyDigits() {
        QFETCH(QString, discountType);
        QFETCH(double, discount);
        Fixture f;
        // The currency is marked as base and given its own digit count before the product is
        // created, because the rounding goes by that row.
        auto base = CurrenciesCompanion::insert("base", "BHD", "BD");
        base.decimalPlaces = 1;
        base.isBase = true;
        await(f.db.insert(f.db.currencies(), base));
        const QString id = await(f.repository.create(NewProduct{.name = "Tea",
                                                                .sellingPrice = 2.25,
                                                                .purchasePrice = 1.04,
                                                                .tax = 0.125,
                                                                .discount = 0.125,
                                                                .discountType = discountType}));
        Product p = f.stored(id);
        // 2.25 lies exactly halfway, so this also fixes the direction: halves go up. Rounding to
        // the even digit would give 2.2.
        QCOMPARE(p.sellingPrice, 2.3);
        QCOMPARE(p.purchasePrice, 1.0);
        QCOMPARE(p.tax, 0.125);
        QCOMPARE(p.discount, discount == 0.13 ? 0.1 : 0.125);
        // The queue must carry the rounded prices too, or the server would hold other amounts than
        // the row does.
        QVERIFY(f.queued()[0].payload.contains(R"("selling_price":2.3,"purchase_price":1.0)"));

        // This update gives a discount but no discount type, so whether 0.125 is rounded has to be
        // decided by the type stored with the product.
        await(f.repository.update(
            id, ProductChanges{.purchasePrice = 0.96, .sellingPrice = 3.05, .discount = 0.125}));
        p = f.stored(id);
        // The double nearest to 3.05 is slightly below it, yet the price has to round as it was
        // typed, to 3.1.
        QCOMPARE(p.sellingPrice, 3.1);
        QCOMPARE(p.purchasePrice, 1.0);
        QCOMPARE(p.discount, discount == 0.13 ? 0.1 : 0.125);
        QVERIFY(f.queued()[1].payload.contains(R"("selling_price":3.1,"purchase_price":1.0)"));
    }

    // The stock goes out only when the edit gives it and the product holds
    // its own: other tills move it too, and the server keeps a product with
    // variants at their sum. A product with active variants keeps that sum
    // here as well: a typed quantity would be undone by the next sale.
    void updateSendsTheStockOnlyWhenGiven_data() {
        // An empty text in the sent column means that the payload must not have the quantity key
        // at all; a null under that key would fail as well. With variants the stored stock is
        // expected at 3.5, whether a quantity was typed or not.
        QTest::addColumn<bool>("withVariants");
        QTest::addColumn<std::optional<double>>("given");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("sent");
        QTest::newRow("typed") << false << std::optional(40.0) << 40.0 << R"("quantity":40.0)";
        QTest::newRow("left alone") << false << std::optional<double>() << 3.0 << "";
        QTest::newRow("variants, typed") << true << std::optional(40.0) << 3.5 << "";
        QTest::newRow("variants, left alone") << true << std::optional<double>() << 3.5 << "";
    }
    void updateSendsTheStockOnlyWhenGiven() {
        QFETCH(bool, withVariants);
        QFETCH(std::optional<double>, given);
        QFETCH(double, stored);
        QFETCH(QString, sent);
        Fixture f;
        // The stock starts at 3, which differs from both 40 and 3.5, so the final figure tells
        // which rule was applied.
        const QString id = f.product({.name = "Shirt", .quantity = 3});
        if (withVariants)
            for (const auto& [quantity, active] :
                 {std::pair{2.0, true}, {1.5, true}, {10.0, false}}) {
                // The variant helper takes no stock, so it is written in a second step. The active
                // variants add up to 2.0 + 1.5 = 3.5; the inactive one with 10.0 must stay out, or
                // the sum would be 13.5.
                ProductVariantsCompanion stock;
                stock.quantity = quantity;
                await(f.db.update(f.db.productVariants(), stock, "id = ?",
                                  {f.variant(id, "V", {}, active)}));
            }

        await(f.repository.update(id, ProductChanges{.quantity = given, .sellingPrice = 9}));
        QCOMPARE(f.stored(id).quantity, stored);
        const QString payload = f.queued().back().payload;
        // The new price proves that the update itself was queued, so a missing quantity was left
        // out of it and not lost along with the entry.
        QVERIFY(payload.contains(R"("selling_price":9.0)"));
        if (sent.isEmpty())
            QVERIFY2(!payload.contains(R"("quantity")"), qPrintable(payload));
        else
            QVERIFY2(payload.contains(sent), qPrintable(payload));
    }

    // The two rows decide which id the delete request names: "42" when the server knows the
    // product, the local id otherwise.
    void removeDeactivatesAndQueuesTheDelete_data() {
        QTest::addColumn<std::optional<QString>>("serverId");
        QTest::newRow("known to the server") << std::optional<QString>("42");
        QTest::newRow("never synced") << std::optional<QString>();
    }
    // Removing keeps the row and turns it inactive, so getById still reads it while the pages no
    // longer list it.
    void removeDeactivatesAndQueuesTheDelete() {
        QFETCH(std::optional<QString>, serverId);
        Fixture f;
        const QString id = f.product({.name = "Tea", .serverId = serverId});
        // The row is marked as synced first; without that, the check that the deletion unmarks it
        // could pass without anything having happened.
        ProductsCompanion synced;
        synced.synced = true;
        await(f.db.update(f.db.products(), synced, "id = ?", {id}));
        const Product before = f.stored(id);

        await(f.repository.remove(id));
        const Product after = f.stored(id);
        QVERIFY(!after.active);
        QVERIFY(!after.synced);
        // The deletion leaves the row's change time and version as they were, unlike its active
        // and synced marks.
        QCOMPARE(after.updatedAt, before.updatedAt);
        QCOMPARE(after.version, before.version);

        const auto rows = f.queued();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].entityType, QString("product"));
        QCOMPARE(rows[0].entityId, id);
        QCOMPARE(rows[0].operation, QString("delete"));
        QCOMPARE(rows[0].endpoint, QString("/product/delete"));
        QCOMPARE(rows[0].method, QString("DELETE"));
        QCOMPARE(rows[0].payload, R"({"id":")" + serverId.value_or(id) + R"("})");
        QVERIFY(await(f.repository.getPage({})).isEmpty());

        // The failed call adds nothing: the one entry counted afterwards is still that of the
        // first deletion.
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.repository.remove("missing")));
        QCOMPARE(f.queued().size(), 1);
    }

    // Reading an unknown id gives an empty result, whereas update and remove throw for one.
    void getByIdReadsAnyRow() {
        Fixture f;
        const QString id = f.product({.name = "Old", .active = false});
        QCOMPARE(f.stored(id).name, QString("Old"));
        QVERIFY(!await(f.repository.getById("missing")));
    }

    // Rows are inserted from P44 down to P00, the reverse of the expected order, so a listing by
    // insertion would fail. The two-digit numbers make text order agree with number order:
    // unpadded, P10 would come before P9.
    void pagesHoldTwentyRowsByName() {
        Fixture f;
        QStringList all;
        for (int i = 44; i >= 0; --i) {
            const QString name = QString("P%1").arg(i, 2, 10, QChar('0'));
            f.product({.name = name});
            all.prepend(name);
        }
        // This name sorts before the others, so counting an inactive row would shift each page by
        // one.
        f.product({.name = "A inactive", .active = false});
        QCOMPARE(f.page({.offset = 0}), all.mid(0, 20));
        QCOMPARE(f.page({.offset = 20}), all.mid(20, 20));
        // The last page is short: rows 40 to 44 are five.
        QCOMPARE(f.page({.offset = 40}), all.mid(40));
        QVERIFY(f.page({.offset = 45}).isEmpty());
    }

    // The text may stand anywhere in the name, the code or the Arabic name. It also acts as a
    // pattern: % matches any run of characters and _ exactly one, so "g%t" finds "Green tea" from
    // its first letter to the t of "tea".
    void search_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("name, any case") << "TEA" << QStringList{"Green tea", "Tea"};
        QTest::newRow("code") << "X-9" << QStringList{"Coffee"};
        QTest::newRow("Arabic name") << QString::fromUtf8("حليب") << QStringList{"Milk"};
        QTest::newRow("percent is a wildcard") << "g%t" << QStringList{"Green tea"};
        QTest::newRow("underscore is a wildcard") << "T_a" << QStringList{"Green tea", "Tea"};
        // Trimming the text would lose the search: the two blanks in a row are what tells this
        // name from "Green tea", which has a single one.
        QTest::newRow("blanks are searched as typed") << "  " << QStringList{"Two  spaces"};
        QTest::newRow("quote stays text") << "'; DROP TABLE products; --" << QStringList{};
        QTest::newRow("inactive never") << "Hidden" << QStringList{};
    }
    // "Tea" goes in before "Green tea", but the results are expected by name, the other way round.
    void search() {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        Fixture f;
        f.product({.name = "Tea"});
        f.product({.name = "Green tea"});
        f.product({.name = "Coffee", .code = QString("X-9")});
        f.product({.name = "Milk", .nameAr = QString::fromUtf8("حليب طازج")});
        f.product({.name = "Two  spaces"});
        f.product({.name = "Hidden", .active = false});
        QCOMPARE(f.page({.search = search}), found);
    }

    // Over thousands of products whose every pair of characters is common
    // (names, codes and Arabic names of words and numbers), a text held by
    // one product, or by none, is found as typed: the rows' texts are
    // searched many rows at once, and a text must not be found across two
    // rows' or two columns' texts.
    void searchAmongRowsHoldingEveryPair_data() {
        // The generated codes run from C000000 to C002999 and so hold at most six zeros in a row;
        // seven are found just in Z0000000, and eight nowhere. "Coffee" has two f's, so "cofee"
        // does not match the hundreds of generated coffee rows.
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("seven zeros: one code, sorted last") << "0000000" << QStringList{"Zz last"};
        QTest::newRow("eight zeros: none") << "00000000" << QStringList{};
        QTest::newRow("a misspelt word, one name") << "cofee" << QStringList{"Mocha cofee blend"};
        QTest::newRow("the same in capitals") << "COFEE" << QStringList{"Mocha cofee blend"};
        QTest::newRow("mixed case, held by none") << "CoFeE 7" << QStringList{};
        QTest::newRow("pieces between wildcards")
            << "cof%bl_nd" << QStringList{"Mocha cofee blend"};
        QTest::newRow("an Arabic name") << QString::fromUtf8("كوفي") << QStringList{"Aa first"};
        QTest::newRow("a name's end and a code's start") << "blendM-1" << QStringList{};
        QTest::newRow("one row's end and the next row's start") << "5Bread" << QStringList{};
        QTest::newRow("a long text, one name") << "ffee 2905" << QStringList{"Coffee 2905"};
    }
    // Seeds 3000 generated rows and three special ones, then gathers the pages of one search. "Zz
    // last" sorts at the end and "Aa first" at the start, so matches at both ends of the name
    // order are covered.
    void searchAmongRowsHoldingEveryPair() {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        Fixture f;
        const QStringList words{"Tea", "Coffee", "Rice", "Sugar", "Milk", "Bread", "Soap", "Oil"};
        // One transaction takes in the 3000 inserts; written singly, they would need a commit
        // each.
        await(f.db.transaction([&](Session& s) {
            for (int i = 0; i < 3000; ++i) {
                // The words repeat every eight rows: 2905 = 363 * 8 + 1 selects words[1], which
                // gives the "Coffee 2905" that one of the searches looks for.
                auto row =
                    ProductsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                              QString("%1 %2").arg(words[i % 8]).arg(i), 1);
                row.code = QString("C%1").arg(i, 6, 10, QChar('0'));
                row.nameAr = QString::fromUtf8("منتج %1").arg(i);
                s.insert(f.db.products(), row);
            }
        }));
        f.product({.name = "Mocha cofee blend", .code = "M-1"});
        f.product({.name = "Zz last", .code = "Z0000000"});
        f.product({.name = "Aa first", .nameAr = QString::fromUtf8("قهوة كوفي")});
        QStringList names;
        // Steps by the page size of 20 and stops at the first page that is not full. A match count
        // that is a multiple of 20 costs one more query, which returns an empty page and ends the
        // loop.
        for (qint64 offset = 0;; offset += 20) {
            const QStringList page = f.page({.offset = offset, .search = search});
            names << page;
            if (page.size() < 20)
                break;
        }
        QCOMPARE(names, found);
    }

    void categoryFilter_data() {
        QTest::addColumn<std::optional<QStringList>>("categoryIds");
        QTest::addColumn<std::optional<QString>>("categoryId");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("list") << std::optional<QStringList>(QStringList{"a", "b"})
                              << std::optional<QString>() << QStringList{"In A", "In B"};
        // An empty list counts as no list, so the single id decides. Taken literally, it would
        // match no product at all.
        QTest::newRow("empty list, one id") << std::optional<QStringList>(QStringList{})
                                            << std::optional<QString>("b") << QStringList{"In B"};
        // When both are given the list decides alone: a product in "a" is not added to those in
        // "c".
        QTest::newRow("list wins") << std::optional<QStringList>(QStringList{"c"})
                                   << std::optional<QString>("a") << QStringList{"In C"};
        QTest::newRow("no filter") << std::optional<QStringList>() << std::optional<QString>()
                                   << QStringList{"In A", "In B", "In C", "None"};
    }
    // No category rows exist here; the filter works on the id held by the product. Without a
    // filter, the product that has no category is listed too.
    void categoryFilter() {
        QFETCH(std::optional<QStringList>, categoryIds);
        QFETCH(std::optional<QString>, categoryId);
        QFETCH(QStringList, found);
        Fixture f;
        f.product({.name = "In A", .categoryId = QString("a")});
        f.product({.name = "In B", .categoryId = QString("b")});
        f.product({.name = "In C", .categoryId = QString("c")});
        f.product({.name = "None"});
        QCOMPARE(f.page({.categoryId = categoryId, .categoryIds = categoryIds}), found);
    }

    void sorting_data() {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("nameAsc") << "nameAsc" << QStringList{"Apple", "Banana", "Cherry"};
        QTest::newRow("priceAsc") << "priceAsc" << QStringList{"Cherry", "Apple", "Banana"};
        QTest::newRow("priceDesc") << "priceDesc" << QStringList{"Banana", "Apple", "Cherry"};
        QTest::newRow("newest") << "newest" << QStringList{"Apple", "Cherry", "Banana"};
        // A sort text that is not known falls back to the order by name.
        QTest::newRow("other text") << "bogus" << QStringList{"Apple", "Banana", "Cherry"};
    }
    // Prices and times are chosen so that the four orders differ from one another and from the
    // insertion order Banana, Cherry, Apple. A sort that is ignored, or mixed up with another,
    // therefore shows.
    void sorting() {
        QFETCH(QString, sort);
        QFETCH(QStringList, order);
        Fixture f;
        // Creation times are set by hand, 100 seconds apart, as rows made by a fast test could
        // share a second and leave the newest-first order open.
        const auto at = [](qint64 s) { return QDateTime::fromSecsSinceEpoch(s); };
        f.product({.name = "Banana", .sellingPrice = 9, .createdAt = at(100)});
        f.product({.name = "Cherry", .sellingPrice = 1, .createdAt = at(200)});
        f.product({.name = "Apple", .sellingPrice = 5, .createdAt = at(300)});
        QCOMPARE(f.page({.sort = sort}), order);
    }

    void watchAllSearchesVariantsAndListsAProductOnce() {
        Fixture f;
        const QString tea = f.product({.name = "Tea"});
        const QString soap = f.product({.name = "Soap"});
        f.product({.name = "Gone", .active = false});
        // Both variants have the same barcode, so a search for it meets Tea twice; a plain join
        // would list the product once per variant.
        f.variant(tea, "Tea small", QString("628100"));
        f.variant(tea, "Tea large", QString("628100"));
        f.variant(soap, "Soap old", QString("999"), false);

        // The watch has no value until its query has run for the first time, so each watch is
        // waited for before its result is read.
        auto all = f.repository.watchAll();
        QVERIFY(waitUntil([&] { return all->value().has_value(); }));
        QCOMPARE(f.names(*all->value()), (QStringList{"Soap", "Tea"}));

        auto byBarcode = f.repository.watchAll(QString("6281"));
        QVERIFY(waitUntil([&] { return byBarcode->value().has_value(); }));
        QCOMPARE(f.names(*byBarcode->value()), QStringList{"Tea"});
        QCOMPARE(byBarcode->value()->front().id, tea);

        auto inactiveVariant = f.repository.watchAll(QString("999"));
        // Waiting for a value first tells "found nothing" from "not run yet".
        QVERIFY(waitUntil([&] { return inactiveVariant->value().has_value(); }));
        QVERIFY(inactiveVariant->value()->isEmpty());

        // Upper-case search text, and a new variant re-runs the query.
        auto byName = f.repository.watchAll(QString("LARGE"));
        QVERIFY(waitUntil([&] { return byName->value().has_value(); }));
        QCOMPARE(f.names(*byName->value()), QStringList{"Tea"});
        // This writes a variant and leaves the product rows alone, so the watch has to follow the
        // variants table as well for Soap to appear.
        f.variant(soap, "Soap large");
        QVERIFY(waitUntil([&] { return byName->value()->size() == 2; }));
        QCOMPARE(f.names(*byName->value()), (QStringList{"Soap", "Tea"}));
    }

    // "B" is inserted before "A" to show that the list is sorted by name, and the inactive product
    // of the same category stays out.
    void watchByCategoryListsThatCategoryOnly() {
        Fixture f;
        f.product({.name = "B", .categoryId = QString("c1")});
        f.product({.name = "A", .categoryId = QString("c1")});
        f.product({.name = "Other", .categoryId = QString("c2")});
        f.product({.name = "Off", .categoryId = QString("c1"), .active = false});
        auto watch = f.repository.watchByCategory("c1");
        QVERIFY(waitUntil([&] { return watch->value().has_value(); }));
        QCOMPARE(f.names(*watch->value()), (QStringList{"A", "B"}));
    }

    // Parents and children come in one flat list: "Cold" lies under "Drinks" and yet is listed
    // first, by its name. The archived category is not counted, which leaves two.
    void watchCategoriesListsActiveCategoriesByName() {
        Fixture f;
        const QString drinks = f.category("Drinks");
        f.category("Cold", drinks);
        f.category("Archived", {}, {}, false);
        auto watch = f.repository.watchCategories();
        QVERIFY(waitUntil([&] { return watch->value().has_value(); }));
        QCOMPARE(watch->value()->size(), 2);
        QCOMPARE(watch->value()->at(0).name, QString("Cold"));
        // "Bakery" sorts ahead of "Cold", so the new row has to take its place at the front and
        // not just be appended.
        f.category("Bakery");
        QVERIFY(waitUntil([&] { return watch->value()->size() == 3; }));
        QCOMPARE(watch->value()->at(0).name, QString("Bakery"));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestProductRepository)
#include "tst_product_repository.moc"
