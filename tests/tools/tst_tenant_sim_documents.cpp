// The tenant simulator keeping documents as a server does, over real HTTPS:
// a return's figures worked out from its lines and its lines named by their
// products, a purchase order's goods received into stock once (marked
// received or invoiced, whichever comes first) with its invoice flag, and a
// contact's balance the one its statement gives, in the list a pull reads.

#include "simulator_process.h"
#include "support/test_main.h"

#include <QJsonArray>

#include <cmath>

namespace {

const QString password = QStringLiteral("pw-123456");

// In whole hundredths, so that amounts compare exactly.
qint64 cents(const QJsonValue& amount) {
    return std::llround(amount.toDouble() * 100);
}

// The record of `list` with this id; empty when it is not there.
QJsonObject withId(const QJsonArray& list, const QJsonValue& id) {
    for (const auto& value : list)
        if (value.toObject().value("id").toInteger() == id.toInteger())
            return value.toObject();
    return {};
}

// A product's English name, as the list sends it.
QString englishName(const QJsonObject& product) {
    const QJsonValue name = product.value("name");
    return name.isObject() ? name.toObject().value("en").toString() : name.toString();
}

} // namespace

class TestTenantSimDocuments : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    std::unique_ptr<SimulatorClient> http;
    // A good without variants, and the unit of a box of 12.
    QJsonObject good;
    qint64 box = 0;

    // The server's change marker now: lists asked "updated since" it show
    // only what changes afterwards, as the next pull does.
    QString marker() {
        return http->get("/sync/last-change").json().value("last_change").toString();
    }

    QJsonArray listSince(const QString& path, const QString& key, const QString& since) {
        return http->get(path, {{"limit", "1000"}, {"updated_since", since}})
            .json()
            .value(key)
            .toArray();
    }

    double stockOfGood() {
        return withId(http->get("/product/list", {{"limit", "1000"}})
                          .json()
                          .value("products")
                          .toArray(),
                      good.value("id"))
            .value("quantity")
            .toDouble();
    }

    qint64 accountWith(const QString& key, const QString& value) {
        for (const auto& account :
             http->get("/accounts", {{"limit", "1000"}}).json().value("accounts").toArray())
            if (account.toObject().value(key).toString() == value)
                return account.toObject().value("id").toInteger();
        return 0;
    }

