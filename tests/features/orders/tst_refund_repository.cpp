/*
 * Records refunds through a repository against a fresh temporary database and checks what reaches
 * the tables: the refund's own order and lines, the stock, the sale's status and the queued
 * request. A typical test seeds a product and a sale with direct writes, calls processRefund, then
 * reads the rows back through the fixture's small queries. The seeded sale neither moves stock nor
 * queues anything, so differences in those figures come from the refund alone. The later tests
 * turn to refusals and failures, where the database must be left as it was seeded.
 */
#include "core/data/repository_support.h"
#include "core/utils/clock.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/providers/order_detail_rules.h"
#include "features/orders/providers/refund_rules.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include "order_records.h"

#include <stdexcept>

using namespace order_records;

namespace {

// Built anew inside each test, so no rows pass from one test or data row to the next. Members are
// constructed in the order written and destroyed in reverse: the repository goes before the
// database it uses, and the database before the file object that gave its path.
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    RefundRepository refunds{db};

    QString product(double quantity) {
        return catalogue_records::product(db, {.name = "Tea", .quantity = quantity});
    }
    // The catalogue helper is not given the stock, so a second statement sets it. That raw update
    // leaves the product's own quantity alone: a product made with 10 still holds 10 after
    // variants of 4 and 3 are added, which lets a test see whether a refund recomputed the sum.
    QString variant(const QString& productId, double quantity, bool active = true) {
        const QString id = catalogue_records::variant(db, productId, "Red", {}, active);
        await(db.run([id, quantity](Session& s) {
            s.customUpdate("UPDATE product_variants SET quantity = ? WHERE id = ?", {quantity, id},
                           {"product_variants"});
        }));
        return id;
    }
    SqlValue scalar(const QString& sql, const SqlArgs& args = {}) {
        return await(db.run([sql, args](Session& s) { return s.scalar(sql, args); }));
    }
    // The table name is joined into the text because SQL cannot bind an identifier; the id is
    // bound. Pass a literal table name that has the columns id and quantity.
    double stockOf(const QString& table, const QString& id) {
        return sqlToReal(scalar("SELECT quantity FROM " + table + " WHERE id = ?", {id}));
    }
    // The result is dereferenced unchecked, so the id must belong to an order that exists.
    Order orderRow(const QString& id) {
        return *await(db.selectSingle(db.orders(), {.where = "id = ?", .args = {id}}));
    }
    // Ordering by rowid gives the lines in the order they were inserted, which is what lets tests
    // address them by index.
    QList<OrderItem> linesOf(const QString& id) {
        return await(db.select(db.orderItems(),
                               {.where = "order_id = ?", .args = {id}, .orderBy = "rowid"}));
    }
    // Oldest first, so a second refund's request is found at index 1, after the first one's.
    QList<SyncQueueData> queued() {
        return await(db.select(db.syncQueue(), {.orderBy = QStringLiteral("id ASC")}));
    }
    qint64 count(const QString& table) {
        return sqlToInteger(scalar("SELECT COUNT(*) FROM " + table));
    }
};

// Price and tax are for one unit, not for the line. The name is \"Tea\" whatever the product id,
// which is why the refusal for \"coffee\" below still speaks of Tea. Variant, unit, factor and
// purchase price stay unset; a test that needs them sets them afterwards or builds the item from a
// sold line.
RefundItem itemOf(const QString& productId, int quantity, double price = 10.0, double tax = 0.0) {
    return {.productId = productId,
            .productName = "Tea",
            .quantity = quantity,
            .unitPrice = price,
            .taxPerUnit = tax};
}

} // namespace

class TestRefundRepository : public QObject {
    Q_OBJECT

private slots:
    // Fixes the default locale before the first test, so that numbers formatted through it read
    // the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English)); }

