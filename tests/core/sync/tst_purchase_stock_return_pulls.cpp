// The purchase order, goods received note, purchase invoice, supplier
// payment, stock take and return pulls.

#include "support/await.h"
#include "support/log_capture.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QTest>
#include <QTimeZone>

namespace {

// Rows come back in rowid order, which for rows inserted one after another is the order the pull
// wrote them, so the tests can index a row by its place in the served answer. The table is
// captured by reference: that holds because awaitTask waits for the result before this call
// returns.
template <class T> QList<typename T::Row> rowsOf(AppDatabase& db, const T& table) {
    return awaitTask(db.run(
        [&table](Session& s) { return s.select(table, {.orderBy = QStringLiteral("rowid")}); }));
}

// The condition goes into the SQL as it stands and must contain exactly one "?" placeholder, to
// which the value is bound. An empty list means no row matched, which the removal tests rely on.
template <class T>
QList<typename T::Row> rowsWhere(AppDatabase& db, const T& table, const QString& where,
                                 const QString& value) {
    return awaitTask(db.run([&table, where, value](Session& s) {
        return s.select(table, {.where = where, .args = {value}, .orderBy = "rowid"});
    }));
}

// Meant for columns the pull fills with the current time. The difference may lie on either side of
// now and must be under 60 seconds, so a slow run still passes while a date from the answers, such
// as 2020-01-01, does not.
bool isRecent(const QDateTime& time) {
    return qAbs(time.secsTo(QDateTime::currentDateTime())) < 60;
}

// A date the server sends without a time is read as local midnight, so "2024-02-01" has to equal
// localDate(2024, 2, 1) in whatever time zone the test runs. Times sent with a "Z" need a UTC
// value instead.
QDateTime localDate(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

// A contact "3", products "100" and "101" and variant "200" of product "100".
void insertLinkedRecords(Session& s) {
    // The local ids differ from the server ids ("contact-3" against "3"), so a test can tell a
    // link resolved to a local record from a server id stored as it came.
    auto contact = ContactsCompanion::insert("contact-3", "Sam");
    contact.serverId = QString("3");
    s.insert(Contact::table(), contact);
    for (const char* id : {"100", "101"}) {
        auto product = ProductsCompanion::insert(QString("product-") + id, "P", 1.0);
        product.serverId = QString(id);
        s.insert(Product::table(), product);
    }
    auto variant = ProductVariantsCompanion::insert("variant-200", "product-100", "5 kg");
    variant.serverId = QString("200");
    s.insert(ProductVariant::table(), variant);
}

// The answers are written as JSON text so that a number, a number sent as text and a null stay
// distinct: "99.5" and 99.5 take different paths through the reading of a column.
FakeResponse jsonAnswer(const QByteArray& json) {
    return FakeResponse::json(200, parseJson(json));
}

} // namespace

// Each test builds its own fixture, and so its own database, served answers and preferences;
// nothing carries over between tests or data rows. A test stores the records the answer will refer
// to, serves the answer, awaits the pull and then compares the stored rows. The links are looked
// up during the pull, so the referred records have to be there first.
class TestPurchaseStockReturnPulls : public QObject {
    Q_OBJECT
private slots:
    void purchaseOrderColumnsAndLines();
    void knownPurchaseOrderKeepsItsLinesAndDates();
    void firstPurchaseOrderPull_data();
    void firstPurchaseOrderPull();
    void goodsReceivedNotes();
    void guardedDocumentPulls_data();
    void guardedDocumentPulls();
    void stockTakeColumnsAndLines();
    void stockTakeLinesAreUpdatedInPlace();
    void ambiguousStockTakeLineIsSkipped();
    void salesReturnColumnsAndLinks();
    void knownReturnsKeepTheirLocalLinksAndLines();
    void returnWithoutFiguresOrNamesTakesThemFromItsLines_data();
    void returnWithoutFiguresOrNamesTakesThemFromItsLines();
    void purchaseReturnParty_data();
    void purchaseReturnParty();
};

// Covers orders not held here yet: which key wins when several are present, what a missing value
// becomes, and how a line's total is derived.
void TestPurchaseStockReturnPulls::purchaseOrderColumnsAndLines() {
    SyncTestFixture f;
    awaitTask(f.db.run(insertLinkedRecords));
    // Order 1 names its supplier twice, with an object (3) that is known and an id (404) that is
    // not, so a link to contact-3 shows that the object is read first. Order 2 has an unknown
    // supplier and a line list that is text. Order 3 gives its supplier id as text, its date as
    // created_at and its lines as "details".
    f.serve("/purchase/order/list", jsonAnswer(R"({"purchase_orders": [
        {"id": 1, "reference_no": "REF-1", "supplier": {"id": 3}, "supplier_id": 404,
         "date": "2024-02-01", "total_amount": "99.5", "notes": "n",
         "items": [{"product_id": 100, "quantity": 3, "unit_price": 2.5,
                    "received_quantity": 1, "qty_invoiced": "2"},
                   {"product_id": 5, "unit_price": 4, "total": 10, "tax": 1, "discount": 0.5}]},
        {"id": 2, "supplier_id": 404, "purchase_order_items": "none",
         "items": [{"product_id": 100}]},
        {"id": 3, "po_number": "PO-3", "reference_no": "R", "supplier_id": "3",
         "status": "approved", "invoice_status": "partial", "created_at": "2024-02-02",
         "total": 7, "details": [{"quantity": 2}]}]})"));
    awaitTask(f.service->syncPurchaseOrders());

