/*
 * Feeds the pulls of DataSyncService answers that are malformed, half readable or cut off, and
 * checks that rows, amounts and pull times already stored survive them. Most tests queue a good
 * answer and then a bad one on the same path, because the first pull has to store something before
 * the second can lose it. A data row names its kind as text, runPull turns that into the service
 * call, and the small query helpers read the result back from the till's database. The time stored
 * under "sync_ts_" plus the kind tells a complete pull from an incomplete one, and removing it
 * makes the next pull a first pull again.
 */
#include "core/api/http_failure.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QTest>

// Answers that must never cost stored data: lists that are not lists, numbers
// that cannot be read, ids that are reals or missing, and a server that drops
// the connection.
namespace {

// Takes the body as text, so a test can write 17.0, "12,5" or an object in place of a list just as
// a server might send it.
FakeResponse rawJson(const QByteArray& body) {
    return FakeResponse::text(200, withListTotal(body), "application/json");
}

// Not a coroutine itself: it hands back the task the service made, so the caller has to await it
// and keep the service alive until then. The kind is read only before the return. A kind with no
// branch of its own ends at the brands pull, so a data row with a new kind needs a branch here
// first.
QCoro::Task<void> runPull(DataSyncService& service, const QString& kind) {
    if (kind == "products")
        return service.syncProducts();
    if (kind == "orders")
        return service.syncOrders();
    if (kind == "purchase_orders")
        return service.syncPurchaseOrders();
    if (kind == "vouchers")
        return service.syncVouchers();
    if (kind == "tax_configurations")
        return service.syncTaxConfigurations();
    if (kind == "goods_received_notes")
        return service.syncGoodsReceivedNotes();
    if (kind == "sales_returns")
        return service.syncSalesReturns();
    if (kind == "stock_takes")
        return service.syncStockTakes();
    // The kind is "payroll", although its table and the list in its answer are both called
    // "payrolls".
    if (kind == "payroll")
        return service.syncPayroll();
    if (kind == "currencies")
        return service.syncCurrencies();
    if (kind == "categories")
        return service.syncCategories();
    if (kind == "accounts")
        return service.syncAccounts();
    return service.syncBrands();
}

// Every value of every row the query gives, as numbers, row after row.
QList<double> numbersOf(AppDatabase& db, const QString& sql) {
    // Whole-number columns such as is_base or days_worked come back as reals too, so one list can
    // hold them beside amounts. A join that gives a second row, for instance from a line stored
    // twice, makes the list longer and fails the comparison just as a wrong number would.
    return awaitTask(db.run([sql](Session& s) {
        QList<double> numbers;
        for (const ResultRow& row : s.customSelect(sql))
            for (const SqlValue& value : row.values())
                numbers << sqlToReal(value);
        return numbers;
    }));
}

// The table name is joined into the statement because SQL cannot bind a name as an argument, so
// pass only a literal table name. COUNT without GROUP BY gives one row even for an empty table,
// which is why front() can be read without a check.
qint64 rowCount(AppDatabase& db, const QString& table) {
    return awaitTask(db.run([table](Session& s) {
        return s.customSelect("SELECT COUNT(*) AS n FROM " + table).front().integer("n");
    }));
}

// Throws when the id has no row and also when it has two, so a test that reads the fields
// afterwards knows the second pull updated the row instead of adding another.
Product productByServerId(SyncTestFixture& f, const QString& serverId) {
    const auto rows = awaitTask(f.db.run([serverId](Session& s) {
        return s.select(Product::table(), {.where = "server_id = ?", .args = {serverId}});
    }));
    if (rows.size() != 1)
        throw std::runtime_error("not exactly one product with that server id");
    return rows.front();
}

} // namespace

