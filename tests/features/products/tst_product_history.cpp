// The product history reads over sales orders, purchase orders and stock
// takes written by the document pulls (and sale lines in a unit as the point
// of sale writes them), on a real database file.

#include "features/products/data/product_history_repository.h"
#include "support/await.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QTest>

namespace {

// The local id, which the history is asked for; the pulled documents name the same product by its
// server number 100.
const QString tea = QStringLiteral("product-100");

// Products "100" (tea) and "101" known to the server.
void insertProducts(Session& s) {
    // Each product gets both a local id and a server id, because the pull has to get from the
    // product number in a document line to the local product.
    for (const char* id : {"100", "101"}) {
        auto product = ProductsCompanion::insert(QString("product-") + id, "P", 1.0);
        product.serverId = QString(id);
        s.insert(Product::table(), product);
    }
}

// The decimal places of the base currency decide how line totals are rounded, so a test that
// checks rounding sets them before it pulls and reads.
void setBaseCurrency(AppDatabase& db, int places) {
    awaitTask(db.run([places](Session& s) {
        auto currency = CurrenciesCompanion::insert("cur-1", "XYZ", "X");
        currency.isBase = true;
        currency.decimalPlaces = places;
        s.insert(Currency::table(), currency);
    }));
}

const QDate firstDay(2024, 3, 1);

// Day n of the documents, counted from the first.
QDateTime day(int n) {
    // Day 1 is the first day itself, hence the minus one: day 3 is 3 March 2024.
    return QDateTime(firstDay.addDays(n - 1), QTime(0, 0));
}

// A document of the pull `kind` numbered n, dated on day n, with one line
// of product 100 and one of product 101.
JsonObject document(const QString& kind, int n, double quantity, double price) {
    // The text has no time of day, so a line read back is expected at midnight, which is what the
    // day helper returns.
    const QString date = day(n).toString("yyyy-MM-dd");
    if (kind == "sales")
        return JsonObject{
            {"id", n},
            {"order_amount", quantity * price},
            {"order_date", date},
            {"order_details",
             JsonArray{JsonObject{{"product_id", 100}, {"quantity", quantity}, {"price", price}},
                       JsonObject{{"product_id", 101}, {"quantity", 9}, {"price", 9}}}}};
    if (kind == "purchases")
        return JsonObject{
            {"id", n},
            {"supplier_id", 1},
            {"date", date},
            {"items",
             JsonArray{
                 JsonObject{{"product_id", 100}, {"quantity", quantity}, {"unit_price", price}},
                 JsonObject{{"product_id", 101}, {"quantity", 9}, {"unit_price", 9}}}}};
    // For a stock take the two figures change meaning: quantity is what was counted and price is
    // what the system held. A kind other than the two above ends up here.
    return JsonObject{
        {"id", n},
        {"reference", QString("ST-%1").arg(n)},
        {"started_at", date},
        {"items",
         JsonArray{
             JsonObject{
                 {"product_id", 100}, {"system_quantity", price}, {"physical_quantity", quantity}},
             JsonObject{{"product_id", 101}, {"system_quantity", 9}, {"physical_quantity", 9}}}}};
}

// Serves the documents on the kind's list and runs its pull.
void pull(SyncTestFixture& f, const QString& kind, const JsonArray& documents) {
    if (kind == "sales") {
        // The answer has to be in place before the sync runs, since the sync is what asks for it.
        f.serve("/order/list", listAnswer("orders", documents));
        awaitTask(f.service->syncOrders());
    } else if (kind == "purchases") {
        f.serve("/purchase/order/list", listAnswer("purchase_orders", documents));
        awaitTask(f.service->syncPurchaseOrders());
    } else {
        f.serve("/stock-take/list", listAnswer("stock_takes", documents));
        awaitTask(f.service->syncStockTakes());
    }
}

ProductTradeHistory trade(AppDatabase& db, const QString& kind, const QString& productId) {
    ProductHistoryRepository history(db);
    // Anything but sales reads purchases, so stock takes must not come through here; they are read
    // with their own call.
    return awaitTask(kind == "sales" ? history.sales(productId) : history.purchases(productId));
}

// The days of the lines a kind lists for tea.
QList<int> listedDays(AppDatabase& db, const QString& kind) {
    QList<QDateTime> dates;
    if (kind == "stock takes") {
        for (const ProductCountLine& line :
             awaitTask(ProductHistoryRepository(db).stockCounts(tea)))
            dates.append(line.date);
    } else {
        for (const ProductTradeLine& line : trade(db, kind, tea).lines)
            dates.append(line.date);
    }
    QList<int> days;
    // The reverse of the day helper: 3 March lies two days after the first, and adding one gives
    // day 3 again.
    for (const QDateTime& date : dates)
        days.append(int(firstDay.daysTo(date.date())) + 1);
    return days;
}

} // namespace

