/*
 * Runs SQL on one SQLite connection and keeps what it compiles: free SQL in a cache keyed by its
 * text, single-table writes in one keyed by table, kind, column mask and condition. A query is
 * prepared, bound, stepped to its end and reset, and a failure throws DatabaseException. Table
 * writes and customUpdate note table names in m_written, which takeWrittenTables hands over once
 * no transaction is open and runAfterWrites passes to the hooks. Transactions nest through
 * m_depth, so each begin needs a commit that succeeds or a rollback.
 */
#include "core/db/session.h"

#include "core/utils/log_categories.h"

#include <sqlite3.h>

namespace {

// Resets a statement after use so that it holds no lock and no bound text.
struct ResetOnExit {
    sqlite3_stmt* statement;
    ~ResetOnExit() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

SqlValue cellValue(sqlite3_stmt* statement, int index) {
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, index);
    case SQLITE_NULL:
        return {};
    default: {
        // Blobs come this way as well as text. The text call goes first because it may convert the
        // cell, and the byte count must be that of the converted form. fromUtf8 copies, as
        // SQLite's pointer does not outlive the next step.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, index));
    }
    }
}

// The statement cache is bounded; statements built from varying SQL (an IN
// list of changing length, say) must not pile up.
constexpr qsizetype kMaxCachedStatements = 256;

} // namespace

Session::Session(sqlite3* connection)
    : m_db(connection) {}

// Only the statements are freed here. The connection is not closed, and it must still be open at
// this point for sqlite3_finalize to work on it.
Session::~Session() {
    for (sqlite3_stmt* statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    for (const WriteStatement& cached : std::as_const(m_writeStatements))
        sqlite3_finalize(cached.statement);
}

// SQLite keeps the code and message of the latest failed call only, so this has to run before
// anything else uses the connection.
void Session::throwError() {
    const int code = sqlite3_extended_errcode(m_db);
    noteDamage(code);
    throw DatabaseException(QString::fromUtf8(sqlite3_errmsg(m_db)), code);
}

void Session::noteDamage(int code) {
    // The low byte of an extended code is its primary code: SQLITE_CORRUPT_INDEX is 779, and 779 &
    // 0xff gives 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        m_damaged = true;
}

// The cache owns the returned statement, so callers reset it but never finalize it. The observer
// hears of every use, cached or not.
sqlite3_stmt* Session::prepare(const QString& sql) {
    if (m_observer)
        m_observer(sql);
    if (sqlite3_stmt* cached = m_statements.value(sql))
        return cached;
    if (m_statements.size() >= kMaxCachedStatements) {
        for (sqlite3_stmt* statement : std::as_const(m_statements))
            sqlite3_finalize(statement);
        m_statements.clear();
        // Labels are keyed by statement address. SQLite may give a new statement the address of a
        // freed one, which would then read its columns under the old labels.
        m_labels.clear();
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK)
        throwError();
    m_statements.insert(sql, statement);
    return statement;
}

void Session::bind(sqlite3_stmt* statement, const SqlArgs& args) {
    for (int i = 0; i < args.size(); ++i) {
        // SQLite counts parameters from 1, so args[0] goes to ?1. Parameters beyond the list stay
        // NULL, since ResetOnExit cleared them after the last use; an argument too many fails with
        // SQLITE_RANGE.
        const int index = i + 1;
        int rc = SQLITE_OK;
        const SqlValue& value = args[i];
        if (auto integer = std::get_if<qint64>(&value)) {
            rc = sqlite3_bind_int64(statement, index, *integer);
        } else if (auto real = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(statement, index, *real);
        } else if (auto text = std::get_if<QString>(&value)) {
            const QByteArray utf8 = text->toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, because utf8 is gone before the
            // statement is stepped.
            rc = sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()),
                                   SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(statement, index);
        }
        if (rc != SQLITE_OK)
            throwError();
    }
}

int Session::execute(const QString& sql, const SqlArgs& args) {
    sqlite3_stmt* statement = prepare(sql);
    ResetOnExit reset{statement};
    bind(statement, args);
    int rc;
    // Rows are dropped, but stepping goes on until the statement is done.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throwError();
    return sqlite3_changes(m_db);
}

void Session::forEachRow(const QString& sql, const SqlArgs& args,
                         const std::function<void(const SqlValue* values)>& onRow) {
    forEachRow(prepare(sql), args, onRow);
}

