// 10,000 queued changes pushed to the fake tenant server on loopback TLS, as
// brand creations (through the batch route) and as brand updates (one request
// each), in passes of SyncQueueDao::claimedPerPass changes: changes per second
// for the whole push (claims, translation, the requests, local effects,
// settling and the reports), the local time (local_ms: the push less the
// waits for the server's answers, the database thread's work done while a
// request was out counted back in; db_thread_ms is that thread's whole
// working time), and beside it the same queue work in plain SQLite on a file
// of the same schema and content: the claims, the look-ups (an answered
// server id held by another brand; a record's earlier changes still out), the
// translation's reads and the outcome writes, in the same transactions with
// the same disk waits, and (raw_sql_rollback_journal_ms) the same with the
// rollback journal the file kept before, every commit waiting for the disk.
// Every figure is the mean over the rounds, but the rollback journal's, run
// once.

#include "core/data/repository_support.h"
#include "core/utils/time_zone.h"
#include "support/sync_test_context.h"
#include "support/sync_test_records.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <optional>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kChanges = 10'000;

using Clock = std::chrono::steady_clock;

// Spans of time, from and to, in nanoseconds of the steady clock.
using Spans = QList<std::pair<qint64, qint64>>;

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// `spans` sorted and merged where they overlap.
Spans merged(Spans spans) {
    std::sort(spans.begin(), spans.end());
    Spans out;
    for (const auto& span : spans) {
        if (!out.isEmpty() && span.first <= out.last().second)
            out.last().second = std::max(out.last().second, span.second);
        else
            out.append(span);
    }
    return out;
}

// The time in `waits` when no span of `busy` ran.
qint64 idleWithin(const Spans& waits, const Spans& busy) {
    const Spans w = merged(waits);
    const Spans b = merged(busy);
    qint64 idle = 0;
    qsizetype j = 0;
    for (const auto& [from, to] : w) {
        qint64 at = from;
        while (j < b.size() && b[j].second <= at)
            ++j;
        for (qsizetype k = j; k < b.size() && b[k].first < to; ++k) {
            if (b[k].first > at)
                idle += b[k].first - at;
            at = std::max(at, b[k].second);
        }
        if (at < to)
            idle += to - at;
    }
    return idle;
}

// The tenant client, keeping when each request waited for its answer.
class TimedClient : public HttpClient {
public:
    explicit TimedClient(std::shared_ptr<HttpClient> inner)
        : HttpClient(inner->environment(), inner->options())
        , m_inner(std::move(inner)) {}

    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        const qint64 from = nowNs();
        auto sending = m_inner->send(std::move(request));
        HttpResponse response = co_await std::move(sending);
        waits.append({from, nowNs()});
        co_return response;
    }

    Spans waits;

private:
    std::shared_ptr<HttpClient> m_inner;
};

// When the database's thread ran: the delivery of each of its events (the
// jobs the application posts to it), as the application object delivers
// them. One thread is watched at a time.
class BusySpans {
public:
    explicit BusySpans(AppDatabase& db) {
        QThread* thread = await(db.run([](Session&) { return QThread::currentThread(); }));
        QMutexLocker lock(&s_mutex);
        s_spans.clear();
        s_watched = thread;
    }
    ~BusySpans() {
        QMutexLocker lock(&s_mutex);
        s_watched = nullptr;
    }
    BusySpans(const BusySpans&) = delete;
    BusySpans& operator=(const BusySpans&) = delete;

    static Spans spans() {
        QMutexLocker lock(&s_mutex);
        return s_spans;
    }

    // Delivers `event` to `receiver`, keeping its span when the receiver
    // lives on the watched thread.
    static bool deliver(QObject* receiver, const std::function<bool()>& delivery) {
        if (receiver->thread() != s_watched.loadAcquire())
            return delivery();
        const qint64 from = nowNs();
        const bool done = delivery();
        QMutexLocker lock(&s_mutex);
        s_spans.append({from, nowNs()});
        return done;
    }

private:
    static inline QMutex s_mutex;
    static inline Spans s_spans;
    static inline QAtomicPointer<QThread> s_watched;
};

class TimingApplication : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        return BusySpans::deliver(receiver,
                                  [&] { return QCoreApplication::notify(receiver, event); });
    }
};

enum class Kind { creations, updates };

// Queues kChanges changes of `kind`; the updated brands are known to the server.
void queueChanges(AppDatabase& db, Kind kind) {
    await(db.transaction([kind](Session& s) {
        for (int i = 0; i < kChanges; ++i) {
            if (kind == Kind::creations) {
                const QString id = sync_records::brand(s);
                queueChange(s, "brand", id,
                            {.operation = "create", .endpoint = "/brand/store", .method = "POST"},
                            JsonObject{{"local_id", id}, {"name", "Brand"}});
            } else {
                const QString id = sync_records::brand(s, QString::number(i + 1));
                queueChange(s, "brand", id,
                            {.operation = "update", .endpoint = "/brand/update", .method = "PUT"},
                            JsonObject{{"id", id}, {"name", "Brand " + QString::number(i)}});
            }
        }
    }));
}

