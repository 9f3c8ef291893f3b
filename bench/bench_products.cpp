// The product repository's page reads against raw prepared SQLite statements
// running the same query in the same run, over 100,000 products: the first
// page by name, a searched page and a page 2,000 rows deep. Then the product
// list's state scrolled through 50 pages, with the process's resident memory.
// Times are wall-clock (the repository works on the database worker).

#include "core/sync/sync_queue_dao.h"
#include "core/utils/time_zone.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/product_list_notifier.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kProducts = 100'000;

QString productName(int i) {
    static const char* words[] = {"Tea", "Coffee", "Rice", "Sugar", "Milk", "Bread", "Soap", "Oil"};
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(words[i % 8])).arg(i);
}

const QString& catalogue() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("catalogue.db");
        AppDatabase db(p);
        const QDateTime now = QDateTime::currentDateTime();
        await(db.transaction([&](Session& s) {
            for (int i = 0; i < kProducts; ++i) {
                auto c =
                    ProductsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                              productName(i), 1.5 + i % 100);
                c.nameAr = QStringLiteral("منتج %1").arg(i);
                c.code = QStringLiteral("C%1").arg(i, 6, 10, QChar('0'));
                c.createdAt = now;
                c.updatedAt = now;
                s.insert(db.products(), c);
            }
        }));
        return p;
    }();
    return path;
}

struct Case {
    ProductPageQuery query;
    // The same query as raw SQL with its arguments.
    QString where;
    QStringList args;
};

Case pageCase(int which) {
    switch (which) {
    case 1:
        return {{.search = QString("Sugar 12")},
                "active = 1 AND (name LIKE ?1 OR code LIKE ?1 OR name_ar LIKE ?1)",
                {"%Sugar 12%"}};
    case 2:
        return {{.offset = 2000}, "active = 1", {}};
    default:
        return {{}, "active = 1", {}};
    }
}

void BM_Page_Repository(benchmark::State& state) {
    AppDatabase db(catalogue());
    SyncQueueDao queue(db);
    ProductRepository repository(db, queue);
    const Case c = pageCase(int(state.range(0)));
    for (auto _ : state) {
        auto rows = await(repository.getPage(c.query));
        if (rows.size() != 20)
            state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(rows);
    }
}

void BM_Page_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(catalogue().toUtf8().constData(), &db);
    const Case c = pageCase(int(state.range(0)));
    const QString sql = "SELECT " + Product::table().selectList() + " FROM products WHERE " +
                        c.where + " ORDER BY name ASC LIMIT 20 OFFSET " +
                        QString::number(c.query.offset);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < c.args.size(); ++i) {
            const QByteArray utf8 = c.args[i].toUtf8();
            sqlite3_bind_text(st, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        QList<Product> rows;
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.append(readProductRow(st));
        sqlite3_reset(st);
        if (rows.size() != 20)
            state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

double residentMegabytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// The list state loading 50 pages one after another, as scrolling asks for them.
void BM_Scroll50Pages(benchmark::State& state) {
    AppDatabase db(catalogue());
    SyncQueueDao queue(db);
    ProductRepository repository(db, queue);
    const double before = residentMegabytes();
    for (auto _ : state) {
        ProductListNotifier list(repository, db);
        list.reload();
        for (int page = 1; page < 50; ++page) {
            if (!QTest::qWaitFor(
                    [&] { return !list.state().isLoading && !list.state().isLoadingMore; }))
                state.SkipWithError("page did not load");
            list.loadMore();
        }
        if (!QTest::qWaitFor([&] { return !list.state().isLoadingMore; }))
            state.SkipWithError("page did not load");
        if (list.state().products.size() != 1000)
            state.SkipWithError("wrong row count");
        state.counters["rss_mb"] = residentMegabytes();
    }
    state.counters["rss_before_mb"] = before;
}

} // namespace

BENCHMARK(BM_Page_Repository)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Page_RawSqlite)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scroll50Pages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
    cacheLocalTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
