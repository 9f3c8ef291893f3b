// An account's local statement against raw prepared SQLite statements
// running the same queries in the same run, over 1,000,000 voucher lines
// (500,000 vouchers of two lines); the busy cash account holds 20,000 of
// them, spread over the whole period, a tenth of them on drafts. Cases: the
// whole statement read at once; the statement screen's first page (the sums
// over every posting, then the first 50 postings); a page halfway down (the
// sum of the postings before it, then its 50). Times are wall-clock (the
// repository works on the database worker).

#include "bench_main.h"
#include "core/db/app_database.h"
#include "core/utils/time_zone.h"
#include "features/accounting/data/account_statement_repository.h"
#include "raw_sqlite_rows.h"
#include "raw_statement.h"
#include "support/await.h"
#include "voucher_ledger.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kVouchers = 500'000;
// Every 25th voucher posts to the busy account: 20,000 lines.
constexpr int kBusyEvery = 25;
const QString busyAccount = QStringLiteral("account-cash-busy");

QString debitAccount(int v) {
    return v % kBusyEvery == 0 ? busyAccount : QStringLiteral("account-cash-%1").arg(v % 500);
}

const QString& ledger() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("ledger.db");
        AppDatabase db(p);
        writeVoucherLedger(db, kVouchers, [](int v) {
            return LedgerVoucher{.type = QStringLiteral("JV"),
                                 .status = (v / kBusyEvery) % 10 == 9 ? QStringLiteral("draft")
                                                                      : QStringLiteral("approved"),
                                 .debitAccount = debitAccount(v),
                                 .creditAccount = QStringLiteral("account-revenue-%1").arg(v % 50),
                                 .amount = 10.5 + v % 100,
                                 .description = QStringLiteral("Sale %1").arg(v)};
        });
        return p;
    }();
    return path;
}

