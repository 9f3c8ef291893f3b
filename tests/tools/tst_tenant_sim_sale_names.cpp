// A size, a unit, a conversion of a unit the server holds or a cash account
// made on a till and not sent yet, sold on that till offline or online (the
// record's creation still queued), the sale then refunded or returned in
// part; then the push to the tenant simulator over real HTTPS, and pulls on
// both tills. The server's sale, refund and return name the record the till
// named, and the server's stock and both tills' stock agree: the sale took
// its units off the size, a box or a crate took its twelve pieces, and what
// came back went back the same way.

#include "core/utils/clock.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/catalogue/data/unit_conversion_repository.h"
#include "features/catalogue/data/unit_repository.h"
#include "features/orders/data/order_repository.h"
#include "features/pos/data/order_service.h"
#include "features/products/data/product_variant_repository.h"
#include "features/returns/data/return_repository.h"
#include "simulator_till.h"
#include "support/test_main.h"

#include <QJsonArray>

namespace {

// Given both to the simulator at its start and to signIn, so the two must stay the same value.
const QString password = QStringLiteral("pw-sale-names");

} // namespace

// The tills, their databases and the simulator live through the whole run, and no row starts from
// an empty state. A row therefore makes goods and a record under a name of its own, makes the
// documents on till A, lets the push carry them, and reads the result back from the server and
// from both tills. Till B writes nothing; it shows what another till learns by pulling.
class TestTenantSimSaleNames : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    // Acts on the server directly, beside the tills. The tills copy its token when they are built,
    // so it has to be signed in before them.
    std::unique_ptr<SimulatorClient> http;
    QNetworkAccessManager network;
    // The server's unit the cases' goods are counted in.
    qint64 pieceServer = 0;
    // Raised once per data row and put into every name and account code the row makes, as in "Case
    // goods 7" or code "11197". Without it the lookups by name could find an earlier row's goods.
    int cases = 0;

    // One till. Its writers send directly only while `online`; the push
    // sends the rest.
    struct Till : SimulatorTill {
        // Reads test.http->token at once: http must exist and be signed in by then.
        Till(TestTenantSimSaleNames& test, const QString& deviceId)
            : SimulatorTill(test.simulator, test.network, test.http->token, deviceId) {}

        // Read by the lambdas below at every call, so a change takes effect on the next write
        // without building the repositories again.
        bool online = false;
        Clock clock;
        // Gets no client and reports itself offline whatever `online` says, so vouchers are left
        // to the push in the online rows too.
        VoucherRepository vouchers{*device.db, [] { return std::shared_ptr<HttpClient>(); },
                                   [] { return false; }};
        // Takes `vouchers` by reference, as `returns` takes `clock`, so both must stay declared
        // above their users. The lambdas hold `this`; a Till must not be moved once built, which
        // is why the test keeps it behind a unique_ptr.
        OrderService sales{
            *device.db, vouchers,
            [this] { return online ? std::shared_ptr<HttpClient>(client) : nullptr; },
            [this] { return online; }};
        ReturnRepository returns{
            *device.db, [this] { return online ? std::shared_ptr<HttpClient>(client) : nullptr; },
            [this] { return online; }, clock};
        // Takes the database alone, with no client to send through: a refund is written locally in
        // the online rows as well.
        RefundRepository refunds{*device.db};

        // Pulls both tables that hold a quantity: a size is counted in product_variants and its
        // goods in products, and the last checks of a row compare both.
        void pullStock() {
            awaitTask(pulls.syncProducts());
            awaitTask(pulls.syncProductVariants());
        }
    };

    // Till A makes the records and documents. Both are null until initTestCase has signed in.
    std::unique_ptr<Till> a;
    std::unique_ptr<Till> b;

    // The server's list at `path` under `key`, changed since `since`.
    QJsonArray serverList(const QString& path, const QString& key, const QString& since) {
        // `since` keeps the answer to what the current row changed, so the limit of 1000 is not
        // used up by earlier records. A reply without `key` gives an empty array, not an error.
        return http->get(path, {{"limit", "1000"}, {"updated_since", since}})
            .json()
            .value(key)
            .toArray();
    }
    QJsonObject serverRecord(const QString& path, const QString& key, const QString& since,
                             const QString& serverId) {
        for (const QJsonValue& value : serverList(path, key, since))
            if (idText(value.toObject().value("id")) == serverId)
                return value.toObject();
        // An empty object means the server's list lacks the record. Its fields then read as empty
        // text or 0, so a caller must either check isEmpty or compare with a value that can be
        // neither.
        return {};
    }

