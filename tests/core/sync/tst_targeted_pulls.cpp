/*
 * Runs the sync service against a fake server and a local database, for pulls asked by entity name
 * and for the server's deletion feed. Most tests seed rows or answers, await one service call,
 * then compare the requests sent, the rows left, the log and the stored "sync_ts_deletions" time.
 * A failed pull by name throws to its caller, while a failed deletion pass is only logged, so the
 * tests for the two differ in how they detect failure. Each test function builds its own fixture,
 * so rows, answers and preferences do not carry over between tests or data rows.
 */
#include "support/await.h"
#include "support/log_capture.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QTest>

namespace {

JsonArray parseArray(const QByteArray& json) {
    return parseJson(json).toArray();
}

// The lambda holds the table by reference, which is sound because awaitTask returns only once the
// count is there.
template <class T> qint64 countOf(AppDatabase& db, const T& table) {
    return awaitTask(db.run([&table](Session& s) { return s.count(table); }));
}

// Passes the id twice to fill both required values. The parent is given by local id, not by server
// id, and a null server id makes a row that no deletion entry can name.
void insertCategory(Session& s, const QString& id, std::optional<QString> serverId,
                    std::optional<QString> parentId) {
    auto c = CategoriesCompanion::insert(id, id);
    c.serverId = serverId;
    c.parentId = parentId;
    s.insert(Category::table(), c);
}

} // namespace

class TestTargetedPulls : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first, then calls the slot of the same name once for
    // each row it added. The two names must therefore stay in step.
    void everyNameRunsItsPulls_data();
    void everyNameRunsItsPulls();
    void unknownNamesAreLoggedAndSkipped_data();
    void unknownNamesAreLoggedAndSkipped();
    void namesAreMatchedExactly();
    void unitsPullTheirConversionsAfterThem();
    void deletionsRemoveLocalCopies();
    void deletedHeadersTakeTheirLines_data();
    void deletedHeadersTakeTheirLines();
    void deletionsThatFailMoveNoTime_data();
    void deletionsThatFailMoveNoTime();
    void emptyDeletionsStoreOnlyTheServerTime();
    void aDeletionInThePositionsSecondIsApplied();
    void failedEntryLeavesTheOthers();
};

void TestTargetedPulls::everyNameRunsItsPulls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("paths");

    // Each name is listed with the paths it must request, in order. Most need one list;
    // "categories" and "units" need a second request that follows the first.
    const QList<std::pair<const char*, QStringList>> names{
        {"products", {"/product/list"}},
        {"contacts", {"/contacts"}},
        {"orders", {"/order/list"}},
        {"vouchers", {"/vouchers"}},
        {"accounts", {"/accounts/tree"}},
        {"purchase_orders", {"/purchase/order/list"}},
        // The root category answered has a server id: its subcategories follow.
        {"categories", {"/category/list", "/sub/category/list"}},
        {"brands", {"/brand/list"}},
        {"units", {"/unit/list", "/unit/conversions"}},
        {"currencies", {"/currency/list"}},
        {"stock_takes", {"/stock-take/list"}},
        {"fixed_assets", {"/asset/list"}},
        {"sales_returns", {"/sales-return/list"}},
        {"purchase_returns", {"/purchase-return/list"}},
        {"tax_configurations", {"/tax-configurations"}},
        {"cost_centers", {"/cost-centers/list"}},
        {"product_variants", {"/product-variant/list"}},
        {"goods_received_notes", {"/purchase/grn/list"}},
        {"purchase_invoices", {"/purchase/invoice/list"}},
        {"supplier_payments", {"/purchase/payment/list"}},
        {"attendances", {"/hr/attendance/list"}},
        {"payrolls", {"/hr/payroll/list"}},
        {"employee_salaries", {"/hr/salary/list"}},
    };
    for (const auto& [name, paths] : names)
        QTest::newRow(name) << QString(name) << paths;
}

