#include "core/db/database.h"

#include "core/utils/log_categories.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace {

void execOrThrow(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DatabaseException(QString::fromUtf8(sqlite3_errmsg(db)),
                                sqlite3_extended_errcode(db));
}

// Fails as a write would (a read-only file or folder, a full disk, a lock
// held elsewhere) without changing the file: the one page written goes to
// the rollback journal and is rolled back.
void probeWritable(sqlite3* db, int version) {
    execOrThrow(db, "BEGIN IMMEDIATE");
    const QByteArray write =
        QByteArrayLiteral("PRAGMA user_version = ") + QByteArray::number(version);
    const int rc = sqlite3_exec(db, write.constData(), nullptr, nullptr, nullptr);
    const DatabaseException error(QString::fromUtf8(sqlite3_errmsg(db)),
                                  sqlite3_extended_errcode(db));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw error;
}

// The type sqlite_master gives an object of that kind.
QString schemaKindName(SchemaObject::Kind kind) {
    switch (kind) {
    case SchemaObject::Kind::index:
        return QStringLiteral("index");
    case SchemaObject::Kind::trigger:
        return QStringLiteral("trigger");
    case SchemaObject::Kind::table:
        break;
    }
    return QStringLiteral("table");
}

} // namespace

// Lives on the worker thread: owns the connection and its session.
class DatabaseWorker : public QObject {
public:
    using OpenResult = std::function<void(std::optional<OpenFailure>)>;

    using Progress = std::function<void(double)>;

    DatabaseWorker(const DatabaseOptions& options, OpenResult onOpenResult, Progress onPreparing)
        : m_options(options)
        , m_onOpenResult(std::move(onOpenResult))
        , m_onPreparing(std::move(onPreparing)) {}

    Session& session() {
        if (m_closed)
            throw DatabaseException(QStringLiteral("The database is closed"));
        if (m_openError)
            throw *m_openError;
        if (!m_session)
            open();
        return *m_session;
    }

    void setObserver(Session::Observer observer) {
        m_observer = std::move(observer);
        if (m_session)
            m_session->setObserver(m_observer);
    }

    QSet<QString> takeWrittenTables() {
        return m_session ? m_session->takeWrittenTables() : QSet<QString>{};
    }

    void runAfterWrites(const QSet<QString>& written) {
        if (m_session)
            m_session->runAfterWrites(written);
    }

    // A statement met a damaged page while the file was in use: the
    // connection is closed at once, so nothing more is written, and the
    // damage is reported as a failed open. Every later call fails until a
    // retry finds the whole file intact.
    void closeIfDamaged() {
        if (!m_session || !m_session->metDamage())
            return;
        m_session.reset();
        m_connection.reset();
        m_verifyOnOpen = true;
        const DatabaseException error(QStringLiteral("database disk image is malformed"),
                                      SQLITE_CORRUPT);
        m_openError = error;
        qCWarning(lcDb).noquote() << "The database" << m_path
                                  << "is damaged inside; closed without writing more";
        if (m_onOpenResult)
            m_onOpenResult(
                OpenFailure{m_path, OpenFailureCause::damaged, QString::fromUtf8(error.what())});
    }

    // A file closed by its program is left in the rollback journal's mode,
    // the log written into it and gone: such a file opens as before where no
    // file can be made beside it (a read-only folder or medium), and it is
    // the whole database. A file closed by a stop keeps its log, which the
    // next open reads. Best effort: a failure leaves the log, which is sound.
    void leaveWriteAheadLog() {
        if (m_session && !m_session->metDamage())
            sqlite3_exec(m_session->connection(), "PRAGMA journal_mode = DELETE", nullptr, nullptr,
                         nullptr);
    }

    // The next use opens the file again.
    void forgetOpenError() { m_openError.reset(); }

