/*
 * Checks how a contact's statement and balance are worked out, once from vouchers in the local
 * database and once from the JSON answers of a fake server, and which source the load functions
 * prefer. The two differ: loadContactBalance asks the server first and falls back to the vouchers,
 * while loadContactStatement takes local lines first and asks the server only when there are none.
 * Tests seed vouchers through the Fixture, serve an answer where one is needed and compare the
 * entries, often with different amounts on each side so that the result tells its source.
 */
#include "features/contacts/data/contact_statement_repository.h"
#include "features/contacts/providers/contact_statement_loads.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QUuid>

namespace {

// Filled by position, so the order of the fields matters: the third value is the description and
// the fourth the account. {100, 0, "cash"} is a line on the receivables described as cash, while
// {100, 0, {}, "cash"} is a line on the cash account.
struct Line {
    double debit = 0;
    double credit = 0;
    std::optional<QString> description{};
    // The receivables account unless told.
    QString account = QStringLiteral("ar");
};

// The local database and the fake tenant server, with a statement
// repository whose client is the fixture's signed-in one.
struct Fixture {
    // The order of the members counts: the client is taken from the sync fixture, so that one has
    // to be built first.
    SyncTestFixture sync;
    std::shared_ptr<HttpClient> client = sync.client;
    // The repository gets a function and not the client itself, so a test can reset the client
    // later and the repository sees it. The function holds this, so the fixture must stay where it
    // was built.
    ContactStatementRepository repository{sync.db, [this] { return client; }};

    // The receivables and payables (by role, and by sub-type as the
    // server's chart gives them), a cash box and the sales revenue.
    Fixture() {
        // The id also serves as the two other texts of the insert. All four accounts are entered
        // as asset and debit, even the payables, so only the role or the sub-type tells them
        // apart.
        const auto account = [this](const QString& id, const std::optional<QString>& role,
                                    const std::optional<QString>& subType) {
            auto row = AccountsCompanion::insert(id, id, id, "asset", "debit");
            row.defaultFor = role;
            row.subType = subType;
            await(sync.db.insert(sync.db.accounts(), row));
        };
        account("ar", QString("accounts_receivable"), std::nullopt);
        account("ap", std::nullopt, QString("liability_payable"));
        account("cash", QString("main_cash"), std::nullopt);
        account("sales", QString("sales_revenue"), std::nullopt);
    }
    // Adds a contact that is either a customer or a supplier, not both, and returns its local id.
    // The server id is a separate value, and the paths served below use it when there is one.
    QString contact(const std::optional<QString>& serverId = {}, bool supplier = false) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto row = ContactsCompanion::insert(id, "Customer");
        row.serverId = serverId;
        row.isCustomer = !supplier;
        row.isSupplier = supplier;
        await(sync.db.insert(sync.db.contacts(), row));
        return id;
    }
    // Writes a voucher and its lines in one transaction. Debit and credit need not balance: many
    // tests give only the line on the contact's account, because that is what the statement reads.
    void voucher(const QString& contactId, const QDateTime& date, const QList<Line>& lines,
                 const QString& status = "approved", const QString& type = "RV",
                 const std::optional<QString>& description = {}) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        await(sync.db.transaction([&](Session& s) {
            auto row = VouchersCompanion::insert(id, "V-" + id.left(4), type, date);
            row.status = status;
            row.contactId = contactId;
            row.description = description;
            s.insert(Voucher::table(), row);
            for (const Line& line : lines) {
                auto item = VoucherItemsCompanion::insert(
                    QUuid::createUuid().toString(QUuid::WithoutBraces), id, line.account,
                    "Account");
                item.debit = line.debit;
                item.credit = line.credit;
                item.description = line.description;
                s.insert(VoucherItem::table(), item);
            }
        }));
    }
    // Takes out the running balances, so that a whole statement can be compared with one list.
    QList<double> balances(const QList<StatementEntry>& entries) {
        QList<double> list;
        for (const auto& e : entries)
            list << e.balance;
        return list;
    }
    // The id is the one expected in the request path: the server id, or the local id for a contact
    // that has none.
    void serveStatement(const QString& id, const QByteArray& body, int status = 200) {
        sync.serve("/contacts/" + id + "/statement",
                   FakeResponse::text(status, body, "application/json"));
    }
};