    const auto orders = rowsOf(f.db, f.db.purchaseOrders());
    QCOMPARE(orders.size(), 3);
    QCOMPARE(orders[0].serverId, QString("1"));
    // The number is po_number, else reference_no, else the server's id: the three orders give
    // "REF-1", "2" and "PO-3", the last one although it has a reference_no as well.
    QCOMPARE(orders[0].poNumber, QString("REF-1"));
    QCOMPARE(orders[0].supplierId, QString("contact-3"));
    QCOMPARE(orders[0].status, QString("draft"));
    QCOMPARE(orders[0].invoiceStatus, QString("no"));
    QCOMPARE(orders[0].date, localDate(2024, 2, 1));
    QCOMPARE(orders[0].totalAmount, 99.5);
    QCOMPARE(orders[0].notes, QString("n"));
    QVERIFY(orders[0].synced && !orders[0].expectedDate);
    QCOMPARE(orders[1].poNumber, QString("2"));
    // An order whose supplier is not held here is still stored, with an empty supplier id instead
    // of a null or the server's 404.
    QCOMPARE(orders[1].supplierId, QString(""));
    QVERIFY(isRecent(orders[1].date));
    QCOMPARE(orders[2].poNumber, QString("PO-3"));
    QCOMPARE(orders[2].supplierId, QString("contact-3"));
    QCOMPARE(orders[2].status, QString("approved"));
    QCOMPARE(orders[2].invoiceStatus, QString("partial"));
    QCOMPARE(orders[2].date, localDate(2024, 2, 2));
    QCOMPARE(orders[2].totalAmount, 7.0);

    const auto lines = rowsOf(f.db, f.db.purchaseOrderItems());
    // Two lines come from order 1 and one from order 3. Order 2 adds none, although its "items"
    // hold a usable line.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].purchaseOrderId, orders[0].id);
    QCOMPARE(lines[0].productId, QString("product-100"));
    // No total was sent, so it is quantity times unit price: 3 × 2.5 = 7.5.
    QCOMPARE(lines[0].total, 7.5);
    QCOMPARE(lines[0].receivedQuantity, 1.0);
    QCOMPARE(lines[0].qtyInvoiced, 2.0);
    QCOMPARE(lines[1].productId, QString(""));
    QCOMPARE(lines[1].quantity, 1.0);
    // A total that was sent is kept as it is: 10, where quantity times price would give 1 × 4 = 4.
    // The quantity itself was missing and became 1.
    QCOMPARE(lines[1].total, 10.0);
    QCOMPARE(lines[1].tax, 1.0);
    QCOMPARE(lines[1].discount, 0.5);
    // Pulled order lines do not carry the synced mark, although their order does; the mark has to
    // be read from the order.
    QVERIFY(!lines[1].synced && !lines[1].variantId && !lines[1].unitId);
    // The first line list present decides: order 2's is not a list.
    QCOMPARE(lines[2].purchaseOrderId, orders[2].id);
    QCOMPARE(lines[2].quantity, 2.0);
    QCOMPARE(lines[2].total, 0.0);
    QVERIFY(f.preferences.text("sync_ts_purchase_orders"));
}

// A second pull of an order already held updates its header but leaves alone what was stored
// before: its lines, and the values the answer does not give in a usable form.
void TestPurchaseStockReturnPulls::knownPurchaseOrderKeepsItsLinesAndDates() {
    SyncTestFixture f;
    awaitTask(f.db.run(insertLinkedRecords));
    // The answers are used up in order, one for each pull. The second tries to spoil what the
    // first stored: a supplier not held here, a date that cannot be read and two quite different
    // lines.
    f.serveSequence(
        "/purchase/order/list",
        {jsonAnswer(R"({"purchase_orders": [{"id": 1, "supplier_id": 3, "date": "2024-02-01",
                        "items": [{"product_id": 100, "quantity": 3}]}]})"),
         jsonAnswer(R"({"purchase_orders": [{"id": 1, "supplier": {"id": 404},
                        "status": "received", "date": "not a date",
                        "items": [{"product_id": 101, "quantity": 9}, {"quantity": 1}]}]})")});
    awaitTask(f.service->syncPurchaseOrders());
    const QString id = rowsOf(f.db, f.db.purchaseOrders())[0].id;
    PurchaseOrdersCompanion local;
    // Neither answer carries an expected date, so setting one between the pulls shows that the
    // second pull does not blank a column the server said nothing about.
    local.expectedDate = localDate(2024, 3, 1);
    awaitTask(f.db.update(f.db.purchaseOrders(), local, "id = ?", {id}));

    awaitTask(f.service->syncPurchaseOrders());

    const auto orders = rowsOf(f.db, f.db.purchaseOrders());
    QCOMPARE(orders.size(), 1);
    QCOMPARE(orders[0].status, QString("received"));
    // A supplier not known here leaves the one the order has.
    QCOMPARE(orders[0].supplierId, QString("contact-3"));
    // An unreadable date keeps the stored one here. The current time is the fallback for a new
    // order without a date, and using it on a known order would move the order to today with every
    // such pull.
    QCOMPARE(orders[0].date, localDate(2024, 2, 1));
    QCOMPARE(orders[0].expectedDate, localDate(2024, 3, 1));
    const auto lines = rowsOf(f.db, f.db.purchaseOrderItems());
    // The answer listed two lines, product 101 with 9 and one without a product; neither is added,
    // and the stored line of 3 is not changed.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].productId, QString("product-100"));
    QCOMPARE(lines[0].quantity, 3.0);
}

void TestPurchaseStockReturnPulls::firstPurchaseOrderPull_data() {
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<bool>("complete");
    QTest::newRow("complete") << jsonAnswer(R"({"data": [{"id": 1}]})") << true;
    // The status is 200, but the body is an array where an object is expected. The pull must count
    // this as not complete, and not as a server that has no orders.
    QTest::newRow("first page not an object") << FakeResponse::json(200, JsonArray{}) << false;
}

