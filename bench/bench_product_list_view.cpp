// The product list screen over 1,000, 10,000 and 100,000 products, each step
// measured twice in the same run: "_Data" is the list's data path (state
// object and item model, every role of the rows a view would show read once
// through data()) against raw SQLite doing the same reads and writes by hand;
// "_View" is the whole screen (model, view and delegate on the offscreen
// platform) including the painting of its rows, which raw SQL does not do and
// which is reported beside it, not compared with it. The database is opened
// once per size, as the application opens it once at start-up.
//   first page: the list made until its first 20 rows are there (and, for
//           the view, drawn);
//   scroll: the page that brings the list to row 10,000 (half-way down a
//           smaller list; further pages on later rounds, a list made anew
//           when no page is left), with the rows before it already loaded; raw: the same page read
//           by key after the last loaded row, as the list reads it;
//   delete: a row there deleted (repository write, queued change) until the
//           list has taken it out; raw: the same write (row deactivated and
//           its change queued in one transaction). "settled_ms" adds the
//           list's re-read of its window around the rows shown that the write
//           starts (compared with the raw read of the same window by key,
//           BM_WindowReRead_Raw).
// Times are wall-clock (the database works on its own thread).

#include "core/sync/sync_queue_dao.h"
#include "core/utils/preferences.h"
#include "core/utils/time_zone.h"
#include "event_wait.h"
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

// What the products feature keeps open over a catalogue; `slot` tells apart
// lists that must not see each other's writes (each store has its own
// connection, so a write through one does not make the other read again).
struct Store {
    explicit Store(int count)
        : db(catalogue(count))
        , queue(db)
        , repository(db, queue)
        , preferences(folder.filePath("settings.ini"))
        , threshold(preferences)
        , categories(repository) {}

    AppDatabase db;
    SyncQueueDao queue;
    ProductRepository repository;
    QTemporaryDir folder;
    Preferences preferences;
    LowStockThresholdNotifier threshold;
    ProductCategoryListProvider categories;
};

enum class Slot { firstPage, scrolledView, scrolledData };

// The stores and the scrolled lists kept between benchmarks; emptied before
// the application object goes, since widgets and database workers must end
// while it is there.
std::map<std::pair<int, Slot>, std::unique_ptr<Store>>& stores() {
    static std::map<std::pair<int, Slot>, std::unique_ptr<Store>> kept;
    return kept;
}

Store& store(int count, Slot slot) {
    auto& s = stores()[{count, slot}];
    if (!s)
        s = std::make_unique<Store>(count);
    return *s;
}

// The screen over a catalogue, as the products feature builds it.
struct Screen {
    Screen(int count, Slot slot)
        : store(::store(count, slot))
        , screen({store.repository, store.db, store.threshold, store.categories}) {
        screen.resize(720, 720);
        screen.show();
    }

    ProductListModel& model() { return screen.model(); }
    ProductListNotifier& list() { return screen.list(); }
    bool idle() {
        const ProductListState& s = screen.list().state();
        return !s.isLoading && !s.isLoadingMore && !s.isRefreshing;
    }

    Store& store;
    ProductListScreen screen;
};

// The list's data path alone: the state object and the item model, no view.
struct ListData {
    ListData(int count, Slot slot)
        : store(::store(count, slot))
        , list(store.repository, store.db)
        , model(list, store.threshold, nullptr) {}

    bool idle() {
        const ProductListState& s = list.state();
        return !s.isLoading && !s.isLoadingMore && !s.isRefreshing;
    }
    // Every role of rows [first, last], read once as a delegate reads them.
    void readRows(int first, int last) {
        static const int roles[] = {Qt::DisplayRole,
                                    ProductListModel::IdRole,
                                    ProductListModel::CodeRole,
                                    ProductListModel::PriceTextRole,
                                    ProductListModel::QuantityTextRole,
                                    ProductListModel::StockStateRole,
                                    ProductListModel::StockLabelRole,
                                    ProductListModel::HasVariantsRole,
                                    ProductListModel::ExpiryDaysRole,
                                    ProductListModel::PictureRole};
        for (int row = std::max(0, first); row <= last && row < model.rowCount(); ++row)
            for (const int role : roles)
                benchmark::DoNotOptimize(model.data(model.index(row), role));
    }

