/*
 * Places sales through the order service and checks both ends: the requests that reach the fake
 * server and the rows left in the till's database. A sale is checked first (server ids, amounts,
 * stock), then written with its items, stock change, receipt voucher and queue entry, and only
 * then sent. A confirmation marks it synced, a missing answer leaves it to the push, and a refusal
 * takes the writes back. Tests seed rows and set the connection, the server's answer and the
 * checkout choices before placing, since the sale reads them at that moment. They compare rows as
 * text, which shows the stored number type as well.
 */
#include "core/sync/sync_queue_dao.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/pos/data/checkout_lookups.h"
#include "features/pos/data/order_service.h"
#include "features/pos/providers/cart_notifier.h"
#include "features/pos/providers/checkout_state.h"
#include "features/pos/ui/pos_feature.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/raw_sqlite.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"
#include "till_fixture.h"

#include <QSignalSpy>
#include <QTcpServer>

namespace {

// The path as the server receives it, prefix included. The fake server's list of applied changes
// and the sync queue name the bare endpoint instead.
const QString placePath = FakeSyncServer::apiPrefix + OrderService::endpoint;

// A signed-in point of sale over a real database file and the fake tenant
// server on loopback: a chart with cash, bank, receivable and revenue
// accounts, a customer, a box of 12 pieces and two products.
struct Fixture : TillFixture {
    // Local ids. A sent body names the same records by their server ids, 17 for the customer and 7
    // for the box.
    QString customer = "c-1";
    QString box = "u-box";

    Fixture() {
        exec("INSERT INTO contacts (id, server_id, name, is_customer) "
             "VALUES ('c-1', '17', 'Walk-in', 1)");
        exec("INSERT INTO units (id, server_id, name) VALUES ('u-box', '7', 'Box')");
        product("p-tea", "501", "Tea", 5, 10, 15);
        product("p-nails", "502", "Nails", 30, 1, 0);
        // The sale finds its accounts by role, not by code or name: taking away the holder of a
        // role changes the voucher or prevents it.
        account("a-cash", "1110", "Cash", "main_cash", "11");
        account("a-receivable", "1210", "Receivable", "accounts_receivable", "12");
        account("a-revenue", "4100", "Revenue", "sales_revenue", "41");
    }

    void exec(const QString& sql) {
        await(ctx.db->run([sql](Session& s) { s.customStatement(sql); }));
    }
    void product(const QString& id, const std::optional<QString>& serverId, const QString& name,
                 double stock, double price, double tax) {
        auto row = ProductsCompanion::insert(id, name, price);
        row.serverId = serverId;
        row.quantity = stock;
        // Cost is 60% of the price: 6 for tea at 10 and 0.6 for one nail at 1, which agrees with
        // the cart lines below.
        row.purchasePrice = price * 0.6;
        row.tax = tax;
        await(ctx.db->insert(ctx.db->products(), row));
    }
    // A variant without a server id stands for one made on this till and not sent yet.
    void variant(const QString& id, const QString& productId, const QString& name,
                 const std::optional<QString>& serverId, double stock, bool active = true) {
        auto row = ProductVariantsCompanion::insert(id, productId, name);
        row.serverId = serverId;
        row.quantity = stock;
        row.active = active;
        await(ctx.db->insert(ctx.db->productVariants(), row));
    }
    // Type and side are the same for all accounts, revenue included. The tests tell accounts apart
    // by role and name.
    void account(const QString& id, const QString& code, const QString& name, const QString& role,
                 const QString& serverId) {
        auto row = AccountsCompanion::insert(id, code, name, "asset", "debit");
        row.defaultFor = role;
        row.serverId = serverId;
        await(ctx.db->insert(ctx.db->accounts(), row));
    }

    // Every row of a query, its columns joined by " ".
    QStringList rows(const QString& sql) {
        return await(ctx.db->run([sql](Session& s) {
            QStringList lines;
            for (const ResultRow& row : s.customSelect(sql)) {
                QStringList cells;
                for (const SqlValue& cell : row.values()) {
                    // Reals are written as JSON reals and other values as plain text, so a real 5
                    // reads "5.0" and an integer 0 reads "0". The expected strings rely on this to
                    // show which kind of number was stored.
                    const double* real = std::get_if<double>(&cell);
                    cells.append(isNull(cell) ? QStringLiteral("null")
                                 : real       ? QString::fromUtf8(formatJsonReal(*real))
                                              : sqlToText(cell));
                }
                lines.append(cells.join(' '));
            }
            return lines;
        }));
    }
    // A missing row gives an empty string, which fails the comparison instead of reading past the
    // end.
    QString stock(const QString& table, const QString& id) {
        return rows("SELECT quantity FROM " + table + " WHERE id = '" + id + "'").value(0);
    }
    QStringList voucherLines() {
        // A line has its amount on one side and zero on the other, so debit + credit is the amount
        // whichever side it is. Only draft receipt vouchers count, in the order their lines were
        // inserted.
        return rows("SELECT CASE WHEN debit > 0 THEN 'debit' ELSE 'credit' END, account_name, "
                    "i.debit + i.credit, i.description FROM voucher_items i JOIN vouchers v ON "
                    "v.id = i.voucher_id WHERE v.type = 'RV' AND v.status = 'draft' "
                    "ORDER BY i.rowid");
    }
    QList<RecordedRequest> placed() { return ctx.api.server.requestsTo(placePath); }