    void closeConnection() {
        m_closed = true;
        leaveWriteAheadLog();
        m_session.reset();
        m_connection.reset();
    }

private:
    void open() {
        const QString path = m_options.path();
        m_path = path;
        try {
            QDir().mkpath(QFileInfo(path).absolutePath());
            configureSqlite();
            // Only the worker thread uses the connection: SQLite's own
            // locking around every call is not needed.
            auto connection = std::make_unique<SQLite::Database>(
                path.toStdString(),
                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
            auto session = std::make_unique<Session>(connection->getHandle());
            session->setObserver(m_observer);
            if (m_verifyOnOpen)
                verifyIntact(*session);
            prepareSchema(*session, path);
            session->takeWrittenTables(); // creating tables is not a change anyone watches
            m_connection = std::move(connection);
            m_session = std::move(session);
            m_verifyOnOpen = false;
        } catch (const SQLite::Exception& e) {
            failOpen(path,
                     DatabaseException(QString::fromUtf8(e.what()), e.getExtendedErrorCode()));
        } catch (const DatabaseException& e) {
            failOpen(path, e);
        } catch (const std::exception& e) {
            failOpen(path, DatabaseException(QString::fromUtf8(e.what())));
        }
        if (m_onOpenResult)
            m_onOpenResult(std::nullopt);
    }

    [[noreturn]] void failOpen(const QString& path, const DatabaseException& error) {
        m_openError = error;
        const OpenFailure failure{path, openFailureCauseOf(error.code),
                                  QString::fromUtf8(error.what())};
        qCWarning(lcDb).noquote() << "Cannot open the database" << path << "(code" << error.code
                                  << "):" << failure.detail;
        if (m_onOpenResult)
            m_onOpenResult(failure);
        throw error;
    }

    // After damage was met, a file opens again only when every page reads
    // back whole. The check only reads.
    static void verifyIntact(Session& session) {
        const SqlValue verdict = session.scalar(QStringLiteral("PRAGMA quick_check"));
        if (isNull(verdict) || sqlToText(verdict) != QLatin1String("ok"))
            throw DatabaseException(QStringLiteral("database disk image is malformed"),
                                    SQLITE_CORRUPT);
    }

    // A new file is created, an older (or newer) one upgraded, the objects it
    // lacks created and the version written, all in one transaction: a
    // failure leaves the file as it was. A file with nothing to do is only
    // checked for being writable.
    void prepareSchema(Session& session, const QString& path) {
        const SchemaStrategy& schema = m_options.schema;
        const int stored = int(sqlToInteger(session.scalar(QStringLiteral("PRAGMA user_version"))));
        if (stored == schema.version && missingObjects(session).isEmpty()) {
            probeWritable(session.connection(), stored);
            return;
        }
        session.transaction([&](Session& s) {
            if (stored == 0) {
                if (schema.onCreate)
                    schema.onCreate(s);
            } else if (stored != schema.version && schema.onUpgrade) {
                schema.onUpgrade(s, stored, schema.version);
            }
            QList<SchemaFill> fills;
            for (const SchemaObject* object : missingObjects(s)) {
                if (object->kind == SchemaObject::Kind::table && !object->fill)
                    qCWarning(lcDb).noquote() << "The table" << object->name << "was missing from"
                                              << path << "at version" << stored << "; creating it";
                else if (stored != 0)
                    qCInfo(lcDb).noquote() << "Creating" << object->name;
                s.customStatement(object->createSql);
                // A new file has no rows to fill from.
                if (stored != 0 && object->fill && !fills.contains(*object->fill))
                    fills.append(*object->fill);
            }
            runFills(s, fills);
            if (stored != schema.version)
                s.customStatement(QStringLiteral("PRAGMA user_version = %1").arg(schema.version));
        });
    }

    // Runs each fill a range of rowids at a time. When they cover more rows
    // than one range, the share done is reported after each range.
    void runFills(Session& s, const QList<SchemaFill>& fills) {
        constexpr qint64 rowsPerStep = 20'000;
        struct Span {
            qint64 first = 0;
            qint64 last = -1;
        };
        QList<Span> spans;
        qint64 total = 0;
        for (const SchemaFill& fill : fills) {
            const auto bounds = s.customSelect(
                QStringLiteral("SELECT min(rowid) AS first, max(rowid) AS last FROM \"%1\"")
                    .arg(fill.sourceTable));
            Span span;
            if (!bounds.isEmpty() && !isNull(bounds[0].value(QStringLiteral("first"))))
                span = {bounds[0].integer(QStringLiteral("first")),
                        bounds[0].integer(QStringLiteral("last"))};
            spans.append(span);
            total += span.last - span.first + 1;
        }
        const bool reported = total > rowsPerStep;
        qint64 done = 0;
        if (reported)
            reportProgress(0);
        for (qsizetype i = 0; i < fills.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            s.customStatement(fills[i].resetSql);
            for (qint64 from = spans[i].first; from <= spans[i].last; from += rowsPerStep) {
                const qint64 to = std::min(spans[i].last, from + rowsPerStep - 1);
                s.customUpdate(fills[i].stepSql, {from, to}, {});
                done += to - from + 1;
                if (reported)
                    reportProgress(double(done) / double(total));
            }
            qCInfo(lcDb).noquote() << "Filled from the stored rows of" << fills[i].sourceTable
                                   << "in" << timer.elapsed() << "ms:" << fills[i].stepSql;
        }
    }

    void reportProgress(double progress) {
        if (m_onPreparing)
            m_onPreparing(progress);
    }

    QList<const SchemaObject*> missingObjects(Session& session) {
        QSet<QString> present;
        const auto rows = session.customSelect(QStringLiteral(
            "SELECT type, name FROM sqlite_master WHERE type IN ('table', 'index', 'trigger')"));
        for (const ResultRow& row : rows)
            present.insert(row.text(QStringLiteral("type")) + ' ' +
                           row.text(QStringLiteral("name")));
        QList<const SchemaObject*> missing;
        if (!m_required)
            m_required =
                m_options.schema.required ? m_options.schema.required() : QList<SchemaObject>();
        for (const SchemaObject& object : *m_required) {
            const QString key = schemaKindName(object.kind) + QLatin1Char(' ') + object.name;
            if (!present.contains(key))
                missing.append(&object);
        }
        return missing;
    }

    DatabaseOptions m_options;
    // What the schema requires, made when the file is first opened.
    std::optional<QList<SchemaObject>> m_required;
    OpenResult m_onOpenResult;
    Progress m_onPreparing;
    std::unique_ptr<SQLite::Database> m_connection;
    std::unique_ptr<Session> m_session;
    std::optional<DatabaseException> m_openError;
    Session::Observer m_observer;
    bool m_closed = false;
    QString m_path;
    bool m_verifyOnOpen = false;
};

Database::Database(DatabaseOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {}

void configureSqlite() {
    static const bool configured = [] {
        // Statement journals stay in memory up to 127 KiB, past SQLite's
        // 64 KiB: an insert with triggers inside a long transaction keeps one,
        // and once one outgrows the bound the journal moves to a temporary
        // file for the rest of the transaction. The bound stays under 128 KiB
        // because the move writes the journal so far in one call, and the Unix
        // file layer writes at most 128 KiB a call (it masks the length to 17
        // bits): a larger journal came up short, which SQLite reports as
        // "database or disk is full" and fails the statement with (a claim of
        // 17,000 queue rows in the write-ahead log did, with a 4 MiB bound).
        // Refused (and harmless) once SQLite is in use.
        return sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, 127 << 10) == SQLITE_OK;
    }();
    Q_UNUSED(configured);
}

Database::~Database() {
    close();
}

bool Database::submit(std::function<void(DatabaseWorker&)> job) {
    if (m_closed)
        return false;
    if (!m_worker) {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("database"));
        // The worker ends before this object goes away (close() waits for it).
        m_worker = std::make_unique<DatabaseWorker>(
            m_options,
            [this](std::optional<OpenFailure> failure) {
                QMetaObject::invokeMethod(
                    this, [this, failure] { setOpenResult(failure); }, Qt::QueuedConnection);
            },
            [this](double progress) {
                QMetaObject::invokeMethod(
                    this, [this, progress] { emit preparing(progress); }, Qt::QueuedConnection);
            });
        m_worker->moveToThread(thread);
        thread->start();
    }
    DatabaseWorker* worker = m_worker.get();
    QMetaObject::invokeMethod(
        worker, [worker, job = std::move(job)] { job(*worker); }, Qt::QueuedConnection);
    return true;
}