void TestTargetedPulls::everyNameRunsItsPulls() {
    QFETCH(QString, name);
    QFETCH(QStringList, paths);
    SyncTestFixture f;
    // Every list answers with one item under every list key it may use;
    // the deletion feed names nothing.
    f.serveDeletions({});
    // The single item has id 1 and the total is 1, so the answer is consistent as one complete
    // page for whichever pull reads it.
    const JsonArray one{JsonObject{{"id", 1}, {"name", "One"}}};
    f.api.server.setFallback([one](const RecordedRequest&) {
        return FakeResponse::json(
            200, JsonObject{{"data", one}, {"variants", JsonArray{}}, {"total", 1}});
    });

    awaitTask(f.service->syncEntityByName(name));

    // Requests are compared without their "/api/v1" prefix, so "/api/v1/unit/list" becomes
    // "/unit/list". Comparing whole lists also catches a wrong order, a repeated request or an
    // extra one.
    QStringList requested;
    // The deletion feed is asked too, to prove a list read whole.
    for (const RecordedRequest& request : f.api.server.requests())
        if (!request.path.endsWith(QLatin1String("/sync/deletions")))
            requested.append(request.path.mid(QStringLiteral("/api/v1").size()));
    QCOMPARE(requested, paths);
    // A targeted pull publishes nothing and pauses nowhere.
    QVERIFY(f.pauses->isEmpty());
}

void TestTargetedPulls::unknownNamesAreLoggedAndSkipped_data() {
    QTest::addColumn<QString>("name");
    // Covers a wrong case ("Products"), a singular ("order") and names that look plausible but
    // have no targeted pull.
    for (const char* name : {"Products", "roles", "subscriptions", "subscription_types", "order"})
        QTest::newRow(name) << QString(name);
}

void TestTargetedPulls::unknownNamesAreLoggedAndSkipped() {
    QFETCH(QString, name);
    SyncTestFixture f;
    LogCapture log;
    awaitTask(f.service->syncEntityByName(name));
    // An unknown name must be turned down before any traffic: here even the deletion feed, which
    // the known names do ask, stays untouched. The call ends normally, so the log line is the only
    // sign of the skip.
    QVERIFY(f.api.server.requests().isEmpty());
    const QString expected = "DataSyncService: unknown entity \"" + name + "\", skipping";
    QVERIFY2(log.text().contains(expected), qPrintable(log.text()));
}

void TestTargetedPulls::namesAreMatchedExactly() {
    SyncTestFixture f;
    f.serve("/product/list", listAnswer("products", {}));
    awaitTask(f.service->syncEntityByName("Products"));
    // Checked before the correct name runs, since afterwards the path has a request in any case.
    // The count of 1 below then belongs to "products" alone.
    QVERIFY(f.requestsTo("/product/list").isEmpty());
    awaitTask(f.service->syncEntityByName("products"));
    QCOMPARE(f.requestsTo("/product/list").size(), 1);
}

void TestTargetedPulls::unitsPullTheirConversionsAfterThem() {
    SyncTestFixture f;
    // With the unit list failing, the error must reach the caller and the conversions must not be
    // requested at all.
    f.serve("/unit/list", FakeResponse::json(500, JsonObject{}));
    QVERIFY_THROWS_EXCEPTION(HttpFailure, awaitTask(f.service->syncEntityByName("units")));
    QVERIFY(f.requestsTo("/unit/conversions").isEmpty());

    // Serving the same path again replaces the failing answer. The conversion below links units 1
    // and 2, so the list delivers both before the conversions are pulled.
    f.serve("/unit/list", listAnswer("units", parseArray(R"([{"id": 1}, {"id": 2}])")));
    f.serve("/unit/conversions", FakeResponse::json(200, parseJson(R"({"conversions": [
        {"id": 1, "from_unit_id": 1, "to_unit_id": 2, "conversion_factor": 6}]})")));
    awaitTask(f.service->syncEntityByName("units"));
    QCOMPARE(countOf(f.db, f.db.unitConversions()), 1);
}

