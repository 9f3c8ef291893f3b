// Records made on a till before the server knew them (a customer, a
// supplier, a product and an account) and documents made on the same till
// that name them, all before a push; then the push to the tenant simulator
// over real HTTPS: every document the server keeps names the records the
// server made of them. A sale made online to a customer still to be sent
// goes with the push, after its customer, instead of without it at once.

#include "core/api/tenant_http_client.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/contacts/data/contact_repository.h"
#include "features/orders/data/order_repository.h"
#include "features/pos/data/order_service.h"
#include "features/products/data/product_repository.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/returns/data/return_repository.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "simulator_process.h"
#include "simulator_till_client.h"
#include "support/await.h"
#include "support/db_test_support.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QJsonArray>

namespace {

// Runs one data-driven test per kind of document, all on a single till that the rows share. The
// set-up starts the simulator, signs in, lets the till pull once and picks a good and the
// receivables account for later use. Each row then makes fresh records, makes its document from
// their local ids and pushes. A separate signed-in client reads the server's copy of the document
// back. The ids in that copy are compared with the server_id values the till's own rows hold after
// the push.
const QString password = QStringLiteral("pw-123456");

// Where a kind of document is kept here and listed by the server.
struct DocumentKind {
    QString table;
    QString listPath;
    // The key of the array in the answer's JSON. It can differ from the path: "/sales-return/list"
    // answers under "sales_returns".
    QString listKey;
};

} // namespace

