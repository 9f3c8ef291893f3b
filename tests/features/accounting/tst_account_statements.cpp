#include "core/utils/money.h"
#include "features/accounting/data/account_statement_repository.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/ui/widgets/statement_entry_card.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QUuid>

Q_DECLARE_METATYPE(AccountStatementResult)

namespace {

struct Line {
    double debit = 0;
    double credit = 0;
    std::optional<QString> description{};
};

// The local database and the fake tenant server, with a statement
// repository whose client is the fixture's signed-in one.
struct Fixture {
    SyncTestFixture sync;
    std::shared_ptr<HttpClient> client = sync.client;
    AccountStatementRepository repository{sync.db, [this] { return client; }};

    // A cash account, or with `credit` a sales revenue account.
    QString account(const std::optional<QString>& serverId = {}, bool credit = false) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto row = credit ? AccountsCompanion::insert(id, "4100", "Sales", "revenue", "credit")
                          : AccountsCompanion::insert(id, "1100", "Cash", "asset", "debit");
        row.serverId = serverId;
        await(sync.db.insert(sync.db.accounts(), row));
        return id;
    }
    void voucher(const QString& accountId, const QDateTime& date, const QList<Line>& lines,
                 const QString& status = "approved", const QString& type = "JV") {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        await(sync.db.transaction([&](Session& s) {
            auto row = VouchersCompanion::insert(id, "V-" + id.left(4), type, date);
            row.status = status;
            row.description = QString("Voucher text");
            s.insert(Voucher::table(), row);
            for (const Line& line : lines) {
                auto item = VoucherItemsCompanion::insert(
                    QUuid::createUuid().toString(QUuid::WithoutBraces), id, accountId, "Sales");
                item.debit = line.debit;
                item.credit = line.credit;
                item.description = line.description;
                s.insert(VoucherItem::table(), item);
            }
            // A line of another account in the same voucher.
            s.insert(VoucherItem::table(),
                     VoucherItemsCompanion::insert(
                         QUuid::createUuid().toString(QUuid::WithoutBraces), id, "other", "Other"));
        }));
    }
    // `count` postings on the account, two lines of it on each voucher at
    // the same moment as the voucher before, so lines of one moment run
    // across page ends; amounts with cents that round half up, a draft now
    // and then (not counted), from 1 January a day apart.
    void postings(const QString& accountId, int count) {
        await(sync.db.transaction([&](Session& s) {
            for (int n = 0; n < count; n += 2) {
                const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                const QDateTime date(QDate(2024, 1, 1).addDays(n / 4), QTime(9, 0));
                auto row = VouchersCompanion::insert(id, QString("V-%1").arg(n), "JV", date);
                row.status = n % 14 == 12 ? QString("draft") : QString("approved");
                s.insert(Voucher::table(), row);
                const QList<Line> lines{{12.345 + n, 0}, {0, 1.005 + (n % 5)}};
                for (const Line& line : lines) {
                    auto item = VoucherItemsCompanion::insert(
                        QUuid::createUuid().toString(QUuid::WithoutBraces), id, accountId, "Cash");
                    item.debit = line.debit;
                    item.credit = line.credit;
                    s.insert(VoucherItem::table(), item);
                }
                s.insert(
                    VoucherItem::table(),
                    VoucherItemsCompanion::insert(
                        QUuid::createUuid().toString(QUuid::WithoutBraces), id, "other", "Other"));
            }
        }));
    }
    void serveStatement(const QString& id, const QByteArray& body, int status = 200) {
        sync.serve("/accounts/" + id + "/statement",
                   FakeResponse::text(status, body, "application/json"));
    }
    static QList<double> balances(const QList<StatementEntry>& entries) {
        QList<double> list;
        for (const auto& e : entries)
            list << e.balance;
        return list;
    }
};

QDateTime at(int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(2024, month, day), QTime(hour, minute));
}

} // namespace

