// A scanned barcode looked up over 100,000 products and 200,000 variants:
// ProductLookup::findByCode against raw prepared SQLite statements doing the
// same three steps in the same run (product code, then an active variant's
// code or barcode, then that variant's product), once with the file's
// indexes and once without them (NOT INDEXED). Times are wall-clock (the
// repository works on the database worker); an empty call to the worker shows
// the fixed cost of that trip, and the lookup run synchronously on the
// worker's session shows the typed layer's own cost.

#include "bench_main.h"
#include "core/utils/time_zone.h"
#include "features/products/data/product_lookup.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kProducts = 100'000;
constexpr int kVariantsPerProduct = 2;

QString productCode(int i) {
    return QStringLiteral("P%1").arg(i, 6, 10, QChar('0'));
}

QString variantBarcode(int product, int variant) {
    return QStringLiteral("62%1%2").arg(product, 9, 10, QChar('0')).arg(variant);
}

const QString& catalogue() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("catalogue.db");
        AppDatabase db(p);
        const QDateTime now = QDateTime::currentDateTime();
        await(db.transaction([&](Session& s) {
            for (int i = 0; i < kProducts; ++i) {
                const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                auto c = ProductsCompanion::insert(id, QStringLiteral("Product %1").arg(i), 2.5);
                c.code = productCode(i);
                c.hasVariants = true;
                c.createdAt = now;
                c.updatedAt = now;
                s.insert(db.products(), c);
                for (int v = 0; v < kVariantsPerProduct; ++v) {
                    auto row = ProductVariantsCompanion::insert(
                        QUuid::createUuid().toString(QUuid::WithoutBraces), id,
                        QStringLiteral("Size %1").arg(v));
                    row.code = QStringLiteral("V%1-%2").arg(i).arg(v);
                    row.barcode = variantBarcode(i, v);
                    row.sortOrder = v;
                    row.createdAt = now;
                    row.updatedAt = now;
                    s.insert(db.productVariants(), row);
                }
            }
        }));
        return p;
    }();
    return path;
}

// Barcodes spread over the catalogue, scanned in turn.
QString scanned(qint64 n) {
    return variantBarcode(int((n * 7919) % kProducts), int(n % kVariantsPerProduct));
}

void BM_FindByCode_Repository(benchmark::State& state) {
    AppDatabase db(catalogue());
    ProductLookup repository(db);
    qint64 n = 0;
    for (auto _ : state) {
        auto found = await(repository.findByCode(scanned(n++)));
        if (!found)
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(found);
    }
}

// The lookups of one timed call, one after another, on the worker.
void BM_FindByCode_Session(benchmark::State& state) {
    AppDatabase db(catalogue());
    constexpr int kPerCall = 1000;
    qint64 n = 0;
    for (auto _ : state) {
        const int found = await(db.run([&n](Session& s) {
            int hits = 0;
            for (int i = 0; i < kPerCall; ++i)
                hits += ProductLookup::selectByCode(s, scanned(n++)).has_value();
            return hits;
        }));
        if (found != kPerCall)
            state.SkipWithError("not found");
    }
    state.SetItemsProcessed(state.iterations() * kPerCall);
}

// A call to the worker that runs no statement.
void BM_EmptyWorkerCall(benchmark::State& state) {
    AppDatabase db(catalogue());
    await(db.run([](Session&) { return 0; }));
    for (auto _ : state)
        benchmark::DoNotOptimize(await(db.run([](Session&) { return 0; })));
}

void rawFind(benchmark::State& state, bool indexed) {
    sqlite3* db = nullptr;
    sqlite3_open(catalogue().toUtf8().constData(), &db);
    const QString notIndexed = indexed ? QString() : QStringLiteral(" NOT INDEXED");
    const QString columns = Product::table().selectList();
    const QByteArray byCode =
        ("SELECT " + columns + " FROM products" + notIndexed + " WHERE code = ?1 LIMIT 1").toUtf8();
    const QByteArray byVariant = ("SELECT product_id FROM product_variants" + notIndexed +
                                  " WHERE active = 1 AND (code = ?1 OR barcode = ?1) LIMIT 1")
                                     .toUtf8();
    const QByteArray byId = ("SELECT " + columns + " FROM products WHERE id = ?1").toUtf8();
    sqlite3_stmt* code = nullptr;
    sqlite3_stmt* variant = nullptr;
    sqlite3_stmt* id = nullptr;
    sqlite3_prepare_v2(db, byCode.constData(), -1, &code, nullptr);
    sqlite3_prepare_v2(db, byVariant.constData(), -1, &variant, nullptr);
    sqlite3_prepare_v2(db, byId.constData(), -1, &id, nullptr);
    qint64 n = 0;
    for (auto _ : state) {
        const QString barcode = scanned(n++);
        std::optional<Product> found;
        bindText(code, 1, barcode);
        if (sqlite3_step(code) == SQLITE_ROW)
            found = readProductRow(code);
        sqlite3_reset(code);
        if (!found) {
            bindText(variant, 1, barcode);
            if (sqlite3_step(variant) == SQLITE_ROW) {
                sqlite3_bind_value(id, 1, sqlite3_column_value(variant, 0));
                if (sqlite3_step(id) == SQLITE_ROW)
                    found = readProductRow(id);
                sqlite3_reset(id);
            }
            sqlite3_reset(variant);
        }
        if (!found)
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(found);
    }
    sqlite3_finalize(code);
    sqlite3_finalize(variant);
    sqlite3_finalize(id);
    sqlite3_close(db);
}

void BM_FindByCode_RawSqlite(benchmark::State& state) {
    rawFind(state, true);
}

void BM_FindByCode_RawSqliteWithoutIndex(benchmark::State& state) {
    rawFind(state, false);
}

} // namespace

BENCHMARK(BM_FindByCode_Repository)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FindByCode_Session)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmptyWorkerCall)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FindByCode_RawSqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FindByCode_RawSqliteWithoutIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

LUMORA_BENCH_MAIN()