    Store& store;
    ProductListNotifier list;
    ProductListModel model;
};

// Raw reads and writes of the list's work, by hand on a connection of its own.
class Raw {
public:
    explicit Raw(int count) {
        sqlite3_open(catalogue(count).toUtf8().constData(), &m_db);
        useApplicationJournal(m_db);
        const QString select = "SELECT " + Product::table().selectList() + " FROM products ";
        prepare(&m_page, select + "WHERE active = 1 ORDER BY name ASC LIMIT 20 OFFSET ?");
        prepare(&m_byKey, select + "WHERE active = 1 AND name >= ?1 "
                                   "ORDER BY name ASC, code ASC, name_ar ASC LIMIT ?2");
        prepare(&m_begin, "BEGIN");
        prepare(&m_commit, "COMMIT");
        prepare(&m_deactivate, "UPDATE products SET active = 0, synced = 0 WHERE id = ?1");
        prepare(&m_serverId, "SELECT server_id FROM products WHERE id = ?1");
        prepare(&m_queue, "INSERT INTO sync_queue (entity_type, entity_id, operation, payload, "
                          "endpoint, method, priority, idempotency_key, created_at) VALUES "
                          "('product', ?1, 'delete', ?2, ?3, 'DELETE', 0, ?4, ?5)");
        prepare(&m_restore, "UPDATE products SET active = 1 WHERE id = ?1");
        prepare(&m_unqueue, "DELETE FROM sync_queue WHERE entity_id = ?1");
    }
    ~Raw() {
        for (sqlite3_stmt* st : {m_page, m_byKey, m_begin, m_commit, m_deactivate, m_serverId,
                                 m_queue, m_restore, m_unqueue})
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }

    // The page at `offset` in name order.
    QList<Product> page(qint64 offset) {
        sqlite3_bind_int64(m_page, 1, offset);
        return rows(m_page);
    }
    // Up to `limit` rows from the name `from` on.
    QList<Product> byKey(const QString& from, qint64 limit) {
        bindText(m_byKey, 1, from);
        sqlite3_bind_int64(m_byKey, 2, limit);
        return rows(m_byKey);
    }
    // The repository's delete by hand: the row deactivated and its change
    // queued, in one transaction.
    void remove(const QString& id) {
        step(m_begin);
        bindText(m_deactivate, 1, id);
        step(m_deactivate);
        bindText(m_serverId, 1, id);
        QString target = id;
        if (sqlite3_step(m_serverId) == SQLITE_ROW &&
            sqlite3_column_type(m_serverId, 0) != SQLITE_NULL)
            target = QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(m_serverId, 0)));
        sqlite3_reset(m_serverId);
        bindText(m_queue, 1, id);
        bindText(m_queue, 2, QStringLiteral(R"({"id":"%1"})").arg(target));
        bindText(m_queue, 3, QStringLiteral("/product/delete"));
        bindText(m_queue, 4, QUuid::createUuid().toString(QUuid::WithoutBraces));
        sqlite3_bind_int64(m_queue, 5, QDateTime::currentSecsSinceEpoch());
        step(m_queue);
        step(m_commit);
    }
    // Undoes remove(), outside the time measured.
    void restore(const QString& id) {
        bindText(m_restore, 1, id);
        step(m_restore);
        bindText(m_unqueue, 1, id);
        step(m_unqueue);
    }

