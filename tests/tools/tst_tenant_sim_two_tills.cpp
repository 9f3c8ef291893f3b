// Two tills of one shop against the tenant simulator over real HTTPS, each
// with its own database file: both sell the same amount in the same minute
// while offline and take a return of each sale, then push and pull in every
// order. Each till keeps its own sales under their own server ids, gets the
// other's as sales of their own, and the server records each return against
// the sale it was made from. A return made on one till reads the same on the
// other, and goods marked received on one come into both tills' stock with
// the next pull. A till that has not pulled cannot undo the other's
// approval of a voucher or a purchase order: its refused change brings the
// server's copy back at once. A role moved from one account to another
// leaves one account holding it on both tills, which sell whatever they
// hold, and a move to an account the server refuses leaves it where it was.

#include "core/api/tenant_http_client.h"
#include "core/data/document_numbers.h"
#include "core/db/app_database.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/pos/data/order_service.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/reports/data/daily_sales_repository.h"
#include "features/returns/data/return_repository.h"
#include "simulator_process.h"
#include "simulator_till_client.h"
#include "support/await.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>

namespace {

const QString password = QStringLiteral("pw-123456");

} // namespace

class TestTenantSimTwoTills : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    std::unique_ptr<SimulatorClient> http;
    QNetworkAccessManager network;
    qint64 teaServer = 0;
    // The product's name on the server, which the tills hold it under too.
    QString teaName;
    int cases = 0;

    // The codes of the accounts holding the main cash role, on a till and on the server.
    static inline const QString holders =
        QStringLiteral("SELECT code FROM accounts WHERE default_for = 'main_cash' ORDER BY code");
    QStringList serverHolders() {
        QStringList codes;
        for (const auto& value :
             http->get("/accounts", {{"limit", "1000"}}).json().value("accounts").toArray())
            if (value.toObject().value("default_for").toString() == "main_cash")
                codes.append(value.toObject().value("code").toString());
        return codes;
    }

    std::shared_ptr<TenantHttpClient> tenantClient(const QString& deviceId) {
        return simulatorTillClient(simulator, network, http->token, deviceId);
    }

    // One till: its own file, queue and push engine, offline but for its
    // pushes, and its own pull times.
    struct Till {
        Till(TestTenantSimTwoTills& test, const QString& deviceId)
            : client(test.tenantClient(deviceId)) {
            device.auth = AuthState{test.http->token, test.simulator.domain, false};
            device.client = client;
            device.connectivitySource->goOffline();
            name = test.teaName;
            tea =
                catalogue_records::product(*device.db, {.name = test.teaName,
                                                        .serverId = QString::number(test.teaServer),
                                                        .quantity = 1000});
        }

        SyncTestContext device;
        std::shared_ptr<TenantHttpClient> client;
        QTemporaryDir folder;
        Preferences preferences{folder.filePath(QStringLiteral("pulls.ini"))};
        Clock clock;
        AccountRepository accounts{*device.db};
        VoucherRepository vouchers{*device.db, [] { return std::shared_ptr<HttpClient>(); },
                                   [] { return false; }};
        OrderService sales{*device.db, vouchers, [] { return std::shared_ptr<HttpClient>(); },
                           [] { return false; }};
        ReturnRepository returns{*device.db, [] { return std::shared_ptr<HttpClient>(); },
                                 [] { return false; }, clock};
        PurchaseOrderRepository purchases{*device.db, [] { return std::shared_ptr<HttpClient>(); },
                                          [] { return false; }};
        QString tea;
        QString name;
        QStringList sold;

        // `quantity` teas at `price`, queued.
        QString sell(double price, double quantity = 2) {
            const CartItem teas{.productId = tea,
                                .name = name,
                                .price = price,
                                .quantity = quantity,
                                .maxStock = 1000,
                                .basePrice = price};
            sold.append(
                await(sales.placeOrder(CartState{{teas}}, OrderChoices{}, quantity * price)));
            return sold.last();
        }

        // One of the sale's teas back, queued, the sale's id in its notes.
        void returnOne(const QString& sale, double price) {
            await(returns.createSalesReturn(std::nullopt,
                                            {ReturnItemInput{.productId = tea,
                                                             .productName = name,
                                                             .quantity = 1,
                                                             .unitPrice = price,
                                                             .orderId = sale}},
                                            sale, std::nullopt, QStringLiteral("cash"),
                                            QDateTime::currentDateTime()));
        }

        qint64 scalar(const QString& sql) {
            return sqlToInteger(await(device.db->run([sql](Session& s) { return s.scalar(sql); })));
        }

        // Pushes until no change is left to send; answers how many failed.
        qint64 push() { return pushUntilSettled(device); }

        void pull() {
            pullEach({&DataSyncService::syncOrders, &DataSyncService::syncSalesReturns});
        }

        using Pull = QCoro::Task<void> (DataSyncService::*)();
        void pullEach(std::initializer_list<Pull> pulls) {
            DataSyncService service(client, *device.db, SyncTimestamps(preferences));
            for (const Pull pull : pulls)
                awaitTask((service.*pull)());
        }

        // The local id of the account of that code.
        QString account(const QString& code) {
            return rows("SELECT id FROM accounts WHERE code = '" + code + "'").value(0);
        }

        // The code of the account the receipt voucher of the sale debits with its cash.
        QString cashAccountOfSale(const QString& sale) {
            return rows("SELECT a.code FROM vouchers v JOIN voucher_items i ON i.voucher_id = v.id "
                        "JOIN accounts a ON a.id = i.account_id WHERE v.description = 'POS Sale "
                        "#" +
                        document_numbers::saleMadeUnder(sale) + "' AND i.debit > 0")
                .join(',');
        }

        // Every row of a query, its columns joined by " ".
        QStringList rows(const QString& sql) {
            return await(device.db->run([sql](Session& s) {
                QStringList lines;
                for (const ResultRow& row : s.customSelect(sql)) {
                    QStringList cells;
                    for (const SqlValue& cell : row.values())
                        cells.append(isNull(cell) ? QStringLiteral("null") : sqlToText(cell));
                    lines.append(cells.join(' '));
                }
                return lines;
            }));
        }
    };