private slots:
    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        QVERIFY(http->signIn("admin@demo.test", password));
        for (const auto& unit : http->get("/unit/list").json().value("units").toArray())
            if (unit.toObject().value("short_name") == "box")
                box = unit.toObject().value("id").toInteger();
        QVERIFY(box > 0);
        for (const auto& product :
             http->get("/product/list", {{"limit", "1000"}}).json().value("products").toArray())
            if (!product.toObject().value("has_variants").toBool() &&
                product.toObject().value("item_type").toString() != "service")
                good = product.toObject();
        QVERIFY(!good.isEmpty());
        QVERIFY(!englishName(good).isEmpty());
    }

    // A return sent as the application sends it, with no totals or names
    // (and wrong ones ignored), is kept with the figures the application
    // computes: each line's tax rounded, its total quantity × unit price plus
    // tax, rounded as the application rounds 1.005; the return's total and
    // tax the sums. Its lines are named by their products; a product the
    // server does not hold keeps the name sent.
    void aReturnKeepsFiguresWorkedOutFromItsLines_data() {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("listPath");
        QTest::addColumn<QString>("listKey");
        QTest::newRow("sales return") << "/sales-returns"
                                      << "/sales-return/list"
                                      << "sales_returns";
        QTest::newRow("purchase return") << "/purchase-returns"
                                         << "/purchase-return/list"
                                         << "purchase_returns";
    }
    void aReturnKeepsFiguresWorkedOutFromItsLines() {
        QFETCH(QString, collection);
        QFETCH(QString, listPath);
        QFETCH(QString, listKey);
        const QString since = marker();
        const SimReply created =
            http->send("POST", collection,
                       {{"return_date", QDate::currentDate().toString(Qt::ISODate)},
                        {"total_amount", 1},
                        {"items", QJsonArray{QJsonObject{{"product_id", good.value("id")},
                                                         {"quantity", 3},
                                                         {"unit_price", 6.5},
                                                         {"tax", 2.925},
                                                         {"discount", 0},
                                                         {"total", 0}},
                                             QJsonObject{{"product_id", 987654},
                                                         {"product_name", "Gone from the server"},
                                                         {"quantity", 1},
                                                         {"unit_price", 1.005},
                                                         {"tax", 0},
                                                         {"discount", 0}}}}});
        QCOMPARE(created.status, 201);
        const QJsonObject pulled =
            withId(listSince(listPath, listKey, since), created.json().value("id"));
        QVERIFY(!pulled.isEmpty());
        for (const QJsonObject& kept : {created.json().value("data").toObject(), pulled}) {
            QCOMPARE(cents(kept.value("total_amount")), 2243 + 101);
            QCOMPARE(cents(kept.value("tax_amount")), 293);
            const QJsonArray lines = kept.value("items").toArray();
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[0].toObject().value("product_name").toString(), englishName(good));
            QCOMPARE(cents(lines[0].toObject().value("tax")), 293);
            QCOMPARE(cents(lines[0].toObject().value("total")), 2243);
            QCOMPARE(lines[1].toObject().value("product_name").toString(), "Gone from the server");
            QCOMPARE(cents(lines[1].toObject().value("total")), 101);
        }
    }

    // The goods of a purchase order come into stock once, by its lines (a
    // line in boxes its quantity times the box's factor), whichever comes
    // first: the order marked received (as the application marks it) or its
    // invoice; the next pull brings the stock and the order's lines as
    // received. An invoiced order says so: its flag and its lines' invoiced
    // quantities.
    void aPurchaseOrderReceivesItsGoodsOnce_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("marked received, twice") << QStringList{"receive", "receive"};
        QTest::newRow("received, then invoiced") << QStringList{"receive", "invoice"};
        QTest::newRow("invoiced, then received") << QStringList{"invoice", "receive"};
        QTest::newRow("invoiced") << QStringList{"invoice"};
    }
    void aPurchaseOrderReceivesItsGoodsOnce() {
        QFETCH(QStringList, steps);
        const QJsonValue supplier = http->get("/purchase/order/list", {{"limit", "1"}})
                                        .json()
                                        .value("purchase_orders")
                                        .toArray()
                                        .first()
                                        .toObject()
                                        .value("supplier_id");
        const QJsonArray lines{QJsonObject{{"product_id", good.value("id")},
                                           {"quantity", 2},
                                           {"unit_id", box},
                                           {"unit_price", 54},
                                           {"tax", 0},
                                           {"discount", 0}},
                               QJsonObject{{"product_id", good.value("id")},
                                           {"quantity", 5},
                                           {"unit_price", 4.5},
                                           {"tax", 0}}};
        const SimReply order = http->send("POST", "/purchase/order/store",
                                          {{"supplier_id", supplier}, {"items", lines}});
        QCOMPARE(order.status, 201);
        const QJsonValue orderId = order.json().value("id");
        QCOMPARE(http->send("POST", "/purchase/order/approve", {{"id", orderId}}).status, 200);
        const double before = stockOfGood();
        const QString since = marker();
        for (const QString& step : steps) {
            const SimReply reply = step == "receive"
                                       ? http->send("POST", "/purchase/order/approve",
                                                    {{"id", orderId}, {"status", "received"}})
                                       : http->send("POST", "/purchase/invoice/store",
                                                    {{"purchase_order_id", orderId},
                                                     {"supplier_id", supplier},
                                                     {"status", "approved"},
                                                     {"payment_method", "cash"},
                                                     {"items", lines}});
            QVERIFY2(reply.status >= 200 && reply.status < 300, reply.body.constData());
        }
        const QJsonObject stocked =
            withId(listSince("/product/list", "products", since), good.value("id"));
        QVERIFY(!stocked.isEmpty());
        QCOMPARE(stocked.value("quantity").toDouble(), before + 2 * 12 + 5);

        const QJsonObject received =
            withId(listSince("/purchase/order/list", "purchase_orders", since), orderId);
        QCOMPARE(received.value("status").toString(),
                 steps.contains("receive") ? "received" : "approved");
        const bool invoiced = steps.contains("invoice");
        QCOMPARE(received.value("invoice_status").toString(), invoiced ? "yes" : "");
        for (const auto& value : received.value("items").toArray()) {
            const QJsonObject line = value.toObject();
            QCOMPARE(line.value("received_quantity"), line.value("quantity"));
            QCOMPARE(line.value("qty_invoiced").toDouble(),
                     invoiced ? line.value("quantity").toDouble() : 0.0);
        }
    }

    // A contact's balance in the list (what a pull stores and the contacts
    // list shows) is the closing balance of its statement (what its page
    // shows): for every contact of the demo shop, and for a customer as its
    // vouchers are posted, approved and reversed, each change bringing the
    // contact to the next pull. A balance sent with the contact is not kept.
    void aContactsBalanceIsItsStatements() {
        const auto statementBalance = [&](const QJsonValue& id) {
            return cents(http->get("/contacts/" + QString::number(id.toInteger()) + "/statement")
                             .json()
                             .value("data")
                             .toObject()
                             .value("closing_balance"));
        };
        const QJsonArray demo =
            http->get("/contacts", {{"limit", "1000"}}).json().value("contacts").toArray();
        QVERIFY(demo.size() > 40);
        qsizetype owing = 0;
        for (const auto& value : demo) {
            const QJsonObject contact = value.toObject();
            QVERIFY2(contact.value("balance").isDouble(),
                     qPrintable(contact.value("name").toString()));
            QCOMPARE(cents(contact.value("balance")), statementBalance(contact.value("id")));
            owing += cents(contact.value("balance")) != 0 ? 1 : 0;
        }
        QVERIFY(owing > 0);

        const qint64 receivable = accountWith("default_for", "accounts_receivable");
        const qint64 cash = accountWith("default_for", "main_cash");
        const qint64 sales = accountWith("default_for", "sales_revenue");
        QVERIFY(receivable > 0 && cash > 0 && sales > 0);
        const SimReply created =
            http->send("POST", "/contacts",
                       {{"name_en", "Balance Customer"}, {"is_customer", true}, {"balance", 75}});
        QCOMPARE(created.status, 201);
        const QJsonValue id = created.json().value("id");
        QCOMPARE(cents(created.json().value("data").toObject().value("balance")), 0);
        const auto voucher = [&](qint64 debited, qint64 credited, double amount,
                                 const char* status) {
            const SimReply reply = http->send("POST", "/vouchers",
                                              {{"type", "RV"},
                                               {"status", status},
                                               {"contact_id", id},
                                               {"amount", amount},
                                               {"account_id", debited},
                                               {"contra_account_id", credited}});
            return QString::number(reply.json().value("id").toInteger());
        };
        // After each change: the contact in the next pull, and its balance
        // there its statement's.
        const auto pulledBalance = [&](const QString& since) {
            const QJsonObject pulled = withId(listSince("/contacts", "contacts", since), id);
            return pulled.isEmpty() ? std::optional<qint64>() : cents(pulled.value("balance"));
        };
        QString since = marker();
        const QString sale = voucher(receivable, sales, 50, "approved");
        QCOMPARE(pulledBalance(since), std::optional<qint64>(5000));
        since = marker();
        const QString receipt = voucher(cash, receivable, 20, "draft");
        QCOMPARE(pulledBalance(since), std::optional<qint64>());
        QCOMPARE(http->send("POST", "/vouchers/" + receipt + "/approve", {}).status, 200);
        QCOMPARE(pulledBalance(since), std::optional<qint64>(3000));
        since = marker();
        QCOMPARE(http->send("POST", "/vouchers/" + sale + "/reverse", {}).status, 200);
        QCOMPARE(pulledBalance(since), std::optional<qint64>(-2000));
        QCOMPARE(statementBalance(id), -2000);
    }
};

LUMORA_TEST_MAIN(TestTenantSimDocuments)
#include "tst_tenant_sim_documents.moc"