private:
    void prepare(sqlite3_stmt** st, const QString& sql) {
        sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, st, nullptr);
    }
    static void step(sqlite3_stmt* st) {
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    static QList<Product> rows(sqlite3_stmt* st) {
        QList<Product> rows;
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.append(readProductRow(st));
        sqlite3_reset(st);
        return rows;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_page = nullptr;
    sqlite3_stmt* m_byKey = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_deactivate = nullptr;
    sqlite3_stmt* m_serverId = nullptr;
    sqlite3_stmt* m_queue = nullptr;
    sqlite3_stmt* m_restore = nullptr;
    sqlite3_stmt* m_unqueue = nullptr;
};

// Row 10,000, or half-way down a smaller list, so that every scroll measured
// reads a further page (a list at its end reads nothing).
int scrollTarget(int count) {
    return std::min(count / 2, kScrollTarget);
}

// Whether `rows` loaded leave a further full page to read.
bool pageLeft(int rows, int count) {
    return rows + 20 <= count;
}

void BM_FirstPage_View(benchmark::State& state) {
    const int count = int(state.range(0));
    store(count, Slot::firstPage);
    for (auto _ : state) {
        Screen s(count, Slot::firstPage);
        if (!until([&] { return s.model().rowCount() == 20 && s.idle(); }))
            state.SkipWithError("first page not shown");
        QApplication::processEvents(); // the paint of the rows
    }
}

void BM_FirstPage_Data(benchmark::State& state) {
    const int count = int(state.range(0));
    store(count, Slot::firstPage);
    for (auto _ : state) {
        ListData d(count, Slot::firstPage);
        d.list.reload();
        if (!until([&] { return d.model.rowCount() == 20 && d.idle(); }))
            state.SkipWithError("first page not read");
        d.readRows(0, 19);
    }
}

void BM_FirstPage_Raw(benchmark::State& state) {
    Raw raw(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.page(0));
}

// Loads every page up to the last one before the target.
template <class L> void loadBeforeTarget(L& l, int count) {
    const int before = scrollTarget(count) - 20;
    until([&] { return l.idle() && l.model().rowCount() > 0; });
    while (l.model().rowCount() < before) {
        l.list().loadMore();
        until([&] { return l.idle(); });
    }
}

std::map<int, std::unique_ptr<Screen>> scrolledScreens;

// One screen per size with the pages before the target loaded; each
// iteration scrolls to the end, which asks for the next page. Made anew when
// the rows loaded leave no further page.
Screen& scrolledScreen(int count) {
    auto& s = scrolledScreens[count];
    if (s && !pageLeft(s->model().rowCount(), count))
        s.reset();
    if (!s) {
        s = std::make_unique<Screen>(count, Slot::scrolledView);
        loadBeforeTarget(*s, count);
    }
    return *s;
}

// The same without a view; the rows shown are the last ten loaded, as on
// the screen scrolled to its end.
struct ScrolledData : ListData {
    using ListData::ListData;
    ProductListModel& model() { return ListData::model; }
    ProductListNotifier& list() { return ListData::list; }
    void showEnd() {
        const int rows = ListData::model.rowCount();
        ListData::list.setVisibleRows(std::max(0, rows - 10), rows - 1);
    }
};

std::map<int, std::unique_ptr<ScrolledData>> scrolledLists;

ScrolledData& scrolledData(int count) {
    auto& d = scrolledLists[count];
    if (d && !pageLeft(d->model().rowCount(), count))
        d.reset();
    if (!d) {
        d = std::make_unique<ScrolledData>(count, Slot::scrolledData);
        d->ListData::list.reload();
        loadBeforeTarget(*d, count);
        d->showEnd();
        until([&] { return d->idle(); });
    }
    return *d;
}

void BM_ScrollToRow10k_View(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Screen& s = scrolledScreen(count);
        state.ResumeTiming();
        const int before = s.model().rowCount();
        QListView* view = s.screen.view();
        view->scrollToBottom();
        if (!until([&] { return s.idle() && s.model().rowCount() > before; }))
            state.SkipWithError("page not loaded");
        QApplication::processEvents();
        state.counters["rows"] = s.model().rowCount();
    }
}

