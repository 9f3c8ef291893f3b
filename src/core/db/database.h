#pragma once

#include "core/db/open_failure.h"
#include "core/db/session.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

class DatabaseWorker;
template <class T> class Watch;

// How the open fills a made object from the rows already in the file:
// `resetSql` once, then `stepSql` over the rowids of `sourceTable` a range at
// a time (?1 the range's first rowid, ?2 its last), so that the open can say
// how far it is.
struct SchemaFill {
    QString resetSql;
    QString stepSql;
    QString sourceTable;
    bool operator==(const SchemaFill&) const = default;
};

// A table, index or trigger the file must hold, and the statement that
// creates it. `fill`, when given, runs once after the missing objects are
// created (however many of them name it).
struct SchemaObject {
    enum class Kind { table, index, trigger };
    Kind kind = Kind::table;
    QString name;
    QString createSql;
    std::optional<SchemaFill> fill{};
};

// How a file is brought to the current schema: a new file (user version 0)
// is created, any other version but the current one is upgraded. Then every
// object of `required` that the file lacks is created, in the list's order,
// and filled. All of it runs in one
// transaction with the write of the new user version; a file that has
// everything at the current version runs no schema statement.
struct SchemaStrategy {
    int version = 1;
    std::function<void(Session&)> onCreate;
    std::function<void(Session&, int from, int to)> onUpgrade;
    // Called once, on the worker, when the file is opened: writing every
    // object's statement takes a few milliseconds, which the program's start
    // does not wait for.
    std::function<QList<SchemaObject>()> required;
};

struct DatabaseOptions {
    // Called once, on the worker, when the file is first needed.
    std::function<QString()> path;
    SchemaStrategy schema;
};

// SQLite's settings for the whole process, made once before its first
// connection opens (the database's worker makes them; a tool opening files of
// its own may call it first). A statement inside a transaction keeps the
// pages it changes that the transaction had changed before (so that a failed
// statement is undone alone) in memory up to 127 KiB, not in a temporary file
// past 64 KiB: a pull's insert, whose triggers change a dozen pages of a
// group's transaction, wrote each of them to that file, two system calls a
// page, a dozen times a product. (No more than 127 KiB: see the definition.)
void configureSqlite();

// The asynchronous handle on one SQLite file. One worker thread owns the one
// connection; every call runs there in arrival order and resumes the awaiting
// coroutine on this object's thread. The file is opened by the first call,
// once, however many calls arrive together; a failed open fails that call and
// every later one with the same error, until open() tries again. Opening
// checks that the file can be written, without changing it. A damaged page
// met later closes the connection and is reported as a failed open.
//
// After every committed write the written tables are announced through
// tablesChanged(), on this object's thread; watches re-run on it.
class Database : public QObject {
    Q_OBJECT

public:
    explicit Database(DatabaseOptions options, QObject* parent = nullptr);
    ~Database() override;

    // Runs `work(Session&)` on the worker, each statement committing on its own.
    template <class F> auto run(F work) -> QCoro::Task<std::invoke_result_t<F&, Session&>> {
        using R = std::invoke_result_t<F&, Session&>;
        return call<R>(std::function<R(Session&)>(std::move(work)), false);
    }

    // Runs `work(Session&)` as one transaction: commit when it returns, roll
    // back and rethrow when it throws. Other calls wait until it ends.
    template <class F> auto transaction(F work) -> QCoro::Task<std::invoke_result_t<F&, Session&>> {
        using R = std::invoke_result_t<F&, Session&>;
        return call<R>(std::function<R(Session&)>(std::move(work)), true);
    }

    // ---- typed and custom statements, one call each ----------------------