// The plain SQLite side: one prepared statement, bound and stepped.
class Raw {
public:
    explicit Raw(const QString& path) { sqlite3_open(path.toUtf8().constData(), &m_db); }
    ~Raw() {
        for (sqlite3_stmt* st : m_statements)
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    void exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr);
        m_statements.append(st);
        return st;
    }
    static void bind(sqlite3_stmt* st, int i, const QByteArray& text) {
        sqlite3_bind_text(st, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    static void run(sqlite3_stmt* st) {
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_reset(st);
    }

private:
    sqlite3* m_db = nullptr;
    QList<sqlite3_stmt*> m_statements;
};

// The queue writes of a push over the queue at `path`, in plain SQLite, a
// pass of SyncQueueDao::claimedPerPass rows at a time: the pass's claim (its
// rows read after the last row claimed and marked, in one transaction that
// waits for the disk), then for creations a transaction without disk wait per
// 200 rows asking, per row, whether another brand holds the answered server
// id, marking the brand synced, storing its server id and completing the
// row; for updates, per row, the look-up of the record's earlier changes
// still out (the order changes go in), the read of the brand's server id and
// a transaction without disk wait marking it synced and completing the row.
// Nanoseconds.
qint64 rawQueueWrites(const QString& path, Kind kind, bool rollbackJournal) {
    QElapsedTimer timer;
    timer.start();
    Raw raw(path);
    raw.exec(rollbackJournal ? "PRAGMA journal_mode = DELETE" : "PRAGMA journal_mode = WAL");
    raw.exec("PRAGMA synchronous = FULL");
    // Outcomes wait for the disk when the file keeps a rollback journal.
    const char* outcomeSync =
        rollbackJournal ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL";
#define NEXT_SENDABLE                                                                              \
    "SELECT id FROM sync_queue WHERE +status IN ('pending', 'failed') AND retry_count < 10 AND "   \
    "endpoint <> '' AND (priority, created_at, id) > (?1, ?2, ?3) ORDER BY priority ASC, "         \
    "created_at ASC, id ASC LIMIT ?4"
    sqlite3_stmt* claim =
        raw.prepare("SELECT id, entity_id, payload, priority, created_at FROM sync_queue WHERE id "
                    "IN (" NEXT_SENDABLE ") ORDER BY priority ASC, created_at ASC, id ASC");
    sqlite3_stmt* mark = raw.prepare("UPDATE sync_queue SET status = 'in_progress', error_message "
                                     "= NULL WHERE id IN (" NEXT_SENDABLE ")");
#undef NEXT_SENDABLE
    sqlite3_stmt* complete = raw.prepare(
        "UPDATE sync_queue SET status = 'completed', error_message = NULL WHERE id = ?");
    sqlite3_stmt* synced = raw.prepare("UPDATE brands SET synced = 1 WHERE id = ?");
    sqlite3_stmt* serverId = raw.prepare("UPDATE brands SET server_id = ?2 WHERE id = ?1");
    sqlite3_stmt* holder =
        raw.prepare("SELECT id FROM brands WHERE server_id = ? AND id <> ? LIMIT 1");
    sqlite3_stmt* lookup = raw.prepare("SELECT server_id FROM brands WHERE id = ? LIMIT 2");
    sqlite3_stmt* earlier = raw.prepare(
        "SELECT id FROM sync_queue WHERE entity_type = 'brand' AND entity_id = ?1 AND (status = "
        "'in_progress' OR (status IN ('pending', 'failed') AND retry_count < 10 AND endpoint <> "
        "'')) AND (created_at < ?2 OR (created_at = ?2 AND id < ?3)) ORDER BY id");

    struct Row {
        qint64 id;
        QByteArray entityId;
        QByteArray payload;
        qint64 priority;
        qint64 createdAt;
    };
    qint64 answered = 0;
    std::optional<Row> last;
    for (;;) {
        const auto bindNext = [&](sqlite3_stmt* st) {
            sqlite3_bind_int64(st, 1, last ? last->priority : -1);
            sqlite3_bind_int64(st, 2, last ? last->createdAt : 0);
            sqlite3_bind_int64(st, 3, last ? last->id : 0);
            sqlite3_bind_int64(st, 4, SyncQueueDao::claimedPerPass);
        };
        QList<Row> rows;
        raw.exec("PRAGMA synchronous = FULL");
        raw.exec("BEGIN");
        bindNext(claim);
        while (sqlite3_step(claim) == SQLITE_ROW)
            rows.append({sqlite3_column_int64(claim, 0),
                         QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(claim, 1))),
                         QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(claim, 2))),
                         sqlite3_column_int64(claim, 3), sqlite3_column_int64(claim, 4)});
        sqlite3_reset(claim);
        bindNext(mark);
        Raw::run(mark);
        raw.exec("COMMIT");
        if (rows.isEmpty())
            break;
        last = rows.last();

        raw.exec(outcomeSync);
        if (kind == Kind::creations) {
            for (qsizetype from = 0; from < rows.size(); from += BatchBounds::maxRows) {
                raw.exec("BEGIN");
                for (qsizetype i = from; i < std::min(rows.size(), from + BatchBounds::maxRows);
                     ++i) {
                    const QByteArray id = QByteArray::number(++answered);
                    Raw::bind(holder, 1, id);
                    Raw::bind(holder, 2, rows[i].entityId);
                    Raw::run(holder);
                    Raw::bind(synced, 1, rows[i].entityId);
                    Raw::run(synced);
                    Raw::bind(serverId, 1, rows[i].entityId);
                    Raw::bind(serverId, 2, id);
                    Raw::run(serverId);
                    sqlite3_bind_int64(complete, 1, rows[i].id);
                    Raw::run(complete);
                }
                raw.exec("COMMIT");
            }
        } else {
            for (const Row& row : rows) {
                Raw::bind(earlier, 1, row.entityId);
                sqlite3_bind_int64(earlier, 2, row.createdAt);
                sqlite3_bind_int64(earlier, 3, row.id);
                Raw::run(earlier);
                Raw::bind(lookup, 1, row.entityId);
                Raw::run(lookup);
                raw.exec("BEGIN");
                Raw::bind(synced, 1, row.entityId);
                Raw::run(synced);
                sqlite3_bind_int64(complete, 1, row.id);
                Raw::run(complete);
                raw.exec("COMMIT");
            }
        }
    }
    raw.exec("PRAGMA synchronous = FULL");
    return timer.nsecsElapsed();
}