void BM_ScrollToRow10k_Data(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ScrolledData& d = scrolledData(count);
        state.ResumeTiming();
        const int before = d.model().rowCount();
        d.list().loadMore();
        if (!until([&] { return d.idle() && d.model().rowCount() > before; }))
            state.SkipWithError("page not loaded");
        d.showEnd();
        d.readRows(before, d.model().rowCount() - 1);
        state.counters["rows"] = d.model().rowCount();
    }
}

void BM_ScrollToRow10k_Raw(benchmark::State& state) {
    const int count = int(state.range(0));
    Raw raw(count);
    // The list reads a further page from the last loaded row's name on.
    const QString from = raw.page(scrollTarget(count) - 21).first().name;
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.byKey(from, 21));
}

// Deletes a row near the end of `l`'s loaded rows; the time until it is
// out of the list is measured, and "settled_ms" until the re-read is done.
template <class L> void deleteRowThere(benchmark::State& state, L& l) {
    double settled = 0;
    for (auto _ : state) {
        const int row = l.model().rowCount() - 10;
        const QString id = l.model().productAt(row).id;
        QElapsedTimer clock;
        clock.start();
        bool removed = false;
        auto task = l.list().deleteProduct(id);
        [](QCoro::Task<void> t, bool& flag) -> QCoro::Task<void> {
            co_await t;
            flag = true;
        }(std::move(task), removed);
        // The row there is another one (the re-read the write starts may
        // already have filled the window's end again).
        if (!until([&] {
                return removed &&
                       (l.model().rowCount() <= row || l.model().productAt(row).id != id);
            })) {
            state.SkipWithError("row not removed");
            break;
        }
        QApplication::processEvents();
        state.PauseTiming();
        until([&] { return l.idle(); });
        settled += clock.nsecsElapsed() / 1e6;
        state.ResumeTiming();
    }
    state.counters["settled_ms"] = benchmark::Counter(settled, benchmark::Counter::kAvgIterations);
}

void BM_DeleteRowThere_View(benchmark::State& state) {
    deleteRowThere(state, scrolledScreen(int(state.range(0))));
}

void BM_DeleteRowThere_Data(benchmark::State& state) {
    deleteRowThere(state, scrolledData(int(state.range(0))));
}

void BM_DeleteRowThere_Raw(benchmark::State& state) {
    const int count = int(state.range(0));
    Raw raw(count);
    const QString id = raw.page(std::max(0, scrollTarget(count) - 30)).first().id;
    for (auto _ : state) {
        raw.remove(id);
        state.PauseTiming();
        raw.restore(id);
        state.ResumeTiming();
    }
}

// The raw re-read after a write: the rows shown and a page either side (60
// rows), from the first one's name on, as the list reads them.
void BM_WindowReRead_Raw(benchmark::State& state) {
    const int count = int(state.range(0));
    Raw raw(count);
    const QString from = raw.page(std::max(0, scrollTarget(count) - 60)).first().name;
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.byKey(from, 60));
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_FirstPage_View)->Apply(sizes)->Iterations(5);
BENCHMARK(BM_FirstPage_Data)->Apply(sizes)->Iterations(20);
BENCHMARK(BM_FirstPage_Raw)->Apply(sizes);
BENCHMARK(BM_ScrollToRow10k_View)->Apply(sizes)->Iterations(5);
BENCHMARK(BM_ScrollToRow10k_Data)->Apply(sizes)->Iterations(5);
BENCHMARK(BM_ScrollToRow10k_Raw)->Apply(sizes);
BENCHMARK(BM_DeleteRowThere_View)->Apply(sizes)->Iterations(5);
BENCHMARK(BM_DeleteRowThere_Data)->Apply(sizes)->Iterations(5);
BENCHMARK(BM_DeleteRowThere_Raw)->Apply(sizes)->Iterations(20);
BENCHMARK(BM_WindowReRead_Raw)->Apply(sizes);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    cacheLocalTimeZone();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The screens and lists before the stores they read, all before the
    // application object.
    scrolledScreens.clear();
    scrolledLists.clear();
    stores().clear();
    return 0;
}