// Shows that a first pull removes an order named by the deletion feed only when the list itself
// was read, together with the order's lines, and that the pull time follows the same rule.
void TestPurchaseStockReturnPulls::firstPurchaseOrderPull() {
    QFETCH(FakeResponse, answer);
    QFETCH(bool, complete);
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        // Neither order is in the served list. "unlisted" has a server id and can be removed;
        // "local" has none, so the server cannot have deleted it and its absence from the list
        // means nothing.
        for (const auto& [id, serverId] :
             {std::pair<QString, std::optional<QString>>{"unlisted", "9"}, {"local", {}}}) {
            auto order = PurchaseOrdersCompanion::insert(id, id, "", QDateTime::currentDateTime());
            order.serverId = serverId;
            s.insert(PurchaseOrder::table(), order);
            s.insert(PurchaseOrderItem::table(),
                     PurchaseOrderItemsCompanion::insert(id + "-line", id, "p", 1, 1, 1));
        }
    }));
    // The feed names the order in both data rows, so the only thing that differs between them is
    // whether the list could be read.
    f.serveDeletions({{"purchase_orders", "9"}});
    f.serve("/purchase/order/list", answer);
    awaitTask(f.service->syncPurchaseOrders());

    const auto remaining = rowsWhere(f.db, f.db.purchaseOrders(), "id = ?", "unlisted");
    QCOMPARE(remaining.isEmpty(), complete);
    QCOMPARE(
        rowsWhere(f.db, f.db.purchaseOrderItems(), "purchase_order_id = ?", "unlisted").isEmpty(),
        complete);
    // The order without a server id and its line stay in both cases. Removing it would lose work
    // that exists on this device alone.
    QCOMPARE(rowsWhere(f.db, f.db.purchaseOrders(), "id = ?", "local").size(), 1);
    QCOMPARE(rowsWhere(f.db, f.db.purchaseOrderItems(), "purchase_order_id = ?", "local").size(),
             1);
    // A stored time makes the next pull ask for changes since then. Storing it after an unreadable
    // page would leave the orders that page should have brought out of later pulls, so the time
    // stays unset and the next pull starts over.
    QCOMPARE(f.preferences.text("sync_ts_purchase_orders").has_value(), complete);
}

// Two pulls of the same note: the first stores notes and lines, the second rewrites the header of
// a known note without touching its received date or its lines.
void TestPurchaseStockReturnPulls::goodsReceivedNotes() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        insertLinkedRecords(s);
        auto order =
            PurchaseOrdersCompanion::insert("po-50", "PO", "", QDateTime::currentDateTime());
        order.serverId = QString("50");
        s.insert(PurchaseOrder::table(), order);
    }));
    // The first answer holds both "data" and "grns"; the list under "data" is taken, so the note
    // 99 must not appear. The second answer has just "grns", which is then used. Note 2 refers to
    // the purchase order 51, which is not held here.
    f.serveSequence("/purchase/grn/list", {jsonAnswer(R"({"data": [
        {"id": 1, "grn_number": "G-1", "purchase_order_id": 50, "supplier_id": 3,
         "received_date": "2024-02-03T10:00:00Z", "status": "received", "notes": "ok",
         "items": [{"product_id": 100, "quantity_received": 4.9, "quantity_rejected": "2",
                    "batch_number": 7, "expiry_date": "2025-01-31"},
                   {"product_id": 100, "quantity_received": "3.7", "expiry_date": "soon"},
                   {"quantity_rejected": true}]},
        {"id": 2, "purchase_order_id": 51, "grn_items": [{"product_id": 101,
         "quantity_received": 1}]}], "grns": [{"id": 99}]})"),
                                           jsonAnswer(R"({"grns": [{"id": 1, "status": "closed",
                                   "items": [{"product_id": 101}]}]})")});
    awaitTask(f.service->syncGoodsReceivedNotes());

    const auto request = f.requestsTo("/purchase/grn/list")[0].query;
    QCOMPARE(request.queryItemValue("limit"), QString("200"));
    // The first page is asked for with offset 1, not 0.
    QCOMPARE(request.queryItemValue("offset"), QString("1"));
    auto notes = rowsOf(f.db, f.db.goodsReceivedNotes());
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes[0].grnNumber, QString("G-1"));
    QCOMPARE(notes[0].purchaseOrderId, QString("po-50"));
    QCOMPARE(notes[0].supplierId, QString("contact-3"));
    // The time was sent with a "Z", so it is compared as a UTC instant. Reading it as local time
    // would pass on a machine set to UTC and fail elsewhere.
    QCOMPARE(notes[0].receivedDate, QDateTime(QDate(2024, 2, 3), QTime(10, 0), QTimeZone::utc()));
    QCOMPARE(notes[0].status, QString("received"));
    QCOMPARE(notes[0].notes, QString("ok"));
    QVERIFY(notes[0].synced && isRecent(notes[0].createdAt));
    QCOMPARE(notes[1].grnNumber, QString("2"));
    // An unknown purchase order and a missing supplier both give an empty text, while the missing
    // notes below stay null.
    QCOMPARE(notes[1].purchaseOrderId, QString(""));
    QCOMPARE(notes[1].supplierId, QString(""));
    QCOMPARE(notes[1].status, QString("draft"));
    QVERIFY(!notes[1].notes);
    QVERIFY(isRecent(notes[1].receivedDate));

    const auto lines = rowsOf(f.db, f.db.goodsReceivedNoteItems());
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0].productId, QString("product-100"));
    // Quantities of received goods are whole numbers cut off, not rounded: 4.9 gives 4, and the
    // text "3.7" of the next line gives 3.
    QCOMPARE(lines[0].quantityReceived, 4);
    QCOMPARE(lines[0].quantityRejected, 2);
    QCOMPARE(lines[0].batchNumber, QString("7"));
    QCOMPARE(lines[0].expiryDate, localDate(2025, 1, 31));
    QVERIFY(!lines[0].synced && !lines[0].variantId);
    // Quantities sent as text are read; a value that is no number gives 0.
    QCOMPARE(lines[1].quantityReceived, 3);
    QCOMPARE(lines[1].quantityRejected, 0);
    // "soon" is not a date, so the expiry stays null: unlike the received date, it does not fall
    // back to the current time, which would mark the goods as expiring today.
    QVERIFY(!lines[1].batchNumber && !lines[1].expiryDate);
    QCOMPARE(lines[2].productId, QString(""));
    QCOMPARE(lines[2].quantityReceived, 0);
    QCOMPARE(lines[2].quantityRejected, 0);
    QCOMPARE(lines[3].goodsReceivedNoteId, notes[1].id);
    QCOMPARE(lines[3].productId, QString("product-101"));
    QVERIFY(f.preferences.text("sync_ts_goods_received_notes"));

    // A known note: header updated, date and lines kept.
    const QDateTime before = notes[0].updatedAt;
    awaitTask(f.service->syncGoodsReceivedNotes());
    // The first pull stored its time, so this request asks only for what has changed since.
    QVERIFY(f.requestsTo("/purchase/grn/list").last().query.hasQueryItem("updated_since"));
    notes = rowsOf(f.db, f.db.goodsReceivedNotes());
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes[0].status, QString("closed"));
    // The answer names neither number nor purchase order, and a known note's header is written
    // from the answer alone: "G-1" becomes the server id "1" and the link to po-50 is emptied. The
    // received date below is the exception and is kept.
    QCOMPARE(notes[0].grnNumber, QString("1"));
    QCOMPARE(notes[0].purchaseOrderId, QString(""));
    QCOMPARE(notes[0].receivedDate, QDateTime(QDate(2024, 2, 3), QTime(10, 0), QTimeZone::utc()));
    QVERIFY(isRecent(notes[0].updatedAt) && notes[0].updatedAt >= before);
    // Still the 3 + 1 lines of the first pull; the line of product 101 in the second answer is not
    // added.
    QCOMPARE(rowsOf(f.db, f.db.goodsReceivedNoteItems()).size(), 4);
}

