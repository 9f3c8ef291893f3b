// The typed database layer against raw prepared SQLite statements doing the
// same work in the same run: a bulk insert in one transaction, and one page
// of a name search. Times are wall-clock (the typed layer works on its worker).

#include "core/db/app_database.h"
#include "core/utils/time_zone.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kProducts = 100'000;

QString productName(int i) {
    static const char* words[] = {"Tea", "Coffee", "Rice", "Sugar", "Milk", "Bread", "Soap", "Oil"};
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(words[i % 8])).arg(i);
}

ProductsCompanion companionFor(int i, const QDateTime& now) {
    auto c = ProductsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                       productName(i), 1.5 + i % 100);
    c.nameAr = QStringLiteral("منتج %1").arg(i);
    c.code = QStringLiteral("C%1").arg(i, 6, 10, QChar('0'));
    c.purchasePrice = 1.0 + i % 50;
    c.quantity = double(i % 40);
    c.categoryId = QStringLiteral("cat-%1").arg(i % 20);
    c.createdAt = now;
    c.updatedAt = now;
    return c;
}

void insertTyped(const QString& path, int count) {
    AppDatabase db(path);
    const QDateTime now = QDateTime::currentDateTime();
    await(db.transaction([&](Session& s) {
        for (int i = 0; i < count; ++i)
            s.insert(db.products(), companionFor(i, now));
    }));
}

sqlite3* openRaw(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    return db;
}

void insertRaw(const QString& path, int count) {
    sqlite3* db = openRaw(path);
    sqlite3_exec(db, Product::table().createTableSql().toUtf8().constData(), nullptr, nullptr,
                 nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO products (id, name, name_ar, code, selling_price, purchase_price, quantity, "
        "category_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &st, nullptr);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        bindText(st, 1, QUuid::createUuid().toString(QUuid::WithoutBraces));
        bindText(st, 2, productName(i));
        bindText(st, 3, QStringLiteral("منتج %1").arg(i));
        bindText(st, 4, QStringLiteral("C%1").arg(i, 6, 10, QChar('0')));
        sqlite3_bind_double(st, 5, 1.5 + i % 100);
        sqlite3_bind_double(st, 6, 1.0 + i % 50);
        sqlite3_bind_double(st, 7, double(i % 40));
        bindText(st, 8, QStringLiteral("cat-%1").arg(i % 20));
        sqlite3_bind_int64(st, 9, now);
        sqlite3_bind_int64(st, 10, now);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_InsertProducts_Typed(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        insertTyped(dir.filePath("bench.db"), kProducts);
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}

void BM_InsertProducts_RawSqlite(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        insertRaw(dir.filePath("bench.db"), kProducts);
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}

// One catalogue of 100,000 products shared by the page reads.
const QString& catalogue() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("catalogue.db");
        insertTyped(p, kProducts);
        return p;
    }();
    return path;
}

const QString kPageWhere =
    QStringLiteral("active = 1 AND (name LIKE ? OR code LIKE ? OR name_ar LIKE ?)");
const QString kSearch = QStringLiteral("%Sugar 12%");

void BM_SearchPage_Typed(benchmark::State& state) {
    AppDatabase db(catalogue());
    const Query query{
        .where = kPageWhere, .args = {kSearch, kSearch, kSearch}, .orderBy = "name", .limit = 20};
    for (auto _ : state) {
        auto rows = await(db.select(db.products(), query));
        if (rows.size() != 20)
            state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(rows);
    }
}

// Reads the same 28 columns into the same row struct, by hand.
void BM_SearchPage_RawSqlite(benchmark::State& state) {
    sqlite3* db = openRaw(catalogue());
    const QString sql = "SELECT " + Product::table().selectList() + " FROM products WHERE " +
                        kPageWhere + " ORDER BY name LIMIT 20";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    for (auto _ : state) {
        for (int i = 1; i <= 3; ++i)
            bindText(st, i, kSearch);
        QList<Product> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            rows.append(readProductRow(st));
        }
        sqlite3_reset(st);
        if (rows.size() != 20)
            state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(BM_InsertProducts_Typed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InsertProducts_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SearchPage_Typed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchPage_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    cacheLocalTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
