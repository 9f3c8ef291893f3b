/*
 * Checks the stock repository against a real database in a temporary file: which products a query
 * returns and in what order, what the summary adds up, and how an adjustment changes the row and
 * the sync queue together. Fixture holds the chain from file to repository and has helpers to add
 * products and read back what was stored. Two tests go further: one pushes a queued adjustment to
 * a fake server, the other pages the list through ProductListNotifier. The last tests check plain
 * functions for stock levels and quantity text.
 */
#include "core/data/repository_support.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/stock_units.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/providers/stock_providers.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QTest>

#include <limits>

using namespace catalogue_records;

namespace {

// The order of the members matters: the database is opened on the file, and the queue and the
// repository are built on the database. Destruction runs backwards, so the file object goes last.
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    StockRepository stock{db, queue};

    // Name and quantity replace those in the given record. The price is set by a second write,
    // which also marks the row synced, so that a test can see an adjustment clear the mark.
    QString add(const QString& name, double quantity, double purchasePrice = 1.0,
                const ProductRecord& more = {}) {
        ProductRecord record = more;
        record.name = name;
        record.quantity = quantity;
        const QString id = product(db, record);
        ProductsCompanion price;
        price.purchasePrice = purchasePrice;
        price.synced = true;
        await(db.update(db.products(), price, "id = ?", {id}));
        return id;
    }
    QStringList names(const ProductPageQuery& query, std::optional<qint64> count = {}) {
        QStringList list;
        for (const Product& p : await(stock.getRows(query, {}, count)))
            list << p.name;
        return list;
    }
    Product stored(const QString& id) {
        return *await(db.run([id](Session& s) {
            return s.selectSingle(Product::table(), {.where = "id = ?", .args = {id}});
        }));
    }
    QList<SyncQueueData> queued() {
        return await(db.select(db.syncQueue(), {.orderBy = QStringLiteral("id ASC")}));
    }
    // The message of a failed adjustment, or empty.
    QString refusal(const StockAdjustment& adjustment) {
        try {
            await(stock.adjustStock(adjustment));
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
};

} // namespace

class TestStockRepository : public QObject {
    Q_OBJECT

private slots:
    void searchMatchesNameCodeAndArabicNameWithWildcards_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("letters in a name or a code") << "ab" << QStringList{"AB-code", "Cable"};
        QTest::newRow("Arabic name") << QString::fromUtf8("كابل") << QStringList{"Cable"};
        // Here % stands for the letters bl, and in the next row _ stands for the a of Cable.
        QTest::newRow("percent is a wildcard") << "ca%e" << QStringList{"Cable"};
        QTest::newRow("underscore is a wildcard") << "c_b" << QStringList{"Cable"};
        // The leading space is part of the search, and no name or code has a space before ab.
        QTest::newRow("not trimmed") << " ab" << QStringList{};
        QTest::newRow("no search") << "" << QStringList{"AB-code", "Cable", "Zinc"};
    }
    void searchMatchesNameCodeAndArabicNameWithWildcards() {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        Fixture f;
        f.add("Cable", 1, 1, {.nameAr = QString::fromUtf8("كابل")});
        f.add("AB-code", 1, 1, {.code = QString("AB-1")});
        f.add("Zinc", 1);
        // Matches ab as well, so the first data row fails if inactive products are let in.
        f.add("Abacus (gone)", 1, 1, {.active = false});
        QCOMPARE(f.names(StockRepository::stockQuery(search, StockSort::name)), names);
    }

    void sortsOrderTheList_data() {
        QTest::addColumn<StockSort>("sort");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name") << StockSort::name << QStringList{"Bolts", "Cable", "Drill", "Nails"};
        QTest::newRow("quantity up")
            << StockSort::quantityAsc << QStringList{"Nails", "Drill", "Bolts", "Cable"};
        QTest::newRow("quantity down")
            << StockSort::quantityDesc << QStringList{"Cable", "Bolts", "Drill", "Nails"};
        // 2 × 100 before 50 × 1; a negative quantity is a negative value.
        QTest::newRow("stock value down")
            << StockSort::valueDesc << QStringList{"Drill", "Cable", "Bolts", "Nails"};
    }
    void sortsOrderTheList() {
        QFETCH(StockSort, sort);
        QFETCH(QStringList, names);
        Fixture f;
        // Added in an order that none of the four sorts gives, so an unsorted result cannot pass.
        // The stock values are 50, 200, 10 and -6.
        f.add("Cable", 50, 1);
        f.add("Drill", 2, 100);
        f.add("Bolts", 20, 0.5);
        f.add("Nails", -3, 2);
        QCOMPARE(f.names(StockRepository::stockQuery({}, sort)), names);
    }