    template <class T> QCoro::Task<qint64> insert(const T& table, typename T::Companion companion) {
        return run([&table, companion](Session& s) { return s.insert(table, companion); });
    }
    template <class T>
    QCoro::Task<int> update(const T& table, typename T::Companion companion, QString where,
                            SqlArgs args = {}) {
        return run([&table, companion, where, args](Session& s) {
            return s.update(table, companion, where, args);
        });
    }
    template <class T> QCoro::Task<int> remove(const T& table, QString where, SqlArgs args = {}) {
        return run([&table, where, args](Session& s) { return s.remove(table, where, args); });
    }
    template <class T>
    QCoro::Task<QList<typename T::Row>> select(const T& table, Query query = {}) {
        return run([&table, query](Session& s) { return s.select(table, query); });
    }
    template <class T>
    QCoro::Task<std::optional<typename T::Row>> selectSingle(const T& table, Query query) {
        return run([&table, query](Session& s) { return s.selectSingle(table, query); });
    }
    QCoro::Task<QList<ResultRow>> customSelect(QString sql, SqlArgs args = {});
    QCoro::Task<int> customUpdate(QString sql, SqlArgs args, QSet<QString> writes);

    // ---- watches ----------------------------------------------------------

    // Runs `query` now and again after every announced write to a table of
    // `reads`; the caller owns the watch, and destroying it ends it.
    template <class R>
    std::unique_ptr<Watch<R>> watch(QSet<QString> reads, std::function<R(Session&)> query);
    template <class T>
    std::unique_ptr<Watch<QList<typename T::Row>>> watchSelect(const T& table, Query query = {}) {
        return watch<QList<typename T::Row>>(
            {table.actualTableName()},
            [&table, query](Session& s) { return s.select(table, query); });
    }
    std::unique_ptr<Watch<QList<ResultRow>>> watchCustom(QString sql, SqlArgs args,
                                                         QSet<QString> reads);

    // Opens the file now, or tries again after a failed open; fails with the
    // open's error. Watches whose last run failed run again once it opens.
    QCoro::Task<void> open();
    // Why the last open failed; none before the first open and once open.
    const std::optional<OpenFailure>& openFailure() const { return m_openFailure; }

    // Ends every watch, lets the calls already queued finish, closes the
    // connection and stops the worker. Later calls fail. Idempotent.
    void close();
    bool isClosed() const { return m_closed; }

    // Tests only: sees every SQL text the connection runs, on the worker thread.
    void setStatementObserver(Session::Observer observer);

signals:
    void tablesChanged(const QSet<QString>& tables);
    void closed();
    // The file was opened; after a failed open, it opened on a later try.
    void opened();
    void openFailed(const OpenFailure& failure);
    // The open fills an index from many stored rows (a file made before the
    // index existed): the share done, from 0, and 1 once it is filled.
    void preparing(double progress);

private:
    template <class R> friend class Watch;

    // The one coroutine behind run() and transaction(), made once per result
    // type rather than once per caller's function: coroutines are what the
    // compiler spends most of its time on.
    template <class R> QCoro::Task<R> call(std::function<R(Session&)> work, bool transactional) {
        co_return co_await Call<R>(this, std::move(work), transactional);
    }

    // Posts a job to the worker, starting it on first use. Returns false once closed.
    bool submit(std::function<void(DatabaseWorker&)> job);
    // On the worker: the open session (opening the file on first use) and the
    // announcement of what was written.
    static Session& openSession(DatabaseWorker& worker);
    // Also closes the connection when a statement met a damaged page.
    void announceWrites(DatabaseWorker& worker);
    static void closeIfDamaged(DatabaseWorker& worker);
    static DatabaseException closedError();
    void setOpenResult(std::optional<OpenFailure> failure);

    template <class R> struct Result {
        std::optional<R> value;
        R take() { return std::move(*value); }
    };
    struct Empty {};

