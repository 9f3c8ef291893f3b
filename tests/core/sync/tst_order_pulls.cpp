// The sales order pull, the paging every paged kind shares, the links of a
// rebuilt service, and the change-feed names of the document kinds.

#include "core/sync/paging_guard.h"
#include "core/sync/sync_queue_dao.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QTest>
#include <QTimeZone>

namespace {

JsonArray parseArray(const QByteArray& json) {
    return parseJson(json).toArray();
}

// Row order is insertion order, so a local order inserted before a pull is found at index 0 and
// the pulled ones follow in the order the server listed them.
template <class T> QList<typename T::Row> rowsOf(AppDatabase& db, const T& table) {
    return awaitTask(db.run(
        [&table](Session& s) { return s.select(table, {.orderBy = QStringLiteral("rowid")}); }));
}

template <class T> qint64 countOf(AppDatabase& db, const T& table) {
    return awaitTask(db.run([&table](Session& s) { return s.count(table); }));
}

// Returns the lines of one order in the order they were inserted, so an index here matches the
// position in the server's order_details, apart from entries that were skipped.
QList<OrderItem> linesOf(AppDatabase& db, const QString& orderId) {
    return awaitTask(db.run([orderId](Session& s) {
        return s.select(OrderItem::table(), {.where = QStringLiteral("order_id = ?"),
                                             .args = {orderId},
                                             .orderBy = QStringLiteral("rowid")});
    }));
}

// The result is empty when no order has this server id, which is how the tests tell a removed
// order from a kept one.
std::optional<Order> orderByServerId(AppDatabase& db, const QString& serverId) {
    return awaitTask(db.run([serverId](Session& s) {
        return s.selectSingle(Order::table(),
                              {.where = QStringLiteral("server_id = ?"), .args = {serverId}});
    }));
}

// This is local time. Server texts without a zone, such as "2024-03-01 10:00:00", are expected to
// be read as local time too, so the two compare equal in whatever zone the test runs.
QDateTime marchFirst(int hour, int minute) {
    return QDateTime(QDate(2024, 3, 1), QTime(hour, minute));
}

// A local order with one line, not known to the server unless `serverId`,
// numbered as a sale made here.
void insertOrder(Session& s, const QString& id, double amount, const QDateTime& createdAt,
                 std::optional<QString> serverId = std::nullopt) {
    auto order = OrdersCompanion::insert(id, amount);
    order.createdAt = createdAt;
    order.serverId = serverId;
    // The number is the id in capitals: "local" becomes "LOCAL", the value the matching test
    // expects for an order that kept its number.
    order.number = id.toUpper();
    s.insert(Order::table(), order);
    s.insert(OrderItem::table(),
             OrderItemsCompanion::insert(id + "-line", id, "p", "Local line", 1.0, amount));
}

// Rows with a server id that local tables hold before a document pull.
void insertLinkedRecords(Session& s) {
    // Local ids differ from server ids on purpose ("contact-3" against "3"). A pull that copied
    // the server's id without translating it would fail the comparison.
    auto contact = ContactsCompanion::insert("contact-3", "Sam");
    contact.serverId = QString("3");
    s.insert(Contact::table(), contact);
    auto product = ProductsCompanion::insert("product-100", "Tea", 10.0);
    product.serverId = QString("100");
    s.insert(Product::table(), product);
    // The variant names its product by the local id, so the product is inserted before it.
    auto variant = ProductVariantsCompanion::insert("variant-200", "product-100", "Large");
    variant.serverId = QString("200");
    s.insert(ProductVariant::table(), variant);
}

// Ids run from 1 to count and the amount equals the id; a count of 0 gives an empty list. The
// counts used here stay far below 99999, the server id of the local orders that must be absent
// from the list.
JsonArray numberedOrders(int count) {
    JsonArray items;
    for (int i = 1; i <= count; ++i)
        items.append(JsonObject{{"id", i}, {"order_amount", i}});
    return items;
}

// Lists the page numbers asked for, as texts and in the order of the requests. "offset" counts
// pages from 1, not rows: with 200 orders a page, the second request says 2 and not 200.
QStringList offsetsOf(const QList<RecordedRequest>& requests) {
    QStringList offsets;
    for (const RecordedRequest& request : requests)
        offsets.append(request.query.queryItemValue(QStringLiteral("offset")));
    return offsets;
}

// The ordered server ids of the local orders.
QStringList orderServerIds(AppDatabase& db) {
    QStringList ids;
    // An order without a server id shows as "-", so it still takes its place in the list.
    for (const Order& order : rowsOf(db, db.orders()))
        ids.append(order.serverId.value_or("-"));
    return ids;
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name. QTest runs that test
// once for each row, and each run builds its own fixture, so no row sees the database of another.
class TestOrderPulls : public QObject {
    Q_OBJECT
private slots:
    void pulledOrderIsMatchedByServerIdOrEchoedLocalId_data();
    void pulledOrderIsMatchedByServerIdOrEchoedLocalId();
    void anEchoedLocalIdLinksOneOrder();
    void orderColumnsAndLines();
    void knownOrderGetsItsHeaderOnly();
    void orderPagingAndFirstPullRemoval_data();
    void orderPagingAndFirstPullRemoval();
    void incompletePagingStoresNothing_data();
    void incompletePagingStoresNothing();
    void pagingGuardStopsARunawayServer_data();
    void pagingGuardStopsARunawayServer();
    void pagingGuardBounds();
    void rebuiltServiceFillsItsMapsBeforeADocumentPull();
    void productsPulledAfterTheMapWasFilledAreLinked();
    void documentNamesPullTheirKind_data();
    void documentNamesPullTheirKind();
};

// A pulled order is a local one only by its server id or by the local id the
// server echoes for it: another till's sale of the same amount in the same
// minute is never taken for this till's, and a sale whose creation is still
// queued gets its id from its own push. The server's order is numbered as
// its receipt was: by the local id it was made under, else its server id.
void TestOrderPulls::pulledOrderIsMatchedByServerIdOrEchoedLocalId_data() {
    // "echo" is a piece of raw JSON with its trailing comma, ready to be placed inside the order
    // object. An empty storedServerId means the local order has none. "number" is the number
    // expected on the order that ends up with server id 9001, be it the local one or a new one.
    QTest::addColumn<QByteArray>("echo");
    QTest::addColumn<QString>("storedServerId");
    QTest::addColumn<bool>("creationQueued");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<QString>("number");
    QTest::newRow("echoed local id")
        << QByteArray(R"("local_id": "local",)") << QString() << false << true << "LOCAL";
    QTest::newRow("echoed local id, creation still queued")
        << QByteArray(R"("local_id": "local",)") << QString() << true << true << "LOCAL";
    // Both orders are for 25.0, and 10:00:30 falls in the same minute as the local 10:00, but
    // without an echo the pulled one becomes a second order numbered by its server id.
    QTest::newRow("same amount and minute, creation queued")
        << QByteArray() << QString() << true << false << "9001";
    QTest::newRow("same amount and minute, nothing queued")
        << QByteArray() << QString() << false << false << "9001";
    // No local order has this id, so a new order is made. Its number is the leading eight
    // characters of the echoed id in capitals: "be615648-other-till" gives "BE615648".
    QTest::newRow("echo of another till's local id")
        << QByteArray(R"("local_id": "be615648-other-till",)") << QString() << true << false
        << "BE615648";
    // The local order already belongs to server order 500, so the echo must not move it to 9001.
    // The new order is still numbered from the echo, which leaves two orders numbered "LOCAL".
    QTest::newRow("echo of an order known by another server id")
        << QByteArray(R"("local_id": "local",)") << QString("500") << false << false << "LOCAL";
    QTest::newRow("known by its server id")
        << QByteArray() << QString("9001") << false << true << "LOCAL";
}

void TestOrderPulls::pulledOrderIsMatchedByServerIdOrEchoedLocalId() {
    QFETCH(QByteArray, echo);
    QFETCH(QString, storedServerId);
    QFETCH(bool, creationQueued);
    QFETCH(bool, matched);
    QFETCH(QString, number);
    SyncTestFixture f;
    awaitTask(f.db.run([&](Session& s) {
        // An empty text from the data row is turned into no server id at all, which is how an
        // order that was never sent is stored.
        insertOrder(s, "local", 25.0, marchFirst(10, 0),
                    storedServerId.isEmpty() ? std::nullopt : std::optional(storedServerId));
        // The queued creation points at the order through entityId. This entry is what makes the
        // pull keep the order unsent and its status untouched.
        if (creationQueued)
            SyncQueueDao::enqueue(s, QueuedChange{.entityType = "order",
                                                  .entityId = "local",
                                                  .operation = "create",
                                                  .payload = R"({"local_id":"local"})",
                                                  .endpoint = "/pos/place/order",
                                                  .method = "POST",
                                                  .priority = 0});
    }));
    // Not a first pull: the local orders the page leaves out stay.
    SyncTimestamps(f.preferences).touch("orders");
    // The ECHO mark is replaced before the text is parsed. With an empty echo the mark vanishes
    // and the object remains valid JSON without a local_id.
    f.serve("/order/list", FakeResponse::json(200, parseJson(QByteArray(R"({"orders": [
        {"order_id": 9001, ECHO "order_total": 25, "order_date": "2024-03-01 10:00:30",
         "order_status": "delivered",
         "order_details": [{"product_id": 1, "name": "Pulled line"}]}], "total": 1})")
                                                                 .replace("ECHO", echo))));
    awaitTask(f.service->syncOrders());