void TestTargetedPulls::deletionsRemoveLocalCopies() {
    SyncTestFixture f;
    // The stored position is plain text here, not a time, and must reach the server unchanged as
    // "since". Positions that are real times are sent slightly earlier, as
    // aDeletionInThePositionsSecondIsApplied shows.
    f.preferences.setText("sync_ts_deletions", "t-1");
    awaitTask(f.db.run([](Session& s) {
        auto p = ProductsCompanion::insert("p", "P", 1.0);
        p.serverId = QString("42");
        s.insert(Product::table(), p);
        // The variant points at the product by its local id "p" and has no server id of its own,
        // so it shows what deleting the product does to rows that depend on it.
        s.insert(ProductVariant::table(), ProductVariantsCompanion::insert("v", "p", "V"));
        // A chain of three levels in which only the root has a server id. The others can go only
        // as a consequence of the root's deletion.
        insertCategory(s, "root", "7", std::nullopt);
        insertCategory(s, "child", std::nullopt, "root");
        insertCategory(s, "grandchild", std::nullopt, "child");
        auto o = OrdersCompanion::insert("o", 5.0);
        o.serverId = QString("9");
        s.insert(Order::table(), o);
        s.insert(OrderItem::table(), OrderItemsCompanion::insert("i", "o", "p", "P", 1.0, 5.0));
    }));
    // The ids come both as numbers (42, 9) and as text ("7"), and both forms must match the server
    // id stored as text. The last two entries, one for an asset that has no local row and one
    // without a type, must not stop the pass or keep "t-2" from being stored.
    f.serve("/sync/deletions", FakeResponse::json(200, parseJson(R"({"deletions": [
        {"entity_type": "products", "entity_id": 42},
        {"entity_type": "categories", "entity_id": "7"},
        {"entity_type": "orders", "entity_id": 9},
        {"entity_type": "fixed_assets", "entity_id": 1},
        {"entity_id": 3}], "server_time": "t-2"})")));
    awaitTask(f.service->syncDeletions());

    QCOMPARE(f.requestsTo("/sync/deletions").front().query.queryItemValue("since"), QString("t-1"));
    QCOMPARE(countOf(f.db, f.db.products()), 0);
    // Deleting a product leaves its variant in place, unlike an order, whose item goes with it.
    QCOMPARE(countOf(f.db, f.db.productVariants()), 1);
    // One of the three categories remains, so the deletion reaches beyond the named root but does
    // not clear the whole chain.
    QCOMPARE(countOf(f.db, f.db.categories()), 1);
    QCOMPARE(countOf(f.db, f.db.orders()), 0);
    QCOMPARE(countOf(f.db, f.db.orderItems()), 0);
    QCOMPARE(f.preferences.text("sync_ts_deletions"), QString("t-2"));
}

void TestTargetedPulls::emptyDeletionsStoreOnlyTheServerTime() {
    SyncTestFixture f;
    // The answers are used up in order, one for each pass: first a feed without a server time,
    // then one whose time is a number.
    f.serveSequence(
        "/sync/deletions",
        {FakeResponse::json(200, parseJson(R"({"deletions": []})")),
         FakeResponse::json(200, parseJson(R"({"deletions": [], "server_time": 17})"))});
    awaitTask(f.service->syncDeletions());
    // With no position stored, the parameter is left out altogether and not sent empty, which asks
    // for the whole feed.
    QVERIFY(!f.requestsTo("/sync/deletions").front().query.hasQueryItem("since"));
    QVERIFY(!f.preferences.text("sync_ts_deletions"));
    awaitTask(f.service->syncDeletions());
    // A numeric server time is stored as its text, so 17 becomes "17".
    QCOMPARE(f.preferences.text("sync_ts_deletions"), QString("17"));
}

