/*
 * Drives the product entry grid, the edit grid, the column choice, the stock filter and the paged
 * product list, in the main against a real database file. The save tests build a fresh fixture,
 * fill grid rows with text as a user would type it, save them in one call, and compare the outcome
 * at each position with the stored products and the sync queue. Other tests are fed by a data slot
 * and mostly need no database. The paging tests listen to signals and wait on the event loop,
 * since a load answers only after the call has returned.
 */
#include "core/sync/sync_queue_dao.h"
#include "core/utils/preferences.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/product_grid_pages.h"
#include "features/products/providers/product_grids.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace catalogue_records;

namespace {

// Member order matters: members are built from top to bottom and destroyed in reverse. The
// database opens on the path of the file above it, and the queue and repository refer to the
// database, so moving one of them up would use an object that is not built yet.
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    ProductRepository repository{db, queue};

    // Sorted by id so that tests can compare queue rows by position with the order in which the
    // grid rows were saved.
    QList<SyncQueueData> queued() {
        return await(db.select(db.syncQueue(), {.orderBy = QStringLiteral("id ASC")}));
    }
    QList<Product> products() {
        return await(db.select(db.products(), {.orderBy = QStringLiteral("name ASC")}));
    }
    // Dereferences the answer unchecked, so the id must belong to a product that is still in the
    // table. A test that deletes a product has to read it through here first.
    Product stored(const QString& id) { return *await(repository.getById(id)); }
};

// Sets only the two required cells and leaves the others at their defaults. Those defaults count:
// a row made here and not touched again is stored with quantity 1 and tax 0.
EntryRow entry(const QString& name, const QString& price) {
    EntryRow row;
    row.name = name;
    row.sellingPrice = price;
    return row;
}

// Reduces the outcomes to their kinds, so that one comparison checks both their number and their
// order.
QList<EntryOutcome::Kind> kinds(const QList<EntryOutcome>& outcomes) {
    QList<EntryOutcome::Kind> list;
    for (const EntryOutcome& o : outcomes)
        list << o.kind;
    return list;
}

} // namespace

