/*
 * Saves product variants through the repository against a database in a temporary file and checks
 * what one save leaves behind: the variant row, the parent product's flag and stock, and the row
 * queued for sync with its JSON payload. Each test body builds its own Fixture, so no rows pass
 * from one test to another. Setup that the repository should not notice goes straight to the
 * tables, and results are mostly read back the same way, so a wrong write cannot be hidden by the
 * code that made it.
 */
#include "core/data/repository_support.h"
#include "core/sync/sync_queue_dao.h"
#include "features/products/data/product_variant_repository.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QTest>

using namespace catalogue_records;

namespace {

// Member order matters: the database opens on the file's path, the queue takes the database, and
// the repository takes both. Members are built in this order and destroyed in reverse, so the file
// outlives everything that uses it.
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    ProductVariantRepository variants{db, queue};

    QString product(double quantity = 0.0, const std::optional<QString>& serverId = {}) {
        // The namespace must be spelled out, because inside the struct the plain name finds this
        // member and hides the helper.
        return catalogue_records::product(
            db, {.name = "Shirt", .serverId = serverId, .quantity = quantity});
    }
    // Reads the row past the repository. The result is dereferenced unchecked, so the id must
    // exist.
    Product stored(const QString& id) {
        return *await(db.run([id](Session& s) {
            return s.selectSingle(Product::table(), {.where = "id = ?", .args = {id}});
        }));
    }
    // Ordering by id lets tests pick rows by position: index 0 is the create, the last one the
    // newest write.
    QList<SyncQueueData> queued() {
        return await(db.select(db.syncQueue(), {.orderBy = QStringLiteral("id ASC")}));
    }
    // Counts without a filter, so inactive variants are included.
    qint64 variantRows() {
        return await(db.run([](Session& s) { return s.count(ProductVariant::table()); }));
    }
    // Makes every later insert into the queue fail. ABORT undoes only the failing statement and
    // leaves the transaction open, so writes made before it disappear only if the caller rolls
    // back.
    void breakQueue() {
        await(db.run([](Session& s) {
            s.customStatement(QStringLiteral("CREATE TRIGGER refuse_queue BEFORE INSERT ON "
                                             "sync_queue BEGIN SELECT RAISE(ABORT, 'queue "
                                             "refused'); END"));
        }));
    }
    // Call it before the save under test, since the decimal places of this currency decide how
    // money is rounded.
    void baseCurrency(int decimals) {
        auto base = CurrenciesCompanion::insert("base", "KWD", "KD");
        base.decimalPlaces = decimals;
        base.isBase = true;
        await(db.insert(db.currencies(), base));
    }
    // Updates one row directly, leaving unset companion fields alone. Going round the repository
    // means no queue row is added and the product's stock is not recalculated.
    template <class Companion, class Table>
    void change(const Table& table, const QString& id, const Companion& row) {
        await(db.update(table, row, "id = ?", {id}));
    }
};

