// The product list screen (model, view and delegate on the offscreen
// platform) over 1,000, 10,000 and 100,000 products, each step against the
// same page read by raw SQLite in the same run:
//   first page: the screen made and shown until its first 20 rows are drawn;
//   scroll: the page that brings the list to row 10,000 (or to its end), with
//           the rows before it already loaded;
//   delete: a row there deleted (repository write, queued change) until the
//           list has taken it out; "settled_ms" adds the list's re-read of its
//           window around the rows shown that the write starts (compared
//           with the raw read of the same window by key, BM_WindowReRead_Raw).
// Times are wall-clock (the database works on its own thread).

#include "core/sync/sync_queue_dao.h"
#include "core/utils/preferences.h"
#include "core/utils/time_zone.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/low_stock_threshold_notifier.h"
#include "features/products/providers/product_category_list_provider.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/products/ui/models/product_list_model.h"
#include "features/products/ui/screens/product_list_screen.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QListView>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kScrollTarget = 10'000;

QString productName(int i) {
    static const char* words[] = {"Tea", "Coffee", "Rice", "Sugar", "Milk", "Bread", "Soap", "Oil"};
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(words[i % 8])).arg(i);
}

// A catalogue file of `count` active products, made once per size.
QString catalogue(int count) {
    static QTemporaryDir dir;
    static QMap<int, QString> made;
    if (made.contains(count))
        return made[count];
    const QString path = dir.filePath(QStringLiteral("catalogue-%1.db").arg(count));
    AppDatabase db(path);
    const QDateTime now = QDateTime::currentDateTime();
    await(db.transaction([&](Session& s) {
        for (int i = 0; i < count; ++i) {
            auto c = ProductsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                               productName(i), 1.5 + i % 100);
            c.code = QStringLiteral("C%1").arg(i, 6, 10, QChar('0'));
            c.quantity = i % 30;
            c.createdAt = now;
            c.updatedAt = now;
            s.insert(db.products(), c);
        }
    }));
    db.close();
    made[count] = path;
    return path;
}

// The screen over a catalogue, as the products feature builds it.
struct Screen {
    explicit Screen(int count)
        : db(catalogue(count))
        , queue(db)
        , repository(db, queue)
        , preferences(folder.filePath("settings.ini"))
        , threshold(preferences)
        , categories(repository)
        , screen({repository, db, threshold, categories}) {
        screen.resize(720, 720);
        screen.show();
    }

    ProductListModel& model() { return screen.model(); }
    bool idle() {
        const ProductListState& s = screen.list().state();
        return !s.isLoading && !s.isLoadingMore && !s.isRefreshing;
    }

    AppDatabase db;
    SyncQueueDao queue;
    ProductRepository repository;
    QTemporaryDir folder;
    Preferences preferences;
    LowStockThresholdNotifier threshold;
    ProductCategoryListProvider categories;
    ProductListScreen screen;
};