    const auto orders = rowsOf(f.db, f.db.orders());
    QCOMPARE(orders.size(), matched ? 1 : 2);
    // The local order was inserted before the pull, so it is the first row whether or not the
    // pulled order matched it.
    const Order& local = orders[0];
    QCOMPARE(local.id, QString("local"));
    // The pulled order says 10:00:30. The creation time made here stays, even when the two are
    // matched.
    QCOMPARE(local.createdAt, marchFirst(10, 0));
    // The local line stays in both cases. A matched order does not take over the server's "Pulled
    // line".
    QCOMPARE(linesOf(f.db, "local").size(), 1);
    QCOMPARE(linesOf(f.db, "local")[0].productName, QString("Local line"));
    if (matched) {
        QCOMPARE(local.serverId, QString("9001"));
        QCOMPARE(local.number, number);
        // A queued creation keeps the order unsent and its state as made here.
        QCOMPARE(local.orderStatus, creationQueued ? QString("pending") : QString("delivered"));
        QCOMPARE(local.synced, !creationQueued);
        // Counts the lines of all orders, so a pulled line stored under some other order id would
        // show up here.
        QCOMPARE(countOf(f.db, f.db.orderItems()), 1);
        // A matched order leaves a single row, so the checks below must not run: orders[1] would
        // be out of range.
        return;
    }
    // Without a match the local order keeps its server id, or the lack of one, and its "pending"
    // status. A missing id is compared as an empty text.
    QCOMPARE(local.serverId.value_or(QString()), storedServerId);
    QCOMPARE(local.orderStatus, QString("pending"));
    const Order& pulled = orders[1];
    QCOMPARE(pulled.serverId, QString("9001"));
    QCOMPARE(pulled.number, number);
    QCOMPARE(local.number, QString("LOCAL"));
    QCOMPARE(pulled.orderAmount, 25.0);
    const auto lines = linesOf(f.db, pulled.id);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].productName, QString("Pulled line"));
}

