/*
 * Drives the product list's logic against a real temporary database: stock and expiry rules,
 * category tree helpers, the paging list, a searchable list and the stored low-stock threshold.
 * The pure rules are called directly and checked from tables. The list tests insert rows, ask the
 * notifier for a load, run the event loop until its loading flags fall, then compare names and
 * state. Loads answer later, so state read straight after a call shows only the raised flag, and a
 * change made by a write needs a wait of its own.
 */
#include "core/sync/sync_queue_dao.h"
#include "core/utils/preferences.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/category_chips.h"
#include "features/products/providers/expiry_days.h"
#include "features/products/providers/low_stock_threshold_notifier.h"
#include "features/products/providers/product_category_list_provider.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/products/providers/product_list_provider.h"
#include "features/products/providers/stock_state.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace catalogue_records;

namespace {

// Members are built in the order written and destroyed in reverse. The file gives the database its
// path, and the database is handed to everything below it, so the list notifier has to stay last
// and go first.
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    ProductRepository repository{db, queue};
    ProductListNotifier list{repository, db};

    QStringList loadedNames() const {
        QStringList names;
        for (const auto& p : list.state().products)
            names << p.name;
        return names;
    }
    // True only of this moment. After a write the refresh may not have begun yet, so a test that
    // wants its effect first waits for the changed value or runs the barrier, and then for idle.
    bool idle() const {
        const ProductListState& s = list.state();
        return !s.isLoading && !s.isLoadingMore && !s.isRefreshing;
    }
    // Every database call made so far has answered.
    void barrier() {
        // The empty job reads nothing; it counts on the database answering jobs in the order they
        // were made.
        await(db.run([](Session&) {}));
    }
};