class TestProductHistory : public QObject {
    Q_OBJECT
private slots:
    void tradeLinesAndSums_data();
    void tradeLinesAndSums();
    void fiftyLinesWithoutOrphans_data();
    void fiftyLinesWithoutOrphans();
    void saleLinesInUnitsAddBaseQuantities();
    void stockCounts();
};

void TestProductHistory::tradeLinesAndSums_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("places");
    QTest::addColumn<QList<double>>("totals");
    QTest::addColumn<double>("sum");
    // 3 x 0.335 = 1.005 each: rounded per line before they are added.
    QTest::newRow("sales, 2 digits") << "sales" << 2 << QList<double>{1.01, 1.01, 25.0} << 27.02;
    QTest::newRow("purchases, 2 digits")
        << "purchases" << 2 << QList<double>{1.01, 1.01, 25.0} << 27.02;
    // With three digits nothing is rounded away: 1.005 + 1.005 + 25 = 27.01. Two digits give
    // 27.02, so the sum shows whether rounding was done line by line.
    QTest::newRow("sales, 3 digits") << "sales" << 3 << QList<double>{1.005, 1.005, 25.0} << 27.01;
    QTest::newRow("purchases, none") << "purchases" << 0 << QList<double>{1, 1, 25} << 27.0;
}

void TestProductHistory::tradeLinesAndSums() {
    QFETCH(QString, kind);
    QFETCH(int, places);
    QFETCH(QList<double>, totals);
    QFETCH(double, sum);
    SyncTestFixture f;
    awaitTask(f.db.run(insertProducts));
    setBaseCurrency(f.db, places);
    pull(f, kind,
         JsonArray{document(kind, 1, 3, 0.335), document(kind, 2, 3, 0.335),
                   document(kind, 3, 2.5, 10)});

    const ProductTradeHistory history = trade(f.db, kind, tea);
    QCOMPARE(history.lines.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Lines are expected oldest first, in the order of the document dates.
        QCOMPARE(history.lines[i].date, day(i + 1));
        QCOMPARE(history.lines[i].total, totals[i]);
        // The pulled documents name no unit, so the lines must not show one.
        QVERIFY(!history.lines[i].unitShortName);
    }
    QCOMPARE(history.lines[2].quantity, 2.5);
    QCOMPARE(history.lines[2].price, 10.0);
    // Without a unit the base quantity is the plain quantity: 3 + 3 + 2.5 = 8.5.
    QCOMPARE(history.baseQuantity, 8.5);
    QCOMPARE(history.total, sum);
    // The other product's lines are its own.
    QCOMPARE(trade(f.db, kind, "product-101").lines.size(), 3);
    // An unknown product gives an empty history, not an error.
    QVERIFY(trade(f.db, kind, "product-none").lines.isEmpty());
}

void TestProductHistory::fiftyLinesWithoutOrphans_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("sales") << "sales";
    QTest::newRow("purchases") << "purchases";
    QTest::newRow("stock takes") << "stock takes";
}

void TestProductHistory::fiftyLinesWithoutOrphans() {
    QFETCH(QString, kind);
    SyncTestFixture f;
    awaitTask(f.db.run(insertProducts));
    JsonArray documents;
    // Each document holds one tea line, so 53 documents minus the one removed below leave 52, two
    // more than the list may show.
    for (int n = 1; n <= 53; ++n)
        documents.append(document(kind, n, 1, 1));
    pull(f, kind, documents);
    // The second document is gone; its lines stay behind.
    awaitTask(f.db.run([&](Session& s) {
        // Only the document row is removed, by its server id, which leaves lines that point to
        // nothing.
        const QString where = QStringLiteral("server_id = '2'");
        if (kind == "sales")
            return s.remove(Order::table(), where);
        if (kind == "purchases")
            return s.remove(PurchaseOrder::table(), where);
        return s.remove(StockTake::table(), where);
    }));

    // Day 1 and days 3 to 51 make exactly 50. If the orphan were dropped only after the limit was
    // applied, the list would stop at day 50 with 49 entries. The cut takes the newest days, 52
    // and 53.
    QList<int> expected{1};
    for (int n = 3; n <= 51; ++n)
        expected.append(n);
    QCOMPARE(listedDays(f.db, kind), expected);
}

