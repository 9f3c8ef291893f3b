/*
 * Tests how purchase orders are numbered, checked, totalled, stored, sent or queued, moved between
 * statuses, deleted and listed. Each test builds its own PurchaseFixture, so database, queue and
 * fake server start afresh for every data row. Connectivity and the server's scripted answer have
 * to be set before the repository call, because the call itself decides between sending and
 * queueing. The result is then read from three places that must agree: the stored order and its
 * lines, the sync queue rows, and the requests the fake server recorded. Expected JSON is compared
 * as text, so key order and number format count.
 */
#include "core/sync/sync_queue_dao.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "support/await.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Fixed, so results do not depend on the clock; the list test derives its older orders from this
// date.
const QDateTime orderDate(QDate(2026, 3, 7), QTime(10, 30));

// Local ids are made without braces because the expected payloads embed them as they are.
QString freshId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The purchase tables over a real database file, signed in to the fake
// tenant server on loopback, with a connection the test switches.
struct PurchaseFixture {
    // Must stay declared before the repository: members are built in declaration order and
    // destroyed in reverse, and the repository is built from the context's database.
    SyncTestContext ctx;
    // The client and the online state are handed over as callbacks, not values. The constructor
    // body signs in after the repository already exists, and tests switch the connection later
    // still; both are seen because the callbacks read the context when called. They capture this,
    // so the fixture must not be copied or moved.
    PurchaseOrderRepository repository{
        *ctx.db, [this]() -> std::shared_ptr<HttpClient> { return ctx.client; },
        [this] { return ctx.connectivity->isOnline(); }};

    // The suppliers and products the cases name by short ids are here, as
    // records the server has not heard of yet: a writer refuses a record
    // that is gone.
    PurchaseFixture() {
        ctx.signIn();
        // These rows go straight into the tables and leave the sync queue empty, which the tests
        // rely on when they expect exactly one queued row, or none.
        await(ctx.db->transaction([](Session& s) {
            s.insert(Contact::table(), ContactsCompanion::insert("s", "Supplier"));
            for (const char* id : {"p", "p1", "p2", "p3", "p9"})
                s.insert(Product::table(), ProductsCompanion::insert(id, "Tea", 5.0));
        }));
    }

    // Without a server id the supplier counts as unknown to the server, which keeps an order
    // naming it from being sent directly.
    QString supplier(const std::optional<QString>& serverId, const QString& name = "Nile Foods") {
        const QString id = freshId();
        auto row = ContactsCompanion::insert(id, name);
        row.serverId = serverId;
        row.isSupplier = true;
        await(ctx.db->insert(ctx.db->contacts(), row));
        return id;
    }
    QString product(const std::optional<QString>& serverId) {
        const QString id = freshId();
        auto row = ProductsCompanion::insert(id, "Tea", 5.0);
        row.serverId = serverId;
        await(ctx.db->insert(ctx.db->products(), row));
        return id;
    }
    // The product has to be stored first, since the variant is tied to it by its local id.
    QString variant(const QString& productId, const std::optional<QString>& serverId) {
        const QString id = freshId();
        auto row = ProductVariantsCompanion::insert(id, productId, "Large");
        row.serverId = serverId;
        await(ctx.db->insert(ctx.db->productVariants(), row));
        return id;
    }
    QString unit(const std::optional<QString>& serverId) {
        const QString id = freshId();
        auto row = UnitsCompanion::insert(id, "Box");
        row.serverId = serverId;
        await(ctx.db->insert(ctx.db->units(), row));
        return id;
    }
    // A stored order as a pull would leave it.
    QString storedOrder(const QString& number, const QString& status,
                        const std::optional<QString>& serverId = {},
                        const QDateTime& date = orderDate) {
        // The supplier "s1" is deliberately not among the seeded contacts, so an order made here
        // has no supplier name unless a test points it at a real one. The row starts as synced,
        // which lets a test recognise a local change by the flag turning false.
        const QString id = freshId();
        auto row = PurchaseOrdersCompanion::insert(id, number, "s1", date);
        row.status = status;
        row.serverId = serverId;
        row.synced = true;
        await(ctx.db->insert(ctx.db->purchaseOrders(), row));
        // One line of 4 at 2.5, total 10, on product "p1". Tests of refused updates look for "p1"
        // afterwards to show that the line was not replaced.
        auto line = PurchaseOrderItemsCompanion::insert(freshId(), id, "p1", 4, 2.5, 10);
        await(ctx.db->insert(ctx.db->purchaseOrderItems(), line));
        return id;
    }
    QString create(const QString& supplierId, const QList<PurchaseOrderItemInput>& items,
                   const std::optional<QString>& notes = {}) {
        return await(repository.create(supplierId, orderDate, std::nullopt, notes, items));
    }
    // The result is dereferenced unchecked, so the id must name an order that is still stored.
    PurchaseOrder order(const QString& id) { return *await(repository.getById(id)); }
    // Sorted by row id so that rows[0] is the row with the lowest id, whatever order the queue
    // returns them in.
    QList<SyncQueueData> queued() {
        QList<SyncQueueData> rows = await(ctx.queue->getAll());
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.id < b.id; });
        return rows;
    }
    // Adds the API prefix, so callers can pass the same path that the queue rows hold as their
    // endpoint.
    QList<RecordedRequest> requestsTo(const QString& path) {
        return ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + path);
    }
    // A table name cannot be bound as an SQL parameter, so it is joined into the text; pass only
    // literal table names.
    qint64 count(const QString& table) {
        return sqlToInteger(await(ctx.db->run(
            [table](Session& s) { return s.scalar("SELECT COUNT(*) FROM " + table, {}); })));
    }
};