// One row for each kind of document that goes through the same three steps. The kinds differ in
// their keys and log words, and in whether an empty list counts as a finished pull.
void TestPurchaseStockReturnPulls::guardedDocumentPulls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("listKey");
    QTest::addColumn<QString>("timeKey");
    QTest::addColumn<QString>("failure");
    // The middle part of the log line that counts the records. It begins with a space because it
    // follows the number, and stops at "delta=" because the test adds the value.
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("emptyStoresTime");
    QTest::newRow("goods received notes") << "goods_received_notes"
                                          << "/purchase/grn/list"
                                          << "grns"
                                          << "goods_received_notes"
                                          << "DataSync: GRN sync failed: "
                                          << " GRNs (delta=" << true;
    QTest::newRow("purchase invoices") << "purchase_invoices"
                                       << "/purchase/invoice/list"
                                       << "invoices"
                                       << "purchase_invoices"
                                       << "DataSync: purchase invoice sync failed: "
                                       << " purchase invoices (delta=" << true;
    QTest::newRow("supplier payments") << "supplier_payments"
                                       << "/purchase/payment/list"
                                       << "payments"
                                       << "supplier_payments"
                                       << "DataSync: supplier payment sync failed: "
                                       << " supplier payments (delta=" << true;
    // From here on an empty list stores no time, so the pull after it is again a full one and is
    // logged with delta=false.
    QTest::newRow("stock takes") << "stock_takes"
                                 << "/stock-take/list"
                                 << "stock_takes"
                                 << "stock_takes"
                                 << "DataSync: stock takes sync failed: "
                                 << " stock takes (delta=" << false;
    QTest::newRow("sales returns") << "sales_returns"
                                   << "/sales-return/list"
                                   << "sales_returns"
                                   << "sales_returns"
                                   << "DataSync: sales returns sync failed: "
                                   << " sales returns (delta=" << false;
    QTest::newRow("purchase returns") << "purchase_returns"
                                      << "/purchase-return/list"
                                      << "purchase_returns"
                                      << "purchase_returns"
                                      << "DataSync: purchase returns sync failed: "
                                      << " purchase returns (delta=" << false;
}

// A client error is logged and swallowed; an empty list stores a time or
// not, by kind; a filled list is counted in the log.
void TestPurchaseStockReturnPulls::guardedDocumentPulls() {
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, listKey);
    QFETCH(QString, timeKey);
    QFETCH(QString, failure);
    QFETCH(QString, words);
    QFETCH(bool, emptyStoresTime);
    SyncTestFixture f;
    const QString storedKey = "sync_ts_" + timeKey;
    // The order of the answers matters: the failure comes first so that no time is stored yet,
    // then the empty list shows whether it stores one, and the two records then arrive as a delta
    // or a full pull accordingly.
    f.serveSequence(path,
                    {FakeResponse::json(503, JsonObject{}), listAnswer(listKey, {}),
                     listAnswer(listKey, JsonArray{JsonObject{{"id", 1}}, JsonObject{{"id", 2}}})});
    LogCapture log;
    // The failing pull must end without an exception, otherwise awaitTask would fail the test
    // here. The log is the one place where the error shows.
    awaitTask(f.service->syncEntityByName(name));
    QVERIFY2(log.text().contains(failure), qPrintable(log.text()));
    QVERIFY(!f.preferences.text(storedKey));

    awaitTask(f.service->syncEntityByName(name));
    QCOMPARE(f.preferences.text(storedKey).has_value(), emptyStoresTime);

    awaitTask(f.service->syncEntityByName(name));
    QVERIFY(f.preferences.text(storedKey));
    // For goods received notes this gives "DataSync: synced 2 GRNs (delta=true)", for stock takes
    // "DataSync: synced 2 stock takes (delta=false)".
    const QString counted = "DataSync: synced 2" + words +
                            (emptyStoresTime ? QStringLiteral("true)") : QStringLiteral("false)"));
    QVERIFY2(log.text().contains(counted), qPrintable(log.text()));
    // The third request confirms on the wire what the log claims: it has a start time exactly when
    // the empty list before it stored one.
    QCOMPARE(f.requestsTo(path)[2].query.hasQueryItem("updated_since"), emptyStoresTime);
}

