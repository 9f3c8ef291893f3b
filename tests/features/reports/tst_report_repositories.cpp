// The reports' reads over a real database file: each rule on a small
// fixture (period edges, signs, fallbacks to the stored balance, refunds,
// returns, ageing buckets, the default account), with local time pinned.

#include "core/data/sales_figures.h"
#include "core/db/app_database.h"
#include "core/utils/day_range.h"
#include "features/reports/data/account_reports.h"
#include "features/reports/data/aging_repository.h"
#include "features/reports/data/daily_sales_repository.h"
#include "features/reports/providers/daily_sales_chart.h"
#include "features/reports/providers/report_figures.h"
#include "features/reports/providers/report_period.h"
#include "report_fixtures.h"
#include "support/db_test_support.h"
#include "support/log_capture.h"
#include "support/test_main.h"

#include <QSignalSpy>

#include <qcoro/qcorosignal.h>

using namespace report_fixtures;

namespace {

// Both ends are whole days inside the period: a line at 00:00 on the 5th counts and so does one at
// 15:00 on the 20th, while 00:00 on the 21st is outside.
const QDate periodStart(2025, 3, 5);
const QDate periodEnd(2025, 3, 20);

// The result is in local time, so the moment it stands for depends on the zone set by
// pinTimeZone(). Test rows are built with it too, which is why the zone has to be set before any
// data function runs.
QDateTime at(const QDate& day, int hour, int minute = 0, int second = 0) {
    return QDateTime(day, QTime(hour, minute, second));
}

// Opens when told, with a value: a computation that ends when the test says.
class Gate : public QObject {
    Q_OBJECT
public:
    // The computation has taken the value and handed it on.
    bool passed = false;
signals:
    // The value passed here becomes the result of the computation waiting in waitFor, so a test
    // can tell by the number which computation supplied the figures.
    void opened(int value);
};

// The task runs up to its co_await as soon as it is called, so it is already listening when the
// caller gets it back. A signal emitted before that would be lost, and the gate has to outlive the
// wait.
QCoro::Task<int> waitFor(Gate* gate) {
    const int value = co_await qCoro(gate, &Gate::opened);
    // Set only after the wait has ended, which lets a test tell a computation that finished and
    // was dropped from one still waiting.
    gate->passed = true;
    co_return value;
}

} // namespace