// The id doubles as the name, so expectations can be written as plain ids. Without a parent the
// row is a top-level category.
Category categoryRow(const QString& id, const std::optional<QString>& parent = {}) {
    Category c;
    c.id = id;
    c.name = id;
    c.parentId = parent;
    return c;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for its
// namesake, which then runs once per row. Tests that need a database build their own fixture, so
// rows never leak from one to another.
class TestProductListState : public QObject {
    Q_OBJECT

private slots:
    void stockState_data() {
        QTest::addColumn<double>("quantity");
        // Values streamed into a row must have the column's exact type, hence the qint64(0) below:
        // a plain 0 is an int and would not match.
        QTest::addColumn<qint64>("reorderLevel");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<StockState>("state");
        QTest::newRow("zero") << 0.0 << qint64(0) << 10 << StockState::outOfStock;
        // Zero and anything below it is out of stock before a limit is looked at. Above zero the
        // limit is inclusive: 10 of 10 is low, 10.5 is not.
        QTest::newRow("negative") << -2.0 << qint64(0) << 10 << StockState::outOfStock;
        QTest::newRow("just above zero") << 0.5 << qint64(0) << 10 << StockState::lowStock;
        QTest::newRow("at the threshold") << 10.0 << qint64(0) << 10 << StockState::lowStock;
        QTest::newRow("above the threshold") << 10.5 << qint64(0) << 10 << StockState::inStock;
        // A reorder level above 0 replaces the threshold: 5 is under the threshold of 10 but over
        // the product's own 3, so it is in stock. Level 0 means none is set and the threshold
        // applies.
        QTest::newRow("own level wins") << 5.0 << qint64(3) << 10 << StockState::inStock;
        QTest::newRow("at the own level") << 3.0 << qint64(3) << 10 << StockState::lowStock;
        QTest::newRow("stored threshold 5, at it") << 5.0 << qint64(0) << 5 << StockState::lowStock;
        QTest::newRow("stored threshold 5, above") << 6.0 << qint64(0) << 5 << StockState::inStock;
        // With both limits at 0 there is no low range left: 1 is already above the limit, and 0
        // would be out of stock.
        QTest::newRow("threshold 0") << 1.0 << qint64(0) << 0 << StockState::inStock;
    }
    void stockState() {
        QFETCH(double, quantity);
        QFETCH(qint64, reorderLevel);
        QFETCH(int, threshold);
        QFETCH(StockState, state);
        QCOMPARE(stockStateOf(quantity, reorderLevel, threshold), state);
    }

    // A service holds no stock, so whatever its quantity it is never low or
    // out of stock; any other type follows its quantity.
    void servicesAreNeverLowOrOut() {
        // By quantity alone these three would be out, out and low, so each pass proves that the
        // service type overrides the quantity.
        for (const double quantity : {-1.0, 0.0, 3.0}) {
            QCOMPARE(stockStateOf("service", quantity, 0, 10), StockState::inStock);
            QCOMPARE(stockStateOf("physical", quantity, 0, 10), stockStateOf(quantity, 0, 10));
        }
        QVERIFY(!holdsStock("service"));
        QVERIFY(holdsStock("physical"));
    }

    void quantityTexts() {
        // A whole number still shows one decimal and keeps its sign, while 0.1 must come out
        // short, without the digits of its inexact binary value.
        QCOMPARE(quantityText(12), QString("12.0"));
        QCOMPARE(quantityText(2.5), QString("2.5"));
        QCOMPARE(quantityText(-2), QString("-2.0"));
        QCOMPARE(quantityText(0.1), QString("0.1"));
    }

    void expiryBadge_data() {
        QTest::addColumn<int>("daysAhead");
        QTest::addColumn<std::optional<qint64>>("shown");
        QTest::newRow("yesterday") << -1 << std::optional<qint64>(-1);
        QTest::newRow("today") << 0 << std::optional<qint64>(0);
        // The badge reaches 30 days ahead, inclusive; from 31 on the result is an empty optional.
        // Past dates have no lower cut here and count down from -1.
        QTest::newRow("30 days") << 30 << std::optional<qint64>(30);
        QTest::newRow("31 days") << 31 << std::optional<qint64>();
    }
    void expiryBadge() {
        QFETCH(int, daysAhead);
        QFETCH(std::optional<qint64>, shown);
        // A fixed day keeps the result free of the clock, and 30 days on it lands on 13 January
        // 2027, across a month and a year. Yesterday at 23:30 is only half an hour before today's
        // midnight, so counting whole 24-hour spans would give 0 where -1 is expected.
        const QDate today(2026, 12, 14);
        // Late in the evening still counts as that calendar day.
        const QDateTime expiry(today.addDays(daysAhead), QTime(23, 30));
        QCOMPARE(expiryBadgeDays(expiry, today), shown);
    }

    void categoryRows() {
        const QList<Category> flat{categoryRow("x"), categoryRow("y")};
        QCOMPARE(topLevelCategories(flat).size(), 2);

        // C stands before its parent B on purpose: the helpers may not rely on parents coming
        // first. A holds B and D, B holds C, and E stands alone, so the top level is A and E.
        const QList<Category> tree{categoryRow("A"), categoryRow("C", "B"), categoryRow("B", "A"),
                                   categoryRow("D", "A"), categoryRow("E")};
        QCOMPARE(topLevelCategories(tree).size(), 2);
        QCOMPARE(childCategories(tree, "A").size(), 2);
        // Depth first, each child followed at once by its own descendants.
        QCOMPARE(collectDescendants("A", tree), (QStringList{"B", "C", "D"}));
        // Unlike the descendants, a subtree begins with the category itself.
        QCOMPARE(subtreeOf("B", tree), (QStringList{"B", "C"}));

        // P and Q are each other's parent. The walk has to stop on meeting P again, and P must not
        // be listed as its own descendant.
        const QList<Category> cycle{categoryRow("P", "Q"), categoryRow("Q", "P")};
        QCOMPARE(collectDescendants("P", cycle), QStringList{"Q"});
    }

    // 20 products fill the first page exactly, so hasMore stays true although nothing is left.
    // Only the second, empty page shows the end, which is why a full page can't be taken for the
    // last one.
    void pagesUntilAShortPage() {
        Fixture f;
        for (int i = 0; i < 20; ++i)
            product(f.db, {.name = QString("P%1").arg(i, 2, 10, QChar('0'))});
        f.list.reload();
        // The flag is up before reload returns; the event loop has not run yet.
        QVERIFY(f.list.state().isLoading);
        QVERIFY(waitUntil([&] { return f.idle(); }));
        QCOMPARE(f.list.state().products.size(), 20);
        QVERIFY(f.list.state().hasMore);

        f.list.loadMore();
        QVERIFY(f.list.state().isLoadingMore);
        f.list.loadMore(); // held back while a page is on its way
        QVERIFY(waitUntil([&] { return f.idle(); }));
        QCOMPARE(f.list.state().products.size(), 20);
        QVERIFY(!f.list.state().hasMore);
    }

    // Three loads are asked for in a row and only the last, which carries both the search and the
    // sort, may fill the list. Had an earlier answer been kept, Coffee would still be there.
    void aFreshLoadDropsTheAnswersOfTheOneItReplaced() {
        Fixture f;
        product(f.db, {.name = "Tea"});
        product(f.db, {.name = "Coffee"});
        f.list.reload();
        f.list.setSearch("Tea");
        f.list.setSort(ProductSort::priceDesc);
        QVERIFY(waitUntil([&] { return f.idle(); }));
        // The answers of the replaced loads come before this one's.
        f.barrier();
        QCOMPARE(f.loadedNames(), QStringList{"Tea"});
        QVERIFY(!f.list.state().hasMore);
    }

    void aFailedLoadStopsTheSpinnerAndKeepsItsMessage() {
        Fixture f;
        // With the database closed the read fails. The loading flag must fall all the same, or the
        // wait below runs out.
        f.db.close();
        f.list.reload();
        QVERIFY(waitUntil([&] { return f.idle(); }));
        QVERIFY(!f.list.state().error.isEmpty());
        QVERIFY(f.list.state().products.isEmpty());
    }

    // The categories form a chain, A over B over C. A top-level choice takes in the whole chain,
    // while a subcategory choice takes only its own products.
    void topLevelChoiceStandsForItsSubtree() {
        Fixture f;
        const QString a = category(f.db, "A");
        const QString b = category(f.db, "B", a);
        const QString c = category(f.db, "C", b);
        product(f.db, {.name = "in A", .categoryId = a});
        product(f.db, {.name = "in B", .categoryId = b});
        product(f.db, {.name = "in C", .categoryId = c});
        product(f.db, {.name = "elsewhere"});
        ProductCategoryListProvider categories(f.repository);
        // Each choice is handed these rows to find the subtree in, so all three must have arrived
        // before the first one.
        QVERIFY(waitUntil([&] { return categories.state().size() == 3; }));

        f.list.selectCategory(a, categories.state());
        QVERIFY(waitUntil([&] { return f.idle(); }));
        QCOMPARE(f.loadedNames(), (QStringList{"in A", "in B", "in C"}));

        f.list.selectSubCategory(b, categories.state());
        QVERIFY(waitUntil([&] { return f.idle(); }));
        // "in C" drops out although C lies under B.
        QCOMPARE(f.loadedNames(), QStringList{"in B"});

        f.list.selectSubCategory(b, categories.state()); // the chosen chip again clears it
        QVERIFY(waitUntil([&] { return f.idle(); }));
        QCOMPARE(f.loadedNames(), (QStringList{"in A", "in B", "in C"}));
        QVERIFY(!f.list.state().selectedSubCategoryId);

        // Choosing the selected top-level category again clears it and the filter, so "elsewhere",
        // which has no category, comes back as the fourth row.
        f.list.selectCategory(a, categories.state());
        QVERIFY(waitUntil([&] { return f.idle(); }));
        QVERIFY(!f.list.state().selectedCategoryId);
        QVERIFY(!f.list.state().categoryFilter);
        QCOMPARE(f.loadedNames().size(), 4);
    }

    // After a write only the window around the rows shown is read again;
    // loaded rows outside it are read when they come into view, and a
    // further page starts after the last loaded row, whatever a write put
    // before it.
    void aWriteReadsTheWindowAroundTheShownRows_data() {
        QTest::addColumn<ProductSort>("sort");
        QTest::newRow("by name") << ProductSort::nameAsc;
        QTest::newRow("by price, highest first") << ProductSort::priceDesc;
    }
    void aWriteReadsTheWindowAroundTheShownRows() {
        QFETCH(ProductSort, sort);
        Fixture f;
        QStringList ids;
        // Both sorts give the same order: zero-padded names rise from P000 to P119 while prices
        // fall from 500 to 381. Product i is therefore row i in either run, and one set of
        // expectations serves both.
        for (int i = 0; i < 120; ++i)
            ids << product(f.db, {.name = QString("P%1").arg(i, 3, 10, QChar('0')),
                                  .sellingPrice = sort == ProductSort::nameAsc ? 1.0 : 500.0 - i});
        f.list.setSort(sort);
        QVERIFY(waitUntil([&] { return f.idle(); }));
        // The sort change loaded the first 20 rows; four more pages make 100 of the 120.
        for (int page = 1; page < 5; ++page) {
            f.list.loadMore();
            QVERIFY(waitUntil([&] { return f.idle(); }));
        }
        QCOMPARE(f.list.state().products.size(), 100);
        f.list.setVisibleRows(80, 85); // the window: rows 60 to 99

        // Counts until the end of the test. Refreshes and further pages must come as smaller row
        // changes, so it has to stay at 0 throughout.
        QSignalSpy reset(&f.list, &ProductListNotifier::rowsAboutToBeReset);
        // Nothing is called on the list after this write, so the change has to reach it through
        // the database. The last argument names the table written.
        const auto setQuantity = [&](const QString& id, double quantity) {
            await(f.db.customUpdate("UPDATE products SET quantity = ? WHERE id = ?", {quantity, id},
                                    {"products"}));
        };
        setQuantity(ids[10], 7);
        setQuantity(ids[70], 7);
        // Waits for the value itself, since the list may still look idle before the refresh
        // begins.
        QVERIFY(waitUntil([&] { return f.list.state().products[70].quantity == 7; }));
        QVERIFY(waitUntil([&] { return f.idle(); }));
        QCOMPARE(f.list.state().products[10].quantity, 0.0); // not in view: not read
        // A row that sorts among the loaded ones, outside the window.
        product(f.db,
                {.name = "P0005", .sellingPrice = sort == ProductSort::nameAsc ? 1.0 : 499.5});
        // P0005 sorts between P000 and P001, and 499.5 between 500 and 499, so the new row belongs
        // at position 1, far above the window. The loaded list must not grow from it.
        f.barrier();
        QVERIFY(waitUntil([&] { return f.idle(); }));
        QCOMPARE(f.list.state().products.size(), 100);

        // The insert pushed every later row down by one, so a page read from offset 100 would
        // begin with P099, which is already loaded, and end before P119. Starting after the last
        // loaded row gives P100 to P119.
        f.list.loadMore();
        QVERIFY(waitUntil([&] { return f.idle(); }));
        QStringList loaded = f.loadedNames();
        QCOMPARE(loaded.size(), 120);
        QCOMPARE(QSet<QString>(loaded.begin(), loaded.end()).size(), 120);
        QCOMPARE(loaded.last(), "P119");

        // Scrolled back to the top, the stale rows there are read again.
        f.list.setVisibleRows(0, 12);
        // The product written at row 10 is expected at 11, because P0005 now stands before it.
        QVERIFY(waitUntil([&] { return f.list.state().products[11].quantity == 7; }));
        QVERIFY(waitUntil([&] { return f.idle(); }));
        loaded = f.loadedNames();
        QCOMPARE(loaded.mid(0, 3), (QStringList{"P000", "P0005", "P001"}));
        QCOMPARE(loaded.size(), 121);
        QCOMPARE(reset.size(), 0);
    }

    void deletingTakesTheRowOutWithoutAReload() {
        Fixture f;
        const QString tea = product(f.db, {.name = "Tea"});
        product(f.db, {.name = "Coffee"});
        f.list.reload();
        QVERIFY(waitUntil([&] { return f.idle(); }));
        // No wait follows: once the delete has answered, the row must already be gone from the
        // list.
        await(f.list.deleteProduct(tea));
        QCOMPARE(f.loadedNames(), QStringList{"Coffee"});
        // A failed delete reaches the caller as an exception and leaves the list as it was.
        QVERIFY_THROWS_EXCEPTION(std::exception, await(f.list.deleteProduct("missing")));
        QCOMPARE(f.loadedNames(), QStringList{"Coffee"});
    }

    void productListFollowsSearchAndCategory() {
        Fixture f;
        product(f.db, {.name = "Tea", .categoryId = QString("c")});
        product(f.db, {.name = "Coffee"});
        ProductListProvider provider(f.repository);
        QVERIFY(waitUntil([&] { return provider.state().size() == 2; }));
        // The lower-case search finds "Tea", so case does not matter.
        provider.setSearch("tea");
        QVERIFY(waitUntil([&] { return provider.state().size() == 1; }));
        provider.setSearch("");
        provider.setCategoryFilter(QString("c"));
        QVERIFY(waitUntil([&] { return provider.state().size() == 1; }));
        QCOMPARE(provider.state().front().name, QString("Tea"));
    }

    void threshold_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("held");
        QTest::newRow("zero is accepted") << 0 << 0;
        // A negative value keeps the default of 10 and stores nothing, whereas 0 is a real
        // setting.
        QTest::newRow("negative is ignored") << -1 << 10;
        QTest::newRow("kept across a restart") << 25 << 25;
    }
    void threshold() {
        QFETCH(int, value);
        QFETCH(int, held);
        QTemporaryDir dir;
        const QString file = dir.filePath("settings.ini");
        {
            // The block ends both objects before the file is opened again, so the value checked
            // below comes from what was stored.
            Preferences preferences(file);
            LowStockThresholdNotifier notifier(preferences);
            QCOMPARE(notifier.state(), 10);
            QSignalSpy changed(&notifier, &LowStockThresholdNotifier::changed);
            notifier.setThreshold(value);
            QCOMPARE(notifier.state(), held);
            // The signal comes once for a real change and not at all when the value stays at the
            // default.
            QCOMPARE(changed.size(), held == 10 ? 0 : 1);
        }
        Preferences reopened(file);
        QCOMPARE(LowStockThresholdNotifier(reopened).state(), held);
        // After the ignored negative value the key must be absent, not written with the default.
        QCOMPARE(reopened.integer(LowStockThresholdNotifier::preferenceKey).has_value(),
                 value >= 0);
    }
};

LUMORA_TEST_GUILESS_MAIN(TestProductListState)
#include "tst_product_list_state.moc"