// An echo links one order once: a second pulled order naming the same local
// id is an order of its own.
void TestOrderPulls::anEchoedLocalIdLinksOneOrder() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) { insertOrder(s, "local", 25.0, marchFirst(10, 0)); }));
    JsonArray pulled;
    for (int i = 1; i <= 2; ++i)
        pulled.append(JsonObject{{"id", i}, {"local_id", "local"}, {"order_amount", 25}});
    f.serve("/order/list", listAnswer("orders", pulled));
    awaitTask(f.service->syncOrders());
    // Order 1 took over the local row, which has the lowest rowid, and order 2 became a new row
    // behind it.
    QCOMPARE(orderServerIds(f.db), (QStringList{"1", "2"}));
    // The pulled orders carry no details, so the one line is the local order's own. The second
    // order must not receive a copy of it.
    QCOMPARE(countOf(f.db, f.db.orderItems()), 1);
}

// The first order sends several fields under two names with different values, to show which name
// wins: order_id over id ("A-1", not 5), order_total over order_amount (30.5, not 99) and
// order_date over created_at. The second order has just the other names, so the fallbacks are read
// too.
void TestOrderPulls::orderColumnsAndLines() {
    SyncTestFixture f;
    // The contact, product and variant must be there before the pull, as the order is linked to
    // them while it is written.
    awaitTask(f.db.run(insertLinkedRecords));
    f.serve("/order/list", FakeResponse::json(200, parseJson(R"({"orders": [
        {"order_id": "A-1", "id": 5, "order_total": "30.5", "order_amount": 99,
         "order_tax": 1.5, "order_extra_discount": 2, "payment_method": "card", "source": "web",
         "coupon_code": "X", "order_coupon_discount_amount": "0.5", "customer": {"id": 3},
         "order_date": "2024-03-01T08:00:00Z", "created_at": "2020-01-01",
         "order_details": [
            {"product_id": 100, "variant_id": 200, "name": "Tea", "quantity": 2,
             "base_price": 10, "price": 99, "cost_price": 6, "total_tax": 0.25,
             "total_discount": 0.5},
            {"product_id": 999, "variant_id": 888, "product_name": "Ghost", "price": "4",
             "purchase_price": 3, "base_tax": 0.125, "base_discount": 0.75},
            {"variant_id": 200},
            7]},
        {"id": 6, "order_amount": 12, "discount": "x", "customer": {"id": null},
         "paid_amount": 7, "created_at": "2024-02-01 12:00:00"}]})")));
    awaitTask(f.service->syncOrders());

    const auto query = f.requestsTo("/order/list").front().query;
    QCOMPARE(query.queryItemValue("limit"), QString("200"));
    QCOMPARE(query.queryItemValue("offset"), QString("1"));
    QVERIFY(!query.hasQueryItem("updated_since"));

    const auto orders = rowsOf(f.db, f.db.orders());
    QCOMPARE(orders.size(), 2);
    const Order& first = orders[0];
    QCOMPARE(first.serverId, QString("A-1"));
    QCOMPARE(first.orderAmount, 30.5);
    QCOMPARE(first.totalTax, 1.5);
    // The order-level discount comes from order_extra_discount. The coupon's 0.5, sent as text, is
    // kept apart in couponDiscount and not added to it.
    QCOMPARE(first.totalDiscount, 2.0);
    // The first order sends no status, and a pulled order without one counts as completed.
    QCOMPARE(first.orderStatus, QString("completed"));
    QCOMPARE(first.paymentMethod, QString("card"));
    QCOMPARE(first.source, QString("web"));
    QCOMPARE(first.couponCode, QString("X"));
    QCOMPARE(first.couponDiscount, 0.5);
    QCOMPARE(first.customerId, QString("contact-3"));
    // The "Z" at the end makes this 08:00 UTC. The second order's date has no zone and is compared
    // as local time below.
    QCOMPARE(first.createdAt, QDateTime(QDate(2024, 3, 1), QTime(8, 0), QTimeZone::utc()));
    // No paid_amount was sent, so the stored value is 0.0; it is not filled in from the order
    // amount.
    QCOMPARE(first.paidAmount, 0.0);
    QVERIFY(first.synced);

    const auto lines = linesOf(f.db, first.id);
    // order_details has four entries. The last is the bare number 7, which is no object and is
    // skipped without failing the order.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].productId, QString("product-100"));
    QCOMPARE(lines[0].variantId, QString("variant-200"));
    // The name of the variant found locally is added to the line's name: "Tea" and "Large" give
    // "Tea - Large".
    QCOMPARE(lines[0].productName, QString("Tea - Large"));
    QCOMPARE(lines[0].quantity, 2.0);
    // base_price wins over price: 10 is stored, not 99. The second line has no base_price, so its
    // price "4" is used and read as a number.
    QCOMPARE(lines[0].price, 10.0);
    QCOMPARE(lines[0].purchasePrice, 6.0);
    QCOMPARE(lines[0].tax, 0.25);
    QCOMPARE(lines[0].discount, 0.5);
    // An unknown product (999) leaves an empty text, while an unknown variant (888) leaves no
    // value at all. With no variant found, the name "Ghost" gets no suffix.
    QCOMPARE(lines[1].productId, QString(""));
    QVERIFY(!lines[1].variantId);
    QCOMPARE(lines[1].productName, QString("Ghost"));
    // The quantity was not sent and counts as 1.
    QCOMPARE(lines[1].quantity, 1.0);
    QCOMPARE(lines[1].price, 4.0);
    QCOMPARE(lines[1].purchasePrice, 3.0);
    // The second line has no total_tax or total_discount, so base_tax and base_discount are used
    // in their place.
    QCOMPARE(lines[1].tax, 0.125);
    QCOMPARE(lines[1].discount, 0.75);
    // No product id looks up the empty text; an empty name takes no suffix.
    QCOMPARE(lines[2].productId, QString(""));
    QCOMPARE(lines[2].variantId, QString("variant-200"));
    QCOMPARE(lines[2].productName, QString(""));
    QCOMPARE(lines[2].price, 0.0);
    QVERIFY(!lines[2].unitId && !lines[2].unitQuantity && !lines[2].conversionFactor);

    const Order& second = orders[1];
    QCOMPARE(second.serverId, QString("6"));
    QCOMPARE(second.orderAmount, 12.0);
    // The discount "x" is no number and is stored as 0.0; the rest of the order is still read.
    QCOMPARE(second.totalDiscount, 0.0);
    QCOMPARE(second.paymentMethod, QString("cash"));
    // Paid at another device's till: 7 of 12, the rest on credit.
    QCOMPARE(second.paidAmount, 7.0);
    QCOMPARE(second.source, QString("pos"));
    // A customer object whose id is null gives an order without a customer, just as no customer
    // would.
    QVERIFY(!second.customerId && !second.couponCode);
    QCOMPARE(second.createdAt, QDateTime(QDate(2024, 2, 1), QTime(12, 0)));
    QVERIFY(f.preferences.text("sync_ts_orders"));
}

