// A first pull of N products (25,000, 100,000, 200,000, 500,000) from the loopback
// tenant server (TLS, pages of 200, JSON answers) into an empty database,
// against the same rows written by raw prepared SQLite statements in one
// transaction, with the same indexes on products and the same trigram search
// index kept by the same triggers. The server runs on a thread of its own and makes
// each page's text when asked, so the process holds one page at a time and the timing is the
// application's; the server thread's own CPU time is reported apart (server_cpu_ms), and the
// database thread's beside the main thread's (db_thread_cpu_ms, of which db_thread_sys_ms in the
// kernel; "CPU" is the main thread's). written_MB: the bytes each side wrote to the disk (the
// file's pages and its journal's), as the kernel counts them for the process.
// Memory: the peak resident size of each run and its growth over the resident size at the start of
// the run (rss_growth_B_per_product). Within one process the first run's growth includes fixed
// costs (the allocator's arenas, SQLite's caches); bench/pull_memory_slope runs each size in a
// process of its own and prints the peak's slope between sizes, bytes per product.

#include "core/utils/time_zone.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"
#include "support/sync_test_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <ctime>
#include <unistd.h>

namespace {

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

// One product as the server writes it.
void appendProductJson(QByteArray& out, int i) {
    out += "{\"id\":" + QByteArray::number(i) + ",\"name\":{\"en\":\"" + productName(i).toUtf8() +
           "\",\"ar\":\"" + productNameAr(i).toUtf8() + "\"},\"product_code\":\"" +
           productCode(i).toUtf8() + "\",\"selling_price\":" + QByteArray::number(sellingPrice(i)) +
           ",\"purchase_price\":" + QByteArray::number(purchasePrice(i)) +
           ",\"quantity\":" + QByteArray::number(quantity(i)) +
           ",\"discount_type\":\"flat\",\"reorder_level\":5,\"version\":1}";
}

// One page of a catalogue of `total` products, made on request.
FakeHandler productPages(int total) {
    return [total](const RecordedRequest& request) {
        const int page = request.query.queryItemValue(QStringLiteral("offset")).toInt();
        QByteArray body = "{\"products\":[";
        for (int i = (page - 1) * kPage + 1; i <= std::min(page * kPage, total); ++i) {
            if (body.size() > 13)
                body += ',';
            appendProductJson(body, i);
        }
        body += "],\"total\":" + QByteArray::number(total) + '}';
        return FakeResponse::text(200, body, "application/json");
    };
}

// Resident memory in kB: "VmHWM" (peak since the last reset) or "VmRSS".
qint64 residentKb(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Bytes this process has caused to be written to storage ("write_bytes" of
// /proc/self/io): the database file's and its journals' pages.
qint64 storageWrittenBytes() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    // Less what was truncated before it reached the disk (deleted temporary
    // files: the statement journals).
    qint64 written = 0;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("write_bytes:"))
            written += line.mid(12).trimmed().toLongLong();
        else if (line.startsWith("cancelled_write_bytes:"))
            written -= line.mid(22).trimmed().toLongLong();
    }
    return written;
}

// CPU time of this process's thread named `name` (the database worker), in
// ms: user and system time, or (`systemOnly`) the time in the kernel.
double namedThreadCpuMs(const QByteArray& name, bool systemOnly = false) {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        // Fields 14 and 15 (user and system time) follow the name in parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        const double ticks =
            (systemOnly ? 0.0 : fields.value(11).toDouble()) + fields.value(12).toDouble();
        return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }
    return 0;
}

