/*
 * Exercises the path from a typed opening quantity to a stored one. The edits object collects what
 * was typed in memory, its entries go to updateQuantities, and that call writes the product or
 * variant row together with a row in the sync queue. The database tests read both back through a
 * fixture of their own, so none depends on what another left behind. The last tests need no
 * database: they check the edits object and the text conversions alone.
 */
#include "core/sync/sync_queue_dao.h"
#include "core/utils/stock_units.h"
#include "features/products/data/product_variant_repository.h"
#include "features/stock_take/data/opening_inventory_repository.h"
#include "features/stock_take/providers/opening_inventory_edits.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace catalogue_records;

namespace {

// Members are built in the order they are declared, and each one after the file takes an earlier
// one: the database opens the file's path, and the queue and repositories work on that database.
// Moving one up would hand out a member that is not built yet. Destruction runs the other way, so
// the database goes while its file object still exists.
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    OpeningInventoryRepository inventory{db, queue};
    ProductVariantRepository variants{db, queue};

    // Adding a product this way queues no change, which lets the tests compare the whole queue
    // with what the save put there.
    QString add(const QString& name, double quantity, bool active = true) {
        return product(db, {.name = name, .active = active, .quantity = quantity});
    }
    // A table name cannot be bound as an SQL parameter, so it is joined into the text; pass only a
    // fixed name here. The id is bound.
    double quantityOf(const QString& id, const QString& table = "products") {
        return await(db.run([id, table](Session& s) {
            return sqlToReal(s.scalar("SELECT quantity FROM " + table + " WHERE id = ?", {id}));
        }));
    }
    // Sorted by id because SQLite promises no row order without ORDER BY, and the tests compare
    // rows by position.
    QList<SyncQueueData> queued() {
        return await(db.select(db.syncQueue(), {.orderBy = QStringLiteral("id ASC")}));
    }
    // From here on every insert into the queue fails. RAISE(ABORT) takes back only the failing
    // statement, so earlier writes of the same transaction are undone only if the caller rolls
    // back.
    void breakQueue() {
        await(db.run([](Session& s) {
            s.customStatement(QStringLiteral("CREATE TRIGGER refuse_queue BEFORE INSERT ON "
                                             "sync_queue BEGIN SELECT RAISE(ABORT, 'queue "
                                             "refused'); END"));
        }));
    }
};

} // namespace