private slots:
    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        QVERIFY(http->signIn("admin@demo.test", password));
        for (const auto& value :
             http->get("/product/list", {{"limit", "500"}}).json().value("products").toArray()) {
            const QJsonObject product = value.toObject();
            if (product.value("has_variants").toBool() ||
                product.value("item_type").toString() == "service")
                continue;
            teaServer = product.value("id").toInteger();
            teaName = product.value("name").isObject()
                          ? product.value("name").toObject().value("en").toString()
                          : product.value("name").toString();
        }
        QVERIFY(teaServer > 0 && !teaName.isEmpty());
        QCOMPARE(
            http->send("POST", "/product/update", {{"id", teaServer}, {"quantity", 100000}}).status,
            200);
    }

    void sameAmountSameMinuteInEveryOrder_data() {
        QTest::addColumn<QStringList>("steps");
        QStringList steps{"A pull", "A push", "B pull", "B push"};
        std::sort(steps.begin(), steps.end());
        do
            QTest::newRow(qPrintable(steps.join(", "))) << steps;
        while (std::next_permutation(steps.begin(), steps.end()));
    }

    void sameAmountSameMinuteInEveryOrder() {
        QFETCH(QStringList, steps);
        // Every sale of the case at one price of its own: sales of other
        // cases, still on the server, match none.
        const double price = 3.74 + 0.01 * ++cases;
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-00000000a001"));
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-00000000b002"));
        // Each till: a sale with its return, and a second sale whose return
        // is made just before the till's push, after whatever it pulled.
        for (Till* till : {&a, &b}) {
            till->returnOne(till->sell(price), price);
            till->sell(price);
        }
        for (const QString& step : steps) {
            Till& till = step.startsWith('A') ? a : b;
            if (step.endsWith("push")) {
                till.returnOne(till.sold.last(), price);
                QCOMPARE(till.push(), 0);
            } else {
                till.pull();
            }
        }
        // Both come back and catch up.
        QCOMPARE(a.push(), 0);
        QCOMPARE(b.push(), 0);
        a.pull();
        b.pull();

        // The server: each sale once, under the local id it was made with,
        // and each return against the sale it was made from.
        QHash<QString, QString> saleByLocalId;
        for (const auto& value :
             http->get("/order/list", {{"limit", "1000"}}).json().value("orders").toArray()) {
            const QJsonObject order = value.toObject();
            const QString localId = order.value("local_id").toString();
            if (!(a.sold + b.sold).contains(localId))
                continue;
            QVERIFY2(!saleByLocalId.contains(localId), qPrintable(localId + " sent twice"));
            saleByLocalId.insert(localId, idText(order.value("id")));
        }
        QCOMPARE(saleByLocalId.size(), 4);
        QHash<QString, QString> returnedSale;
        for (const auto& value : http->get("/sales-return/list", {{"limit", "1000"}})
                                     .json()
                                     .value("sales_returns")
                                     .toArray()) {
            const QJsonObject back = value.toObject();
            const QString sale = back.value("notes").toString();
            if (!saleByLocalId.contains(sale))
                continue;
            QCOMPARE(idText(back.value("order_id")), saleByLocalId.value(sale));
            returnedSale.insert(idText(back.value("id")), idText(back.value("order_id")));
        }
        QCOMPARE(returnedSale.size(), 4);

        for (Till* till : {&a, &b}) {
            // Its own sales under their own server ids, the other's as sales of their own.
            for (const QString& sale : till->sold)
                QCOMPARE(till->rows("SELECT server_id FROM orders WHERE id = '" + sale + "'"),
                         QStringList{saleByLocalId.value(sale)});
            Till* other = till == &a ? &b : &a;
            for (const QString& sale : other->sold)
                QCOMPARE(till->rows("SELECT COUNT(*) FROM orders WHERE server_id = '" +
                                    saleByLocalId.value(sale) + "' AND id <> '" + sale + "'"),
                         QStringList{"1"});
            QCOMPARE(till->rows("SELECT server_id FROM orders WHERE server_id IS NOT NULL "
                                "GROUP BY server_id HAVING COUNT(*) > 1"),
                     QStringList());
            // Every return here names the sale the server records it against.
            const QStringList returns =
                till->rows("SELECT r.server_id, o.server_id FROM sales_returns r "
                           "JOIN orders o ON o.id = r.order_id WHERE r.server_id IN ('" +
                           QStringList(returnedSale.keys()).join("', '") + "')");
            QCOMPARE(returns.size(), 4);
            for (const QString& line : returns)
                QCOMPARE(line.section(' ', 1), returnedSale.value(line.section(' ', 0, 0)));
        }
    }

    // A return made and approved on A reads the same on B after a sync: the
    // body sent carries no totals and no names, and the server keeps the
    // figures A computed (3 × 6.50 and 2.925 of tax rounded to 2.93: 22.43)
    // and names its line by its product. A sales return counts alike in both
    // tills' daily sales.
    void aReturnReadsTheSameOnBothTills_data() {
        QTest::addColumn<bool>("sales");
        QTest::newRow("sales return") << true;
        QTest::newRow("purchase return") << false;
    }
    void aReturnReadsTheSameOnBothTills() {
        QFETCH(bool, sales);
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-00000000a003"));
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-00000000b004"));
        ReturnItemInput line{.productId = a.tea,
                             .productName = teaName,
                             .quantity = 3,
                             .unitPrice = 6.5,
                             .tax = 2.925};
        const QDateTime now = QDateTime::currentDateTime();
        QString id;
        if (sales) {
            const QString sale = a.sell(6.5, 3);
            line.orderId = sale;
            id = await(a.returns.createSalesReturn(std::nullopt, {line}, std::nullopt, std::nullopt,
                                                   QStringLiteral("cash"), now, sale));
            await(a.returns.approveSalesReturn(id));
        } else {
            id = await(a.returns.createPurchaseReturn(std::nullopt, {line}, std::nullopt,
                                                      std::nullopt, now));
            await(a.returns.approvePurchaseReturn(id));
        }
        QCOMPARE(a.push(), 0);
        for (Till* till : {&a, &b})
            till->pullEach({&DataSyncService::syncOrders, &DataSyncService::syncSalesReturns,
                            &DataSyncService::syncPurchaseReturns});

        const QString table = sales ? "sales_returns" : "purchase_returns";
        const QString serverId =
            a.rows("SELECT server_id FROM " + table + " WHERE id = '" + id + "'").value(0);
        QVERIFY(!serverId.isEmpty() && serverId != "null");
        const QString header = "SELECT total_amount, tax_amount, status FROM " + table +
                               " WHERE server_id = '" + serverId + "'";
        const QString lines =
            "SELECT i.product_name, i.quantity, i.unit_price, i.tax, i.total FROM " +
            (sales ? QString("sales_return_items") : QString("purchase_return_items")) +
            " i JOIN " + table + " r ON r.id = i." +
            (sales ? QString("sales_return_id") : QString("purchase_return_id")) +
            " WHERE r.server_id = '" + serverId + "' ORDER BY i.rowid";
        QCOMPARE(a.rows(header), QStringList{"22.43 2.93 approved"});
        QCOMPARE(b.rows(header), a.rows(header));
        QCOMPARE(a.rows(lines), QStringList{teaName + " 3 6.5 2.93 22.43"});
        QCOMPARE(b.rows(lines), a.rows(lines));
        if (!sales)
            return;
        const auto today = [](Till& till) {
            return await(till.device.db->run([](Session& s) {
                const QDate day = QDate::currentDate();
                return DailySalesRepository::select(s, day, day).entries;
            }));
        };
        QCOMPARE(today(a).size(), qsizetype(1));
        QCOMPARE(today(b), today(a));
    }

    // Marking an order received changes no stock on the till that marks it;
    // the server receives the goods, and the next pull brings the ordered
    // quantity into both tills' stock.
    void goodsMarkedReceivedReachBothTillsWithTheNextPull() {
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-00000000a005"));
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-00000000b006"));
        a.pullEach({&DataSyncService::syncContacts});
        const QString supplier =
            a.rows("SELECT id FROM contacts WHERE is_supplier = 1 AND server_id IS NOT NULL "
                   "ORDER BY rowid LIMIT 1")
                .value(0);
        QVERIFY(!supplier.isEmpty());
        const auto serverStock = [this] {
            for (const auto& value :
                 http->get("/product/list", {{"limit", "500"}}).json().value("products").toArray())
                if (value.toObject().value("id").toInteger() == teaServer)
                    return value.toObject().value("quantity").toDouble();
            return -1.0;
        };
        const double before = serverStock();
        const QString order = await(a.purchases.create(
            supplier, QDateTime::currentDateTime(), std::nullopt, std::nullopt,
            {PurchaseOrderItemInput{.productId = a.tea, .quantity = 7, .unitPrice = 2}}));
        await(a.purchases.approve(order));
        await(a.purchases.markReceived(order));
        const QString stock = "SELECT quantity FROM products WHERE id = ";
        QCOMPARE(a.rows(stock + "'" + a.tea + "'").value(0).toDouble(), 1000.0);
        QCOMPARE(a.push(), 0);
        QCOMPARE(serverStock(), before + 7);
        for (Till* till : {&a, &b}) {
            till->pullEach({&DataSyncService::syncProducts});
            QCOMPARE(till->rows(stock + "'" + till->tea + "'").value(0).toDouble(), before + 7);
        }
    }

    // B has not pulled since A approved a voucher and a purchase order it
    // holds as drafts: its deletion of the voucher and its rewrite of the
    // order are refused by the server ("Only draft ..."), which the push
    // counts as done, and its next pull brings both back as A left them.
    void aStaleTillCannotUndoTheOthersApproval() {
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-00000000a007"));
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-00000000b008"));
        for (Till* till : {&a, &b})
            till->pullEach({&DataSyncService::syncAccounts, &DataSyncService::syncContacts});
        const QString supplier =
            a.rows("SELECT id FROM contacts WHERE is_supplier = 1 AND server_id IS NOT NULL "
                   "ORDER BY rowid LIMIT 1")
                .value(0);
        QVERIFY(!supplier.isEmpty());
        const QString voucher = await(
            a.vouchers.create(QStringLiteral("Top-up of the drawer"),
                              {VoucherItemInput{.accountId = a.account("1111"), .debit = 12.5},
                               VoucherItemInput{.accountId = a.account("1112"), .credit = 12.5}},
                              QStringLiteral("JV"), QDateTime::currentDateTime()));
        const QString order = await(a.purchases.create(
            supplier, QDateTime::currentDateTime(), std::nullopt, std::nullopt,
            {PurchaseOrderItemInput{.productId = a.tea, .quantity = 3, .unitPrice = 2}}));
        QCOMPARE(a.push(), 0);
        const QString voucherServer =
            a.rows("SELECT server_id FROM vouchers WHERE id = '" + voucher + "'").value(0);
        const QString orderServer =
            a.rows("SELECT server_id FROM purchase_orders WHERE id = '" + order + "'").value(0);
        QVERIFY(!voucherServer.isEmpty() && voucherServer != "null");
        QVERIFY(!orderServer.isEmpty() && orderServer != "null");
        const std::initializer_list<Till::Pull> documents{&DataSyncService::syncVouchers,
                                                          &DataSyncService::syncPurchaseOrders};
        b.pullEach(documents);
        const QString voucherHere = "SELECT v.status, COUNT(i.id), SUM(i.debit) FROM vouchers v "
                                    "JOIN voucher_items i ON i.voucher_id = v.id WHERE "
                                    "v.server_id = '" +
                                    voucherServer + "' GROUP BY v.id";
        const QString orderHere =
            "SELECT o.status, i.quantity FROM purchase_orders o JOIN purchase_order_items i ON "
            "i.purchase_order_id = o.id WHERE o.server_id = '" +
            orderServer + "'";
        QCOMPARE(b.rows(voucherHere), QStringList{"draft 2 12.5"});
        QCOMPARE(b.rows(orderHere), QStringList{"draft 3"});

        await(a.vouchers.approveVoucher(voucher));
        await(a.purchases.approve(order));
        QCOMPARE(a.push(), 0);
        // B, stale, deletes the voucher and rewrites the order's line.
        const QString bVoucher =
            b.rows("SELECT id FROM vouchers WHERE server_id = '" + voucherServer + "'").value(0);
        const QString bOrder =
            b.rows("SELECT id FROM purchase_orders WHERE server_id = '" + orderServer + "'")
                .value(0);
        await(b.vouchers.deleteVoucher(bVoucher));
        await(b.purchases.update(
            bOrder, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            {PurchaseOrderItemInput{.productId = b.tea, .quantity = 5, .unitPrice = 2}}));
        QCOMPARE(b.push(), 0);
        QCOMPARE(b.rows("SELECT entity_type, status FROM sync_queue WHERE entity_id IN ('" +
                        bVoucher + "', '" + bOrder + "') ORDER BY entity_type"),
                 QStringList({"purchase_order completed", "voucher completed"}));

        // The server keeps both as A approved them.
        const auto onServer = [this](const QString& path, const QString& list, const QString& id) {
            for (const auto& value :
                 http->get(path, {{"limit", "1000"}}).json().value(list).toArray())
                if (idText(value.toObject().value("id")) == id)
                    return value.toObject();
            return QJsonObject();
        };
        const QJsonObject voucherThere = onServer("/vouchers", "vouchers", voucherServer);
        QCOMPARE(voucherThere.value("status").toString(), "approved");
        const QJsonObject orderThere =
            onServer("/purchase/order/list", "purchase_orders", orderServer);
        QCOMPARE(orderThere.value("status").toString(), "approved");
        const QJsonArray lines = orderThere.value("items").toArray();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().toObject().value("quantity").toDouble(), 3.0);

        // B's next pull brings them back as the server holds them.
        b.pullEach(documents);
        QCOMPARE(b.rows(voucherHere), QStringList{"approved 2 12.5"});
        QCOMPARE(b.rows(orderHere), QStringList{"approved 3"});
        QCOMPARE(a.rows(voucherHere), b.rows(voucherHere));
    }

    // B has not pulled since A approved a voucher or a purchase order it holds
    // as a draft, or pulled only after its own change: its deletion of the
    // voucher, or its rewrite of the order's line (3 → 5), is refused as no
    // longer a draft. The push counts it as done, the sync log tells that it
    // was not applied, and B holds the document as the server does, lines
    // included, at once: no later pull would bring it (the server's copy does
    // not change again).
    void aRefusedChangeBringsTheServersCopyBack_data() {
        QTest::addColumn<bool>("voucher");
        QTest::addColumn<bool>("pullBeforePush");
        QTest::newRow("voucher deleted") << true << false;
        QTest::newRow("voucher deleted, pulled before the push") << true << true;
        QTest::newRow("order rewritten") << false << false;
        QTest::newRow("order rewritten, pulled before the push") << false << true;
    }
    void aRefusedChangeBringsTheServersCopyBack() {
        QFETCH(bool, voucher);
        QFETCH(bool, pullBeforePush);
        const QString row = QString::number(++cases).rightJustified(4, '0');
        Till a(*this, "7d0c2a44-0000-4000-8000-0000000ca" + row.right(3));
        Till b(*this, "7d0c2a44-0000-4000-8000-0000000cb" + row.right(3));
        for (Till* till : {&a, &b})
            till->pullEach({&DataSyncService::syncAccounts, &DataSyncService::syncContacts});
        const Till::Pull documents =
            voucher ? &DataSyncService::syncVouchers : &DataSyncService::syncPurchaseOrders;
        QString made;
        if (voucher) {
            made = await(a.vouchers.create(
                QStringLiteral("Float of the drawer"),
                {VoucherItemInput{.accountId = a.account("1111"), .debit = 7.25},
                 VoucherItemInput{.accountId = a.account("1112"), .credit = 7.25}},
                QStringLiteral("JV"), QDateTime::currentDateTime()));
        } else {
            const QString supplier =
                a.rows("SELECT id FROM contacts WHERE is_supplier = 1 AND server_id IS NOT NULL "
                       "ORDER BY rowid LIMIT 1")
                    .value(0);
            made = await(a.purchases.create(
                supplier, QDateTime::currentDateTime(), std::nullopt, std::nullopt,
                {PurchaseOrderItemInput{.productId = a.tea, .quantity = 3, .unitPrice = 4}}));
        }
        QCOMPARE(a.push(), 0);
        const QString table = voucher ? "vouchers" : "purchase_orders";
        const QString serverId =
            a.rows("SELECT server_id FROM " + table + " WHERE id = '" + made + "'").value(0);
        QVERIFY(!serverId.isEmpty() && serverId != "null");
        const QString here =
            voucher ? "SELECT v.status, v.synced, COUNT(i.id), SUM(i.debit) FROM vouchers v "
                      "JOIN voucher_items i ON i.voucher_id = v.id WHERE v.server_id = '" +
                          serverId + "' GROUP BY v.id"
                    : "SELECT o.status, o.synced, COUNT(i.id), SUM(i.quantity), SUM(i.total) "
                      "FROM purchase_orders o JOIN purchase_order_items i ON "
                      "i.purchase_order_id = o.id WHERE o.server_id = '" +
                          serverId + "' GROUP BY o.id";
        b.pullEach({documents});
        QCOMPARE(b.rows(here), QStringList{voucher ? "draft 1 2 7.25" : "draft 1 1 3 12"});

        if (voucher)
            await(a.vouchers.approveVoucher(made));
        else
            await(a.purchases.approve(made));
        QCOMPARE(a.push(), 0);
        const QString stale =
            b.rows("SELECT id FROM " + table + " WHERE server_id = '" + serverId + "'").value(0);
        if (voucher)
            await(b.vouchers.deleteVoucher(stale));
        else
            await(b.purchases.update(
                stale, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                {PurchaseOrderItemInput{.productId = b.tea, .quantity = 5, .unitPrice = 4}}));
        if (pullBeforePush)
            b.pullEach({documents});
        QCOMPARE(b.push(), 0);

        const QString entity = voucher ? "voucher" : "purchase_order";
        QCOMPARE(b.rows("SELECT status FROM sync_queue WHERE entity_id = '" + stale + "'"),
                 QStringList{"completed"});
        // Before any further pull: the server's copy, once.
        QCOMPARE(b.rows(here), QStringList{voucher ? "approved 1 2 7.25" : "approved 1 1 3 12"});
        QCOMPARE(b.rows("SELECT COUNT(*) FROM " + table + " WHERE server_id = '" + serverId + "'"),
                 QStringList{"1"});
        // The sync log tells that the change was not applied.
        const auto told =
            std::find_if(b.device.activity.entries().cbegin(), b.device.activity.entries().cend(),
                         [&](const SyncLogEntry& entry) { return entry.localEntityId == stale; });
        QVERIFY(told != b.device.activity.entries().cend());
        QCOMPARE(told->entityType, entity);
        QCOMPARE(told->status, QStringLiteral("failed"));
        QVERIFY2(told->errorMessage.value_or(QString()).startsWith("Not applied: Only draft "),
                 qPrintable(told->errorMessage.value_or("none")));
        b.pullEach({documents});
        QCOMPARE(b.rows(here), a.rows(here));
    }

    // A moves the main cash role to a new account of a code B has given an
    // account of its own meanwhile: the server refuses that creation, and the
    // role's removal from the account that held it, sent only after the
    // creation, fails with it. The server keeps the role where it was, so B
    // sells with its receipt voucher after its pull, and A holds the role
    // there again and sells into it too.
    void aRoleMovedToARefusedAccountStaysWhereItWas() {
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-00000000a011"));
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-00000000b012"));
        for (Till* till : {&a, &b})
            till->pullEach({&DataSyncService::syncAccounts});
        await(b.accounts.create(
            {.code = "1105", .name = "Second drawer", .type = "asset", .nature = "debit"}));
        QCOMPARE(b.push(), 0);

        const QString drawer =
            await(a.accounts.create({.code = "1105",
                                     .name = "Drawer",
                                     .type = "asset",
                                     .nature = "debit",
                                     .defaultFor = AccountRepository::mainCash}));
        QCOMPARE(a.rows(holders), QStringList{"1105"});
        QCOMPARE(a.push(), 2);
        const QStringList failed =
            a.rows("SELECT entity_id, error_message FROM sync_queue WHERE status = 'failed' "
                   "ORDER BY id");
        QCOMPARE(failed.size(), 2);
        QVERIFY2(failed[0].startsWith(drawer + " ") &&
                     failed[0].contains("The code has already been taken."),
                 qPrintable(failed[0]));
        QVERIFY2(failed[1].startsWith(a.account("1111") + " ") &&
                     failed[1].contains("was refused: The code has already been taken."),
                 qPrintable(failed[1]));

        QCOMPARE(serverHolders(), QStringList{"1111"});
        QCOMPARE(a.rows(holders), QStringList{"1111"});
        for (Till* till : {&a, &b}) {
            till->pullEach({&DataSyncService::syncAccounts});
            QCOMPARE(till->rows(holders), QStringList{"1111"});
            QCOMPARE(till->cashAccountOfSale(till->sell(3.3)), "1111");
        }
    }

    // A moves the main cash role from one account to another: the server
    // takes it off the first (its update sends the role as null), so both
    // tills hold it on one account after their pull, and sell into it. A
    // till that still holds it on two accounts sells too, into the active
    // one of the lowest code, and logs that choice.
    void aMovedRoleLeavesOneHolderAndTwoStillSell() {
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-00000000a009"));
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-00000000b010"));
        for (Till* till : {&a, &b})
            till->pullEach({&DataSyncService::syncAccounts});
        QCOMPARE(a.rows(holders), QStringList{"1111"});
        const auto withRole = [&a](const QString& code, std::optional<QString> role) {
            const Account stored = *await(a.accounts.getById(a.account(code)));
            await(a.accounts.update(stored.id,
                                    AccountInput{.code = stored.code,
                                                 .name = stored.name,
                                                 .nameAr = stored.nameAr,
                                                 .type = stored.type,
                                                 .nature = stored.nature,
                                                 .parentId = stored.parentId,
                                                 .isParent = stored.isParent,
                                                 .defaultFor = role,
                                                 .subType = stored.subType,
                                                 .openingBalance = stored.openingBalance}));
        };
        withRole("1111", std::nullopt);
        withRole("1112", AccountRepository::mainCash);
        QCOMPARE(a.push(), 0);
        // The server's chart, and the next full sync's back to its first state.
        const auto restore = qScopeGuard([this] {
            for (const auto& value :
                 http->get("/accounts", {{"limit", "1000"}}).json().value("accounts").toArray()) {
                const QString code = value.toObject().value("code").toString();
                if (code == "1111" || code == "1112")
                    http->send("PUT", "/accounts",
                               {{"id", value.toObject().value("id")},
                                {"default_for", code == "1111" ? QJsonValue("main_cash")
                                                               : QJsonValue("petty_cash")}});
            }
        });
        QCOMPARE(serverHolders(), QStringList{"1112"});
        for (Till* till : {&a, &b}) {
            till->pullEach({&DataSyncService::syncAccounts});
            QCOMPARE(till->rows(holders), QStringList{"1112"});
            QCOMPARE(till->cashAccountOfSale(till->sell(4.1)), "1112");
        }

        // B holds the role on two accounts, as before the server cleared it.
        await(b.device.db->run([](Session& s) {
            s.customUpdate("UPDATE accounts SET default_for = 'main_cash' WHERE code = '1111'", {},
                           {"accounts"});
        }));
        QCOMPARE(b.rows(holders), QStringList({"1111", "1112"}));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^2 accounts hold the role main_cash .*taking "
                                                "1111 "));
        QCOMPARE(b.cashAccountOfSale(b.sell(4.1)), "1111");
        QCOMPARE(b.push(), 0);
    }
};

LUMORA_TEST_MAIN(TestTenantSimTwoTills)
#include "tst_tenant_sim_two_tills.moc"
