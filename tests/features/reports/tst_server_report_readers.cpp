/*
 * Checks how four server reports (inventory, sales performance, sold goods, purchased goods) are
 * requested, parsed and held while shown. Some tests go the whole way, with the repository sending
 * through a real client to a fake server that records the request and returns a canned body.
 * Others hand parsed JSON straight to the reader functions or call the data types' own helpers.
 * Two more drive the load objects, which keep the last result, the busy flag and the error between
 * requests. The tables together record where the readers differ: sold goods and inventory refuse
 * numbers sent as texts, purchased goods and sales performance convert them.
 */
#include "features/reports/server/data/server_report_repository.h"
#include "features/reports/server/data/server_report_texts.h"
#include "features/reports/server/providers/server_report_loads.h"
#include "support/await.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include "core/api/http_failure.h"

#include <QSignalSpy>

namespace {

using namespace std::chrono_literals;

// Needed only where a route is registered on the fake server directly. Paths given to the
// fixture's own serve and requestsTo are written without this prefix.
const QString apiRoot = QStringLiteral("/api/v1");

// The fake tenant server and a report repository on its signed-in client.
struct Fixture {
    // Member order matters: client is copied from sync, so sync has to be initialised first. The
    // repository's lambda captures this and reads client when called, so a Fixture must stay at
    // the address where it was built and not be copied or moved.
    SyncTestFixture sync;
    std::shared_ptr<HttpClient> client = sync.client;
    ServerReportRepository repository{[this] { return client; }};

    void serveJson(const QString& path, const QByteArray& body, int status = 200) {
        sync.serve(path, FakeResponse::text(status, body, "application/json"));
    }
    // An empty query stands for no request at all, so that a comparison in the test fails normally
    // instead of last() being called on an empty list.
    QUrlQuery lastQuery(const QString& path) const {
        const auto requests = sync.requestsTo(path);
        return requests.isEmpty() ? QUrlQuery() : requests.last().query;
    }
};

using QueryPairs = QList<QPair<QString, QString>>;

} // namespace

// Qt Test runs a slot once for each row that its _data twin adds, and QFETCH reads the row's
// columns by name and exact type. Tests that need the server build their own Fixture inside the
// slot, so recorded requests and routes do not carry over from one row to the next.
class TestServerReportReaders : public QObject {
    Q_OBJECT

private slots:
    void requestsCarryTheReportsParameters_data() {
        QTest::addColumn<QString>("report");
        // Holds the inventory status filter, but the sort direction in the sales performance rows,
        // where it is expected back as "sort". The goods reports do not use it.
        QTest::addColumn<QString>("status");
        // A default QDate is invalid and stands for a bound that is not given. QDate itself has no
        // other empty value to put in the table.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QueryPairs>("query");
        const QDate march1(2025, 3, 1), march15(2025, 3, 15);
        // An empty status has to leave the parameter out altogether; a "status" sent with an empty
        // value would make the lists differ.
        QTest::newRow("inventory, all") << "inventory"
                                        << "" << QDate() << QDate() << QueryPairs{};
        QTest::newRow("inventory, low")
            << "inventory"
            << "low" << QDate() << QDate() << QueryPairs{{"status", "low"}};
        QTest::newRow("performance")
            << "sales-performance"
            << "desc" << march1 << march15
            << QueryPairs{{"from", "2025-03-01"}, {"to", "2025-03-15"}, {"sort", "desc"}};
        QTest::newRow("performance, least selling")
            << "sales-performance"
            << "asc" << march1 << march15
            << QueryPairs{{"from", "2025-03-01"}, {"to", "2025-03-15"}, {"sort", "asc"}};
        QTest::newRow("sold, no bounds") << "sold-goods"
                                         << "" << QDate() << QDate() << QueryPairs{};
        QTest::newRow("sold, a start only")
            << "sold-goods"
            << "" << march1 << QDate() << QueryPairs{{"from", "2025-03-01"}};
        QTest::newRow("purchased, both bounds")
            << "purchased-goods"
            << "" << march1 << march15 << QueryPairs{{"from", "2025-03-01"}, {"to", "2025-03-15"}};
    }
    void requestsCarryTheReportsParameters() {
        QFETCH(QString, report);
        QFETCH(QString, status);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // The alias is needed here: the comma inside QList<QPair<QString, QString>> would split
        // the macro's arguments.
        QFETCH(QueryPairs, query);
        Fixture f;
        const QString path = "/report/" + report;
        // An empty object is enough of an answer for all four readers, so the rows test the
        // request alone.
        f.serveJson(path, "{}");
        // Turns the table's invalid date into nullopt for the two goods reports, whose bounds are
        // optional. Sales performance takes its dates as they are.
        const auto bound = [](const QDate& d) {
            return d.isValid() ? std::optional(d) : std::nullopt;
        };
        if (report == "inventory")
            await(f.repository.getInventoryReport(status));
        else if (report == "sales-performance")
            await(f.repository.getSalesPerformance(from, to, status));
        else if (report == "sold-goods")
            await(f.repository.getSoldGoods(bound(from), bound(to)));
        else
            await(f.repository.getPurchasedGoods(bound(from), bound(to)));
        const auto requests = f.sync.requestsTo(path);
        // Comes before first(), since a failed QCOMPARE leaves the slot and so keeps first() from
        // running on an empty list. It also catches a report that is requested twice.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QByteArray("GET"));
        // The comparison is between lists, so the order counts as well: "from", then "to", then
        // "sort".
        QCOMPARE(requests.first().query.queryItems(QUrl::FullyDecoded), query);
    }