void BM_AccountStatement_Repository(benchmark::State& state) {
    AppDatabase db(ledger());
    AccountStatementRepository statements(db, [] { return std::shared_ptr<HttpClient>(); });
    qsizetype rows = 0;
    for (auto _ : state) {
        auto entries = await(statements.getStatementLocal(busyAccount));
        rows = entries.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["rows"] = double(rows);
}

const char* statementSql =
    "SELECT v.voucher_date, v.voucher_number, v.type, v.description, "
    "i.description, i.debit, i.credit "
    "FROM voucher_items i JOIN vouchers v ON v.id = i.voucher_id "
    "WHERE i.account_id = ?1 AND v.status IN ('approved', 'posted', 'reversed') "
    "ORDER BY v.voucher_date ASC";

// The same join read by hand, with the same running balance in cents.
void BM_AccountStatement_RawSqlite(benchmark::State& state) {
    runRawStatement(state, ledger(), statementSql, busyAccount);
}

// The same with a page cache for most of the file (128 MiB, where SQLite
// keeps 2 MiB by default) and with the file mapped into memory (256 MiB):
// the application keeps SQLite's defaults, which measured quicker here.
void BM_AccountStatement_RawSqlitePageCache(benchmark::State& state) {
    runRawStatement(state, ledger(), statementSql, busyAccount, "PRAGMA cache_size = -131072");
}

void BM_AccountStatement_RawSqliteMapped(benchmark::State& state) {
    runRawStatement(state, ledger(), statementSql, busyAccount, "PRAGMA mmap_size = 268435456");
}

const char* postingsFrom =
    "FROM voucher_items i JOIN vouchers v ON v.id = i.voucher_id "
    "WHERE i.account_id = ?1 AND v.status IN ('approved', 'posted', 'reversed')";

// Where the page halfway down starts: after the 9,000th posting.
StatementCursor halfway() {
    static const StatementCursor cursor = [] {
        AppDatabase db(ledger());
        return await(db.run([](Session& s) {
            const ResultRow row = s.customSelect(QStringLiteral("SELECT v.voucher_date AS date, "
                                                                "i.rowid AS line ") +
                                                     QString::fromLatin1(postingsFrom) +
                                                     QStringLiteral(" ORDER BY v.voucher_date, "
                                                                    "i.rowid LIMIT 1 OFFSET 8999"),
                                                 {busyAccount})
                                      .first();
            return StatementCursor{sqlToDateTime(row.values()[0]), sqlToInteger(row.values()[1])};
        }));
    }();
    return cursor;
}

void BM_AccountStatement_FirstPage(benchmark::State& state) {
    AppDatabase db(ledger());
    AccountStatementRepository statements(db, [] { return std::shared_ptr<HttpClient>(); });
    qsizetype rows = 0;
    for (auto _ : state) {
        auto result = await(statements.statement(busyAccount));
        rows = result.entries.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = double(rows);
}

void BM_AccountStatement_PageHalfway(benchmark::State& state) {
    const StatementCursor after = halfway();
    AppDatabase db(ledger());
    AccountStatementRepository statements(db, [] { return std::shared_ptr<HttpClient>(); });
    qsizetype rows = 0;
    for (auto _ : state) {
        auto page = await(statements.statementPage(busyAccount, std::nullopt, after));
        rows = page.entries.size();
        benchmark::DoNotOptimize(page);
    }
    state.counters["rows"] = double(rows);
}

// The same statements by hand: the debits and credits summed in cents (of
// every posting, or of those up to the cursor) by SQLite, then the page's
// postings chosen on the indexes and read whole, the running balance carried
// on.
struct RawPaging {
    sqlite3* db = nullptr;
    sqlite3_stmt* sums = nullptr;
    sqlite3_stmt* sumsThrough = nullptr;
    sqlite3_stmt* page = nullptr;
    sqlite3_stmt* pageAfter = nullptr;

    explicit RawPaging(benchmark::State& state) {
        keepFreedMemory();
        sqlite3_open(ledger().toUtf8().constData(), &db);
        const QByteArray from(postingsFrom);
        const QByteArray order = " ORDER BY v.voucher_date ASC, i.rowid ASC";
        const QByteArray through = " AND (v.voucher_date, i.rowid) <= (?2, ?3)";
        const QByteArray after = " AND (v.voucher_date, i.rowid) > (?2, ?3)";
        const auto pageSql = [&](const QByteArray& chosenWhere) {
            return "SELECT v.voucher_date, v.voucher_number, v.type, v.description, "
                   "i.description, i.debit, i.credit, i.rowid "
                   "FROM voucher_items i JOIN vouchers v ON v.id = i.voucher_id "
                   "WHERE i.rowid IN (SELECT i.rowid " +
                   from + chosenWhere + order + " LIMIT 51)" + order;
        };
        const auto units = [](const QByteArray& column) {
            return "CAST(ROUND(" + column + " * 100.0 + (CASE WHEN " + column +
                   " < 0 THEN -1.0 ELSE 1.0 END) * MAX(1.0, ABS(" + column +
                   " * 100.0)) / 1125899906842624.0) AS INTEGER)";
        };
        const QByteArray sumsSql = "SELECT COUNT(*), COALESCE(SUM(" + units("i.debit") +
                                   "), 0), COALESCE(SUM(" + units("i.credit") + "), 0) " + from;
        const QList<std::pair<sqlite3_stmt**, QByteArray>> statements{
            {&sums, sumsSql},
            {&sumsThrough, sumsSql + through},
            {&page, pageSql({})},
            {&pageAfter, pageSql(after)},
        };
        for (const auto& [statement, sql] : statements)
            if (sqlite3_prepare_v2(db, sql.constData(), -1, statement, nullptr) != SQLITE_OK)
                state.SkipWithError(sqlite3_errmsg(db));
    }
    ~RawPaging() {
        for (sqlite3_stmt* st : {sums, sumsThrough, page, pageAfter})
            sqlite3_finalize(st);
        sqlite3_close(db);
    }

    static void bindCursor(sqlite3_stmt* st, const StatementCursor& cursor) {
        sqlite3_bind_int64(st, 2, cursor.date.toSecsSinceEpoch());
        sqlite3_bind_int64(st, 3, cursor.line);
    }

    // The number of postings, their debits and credits in cents.
    static StatementSums sum(sqlite3_stmt* st) {
        StatementSums sums;
        if (sqlite3_step(st) == SQLITE_ROW)
            sums = {sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1),
                    sqlite3_column_int64(st, 2)};
        sqlite3_reset(st);
        return sums;
    }

    static StatementPage read(sqlite3_stmt* st, qint64 running) {
        StatementPage result;
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (result.entries.size() == 50) {
                result.next = StatementCursor{result.entries.last().date, 0};
                break;
            }
            StatementEntry e;
            e.date = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 0));
            e.voucherNumber = sqliteText(st, 1);
            e.voucherType = sqliteText(st, 2);
            e.description = sqliteText(st, 4).isEmpty() ? sqliteText(st, 3) : sqliteText(st, 4);
            e.debit = sqlite3_column_double(st, 5);
            e.credit = sqlite3_column_double(st, 6);
            running += qRound64(e.debit * 100) - qRound64(e.credit * 100);
            e.balance = double(running) / 100;
            result.entries.append(e);
        }
        sqlite3_reset(st);
        return result;
    }
};

void BM_AccountStatement_FirstPageRawSqlite(benchmark::State& state) {
    RawPaging raw(state);
    qsizetype rows = 0;
    for (auto _ : state) {
        bindText(raw.sums, 1, busyAccount);
        const StatementSums sums = RawPaging::sum(raw.sums);
        bindText(raw.page, 1, busyAccount);
        const StatementPage page = RawPaging::read(raw.page, 0);
        rows = page.entries.size();
        benchmark::DoNotOptimize(sums);
        benchmark::DoNotOptimize(page);
    }
    state.counters["rows"] = double(rows);
}

void BM_AccountStatement_PageHalfwayRawSqlite(benchmark::State& state) {
    const StatementCursor after = halfway();
    RawPaging raw(state);
    qsizetype rows = 0;
    for (auto _ : state) {
        bindText(raw.sumsThrough, 1, busyAccount);
        RawPaging::bindCursor(raw.sumsThrough, after);
        const StatementSums before = RawPaging::sum(raw.sumsThrough);
        bindText(raw.pageAfter, 1, busyAccount);
        RawPaging::bindCursor(raw.pageAfter, after);
        const StatementPage page = RawPaging::read(raw.pageAfter, before.balance());
        rows = page.entries.size();
        benchmark::DoNotOptimize(page);
    }
    state.counters["rows"] = double(rows);
}

} // namespace

BENCHMARK(BM_AccountStatement_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AccountStatement_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AccountStatement_RawSqlitePageCache)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AccountStatement_RawSqliteMapped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AccountStatement_FirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AccountStatement_FirstPageRawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AccountStatement_PageHalfway)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AccountStatement_PageHalfwayRawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

LUMORA_BENCH_MAIN()