class TestProductGrids : public QObject {
    Q_OBJECT

private slots:
    // Each row is created, skipped with its reason, failed alone or passed
    // over; the created ones are stored with their queue rows, and a failed
    // one leaves neither.
    void saveAllWritesEachRowOnItsOwn() {
        Fixture f;
        const QString drinks = category(f.db, "Drinks");
        // The padded name and code must be stored trimmed, and the third decimal of the price
        // rounded: 12.505 becomes 12.51.
        EntryRow tea = entry("  Tea ", "12.505");
        tea.code = " T-1 ";
        tea.categoryId = drinks;
        tea.expiryDate = QDateTime(QDate(2030, 1, 2), QTime(0, 0));
        EntryRow untouchedFigures = entry("Bread", "0");
        // Emptying the quantity is not the same as leaving it alone: this row must store 0, where
        // the untouched Bread row stores 1.
        EntryRow emptiedQuantity = entry("Milk", "4");
        emptiedQuantity.quantity = "";
        emptiedQuantity.tax = "5";
        // A well-formed number that still cannot be saved. It must come out as failed with an
        // error text, not as skipped with a refused cell, and must not stop the rows after it.
        EntryRow huge = entry("Gold", "10000000000000");
        EntryRow twoDots = entry("Salt", "1.2.3");
        EntryRow noName = entry("", "3");
        EntryRow noPrice = entry("Sugar", "");
        EntryRow badTax = entry("Rice", "2");
        badTax.tax = "5%";
        EntryRow negative = entry("Oil", "-1");
        // The checks below address outcomes by index, so a new row belongs at the end or the
        // indices must move with it. The default row in last place is the blank one that is passed
        // over.
        const QList<EntryRow> rows{tea,    untouchedFigures, emptiedQuantity, huge,     twoDots,
                                   noName, noPrice,          badTax,          negative, EntryRow{}};

        const QList<EntryOutcome> outcomes = await(submitEntryRows(f.db, rows));

        using K = EntryOutcome::Kind;
        // The list stands in its own parentheses because the preprocessor would otherwise split
        // the macro arguments at the commas inside the braces.
        QCOMPARE(kinds(outcomes),
                 (QList<K>{K::created, K::created, K::created, K::failed, K::skipped, K::skipped,
                           K::skipped, K::skipped, K::skipped, K::passedOver}));
        QCOMPARE(outcomes[3].problem->kind, RowProblem::Kind::failed);
        QVERIFY(!outcomes[3].problem->error.isEmpty());
        // Pairs the index of a skipped row with the column its problem must name: Salt, Sugar and
        // Oil fail on the price, the nameless row on the name, Rice on the tax.
        const std::pair<int, QString> reasons[] = {
            {4, "sellingPrice"}, {5, "name"}, {6, "sellingPrice"}, {7, "tax"}, {8, "sellingPrice"}};
        for (const auto& [index, column] : reasons)
            QCOMPARE(outcomes[index].problem->column, column);
        // An empty required cell is reported as missing, while text that is there but cannot be
        // read as a figure is reported as refused.
        QCOMPARE(outcomes[5].problem->kind, RowProblem::Kind::missing);
        QCOMPARE(outcomes[4].problem->kind, RowProblem::Kind::refused);

        const Product t = f.stored(outcomes[0].id);
        QCOMPARE(t.name, QString("Tea"));
        QCOMPARE(t.code, std::optional<QString>("T-1"));
        QCOMPARE(t.sellingPrice, 12.51);
        QCOMPARE(t.categoryId, std::optional(drinks));
        // The row never set a discount type, so this is the value a product gets when the cell is
        // left alone.
        QCOMPARE(t.discountType, QString("flat"));
        QCOMPARE(t.expiryDate->date(), QDate(2030, 1, 2));
        const Product b = f.stored(outcomes[1].id);
        QCOMPARE(b.quantity, 1.0);
        QCOMPARE(b.tax, 0.0);
        // A price of 0 is a valid entry. Only an empty price cell, as in the Sugar row, counts as
        // missing.
        QCOMPARE(b.sellingPrice, 0.0);
        const Product m = f.stored(outcomes[2].id);
        QCOMPARE(m.quantity, 0.0);
        QCOMPARE(m.tax, 5.0);

        // Ten rows went in and three products came out, so the failed Gold row left no product
        // behind. The queue count below shows the same for its queue row.
        QCOMPARE(f.products().size(), 3);
        const QList<SyncQueueData> queue = f.queued();
        QCOMPARE(queue.size(), 3);
        QStringList queuedIds;
        for (const SyncQueueData& row : queue) {
            QCOMPARE(row.operation, QString("create"));
            QCOMPARE(row.endpoint, QString("/product/store"));
            queuedIds << row.entityId;
        }
        QCOMPARE(queuedIds, (QStringList{outcomes[0].id, outcomes[1].id, outcomes[2].id}));
    }

    void blankRowsAloneSaveNothing() {
        Fixture f;
        const auto outcomes = await(submitEntryRows(f.db, {EntryRow{}, EntryRow{}}));
        QCOMPARE(kinds(outcomes),
                 (QList{EntryOutcome::Kind::passedOver, EntryOutcome::Kind::passedOver}));
        QVERIFY(f.queued().isEmpty());
    }