    void lowStockIsAtOrBelowTheThreshold_data() {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<qint64>("lowCount");
        QTest::newRow("threshold 10") << 10 << QStringList{"Minus", "Zero", "Ten"} << qint64(3);
        QTest::newRow("threshold 0") << 0 << QStringList{"Minus", "Zero"} << qint64(2);
    }
    void lowStockIsAtOrBelowTheThreshold() {
        QFETCH(int, threshold);
        QFETCH(QStringList, names);
        QFETCH(qint64, lowCount);
        Fixture f;
        f.add("Ten", 10, 2);
        // Just above the threshold of 10: cut to a whole number, it would be counted as low.
        f.add("Over", 10.5, 2);
        f.add("Zero", 0, 2);
        f.add("Minus", -1, 2);
        f.add("Inactive", 1, 2, {.active = false});
        // A service holds no stock: never low, never out, not listed.
        const QString delivery = f.add("Delivery", -1, 2);
        // The row is turned into a service by SQL after the insert; its quantity of -1 would be
        // low under both thresholds if it counted.
        await(f.db.run([delivery](Session& s) {
            s.customUpdate("UPDATE products SET product_type = 'service' WHERE id = ?", {delivery},
                           {"products"});
        }));
        QVERIFY(!f.names(StockRepository::stockQuery({}, StockSort::name)).contains("Delivery"));
        QCOMPARE(f.names(StockRepository::lowStockQuery(threshold)), names);
        const StockSummary summary = await(f.stock.getStockSummary(threshold));
        // Ten, Over, Zero and Minus count: 19.5 units at 2 each make 39, with the negative stock
        // taken off.
        QCOMPARE(summary, (StockSummary{.totalProducts = 4,
                                        .totalValue = (10 + 10.5 + 0 - 1) * 2,
                                        .lowStockCount = lowCount}));
    }

    void summaryOfAnEmptyCatalogueIsZero() {
        Fixture f;
        QCOMPARE(await(f.stock.getStockSummary(10)), StockSummary{});
    }

    // A product with variants counts with its own quantity, once.
    void variantsPlayNoPartInTheFigures() {
        Fixture f;
        const QString shirt = f.add("Shirt", 7, 3);
        variant(f.db, shirt, "Large");
        // 7 at 3 each make 21, and 7 lies above the threshold of 5. Counting the variant as a row
        // of its own would give two products.
        QCOMPARE(await(f.stock.getStockSummary(5)),
                 (StockSummary{.totalProducts = 1, .totalValue = 21, .lowStockCount = 0}));
        QCOMPARE(f.names(StockRepository::stockQuery({}, StockSort::name)), QStringList{"Shirt"});
    }