// Covers stock takes not held here yet, above all how a line gets its name, its variance and its
// links when the answer gives them in part.
void TestPurchaseStockReturnPulls::stockTakeColumnsAndLines() {
    SyncTestFixture f;
    awaitTask(f.db.run(insertLinkedRecords));
    f.serve("/stock-take/list", jsonAnswer(R"({"stock_takes": [
        {"id": 7, "reference": "R-7", "scope_value": "aisle 3", "notes": "n",
         "started_at": "2024-02-05", "created_at": "2020-01-01",
         "items": [
            {"id": 1, "product_id": 100, "product": {"name": "Rice"},
             "variant": {"name": "5 kg"}, "variant_id": 200, "system_quantity": 10,
             "physical_quantity": 7},
            {"product_id": 555, "product": {"name": ""}, "variant": {"name": "1 kg"},
             "system_quantity": 1, "physical_quantity": 1, "variance": 5},
            {"product_id": 101, "product_name": "Beans", "name": "ignored",
             "variant_id": 999},
            "x"]},
        {"id": 8, "reference_number": "RN-8", "reference": "R", "status": "completed",
         "scope_type": "category"}]})"));
    awaitTask(f.service->syncStockTakes());

    const auto takes = rowsOf(f.db, f.db.stockTakes());
    QCOMPARE(takes.size(), 2);
    QCOMPARE(takes[0].reference, QString("R-7"));
    QCOMPARE(takes[0].status, QString("in_progress"));
    QCOMPARE(takes[0].scopeType, QString("full"));
    QCOMPARE(takes[0].scopeValue, QString("aisle 3"));
    QCOMPARE(takes[0].notes, QString("n"));
    // started_at comes before created_at; the 2020 date in the answer must not be used.
    QCOMPARE(takes[0].date, localDate(2024, 2, 5));
    QVERIFY(takes[0].synced);
    // reference_number is read before reference, so "RN-8" wins over "R". The first stock take has
    // just a reference, which is then taken.
    QCOMPARE(takes[1].reference, QString("RN-8"));
    QCOMPARE(takes[1].status, QString("completed"));
    QCOMPARE(takes[1].scopeType, QString("category"));
    QVERIFY(isRecent(takes[1].date) && isRecent(takes[1].createdAt));

    const auto lines = rowsOf(f.db, f.db.stockTakeItems());
    // The fourth entry, "x", is not an object. It is passed over without costing the stock take or
    // its other lines.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].stockTakeId, takes[0].id);
    QCOMPARE(lines[0].productId, QString("product-100"));
    QCOMPARE(lines[0].variantId, QString("variant-200"));
    // The line's name joins the product's and the variant's names from the answer with " - ". The
    // local names, "P" and "5 kg", are not the source: the product's would give "P - 5 kg".
    QCOMPARE(lines[0].productName, QString("Rice - 5 kg"));
    QCOMPARE(lines[0].systemQuantity, 10.0);
    QCOMPARE(lines[0].countedQuantity, 7.0);
    // No variance was sent, so it is counted minus expected: 7 − 10 = −3. A negative value means
    // goods are missing.
    QCOMPARE(lines[0].variance, -3.0);
    QVERIFY(lines[0].synced && !lines[0].notes);
    // A product not held here is stored under the server's id.
    QCOMPARE(lines[1].productId, QString("555"));
    // An empty product name is still joined with the variant's, which leaves the separator at the
    // start.
    QCOMPARE(lines[1].productName, QString(" - 1 kg"));
    // A variance that was sent wins over the computed one, which would be 1 − 1 = 0.
    QCOMPARE(lines[1].variance, 5.0);
    QCOMPARE(lines[2].productId, QString("product-101"));
    // An unknown variant gives null, while an unknown product keeps the server's id. Product 101
    // is therefore linked although its variant 999 is not.
    QVERIFY(!lines[2].variantId);
    QCOMPARE(lines[2].productName, QString("Beans"));
    QCOMPARE(lines[2].systemQuantity, 0.0);
    QCOMPARE(lines[2].variance, 0.0);
    QVERIFY(f.preferences.text("sync_ts_stock_takes"));
}

// A known stock take has its lines updated from a later answer, unlike a known purchase order,
// whose lines stay as they were. Stored lines are matched to the answer's by product and variant,
// not by the line's own server id, as these answers give none.
void TestPurchaseStockReturnPulls::stockTakeLinesAreUpdatedInPlace() {
    SyncTestFixture f;
    awaitTask(f.db.run(insertLinkedRecords));
    f.serveSequence("/stock-take/list", {jsonAnswer(R"({"stock_takes": [
        {"id": 7, "notes": "n", "scope_value": "v", "started_at": "2024-02-05", "items": [
            {"product_id": 100, "variant_id": 200, "product_name": "Rice",
             "system_quantity": 10, "physical_quantity": 7},
            {"product_id": 555, "product_name": "Flour", "system_quantity": 2,
             "physical_quantity": 2},
            {"product_id": 101, "product_name": "Beans", "system_quantity": 1,
             "physical_quantity": 1}]}]})"),
                                         jsonAnswer(R"({"stock_takes": [
        {"id": 7, "status": "completed", "items": [
            {"product_id": 100, "variant_id": 200, "product_name": "Rice",
             "system_quantity": 10, "physical_quantity": 9},
            {"product_id": 555, "product_name": "Flour", "system_quantity": 2,
             "physical_quantity": 5},
            {"product_id": 101, "system_quantity": 1, "physical_quantity": 4}]}]})")});
    awaitTask(f.service->syncStockTakes());
    const auto before = rowsOf(f.db, f.db.stockTakeItems());
    QCOMPARE(before[1].productId, QString("555"));
    // The product of the second line arrives between the two pulls.
    f.preferences.setText("sync_ts_products", "t");
    // The time set above makes this a pull of changes. A first pull would also deal with the
    // products 100 and 101, which this page does not list, and the stock take lines need them.
    f.serve("/product/list", listAnswer("products", JsonArray{JsonObject{{"id", 555}}}));
    awaitTask(f.service->syncProducts());
    // The pull makes up the local id itself, so it has to be looked up by the server id.
    const QString flour = rowsWhere(f.db, f.db.products(), "server_id = ?", "555")[0].id;

    awaitTask(f.service->syncStockTakes());

    const auto take = rowsOf(f.db, f.db.stockTakes());
    QCOMPARE(take.size(), 1);
    QCOMPARE(take[0].status, QString("completed"));
    // Notes and scope value are missing from the second answer and are cleared, whereas the date
    // keeps its first value.
    QVERIFY(!take[0].notes && !take[0].scopeValue);
    QCOMPARE(take[0].date, localDate(2024, 2, 5));
    const auto after = rowsOf(f.db, f.db.stockTakeItems());
    QCOMPARE(after.size(), 3);
    // The same ids in the same order show that the rows were updated and not deleted and inserted
    // again, so anything that refers to a line stays valid.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(after[i].id, before[i].id);
    QCOMPARE(after[0].countedQuantity, 9.0);
    // The variance follows the new count: 9 − 10 = −1, where the first pull had 7 − 10 = −3.
    QCOMPARE(after[0].variance, -1.0);
    // Found under the server's product id, and linked to the product now.
    QCOMPARE(after[1].productId, flour);
    QCOMPARE(after[1].countedQuantity, 5.0);
    QCOMPARE(after[1].variance, 3.0);
    // The second answer gives no name for this line, so the stored one stays, while its variance
    // becomes 4 − 1 = 3.
    QCOMPARE(after[2].productName, QString("Beans"));
    QCOMPARE(after[2].variance, 3.0);
}