    void soldGoodsReadNumbersStrictly_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fails");
        // The expected totalItems, which is not always the number of lines read.
        QTest::addColumn<qint64>("lines");
        QTest::addColumn<double>("totalQty");
        QTest::addColumn<double>("firstQuantity");
        QTest::newRow("empty object") << QByteArray("{}") << false << qint64(0) << 0.0 << 0.0;
        // Without a summary the count falls back to the lines, here 3. The total quantity is not
        // added up from them: it stays 0 although the lines hold 1 and 2.5.
        QTest::newRow("no summary, three lines")
            << QByteArray(R"({"data":[{"quantity":1},{"quantity":2.5},{}]})") << false << qint64(3)
            << 0.0 << 1.0;
        // A count sent by the server wins over the lines: 7 is reported with three lines present.
        QTest::newRow("the server's count")
            << QByteArray(R"({"data":[{},{},{}],"summary":{"total_items":7,"total_qty":4}})")
            << false << qint64(7) << 4.0 << 0.0;
        // The fraction is dropped, not rounded: 7.9 gives 7.
        QTest::newRow("a real count is cut")
            << QByteArray(R"({"data":[],"summary":{"total_items":7.9}})") << false << qint64(7)
            << 0.0 << 0.0;
        // A null counts as a missing key for both the list and the summary, so nothing fails.
        QTest::newRow("a null summary")
            << QByteArray(R"({"data":null,"summary":null})") << false << qint64(0) << 0.0 << 0.0;
        // A wrong type fails the whole report here. That is harsher than a number out of range,
        // which only marks its own line.
        QTest::newRow("quantity as a text")
            << QByteArray(R"({"data":[{"quantity":"2"}]})") << true << qint64(0) << 0.0 << 0.0;
        QTest::newRow("total as a text")
            << QByteArray(R"({"summary":{"total_qty":"2"}})") << true << qint64(0) << 0.0 << 0.0;
        QTest::newRow("data an object")
            << QByteArray(R"({"data":{"a":1}})") << true << qint64(0) << 0.0 << 0.0;
        QTest::newRow("a line not an object")
            << QByteArray(R"({"data":[3]})") << true << qint64(0) << 0.0 << 0.0;
        QTest::newRow("summary a list")
            << QByteArray(R"({"summary":[]})") << true << qint64(0) << 0.0 << 0.0;
        QTest::newRow("a list") << QByteArray("[]") << true << qint64(0) << 0.0 << 0.0;
        // serveJson sends this with status 200 and the JSON content type, like the rows that
        // succeed, so the body alone is what makes it fail.
        QTest::newRow("an HTML page")
            << QByteArray("<html>proxy</html>") << true << qint64(0) << 0.0 << 0.0;
    }
    void soldGoodsReadNumbersStrictly() {
        QFETCH(QByteArray, body);
        QFETCH(bool, fails);
        QFETCH(qint64, lines);
        QFETCH(double, totalQty);
        QFETCH(double, firstQuantity);
        Fixture f;
        f.serveJson("/report/sold-goods", body);
        // Failing rows accept any std::exception, because the table mixes bodies that are not JSON
        // with JSON of the wrong shape. Their remaining columns are fillers and are never
        // compared.
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(std::exception,
                                     await(f.repository.getSoldGoods(std::nullopt, std::nullopt)));
            return;
        }
        const SoldGoodsData report = await(f.repository.getSoldGoods(std::nullopt, std::nullopt));
        QCOMPARE(report.totalItems, lines);
        QCOMPARE(report.totalQty, totalQty);
        // No row sends a revenue, so the total has to stay at its default of 0.
        QCOMPARE(report.totalRevenue, 0.0);
        if (!report.items.isEmpty())
            QCOMPARE(report.items.first().quantity, firstQuantity);
    }

    // A number the server sends beyond its bound (or beyond 64 bits, which
    // no integer can hold) is never cast: its line reads as unreadable under
    // the number's key, its figures 0, and the lines around it read whole.
    void aNumberBeyondItsBoundMakesItsLineUnreadable_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QByteArray>("line");
        // The key expected in the middle line's unreadable field. An empty one means that the line
        // reads whole.
        QTest::addColumn<QString>("key");
        QTest::newRow("sold quantity 1e19")
            << "sold" << QByteArray(R"({"quantity":1e19})") << "quantity";
        QTest::newRow("sold quantity -1e20")
            << "sold" << QByteArray(R"({"quantity":-1e20})") << "quantity";
        // Half a unit above 1000000000000 is already refused, so the price is compared before any
        // rounding or cast.
        QTest::newRow("sold price beyond a trillion")
            << "sold" << QByteArray(R"({"quantity":1,"price":1000000000000.5})") << "price";
        // A quantity of exactly 1000000000 is still accepted, hence the empty key.
        QTest::newRow("sold quantity at the bound")
            << "sold" << QByteArray(R"({"quantity":1000000000})") << "";
        QTest::newRow("inventory quantity 1e20")
            << "inventory" << QByteArray(R"({"quantity":1e20})") << "quantity";
        // Written as plain digits, 10000000000000000000 is above the largest signed 64-bit value,
        // about 9.22e18. It covers an integer literal, where the row before uses an exponent.
        QTest::newRow("inventory integer beyond 2^63")
            << "inventory" << QByteArray(R"({"quantity":10000000000000000000})") << "quantity";
        // The quantity of 5 is fine, and the line is still marked, under the key of the figure
        // that is out of range.
        QTest::newRow("inventory threshold")
            << "inventory" << QByteArray(R"({"quantity":5,"effective_threshold":-1e19})")
            << "effective_threshold";
        // This reader converts texts, so "1e19" becomes a number first and must then meet the same
        // bound as a number sent plainly.
        QTest::newRow("purchased quantity as a text")
            << "purchased" << QByteArray(R"({"quantity":"1e19"})") << "quantity";
        QTest::newRow("purchased price 1e308")
            << "purchased" << QByteArray(R"({"quantity":1,"unit_price":1e308})") << "unit_price";
        QTest::newRow("performance units")
            << "performance" << QByteArray(R"({"total_qty":1e19})") << "total_qty";
        QTest::newRow("performance count as a text")
            << "performance" << QByteArray(R"({"transaction_count":"1e20"})")
            << "transaction_count";
        QTest::newRow("performance revenue")
            << "performance" << QByteArray(R"({"total_revenue":2e12})") << "total_revenue";
    }
    void aNumberBeyondItsBoundMakesItsLineUnreadable() {
        QFETCH(QString, report);
        QFETCH(QByteArray, line);
        QFETCH(QString, key);
        // The row's line is placed between two good ones with quantities 3 and 4, so the test also
        // shows that a bad line leaves its neighbours alone.
        const JsonValue body =
            parseJson("{\"data\":[{\"quantity\":3}," + line + ",{\"quantity\":4}]}");
        QStringList unreadable;
        if (report == "sold") {
            const SoldGoodsData read = server_report::readSoldGoods(body);
            for (const SoldGoodsItem& item : read.items)
                unreadable << item.unreadable;
            // The product is 0 as soon as either figure is. In the price row the quantity sent is
            // 1, so an out of range price that was kept would show here.
            if (!key.isEmpty())
                QCOMPARE(read.items.at(1).quantity * read.items.at(1).price, 0.0);
        } else if (report == "inventory") {
            const InventoryReportData read = server_report::readInventory(body);
            for (const InventoryItem& item : read.items)
                unreadable << item.unreadable;
            // Checked only when the quantity is the bad figure; in the threshold row the quantity
            // is a valid 5.
            if (key == "quantity")
                QCOMPARE(read.items.at(1).quantity, qint64(0));
        } else if (report == "purchased") {
            const PurchasedGoodsData read = server_report::readPurchasedGoods(body);
            for (const PurchasedGoodsItem& item : read.items)
                unreadable << item.unreadable;
        } else {
            const SalesPerformanceData read = server_report::readSalesPerformance(body);
            for (const SalesPerformanceItem& item : read.items)
                unreadable << item.unreadable;
        }
        // Compares all three lines at once: the length shows that no line was dropped, and the
        // empty strings at both ends show that only the middle one is marked.
        QCOMPARE(unreadable, (QStringList{"", key, ""}));
    }

    // A summary figure belongs to no line that could be marked unreadable, so one that is out of
    // range rejects the report as a whole, even with an empty list of lines.
    void aSummaryNumberBeyondItsBoundFailsTheReport_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QByteArray>("summary");
        QTest::newRow("sold total quantity") << "sold" << QByteArray(R"({"total_qty":1e19})");
        QTest::newRow("sold line count") << "sold" << QByteArray(R"({"total_items":1e20})");
        QTest::newRow("inventory total")
            << "inventory" << QByteArray(R"({"total_products":10000000000000000000})");
        // The text is converted before the bound is applied, so 5e12 fails as out of range and not
        // as a wrong type.
        QTest::newRow("purchased value") << "purchased" << QByteArray(R"({"total_value":"5e12"})");
        QTest::newRow("performance revenue")
            << "performance" << QByteArray(R"({"grand_total_revenue":1e300})");
    }
    void aSummaryNumberBeyondItsBoundFailsTheReport() {
        QFETCH(QString, report);
        QFETCH(QByteArray, summary);
        const JsonValue body = parseJson("{\"data\":[],\"summary\":" + summary + "}");
        // The results are dropped on purpose, since only the exception matters.
        const auto read = [&] {
            if (report == "sold")
                server_report::readSoldGoods(body);
            else if (report == "inventory")
                server_report::readInventory(body);
            else if (report == "purchased")
                server_report::readPurchasedGoods(body);
            else
                server_report::readSalesPerformance(body);
        };
        try {
            read();
            QFAIL("a summary beyond its bound was read");
        } catch (const ServerReportFormatError& error) {
            // A wrong type raises the same exception class, so the message is what tells a bound
            // from a bad shape. QVERIFY2 prints the real message if the text is not found.
            QVERIFY2(QString(error.what()).contains("out of range"), error.what());
        }
    }

    // An answer beyond the line or byte bound is not read; the report says it
    // is too large to show, in the language in force.
    void anAnswerBeyondItsBoundsIsTooLargeToShow_data() {
        QTest::addColumn<qsizetype>("lines");
        QTest::addColumn<qsizetype>("padding");
        QTest::addColumn<bool>("tooLarge");
        // The limit is inclusive: exactly largestLines lines are read, and one more is refused.
        QTest::newRow("the largest number of lines")
            << server_report::largestLines << qsizetype(0) << false;
        QTest::newRow("one line more") << server_report::largestLines + 1 << qsizetype(0) << true;
        // The padding alone is as long as the byte limit, so the JSON around it pushes the body
        // over. With a single line, the line limit cannot be the cause.
        QTest::newRow("beyond the largest body")
            << qsizetype(1) << qsizetype(server_report::largestAnswerBytes) << true;
    }
    void anAnswerBeyondItsBoundsIsTooLargeToShow() {
        QFETCH(qsizetype, lines);
        QFETCH(qsizetype, padding);
        QFETCH(bool, tooLarge);
        Fixture f;
        // Builds {"data":[{},{},{}],"padding":""} for three lines and no padding. The "padding"
        // key is unknown to the report and is ignored, as the row with the largest number of lines
        // shows.
        QByteArray body = "{\"data\":[";
        for (qsizetype i = 0; i < lines; ++i)
            body += i == 0 ? "{}" : ",{}";
        body += "],\"padding\":\"" + QByteArray(padding, 'x') + "\"}";
        f.serveJson("/report/sold-goods", body);
        try {
            const SoldGoodsData report =
                await(f.repository.getSoldGoods(std::nullopt, std::nullopt));
            // Reaching this point means that the answer was read, which is right only for rows
            // within the bounds. The catch branch makes the opposite check.
            QVERIFY(!tooLarge);
            QCOMPARE(report.items.size(), lines);
        } catch (const ServerReportTooLarge& error) {
            QVERIFY(tooLarge);
            // Compared with the current texts and not with a literal, so the test holds in
            // whichever language is in force.
            QCOMPARE(QString::fromStdString(error.what()), ServerReportTexts::current().tooLarge);
        }
    }

    void soldLineTextsAndStatus() {
        Fixture f;
        // The ids are sent as numbers in the first line and as texts in the others, and both have
        // to come out as strings. The null customer name must read as absent, not as an empty
        // string.
        f.serveJson("/report/sold-goods", R"({"data":[
            {"id":42,"product_id":7,"product_name":"Tea","customer_name":null,"source":"online",
             "quantity":2,"price":3.5,"unit":"Box","date":"2025-03-02 10:00","order_number":"ORD-1",
             "order_id":9,"order_status":"pending"},
            {"id":"a","order_status":"Pending"},
            {"id":"b"}]})");
        const SoldGoodsData report = await(f.repository.getSoldGoods(std::nullopt, std::nullopt));
        const SoldGoodsItem& first = report.items.at(0);
        QCOMPARE(first.id, QString("42"));
        QCOMPARE(first.productId, QString("7"));
        QCOMPARE(first.orderId, QString("9"));
        QVERIFY(!first.customerName);
        QCOMPARE(first.source, std::optional<QString>("online"));
        QCOMPARE(first.date, QString("2025-03-02 10:00"));
        QCOMPARE(first.unit, std::optional<QString>("Box"));
        QVERIFY(!report.items.at(1).unit);
        QVERIFY(first.isPending());
        QCOMPARE(first.unreadable, QString());
        // A status word means the same in any case.
        QVERIFY(report.items.at(1).isPending());
        // A line without order_status counts as completed, so a missing status never makes a line
        // look pending.
        QCOMPARE(report.items.at(2).orderStatus, QString("completed"));
        QVERIFY(!report.items.at(2).isPending());
    }

    void purchasedGoodsReadNumbersLeniently_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("lines");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<double>("totalValue");
        // Spaces around a number are ignored, so " 4 " gives 4. The count sent as the text "7"
        // also wins over the single line present.
        QTest::newRow("numbers as texts")
            << QByteArray(R"({"data":[{"quantity":"2.5","unit_price":" 4 "}],)"
                          R"("summary":{"total_items":"7","total_value":"12.5"}})")
            << qint64(7) << 2.5 << 4.0 << 12.5;
        // A text count has to be whole: "7.5" is not cut to 7 but ignored, and the count falls
        // back to the one line. Other texts that are not numbers give 0 without failing the
        // report.
        QTest::newRow("letters read as zero")
            << QByteArray(R"({"data":[{"quantity":2,"unit_price":"abc"}],)"
                          R"("summary":{"total_items":"7.5","total_value":"x"}})")
            << qint64(1) << 2.0 << 0.0 << 0.0;
        // "inf" and "nan" would pass a plain text to double conversion, yet they must end as 0 so
        // that they cannot spread into sums.
        QTest::newRow("not finite")
            << QByteArray(R"({"data":[{"quantity":"inf","unit_price":"nan"}],"summary":{}})")
            << qint64(1) << 0.0 << 0.0 << 0.0;
        // A count sent as a real number is cut, 3.9 to 3, unlike the text "7.5" above. The boolean
        // true gives 0, not 1.
        QTest::newRow("a real count is cut, booleans are nothing")
            << QByteArray(R"({"data":[{"quantity":true}],"summary":{"total_items":3.9}})")
            << qint64(3) << 0.0 << 0.0 << 0.0;
    }
    void purchasedGoodsReadNumbersLeniently() {
        QFETCH(QByteArray, body);
        QFETCH(qint64, lines);
        QFETCH(double, quantity);
        QFETCH(double, unitPrice);
        QFETCH(double, totalValue);
        Fixture f;
        f.serveJson("/report/purchased-goods", body);
        const PurchasedGoodsData report =
            await(f.repository.getPurchasedGoods(std::nullopt, std::nullopt));
        QCOMPARE(report.totalItems, lines);
        QCOMPARE(report.items.first().quantity, quantity);
        QCOMPARE(report.items.first().unitPrice, unitPrice);
        QCOMPARE(report.totalValue, totalValue);
    }

    // The draft status is matched in any case, and a missing one reads as approved. Leniency
    // covers single numbers only: a "data" that is not a list still raises a format error.
    void purchasedLineDraftAndSupplier() {
        const PurchasedGoodsData report = server_report::readPurchasedGoods(parseJson(
            R"({"data":[{"invoice_status":"draft","supplier_name":"Acme","purchase_order_id":5},
                        {"invoice_status":"Draft"},{}]})"));
        QVERIFY(report.items.at(0).isDraft());
        QCOMPARE(report.items.at(0).supplierName, std::optional<QString>("Acme"));
        QCOMPARE(report.items.at(0).purchaseOrderId, QString("5"));
        QVERIFY(report.items.at(1).isDraft());
        QVERIFY(!report.items.at(2).isDraft());
        QCOMPARE(report.items.at(2).invoiceStatus, QString("approved"));
        QVERIFY(!report.items.at(2).supplierName);
        QVERIFY_THROWS_EXCEPTION(ServerReportFormatError,
                                 server_report::readPurchasedGoods(parseJson(R"({"data":"x"})")));
    }

    void salesPerformanceNumbers_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<double>("revenue");
        QTest::newRow("a real cut")
            << QByteArray(R"({"total_qty":3.9,"total_revenue":5})") << qint64(3) << 5.0;
        // Units sent as a text are cut like a real number, "3.9" to 3, whereas a purchased count
        // such as "7.5" is ignored.
        QTest::newRow("texts") << QByteArray(R"({"total_qty":"3.9","total_revenue":"12.5"})")
                               << qint64(3) << 12.5;
        QTest::newRow("a whole text") << QByteArray(R"({"total_qty":" 12 "})") << qint64(12) << 0.0;
        // A list in place of a number gives 0 as well; this reader does not fail on the type of a
        // line's figure.
        QTest::newRow("unreadable")
            << QByteArray(R"({"total_qty":"x","total_revenue":[1]})") << qint64(0) << 0.0;
        QTest::newRow("missing") << QByteArray("{}") << qint64(0) << 0.0;
    }
    void salesPerformanceNumbers() {
        QFETCH(QByteArray, row);
        QFETCH(qint64, units);
        QFETCH(double, revenue);
        // The grand total is sent as a text in each row, so its conversion is checked along with
        // the line's.
        const SalesPerformanceData report = server_report::readSalesPerformance(
            parseJson("{\"data\":[" + row + "],\"summary\":{\"grand_total_qty\":\"4\"}}"));
        QCOMPARE(report.items.first().totalQty, units);
        QCOMPARE(report.items.first().totalRevenue, revenue);
        QCOMPARE(report.grandTotalQty, qint64(4));
    }

    void salesPerformanceBars_data() {
        QTest::addColumn<QList<double>>("revenues");
        QTest::addColumn<QList<double>>("bars");
        // Bars are measured against the first row's revenue: 50 of 100 gives 0.5 and 25 of 100
        // gives 0.25.
        QTest::newRow("best first") << QList<double>{100, 50, 25} << QList<double>{1, 0.5, 0.25};
        // With the smallest row first the ratios would be 1, 2 and 4, and they are capped at 1 so
        // that no bar outgrows its space.
        QTest::newRow("least first") << QList<double>{25, 50, 100} << QList<double>{1, 1, 1};
        // A first row of 0 gives 0 for every bar instead of dividing by zero.
        QTest::newRow("a first row of zero") << QList<double>{0, 5} << QList<double>{0, 0};
        QTest::newRow("one row") << QList<double>{7.5} << QList<double>{1};
    }
    void salesPerformanceBars() {
        QFETCH(QList<double>, revenues);
        QFETCH(QList<double>, bars);
        SalesPerformanceData report;
        for (double revenue : revenues)
            report.items.append({"p", 1, 1, revenue});
        for (qsizetype i = 0; i < revenues.size(); ++i)
            QCOMPARE(report.barFraction(revenues[i]), bars[i]);
        // A report without rows falls back to a scale of 1, so it can still be used as a divisor.
        QCOMPARE(SalesPerformanceData{}.maxRevenue(), 1.0);
    }

    void inventoryStatusAndDefaults_data() {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("threshold");
        QTest::addColumn<int>("status");
        // The order of the cases matters: 0 and below are out of stock even though they are also
        // under the threshold.
        QTest::newRow("0") << qint64(0) << qint64(10) << int(InventoryStatus::outOfStock);
        QTest::newRow("negative") << qint64(-2) << qint64(10) << int(InventoryStatus::outOfStock);
        QTest::newRow("1 of 10") << qint64(1) << qint64(10) << int(InventoryStatus::lowStock);
        // The threshold itself still counts as low, and 11 of 10 is the first value in stock.
        QTest::newRow("10 of 10") << qint64(10) << qint64(10) << int(InventoryStatus::lowStock);
        QTest::newRow("11 of 10") << qint64(11) << qint64(10) << int(InventoryStatus::inStock);
    }
    void inventoryStatusAndDefaults() {
        QFETCH(qint64, quantity);
        QFETCH(qint64, threshold);
        QFETCH(int, status);
        QCOMPARE(int(inventoryStatusOf(quantity, threshold)), status);
    }

    void inventoryReading() {
        // Quantities are cut toward zero, 0.5 to 0 and 10.9 to 10. The last two items test that
        // has_variants must be a real boolean, since neither the text "true" nor the number 2
        // turns it on.
        const InventoryReportData report = server_report::readInventory(parseJson(R"({"data":[
            {"name":"Rice","code":12,"quantity":0.5,"unit":"kg"},
            {"name":"Tea","quantity":10.9,"effective_threshold":10,"has_variants":true,
             "variants":[{"name":"Small","quantity":3},{"name":"Big","quantity":30,
                          "effective_threshold":40}]},
            {"has_variants":"true","variants":[]},{"has_variants":2}],
            "summary":{"in_stock":4.0}})"));
        QCOMPARE(report.items.size(), 4);
        // The summary has no product count, so the four items are counted. The low stock figure is
        // missing too, but it is not worked out from the items and stays 0.
        QCOMPARE(report.totalProducts, qint64(4));
        QCOMPARE(report.inStockCount, qint64(4));
        QCOMPARE(report.lowStockCount, qint64(0));
        const InventoryItem& rice = report.items.at(0);
        QCOMPARE(rice.code, QString("12"));
        QCOMPARE(rice.quantity, qint64(0));
        // No threshold was sent for rice, so the default of 10 applies.
        QCOMPARE(rice.effectiveThreshold, qint64(10));
        QCOMPARE(rice.unit, std::optional<QString>("kg"));
        const InventoryItem& tea = report.items.at(1);
        QCOMPARE(tea.quantity, qint64(10));
        QVERIFY(tea.showsVariants());
        // The first variant sends no threshold and ends at 10, which is both its parent's value
        // and the default. The second keeps its own 40.
        QCOMPARE(tea.variants.at(0).effectiveThreshold, qint64(10));
        QCOMPARE(tea.variants.at(1).effectiveThreshold, qint64(40));
        QVERIFY(!report.items.at(2).hasVariants);
        QVERIFY(!report.items.at(3).hasVariants);
        // Unlike the purchased goods reader, this one takes no numbers as texts, in a line or in
        // the summary.
        QVERIFY_THROWS_EXCEPTION(ServerReportFormatError, server_report::readInventory(parseJson(
                                                              R"({"data":[{"quantity":"3"}]})")));
        QVERIFY_THROWS_EXCEPTION(ServerReportFormatError, server_report::readInventory(parseJson(
                                                              R"({"summary":{"low_stock":"1"}})")));
    }

    void correctionsGoToTheLinesPathWithRealBodies_data() {
        QTest::addColumn<bool>("purchased");
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<QByteArray>("path");
        // Compared byte for byte, so whole numbers have to be written as reals: 2.0, not 2.
        QTest::addColumn<QByteArray>("body");
        // The price column is a filler in the sold rows, because a sold line's correction sends
        // the quantity alone.
        QTest::newRow("sold, whole")
            << false << "17" << 2.0 << 0.0 << QByteArray("/api/v1/report/sold-goods/17/line")
            << QByteArray(R"({"quantity":2.0})");
        // The slash and the space in the id become %2F and %20, which keeps the id a single path
        // segment. Left as it is, the slash would lead to a different route.
        QTest::newRow("sold, a fraction and an id with a slash")
            << false << "7/1 a" << 1.5 << 0.0
            << QByteArray("/api/v1/report/sold-goods/7%2F1%20a/line")
            << QByteArray(R"({"quantity":1.5})");
        QTest::newRow("purchased")
            << true << "3" << 4.0 << 2.5 << QByteArray("/api/v1/report/purchased-goods/3/line")
            << QByteArray(R"({"quantity":4.0,"unit_price":2.5})");
        // A price of 0 is a real value and has to be sent, not left out as if none were given.
        QTest::newRow("purchased at no price")
            << true << "3" << 1.0 << 0.0 << QByteArray("/api/v1/report/purchased-goods/3/line")
            << QByteArray(R"({"quantity":1.0,"unit_price":0.0})");
    }
    void correctionsGoToTheLinesPathWithRealBodies() {
        QFETCH(bool, purchased);
        QFETCH(QString, id);
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        Fixture f;
        // Answers any path with success, so a wrong path shows up in the comparison with
        // encodedPath below and not as a failed request.
        f.sync.api.server.setFallback([](const RecordedRequest&) {
            return FakeResponse::json(200, JsonObject{{"success", true}});
        });
        if (purchased)
            await(f.repository.editPurchasedLine(id, quantity, price));
        else
            await(f.repository.editSoldLine(id, quantity));
        const auto& requests = f.sync.api.server.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QByteArray("PATCH"));
        QCOMPARE(requests.first().encodedPath, path);
        QCOMPARE(requests.first().body, body);
    }

    void aCorrectionCountsOnlyWhenConfirmed_data() {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("confirmed");
        // The object may be empty: success needs a good status and a JSON object, not any field
        // inside it.
        QTest::newRow("a JSON object") << FakeResponse::json(200, JsonObject{}) << true;
        QTest::newRow("an HTML page")
            << FakeResponse::text(200, "<html></html>", "text/html") << false;
        // Status 200 is not enough; a list, like an HTML page, does not count as the server's
        // confirmation.
        QTest::newRow("a JSON list") << FakeResponse::json(200, JsonArray{}) << false;
        QTest::newRow("refused") << FakeResponse::json(422, JsonObject{{"message", "No"}}) << false;
        QTest::newRow("a server error") << FakeResponse::json(500, JsonObject{}) << false;
    }
    void aCorrectionCountsOnlyWhenConfirmed() {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, confirmed);
        Fixture f;
        f.sync.api.server.on("PATCH", apiRoot + "/report/sold-goods/5/line", answer);
        // The confirmed case has no check of its own: an exception from await is what would fail
        // the row.
        if (confirmed)
            await(f.repository.editSoldLine("5", 3));
        else
            QVERIFY_THROWS_EXCEPTION(HttpFailure, await(f.repository.editSoldLine("5", 3)));
    }

    void aLateAnswerIsDropped() {
        Fixture f;
        const QDate today(2025, 3, 15);
        // The answer depends on the period asked for: the first reports 1 item after 400 ms, the
        // second reports 2 at once, so they arrive in reverse order. The starting period for 15
        // March has to begin on 1 March for the handler to recognise it.
        f.sync.serve("/report/sold-goods", [](const RecordedRequest& request) {
            // The first period's answer comes after the second's.
            const bool first = request.query.queryItemValue("from") == "2025-03-01";
            return FakeResponse::json(
                       200, JsonObject{{"data", JsonArray{}},
                                       {"summary", JsonObject{{"total_items", first ? 1 : 2}}}})
                .after(first ? 400ms : 0ms);
        });
        int answered = 0;
        // Counts the answers that really arrive, including one the load then ignores. The lambda
        // holds references to f and answered, so both must outlive the load and its running
        // requests.
        const auto counted = [&f,
                              &answered](std::optional<QDate> from,
                                         std::optional<QDate> to) -> QCoro::Task<SoldGoodsData> {
            auto reading = f.repository.getSoldGoods(from, to);
            SoldGoodsData data = co_await std::move(reading);
            ++answered;
            co_return data;
        };
        SoldGoodsLoad load(counted, ReportLoadPeriod(serverReportStartingPeriod(today)));
        load.reload(false);
        QVERIFY(load.showsBusy());
        // Has to be called while the first request is still running, or there would be no late
        // answer to drop.
        load.setPeriod({QDate(2025, 2, 1), QDate(2025, 2, 28)});
        QTRY_VERIFY(!load.isLoading());
        QCOMPARE(load.data()->totalItems, qint64(2));
        // The earlier answer arrives and changes nothing.
        QTRY_COMPARE(answered, 2);
        // Checked again once both answers are in. Before that point the value 2 would not show
        // that the late answer with 1 was ignored.
        QCOMPARE(load.data()->totalItems, qint64(2));
        QVERIFY(!load.isLoading());
    }

    void aRefreshKeepsTheReportShown() {
        Fixture f;
        f.serveJson("/report/inventory", R"({"data":[{"name":"Tea"}]})");
        InventoryReportLoad load(f.repository);
        load.ensureLoaded();
        // Nothing has been loaded yet, so the wait is shown as busy.
        QVERIFY(load.showsBusy());
        QTRY_VERIFY(load.hasResult());
        // Asks for the same report again. It is loading, but the result on hand stays visible, so
        // the busy state is not shown.
        load.reload();
        QVERIFY(load.isLoading());
        QVERIFY(!load.showsBusy());
        QTRY_VERIFY(!load.isLoading());
        // A new filter makes the old rows the wrong answer, so unlike a plain refresh it shows as
        // busy again.
        load.setStatus("out");
        QVERIFY(load.showsBusy());
        QTRY_VERIFY(!load.isLoading());
        QCOMPARE(f.lastQuery("/report/inventory").queryItemValue("status"), QString("out"));
        // Replaces the earlier answer with one whose "data" is not a list. The failed refresh must
        // set the error and drop the old result, so outdated rows are not left beside it.
        f.serveJson("/report/inventory", "{\"data\":5}");
        load.reload();
        QTRY_VERIFY(!load.isLoading());
        QVERIFY(!load.error().isEmpty());
        QVERIFY(!load.data());
    }
};

// The Q_OBJECT class is defined in this .cpp, so the generated .moc has to be included after it
// for the test slots to be found.
LUMORA_TEST_GUILESS_MAIN(TestServerReportReaders)
#include "tst_server_report_readers.moc"
