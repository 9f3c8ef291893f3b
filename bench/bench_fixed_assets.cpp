// The fixed-asset register's first screen at 10,000 assets, a fifth of them
// disposed or fully depreciated: the first page of the list by name and the
// summary, through the repository's live queries, against raw prepared SQLite
// statements running the same two reads in the same run. Times are
// wall-clock (the repository works on the database worker).

#include "bench_main.h"
#include "core/db/app_database.h"
#include "core/db/database.h"
#include "core/utils/time_zone.h"
#include "event_wait.h"
#include "features/finance/data/fixed_asset_repository.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Both benchmarks read one database file, which registerFile() builds on its first call and hands
// to later callers unchanged. The repository side starts two watches per iteration and waits for
// both answers; the raw side steps two statements prepared before its loop. Both take their SQL
// and page size from FixedAssetRepository, and each reports its row count so the results can be
// compared.
constexpr int kAssets = 10'000;

// The function-local statics make the fill run once per process, whichever benchmark comes first.
// The directory is declared before the path because the initializer uses it, and it must outlive
// every reader of the file. The filling connection closes when the lambda returns, before a caller
// gets the path.
const QString& registerFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("assets.db");
        AppDatabase db(p);
        const QDateTime start(QDate(2020, 1, 1), QTime(9, 0));
        await(db.transaction([&](Session& s) {
            for (int a = 0; a < kAssets; ++a) {
                const double price = 1000 + a % 900;
                // 7919 shares no factor with 10,000, so the names are all distinct but out of
                // insertion order: asset 1 is "Asset 7919", asset 2 "Asset 5838". Sorting by name
                // therefore can't lean on row order.
                auto row =
                    FixedAssetsCompanion::insert(QStringLiteral("asset-%1").arg(a),
                                                 QStringLiteral("Asset %1").arg(a * 7919 % kAssets),
                                                 start.addDays(a % 1500), price, price * 0.6);
                row.salvageValue = 100.0;
                row.usefulLifeMonths = 60;
                row.depreciationMethod = QStringLiteral("straight_line");
                // With the 0.6 passed above as the other share, the two amounts add up to the
                // price.
                row.accumulatedDepreciation = price * 0.4;
                row.status = a % 10 == 0   ? QStringLiteral("disposed")
                             : a % 10 == 1 ? QStringLiteral("fully_depreciated")
                                           : QStringLiteral("active");
                row.location = QStringLiteral("Branch %1").arg(a % 12);
                row.createdAt = start;
                row.updatedAt = start;
                s.insert(FixedAsset::table(), row);
            }
        }));
        return p;
    }();
    return path;
}

void BM_FixedAssets_FirstScreen_Repository(benchmark::State& state) {
    AppDatabase db(registerFile());
    // Awaited before the loop so that opening the file isn't timed.
    await(db.open());
    const Clock clock;
    FixedAssetRepository assets(db, clock);
    qsizetype rows = 0;
    for (auto _ : state) {
        // Both watches are made anew in each iteration and dropped at its end, so a value left
        // from the last round can't satisfy the wait.
        auto page = assets.watchAll({}, {}, FixedAssetRepository::pageSize);
        auto summary = assets.watchSummary();
        if (!until([&] { return page->value() && summary->value(); }))
            state.SkipWithError("no answer");
        rows = page->value()->size();
        benchmark::DoNotOptimize(summary->value()->totalBookValue);
    }
    state.counters["rows"] = double(rows);
}

// The same two selects, prepared once and read by hand.
void BM_FixedAssets_FirstScreen_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(registerFile().toUtf8().constData(), &db);
    sqlite3_stmt* page = nullptr;
    sqlite3_stmt* summary = nullptr;
    const QByteArray pageSql = FixedAssetRepository::listSql(false, false).toUtf8();
    const QByteArray summarySql = FixedAssetRepository::summarySql().toUtf8();
    if (sqlite3_prepare_v2(db, pageSql.constData(), -1, &page, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, summarySql.constData(), -1, &summary, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(db));
    qsizetype rows = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(page, 1, FixedAssetRepository::pageSize);
        // Every column of every row, as the repository reads them.
        QList<QVariantList> read;
        while (sqlite3_step(page) == SQLITE_ROW) {
            QVariantList values;
            for (int c = 0; c < sqlite3_column_count(page); ++c) {
                // Anything that isn't text is read as a double, so a NULL arrives as 0.0.
                if (sqlite3_column_type(page, c) == SQLITE_TEXT)
                    values.append(sqliteText(page, c));
                else
                    values.append(sqlite3_column_double(page, c));
            }
            read.append(values);
        }
        sqlite3_reset(page);
        double book = 0;
        if (sqlite3_step(summary) == SQLITE_ROW)
            book = sqlite3_column_double(summary, 2);
        // Only one step was taken, so the statement may still be mid-read; the reset ends it and
        // readies it for the next iteration.
        sqlite3_reset(summary);
        rows = read.size();
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(book);
    }
    state.counters["rows"] = double(rows);
    // Statements go before the connection, since sqlite3_close refuses to close while any remain.
    sqlite3_finalize(page);
    sqlite3_finalize(summary);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(BM_FixedAssets_FirstScreen_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FixedAssets_FirstScreen_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

LUMORA_BENCH_MAIN()