// A second pull of a known order writes its header again and leaves the lines alone. Amount and
// status follow the server, and a customer or coupon it no longer sends is cleared. The paid
// amount and the creation time stay as stored.
void TestOrderPulls::knownOrderGetsItsHeaderOnly() {
    SyncTestFixture f;
    awaitTask(f.db.run(insertLinkedRecords));
    f.serveSequence("/order/list", {FakeResponse::json(200, parseJson(R"({"total": 1, "orders": [
            {"id": 9, "order_amount": 20, "customer": {"id": 3}, "coupon_code": "C",
             "order_date": "2024-03-01 10:00:00",
             "order_details": [{"product_id": 100, "name": "First"}]}]})")),
                                    FakeResponse::json(200, parseJson(R"({"total": 1, "orders": [
            {"id": 9, "order_amount": 22, "order_status": "refunded", "paid_amount": 22,
             "order_date": "2024-03-05 10:00:00",
             "order_details": [{"product_id": 100, "name": "Changed"},
                               {"product_id": 100, "name": "Added"}]}]})"))});
    awaitTask(f.service->syncOrders());
    const QString id = rowsOf(f.db, f.db.orders())[0].id;
    // The paid amount is set to 5, which differs from the 22 the server sends next, so the final
    // check can tell which of the two was kept.
    OrdersCompanion local;
    local.paidAmount = 5.0;
    local.synced = false;
    awaitTask(f.db.update(f.db.orders(), local, "id = ?", {id}));
    // Read before the second pull, which may store a newer time. The request checked below must
    // carry this one.
    const QString stored = *f.preferences.text("sync_ts_orders");

    awaitTask(f.service->syncOrders());

    // Index 1 is the second pull's request: the first pull announced a total of 1 and needed a
    // single page.
    QCOMPARE(f.requestsTo("/order/list")[1].query.queryItemValue("updated_since"), stored);
    const auto orders = rowsOf(f.db, f.db.orders());
    QCOMPARE(orders.size(), 1);
    QCOMPARE(orders[0].orderAmount, 22.0);
    QCOMPARE(orders[0].orderStatus, QString("refunded"));
    QVERIFY(!orders[0].customerId && !orders[0].couponCode);
    QCOMPARE(orders[0].paidAmount, 5.0);
    // The second answer moves order_date to March 5, but the stored date remains March 1.
    QCOMPARE(orders[0].createdAt, marchFirst(10, 0));
    // The flag was false before the pull and no creation was queued for this order, so finding it
    // on the server marks it as sent again.
    QVERIFY(orders[0].synced);
    const auto lines = linesOf(f.db, id);
    // The server now calls the line "Changed" and has a second one, "Added". Neither the new name
    // nor the new line reaches the local order.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].productName, QString("First"));
}

