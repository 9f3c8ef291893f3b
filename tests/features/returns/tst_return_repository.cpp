/*
 * Drives a ReturnRepository over a database file and a fake server on loopback, and checks what
 * sales and purchase returns leave behind. A test builds its own Fixture, seeds products, contacts
 * and sales straight into the tables, then creates, approves, reverses or deletes returns through
 * the repository. It then compares four places with each other: the stored return, the stock, the
 * rows of the sync queue and the requests the server recorded. Whether the fixture is offline must
 * be settled before the first save, since that decides if a change is sent at once or left
 * pending. Slots ending in _data fill the table of cases for the slot of the same name, which
 * reads its columns with QFETCH.
 */
#include "core/sync/sync_queue_dao.h"
#include "core/utils/clock.h"
#include "core/utils/stock_units.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/providers/return_items_notifier.h"
#include "features/returns/data/return_repository.h"
#include "support/await.h"
#include "support/settled_refusals.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include "features/orders/order_records.h"

#include <QUuid>

#include <algorithm>
#include <limits>

namespace {

// Lies in 2025 while the fixture's clock stands in 2026, so a return number starting "SR-2026"
// shows that the year comes from the clock and not from the date of the return.
const QDateTime returnDate(QDate(2025, 3, 4), QTime(0, 0));

// Fresh for each call, so rows seeded with it do not collide and an id that was not stored can
// stand for a missing return.
QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The returns over a real database file, signed in to the fake tenant server
// on loopback, with a connection and a clock the test sets.
struct Fixture {
    // Must be declared ahead of the repository: members are built in declaration order, and the
    // repository is handed the database at construction.
    SyncTestContext ctx;
    // A fixed instant, so the year in expected return numbers does not depend on the day the tests
    // run.
    Clock clock{[] { return QDateTime(QDate(2026, 5, 1), QTime(9, 0)); }};
    // The client and the connection state are passed as functions, so each call asks the context
    // anew; a test can go offline or online after the repository is built.
    ReturnRepository repository{*ctx.db,
                                [this]() -> std::shared_ptr<HttpClient> { return ctx.client; },
                                [this] { return ctx.connectivity->isOnline(); }, clock};

    // Signing in comes first, so that tests which stay online can have their returns accepted by
    // the fake server.
    Fixture() { ctx.signIn(); }

    // Written straight into the table, past the repository, so that it adds no row to the sync
    // queue the tests count. An empty serverId stands for a product the server does not know yet.
    // The purchase price of 6 matches the one that line() puts on a return line.
    QString product(const std::optional<QString>& serverId, double quantity,
                    const QString& name = "Tea") {
        const QString id = newId();
        auto row = ProductsCompanion::insert(id, name, 10.0);
        row.serverId = serverId;
        row.quantity = quantity;
        row.purchasePrice = 6.0;
        await(ctx.db->insert(ctx.db->products(), row));
        return id;
    }
    // Leaves the product's own quantity as it is. A caller that needs the product to hold the sum
    // of its variants must seed that sum itself, as the stock test does with 14 for variants of 10
    // and 4.
    QString variant(const QString& productId, const std::optional<QString>& serverId,
                    double quantity) {
        const QString id = newId();
        auto row = ProductVariantsCompanion::insert(id, productId, "Large");
        row.serverId = serverId;
        row.quantity = quantity;
        await(ctx.db->insert(ctx.db->productVariants(), row));
        return id;
    }
    // With a server id the contact can go into a request as a number; without one a return that
    // names it has to wait in the queue under this local id.
    QString contact(const std::optional<QString>& serverId) {
        const QString id = newId();
        auto row = ContactsCompanion::insert(id, "Sara");
        row.serverId = serverId;
        await(ctx.db->insert(ctx.db->contacts(), row));
        return id;
    }
    // The table name is joined into the SQL because a name cannot be bound as a parameter, so
    // callers pass fixed table names; the id is bound.
    double stockOf(const QString& table, const QString& id) {
        return sqlToReal(await(ctx.db->run([table, id](Session& s) {
            return s.scalar("SELECT quantity FROM " + table + " WHERE id = ?", {id});
        })));
    }
    // Sorted by row id, which lets tests index the rows in the order they were queued: the
    // creation at 0, the first status change at 1, the next at 2.
    QList<SyncQueueData> queued() {
        QList<SyncQueueData> rows = await(ctx.queue->getAll());
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.id < b.id; });
        return rows;
    }
    // Matches by prefix, so "/sales-returns" finds the creation and also the approve and reverse
    // calls below it, while "/sales-returns/" plus an id leaves the creation out.
    QList<RecordedRequest> requestsUnder(const QString& path) {
        QList<RecordedRequest> found;
        for (const RecordedRequest& r : ctx.api.server.requests())
            if (r.path.startsWith(FakeSyncServer::apiPrefix + path))
                found << r;
        return found;
    }
    qint64 count(const QString& table) {
        return sqlToInteger(await(ctx.db->run(
            [table](Session& s) { return s.scalar("SELECT COUNT(*) FROM " + table, {}); })));
    }
    // Passes no order id, so a return made here belongs to a sale only through lines that
    // linesOf() loaded from it. The refund method goes with sales returns alone; the purchase call
    // has no such argument. A refusal leaves as an exception, which errorText() turns into text.
    QString create(ReturnKind kind, const QList<ReturnItemInput>& items,
                   const std::optional<QString>& contactId = {},
                   const std::optional<QString>& reason = {}) {
        if (kind == ReturnKind::sales)
            return await(repository.createSalesReturn(contactId, items, QString("Note"), reason,
                                                      "cash", returnDate));
        return await(
            repository.createPurchaseReturn(contactId, items, QString("Note"), reason, returnDate));
    }
    // Waits until the change is done, so stock, status and queue can be read right after it. A
    // refused change leaves as an exception.
    void approve(ReturnKind kind, const QString& id) {
        await(kind == ReturnKind::sales ? repository.approveSalesReturn(id)
                                        : repository.approvePurchaseReturn(id));
    }
    void reverse(ReturnKind kind, const QString& id) {
        await(kind == ReturnKind::sales ? repository.reverseSalesReturn(id)
                                        : repository.reversePurchaseReturn(id));
    }
    // Number, status, server id, synced, total and tax of either kind.
    struct Header {
        QString number, status;
        std::optional<QString> serverId;
        bool synced;
        double total, tax;
    };
    // The id must name a stored return of this kind, because the result of the lookup is
    // dereferenced without a check.
    Header header(ReturnKind kind, const QString& id) {
        if (kind == ReturnKind::sales) {
            const auto r = *await(repository.getSalesReturnById(id));
            return {r.returnNumber, r.status, r.serverId, r.synced, r.totalAmount, r.taxAmount};
        }
        const auto r = *await(repository.getPurchaseReturnById(id));
        return {r.returnNumber, r.status, r.serverId, r.synced, r.totalAmount, r.taxAmount};
    }
    // A completed sale of `quantity` units of the product (of `factor` base
    // units each when given), and the return lines loaded from it.
    QString sale(const QString& productId, double quantity, std::optional<double> factor = {}) {
        // Inserts the records of a sale without moving stock: a product seeded with 10 still holds
        // 10 after 3 of it are sold this way. The unit is set together with the factor, so 3 with
        // a factor of 12 stands for three boxes, or 36 pieces.
        return order_records::order(
            *ctx.db, {},
            {{.productId = productId,
              .quantity = quantity,
              .unitId = factor ? std::optional<QString>("box") : std::nullopt,
              .conversionFactor = factor}});
    }
    // Reads the stored items back, so that the lines carry their link to the sale. That link is
    // what holds them to the quantity sold, unlike the lines built by line().
    QList<ReturnItemInput> linesOf(const QString& orderId) {
        return returnLinesFromOrder(await(
            ctx.db->run([orderId](Session& s) { return OrderRepository::itemsOf(s, orderId); })));
    }
    // Replaces the quantity of the first line, so the sale needs at least one; sale() makes
    // exactly one. The new quantity is in base units: of three boxes of 12, a full return asks for
    // 36.
    QList<ReturnItemInput> linesOf(const QString& orderId, double quantity) {
        QList<ReturnItemInput> lines = linesOf(orderId);
        lines.first().quantity = quantity;
        return lines;
    }
    // Stores a bare header without lines, past the repository, to occupy a number of the test's
    // choosing, malformed ones included.
    void storeNumber(ReturnKind kind, const QString& number) {
        if (kind == ReturnKind::sales) {
            auto row = SalesReturnsCompanion::insert(newId(), number, returnDate);
            row.status = QString("approved");
            await(ctx.db->insert(ctx.db->salesReturns(), row));
            return;
        }
        auto row = PurchaseReturnsCompanion::insert(newId(), number, returnDate);
        row.status = QString("approved");
        await(ctx.db->insert(ctx.db->purchaseReturns(), row));
    }
};

