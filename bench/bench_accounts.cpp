// An account's local statement against raw prepared SQLite statements
// running the same queries in the same run, over 1,000,000 voucher lines
// (500,000 vouchers of two lines); the busy cash account holds 20,000 of
// them, spread over the whole period, a tenth of them on drafts. Cases: the
// whole statement read at once; the statement screen's first page (the sums
// over every posting, then the first 50 postings); a page halfway down (the
// sum of the postings before it, then its 50) and the last page. Times are
// wall-clock (the repository works on the database worker).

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

#include <algorithm>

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

// Where a page after the first `postings` postings starts: halfway down (after
// the 9,000th of 18,000 approved postings) and the last page (its 50).
StatementCursor cursorAfter(int postings) {
    AppDatabase db(ledger());
    return await(db.run([postings](Session& s) {
        const ResultRow row =
            s.customSelect(
                 QStringLiteral("SELECT v.voucher_date AS date, i.rowid AS line ") +
                     QString::fromLatin1(postingsFrom) +
                     QStringLiteral(" ORDER BY v.voucher_date, i.rowid LIMIT 1 OFFSET ?2"),
                 {busyAccount, qint64(postings - 1)})
                .first();
        return StatementCursor{sqlToDateTime(row.values()[0]), sqlToInteger(row.values()[1])};
    }));
}