    void adjustmentsMoveStockButNeverBelowZero_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("increase");
        QTest::addColumn<double>("result");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("increase") << 5.0 << 3.0 << true << 8.0 << QString();
        QTest::newRow("down to exactly zero") << 5.0 << 5.0 << false << 0.0 << QString();
        QTest::newRow("below zero") << 5.0 << 6.0 << false << 5.0 << StockRepository::belowZero;
        // 0.1 * 3 is 0.30000000000000004 in binary floating point, so taking 0.3 away leaves about
        // 5.6e-17. That rest must be stored as 0: Qt's fuzzy comparison allows no difference
        // against 0.0.
        QTest::newRow("a tenth three times over") << 0.1 * 3 << 0.3 << false << 0.0 << QString();
        // Neither the amount nor the stock it leaves may be infinite or past
        // the bound: stored, it would stay so and be queued as null.
        QTest::newRow("infinite") << 5.0 << std::numeric_limits<double>::infinity() << true << 5.0
                                  << "Quantity is not a number: inf";
        // Ordering comparisons with NaN are false, so a test for a stock below zero would not
        // catch it; it takes a check of its own.
        QTest::newRow("not a number") << 5.0 << std::numeric_limits<double>::quiet_NaN() << false
                                      << 5.0 << "Quantity is not a number: nan";
        QTest::newRow("beyond the bound")
            << 5.0 << 1e308 << true << 5.0
            << "Quantity out of range: 1e+308 is beyond the largest stock kept, 1000000000";
        // The amount itself is within the bound here; it is the sum, 5 + 1000000000, that goes
        // past it.
        QTest::newRow("a stock beyond the bound")
            << 5.0 << stockUnits::largestQuantity << true << 5.0
            << "Quantity out of range: 1000000005 is beyond the largest stock kept, 1000000000";
        QTest::newRow("up to the bound") << 5.0 << stockUnits::largestQuantity - 5 << true
                                         << stockUnits::largestQuantity << QString();
    }
    void adjustmentsMoveStockButNeverBelowZero() {
        QFETCH(double, start);
        QFETCH(double, amount);
        QFETCH(bool, increase);
        QFETCH(double, result);
        QFETCH(QString, refusal);
        Fixture f;
        const QString id = f.add("Cable", start, 1, {.serverId = QString("42")});
        const StockAdjustment adjustment{
            .productId = id, .quantity = amount, .isIncrease = increase};
        QCOMPARE(f.refusal(adjustment), refusal);
        const Product stored = f.stored(id);
        QCOMPARE(stored.quantity, refusal.isEmpty() ? result : start);
        // A refused adjustment leaves the row as it was: synced.
        QCOMPARE(stored.synced, !refusal.isEmpty());
        // Row and queue move together: an accepted adjustment adds one entry, a refused one adds
        // none.
        QCOMPARE(f.queued().size(), refusal.isEmpty() ? 1 : 0);
    }

    void aMissingProductIsRefused() {
        Fixture f;
        QCOMPARE(f.refusal({.productId = "nope", .quantity = 1}), StockRepository::productNotFound);
        QVERIFY(f.queued().isEmpty());
    }

    // productField and notesField are pieces of the expected JSON text. A whole number as server
    // id is sent as a number, another id as a string; an empty note leaves the field out, just as
    // no note does.
    void theQueuedAdjustmentNamesTheProductForTheServer_data() {
        QTest::addColumn<std::optional<QString>>("serverId");
        QTest::addColumn<std::optional<QString>>("notes");
        QTest::addColumn<QString>("productField");
        QTest::addColumn<QString>("notesField");
        QTest::newRow("whole server id, a note")
            << std::optional<QString>("42") << std::optional<QString>("Broken in transit") << "42"
            << R"(,"notes":"Broken in transit")";
        QTest::newRow("other server id, empty note")
            << std::optional<QString>("P-7") << std::optional<QString>("") << R"("P-7")"
            << "";
        // The push puts the server's id in place of the local one.
        QTest::newRow("no server id, no note")
            << std::optional<QString>() << std::optional<QString>() << "local"
            << "";
    }
    void theQueuedAdjustmentNamesTheProductForTheServer() {
        QFETCH(std::optional<QString>, serverId);
        QFETCH(std::optional<QString>, notes);
        QFETCH(QString, productField);
        QFETCH(QString, notesField);
        Fixture f;
        const QString id = f.add("Cable", 5, 1, {.serverId = serverId});
        // The local id is made at run time, so the data row holds a placeholder that is replaced
        // here by the quoted id.
        if (productField == "local")
            productField = '"' + id + '"';
        QCOMPARE(await(f.stock.adjustStock({.productId = id,
                                            .quantity = 2,
                                            .isIncrease = false,
                                            .reason = StockAdjustmentReason::damage,
                                            .notes = notes})),
                 3.0);
        const auto rows = f.queued();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].entityType, QString("stock_adjustment"));
        // The entry keeps the local id even when the payload carries the server's.
        QCOMPARE(rows[0].entityId, id);
        QCOMPARE(rows[0].operation, QString("update"));
        QCOMPARE(rows[0].endpoint, QString("/product/stock-adjustment"));
        QCOMPARE(rows[0].method, QString("POST"));
        QCOMPARE(rows[0].priority, 1);
        // Compared as text, so the order of the keys and the form of the number count too. A
        // decrease becomes a negative delta; the first data row gives
        // {"product_id":42,"quantity_delta":-2.0,"reason":"damage","notes":"Broken in transit"}.
        QCOMPARE(rows[0].payload, R"({"product_id":)" + productField +
                                      R"(,"quantity_delta":-2.0,"reason":"damage")" + notesField +
                                      "}");
    }

    // The server's answer to a sent adjustment is the stock from then on.
    void theServersFigureReplacesTheQuantity() {
        SyncTestContext ctx;
        ctx.signIn();
        // The server answers 11 where the local sum is 12, so the final quantity tells which of
        // the two was kept.
        ctx.sync.setScript([](const RecordedRequest&) {
            return FakeSyncServer::Outcome::storedThen(
                FakeResponse::json(200, JsonObject{{"new_quantity", 11}}));
        });
        const QString id = newId();
        auto row = ProductsCompanion::insert(id, "Cable", 1.0);
        row.serverId = QString("9");
        row.quantity = 10.0;
        await(ctx.db->insert(ctx.db->products(), row));
        StockRepository stock(*ctx.db, *ctx.queue);
        QCOMPARE(await(stock.adjustStock({.productId = id, .quantity = 2})), 12.0);
        // Until this push the local figure, 12, is in force; the answer then replaces it and the
        // row counts as synced again.
        await(ctx.engine().pushPending());
        const Product stored = *await(ctx.db->run([id](Session& s) {
            return s.selectSingle(Product::table(), {.where = "id = ?", .args = {id}});
        }));
        QCOMPARE(stored.quantity, 11.0);
        QVERIFY(stored.synced);
        const auto sent =
            ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + "/product/stock-adjustment");
        QCOMPARE(sent.size(), 1);
        // The server id is stored as text but sent as a number: toInteger() would give 0 for a
        // JSON string.
        QCOMPARE(sent[0].json()["product_id"].toInteger(), 9);
    }

    // The stock list pages by its order's key and follows writes: an
    // adjustment moves the product to its new place by stock value.
    void theListPagesByValueAndFollowsAdjustments() {
        Fixture f;
        QStringList expected;
        QString cheapest;
        // Stock values run from 129 for P02 (43 at 3) down to 3. P42 (3 at 1) and P44 (1 at 3) are
        // equal there, so the value alone does not settle the order of the list.
        for (int i = 0; i < 45; ++i) {
            const QString name = QString("P%1").arg(i, 2, 10, QChar('0'));
            const QString id = f.add(name, 45 - i, 1 + i % 3);
            if (i == 44)
                cheapest = id;
        }
        // The notifier asks for its pages through this function; range and count are what narrow
        // the query to one page, so both have to be passed on.
        ProductListNotifier list(
            [&f](ProductPageQuery query, ProductKeyRange range, std::optional<qint64> count) {
                return f.stock.getRows(std::move(query), range, count);
            },
            f.db);
        const auto loaded = [&] {
            QStringList names;
            for (const Product& p : list.state().products)
                names << p.name;
            return names;
        };
        const auto idle = [&] {
            const ProductListState& s = list.state();
            return !s.isLoading && !s.isLoadingMore && !s.isRefreshing;
        };
        list.setQuery(StockRepository::stockQuery({}, StockSort::valueDesc));
        QVERIFY(waitUntil(idle));
        // Each further page is waited for before the next is asked for, until the list reports no
        // more.
        while (list.state().hasMore) {
            list.loadMore();
            QVERIFY(waitUntil(idle));
        }
        const QStringList all = f.names(StockRepository::stockQuery({}, StockSort::valueDesc));
        QCOMPARE(all.size(), 45);
        QCOMPARE(loaded(), all);
        // P44 goes from 1 to 1001 pieces at 3 each, 3003 in value and well above P02's 129, so it
        // must move from the tail to the top. The test asks for no reload: the write itself has to
        // bring the list up to date.
        await(f.stock.adjustStock({.productId = cheapest, .quantity = 1000}));
        QVERIFY(waitUntil([&] { return idle() && loaded().first() == "P44"; }));
        QCOMPARE(loaded(), f.names(StockRepository::stockQuery({}, StockSort::valueDesc)));
    }

    void colourLevelsFollowTheThresholdAndReorderLevel_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<StockLevel>("level");
        // Low runs up to the threshold and warning up to twice it: with 10, a stock of 10 is low,
        // 20 is still a warning and 20.5 is healthy. With 0 both limits fall together, so there is
        // no warning band and 0.5 is healthy at once.
        QTest::newRow("at the threshold") << 10.0 << 10 << StockLevel::low;
        QTest::newRow("at twice the threshold") << 20.0 << 10 << StockLevel::warning;
        QTest::newRow("above twice") << 20.5 << 10 << StockLevel::healthy;
        QTest::newRow("zero with threshold 0") << 0.0 << 0 << StockLevel::low;
        QTest::newRow("positive with threshold 0") << 0.5 << 0 << StockLevel::healthy;
    }
    void colourLevelsFollowTheThresholdAndReorderLevel() {
        QFETCH(double, quantity);
        QFETCH(int, threshold);
        QFETCH(StockLevel, level);
        QCOMPARE(productStockLevel(quantity, threshold), level);
    }

    // The second number is the variant's reorder level. At that level a variant is at warning,
    // where a product at its threshold is already low; a stock of 0 is low even when the level is
    // 0.
    void variantLevels() {
        QCOMPARE(variantStockLevel(3, 0), StockLevel::healthy);
        QCOMPARE(variantStockLevel(5, 5), StockLevel::warning);
        QCOMPARE(variantStockLevel(0, 5), StockLevel::low);
        QCOMPARE(variantStockLevel(0, 0), StockLevel::low);
    }

    // 0.1 + 0.2 needs 17 digits to read back as the same double, so its shortest text is that
    // long. A whole number still keeps one decimal, and 1e6 is written without an exponent.
    void quantitiesShowTheirShortestDecimalText() {
        QCOMPARE(stockQuantityText(5), QString("5.0"));
        QCOMPARE(stockQuantityText(12.5), QString("12.5"));
        QCOMPARE(stockQuantityText(0.1 + 0.2), QString("0.30000000000000004"));
        QCOMPARE(stockQuantityText(1e6), QString("1000000.0"));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestStockRepository)
#include "tst_stock_repository.moc"