// When a line of the answer could belong to more than one stored line, none of them is changed: a
// guess could write one variant's count onto another. The rest of the stock take is still updated.
void TestPurchaseStockReturnPulls::ambiguousStockTakeLineIsSkipped() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        insertLinkedRecords(s);
        auto take = StockTakesCompanion::insert("take", "ST", QDateTime::currentDateTime());
        take.serverId = QString("9");
        s.insert(StockTake::table(), take);
        // Two local-only variants of product 100 were counted.
        for (const char* variant : {"v1", "v2"}) {
            // These variants have no server id, so the answer's variant 777 cannot be traced to
            // either of them, and its line can be matched by product alone, which fits both stored
            // lines.
            s.insert(ProductVariant::table(),
                     ProductVariantsCompanion::insert(variant, "product-100", variant));
            auto line = StockTakeItemsCompanion::insert(QString("line-") + variant, "take",
                                                        "product-100", variant, 10.0);
            line.variantId = QString(variant);
            s.insert(StockTakeItem::table(), line);
        }
        s.insert(StockTakeItem::table(),
                 StockTakeItemsCompanion::insert("line-101", "take", "product-101", "Beans", 1.0));
    }));
    f.serve("/stock-take/list", jsonAnswer(R"({"stock_takes": [
        {"id": 9, "status": "completed", "items": [
            {"product_id": 100, "variant_id": 777, "physical_quantity": 3},
            {"product_id": 101, "system_quantity": 1, "physical_quantity": 4}]}]})"));
    LogCapture log;
    awaitTask(f.service->syncStockTakes());

    QVERIFY2(log.text().contains("DataSync: stock take 9: line of product 100 matches 2 local "
                                 "lines, skipped"),
             qPrintable(log.text()));
    const auto lines = rowsOf(f.db, f.db.stockTakeItems());
    // The skipped line was not added as a fourth row either. In rowid order the stored lines are
    // those of v1, v2 and product 101.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].countedQuantity, 0.0);
    QCOMPARE(lines[1].countedQuantity, 0.0);
    // This line comes after the skipped one in the answer and still gets its count, so one unclear
    // line does not stop the loop.
    QCOMPARE(lines[2].countedQuantity, 4.0);
    QCOMPARE(rowsOf(f.db, f.db.stockTakes())[0].status, QString("completed"));
    // The pull counts as finished in spite of the skipped line and stores its time.
    QVERIFY(f.preferences.text("sync_ts_stock_takes"));
}