// A line entered by hand: it has no link to a sale. The tax is an amount for the whole line and
// not for each unit, so a quantity of 2 at 10 with tax 3 totals 23.
ReturnItemInput line(const QString& productId, double quantity, double price, double tax = 0,
                     const std::optional<QString>& variantId = {}) {
    return {.productId = productId,
            .variantId = variantId,
            .productName = "Tea",
            .quantity = quantity,
            .unitPrice = price,
            .purchasePrice = 6.0,
            .tax = tax};
}

// Turns a refusal into text that a test can compare. ReturnValidationException is caught ahead of
// std::exception so that its own message() is read; a call that goes through gives the marker "<no
// error>".
QString errorText(const std::function<void()>& call) {
    try {
        call();
    } catch (const ReturnValidationException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return "<no error>";
}

} // namespace

// Lets the enum travel through QVariant, which is how QtTest keeps the columns of a data table.
// The macro has to stand outside any namespace and ahead of the first use of the type as a column.
Q_DECLARE_METATYPE(ReturnKind)

class TestReturnRepository : public QObject {
    Q_OBJECT

private slots:
    // A new number takes the highest sequence stored for its own kind, whatever the year, adds one
    // and puts the clock's year in front. The stored column lists the numbers present beforehand.
    void numbersContinueAcrossYears_data() {
        QTest::addColumn<ReturnKind>("kind");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first sales return")
            << ReturnKind::sales << QStringList{} << "SR-2026-00001";
        QTest::newRow("first purchase return")
            << ReturnKind::purchase << QStringList{} << "PR-2026-00001";
        // The highest of 41 and 7 is 41, so the next is 42, although the 7 belongs to the later
        // year. Starting again at 1 each year would give 00001.
        QTest::newRow("a new year runs on")
            << ReturnKind::sales << QStringList{"SR-2024-00041", "SR-2025-00007"}
            << "SR-2026-00042";
        QTest::newRow("purchase numbers of last year")
            << ReturnKind::purchase << QStringList{"PR-2025-00041"} << "PR-2026-00042";
        // Five digits are the least width and not a limit: 99999 plus one is written as 100000 and
        // is not cut or wrapped.
        QTest::newRow("99999 grows a digit")
            << ReturnKind::sales << QStringList{"SR-2026-99999"} << "SR-2026-100000";
        // The pattern need not fill the whole text: the 7 is read out of the middle, and the "(2)"
        // behind it does not count.
        QTest::newRow("found anywhere in the text")
            << ReturnKind::purchase << QStringList{"copy of PR-2023-00007 (2)"} << "PR-2026-00008";
        // One reason for each entry: a year of two digits, a prefix in lower case, the prefix of
        // purchase returns, and a sequence that is not digits. With all four passed over,
        // numbering begins at 1.
        QTest::newRow("other shapes and the other kind are ignored")
            << ReturnKind::sales
            << QStringList{"SR-25-00090", "sr-2025-00091", "PR-2025-00092", "SR-2025-x"}
            << "SR-2026-00001";
        // A sequence too large for an integer is skipped and does not stop numbering, so the 3
        // beside it decides and the next is 4.
        QTest::newRow("digits too long to read count nothing")
            << ReturnKind::sales << QStringList{"SR-2025-99999999999999999999999", "SR-2025-00003"}
            << "SR-2026-00004";
    }
    // Being offline keeps the server out of it: the number must come from the local rows alone.
    void numbersContinueAcrossYears() {
        QFETCH(ReturnKind, kind);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        for (const QString& number : stored)
            f.storeNumber(kind, number);
        const QString product = f.product({}, 0);
        const QString id = f.create(kind, {line(product, 1, 1)});
        QCOMPARE(f.header(kind, id).number, expected);
    }

    // Two saves started together draw their numbers inside their own
    // transactions, so they never share one.
    void saves_at_once_never_share_a_number() {
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        const QString product = f.product({}, 0);
        // Neither call is awaited until both have been made, so the two saves are under way
        // together; awaiting the first one here would make them plainly sequential.
        auto first =
            f.repository.createSalesReturn({}, {line(product, 1, 1)}, {}, {}, "cash", returnDate);
        auto second =
            f.repository.createSalesReturn({}, {line(product, 1, 1)}, {}, {}, "cash", returnDate);
        const QString a = await(std::move(first));
        const QString b = await(std::move(second));
        // Compared as a set because it is not settled which of the two gets the lower number; had
        // both drawn the same one, the set would hold a single entry.
        QCOMPARE(QSet<QString>({f.header(ReturnKind::sales, a).number,
                                f.header(ReturnKind::sales, b).number}),
                 QSet<QString>({"SR-2026-00001", "SR-2026-00002"}));
    }

    // Both kinds run the same sums, so a change to the arithmetic of one that misses the other
    // shows up here.
    void totalsAreSumsOfRoundedLines_data() {
        QTest::addColumn<ReturnKind>("kind");
        QTest::newRow("sales") << ReturnKind::sales;
        QTest::newRow("purchase") << ReturnKind::purchase;
    }
    void totalsAreSumsOfRoundedLines() {
        QFETCH(ReturnKind, kind);
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        const QString product = f.product({}, 0);
        // The lines come to 2 x 10 + 3 = 23, 1 x 5 = 5 and 3 x 0.3333 = 0.9999. Each is rounded to
        // cents before the sum, so the header agrees with the lines as stored; summing them
        // unrounded would give 28.9999.
        const QString id = f.create(
            kind, {line(product, 2, 10, 3), line(product, 1, 5), line(product, 3, 0.3333)});
        const Fixture::Header h = f.header(kind, id);
        QCOMPARE(h.status, QString("draft"));
        QCOMPARE(h.total, 29.0); // 23 + 5 + 1.00 (0.9999 rounded)
        QCOMPARE(h.tax, 3.0);
        QList<double> totals;
        // The two kinds have item types of their own. The purchase price is checked on sales
        // return items, where it has to survive from the input line.
        if (kind == ReturnKind::sales) {
            const auto items = await(f.repository.getSalesReturnItems(id));
            for (const auto& item : items) {
                totals << item.total;
                QCOMPARE(item.discount, 0.0);
                QCOMPARE(item.purchasePrice, 6.0);
            }
        } else {
            for (const auto& item : await(f.repository.getPurchaseReturnItems(id))) {
                totals << item.total;
                QCOMPARE(item.discount, 0.0);
            }
        }
        // The order is compared too: items are read back in the order in which the lines were
        // given.
        QCOMPARE(totals, (QList<double>{23.0, 5.0, 1.0}));
    }