const VariantValues large{.name = "Large",
                          .nameAr = QString::fromUtf8("كبير"),
                          .code = QString("SH-L"),
                          .barcode = QString("628100"),
                          .sellingPrice = 25.5,
                          .purchasePrice = 18.0,
                          .quantity = 4.0,
                          .tax = 15.0,
                          .discount = 1.25,
                          .reorderLevel = 2};

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot it is named after. A column's type and name must match the QFETCH that reads it.
class TestProductVariantRepository : public QObject {
    Q_OBJECT

private slots:
    void createStoresTheVariantFlagsTheProductAndQueues_data() {
        QTest::addColumn<std::optional<QString>>("productServerId");
        QTest::newRow("product not synced") << std::optional<QString>();
        QTest::newRow("product synced") << std::optional<QString>("41");
    }
    void createStoresTheVariantFlagsTheProductAndQueues() {
        QFETCH(std::optional<QString>, productServerId);
        Fixture f;
        const QString productId = f.product(0.0, productServerId);
        const ProductVariant v = await(f.variants.create(productId, large));

        QCOMPARE(v.productId, productId);
        QCOMPARE(v.name, QString("Large"));
        QCOMPARE(v.barcode, QString("628100"));
        QCOMPARE(v.quantity, 4.0);
        QCOMPARE(v.discountType, QString("flat"));
        QVERIFY(v.active && !v.synced && !v.serverId);
        QCOMPARE(v.sortOrder, 0);
        QCOMPARE(v.version, 1);
        const Product p = f.stored(productId);
        // The product started at 0.0, so 4.0 can only have come from the new variant's quantity.
        QVERIFY(p.hasVariants);
        QVERIFY(!p.synced);
        QCOMPARE(p.quantity, 4.0);

        const auto rows = f.queued();
        // One row only: the change to the product's flag and stock is not queued on its own.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].entityType, QString("product_variant"));
        QCOMPARE(rows[0].entityId, v.id);
        QCOMPARE(rows[0].operation, QString("create"));
        QCOMPARE(rows[0].endpoint, QString("/product-variant/store"));
        QCOMPARE(rows[0].method, QString("POST"));
        // The product goes by its server id once it has one, else by its local id.
        QCOMPARE(rows[0].payload,
                 QString::fromUtf8(R"({"local_id":")" + v.id.toUtf8() + R"(","product_id":")" +
                                   productServerId.value_or(productId).toUtf8() +
                                   R"(","name":"Large","name_ar":"كبير","product_code":"SH-L",)"
                                   R"("barcode":"628100","selling_price":25.5,)"
                                   R"("purchase_price":18.0,"quantity":4.0,"tax":15.0,)"
                                   R"("discount":1.25,"discount_type":"flat","reorder_level":2})"));
    }

    // Missing texts stay in the payload as null instead of being left out, and missing numbers go
    // out as zero.
    void createWithoutOptionalTextsSendsNulls() {
        Fixture f;
        const QString productId = f.product();
        const ProductVariant v = await(f.variants.create(productId, {.name = "Small"}));
        QVERIFY(!v.nameAr && !v.code && !v.barcode);
        QCOMPARE(f.queued()[0].payload,
                 R"({"local_id":")" + v.id + R"(","product_id":")" + productId +
                     R"(","name":"Small","name_ar":null,"product_code":null,"barcode":null,)"
                     R"("selling_price":0.0,"purchase_price":0.0,"quantity":0.0,"tax":0.0,)"
                     R"("discount":0.0,"discount_type":"flat","reorder_level":0})");
    }

    // The row, the product's flag and stock and the queue row are one write.
    void createWritesNothingWhenTheQueueRefuses() {
        Fixture f;
        // The starting stock of 9.0 differs from the 4.0 the new variant would give, so a product
        // update that survived the failed save would show.
        const QString productId = f.product(9.0);
        f.breakQueue();
        QVERIFY_THROWS_EXCEPTION(std::exception, await(f.variants.create(productId, large)));
        QCOMPARE(f.variantRows(), 0);
        const Product p = f.stored(productId);
        QVERIFY(!p.hasVariants);
        QCOMPARE(p.quantity, 9.0);
    }

    void writesNamingNoRecordWriteNothing() {
        Fixture f;
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.variants.create("missing", large)));
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.variants.update("missing", large)));
        QCOMPARE(f.variantRows(), 0);
        QVERIFY(f.queued().isEmpty());
    }

    // Texts not given keep what is stored and go out as stored; a quantity
    // not given keeps the stored one and goes out only once given: other
    // tills move it too.
    void updateKeepsWhatIsNotGiven_data() {
        QTest::addColumn<std::optional<QString>>("variantServerId");
        QTest::newRow("variant not synced") << std::optional<QString>();
        QTest::newRow("variant synced") << std::optional<QString>("v-77");
    }
    void updateKeepsWhatIsNotGiven() {
        QFETCH(std::optional<QString>, variantServerId);
        Fixture f;
        const QString productId = f.product();
        VariantValues values = large;
        values.quantity = 2.5;
        const QString id = await(f.variants.create(productId, values)).id;
        // Puts the variant in the state of one the server already knows. With synced set to true
        // here, the later check shows that the update clears it.
        if (variantServerId) {
            ProductVariantsCompanion synced;
            synced.serverId = *variantServerId;
            synced.synced = true;
            f.change(f.db.productVariants(), id, synced);
        }

        await(f.variants.update(id, {.name = "Large fit",
                                     .sellingPrice = 30,
                                     .purchasePrice = 20,
                                     .tax = 5,
                                     .discount = 2,
                                     .reorderLevel = 1}));
        const ProductVariant v = *await(f.variants.getById(id));
        QCOMPARE(v.name, QString("Large fit"));
        QCOMPARE(v.nameAr, QString::fromUtf8("كبير"));
        QCOMPARE(v.code, QString("SH-L"));
        QCOMPARE(v.barcode, QString("628100"));
        QCOMPARE(v.quantity, 2.5);
        QCOMPARE(v.sellingPrice, 30.0);
        QCOMPARE(v.discountType, QString("flat"));
        QVERIFY(!v.synced);

        const auto rows = f.queued();
        // The create and the update, with nothing from the direct change in between.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].entityId, id);
        QCOMPARE(rows[1].operation, QString("update"));
        QCOMPARE(rows[1].endpoint, QString("/product-variant/update"));
        QCOMPARE(rows[1].method, QString("POST"));
        // The id is the server's, here "v-77", once the variant has one, else the local id.
        // Neither quantity nor discount_type is in the text, though both are stored.
        QCOMPARE(rows[1].payload,
                 QString::fromUtf8(R"({"id":")" + variantServerId.value_or(id).toUtf8() +
                                   R"(","name":"Large fit","name_ar":"كبير","product_code":"SH-L",)"
                                   R"("barcode":"628100","selling_price":30.0,)"
                                   R"("purchase_price":20.0,"tax":5.0,)"
                                   R"("discount":2.0,"reorder_level":1})"));

        // A given quantity is written and sent.
        await(f.variants.update(id, {.name = "Large fit", .quantity = 3.0}));
        QCOMPARE(await(f.variants.getById(id))->quantity, 3.0);
        // Prices do not follow the rule for texts: the purchase price left out here goes out as
        // 0.0, not as the stored 20.
        QVERIFY(f.queued().back().payload.contains(R"("purchase_price":0.0,"quantity":3.0,)"));
    }

    // The product's stock is the sum of its active variants after each save,
    // whatever it held before.
    void savingAVariantSetsTheProductStockToTheSum() {
        Fixture f;
        const QString productId = f.product(100.0);
        // An inactive variant holding 50.0, which must stay out of every sum below.
        const QString retired = variant(f.db, productId, "Retired", {}, false);
        ProductVariantsCompanion retiredStock;
        retiredStock.quantity = 50.0;
        f.change(f.db.productVariants(), retired, retiredStock);

        const QString small =
            await(f.variants.create(productId, {.name = "Small", .quantity = 1.5})).id;
        // The old 100.0 is replaced, not added to: 1.5, neither 101.5 nor 51.5.
        QCOMPARE(f.stored(productId).quantity, 1.5);
        await(f.variants.create(productId, {.name = "Medium", .quantity = 4.0}));
        QCOMPARE(f.stored(productId).quantity, 5.5);
        await(f.variants.update(small, {.name = "Small", .quantity = 0.5}));
        // 0.5 for Small plus 4.0 for Medium.
        QCOMPARE(f.stored(productId).quantity, 4.5);
        // An unchanged quantity still settles a stock that drifted.
        ProductsCompanion drift;
        drift.quantity = 7.0;
        f.change(f.db.products(), productId, drift);
        // No quantity is given, so Small keeps 0.5 and the sum is again 4.5 in place of the
        // drifted 7.0.
        await(f.variants.update(small, {.name = "Small"}));
        QCOMPARE(f.stored(productId).quantity, 4.5);
    }

    void moneyIsStoredInTheBaseCurrencyDigits_data() {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("stored");
        // The nearest double to 1.005 lies just below it, so scaling by 100 and rounding plainly
        // would give 1.00 instead of 1.01. The last row shows that halves go up: 2.5 becomes 3,
        // where rounding to even would give 2.
        QTest::newRow("two digits") << 2 << 1.005 << 1.01;
        QTest::newRow("three digits") << 3 << 1.0005 << 1.001;
        QTest::newRow("no digits") << 0 << 2.5 << 3.0;
    }
    void moneyIsStoredInTheBaseCurrencyDigits() {
        QFETCH(int, decimals);
        QFETCH(double, typed);
        QFETCH(double, stored);
        Fixture f;
        f.baseCurrency(decimals);
        const QString productId = f.product();
        const VariantValues values{.name = "V",
                                   .sellingPrice = typed,
                                   .purchasePrice = typed,
                                   .tax = typed,
                                   .discount = typed};
        const ProductVariant created = await(f.variants.create(productId, values));
        QCOMPARE(created.sellingPrice, stored);
        QCOMPARE(created.purchasePrice, stored);
        QCOMPARE(created.discount, stored);
        // Tax is kept as typed while the prices and the flat discount are rounded.
        QCOMPARE(created.tax, typed);

        // A percentage discount is not money.
        ProductVariantsCompanion percent;
        // The update carries no discount type, so the stored one decides. With no digits, the same
        // 2.5 is now kept as a discount while the selling price still becomes 3.0.
        percent.discountType = QString("percent");
        f.change(f.db.productVariants(), created.id, percent);
        await(f.variants.update(created.id, values));
        const ProductVariant updated = *await(f.variants.getById(created.id));
        QCOMPARE(updated.sellingPrice, stored);
        QCOMPARE(updated.discount, typed);
    }

    void getByProductListsActiveVariantsInSortOrder() {
        Fixture f;
        const QString productId = f.product();
        const QString other = f.product();
        const QString b = variant(f.db, productId, "B");
        variant(f.db, productId, "A");
        variant(f.db, productId, "Gone", {}, false);
        variant(f.db, other, "Elsewhere");
        ProductVariantsCompanion first;
        // Puts B first, so the expected list differs from alphabetical order. The inactive variant
        // and the one under the other product must not appear.
        first.sortOrder = -1;
        f.change(f.db.productVariants(), b, first);
        QStringList names;
        for (const ProductVariant& v : await(f.variants.getByProduct(productId)))
            names << v.name;
        QCOMPARE(names, QStringList({"B", "A"}));
        // Looking up by id does not filter on active, unlike the listing.
        QCOMPARE(await(f.variants.getById(variant(f.db, productId, "Off", {}, false)))->name,
                 QString("Off"));
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp file, and
// it has to follow the class definition.
LUMORA_TEST_GUILESS_MAIN(TestProductVariantRepository)
#include "tst_product_variant_repository.moc"