// The stored total of such a line is quantity × price + tax − discount: line("p1", 2, 10, 3, 1)
// gives 20 + 3 − 1 = 22. Variant and unit stay unset unless the caller fills them in.
PurchaseOrderItemInput line(const QString& productId, double quantity, double price, double tax = 0,
                            double discount = 0) {
    return {.productId = productId,
            .quantity = quantity,
            .unitPrice = price,
            .tax = tax,
            .discount = discount};
}

// Turns the outcome of a call into text that a data row can hold. The specific types are caught
// ahead of std::exception, since a handler for a base type would otherwise take them first. The
// outcomes without a message of their own use angle brackets, so they cannot be mistaken for a
// refusal text.
QString refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const PurchaseOrderValidationException& e) {
        return e.message();
    } catch (const PurchaseOrderBeingSyncedError&) {
        return "<being synced>";
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return "<no error>";
}

} // namespace

// Lets a list of lines travel through QVariant, which the test data columns and QFETCH use. The
// macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<PurchaseOrderItemInput>)

class TestPurchaseOrderRepository : public QObject {
    Q_OBJECT

private slots:
    void numbersFollowTheLargestStoredNumber_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList{} << "PO-0001";
        QTest::newRow("a pulled number counts") << QStringList{"PO-0009", "PO-0123"} << "PO-0124";
        // Four digits are a minimum width, not a limit: 9999 + 1 is written in full as 10000.
        QTest::newRow("past four digits") << QStringList{"PO-9999"} << "PO-10000";
        // The prefix is matched with its case, so "po-0500" does not raise the next number.
        QTest::newRow("other prefixes are ignored") << QStringList{"X-77", "po-0500"} << "PO-0001";
        // The digits right after "PO-" are read up to the first other character: "2026/PO-0041b"
        // yields 41, so 42 comes next.
        QTest::newRow("found anywhere in the text") << QStringList{"2026/PO-0041b"} << "PO-0042";
        // The oversized number counts as 0 and raises no error, so 3 is the largest and 4 follows.
        QTest::newRow("digits too large to read count as 0")
            << QStringList{"PO-99999999999999999999999", "PO-0003"} << "PO-0004";
    }
    void numbersFollowTheLargestStoredNumber() {
        QFETCH(QStringList, stored);
        QFETCH(QString, next);
        PurchaseFixture f;
        for (const QString& number : stored)
            f.storedOrder(number, "received");
        // Asking for the next number does not reserve it: the order created below must get the
        // same one.
        QCOMPARE(await(f.repository.getNextPoNumber()), next);
        // Offline, the creation is just stored and queued, so the number checked is the one
        // assigned locally.
        f.ctx.connectivitySource->goOffline();
        const QString id = f.create(f.supplier({}), {line(f.product({}), 1, 1)});
        QCOMPARE(f.order(id).poNumber, next);
    }

    void linesAreValidatedWritingNothing_data() {
        QTest::addColumn<QList<PurchaseOrderItemInput>>("items");
        QTest::addColumn<QString>("error");
        QTest::newRow("no lines") << QList<PurchaseOrderItemInput>{}
                                  << "Purchase order must have at least one item";
        // Together with the next row this sets the limit: a fraction above 0 passes, 0 itself does
        // not.
        QTest::newRow("half a unit is accepted")
            << QList<PurchaseOrderItemInput>{line("p", 0.5, 1)} << "<no error>";
        QTest::newRow("quantity 0")
            << QList<PurchaseOrderItemInput>{line("p", 0, 1)} << "Quantity must be at least 1";
        QTest::newRow("price 0 is accepted")
            << QList<PurchaseOrderItemInput>{line("p", 1, 0)} << "<no error>";
        QTest::newRow("price -1") << QList<PurchaseOrderItemInput>{line("p", 1, -1)}
                                  << "Unit price cannot be negative";
        // Both lines are wrong, the first by price and the second by quantity. The price message
        // wins, so each line is checked completely before the next one; checking quantities across
        // the whole list first would report the other error.
        QTest::newRow("the first failing line decides")
            << QList<PurchaseOrderItemInput>{line("p", 1, -1), line("p", 0, 1)}
            << "Unit price cannot be negative";
        // Every ordered comparison with NaN is false, so a plain "quantity <= 0" test would let it
        // through.
        QTest::newRow("quantity not a number")
            << QList<PurchaseOrderItemInput>{line("p", std::numeric_limits<double>::quiet_NaN(), 1)}
            << "Quantity must be at least 1";
        // Infinity is not below 0, so it takes a separate check for finite values to refuse it; it
        // shares the message of a negative price.
        QTest::newRow("infinite price")
            << QList<PurchaseOrderItemInput>{line("p", 1, std::numeric_limits<double>::infinity())}
            << "Unit price cannot be negative";
        QTest::newRow("negative tax")
            << QList<PurchaseOrderItemInput>{line("p", 1, 5, -0.01)} << "Tax cannot be negative";
        QTest::newRow("tax not a number")
            << QList<PurchaseOrderItemInput>{line("p", 1, 5, std::nan(""))}
            << "Tax cannot be negative";
        QTest::newRow("discount beyond the amount")
            << QList<PurchaseOrderItemInput>{line("p", 1, 1, 0, 100)}
            << "Discount must be between 0 and the line amount";
        // The amount is 2 × 1.5 = 3, so a discount of 3.01 is too large. Counting the tax of 5
        // would raise the limit to 8 and wrongly accept it.
        QTest::newRow("discount beyond the amount, tax aside")
            << QList<PurchaseOrderItemInput>{line("p", 2, 1.5, 5, 3.01)}
            << "Discount must be between 0 and the line amount";
        QTest::newRow("negative discount") << QList<PurchaseOrderItemInput>{line("p", 1, 1, 0, -1)}
                                           << "Discount must be between 0 and the line amount";
        // The upper bound is inclusive. In doubles 3 × 0.1 comes out a hair above 0.3, so the
        // discount still fits within the amount.
        QTest::newRow("the whole amount off is accepted")
            << QList<PurchaseOrderItemInput>{line("p", 3, 0.1, 0, 0.3)} << "<no error>";
    }
    void linesAreValidatedWritingNothing() {
        QFETCH(QList<PurchaseOrderItemInput>, items);
        QFETCH(QString, error);
        PurchaseFixture f;
        // Offline keeps an accepted order in the queue as pending and sends nothing, so the row
        // counts below depend on validation alone.
        f.ctx.connectivitySource->goOffline();
        QCOMPARE(refusal([&] { f.create("s", items); }), error);
        // An accepted order leaves one order and one queue row. A refused one leaves neither, so
        // validation has to come before the first write.
        const qint64 expected = error == "<no error>" ? 1 : 0;
        QCOMPARE(f.count("purchase_orders"), expected);
        QCOMPARE(f.queued().size(), int(expected));

        // A rewrite refused the same way leaves the draft as it was.
        if (expected == 0) {
            // The draft has one line of 2 × 3 = 6. After the refused rewrite that line must still
            // be there, which shows that old lines are not removed before the new ones have
            // passed.
            const QString id = f.create("s", {line("p", 2, 3)});
            QCOMPARE(refusal([&] { await(f.repository.update(id, {}, {}, {}, {}, items)); }),
                     error);
            const auto stored = await(f.repository.getItems(id));
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored[0].total, 6.0);
        }
    }

    void totalsAndUnitsAreStored() {
        PurchaseFixture f;
        f.ctx.connectivitySource->goOffline();
        const QString box = f.unit(QString("9"));
        // The price is per box, so the line costs 3 × 60 = 180. The conversion factor of 12
        // changes only the unit quantity, 3 × 12 = 36, and not the money.
        PurchaseOrderItemInput boxes = line("p2", 3, 60);
        boxes.unitId = box;
        boxes.unitName = "Box";
        boxes.conversionFactor = 12;
        // 3 × 0.335 is 1.005 in decimals but a hair less in doubles.
        const QString id = f.create("s", {line("p1", 2, 10, 3, 1), boxes, line("p3", 3, 0.335)});
        const PurchaseOrder order = f.order(id);
        QCOMPARE(order.status, QString("draft"));
        QCOMPARE(order.invoiceStatus, QString("no"));
        QVERIFY(!order.synced);
        // The order total is the sum of the lines after each has been rounded to cents: 22 + 180 +
        // 1.01 = 203.01.
        QCOMPARE(order.totalAmount, 22.0 + 180.0 + 1.01);
        auto items = await(f.repository.getItems(id));
        // Sorted by product so that the indexes below mean p1, p2 and p3 without relying on the
        // order in which lines are read back.
        std::sort(items.begin(), items.end(),
                  [](const auto& a, const auto& b) { return a.productId < b.productId; });
        QCOMPARE(items[0].total, 22.0);
        // A line bought without a unit keeps these fields empty instead of holding a factor of 1.
        QVERIFY(!items[0].unitId && !items[0].unitQuantity && !items[0].conversionFactor);
        QCOMPARE(items[1].total, 180.0);
        QCOMPARE(items[1].unitId, box);
        QCOMPARE(items[1].unitQuantity, 36.0);
        QCOMPARE(items[1].conversionFactor, 12.0);
        // The product lies slightly below 1.005, so rounding the raw double would give 1.00; the
        // stored total must be the decimal result, 1.01.
        QCOMPARE(items[2].total, 1.01);
        for (const auto& item : items)
            QCOMPARE(item.receivedQuantity, 0.0);
    }

    // Sent directly only online and when the server knows every record the
    // order names by a whole number; otherwise queued (priority 0) under
    // local ids, which the push translates.
    void createIsSentOrQueued_data() {
        // In these rows an empty supplier server id means the server does not know the supplier.
        // For the variant, empty means the line has no variant and "-" means it has one without a
        // server id. The markers <supplier> and <variant> in a body stand for local ids that exist
        // only once the test runs.
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("supplierServerId");
        QTest::addColumn<QString>("productServerId");
        QTest::addColumn<QString>("variantServerId");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("body");
        // Quantities, prices and factors are written with a decimal point even when whole (2.0),
        // while server ids are plain integers (17). A line without a variant has no variant_id key
        // at all.
        QTest::newRow("sent") << true << "17"
                              << "5" << QString() << true
                              << R"({"supplier_id":17,"items":[{"product_id":5,"quantity":2.0,)"
                                 R"("unit_price":10.0,"tax":3.0,"discount":1.0,"unit_id":9,)"
                                 R"("conversion_factor":12.0}],"notes":"Urgent"})";
        QTest::newRow("sent with its variant")
            << true << "17"
            << "5"
            << "33" << true
            << R"({"supplier_id":17,"items":[{"product_id":5,"quantity":2.0,"unit_price":10.0,)"
               R"("tax":3.0,"discount":1.0,"variant_id":33,"unit_id":9,"conversion_factor":12.0}],)"
               R"("notes":"Urgent"})";
        // The payload matches the one sent online: server ids already known are filled in when the
        // row is queued, and just the unknown ones are left as local ids.
        QTest::newRow("offline") << false << "17"
                                 << "5" << QString() << false
                                 << R"({"supplier_id":17,"items":[{"product_id":5,"quantity":2.0,)"
                                    R"("unit_price":10.0,"tax":3.0,"discount":1.0,"unit_id":9,)"
                                    R"("conversion_factor":12.0}],"notes":"Urgent"})";
        QTest::newRow("supplier unknown to the server")
            << true << QString() << "5" << QString() << false
            << R"({"supplier_id":"<supplier>","items":[{"product_id":5,"quantity":2.0,)"
               R"("unit_price":10.0,"tax":3.0,"discount":1.0,"unit_id":9,)"
               R"("conversion_factor":12.0}],"notes":"Urgent"})";
        // "P-5" is a server id but not a whole number, so the order is queued with that id as a
        // JSON string. Status changes differ: they send a text id directly.
        QTest::newRow("product with a text server id")
            << true << "17"
            << "P-5" << QString() << false
            << R"({"supplier_id":17,"items":[{"product_id":"P-5","quantity":2.0,)"
               R"("unit_price":10.0,"tax":3.0,"discount":1.0,"unit_id":9,)"
               R"("conversion_factor":12.0}],"notes":"Urgent"})";
        QTest::newRow("variant unknown to the server")
            << true << "17"
            << "5"
            << "-" << false
            << R"({"supplier_id":17,"items":[{"product_id":5,"quantity":2.0,"unit_price":10.0,)"
               R"("tax":3.0,"discount":1.0,"variant_id":"<variant>","unit_id":9,)"
               R"("conversion_factor":12.0}],"notes":"Urgent"})";
    }
    void createIsSentOrQueued() {
        QFETCH(bool, online);
        QFETCH(QString, supplierServerId);
        QFETCH(QString, productServerId);
        QFETCH(QString, variantServerId);
        QFETCH(bool, sent);
        QFETCH(QString, body);
        PurchaseFixture f;
        // Has to happen before the creation, which checks the connection when it is called.
        if (!online)
            f.ctx.connectivitySource->goOffline();
        // Maps both "no id" spellings of the data rows to an empty optional, so the record is
        // stored as unknown to the server.
        const auto known = [](const QString& id) {
            return id.isEmpty() || id == "-" ? std::nullopt : std::optional(id);
        };
        const QString supplier = f.supplier(known(supplierServerId));
        const QString product = f.product(known(productServerId));
        PurchaseOrderItemInput item = line(product, 2, 10, 3, 1);
        QString variant;
        if (!variantServerId.isEmpty()) {
            variant = f.variant(product, known(variantServerId));
            item.variantId = variant;
        }
        // The server id 9 is what appears as unit_id in the expected bodies; the local id of the
        // unit must not show up there.
        item.unitId = f.unit(QString("9"));
        item.conversionFactor = 12;
        const QString id = f.create(supplier, {item}, QString("Urgent"));
        // The local ids were generated above, so the markers can be filled in only now. The
        // local_id key is then put in front by cutting off the opening brace of the body and
        // writing a new one.
        body.replace("<supplier>", supplier).replace("<variant>", variant);
        // The creation names the local id the order was made under, first.
        body = "{\"local_id\":\"" + id + "\"," + body.mid(1);

        const auto rows = f.queued();
        // A queue row exists even when the order was sent directly, so the checks up to the
        // priority hold for both paths; what differs is the row's status.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].payload, body);
        QCOMPARE(rows[0].entityType, QString("purchase_order"));
        QCOMPARE(rows[0].entityId, id);
        QCOMPARE(rows[0].operation, QString("create"));
        QCOMPARE(rows[0].endpoint, QString("/purchase/order/store"));
        QCOMPARE(rows[0].method, QString("POST"));
        QCOMPARE(rows[0].priority, 0);
        const auto requests = f.requestsTo("/purchase/order/store");
        const PurchaseOrder order = f.order(id);
        const auto items = await(f.repository.getItems(id));
        QCOMPARE(items[0].variantId.value_or(QString()), variant);
        if (sent) {
            QCOMPARE(requests.size(), 1);
            QCOMPARE(QString::fromUtf8(requests[0].body), body);
            // The row and the request carry the same key, so sending the row again would repeat
            // the same operation under that key and not start a second one.
            QCOMPARE(rows[0].idempotencyKey,
                     QString::fromUtf8(requests[0].header("Idempotency-Key")));
            QCOMPARE(rows[0].status, QString("completed"));
            // The id stored on the order must be the one the fake server gave to the first
            // operation it applied.
            QCOMPARE(order.serverId, QString::number(f.ctx.sync.applied().first().serverId));
            QVERIFY(order.synced);
            QVERIFY(items[0].synced);
        } else {
            // Being online is not enough: with an unknown supplier or variant, or a text product
            // id, no request may leave at all.
            QVERIFY(requests.isEmpty());
            QCOMPARE(rows[0].status, QString("pending"));
            QVERIFY(!order.serverId && !order.synced && !items[0].synced);
        }
    }

    void theCreatedIdIsReadFromTheAnswer_data() {
        // A serverId of "-" in these rows means the answer was a refusal and the order stays
        // queued, while an empty one means it was accepted without naming an id.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("serverId");
        // The nested id wins: the answer holds both 55 and a top-level 1, and 55 is stored.
        QTest::newRow("purchase_order.id")
            << 201 << QByteArray(R"({"purchase_order":{"id":55},"id":1})") << "55";
        QTest::newRow("id") << 200 << QByteArray(R"({"id":"56"})") << "56";
        // A JSON number with a fraction part of zero is stored as "57", not "57.0", so that it
        // still counts as a whole number later.
        QTest::newRow("purchase_order_id")
            << 201 << QByteArray(R"({"purchase_order_id":57.0})") << "57";
        QTest::newRow("no id: synced without one")
            << 201 << QByteArray(R"({"success":true})") << QString();
        QTest::newRow("422: queued") << 422 << QByteArray(R"({"message":"invalid"})") << "-";
    }
    void theCreatedIdIsReadFromTheAnswer() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, serverId);
        PurchaseFixture f;
        // The script has to be in place before the creation, because the order is sent during that
        // call. The supplier and product below have whole-number server ids for the same reason:
        // otherwise the order would be queued and the answer never read.
        f.ctx.sync.setScript([status, answer](const RecordedRequest&) {
            return FakeSyncServer::Outcome::storedThen(
                FakeResponse::text(status, answer, "application/json"));
        });
        const QString id =
            f.create(f.supplier(QString("17")), {line(f.product(QString("5")), 1, 1)});
        const PurchaseOrder order = f.order(id);
        const auto rows = f.queued();
        // The refusal does not reach the caller as an exception. The order stays stored as
        // unsynced and its row stays pending.
        if (serverId == "-") {
            QVERIFY(!order.synced && !order.serverId);
            QCOMPARE(rows[0].status, QString("pending"));
            return;
        }
        QVERIFY(order.synced);
        QCOMPARE(order.serverId.value_or(QString()), serverId);
        QCOMPARE(rows[0].status, QString("completed"));
    }

    // Every status change from every status: the allowed ones move the
    // order, the others are refused with their own message, writing nothing.
    void statusChangesFollowTheirRules_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("outcome");
        const QString approveNo = "Only draft purchase orders can be approved";
        const QString receiveNo = "Only approved purchase orders can be marked as received";
        const QString cancelNo = "Only draft or approved purchase orders can be cancelled";
        const QString updateNo = "Only draft purchase orders can be updated";
        const QString deleteNo = "Only draft purchase orders can be deleted";
        // The outcomes of a row stand in the order of the actions list below: approve, receive,
        // cancel, update, delete. A new action needs an entry at the same position in each row. A
        // single word is the status reached, angle brackets mark success without a new status, and
        // a sentence is the refusal.
        const QList<std::tuple<QString, QStringList>> table{
            {"draft", {"approved", receiveNo, "cancelled", "<updated>", "<deleted>"}},
            {"approved", {approveNo, "received", "cancelled", updateNo, deleteNo}},
            {"received", {approveNo, receiveNo, cancelNo, updateNo, deleteNo}},
            {"cancelled", {approveNo, receiveNo, cancelNo, updateNo, deleteNo}},
            {"sent", {approveNo, receiveNo, cancelNo, updateNo, deleteNo}},
        };
        const QStringList actions{"approve", "receive", "cancel", "update", "delete"};
        for (const auto& [from, outcomes] : table)
            for (int i = 0; i < actions.size(); ++i)
                QTest::addRow("%s %s", qPrintable(actions[i]), qPrintable(from))
                    << from << actions[i] << outcomes[i];
        // An empty starting status means that no order is stored and the id "missing" is used.
        QTest::newRow("approve missing") << ""
                                         << "approve"
                                         << "Purchase order not found";
        QTest::newRow("delete missing") << ""
                                        << "delete"
                                        << "Purchase order not found";
        QTest::newRow("update missing") << ""
                                        << "update"
                                        << "Purchase order not found";
    }
    void statusChangesFollowTheirRules() {
        QFETCH(QString, from);
        QFETCH(QString, action);
        QFETCH(QString, outcome);
        PurchaseFixture f;
        // Offline, a successful change cannot be confirmed by the server, so the order must end up
        // unsynced.
        f.ctx.connectivitySource->goOffline();
        const QString id = from.isEmpty() ? QString("missing") : f.storedOrder("PO-0001", from);
        // Wrapped in a function so that refusal() can run it; the update brings in product "p9",
        // which tells a rewritten order from an untouched one.
        const auto run = [&] {
            if (action == "approve")
                await(f.repository.approve(id));
            else if (action == "receive")
                await(f.repository.markReceived(id));
            else if (action == "cancel")
                await(f.repository.cancel(id));
            else if (action == "update")
                await(f.repository.update(id, {}, {}, {}, {}, {line("p9", 1, 1)}));
            else
                await(f.repository.remove(id));
        };
        const QString error = refusal(run);
        // Tells success from refusal by the text alone: statuses such as "approved" contain no
        // space, while the messages do. A future status name with a space would be taken for a
        // message.
        if (outcome.startsWith("<") || !outcome.contains(' ')) {
            QCOMPARE(error, QString("<no error>"));
            if (outcome == "<deleted>") {
                QCOMPARE(f.count("purchase_orders"), 0);
                QCOMPARE(f.count("purchase_order_items"), 0);
            } else {
                // A rewrite keeps the order's status, so a draft stays a draft; the other
                // successful actions move it to the named status.
                QCOMPARE(f.order(id).status, outcome == "<updated>" ? from : outcome);
                QVERIFY(!f.order(id).synced);
            }
            return;
        }
        QCOMPARE(error, outcome);
        QCOMPARE(f.queued().size(), 0);
        if (!from.isEmpty()) {
            QCOMPARE(f.order(id).status, from);
            // The order was stored as synced, so a flag that is still true shows that the refused
            // action did not touch the row.
            QVERIFY(f.order(id).synced);
            QCOMPARE(await(f.repository.getItems(id)).first().productId, QString("p1"));
        }
    }

    void receiptFillsReceivedQuantitiesOnly() {
        PurchaseFixture f;
        f.ctx.connectivitySource->goOffline();
        const QString product = f.product({});
        // Two lines for the same product with different quantities: each must receive its own 4 or
        // 1.5, which an update matched by product alone would mix up.
        const QString id = f.create("s", {line(product, 4, 2), line(product, 1.5, 3)});
        // Receiving is allowed just from approved, so the new draft has to be approved first.
        await(f.repository.approve(id));
        await(f.repository.markReceived(id));
        for (const auto& item : await(f.repository.getItems(id))) {
            QCOMPARE(item.receivedQuantity, item.quantity);
            QVERIFY(!item.synced);
        }
        // Receiving records quantities on the order lines but leaves the product's stock where it
        // was, at 0.
        const double stock = sqlToReal(await(f.ctx.db->run([product](Session& s) {
            return s.scalar("SELECT quantity FROM products WHERE id = ?", {product});
        })));
        QCOMPARE(stock, 0.0);
    }

    // An order the server holds: sent online with a key, queued (priority 1)
    // offline or when refused; an order it does not hold yet: queued under
    // its local id.
    void statusChangesAreSentOrQueued_data() {
        // The marker <id> in a body stands for the local id of the order. The answer is the HTTP
        // status the server replies with; from 300 up the test scripts a refusal.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("serverId");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("sent");
        QTest::newRow("approve sent") << "approve"
                                      << "77" << true << 200 << "/purchase/order/approve"
                                      << R"({"id":77})" << true;
        // Online but refused: the request was made, yet the change stays queued and the order
        // unsynced.
        QTest::newRow("approve refused") << "approve"
                                         << "77" << true << 500 << "/purchase/order/approve"
                                         << R"({"id":77})" << false;
        QTest::newRow("approve offline") << "approve"
                                         << "77" << false << 200 << "/purchase/order/approve"
                                         << R"({"id":77})" << false;
        // A text server id does not prevent direct sending here; it is simply written as a JSON
        // string.
        QTest::newRow("approve, a text server id")
            << "approve"
            << "A-77" << true << 200 << "/purchase/order/approve"
            << R"({"id":"A-77"})" << true;
        // Without a server id nothing is sent even online, since the server could not find the
        // order by a local id.
        QTest::newRow("approve without server id")
            << "approve" << QString() << true << 200 << "/purchase/order/approve"
            << R"({"id":"<id>"})" << false;
        // Receiving uses the approve endpoint; the extra status field in the body is what sets it
        // apart from an approval.
        QTest::newRow("receive sent") << "receive"
                                      << "77" << true << 200 << "/purchase/order/approve"
                                      << R"({"id":77,"status":"received"})" << true;
        QTest::newRow("receive offline") << "receive"
                                         << "77" << false << 200 << "/purchase/order/approve"
                                         << R"({"id":77,"status":"received"})" << false;
        QTest::newRow("cancel sent") << "cancel"
                                     << "77" << true << 200 << "/purchase/order/cancel"
                                     << R"({"id":77})" << true;
        QTest::newRow("cancel refused") << "cancel"
                                        << "77" << true << 422 << "/purchase/order/cancel"
                                        << R"({"id":77})" << false;
        QTest::newRow("cancel without server id")
            << "cancel" << QString() << false << 200 << "/purchase/order/cancel"
            << R"({"id":"<id>"})" << false;
    }
    void statusChangesAreSentOrQueued() {
        QFETCH(QString, action);
        QFETCH(QString, serverId);
        QFETCH(bool, online);
        QFETCH(int, answer);
        QFETCH(QString, endpoint);
        QFETCH(QString, body);
        QFETCH(bool, sent);
        PurchaseFixture f;
        if (!online)
            f.ctx.connectivitySource->goOffline();
        if (answer >= 300)
            f.ctx.sync.setScript([answer](const RecordedRequest&) {
                return FakeSyncServer::Outcome::refused(
                    FakeResponse::text(answer, R"({"message":"no"})", "application/json"));
            });
        // The order starts in a status that permits the action, as markReceived refuses anything
        // but an approved order.
        const QString id =
            f.storedOrder("PO-0001", action == "receive" ? "approved" : "draft",
                          serverId.isEmpty() ? std::nullopt : std::optional(serverId));
        if (action == "approve")
            await(f.repository.approve(id));
        else if (action == "receive")
            await(f.repository.markReceived(id));
        else
            await(f.repository.cancel(id));
        body.replace("<id>", id);

        const auto rows = f.queued();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].payload, body);
        QCOMPARE(rows[0].endpoint, endpoint);
        QCOMPARE(rows[0].operation, QString("update"));
        QCOMPARE(rows[0].method, QString("POST"));
        // Status changes are queued with priority 1, while creations use 0.
        QCOMPARE(rows[0].priority, 1);
        QCOMPARE(rows[0].entityId, id);
        const auto requests = f.requestsTo(endpoint);
        QCOMPARE(f.order(id).synced, sent);
        QCOMPARE(rows[0].status, QString(sent ? "completed" : "pending"));
        // This covers refused changes too: exactly one request went out, and the row left pending
        // holds the key that request used, so a later push can repeat it under the same key.
        if (online && !serverId.isEmpty()) {
            QCOMPARE(requests.size(), 1);
            QCOMPARE(QString::fromUtf8(requests[0].body), body);
            QCOMPARE(rows[0].idempotencyKey,
                     QString::fromUtf8(requests[0].header("Idempotency-Key")));
        } else {
            QVERIFY(requests.isEmpty());
        }
    }

    // Written offline: the creation, a rewrite (keeping the variant) and the
    // approval are all queued; the push sends them in that order, the later
    // two naming the order by the server id the creation brought.
    void changesOfAnUnsentOrderFollowItsCreation() {
        PurchaseFixture f;
        f.ctx.connectivitySource->goOffline();
        const QString supplier = f.supplier(QString("17"));
        const QString product = f.product(QString("5"));
        PurchaseOrderItemInput item = line(product, 2, 10);
        // The variant must survive the rewrite below, both in the stored line and in the pushed
        // body, where it appears as 33.
        item.variantId = f.variant(product, QString("33"));
        const QString id = f.create(supplier, {item});
        item.quantity = 3;
        // The empty arguments leave those fields out of the rewrite, so the pushed body has just
        // the id, the notes and the items.
        await(f.repository.update(id, {}, {}, {}, QString("Second"), {item}));
        QCOMPARE(await(f.repository.getItems(id)).first().variantId, item.variantId);
        await(f.repository.approve(id));

        f.ctx.connectivitySource->goOnline();
        await(f.ctx.engine().pushPending());
        const auto stores = f.requestsTo("/purchase/order/store");
        const auto approvals = f.requestsTo("/purchase/order/approve");
        // The creation and the rewrite share one endpoint, so two requests arrive there; the
        // rewrite is told apart by naming the order's id.
        QCOMPARE(stores.size(), 2);
        QCOMPARE(approvals.size(), 1);
        // Compared with >= because requests that arrive quickly can have the same timestamp.
        QVERIFY(stores[1].receivedAt >= stores[0].receivedAt);
        QVERIFY(approvals[0].receivedAt >= stores[1].receivedAt);
        const PurchaseOrder order = f.order(id);
        QVERIFY(order.serverId);
        // The rewrite was queued before any server id existed. By the time it is sent, the id from
        // the creation's answer must have replaced the local one, written as a bare number.
        QCOMPARE(QString::fromUtf8(stores[1].body),
                 R"({"id":)" + *order.serverId +
                     R"(,"notes":"Second","items":[{"product_id":5,"quantity":3.0,)"
                     R"("unit_price":10.0,"tax":0.0,"discount":0.0,"variant_id":33}]})");
        QCOMPARE(QString::fromUtf8(approvals[0].body), R"({"id":)" + *order.serverId + "}");
        QCOMPARE(order.status, QString("approved"));
        QVERIFY(order.synced);
        for (const auto& row : f.queued())
            QCOMPARE(row.status, QString("completed"));
    }

    void deleteRemovesTheDraftAndWhatWasNotSent_data() {
        QTest::addColumn<QString>("serverId");
        QTest::addColumn<QString>("path");
        QTest::newRow("never sent") << QString() << QString();
        QTest::newRow("held by the server") << "17"
                                            << "/purchase/order/17";
        // The slash must be encoded as %2F, otherwise the id would split into two path segments
        // and the request would address something else.
        QTest::newRow("a server id with a slash") << "A/17"
                                                  << "/purchase/order/A%2F17";
    }
    void deleteRemovesTheDraftAndWhatWasNotSent() {
        QFETCH(QString, serverId);
        QFETCH(QString, path);
        PurchaseFixture f;
        f.ctx.connectivitySource->goOffline();
        // Made offline so that a creation row is waiting in the queue when the draft is deleted.
        const QString id = f.create("s", {line("p", 1, 1)});
        if (!serverId.isEmpty()) {
            // Gives the order a server id without a push, so the creation row is still pending
            // while the order already counts as held by the server.
            PurchaseOrdersCompanion row;
            row.serverId = serverId;
            await(f.ctx.db->update(f.ctx.db->purchaseOrders(), row, "id = ?", {id}));
        }
        await(f.repository.remove(id));
        QCOMPARE(f.count("purchase_orders"), 0);
        QCOMPARE(f.count("purchase_order_items"), 0);
        const auto rows = f.queued();
        // With no server id, the waiting creation is dropped along with the draft and no deletion
        // is queued: the server has nothing to delete.
        if (serverId.isEmpty()) {
            QVERIFY(rows.isEmpty());
            return;
        }
        // A single row means that the pending creation was removed and the deletion took its
        // place; leaving both would send the order again.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].operation, QString("delete"));
        QCOMPARE(rows[0].method, QString("DELETE"));
        QCOMPARE(rows[0].endpoint, path);
        QCOMPARE(rows[0].priority, 1);
        // The payload carries the server id as plain text, with its slash, and always as a JSON
        // string; encoding applies to the path alone.
        QCOMPARE(rows[0].payload, R"({"server_id":")" + serverId + R"("})");
    }

    void aDraftBeingSentIsNotDeleted() {
        PurchaseFixture f;
        f.ctx.connectivitySource->goOffline();
        const QString id = f.create("s", {line("p", 1, 1)});
        // Puts the creation row in the state of a push under way. Deleting the draft now could
        // leave an order on the server with no local record of it.
        await(f.ctx.db->run([](Session& s) {
            s.customUpdate("UPDATE sync_queue SET status = 'in_progress'", {}, {"sync_queue"});
        }));
        QCOMPARE(refusal([&] { await(f.repository.remove(id)); }), QString("<being synced>"));
        // The refusal must come before anything is removed: the draft and its queue row are both
        // still there.
        QCOMPARE(f.count("purchase_orders"), 1);
        QCOMPARE(f.queued().size(), 1);
    }

    void theListFiltersByNumberAndStatus_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("numbers");
        // The order follows the dates, not the numbers: PO-0042 is the newest, PO-0007 a day older
        // and PO-0100 two days older.
        QTest::newRow("all, newest first")
            << QString() << QString() << QStringList{"PO-0042", "PO-0007", "PO-0100"};
        QTest::newRow("number ignoring case")
            << "po-00" << QString() << QStringList{"PO-0042", "PO-0007"};
        QTest::newRow("approved only") << QString() << "approved" << QStringList{"PO-0007"};
        // Both filters have to match. "42" finds just PO-0042, whose status is "sent", so nothing
        // is left.
        QTest::newRow("both") << "42"
                              << "approved" << QStringList{};
    }
    void theListFiltersByNumberAndStatus() {
        QFETCH(QString, search);
        QFETCH(QString, status);
        QFETCH(QStringList, numbers);
        PurchaseFixture f;
        const QString supplier = f.supplier({}, "Delta Trading");
        f.storedOrder("PO-0100", "draft", {}, orderDate.addDays(-2));
        f.storedOrder("PO-0042", "sent", {}, orderDate);
        f.storedOrder("PO-0007", "approved", {}, orderDate.addDays(-1));
        // Links one order to a stored supplier. The other two keep "s1", which no contact has, so
        // the list must show them without a supplier name and not drop them.
        await(f.ctx.db->run([supplier](Session& s) {
            s.customUpdate("UPDATE purchase_orders SET supplier_id = ? WHERE po_number = 'PO-0042'",
                           {supplier}, {"purchase_orders"});
        }));
        auto watch = f.repository.watchAll(search, statusFromWire<PurchaseOrderStatus>(status),
                                           PurchaseOrderRepository::pageSize);
        // The spy is connected before the event loop runs, so the first result cannot slip past;
        // the value is read only after that signal has arrived.
        QSignalSpy changed(watch.get(), &WatchBase::changed);
        QVERIFY(changed.wait(kTestWaitMs));
        QStringList found;
        for (const auto& row : *watch->value()) {
            found << row.order.poNumber;
            QCOMPARE(row.supplierName.has_value(), row.order.poNumber == "PO-0042");
        }
        QCOMPARE(found, numbers);
    }
};

LUMORA_TEST_GUILESS_MAIN(TestPurchaseOrderRepository)
#include "tst_purchase_order_repository.moc"