void TestOrderPulls::orderPagingAndFirstPullRemoval_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("withTotal");
    QTest::addColumn<QStringList>("offsets");
    // 450 orders at 200 a page make pages of 200, 200 and 50. The total is reached with the third,
    // so no fourth request is made.
    QTest::newRow("total 450") << 450 << true << QStringList{"1", "2", "3"};
    // Without a total, the list ends with an empty page.
    QTest::newRow("no total, 399") << 399 << false << QStringList{"1", "2", "3"};
    // Two full pages of 200 look as if more could follow, so the third request is needed to find
    // the end. With 399 orders the second page is one short, and a third is still requested.
    QTest::newRow("no total, 400") << 400 << false << QStringList{"1", "2", "3"};
    QTest::newRow("empty first page") << 0 << false << QStringList{"1"};
}

// Whatever the number of pages, a first pull read to its end drops the order the deletion feed
// names (99999), keeps the one without a server id and stores the time. This also holds when the
// first page is empty.
void TestOrderPulls::orderPagingAndFirstPullRemoval() {
    QFETCH(int, count);
    QFETCH(bool, withTotal);
    QFETCH(QStringList, offsets);
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        insertOrder(s, "gone", 1.0, marchFirst(10, 0), QString("99999"));
        insertOrder(s, "local only", 1.0, marchFirst(10, 0));
    }));
    f.serveDeletions({{"orders", "99999"}});
    f.serve("/order/list", pagedList("orders", numberedOrders(count), withTotal));
    awaitTask(f.service->syncOrders());

    QCOMPARE(offsetsOf(f.requestsTo("/order/list")), offsets);
    // The pulled orders and "local only" remain: 450 pulled orders make 451 rows, and an empty
    // list leaves 1.
    QCOMPARE(countOf(f.db, f.db.orders()), count + 1);
    QVERIFY(!orderByServerId(f.db, "99999"));
    // The removed order takes its lines with it, while the line of the unsent order stays.
    QCOMPARE(linesOf(f.db, "gone").size(), 0);
    QCOMPARE(linesOf(f.db, "local only").size(), 1);
    QVERIFY(f.preferences.text("sync_ts_orders"));
}