// Runs the fixture's server on a thread of its own while it lives, then
// hands it back to the main thread for its destruction.
class ServerThread {
public:
    explicit ServerThread(FakeTenantServer& server)
        : m_server(server) {
        m_thread.start();
        m_server.moveToThread(&m_thread);
        m_startCpu = cpuMs();
    }
    ~ServerThread() {
        QThread* main = QThread::currentThread();
        QMetaObject::invokeMethod(
            &m_server, [this, main] { m_server.moveToThread(main); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // CPU time the server thread spent since it started.
    double cpuMsSinceStart() { return cpuMs() - m_startCpu; }

private:
    double cpuMs() {
        double ms = 0;
        QMetaObject::invokeMethod(
            &m_server, [&ms] { ms = threadCpuMs(); }, Qt::BlockingQueuedConnection);
        return ms;
    }

    FakeTenantServer& m_server;
    QThread m_thread;
    double m_startCpu = 0;
};

// Arguments: the number of products, and whether the server keeps a deletion
// feed (without one, a reading of more than one page is proven by a second
// reading that holds the same records).
void BM_FirstProductPull_Service(benchmark::State& state) {
    const int products = int(state.range(0));
    const bool feed = state.range(1) != 0;
    qint64 peak = 0;
    qint64 growth = 0;
    double serverMs = 0;
    double writerMs = 0;
    double writerSystemMs = 0;
    qint64 written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<SyncTestFixture>(1.0);
        fixture->serve("/product/list", productPages(products));
        // The deletion feed a reading asks before and after its pages.
        if (feed)
            fixture->serveDeletions({});
        else
            fixture->serve("/sync/deletions",
                           FakeResponse::json(404, JsonObject{{"message", "Not found"}}));
        auto server = std::make_unique<ServerThread>(fixture->api.server);
        resetPeakResident();
        const qint64 start = residentKb("VmRSS");
        const double writerStart = namedThreadCpuMs("database");
        const double writerSystemStart = namedThreadCpuMs("database", true);
        const qint64 writtenStart = storageWrittenBytes();
        state.ResumeTiming();

        await(fixture->service->syncProducts());

        state.PauseTiming();
        const qint64 runPeak = residentKb("VmHWM");
        peak = std::max(peak, runPeak);
        growth = std::max(growth, runPeak - start);
        serverMs += server->cpuMsSinceStart();
        writerMs += namedThreadCpuMs("database") - writerStart;
        writerSystemMs += namedThreadCpuMs("database", true) - writerSystemStart;
        written += storageWrittenBytes() - writtenStart;
        server.reset();
        const qint64 rows =
            await(fixture->db.run([](Session& s) { return s.count(Product::table()); }));
        if (rows != products)
            state.SkipWithError("not every product was written");
        fixture.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * products);
    state.counters["peak_rss_kB"] = double(peak);
    state.counters["rss_growth_B_per_product"] = double(growth) * 1024 / products;
    state.counters["server_cpu_ms"] = serverMs / double(state.iterations());
    state.counters["db_thread_cpu_ms"] = writerMs / double(state.iterations());
    state.counters["db_thread_sys_ms"] = writerSystemMs / double(state.iterations());
    state.counters["written_MB"] = double(written) / double(state.iterations()) / (1 << 20);
}

// The columns the pull writes for these items, by hand.
void insertRaw(const QString& path, int products) {
    // The process's settings, as the application makes them.
    configureSqlite();
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    useApplicationJournal(db);
    sqlite3_exec(db, Product::table().createTableSql().toUtf8().constData(), nullptr, nullptr,
                 nullptr);
    // The indexes the application's file holds on products, and its trigram
    // search index with the triggers that keep it, kept up by both sides.
    for (const IndexDefinition& index : AppDatabase::allIndexes())
        if (index.table == Product::table().actualTableName())
            sqlite3_exec(db, index.createSql().toUtf8().constData(), nullptr, nullptr, nullptr);
    for (const SchemaObject& object : AppDatabase::productSearch().schemaObjects())
        sqlite3_exec(db, object.createSql.toUtf8().constData(), nullptr, nullptr, nullptr);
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
    for (int i = 1; i <= products; ++i) {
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
    const int products = int(state.range(0));
    qint64 peak = 0;
    qint64 written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        resetPeakResident();
        const qint64 writtenStart = storageWrittenBytes();
        state.ResumeTiming();
        insertRaw(dir.filePath("bench.db"), products);
        state.PauseTiming();
        written += storageWrittenBytes() - writtenStart;
        peak = std::max(peak, residentKb("VmHWM"));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * products);
    state.counters["peak_rss_kB"] = double(peak);
    state.counters["written_MB"] = double(written) / double(state.iterations()) / (1 << 20);
}

constexpr std::initializer_list<int> productCounts{25'000, 100'000, 200'000, 500'000};

void sizes(benchmark::internal::Benchmark* bench) {
    bench->ArgName("products");
    for (const int products : productCounts)
        bench->Arg(products);
}

void sizesAndFeeds(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"products", "feed"});
    for (const int products : productCounts)
        for (const int feed : {1, 0})
            bench->Args({products, feed});
}

} // namespace

BENCHMARK(BM_FirstProductPull_Service)
    ->Apply(sizesAndFeeds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_FirstProductPull_RawSqlite)
    ->Apply(sizes)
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
