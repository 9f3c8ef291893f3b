// A first pull of 100,000 products from the loopback tenant server (TLS,
// pages of 200, JSON answers) into an empty database, against the same rows
// written by raw prepared SQLite statements in one transaction. The server
// makes each page when asked, so the process holds one page at a time; the
// peak resident memory of each run is reported in kB.

#include "core/utils/time_zone.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"
#include "support/sync_test_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kProducts = 100'000;
constexpr int kPage = 200;

QString productName(int i) {
    return QStringLiteral("Product %1").arg(i);
}
QString productNameAr(int i) {
    return QStringLiteral("منتج %1").arg(i);
}
QString productCode(int i) {
    return QStringLiteral("C%1").arg(i, 6, 10, QChar('0'));
}
double sellingPrice(int i) {
    return 1.5 + i % 100;
}
double purchasePrice(int i) {
    return 1.0 + i % 50;
}
double quantity(int i) {
    return double(i % 40);
}

JsonObject productJson(int i) {
    return JsonObject{{"id", i},
                      {"name", JsonObject{{"en", productName(i)}, {"ar", productNameAr(i)}}},
                      {"product_code", productCode(i)},
                      {"selling_price", sellingPrice(i)},
                      {"purchase_price", purchasePrice(i)},
                      {"quantity", quantity(i)},
                      {"discount_type", "flat"},
                      {"reorder_level", 5},
                      {"version", 1}};
}

// One page of the catalogue, made on request.
FakeResponse productPage(const RecordedRequest& request) {
    const int page = request.query.queryItemValue(QStringLiteral("offset")).toInt();
    JsonArray items;
    for (int i = (page - 1) * kPage + 1; i <= std::min(page * kPage, kProducts); ++i)
        items.append(productJson(i));
    return FakeResponse::json(200, JsonObject{{"products", items}, {"total", kProducts}});
}

// Peak resident memory since the last reset, in kB.
qint64 peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Switches a new database file to write-ahead logging (a setting the file
// keeps), to show what the commits cost in the default journal mode.
void useWriteAheadLog(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Argument 1: the file in write-ahead-log mode.
void BM_FirstProductPull_Service(benchmark::State& state) {
    qint64 peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<SyncTestFixture>(1.0);
        if (state.range(0) == 1)
            useWriteAheadLog(fixture->file.path());
        fixture->serve("/product/list", FakeHandler(productPage));
        resetPeakResident();
        state.ResumeTiming();

        await(fixture->service->syncProducts());

        state.PauseTiming();
        peak = std::max(peak, peakResidentKb());
        const qint64 rows =
            await(fixture->db.run([](Session& s) { return s.count(Product::table()); }));
        if (rows != kProducts)
            state.SkipWithError("not every product was written");
        fixture.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
    state.counters["peak_rss_kB"] = double(peak);
}

// The columns the pull writes for these items, by hand.
void insertRaw(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, Product::table().createTableSql().toUtf8().constData(), nullptr, nullptr,
                 nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO products (id, server_id, name, name_ar, code, selling_price, "
        "purchase_price, quantity, tax, discount, discount_type, product_type, "
        "active, reorder_level, has_variants, multi_unit_enabled, version, synced, "
        "last_synced, created_at, updated_at) VALUES "
        "(?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 'flat', 'product', 1, ?, 0, 0, 1, 1, ?, ?, ?)",
        -1, &st, nullptr);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 1; i <= kProducts; ++i) {
        bindText(st, 1, QUuid::createUuid().toString(QUuid::WithoutBraces));
        bindText(st, 2, QString::number(i));
        bindText(st, 3, productName(i));
        bindText(st, 4, productNameAr(i));
        bindText(st, 5, productCode(i));
        sqlite3_bind_double(st, 6, sellingPrice(i));
        sqlite3_bind_double(st, 7, purchasePrice(i));
        sqlite3_bind_double(st, 8, quantity(i));
        sqlite3_bind_int64(st, 9, 5);
        for (int column = 10; column <= 12; ++column)
            sqlite3_bind_int64(st, column, now);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_FirstProductPull_RawSqlite(benchmark::State& state) {
    qint64 peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        resetPeakResident();
        state.ResumeTiming();
        insertRaw(dir.filePath("bench.db"));
        state.PauseTiming();
        peak = std::max(peak, peakResidentKb());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
    state.counters["peak_rss_kB"] = double(peak);
}

} // namespace

BENCHMARK(BM_FirstProductPull_Service)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_FirstProductPull_RawSqlite)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    cacheLocalTimeZone();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