// A moment in March 2024 in local time, so the whole-day ranges of the tests are local days.
QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute));
}

} // namespace

// Every test with vouchers builds its own Fixture and thus its own database, so no voucher of one
// test can count in another.
class TestContactStatements : public QObject {
    Q_OBJECT

private slots:
    void localStatementListsEveryLineWithARunningBalance() {
        Fixture f;
        const QString c = f.contact();
        f.voucher(c, at(2, 9), {{100, 0, "cash"}, {0, 100}}, "approved", "RV", "Receipt 1");
        // In plain doubles 0.1 + 0.2 - 0.3 leaves a tiny remainder instead of 0, so this voucher
        // shows whether the running balance is kept in whole cents.
        f.voucher(c, at(3, 9), {{0.1, 0}, {0.2, 0}, {0, 0.3}}, "posted", "JV");
        f.voucher(c, at(4, 9), {{500, 0}}, "draft");
        // A reversed voucher counts with its reversal, as in the accounts.
        f.voucher(c, at(4, 9), {{70, 0}}, "reversed");
        f.voucher(c, at(5, 9), {{0, 70}}, "approved");
        // A line of another contact on the same account, which must not show up in this statement.
        f.voucher(f.contact(), at(4, 9), {{9, 0}});

        // Seven lines are left of the vouchers above, without the draft and the other contact's.
        // They run 100, then 0 after the credit of 100, then 0.1, 0.3 and 0 for the second
        // voucher, then 70 for the reversed one and 0 for its reversal.
        const auto entries = await(f.repository.getStatement(c));
        QCOMPARE(entries.size(), 7);
        QCOMPARE(f.balances(entries), (QList<double>{100, 0, 0.1, 0.3, 0, 70, 0}));
        // Summed in cents: a settled account is exactly 0.
        QCOMPARE(entries.last().balance, 0.0);
        // A line's own description wins. The second line has none and takes the one of its
        // voucher, and the third has neither and reads as empty.
        QCOMPARE(entries[0].description, QString("cash"));
        QCOMPARE(entries[1].description, QString("Receipt 1"));
        QCOMPARE(entries[2].description, QString());
        QCOMPARE(entries[0].voucherType, QString("RV"));
        QCOMPARE(entries[0].date, at(2, 9));
        QCOMPARE(entries[0].debit, 100.0);
        QCOMPARE(entries[1].credit, 100.0);
        // The effect comes only with lines from the server, so a local line has none.
        QVERIFY(!entries[0].effect && !entries[0].effectAmount);
        QCOMPARE(await(f.repository.getBalance(c)).balance, 0.0);
    }