    // An empty list of quantities means a return without lines; otherwise each number becomes one
    // line at a price of 10.
    void badInputStoresNothing_data() {
        QTest::addColumn<ReturnKind>("kind");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QString>("error");
        QTest::newRow("no sales lines")
            << ReturnKind::sales << QList<double>{} << "Sales return must have at least one item";
        QTest::newRow("no purchase lines") << ReturnKind::purchase << QList<double>{}
                                           << "Purchase return must have at least one item";
        // The first line is good and the second is zero; the whole return is refused, not just the
        // bad line.
        QTest::newRow("a line of nothing") << ReturnKind::sales << QList<double>{2, 0}
                                           << "Return quantities must be greater than zero";
        QTest::newRow("a negative line") << ReturnKind::purchase << QList<double>{-1}
                                         << "Return quantities must be greater than zero";
        // NaN compares false with everything, so a test for "zero or less" would let it through;
        // it is caught by a check of its own, with its own message.
        QTest::newRow("not a number")
            << ReturnKind::sales << QList<double>{std::numeric_limits<double>::quiet_NaN()}
            << "Return amounts must be finite numbers";
    }
    // Stays online with a product the server knows, so a return that slipped past the checks would
    // really be sent and show up among the requests.
    void badInputStoresNothing() {
        QFETCH(ReturnKind, kind);
        QFETCH(QList<double>, quantities);
        QFETCH(QString, error);
        Fixture f;
        const QString product = f.product(QString("5"), 0);
        QList<ReturnItemInput> items;
        for (double q : quantities)
            items << line(product, q, 10);
        QCOMPARE(errorText([&] { f.create(kind, items); }), error);
        // Counts cannot be negative, so a sum of zero means that each of the four tables is empty,
        // headers and items alike.
        QCOMPARE(f.count("sales_returns") + f.count("purchase_returns") +
                     f.count("sales_return_items") + f.count("purchase_return_items"),
                 0);
        QVERIFY(f.queued().isEmpty());
        QVERIFY(f.ctx.api.server.requests().isEmpty());
    }

