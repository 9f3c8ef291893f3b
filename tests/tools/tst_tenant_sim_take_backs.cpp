// The tenant simulator bounds what is taken back of a sale as a server must,
// whichever till sends it: a sales return (created or approved) or a refund
// that would take back more than the sale has left after its refunds and
// its other returns is refused with 422, naming the product and what is left,
// and moves no stock; a repeated creation is answered again. The lists a
// till reads before taking back goods give one sale's returns and refunds.

#include "simulator_process.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QUuid>

namespace {

// The simulator is started with this password and the admin signs in with it, so both uses must
// share one value.
const QString password = QStringLiteral("pw-123456");

// Each call gives a key not used before, so two take-backs of the same size count as two. Only the
// "again" step reuses a key on purpose.
QString newKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

class TestTenantSimTakeBacks : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    // Built in initTestCase once the simulator is running, since it needs the started process, and
    // then shared, signed in, by the test functions.
    std::unique_ptr<SimulatorClient> http;
    // Chosen once in initTestCase and sold by every case, so its stock carries over from case to
    // case. Each test therefore compares with a reading of its own, not with a fixed number.
    qint64 product = 0;
    QString productName;
    // The demo's box of 12 pieces.
    qint64 box = 0;

    // Asks the server afresh on each call. A product missing from the list gives -1, which can't
    // be mistaken for an empty stock of 0.
    double stock() {
        for (const auto& row :
             http->get("/product/list", {{"limit", "1000"}}).json().value("products").toArray())
            if (row.toObject().value("id").toInteger() == product)
                return row.toObject().value("quantity").toDouble();
        return -1;
    }

    // A sale of `quantity` of the product, in `unit` when given; its server id.
    qint64 sell(double quantity, std::optional<qint64> unit = std::nullopt) {
        QJsonObject line{{"id", QString::number(product)},
                         {"quantity", quantity},
                         {"price", 2},
                         {"purchase_price", 1},
                         {"tax", 0},
                         {"discount", 0}};
        if (unit)
            line.insert("unit_id", *unit);
        // The price is 2 and tax and discount are 0, so the sale is paid in full: 3 pieces pay 6,
        // one box pays 2.
        const SimReply sale = http->send("POST", "/pos/place/order",
                                         {{"paid_amount", 2 * quantity},
                                          {"payment_method", "cash"},
                                          {"source", "pos"},
                                          {"local_id", newKey()},
                                          {"cart", QJsonArray{line}}});
        // Any other status gives 0, which the calling test rejects before it takes a step on the
        // sale.
        return sale.status == 201 ? sale.json().value("id").toInteger() : 0;
    }

    // The quantity is in pieces and no unit is sent, even when the sale was made in boxes. The key
    // comes from the caller because a repeated creation must carry the first one's key.
    QJsonObject returnBody(qint64 sale, double pieces, const QString& localId) {
        return {{"order_id", QString::number(sale)},
                {"local_id", localId},
                {"return_date", "2026-03-10"},
                {"refund_method", "cash"},
                {"items", QJsonArray{QJsonObject{{"product_id", QString::number(product)},
                                                 {"quantity", pieces},
                                                 {"unit_price", 2},
                                                 {"purchase_price", 1},
                                                 {"tax", 0},
                                                 {"discount", 0}}}}};
    }

    // Unlike a return, a refund line can name a unit: quantity 1 with the box's unit means 12
    // pieces. Without a unit the field is left out altogether. The refund's own key is new each
    // time, so no refund repeats an earlier one.
    QJsonObject refundBody(qint64 sale, double quantity, std::optional<qint64> unit) {
        QJsonObject line{{"product_id", QString::number(product)},
                         {"product_name", productName},
                         {"quantity", quantity},
                         {"price", 2},
                         {"tax", 0}};
        if (unit)
            line.insert("unit_id", *unit);
        return {{"original_order_id", sale},
                {"refund_order_id", newKey()},
                {"reason", "other"},
                {"note", QJsonValue()},
                {"items", QJsonArray{line}}};
    }