// Two ways for page 2 to fail. A server error comes out of the pull as HttpFailure, while a
// successful answer of the wrong shape ends the pull without an exception.
void TestOrderPulls::incompletePagingStoresNothing_data() {
    QTest::addColumn<FakeResponse>("secondPage");
    QTest::addColumn<bool>("throws");
    QTest::newRow("server error") << FakeResponse::json(500, JsonObject{}) << true;
    QTest::newRow("not an object") << FakeResponse::json(200, JsonArray{1, 2}) << false;
}

// The 200 orders of page 1 do stay in the table. What an incomplete pull must not do is store the
// time or remove orders that its pages did not list.
void TestOrderPulls::incompletePagingStoresNothing() {
    QFETCH(FakeResponse, secondPage);
    QFETCH(bool, throws);
    SyncTestFixture f;
    awaitTask(f.db.run(
        [](Session& s) { insertOrder(s, "kept", 1.0, marchFirst(10, 0), QString("99999")); }));
    // The total of 450 tells the pull that page 1 is not the end, so it has to ask for the page
    // that fails.
    f.serveSequence("/order/list",
                    {listAnswer("orders", numberedOrders(200), {{"total", 450}}), secondPage});
    bool thrown = false;
    // HttpFailure alone is caught here; an exception of another type would leave the test function
    // and fail the run.
    try {
        awaitTask(f.service->syncOrders());
    } catch (const HttpFailure&) {
        thrown = true;
    }
    QCOMPARE(thrown, throws);
    // Page 2 was asked for once and not tried again, and the pull did not go on to page 3.
    QCOMPARE(f.requestsTo("/order/list").size(), 2);
    // 200 orders from the first page and the local "kept".
    QCOMPARE(countOf(f.db, f.db.orders()), 201);
    QVERIFY(orderByServerId(f.db, "99999"));
    // With no time stored, the next pull cannot take this one's end as its starting point and miss
    // the pages that were never read.
    QVERIFY(!f.preferences.text("sync_ts_orders"));
}

void TestOrderPulls::pagingGuardStopsARunawayServer_data() {
    QTest::addColumn<bool>("growingTotal");
    QTest::addColumn<QStringList>("offsets");
    QTest::addColumn<QString>("logged");
    QTest::newRow("same page again, no total")
        << false << QStringList{"1", "2"}
        << "DataSync: orders paging stopped: page 2 repeats the ids of page 1";
    // The bound comes from the first total, 201: ceil(201 / 200) + 2 = 4 pages. The later totals
    // of 401, 601 and 801 do not raise it.
    QTest::newRow("total grows with every page")
        << true << QStringList{"1", "2", "3", "4"}
        << "DataSync: orders paging stopped after 4 pages (bound 4)";
}

void TestOrderPulls::pagingGuardStopsARunawayServer() {
    QFETCH(bool, growingTotal);
    QFETCH(QStringList, offsets);
    QFETCH(QString, logged);
    SyncTestFixture f;
    awaitTask(f.db.run(
        [](Session& s) { insertOrder(s, "kept", 1.0, marchFirst(10, 0), QString("99999")); }));
    // The answer is worked out for each request from the page it asks for. Without a growing total
    // the page is ignored, so the same 200 ids come back with no total to end the list.
    f.serve("/order/list", [growingTotal](const RecordedRequest& request) {
        const int page = request.query.queryItemValue("offset").toInt();
        if (!growingTotal)
            return listAnswer("orders", numberedOrders(200));
        // Page 2 holds ids 201 to 400, page 3 holds 401 to 600, so the check for repeated ids
        // never stops this case. The total is one more than sent so far, so the list never looks
        // finished.
        JsonArray items;
        for (int i = 1; i <= 200; ++i)
            items.append(JsonObject{{"id", (page - 1) * 200 + i}, {"order_amount", 1}});
        return listAnswer("orders", items, {{"total", page * 200 + 1}});
    });
    // The capture has to exist before the pull starts, as the message is logged during it.
    LogCapture log;
    awaitTask(f.service->syncOrders());

    QCOMPARE(offsetsOf(f.requestsTo("/order/list")), offsets);
    QVERIFY2(log.text().contains(logged), qPrintable(log.text()));
    // Paging stopped by the guard counts as incomplete.
    QVERIFY(orderByServerId(f.db, "99999"));
    QVERIFY(!f.preferences.text("sync_ts_orders"));
}