// A feed of whole seconds whose `since` is exclusive: a product deleted in
// the very second the last pass was told, after that pass, is applied by the
// next; the pass after it names it again and passes over it.
void TestTargetedPulls::aDeletionInThePositionsSecondIsApplied() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        for (const char* id : {"41", "42"}) {
            auto p = ProductsCompanion::insert(QString("p") + id, "P", 1.0);
            p.serverId = QString(id);
            s.insert(Product::table(), p);
        }
    }));
    const QDateTime second = QDateTime::fromString("2026-03-01T10:00:00Z", Qt::ISODate);
    // The handler and the test share this list through the pointer, so deletions appended after
    // the handler was installed still show up in later answers.
    auto deletions = std::make_shared<QList<QPair<QDateTime, qint64>>>();
    f.serve("/sync/deletions", [deletions, second](const RecordedRequest& request) {
        const QString since = request.query.queryItemValue("since");
        JsonArray named;
        // The comparison is strict, as an exclusive "since" demands: with "since" at 10:00:00 a
        // deletion at 10:00:00 is left out, while with 09:59:55 it is named.
        for (const auto& [at, id] : std::as_const(*deletions))
            if (since.isEmpty() || at > QDateTime::fromString(since, Qt::ISODate))
                named.append(JsonObject{{"entity_type", "products"}, {"entity_id", id}});
        return FakeResponse::json(
            200, JsonObject{{"deletions", named}, {"server_time", second.toString(Qt::ISODate)}});
    });
    // Product 41 was deleted at 09:59:00. The first pass sends no "since", so the feed names it,
    // one product remains and 10:00:00 is stored.
    deletions->append({second.addSecs(-60), 41});
    awaitTask(f.service->syncDeletions());
    QCOMPARE(countOf(f.db, f.db.products()), 1);

    // Deleted at exactly the stored second. It is found only because the pass asks from five
    // seconds before the stored time.
    deletions->append({second, 42});
    awaitTask(f.service->syncDeletions());
    QCOMPARE(countOf(f.db, f.db.products()), 0);

    LogCapture log;
    awaitTask(f.service->syncDeletions());
    // The third pass is told of product 42 again, but no local row is left for it. Repeats that
    // the overlap causes must not be logged as processed deletions.
    QVERIFY2(!log.text().contains("server deletions"), qPrintable(log.text()));
    // The five seconds are taken off only in the request; the preference keeps the server's own
    // time. If the shifted value were stored, each pass would start from a position that had
    // already been moved back.
    QCOMPARE(f.requestsTo("/sync/deletions").back().query.queryItemValue("since"),
             QString("2026-03-01T09:59:55Z"));
    QCOMPARE(f.preferences.text("sync_ts_deletions"), QString("2026-03-01T10:00:00Z"));
}

void TestTargetedPulls::failedEntryLeavesTheOthers() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        // Two vouchers share server id 5, which is what makes the voucher entry fail. Neither of
        // them may then be removed.
        for (const char* id : {"v1", "v2"}) {
            auto v = VouchersCompanion::insert(id, id, "receipt", QDateTime::currentDateTime());
            v.serverId = QString("5");
            s.insert(Voucher::table(), v);
        }
        auto b = BrandsCompanion::insert("b", "B");
        b.serverId = QString("6");
        s.insert(Brand::table(), b);
    }));
    f.serve("/sync/deletions", FakeResponse::json(200, parseJson(R"({"deletions": [
        {"entity_type": "vouchers", "entity_id": 5},
        {"entity_type": "brands", "entity_id": 6}], "server_time": "t"})")));
    awaitTask(f.service->syncDeletions());
    QCOMPARE(countOf(f.db, f.db.vouchers()), 2);
    // The brand entry comes after the failing one and is still applied, and the time still moves
    // to "t". This differs from an entry that is no object, which undoes the whole answer.
    QCOMPARE(countOf(f.db, f.db.brands()), 0);
    QCOMPARE(f.preferences.text("sync_ts_deletions"), QString("t"));
}

using InsertHeader = std::function<void(Session&, const QString& id, const QString& serverId)>;
using InsertLine = std::function<void(Session&, const QString& id, const QString& headerId)>;
using CountLines = std::function<qint64(Session&, const QString& headerId)>;

// Bundles what a test needs to know about one kind of document: how to insert a header and a line,
// and how to count the lines of one header and all headers. One test body can then serve every
// kind.
struct DocumentKind {
    InsertHeader header;
    InsertLine line;
    CountLines lines;
    std::function<qint64(Session&)> headers;
};
// Qt Test carries column values in a QVariant, so the struct must be a known metatype before
// addColumn and QFETCH use it. The macro has to stand outside any namespace, which is why the
// unnamed one opens only after it.
Q_DECLARE_METATYPE(DocumentKind)