// Tests that read stored records open their own database file, seed it through report_fixtures,
// run one report to its end with await and compare plain figures. No rows are shared between them,
// so they can run alone or in any order. The last few tests work on the chart, period and figures
// helpers without a database.
class TestReportRepositories : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test and before its data rows are built, so the
    // dates made by at() and the day edges worked out in SQL agree on the zone.
    void initTestCase() { pinTimeZone(); }

    // One account and, when it has one, one voucher line; the account's
    // line in the trial balance over 5 to 20 March (or every date): its
    // opening balance plus its counted lines, whether or not it has any.
    void trialBalanceLines_data() {
        QTest::addColumn<QString>("nature");
        QTest::addColumn<double>("opening");
        // Goes to the account's current balance, which this report must not use. Rows that set it
        // expect a figure that does not contain it.
        QTest::addColumn<double>("stored");
        // The opposite of the stored isParent flag: false makes the account a parent.
        QTest::addColumn<bool>("leaf");
        QTest::addColumn<double>("debit");
        QTest::addColumn<double>("credit");
        // An empty status means that no voucher is added at all, which differs from a voucher
        // whose status does not count.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDateTime>("date");
        // False asks for the report with neither a first nor a last day.
        QTest::addColumn<bool>("period");
        // When false the two shown amounts are not compared, since there is no entry to read them
        // from.
        QTest::addColumn<bool>("listed");
        QTest::addColumn<double>("shownDebit");
        QTest::addColumn<double>("shownCredit");
        const QDateTime mid = at(QDate(2025, 3, 10), 12);
        const QString approved = "approved";
        // 100 less 40 leaves 60 on the account's own side.
        QTest::newRow("debit nature, more debits")
            << "debit" << 0.0 << 0.0 << true << 100.0 << 40.0 << approved << mid << false << true
            << 60.0 << 0.0;
        // 40 less 100 is -60 for a debit account. A negative balance is shown as a positive amount
        // in the opposite column, so 60 appears under credit.
        QTest::newRow("debit nature, more credits moves to credit")
            << "debit" << 0.0 << 0.0 << true << 40.0 << 100.0 << approved << mid << false << true
            << 0.0 << 60.0;
        // The lines cancel to zero, yet the account stays listed because it has lines that count.
        // An account without lines is judged by its opening balance instead.
        QTest::newRow("credit nature, even lines listed empty")
            << "credit" << 0.0 << 0.0 << true << 100.0 << 100.0 << approved << mid << false << true
            << 0.0 << 0.0;
        // For a credit account the balance is credits less debits: 20 less 70 is -50, shown as 50
        // under debit.
        QTest::newRow("credit nature, more debits moves to debit")
            << "credit" << 0.0 << 0.0 << true << 70.0 << 20.0 << approved << mid << false << true
            << 50.0 << 0.0;
        // 250 + 100 - 40 = 310.
        QTest::newRow("opening and lines add up")
            << "debit" << 250.0 << 0.0 << true << 100.0 << 40.0 << approved << mid << false << true
            << 310.0 << 0.0;
        // The opening balance is held in the account's own nature, so 500 on a credit account is
        // already a credit: 500 + 120 = 620.
        QTest::newRow("credit nature, opening on the credit side")
            << "credit" << 500.0 << 0.0 << true << 0.0 << 120.0 << approved << mid << false << true
            << 0.0 << 620.0;
        // "posted" is a second status that counts, beside "approved".
        QTest::newRow("posted lines count") << "debit" << 0.0 << 0.0 << true << 80.0 << 0.0
                                            << "posted" << mid << false << true << 80.0 << 0.0;
        // 0.0005 is too small to show and there is no line to keep the account in the list, so the
        // report comes back empty.
        QTest::newRow("no lines, opening of a twentieth of a cent not listed")
            << "debit" << 0.0005 << 0.0 << true << 0.0 << 0.0 << QString() << mid << false << false
            << 0.0 << 0.0;
        // The size of the opening balance decides whether the account is listed, not its sign:
        // -0.02 on a debit account is still there, as 0.02 under credit.
        QTest::newRow("no lines, negative opening shown as credit")
            << "debit" << -0.02 << 0.0 << true << 0.0 << 0.0 << QString() << mid << false << true
            << 0.0 << 0.02;
        // The stored 75 is no substitute for a missing opening balance here, unlike in profit and
        // loss, which does fall back to the stored balance.
        QTest::newRow("stored balance alone not listed")
            << "debit" << 0.0 << 75.0 << true << 0.0 << 0.0 << QString() << mid << false << false
            << 0.0 << 0.0;
        // The draft's 500 is left out, and the 75 shown is the opening balance and not the stored
        // 9, so the two sources cannot be mixed up unnoticed.
        QTest::newRow("draft lines only: the opening balance")
            << "debit" << 75.0 << 9.0 << true << 500.0 << 0.0 << "draft" << mid << false << true
            << 75.0 << 0.0;
        // Both an opening balance and an approved line are present, so it is the parent flag alone
        // that keeps the account out.
        QTest::newRow("parent account never listed")
            << "debit" << 50.0 << 0.0 << false << 100.0 << 0.0 << approved << mid << false << false
            << 0.0 << 0.0;
        // 9 + 100 = 109. The opening balance of 9 in the period rows keeps the account listed
        // either way, so a line wrongly left out shows up as a wrong amount.
        QTest::newRow("first day at midnight counts")
            << "debit" << 9.0 << 0.0 << true << 100.0 << 0.0 << approved << at(periodStart, 0)
            << true << true << 109.0 << 0.0;
        // One second before the period starts. The earlier line is not carried forward into the
        // opening figure either: the result is 9, not 109.
        QTest::newRow("day before the period: the opening balance")
            << "debit" << 9.0 << 0.0 << true << 100.0 << 0.0 << approved
            << at(periodStart.addDays(-1), 23, 59, 59) << true << true << 9.0 << 0.0;
        // A last day compared as its midnight would lose this line, since 15:00 comes after 00:00
        // of the same date.
        QTest::newRow("afternoon of the last day counts")
            << "debit" << 9.0 << 0.0 << true << 100.0 << 0.0 << approved << at(periodEnd, 15)
            << true << true << 109.0 << 0.0;
        // The first moment outside: the period runs up to, but does not include, midnight after
        // its last day.
        QTest::newRow("midnight after the last day: the opening balance")
            << "debit" << 9.0 << 0.0 << true << 100.0 << 0.0 << approved
            << at(periodEnd.addDays(1), 0) << true << true << 9.0 << 0.0;
    }
    // Seeds one account and perhaps one voucher from the row, then checks both the entry and the
    // totals. With a single entry the totals must equal it, so a stray account would show in
    // either place.
    void trialBalanceLines() {
        QFETCH(QString, nature);
        QFETCH(double, opening);
        QFETCH(double, stored);
        QFETCH(bool, leaf);
        QFETCH(double, debit);
        QFETCH(double, credit);
        QFETCH(QString, status);
        QFETCH(QDateTime, date);
        QFETCH(bool, period);
        QFETCH(bool, listed);
        QFETCH(double, shownDebit);
        QFETCH(double, shownCredit);
        // The file is declared before the database that uses it, so the database is destroyed
        // first.
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const QString account = addAccount(db, {.code = "1100",
                                                .nature = nature,
                                                .balance = stored,
                                                .opening = opening,
                                                .isParent = !leaf});
        // Present in every row: an inactive account with an opening balance of 40. Were it listed,
        // the entry count would be one too many and the total debit 40 too high.
        addAccount(db, {.code = "9000", .opening = 40.0, .active = false});
        if (!status.isEmpty())
            addVoucher(db, account, debit, credit, date, status);
        TrialBalanceRepository repository(db);
        // Empty dates leave the range open at both ends.
        const TrialBalanceData data =
            period ? await(repository.getTrialBalance(periodStart, periodEnd))
                   : await(repository.getTrialBalance({}, {}));
        QCOMPARE(data.entries.size(), listed ? 1 : 0);
        // Nothing was listed, so entries[0] below would not exist.
        if (!listed)
            return;
        QCOMPARE(data.entries[0].accountCode, QString("1100"));
        QCOMPARE(data.entries[0].debit, shownDebit);
        QCOMPARE(data.entries[0].credit, shownCredit);
        QCOMPARE(data.totalDebit, shownDebit);
        QCOMPARE(data.totalCredit, shownCredit);
    }

    // A voucher approved then reversed: the original (now "reversed") and its
    // reversal count together and net to nothing in every account report, so
    // only the openings and the voucher that stands are left.
    void reversedVoucherNetsWithItsReversal() {
        // Cash and capital both open at 500, and each voucher here has both its sides, so the
        // books balance before, between and after the vouchers.
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const QDate today(2025, 6, 15);
        const QString cash = addAccount(db, {.code = "1100", .opening = 500.0});
        const QString rent = addAccount(db, {.code = "1150", .opening = 0.0});
        // The ageing report finds its account by this role and not by the code.
        const QString receivable =
            addAccount(db, {.code = "1200", .role = QString("accounts_receivable")});
        const QString capital = addAccount(
            db, {.code = "3100", .type = "equity", .nature = "credit", .opening = 500.0});
        const QString sales =
            addAccount(db, {.code = "4100", .type = "revenue", .nature = "credit"});
        const QString customer = addContact(db, "Huda", true, false);
        // Prepaid rent of 100 paid in cash, then reversed.
        addVoucher(db, rent, 100.0, 0.0, at(today, 9), "reversed", std::nullopt, cash);
        // The reversal is an ordinary approved voucher with the sides swapped. Rent goes 100 - 100
        // = 0 and cash -100 + 100 = 0. Counting only the approved half would leave rent at -100.
        addVoucher(db, rent, 0.0, 100.0, at(today, 10), "approved", std::nullopt, cash);
        // A sale on credit reversed, and one that stands.
        addVoucher(db, receivable, 70.0, 0.0, at(today.addDays(-40), 9), "reversed", customer,
                   sales);
        // Dated today although the sale it reverses is 40 days old, which is what puts the two in
        // different ageing columns later on.
        addVoucher(db, receivable, 0.0, 70.0, at(today, 11), "approved", customer, sales);
        // The one voucher with a lasting effect: receivable ends at 70 - 70 + 30 = 30, and sales
        // at the same 30 on the credit side.
        addVoucher(db, receivable, 30.0, 0.0, at(today, 12), "approved", customer, sales);

        const TrialBalanceData trial = await(TrialBalanceRepository(db).getTrialBalance({}, {}));
        QVERIFY(trial.isBalanced);
        // Cash 500, rent 0 and receivable 30 on the debit side, against capital 500 and sales 30
        // on the credit side.
        QCOMPARE(trial.totalDebit, 530.0);
        QStringList lines;
        // Code, debit and credit go into one string per account, so the comparison also covers the
        // order and the account that netted to zero: 1150 is still listed, as 0/0.
        for (const TrialBalanceEntry& entry : trial.entries)
            lines << QString("%1 %2/%3").arg(entry.accountCode).arg(entry.debit).arg(entry.credit);
        QCOMPARE(lines,
                 (QStringList{"1100 500/0", "1150 0/0", "1200 30/0", "3100 0/500", "4100 0/30"}));

        // Assets are 500 + 0 + 30 = 530. Equity reaches the same figure only with the net income
        // added: 500 + 30.
        const BalanceSheetData sheet = await(BalanceSheetRepository(db).getBalanceSheet({}));
        QVERIFY(sheet.isBalanced);
        QCOMPARE(sheet.totalAssets, 530.0);
        QCOMPARE(sheet.netIncome, 30.0);

        // Sales has credits of 70 and 30 and a debit of 70, which leaves 30.
        const ProfitLossData income = await(ProfitLossRepository(db).getProfitLoss({}, {}));
        QCOMPARE(income.totalRevenue, 30.0);

        // Today's column holds the reversal and the sale that stands, -70 + 30 = -40, while the
        // old 70 stays under 31 to 60 days. Together they give the 30 owed.
        const AgingReportData ageing =
            await(AgingRepository(db).getAgingReport(AgingType::receivables, today));
        QCOMPARE(ageing.entries.size(), 1);
        // The reversal of 40 days ago's sale is today's credit: both in their
        // own columns, the row adding up to what is owed.
        QCOMPARE(ageing.entries[0], (AgingEntry{"Huda", -40.0, 70.0, 0.0, 0.0, 30.0}));
    }

    // "Balanced" compares the totals in whole units of the base currency:
    // sides that show the same figure balance, sides a unit apart do not.
    void trialBalanceTotals_data() {
        // How many decimals the base currency has, which sets the size of the unit the totals are
        // compared in.
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("debitSide");
        QTest::addColumn<double>("creditSide");
        QTest::addColumn<bool>("balanced");
        QTest::addColumn<double>("shownCredit");
        // 99.996 rounds to 100.00 with two decimals, so both sides come to 10000 units.
        QTest::newRow("two digits, apart by less than half a cent")
            << 2 << 100.0 << 99.996 << true << 100.0;
        QTest::newRow("two digits, a cent apart") << 2 << 100.0 << 99.99 << false << 99.99;
        // Neither 0.30 nor 0.29 is exact in binary, so their difference is not exactly 0.01.
        // Compared as 30 and 29 whole units they plainly differ.
        QTest::newRow("two digits, a cent made of sums apart")
            << 2 << 0.30 << 0.29 << false << 0.29;
        QTest::newRow("two digits, equal") << 2 << 250.0 << 250.0 << true << 250.0;
        // The sides are 1235 and 1234 units. A tolerance fixed at one cent would call them equal,
        // which is why the number of decimals has to come from the currency.
        QTest::newRow("three digits, a thousandth apart") << 3 << 1.235 << 1.234 << false << 1.234;
        QTest::newRow("three digits, equal") << 3 << 1.235 << 1.235 << true << 1.235;
    }
    void trialBalanceTotals() {
        QFETCH(int, places);
        QFETCH(double, debitSide);
        QFETCH(double, creditSide);
        QFETCH(bool, balanced);
        QFETCH(double, shownCredit);
        TempDatabaseFile file;
        AppDatabase db(file.path());
        // Set before the report is read, because both the rounding of the totals and the balanced
        // flag depend on it.
        setBaseCurrencyDigits(db, places);
        // The code "12" is seeded first but expected second: codes are ordered as text, where
        // "1100" comes before "12", and not as numbers.
        addAccount(db, {.code = "12", .nature = "debit", .opening = debitSide});
        addAccount(
            db, {.code = "1100", .type = "liability", .nature = "credit", .opening = creditSide});
        const TrialBalanceData data = await(TrialBalanceRepository(db).getTrialBalance({}, {}));
        QCOMPARE(data.entries.size(), 2);
        QCOMPARE(data.entries[0].accountCode, QString("1100"));
        QCOMPARE(data.entries[1].accountCode, QString("12"));
        // The total itself is rounded to the currency: an opening balance of 99.996 is expected as
        // 100.0, a gap far wider than QCOMPARE tolerates for doubles.
        QCOMPARE(data.totalCredit, shownCredit);
        QCOMPARE(data.isBalanced, balanced);
    }

    // One account of a type; its place and amount in profit and loss.
    void profitLossAmounts_data() {
        QTest::addColumn<QString>("type");
        // The stored current balance, used by this report when the account has no line that
        // counts.
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("debit");
        QTest::addColumn<double>("credit");
        QTest::addColumn<QString>("status");
        // Empty means that the account must appear in neither section.
        QTest::addColumn<QString>("section");
        QTest::addColumn<double>("amount");
        // Revenue is credits less debits: 10 - 30 = -20. The sign is kept when the figure comes
        // from lines.
        QTest::newRow("revenue with more debits is negative")
            << "revenue" << 0.0 << 30.0 << 10.0 << "approved"
            << "revenue" << -20.0;
        // With no lines to give a direction, the fallback drops the sign of the stored balance:
        // -50 becomes 50.
        QTest::newRow("revenue without lines: size of its balance")
            << "revenue" << -50.0 << 0.0 << 0.0 << QString() << "revenue" << 50.0;
        // The stored 0.0008 falls below what is worth listing, so the fallback does not add a line
        // that would read as zero.
        QTest::newRow("expense of a thousandth and less not listed")
            << "expense" << 0.0008 << 0.0 << 0.0 << QString() << QString() << 0.0;
        // Expenses run the other way round from revenue: 80 - 5 = 75.
        QTest::newRow("expense with lines") << "expense" << 0.0 << 80.0 << 5.0 << "approved"
                                            << "expense" << 75.0;
        // A draft does not count as having lines, so this account takes the fallback as well, and
        // -12.5 is shown as 12.5.
        QTest::newRow("expense with draft lines: size of its balance")
            << "expense" << -12.5 << 80.0 << 0.0 << "draft"
            << "expense" << 12.5;
        // The approved line and the stored balance would both give a figure; the account's type is
        // what keeps it out.
        QTest::newRow("asset never listed")
            << "asset" << 40.0 << 10.0 << 0.0 << "approved" << QString() << 0.0;
        QTest::newRow("equity never listed")
            << "equity" << 40.0 << 0.0 << 10.0 << "approved" << QString() << 0.0;
    }
    void profitLossAmounts() {
        QFETCH(QString, type);
        QFETCH(double, balance);
        QFETCH(double, debit);
        QFETCH(double, credit);
        QFETCH(QString, status);
        QFETCH(QString, section);
        QFETCH(double, amount);
        TempDatabaseFile file;
        AppDatabase db(file.path());
        // The nature is left at its default, debit, for revenue too. The expected -20 in the first
        // row therefore shows that the account's type, not its nature, decides the direction.
        const QString account = addAccount(db, {.code = "4100", .type = type, .balance = balance});
        if (!status.isEmpty())
            addVoucher(db, account, debit, credit, at(QDate(2025, 3, 10), 9), status);
        const ProfitLossData data = await(ProfitLossRepository(db).getProfitLoss({}, {}));
        // Both lists are checked in every row, so an account put in the wrong section, or in both,
        // is caught.
        QCOMPARE(data.revenues.size(), section == "revenue" ? 1 : 0);
        QCOMPARE(data.expenses.size(), section == "expense" ? 1 : 0);
        if (section.isEmpty())
            return;
        const ProfitLossEntry& entry =
            section == "revenue" ? data.revenues.first() : data.expenses.first();
        QCOMPARE(entry.amount, amount);
        QCOMPARE(section == "revenue" ? data.totalRevenue : data.totalExpenses, amount);
        // Net profit is revenue less expenses, so a lone expense of 75 gives -75.
        QCOMPARE(data.netProfit, section == "revenue" ? amount : -amount);
    }

    void profitLossNetsRevenueAgainstExpensesInThePeriod() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const QString sales =
            addAccount(db, {.code = "4100", .type = "revenue", .nature = "credit"});
        const QString rent = addAccount(db, {.code = "5100", .type = "expense"});
        // The stored balance of 1 is small and unlike the other amounts, so it can be recognised
        // in the totals.
        const QString other = addAccount(db, {.code = "5200", .type = "expense", .balance = 1.0});
        addVoucher(db, sales, 0.0, 100.0, at(periodStart, 10));
        // 18:00 on the last day still belongs to the period.
        addVoucher(db, rent, 220.5, 0.0, at(periodEnd, 18));
        // Outside the period: the other expense falls back to its stored balance.
        addVoucher(db, other, 999.0, 0.0, at(periodEnd.addDays(1), 0));
        const ProfitLossData data =
            await(ProfitLossRepository(db).getProfitLoss(periodStart, periodEnd));
        QCOMPARE(data.totalRevenue, 100.0);
        // 220.5 from the rent line plus the 1.0 stored on the other expense. The 999 dated
        // midnight after the period adds nothing.
        QCOMPARE(data.totalExpenses, 221.5);
        // 100 - 221.5 = -121.5: a loss comes out as a negative net profit.
        QCOMPARE(data.netProfit, -121.5);
        QCOMPARE(data.expenses[0].accountCode, QString("5100"));
        QCOMPARE(data.expenses[1].amount, 1.0);
    }

    // The balance sheet: amounts by type, net income carried into equity,
    // the as-of day taken whole.
    void balanceSheetFigures() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const QString cash = addAccount(db, {.code = "1100", .type = "asset"});
        // Has no voucher at all, so the 30 on the sheet can only come from its opening balance.
        addAccount(db, {.code = "2100", .type = "liability", .nature = "credit", .opening = 30.0});
        const QString capital =
            addAccount(db, {.code = "3100", .type = "equity", .nature = "credit"});
        const QString sales =
            addAccount(db, {.code = "4100", .type = "revenue", .nature = "credit"});
        const QString rent = addAccount(db, {.code = "5100", .type = "expense"});
        const QDate asOf(2025, 3, 20);
        // 40 - 100 = -60: an overdrawn asset stays among the assets with a negative amount and is
        // not moved to the liabilities.
        addVoucher(db, cash, 40.0, 100.0, at(asOf, 9));
        // The last second of the as-of day, which counts because the day is taken whole.
        addVoucher(db, capital, 0.0, 1000.0, at(asOf, 23, 59, 59));
        // Three days before the as-of day, so it is the only voucher that the second, earlier
        // sheet can see.
        addVoucher(db, sales, 0.0, 500.0, at(asOf.addDays(-3), 9));
        addVoucher(db, rent, 200.0, 0.0, at(asOf.addDays(-2), 9));
        // After the as-of day: not counted.
        addVoucher(db, sales, 0.0, 7777.0, at(asOf.addDays(1), 0));
        const BalanceSheetData data = await(BalanceSheetRepository(db).getBalanceSheet(asOf));
        QCOMPARE(data.assets.size(), 1);
        QCOMPARE(data.liabilities.size(), 1);
        QCOMPARE(data.equity.size(), 1);
        QCOMPARE(data.assets[0].amount, -60.0);
        QCOMPARE(data.liabilities[0].amount, 30.0);
        QCOMPARE(data.equity[0].amount, 1000.0);
        // Revenue of 500 less rent of 200, both dated on or before the as-of day.
        QCOMPARE(data.netIncome, 300.0);
        // Capital of 1000 plus the net income of 300. The income is added to the total only; the
        // equity list still has its single account.
        QCOMPARE(data.totalEquity, 1300.0);
        QCOMPARE(data.totalAssets, -60.0);
        // Most vouchers in a real ledger have two sides, but these have one each, so -60 stands
        // against 30 + 1300 and the sheet must say so.
        QVERIFY(!data.isBalanced);
        // As of the 17th: the sale made at 09:00 that day counts, while the rent of the 18th does
        // not, so net income is the whole 500.
        const BalanceSheetData earlier =
            await(BalanceSheetRepository(db).getBalanceSheet(asOf.addDays(-3)));
        QCOMPARE(earlier.netIncome, 500.0);
        // Capital's voucher is later, and it has no opening balance.
        QVERIFY(earlier.equity.isEmpty());
        // Total equity can be non-zero while the equity list is empty, because net income is added
        // without an account of its own.
        QCOMPARE(earlier.totalEquity, 500.0);
    }

    // Assets against liabilities and equity in whole units of the base
    // currency; the opening balances stand whether or not lines follow.
    void balanceSheetBalance_data() {
        QTest::addColumn<double>("equity");
        QTest::addColumn<bool>("balanced");
        // Assets are 1000 + 25 = 1025, the other side 400 + 599.996 + 25 = 1024.996, which rounds
        // to the same 1025.00.
        QTest::newRow("apart by less than half a cent") << 599.996 << true;
        // The other side is now 1024.99, one whole cent short.
        QTest::newRow("apart by a cent") << 599.99 << false;
    }
    void balanceSheetBalance() {
        QFETCH(double, equity);
        QFETCH(bool, balanced);
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const QString cash = addAccount(db, {.code = "1100", .type = "asset", .opening = 1000.0});
        addAccount(db, {.code = "2100", .type = "liability", .nature = "credit", .opening = 400.0});
        addAccount(db, {.code = "3100", .type = "equity", .nature = "credit", .opening = equity});
        const QString sales =
            addAccount(db, {.code = "4100", .type = "revenue", .nature = "credit"});
        // Both sides are given, so cash and net income grow by 25 together and the gap set by the
        // row does not change. Dropping the opening balances once lines exist would break that.
        addVoucher(db, cash, 25.0, 0.0, at(QDate(2025, 3, 10), 9), "approved", std::nullopt, sales);
        const BalanceSheetData data = await(BalanceSheetRepository(db).getBalanceSheet({}));
        QCOMPARE(data.isBalanced, balanced);
    }

    // With no accounts seeded, zero against zero counts as balanced and the trial balance has no
    // entries.
    void emptyChartBalances() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const BalanceSheetData sheet = await(BalanceSheetRepository(db).getBalanceSheet({}));
        QVERIFY(sheet.isBalanced);
        QCOMPARE(sheet.netIncome, 0.0);
        QVERIFY(await(TrialBalanceRepository(db).getTrialBalance({}, {})).entries.isEmpty());
    }

    // A customer's voucher dated so many days before today (at a time of
    // day) lands in one column.
    void agingBuckets_data() {
        // Negative values lie in the future.
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("bucket");
        // A voucher dated ahead of the report's day is neither dropped nor given a column of its
        // own; it joins the current one.
        QTest::newRow("tomorrow") << -1 << QTime(9, 0) << 0;
        QTest::newRow("today") << 0 << QTime(0, 0) << 0;
        QTest::newRow("30 days, first second") << 30 << QTime(0, 0) << 0;
        QTest::newRow("30 days, last second") << 30 << QTime(23, 59, 59) << 0;
        // One second earlier than the first second of day 30, yet one column further on. Age is
        // counted in calendar days, not in hours elapsed.
        QTest::newRow("31 days, last second") << 31 << QTime(23, 59, 59) << 1;
        // Day 60 still belongs to the second column and day 61 opens the third; days 90 and 91
        // split the third and fourth in the same way.
        QTest::newRow("60 days") << 60 << QTime(0, 0) << 1;
        QTest::newRow("61 days") << 61 << QTime(23, 0) << 2;
        QTest::newRow("90 days") << 90 << QTime(0, 0) << 2;
        // The last column has no upper end.
        QTest::newRow("91 days") << 91 << QTime(23, 59, 59) << 3;
    }
    void agingBuckets() {
        QFETCH(int, daysAgo);
        QFETCH(QTime, time);
        QFETCH(int, bucket);
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const QDate today(2025, 6, 15);
        const QString receivable =
            addAccount(db, {.code = "1200", .role = QString("accounts_receivable")});
        const QString customer = addContact(db, "Huda", true, false);
        addVoucher(db, receivable, 100.0, 0.0, QDateTime(today.addDays(-daysAgo), time), "approved",
                   customer);
        const AgingReportData data =
            await(AgingRepository(db).getAgingReport(AgingType::receivables, today));
        QCOMPARE(data.entries.size(), 1);
        const AgingEntry& entry = data.entries[0];
        // Listed in the order of the report's columns, so that the row's bucket number can serve
        // as an index.
        const QList<double> buckets{entry.current, entry.days31To60, entry.days61To90,
                                    entry.days90Plus};
        // Checks the three other columns as well: an amount counted twice would leave the right
        // column correct and another one non-zero.
        for (int column = 0; column < 4; ++column)
            QCOMPARE(buckets[column], column == bucket ? 100.0 : 0.0);
        QCOMPARE(entry.total, 100.0);
        QCOMPARE(data.grandTotal, 100.0);
    }

    // What counts toward a balance, and who is listed.
    void agingBalances() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const QDate today(2025, 6, 15);
        const QString receivable =
            addAccount(db, {.code = "1200", .role = QString("accounts_receivable")});
        const QString payable = addAccount(db, {.code = "2100",
                                                .type = "liability",
                                                .nature = "credit",
                                                .role = QString("accounts_payable")});
        const QString cash = addAccount(db, {.code = "1100"});
        const QString huda = addContact(db, "Huda", true, false);
        // Both customer and supplier, so he can appear in either report.
        const QString omar = addContact(db, "Omar", true, true);
        const QString inCredit = addContact(db, "Sami", true, false);
        const QString tiny = addContact(db, "Lina", true, false);
        // Huda: 100 owed from 100 days ago, 40 paid today.
        addVoucher(db, receivable, 100.0, 0.0, at(today.addDays(-100), 10), "approved", huda, cash);
        // A payment is not matched to the debt it settles: it stays in the column of its own date
        // as -40, and only the row's total brings it together with the old 100.
        addVoucher(db, receivable, 0.0, 40.0, at(today, 8), "approved", huda, cash);
        // Lines that do not count: a draft, and another account's line.
        addVoucher(db, receivable, 500.0, 0.0, at(today, 8), "draft", huda);
        // The line names Huda but sits on the cash account, and only lines on the account playing
        // the role make up what a contact owes.
        addVoucher(db, cash, 700.0, 0.0, at(today, 8), "approved", huda);
        // Omar owes 200 as a customer and is owed 300 as a supplier.
        addVoucher(db, receivable, 200.0, 0.0, at(today.addDays(-45), 10), "approved", omar);
        // A credit on the payable account is what the shop owes, so the suppliers' report shows it
        // as a positive 300.
        addVoucher(db, payable, 0.0, 300.0, at(today.addDays(-70), 10), "approved", omar);
        // Sami is in credit; Lina owes a cent, made of sums (0.30 less 0.29).
        addVoucher(db, receivable, 0.0, 25.0, at(today, 8), "approved", inCredit);
        // 0.30 less 0.29 is not exactly 0.01 in binary, so the amount must be taken as a whole
        // cent before deciding whether it is worth listing.
        addVoucher(db, receivable, 0.30, 0.0, at(today, 8), "approved", tiny);
        addVoucher(db, receivable, 0.0, 0.29, at(today, 8), "approved", tiny);
        AgingRepository repository(db);
        const AgingReportData customers =
            await(repository.getAgingReport(AgingType::receivables, today));
        // A cent owed is a unit of the base currency: listed.
        QCOMPARE(customers.entries.size(), 3);
        // The largest total comes first: 200, 60, 0.01. Sami is missing because his total is -25,
        // so nothing is owed.
        QCOMPARE(customers.entries[0], (AgingEntry{"Omar", 0.0, 200.0, 0.0, 0.0, 200.0}));
        QCOMPARE(customers.entries[1], (AgingEntry{"Huda", -40.0, 0.0, 0.0, 100.0, 60.0}));
        QCOMPARE(customers.entries[2], (AgingEntry{"Lina", 0.01, 0.0, 0.0, 0.0, 0.01}));
        // Omar's 0, Huda's -40 and Lina's 0.01. The column totals cover listed contacts only:
        // Sami's -25 would have made it -64.99.
        QCOMPARE(customers.totalCurrent, -39.99);
        QCOMPARE(customers.total31To60, 200.0);
        QCOMPARE(customers.total90Plus, 100.0);
        QCOMPARE(customers.grandTotal, 260.01);
        const AgingReportData suppliers =
            await(repository.getAgingReport(AgingType::payables, today));
        QCOMPARE(suppliers.type, AgingType::payables);
        // Omar's two sides are not set off against each other: the customers' report shows his 200
        // and this one his 300, aged 70 days.
        QCOMPARE(suppliers.entries.size(), 1);
        QCOMPARE(suppliers.entries[0], (AgingEntry{"Omar", 0.0, 0.0, 300.0, 0.0, 300.0}));
    }

    void agingDefaultAccount_data() {
        QTest::addColumn<int>("accounts");
        QTest::newRow("none: an empty report") << 0;
        // One rule takes one of them (the lowest code), as everywhere a
        // role's account is looked up.
        QTest::newRow("two: one is taken") << 2;
    }
    void agingDefaultAccount() {
        QFETCH(int, accounts);
        TempDatabaseFile file;
        AppDatabase db(file.path());
        // Gives codes 1200 and 1201, both active and in the same role.
        for (int index = 0; index < accounts; ++index)
            addAccount(
                db, {.code = QString("120%1").arg(index), .role = QString("accounts_receivable")});
        // An inactive account playing the role is not looked at.
        addAccount(db, {.code = "1299", .active = false, .role = QString("accounts_receivable")});
        AgingRepository repository(db);
        const AgingReportData data =
            await(repository.getAgingReport(AgingType::receivables, QDate(2025, 6, 15)));
        // No vouchers are seeded, so both rows expect an empty report: finding no account, or more
        // than one, must not make the read fail.
        QVERIFY(data.entries.isEmpty());
        QCOMPARE(data.grandTotal, 0.0);
    }

    // A day's orders: its edges, cancelled orders, refunds, returns.
    void dailySalesDays() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const QDate first(2025, 3, 1);
        const QDate last(2025, 3, 10);
        // The last second of the range. Its discount and coupon are separate fields that the
        // report adds up: 5 + 2 = 7.
        addOrder(db, {.createdAt = at(last, 23, 59, 59),
                      .amount = 100.0,
                      .tax = 15.0,
                      .discount = 5.0,
                      .coupon = 2.0});
        // Taxed at 7.5, so the day's tax before returns is 15 + 7.5 = 22.5.
        addOrder(db, {.createdAt = at(last, 9), .amount = 50.0, .tax = 7.5, .method = "card"});
        // 999 marks the orders that must stay out: one just after the range, one just before it
        // and a cancelled one inside it.
        addOrder(db, {.createdAt = at(last.addDays(1), 0), .amount = 999.0});
        // A payment method the report has no special knowledge of has to keep its own line under
        // the name stored.
        addOrder(db, {.createdAt = at(first, 0), .amount = 80.0, .method = "voucher_x"});
        addOrder(db, {.createdAt = at(first.addDays(-1), 23, 59, 59), .amount = 999.0});
        addOrder(db, {.createdAt = at(first, 12), .amount = 999.0, .status = "cancelled"});
        // A refund is an order row with negative amounts. It shares the method of the sale above,
        // so both meet on one payment line.
        addOrder(db, {.createdAt = at(first, 13),
                      .amount = -30.0,
                      .tax = -4.5,
                      .method = "voucher_x",
                      .status = "refunded"});
        addSalesReturn(db, at(last, 11), 30.0, 4.5, "approved");
        // Only approved returns count; this one would have lowered the day by a further 11.
        addSalesReturn(db, at(last, 12), 11.0, 1.0, "pending");
        // A return on a day without orders is taken off nothing.
        addSalesReturn(db, at(QDate(2025, 3, 5), 12), 40.0, 6.0, "approved");
        const DailySalesData data = await(DailySalesRepository(db).getDailySales(first, last));
        // The 5th has a return but no orders, so it gets no entry.
        QCOMPARE(data.entries.size(), 2);
        const DailySalesEntry& newest = data.entries[0];
        QCOMPARE(newest.date, last);
        QCOMPARE(newest.orderCount, 2);
        // 100 + 50 less the approved return of 30. The tax follows the same path: 15 + 7.5 - 4.5 =
        // 18.
        QCOMPARE(newest.totalAmount, 120.0);
        QCOMPARE(newest.totalTax, 18.0);
        QCOMPARE(newest.totalDiscount, 7.0);
        // The average is taken after returns: 120 over 2 orders.
        QCOMPARE(newest.averageOrder, 60.0);
        // Cash is 100 less the return of 30, and card is 50, which adds up to the day's 120.
        double methods = 0.0;
        for (const PaymentMethodBreakdown& method : newest.paymentMethods)
            methods += method.total;
        QCOMPARE(methods, 120.0);
        QCOMPARE(newest.paymentMethods.size(), 2);
        const DailySalesEntry& oldest = data.entries[1];
        QCOMPARE(oldest.date, first);
        // The refund takes its amount back but is no order.
        QCOMPARE(oldest.orderCount, 1);
        // 80 - 30 = 50. The refund's tax is -4.5 and the sale had none, so the day's tax turns
        // negative.
        QCOMPARE(oldest.totalAmount, 50.0);
        QCOMPARE(oldest.totalTax, -4.5);
        QCOMPARE(oldest.paymentMethods.size(), 1);
        QCOMPARE(oldest.paymentMethods[0].method, QString("voucher_x"));
        // The refund lowers the line's total without adding to its count.
        QCOMPARE(oldest.paymentMethods[0].count, 1);
        QCOMPARE(oldest.paymentMethods[0].total, 50.0);
        QCOMPARE(data.totalOrders, 3);
        // 120 + 50. The 40 returned on the 5th is missing here too, so the totals always match the
        // days shown.
        QCOMPARE(data.totalAmount, 170.0);
        QCOMPARE(data.averageOrder, 170.0 / 3);
    }

    // A day of four sales and a refund: a cash sale and a card sale paid in
    // full, a sale on credit with nothing paid, one paid in part, a return
    // of the cash sale paid back in cash, one of the card sale paid back to
    // the bank, one put back on a customer's account, and a refund of 25 in
    // cash. The lines hold each sale's paid part under its method and the
    // unpaid parts under credit, each return off its method, and add up to
    // the day; the day counts the four sales and no refund, as the
    // dashboard's and the order list's today do.
    void dailySalesLinesAddUpToTheDay() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const QDate day(2025, 3, 10);
        // The ids of the cash and card sales are kept because the refund and two of the returns
        // point back to them.
        const QString cashSale = addOrder(db, {.createdAt = at(day, 9), .amount = 100.0});
        const QString cardSale =
            addOrder(db, {.createdAt = at(day, 10), .amount = 50.0, .method = "card"});
        // The method is left at cash, but nothing was paid, so the whole 40 goes under credit and
        // the sale is not counted under cash.
        addOrder(db, {.createdAt = at(day, 11),
                      .amount = 40.0,
                      .paid = 0.0,
                      .customer = QString("contact-huda")});
        // Splits across two lines: the 20 paid goes under cash and the remaining 40 under credit.
        addOrder(db, {.createdAt = at(day, 12),
                      .amount = 60.0,
                      .paid = 20.0,
                      .customer = QString("contact-omar")});
        // Its paid amount is 0, yet the 25 comes off cash, the refund's method, and is not treated
        // as an unpaid part on credit.
        addOrder(db, {.createdAt = at(day, 13),
                      .amount = -25.0,
                      .status = "refunded",
                      .paid = 0.0,
                      .customer = "refund:" + cashSale});
        addSalesReturn(db, at(day, 14), 30.0, 0.0, "approved", "cash", cashSale);
        // A return paid back to the bank comes off the card line: 50 - 10 = 40.
        addSalesReturn(db, at(day, 15), 10.0, 0.0, "approved", "bank", cardSale);
        // Put on the customer's account, so it comes off credit. It names no sale, so the refund
        // method alone has to decide the line.
        addSalesReturn(db, at(day, 16), 5.0, 0.0, "approved", "receivable");
        const DailySalesData data = await(DailySalesRepository(db).getDailySales(day, day));
        QCOMPARE(data.entries.size(), 1);
        const DailySalesEntry& entry = data.entries.first();
        QCOMPARE(entry.orderCount, 4);
        QCOMPARE(entry.totalAmount, 100.0 + 50 + 40 + 60 - 25 - 30 - 10 - 5);
        // The totals are 40, 65 and 75, which make 180. The counts add up to 5 for 4 sales,
        // because the sale paid in part is counted under both cash and credit. The lists are
        // compared in order as well.
        QCOMPARE(entry.paymentMethods,
                 (QList<PaymentMethodBreakdown>{{"card", 1, 50.0 - 10},
                                                {"cash", 2, 100.0 + 20 - 25 - 30},
                                                {"credit", 2, 40.0 + 40 - 5}}));
        double lines = 0.0;
        for (const PaymentMethodBreakdown& line : entry.paymentMethods)
            lines += line.total;
        QCOMPARE(lines, entry.totalAmount);
        // The same day read through the shared sales figures, from its midnight up to the next
        // one. Capturing day by reference is fine because await returns only when the read is
        // done.
        const salesFigures::SpanSales today = await(db.run([&day](Session& s) {
            return salesFigures::spanSales(s, dayStartSeconds(day),
                                           dayStartSeconds(day.addDays(1)));
        }));
        QCOMPARE(today, (salesFigures::SpanSales{.orders = 4, .sales = entry.totalAmount}));
    }

    void dailySalesWithoutOrders() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        addOrder(db,
                 {.createdAt = at(QDate(2025, 3, 2), 10), .amount = 10.0, .status = "cancelled"});
        // The only order in the month is cancelled, so the average must come out as 0 and not as a
        // division by zero orders.
        const DailySalesData data =
            await(DailySalesRepository(db).getDailySales(QDate(2025, 3, 1), QDate(2025, 3, 31)));
        QVERIFY(data.entries.isEmpty());
        QCOMPARE(data.totalAmount, 0.0);
        QCOMPARE(data.totalOrders, 0);
        QCOMPARE(data.averageOrder, 0.0);
    }

    void dailySalesWithoutReadableReturnsIsLogged() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        addOrder(db, {.createdAt = at(QDate(2025, 3, 2), 10), .amount = 10.0});
        // Dropped once the database is open, so only the read of the returns fails while the
        // orders stay readable.
        await(db.run([](Session& s) { s.customStatement("DROP TABLE sales_returns"); }));
        // Has to exist before the report runs, since the message is written during that call.
        LogCapture log;
        const DailySalesData data =
            await(DailySalesRepository(db).getDailySales(QDate(2025, 3, 1), QDate(2025, 3, 31)));
        // The day's sales are still reported, with no returns taken off, and the failure reaches
        // the log instead of the caller.
        QCOMPARE(data.totalAmount, 10.0);
        QVERIFY2(log.text().contains("DailySalesRepository: returns not taken off"),
                 qPrintable(log.text()));
    }

    // The chart's bar of an amount against the scale.
    void dailySalesBarHeight_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("height");
        // 140 is the full height, given to an amount equal to the scale; others are in proportion,
        // so 250 of 500 gives 70.
        QTest::newRow("the largest") << 500.0 << 500.0 << 140.0;
        QTest::newRow("half") << 250.0 << 500.0 << 70.0;
        // 1 of 500 would be 0.28 high, so the minimum of 2 applies.
        QTest::newRow("tiny stays visible") << 1.0 << 500.0 << 2.0;
        QTest::newRow("nothing sold") << 0.0 << 500.0 << 2.0;
        // A day with more refunds than sales has no negative bar; it gets the same minimum as a
        // day without sales.
        QTest::newRow("refunds only") << -40.0 << 500.0 << 2.0;
        // A scale of zero must not be divided by.
        QTest::newRow("no scale") << -40.0 << 0.0 << 2.0;
    }
    void dailySalesBarHeight() {
        QFETCH(double, amount);
        QFETCH(double, scale);
        QFETCH(double, height);
        QCOMPARE(daily_sales_chart::barHeight(amount, scale), height);
    }

    void dailySalesChartDrawsTheNewestFortnight() {
        DailySalesData data;
        // 20 days, newest first; the largest is the oldest, not drawn.
        for (int day = 20; day >= 1; --day)
            data.entries.append(
                {.date = QDate(2025, 3, day), .totalAmount = day == 1 ? 1000.0 : day * 10.0});
        // The data runs newest first and the bars oldest first, so that the chart reads from left
        // to right: the 14 newest of 20 days are the 7th to the 20th.
        const QList<DailySalesEntry> bars = daily_sales_chart::barsOf(data);
        QCOMPARE(bars.size(), 14);
        QCOMPARE(bars.first().date, QDate(2025, 3, 7));
        QCOMPARE(bars.last().date, QDate(2025, 3, 20));
        // The scale looks at all the days, including the 1st with its 1000, which is not drawn.
        QCOMPARE(daily_sales_chart::scaleOf(data), 1000.0);
        // The tallest bar drawn is the 20th's: 200 of 1000 gives 28, well under the full 140.
        for (const DailySalesEntry& bar : bars)
            QVERIFY(daily_sales_chart::barHeight(bar.totalAmount, 1000.0) < 140.0);
    }

    // The picker's first days, before and after a period is picked.
    void pickRanges() {
        const QDate today(2025, 4, 18);
        // With nothing picked, the account reports start from the first day of today's year.
        QCOMPARE(accountReportPickRange({}, today), (DayRange{QDate(2025, 1, 1), today}));
        QCOMPARE(accountReportPickRange({QDate(2025, 3, 5), QDate(2025, 3, 20)}, today),
                 (DayRange{QDate(2025, 3, 5), QDate(2025, 3, 20)}));
        // A period with only one end is treated as not picked: the given start of 5 March is
        // dropped as well.
        QCOMPARE(accountReportPickRange({QDate(2025, 3, 5), std::nullopt}, today),
                 (DayRange{QDate(2025, 1, 1), today}));
        // The sales report starts from the first day of the month instead.
        QCOMPARE(salesReportPickRange({}, today), (DayRange{QDate(2025, 4, 1), today}));
        // Unlike the account reports, it fills in only the end that is missing and keeps the one
        // that was picked.
        QCOMPARE(salesReportPickRange({std::nullopt, QDate(2025, 4, 2)}, today),
                 (DayRange{QDate(2025, 4, 1), QDate(2025, 4, 2)}));
    }

    // Every period set computes again, the same days too.
    void samePeriodComputesAgain() {
        ReportPeriod period;
        // Connected before the first setRange, or that change would go uncounted.
        QSignalSpy changed(&period, &ReportPeriod::changed);
        period.setRange({QDate(2025, 3, 5), QDate(2025, 3, 20)});
        period.setRange({QDate(2025, 3, 5), QDate(2025, 3, 20)});
        QCOMPARE(changed.count(), 2);
    }

    // A computation started earlier and ending later is dropped; a refresh
    // keeps the figures shown until the new ones come.
    void staleFiguresNeverReplaceNewerOnes() {
        QList<Gate*> gates;
        // Called once for each computation, and each call adds a gate, so gates[n] belongs to the
        // computation started in position n. The list is declared before the figures because the
        // function refers to it.
        ReportFigures<int> figures([&gates] {
            gates.append(new Gate);
            return waitFor(gates.last());
        });
        figures.ensure();
        // Starts a second computation while the first is still waiting; the size check below shows
        // that neither call was swallowed.
        figures.recompute(false);
        QCOMPARE(gates.size(), 2);
        // The newer computation ends first, which is the order that could let old figures
        // overwrite new ones.
        emit gates[1]->opened(2);
        QTRY_COMPARE(figures.data(), std::optional<int>(2));
        emit gates[0]->opened(1);
        // Waits until the older computation has really gone through. Checking the figures at once
        // could pass merely because it had not ended yet.
        QTRY_VERIFY(gates[0]->passed);
        QCOMPARE(figures.data(), std::optional<int>(2));
        // The dropped computation must not leave the figures marked as still computing.
        QVERIFY(!figures.computing());
        figures.recompute(true);
        QVERIFY(figures.computing());
        // The refresh is under way, but its gate is closed, so the earlier 2 has to be what is
        // shown.
        QCOMPARE(figures.data(), std::optional<int>(2));
        emit gates[2]->opened(3);
        QTRY_COMPARE(figures.data(), std::optional<int>(3));
        // The gates have no parent to delete them. This comes last, after the three computations
        // waiting on them have ended.
        qDeleteAll(gates);
    }
};

// The classes with Q_OBJECT are declared in this source and not in a header, so their generated
// moc code has to be included below for the build to link.
LUMORA_TEST_GUILESS_MAIN(TestReportRepositories)
#include "tst_report_repositories.moc"