Session& Database::openSession(DatabaseWorker& worker) {
    return worker.session();
}

void Database::announceWrites(DatabaseWorker& worker) {
    const QSet<QString> written = worker.takeWrittenTables();
    worker.closeIfDamaged();
    if (written.isEmpty())
        return;
    // Before the readers hear of it, so that their reads find the caches
    // already in step.
    worker.runAfterWrites(written);
    QMetaObject::invokeMethod(
        this, [this, written] { emit tablesChanged(written); }, Qt::QueuedConnection);
}

void Database::closeIfDamaged(DatabaseWorker& worker) {
    worker.closeIfDamaged();
}

void Database::setOpenResult(std::optional<OpenFailure> failure) {
    m_openFailure = failure;
    if (failure)
        emit openFailed(*failure);
    else
        emit opened();
}

QCoro::Task<void> Database::open() {
    submit([](DatabaseWorker& worker) { worker.forgetOpenError(); });
    return run([](Session&) {});
}

DatabaseException Database::closedError() {
    return DatabaseException(QStringLiteral("The database is closed"));
}

QCoro::Task<QList<ResultRow>> Database::customSelect(QString sql, SqlArgs args) {
    return run([sql, args](Session& s) { return s.customSelect(sql, args); });
}

QCoro::Task<int> Database::customUpdate(QString sql, SqlArgs args, QSet<QString> writes) {
    return run([sql, args, writes](Session& s) { return s.customUpdate(sql, args, writes); });
}