// One buffer serves all rows, so onRow must copy what it wants to keep. It must not run the same
// SQL text on this session either: prepare would hand it the statement that is being stepped here.
void Session::forEachRow(sqlite3_stmt* statement, const SqlArgs& args,
                         const std::function<void(const SqlValue* values)>& onRow) {
    ResetOnExit reset{statement};
    bind(statement, args);
    const int columns = sqlite3_column_count(statement);
    std::vector<SqlValue> values(static_cast<size_t>(columns));
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i)
            values[size_t(i)] = cellValue(statement, i);
        onRow(values.data());
    }
    if (rc != SQLITE_DONE)
        throwError();
}

sqlite3_stmt* Session::writeStatement(const TableInfo& table, WriteKind kind, quint64 mask,
                                      const QString& where) {
    // The key holds the table's address, so a TableInfo has to stay in place for as long as its
    // statements are cached.
    const WriteKey key{&table, kind, mask, where};
    auto it = m_writeStatements.constFind(key);
    if (it == m_writeStatements.constEnd()) {
        if (m_writeStatements.size() >= kMaxCachedStatements) {
            for (const WriteStatement& cached : std::as_const(m_writeStatements))
                sqlite3_finalize(cached.statement);
            m_writeStatements.clear();
        }
        WriteStatement prepared{nullptr, writeSql(table, kind, mask, where)};
        const QByteArray utf8 = prepared.sql.toUtf8();
        if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                               &prepared.statement, nullptr) != SQLITE_OK)
            throwError();
        it = m_writeStatements.insert(key, prepared);
    }
    if (m_observer)
        m_observer(it->sql);
    return it->statement;
}