    // The checkout's choices are read at the time of the call, so a test sets customer, method and
    // coupon first. A refused sale throws out of here.
    QString place(const QList<CartItem>& lines, double paid) {
        return await(service.placeOrder(CartState{lines}, checkout.orderChoices(), paid));
    }
};

// The default two pieces come to 2 × 10 = 20, plus 15% tax of 3, so 23 is the full payment used
// throughout.
CartItem tea(double quantity = 2) {
    return {.productId = "p-tea",
            .name = "Tea",
            .price = 10,
            .purchasePrice = 6,
            .quantity = quantity,
            .tax = 15,
            .maxStock = 5,
            .basePrice = 10,
            .basePurchasePrice = 6};
}

// Boxes of 12 nails, priced per box.
CartItem boxesOfNails(double boxes = 2) {
    // A box costs 12 × 1 = 12 and was bought at 12 × 0.6 = 7.2. Two boxes come to 24 in money and
    // also take 24 pieces of the 30 in stock.
    return {.productId = "p-nails",
            .name = "Nails",
            .price = 12,
            .purchasePrice = 7.2,
            .quantity = boxes,
            .maxStock = 30,
            .unitId = QString("u-box"),
            .unitName = QString("Box"),
            .conversionFactor = 12,
            .basePrice = 1,
            .basePurchasePrice = 0.6};
}

CartItem variantLine(const QString& productId, const QString& product, const QString& variantId,
                     const QString& variant, double quantity = 1) {
    // Untaxed and sold at 5 apiece; fields that are not named keep their defaults. Designated
    // initializers must follow the order in which the members are declared.
    return {.productId = productId,
            .variantId = variantId,
            .name = product,
            .variantName = variant,
            .price = 5,
            .quantity = quantity,
            .maxStock = 10,
            .basePrice = 5};
}

// Returns an empty string when the call succeeds, so one comparison covers both outcomes. Anything
// not derived from std::exception passes through.
QString errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// A loopback port where nothing listens.
quint16 closedPort() {
    QTcpServer probe;
    // Listening without a port number lets the system choose a free one. The probe closes when the
    // function returns, so connecting to that port is then refused at once instead of timing out.
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// The exact text matters, not just the values. Customer 17 and the cash account, 11 under "type",
// are numbers while the product id is text, and amounts keep a decimal point. The line's tax is
// the amount, 2 × 10 × 15% = 3.0, not the rate.
const QString teaBody =
    R"({"user_id":17,"type":11,"paid_amount":23.0,"collected_cash":23.0,"payment_method":"cash",)"
    R"("coupon_code":null,"coupon_discount":0,"source":"pos","cart":[{"id":"501","quantity":2.0,)"
    R"("price":10.0,"purchase_price":6.0,"tax":3.0,"discount":0.0}]})";
// Quantity and price are per box, and the unit is named by its server id. The stock effect of 24
// pieces does not appear in the body.
const QString nailsBody =
    R"({"user_id":17,"type":11,"paid_amount":24.0,"collected_cash":24.0,"payment_method":"cash",)"
    R"("coupon_code":null,"coupon_discount":0,"source":"pos","cart":[{"id":"502","quantity":2.0,)"
    R"("price":12.0,"purchase_price":7.2,"tax":0.0,"discount":0.0,"unit_id":"7"}]})";

// The body of an order placed under a local id at `madeAt`: the server keeps
// the id and names it in its lists, and dates the sale by that time.
QString asSent(const QString& body, const QString& id, const QDateTime& madeAt) {
    // Cuts off the closing brace, adds the two fields and closes the object again, so they must
    // come last and in this order. The time is in UTC, in whole seconds.
    return body.chopped(1) + ",\"order_date\":\"" + madeAt.toUTC().toString(Qt::ISODate) +
           "\",\"local_id\":\"" + id + "\"}";
}

} // namespace

// Needed so that the answer column can hold an optional response, with an empty one meaning that
// no answer comes.
Q_DECLARE_METATYPE(std::optional<FakeResponse>)

class TestOrderService : public QObject {
    Q_OBJECT

private slots:
    void placeOrderSendsOrQueuesAndWrites_data() {
        QTest::addColumn<bool>("online");
        // None: the server cannot be reached.
        QTest::addColumn<std::optional<FakeResponse>>("answer");
        QTest::addColumn<bool>("boxes");
        QTest::addColumn<QString>("error");
        // "server_id synced" of the order row, empty when none is written.
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("queued");

        // Takes the body as raw text, so a number such as 1.234567e6 reaches the till exactly as
        // written here instead of being formatted anew.
        const auto created = [](const QByteArray& body) {
            return std::optional(FakeResponse::text(201, body, "application/json"));
        };
        QTest::newRow("offline") << false << std::optional<FakeResponse>() << false << ""
                                 << "null 0" << true;
        // The server's id may come as data.id, id or order_id, and as a number or as text. The
        // same plain digits are stored in each case.
        QTest::newRow("201 data.id number")
            << true << created(R"({"data":{"id":77}})") << false << ""
            << "77 1" << false;
        QTest::newRow("201 id text") << true << created(R"({"id":"77"})") << false << ""
                                     << "77 1" << false;
        // Seven digits, because a double printed with the usual six significant ones would turn
        // into 1.23457e+06 and lose the id.
        QTest::newRow("201 large number")
            << true << created(R"({"data":{"id":1234567}})") << false << ""
            << "1234567 1" << false;
        QTest::newRow("201 order_id real")
            << true << created(R"({"order_id":1.234567e6})") << false << ""
            << "1234567 1" << false;
        // A 201 confirms the sale even without an id: the order is synced but has no server id.
        // Its voucher then has nothing to name the sale by on the server, so it waits for the
        // push.
        QTest::newRow("201 without id") << true << created("{}") << false << ""
                                        << "null 1" << false;
        // In these refusals the reason is taken from "message" or "error", then from the raw body,
        // and for an empty body from a fixed phrase. The status is part of the error in each.
        QTest::newRow("422 message")
            << true
            << std::optional(FakeResponse::json(422, JsonObject{{"message", "Closed till"}}))
            << false << "Server rejected order (422): Closed till"
            << "" << false;
        QTest::newRow("409 error")
            << true << std::optional(FakeResponse::json(409, JsonObject{{"error", "Duplicate"}}))
            << false << "Server rejected order (409): Duplicate"
            << "" << false;
        QTest::newRow("422 neither")
            << true << std::optional(FakeResponse::json(422, JsonObject{{"code", 5}})) << false
            << R"(Server rejected order (422): {"code":5})"
            << "" << false;
        QTest::newRow("422 text") << true << std::optional(FakeResponse::text(422, "No such till"))
                                  << false << "Server rejected order (422): No such till"
                                  << "" << false;
        QTest::newRow("422 nothing") << true << std::optional(FakeResponse::empty(422)) << false
                                     << "Server rejected order (422): Order rejected by server"
                                     << "" << false;
        // Unlike a 4xx refusal, a server failure does not end the sale. No error reaches the
        // caller, the message is dropped and the order waits in the queue.
        QTest::newRow("503") << true
                             << std::optional(FakeResponse::json(503, JsonObject{{"message", "x"}}))
                             << false << ""
                             << "null 0" << true;
        // Online but without an answer: the test points the client at a closed port, so the
        // request fails although the till believes it is connected.
        QTest::newRow("connection error") << true << std::optional<FakeResponse>() << false << ""
                                          << "null 0" << true;
        QTest::newRow("2 boxes of 12") << true << created(R"({"data":{"id":78}})") << true << ""
                                       << "78 1" << false;
    }
    // One sale checked from end to end: error, request, order and item rows, stock, voucher and
    // queue. The columns give only what differs between the cases.
    void placeOrderSendsOrQueuesAndWrites() {
        QFETCH(bool, online);
        QFETCH(std::optional<FakeResponse>, answer);
        QFETCH(bool, boxes);
        QFETCH(QString, error);
        QFETCH(QString, order);
        QFETCH(bool, queued);
        Fixture f;
        // The sale clock, not the wall clock, dates the sale.
        f.saleTime = f.saleTime.addSecs(-7200);
        f.checkout.setCustomer(f.customer, QString("Walk-in"));
        if (!online)
            f.ctx.connectivitySource->goOffline();
        // A given answer is scripted on the server. Online without one, the tenant domain is moved
        // to a closed port and a new client is made with the changed sign-in data.
        if (answer)
            f.ctx.api.server.on("POST", placePath, *answer);
        else if (online) {
            f.ctx.auth.tenantDomain = "127.0.0.1:" + QString::number(closedPort());
            f.ctx.client =
                std::make_shared<TenantHttpClient>(f.ctx.api.environment, f.ctx.auth, nullptr);
        }
        const CartItem line = boxes ? boxesOfNails() : tea();
        const double total = boxes ? 24 : 23;

        QString id;
        // When placing throws, the assignment does not happen and id stays empty, which the checks
        // below use to recognise a refused sale.
        QCOMPARE(errorOf([&] { id = f.place({line}, total); }), error);

        const QList<RecordedRequest> sent = f.placed();
        // A 503 or 422 still counts as one request. Offline and with a closed port the server sees
        // none.
        QCOMPARE(sent.size(), online && answer ? 1 : 0);
        // A refused order is not written; its request still named its id.
        const QString localId = sent.isEmpty() ? id : sent.first().json()["local_id"].toString();
        QVERIFY(!localId.isEmpty());
        if (!id.isEmpty())
            QCOMPARE(localId, id);
        const QString body = asSent(boxes ? nailsBody : teaBody, localId, f.saleTime);
        QString key;
        if (!sent.isEmpty()) {
            QCOMPARE(QString::fromUtf8(sent.first().body), body);
            key = QString::fromUtf8(sent.first().header("Idempotency-Key"));
            QVERIFY(!key.isEmpty());
        }
        const QString stockAfter = f.stock("products", line.productId);
        // After a refusal no trace may remain: no order, item, voucher or queue entry, and the
        // stock is back at its starting value.
        if (order.isEmpty()) {
            QVERIFY(f.rows("SELECT id FROM orders").isEmpty());
            QVERIFY(f.rows("SELECT id FROM order_items").isEmpty());
            QVERIFY(f.voucherLines().isEmpty());
            QVERIFY(f.rows("SELECT id FROM sync_queue").isEmpty());
            QCOMPARE(stockAfter, boxes ? "30.0" : "5.0");
            return;
        }
        // Read as one line: id, then "server_id synced" from the data row, then the amounts. Nails
        // give 24.0 with no tax; tea gives 23.0 with 3.0 of it tax.
        QCOMPARE(f.rows("SELECT id, server_id, synced, order_amount, total_tax, total_discount, "
                        "order_status, payment_method, customer_id, coupon_code, "
                        "coupon_discount, paid_amount, source FROM orders"),
                 QStringList{id + " " + order + (boxes ? " 24.0 0.0" : " 23.0 3.0") +
                             " 0.0 completed cash c-1 null 0.0" + (boxes ? " 24.0" : " 23.0") +
                             " pos"});
        // The item keeps the quantity as sold, 2 boxes with the factor 12 beside it, not 24
        // pieces. A line without a unit has no factor at all.
        QCOMPARE(f.rows("SELECT order_id, product_id, variant_id, product_name, quantity, price, "
                        "purchase_price, tax, discount, unit_id, unit_quantity, "
                        "conversion_factor FROM order_items"),
                 QStringList{id + (boxes ? " p-nails null Nails 2.0 12.0 7.2 0.0 0.0 u-box 2.0 12.0"
                                         : " p-tea null Tea 2.0 10.0 6.0 3.0 0.0 null 2.0 null")});
        // Stock moves in base units: 30 − 2 × 12 = 6 nails, and 5 − 2 = 3 tea.
        QCOMPARE(stockAfter, boxes ? "6.0" : "3.0");
        // The sale, its voucher and the body sent carry one time.
        const QString madeAt = QString::number(f.saleTime.toSecsSinceEpoch());
        QCOMPARE(f.rows("SELECT created_at FROM orders"), QStringList{madeAt});
        QCOMPARE(f.rows("SELECT voucher_date FROM vouchers"), QStringList{madeAt});
        // The voucher names the sale by the first eight characters of its local id in capitals, so
        // the text is known even before the server gives an id.
        const QString sale = "POS Sale #" + id.left(8).toUpper();
        const QString amount = boxes ? "24.0" : "23.0";
        QCOMPARE(f.voucherLines(), QStringList({"debit Cash " + amount + " " + sale,
                                                "credit Revenue " + amount + " " + sale}));
        // Queued with the sale, under the key of its request: done once the
        // server confirmed it, else waiting for the push.
        const QStringList queue =
            f.rows("SELECT entity_id, operation, endpoint, method, priority, payload, "
                   "idempotency_key FROM sync_queue WHERE entity_type = 'order' AND status " +
                   QString(queued ? "= 'pending'" : "= 'completed'"));
        QCOMPARE(queue.size(), 1);
        // The queued payload must be the same text as the body sent directly, so that a repeat
        // under the same key is the same request.
        QVERIFY(queue.first().startsWith(id + " create /pos/place/order POST 0 " + body + " "));
        // The key is the last column, so it is whatever follows the last space. Without a request
        // there is no key to compare it with.
        if (!key.isEmpty())
            QCOMPARE(queue.first().section(' ', -1), key);
        // Its receipt voucher names the sale: it goes directly only once the
        // server holds the sale, by the server's id, else it waits for the
        // push under the sale's local id.
        const QString saleServerId = order.section(' ', 0, 0);
        const QList<RecordedRequest> vouchers =
            f.ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + "/vouchers");
        // Whether already sent or still waiting, the voucher's queue entry names the sale by its
        // local id; the server's id is put in only for the request.
        QCOMPARE(f.rows("SELECT json_extract(payload, '$.order_id') FROM sync_queue WHERE "
                        "entity_type = 'voucher'"),
                 QStringList{id});
        if (saleServerId == "null") {
            QVERIFY(vouchers.isEmpty());
            QCOMPARE(f.rows("SELECT status FROM sync_queue WHERE entity_type = 'voucher'"),
                     QStringList{"pending"});
        } else {
            QCOMPARE(vouchers.size(), 1);
            // Serialized to text so that the type shows: the id must go out as the number 77 even
            // where the server had answered with the string "77".
            QCOMPARE(QString::fromUtf8(vouchers.first().json()["order_id"].serialize()),
                     saleServerId);
        }
    }