std::unique_ptr<Watch<QList<ResultRow>>> Database::watchCustom(QString sql, SqlArgs args,
                                                               QSet<QString> reads) {
    return watch<QList<ResultRow>>(std::move(reads),
                                   [sql, args](Session& s) { return s.customSelect(sql, args); });
}

void Database::setStatementObserver(Session::Observer observer) {
    submit([observer](DatabaseWorker& worker) { worker.setObserver(observer); });
}

void Database::close() {
    if (m_closed)
        return;
    m_closed = true;
    if (m_worker) {
        DatabaseWorker* worker = m_worker.get();
        QThread* thread = worker->thread();
        // Queued behind every job already submitted, so those finish first.
        QMetaObject::invokeMethod(
            worker,
            [worker] {
                worker->closeConnection();
                worker->moveToThread(nullptr);
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        thread->wait();
        delete thread;
        m_worker.reset();
    }
    emit closed();
}

// ---- watches ----------------------------------------------------------------

WatchBase::WatchBase(Database* db, QSet<QString> reads)
    : m_db(db)
    , m_reads(std::move(reads)) {
    connect(db, &Database::tablesChanged, this, &WatchBase::onTablesChanged);
    connect(db, &Database::closed, this, &WatchBase::finish);
    connect(db, &Database::opened, this, &WatchBase::onOpened);
}

WatchBase::~WatchBase() = default;

void WatchBase::start() {
    m_running = true;
    if (!m_db || !submitRun())
        finish();
}

void WatchBase::onTablesChanged(const QSet<QString>& tables) {
    if (m_finished || !tables.intersects(m_reads))
        return;
    if (m_running) {
        m_dirty = true;
        return;
    }
    start();
}

void WatchBase::onOpened() {
    if (m_finished || m_error.isEmpty())
        return;
    if (m_running) {
        m_dirty = true;
        return;
    }
    start();
}

void WatchBase::runFinished(const QString& error) {
    m_running = false;
    if (m_finished)
        return;
    m_error = error;
    if (error.isEmpty())
        emit changed();
    else
        emit failed(error);
    if (m_dirty) {
        m_dirty = false;
        start();
    }
}

void WatchBase::finish() {
    if (m_finished)
        return;
    m_finished = true;
    emit finished();
}

template QCoro::Task<void> Database::call(std::function<void(Session&)>, bool);
template QCoro::Task<int> Database::call(std::function<int(Session&)>, bool);
template QCoro::Task<qint64> Database::call(std::function<qint64(Session&)>, bool);
template QCoro::Task<bool> Database::call(std::function<bool(Session&)>, bool);
template QCoro::Task<QString> Database::call(std::function<QString(Session&)>, bool);
template QCoro::Task<QList<ResultRow>> Database::call(std::function<QList<ResultRow>(Session&)>,
                                                      bool);
template QCoro::Task<std::optional<ResultRow>>
Database::call(std::function<std::optional<ResultRow>(Session&)>, bool);