// Bit i of the mask picks column i and bit 63 the rowid, which leaves bits 0 to 62 for columns.
// With columns id, name and price, mask 5 picks id and price, and an insert ends in ("id",
// "price") VALUES (?, ?). Values are therefore bound in column order, the rowid last. An update
// needs at least one bit set; a delete ignores the mask.
QString Session::writeSql(const TableInfo& table, WriteKind kind, quint64 mask,
                          const QString& where) {
    QStringList names;
    for (qsizetype i = 0; i < table.columns().size(); ++i)
        if (mask & (quint64(1) << i))
            names.append('"' + table.columns()[i]->sqlName + '"');
    if (mask & (quint64(1) << 63))
        names.append(QStringLiteral("\"rowid\""));
    QString sql;
    switch (kind) {
    case WriteKind::Insert:
        return names.isEmpty() ? QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES")
                                     .arg(table.actualTableName())
                               : QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                     .arg(table.actualTableName(), names.join(QStringLiteral(", ")),
                                          QStringList(names.size(), QStringLiteral("?"))
                                              .join(QStringLiteral(", ")));
    case WriteKind::Update:
        // The join puts " = ?" only between names, so the last name gets its own.
        sql = QStringLiteral("UPDATE \"%1\" SET %2")
                  .arg(table.actualTableName(),
                       names.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?"));
        break;
    case WriteKind::Delete:
        sql = QStringLiteral("DELETE FROM \"%1\"").arg(table.actualTableName());
        break;
    }
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

void Session::step(StatementBinder& binder) {
    // A failed bind is reported before the statement runs, with the text for its own code instead
    // of the connection's latest message.
    if (const int error = binder.error(); error != SQLITE_OK)
        throw DatabaseException(QString::fromUtf8(sqlite3_errstr(error)), error);
    int rc;
    while ((rc = sqlite3_step(binder.statement())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throwError();
}

qint64 Session::finishInsert(const TableInfo& table, StatementBinder& binder) {
    step(binder);
    markWritten(table.actualTableName());
    // The rowid belongs to the connection's latest insert, so it is read before another one can
    // run.
    return sqlite3_last_insert_rowid(m_db);
}

int Session::finishWrite(const TableInfo& table, StatementBinder& binder) {
    step(binder);
    const int changed = sqlite3_changes(m_db);
    // A write that matched no row leaves its table unmarked.
    if (changed > 0)
        markWritten(table.actualTableName());
    return changed;
}

QString Session::selectSql(const TableInfo& table, const Query& query) {
    QString sql =
        QStringLiteral("SELECT %1 FROM \"%2\"").arg(table.selectList(), table.actualTableName());
    if (!query.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + query.where;
    if (!query.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + query.orderBy;
    if (query.limit)
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
    return sql;
}

// Limit and offset follow the condition's arguments, in the order of the placeholders that
// selectSql puts last. With args {5}, limit 20 and offset 40 the list is {5, 20, 40}. Without a
// limit the offset is ignored.
SqlArgs Session::selectArgs(const Query& query) {
    if (!query.limit)
        return query.args;
    return query.args + SqlArgs{*query.limit, query.offset};
}

void Session::throwTooManyRows(const TableInfo& table) {
    throw DatabaseException(
        QStringLiteral("Expected at most one row of %1, found more").arg(table.actualTableName()));
}

QList<ResultRow> Session::customSelect(const QString& sql, const SqlArgs& args) {
    sqlite3_stmt* statement = prepare(sql);
    // The label map is built once per cached statement and shared by its rows, which keep it alive
    // after the cache is emptied. When two columns have the same label the later one wins: SELECT
    // 1 AS n, 2 AS n reads n as 2.
    ResultRow::Labels& labels = m_labels[statement];
    if (!labels) {
        auto made = std::make_shared<QHash<QString, int>>();
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            made->insert(QString::fromUtf8(sqlite3_column_name(statement, i)), i);
        labels = std::move(made);
    }
    const int columns = sqlite3_column_count(statement);
    QList<ResultRow> rows;
    forEachRow(statement, args, [&](const SqlValue* values) {
        rows.append(ResultRow(labels, QList<SqlValue>(values, values + columns)));
    });
    return rows;
}

void Session::customSelectEach(const QString& sql, const SqlArgs& args,
                               const std::function<void(const SqlValue* values)>& onRow) {
    forEachRow(sql, args, onRow);
}

// The first column of the first row is the result; with no row it is the same value that a NULL
// cell gives. Further rows are still stepped through.
SqlValue Session::scalar(const QString& sql, const SqlArgs& args) {
    SqlValue result;
    bool first = true;
    forEachRow(sql, args, [&](const SqlValue* values) {
        if (first)
            result = values[0];
        first = false;
    });
    return result;
}

// The SQL is not parsed for its tables, so the caller must name in writes each one it changes.
int Session::customUpdate(const QString& sql, const SqlArgs& args, const QSet<QString>& writes) {
    const int changed = execute(sql, args);
    if (changed > 0)
        for (const QString& table : writes)
            markWritten(table);
    return changed;
}

void Session::customStatement(const QString& sql) {
    if (m_observer)
        m_observer(sql);
    char* error = nullptr;
    // sqlite3_exec runs every statement in the text, which rollback relies on. Nothing is cached
    // or marked as written here.
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "SQL error");
        const int code = sqlite3_extended_errcode(m_db);
        // SQLite allocated the message, so it is freed after the copy and before the throw.
        sqlite3_free(error);
        noteDamage(code);
        throw DatabaseException(message, code);
    }
}

// Three nested calls run BEGIN, SAVEPOINT s1 and SAVEPOINT s2. The depth grows only after the
// statement succeeded, so a failed begin needs no rollback.
void Session::begin() {
    if (m_depth == 0) {
        customStatement(QStringLiteral("BEGIN"));
        m_writtenBeforeTransaction = m_written;
    } else {
        customStatement(QStringLiteral("SAVEPOINT s%1").arg(m_depth));
    }
    ++m_depth;
}

void Session::commit() {
    if (m_depth == 1)
        customStatement(QStringLiteral("COMMIT"));
    else
        customStatement(QStringLiteral("RELEASE s%1").arg(m_depth - 1));
    // A commit that throws leaves the depth as it was, for the rollback that must follow.
    --m_depth;
}

void Session::rollback() {
    --m_depth;
    if (m_depth == 0) {
        // A failed COMMIT may already have ended the transaction.
        if (!sqlite3_get_autocommit(m_db))
            customStatement(QStringLiteral("ROLLBACK"));
        // Tables marked since the outermost begin are forgotten, while names still waiting from
        // before it are kept.
        m_written = m_writtenBeforeTransaction;
    } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE has to remove
        // it. From depth 3 this acts on s2, the one that the third begin opened.
        customStatement(QStringLiteral("ROLLBACK TO s%1; RELEASE s%1").arg(m_depth));
    }
}

QSet<QString> Session::takeWrittenTables() {
    // Names stay in m_written while a transaction is open, since a rollback could still undo those
    // writes.
    if (m_depth > 0)
        return {};
    return std::exchange(m_written, {});
}

void Session::runAfterWrites(const QSet<QString>& written) {
    for (auto it = m_afterWrites.cbegin(); it != m_afterWrites.cend(); ++it) {
        // A hook's failure is logged and goes no further, so the remaining hooks still run and the
        // caller does not see a finished write as failed.
        try {
            it.value()(*this, written);
        } catch (const std::exception& e) {
            qCWarning(lcDb).noquote()
                << "Keeping" << it.key()
                << "in step with a write failed:" << QString::fromUtf8(e.what());
        }
    }
}

void Session::markWritten(const QString& table) {
    m_written.insert(table);
}