    // The change test reads figures as numbers against the texts they
    // started from, so a shown rounding is no change; a refused cell needs
    // attention; a product with variants keeps its quantity.
    void editRowChangeTest_data() {
        // The cell column picks the field to edit, text is what is typed into it, and delta is the
        // stock movement expected from the edit, which stays 0 for cells other than quantity.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<double>("delta");
        QTest::newRow("price retyped without decimals") << "selling"
                                                        << "10" << false << 0.0;
        QTest::newRow("price changed") << "selling"
                                       << "11" << true << 0.0;
        // An emptied price falls back to the stored one, while an emptied code further down is a
        // real change, because a code may be cleared.
        QTest::newRow("price emptied keeps the stored") << "selling"
                                                        << "" << false << 0.0;
        QTest::newRow("price refused") << "selling"
                                       << "1.2.3" << true << 0.0;
        // The stored tax is 7.125 and the typed text 7.13. Compared with the stored figure this
        // would look like an edit; compared with the rounded text the row started from, it is
        // none.
        QTest::newRow("tax shown rounded") << "tax"
                                           << "7.13" << false << 0.0;
        QTest::newRow("quantity up") << "quantity"
                                     << "15" << true << 3.0;
        // The delta is the new figure minus the old one, so it carries a sign: 9 - 12 = -3.
        QTest::newRow("quantity down") << "quantity"
                                       << "9" << true << -3.0;
        QTest::newRow("quantity decimal") << "quantity"
                                          << "12.5" << true << 0.5;
        QTest::newRow("quantity same") << "quantity"
                                       << "12" << false << 0.0;
        QTest::newRow("code emptied") << "code"
                                      << "" << true << 0.0;
        QTest::newRow("code padded") << "code"
                                     << " C-1 " << false << 0.0;
    }
    void editRowChangeTest() {
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QFETCH(bool, dirty);
        QFETCH(double, delta);
        Product p;
        p.id = "p1";
        p.sellingPrice = 10;
        p.tax = 7.125;
        p.quantity = 12;
        p.code = "C-1";
        EditRow row = EditRow::from(p);
        QCOMPARE(row.sellingPrice, QString("10.00"));
        QCOMPARE(row.quantity, QString("12.0"));
        QVERIFY(!row.isDirty());
        // A cell name other than the first three ends up at the code field, so a data row for a
        // further cell needs its own branch here or it would edit the code unnoticed.
        QString* target = cell == "selling"    ? &row.sellingPrice
                          : cell == "tax"      ? &row.tax
                          : cell == "quantity" ? &row.quantity
                                               : &row.code;
        *target = text;
        QCOMPARE(row.isDirty(), dirty);
        QCOMPARE(row.quantityDelta(), delta);
        p.hasVariants = true;
        EditRow variants = EditRow::from(p);
        // Without the variants flag this edit would be dirty with a delta of 99 - 12 = 87.
        variants.quantity = "99";
        QVERIFY(!variants.isDirty());
        QCOMPARE(variants.quantityDelta(), 0.0);
    }