    // Two of three units, then the last: the rows, the stock, the sold
    // order's status and the request, each time.
    void refundRecordsRowsStockStatusAndRequest() {
        // The sale is 3 units at 10 with 3 of tax, so one unit carries 1 of tax. The refund of 2
        // units is therefore 2 × (10 + 1) = 22, of which 2 is tax.
        Fixture f;
        const QString tea = f.product(5);
        const QString sale =
            order(f.db, {.status = "delivered", .paymentMethod = "card"},
                  {{.productId = tea, .quantity = 3, .price = 10, .tax = 3, .discount = 2}});

        const QString first = await(f.refunds.processRefund(sale, {itemOf(tea, 2, 10, 1)},
                                                            RefundReason::defective, std::nullopt));
        const Order refund = f.orderRow(first);
        // Minus what was paid back, tax included, as a sale's amount is.
        QCOMPARE(refund.orderAmount, -22.0);
        QCOMPARE(refund.totalTax, -2.0);
        QCOMPARE(refund.totalDiscount, 0.0);
        QCOMPARE(refund.orderStatus, QString("refunded"));
        // The sale was paid by card, yet its refund is recorded as cash: the method is not copied
        // from the sale.
        QCOMPARE(refund.paymentMethod, QString("cash"));
        // On a refund this column holds the sale's id behind a \"refund:\" prefix rather than a
        // customer. Changing the prefix would break whatever matches on it.
        QCOMPARE(refund.customerId, std::optional<QString>("refund:" + sale));
        QCOMPARE(refund.source, QString("pos"));
        // The refund starts out unsent and without a server id; the queued request checked below
        // is what carries it out.
        QVERIFY(!refund.synced);
        QVERIFY(!refund.serverId);
        const QList<OrderItem> lines = f.linesOf(first);
        QCOMPARE(lines.size(), 1);
        // The sign is on the quantity alone: −2 units at a positive price of 10. The line's tax is
        // the tax of one unit, 1, while the header's total above covers both units.
        QCOMPARE(lines[0].quantity, -2.0);
        QCOMPARE(lines[0].price, 10.0);
        QCOMPARE(lines[0].tax, 1.0);
        // The sale's line had a discount of 2. It is not carried over, as the refund item names
        // just a price and a tax per unit.
        QCOMPARE(lines[0].discount, 0.0);
        QCOMPARE(f.stockOf("products", tea), 7.0);
        // Putting units back also marks the product as changed, so its synced flag drops to 0.
        QCOMPARE(sqlToInteger(f.scalar("SELECT synced FROM products WHERE id = ?", {tea})), 0);
        // One of the three units is still out, so the sale keeps the status it had and stays
        // marked as synced.
        QCOMPARE(f.orderRow(sale).orderStatus, QString("delivered"));
        QVERIFY(f.orderRow(sale).synced);

        QList<SyncQueueData> queue = f.queued();
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue[0].entityType, QString("refund"));
        QCOMPARE(queue[0].entityId, first);
        QCOMPARE(queue[0].operation, QString("create"));
        QCOMPARE(queue[0].endpoint, QString("/order/refund"));
        QCOMPARE(queue[0].method, QString("POST"));
        QCOMPARE(queue[0].priority, 1);
        // Compared as whole text, so the order of the keys, the compact form and the number format
        // all count: the quantity is a positive integer, price and tax keep their decimal. The
        // three ids go into one arg call, which replaces the markers in a single pass and so never
        // rescans an id already put in.
        QCOMPARE(queue[0].payload,
                 QString(R"({"original_order_id":"%1","refund_order_id":"%2","reason":"defective",)"
                         R"("note":null,"items":[{"product_id":"%3","product_name":"Tea",)"
                         R"("quantity":2,"price":10.0,"tax":1.0}]})")
                     .arg(sale, first, tea));