void TestOrderPulls::pagingGuardBounds() {
    // The third argument is the bound used while no total is known. Here it is 5, so after pages 1
    // to 4 another page may be requested, and after page 5 none.
    PagingGuard unbounded("kind", 200, 5);
    for (int page = 1; page < 5; ++page) {
        // The ids differ from page to page, so it is the bound that ends this loop's list and not
        // a repeated page.
        QVERIFY(unbounded.acceptPage(page, {QString::number(page)}));
        QVERIFY(unbounded.mayRequestNextPage(page, std::nullopt, 200));
    }
    QVERIFY(!unbounded.mayRequestNextPage(5, std::nullopt, 200));

    // The first total announced sets the bound: ceil(450 / 200) + 2 pages.
    PagingGuard withTotal("kind", 200);
    QVERIFY(withTotal.mayRequestNextPage(1, 450, 200));
    // The bound is 3 + 2 = 5 pages, so the fifth may still be requested after the fourth. The
    // total of 100000 announced later does not move it.
    QVERIFY(withTotal.mayRequestNextPage(4, 100000, 200));
    QVERIFY(!withTotal.mayRequestNextPage(5, 100000, 200));

    // A server that sends 100 a page: ceil(450 / 100) + 2 pages.
    PagingGuard capped("kind", 200);
    // The last argument is the number of rows the page really held. 450 / 100 rounds up to 5, plus
    // 2 makes 7: the seventh page may be requested after the sixth, and no eighth.
    QVERIFY(capped.mayRequestNextPage(1, 450, 100));
    QVERIFY(capped.mayRequestNextPage(6, 450, 100));
    QVERIFY(!capped.mayRequestNextPage(7, 450, 100));

    PagingGuard repeats("kind", 200);
    QVERIFY(repeats.acceptPage(1, {"1", "2"}));
    // The same ids in another order are accepted; the page is refused when both ids and order
    // equal those of the page before it.
    QVERIFY(repeats.acceptPage(2, {"2", "1"}));
    QVERIFY(!repeats.acceptPage(3, {"2", "1"}));
}

// Shows that the links between server ids and local ids come from the tables and not from what an
// earlier service remembered. The contact, product and variant are pulled by one service and the
// order by a new one.
void TestOrderPulls::rebuiltServiceFillsItsMapsBeforeADocumentPull() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        auto contact = ContactsCompanion::insert("old-contact", "Old");
        contact.serverId = QString("3");
        s.insert(Contact::table(), contact);
    }));
    // The pulled contact has server id 3, as the stored one does, so it has to update that row and
    // keep the local id "old-contact", which the order is checked against below.
    f.serve("/contacts", listAnswer("contacts", parseArray(R"([{"id": 3, "name": "Sam"}])")));
    f.serve("/product/list", listAnswer("products", parseArray(R"([{"id": 100, "name": "Tea"}])")));
    f.serve("/product-variant/list", FakeResponse::json(200, parseJson(R"({"variants": [
        {"id": 200, "product_id": 100, "name": "Large", "status": 1}]})")));
    awaitTask(f.service->syncContacts());
    awaitTask(f.service->syncProducts());
    awaitTask(f.service->syncProductVariants());
    // The pull chooses the local ids of new products and variants, so the test reads them back to
    // compare with them later.
    const QString product = rowsOf(f.db, f.db.products())[0].id;
    const QString variant = rowsOf(f.db, f.db.productVariants())[0].id;

    // Signing in again builds a new service: every map starts empty.
    f.service = std::make_unique<DataSyncService>(f.client, f.db, SyncTimestamps(f.preferences));
    QVERIFY(f.service->maps().productIdMap.isEmpty() && f.service->maps().variantIdMap.isEmpty());
    f.serve("/order/list", FakeResponse::json(200, parseJson(R"({"orders": [
        {"id": 1, "order_amount": 5, "customer": {"id": 3},
         "order_details": [{"product_id": 100, "variant_id": 200, "name": "Tea"}]}]})")));
    // This is the first pull the new service runs, so the maps must be filled from the tables
    // before the order's lines are linked.
    awaitTask(f.service->syncEntityByName("orders"));

    const Order order = rowsOf(f.db, f.db.orders())[0];
    QCOMPARE(order.customerId, QString("old-contact"));
    const OrderItem line = linesOf(f.db, order.id)[0];
    QCOMPARE(line.productId, product);
    QCOMPARE(line.variantId, variant);
    QCOMPARE(line.productName, QString("Tea - Large"));
    // The map leads from the server id, as text, to the local id.
    QCOMPARE(f.service->maps().variantIdMap.value("200"), variant);
}