    // Saved rows are written with their queue rows and come back as stored;
    // a row whose product went away fails alone; a refused cell is skipped.
    void saveChangesWritesEachRowOnItsOwn() {
        Fixture f;
        const QString tea = product(f.db, {.name = "Tea", .sellingPrice = 10, .quantity = 5});
        const QString gone = product(f.db, {.name = "Gone", .sellingPrice = 1});
        const QString salt = product(f.db, {.name = "Salt", .sellingPrice = 2});
        const QString dated = product(f.db, {.name = "Dated", .sellingPrice = 3});
        // The date is written straight to the table. The final count of two queue rows relies on
        // this setup adding none of its own.
        ProductsCompanion expiry;
        expiry.expiryDate = QDateTime(QDate(2031, 5, 6), QTime(0, 0));
        await(f.db.update(f.db.products(), expiry, "id = ?", {dated}));

        EditRow teaRow = EditRow::from(f.stored(tea));
        teaRow.sellingPrice = "11.499";
        teaRow.quantity = "6.5";
        EditRow goneRow = EditRow::from(f.stored(gone));
        goneRow.sellingPrice = "4";
        // Deleted after its edit row was built and before the save, as when a product disappears
        // while the grid is open.
        await(f.db.remove(f.db.products(), "id = ?", {gone}));
        EditRow saltRow = EditRow::from(f.stored(salt));
        saltRow.purchasePrice = "1.2.3";
        EditRow datedRow = EditRow::from(f.stored(dated));
        // Clearing the date is the only edit in this row, which makes it the case for both the
        // null date and the absent quantity in the payload.
        datedRow.expiryDate = std::nullopt;

        const auto outcomes = await(saveEditRows(f.db, {teaRow, goneRow, saltRow, datedRow}));
        QCOMPARE(outcomes.size(), 4);
        QCOMPARE(outcomes[0].kind, EditOutcome::Kind::saved);
        // The outcome carries the product as stored, so the price comes back rounded: 11.499
        // becomes 11.5.
        QCOMPARE(outcomes[0].stored->sellingPrice, 11.5);
        QCOMPARE(outcomes[0].stored->quantity, 6.5);
        QCOMPARE(outcomes[1].kind, EditOutcome::Kind::failed);
        QVERIFY(outcomes[1].problem->error.contains("not found"));
        QCOMPARE(outcomes[2].kind, EditOutcome::Kind::skipped);
        QCOMPARE(outcomes[2].problem->column, QString("purchasePrice"));
        QCOMPARE(outcomes[3].kind, EditOutcome::Kind::saved);
        QVERIFY(!f.stored(dated).expiryDate);
        // A refused cell holds back its whole row, so the purchase price keeps the 0 it had.
        QCOMPARE(f.stored(salt).purchasePrice, 0.0);

        const QList<SyncQueueData> queue = f.queued();
        QCOMPARE(queue.size(), 2);
        QCOMPARE(queue[0].entityId, tea);
        QCOMPARE(queue[0].operation, QString("update"));
        // The payload carries the resulting stock of 6.5, not the movement of 1.5 from the earlier
        // 5.
        QVERIFY(queue[0].payload.contains(R"("quantity":6.5)"));
        QCOMPARE(queue[1].entityId, dated);
        QVERIFY(parseJson(queue[1].payload.toUtf8())["expiry_date"].isNull());
        // A stock cell left alone sends no stock: other tills move it too.
        QVERIFY(!queue[1].payload.contains(R"("quantity")"));
    }