StatementCursor halfway() {
    static const StatementCursor cursor = cursorAfter(9'000);
    return cursor;
}

StatementCursor lastPage() {
    static const StatementCursor cursor = cursorAfter(17'950);
    return cursor;
}

// The page's argument: 0 halfway down, 1 the last page.
StatementCursor pageCursor(const benchmark::State& state) {
    return state.range(0) == 0 ? halfway() : lastPage();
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

void BM_AccountStatement_Page(benchmark::State& state) {
    const StatementCursor after = pageCursor(state);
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

// The same statements by hand: one walk of the indexes in no order (each
// posting's date, debit and credit in cents, and whether it lies at or before
// the cursor) sums the postings before the page (and, for the first page,
// all of them) and keeps the first 51 after it, which are then read whole,
// the running balance carried on. `TwoStatements` is the form the repository ran
// before: the sum up to the cursor, then the page chosen by its own
// statement. `pragma` is run on the connection first (a page cache or a
// mapped file), and a cold round opens the connection afresh (the file in
// the system's cache, SQLite's own cache empty).
struct RawPaging {
    sqlite3* db = nullptr;
    sqlite3_stmt* walk = nullptr;
    sqlite3_stmt* walkAfter = nullptr;
    sqlite3_stmt* page = nullptr;
    sqlite3_stmt* sumsThrough = nullptr;
    sqlite3_stmt* pageAfter = nullptr;

    explicit RawPaging(benchmark::State& state, const char* pragma = nullptr) {
        keepFreedMemory();
        sqlite3_open(ledger().toUtf8().constData(), &db);
        if (pragma)
            sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
        const QByteArray from(postingsFrom);
        const QByteArray order = " ORDER BY v.voucher_date ASC, i.rowid ASC";
        const QByteArray through = " AND (v.voucher_date, i.rowid) <= (?2, ?3)";
        const QByteArray after = " AND (v.voucher_date, i.rowid) > (?2, ?3)";
        const auto units = [](const QByteArray& column) {
            return "CAST(ROUND(" + column + " * 100.0 + (CASE WHEN " + column +
                   " < 0 THEN -1.0 ELSE 1.0 END) * MAX(1.0, ABS(" + column +
                   " * 100.0)) / 1125899906842624.0) AS INTEGER)";
        };
        const QByteArray walked =
            "SELECT i.rowid, v.voucher_date, " + units("i.debit") + ", " + units("i.credit");
        const QByteArray read = "SELECT v.voucher_date, v.voucher_number, v.type, v.description, "
                                "i.description, i.debit, i.credit, i.rowid "
                                "FROM voucher_items i JOIN vouchers v ON v.id = i.voucher_id ";
        const QByteArray sumsSql = "SELECT COUNT(*), COALESCE(SUM(" + units("i.debit") +
                                   "), 0), COALESCE(SUM(" + units("i.credit") + "), 0) " + from;
        const QList<std::pair<sqlite3_stmt**, QByteArray>> statements{
            {&walk, walked + " " + from},
            {&walkAfter, walked + ", (v.voucher_date, i.rowid) <= (?2, ?3) " + from},
            {&page, read + "WHERE i.rowid IN (SELECT value FROM json_each(?1))" + order},
            {&sumsThrough, sumsSql + through},
            {&pageAfter, read + "WHERE i.rowid IN (SELECT i.rowid " + from + after + order +
                             " LIMIT 51)" + order},
        };
        for (const auto& [statement, sql] : statements)
            if (sqlite3_prepare_v2(db, sql.constData(), -1, statement, nullptr) != SQLITE_OK)
                state.SkipWithError(sqlite3_errmsg(db));
    }
    ~RawPaging() {
        for (sqlite3_stmt* st : {walk, walkAfter, page, sumsThrough, pageAfter})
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

    struct Walked {
        StatementSums all;
        StatementSums before;
        QList<qint64> chosen;
    };
    // The walk: every posting's sums, those before the cursor's, and the
    // first 51 after it.
    Walked walkFrom(const std::optional<StatementCursor>& after) {
        sqlite3_stmt* st = after ? walkAfter : walk;
        bindText(st, 1, busyAccount);
        if (after)
            bindCursor(st, *after);
        Walked w;
        std::vector<std::pair<qint64, qint64>> first;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const qint64 debit = sqlite3_column_int64(st, 2);
            const qint64 credit = sqlite3_column_int64(st, 3);
            w.all = {w.all.lines + 1, w.all.debit + debit, w.all.credit + credit};
            if (after && sqlite3_column_int64(st, 4) != 0) {
                w.before = {w.before.lines + 1, w.before.debit + debit, w.before.credit + credit};
                continue;
            }
            const std::pair<qint64, qint64> line{sqlite3_column_int64(st, 1),
                                                 sqlite3_column_int64(st, 0)};
            if (first.size() < 51) {
                first.push_back(line);
                std::push_heap(first.begin(), first.end());
            } else if (line < first.front()) {
                std::pop_heap(first.begin(), first.end());
                first.back() = line;
                std::push_heap(first.begin(), first.end());
            }
        }
        for (const auto& line : first)
            w.chosen.append(line.second);
        sqlite3_reset(st);
        return w;
    }

    // The chosen postings read whole.
    StatementPage readChosen(const QList<qint64>& chosen, qint64 running) {
        QString ids = QStringLiteral("[");
        for (qsizetype i = 0; i < chosen.size(); ++i)
            ids += (i > 0 ? QStringLiteral(",") : QString()) + QString::number(chosen[i]);
        bindText(page, 1, ids + QLatin1Char(']'));
        return read(page, running);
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
        const RawPaging::Walked walked = raw.walkFrom(std::nullopt);
        const StatementPage page = raw.readChosen(walked.chosen, 0);
        rows = page.entries.size();
        benchmark::DoNotOptimize(walked.all);
        benchmark::DoNotOptimize(page);
    }
    state.counters["rows"] = double(rows);
}

// A page down the statement by the walk, on a connection kept between rounds
// (warm) or opened for each (cold), with SQLite's defaults or `pragma`.
void pageRaw(benchmark::State& state, const char* pragma, bool cold) {
    const StatementCursor after = pageCursor(state);
    std::optional<RawPaging> raw;
    raw.emplace(state, pragma);
    qsizetype rows = 0;
    for (auto _ : state) {
        if (cold)
            raw.emplace(state, pragma);
        const RawPaging::Walked walked = raw->walkFrom(after);
        const StatementPage page = raw->readChosen(walked.chosen, walked.before.balance());
        rows = page.entries.size();
        benchmark::DoNotOptimize(page);
    }
    state.counters["rows"] = double(rows);
}

const char* pageCache = "PRAGMA cache_size = -131072";
const char* mappedFile = "PRAGMA mmap_size = 268435456";

void BM_AccountStatement_PageRawSqlite(benchmark::State& state) {
    pageRaw(state, nullptr, false);
}
void BM_AccountStatement_PageRawSqliteCold(benchmark::State& state) {
    pageRaw(state, nullptr, true);
}
void BM_AccountStatement_PageRawSqlitePageCache(benchmark::State& state) {
    pageRaw(state, pageCache, false);
}
void BM_AccountStatement_PageRawSqlitePageCacheCold(benchmark::State& state) {
    pageRaw(state, pageCache, true);
}
void BM_AccountStatement_PageRawSqliteMapped(benchmark::State& state) {
    pageRaw(state, mappedFile, false);
}
void BM_AccountStatement_PageRawSqliteMappedCold(benchmark::State& state) {
    pageRaw(state, mappedFile, true);
}

// The page as the repository read it before: the sum up to the cursor, then
// the page chosen by a statement of its own.
void BM_AccountStatement_PageRawTwoStatements(benchmark::State& state) {
    const StatementCursor after = pageCursor(state);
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
// The argument: 0 the page halfway down, 1 the last page.
void pageArgs(benchmark::internal::Benchmark* b) {
    b->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_AccountStatement_Page)->Apply(pageArgs);
BENCHMARK(BM_AccountStatement_PageRawSqlite)->Apply(pageArgs);
BENCHMARK(BM_AccountStatement_PageRawSqliteCold)->Apply(pageArgs);
BENCHMARK(BM_AccountStatement_PageRawSqlitePageCache)->Apply(pageArgs);
BENCHMARK(BM_AccountStatement_PageRawSqlitePageCacheCold)->Apply(pageArgs);
BENCHMARK(BM_AccountStatement_PageRawSqliteMapped)->Apply(pageArgs);
BENCHMARK(BM_AccountStatement_PageRawSqliteMappedCold)->Apply(pageArgs);
BENCHMARK(BM_AccountStatement_PageRawTwoStatements)->Apply(pageArgs);

LUMORA_BENCH_MAIN()