private slots:
    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        QVERIFY(http->signIn("admin@demo.test", password));
        a = std::make_unique<Till>(*this, "7d0c2a44-0000-4000-8000-00000000a094");
        b = std::make_unique<Till>(*this, "7d0c2a44-0000-4000-8000-00000000b094");
        for (Till* till : {a.get(), b.get()}) {
            // Replaces the pause the pulls would make with a coroutine that ends at once, so the
            // test does not sit out real waiting times.
            till->pulls.setWait(
                [](std::chrono::milliseconds, QObject*) -> QCoro::Task<void> { co_return; });
            SyncStateHolder state;
            // The full pull has to come before the rows: they look up units and the main cash
            // account in the till's own database.
            QVERIFY(awaitTask(till->pulls.syncAll(state)));
        }
        // Which unit it is does not matter, as long as the server holds it; the order by name
        // makes the choice repeatable. An empty result turns into 0 and is caught by the check
        // that follows.
        pieceServer = a->text("SELECT server_id FROM units WHERE server_id IS NOT NULL "
                              "ORDER BY name LIMIT 1")
                          .toLongLong();
        QVERIFY(pieceServer > 0);
        // The cash account rows move this default to an account of their own, so there must be one
        // to move.
        QVERIFY(!a->text("SELECT id FROM accounts WHERE default_for = 'main_cash'").isEmpty());
    }

    void cleanupTestCase() {
        // Closes the tills while the simulator is still running and the network manager still
        // exists.
        a.reset();
        b.reset();
    }

    void theServerAndBothTillsHoldWhatTheTillNamed_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("document");
        // Four records, two modes and three documents make 24 rows. The cash account rows stand
        // last because each leaves its own account as till A's main cash default, which rows after
        // it would then sell into.
        for (const char* record : {"size", "unit", "conversion", "cash account"})
            for (const bool online : {false, true})
                for (const char* document : {"sale", "refund", "return"})
                    QTest::addRow("%s, %s, %s", record,
                                  online ? "online with its creation queued" : "offline", document)
                        << QString(record) << online << QString(document);
    }

    void theServerAndBothTillsHoldWhatTheTillNamed() {
        QFETCH(QString, record);
        QFETCH(bool, online);
        QFETCH(QString, document);
        const QString tag = QString::number(++cases);
        // Taken before the row makes anything, so that the server lists asked for later include
        // all of the row's records.
        const QString since = http->get("/sync/last-change").json().value("last_change").toString();

        // Goods of the server's, 100 pieces, that both tills know.
        const SimReply created = http->send("POST", "/product/store",
                                            {{"name", "Case goods " + tag},
                                             {"selling_price", 5},
                                             {"purchase_price", 3},
                                             {"quantity", 100},
                                             {"unit_id", pieceServer}});
        // The goods are made on the server itself and so have a server id before the sale. What
        // the sale has to wait for is then the record under test, not its goods.
        QVERIFY2(created.status < 300, created.body.constData());
        for (Till* till : {a.get(), b.get()})
            till->pullStock();
        // The local id till A gave the goods; the name finds one product because of the tag.
        const QString goods =
            a->text("SELECT id FROM products WHERE name = ?", {"Case goods " + tag});
        QVERIFY(!goods.isEmpty());

        // The record, made on till A and not sent.
        CartItem line{.productId = goods,
                      .name = "Case goods " + tag,
                      .price = 5,
                      .quantity = 2,
                      .maxStock = 1000,
                      .basePrice = 5};
        // One of the two sold comes back. For a box or a crate this is one whole box, since the
        // unit and its factor are added below.
        RefundItem back{
            .productId = goods, .productName = line.name, .quantity = 1, .unitPrice = 5};
        ReturnItemInput returned{
            .productId = goods, .productName = line.name, .quantity = 1, .unitPrice = 5};
        QString made;
        // The stock the record's goods are counted on, and what it holds.
        QString stockTable = "products";
        // The expected quantity, worked out by hand beside the code under test. After the sale it
        // is 10 - 2 = 8 for a size, 100 - 2 × 12 = 76 for a unit or conversion, and 100 - 2 = 98
        // for a cash account.
        double stock = 100;
        if (record == "size") {
            // The repository gets the till's queue and no client, so the creation waits there and
            // the size has just its local id when it is sold.
            ProductVariantRepository variants(*a->device.db, *a->device.queue);
            made = await(variants.create(
                             goods, {.name = "Large " + tag, .sellingPrice = 5, .quantity = 10}))
                       .id;
            // The sale, the refund and the return must name the same size, or the pieces would
            // come back to other stock than they left.
            line.variantId = back.variantId = returned.variantId = made;
            line.variantName = "Large " + tag;
            stockTable = "product_variants";
            stock = 10 - 2;
        } else if (record == "unit" || record == "conversion") {
            UnitRepository units(*a->device.db, *a->device.queue);
            UnitConversionRepository conversions(*a->device.db, *a->device.queue);
            if (record == "unit") {
                // Here both the unit and its conversion are still unsent; in the crate's case the
                // conversion alone is.
                made = await(units.create({.name = "Box " + tag}));
            } else {
                // A unit of the server's that the tills know, with no
                // conversion yet: the sale names it by its server id.
                const SimReply crate =
                    http->send("POST", "/unit/store", {{"name", "Crate " + tag}});
                QVERIFY2(crate.status < 300, crate.body.constData());
                for (Till* till : {a.get(), b.get()})
                    awaitTask(till->pulls.syncUnits());
                made = a->text("SELECT id FROM units WHERE name = ?", {"Crate " + tag});
                QVERIFY(!made.isEmpty());
            }
            const QString piece =
                a->text("SELECT id FROM units WHERE server_id = ?", {QString::number(pieceServer)});
            // One box or crate holds twelve pieces. The goods are counted in pieces, so the sale
            // has to multiply by this factor.
            await(conversions.create(piece, made, 12));
            // Besides naming the unit, a set unitId is what the code further down tests to tell
            // boxes and crates from the other records.
            line.unitId = back.unitId = made;
            line.unitName = "Box " + tag;
            line.conversionFactor = 12;
            // The refund stays at quantity 1 with factor 12, while the return below says the same
            // amount as 12 pieces.
            back.conversionFactor = 12;
            // A return takes back base units.
            returned.quantity = 12;
            stock = 100 - 24;
        } else {
            AccountRepository accounts(*a->device.db);
            // Takes the default from its present holder, so that the account made next is the one
            // the sale's cash goes to.
            await(a->device.db->run([](Session& s) {
                s.customUpdate("UPDATE accounts SET default_for = NULL "
                               "WHERE default_for = 'main_cash'",
                               {}, {"accounts"});
            }));
            made = await(accounts.create({.code = "1119" + tag,
                                          .name = "Till box " + tag,
                                          .type = "asset",
                                          .nature = "debit",
                                          .defaultFor = QString("main_cash")}));
            stock = 100 - 2;
        }

        // Sold, then part of it back, all on A before its push.
        a->online = online;
        // Two at 5 each, paid in full with 10. The price is per unit sold, so a box costs the same
        // 5 here.
        const QString sale =
            await(a->sales.placeOrder(CartState{{line}}, OrderChoices{}, line.price * 2));
        // Holds for the online rows too: the server cannot be told of a sale whose record it does
        // not know yet, so the sale must wait even with a connection.
        QCOMPARE(a->text("SELECT synced FROM orders WHERE id = ?", {sale}), QString("0"));
        QString takenBack;
        if (document == "refund") {
            takenBack = await(a->refunds.processRefund(sale, {back}, RefundReason::other, {}));
            // One box adds 12 and makes 76 into 88; otherwise one piece makes 8 into 9 or 98 into
            // 99. The return below adds the same.
            stock += line.unitId ? 12 : 1;
        } else if (document == "return") {
            returned.orderId = sale;
            takenBack = await(a->returns.createSalesReturn(std::nullopt, {returned}, std::nullopt,
                                                           std::nullopt, "cash",
                                                           QDateTime::currentDateTime(), sale));
            // Approved before the push as well, so the server has to receive both the return and
            // its approval; its status is checked below.
            await(a->returns.approveSalesReturn(takenBack));
            stock += line.unitId ? 12 : 1;
        }
        // From here on the push does the sending, in the online rows as in the offline ones.
        a->online = false;
        // A size's quantity is kept under the size's own id, the rest under the goods'.
        const QString stockId = record == "size" ? made : goods;
        QCOMPARE(a->number("SELECT quantity FROM " + stockTable + " WHERE id = ?", {stockId}),
                 stock);

        // Has to run before the server ids below are read: the sale was still unsent until now.
        QCOMPARE(pushUntilSettled(a->device), 0);

        // The server's documents name the record, the refund and the return
        // the sale.
        const QString madeServer = a->text("SELECT server_id FROM " +
                                               QString(record == "size" ? "product_variants"
                                                       : line.unitId    ? "units"
                                                                        : "accounts") +
                                               " WHERE id = ?",
                                           {made});
        const QString saleServer = a->text("SELECT server_id FROM orders WHERE id = ?", {sale});
        QVERIFY(!madeServer.isEmpty() && !saleServer.isEmpty());
        const QJsonObject sold = serverRecord("/order/list", "orders", since, saleServer);
        QVERIFY2(!sold.isEmpty(), qPrintable(saleServer));
        // A dotted path into the server's order. The cash account is named by the order's own
        // "type", the size and unit by its lines.
        const QString named = record == "size" ? "order_details.variant_id"
                              : line.unitId    ? "order_details.unit_id"
                                               : "type";
        // One line was sold, so exactly one value is expected; a second line, or an id other than
        // the record's, fails.
        QCOMPARE(valuesAt(sold, named.split('.')), QStringList{madeServer});
        if (document == "refund") {
            // A refund is stored as an order of its own, so its server id comes from the orders
            // table and the server shows it in the order list.
            const QString refundServer =
                a->text("SELECT server_id FROM orders WHERE id = ?", {takenBack});
            const QJsonObject refund = serverRecord("/order/list", "orders", since, refundServer);
            QCOMPARE(idText(refund.value("original_order_id")), saleServer);
            // For a cash account the link to the sale is all that is compared on the refund.
            if (record != "cash account")
                QCOMPARE(valuesAt(refund, named.split('.')), QStringList{madeServer});
        } else if (document == "return") {
            const QString returnServer =
                a->text("SELECT server_id FROM sales_returns WHERE id = ?", {takenBack});
            const QJsonObject kept =
                serverRecord("/sales-return/list", "sales_returns", since, returnServer);
            QVERIFY2(!kept.isEmpty(), qPrintable(returnServer));
            QCOMPARE(kept.value("status").toString(), QString("approved"));
            QCOMPARE(idText(kept.value("order_id")), saleServer);
            // The return was given a variant but no unit, its amount being in pieces, so a size is
            // the one record its lines can name.
            if (record == "size")
                QCOMPARE(valuesAt(kept, {"items", "variant_id"}), QStringList{madeServer});
        }

        // The stock, on the server and on both tills after their pulls.
        const QString goodsServer = a->text("SELECT server_id FROM products WHERE id = ?", {goods});
        const QJsonObject serverGoods =
            serverRecord("/product/list", "products", since, goodsServer);
        // No expected stock is 0, so goods missing from the server's list, which would read as 0,
        // fail here as well. For a size the goods' own quantity must follow the size's: 8 or 9, no
        // longer 100.
        QCOMPARE(serverGoods.value("quantity").toDouble(), stock);
        if (record == "size") {
            const QJsonObject serverSize =
                serverRecord("/product-variant/list", "variants", since, madeServer);
            QCOMPARE(serverSize.value("quantity").toDouble(), stock);
        }
        // Looks the goods up by server id, which both tills share. Till A held this figure before
        // its push already, so its pull must not take the sale off a second time.
        for (Till* till : {a.get(), b.get()}) {
            till->pullStock();
            QCOMPARE(
                till->number("SELECT quantity FROM products WHERE server_id = ?", {goodsServer}),
                stock);
            if (record == "size")
                QCOMPARE(till->number("SELECT quantity FROM product_variants WHERE server_id = ?",
                                      {madeServer}),
                         stock);
        }
    }
};

LUMORA_TEST_MAIN(TestTenantSimSaleNames)
#include "tst_tenant_sim_sale_names.moc"
