// The reports computed from the local database, each against raw prepared
// SQLite statements running the same queries (their SQL as the repository
// runs it, taken from the database's statement log) and reading every row,
// in the same run. The file is a year of a busy shop: 500,000 vouchers of two
// lines (1,000,000 voucher lines, one voucher a minute from the start of
// 2024, a tenth of them drafts) over 550 accounts, every tenth voucher a
// customer's sale on the receivable account, and 100,000 orders of 10 lines
// (1,000,000 order lines) over 400 days with 5,000 approved sales returns.
// Times are wall-clock (the repository works on the database worker).

#include "bench_main.h"
#include "core/db/app_database.h"
#include "core/utils/time_zone.h"
#include "features/reports/data/account_reports.h"
#include "features/reports/data/aging_repository.h"
#include "features/reports/data/daily_sales_repository.h"
#include "raw_order_rows.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"
#include "support/db_test_support.h"
#include "voucher_ledger.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// These sizes shape the one file that shop() builds. Both sides of each report read that file, so
// changing a size moves the repository and raw figures together.
constexpr int kVouchers = 500'000;
constexpr int kOrders = 100'000;
constexpr int kLinesPerOrder = 10;
// Sales fall on voucher numbers divisible by ten, so v % kCustomers reaches only customers 0, 10,
// 20 and so on: 200 of the 2,000 contacts carry the 50,000 sales, 250 each.
constexpr int kCustomers = 2'000;
// The last voucher is dated about 16 December 2024; the orders end there too.
const QDate today(2024, 12, 16);
// Built from today, so it has to stay below it: namespace constants that need run-time
// construction are set up in the order they are written. No time zone is given, so this is 20:00
// local time.
const QDateTime newestOrder(today, QTime(20, 0));
const QString receivable = QStringLiteral("account-receivable");

// The types repeat every five accounts, so account-cash-7 is an equity account (7 % 5 = 2) in
// spite of its id. That spreads the debit postings over all five types. n must not be negative.
QString accountType(int n) {
    static const char* types[] = {"asset", "liability", "equity", "revenue", "expense"};
    return QString::fromLatin1(types[n % 5]);
}

// Writes the accounts and customers that the vouchers refer to. The id patterns here must match
// the ones shop() builds for its vouchers, and the loop bounds (500 and 50) must match the
// remainders taken there, or vouchers would name accounts that do not exist.
void writeAccounts(Session& s) {
    const auto add = [&s](const QString& id, const QString& code, const QString& type,
                          const std::optional<QString>& role = std::nullopt) {
        // The last argument is the side on which the account normally grows: debit for assets and
        // expenses, credit for liabilities, equity and revenue.
        auto row = AccountsCompanion::insert(id, code, QStringLiteral("Account ") + code, type,
                                             type == QLatin1String("asset") ||
                                                     type == QLatin1String("expense")
                                                 ? QStringLiteral("debit")
                                                 : QStringLiteral("credit"));
        row.defaultFor = role;
        row.currentBalance = 100.0;
        s.insert(Account::table(), row);
    };
    // The number is padded to four digits after the leading 1, so n = 7 gives code 10007. These
    // codes have five digits and cannot collide with the receivable account's 1200.
    for (int n = 0; n < 500; ++n)
        add(QStringLiteral("account-cash-%1").arg(n),
            QStringLiteral("1%1").arg(n, 4, 10, QChar('0')), accountType(n));
    for (int n = 0; n < 50; ++n)
        add(QStringLiteral("account-revenue-%1").arg(n),
            QStringLiteral("4%1").arg(n, 4, 10, QChar('0')), QStringLiteral("revenue"));
    // The only account given a role.
    add(receivable, QStringLiteral("1200"), QStringLiteral("asset"),
        QStringLiteral("accounts_receivable"));
    for (int c = 0; c < kCustomers; ++c) {
        auto contact = ContactsCompanion::insert(QStringLiteral("customer-%1").arg(c),
                                                 QStringLiteral("Customer %1").arg(c));
        contact.isCustomer = true;
        s.insert(Contact::table(), contact);
    }
}

