// What a pull reads is held to what the application's own writers keep,
// over a real file and the fake tenant server on loopback: a figure beyond
// the writers' bounds makes its item unreadable (refused whole, told, what
// is stored of it stays, the rest of the page written), and a status word
// is read whatever case the server writes it in.

#include "core/utils/clock.h"
#include "features/hr/data/payroll_repository.h"
#include "support/await.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QTest>

namespace {

// The body is passed as text, not built from JSON values, so a case spells a figure just as a
// server might: 1e19, or the quoted "-1000000001".
FakeResponse rawJson(const QByteArray& body) {
    return FakeResponse::text(200, withListTotal(body), "application/json");
}

// Every value of every row the query gives, as numbers, row after row.
QList<double> numbersOf(AppDatabase& db, const QString& sql) {
    // The rows are flattened into one list, so two rows of two columns give four numbers. One
    // comparison with the expected list then checks the number of rows, their order and their
    // values together, which is why queries that expect several rows carry an ORDER BY. The query
    // text is captured by copy, so the work holds its own.
    return awaitTask(db.run([sql](Session& s) {
        QList<double> numbers;
        for (const ResultRow& row : s.customSelect(sql))
            for (const SqlValue& value : row.values())
                numbers << sqlToReal(value);
        return numbers;
    }));
}

// The same flattening as numbersOf, for status words and ids. A query that finds nothing gives an
// empty list, which a case can expect outright.
QStringList textsOf(AppDatabase& db, const QString& sql) {
    return awaitTask(db.run([sql](Session& s) {
        QStringList texts;
        for (const ResultRow& row : s.customSelect(sql))
            for (const SqlValue& value : row.values())
                texts << sqlToText(value);
        return texts;
    }));
}

// A fixture that knows the employee, the customer and the product the
// documents name, and keeps what the pulls tell of refused items.
struct Pulls {
    // The refusal handler is set before anything is pulled, then the contact and the product are
    // pulled through the service itself, as the cases' own items will be. The handler keeps the
    // address of this object, so a Pulls has to stay where it was made; each test holds it as a
    // local.
    Pulls() {
        f.service->onItemRefused = [this](const QString& kind, const QString& text) {
            told.append(kind + ": " + text);
        };
        // The payroll cases name this same number, 9, as their admin_id, and the contact balance
        // case changes this very contact.
        f.serve("/contacts", rawJson(R"({"contacts": [{"id": 9, "name": "Sam"}]})"));
        awaitTask(f.service->syncEntityByName("contacts"));
        // Product 1 is the one that variants and document lines refer to. It stays in the products
        // table, so a case that lists products has to leave server id 1 out or ask for its own id.
        f.serve("/product/list", rawJson(R"({"products": [{"id": 1, "name": "Tea",
                 "selling_price": 5, "quantity": 50}]})"));
        awaitTask(f.service->syncEntityByName("products"));
        // Whatever was told while these two were pulled is dropped, so a test counts only the
        // refusals of its own answers.
        told.clear();
    }
    SyncTestFixture f;
    QStringList told;
};

} // namespace