class TestOpeningInventory : public QObject {
    Q_OBJECT

private slots:
    // Every quantity and its change at priority 2, in the order of the edits.
    void savedQuantitiesAreQueuedInEditOrder() {
        Fixture f;
        const QString a = f.add("Apples", 1);
        const QString b = f.add("Bread", 2);
        const QString c = f.add("Cheese", 3);
        OpeningInventoryEdits edits;
        // The second argument is the stored quantity that the edit is compared with. Bread comes
        // first here although it was added second, so the order of edits differs from the order of
        // creation.
        edits.report({.productId = b, .variantId = {}, .quantity = 20}, 2);
        edits.report({.productId = a, .variantId = {}, .quantity = 10}, 1);
        edits.report({.productId = c, .variantId = {}, .quantity = 30}, 3);
        // Removed and made again: it counts from the new edit.
        edits.report({.productId = b, .variantId = {}, .quantity = 2}, 2);
        // The report of 2 matched the stored 2 and dropped Bread's edit, so 12.5 enters behind
        // Cheese.
        edits.report({.productId = b, .variantId = {}, .quantity = 12.5}, 2);
        await(f.inventory.updateQuantities(edits.entries()));
        QCOMPARE(f.quantityOf(a), 10.0);
        QCOMPARE(f.quantityOf(b), 12.5);
        QCOMPARE(f.quantityOf(c), 30.0);
        const auto rows = f.queued();
        // A failed QCOMPARE leaves the test function, so the loop below cannot index past a
        // shorter list.
        QCOMPARE(rows.size(), 3);
        const auto payload = [](const QString& id, const QString& quantity) {
            return QString("{\"id\":\"%1\",\"quantity\":%2}").arg(id, quantity);
        };
        // Payloads are compared as text, so the number format counts too: a whole 10 is written as
        // 10.0.
        const QStringList expected{payload(a, "10.0"), payload(c, "30.0"), payload(b, "12.5")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i].payload, expected[i]);
            QCOMPARE(rows[i].priority, 2);
            QCOMPARE(rows[i].endpoint, QString("/product/update"));
            QCOMPARE(rows[i].entityType, QString("product"));
        }
    }

    // A variant's count is the variant's update; its product becomes the sum.
    void variantQuantitiesSettleTheirProduct() {
        Fixture f;
        const QString shirt = f.add("Shirt", 0);
        const ProductVariant small = await(f.variants.create(
            shirt, {.name = "S", .sellingPrice = 9, .purchasePrice = 5, .quantity = 1.0}));
        const ProductVariant large = await(f.variants.create(
            shirt, {.name = "L", .sellingPrice = 9, .purchasePrice = 5, .quantity = 2.0}));
        // Rows queued before the save are cut off by this count, so only the save's own rows are
        // checked.
        const qsizetype before = f.queued().size();
        await(f.inventory.updateQuantities(
            {{.productId = shirt, .variantId = large.id, .quantity = 7}}));
        QCOMPARE(f.quantityOf(large.id, "product_variants"), 7.0);
        QCOMPARE(f.quantityOf(small.id, "product_variants"), 1.0);
        // Large goes from 2 to 7 and Small stays at 1, so the shirt becomes 7 + 1 = 8.
        QCOMPARE(f.quantityOf(shirt), 8.0);
        const auto rows = f.queued().mid(before);
        // The shirt's new sum queues no row of its own.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].entityType, QString("product_variant"));
        QCOMPARE(rows[0].entityId, large.id);
        QCOMPARE(rows[0].priority, 2);
        QCOMPARE(rows[0].endpoint, QString("/product-variant/update"));
        QVERIFY(rows[0].payload.contains("\"name\":\"L\""));
        QVERIFY(rows[0].payload.contains("\"quantity\":7.0"));
    }

    // Both entries are passed over without an exception, unlike a quantity out of range, which
    // refuses the save.
    void missingAndInactiveProductsAreLeftOut() {
        Fixture f;
        const QString gone = f.add("Gone", 4, false);
        await(
            f.inventory.updateQuantities({{.productId = gone, .variantId = {}, .quantity = 9},
                                          {.productId = "nope", .variantId = {}, .quantity = 9}}));
        QCOMPARE(f.quantityOf(gone), 4.0);
        QVERIFY(f.queued().isEmpty());
    }

    // The quantities and their changes are one transaction.
    void aFailingQueueWritesNothing() {
        Fixture f;
        const QString a = f.add("Apples", 1);
        f.breakQueue();
        bool failed = false;
        try {
            await(f.inventory.updateQuantities({{.productId = a, .variantId = {}, .quantity = 5}}));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        // Had the quantity been committed apart from its queue row, this would read 5.
        QCOMPARE(f.quantityOf(a), 1.0);
    }

    // A count past the quantity bound, or not finite, refuses the whole
    // save: the quantities before it in the same save are not stored either.
    void quantitiesBeyondTheBoundStoreNothing_data() {
        QTest::addColumn<double>("quantity");
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        // Finite, so a check for infinity and NaN alone would let it through; the bound has to
        // refuse it.
        QTest::newRow("1e308") << 1e308;
        QTest::newRow("a unit past the bound") << stockUnits::largestQuantity + 1;
    }
    void quantitiesBeyondTheBoundStoreNothing() {
        QFETCH(double, quantity);
        Fixture f;
        const QString apples = f.add("Apples", 1);
        const QString pears = f.add("Pears", 2);
        // The valid entry stands first, so a save that wrote each entry as it checked it would
        // leave Apples at 5.
        QVERIFY_THROWS_EXCEPTION(
            stockUnits::QuantityOutOfRange,
            await(f.inventory.updateQuantities(
                {{.productId = apples, .variantId = {}, .quantity = 5},
                 {.productId = pears, .variantId = {}, .quantity = quantity}})));
        QCOMPARE(f.quantityOf(apples), 1.0);
        QCOMPARE(f.quantityOf(pears), 2.0);
        QVERIFY(f.queued().isEmpty());
    }

    void editsFollowWhatIsTyped() {
        OpeningInventoryEdits edits;
        QSignalSpy changed(&edits, &OpeningInventoryEdits::changed);
        edits.report({.productId = "p", .variantId = {}, .quantity = 40}, 5);
        QCOMPARE(edits.pendingFor("p"), std::optional(40.0));
        // Typing the stored quantity back removes the edit.
        edits.report({.productId = "p", .variantId = {}, .quantity = 5}, 5);
        QVERIFY(edits.isEmpty());
        // One signal for making the edit and one for removing it.
        QCOMPARE(changed.size(), 2);
        // A variant's edit is its own.
        edits.report({.productId = "p", .variantId = QString("v"), .quantity = 3}, 1);
        // The product's own edit is gone by now, so a value here could only come from the
        // variant's edit.
        QCOMPARE(edits.pendingFor("p"), std::nullopt);
        QCOMPARE(edits.pendingFor("p", QString("v")), std::optional(3.0));
    }

    // After a save only the edits that still hold the saved value go.
    void savingKeepsEditsTypedMeanwhile() {
        OpeningInventoryEdits edits;
        edits.report({.productId = "a", .variantId = {}, .quantity = 1}, 0);
        edits.report({.productId = "b", .variantId = {}, .quantity = 2}, 0);
        // A copy, as a save would hold it: Bread-like later typing does not reach it, so b stays 2
        // here while the edits go on to 3.
        const QList<OpeningQuantity> saving = edits.entries();
        edits.report({.productId = "b", .variantId = {}, .quantity = 3}, 0);
        // Entry a still holds the saved 1 and goes; b now holds 3, not the saved 2, and stays.
        edits.clearSaved(saving);
        QCOMPARE(edits.entries(),
                 (QList<OpeningQuantity>{{.productId = "b", .variantId = {}, .quantity = 3}}));
    }

    void fieldTexts() {
        QCOMPARE(openingFieldText(12.0), QString("12"));
        QCOMPARE(openingFieldText(12.5), QString("12.50"));
        QCOMPARE(openingFieldValue("40"), std::optional(40.0));
        // Arabic-Indic digits are read like 0 to 9.
        QCOMPARE(openingFieldValue(QString::fromUtf8("٤٠")), std::optional(40.0));
        // Empty text gives no value rather than 0, and so do negative and infinite input.
        QCOMPARE(openingFieldValue(""), std::nullopt);
        QCOMPARE(openingFieldValue("-1"), std::nullopt);
        QCOMPARE(openingFieldValue("inf"), std::nullopt);
    }
};

LUMORA_TEST_GUILESS_MAIN(TestOpeningInventory)
#include "tst_opening_inventory.moc"