// QTest runs the function ending in _data first and then the test once for each row it added.
// Every test makes its own SyncTestFixture, so no row sees what another one stored.
class TestPullRobustness : public QObject {
    Q_OBJECT
private slots:
    // Eight malformed answers, each tried as a first pull and as a later one, which gives 16 rows.
    // The good body stores exactly one record with id 5, and the test counts on that number.
    void malformedListLeavesTheKindIncomplete_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("good");
        QTest::addColumn<QByteArray>("malformed");
        QTest::addColumn<bool>("firstPull");
        const QByteArray product = R"({"products": [{"id": 5, "name": "Tea"}]})";
        for (const bool first : {true, false}) {
            const char* pull = first ? "first" : "later";
            QTest::addRow("products data text, %s", pull)
                << "products"
                << "/product/list"
                << "products" << product << QByteArray(R"({"data": "oops"})") << first;
            // An object keyed by id holds records but is no list, so it has to be refused as a
            // whole, not read entry by entry.
            QTest::addRow("products as object, %s", pull)
                << "products"
                << "/product/list"
                << "products" << product << QByteArray(R"({"products": {"5": {"id": 5}}})")
                << first;
            // Here the list's name sits one level down, under "data". A number there has to count
            // as malformed; taken for an absent list, it would complete a first pull and store its
            // time.
            QTest::addRow("products under data as number, %s", pull)
                << "products"
                << "/product/list"
                << "products" << product << QByteArray(R"({"data": {"products": 3}})") << first;
            QTest::addRow("orders, %s", pull)
                << "orders"
                << "/order/list"
                << "orders" << QByteArray(R"({"orders": [{"order_id": 5, "order_amount": 3}]})")
                << QByteArray(R"({"orders": "oops"})") << first;
            QTest::addRow("purchase orders, %s", pull)
                << "purchase_orders"
                << "/purchase/order/list"
                << "purchase_orders" << QByteArray(R"({"purchase_orders": [{"id": 5}]})")
                << QByteArray(R"({"purchase_orders": {"id": 5}})") << first;
            QTest::addRow("vouchers, %s", pull)
                << "vouchers"
                << "/vouchers"
                << "vouchers" << QByteArray(R"({"vouchers": [{"id": 5, "voucher_no": "V-5"}]})")
                << QByteArray(R"({"data": {"vouchers": "oops"}})") << first;
            QTest::addRow("tax configurations, %s", pull)
                << "tax_configurations"
                << "/tax-configurations"
                << "tax_configurations" << QByteArray(R"({"data": [{"id": 5, "rate": 15}]})")
                << QByteArray(R"({"data": "oops"})") << first;
            QTest::addRow("goods received notes, %s", pull)
                << "goods_received_notes"
                << "/purchase/grn/list"
                << "goods_received_notes" << QByteArray(R"({"data": [{"id": 5}]})")
                << QByteArray(R"({"data": 7})") << first;
        }
    }
    void malformedListLeavesTheKindIncomplete() {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QString, table);
        QFETCH(QByteArray, good);
        QFETCH(QByteArray, malformed);
        QFETCH(bool, firstPull);
        SyncTestFixture f;
        const QString timeKey = "sync_ts_" + kind;
        // The good answer has to come first: it leaves the row and the pull time that the
        // malformed answer must not touch.
        f.serveSequence(path, {rawJson(good), rawJson(malformed)});
        awaitTask(runPull(*f.service, kind));
        QCOMPARE(rowCount(f.db, table), 1);
        const std::optional<QString> stored = f.preferences.text(timeKey);
        QVERIFY(stored);
        // Without the stored time the next pull is a first pull again, while the row from the good
        // answer is still in the table.
        if (firstPull)
            f.preferences.remove(timeKey);

        awaitTask(runPull(*f.service, kind));

        QCOMPARE(rowCount(f.db, table), 1);
        // After a failed first pull there is still no time, so the following pull starts from the
        // beginning again. After a failed later pull the old time stands unchanged; had it moved
        // on, changes made since then would not be asked for.
        QCOMPARE(f.preferences.text(timeKey), firstPull ? std::nullopt : stored);
        // One request for each pull: the malformed answer is not asked for a second time within
        // the same run.
        QCOMPARE(f.requestsTo(path).size(), 2);
    }

    // The kinds read from one answer stop on a list that is not a list, and
    // say so once.
    void malformedSingleAnswerIsLoggedOnce_data() {
        // No good answer comes before these, so the test expects an empty table and no stored time
        // afterwards.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("malformed");
        QTest::newRow("sales returns") << "sales_returns"
                                       << "/sales-return/list"
                                       << "sales_returns" << QByteArray(R"({"data": "oops"})");
        QTest::newRow("stock takes")
            << "stock_takes"
            << "/stock-take/list"
            << "stock_takes" << QByteArray(R"({"stock_takes": {"id": 5}})");
        QTest::newRow("currencies") << "currencies"
                                    << "/currency/list"
                                    << "currencies" << QByteArray(R"({"currencies": 3})");
        QTest::newRow("categories") << "categories"
                                    << "/category/list"
                                    << "categories" << QByteArray(R"({"data": "oops"})");
        QTest::newRow("accounts") << "accounts"
                                  << "/accounts/tree"
                                  << "accounts" << QByteArray(R"({"accounts": "oops"})");
    }
    void malformedSingleAnswerIsLoggedOnce() {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QString, table);
        QFETCH(QByteArray, malformed);
        SyncTestFixture f;
        f.serve(path, rawJson(malformed));
        // Has to exist before the pull starts, or the line it counts would be written before
        // anything captures it.
        LogCapture log;
        awaitTask(runPull(*f.service, kind));
        // The message carries the kind's name, so the count is for this kind alone. Zero would
        // mean the answer passed silently, two that it was reported at more than one place.
        QCOMPARE(log.text().count("DataSync: " + kind + " answer holds no list"), 1);
        QCOMPARE(rowCount(f.db, table), 0);
        QVERIFY(!f.preferences.text("sync_ts_" + kind));
    }

    // An absent or empty list still ends a first pull as complete.
    void absentListStillCompletesAFirstPull() {
        // The second body has a total of 0 and no "products" at all. Unlike a malformed list, this
        // counts as a complete answer: product 5, which the deletion feed names, goes, and the
        // pull time is written.
        SyncTestFixture f;
        f.serveSequence("/product/list", {rawJson(R"({"products": [{"id": 5, "name": "Tea"}]})"),
                                          rawJson(R"({"total": 0})")});
        awaitTask(f.service->syncProducts());
        f.preferences.remove("sync_ts_products");
        f.serveDeletions({{"products", "5"}});
        awaitTask(f.service->syncProducts());
        QCOMPARE(rowCount(f.db, "products"), 0);
        QVERIFY(f.preferences.text("sync_ts_products"));
    }

    // An update keeps a stored amount the server sent unreadable or not at
    // all; an insert takes the defaults.
    void unreadableNumbersKeepTheStoredValue() {
        // Both answers list product 1, so the second pull updates it. "12,5" must not become 12 or
        // 125, "lots" and null must not become 0, and the tax is missing altogether, so all of
        // them keep what the first pull stored.
        SyncTestFixture f;
        f.serveSequence("/product/list",
                        {rawJson(R"({"products": [{"id": 1, "name": "Tea", "selling_price": 9.5,
                 "purchase_price": "4", "quantity": 20, "tax": 5, "discount": 1}]})"),
                         rawJson(R"({"products": [{"id": 1, "name": "Tea", "selling_price": "12,5",
                 "purchase_price": "x", "quantity": "lots", "discount": null},
                 {"id": 2, "name": "Cup", "selling_price": "12,5"}]})")});
        awaitTask(f.service->syncProducts());
        awaitTask(f.service->syncProducts());

        const Product tea = productByServerId(f, "1");
        QCOMPARE(tea.sellingPrice, 9.5);
        // The first answer sent this price as the text "4": a number in quotes is readable, and
        // "x" in the second answer leaves it alone.
        QCOMPARE(tea.purchasePrice, 4.0);
        QCOMPARE(tea.quantity, 20.0);
        QCOMPARE(tea.tax, 5.0);
        QCOMPARE(tea.discount, 1.0);
        // Product 2 is new and has nothing stored to keep, so its unreadable price and its missing
        // quantity both become 0.
        const Product cup = productByServerId(f, "2");
        QCOMPARE(cup.sellingPrice, 0.0);
        QCOMPARE(cup.quantity, 0.0);
    }

    // The same for documents, their lines and rates. Lines of orders,
    // purchase orders, returns and vouchers are written only with a new
    // document; stock-take and payroll lines are updated in place.
    void documentNumbersKeepTheStoredValue_data() {
        // Each row's query has to select its columns in the order of the expected list, since the
        // test compares the two position by position.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("order and lines")
            << "orders"
            << "/order/list"
            << QByteArray(R"({"orders": [{"order_id": 5, "order_amount": 30, "order_tax": 3,
                 "discount": 2, "order_coupon_discount_amount": 1,
                 "order_details": [{"product_id": 1, "quantity": 2, "price": 15}]}]})")
            << QByteArray(R"({"orders": [{"order_id": 5, "order_amount": "30,5",
                 "order_tax": "x", "order_details": [{"product_id": 1, "quantity": "2,5"}]}]})")
            << "SELECT o.order_amount, o.total_tax, o.total_discount, o.coupon_discount, "
               "i.quantity, i.price FROM orders o JOIN order_items i ON i.order_id = o.id"
            << QList<double>{30, 3, 2, 1, 2, 15};
        // Neither answer sends a total for the line, yet 40 is expected for it: 4 pieces at 10
        // each.
        QTest::newRow("purchase order and lines")
            << "purchase_orders"
            << "/purchase/order/list" << QByteArray(R"({"purchase_orders": [{"id": 5, "total": 40,
                 "items": [{"product_id": 1, "quantity": 4, "unit_price": 10}]}]})")
            << QByteArray(R"({"purchase_orders": [{"id": 5, "total": "40,5",
                 "items": [{"product_id": 1, "quantity": "x", "unit_price": null}]}]})")
            << "SELECT p.total_amount, i.quantity, i.unit_price, i.total FROM purchase_orders p "
               "JOIN purchase_order_items i ON i.purchase_order_id = p.id"
            << QList<double>{40, 4, 10, 40};
        QTest::newRow("sales return and lines")
            << "sales_returns"
            << "/sales-return/list"
            << QByteArray(R"({"data": [{"id": 5, "total_amount": 20, "tax_amount": 2,
                 "items": [{"product_id": 1, "quantity": 1, "unit_price": 20, "total": 20}]}]})")
            << QByteArray(R"({"data": [{"id": 5, "total_amount": "x",
                 "items": [{"product_id": 1, "quantity": "1,5", "total": "x"}]}]})")
            << "SELECT r.total_amount, r.tax_amount, i.quantity, i.total FROM sales_returns r "
               "JOIN sales_return_items i ON i.sales_return_id = r.id"
            << QList<double>{20, 2, 1, 20};
        // "5o" ends in a letter, and reading just its leading digit would turn 50 into 5. The
        // credit is missing from the second answer and stays at 0.
        QTest::newRow("voucher and lines")
            << "vouchers"
            << "/vouchers"
            << QByteArray(R"({"vouchers": [{"id": 5, "voucher_no": "V-5", "amount": 50,
                 "voucher_items": [{"account_id": 1, "debit": 50, "credit": 0}]}]})")
            << QByteArray(R"({"vouchers": [{"id": 5, "voucher_no": "V-5", "amount": "5o",
                 "voucher_items": [{"account_id": 1, "debit": "x"}]}]})")
            << "SELECT v.total_amount, i.debit, i.credit FROM vouchers v "
               "JOIN voucher_items i ON i.voucher_id = v.id"
            << QList<double>{50, 50, 0};
        // Shared by the two stock-take rows below: 10 in the system and 8 counted give the
        // variance of -2.
        const QByteArray counted = R"({"stock_takes": [{"id": 5, "items": [{"product_id": 1,
                 "system_quantity": 10, "physical_quantity": 8, "variance": -2}]}]})";
        const QString countedSql = "SELECT system_quantity, counted_quantity, variance "
                                   "FROM stock_take_items";
        QTest::newRow("stock-take line, nothing read")
            << "stock_takes"
            << "/stock-take/list" << counted
            << QByteArray(R"({"stock_takes": [{"id": 5, "items": [{"product_id": 1,
                 "system_quantity": "x", "physical_quantity": null, "variance": "2,5"}]}]})")
            << countedSql << QList<double>{10, 8, -2};
        // Only the counted quantity is sent again. The system quantity stays at 10, and the
        // variance has to follow the new count, 7 - 10 = -3, instead of keeping the stored -2.
        QTest::newRow("stock-take line, counted again")
            << "stock_takes"
            << "/stock-take/list" << counted
            << QByteArray(R"({"stock_takes": [{"id": 5, "items": [{"product_id": 1,
                 "physical_quantity": 7}]}]})")
            << countedSql << QList<double>{10, 7, -3};
        // The amounts agree with each other: 1000 + 100 - 200 = 900. "1,000" must not be read as
        // 1, and the allowances, deductions and absent days missing from the second answer stay as
        // they were.
        QTest::newRow("payroll and lines")
            << "payroll"
            << "/hr/payroll/list" << QByteArray(R"({"payrolls": [{"id": 5, "month": 1, "year": 2026,
                 "total_amount": 900, "items": [{"id": 50, "admin_id": 9, "basic_salary": 1000,
                 "allowances": 100, "deductions": 200, "net_salary": 900, "days_worked": 20,
                 "days_absent": 2}]}]})")
            << QByteArray(R"({"payrolls": [{"id": 5, "total_amount": "x", "items": [{"id": 50,
                 "admin_id": 9, "basic_salary": "1,000", "net_salary": "x",
                 "days_worked": "many"}]}]})")
            << "SELECT p.total_amount, i.base_salary, i.allowances, i.deductions, i.net_salary, "
               "i.days_worked, i.days_absent FROM payrolls p "
               "JOIN payroll_items i ON i.payroll_id = p.id"
            << QList<double>{900, 1000, 100, 200, 900, 20, 2};
        QTest::newRow("exchange rate")
            << "currencies"
            << "/currency/list"
            << QByteArray(R"({"currencies": [{"id": 5, "code": "USD", "exchange_rate": 3.75}]})")
            << QByteArray(R"({"currencies": [{"id": 5, "code": "USD", "exchange_rate": "3,75"}]})")
            << "SELECT exchange_rate, is_base FROM currencies" << QList<double>{3.75, 0};
        // Neither answer carries a flag for the base currency. This one, at rate 1, is expected as
        // base and the one at 3.75 above is not; an answer without a rate must change neither the
        // rate nor the flag.
        QTest::newRow("base currency's rate")
            << "currencies"
            << "/currency/list"
            << QByteArray(R"({"currencies": [{"id": 5, "code": "SAR", "exchange_rate": 1}]})")
            << QByteArray(R"({"currencies": [{"id": 5, "code": "SAR"}]})")
            << "SELECT exchange_rate, is_base FROM currencies" << QList<double>{1, 1};
        QTest::newRow("tax rate") << "tax_configurations"
                                  << "/tax-configurations"
                                  << QByteArray(R"({"data": [{"id": 5, "rate": 15}]})")
                                  << QByteArray(R"({"data": [{"id": 5, "rate": "15%"}]})")
                                  << "SELECT rate FROM tax_configurations" << QList<double>{15};
    }
    void documentNumbersKeepTheStoredValue() {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, sql);
        QFETCH(QList<double>, expected);
        SyncTestFixture f;
        // The employee the payroll lines name.
        f.serve("/contacts", rawJson(R"({"contacts": [{"id": 9, "name": "Sam"}]})"));
        // Has to run before the payroll pull, whose lines name their employee by admin_id 9. The
        // other kinds run through the same step and do not need it.
        awaitTask(f.service->syncContacts());
        f.serveSequence(path, {rawJson(first), rawJson(second)});
        awaitTask(runPull(*f.service, kind));
        awaitTask(runPull(*f.service, kind));

        // Shows that the second answer was really fetched. Without it the stored numbers would
        // also match if the second pull had asked for nothing.
        QCOMPARE(f.requestsTo(path).size(), 2);
        QCOMPARE(numbersOf(f.db, sql), expected);
    }

    // Contact 3 is updated with "1,5" and keeps 12.5, while contact 4 is new and starts at 0.
    // Ordering by server id puts them at positions 0 and 1.
    void unreadableBalanceKeepsTheStoredValue() {
        SyncTestFixture f;
        f.serveSequence("/contacts",
                        {rawJson(R"({"contacts": [{"id": 3, "name": "Sam", "balance": 12.5}]})"),
                         rawJson(R"({"contacts": [{"id": 3, "name": "Sam", "balance": "1,5"},
                                                  {"id": 4, "name": "Ali"}]})")});
        awaitTask(f.service->syncContacts());
        awaitTask(f.service->syncContacts());
        const auto contacts = awaitTask(f.db.run(
            [](Session& s) { return s.select(Contact::table(), {.orderBy = "server_id"}); }));
        QCOMPARE(contacts.size(), 2);
        QCOMPARE(contacts[0].balance, 12.5);
        QCOMPARE(contacts[1].balance, 0.0);
    }

    // A whole real is the integer id; items without a usable id are skipped.
    void idsAreReadAsIntegerTexts() {
        // Of the seven items in the second answer two are usable. 17.0 has to find the row stored
        // as "17" and rename it, not add a second one, and the text "18" is taken as it is. The
        // missing, null and empty ids, 4.5 and true are skipped; none of them may be cut or
        // converted into an id.
        SyncTestFixture f;
        f.serveSequence(
            "/product/list",
            {rawJson(R"({"products": [{"id": 17, "name": "Tea"}]})"),
             rawJson(R"({"products": [{"id": 17.0, "name": "Green tea"}, {"name": "No id"},
                 {"id": null, "name": "Null id"}, {"id": "", "name": "Empty id"},
                 {"id": 4.5, "name": "Half id"}, {"id": true, "name": "Flag id"},
                 {"id": "18", "name": "Text id"}]})")});
        awaitTask(f.service->syncProducts());
        awaitTask(f.service->syncProducts());

        const auto products = awaitTask(f.db.run(
            [](Session& s) { return s.select(Product::table(), {.orderBy = "server_id"}); }));
        QCOMPARE(products.size(), 2);
        QCOMPARE(products[0].serverId, QString("17"));
        QCOMPARE(products[0].name, QString("Green tea"));
        QCOMPARE(products[1].serverId, QString("18"));
    }

    // The same rule on a list other than products: of three brands only the one with id 2.0 is
    // stored, under "2".
    void itemsWithoutIdAreSkippedInEveryList() {
        SyncTestFixture f;
        f.serve("/brand/list", rawJson(R"({"brands": [{"name": "A"}, {"id": null, "name": "B"},
                                                       {"id": 2.0, "name": "C"}]})"));
        awaitTask(f.service->syncBrands());
        const auto brands = awaitTask(f.db.select(f.db.brands()));
        QCOMPARE(brands.size(), 1);
        QCOMPARE(brands.front().serverId, QString("2"));
    }

    // A server that reads the request and closes the connection without an
    // answer is a lost connection: the plain voucher pull ends the run.
    void droppedConnectionEndsTheReturnsGroup() {
        // Paths without an answer of their own get an empty list from the fallback, so the run
        // gets as far as the vouchers and their closed connection is what stops it.
        SyncTestFixture f;
        f.api.server.setFallback([](const RecordedRequest&) {
            return FakeResponse::json(200, JsonObject{{"data", JsonArray{}}});
        });
        f.serveDeletions({});
        f.serve("/vouchers", FakeResponse::closed());
        SyncStateHolder state;
        QList<SyncState> states;
        // Keeps every state in the order reported, so the last entry is what the till shows once
        // the run is over.
        QObject::connect(&state, &SyncStateHolder::changed,
                         [&states](const SyncState& s) { states.append(s); });

        QVERIFY(!awaitTask(f.service->syncAll(state)));

        // The error names the group that was cut off, and the last state must no longer be
        // syncing, or the till would go on showing a run that has ended.
        QCOMPARE(states.back().error, QString("Connection lost during returns/vouchers sync"));
        QCOMPARE(states.back().progress, 0);
        QVERIFY(!states.back().isSyncing);
        // The two requests together mark where the run stopped: purchase returns had been asked
        // for, so it reached this group, and purchase invoices had not, so it did not carry on
        // past the lost connection.
        QVERIFY(f.requestsTo("/purchase/invoice/list").isEmpty());
        QVERIFY(!f.requestsTo("/purchase-return/list").isEmpty());
    }
};

LUMORA_TEST_GUILESS_MAIN(TestPullRobustness)
#include "tst_pull_robustness.moc"