class TestAccountStatements : public QObject {
    Q_OBJECT

private slots:
    void localPostingsNeverAskTheServer() {
        Fixture f;
        const QString a = f.account("41");
        f.serveStatement("41", R"({"data":{"entries":[{"date":"2024-03-01","debit":5}]}})");
        f.voucher(a, at(3, 2, 9), {{100, 0, QString("line text")}});
        f.voucher(a, at(3, 3, 9), {{0, 40}}, "posted");
        f.voucher(a, at(3, 4, 9), {{999, 0}}, "draft");

        const auto result = await(f.repository.statement(a));
        QCOMPARE(Fixture::balances(result.entries), (QList<double>{100, 60}));
        QCOMPARE(result.totalDebit, 100.0);
        QCOMPARE(result.totalCredit, 40.0);
        QCOMPARE(result.closingBalance, 60.0);
        QCOMPARE(result.openingBalance, 0.0);
        QVERIFY(result.accountName.isEmpty() && result.accountNature.isEmpty());
        QCOMPARE(result.entries[0].description, QString("line text"));
        QCOMPARE(result.entries[1].description, QString("Voucher text"));
        QCOMPARE(result.entries[0].voucherType, QString("JV"));
        QVERIFY(!result.entries[0].effect);
        QVERIFY(f.sync.requestsTo("/accounts/41/statement").isEmpty());
    }

    // A reversed voucher counts with its reversal: the statement closes
    // where the account's balance stands. A credit-nature account's balance
    // rises with credits, as its stored balance does, and the closing
    // balance is its last running balance, sign and all.
    void aReversedVoucherCountsWithItsReversal() {
        Fixture f;
        const QString a = f.account({}, true);
        f.voucher(a, at(3, 1, 9), {{0, 70}}, "reversed");
        f.voucher(a, at(3, 2, 9), {{70, 0}}, "approved");
        f.voucher(a, at(3, 3, 9), {{0, 0.1}}, "approved");
        f.voucher(a, at(3, 3, 10), {{0, 0.2}}, "approved");
        const auto entries = await(f.repository.getStatementLocal(a));
        QCOMPARE(Fixture::balances(entries), (QList<double>{70, 0, 0.1, 0.3}));
        const AccountStatementResult result = await(f.repository.statement(a));
        QCOMPARE(Fixture::balances(result.entries), Fixture::balances(entries));
        QCOMPARE(result.closingBalance, 0.3);
        QCOMPARE(result.totalCredit, 70.3);
        QCOMPARE(result.totalDebit, 70.0);
    }

    // Running balances and sums add whole units of the base currency: 200
    // postings of 0.005 and one of 1.235 close at 2.235 with three digits,
    // and at 3.24 with two (each 0.005 a cent, half away from zero); paged
    // or whole, the statement reads the same.
    void statementsAddWholeUnitsOfTheBaseCurrency_data() {
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("closing");
        QTest::newRow("two digits") << 2 << 0.01 << 3.24;
        QTest::newRow("three digits") << 3 << 0.005 << 2.235;
    }
    void statementsAddWholeUnitsOfTheBaseCurrency() {
        QFETCH(int, places);
        QFETCH(double, first);
        QFETCH(double, closing);
        Fixture f;
        setBaseCurrencyDigits(f.sync.db, places);
        const QString a = f.account();
        for (int n = 0; n < 200; ++n)
            f.voucher(a, at(3, 1, 9).addSecs(n), {{0.005, 0}});
        f.voucher(a, at(3, 2, 9), {{1.235, 0}});
        const auto whole = await(f.repository.getStatementLocal(a));
        QCOMPARE(whole.size(), 201);
        QCOMPARE(whole.first().balance, first);
        QCOMPARE(whole.last().balance, closing);
        const AccountStatementResult result = await(f.repository.statement(a));
        QCOMPARE(result.closingBalance, closing);
        QCOMPARE(result.totalDebit, closing);
        QList<StatementEntry> paged = result.entries;
        std::optional<StatementCursor> next = result.next;
        while (next) {
            const StatementPage page = await(f.repository.statementPage(a, std::nullopt, *next));
            paged += page.entries;
            next = page.next;
        }
        QCOMPARE(paged, whole);
    }