// The product pull writes by server id and keeps no map: a map filled before
// it (by an earlier document pull) must not hide the products it inserted.
void TestOrderPulls::productsPulledAfterTheMapWasFilledAreLinked() {
    SyncTestFixture f;
    f.serve("/product/list", listAnswer("products", parseArray(R"([{"id": 100, "name": "Tea"}])")));
    awaitTask(f.service->syncProducts());
    f.serve("/order/list", FakeResponse::json(200, parseJson(R"({"orders": [
        {"id": 1, "order_amount": 5, "order_details": [{"product_id": 100, "name": "Tea"}]}]})")));
    awaitTask(f.service->syncEntityByName("orders"));
    // The order pull has now filled the map with the one product that existed. This sets up the
    // stale map that the next product pull has to deal with.
    QCOMPARE(f.service->maps().productIdMap.size(), 1);

    f.serve("/product/list", listAnswer("products", parseArray(R"([
        {"id": 100, "name": "Tea"}, {"id": 101, "name": "Coffee"}])")));
    awaitTask(f.service->syncProducts());
    // The product pull empties the map instead of adding to it. The next document pull then reads
    // the table again and finds product 101; a map left with one entry would have stored that line
    // without a product.
    QVERIFY(f.service->maps().productIdMap.isEmpty());
    f.serve("/order/list", FakeResponse::json(200, parseJson(R"({"orders": [
        {"id": 2, "order_amount": 7, "order_details": [{"product_id": 101, "name": "Coffee"}]}]})")));
    awaitTask(f.service->syncEntityByName("orders"));

    const auto products = rowsOf(f.db, f.db.products());
    // Product 100 came in both lists and was updated in place, so there are two rows and not
    // three.
    QCOMPARE(products.size(), 2);
    const auto coffee = std::find_if(products.begin(), products.end(),
                                     [](const Product& p) { return p.name == "Coffee"; });
    // Checked before the iterator is used: reading through end() would be undefined if the product
    // had not been stored.
    QVERIFY(coffee != products.end());
    const auto orders = rowsOf(f.db, f.db.orders());
    const auto second = std::find_if(orders.begin(), orders.end(),
                                     [](const Order& o) { return o.serverId == "2"; });
    QVERIFY(second != orders.end());
    // The line must hold the local id of the product that was inserted after the map was first
    // filled.
    QCOMPARE(linesOf(f.db, second->id)[0].productId, coffee->id);
}

// Pairs each name with the list path it must lead to. The names are plural with underscores, while
// the paths follow a scheme of their own: "goods_received_notes" leads to "/purchase/grn/list", so
// a path cannot be built from its name.
void TestOrderPulls::documentNamesPullTheirKind_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("orders") << "orders"
                            << "/order/list";
    QTest::newRow("purchase_orders") << "purchase_orders"
                                     << "/purchase/order/list";
    QTest::newRow("stock_takes") << "stock_takes"
                                 << "/stock-take/list";
    QTest::newRow("goods_received_notes") << "goods_received_notes"
                                          << "/purchase/grn/list";
    QTest::newRow("sales_returns") << "sales_returns"
                                   << "/sales-return/list";
    QTest::newRow("purchase_returns") << "purchase_returns"
                                      << "/purchase-return/list";
    QTest::newRow("purchase_invoices") << "purchase_invoices"
                                       << "/purchase/invoice/list";
    QTest::newRow("supplier_payments") << "supplier_payments"
                                       << "/purchase/payment/list";
}

void TestOrderPulls::documentNamesPullTheirKind() {
    QFETCH(QString, name);
    QFETCH(QString, path);
    SyncTestFixture f;
    // An empty "data" list is enough, as the test looks at which requests are made and not at
    // rows.
    f.serve(path, FakeResponse::json(200, JsonObject{{"data", JsonArray{}}}));
    awaitTask(f.service->syncEntityByName(name));
    // The list, and the deletion feed that proves it read whole.
    QCOMPARE(f.api.server.requests().size() - f.requestsTo("/sync/deletions").size(), 1);
    QCOMPARE(f.requestsTo(path).size(), 1);
}

LUMORA_TEST_GUILESS_MAIN(TestOrderPulls)
#include "tst_order_pulls.moc"