    // A creation is sent at once when the fixture is online and everything it names has a server
    // id. If the contact or the product lacks one, or there is no connection, it waits in the
    // queue. Bodies are compared as text, so the order of the keys and the form of the numbers,
    // such as 2.0, count as well. "<contact>" and "<product>" stand for local ids that exist only
    // once the test has run.
    void createSendsOrQueuesTheBody_data() {
        QTest::addColumn<ReturnKind>("kind");
        QTest::addColumn<QString>("contact"); // "known", "unsent" or none
        QTest::addColumn<QString>("product"); // "known" or "unsent"
        QTest::addColumn<bool>("variantLine");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("body");
        // The item shared by the sales rows. Purchase bodies spell out their own, because their
        // items have no purchase_price.
        const QString salesItem =
            R"({"product_id":5,"quantity":2.0,"unit_price":10.0,"purchase_price":6.0,)"
            R"("tax":3.0,"discount":0.0})";
        // Without a customer the contact_id key is left out altogether and not sent as null. The
        // reason of two spaces goes out as it was given, neither trimmed nor dropped.
        QTest::newRow("sales without customer, online: sent")
            << ReturnKind::sales << QString() << "known" << false << true << true
            << R"({"return_date":"2025-03-04","refund_method":"cash","reason":"  ",)"
               R"("notes":"Note","items":[)" +
                   salesItem + "]}";
        // The server id is stored as the text "17" but goes into the body as the number 17; the
        // product's "5" is treated the same way.
        QTest::newRow("sales with a known customer: sent with its server id")
            << ReturnKind::sales << "known"
            << "known" << false << true << true
            << R"({"contact_id":17,"return_date":"2025-03-04","refund_method":"cash",)"
               R"("reason":"  ","notes":"Note","items":[)" +
                   salesItem + "]}";
        QTest::newRow("offline: queued")
            << ReturnKind::sales << "known"
            << "known" << false << false << false
            << R"({"contact_id":17,"return_date":"2025-03-04","refund_method":"cash",)"
               R"("reason":"  ","notes":"Note","items":[)" +
                   salesItem + "]}";
        // The local id stands in the body as a quoted string, where a server id would be a bare
        // number.
        QTest::newRow("customer without server id: queued under its local id")
            << ReturnKind::sales << "unsent"
            << "known" << false << true << false
            << R"({"contact_id":"<contact>","return_date":"2025-03-04","refund_method":"cash",)"
               R"("reason":"  ","notes":"Note","items":[)" +
                   salesItem + "]}";
        // One unknown product is enough to hold the return back, even though the connection is up.
        QTest::newRow("product without server id: queued under its local id")
            << ReturnKind::sales << QString() << "unsent" << false << true << false
            << R"({"return_date":"2025-03-04","refund_method":"cash","reason":"  ",)"
               R"("notes":"Note","items":[{"product_id":"<product>","quantity":2.0,)"
               R"("unit_price":10.0,"purchase_price":6.0,"tax":3.0,"discount":0.0}]})";
        // The variant goes beside its product and does not replace it: both server ids, 5 and 8,
        // are in the item.
        QTest::newRow("variant line carries its variant")
            << ReturnKind::sales << QString() << "known" << true << true << true
            << R"({"return_date":"2025-03-04","refund_method":"cash","reason":"  ",)"
               R"("notes":"Note","items":[{"product_id":5,"variant_id":8,"quantity":2.0,)"
               R"("unit_price":10.0,"purchase_price":6.0,"tax":3.0,"discount":0.0}]})";
        QTest::newRow("purchase to a known supplier: sent")
            << ReturnKind::purchase << "known"
            << "known" << false << true << true
            << R"({"contact_id":17,"return_date":"2025-03-04","reason":"  ","notes":"Note",)"
               R"("items":[{"product_id":5,"quantity":2.0,"unit_price":10.0,"tax":3.0,)"
               R"("discount":0.0}]})";
        // Purchase bodies have no refund_method, and an unsent supplier holds them back just as an
        // unsent customer does a sales return.
        QTest::newRow("purchase to an unsent supplier: queued")
            << ReturnKind::purchase << "unsent"
            << "known" << false << true << false
            << R"({"contact_id":"<contact>","return_date":"2025-03-04","reason":"  ",)"
               R"("notes":"Note","items":[{"product_id":5,"quantity":2.0,"unit_price":10.0,)"
               R"("tax":3.0,"discount":0.0}]})";
    }
    void createSendsOrQueuesTheBody() {
        QFETCH(ReturnKind, kind);
        QFETCH(QString, contact);
        QFETCH(QString, product);
        QFETCH(bool, variantLine);
        QFETCH(bool, online);
        QFETCH(bool, sent);
        QFETCH(QString, body);
        Fixture f;
        // Has to come before the creation, which looks at the connection while it saves.
        if (!online)
            f.ctx.connectivitySource->goOffline();
        const QString productId =
            f.product(product == "known" ? std::optional<QString>("5") : std::nullopt, 0);
        const std::optional<QString> contactId =
            contact.isEmpty()
                ? std::nullopt
                : std::optional(
                      f.contact(contact == "known" ? std::optional<QString>("17") : std::nullopt));
        const std::optional<QString> variantId =
            variantLine ? std::optional(f.variant(productId, QString("8"), 0)) : std::nullopt;
        const QString id =
            f.create(kind, {line(productId, 2, 10, 3, variantId)}, contactId, QString("  "));
        QString expected = body;
        // A return without a contact has no "<contact>" in its expected body, so the empty
        // fallback replaces nothing.
        expected.replace("<contact>", contactId.value_or(QString()))
            .replace("<product>", productId);
        // The creation names the local id the return was made under, last.
        expected.chop(1);
        // Puts back the brace that was just cut off, behind the added key. The id is known only
        // now, which is why the table cannot hold it.
        expected += ",\"local_id\":\"" + id + "\"}";
        const QString collection =
            kind == ReturnKind::sales ? "/sales-returns" : "/purchase-returns";
        // One row in either case: a creation that was sent at once keeps its queue row, marked
        // completed, so the payload can be checked the same way for both.
        const auto rows = f.queued();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].payload, expected);
        QCOMPARE(rows[0].endpoint, collection);
        QCOMPARE(rows[0].entityType,
                 QString(kind == ReturnKind::sales ? "sales_return" : "purchase_return"));
        QCOMPARE(rows[0].entityId, id);
        QCOMPARE(rows[0].operation, QString("create"));
        // Creations are queued with priority 0; the later changes of status carry 1.
        QCOMPARE(rows[0].priority, 0);
        const auto requests = f.requestsUnder(collection);
        const Fixture::Header h = f.header(kind, id);
        if (sent) {
            QCOMPARE(requests.size(), 1);
            QCOMPARE(QString::fromUtf8(requests[0].body), expected);
            // The row keeps the very key that went out in the request, so that a repeat of the
            // same creation can be told from a new one.
            QCOMPARE(rows[0].idempotencyKey,
                     QString::fromUtf8(requests[0].header("Idempotency-Key")));
            QCOMPARE(rows[0].status, QString("completed"));
            // Compared with the id the fake server gave out itself, so the stored id must have
            // been read from the answer.
            QCOMPARE(h.serverId, QString::number(f.ctx.sync.applied().first().serverId));
            QVERIFY(h.synced);
        } else {
            QVERIFY(requests.isEmpty());
            QCOMPARE(rows[0].status, QString("pending"));
            QVERIFY(!h.synced && !h.serverId);
        }
    }

    // The id is looked for under the key of the return's own kind, then under "data", then at the
    // top level. An empty expected id means that none is stored.
    void answerIdsAreStored_data() {
        QTest::addColumn<ReturnKind>("kind");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("serverId");
        // Both places hold an id; the 12 under the kind's own key wins over the 1 under "data".
        QTest::newRow("under sales_return")
            << ReturnKind::sales << QByteArray(R"({"sales_return":{"id":12},"data":{"id":1}})")
            << "12";
        QTest::newRow("under data")
            << ReturnKind::sales << QByteArray(R"({"data":{"id":"abc"}})") << "abc";
        QTest::newRow("top level") << ReturnKind::sales << QByteArray(R"({"id":5})") << "5";
        // Once the kind's own key is present the search ends there: its object has no id, and the
        // 9 at the top level is not taken in its place.
        QTest::newRow("object without id")
            << ReturnKind::sales << QByteArray(R"({"sales_return":{},"id":9})") << QString();
        QTest::newRow("under purchase_return")
            << ReturnKind::purchase << QByteArray(R"({"purchase_return":{"id":31}})") << "31";
        // For a purchase return "sales_return" is just an unknown key, so its 4 is skipped and the
        // 6 at the top level is used.
        QTest::newRow("another kind's key is not read")
            << ReturnKind::purchase << QByteArray(R"({"sales_return":{"id":4},"id":6})") << "6";
    }
    void answerIdsAreStored() {
        QFETCH(ReturnKind, kind);
        QFETCH(QByteArray, answer);
        QFETCH(QString, serverId);
        Fixture f;
        // The server stores the return as usual but answers with the scripted body, so only the
        // reading of the answer differs between the cases. It must be set before the creation it
        // is to answer.
        f.ctx.sync.setScript([answer](const RecordedRequest&) {
            return FakeSyncServer::Outcome::storedThen(
                FakeResponse::text(201, answer, "application/json"));
        });
        const QString id = f.create(kind, {line(f.product(QString("5"), 0), 1, 1)});
        const Fixture::Header h = f.header(kind, id);
        QCOMPARE(h.serverId.value_or(QString()), serverId);
        // Holds for the answer without an id as well: being accepted marks the return synced,
        // whether or not an id could be read.
        QVERIFY(h.synced);
    }

    // A sales return brings goods back and adds to the stock, 10 + 3 = 13; a purchase return sends
    // goods away, 10 - 3 = 7. Reversal undoes either one and ends at 10.
    void approvalAndReversalMoveStock_data() {
        QTest::addColumn<ReturnKind>("kind");
        QTest::addColumn<bool>("variantLine");
        QTest::addColumn<double>("afterApproval");
        QTest::addColumn<double>("afterReversal");
        // 10 in stock (a variant of 10 beside one of 4 for variant lines), 3 returned.
        QTest::newRow("sales, plain") << ReturnKind::sales << false << 13.0 << 10.0;
        QTest::newRow("purchase, plain") << ReturnKind::purchase << false << 7.0 << 10.0;
        QTest::newRow("sales, variant") << ReturnKind::sales << true << 13.0 << 10.0;
        QTest::newRow("purchase, variant") << ReturnKind::purchase << true << 7.0 << 10.0;
    }
    void approvalAndReversalMoveStock() {
        QFETCH(ReturnKind, kind);
        QFETCH(bool, variantLine);
        QFETCH(double, afterApproval);
        QFETCH(double, afterReversal);
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        // With variants the product starts at 14, the sum of the 10 and the 4 seeded below.
        const QString product = f.product(QString("5"), variantLine ? 14 : 10);
        std::optional<QString> variant;
        if (variantLine) {
            variant = f.variant(product, QString("8"), 10);
            f.variant(product, QString("9"), 4);
        }
        // This product is deleted after the draft was stored, so the return keeps a line whose
        // product no longer exists. Approval and reversal have to pass over that line and still
        // move the stock of the other one.
        const QString gone = f.product({}, 1, "Gone");
        const QString id = f.create(kind, {line(product, 3, 2, 0, variant), line(gone, 1, 1)});
        await(f.ctx.db->run([gone](Session& s) {
            s.customUpdate("DELETE FROM products WHERE id = ?", {gone}, {"products"});
        }));
        // For a variant line the variant's own row is read; the product's total is checked
        // separately below.
        const auto stock = [&] {
            return variantLine ? f.stockOf("product_variants", *variant)
                               : f.stockOf("products", product);
        };
        QCOMPARE(stock(), 10.0); // a draft moves nothing
        f.approve(kind, id);
        QCOMPARE(f.header(kind, id).status, QString("approved"));
        QCOMPARE(stock(), afterApproval);
        // The sibling variant keeps its 4, so the product goes to 13 + 4 = 17 for a sales return
        // and to 7 + 4 = 11 for a purchase return.
        if (variantLine) // the product holds its variants' sum
            QCOMPARE(f.stockOf("products", product), afterApproval + 4);
        f.reverse(kind, id);
        QCOMPARE(f.header(kind, id).status, QString("reversed"));
        QCOMPARE(stock(), afterReversal);
        if (variantLine)
            QCOMPARE(f.stockOf("products", product), afterReversal + 4);
    }

    // Only a return the server did not accept is deleted, with its lines
    // and its changes in the queue, and the stock its approval moved here
    // put back; such a return is neither approved nor reversed again.
    void onlyAReturnTheServerDidNotAcceptIsDeleted_data() {
        // Starting from 10, approving 2 units gives 12 for a sales return and 8 for a purchase
        // return; deletion has to bring both back to 10.
        QTest::addColumn<ReturnKind>("kind");
        QTest::addColumn<double>("approvedStock");
        QTest::newRow("sales") << ReturnKind::sales << 12.0;
        QTest::newRow("purchase") << ReturnKind::purchase << 8.0;
    }
    void onlyAReturnTheServerDidNotAcceptIsDeleted() {
        QFETCH(ReturnKind, kind);
        QFETCH(double, approvedStock);
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        const QString product = f.product({}, 10);
        const QString id = f.create(kind, {line(product, 2, 1)});
        f.approve(kind, id);
        const QString noun = kind == ReturnKind::sales ? "sales return" : "purchase return";
        // The return is merely unsent here, with its rows still pending. That is not a refusal, so
        // the deletion is turned down and the stock stays where the approval put it.
        QCOMPARE(errorText([&] { await(f.repository.deleteRefusedReturn(kind, id)); }),
                 "Only a " + noun + " the server did not accept can be deleted");
        QCOMPARE(f.stockOf("products", product), approvedStock);

        // Marks the queued creation and approval as failed without a server, then lets
        // settleRefusals() work on them in the same session. The update has no WHERE, so it must
        // run before the second return is created, or that one would be marked as well.
        await(f.ctx.db->run([](Session& s) {
            s.customUpdate("UPDATE sync_queue SET status = 'failed', retry_count = 10", {},
                           {"sync_queue"});
            settleRefusals(s);
        }));
        // Both steps give the message about the server, not the one about drafts or approved
        // returns, so the refusal is looked at ahead of the status.
        for (const QString& step : {"approve", "reverse"})
            QCOMPARE(
                errorText([&] { step == "approve" ? f.approve(kind, id) : f.reverse(kind, id); }),
                "This " + noun + " was not accepted by the server");
        // A bystander that must outlive the deletion: its header, its item and its queue row are
        // the ones still counted below. As a draft it moves no stock, so the 10 is due to the
        // deletion alone.
        const QString other = f.create(kind, {line(product, 1, 1)});
        await(f.repository.deleteRefusedReturn(kind, id));
        QCOMPARE(f.stockOf("products", product), 10.0);
        const QString table = kind == ReturnKind::sales ? "sales_return" : "purchase_return";
        QCOMPARE(f.count(table + "s"), 1);
        QCOMPARE(f.count(table + "_items"), 1);
        // The deleted return had two rows, its creation and its approval. Both are gone, so a
        // later push has nothing left to send for it.
        const QList<SyncQueueData> left = f.queued();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.front().entityId, other);
    }

    // The status runs from draft to approved to reversed, with no way back and no step left out.
    // The error column is what the last step gives, and stock is what 10 units have become by
    // then.
    void statusChangesAreRefusedOutOfOrder_data() {
        QTest::addColumn<ReturnKind>("kind");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("stock");
        QTest::newRow("approving twice") << ReturnKind::sales << QStringList{"approve", "approve"}
                                         << "Only draft sales returns can be approved" << 12.0;
        QTest::newRow("reversing a draft")
            << ReturnKind::purchase << QStringList{"reverse"}
            << "Only approved purchase returns can be reversed" << 10.0;
        QTest::newRow("reversing twice")
            << ReturnKind::purchase << QStringList{"approve", "reverse", "reverse"}
            << "Only approved purchase returns can be reversed" << 10.0;
        QTest::newRow("approving a reversed one")
            << ReturnKind::sales << QStringList{"approve", "reverse", "approve"}
            << "Only draft sales returns can be approved" << 10.0;
        // Not a refusal: taking goods out is allowed to go below zero, which the end of the test
        // tries with a product of its own.
        QTest::newRow("a purchase return may leave stock negative")
            << ReturnKind::purchase << QStringList{"approve"} << "<no error>" << 8.0;
    }
    void statusChangesAreRefusedOutOfOrder() {
        QFETCH(ReturnKind, kind);
        QFETCH(QStringList, steps);
        QFETCH(QString, error);
        QFETCH(double, stock);
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        const QString product = f.product({}, 10);
        const QString id = f.create(kind, {line(product, 2, 1)});
        const int queuedBefore = f.queued().size();
        QString last;
        // Keeps the outcome of the last step only. An earlier step that failed unexpectedly still
        // shows, because the count of queued rows below would then be short.
        for (const QString& step : steps) {
            last =
                errorText([&] { step == "approve" ? f.approve(kind, id) : f.reverse(kind, id); });
        }
        QCOMPARE(last, error);
        QCOMPARE(f.stockOf("products", product), stock);
        // Each change that stood queued one row; a refusal queued nothing.
        const int stood = steps.size() - (error == "<no error>" ? 0 : 1);
        QCOMPARE(f.queued().size(), queuedBefore + stood);
        // One unit in stock and five returned to the supplier: 1 - 5 = -4, stored as it is and not
        // held at zero.
        if (error == "<no error>") {
            const QString negative = f.product({}, 1);
            const QString big = f.create(kind, {line(negative, 5, 1)});
            f.approve(kind, big);
            QCOMPARE(f.stockOf("products", negative), -4.0);
        }
    }

    // A sale's goods come back once: its returns that are not reversed and
    // its refunds together never take back more of a product than it sold,
    // counted in base units; a refusal names the product and what is left,
    // and stores nothing.
    void aSaleIsReturnedOnlyOnce_data() {
        // The sale is of 3, or of 3 boxes when a factor is given. "earlier" is the status an
        // earlier return is brought to, empty for none, and "left" is what the refusal must name,
        // empty when the return is to go through.
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<double>("earlierQuantity");
        QTest::addColumn<double>("refunded");
        QTest::addColumn<std::optional<double>>("factor");
        QTest::addColumn<double>("asked");
        QTest::addColumn<QString>("left");
        const std::optional<double> pieces;
        QTest::newRow("the whole sale, once") << "" << 0.0 << 0.0 << pieces << 3.0 << "";
        QTest::newRow("a returned sale again") << "approved" << 3.0 << 0.0 << pieces << 1.0 << "0";
        // Goods are held from the moment the draft is stored: 3 sold less 2 in the draft leaves 1,
        // so asking for 2 is refused.
        QTest::newRow("a draft holds what it takes")
            << "draft" << 2.0 << 0.0 << pieces << 2.0 << "1";
        QTest::newRow("a reversed return gives it back")
            << "reversed" << 3.0 << 0.0 << pieces << 3.0 << "";
        QTest::newRow("what a refund took") << "" << 0.0 << 2.0 << pieces << 2.0 << "1";
        // Returns and refunds add up: 1.5 + 1.0 of the 3 are gone, and the 0.5 asked for is
        // exactly the rest, which is still allowed.
        QTest::newRow("part of what is left") << "approved" << 1.5 << 1.0 << pieces << 0.5 << "";
        QTest::newRow("boxes, all their pieces")
            << "" << 0.0 << 0.0 << std::optional<double>(12) << 36.0 << "";
        // Three boxes of 12 are 36 pieces; 30 have come back, so 6 are left and the seventh is
        // refused. Counted in boxes, 30 would already be far more than was sold.
        QTest::newRow("boxes, one piece over")
            << "approved" << 30.0 << 0.0 << std::optional<double>(12) << 7.0 << "6";
    }
    void aSaleIsReturnedOnlyOnce() {
        QFETCH(QString, earlier);
        QFETCH(double, earlierQuantity);
        QFETCH(double, refunded);
        QFETCH(std::optional<double>, factor);
        QFETCH(double, asked);
        QFETCH(QString, left);
        // The refusal is worded in the language of the default locale. That is one setting for the
        // whole process, and another test switches it to Arabic, so it is set here and not
        // assumed.
        QLocale::setDefault(QLocale(QLocale::English));
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        const QString tea = f.product({}, 100);
        const QString sold = f.sale(tea, 3, factor);
        if (!earlier.isEmpty()) {
            const QString id = f.create(ReturnKind::sales, f.linesOf(sold, earlierQuantity));
            // A reversed return has to be approved first, as a draft cannot be reversed; hence the
            // approval is skipped for drafts alone.
            if (earlier != "draft")
                f.approve(ReturnKind::sales, id);
            if (earlier == "reversed")
                f.reverse(ReturnKind::sales, id);
        }
        if (refunded > 0)
            order_records::refund(*f.ctx.db, sold, {{.productId = tea, .quantity = refunded}});
        // Taken after the earlier return and refund are in place, so the comparisons below see
        // only what the tested return does.
        const qint64 returns = f.count("sales_returns");
        const qint64 queued = f.queued().size();
        const double stock = f.stockOf("products", tea);
        // Creation and approval run as one call, as either may refuse; the first refusal ends it
        // and gives the text.
        const QString error = errorText([&] {
            const QString id = f.create(ReturnKind::sales, f.linesOf(sold, asked));
            f.approve(ReturnKind::sales, id);
        });
        if (left.isEmpty()) {
            QCOMPARE(error, QString("<no error>"));
            // The stock rises by base units: returning all three boxes adds 36 and not 3.
            QCOMPARE(f.stockOf("products", tea), stock + asked);
            return;
        }
        QCOMPARE(error, "Cannot return more than was sold: " + left + " of Tea left to return");
        // An unchanged count shows that the refusal came from the creation. Had it come from the
        // approval, a draft would have been stored and queued by then.
        QCOMPARE(f.count("sales_returns"), returns);
        QCOMPARE(f.queued().size(), queued);
        QCOMPARE(f.stockOf("products", tea), stock);
    }

    // What was left when a draft was stored may have gone to a refund by its
    // approval, which is then refused in the language in force; lines added
    // by hand belong to no sale and are not held to one.
    void approvalChecksWhatIsLeftThen() {
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        const QString tea = f.product({}, 10);
        const QString sold = f.sale(tea, 3);
        // Takes all 3 units, which is allowed at this point because nothing has been refunded yet.
        const QString draftReturn = f.create(ReturnKind::sales, f.linesOf(sold));
        order_records::refund(*f.ctx.db, sold, {{.productId = tea, .quantity = 1}});
        QLocale::setDefault(QLocale(QLocale::Arabic));
        // The message names 2, which is 3 sold less 1 refunded. The draft being approved is not
        // counted against itself; otherwise nothing would be left.
        QCOMPARE(errorText([&] { f.approve(ReturnKind::sales, draftReturn); }),
                 QString("لا يمكن إرجاع أكثر مما بيع: المتبقي للإرجاع من Tea هو 2"));
        QLocale::setDefault(QLocale(QLocale::English));
        // The refused approval leaves the draft as it was, so it can still be dealt with later.
        QCOMPARE(f.header(ReturnKind::sales, draftReturn).status, QString("draft"));
        QCOMPARE(f.stockOf("products", tea), 10.0);
        // Five units, more than the sale sold or has left, are accepted because the line has no
        // link to a sale: 10 + 5 = 15.
        const QString byHand = f.create(ReturnKind::sales, {line(tea, 5, 1)});
        f.approve(ReturnKind::sales, byHand);
        QCOMPARE(f.stockOf("products", tea), 15.0);
        QCOMPARE(await(f.repository.getSalesReturnById(byHand))->orderId, std::nullopt);
        // No order id was passed when this draft was created; it was taken from the lines loaded
        // from the sale.
        QCOMPARE(await(f.repository.getSalesReturnById(draftReturn))->orderId, std::optional(sold));
    }

    // A return begun from a sale belongs to it whatever its lines: lines
    // added by hand count against what the sale has left, a product it did
    // not sell is refused, nothing is stored on a refusal, and a return
    // accepted keeps the sale's id and sends its server id. A return of no
    // sale is free.
    void aReturnBegunFromASaleStaysItsReturn_data() {
        // The sale is of 4 units of Tea. ofTheSale says whether its id is passed along when the
        // return is created, returnedBefore how much was approved earlier, and an empty refusal
        // means the return goes through.
        QTest::addColumn<bool>("ofTheSale");
        QTest::addColumn<double>("returnedBefore");
        QTest::addColumn<QString>("lines"); // "hand", "coffee" or "other sale"
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("returned in full, one more by hand")
            << true << 4.0 << "hand" << 1.0
            << "Cannot return more than was sold: 0 of Tea left to return";
        // The hand-made line is measured against the sale because the return names it: 5 asked, 4
        // left. The last row passes the same 5 without a sale and is accepted.
        QTest::newRow("more by hand than was sold")
            << true << 0.0 << "hand" << 5.0
            << "Cannot return more than was sold: 4 of Tea left to return";
        QTest::newRow("what is left, by hand") << true << 1.0 << "hand" << 3.0 << "";
        QTest::newRow("a product the sale did not sell")
            << true << 0.0 << "coffee" << 1.0 << "Cannot return Coffee: it is not on this sale";
        // Refused for where the line comes from, not for its quantity: one unit would fit into
        // what both sales have left.
        QTest::newRow("a line of another sale")
            << true << 0.0 << "other sale" << 1.0
            << "A sales return's lines must come from its own sale";
        QTest::newRow("no sale: free") << false << 4.0 << "hand" << 5.0 << "";
    }
    void aReturnBegunFromASaleStaysItsReturn() {
        QFETCH(bool, ofTheSale);
        QFETCH(double, returnedBefore);
        QFETCH(QString, lines);
        QFETCH(double, quantity);
        QFETCH(QString, refusal);
        QLocale::setDefault(QLocale(QLocale::English));
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        const QString tea = f.product(QString("50"), 100);
        const QString coffee = f.product(QString("51"), 100, "Coffee");
        const QString sold = f.sale(tea, 4);
        // Gives the sale a server id, without which the creation could not name it by number in
        // its payload.
        await(f.ctx.db->run([sold](Session& s) {
            s.customUpdate("UPDATE orders SET server_id = '700' WHERE id = ?", {sold}, {"orders"});
        }));
        if (returnedBefore > 0)
            f.approve(ReturnKind::sales,
                      f.create(ReturnKind::sales, f.linesOf(sold, returnedBefore)));
        ReturnItemInput item = line(lines == "coffee" ? coffee : tea, quantity, 7.475);
        if (lines == "coffee")
            item.productName = "Coffee";
        // Loaded from a second sale of the same product, so the link to that sale is the thing
        // that sets the line apart from an acceptable one.
        if (lines == "other sale")
            item = f.linesOf(f.sale(tea, 2), quantity).first();
        const qint64 returns = f.count("sales_returns");
        const qint64 queued = f.queued().size();
        const double stock = f.stockOf("products", tea);
        // Declared outside the call because the checks after an accepted return need it; on a
        // refusal it stays empty and is not read.
        QString id;
        const QString error = errorText([&] {
            id = await(
                f.repository.createSalesReturn({}, {item}, {}, {}, "cash", returnDate,
                                               ofTheSale ? std::optional(sold) : std::nullopt));
            f.approve(ReturnKind::sales, id);
        });
        if (!refusal.isEmpty()) {
            QCOMPARE(error, refusal);
            // The same reasoning as for a sale returned twice: unchanged counts mean the creation
            // itself refused, before a draft or a queue row was written.
            QCOMPARE(f.count("sales_returns"), returns);
            QCOMPARE(f.queued().size(), queued);
            QCOMPARE(f.stockOf("products", tea), stock);
            return;
        }
        QCOMPARE(error, QString("<no error>"));
        QCOMPARE(f.stockOf("products", tea), stock + quantity);
        QCOMPARE(await(f.repository.getSalesReturnById(id))->orderId,
                 ofTheSale ? std::optional(sold) : std::nullopt);
        QString created;
        // The earlier return may have a creation in the queue too, so the row is picked by the id
        // of this return and not by its place.
        for (const SyncQueueData& row : f.queued())
            if (row.entityId == id && row.operation == "create")
                created = row.payload;
        // Works both ways: the number 700 must be in the payload when the return is of the sale,
        // and must be missing when it is not.
        QCOMPARE(created.contains(R"("order_id":700)"), ofTheSale);
    }

    // A service holds no stock: its return neither adds nor takes any, and
    // marks nothing changed. Goods beyond the quantity bound are refused
    // before anything is stored, as is a return that would leave the stock
    // beyond it.
    void servicesAndBoundsLeaveStockAlone() {
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        const QString delivery = f.product({}, 0, "Delivery");
        await(f.ctx.db->run([delivery](Session& s) {
            s.customUpdate("UPDATE products SET product_type = 'service', synced = 1 WHERE id = ?",
                           {delivery}, {"products"});
        }));
        // Tried in both directions, as a sales return would raise the stock to 2 and a purchase
        // return would lower it to -2; it has to stay at 0.
        for (const ReturnKind kind : {ReturnKind::sales, ReturnKind::purchase}) {
            const QString id = f.create(kind, {line(delivery, 2, 15)});
            f.approve(kind, id);
            QCOMPARE(f.stockOf("products", delivery), 0.0);
        }
        const QString tea = f.product({}, 10);
        const qint64 stored = f.count("sales_returns");
        // 1e308 is a finite number, so the check for finite amounts does not stop it; the bound on
        // quantities does, and no draft is stored.
        QVERIFY(errorText([&] {
                    f.create(ReturnKind::sales, {line(tea, 1e308, 1)});
                }).startsWith("Quantity out of range"));
        QCOMPARE(f.count("sales_returns"), stored);
        // A quantity exactly at the bound is still accepted for a draft. The price of 0 keeps the
        // line total at zero, so the quantity alone is put to the test.
        const QString most =
            f.create(ReturnKind::sales, {line(tea, stockUnits::largestQuantity, 0)});
        // Here the line is within the bound but the result is not: 10 in stock plus the largest
        // quantity goes past it. Approval is refused as a whole, leaving both the status and the
        // stock.
        QVERIFY(errorText([&] {
                    f.approve(ReturnKind::sales, most);
                }).startsWith("Quantity out of range"));
        QCOMPARE(f.header(ReturnKind::sales, most).status, QString("draft"));
        QCOMPARE(f.stockOf("products", tea), 10.0);
    }

    // An unknown id makes a change of status fail with a message naming the kind and queues
    // nothing, while looking one up with its items gives an empty result and no exception.
    void missingReturnsAreRefused() {
        Fixture f;
        QCOMPARE(errorText([&] { f.approve(ReturnKind::sales, newId()); }),
                 QString("Sales return not found"));
        QCOMPARE(errorText([&] { f.reverse(ReturnKind::purchase, newId()); }),
                 QString("Purchase return not found"));
        QVERIFY(f.queued().isEmpty());
        QVERIFY(!await(f.repository.getSalesReturnWithItems(newId())));
    }

    // An answer of 500 or 422 does not undo the change made here: the return still ends as
    // reversed, and its rows wait in the queue.
    void statusChangesOfAKnownReturnAreSentOrQueued_data() {
        QTest::addColumn<ReturnKind>("kind");
        QTest::addColumn<int>("serverStatus"); // 0: the server is reached and confirms
        QTest::newRow("sales, confirmed") << ReturnKind::sales << 0;
        QTest::newRow("purchase, confirmed") << ReturnKind::purchase << 0;
        QTest::newRow("sales, refused: queued") << ReturnKind::sales << 500;
        QTest::newRow("purchase, refused: queued") << ReturnKind::purchase << 422;
    }
    void statusChangesOfAKnownReturnAreSentOrQueued() {
        QFETCH(ReturnKind, kind);
        QFETCH(int, serverStatus);
        Fixture f;
        // Created while the server still answers normally, so the return has a server id before
        // the refusals begin.
        const QString id = f.create(kind, {line(f.product(QString("5"), 10), 1, 1)});
        const QString serverId = *f.header(kind, id).serverId;
        // Set after the creation on purpose: set earlier, it would refuse the creation too, and
        // there would be no server id to build the paths from.
        if (serverStatus != 0)
            f.ctx.sync.setScript([serverStatus](const RecordedRequest&) {
                return FakeSyncServer::Outcome::refused(
                    FakeResponse::json(serverStatus, JsonObject{{"message", "No"}}));
            });
        f.approve(kind, id);
        f.reverse(kind, id);
        const QString base = kind == ReturnKind::sales ? "/sales-returns/" : "/purchase-returns/";
        const auto requests = f.requestsUnder(base + serverId);
        // Two requests even when the first is refused: the reversal is tried at once all the same.
        // The creation is not among them, as its path has no id.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].path, FakeSyncServer::apiPrefix + base + serverId + "/approve");
        QCOMPARE(requests[1].path, FakeSyncServer::apiPrefix + base + serverId + "/reverse");
        const auto rows = f.queued();
        // The creation is at 0, the approval at 1 and the reversal at 2.
        QCOMPARE(rows.size(), 3);
        for (int i : {1, 2}) {
            QCOMPARE(rows[i].operation, QString("update"));
            QCOMPARE(rows[i].priority, 1);
            // The queued payload holds the id as a quoted string, just as it is stored locally.
            QCOMPARE(rows[i].payload, R"({"id":")" + serverId + R"("})");
            QCOMPARE(rows[i].status, QString(serverStatus == 0 ? "completed" : "pending"));
        }
        // The creation had marked the return synced; a change the server refused takes that mark
        // away again.
        QCOMPARE(f.header(kind, id).synced, serverStatus == 0);
        QCOMPARE(f.header(kind, id).status, QString("reversed"));
    }

    // Created and approved offline: the approval waits with the local id in
    // its path, and the push sends it, translated, after the creation.
    void theApprovalOfAnUnsentReturnFollowsItsCreation_data() {
        QTest::addColumn<ReturnKind>("kind");
        QTest::newRow("sales") << ReturnKind::sales;
        QTest::newRow("purchase") << ReturnKind::purchase;
    }
    void theApprovalOfAnUnsentReturnFollowsItsCreation() {
        QFETCH(ReturnKind, kind);
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        const QString id = f.create(kind, {line(f.product(QString("5"), 10), 1, 1)});
        f.approve(kind, id);
        const QString base = kind == ReturnKind::sales ? "/sales-returns" : "/purchase-returns";
        auto rows = f.queued();
        QCOMPARE(rows.size(), 2);
        // No server id exists yet, so the local id holds its place in the path until the creation
        // has been answered.
        QCOMPARE(rows[1].endpoint, base + "/" + id + "/approve");
        QVERIFY(f.ctx.api.server.requests().isEmpty());

        f.ctx.connectivitySource->goOnline();
        await(f.ctx.engine().pushPending());
        // The creation has to come first, as its answer supplies the id that the second request
        // needs in its path and its body.
        const auto requests = f.requestsUnder(base);
        QCOMPARE(requests.size(), 2);
        // Read after the push, because the return has no server id before then.
        const QString serverId = *f.header(kind, id).serverId;
        QCOMPARE(requests[0].path, FakeSyncServer::apiPrefix + base);
        QCOMPARE(requests[1].path, FakeSyncServer::apiPrefix + base + "/" + serverId + "/approve");
        // In the translated body the id is a bare number, unlike the quoted local id it was queued
        // with.
        QCOMPARE(QString::fromUtf8(requests[1].body), R"({"id":)" + serverId + "}");
        // Read again, since the earlier list is a copy from before the push and would still show
        // the rows as pending.
        rows = f.queued();
        QVERIFY(std::all_of(rows.begin(), rows.end(),
                            [](const auto& r) { return r.status == "completed"; }));
    }

    void listsFollowTheirStatus() {
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        const QString product = f.product({}, 10);
        const QString older = f.create(ReturnKind::sales, {line(product, 1, 1)});
        // Dated one day later. Both returns are saved at the same instant of the fixed clock, so
        // it is the return date that puts this one first.
        const QString newer = await(f.repository.createSalesReturn(
            {}, {line(product, 1, 1)}, {}, {}, "bank", returnDate.addDays(1)));
        f.approve(ReturnKind::sales, older);
        auto all = f.repository.watchSalesReturns(std::nullopt);
        auto approvedOnly = f.repository.watchSalesReturns(ReturnStatus::approved);
        auto drafts = f.repository.watchPurchaseReturns(ReturnStatus::draft);
        // A watch has no value until its first answer arrives, so this waits for one. The marker
        // keeps a watch that gave no answer apart from one that answered with an empty list.
        const auto ids = [](const auto& watch) {
            QStringList list;
            if (!waitUntil([&] { return watch->value().has_value(); }))
                return QStringList{"<no answer>"};
            for (const auto& r : *watch->value())
                list << r.id;
            return list;
        };
        // No status asked for means all of them: the draft and the approved one, newest first. The
        // watch of purchase drafts stays empty, as both returns are sales returns.
        QCOMPARE(ids(all), (QStringList{newer, older}));
        QCOMPARE(ids(approvedOnly), QStringList{older});
        QCOMPARE(ids(drafts), QStringList{});
        f.reverse(ReturnKind::sales, older);
        // The open watch has to drop the return without being asked again. The change arrives
        // through the event loop, so the comparison is repeated until it holds or times out.
        QTRY_COMPARE(ids(approvedOnly), QStringList{});
    }

    void completedOrdersAreTheNewest50() {
        Fixture f;
        for (int i = 0; i < 55; ++i) {
            auto row = OrdersCompanion::insert(newId(), 10.0 + i);
            // i = 0, 11, 22, 33 and 44 are pending, which leaves 50 of the 55 completed. Had
            // pending orders taken up places in the list before being sorted out, fewer than 50
            // would come back.
            row.orderStatus = QString(i % 11 == 0 ? "pending" : "completed");
            row.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(60 * i);
            await(f.ctx.db->insert(f.ctx.db->orders(), row));
        }
        const QList<Order> orders = await(f.repository.completedOrders());
        QCOMPARE(orders.size(), 50);
        // The last order made, i = 54, is completed and the newest: 10 + 54 = 64.
        QCOMPARE(orders.first().orderAmount, 64.0);
        for (const Order& o : orders)
            QCOMPARE(o.orderStatus, QString("completed"));
        // The comparison is turned round, so "sorted" means that creation times run from newest to
        // oldest.
        QVERIFY(std::is_sorted(orders.begin(), orders.end(), [](const Order& a, const Order& b) {
            return a.createdAt > b.createdAt;
        }));
    }

    // A search reaches every completed order, not only the newest 50: by the
    // number its receipt printed (as printed, or in any letter case) and by
    // its server id.
    void completedOrdersFoundByNumber_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // The stored number is "BE615648"; the sign in front of it is no part of it and is dropped
        // from the search.
        QTest::newRow("number, as printed") << "#BE615648" << QStringList{"1ca4b68a-0000"};
        QTest::newRow("part of it, lower case") << "e6156" << QStringList{"1ca4b68a-0000"};
        QTest::newRow("server id") << "758" << QStringList{"1ca4b68a-0000"};
        // The pending order has the id "pending", and it stays out of the result because only
        // completed orders are searched.
        QTest::newRow("a pending order's number") << "PEND" << QStringList{};
        // This order has a printed number of its own, so the start of its local id, which no
        // receipt shows, does not find it.
        QTest::newRow("the id a pulled sale is stored under") << "1ca4b68a" << QStringList{};
        // Ids new-00 to new-49, newest first. The test makes 60 such orders, so new-50 to new-59
        // and the still older one fall outside the 50.
        QStringList newest;
        for (int i = 0; i < 50; ++i)
            newest << QStringLiteral("new-%1").arg(i, 2, 10, QChar('0'));
        QTest::newRow("the sign alone: the newest 50") << "#" << newest;
    }
    void completedOrdersFoundByNumber() {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        Fixture f;
        // The oldest, pulled from another till, behind 60 newer sales.
        order_records::order(*f.ctx.db, {.id = "1ca4b68a-0000",
                                         .createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0)),
                                         .serverId = "758",
                                         .number = "BE615648"});
        // Ids count down while times go up: i = 0 is new-59, the oldest of them, and i = 59 is
        // new-00, the newest. Sorting by id and sorting by age thus give opposite orders of
        // insertion, and the padding to two digits matches the expected list.
        for (int i = 0; i < 60; ++i)
            order_records::order(
                *f.ctx.db,
                {.id = QStringLiteral("new-%1").arg(59 - i, 2, 10, QChar('0')),
                 .createdAt = QDateTime(QDate(2026, 2, 1), QTime(8, 0)).addSecs(60 * i)});
        order_records::order(*f.ctx.db, {.id = "pending", .status = "pending"});
        QStringList ids;
        // The limit of 50 applies to what the search finds. Searching within the newest 50 would
        // miss the order behind the 60 newer ones.
        for (const Order& o : await(f.repository.completedOrders(50, search)))
            ids << o.id;
        QCOMPARE(ids, expected);
    }
};

// The test class with its Q_OBJECT is declared in a source file and not in a header, so the
// generated .moc file has to be included below it for its slots to be found.
LUMORA_TEST_GUILESS_MAIN(TestReturnRepository)
#include "tst_return_repository.moc"