// Qt Test runs initTestCase first and skips the cases when it fails, so sell() and makeDocument()
// take the good and the receivables account as set without checking them.
class TestTenantSimTillReferences : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    // Stands apart from the till: it signs in, which yields the token the till's client is given
    // too, and reads the server's lists for the checks.
    std::unique_ptr<SimulatorClient> http;
    // Declared before the till, so it is destroyed after the till and the client built on it.
    QNetworkAccessManager network;
    // One till holding what the server held when it first pulled; it sends
    // nothing but through its push.
    std::unique_ptr<SyncTestContext> till;
    QTemporaryDir folder;
    // Declared after the folder, so it goes before the temporary directory that holds its ini file
    // is removed.
    std::unique_ptr<Preferences> preferences;
    Clock clock;
    // A good of the server's the till sells, its name and price, and the
    // receivables the till's vouchers post against.
    QString good;
    QString goodName;
    double goodPrice = 0;
    QString receivables;
    int cases = 0;

    // What one case made on the till before its push, by local id.
    struct MadeHere {
        QString customer;
        QString supplier;
        QString product;
        QString account;
        // Set only by the refund case, which needs the original sale as well as the refund. In the
        // other cases it stays empty, and no expected name refers to it.
        QString sale;
    };

    // An empty client for the repositories that are told they are offline.
    static std::shared_ptr<HttpClient> noClient() { return {}; }

    // Answers the first column of each row as text, with SQL NULL as the word "null". No rows give
    // an empty list, so value(0) on the result is then an empty string.
    QStringList rows(const QString& sql, const SqlArgs& args = {}) {
        // The query and its arguments are captured by value, so the work handed to the database
        // holds its own copies.
        return await(till->db->run([sql, args](Session& s) {
            QStringList values;
            for (const ResultRow& row : s.customSelect(sql, args))
                values.append(isNull(row.values().first()) ? QStringLiteral("null")
                                                           : sqlToText(row.values().first()));
            return values;
        }));
    }

    // An empty answer means that no row has this local id. A row without a server id answers
    // "null", as rows() writes it. The table name goes straight into the SQL, so pass only names
    // fixed in this test.
    QString serverIdOf(const QString& table, const QString& id) {
        return rows("SELECT server_id FROM " + table + " WHERE id = ?", {id}).value(0);
    }

    MadeHere makeRecords() {
        // The rows share one database and one server, so the case number keeps names and account
        // codes apart: the first case makes "Till customer 1" and account code "11901", the second
        // "Till customer 2" and "11902".
        const QString tag = QString::number(++cases);
        ContactRepository contacts(*till->db, *till->queue);
        ProductRepository products(*till->db, *till->queue);
        AccountRepository accounts(*till->db);
        MadeHere made;
        made.customer =
            await(contacts.create({.name = "Till customer " + tag, .isCustomer = true}));
        made.supplier =
            await(contacts.create({.name = "Till supplier " + tag, .isSupplier = true}));
        // The quantity of 10 is the starting point for the stock take and for the stock
        // adjustment; the expected "#15" depends on it.
        made.product = await(products.create({.name = "Till good " + tag,
                                              .nameAr = QStringLiteral("صنف"),
                                              .sellingPrice = 4,
                                              .purchasePrice = 2.5,
                                              .quantity = 10}));
        made.account = await(accounts.create(
            {.code = "1190" + tag, .name = "Till box " + tag, .type = "asset", .nature = "debit"}));
        return made;
    }

    // A sale of one good of the server's to the customer made here, on credit.
    QString sell(const MadeHere& made, bool online) {
        // Stays offline even for the online sale: only the order service below is told of
        // `online`, so the two sale cases differ in nothing else.
        VoucherRepository vouchers(*till->db, &noClient, [] { return false; });
        const auto client = [this] { return std::static_pointer_cast<HttpClient>(till->client); };
        // The real client is handed over in both cases; the last argument alone decides whether
        // the service takes itself to be online.
        OrderService sales(*till->db, vouchers, client, [online] { return online; });
        const CartItem line{.productId = good,
                            .name = goodName,
                            .price = goodPrice,
                            .quantity = 1,
                            .maxStock = 1000,
                            .basePrice = goodPrice};
        // The final 0 is the amount paid, which leaves the whole price owed by the customer.
        return await(
            sales.placeOrder(CartState{{line}}, OrderChoices{.customerId = made.customer}, 0));
    }

    // Makes the document on the till: its kind and its local id.
    std::pair<DocumentKind, QString> makeDocument(const QString& document, MadeHere& made) {
        // Takes `made` by reference because the refund case records its original sale there. The
        // name must equal a row's tag in the data function letter for letter. An empty id means
        // the document was not found, which the caller checks.
        const DocumentKind orders{"orders", "/order/list", "orders"};
        const DocumentKind voucherKind{"vouchers", "/vouchers", "vouchers"};
        const auto offline = [] { return false; };
        const QDateTime now = QDateTime::currentDateTime();
        const ReturnItemInput returned{
            .productId = made.product, .productName = "Till good", .quantity = 1, .unitPrice = 4};
        if (document == "sale" || document == "sale made online")
            return {orders, sell(made, document == "sale made online")};
        if (document == "sale's receipt voucher") {
            sell(made, false);
            // The sale makes this voucher itself, so its id has to be looked up. The customer was
            // created for this case alone, so a receipt voucher in that name can only come from
            // the sale just made.
            return {voucherKind,
                    rows("SELECT id FROM vouchers WHERE contact_id = ? AND type = 'RV'",
                         {made.customer})
                        .value(0)};
        }
        if (document == "refund of the sale") {
            // Both documents are still unsent at the push, so the refund can name its sale on the
            // server only once the sale has a server id.
            made.sale = sell(made, false);
            RefundRepository refunds(*till->db);
            // A refund is itself kept as an order, hence the orders kind; it points at the sale
            // through original_order_id.
            return {orders, await(refunds.processRefund(made.sale,
                                                        {RefundItem{.productId = good,
                                                                    .productName = goodName,
                                                                    .quantity = 1,
                                                                    .unitPrice = goodPrice}},
                                                        RefundReason::customerRequest, {}))};
        }
        if (document == "receipt into an account") {
            VoucherRepository vouchers(*till->db, &noClient, offline);
            // Debit and credit are both 12, so the voucher balances. Only the debited account is
            // new; the receivables account came from the server with the first pull.
            return {voucherKind, await(vouchers.create(
                                     QString("Paid in"),
                                     {VoucherItemInput{.accountId = made.account, .debit = 12},
                                      VoucherItemInput{.accountId = receivables, .credit = 12}},
                                     "RV", now, made.customer))};
        }
        if (document == "purchase order") {
            PurchaseOrderRepository purchases(*till->db, &noClient, offline);
            // The supplier and the product are both unknown to the server here, so the order
            // depends on two records of different kinds.
            return {{"purchase_orders", "/purchase/order/list", "purchase_orders"},
                    await(purchases.create(made.supplier, now, std::nullopt, std::nullopt,
                                           {PurchaseOrderItemInput{.productId = made.product,
                                                                   .quantity = 3,
                                                                   .unitPrice = 2.5}}))};
        }
        ReturnRepository returns(*till->db, &noClient, offline, clock);
        if (document == "sales return")
            return {{"sales_returns", "/sales-return/list", "sales_returns"},
                    await(returns.createSalesReturn(made.customer, {returned}, std::nullopt,
                                                    std::nullopt, "cash", now))};
        if (document == "purchase return")
            return {{"purchase_returns", "/purchase-return/list", "purchase_returns"},
                    await(returns.createPurchaseReturn(made.supplier, {returned}, std::nullopt,
                                                       std::nullopt, now))};
        if (document == "stock take") {
            StockTakeRepository takes(*till->db, *till->queue);
            // The scope is the one product made here. The take's lines are not passed in: they are
            // read back from stock_take_items afterwards.
            const QString take = await(takes.create({.date = now,
                                                     .reference = "ST-T" + made.product.left(4),
                                                     .scopeType = "product",
                                                     .scopeValue = made.product}));
            const QString line =
                rows("SELECT id FROM stock_take_items WHERE stock_take_id = ?", {take}).value(0);
            // Counts 7 where the product was made with 10, so the take carries a real difference.
            // The count is entered before the take is completed.
            await(takes.updateItemCount(line, 7));
            await(takes.complete(take));
            return {{"stock_takes", "/stock-take/list", "stock_takes"}, take};
        }
        if (document == "stock adjustment") {
            StockRepository stock(*till->db, *till->queue);
            // An adjustment has no list of its own to check, so the product stands in as the
            // document: made with 10 and adjusted by 5, it must reach the server with 15.
            await(stock.adjustStock({.productId = made.product, .quantity = 5}));
            return {{"products", "/product/list", "products"}, made.product};
        }
        // Reached when a row's tag has no branch above. It ends the program, so no value needs to
        // be returned.
        qFatal("no such document");
    }