    // The server stored the order but its answer did not come back: the queued order
    // carries the direct request's key, so the push is not applied again.
    void lostAnswerIsAppliedOnceByThePush() {
        Fixture f;
        // The order is stored on the server, but the till gets a 504 and cannot tell that from a
        // lost request. Other paths are stored and answered normally.
        f.ctx.sync.setScript([](const RecordedRequest& request) {
            if (request.path == placePath)
                return FakeSyncServer::Outcome::storedThen(
                    FakeResponse::json(504, JsonObject{{"message", "Gateway timeout"}}));
            return FakeSyncServer::Outcome::stored();
        });
        const QString id = f.place({tea()}, 23);
        QCOMPARE(f.rows("SELECT synced FROM orders"), QStringList{"0"});
        // Removes the script before the push, so the repeated order gets an ordinary answer.
        f.ctx.sync.setScript({});
        await(f.ctx.engine().pushPending());

        QList<FakeSyncServer::Applied> orders;
        for (const auto& applied : f.ctx.sync.applied())
            if (applied.path == OrderService::endpoint)
                orders.append(applied);
        // Two deliveries under one key, the direct request and the push, but a single applied
        // order. With a fresh key for the push the server would hold the sale twice.
        QCOMPARE(orders.size(), 1);
        QCOMPARE(f.ctx.sync.deliveries(orders.first().idempotencyKey), 2);
        // The id given to the stored order reaches the till with the push, which completes the row
        // that the 504 had left unsynced.
        QCOMPARE(f.rows("SELECT server_id, synced FROM orders WHERE id = '" + id + "'"),
                 QStringList{QString::number(orders.first().serverId) + " 1"});
    }