    // The awaitable behind run() and transaction().
    template <class R> class Call {
        using Stored = std::conditional_t<std::is_void_v<R>, Empty, R>;

    public:
        Call(Database* db, std::function<R(Session&)> work, bool transactional)
            : m_db(db)
            , m_work(std::move(work))
            , m_transactional(transactional) {}

        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> awaiting) {
            // The worker finishes every queued job before the database object
            // can go away (close() waits for it), so `db` is alive here.
            Database* db = m_db;
            const bool queued = m_db->submit([this, db, awaiting](DatabaseWorker& worker) {
                try {
                    Session& session = openSession(worker);
                    auto body = [this](Session& s) -> Stored {
                        if constexpr (std::is_void_v<R>) {
                            m_work(s);
                            return {};
                        } else {
                            return m_work(s);
                        }
                    };
                    m_result = m_transactional ? session.transaction(body) : body(session);
                } catch (...) {
                    m_error = std::current_exception();
                }
                db->announceWrites(worker);
                QMetaObject::invokeMethod(
                    db, [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
            });
            if (!queued) {
                m_error = std::make_exception_ptr(closedError());
                return false;
            }
            return true;
        }
        R await_resume() {
            if (m_error)
                std::rethrow_exception(m_error);
            if constexpr (!std::is_void_v<R>)
                return std::move(*m_result);
        }

    private:
        Database* m_db;
        std::function<R(Session&)> m_work;
        bool m_transactional;
        std::optional<Stored> m_result;
        std::exception_ptr m_error;
    };

    DatabaseOptions m_options;
    std::unique_ptr<DatabaseWorker> m_worker;
    std::optional<OpenFailure> m_openFailure;
    bool m_closed = false;
};

// Base of watched queries: re-runs on announced writes to the tables it
// reads. A burst of writes during a run leads to one more run, not one per write.
class WatchBase : public QObject {
    Q_OBJECT

public:
    ~WatchBase() override;
    bool isFinished() const { return m_finished; }
    // The message of the last failed run, empty after a good one.
    QString error() const { return m_error; }

signals:
    void changed();
    void failed(const QString& message);
    void finished();

protected:
    WatchBase(Database* db, QSet<QString> reads);
    void start();
    virtual bool submitRun() = 0;
    void runFinished(const QString& error);

    QPointer<Database> m_db;

private:
    void onTablesChanged(const QSet<QString>& tables);
    void onOpened();
    void finish();

    QSet<QString> m_reads;
    bool m_running = false;
    bool m_dirty = false;
    bool m_finished = false;
    QString m_error;
};

template <class T> class Watch final : public WatchBase {
public:
    Watch(Database* db, QSet<QString> reads, std::function<T(Session&)> query)
        : WatchBase(db, std::move(reads))
        , m_query(std::move(query)) {
        start();
    }

    // The latest result; none before the first run has ended.
    const std::optional<T>& value() const { return m_value; }

private:
    bool submitRun() override {
        // The result travels to the database object, which outlives the job,
        // and from there to this watch if it still exists.
        QPointer<Watch> self = this;
        Database* db = m_db;
        auto query = m_query;
        return db->submit([self, db, query](DatabaseWorker& worker) {
            auto result = std::make_shared<std::optional<T>>();
            QString error;
            try {
                *result = query(Database::openSession(worker));
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            Database::closeIfDamaged(worker);
            QMetaObject::invokeMethod(
                db,
                [self, result, error] {
                    if (!self)
                        return;
                    if (error.isEmpty())
                        self->m_value = std::move(*result);
                    self->runFinished(error);
                },
                Qt::QueuedConnection);
        });
    }

    std::function<T(Session&)> m_query;
    std::optional<T> m_value;
};

// The result types most callers share are made once, in database.cpp.
extern template QCoro::Task<void> Database::call(std::function<void(Session&)>, bool);
extern template QCoro::Task<int> Database::call(std::function<int(Session&)>, bool);
extern template QCoro::Task<qint64> Database::call(std::function<qint64(Session&)>, bool);
extern template QCoro::Task<bool> Database::call(std::function<bool(Session&)>, bool);
extern template QCoro::Task<QString> Database::call(std::function<QString(Session&)>, bool);
extern template QCoro::Task<QList<ResultRow>>
Database::call(std::function<QList<ResultRow>(Session&)>, bool);
extern template QCoro::Task<std::optional<ResultRow>>
Database::call(std::function<std::optional<ResultRow>(Session&)>, bool);

template <class R>
std::unique_ptr<Watch<R>> Database::watch(QSet<QString> reads, std::function<R(Session&)> query) {
    return std::make_unique<Watch<R>>(this, std::move(reads), std::move(query));
}