// Covers sales returns not held here yet: the links to the sale and the customer, and which of
// several keys gives a figure.
void TestPurchaseStockReturnPulls::salesReturnColumnsAndLinks() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        insertLinkedRecords(s);
        auto order = OrdersCompanion::insert("order-70", 50.0);
        order.serverId = QString("70");
        s.insert(Order::table(), order);
        // This order has no server id. The second return names the sale 71, which is not held
        // here, and must not end up linked to an order that merely lacks an id.
        s.insert(Order::table(), OrdersCompanion::insert("unsynced order", 50.0));
    }));
    // In the first return the contact object (3) and contact_id (404) disagree, as do return_date
    // and created_at. In the second, "items" is null and the lines are under another key, and the
    // two totals differ.
    f.serve("/sales-return/list", jsonAnswer(R"({"sales_returns": [
        {"id": 1, "return_number": "SR-1", "order_id": 70, "contact": {"id": 3},
         "contact_id": 404, "total": 50, "tax_amount": "5", "reason": "damaged", "notes": "n",
         "refund_method": "card", "return_date": "2024-02-10", "created_at": "2020-01-01",
         "items": [{"product_id": 100, "name": "Tea", "quantity": 2, "price": 25,
                    "purchase_price": 15, "tax": 1, "discount": 0.5, "total": 49},
                   {"product_id": 9}]},
        {"id": 2, "order_id": "71", "contact_id": 3, "total_amount": 3, "total": 9,
         "items": null, "sales_return_items": [{"product_name": "X", "unit_price": 3}]}]})"));
    awaitTask(f.service->syncSalesReturns());

    const auto request = f.requestsTo("/sales-return/list")[0].query;
    QCOMPARE(request.queryItemValue("limit"), QString("200"));
    QCOMPARE(request.queryItemValue("offset"), QString("1"));
    const auto returns = rowsOf(f.db, f.db.salesReturns());
    QCOMPARE(returns.size(), 2);
    QCOMPARE(returns[0].returnNumber, QString("SR-1"));
    QCOMPARE(returns[0].orderId, QString("order-70"));
    QCOMPARE(returns[0].contactId, QString("contact-3"));
    QCOMPARE(returns[0].totalAmount, 50.0);
    QCOMPARE(returns[0].taxAmount, 5.0);
    QCOMPARE(returns[0].reason, QString("damaged"));
    QCOMPARE(returns[0].notes, QString("n"));
    QCOMPARE(returns[0].refundMethod, QString("card"));
    QCOMPARE(returns[0].status, QString("draft"));
    QCOMPARE(returns[0].returnDate, localDate(2024, 2, 10));
    // The creation time is when the row was written here, not the created_at of 2020 in the
    // answer. No voucher is linked, as the answer names none.
    QVERIFY(returns[0].synced && !returns[0].voucherId && isRecent(returns[0].createdAt));
    QCOMPARE(returns[1].returnNumber, QString("2"));
    // An unknown sale gives null, not an empty text or the server's 71.
    QVERIFY(!returns[1].orderId);
    QCOMPARE(returns[1].contactId, QString("contact-3"));
    // total_amount is read before total: 3, not 9.
    QCOMPARE(returns[1].totalAmount, 3.0);
    QCOMPARE(returns[1].refundMethod, QString("cash"));
    QVERIFY(!returns[1].reason && isRecent(returns[1].returnDate));

    const auto lines = rowsOf(f.db, f.db.salesReturnItems());
    // Two lines from the first return and one from the second. A null "items" counts as absent and
    // the next key is tried, while a line list sent as text ends the search in the purchase order
    // test.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].salesReturnId, returns[0].id);
    QCOMPARE(lines[0].productId, QString("product-100"));
    QCOMPARE(lines[0].productName, QString("Tea"));
    QCOMPARE(lines[0].quantity, 2.0);
    QCOMPARE(lines[0].unitPrice, 25.0);
    QCOMPARE(lines[0].purchasePrice, 15.0);
    QCOMPARE(lines[0].tax, 1.0);
    QCOMPARE(lines[0].discount, 0.5);
    // The total is taken as sent. Computed from the line it would not be 49, since 2 × 25 alone is
    // 50.
    QCOMPARE(lines[0].total, 49.0);
    // A product not held here leaves the id empty, and with no product to take a name from, the
    // name as well. Stock take lines keep the server's product id in the same case.
    QCOMPARE(lines[1].productId, QString(""));
    QCOMPARE(lines[1].productName, QString(""));
    QCOMPARE(lines[1].quantity, 1.0);
    QCOMPARE(lines[1].total, 0.0);
    QCOMPARE(lines[2].salesReturnId, returns[1].id);
    QCOMPARE(lines[2].unitPrice, 3.0);
    QCOMPARE(lines[2].total, 3.0);
    QVERIFY(f.preferences.text("sync_ts_sales_returns"));
}

// Runs the same two answers through both kinds of return, to show that a later pull takes the new
// status but keeps the links and lines that the server's copy leaves out or lists differently.
void TestPurchaseStockReturnPulls::knownReturnsKeepTheirLocalLinksAndLines() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        insertLinkedRecords(s);
        auto order = OrdersCompanion::insert("order-70", 50.0);
        order.serverId = QString("70");
        s.insert(Order::table(), order);
    }));
    // KEY stands for the list's key, which differs between sales and purchase returns. The second
    // answer has no sale, contact or date, and lists two lines where one is stored.
    const QByteArray first = R"({"KEY": [{"id": 1, "order_id": 70, "contact": {"id": 3},
        "reason": "damaged", "notes": "n", "return_date": "2024-02-10",
        "items": [{"product_id": 100, "product_name": "Tea"}]}]})";
    const QByteArray second = R"({"KEY": [{"id": 1, "status": "approved",
        "items": [{"product_id": 101}, {"product_id": 100}]}]})";
    for (const char* key : {"sales_returns", "purchase_returns"}) {
        // The comparison goes through QByteArray to compare the characters; comparing two char
        // pointers would compare their addresses.
        const QString path =
            key == QByteArray("sales_returns") ? "/sales-return/list" : "/purchase-return/list";
        // QByteArray::replace changes the array it is called on, so each answer is built from a
        // fresh copy. Otherwise KEY would be gone by the second round of the loop.
        f.serveSequence(path, {jsonAnswer(QByteArray(first).replace("KEY", key)),
                               jsonAnswer(QByteArray(second).replace("KEY", key))});
    }
    awaitTask(f.service->syncSalesReturns());
    awaitTask(f.service->syncPurchaseReturns());
    // Voucher and invoice links are set between the pulls because no answer carries them; they
    // stand for what accounting on this device adds to a return. No condition is needed, as each
    // table holds one row.
    awaitTask(f.db.run([](Session& s) {
        s.customUpdate("UPDATE sales_returns SET voucher_id = 'v-1'", {}, {"sales_returns"});
        s.customUpdate("UPDATE purchase_returns SET voucher_id = 'v-2', purchase_invoice_id = 'i'",
                       {}, {"purchase_returns"});
    }));

    awaitTask(f.service->syncSalesReturns());
    awaitTask(f.service->syncPurchaseReturns());

    const auto sales = rowsOf(f.db, f.db.salesReturns());
    QCOMPARE(sales.size(), 1);
    QCOMPARE(sales[0].status, QString("approved"));
    QCOMPARE(sales[0].voucherId, QString("v-1"));
    // What the answer no longer names stays: the customer and the sale.
    QVERIFY(!sales[0].reason && !sales[0].notes);
    // A missing reason or note is cleared, but a missing link is kept. Without the sale's id, a
    // return could no longer be counted against what was sold.
    QCOMPARE(sales[0].contactId, QString("contact-3"));
    QCOMPARE(sales[0].orderId, QString("order-70"));
    QCOMPARE(sales[0].returnDate, localDate(2024, 2, 10));
    const auto salesLines = rowsOf(f.db, f.db.salesReturnItems());
    // The stored line survives with its name "Tea", although the answer lists product 100 again
    // without a name and product 101 besides.
    QCOMPARE(salesLines.size(), 1);
    QCOMPARE(salesLines[0].productName, QString("Tea"));

    const auto purchases = rowsOf(f.db, f.db.purchaseReturns());
    QCOMPARE(purchases.size(), 1);
    QCOMPARE(purchases[0].status, QString("approved"));
    QCOMPARE(purchases[0].voucherId, QString("v-2"));
    QCOMPARE(purchases[0].purchaseInvoiceId, QString("i"));
    QVERIFY(!purchases[0].reason);
    QCOMPARE(purchases[0].contactId, QString("contact-3"));
    QCOMPARE(rowsOf(f.db, f.db.purchaseReturnItems()).size(), 1);
}