// Waits for `done`, handling events as they come (no polling interval, so
// the time measured is the time taken); false after two minutes.
template <class F> bool until(F done) {
    QDeadlineTimer deadline(120'000);
    QTimer heartbeat;
    heartbeat.start(100);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The raw page read: the same query by hand at `offset`.
struct RawPage {
    explicit RawPage(int count) {
        sqlite3_open(catalogue(count).toUtf8().constData(), &db);
        const QString sql = "SELECT " + Product::table().selectList() +
                            " FROM products WHERE active = 1 ORDER BY name ASC LIMIT 20 OFFSET ?";
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    }
    ~RawPage() {
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    QList<Product> read(qint64 offset) {
        sqlite3_bind_int64(st, 1, offset);
        QList<Product> rows;
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.append(readProductRow(st));
        sqlite3_reset(st);
        return rows;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
};

int scrollTarget(int count) {
    return std::min(count, kScrollTarget);
}

void BM_FirstPage_View(benchmark::State& state) {
    const int count = int(state.range(0));
    catalogue(count);
    for (auto _ : state) {
        Screen s(count);
        if (!until([&] { return s.model().rowCount() == 20 && s.idle(); }))
            state.SkipWithError("first page not shown");
        QApplication::processEvents(); // the paint of the rows
    }
}

void BM_FirstPage_Raw(benchmark::State& state) {
    RawPage raw(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.read(0));
}

// One screen per size with every page up to the last one before the target
// loaded; each iteration scrolls to the end, which asks for the next page.
Screen& scrolledScreen(int count) {
    static std::map<int, std::unique_ptr<Screen>> screens;
    auto& s = screens[count];
    if (!s) {
        s = std::make_unique<Screen>(count);
        const int before = scrollTarget(count) - 20;
        until([&] { return s->idle() && s->model().rowCount() > 0; });
        while (s->model().rowCount() < before) {
            s->screen.list().loadMore();
            until([&] { return s->idle(); });
        }
    }
    return *s;
}

void BM_ScrollToRow10k_View(benchmark::State& state) {
    const int count = int(state.range(0));
    Screen& s = scrolledScreen(count);
    for (auto _ : state) {
        const int before = s.model().rowCount();
        QListView* view = s.screen.view();
        view->scrollToBottom();
        if (!until([&] {
                return s.idle() &&
                       (s.model().rowCount() > before || !s.screen.list().state().hasMore);
            }))
            state.SkipWithError("page not loaded");
        QApplication::processEvents();
        state.counters["rows"] = s.model().rowCount();
    }
}

void BM_ScrollToRow10k_Raw(benchmark::State& state) {
    const int count = int(state.range(0));
    RawPage raw(count);
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.read(scrollTarget(count) - 20));
}

void BM_DeleteRowThere_View(benchmark::State& state) {
    const int count = int(state.range(0));
    Screen& s = scrolledScreen(count);
    double settled = 0;
    for (auto _ : state) {
        const int row = s.model().rowCount() - 10;
        const QString id = s.model().productAt(row).id;
        QElapsedTimer clock;
        clock.start();
        bool removed = false;
        auto task = s.screen.list().deleteProduct(id);
        [](QCoro::Task<void> t, bool& flag) -> QCoro::Task<void> {
            co_await t;
            flag = true;
        }(std::move(task), removed);
        // The row there is another one (the re-read the write starts may
        // already have filled the window's end again).
        if (!until([&] {
                return removed &&
                       (s.model().rowCount() <= row || s.model().productAt(row).id != id);
            })) {
            state.SkipWithError("row not removed");
            break;
        }
        QApplication::processEvents();
        state.PauseTiming();
        until([&] { return s.idle(); });
        settled += clock.nsecsElapsed() / 1e6;
        state.ResumeTiming();
    }
    state.counters["settled_ms"] = benchmark::Counter(settled, benchmark::Counter::kAvgIterations);
}

void BM_DeleteRowThere_Raw(benchmark::State& state) {
    const int count = int(state.range(0));
    RawPage raw(count);
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.read(scrollTarget(count) - 20));
}

// The raw re-read after a write: the rows shown and a page either side (60
// rows), from the first one's name on, as the list reads them.
void BM_WindowReRead_Raw(benchmark::State& state) {
    const int count = int(state.range(0));
    sqlite3* db = nullptr;
    sqlite3_open(catalogue(count).toUtf8().constData(), &db);
    const QString sql = "SELECT " + Product::table().selectList() +
                        " FROM products WHERE active = 1 AND name >= ? "
                        "ORDER BY name ASC, code ASC, name_ar ASC LIMIT 60";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    RawPage raw(count);
    const QString from = raw.read(std::max(0, scrollTarget(count) - 60)).first().name;
    for (auto _ : state) {
        bindText(st, 1, from);
        QList<Product> rows;
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.append(readProductRow(st));
        sqlite3_reset(st);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_FirstPage_View)->Apply(sizes)->Iterations(5);
BENCHMARK(BM_FirstPage_Raw)->Apply(sizes);
BENCHMARK(BM_ScrollToRow10k_View)->Apply(sizes)->Iterations(5);
BENCHMARK(BM_ScrollToRow10k_Raw)->Apply(sizes);
BENCHMARK(BM_DeleteRowThere_View)->Apply(sizes)->Iterations(5);
BENCHMARK(BM_DeleteRowThere_Raw)->Apply(sizes);
BENCHMARK(BM_WindowReRead_Raw)->Apply(sizes);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    cacheLocalTimeZone();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
