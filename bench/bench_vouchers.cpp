// The voucher list's reads against raw prepared SQLite statements running the
// same queries in the same run, over 200,000 vouchers with 1,000,000 lines:
// the first page unfiltered, under each type chip, each status chip and both
// together, and a page searched by number through the trigram index. Times
// are wall-clock (the repository works on the database worker). The raw
// pages take well under 1 ms, so their goal is 1 ms at most rather than a
// ratio (the worker's hop and the rows' mapping are most of such a read).

#include "bench_main.h"
#include "core/utils/time_zone.h"
#include "features/accounting/data/voucher_repository.h"
#include "raw_search.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kVouchers = 200'000;
constexpr int kLinesPerVoucher = 5;
const QDateTime benchNow(QDate(2026, 6, 15), QTime(15, 0));
// Twelve numbers hold it: those of vouchers 12,340 to 12,349, 1,234 and
// 101,234 (numbers are the type and six digits of the voucher's place).
const QString searched = QStringLiteral("01234");

const char* const types[] = {"RV", "PV", "JV", "CV", "PURCHASE_PV"};
const char* const statuses[] = {"draft", "approved", "reversed"};

void exec(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Vouchers spread over the 400 days before now, types taking turns and
// statuses turning every fifth voucher, so every chip and pair of chips has
// rows throughout; written with raw statements after the application made
// the schema, its indexes and the search index's triggers.
void writeRawVouchers(sqlite3* db) {
    sqlite3_stmt* voucher = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO vouchers (id, voucher_number, type, status, description, "
                       "total_amount, voucher_date, synced, created_at) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, ?7)",
                       -1, &voucher, nullptr);
    sqlite3_stmt* line = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO voucher_items (id, voucher_id, account_id, account_name, "
                       "debit, credit) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                       -1, &line, nullptr);
    const qint64 last = benchNow.toSecsSinceEpoch();
    const qint64 span = 400LL * 86'400;
    for (int i = 0; i < kVouchers; ++i) {
        const QString id = QStringLiteral("voucher-%1").arg(i, 7, 10, QChar('0'));
        const char* type = types[i % 5];
        bindText(voucher, 1, id);
        bindText(voucher, 2,
                 QStringLiteral("%1-%2").arg(QString::fromLatin1(type)).arg(i, 6, 10, QChar('0')));
        sqlite3_bind_text(voucher, 3, type, -1, SQLITE_STATIC);
        sqlite3_bind_text(voucher, 4, statuses[(i / 5) % 3], -1, SQLITE_STATIC);
        bindText(voucher, 5, QStringLiteral("Entry %1").arg(i % 97));
        sqlite3_bind_double(voucher, 6, 40.0 * (1 + i % 25));
        sqlite3_bind_int64(voucher, 7, last - span + span * i / kVouchers);
        sqlite3_step(voucher);
        sqlite3_reset(voucher);
        for (int l = 0; l < kLinesPerVoucher; ++l) {
            const int n = i * kLinesPerVoucher + l;
            bindText(line, 1, QStringLiteral("line-%1").arg(n));
            bindText(line, 2, id);
            bindText(line, 3, QStringLiteral("a-%1").arg(n % 40));
            bindText(line, 4, QStringLiteral("Account %1").arg(n % 40));
            sqlite3_bind_double(line, 5, l == 0 ? 40.0 : 0.0);
            sqlite3_bind_double(line, 6, l == 0 ? 0.0 : 10.0);
            sqlite3_step(line);
            sqlite3_reset(line);
        }
    }
    sqlite3_finalize(voucher);
    sqlite3_finalize(line);
}

const QString& books() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("vouchers.db");
        {
            AppDatabase db(p);
            await(db.open());
        }
        sqlite3* db = nullptr;
        sqlite3_open(p.toUtf8().constData(), &db);
        exec(db, "BEGIN");
        writeRawVouchers(db);
        exec(db, "COMMIT");
        exec(db, "ANALYZE");
        sqlite3_close(db);
        return p;
    }();
    return path;
}

// The list's filter of each argument.
VoucherFilter filterOf(int64_t argument) {
    switch (argument) {
    case 1:
        return {.type = VoucherType::receipt};
    case 2:
        return {.type = VoucherType::payment};
    case 3:
        return {.type = VoucherType::journal};
    case 4:
        return {.type = VoucherType::contra};
    case 5:
        return {.status = VoucherStatus::draft};
    case 6:
        return {.status = VoucherStatus::approved};
    case 7:
        return {.status = VoucherStatus::reversed};
    case 8:
        return {.status = VoucherStatus::draft, .type = VoucherType::receipt};
    case 9:
        return {.search = searched};
    default:
        return {};
    }
}

// The number of rows the first page of each argument holds.
int pageRows(int64_t argument) {
    return argument == 9 ? 12 : VoucherRepository::pageSize;
}

void BM_FirstPage_Repository(benchmark::State& state) {
    AppDatabase db(books());
    VoucherRepository repository(
        db, [] { return std::shared_ptr<HttpClient>(); }, [] { return false; });
    const VoucherFilter filter = filterOf(state.range(0));
    for (auto _ : state) {
        const QList<Voucher> rows =
            await(repository.getRows(filter, {}, VoucherRepository::pageSize));
        if (rows.size() != pageRows(state.range(0)))
            state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(rows);
    }
}

// The same statement as raw SQLite: the page of vouchers (after the search
// index's candidates for a search), each row's columns read.
void BM_FirstPage_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(books().toUtf8().constData(), &db);
    const VoucherFilter filter = filterOf(state.range(0));
    const bool search = !filter.search.isEmpty();
    QStringList clauses;
    if (search)
        clauses << QStringLiteral("voucher_number LIKE ?1")
                << QStringLiteral("rowid IN (SELECT value FROM json_each(?2))");
    if (filter.status)
        clauses << QStringLiteral("status = '%1'").arg(statusWire(*filter.status));
    if (filter.type)
        clauses << QStringLiteral("type = '%1'").arg(statusWire(*filter.type));
    const QString sql = "SELECT " + Voucher::table().selectList() + " FROM vouchers WHERE " +
                        (clauses.isEmpty() ? QStringLiteral("1") : clauses.join(" AND ")) +
                        (search ? QStringLiteral(" ORDER BY +created_at DESC, rowid DESC")
                                : QStringLiteral(" ORDER BY created_at DESC, rowid DESC")) +
                        " LIMIT 20";
    sqlite3_stmt* page = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &page, nullptr);
    RawCandidates candidates(db, AppDatabase::voucherSearch().name);
    const int columns = sqlite3_column_count(page);
    for (auto _ : state) {
        if (search) {
            bindText(page, 1, "%" + filter.search + "%");
            bindText(page, 2, candidates.of(filter.search).value_or(QStringLiteral("[]")));
        }
        int rows = 0;
        qint64 bytes = 0;
        while (sqlite3_step(page) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c)
                bytes += sqlite3_column_bytes(page, c);
        }
        sqlite3_reset(page);
        if (rows != pageRows(state.range(0)))
            state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(page);
    sqlite3_close(db);
}

} // namespace

// Argument 0: unfiltered; 1-4: the type chips RV, PV, JV, CV; 5-7: the status
// chips draft, approved, reversed; 8: draft receipts; 9: a number search.
BENCHMARK(BM_FirstPage_Repository)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstPage_RawSqlite)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->UseRealTime();

LUMORA_BENCH_MAIN()