        // A note of spaces goes as it is; the last unit refunds the order.
        const QString last = await(f.refunds.processRefund(
            sale, {itemOf(tea, 1, 10, 1)}, RefundReason::customerRequest, QString("  ")));
        // 2 + 1 reaches the 3 units sold, which is what turns the sale's status; a refund that
        // leaves units out does not.
        QCOMPARE(f.orderRow(sale).orderStatus, QString("refunded"));
        // The sale has nothing of its own to send: the refund carries it.
        QVERIFY(f.orderRow(sale).synced);
        QCOMPARE(f.stockOf("products", tea), 8.0);
        queue = f.queued();
        QCOMPARE(queue.size(), 2);
        QCOMPARE(queue[1].entityId, last);
        QVERIFY(queue[1].payload.contains(R"("reason":"customerRequest","note":"  ")"));
        QCOMPARE(await(f.refunds.getRefundsForOrder(sale)).size(), 2);
        // The refunded quantity comes back positive, 2 + 1 = 3, although the refund lines store −2
        // and −1. A product without refunds gives 0 instead of failing.
        QCOMPARE(await(f.refunds.getRefundedQuantity(sale, tea)), 3.0);
        QCOMPARE(await(f.refunds.getRefundedQuantity(sale, "other")), 0.0);
    }

    // A sale refunded in full leaves nothing in the day's figures: the
    // refund takes back its tax as well as its prices, and is no order.
    void aWholeRefundCancelsTheSaleInTheDaysFigures() {
        Fixture f;
        const QString tea = f.product(0);
        const QDateTime now = QDateTime::currentDateTime();
        // The amount matches its line: 3 × 7.25 = 21.75, plus 3.27 of tax, is 25.02. The refund
        // passes the tax per unit, 3.27 / 3 = 1.09, so 3 × (7.25 + 1.09) takes back the same
        // 25.02. Were the tax left out, 3.27 would stay in the day's total.
        const QString sale = order(f.db, {.amount = 25.02, .createdAt = now, .totalTax = 3.27},
                                   {{.productId = tea, .quantity = 3, .price = 7.25, .tax = 3.27}});
        await(f.refunds.processRefund(sale, {itemOf(tea, 3, 7.25, 1.09)}, RefundReason::other,
                                      std::nullopt));
        const TodayOrderStats stats =
            await(f.db.run([now](Session& s) { return OrderRepository::todayStats(s, now); }));
        // Two order rows exist by now, the sale and its refund, but the count is of sales alone.
        QCOMPARE(stats.orderCount, 1);
        QCOMPARE(stats.totalAmount, 0.0);
    }

    // A refund made from the sold line carries its cost, so its row's profit
    // takes back what its units made: one of three sold at 7.25 that cost
    // 5.50 is −1.75 on its card and its detail, not the whole −7.25; a sale
    // at a loss gives its loss back.
    void aRefundTakesBackTheProfitOfItsUnits_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("cost");
        QTest::addColumn<int>("refunded");
        QTest::addColumn<double>("profit");
        // Profit is refunded units × (cost − price), with the tax of 0.9 left out: 1 × (5.50 −
        // 7.25) = −1.75, 3 × −1.75 = −5.25, and 2 × (5 − 4) = 2 where the sale itself lost money.
        QTest::newRow("one of three") << 7.25 << 5.50 << 1 << -1.75;
        QTest::newRow("all three") << 7.25 << 5.50 << 3 << -5.25;
        QTest::newRow("sold at a loss") << 4.0 << 5.0 << 2 << 2.0;
    }
    void aRefundTakesBackTheProfitOfItsUnits() {
        QFETCH(double, price);
        QFETCH(double, cost);
        QFETCH(int, refunded);
        QFETCH(double, profit);
        Fixture f;
        const QString tea = f.product(0);
        const QString sale = order(
            f.db, {.amount = 3 * price},
            {{.productId = tea, .quantity = 3, .price = price, .purchasePrice = cost, .tax = 0.9}});
        // The item is built from the stored line, because that is where the purchase price comes
        // from; itemOf leaves it unset.
        const OrderItem sold = f.linesOf(sale).first();
        const QString id = await(f.refunds.processRefund(sale, {refundItemOf(sold, refunded)},
                                                         RefundReason::other, std::nullopt));
        QCOMPARE(f.linesOf(id).first().purchasePrice, cost);
        const Clock clock;
        OrderRepository orders(f.db, clock);
        for (const OrderListRow& row : await(orders.getRows({}, {}, std::nullopt)))
            if (row.order.id == id)
                QCOMPARE(row.figures.profit, profit);
        // The same figure is asked of three calculations: the list row above, the order's billing
        // and the single line. A change to how profit is worked out has to keep them in step.
        QCOMPARE(orderBilling(f.orderRow(id), f.linesOf(id)).profit, profit);
        QCOMPARE(orderLineProfit(f.linesOf(id).first()), profit);
    }

    // The tax is rounded to the base currency's digits, and the amount is the
    // rounded prices plus that tax.
    void amountAndTaxAreRoundedApart() {
        Fixture f;
        const QString tea = f.product(0);
        const QString sale =
            order(f.db, {}, {{.productId = tea, .quantity = 3, .price = 0.335, .tax = 0.01}});
        // 3 × 0.335 = 1.005 is rounded to 1.01, and the tax, 3 × 0.01 / 3, to 0.01. The amount is
        // the sum of those two rounded figures, 1.02, and both are stored negative.
        const QString id = await(f.refunds.processRefund(sale, {itemOf(tea, 3, 0.335, 0.01 / 3)},
                                                         RefundReason::other, std::nullopt));
        QCOMPARE(f.orderRow(id).orderAmount, -1.02);
        QCOMPARE(f.orderRow(id).totalTax, -0.01);
    }

    // Units go back where the sale took them: quantity times the line's
    // factor, on the variant when the line has one, the product then holding
    // its active variants' sum.
    void stockGoesBackWhereTheSaleTookIt_data() {
        QTest::addColumn<bool>("ofVariant");
        QTest::addColumn<std::optional<double>>("factor");
        QTest::addColumn<double>("productStock");
        QTest::addColumn<double>("variantStock");
        QTest::addColumn<QString>("itemTail");
        // Two units go back to a product holding 10 and a variant holding 4. A plain line gives 10
        // + 2 = 12 and leaves the variant at 4; in boxes of six it gives 10 + 2 × 6 = 22.
        QTest::newRow("plain") << false << std::optional<double>() << 12.0 << 4.0
                               << R"("tax":0.0})";
        QTest::newRow("box of six") << false << std::optional<double>(6.0) << 22.0 << 4.0
                                    << R"("tax":0.0,"unit_id":"box"})";
        // The other active variant holds 3, the inactive one 50.
        QTest::newRow("variant") << true << std::optional<double>() << 9.0 << 6.0
                                 << R"("tax":0.0,"variant_id":"%1"})";
        QTest::newRow("variant in boxes") << true << std::optional<double>(6.0) << 19.0 << 16.0
                                          << R"("tax":0.0,"variant_id":"%1","unit_id":"box"})";
    }
    void stockGoesBackWhereTheSaleTookIt() {
        QFETCH(bool, ofVariant);
        QFETCH(std::optional<double>, factor);
        QFETCH(double, productStock);
        QFETCH(double, variantStock);
        QFETCH(QString, itemTail);
        Fixture f;
        const QString shirt = f.product(10);
        const QString red = f.variant(shirt, 4);
        f.variant(shirt, 3);
        f.variant(shirt, 50, false);
        // Unit and factor are set together or not at all, and the sold line and the refund item
        // get the same values: a refund is matched to what was sold by product, variant and unit.
        const std::optional<QString> variantId = ofVariant ? std::optional(red) : std::nullopt;
        const std::optional<QString> unitId = factor ? std::optional<QString>("box") : std::nullopt;
        const QString sale = order(f.db, {},
                                   {{.productId = shirt,
                                     .quantity = 3,
                                     .variantId = variantId,
                                     .unitId = unitId,
                                     .conversionFactor = factor}});
        RefundItem item = itemOf(shirt, 2);
        item.variantId = variantId;
        item.unitId = unitId;
        item.conversionFactor = factor;
        const QString id =
            await(f.refunds.processRefund(sale, {item}, RefundReason::other, std::nullopt));
        QCOMPARE(f.stockOf("products", shirt), productStock);
        QCOMPARE(f.stockOf("product_variants", red), variantStock);
        const OrderItem line = f.linesOf(id).first();
        QCOMPARE(line.variantId, variantId);
        QCOMPARE(line.unitId, unitId);
        QCOMPARE(line.conversionFactor, factor);
        // The variant's id exists only at run time, so it takes the place of %1 here; tails
        // without the marker are unchanged. The added \"]}\" closes the item list and the payload,
        // which proves that nothing follows the expected keys.
        QVERIFY2(f.queued().first().payload.endsWith(itemTail.replace("%1", red) + "]}"),
                 qPrintable(f.queued().first().payload));
    }

    // What cannot be refunded is refused before anything is written.
    void refusedRefundsWriteNothing_data() {
        QTest::addColumn<QList<LineRecord>>("sold");
        QTest::addColumn<QList<LineRecord>>("earlier");
        QTest::addColumn<QList<RefundItem>>("items");
        QTest::addColumn<QString>("message");
        // What is left is said whenever the goods' pieces tell it.
        const auto left = [](const char* pieces) {
            return QStringLiteral("Cannot return more than was sold: %1 of Tea left to return")
                .arg(QLatin1String(pieces));
        };
        const LineRecord tea{.productId = "tea", .quantity = 3};
        // The columns are what was sold, what went back earlier, what is asked now, and the exact
        // message.
        QTest::newRow("no items") << QList<LineRecord>{tea} << QList<LineRecord>{}
                                  << QList<RefundItem>{}
                                  << "At least one item is required for a refund";
        QTest::newRow("more than sold") << QList<LineRecord>{tea} << QList<LineRecord>{}
                                        << QList<RefundItem>{itemOf("tea", 4)} << left("3");
        // 3 sold less 2 returned earlier leaves 1, so asking for 2 is refused although it is below
        // the quantity sold.
        QTest::newRow("more than is left")
            << QList<LineRecord>{tea} << QList<LineRecord>{{.productId = "tea", .quantity = 2}}
            << QList<RefundItem>{itemOf("tea", 2)} << left("1");
        // Either item alone would fit into the 3 sold. They are counted together: the first takes
        // 2, and the second finds 1 left.
        QTest::newRow("one key twice in one refund")
            << QList<LineRecord>{tea} << QList<LineRecord>{}
            << QList<RefundItem>{itemOf("tea", 2), itemOf("tea", 2)} << left("1");
        QTest::newRow("another product")
            << QList<LineRecord>{tea} << QList<LineRecord>{}
            << QList<RefundItem>{itemOf("coffee", 1)}
            << QStringLiteral("Cannot return Tea: it is not on this sale");
        // The one blue shirt is already back while two red ones are not. The message says 0, so
        // another variant's units do not count towards what is left.
        RefundItem blue = itemOf("shirt", 1);
        blue.variantId = "blue";
        QTest::newRow("the other variant's units")
            << QList<LineRecord>{{.productId = "shirt", .quantity = 2, .variantId = "red"},
                                 {.productId = "shirt", .quantity = 1, .variantId = "blue"}}
            << QList<LineRecord>{{.productId = "shirt", .quantity = 1, .variantId = "blue"}}
            << QList<RefundItem>{blue} << left("0");
        // Pieces are left (the box's), but fewer were sold as pieces.
        QTest::newRow("more of a unit than it sold")
            << QList<LineRecord>{{.productId = "tea",
                                  .quantity = 1,
                                  .unitId = "box",
                                  .conversionFactor = 12},
                                 {.productId = "tea", .quantity = 6}}
            << QList<LineRecord>{} << QList<RefundItem>{itemOf("tea", 10)}
            << QStringLiteral("Refund quantity exceeds what remains to refund");
    }
    void refusedRefundsWriteNothing() {
        QFETCH(QList<LineRecord>, sold);
        QFETCH(QList<LineRecord>, earlier);
        QFETCH(QList<RefundItem>, items);
        QFETCH(QString, message);
        Fixture f;
        const QString sale = order(f.db, {}, sold);
        if (!earlier.isEmpty())
            refund(f.db, sale, earlier);
        // Counted after seeding, so that the sale and any earlier refund are part of the figures
        // that must not change.
        const qint64 orders = f.count("orders");
        const qint64 lines = f.count("order_items");
        try {
            await(f.refunds.processRefund(sale, items, RefundReason::other, std::nullopt));
            // QFAIL leaves the test at once, so an accepted refund never reaches the counts below.
            // An exception of another type is not caught here and fails the test as well.
            QFAIL("refund accepted");
        } catch (const RefundRefusedError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
        QCOMPARE(f.count("orders"), orders);
        QCOMPARE(f.count("order_items"), lines);
        QCOMPARE(f.count("sync_queue"), 0);
    }

    // A change that cannot be queued takes the whole refund back with it.
    void failedQueueLeavesNothing() {
        Fixture f;
        const QString tea = f.product(5);
        const QString sale = order(f.db, {}, {{.productId = tea, .quantity = 1}});
        // The trigger makes every insert into the queue fail, so processRefund breaks off at that
        // step. Whatever it had written by then must be undone, which holds only while all its
        // writes share one transaction.
        await(f.db.run([](Session& s) {
            s.customStatement("CREATE TRIGGER no_queue BEFORE INSERT ON sync_queue "
                              "BEGIN SELECT RAISE(ABORT, 'queue refused'); END");
        }));
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 await(f.refunds.processRefund(sale, {itemOf(tea, 1)},
                                                               RefundReason::other, std::nullopt)));
        // The one order and the one line left are the seeded sale's own.
        QCOMPARE(f.count("orders"), 1);
        QCOMPARE(f.count("order_items"), 1);
        QCOMPARE(f.stockOf("products", tea), 5.0);
        QCOMPARE(f.orderRow(sale).orderStatus, QString("completed"));
    }

    // A sale's returns that are not reversed take its goods back too, in base
    // units: a refund gives back only what they left, and a service's units
    // come back without touching its (absent) stock.
    void refundsLeaveWhatReturnsTook_data() {
        QTest::addColumn<QString>("returnStatus");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("message");
        // In each row 3 were sold and the return holds 2. An approved or a draft return leaves 3 −
        // 2 = 1, so asking for 2 is refused and asking for 1 passes; a reversed one counts for
        // nothing, and all 3 can go back.
        QTest::newRow("an approved return's pieces")
            << "approved" << 2 << "Cannot return more than was sold: 1 of Tea left to return";
        QTest::newRow("a draft return's pieces")
            << "draft" << 2 << "Cannot return more than was sold: 1 of Tea left to return";
        QTest::newRow("what the return left") << "approved" << 1 << "";
        QTest::newRow("a reversed return's pieces") << "reversed" << 3 << "";
    }
    void refundsLeaveWhatReturnsTook() {
        QFETCH(QString, returnStatus);
        QFETCH(int, asked);
        QFETCH(QString, message);
        Fixture f;
        const QString tea = f.product(10);
        const QString sale = order(f.db, {}, {{.productId = tea, .quantity = 3}});
        // The return is written straight into its tables and tied to the sale by its order id. Its
        // own stock movement is skipped, so the product still holds 10 when the refund begins.
        await(f.db.run([sale, tea, returnStatus](Session& s) {
            auto header = SalesReturnsCompanion::insert("r1", "SR-2026-00001",
                                                        QDateTime(QDate(2026, 3, 11), QTime()));
            header.orderId = sale;
            header.status = returnStatus;
            s.insert(SalesReturn::table(), header);
            s.insert(SalesReturnItem::table(),
                     SalesReturnItemsCompanion::insert("r1-1", "r1", tea, "Tea", 2, 10, 20));
        }));
        // Stays empty when the refund is accepted, so one comparison covers both outcomes.
        QString error;
        try {
            await(f.refunds.processRefund(sale, {itemOf(tea, asked)}, RefundReason::other,
                                          std::nullopt));
        } catch (const RefundRefusedError& refused) {
            error = QString::fromUtf8(refused.what());
        }
        QCOMPARE(error, message);
        // Accepted, the refund adds the units asked for to the 10; refused, it leaves both stock
        // and queue untouched.
        QCOMPARE(f.stockOf("products", tea), message.isEmpty() ? 10.0 + asked : 10.0);
        QCOMPARE(f.count("sync_queue"), message.isEmpty() ? 1 : 0);
    }

    void servicesComeBackWithoutStock() {
        Fixture f;
        const QString delivery = f.product(0);
        // Synced is set to 1 on purpose: a refund that touches stock resets it to 0, so finding 1
        // afterwards shows that the service's row was not written to.
        await(f.db.run([delivery](Session& s) {
            s.customUpdate("UPDATE products SET product_type = 'service', synced = 1 WHERE id = ?",
                           {delivery}, {"products"});
        }));
        const QString sale = order(f.db, {}, {{.productId = delivery, .quantity = 2}});
        await(f.refunds.processRefund(sale, {itemOf(delivery, 2)}, RefundReason::other,
                                      std::nullopt));
        QCOMPARE(f.stockOf("products", delivery), 0.0);
        QCOMPARE(sqlToInteger(f.scalar("SELECT synced FROM products WHERE id = ?", {delivery})), 1);
        QCOMPARE(f.orderRow(sale).orderStatus, QString("refunded"));
    }

    // A product without a row still has its refund recorded.
    // A sold product the server deleted since can never be named to it: the
    // refund is refused naming it, and the sale stays as it was.
    void aGoneProductIsRefused() {
        Fixture f;
        // No product row is created for this id. The refusal has a type of its own,
        // GoneRecordError, so it can be told apart from a refund that asks for too much.
        const QString sale = order(f.db, {}, {{.productId = "gone", .quantity = 1}});
        const qint64 orders = f.count("orders");
        QVERIFY_THROWS_EXCEPTION(GoneRecordError,
                                 await(f.refunds.processRefund(sale, {itemOf("gone", 1)},
                                                               RefundReason::other, std::nullopt)));
        QCOMPARE(f.count("orders"), orders);
        QCOMPARE(f.orderRow(sale).orderStatus, QString("completed"));
    }
};

// The test class has Q_OBJECT in a .cpp, so the moc output for it must be included below the
// class; without it the build would lack the code that finds and runs the slots.
LUMORA_TEST_GUILESS_MAIN(TestRefundRepository)
#include "tst_refund_repository.moc"