    // A pulled line beyond the largest amount kept is listed as unreadable
    // and moves nothing; the rest of the statement stands, whole or paged.
    void anUnreadableLineLeavesTheRestStanding() {
        Fixture f;
        const QString a = f.account();
        f.voucher(a, at(3, 1, 9), {{100, 0}});
        f.voucher(a, at(3, 2, 9), {{1e15, 0}});
        f.voucher(a, at(3, 3, 9), {{0, 40}});
        const auto entries = await(f.repository.getStatementLocal(a));
        QCOMPARE(entries.size(), 3);
        QCOMPARE(Fixture::balances(entries), (QList<double>{100, 100, 60}));
        QCOMPARE(entries[1].readable, false);
        QVERIFY(entries[0].readable && entries[2].readable);
        const AccountStatementResult result = await(f.repository.statement(a));
        QCOMPARE(result.entries, entries);
        QCOMPARE(result.closingBalance, 60.0);
        QCOMPARE(result.totalDebit, 100.0);
        QCOMPARE(StatementEntryCard::lookOf(entries[1]).amount,
                 AccountingTexts::current().unreadableAmount);
        QVERIFY(!AccountingTexts::current().unreadableAmount.isEmpty());
    }

    void periodsTakeWholeDays_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<double>>("debits");
        QTest::newRow("to 31 March") << QDate() << QDate(2024, 3, 31) << QList<double>{1, 2};
        QTest::newRow("from 1 April") << QDate(2024, 4, 1) << QDate() << QList<double>{3};
        QTest::newRow("31 March only")
            << QDate(2024, 3, 31) << QDate(2024, 3, 31) << QList<double>{2};
    }
    void periodsTakeWholeDays() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<double>, debits);
        Fixture f;
        const QString a = f.account();
        f.voucher(a, at(3, 30, 12), {{1, 0}});
        f.voucher(a, at(3, 31, 23, 59), {{2, 0}});
        f.voucher(a, at(4, 1, 0, 0), {{3, 0}});
        const auto result = await(
            f.repository.statement(a, StatementDateRange{from.isValid() ? from : QDate(2000, 1, 1),
                                                         to.isValid() ? to : QDate(2100, 1, 1)}));
        QList<double> got;
        for (const auto& e : result.entries)
            got << e.debit;
        QCOMPARE(got, debits);
        QCOMPARE(result.entries.first().balance, debits.first());
    }

    void withoutLocalPostingsTheServerAnswers_data() {
        QTest::addColumn<std::optional<QString>>("serverId");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<AccountStatementResult>("expected");
        AccountStatementResult full;
        StatementEntry rent;
        rent.date = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        rent.voucherNumber = "JV-9";
        rent.description = "Rent";
        rent.debit = 12.5;
        rent.balance = 112.5;
        rent.voucherType = "JV";
        full.entries = {rent};
        full.openingBalance = 100;
        full.closingBalance = 112.5;
        full.totalDebit = 12.5;
        full.totalCredit = 0;
        full.accountName = "Rent";
        full.accountCode = "5100";
        full.accountType = "expense";
        full.accountNature = "debit";
        QTest::newRow("every member")
            << std::optional<QString>("41")
            << QByteArray(R"({"data":{"account":{"name":"Rent","code":"5100","type":"expense",)"
                          R"("nature":"debit"},"entries":[{"date":"2024-03-05",)"
                          R"("voucher_number":"JV-9","description":"Rent","voucher_type":"JV",)"
                          R"("debit":12.5,"balance":112.5}],"opening_balance":100,)"
                          R"("closing_balance":112.5,"total_debit":12.5,"total_credit":0}})")
            << full;
        AccountStatementResult entriesOnly;
        entriesOnly.entries = full.entries;
        QTest::newRow("entries only, asked under the local id")
            << std::optional<QString>()
            << QByteArray(R"({"data":{"entries":[{"date":"2024-03-05","voucher_number":"JV-9",)"
                          R"("description":"Rent","voucher_type":"JV","debit":12.5,)"
                          R"("balance":112.5}]}})")
            << entriesOnly;
        QTest::newRow("no data object: empty")
            << std::optional<QString>("41") << QByteArray(R"({"entries":[]})")
            << AccountStatementResult{};
        QTest::newRow("line without a date: empty")
            << std::optional<QString>("41") << QByteArray(R"({"data":{"entries":[{"debit":1}]}})")
            << AccountStatementResult{};
    }
    void withoutLocalPostingsTheServerAnswers() {
        QFETCH(std::optional<QString>, serverId);
        QFETCH(QByteArray, body);
        QFETCH(AccountStatementResult, expected);
        Fixture f;
        const QString a = f.account(serverId);
        f.voucher(a, at(3, 5, 9), {{1, 0}}, "draft");
        const QString pathId = serverId.value_or(a);
        f.serveStatement(pathId, body);
        const auto result = await(
            f.repository.statement(a, StatementDateRange{QDate(2024, 3, 1), QDate(2024, 3, 31)}));
        QCOMPARE(result, expected);
        const auto requests = f.sync.requestsTo("/accounts/" + pathId + "/statement");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].query.queryItemValue("from"), QString("2024-03-01"));
        QCOMPARE(requests[0].query.queryItemValue("to"), QString("2024-03-31"));
    }

    // Read a page at a time, a statement shows what it shows read at once:
    // each page's running balance carries on from the sum of the postings
    // before it within the period (those before the period never count),
    // and the totals cover the whole period.
    void pagesCarryTheRunningBalance_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("no period") << QDate() << QDate();
        QTest::newRow("from a day with postings before it") << QDate(2024, 1, 9) << QDate();
        QTest::newRow("to a day with postings after it") << QDate() << QDate(2024, 2, 20);
        QTest::newRow("both ends inside") << QDate(2024, 1, 9) << QDate(2024, 2, 20);
    }
    void pagesCarryTheRunningBalance() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        Fixture f;
        const QString a = f.account();
        f.postings(a, 260);
        const QList<StatementEntry> whole = await(
            f.repository.getStatementLocal(a, from.isValid() ? std::optional(from) : std::nullopt,
                                           to.isValid() ? std::optional(to) : std::nullopt));
        QVERIFY(whole.size() > 2 * AccountStatementRepository::pageSize);

        const StatementDateRange range{from.isValid() ? from : QDate(2000, 1, 1),
                                       to.isValid() ? to : QDate(2100, 1, 1)};
        const AccountStatementResult first = await(f.repository.statement(a, range));
        QCOMPARE(first.entries.size(), AccountStatementRepository::pageSize);
        QList<StatementEntry> paged = first.entries;
        std::optional<StatementCursor> next = first.next;
        while (next) {
            const StatementPage page = await(f.repository.statementPage(a, range, *next));
            QVERIFY(!page.entries.isEmpty());
            QVERIFY(page.entries.size() <= AccountStatementRepository::pageSize);
            paged += page.entries;
            next = page.next;
        }
        QCOMPARE(paged, whole);

        qint64 debit = 0;
        qint64 credit = 0;
        for (const StatementEntry& entry : whole) {
            debit += money::toUnits(entry.debit);
            credit += money::toUnits(entry.credit);
        }
        QCOMPARE(first.totalDebit, money::fromUnits(debit));
        QCOMPARE(first.totalCredit, money::fromUnits(credit));
        QCOMPARE(first.closingBalance, whole.last().balance);
        QCOMPARE(first.openingBalance, 0.0);
        QVERIFY(f.sync.requestsTo("/accounts/" + a + "/statement").isEmpty());
    }

    void aFailedRequestGivesTheEmptyStatement_data() {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("error status") << FakeResponse::json(500, JsonObject{{"message", "no"}});
        QTest::newRow("connection closed") << FakeResponse::closed();
    }
    void aFailedRequestGivesTheEmptyStatement() {
        QFETCH(FakeResponse, answer);
        Fixture f;
        const QString a = f.account("41");
        f.sync.serve("/accounts/41/statement", answer);
        QCOMPARE(await(f.repository.statement(a)), AccountStatementResult{});
        QVERIFY_THROWS_EXCEPTION(std::exception, await(f.repository.getStatementFromApi(a)));
        // Signed out: no client, the empty statement all the same.
        f.client.reset();
        QCOMPARE(await(f.repository.statement(a)), AccountStatementResult{});
    }
};

LUMORA_TEST_GUILESS_MAIN(TestAccountStatements)
#include "tst_account_statements.moc"