    void columnChoiceIsStoredAndBadValuesIgnored_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QStringList>("visible");
        const QStringList defaults = defaultGridColumns();
        QTest::newRow("none") << std::optional<QString>() << defaults;
        QTest::newRow("not json") << std::optional<QString>("code,") << defaults;
        QTest::newRow("object") << std::optional<QString>(R"({"code":1})") << defaults;
        // One entry that is not a string discards the whole list, including the valid key beside
        // it.
        QTest::newRow("number in list") << std::optional<QString>(R"(["code",3])") << defaults;
        // An empty list is a valid choice, unlike a missing or unreadable value: it leaves just
        // the two required columns instead of the defaults.
        QTest::newRow("empty list")
            << std::optional<QString>("[]") << QStringList{"name", "sellingPrice"};
        // The required columns come first, then the chosen ones in their stored order. The unknown
        // key survives reading and is dropped only when the choice is stored again.
        QTest::newRow("chosen") << std::optional<QString>(R"(["brand","gone","code"])")
                                << QStringList{"name", "sellingPrice", "brand", "gone", "code"};
    }
    void columnChoiceIsStoredAndBadValuesIgnored() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QStringList, visible);
        QTemporaryDir dir;
        {
            // The inner scope destroys this object before the next one opens the same path, so the
            // value has to travel through the settings file.
            Preferences prefs(dir.filePath("settings.ini"));
            if (stored)
                prefs.setText("qpe_visible_cols", *stored);
        }
        Preferences prefs(dir.filePath("settings.ini"));
        const QStringList read =
            visibleColumnsFrom(prefs.text("qpe_visible_cols"), entryGridColumns());
        QCOMPARE(read, visible);
        // Stored again: required and unknown keys are left out.
        QStringList expected;
        for (const QString& key : visible)
            if (key != "name" && key != "sellingPrice" && key != "gone")
                expected << key;
        const QString text = storedColumnsText(read, entryGridColumns());
        // Dropping the first two entries removes the required columns, which must therefore stand
        // in front in every data row.
        QCOMPARE(visibleColumnsFrom(text, entryGridColumns()).mid(2), expected);
        int width = 0;
        for (const GridColumn& column : shownColumns(defaultGridColumns(), entryGridColumns()))
            width += column.width;
        // The default columns have to add up to 790 for this total to hold, so changing the width
        // of one means adjusting another.
        QCOMPARE(width + 42 + 48, 880);
    }

    void stockFilter_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QList<StockFilter>>("passes");
        using S = StockFilter;
        // The limit of 5 itself still counts as low stock, and the next row shows that anything
        // tested above it counts as in stock.
        QTest::newRow("5") << 5.0 << QList<S>{S::all, S::lowStock};
        QTest::newRow("5.5") << 5.5 << QList<S>{S::all, S::inStock};
        QTest::newRow("0") << 0.0 << QList<S>{S::all, S::outOfStock};
        // Negative stock is neither low nor out, so it shows up only when no filter is set.
        QTest::newRow("-1") << -1.0 << QList<S>{S::all};
    }
    void stockFilter() {
        QFETCH(double, quantity);
        QFETCH(QList<StockFilter>, passes);
        // Tries the filters missing from the list as well, so a quantity that passes one filter
        // too many fails the test.
        for (StockFilter filter : {StockFilter::all, StockFilter::inStock, StockFilter::lowStock,
                                   StockFilter::outOfStock})
            QCOMPARE(passesStockFilter(filter, quantity), passes.contains(filter));
    }

    // A page of 20 read products of which 3 pass adds 3 rows and moves the
    // offset by 20; a page answered after a fresh load started is dropped.
    void pagesKeepWhatPassesTheFilter() {
        Fixture f;
        // Numbers 1, 8, 15 and 22 get the low quantity. Twenty products taken from either end of
        // the 25 hold three of those four.
        for (int i = 0; i < 25; ++i)
            product(f.db, {.name = QString("P%1").arg(i, 2, 10, QChar('0')),
                           .quantity = i % 7 == 1 ? 3.0 : 10.0});
        ProductGridPages pages(f.repository);
        QList<Product> rows;
        // Emptying the list on this signal keeps the rows of the first load out of the count after
        // the second one.
        connect(&pages, &ProductGridPages::cleared, [&] { rows.clear(); });
        connect(&pages, &ProductGridPages::pageArrived,
                [&](const QList<Product>& page) { rows += page; });
        pages.load({.stock = StockFilter::lowStock});
        // Nothing has been answered yet at this point; the waiting macro below runs the event loop
        // until the page is in.
        QVERIFY(pages.loading());
        QTRY_VERIFY(!pages.loading());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(pages.offset(), 20);
        QVERIFY(pages.hasMore());
        // Both calls are made before the event loop runs again, so the further page for the old
        // filter is still open when the new load replaces it.
        pages.loadMore();
        pages.load({.search = "P0"});
        QTRY_VERIFY(!pages.loading());
        // The search matches P00 to P09. Ten products are fewer than a page of 20, so there is no
        // more to read, and an old page slipping in would push the counts above 10.
        QCOMPARE(pages.offset(), 10);
        QCOMPARE(rows.size(), 10);
        QVERIFY(!pages.hasMore());
        // The dropped request must not leave its flag set, or the list would appear to be loading
        // more for good.
        QVERIFY(!pages.loadingMore());
    }

    void failedPageEndsLoadingWithItsError() {
        Fixture f;
        ProductGridPages pages(f.repository);
        // With the table gone the read itself fails, which must end the loading state and leave an
        // error text instead of waiting forever.
        await(f.db.run([](Session& s) { s.customStatement("DROP TABLE products"); }));
        pages.load({});
        QTRY_VERIFY(!pages.loading());
        QVERIFY(!pages.error().isEmpty());
    }
};

LUMORA_TEST_MAIN(TestProductGrids)
#include "tst_product_grids.moc"