// The same queue, on a file of its own, for the plain SQLite side; with
// `rollbackJournal`, in the rollback journal, every commit waiting for the
// disk.
qint64 rawQueueWritesOfCopy(Kind kind, bool rollbackJournal) {
    QTemporaryDir folder;
    const QString path = folder.filePath("raw.db");
    {
        AppDatabase db(path);
        queueChanges(db, kind);
        db.close();
    }
    return rawQueueWrites(path, kind, rollbackJournal);
}

void BM_Push(benchmark::State& state) {
    const auto kind = Kind(state.range(0));
    double localMs = 0;
    double dbWhileWaitingMs = 0;
    double dbMs = 0;
    double rawMs = 0;
    double rollbackMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rawMs += double(rawQueueWritesOfCopy(kind, false)) / 1e6;
        if (rollbackMs == 0) // minutes for the updates: once
            rollbackMs = double(rawQueueWritesOfCopy(kind, true)) / 1e6;
        SyncTestContext ctx(1.0, 1.0);
        ctx.signIn();
        auto timed = std::make_shared<TimedClient>(ctx.client);
        SyncEngine::Services services;
        services.db = ctx.db.get();
        services.queue = ctx.queue.get();
        services.connectivity = ctx.connectivity.get();
        services.client = [timed] { return std::static_pointer_cast<HttpClient>(timed); };
        services.authState = [&ctx] { return ctx.auth; };
        services.inbound = [&ctx] {
            return std::shared_ptr<InboundSync>(std::shared_ptr<void>(), &ctx.inbound);
        };
        services.syncState = &ctx.syncState;
        services.activity = &ctx.activity;
        services.timestamps = ctx.timestamps.get();
        SyncEngine engine(services);
        queueChanges(*ctx.db, kind);
        BusySpans database(*ctx.db);
        state.ResumeTiming();

        QElapsedTimer pass;
        pass.start();
        await(engine.pushPending());
        const qint64 total = pass.nsecsElapsed();

        state.PauseTiming();
        if (ctx.sync.applied().size() != kChanges)
            state.SkipWithError("not every change reached the server");
        // The waits count as local where the database's thread worked meanwhile.
        const Spans busy = database.spans();
        const qint64 waited = idleWithin(timed->waits, {});
        const qint64 idle = idleWithin(timed->waits, busy);
        localMs += double(total - idle) / 1e6;
        dbWhileWaitingMs += double(waited - idle) / 1e6;
        for (const auto& [from, to] : busy)
            dbMs += double(to - from) / 1e6;
        state.ResumeTiming();
    }
    const auto mean = [&](double sum) {
        return benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    };
    state.counters["changes_per_s"] = benchmark::Counter(
        double(kChanges) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["local_ms"] = mean(localMs);
    state.counters["db_while_waiting_ms"] = mean(dbWhileWaitingMs);
    state.counters["db_thread_ms"] = mean(dbMs);
    state.counters["raw_sql_ms"] = mean(rawMs);
    state.counters["local_vs_raw"] = localMs / rawMs;
    state.counters["raw_sql_rollback_journal_ms"] = rollbackMs;
}

} // namespace

BENCHMARK(BM_Push)
    ->ArgName("updates")
    ->Arg(int(Kind::creations))
    ->Arg(int(Kind::updates))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char** argv) {
    cacheLocalTimeZone();
    TimingApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
