#include "core/db/database.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

// Lives on the worker thread: owns the connection and its session.
class DatabaseWorker : public QObject {
public:
    explicit DatabaseWorker(const DatabaseOptions& options)
        : m_options(options) {}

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

    void closeConnection() {
        m_closed = true;
        m_session.reset();
        m_connection.reset();
    }

private:
    void open() {
        try {
            const QString path = m_options.path();
            QDir().mkpath(QFileInfo(path).absolutePath());
            auto connection = std::make_unique<SQLite::Database>(
                path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            auto session = std::make_unique<Session>(connection->getHandle());
            session->setObserver(m_observer);
            prepareSchema(*session);
            session->takeWrittenTables(); // creating tables is not a change anyone watches
            m_connection = std::move(connection);
            m_session = std::move(session);
        } catch (const DatabaseException& e) {
            m_openError = e;
            throw;
        } catch (const std::exception& e) {
            m_openError = DatabaseException(QString::fromUtf8(e.what()));
            throw *m_openError;
        }
    }

    // A new file is created, an older (or newer) one upgraded, and the version
    // written, all in one transaction: a failure leaves the file as it was.
    void prepareSchema(Session& session) {
        const SchemaStrategy& schema = m_options.schema;
        const int stored = int(sqlToInteger(session.scalar(QStringLiteral("PRAGMA user_version"))));
        if (stored == schema.version)
            return;
        session.transaction([&](Session& s) {
            if (stored == 0) {
                if (schema.onCreate)
                    schema.onCreate(s);
            } else if (schema.onUpgrade) {
                schema.onUpgrade(s, stored, schema.version);
            }
            s.customStatement(QStringLiteral("PRAGMA user_version = %1").arg(schema.version));
        });
    }

    DatabaseOptions m_options;
    std::unique_ptr<SQLite::Database> m_connection;
    std::unique_ptr<Session> m_session;
    std::optional<DatabaseException> m_openError;
    Session::Observer m_observer;
    bool m_closed = false;
};

Database::Database(DatabaseOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {}

Database::~Database() {
    close();
}

bool Database::submit(std::function<void(DatabaseWorker&)> job) {
    if (m_closed)
        return false;
    if (!m_worker) {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("database"));
        m_worker = std::make_unique<DatabaseWorker>(m_options);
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
    if (written.isEmpty())
        return;
    QMetaObject::invokeMethod(
        this, [this, written] { emit tablesChanged(written); }, Qt::QueuedConnection);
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