void TestPurchaseStockReturnPulls::returnWithoutFiguresOrNamesTakesThemFromItsLines_data() {
    QTest::addColumn<bool>("sales");
    QTest::newRow("sales return") << true;
    QTest::newRow("purchase return") << false;
}

// A return the server sends without its totals, its lines without theirs
// or their product's name: each line's total is its quantity × unit price
// plus tax, rounded as the device rounds its own (1.005 to 1.01), its name
// its product's here; the return's total and tax the sums of its lines'.
// A line whose total is beyond the amounts kept makes its return unreadable,
// and the rest of the page is written.
void TestPurchaseStockReturnPulls::returnWithoutFiguresOrNamesTakesThemFromItsLines() {
    QFETCH(bool, sales);
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        // Both products are named "P" by the helper. Renaming one shows that a line takes its own
        // product's name.
        insertLinkedRecords(s);
        s.customUpdate("UPDATE products SET name = 'Cardamom' WHERE id = 'product-101'", {},
                       {"products"});
    }));
    const QString key = sales ? "sales_returns" : "purchase_returns";
    f.serve(sales ? "/sales-return/list" : "/purchase-return/list",
            jsonAnswer((R"({")" + key + R"(": [
        {"id": 1, "items": [
            {"product_id": 100, "quantity": 3, "unit_price": 6.5, "tax": 2.93},
            {"product_id": 101, "product_name": "", "quantity": 1, "unit_price": 1.005}]},
        {"id": 2, "items": [{"product_id": 100, "quantity": 1e6, "unit_price": 1e7}]},
        {"id": 3, "total_amount": 4, "items": [{"product_id": 101, "quantity": 2,
                                                "unit_price": 2, "total": 4}]}]})")
                           .toUtf8()));
    awaitTask(sales ? f.service->syncSalesReturns() : f.service->syncPurchaseReturns());

    // Each row's columns as numbers or texts, joined by " ".
    const auto rows = [&](const QString& sql) {
        return awaitTask(f.db.run([sql](Session& s) {
            QStringList found;
            for (const ResultRow& row : s.customSelect(sql)) {
                // The cells are turned into text so that one comparison covers a whole row; a
                // whole number appears without decimals, so a total of 4.0 reads "4".
                QStringList cells;
                for (const SqlValue& cell : row.values())
                    cells << sqlToText(cell);
                found << cells.join(' ');
            }
            return found;
        }));
    };
    // Return 1 adds up its lines, 3 × 6.5 + 2.93 = 22.43 and 1 × 1.005 rounded to 1.01, to 23.44
    // with tax 2.93. Return 2 would have a line of 1e6 × 1e7 = 1e13 and is missing. Return 3 keeps
    // the total it was sent, and its tax is 0.
    QCOMPARE(rows("SELECT server_id, total_amount, tax_amount FROM " + key + " ORDER BY rowid"),
             QStringList({"1 23.44 2.93", "3 4 0"}));
    const QString lines = sales ? "sales_return_items" : "purchase_return_items";
    // No line of the return left out remains behind. The empty product name in return 1 counts as
    // missing and is replaced by "Cardamom".
    QCOMPARE(rows("SELECT product_name, total FROM " + lines + " ORDER BY rowid"),
             QStringList({"P 22.43", "Cardamom 1.01", "Cardamom 4"}));
}

void TestPurchaseStockReturnPulls::purchaseReturnParty_data() {
    // A piece of a JSON object, put into the served return in place of PARTY, so each row decides
    // which keys are present at all.
    QTest::addColumn<QByteArray>("party");
    QTest::addColumn<bool>("linked");
    QTest::newRow("supplier object") << QByteArray(R"("supplier": {"id": 3})") << true;
    QTest::newRow("supplier_id") << QByteArray(R"("supplier_id": 3)") << true;
    QTest::newRow("contact_id text") << QByteArray(R"("contact_id": "3")") << true;
    QTest::newRow("contact before supplier")
        << QByteArray(R"("contact": {"id": 3}, "supplier": {"id": 404})") << true;
    // The first key present decides, even when its contact is not held here: 404 is not found and
    // supplier_id is not tried, though 3 would match.
    QTest::newRow("contact_id before supplier_id")
        << QByteArray(R"("contact_id": 404, "supplier_id": 3)") << false;
    QTest::newRow("unknown supplier") << QByteArray(R"("supplier": {"id": 404})") << false;
}

void TestPurchaseStockReturnPulls::purchaseReturnParty() {
    QFETCH(QByteArray, party);
    QFETCH(bool, linked);
    SyncTestFixture f;
    awaitTask(f.db.run(insertLinkedRecords));
    f.serve("/purchase-return/list",
            jsonAnswer(
                QByteArray(R"({"purchase_returns": [{"id": 1, PARTY}]})").replace("PARTY", party)));
    awaitTask(f.service->syncPurchaseReturns());
    const auto returns = rowsOf(f.db, f.db.purchaseReturns());
    QCOMPARE(returns.size(), 1);
    // An unlinked return must hold null: an empty text would pass through value_or unchanged and
    // fail the comparison with "none".
    QCOMPARE(returns[0].contactId.value_or("none"),
             linked ? QString("contact-3") : QString("none"));
}

// The test class is declared in this .cpp file with Q_OBJECT, so moc's output is included after
// it; without that include the class's meta-object would not be defined.
LUMORA_TEST_GUILESS_MAIN(TestPurchaseStockReturnPulls)
#include "tst_purchase_stock_return_pulls.moc"
