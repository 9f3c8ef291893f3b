// An account's local statement against a raw prepared SQLite statement
// running the same query in the same run, over 1,000,000 voucher lines
// (500,000 vouchers of two lines); the busy cash account holds 20,000 of
// them, spread over the whole period, a tenth of them on drafts. Times are
// wall-clock (the repository works on the database worker).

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

// The same join read by hand, with the same running balance in cents.
void BM_AccountStatement_RawSqlite(benchmark::State& state) {
    runRawStatement(state, ledger(),
                    "SELECT v.voucher_date, v.voucher_number, v.type, v.description, "
                    "i.description, i.debit, i.credit "
                    "FROM voucher_items i JOIN vouchers v ON v.id = i.voucher_id "
                    "WHERE i.account_id = ?1 AND v.status IN ('approved', 'posted', 'reversed') "
                    "ORDER BY v.voucher_date ASC",
                    busyAccount);
}

} // namespace

BENCHMARK(BM_AccountStatement_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AccountStatement_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    cacheLocalTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
