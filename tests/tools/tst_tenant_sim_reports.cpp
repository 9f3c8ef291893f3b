// The tenant simulator's own reports over real HTTPS: sales counted at what
// each line was sold for (each sold line at its price as sold, in its unit),
// less the period's approved returns, services left out of the stock report,
// an invoice sent without its date counted on the day it arrived, and a
// purchased line naming its product and invoice.

#include "simulator_process.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QSet>

#include <cmath>

namespace {

const QString password = QStringLiteral("pw-123456");

QString dayText(const QDate& day) {
    return day.toString(Qt::ISODate);
}

// In whole hundredths, so that sums of prices compare exactly.
qint64 cents(double amount) {
    return std::llround(amount * 100);
}

} // namespace

class TestTenantSimReports : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    std::unique_ptr<SimulatorClient> http;

    QJsonArray products() {
        return http->get("/product/list", {{"limit", "1000"}}).json().value("products").toArray();
    }

    // Two goods held in stock, without variants.
    QList<qint64> twoGoods() {
        QList<qint64> goods;
        for (const auto& value : products()) {
            const QJsonObject product = value.toObject();
            if (product.value("item_type").toString() != "service" &&
                !product.value("has_variants").toBool() && goods.size() < 2)
                goods << product.value("id").toInteger();
        }
        return goods;
    }

    qint64 sell(const QJsonArray& cart) {
        const SimReply sale = http->send(
            "POST", "/pos/place/order",
            {{"paid_amount", 0}, {"payment_method", "cash"}, {"source", "pos"}, {"cart", cart}});
        return sale.status == 201 ? sale.json().value("id").toInteger() : 0;
    }