    // A sale is written before it goes out: one the till cannot write is
    // never sent, so the server never holds a sale the till does not; each
    // written sale goes out under a key of its own.
    void aSaleTheTillCannotWriteIsNeverSent() {
        Fixture f;
        // Makes the write of the order row fail with a chosen message, in place of a disk that is
        // really full. A temporary trigger belongs to the connection that made it and leaves the
        // database file alone.
        f.exec("CREATE TEMP TRIGGER full_disk BEFORE INSERT ON orders "
               "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
        QCOMPARE(errorOf([&] { f.place({tea()}, 23); }), QString("database or disk is full"));
        QVERIFY(f.placed().isEmpty());
        f.exec("DROP TRIGGER full_disk");
        const QString first = f.place({tea()}, 23);
        const QString second = f.place({tea()}, 23);

        QCOMPARE(f.placed().size(), 2);
        // The two carts are identical, so a key derived from the contents would make the server
        // take the second sale for a repeat of the first.
        QVERIFY(f.placed()[0].header("Idempotency-Key") != f.placed()[1].header("Idempotency-Key"));
        int heldOrders = 0;
        for (const auto& applied : f.ctx.sync.applied())
            heldOrders += applied.path == OrderService::endpoint ? 1 : 0;
        QCOMPARE(heldOrders, 2);
        QCOMPARE(f.rows("SELECT COUNT(*) FROM orders WHERE synced = 1"), QStringList{"2"});
        QVERIFY(first != second);
        // 5 − 2 − 2 = 1: only the two written sales took stock, the failed one took none.
        QCOMPARE(f.stock("products", "p-tea"), QString("1.0"));
    }

    void aRefusedCartGetsANewKey() {
        Fixture f;
        int calls = 0;
        // The counter covers all requests, vouchers too. The first one is the order, so only that
        // is refused and whatever follows is stored.
        f.ctx.sync.setScript([&calls](const RecordedRequest&) {
            return ++calls == 1 ? FakeSyncServer::Outcome::refused(FakeResponse::json(
                                      422, JsonObject{{"message", "Till closed"}}))
                                : FakeSyncServer::Outcome::stored();
        });
        QCOMPARE(errorOf([&] { f.place({tea()}, 23); }),
                 QString("Server rejected order (422): Till closed"));
        f.place({tea()}, 23);
        QCOMPARE(f.placed().size(), 2);
        // A refusal ends the life of its key: trying the same cart again is a new sale to the
        // server, not a repeat of the refused one.
        QVERIFY(f.placed()[0].header("Idempotency-Key") != f.placed()[1].header("Idempotency-Key"));
        QCOMPARE(f.rows("SELECT synced FROM orders"), QStringList{"1"});
    }

    void unsyncedProductsAreNamedPerLine() {
        Fixture f;
        // The product itself lacks a server id while both of its variants have one. That alone
        // stops the sale, even online.
        f.product("p-shirt", std::nullopt, "Shirt", 0, 5, 0);
        f.variant("v-red", "p-shirt", "Red", QString("61"), 5);
        f.variant("v-blue", "p-shirt", "Blue", QString("62"), 5);
        QCOMPARE(errorOf([&] {
                     f.place({variantLine("p-shirt", "Shirt", "v-red", "Red"),
                              variantLine("p-shirt", "Shirt", "v-blue", "Blue")},
                             10);
                 }),
                 "Please sync data before placing orders. Unsynced: Shirt, Shirt");
        QVERIFY(f.placed().isEmpty());
        QVERIFY(f.rows("SELECT id FROM orders").isEmpty());
    }

    void stockIsCheckedInBaseUnitsBeforeSending() {
        Fixture f;
        // Lowered in the database only; the cart line still says 30. The check must therefore read
        // the stored stock, and compare it with 2 × 12 = 24 pieces rather than with 2 boxes.
        f.exec("UPDATE products SET quantity = 20 WHERE id = 'p-nails'");
        QCOMPARE(errorOf([&] { f.place({boxesOfNails()}, 24); }),
                 "Insufficient stock for Nails (available: 20.0, requested: 24.0)");
        QVERIFY(f.placed().isEmpty());
        QVERIFY(f.rows("SELECT id FROM orders").isEmpty());
    }

    // While its request is out, the sale is already held: its order unsynced,
    // its stock taken, its creation queued. The server's confirmation makes
    // it synced; no answer leaves it to the push; a refusal undoes all of it,
    // the stock coming back.
    void theSaleIsHeldWhileItIsOut_data() {
        // The status alone decides the outcome. The order and queue columns are lists because a
        // refused sale leaves no row, which is an empty list and not an empty string.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QStringList>("queue");
        QTest::newRow("confirmed")
            << 201 << "" << QStringList{"90 1"} << "3.0" << QStringList{"order completed"};
        QTest::newRow("no answer")
            << 503 << "" << QStringList{"null 0"} << "3.0" << QStringList{"order pending"};
        QTest::newRow("refused") << 422 << "Server rejected order (422): Closed" << QStringList{}
                                 << "5.0" << QStringList{};
    }
    void theSaleIsHeldWhileItIsOut() {
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(QStringList, order);
        QFETCH(QString, stock);
        QFETCH(QStringList, queue);
        Fixture f;
        const QString path = f.ctx.databasePath;
        QStringList whileOut;
        f.ctx.api.server.on("POST", placePath, [&](const RecordedRequest&) {
            // Runs while the till is waiting for its answer. A separate connection sees only what
            // has been committed, so a row found here proves that the sale was written before the
            // request went out.
            RawSqlite file(path);
            whileOut = file.column("SELECT o.synced || ' ' || p.quantity || ' ' || q.status FROM "
                                   "orders o, products p, sync_queue q WHERE p.id = 'p-tea' AND "
                                   "q.entity_type = 'order' AND q.entity_id = o.id");
            // One body serves the three cases: the id is used for the 201 and the message for the
            // 422.
            return FakeResponse::json(status, JsonObject{{"id", 90}, {"message", "Closed"}});
        });
        QCOMPARE(errorOf([&] { f.place({tea()}, 23); }), error);
        // Unsynced, 5 − 2 = 3 in stock, and the queue entry marked as in progress rather than
        // pending while the direct request runs.
        QCOMPARE(whileOut, QStringList{"0 3.0 in_progress"});
        QCOMPARE(f.rows("SELECT server_id, synced FROM orders"), order);
        QCOMPARE(f.stock("products", "p-tea"), stock);
        QCOMPARE(f.rows("SELECT entity_type, status FROM sync_queue WHERE entity_type = 'order' "
                        "ORDER BY id"),
                 queue);
        // The order row and the stock were compared above; the items, the voucher and the
        // voucher's queue entry have to disappear with them.
        if (!error.isEmpty()) {
            QVERIFY(f.rows("SELECT id FROM order_items").isEmpty());
            QVERIFY(f.rows("SELECT id FROM vouchers").isEmpty());
            QVERIFY(f.rows("SELECT id FROM sync_queue").isEmpty());
        }
    }

    // A variant line takes its stock from the variant and leaves the product
    // at the sum of its active variants; a variant made here and not sent yet
    // is named by its local id (the push puts its server id in its place).
    void variantLinesMoveVariantsAndNameThem() {
        Fixture f;
        // The product's own stock is 0 to begin with, yet the sale goes through, because what a
        // variant line needs is the variant's stock.
        f.product("p-shirt", QString("600"), "Shirt", 0, 5, 0);
        f.variant("v-red", "p-shirt", "Red", QString("61"), 5);
        f.variant("v-blue", "p-shirt", "Blue", std::nullopt, 4);
        f.variant("v-green", "p-shirt", "Green", QString("63"), 100, false);
        // Offline, so that the body can be read from the queue.
        f.ctx.connectivitySource->goOffline();
        f.place({variantLine("p-shirt", "Shirt", "v-red", "Red", 2),
                 variantLine("p-shirt", "Shirt", "v-blue", "Blue")},
                15);
        // Red has 5 − 2 = 3 and blue 4 − 1 = 3 left, so the product ends at 6. The 100 of the
        // inactive green variant would make it 106 if they were counted.
        QCOMPARE(f.stock("product_variants", "v-red"), "3.0");
        QCOMPARE(f.stock("product_variants", "v-blue"), "3.0");
        QCOMPARE(f.stock("products", "p-shirt"), "6.0");
        const QString payload =
            f.rows("SELECT payload FROM sync_queue WHERE entity_type = 'order'").value(0);
        // A server id is written as a number and a local id as text. The closing brace in the
        // pattern pins the end of the value, so 61 cannot match as the start of a longer number.
        QVERIFY2(payload.contains(R"("variant_id":61})") &&
                     payload.contains(R"("variant_id":"v-blue"})"),
                 qPrintable(payload));
        QCOMPARE(f.rows("SELECT product_name FROM order_items ORDER BY rowid"),
                 QStringList({"Shirt - Red", "Shirt - Blue"}));
    }

    // Online, a sale naming a record made here and not sent yet (a size, a
    // unit or the cash account) is not sent directly: it waits in the queue,
    // naming the record by its local id, for the push to send it after it.
    void aSaleNamingAnUnsentRecordGoesToThePush_data() {
        // Each statement takes the server id from one kind of record and leaves the others, so a
        // single unsent record is enough to hold the sale back.
        QTest::addColumn<QString>("unsent");
        QTest::addColumn<QString>("named");
        QTest::newRow("size") << "UPDATE product_variants SET server_id = NULL"
                              << R"("variant_id":"v-red")";
        QTest::newRow("unit") << "UPDATE units SET server_id = NULL"
                              << R"("unit_id":"u-box")";
        QTest::newRow("cash account") << "UPDATE accounts SET server_id = NULL WHERE id = 'a-cash'"
                                      << R"("type":"a-cash")";
    }
    void aSaleNamingAnUnsentRecordGoesToThePush() {
        QFETCH(QString, unsent);
        QFETCH(QString, named);
        Fixture f;
        f.product("p-shirt", QString("600"), "Shirt", 5, 5, 0);
        f.variant("v-red", "p-shirt", "Red", QString("61"), 5);
        // The server would accept the order, so an empty request list shows that the till itself
        // chose not to send it.
        f.ctx.api.server.on("POST", placePath, FakeResponse::json(201, JsonObject{{"id", 90}}));
        f.exec(unsent);
        // One shirt at 5 and one box at 12 make 17. The cart has both a size and a unit, so the
        // same sale serves all three cases.
        f.place({variantLine("p-shirt", "Shirt", "v-red", "Red"), boxesOfNails(1)}, 17);
        QVERIFY(f.placed().isEmpty());
        const QStringList queued =
            f.rows("SELECT status, payload FROM sync_queue WHERE entity_type = 'order'");
        QCOMPARE(queued.size(), 1);
        QVERIFY2(queued[0].startsWith("pending ") && queued[0].contains(named),
                 qPrintable(queued[0]));
        // Waiting for the push does not delay the stock: 5 − 1 = 4 shirts and 30 − 12 = 18 nails
        // at once.
        QCOMPARE(f.stock("product_variants", "v-red"), "4.0");
        QCOMPARE(f.stock("products", "p-nails"), "18.0");
    }

    void receiptVoucherLines_data() {
        // In the expected lines "#" stands for the sale's description, which is known only once
        // the sale has an id.
        QTest::addColumn<QString>("method");
        QTest::addColumn<double>("paid");
        QTest::addColumn<bool>("bank");
        QTest::addColumn<bool>("receivable");
        QTest::addColumn<QStringList>("lines");
        // The failed-list entry of a voucher that could not be made.
        QTest::addColumn<QString>("notice");
        // The unpaid part is booked as owed: 60 + 40 on the debit side balance the 100 of revenue.
        QTest::newRow("paid 60 of 100")
            << "cash" << 60.0 << false << true
            << QStringList{"debit Cash 60.0 #", "debit Receivable 40.0 # - Receivable",
                           "credit Revenue 100.0 #"}
            << QString();
        // Only the total is booked. The 50 paid above it is change and appears on no line.
        QTest::newRow("paid 150 of 100")
            << "cash" << 150.0 << false << true
            << QStringList{"debit Cash 100.0 #", "credit Revenue 100.0 #"} << QString();
        // A bank transfer goes to the account with the main bank role when there is one, and
        // otherwise to cash, as the next row shows.
        QTest::newRow("bank transfer with a main bank")
            << "bank_transfer" << 100.0 << true << true
            << QStringList{"debit Bank 100.0 #", "credit Revenue 100.0 #"} << QString();
        QTest::newRow("bank transfer without a main bank")
            << "bank_transfer" << 100.0 << false << true
            << QStringList{"debit Cash 100.0 #", "credit Revenue 100.0 #"} << QString();
        // A card payment is booked to cash even though a main bank account exists.
        QTest::newRow("card") << "card" << 100.0 << true << true
                              << QStringList{"debit Cash 100.0 #", "credit Revenue 100.0 #"}
                              << QString();
        // Leaving out the 40 still owed would unbalance the voucher, so none is made and the
        // reason is recorded instead.
        QTest::newRow("unpaid part without a receivable account: no voucher")
            << "cash" << 60.0 << false << false << QStringList{}
            << "Receipt voucher not created: no receivable account (accounts_receivable) for the "
               "unpaid part";
        QTest::newRow("no cash account: no voucher")
            << "nocash" << 100.0 << false << true << QStringList{}
            << "Receipt voucher not created: no cash account (main_cash)";
    }
    void receiptVoucherLines() {
        QFETCH(QString, method);
        QFETCH(double, paid);
        QFETCH(bool, bank);
        QFETCH(bool, receivable);
        QFETCH(QStringList, lines);
        QFETCH(QString, notice);
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        if (bank)
            f.account("a-bank", "1120", "Bank", "main_bank", "13");
        if (!receivable)
            f.exec("DELETE FROM accounts WHERE id = 'a-receivable'");
        // "nocash" is a mark of this table, not a payment method. It must be turned back into
        // "cash" before the text is parsed, since the result is dereferenced unchecked.
        if (method == "nocash") {
            f.exec("DELETE FROM accounts WHERE id = 'a-cash'");
            method = "cash";
        }
        // Untaxed and priced at 100, so the paid amounts in the table read directly against the
        // total.
        f.product("p-lamp", "503", "Lamp", 3, 100, 0);
        f.checkout.setPaymentMethod(*paymentMethodFromText(method));
        const QString id =
            f.place({{.productId = "p-lamp", .name = "Lamp", .price = 100, .quantity = 1}}, paid);
        lines.replaceInStrings("#", "POS Sale #" + id.left(8).toUpper());
        QCOMPARE(f.voucherLines(), lines);
        QCOMPARE(f.rows("SELECT payment_method FROM orders"), QStringList{method});
        // The sale stands either way; a voucher that could not be made is
        // listed among the failed changes, never sent nor retried.
        QCOMPARE(f.rows("SELECT id FROM orders"), QStringList{id});
        const QList<SyncQueueData> failed = await(f.ctx.queue->getFailed());
        if (notice.isEmpty()) {
            QVERIFY(failed.isEmpty());
            // Offline, the voucher is queued and already has a key of its own, so a repeated push
            // can be recognised.
            QCOMPARE(f.rows("SELECT COUNT(*) FROM sync_queue WHERE entity_type = 'voucher' AND "
                            "status = 'pending' AND idempotency_key <> ''"),
                     QStringList{"1"});
            return;
        }
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0].entityType, QString("voucher"));
        // The entry is of the voucher type but holds the order's id, as there is no voucher to
        // point to.
        QCOMPARE(failed[0].entityId, id);
        QCOMPARE(failed[0].errorMessage, std::optional(notice));
        // Retrying moves nothing back to pending, and a claim then finds the order alone. The
        // notice stays in the failed list until it is archived.
        QCOMPARE(await(f.ctx.queue->retryAllFailed()), 0);
        QVERIFY(await(f.ctx.queue->claimPending()).size() == 1); // the order only
        QCOMPARE(await(f.ctx.queue->getFailed()).size(), 1);
        QCOMPARE(await(f.ctx.queue->archiveFailed()), 1);
    }

    // The cart keeps unrounded doubles; what is stored and sent is rounded.
    void amountsAreRoundedWhereStoredAndSent() {
        Fixture f;
        f.product("p-clip", "504", "Clip", 10, 0.1, 10);
        // 3 × 0.1 plus 10% tax should be 0.33, but 0.1 has no exact binary form, so the sum in
        // doubles is slightly off.
        const CartItem clips{
            .productId = "p-clip", .name = "Clip", .price = 0.1, .quantity = 3, .tax = 10};
        const CartState cart{{clips}};
        // Guards the premise: if the cart's total were exactly 0.33, the checks below would pass
        // without any rounding.
        QVERIFY(cart.grandTotal() != 0.33);
        const QString id =
            await(f.service.placeOrder(cart, f.checkout.orderChoices(), cart.grandTotal()));
        const QString body = QString::fromUtf8(f.placed().value(0).body);
        // The purchase price is 0.0 because the cart line gives none; it is not filled in from the
        // product row.
        QVERIFY2(body.contains(R"("paid_amount":0.33,"collected_cash":0.33,)") &&
                     body.contains(R"("price":0.1,"purchase_price":0.0,"tax":0.03,)"),
                 qPrintable(body));
        QCOMPARE(f.rows("SELECT order_amount, total_tax, paid_amount FROM orders"),
                 QStringList{"0.33 0.03 0.33"});
        QCOMPARE(f.rows("SELECT tax FROM order_items"), QStringList{"0.03"});
        const QString sale = "POS Sale #" + id.left(8).toUpper();
        QCOMPARE(f.voucherLines(),
                 QStringList({"debit Cash 0.33 " + sale, "credit Revenue 0.33 " + sale}));
    }

    // A base currency of three digits keeps its third digit in the voucher,
    // which stays balanced to the order's total.
    void aThreeDigitBaseCurrencyKeepsItsThirdDigit() {
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        // The three decimal places of the base currency are what this test depends on; the other
        // columns only complete the row.
        f.exec("INSERT INTO currencies (id, currency_code, currency_symbol, name, exchange_rate, "
               "is_base, decimal_places, created_at) VALUES ('c-kwd', 'KWD', 'KD', 'Dinar', 1, "
               "1, 3, 0)");
        // With two digits 1.235 could not be kept, and the voucher would no longer match the
        // order's total.
        f.product("p-pin", "505", "Pin", 10, 1.235, 0);
        const QString id =
            f.place({{.productId = "p-pin", .name = "Pin", .price = 1.235, .quantity = 1}}, 1.235);
        QCOMPARE(f.rows("SELECT order_amount, paid_amount FROM orders"),
                 QStringList{"1.235 1.235"});
        const QString sale = "POS Sale #" + id.left(8).toUpper();
        QCOMPARE(f.voucherLines(),
                 QStringList({"debit Cash 1.235 " + sale, "credit Revenue 1.235 " + sale}));
        QCOMPARE(f.rows("SELECT total_amount FROM vouchers"), QStringList{"1.235"});
    }

    // The application's feature places orders with its own checkout's choices.
    void theFeaturePlacesWithItsCheckoutsChoices() {
        // The application builds its own context, so the connection has to be replaced through the
        // options. Its state is set to none before being handed over, so the application starts
        // offline.
        AppFixture app("en", {}, std::nullopt, [](AppContextOptions& options) {
            auto offline = std::make_unique<ScriptedConnectivitySource>();
            offline->current = {ConnectionKind::none};
            options.connectivitySource = std::move(offline);
        });
        // The features have to be added before one can be fetched.
        app.addFeatures();
        PosFeature& pos = app.feature<PosFeature>();
        auto row = ProductsCompanion::insert("p-tea", "Tea", 10);
        row.serverId = QString("501");
        row.quantity = 5;
        await(app.ctx().database().insert(app.ctx().database().products(), row));
        pos.checkout().setPaymentMethod(PaymentMethod::card);
        pos.checkout().setCouponCode("SPRING");
        const QString id =
            await(pos.orders().placeOrder(CartState{{tea()}}, pos.checkout().orderChoices(), 23));
        // Reads the stored row, since the choices made in the checkout must reach the database and
        // not only the request. Offline there is no request to look at, and the order stays
        // unsynced.
        const auto order = await(app.ctx().database().run([id](Session& s) {
            return s.selectSingle(Order::table(), {.where = "id = ?", .args = {id}});
        }));
        QVERIFY(order);
        QCOMPARE(order->paymentMethod, "card");
        QCOMPARE(order->couponCode, QString("SPRING"));
        QCOMPARE(order->synced, false);
    }

    void couponCodeIsSentAndStoredOrNull_data() {
        QTest::addColumn<QString>("coupon");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("stored");
        // An empty code counts as no coupon: null in the body and NULL in the table, not an empty
        // string.
        QTest::newRow("empty") << ""
                               << R"("coupon_code":null,)"
                               << "null";
        QTest::newRow("given") << "SPRING"
                               << R"("coupon_code":"SPRING",)"
                               << "SPRING";
    }
    void couponCodeIsSentAndStoredOrNull() {
        QFETCH(QString, coupon);
        QFETCH(QString, sent);
        QFETCH(QString, stored);
        Fixture f;
        f.checkout.setCouponCode(coupon);
        f.place({tea()}, 23);
        // The pattern runs on into the next field, so it also checks that the code alone brings no
        // discount.
        QVERIFY(
            QString::fromUtf8(f.placed().value(0).body).contains(sent + R"("coupon_discount":0,)"));
        QCOMPARE(f.rows("SELECT coupon_code, coupon_discount FROM orders"),
                 QStringList{stored + " 0.0"});
    }

    // Lines made by the cart: a percentage discount is sent, stored and
    // booked as an amount; a service is sold without stock and keeps none.
    // The same whether the order is sent or queued.
    void percentDiscountsAndServicesAsSold_data() {
        QTest::addColumn<bool>("online");
        QTest::newRow("sent") << true;
        QTest::newRow("queued") << false;
    }
    void percentDiscountsAndServicesAsSold() {
        QFETCH(bool, online);
        Fixture f;
        if (!online)
            f.ctx.connectivitySource->goOffline();
        f.ctx.api.server.on("POST", placePath, FakeResponse::json(201, JsonObject{{"id", 31}}));
        f.product("p-chickpeas", "505", "Chickpeas", 20, 3, 15);
        // The helper has no parameters for discount or cost, so they are set afterwards. The cart
        // must read the product only after this.
        f.exec("UPDATE products SET discount = 10, discount_type = 'percent', purchase_price = 2 "
               "WHERE id = 'p-chickpeas'");
        f.product("p-delivery", "506", "Home Delivery", 0, 15, 15);
        f.exec("UPDATE products SET product_type = 'service', purchase_price = 0, discount = 0 "
               "WHERE id = 'p-delivery'");
        // Reads the product afresh by its id. The result is dereferenced unchecked, so the row
        // must already exist.
        const auto row = [&f](const QString& id) {
            return *await(f.ctx.db->run([id](Session& s) {
                return s.selectSingle(Product::table(), {.where = "id = ?", .args = {id}});
            }));
        };
        CartNotifier cart;
        QCOMPARE(cart.addProduct(row("p-chickpeas")), CartAddResult::added);
        // The service has no stock, yet it is accepted. The second addition joins the same line,
        // which is why the body below has one delivery with quantity 2.0.
        QCOMPARE(cart.addProduct(row("p-delivery")), CartAddResult::added);
        QCOMPARE(cart.addProduct(row("p-delivery")), CartAddResult::added);
        const double total = cart.state().grandTotal();
        // Chickpeas are 3 less 10%, so 2.7 before tax; deliveries are 2 × 15 = 30. With 15% tax
        // the sum is 3.105 + 34.5 = 37.605, stored and sent as 37.61.
        QCOMPARE(total, 2.7 * 1.15 + 30 * 1.15);

        const QString id =
            await(f.service.placeOrder(cart.state(), f.checkout.orderChoices(), total));
        // The price goes out undiscounted with the discount beside it as an amount, 0.3 and not
        // 10. Tax is taken after the discount: 2.7 × 15% = 0.405, rounded to 0.41. No customer was
        // chosen, so user_id is 0.
        const QString body = asSent(
            R"({"user_id":0,"type":11,"paid_amount":37.61,"collected_cash":37.61,)"
            R"("payment_method":"cash","coupon_code":null,"coupon_discount":0,"source":"pos",)"
            R"("cart":[{"id":"505","quantity":1.0,"price":3.0,"purchase_price":2.0,"tax":0.41,)"
            R"("discount":0.3},{"id":"506","quantity":2.0,"price":15.0,"purchase_price":0.0,)"
            R"("tax":4.5,"discount":0.0}]})",
            id, f.saleTime);
        if (online)
            QCOMPARE(QString::fromUtf8(f.placed().value(0).body), body);
        else
            QCOMPARE(f.rows("SELECT payload FROM sync_queue WHERE entity_type = 'order'"),
                     QStringList{body});
        QCOMPARE(f.rows("SELECT order_amount, total_tax, total_discount FROM orders"),
                 QStringList{"37.61 4.91 0.3"});
        QCOMPARE(f.rows("SELECT product_name, quantity, tax, discount FROM order_items "
                        "ORDER BY rowid"),
                 QStringList({"Chickpeas 1.0 0.41 0.3", "Home Delivery 2.0 4.5 0.0"}));
        QCOMPARE(f.stock("products", "p-chickpeas"), QString("19.0"));
        // Two deliveries were sold and the stock is still 0, not −2.
        QCOMPARE(f.stock("products", "p-delivery"), QString("0.0"));
        const QString sale = "POS Sale #" + id.left(8).toUpper();
        QCOMPARE(f.voucherLines(),
                 QStringList({"debit Cash 37.61 " + sale, "credit Revenue 37.61 " + sale}));
    }

    // Stock in whole thousandths of the base unit: 0.3 kg sold as 100 g,
    // in one line of three or in three sales of one, leaves exactly 0; one
    // more 100 g is refused. The same before sending, in the transaction's
    // check and in the SQL guard of the decrement.
    void exactStockInThousandths_data() {
        // In doubles 3 × 0.1 is slightly more than 0.3, and 0.3 − 0.1 − 0.1 slightly less than
        // 0.1. Compared without rounding, the single line of three and the third single sale would
        // both be refused.
        QTest::addColumn<bool>("online");
        QTest::addColumn<QList<double>>("sales");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("stock");
        const QString refused = "Insufficient stock for Rice (available: 0.0, requested: 0.1)";
        for (const bool online : {true, false}) {
            const QByteArray way = online ? "sent" : "queued";
            QTest::newRow(way + ": three 100 g in one line")
                << online << QList<double>{3} << QStringList{""} << "0.0";
            QTest::newRow(way + ": 100 g in three sales, then a fourth")
                << online << QList<double>{1, 1, 1, 1} << QStringList{"", "", "", refused} << "0.0";
            // The first sale leaves 0.3 − 0.2 = 0.1. The second is refused as a whole, not sold in
            // part.
            QTest::newRow(way + ": 200 g, then 200 g")
                << online << QList<double>{2, 2}
                << QStringList{"", "Insufficient stock for Rice (available: 0.1, requested: 0.2)"}
                << "0.1";
        }
    }
    void exactStockInThousandths() {
        QFETCH(bool, online);
        QFETCH(QList<double>, sales);
        QFETCH(QStringList, errors);
        QFETCH(QString, stock);
        Fixture f;
        if (!online)
            f.ctx.connectivitySource->goOffline();
        f.ctx.api.server.on("POST", placePath, FakeResponse::json(201, JsonObject{{"id", 32}}));
        f.exec("INSERT INTO units (id, server_id, name) VALUES ('u-100g', '9', '100 g')");
        f.product("p-rice", "508", "Rice", 0.3, 8, 0);
        QStringList answered;
        for (const double quantity : sales) {
            // The quantity counts units of 100 g, and the factor 0.1 turns them into kilograms.
            // The line's maxStock stays at 0.3 for each sale, so a refusal must come from the
            // stored stock.
            const CartItem grams{.productId = "p-rice",
                                 .name = "Rice",
                                 .price = 0.8,
                                 .quantity = quantity,
                                 .maxStock = 0.3,
                                 .unitId = QString("u-100g"),
                                 .unitName = QString("100 g"),
                                 .conversionFactor = 0.1,
                                 .basePrice = 8};
            // The errors are collected instead of compared at once, so the loop goes on after a
            // refusal and the stock is checked after the last attempt.
            answered << errorOf([&] { f.place({grams}, 0.8 * quantity); });
        }
        QCOMPARE(answered, errors);
        QCOMPARE(f.stock("products", "p-rice"), stock);
        // A typed quantity is stored as typed.
        QCOMPARE(f.rows("SELECT quantity, conversion_factor FROM order_items").value(0),
                 QString::number(sales.first(), 'f', 1) + " 0.1");
    }

    // The server was down when the sale was placed and when its delayed push
    // ran. Once it answers again, the next poll finds nothing new on it and
    // still sends the queued sale: no new change, reconnect or retry needed.
    void aSaleQueuedWhileTheServerWasDownLeavesWithTheNextPoll() {
        Fixture f;
        // Gives the server a fixed change mark and tag. Once the engine has seen them, later polls
        // bring no news, so only the poll itself can set off the push.
        f.ctx.sync.setLastChange("m1", JsonObject{}, "\"e1\"");
        SyncEngine& engine = f.ctx.engine();
        // Set up before polling starts, so the first finished poll is not missed.
        QSignalSpy polls(&engine, &SyncEngine::pollFinished);
        engine.startPeriodicSync();
        QVERIFY(polls.wait(kTestWaitMs));
        QCOMPARE(engine.lastChange(), std::optional<QString>("m1"));

        // A copy of the working sign-in data, kept because the domain is about to be overwritten
        // and is needed again later.
        const AuthState up = f.ctx.auth;
        const auto pointAt = [&f](const QString& domain) {
            f.ctx.auth.tenantDomain = domain;
            f.ctx.client =
                std::make_shared<TenantHttpClient>(f.ctx.api.environment, f.ctx.auth, nullptr);
        };
        pointAt("127.0.0.1:" + QString::number(closedPort()));
        // Created before the sale, since placing it is what leads to the delayed push. Once that
        // push has ended in vain, nothing but polling is left to send the sale.
        QSignalSpy pushes(&engine, &SyncEngine::pushFinished);
        const QString id = f.place({tea()}, 23);
        QVERIFY(pushes.wait(kTestWaitMs));
        QCOMPARE(f.rows("SELECT synced FROM orders"), QStringList{"0"});
        QCOMPARE(f.rows("SELECT status FROM sync_queue WHERE entity_type = 'order'").size(), 1);

        // Requests from here on belong to the time after the server is back; the earlier ones are
        // skipped when the paths are compared.
        const qsizetype before = f.ctx.api.server.requests().size();
        pointAt(*up.tenantDomain);
        // Keeps checking until the sale is synced or the time runs out, as nothing here calls the
        // push directly.
        QTRY_COMPARE(f.rows("SELECT synced FROM orders WHERE id = '" + id + "'"), QStringList{"1"});
        // The first poll the server saw (answered 304) sent the sale.
        QStringList paths;
        for (const RecordedRequest& request : f.ctx.api.server.requests().mid(before))
            paths << request.path;
        // Only the first two requests are fixed, the poll and then the order. Later ones, such as
        // the voucher or another poll, may vary.
        QCOMPARE(paths.mid(0, 2),
                 QStringList({FakeSyncServer::apiPrefix + "/sync/last-change", placePath}));
        // The poll sent the known tag, so the server could answer that nothing had changed.
        QCOMPARE(f.ctx.api.server.requests()[before].header("If-None-Match"), QByteArray("\"e1\""));
        // Ends the polling before the fixture and its server are taken down.
        engine.stopPeriodicSync();
    }

    // Amounts beyond what the money helper keeps are refused before
    // anything is sent or written; the bound itself still sells.
    void hugeAmountsAreRefused_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("error");
        // The unit price is already beyond the bound, so the message names 5e16 and not the line's
        // total of 1e17.
        QTest::newRow("5e16 × 2")
            << 5e16 << 2.0 << 1e17
            << "Amount out of range: 50000000000000000.00 is beyond the largest amount kept, "
               "1000000000000.00";
        // The price of 6e11 is within the bound, but two of them make 1.2e12. Checking the prices
        // alone would let this line through.
        QTest::newRow("a line above the bound")
            << 6e11 << 2.0 << 10.0
            << "Amount out of range: 1200000000000.00 is beyond the largest amount kept, "
               "1000000000000.00";
        // The goods cost only 10, so it is the paid amount by itself that is refused.
        QTest::newRow("a paid amount above the bound")
            << 10.0 << 1.0 << 2e12
            << "Amount out of range: 2000000000000.00 is beyond the largest amount kept, "
               "1000000000000.00";
        // 2 × 5e11 is exactly 1e12, which shows that the bound itself is included.
        QTest::newRow("up to the bound") << 5e11 << 2.0 << 1e12 << "";
    }
    void hugeAmountsAreRefused() {
        QFETCH(double, price);
        QFETCH(double, quantity);
        QFETCH(double, paid);
        QFETCH(QString, error);
        Fixture f;
        f.ctx.api.server.on("POST", placePath, FakeResponse::json(201, JsonObject{{"id", 33}}));
        f.product("p-gold", "509", "Gold", 10, price, 0);
        const CartItem gold{.productId = "p-gold",
                            .name = "Gold",
                            .price = price,
                            .quantity = quantity,
                            .maxStock = 10,
                            .basePrice = price};
        QCOMPARE(errorOf([&] { f.place({gold}, paid); }), error);
        if (error.isEmpty()) {
            // The text form of a real this large has an exponent; the stored value is the full
            // 1e12.
            QCOMPARE(f.rows("SELECT order_amount, paid_amount FROM orders"),
                     QStringList{"1e+12 1e+12"});
            return;
        }
        // The refusal comes before the write, so unlike a refusal by the server there is nothing
        // to undo.
        QVERIFY(f.placed().isEmpty());
        QVERIFY(f.rows("SELECT id FROM orders").isEmpty());
        QVERIFY(f.rows("SELECT id FROM sync_queue").isEmpty());
        QVERIFY(f.voucherLines().isEmpty());
        QCOMPARE(f.stock("products", "p-gold"), QString("10.0"));
    }
};

LUMORA_TEST_MAIN(TestOrderService)
#include "tst_order_service.moc"