void TestProductHistory::saleLinesInUnitsAddBaseQuantities() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        // Called directly on the open session, so the products are there before the order lines
        // that refer to them.
        insertProducts(s);
        auto box = UnitsCompanion::insert("unit-box", "Box");
        box.shortName = QString("bx");
        s.insert(Unit::table(), box);
        s.insert(Unit::table(), UnitsCompanion::insert("unit-bare", "Bare"));
        // The order amount of 30 differs on purpose from the line totals, which add up to 26.19,
        // so a history that read the amount from the order would fail.
        auto order = OrdersCompanion::insert("order-1", 30.0);
        order.createdAt = day(4);
        s.insert(Order::table(), order);
        // Priced per chosen unit; the factor is left out for the base unit.
        auto boxes = OrderItemsCompanion::insert("line-1", "order-1", tea, "Tea", 2, 12.345);
        boxes.unitId = QString("unit-box");
        boxes.unitQuantity = 2.0;
        // Twelve pieces to the box: the quantity stays 2 as sold, the base quantity becomes 2 x 12
        // = 24, and the total uses the price per box, 2 x 12.345 = 24.69.
        boxes.conversionFactor = 12.0;
        s.insert(OrderItem::table(), boxes);
        auto pieces = OrderItemsCompanion::insert("line-2", "order-1", tea, "Tea", 1.5, 1.0);
        // With no factor set the quantity counts as base units already, so 1.5 stays 1.5.
        pieces.unitId = QString("unit-bare");
        s.insert(OrderItem::table(), pieces);
    }));

    const ProductTradeHistory history = awaitTask(ProductHistoryRepository(f.db).sales(tea));
    QCOMPARE(history.lines.size(), 2);
    QCOMPARE(history.lines[0].unitShortName, std::optional<QString>("bx"));
    QCOMPARE(history.lines[0].quantity, 2.0);
    QCOMPARE(history.lines[0].baseQuantity, 24.0);
    QCOMPARE(history.lines[0].total, 24.69);
    // A unit without a short name names none.
    QVERIFY(!history.lines[1].unitShortName);
    QCOMPARE(history.lines[1].baseQuantity, 1.5);
    // Boxes and pieces can only be added in base units: 24 + 1.5 = 25.5. Adding the quantities as
    // sold would give 3.5.
    QCOMPARE(history.baseQuantity, 25.5);
    QCOMPARE(history.total, 26.19);
}

void TestProductHistory::stockCounts() {
    SyncTestFixture f;
    awaitTask(f.db.run(insertProducts));
    // The third argument is the counted figure and the fourth the system figure, covering a
    // surplus, a shortage and an exact match.
    pull(f, "stock takes",
         JsonArray{document("stock takes", 5, 12, 10), document("stock takes", 6, 7, 10),
                   document("stock takes", 7, 2.5, 2.5)});

    const QList<ProductCountLine> lines =
        awaitTask(ProductHistoryRepository(f.db).stockCounts(tea));
    // The variance is counted minus system, so a shortage is negative: 7 - 10 = -3. A count
    // without a difference is still listed, with variance 0.
    const QList<ProductCountLine> expected{
        {.date = day(5), .systemQuantity = 10, .countedQuantity = 12, .variance = 2},
        {.date = day(6), .systemQuantity = 10, .countedQuantity = 7, .variance = -3},
        {.date = day(7), .systemQuantity = 2.5, .countedQuantity = 2.5, .variance = 0},
    };
    QCOMPARE(lines, expected);
}

LUMORA_TEST_GUILESS_MAIN(TestProductHistory)
#include "tst_product_history.moc"