namespace {

// Builds the two counters from the tables, so that each data row supplies only its inserts. The
// counters hold references to the tables and run long after this call, so the tables passed in
// must outlive the data rows.
template <class H, class L>
DocumentKind documentKind(const H& headerTable, const L& lineTable, const QString& foreignKey,
                          InsertHeader header, InsertLine line) {
    return {std::move(header), std::move(line),
            [&lineTable, foreignKey](Session& s, const QString& headerId) {
                // The column name is joined into the SQL text and must be a real column of the
                // line table; only the header id is bound as a parameter.
                return s.count(lineTable, foreignKey + " = ?", {headerId});
            },
            [&headerTable](Session& s) { return s.count(headerTable); }};
}

} // namespace

void TestTargetedPulls::deletedHeadersTakeTheirLines_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<DocumentKind>("kind");
    // Captured by value in the inserts below, because they run in the test itself, after this
    // function has returned.
    const QDateTime now = QDateTime::currentDateTime();

    QTest::newRow("vouchers") << "vouchers"
                              << documentKind(
                                     Voucher::table(), VoucherItem::table(), "voucher_id",
                                     [now](Session& s, const QString& id, const QString& sid) {
                                         auto v = VouchersCompanion::insert(id, id, "JV", now);
                                         v.serverId = sid;
                                         s.insert(Voucher::table(), v);
                                     },
                                     [](Session& s, const QString& id, const QString& header) {
                                         s.insert(
                                             VoucherItem::table(),
                                             VoucherItemsCompanion::insert(id, header, "", ""));
                                     });
    QTest::newRow("orders") << "orders"
                            << documentKind(
                                   Order::table(), OrderItem::table(), "order_id",
                                   [](Session& s, const QString& id, const QString& sid) {
                                       auto o = OrdersCompanion::insert(id, 5.0);
                                       o.serverId = sid;
                                       s.insert(Order::table(), o);
                                   },
                                   [](Session& s, const QString& id, const QString& header) {
                                       // The product id "p" is only a filler: the test that uses
                                       // these rows inserts no product.
                                       s.insert(OrderItem::table(),
                                                OrderItemsCompanion::insert(id, header, "p", "P",
                                                                            1.0, 5.0));
                                   });
    QTest::newRow("purchase_orders")
        << "purchase_orders"
        << documentKind(
               PurchaseOrder::table(), PurchaseOrderItem::table(), "purchase_order_id",
               [now](Session& s, const QString& id, const QString& sid) {
                   auto po = PurchaseOrdersCompanion::insert(id, id, "", now);
                   po.serverId = sid;
                   s.insert(PurchaseOrder::table(), po);
               },
               [](Session& s, const QString& id, const QString& header) {
                   s.insert(PurchaseOrderItem::table(),
                            PurchaseOrderItemsCompanion::insert(id, header, "p", 1.0, 2.0, 2.0));
               });
    QTest::newRow("stock_takes") << "stock_takes"
                                 << documentKind(
                                        StockTake::table(), StockTakeItem::table(), "stock_take_id",
                                        [now](Session& s, const QString& id, const QString& sid) {
                                            auto st = StockTakesCompanion::insert(id, id, now);
                                            st.serverId = sid;
                                            s.insert(StockTake::table(), st);
                                        },
                                        [](Session& s, const QString& id, const QString& header) {
                                            s.insert(StockTakeItem::table(),
                                                     StockTakeItemsCompanion::insert(
                                                         id, header, "p", "P", 1.0));
                                        });
}