// Three tests run over tables of cases and one stands alone. Each run builds its own Pulls, so no
// stored row, served answer or told refusal passes from one case to the next.
class TestPulledFigures : public QObject {
    Q_OBJECT
private slots:
    // Each kind pulled twice: the second answer changes a stored item with a
    // figure beyond its bound (refused: its stored values stay) and brings a
    // new item within bounds (written) and one beyond them (not stored).
    void figuresBeyondTheBoundsAreRefused_data() {
        // The values of each row below must follow these columns in order and type, and the test
        // fetches them by the same names and types. The last column counts the items refused in
        // the second answer alone, since the first must be read without any refusal.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<double>>("expected");
        QTest::addColumn<int>("refused");
        // Cup comes back with a price of 1e13 and a stock of 21. The stock alone would be fine,
        // but the item is refused whole, so 9.5 and 20 stay. Pot is written as 3 and 4, though it
        // stands between two refused items, and Pan is not stored: four numbers, two refusals.
        // 1e13 would still fit a 64-bit integer while 1e19 would not, so both kinds of excess are
        // tried.
        QTest::newRow("product price and stock")
            << "products"
            << "/product/list"
            << QByteArray(R"({"products": [{"id": 2, "name": "Cup", "selling_price": 9.5,
                 "quantity": 20}]})")
            << QByteArray(R"({"products": [{"id": 2, "name": "Cup", "selling_price": 1e13,
                 "quantity": 21}, {"id": 3, "name": "Pot", "selling_price": 3, "quantity": 4},
                 {"id": 4, "name": "Pan", "selling_price": 3, "quantity": 1e19}]})")
            << "SELECT selling_price, quantity FROM products WHERE server_id <> '1' "
               "ORDER BY server_id"
            << QList<double>{9.5, 20, 3, 4} << 2;
        // With no price in either answer, the stock figure alone has to cause the refusal.
        QTest::newRow("product stock")
            << "products"
            << "/product/list"
            << QByteArray(R"({"products": [{"id": 2, "name": "Cup", "quantity": 20}]})")
            << QByteArray(R"({"products": [{"id": 2, "name": "Cup", "quantity": 1e20}]})")
            << "SELECT quantity FROM products WHERE server_id = '2'" << QList<double>{20} << 1;
        // Variant 20 is refused for its stock and keeps 7 and 3; variant 21 is refused for its
        // price and leaves no row, so the query gives a single pair.
        QTest::newRow("variant price and stock")
            << "product_variants"
            << "/product-variant/list"
            << QByteArray(R"({"variants": [{"id": 20, "product_id": 1, "name": "Big",
                 "selling_price": 7, "quantity": 3}]})")
            << QByteArray(R"({"variants": [{"id": 20, "product_id": 1, "name": "Big",
                 "selling_price": 7, "quantity": 1e13}, {"id": 21, "product_id": 1,
                 "name": "Small", "selling_price": 1e19}]})")
            << "SELECT selling_price, quantity FROM product_variants ORDER BY server_id"
            << QList<double>{7, 3} << 2;
        // Order 5 comes back with too large an amount and no lines, and its stored line of 2 at 15
        // must survive. Order 6 has a sound amount of 8 but a line quantity of 1e19, so one bad
        // line refuses the whole order. Order 7, after both, is still written as 4, 1, 4.
        QTest::newRow("order amount and line quantity")
            << "orders"
            << "/order/list" << QByteArray(R"({"orders": [{"order_id": 5, "order_amount": 30,
                 "order_details": [{"product_id": 1, "quantity": 2, "price": 15}]}]})")
            << QByteArray(R"({"orders": [{"order_id": 5, "order_amount": 1e13},
                 {"order_id": 6, "order_amount": 8,
                  "order_details": [{"product_id": 1, "quantity": 1e19, "price": 8}]},
                 {"order_id": 7, "order_amount": 4,
                  "order_details": [{"product_id": 1, "quantity": 1, "price": 4}]}]})")
            << "SELECT o.order_amount, i.quantity, i.price FROM orders o "
               "JOIN order_items i ON i.order_id = o.id ORDER BY o.server_id"
            << QList<double>{30, 2, 15, 4, 1, 4} << 2;
        // The stored order is refused for its total and the new one for a line quantity, so only
        // the first pull's 40 and 4 are left.
        QTest::newRow("purchase order total")
            << "purchase_orders"
            << "/purchase/order/list" << QByteArray(R"({"purchase_orders": [{"id": 5, "total": 40,
                 "items": [{"product_id": 1, "quantity": 4, "unit_price": 10}]}]})")
            << QByteArray(R"({"purchase_orders": [{"id": 5, "total": 1e13},
                 {"id": 6, "total": 9, "items": [{"product_id": 1, "quantity": 1e20,
                  "unit_price": 9}]}]})")
            << "SELECT p.total_amount, i.quantity FROM purchase_orders p "
               "JOIN purchase_order_items i ON i.purchase_order_id = p.id"
            << QList<double>{40, 4} << 2;
        // This case stands right at the bound: 1000000000 is written and 1000000001 is refused.
        // The bound holds below zero as well, and for a figure sent as a string, as note 7 shows.
        // Note 8 sends no rejected quantity, which is stored as 0, hence the closing pair 1e9 and
        // 0. Note 5 is absent from the second answer and keeps its 3 and 1.
        QTest::newRow("goods received line quantities")
            << "goods_received_notes"
            << "/purchase/grn/list" << QByteArray(R"({"data": [{"id": 5, "items": [{"product_id": 1,
                 "quantity_received": 3, "quantity_rejected": 1}]}]})")
            << QByteArray(R"({"data": [{"id": 6, "items": [{"product_id": 1,
                 "quantity_received": 1000000001}]}, {"id": 7, "items": [{"product_id": 1,
                 "quantity_received": 2, "quantity_rejected": "-1000000001"}]},
                 {"id": 8, "items": [{"product_id": 1, "quantity_received": 1000000000}]}]})")
            << "SELECT quantity_received, quantity_rejected FROM goods_received_note_items "
               "ORDER BY rowid"
            << QList<double>{3, 1, 1e9, 0} << 2;
        // The second answer sends no lines, so the total is the only figure that can refuse it.
        QTest::newRow("sales return total")
            << "sales_returns"
            << "/sales-return/list" << QByteArray(R"({"data": [{"id": 5, "total_amount": 20,
                 "items": [{"product_id": 1, "quantity": 1, "unit_price": 20, "total": 20}]}]})")
            << QByteArray(R"({"data": [{"id": 5, "total_amount": 1e20}]})")
            << "SELECT total_amount FROM sales_returns" << QList<double>{20} << 1;
        // Voucher 6 has an amount of 1 and only its line's debit is out of bounds. The query reads
        // the vouchers themselves, so a voucher stored without its bad line would show up as a
        // second number.
        QTest::newRow("voucher amount and line")
            << "vouchers"
            << "/vouchers"
            << QByteArray(R"({"vouchers": [{"id": 5, "voucher_no": "V-5", "amount": 50,
                 "voucher_items": [{"account_id": 1, "debit": 50, "credit": 0}]}]})")
            << QByteArray(R"({"vouchers": [{"id": 5, "voucher_no": "V-5", "amount": 1e13},
                 {"id": 6, "voucher_no": "V-6", "amount": 1,
                  "voucher_items": [{"account_id": 1, "debit": 1e19}]}]})")
            << "SELECT total_amount FROM vouchers" << QList<double>{50} << 2;
        // The count arrives as physical_quantity and is stored as counted_quantity. The second
        // answer leaves out the system quantity and the variance, and the refusal keeps all three
        // stored figures: 10, 8 and -2.
        QTest::newRow("stock-take count")
            << "stock_takes"
            << "/stock-take/list"
            << QByteArray(R"({"stock_takes": [{"id": 5, "items": [{"product_id": 1,
                 "system_quantity": 10, "physical_quantity": 8, "variance": -2}]}]})")
            << QByteArray(R"({"stock_takes": [{"id": 5, "items": [{"product_id": 1,
                 "physical_quantity": 1e13}]}]})")
            << "SELECT system_quantity, counted_quantity, variance FROM stock_take_items"
            << QList<double>{10, 8, -2} << 1;
        // The run's own total is 900 in both answers; the net salary of one line is enough to
        // refuse the run with it.
        QTest::newRow("payroll line")
            << "payrolls"
            << "/hr/payroll/list" << QByteArray(R"({"payrolls": [{"id": 5, "month": 1, "year": 2026,
                 "total_amount": 900, "items": [{"id": 50, "admin_id": 9, "basic_salary": 1000,
                 "net_salary": 900}]}]})")
            << QByteArray(R"({"payrolls": [{"id": 5, "total_amount": 900, "items": [{"id": 50,
                 "admin_id": 9, "basic_salary": 1000, "net_salary": 1e13}]}]})")
            << "SELECT p.total_amount, i.net_salary FROM payrolls p "
               "JOIN payroll_items i ON i.payroll_id = p.id"
            << QList<double>{900, 900} << 1;
        // The van is refused for its current value though its purchase price is unchanged, the
        // desk for its purchase price, so one row of 900 and 800 is left.
        QTest::newRow("fixed asset value")
            << "fixed_assets"
            << "/asset/list"
            << QByteArray(R"({"assets": [{"id": 5, "name": "Van", "purchase_price": 900,
                 "current_value": 800}]})")
            << QByteArray(R"({"assets": [{"id": 5, "name": "Van", "purchase_price": 900,
                 "current_value": 1e13}, {"id": 6, "name": "Desk", "purchase_price": 1e19}]})")
            << "SELECT purchase_price, current_value FROM fixed_assets" << QList<double>{900, 800}
            << 2;
        QTest::newRow("exchange rate")
            << "currencies"
            << "/currency/list"
            << QByteArray(R"({"currencies": [{"id": 5, "code": "USD", "exchange_rate": 3.75}]})")
            << QByteArray(R"({"currencies": [{"id": 5, "code": "USD", "exchange_rate": 1e13}]})")
            << "SELECT exchange_rate FROM currencies" << QList<double>{3.75} << 1;
        QTest::newRow("tax rate") << "tax_configurations"
                                  << "/tax-configurations"
                                  << QByteArray(R"({"data": [{"id": 5, "rate": 15}]})")
                                  << QByteArray(R"({"data": [{"id": 5, "rate": 1e19}]})")
                                  << "SELECT rate FROM tax_configurations" << QList<double>{15}
                                  << 1;
        // The contact is the one Pulls already stored, so the first answer updates it to 12 and
        // the table still has one row to compare.
        QTest::newRow("contact balance")
            << "contacts"
            << "/contacts"
            << QByteArray(R"({"contacts": [{"id": 9, "name": "Sam", "balance": 12}]})")
            << QByteArray(R"({"contacts": [{"id": 9, "name": "Sam", "balance": 1e19}]})")
            << "SELECT balance FROM contacts" << QList<double>{12} << 1;
    }
    // Two pulls of one kind run against two answers in turn. The first has to go through without a
    // refusal, so what is told afterwards belongs to the second.
    void figuresBeyondTheBoundsAreRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, sql);
        QFETCH(QList<double>, expected);
        QFETCH(int, refused);
        Pulls p;
        // For contacts and products the fixture has already asked this path, so the requests are
        // counted from here and not from zero.
        const qsizetype asked = p.f.requestsTo(path).size();
        p.f.serveSequence(path, {rawJson(first), rawJson(second)});
        awaitTask(p.f.service->syncEntityByName(kind));
        QVERIFY2(p.told.isEmpty(), qPrintable(p.told.join('\n')));
        awaitTask(p.f.service->syncEntityByName(kind));

        // One request for each pull: a refused item neither makes the pull ask again nor leads it
        // on to another page.
        QCOMPARE(p.f.requestsTo(path).size(), asked + 2);
        QCOMPARE(numbersOf(p.f.db, sql), expected);
        QCOMPARE(p.told.size(), refused);
        for (const QString& text : p.told)
            QVERIFY2(text.contains("refused as unreadable") && text.contains("beyond"),
                     qPrintable(text));
    }

    // An id that no request path can carry ("." and ".." step to another
    // path however encoded; an empty one names nothing) makes its item
    // unreadable: it is told, and nothing of it is stored.
    void idsNoPathCanCarryAreRefused_data() {
        // The expected ids are listed as the server wrote them, so a case also shows that an
        // accepted id is stored unchanged.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("stored");
        // A slash can be encoded within a path segment, so "a/b" is a usable id and is stored,
        // while the two dot ids beside it are refused.
        QTest::newRow("orders (paged)")
            << "orders"
            << "/order/list" << QByteArray(R"({"orders": [{"order_id": "..", "order_amount": 3},
                 {"order_id": ".", "order_amount": 4}, {"order_id": "a/b", "order_amount": 5}]})")
            << "SELECT server_id FROM orders" << QStringList{"a/b"};
        // The id "%2E%2E" is kept as those six characters and not decoded into dots, since its
        // percent signs can themselves be encoded. It comes before "9" because the percent sign
        // sorts below the digits. The dots and the empty id are the two refused.
        QTest::newRow("contacts (one answer)")
            << "contacts"
            << "/contacts"
            << QByteArray(R"({"contacts": [{"id": 9, "name": "Sam"}, {"id": "..", "name": "X"},
                 {"id": "", "name": "Y"}, {"id": "%2E%2E", "name": "Z"}]})")
            << "SELECT server_id FROM contacts ORDER BY server_id" << QStringList{"%2E%2E", "9"};
        // The only item is refused, so the table must stay empty.
        QTest::newRow("vouchers (paged)")
            << "vouchers"
            << "/vouchers"
            << QByteArray(R"({"vouchers": [{"id": "..", "voucher_no": "V-1", "amount": 1}]})")
            << "SELECT server_id FROM vouchers" << QStringList{};
    }
    void idsNoPathCanCarryAreRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        QFETCH(QString, sql);
        QFETCH(QStringList, stored);
        Pulls p;
        p.f.serve(path, rawJson(answer));
        awaitTask(p.f.service->syncEntityByName(kind));
        QCOMPARE(textsOf(p.f.db, sql), stored);
        const QByteArray told = p.told.join('\n').toUtf8();
        // The loop below would pass over an empty list without checking anything, so at least one
        // refusal is required first.
        QVERIFY2(!p.told.isEmpty(), told);
        for (const QString& text : p.told)
            QVERIFY2(text.contains("no record can have this id"), told);
        // The message has to quote the id itself; every case includes "..", so that one is looked
        // for.
        QVERIFY2(p.told.join('\n').contains("\"..\""), told);
    }

    // The status tables store lower-case words; a server writing "APPROVED"
    // means the same run, which can then be paid.
    void statusWordsAreReadWhateverTheirCase_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("expected");
        // The run and its item are written in different cases, and each status has to be lowered
        // on its own.
        QTest::newRow("payroll and its items")
            << "payrolls"
            << "/hr/payroll/list"
            << QByteArray(R"({"payrolls": [{"id": 5, "month": 1, "year": 2026, "status": "APPROVED",
                 "total_amount": 900, "items": [{"id": 50, "admin_id": 9, "basic_salary": 900,
                 "net_salary": 900, "status": "Pending"}]}]})")
            << "SELECT p.status, i.status FROM payrolls p JOIN payroll_items i "
               "ON i.payroll_id = p.id"
            << QStringList{"approved", "pending"};
        // The spaces around the word have to go as well as the capital.
        QTest::newRow("order") << "orders"
                               << "/order/list"
                               << QByteArray(R"({"orders": [{"order_id": 5, "order_amount": 3,
                 "order_status": " Completed "}]})")
                               << "SELECT order_status FROM orders" << QStringList{"completed"};
        QTest::newRow("voucher") << "vouchers"
                                 << "/vouchers"
                                 << QByteArray(
                                        R"({"vouchers": [{"id": 5, "voucher_no": "V-5", "amount": 1,
                 "status": "DRAFT"}]})")
                                 << "SELECT status FROM vouchers" << QStringList{"draft"};
        QTest::newRow("sales return")
            << "sales_returns"
            << "/sales-return/list"
            << QByteArray(R"({"data": [{"id": 5, "total_amount": 2, "status": "Approved"}]})")
            << "SELECT status FROM sales_returns" << QStringList{"approved"};
        QTest::newRow("purchase order")
            << "purchase_orders"
            << "/purchase/order/list"
            << QByteArray(R"({"purchase_orders": [{"id": 5, "total": 4, "status": "RECEIVED"}]})")
            << "SELECT status FROM purchase_orders" << QStringList{"received"};
        // An empty list of items does not keep the stock-take itself from being stored.
        QTest::newRow("stock take")
            << "stock_takes"
            << "/stock-take/list"
            << QByteArray(R"({"stock_takes": [{"id": 5, "status": "COMPLETED", "items": []}]})")
            << "SELECT status FROM stock_takes" << QStringList{"completed"};
    }
    void statusWordsAreReadWhateverTheirCase() {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        QFETCH(QString, sql);
        QFETCH(QStringList, expected);
        Pulls p;
        p.f.serve(path, rawJson(answer));
        awaitTask(p.f.service->syncEntityByName(kind));
        QCOMPARE(textsOf(p.f.db, sql), expected);
    }

    // The stored words matter to more than the display: here a run pulled in capitals is handed to
    // the payroll repository, and both the run and its item have to end as paid.
    void aRunPulledInCapitalsCanBePaid() {
        Pulls p;
        p.f.serve("/hr/payroll/list", rawJson(R"({"payrolls": [{"id": 5, "month": 1,
                 "year": 2026, "status": "APPROVED", "total_amount": 900, "items": [{"id": 50,
                 "admin_id": 9, "basic_salary": 900, "net_salary": 900, "status": "PENDING"}]}]})"));
        awaitTask(p.f.service->syncEntityByName("payrolls"));
        // The repository is given the run's local id, not the server's 5, so it is read back from
        // the table. Had the pull stored nothing, value(0) would give an empty string instead of
        // reading past the end.
        const QString run = textsOf(p.f.db, "SELECT id FROM payrolls").value(0);
        // A fixed time, the first of the month after the run's, keeps the payment independent of
        // the day the test is run.
        const Clock clock([] { return QDateTime(QDate(2026, 2, 1), QTime(9, 0)); });
        PayrollRepository payrolls(p.f.db, clock);
        awaitTask(payrolls.markAllPaid(run));
        QCOMPARE(textsOf(p.f.db, "SELECT p.status, i.status FROM payrolls p "
                                 "JOIN payroll_items i ON i.payroll_id = p.id"),
                 QStringList({"paid", "paid"}));
    }
};

// The class is declared in this source file, so the moc output included below has to follow it for
// its slots to be found and run.
LUMORA_TEST_GUILESS_MAIN(TestPulledFigures)
#include "tst_pulled_figures.moc"