    // A customer's sale on credit, then a receipt of 7.48 into cash: each
    // voucher shows once, by what it moved on the customer's account (the
    // cash and the revenue are no lines of the customer's); a supplier's
    // purchase and payment on the payables read as what is owed to it.
    void eachVoucherShowsOnceByItsPartysAccount_data() {
        // Both rows expect the same balances although the sides are swapped: a debit raises what a
        // customer owes, and a credit raises what is owed to a supplier.
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<QList<double>>("balances");
        QTest::newRow("a customer") << false << QList<double>{7.48, 0};
        QTest::newRow("a supplier") << true << QList<double>{7.48, 0};
    }
    void eachVoucherShowsOnceByItsPartysAccount() {
        QFETCH(bool, supplier);
        QFETCH(QList<double>, balances);
        Fixture f;
        const QString c = f.contact({}, supplier);
        const QString party = supplier ? "ap" : "ar";
        const QString other = supplier ? "sales" : "cash";
        // The supplier's purchase credits 7.48 to the payables and the payment debits it again, so
        // the balance reads 7.48 and then 0. For the customer the receivables are debited first
        // and credited afterwards, with the same result.
        if (supplier) {
            f.voucher(c, at(2, 9), {{7.48, 0, {}, "sales"}, {0, 7.48, {}, party}}, "approved",
                      "PURCHASE_PV");
            f.voucher(c, at(3, 9), {{7.48, 0, {}, party}, {0, 7.48, {}, "cash"}}, "approved", "PV");
        } else {
            f.voucher(c, at(2, 9), {{7.48, 0, {}, party}, {0, 7.48, {}, "sales"}}, "approved",
                      "RV");
            f.voucher(c, at(3, 9), {{7.48, 0, {}, other}, {0, 7.48, {}, party}}, "approved", "RV");
        }
        const auto entries = await(f.repository.getStatement(c));
        // The two vouchers have four lines between them, but only the two on the party's own
        // account are listed.
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries[0].voucherNumber != entries[1].voucherNumber);
        QCOMPARE(f.balances(entries), balances);
        QCOMPARE(await(f.repository.getBalance(c)).balance, 0.0);
        // Before the payment: owed by the customer, owed to the supplier.
        const auto first = await(f.repository.getStatement(c, std::nullopt, QDate(2024, 3, 2)));
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].balance, 7.48);
    }

    void dateRangeTakesWholeDays_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<double>>("debits");
        // Both ends are included as whole days: the vouchers of the 5th at 0:00 and 23:30 are in,
        // those of the 4th at 23:59 and of the 6th at 0:00 are out.
        QTest::newRow("the 5th to the 5th")
            << QDate(2024, 3, 5) << QDate(2024, 3, 5) << QList<double>{2, 3};
        // An invalid date stands for an open end in this table; the test turns it into no date at
        // all before the call.
        QTest::newRow("from the 6th") << QDate(2024, 3, 6) << QDate() << QList<double>{4};
        QTest::newRow("to the 4th") << QDate() << QDate(2024, 3, 4) << QList<double>{1};
    }
    void dateRangeTakesWholeDays() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<double>, debits);
        Fixture f;
        const QString c = f.contact();
        // Each voucher has its own amount, so the debits in the result tell which of them were
        // taken.
        f.voucher(c, at(4, 23, 59), {{1, 0}});
        f.voucher(c, at(5, 0, 0), {{2, 0}});
        f.voucher(c, at(5, 23, 30), {{3, 0}});
        f.voucher(c, at(6, 0, 0), {{4, 0}});
        const auto entries =
            await(f.repository.getStatement(c, from.isValid() ? std::optional(from) : std::nullopt,
                                            to.isValid() ? std::optional(to) : std::nullopt));
        QList<double> got;
        for (const auto& e : entries)
            got << e.debit;
        QCOMPARE(got, debits);
        // No opening balance: the running total starts at the first line shown.
        QCOMPARE(entries.first().balance, debits.first());
    }

    // The balance counts what stands in the accounts: approved and posted
    // lines, a reversed voucher with its reversal, never a draft; a line that
    // cannot be read is left out and the balance still stands.
    void balanceCountsWhatStandsInTheAccounts() {
        Fixture f;
        const QString c = f.contact();
        f.voucher(c, at(1, 9), {{250.25, 0}});
        f.voucher(c, at(1, 9), {{0, 100.1}}, "posted");
        f.voucher(c, at(1, 9), {{999, 0}}, "draft");
        f.voucher(c, at(1, 9), {{40, 0}}, "reversed");
        f.voucher(c, at(2, 9), {{0, 40}}, "approved");
        // This amount makes the line that cannot be read; the checks below find it as the last
        // entry.
        f.voucher(c, at(2, 9), {{1e15, 0}}, "approved");
        // The sum is 250.25 - 100.1 + 40 - 40 = 150.15. The draft of 999 and the unreadable line
        // add nothing.
        QCOMPARE(await(f.repository.getBalance(c)).balance, 150.15);
        const auto entries = await(f.repository.getStatement(c));
        // Six vouchers without the draft make five entries. The unreadable line is still listed,
        // marked as such, and repeats the balance reached before it.
        QCOMPARE(entries.size(), 5);
        QCOMPARE(entries.last().readable, false);
        QCOMPARE(entries.last().balance, 150.15);
    }

    void serverAnswersAreRead_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<double>("closing");
        QTest::addColumn<double>("owed");
        QTest::addColumn<double>("paid");
        QTest::newRow("named totals")
            << QByteArray(R"({"closing_balance":10.5,"total_owed":300,"total_paid":2})") << 10.5
            << 300.0 << 2.0;
        // Without the named totals the total debit is read as owed and the total credit as paid.
        // The closing balance is not worked out from the opening balance or the totals: it stays 0
        // when the answer does not name it.
        QTest::newRow("debit and credit totals")
            << QByteArray(R"({"total_debit":300,"total_credit":7.25,"opening_balance":1})") << 0.0
            << 300.0 << 7.25;
        QTest::newRow("nothing") << QByteArray("{}") << 0.0 << 0.0 << 0.0;
    }
    void serverAnswersAreRead() {
        QFETCH(QByteArray, data);
        QFETCH(double, closing);
        QFETCH(double, owed);
        QFETCH(double, paid);
        const auto result =
            ContactStatementRepository::parseStatementAnswer(parseJson(R"({"data":)" + data + "}"));
        // An answer without entries is a valid one with an empty list, not an error.
        QVERIFY(result.entries.isEmpty());
        QCOMPARE(result.closingBalance, closing);
        QCOMPARE(result.totalOwed, owed);
        QCOMPARE(result.totalPaid, paid);
    }

    void serverLinesAreRead() {
        Fixture f;
        const QString c = f.contact("77");
        // The dates come in three forms: a day alone, read as local midnight; a time without a
        // zone, read as local; and a time in UTC, turned into local time. The effects vary too, as
        // a payment, an invoice and none.
        f.serveStatement("77", R"({"data":{"entries":[
            {"date":"2024-03-05","voucher_number":"RV-1","description":"d","voucher_type":"RV",
             "effect":"payment","effect_amount":50,"balance":-50,"voucher_id":3},
            {"date":"2024-03-06T10:15:00","effect":"invoice","effect_amount":80.5,"balance":30.5},
            {"date":"2024-03-07T00:00:00Z","effect_amount":12}],"closing_balance":30.5}})");
        const auto result =
            await(f.repository.getStatementFromApi(c, QDate(2024, 3, 5), QDate(2024, 3, 7)));
        // The path has the server id 77 and not the local one, and the range goes out as plain
        // days.
        const auto request = f.sync.requestsTo("/contacts/77/statement");
        QCOMPARE(request.size(), 1);
        QCOMPARE(request[0].query.toString(), QString("from=2024-03-05&to=2024-03-07"));

        QCOMPARE(result.entries.size(), 3);
        // The effect decides the side of the amount: a payment of 50 becomes a credit and an
        // invoice of 80.5 a debit. The balance is taken as the server gives it, not added up here.
        const StatementEntry payment{.date = QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                                     .voucherNumber = "RV-1",
                                     .description = "d",
                                     .debit = 0,
                                     .credit = 50,
                                     .balance = -50,
                                     .voucherType = "RV",
                                     .effect = QString("payment"),
                                     .effectAmount = 50.0};
        QCOMPARE(result.entries[0], payment);
        QCOMPARE(result.entries[1].debit, 80.5);
        QCOMPARE(result.entries[1].credit, 0.0);
        QCOMPARE(result.entries[1].date, QDateTime(QDate(2024, 3, 6), QTime(10, 15)));
        // A server line without an effect has an empty one, unlike a local line, which has none.
        // Its amount of 12 is kept as the effect amount but goes to neither debit nor credit.
        QCOMPARE(result.entries[2].effect, QString());
        QCOMPARE(result.entries[2].effectAmount, 12.0);
        QCOMPARE(result.entries[2].debit + result.entries[2].credit, 0.0);
        QCOMPARE(result.entries[2].date,
                 QDateTime(QDate(2024, 3, 7), QTime(0, 0), Qt::UTC).toLocalTime());
        QCOMPARE(result.closingBalance, 30.5);
    }

    void aContactWithoutServerIdIsAskedForUnderItsLocalId() {
        Fixture f;
        const QString c = f.contact();
        f.serveStatement(c, R"({"data":{}})");
        await(f.repository.getStatementFromApi(c));
        QCOMPARE(f.sync.requestsTo("/contacts/" + c + "/statement").size(), 1);
        // Without a range no date parameters are sent at all, not even empty ones.
        QVERIFY(f.sync.requestsTo("/contacts/" + c + "/statement")[0].query.isEmpty());
    }

    void malformedAnswersFail_data() {
        // All these bodies are served with status 200, so the failure comes from reading them. One
        // bad line fails the whole answer, and an amount sent as text is refused and not
        // converted.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no data") << QByteArray(R"({"entries":[]})");
        QTest::newRow("data not an object") << QByteArray(R"({"data":[]})");
        QTest::newRow("line without date") << QByteArray(R"({"data":{"entries":[{"balance":1}]}})");
        QTest::newRow("unreadable date") << QByteArray(R"({"data":{"entries":[{"date":"soon"}]}})");
        QTest::newRow("text amount")
            << QByteArray(R"({"data":{"entries":[{"date":"2024-01-01","effect_amount":"5"}]}})");
        QTest::newRow("not JSON") << QByteArray("<html>");
    }
    void malformedAnswersFail() {
        QFETCH(QByteArray, body);
        Fixture f;
        const QString c = f.contact("5");
        f.serveStatement("5", body);
        // Any standard exception will do, as the test is about failing at all instead of returning
        // an empty statement.
        QVERIFY_THROWS_EXCEPTION(std::exception, await(f.repository.getStatementFromApi(c)));
    }

    void balancePrefersTheServersClosingBalance() {
        Fixture f;
        const QString c = f.contact("5");
        f.voucher(c, at(1, 9), {{40, 0}});
        f.serveStatement("5", R"({"data":{"closing_balance":-12.5}})");
        // The vouchers alone would give 40, so -12.5 can only be the server's figure.
        QCOMPARE(await(loadContactBalance(f.repository, c)).balance, -12.5);
    }

    void balanceFallsBackToTheLocalVouchers_data() {
        // A failed request and an answer with status 200 that cannot be read lead to the same
        // fallback.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray("{}");
        QTest::newRow("unknown contact") << 404 << QByteArray(R"({"message":"not found"})");
        QTest::newRow("malformed") << 200 << QByteArray(R"({"data":7})");
    }
    void balanceFallsBackToTheLocalVouchers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture f;
        const QString c = f.contact("5");
        f.voucher(c, at(1, 9), {{40, 0}});
        f.serveStatement("5", body, status);
        // The failure does not reach the caller: the balance is simply the 40 of the local
        // voucher.
        QCOMPARE(await(loadContactBalance(f.repository, c)).balance, 40.0);
    }

    void balanceWithoutAClientIsLocal() {
        Fixture f;
        // The repository asks for the client through the fixture, so it finds none from here on,
        // although it was built before.
        f.client.reset();
        const QString c = f.contact("5");
        f.voucher(c, at(1, 9), {{0, 3}});
        // A credit alone gives a negative balance: 0 - 3 = -3.
        QCOMPARE(await(loadContactBalance(f.repository, c)).balance, -3.0);
    }

    void statementPrefersLocalLines() {
        Fixture f;
        const QString c = f.contact("5");
        f.voucher(c, at(5, 9), {{40, 0}});
        // The served answer also has one line, so the number of entries alone would not tell the
        // sources apart. The debit of 40 and the empty list of requests do.
        f.serveStatement("5", R"({"data":{"entries":[{"date":"2024-03-05"}]}})");
        const auto entries = await(loadContactStatement(f.repository, c, {}));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].debit, 40.0);
        QVERIFY(f.sync.requestsTo("/contacts/5/statement").isEmpty());
    }

    void statementWithoutLocalLinesAsksTheServerForTheRange() {
        Fixture f;
        const QString c = f.contact("5");
        // The voucher of the 1st lies before the range asked for below, so the contact counts as
        // having no local lines although it has a voucher.
        f.voucher(c, at(1, 9), {{40, 0}});
        f.serveStatement("5", R"({"data":{"entries":[{"date":"2024-03-05","effect":"invoice",)"
                              R"("effect_amount":9}]}})");
        const auto entries = await(loadContactStatement(
            f.repository, c, StatementDateRange{QDate(2024, 3, 5), QDate(2024, 3, 6)}));
        QCOMPARE(entries.size(), 1);
        // The 9 is the server's invoice, read as a debit; the local voucher of 40 stays out
        // because of its date.
        QCOMPARE(entries[0].debit, 9.0);
        QCOMPARE(f.sync.requestsTo("/contacts/5/statement")[0].query.toString(),
                 QString("from=2024-03-05&to=2024-03-06"));
    }

    void statementWithoutLocalLinesAndServerIsEmpty() {
        Fixture f;
        const QString c = f.contact("5");
        f.serveStatement("5", "{}", 503);
        // When the server fails as well the statement is empty and no exception reaches the
        // caller, unlike a direct call of getStatementFromApi.
        QVERIFY(await(loadContactStatement(f.repository, c, {})).isEmpty());
    }

    void ordersAndPurchaseOrdersOfAContact() {
        Fixture f;
        const QString c = f.contact();
        await(f.sync.db.transaction([&](Session& s) {
            for (int i = 0; i < 3; ++i) {
                auto order = OrdersCompanion::insert("o" + QString::number(i), 10.0 * i);
                order.customerId = c;
                // Each order is created a day after the one before, so newest first means o2, o1,
                // o0.
                order.createdAt = at(1 + i, 9);
                s.insert(Order::table(), order);
            }
            for (int i = 0; i < 60; ++i) {
                // All purchase orders have the same order date and differ in when they were
                // created, one minute apart, so only the creation time can put them in order.
                auto po = PurchaseOrdersCompanion::insert("p" + QString::number(i),
                                                          "PO-" + QString::number(i), c, at(1, 9));
                po.createdAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(60 * i);
                s.insert(PurchaseOrder::table(), po);
            }
        }));
        const auto orders = await(f.repository.getOrdersForContact(c));
        QCOMPARE(orders.size(), 3);
        QCOMPARE(orders[0].id, QString("o2"));
        QCOMPARE(orders[2].id, QString("o0"));
        QVERIFY(await(f.repository.getOrdersForContact("other")).isEmpty());
        const auto purchases = await(f.repository.getPurchaseOrdersForSupplier(c));
        // At most 50 are returned, the newest first: of p0 to p59 the list runs from p59 down to
        // p10, and the ten oldest are left out.
        QCOMPARE(purchases.size(), 50);
        QCOMPARE(purchases.first().id, QString("p59"));
        QCOMPARE(purchases.last().id, QString("p10"));
    }
};

// Nothing here builds a widget, unlike the screen tests, so the main without a GUI is enough.
LUMORA_TEST_GUILESS_MAIN(TestContactStatements)
#include "tst_contact_statements.moc"