    // One step of a case: "return 2" (created and approved), "draft 2",
    // "refund 2", "box-refund 1" (a refund of boxes), "batch-refund 2" (in
    // a sync batch), "again" (the last return's creation sent again) or
    // "reverse" (the last return reversed). The answer's status and body.
    struct Step {
        // The HTTP status, except for a batch refund, where it is made up from the operation's own
        // result.
        int status = 0;
        QJsonObject body;
    };
    // The two references carry state from step to step, so the caller must keep the same strings
    // for a whole case. An accepted "return" creation sets lastReturn for "reverse"; "return" and
    // "draft" both set lastLocalId for "again".
    Step takeBack(qint64 sale, const QString& step, QString& lastReturn, QString& lastLocalId) {
        // "return 2" gives "return" and "2". "reverse" and "again" have no second word, so
        // value(1) yields an empty string and the quantity reads as 0 instead of running past the
        // list.
        const QStringList words = step.split(' ');
        const QString kind = words.value(0);
        const double quantity = words.value(1).toDouble();
        if (kind == "reverse") {
            const SimReply reversed =
                http->send("POST", "/sales-returns/" + lastReturn + "/reverse", {});
            return {reversed.status, reversed.json()};
        }
        // The quantity is fixed at 2, so the return being repeated must have been "return 2". In
        // the case that uses it, 2 returned and 1 refunded leave 0 of 3: taken as a new return it
        // would not fit, so success shows that the key was recognised.
        if (kind == "again") {
            const SimReply again =
                http->send("POST", "/sales-returns", returnBody(sale, 2, lastLocalId));
            return {again.status, again.json()};
        }
        if (kind == "return" || kind == "draft") {
            lastLocalId = newKey();
            const SimReply created =
                http->send("POST", "/sales-returns", returnBody(sale, quantity, lastLocalId));
            // A refused creation has no return to approve, so its answer is the step's answer. A
            // draft stops here too, and stays unapproved.
            if (created.status != 201 || kind == "draft")
                return {created.status, created.json()};
            lastReturn = QString::number(created.json().value("id").toInteger());
            const SimReply approved =
                http->send("POST", "/sales-returns/" + lastReturn + "/approve", {});
            return {approved.status, approved.json()};
        }
        const std::optional<qint64> unit = kind == "box-refund" ? std::optional(box) : std::nullopt;
        if (kind == "batch-refund") {
            const SimReply batch =
                http->send("POST", "/sync/batch",
                           {{"operations",
                             QJsonArray{QJsonObject{{"entity_type", "refund"},
                                                    {"operation", "create"},
                                                    {"local_id", newKey()},
                                                    {"data", refundBody(sale, quantity, unit)}}}}});
            // The outcome is read from the single operation's result, not from the batch's own
            // status, and turned into 201 or 422 so the caller can check it like a plain refund.
            // Only the message is passed on.
            const QJsonObject result = batch.json().value("results")[0].toObject();
            return {result.value("success").toBool() ? 201 : 422,
                    {{"message", result.value("error")}}};
        }
        const SimReply refund =
            http->send("POST", "/order/refund", refundBody(sale, quantity, unit));
        return {refund.status, refund.json()};
    }

private slots:
    // Qt Test runs this once before the test functions and skips them if a check here fails, so
    // they can rely on the sign-in, the product and the box.
    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        QVERIFY(http->signIn("admin@demo.test", password));
        // Products with variants and services are passed over. The loop has no break, so the last
        // fitting row wins, with its id and name taken together; the name is needed later to match
        // the refusal message.
        for (const auto& row :
             http->get("/product/list", {{"limit", "500"}}).json().value("products").toArray())
            if (!row.toObject().value("has_variants").toBool() &&
                row.toObject().value("item_type").toString() != "service") {
                product = row.toObject().value("id").toInteger();
                productName = row.toObject().value("name").toObject().value("en").toString();
            }
        QVERIFY(product > 0);
        // A large stock leaves room for the sales of all cases, which draw on this one product.
        QCOMPARE(
            http->send("POST", "/product/update", {{"id", product}, {"quantity", 100000}}).status,
            200);
        // The box is recognised by its factor alone. The same 12 is used when the test works out
        // the stock a box refund brings back.
        for (const auto& row : http->get("/unit/conversions", {{"limit", "100"}})
                                   .json()
                                   .value("conversions")
                                   .toArray())
            if (row.toObject().value("conversion_factor").toDouble() == 12)
                box = row.toObject().value("to_unit_id").toInteger();
        QVERIFY(box > 0);
    }

    // Each step in turn on a sale of 3 pieces (or of one box, `boxes`):
    // "refused N" after a step says it is refused with N left. Whatever the
    // mix, the server moves stock only for what it took, and lists the sale's
    // returns and refunds it took.
    void takeBacksBeyondWhatIsLeftAreRefused_data() {
        QTest::addColumn<bool>("boxes");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("return then return")
            << false << QStringList{"return 2", "return 2 refused 1"};
        QTest::newRow("return then refund")
            << false << QStringList{"return 2", "refund 2 refused 1"};
        QTest::newRow("refund then return")
            << false << QStringList{"refund 2", "return 2 refused 1"};
        QTest::newRow("refund then refund")
            << false << QStringList{"refund 2", "refund 2 refused 1"};
        // The draft holds 2 of the 3 pieces, so a refund of 2 is refused but a refund of 1 fits.
        // Stock rises by 1 only, since the draft is never approved.
        QTest::newRow("a draft counts")
            << false << QStringList{"draft 2", "refund 2 refused 1", "refund 1"};
        QTest::newRow("what is left fits, then nothing is left")
            << false << QStringList{"return 2", "refund 1", "return 1 refused 0"};
        // The refund of all 3 fits only if the reversed return no longer counts against the sale.
        QTest::newRow("a reversed return gives its goods back")
            << false << QStringList{"return 2", "reverse", "refund 3"};
        QTest::newRow("a batch refund is refused alike")
            << false << QStringList{"return 2", "batch-refund 2 refused 1", "batch-refund 1"};
        QTest::newRow("a creation sent again is answered again")
            << false << QStringList{"return 2", "refund 1", "again"};
        // One box is 12 pieces. After 5 are returned 7 are left, too few for a box of 12, while a
        // return of exactly 7 still fits.
        QTest::newRow("boxes count in pieces")
            << true << QStringList{"return 5", "box-refund 1 refused 7", "return 7"};
    }
    void takeBacksBeyondWhatIsLeftAreRefused() {
        QFETCH(bool, boxes);
        QFETCH(QStringList, steps);
        const qint64 sale = boxes ? sell(1, box) : sell(3);
        QVERIFY(sale > 0);
        // Read after the sale, so the difference at the end comes from the take-backs alone.
        const double sold = stock();
        double back = 0;
        int returns = 0;
        int refunds = 0;
        QString lastReturn;
        QString lastLocalId;
        for (const QString& step : steps) {
            // "return 2 refused 1" splits into "return 2" and "1". A step expected to succeed
            // stays in one part, so the number of parts tells the two apart.
            const QStringList parts = step.split(" refused ");
            const Step answer = takeBack(sale, parts[0], lastReturn, lastLocalId);
            const QString kind = parts[0].section(' ', 0, 0);
            const double quantity = parts[0].section(' ', 1, 1).toDouble();
            if (parts.size() == 2) {
                QCOMPARE(answer.status, 422);
                const QString left = parts[1];
                QCOMPARE(answer.body.value("message").toString(),
                         "Cannot return more than was sold: " + left + " of " + productName +
                             " left to return");
                // takeBack passes on only the message of a batch refund, so there are no other
                // fields to compare.
                if (!kind.startsWith("batch")) {
                    QCOMPARE(answer.body.value("left").toDouble(), left.toDouble());
                    QCOMPARE(answer.body.value("product_id").toString(), QString::number(product));
                }
                // A refused step adds nothing to the totals, so the stock and list checks at the
                // end also show that it left no trace.
                continue;
            }
            QVERIFY2(answer.status == 200 || answer.status == 201,
                     qPrintable(step + ": " + QJsonDocument(answer.body).toJson()));
            if (kind == "return") {
                back += quantity;
                ++returns;
            } else if (kind == "reverse") {
                // Takes off the 2 pieces of the "return 2" before it; reversing a return of
                // another size would need another number here.
                back -= 2;
                --returns;
            } else if (kind.endsWith("refund")) {
                back += kind == "box-refund" ? 12 * quantity : quantity;
                ++refunds;
            } else if (kind == "draft") {
                // A draft is listed but moves no stock. "again" matches no branch, as it may
                // change neither.
                ++returns;
            }
        }
        QCOMPARE(stock(), sold + back);
        // Only this sale's, whatever the other cases took back.
        int listedReturns = 0;
        // Reversed returns are skipped to match the count above, which drops by one on "reverse".
        for (const auto& row :
             http->get("/sales-return/list", {{"order_id", QString::number(sale)}})
                 .json()
                 .value("sales_returns")
                 .toArray())
            if (row.toObject().value("status").toString() != "reversed")
                ++listedReturns;
        QCOMPARE(listedReturns, returns);
        const QJsonObject refundList =
            http->get("/order/list", {{"original_order_id", QString::number(sale)}}).json();
        // Refunds are listed as orders that name the original sale. The total is checked too, so
        // it must follow the same filter as the rows.
        QCOMPARE(refundList.value("orders").toArray().size(), refunds);
        QCOMPARE(refundList.value("total").toInteger(), refunds);
    }

    // An approval is bounded as a creation: two drafts named the sale before
    // the server had it (by the id it was made under), so neither was
    // bounded; once the sale is there, only one fits.
    void anApprovalBeyondWhatIsLeftIsRefused() {
        const QString saleKey = newKey();
        QStringList drafts;
        for (int i = 0; i < 2; ++i) {
            // The 0 is only a placeholder: the insert below replaces it with the key that the sale
            // later sends as its local_id.
            QJsonObject body = returnBody(0, 2, newKey());
            body.insert("order_id", saleKey);
            const SimReply draft = http->send("POST", "/sales-returns", body);
            QCOMPARE(draft.status, 201);
            drafts.append(QString::number(draft.json().value("id").toInteger()));
        }
        const SimReply sale = http->send(
            "POST", "/pos/place/order",
            {{"paid_amount", 6},
             {"local_id", saleKey},
             {"cart", QJsonArray{QJsonObject{
                          {"id", QString::number(product)}, {"quantity", 3}, {"price", 2}}}}});
        QCOMPARE(sale.status, 201);
        const double sold = stock();
        // The drafts ask for 2 each, 4 in all, of a sale of 3. The other draft holds 2 even though
        // it isn't approved, so 1 is left for this one and its 2 don't fit.
        const SimReply refused = http->send("POST", "/sales-returns/" + drafts[0] + "/approve", {});
        QCOMPARE(refused.status, 422);
        QCOMPARE(refused.json().value("message").toString(),
                 "Cannot return more than was sold: 1 of " + productName + " left to return");
        QCOMPARE(stock(), sold);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included after the
// class.
LUMORA_TEST_MAIN(TestTenantSimTakeBacks)
#include "tst_tenant_sim_take_backs.moc"