void TestTargetedPulls::deletedHeadersTakeTheirLines() {
    QFETCH(QString, type);
    QFETCH(DocumentKind, kind);
    SyncTestFixture f;
    awaitTask(f.db.run([&kind](Session& s) {
        // The header's local id "gone" differs from its server id "9". The feed names 9 while the
        // lines refer to "gone", so a deletion that searched the lines for the server id would
        // leave both behind.
        kind.header(s, "gone", "9");
        kind.line(s, "gone-1", "gone");
        kind.line(s, "gone-2", "gone");
        // A second document with another server id shows that only the lines of the deleted header
        // go, not the whole line table.
        kind.header(s, "kept", "10");
        kind.line(s, "kept-1", "kept");
    }));
    f.serve("/sync/deletions",
            FakeResponse::json(
                200, JsonObject{{"deletions",
                                 JsonArray{JsonObject{{"entity_type", type}, {"entity_id", 9}}}}}));
    LogCapture log;
    awaitTask(f.service->syncDeletions());

    QCOMPARE(awaitTask(f.db.run([&kind](Session& s) { return kind.headers(s); })), 1);
    QCOMPARE(awaitTask(f.db.run([&kind](Session& s) { return kind.lines(s, "gone"); })), 0);
    QCOMPARE(awaitTask(f.db.run([&kind](Session& s) { return kind.lines(s, "kept"); })), 1);
    // The log counts the deletion and not the rows: one header and two lines are gone, yet it says
    // 1.
    QVERIFY(log.text().contains("DataSyncService: processed 1 server deletions"));
    // Without a server time the stored time stays as it was (none).
    QVERIFY(!f.preferences.text("sync_ts_deletions"));
}

void TestTargetedPulls::deletionsThatFailMoveNoTime_data() {
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<QString>("log");
    // The expected text stops after the colon because the rest depends on the error, and the test
    // only looks for the text somewhere in the log.
    QTest::newRow("server error") << FakeResponse::json(500, JsonObject{})
                                  << "DataSyncService: deletion sync failed: ";
    QTest::newRow("deletions is no list")
        << FakeResponse::json(200, parseJson(R"({"deletions": {"a": 1}, "server_time": "t"})"))
        << "DataSyncService: deletion sync failed: ";
    // One entry that is no object rolls back every deletion of the answer.
    QTest::newRow("an entry that is no object")
        << FakeResponse::json(200, parseJson(R"({"deletions": [
            {"entity_type": "brands", "entity_id": 6}, 7], "server_time": "t"})"))
        << "DataSyncService: deletion sync failed: ";
    // An answer that is not a feed (a web page, an object without the
    // list) fails as a failed request does.
    QTest::newRow("body is no object")
        << FakeResponse::json(200, parseJson(R"([{"server_time": "t"}])"))
        << "DataSyncService: deletion sync failed: ";
    QTest::newRow("no deletions") << FakeResponse::json(200, parseJson(R"({"server_time": "t"})"))
                                  << "DataSyncService: deletion sync failed: ";
    QTest::newRow("a web page") << FakeResponse::text(200, "<html><body>Sign in</body></html>",
                                                      "text/html; charset=utf-8")
                                << "DataSyncService: deletion sync failed: ";
}

void TestTargetedPulls::deletionsThatFailMoveNoTime() {
    QFETCH(FakeResponse, answer);
    QFETCH(QString, log);
    SyncTestFixture f;
    f.preferences.setText("sync_ts_deletions", "t-1");
    auto b = BrandsCompanion::insert("b", "B");
    // Server id 6 matches the brand entry in the row "an entry that is no object". That entry is
    // valid and comes before the bad one, so the brand survives only if the whole answer is
    // undone.
    b.serverId = QString("6");
    awaitTask(f.db.insert(f.db.brands(), b));
    f.serve("/sync/deletions", answer);

    LogCapture capture;
    // The call must end normally even though the pass failed; an exception escaping here would
    // fail the test.
    awaitTask(f.service->syncDeletions());

    QVERIFY2(capture.text().contains(log), qPrintable(capture.text()));
    QCOMPARE(countOf(f.db, f.db.brands()), 1);
    // Keeping "t-1" makes the next pass ask from the same position again, so deletions in the
    // failed answer are not skipped.
    QCOMPARE(f.preferences.text("sync_ts_deletions"), QString("t-1"));
}

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc must be included after
// it; without that include the meta-object code would be missing at link time.
LUMORA_TEST_GUILESS_MAIN(TestTargetedPulls)
#include "tst_targeted_pulls.moc"