private slots:
    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        QVERIFY(http->signIn("admin@demo.test", password));
    }

    // A line brings in its quantity at its price less its discount, with its
    // tax: the olive oil sold 4 at full price and 3 at 15 % off is 387.92,
    // not 7 × 51.50 and tax. The period's revenue is then its orders' totals,
    // the same figure the sold goods report gives.
    void salesPerformanceCountsLinesAsSold() {
        const QList<qint64> goods = twoGoods();
        QCOMPARE(goods.size(), 2);
        const auto line = [](qint64 product, double quantity, double price, double tax,
                             double discount) {
            return QJsonObject{
                {"id", QString::number(product)}, {"quantity", quantity}, {"price", price},
                {"purchase_price", 30},           {"tax", tax},           {"discount", discount}};
        };
        QVERIFY(sell({line(goods[0], 4, 51.50, 30.90, 0)}) > 0);
        QVERIFY(sell({line(goods[0], 3, 51.50, 19.70, 23.18), line(goods[1], 1, 10, 1.50, 0)}) > 0);
        // The demo shop's own orders are a week old and more.
        const QDate today = QDate::currentDate();
        const QList<QPair<QString, QString>> period{{"from", dayText(today.addDays(-1))},
                                                    {"to", dayText(today.addDays(1))}};

        QList<QPair<QString, QString>> best = period;
        best.append(qMakePair(QStringLiteral("sort"), QStringLiteral("desc")));
        const QJsonObject report = http->get("/report/sales-performance", best).json();
        const QJsonArray rows = report.value("data").toArray();
        QCOMPARE(rows.size(), 2);
        const QJsonObject oil = rows.at(0).toObject();
        QCOMPARE(oil.value("product_id").toInteger(), goods[0]);
        QCOMPARE(cents(oil.value("total_revenue").toDouble()), 38792);
        QCOMPARE(cents(oil.value("total_discount").toDouble()), 2318);
        QCOMPARE(oil.value("total_qty").toDouble(), 7.0);
        QCOMPARE(oil.value("transaction_count").toInteger(), 2);
        QCOMPARE(cents(rows.at(1).toObject().value("total_revenue").toDouble()), 1150);

        qint64 ordersTotal = 0;
        for (const auto& value :
             http->get("/order/list", {{"limit", "1000"}}).json().value("orders").toArray()) {
            const QJsonObject order = value.toObject();
            const QDate day =
                QDate::fromString(order.value("order_date").toString().left(10), Qt::ISODate);
            if (day >= today.addDays(-1) && order.value("order_status") != "cancelled")
                ordersTotal += cents(order.value("order_total").toDouble());
        }
        const QJsonObject summary = report.value("summary").toObject();
        QCOMPARE(ordersTotal, 39942);
        QCOMPARE(cents(summary.value("grand_total_revenue").toDouble()), ordersTotal);
        QCOMPARE(summary.value("grand_transaction_count").toInteger(), 2);
        const QJsonObject sold = http->get("/report/sold-goods", period).json();
        QCOMPARE(cents(sold.value("summary").toObject().value("total_revenue").toDouble()),
                 ordersTotal);
        // Each sold line at the price its units went for, in its unit: the
        // oil's second sale 3 at 50.34 (15 % off, with tax), not at 51.50.
        qint64 linesTotal = 0;
        QList<qint64> prices;
        for (const auto& value : sold.value("data").toArray()) {
            const QJsonObject line = value.toObject();
            linesTotal += cents(line.value("quantity").toDouble() * line.value("price").toDouble());
            prices << cents(line.value("price").toDouble());
            QVERIFY2(!line.value("unit").toString().isEmpty(),
                     qPrintable(line.value("product_name").toString()));
        }
        QCOMPARE(linesTotal, ordersTotal);
        QVERIFY2(prices.contains(5034), qPrintable(QString::number(prices.size())));
        QVERIFY(prices.contains(5923));

        QList<QPair<QString, QString>> least = period;
        least.append(qMakePair(QStringLiteral("sort"), QStringLiteral("asc")));
        QCOMPARE(http->get("/report/sales-performance", least)
                     .json()
                     .value("data")
                     .toArray()
                     .first()
                     .toObject()
                     .value("product_id")
                     .toInteger(),
                 goods[1]);
    }

    // An approved sales return of the period takes its goods and its amount
    // (quantity at unit price, with tax) back from its product's row and from
    // the period's revenue; a product returned but not sold in the period
    // shows what went back. A draft return, and one dated in another period,
    // take nothing.
    void salesPerformanceTakesReturnsOff() {
        const QList<qint64> goods = twoGoods();
        QCOMPARE(goods.size(), 2);
        qint64 unsold = 0;
        for (const auto& value : products())
            if (value.toObject().value("item_type").toString() != "service" &&
                !goods.contains(value.toObject().value("id").toInteger()))
                unsold = value.toObject().value("id").toInteger();
        QVERIFY(unsold > 0);
        const QDate today = QDate::currentDate();
        const QList<QPair<QString, QString>> period{{"from", dayText(today.addDays(-1))},
                                                    {"to", dayText(today.addDays(1))}};
        const auto report = [&] { return http->get("/report/sales-performance", period).json(); };
        const auto rowOf = [](const QJsonObject& report, qint64 product) {
            for (const auto& value : report.value("data").toArray())
                if (value.toObject().value("product_id").toInteger() == product)
                    return value.toObject();
            return QJsonObject();
        };
        const auto revenue = [](const QJsonObject& report) {
            return cents(
                report.value("summary").toObject().value("grand_total_revenue").toDouble());
        };
        const QJsonObject before = report();
        const QJsonObject soldBefore = rowOf(before, goods[0]);
        QVERIFY(!soldBefore.isEmpty());
        QVERIFY(rowOf(before, unsold).isEmpty());

        const auto sendReturn = [&](const QDate& date, bool approve) {
            const SimReply created =
                http->send("POST", "/sales-returns",
                           {{"return_date", dayText(date)},
                            {"items", QJsonArray{QJsonObject{{"product_id", goods[0]},
                                                             {"quantity", 2},
                                                             {"unit_price", 51.5},
                                                             {"tax", 15.45}},
                                                 QJsonObject{{"product_id", unsold},
                                                             {"quantity", 1},
                                                             {"unit_price", 10},
                                                             {"tax", 0}}}}});
            QCOMPARE(created.status, 201);
            if (approve)
                QCOMPARE(http->send("POST",
                                    "/sales-returns/" +
                                        QString::number(created.json().value("id").toInteger()) +
                                        "/approve",
                                    {})
                             .status,
                         200);
        };
        sendReturn(today, true);
        sendReturn(today, false);
        sendReturn(today.addDays(-30), true);

        const QJsonObject after = report();
        const QJsonObject soldAfter = rowOf(after, goods[0]);
        QCOMPARE(soldAfter.value("total_qty").toDouble(),
                 soldBefore.value("total_qty").toDouble() - 2);
        QCOMPARE(cents(soldAfter.value("total_revenue").toDouble()),
                 cents(soldBefore.value("total_revenue").toDouble()) - 11845);
        const QJsonObject returned = rowOf(after, unsold);
        QCOMPARE(returned.value("total_qty").toDouble(), -1.0);
        QCOMPARE(cents(returned.value("total_revenue").toDouble()), -1000);
        QVERIFY(!returned.value("name").toString().isEmpty());
        QCOMPARE(revenue(after), revenue(before) - 11845 - 1000);
    }

    // A service keeps no stock: the report neither lists it under any status
    // nor counts it, and its counts add up to the goods it lists.
    void inventoryLeavesServicesOut() {
        QSet<qint64> services;
        qint64 goods = 0;
        for (const auto& value : products()) {
            if (value.toObject().value("item_type").toString() == "service")
                services.insert(value.toObject().value("id").toInteger());
            else
                ++goods;
        }
        QCOMPARE(services.size(), 3);
        const QJsonObject report = http->get("/report/inventory").json();
        const QJsonObject summary = report.value("summary").toObject();
        QCOMPARE(summary.value("total_products").toInteger(), goods);
        QCOMPARE(report.value("data").toArray().size(), goods);
        QCOMPARE(summary.value("in_stock").toInteger() + summary.value("low_stock").toInteger() +
                     summary.value("out_of_stock").toInteger(),
                 goods);
        const QList<QPair<QString, const char*>> statuses{
            {"ok", "in_stock"}, {"low", "low_stock"}, {"out", "out_of_stock"}};
        for (const auto& [status, count] : statuses) {
            const QJsonArray listed =
                http->get("/report/inventory", {{"status", status}}).json().value("data").toArray();
            QCOMPARE(listed.size(), summary.value(QLatin1String(count)).toInteger());
            for (const auto& value : listed)
                QVERIFY2(!services.contains(value.toObject().value("id").toInteger()),
                         qPrintable(value.toObject().value("name").toString()));
        }
    }

    // An invoice sent without its date (as the application sends one) is
    // dated the day the server receives it and counts in that day's
    // purchased goods; one sent with its date keeps it.
    void anInvoiceIsDatedWhenReceived_data() {
        QTest::addColumn<QJsonValue>("sentDate");
        QTest::newRow("no date") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null date") << QJsonValue(QJsonValue::Null);
        QTest::newRow("empty date") << QJsonValue(QString());
        QTest::newRow("its own date") << QJsonValue(QStringLiteral("2026-01-05"));
    }
    void anInvoiceIsDatedWhenReceived() {
        QFETCH(QJsonValue, sentDate);
        QJsonObject order;
        for (const auto& value : http->get("/purchase/order/list", {{"limit", "100"}})
                                     .json()
                                     .value("purchase_orders")
                                     .toArray())
            if (!value.toObject().value("items").toArray().isEmpty())
                order = value.toObject();
        QVERIFY(!order.isEmpty());
        QJsonObject body{{"purchase_order_id", order.value("id")},
                         {"supplier_id", order.value("supplier_id")},
                         {"status", "approved"},
                         {"payment_method", "cash"}};
        if (!sentDate.isUndefined())
            body.insert("invoice_date", sentDate);
        const QDate before = QDate::currentDate();
        const SimReply invoice = http->send("POST", "/purchase/invoice/store", body);
        const QDate after = QDate::currentDate();
        QCOMPARE(invoice.status, 201);
        const qint64 id = invoice.json().value("id").toInteger();

        const QString date = sentDate.toString();
        const QJsonArray all = http->get("/report/purchased-goods").json().value("data").toArray();
        QString dated;
        for (const auto& value : all)
            if (value.toObject().value("invoice_id").toInteger() == id)
                dated = value.toObject().value("date").toString();
        if (date.isEmpty())
            QVERIFY2(dated == dayText(before) || dated == dayText(after), qPrintable(dated));
        else
            QCOMPARE(dated, date);

        qsizetype lines = 0;
        for (const auto& value :
             http->get("/report/purchased-goods", {{"from", dated}, {"to", dated}})
                 .json()
                 .value("data")
                 .toArray())
            if (value.toObject().value("invoice_id").toInteger() == id)
                ++lines;
        QCOMPARE(lines, order.value("items").toArray().size());
    }

    // An order and its invoice sent as the application sends them (the
    // order's lines without their product's name, the invoice without a
    // number): the purchased line names its product, and the invoice by its
    // id, as a sale without a number is named.
    void aPurchasedLineNamesItsProductAndInvoice() {
        const QList<qint64> goods = twoGoods();
        QVERIFY(!goods.isEmpty());
        // The list names a product in both languages; its English name.
        QString productName;
        for (const auto& value : products())
            if (value.toObject().value("id").toInteger() == goods[0])
                productName = value.toObject().value("name").toObject().value("en").toString();
        QVERIFY(!productName.isEmpty());
        const QJsonValue supplier = http->get("/purchase/order/list", {{"limit", "1"}})
                                        .json()
                                        .value("purchase_orders")
                                        .toArray()
                                        .first()
                                        .toObject()
                                        .value("supplier_id");
        const SimReply order = http->send(
            "POST", "/purchase/order/store",
            {{"supplier_id", supplier},
             {"items", QJsonArray{QJsonObject{
                           {"product_id", goods[0]}, {"quantity", 2}, {"unit_price", 5}}}}});
        QCOMPARE(order.status, 201);
        const SimReply invoice = http->send("POST", "/purchase/invoice/store",
                                            {{"purchase_order_id", order.json().value("id")},
                                             {"supplier_id", supplier},
                                             {"status", "approved"},
                                             {"payment_method", "cash"}});
        QCOMPARE(invoice.status, 201);
        const qint64 id = invoice.json().value("id").toInteger();
        QJsonObject line;
        for (const auto& value :
             http->get("/report/purchased-goods").json().value("data").toArray())
            if (value.toObject().value("invoice_id").toInteger() == id)
                line = value.toObject();
        QVERIFY(!line.isEmpty());
        QCOMPARE(line.value("product_name").toString(), productName);
        QCOMPARE(line.value("invoice_number").toString(), QString::number(id));
    }
};

LUMORA_TEST_MAIN(TestTenantSimReports)
#include "tst_tenant_sim_reports.moc"