// Builds the database on the first call and returns the same path afterwards. dir is declared
// before path because the builder uses it, and being static it keeps the folder until the process
// ends. The callers ask for the path before their timed loops, so the long build is never part of
// a measurement. The benchmarks share the file, so a computation that wrote to it would change
// what later ones read.
const QString& shop() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("shop.db");
        {
            // The inner block ends the application's use of the file before the raw connection
            // below opens it. This step must come first, because the raw inserts need tables that
            // already exist.
            AppDatabase db(p);
            writeVoucherLedger(
                db, kVouchers,
                [](int v) {
                    // Voucher 120 is a sale to customer-120: receivable against account-revenue-20
                    // for 10.5 + 20 = 30.5, approved. Voucher 129 is a draft: account-cash-129
                    // against account-revenue-29 for 39.5. A sale ends in 0 and a draft in 9, so
                    // no sale is a draft.
                    const bool sale = v % 10 == 0;
                    return LedgerVoucher{
                        .type = QStringLiteral("JV"),
                        .status =
                            v % 10 == 9 ? QStringLiteral("draft") : QStringLiteral("approved"),
                        .contactId = sale ? std::optional<QString>(
                                                QStringLiteral("customer-%1").arg(v % kCustomers))
                                          : std::nullopt,
                        .debitAccount =
                            sale ? receivable : QStringLiteral("account-cash-%1").arg(v % 500),
                        .creditAccount = QStringLiteral("account-revenue-%1").arg(v % 50),
                        .amount = 10.5 + v % 100,
                        .description = {}};
                },
                writeAccounts);
        }
        sqlite3* raw = nullptr;
        sqlite3_open(p.toUtf8().constData(), &raw);
        // One transaction around all the orders and returns; otherwise SQLite would commit after
        // each insert, which is far slower.
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        writeRawOrders(raw, kOrders, kLinesPerOrder, newestOrder,
                       [](int n) { return QStringLiteral("Product %1").arg(n % 500); });
        sqlite3_stmt* ret = nullptr;
        // Each parameter is used twice: ?1 is both the id and the return number, ?2 both the
        // return date and the creation time.
        sqlite3_prepare_v2(raw,
                           "INSERT INTO sales_returns (id, return_number, return_date, status, "
                           "total_amount, tax_amount, refund_method, synced, created_at) "
                           "VALUES (?1, ?1, ?2, 'approved', 12.5, 1.5, 'cash', 1, ?2)",
                           -1, &ret, nullptr);
        const qint64 last = newestOrder.toSecsSinceEpoch();
        for (int r = 0; r < 5'000; ++r) {
            bindText(ret, 1, QStringLiteral("return-%1").arg(r));
            // One return every 6,900 seconds (1 hour 55 minutes), counted back from the newest
            // order. The oldest lies 4,999 * 6,900 = 34,493,100 seconds back, a little over 399
            // days, so the returns cover the same span as the orders.
            sqlite3_bind_int64(ret, 2, last - qint64(r) * 6'900);
            sqlite3_step(ret);
            // A statement that has been stepped must be reset before it accepts new values.
            sqlite3_reset(ret);
        }
        sqlite3_finalize(ret);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        return p;
    }();
    return path;
}

// One report's computation through its repository.
using Compute = std::function<void(AppDatabase&)>;

// The SQL texts a computation runs, as the database's statement log saw them.
QStringList queriesOf(const Compute& compute) {
    AppDatabase db(shop());
    StatementLog log;
    db.setStatementObserver(log.observer());
    compute(db);
    return log.take().filter(QRegularExpression("^\\s*(SELECT|WITH)"));
}

void runRepository(benchmark::State& state, const Compute& compute) {
    keepFreedMemory();
    // Opened before the loop, so that connecting is not timed; each iteration reuses the same
    // connection.
    AppDatabase db(shop());
    for (auto _ : state)
        compute(db);
}

// The same statements prepared by hand, bound with the same values (shared by
// every statement, as "?n" names them), every column of every row read.
void runRaw(benchmark::State& state, const Compute& compute, const QList<SqlValue>& args) {
    keepFreedMemory();
    const QStringList queries = queriesOf(compute);
    sqlite3* db = nullptr;
    sqlite3_open(shop().toUtf8().constData(), &db);
    QList<sqlite3_stmt*> statements;
    for (const QString& sql : queries) {
        sqlite3_stmt* st = nullptr;
        // An error reported before the loop makes the benchmark run no iterations, so the null
        // statement appended here is never stepped, and finalizing a null statement does nothing.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        statements.append(st);
    }
    qsizetype rows = 0;
    for (auto _ : state) {
        // Cleared each time, so the counter shows the rows of one pass over all the statements and
        // not a total that grows with the iteration count.
        rows = 0;
        for (sqlite3_stmt* st : statements) {
            const int count = sqlite3_bind_parameter_count(st);
            // A statement takes only as many values as it has parameters: one that names just ?1
            // and ?2 gets the first two of four arguments and the rest are ignored.
            for (int i = 1; i <= count && i <= args.size(); ++i) {
                const SqlValue& value = args[i - 1];
                if (const auto* number = std::get_if<qint64>(&value))
                    sqlite3_bind_int64(st, i, *number);
                else if (const auto* text = std::get_if<QString>(&value))
                    bindText(st, i, *text);
            }
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    // Text is fetched as text and everything else as a double, which also covers
                    // integers and NULL. DoNotOptimize keeps the compiler from dropping reads
                    // whose result is not used.
                    if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                        benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                    else
                        benchmark::DoNotOptimize(sqlite3_column_double(st, c));
                }
                ++rows;
            }
            sqlite3_reset(st);
        }
    }
    state.counters["rows"] = double(rows);
    for (sqlite3_stmt* st : statements)
        sqlite3_finalize(st);
    sqlite3_close(db);
}

// Midnight in local time as Unix seconds, the form in which the raw statements get their date
// bounds.
qint64 dayStart(const QDate& day) {
    return day.startOfDay().toSecsSinceEpoch();
}

const QDate monthStart(2024, 11, 16);