private slots:
    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        // Must come before the till is set up, since the till's session and client both use the
        // token this sign-in gets.
        QVERIFY(http->signIn("admin@demo.test", password));
        till = std::make_unique<SyncTestContext>();
        till->auth = AuthState{http->token, simulator.domain, false};
        till->client = simulatorTillClient(simulator, network, http->token,
                                           QStringLiteral("7d0c2a44-0000-4000-8000-00000000c003"));
        // Offline: the till's changes leave only through the pushes below.
        till->connectivitySource->goOffline();
        preferences = std::make_unique<Preferences>(folder.filePath("pulls.ini"));
        // Works on the client directly, so this first pull goes through although the till's
        // connectivity source is already offline. The service is used only here.
        DataSyncService service(till->client, *till->db, SyncTimestamps(*preferences));
        // Replaces the service's waiting with a coroutine that finishes at once, so the pull loses
        // no time to pauses.
        service.setWait(
            [](std::chrono::milliseconds, QObject*) -> QCoro::Task<void> { co_return; });
        SyncStateHolder state;
        QVERIFY(awaitTask(service.syncAll(state)));

        // Picks a good already known to the server, so that in the sale cases the customer is the
        // only unsent record. Services, goods with variants and goods without a price are left
        // out, and the largest stock comes first. If the good or the receivables account is
        // missing the list is empty, and the size check below stops the whole run.
        const auto picked = await(till->db->run([](Session& s) {
            const QList<ResultRow> goods = s.customSelect(
                "SELECT id, name, selling_price FROM products WHERE server_id IS NOT NULL AND "
                "product_type <> 'service' AND has_variants = 0 AND selling_price > 0 "
                "ORDER BY quantity DESC LIMIT 1");
            const SqlValue receivable = s.scalar(
                "SELECT id FROM accounts WHERE default_for = 'accounts_receivable' LIMIT 1");
            return goods.isEmpty() || isNull(receivable)
                       ? QStringList{}
                       : QStringList{goods[0].text("id"), goods[0].text("name"),
                                     QString::number(goods[0].real("selling_price")),
                                     sqlToText(receivable)};
        }));
        QCOMPARE(picked.size(), 4);
        good = picked[0];
        goodName = picked[1];
        goodPrice = picked[2].toDouble();
        receivables = picked[3];
    }

    void cleanupTestCase() { till.reset(); }

    void serverDocumentsNameTheRecordsMadeHere_data() {
        // Tags double as the names makeDocument() chooses by, so a new row needs a branch there
        // too.
        QTest::addColumn<QStringList>("names");
        // Each name: where in the server's document (a dotted path, through
        // any list) = which record made here, or "#" and the value itself.
        QTest::newRow("sale") << QStringList{"customer.id=customer"};
        QTest::newRow("sale made online") << QStringList{"customer.id=customer"};
        QTest::newRow("sale's receipt voucher") << QStringList{"contact.id=customer"};
        QTest::newRow("refund of the sale") << QStringList{"original_order_id=sale"};
        // Two names in one row: the contact in the header and the account inside the list of lines
        // are checked separately.
        QTest::newRow("receipt into an account")
            << QStringList{"contact.id=customer", "voucher_items.account_id=account"};
        QTest::newRow("purchase order")
            << QStringList{"supplier.id=supplier", "items.product_id=product"};
        QTest::newRow("sales return")
            << QStringList{"contact_id=customer", "items.product_id=product"};
        QTest::newRow("purchase return")
            << QStringList{"contact_id=supplier", "items.product_id=product"};
        QTest::newRow("stock take") << QStringList{"items.product_id=product"};
        // The "#" marks a plain value: 10 made plus 5 adjusted.
        QTest::newRow("stock adjustment") << QStringList{"quantity=#15"};
    }
    void serverDocumentsNameTheRecordsMadeHere() {
        QFETCH(QStringList, names);
        // Read before anything is made, so that the document pushed later falls within
        // updated_since and the list leaves out what earlier changes put on the server.
        const QString since = http->get("/sync/last-change").json().value("last_change").toString();
        MadeHere made = makeRecords();
        // Comes after makeRecords(), whose local ids the document is built from, and before the
        // push, so the server has seen neither.
        const auto [kind, document] = makeDocument(QTest::currentDataTag(), made);
        QVERIFY(!document.isEmpty());

        // Zero is the number of failed changes: records and documents must all have been accepted.
        QCOMPARE(pushUntilSettled(*till), 0);
        const QString serverId = serverIdOf(kind.table, document);
        QVERIFY2(!serverId.isEmpty(), qPrintable(document));
        QJsonObject kept;
        for (const QJsonValue& value :
             http->get(kind.listPath, {{"limit", "1000"}, {"updated_since", since}})
                 .json()
                 .value(kind.listKey)
                 .toArray())
            if (idText(value.toObject().value("id")) == serverId)
                kept = value.toObject();
        // Catches a document that the till counts as sent but the server does not list under that
        // id.
        QVERIFY2(!kept.isEmpty(), qPrintable(kind.listPath + " " + serverId));

        // Customers and suppliers share the contacts table, so the two words differ only in which
        // local id they stand for.
        const QHash<QString, QString> tables{{"customer", "contacts"},
                                             {"supplier", "contacts"},
                                             {"product", "products"},
                                             {"account", "accounts"},
                                             {"sale", "orders"}};
        // Built after makeDocument(), because the refund case fills in the sale only there.
        const QHash<QString, QString> ids{{"customer", made.customer},
                                          {"supplier", made.supplier},
                                          {"product", made.product},
                                          {"account", made.account},
                                          {"sale", made.sale}};
        // For "items.product_id=product" the path is "items.product_id" and the record "product",
        // so the expected value is the server_id of made.product in products. For "quantity=#15"
        // it is simply "15", with no lookup.
        for (const QString& name : names) {
            const QString path = name.section('=', 0, 0);
            const QString record = name.section('=', 1);
            const QString expected = record.startsWith('#')
                                         ? record.mid(1)
                                         : serverIdOf(tables.value(record), ids.value(record));
            QVERIFY2(!expected.isEmpty(), qPrintable(record + " has no server id"));
            const QStringList found = valuesAt(kept, path.split('.'));
            // One match is enough, since a path through a list can give several values: the
            // receipt's voucher_items.account_id yields both the account made here and the
            // receivables account.
            QVERIFY2(found.contains(expected), qPrintable(path + ": " + found.join(", ") +
                                                          ", not " + record + " " + expected));
        }
    }
};

LUMORA_TEST_MAIN(TestTenantSimTillReferences)
#include "tst_tenant_sim_till_references.moc"