// The repository is a temporary that lives until the whole expression ends, so await has returned
// before it is destroyed. The computations below rely on the same thing.
const Compute trialBalanceYear = [](AppDatabase& db) {
    benchmark::DoNotOptimize(await(TrialBalanceRepository(db).getTrialBalance({}, {})));
};
const Compute trialBalanceMonth = [](AppDatabase& db) {
    benchmark::DoNotOptimize(await(TrialBalanceRepository(db).getTrialBalance(monthStart, today)));
};
const Compute profitLossMonth = [](AppDatabase& db) {
    benchmark::DoNotOptimize(await(ProfitLossRepository(db).getProfitLoss(monthStart, today)));
};
const Compute balanceSheet = [](AppDatabase& db) {
    benchmark::DoNotOptimize(await(BalanceSheetRepository(db).getBalanceSheet(today)));
};
const Compute aging = [](AppDatabase& db) {
    benchmark::DoNotOptimize(
        await(AgingRepository(db).getAgingReport(AgingType::receivables, today)));
};
// Starts on 1 December, not at monthStart, so this month is 16 days long. The raw twin's arguments
// must name the same dates.
const Compute dailySalesMonth = [](AppDatabase& db) {
    benchmark::DoNotOptimize(
        await(DailySalesRepository(db).getDailySales(QDate(2024, 12, 1), today)));
};
const Compute dailySalesYear = [](AppDatabase& db) {
    benchmark::DoNotOptimize(
        await(DailySalesRepository(db).getDailySales(QDate(2024, 1, 1), today)));
};

// Shared by the trial balance and the profit and loss. The upper bound is the midnight after
// today, 17 December, so that the 16th counts in full.
const QList<SqlValue> monthArgs{dayStart(monthStart), dayStart(today.addDays(1)),
                                QStringLiteral("revenue"), QStringLiteral("expense")};
// A balance sheet has a closing date but no opening one, so the account types start at ?2 here,
// not at ?3.
const QList<SqlValue> sheetArgs{dayStart(today.addDays(1)),  QStringLiteral("asset"),
                                QStringLiteral("liability"), QStringLiteral("equity"),
                                QStringLiteral("revenue"),   QStringLiteral("expense")};
const qint64 midnight = dayStart(today);
// The three cutoffs lie 30, 60 and 90 days of 86,400 seconds before today's midnight, which is 16
// November, 17 October and 17 September.
const QList<SqlValue> agingArgs{QStringLiteral("account-receivable"), midnight - 30 * 86'400,
                                midnight - 60 * 86'400, midnight - 90 * 86'400};

// Each report has two benchmarks built on the same computation: this one times it through the
// repository, and its RawSqlite twin replays the queries that computation logs.
void BM_TrialBalanceYear_Repository(benchmark::State& s) {
    runRepository(s, trialBalanceYear);
}
void BM_TrialBalanceYear_RawSqlite(benchmark::State& s) {
    runRaw(s, trialBalanceYear, {});
}
void BM_TrialBalanceMonth_Repository(benchmark::State& s) {
    runRepository(s, trialBalanceMonth);
}
void BM_TrialBalanceMonth_RawSqlite(benchmark::State& s) {
    runRaw(s, trialBalanceMonth, monthArgs);
}
void BM_ProfitLossMonth_Repository(benchmark::State& s) {
    runRepository(s, profitLossMonth);
}
void BM_ProfitLossMonth_RawSqlite(benchmark::State& s) {
    runRaw(s, profitLossMonth, monthArgs);
}
void BM_BalanceSheet_Repository(benchmark::State& s) {
    runRepository(s, balanceSheet);
}
void BM_BalanceSheet_RawSqlite(benchmark::State& s) {
    runRaw(s, balanceSheet, sheetArgs);
}
void BM_Aging_Repository(benchmark::State& s) {
    runRepository(s, aging);
}
void BM_Aging_RawSqlite(benchmark::State& s) {
    runRaw(s, aging, agingArgs);
}
void BM_DailySalesMonth_Repository(benchmark::State& s) {
    runRepository(s, dailySalesMonth);
}
void BM_DailySalesMonth_RawSqlite(benchmark::State& s) {
    runRaw(s, dailySalesMonth, {dayStart(QDate(2024, 12, 1)), dayStart(today.addDays(1))});
}
void BM_DailySalesYear_Repository(benchmark::State& s) {
    runRepository(s, dailySalesYear);
}
void BM_DailySalesYear_RawSqlite(benchmark::State& s) {
    // The orders reach back 400 days, into November 2023, so even the year's report leaves the
    // oldest ones out.
    runRaw(s, dailySalesYear, {dayStart(QDate(2024, 1, 1)), dayStart(today.addDays(1))});
}

} // namespace

// Real time is used for the raw twins too. The calling thread mostly waits while the repository
// works, so its CPU time would make the repository look cheaper than it is.
BENCHMARK(BM_TrialBalanceYear_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrialBalanceYear_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrialBalanceMonth_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrialBalanceMonth_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProfitLossMonth_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProfitLossMonth_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BalanceSheet_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BalanceSheet_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Aging_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Aging_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DailySalesMonth_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DailySalesMonth_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DailySalesYear_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DailySalesYear_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

LUMORA_BENCH_MAIN()
