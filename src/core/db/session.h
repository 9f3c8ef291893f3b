#pragma once

#include "core/db/result_row.h"
#include "core/db/statement_binder.h"
#include "core/db/table.h"

#include <QSet>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A select over one table: a condition with "?" variables, an ordering and a
// page. Column names in `where` and `orderBy` are written in code, never
// taken from input; values always travel as `args`.
struct Query {
    QString where{};
    SqlArgs args{};
    QString orderBy{};
    std::optional<qint64> limit{};
    qint64 offset = 0;
};

// The synchronous face of the one SQLite connection. It lives on the database
// worker thread: every asynchronous call of Database runs a piece of work
// against it there, and a transaction's work runs on it in one go.
class Session {
public:
    using Observer = std::function<void(const QString& sql)>;

    explicit Session(sqlite3* connection);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // ---- typed statements -------------------------------------------------

    // Checks the change set, then inserts it (never a replace). Returns the rowid.
    template <class T> qint64 insert(const T& table, const typename T::Companion& companion) {
        table.validateIntegrity(companion, true);
        const quint64 mask = table.presentMask(companion);
        StatementBinder binder(writeStatement(table, WriteKind::Insert, mask, {}), m_boundTexts);
        table.bindPresent(binder, companion, mask);
        return finishInsert(table, binder);
    }

    // Sets the present values on the rows matching `where`; returns the number
    // of changed rows. An empty change set runs no SQL and returns 0.
    template <class T>
    int update(const T& table, const typename T::Companion& companion, const QString& where,
               const SqlArgs& whereArgs = {}) {
        table.validateIntegrity(companion, false);
        const quint64 mask = table.presentMask(companion);
        if (mask == 0)
            return 0;
        StatementBinder binder(writeStatement(table, WriteKind::Update, mask, where), m_boundTexts);
        int index = table.bindPresent(binder, companion, mask);
        for (const SqlValue& arg : whereArgs)
            binder.bind(++index, arg);
        return finishWrite(table, binder);
    }

    template <class T> int remove(const T& table, const QString& where, const SqlArgs& args = {}) {
        StatementBinder binder(writeStatement(table, WriteKind::Delete, 0, where), m_boundTexts);
        int index = 0;
        for (const SqlValue& arg : args)
            binder.bind(++index, arg);
        return finishWrite(table, binder);
    }

    template <class T> QList<typename T::Row> select(const T& table, const Query& query = {}) {
        QList<typename T::Row> rows;
        forEachRow(selectSql(table, query), selectArgs(query),
                   [&](const SqlValue* values) { rows.append(table.mapValues(values)); });
        return rows;
    }

    // The one matching row, or none; more than one is an error.
    template <class T> std::optional<typename T::Row> selectSingle(const T& table, Query query) {
        if (!query.limit)
            query.limit = 2;
        auto rows = select(table, query);
        if (rows.size() > 1)
            throwTooManyRows(table);
        if (rows.isEmpty())
            return std::nullopt;
        return rows.front();
    }

    template <class T>
    qint64 count(const T& table, const QString& where = {}, const SqlArgs& args = {}) {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table.actualTableName());
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        return sqlToInteger(scalar(sql, args));
    }

    // ---- custom SQL -------------------------------------------------------

    // A select whose rows are read by column label.
    QList<ResultRow> customSelect(const QString& sql, const SqlArgs& args = {});
    // A select read a row at a time without keeping the rows (an export of a
    // whole table): `onRow` gets each row's values in the select's order.
    void customSelectEach(const QString& sql, const SqlArgs& args,
                          const std::function<void(const SqlValue* values)>& onRow);
    // The first column of the first row, or NULL when there is none.
    SqlValue scalar(const QString& sql, const SqlArgs& args = {});
    // An INSERT, UPDATE or DELETE that names the tables it writes; returns
    // the number of changed rows, and those tables are announced when any changed.
    int customUpdate(const QString& sql, const SqlArgs& args, const QSet<QString>& writes);
    // SQL run as it stands, without variables. Schema upgrades only.
    void customStatement(const QString& sql);

    // ---- transactions -----------------------------------------------------

    // Runs `work` so that its writes are committed together or not at all; a
    // nested call becomes a savepoint of the outer transaction.
    template <class F> auto transaction(F&& work) -> decltype(work(*this)) {
        begin();
        try {
            if constexpr (std::is_void_v<decltype(work(*this))>) {
                work(*this);
                commit();
            } else {
                auto result = work(*this);
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }
    bool inTransaction() const { return m_depth > 0; }

    // Tables written since the last call, for the change notices.
    QSet<QString> takeWrittenTables();
    void markWritten(const QString& table);

    // An object kept with the connection while it is open, on its thread
    // (a cache built from its tables), one per key, made on first use.
    template <class T> T& attached(const QString& key) {
        std::shared_ptr<void>& slot = m_attached[key];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // Work that keeps an attached object in step with the connection's own
    // writes: run with the tables written after each write that ended
    // outside a transaction, so that a cache costs the write its rows rather
    // than the next read. One per key; a failure is logged and left to the
    // object, which then catches up on its next use.
    using AfterWrites = std::function<void(Session&, const QSet<QString>& written)>;
    void setAfterWrites(const QString& key, AfterWrites work) {
        m_afterWrites.insert(key, std::move(work));
    }
    void runAfterWrites(const QSet<QString>& written);

    void setObserver(Observer observer) { m_observer = std::move(observer); }
    sqlite3* connection() const { return m_db; }
    // Whether a statement has met a damaged page or a file that is not a
    // database (SQLite's "malformed" and "not a database"), even one whose
    // error was caught by the caller.
    bool metDamage() const { return m_damaged; }

private:
    enum class WriteKind { Insert, Update, Delete };
    // The typed statements, prepared once and kept apart from the cache of
    // SQL texts: found by table, kind, columns and condition, never by text.
    struct WriteKey {
        const TableInfo* table;
        WriteKind kind;
        quint64 mask;
        QString where;
        bool operator==(const WriteKey&) const = default;
    };
    friend size_t qHash(const WriteKey& key, size_t seed) {
        return qHashMulti(seed, key.table, int(key.kind), key.mask, key.where);
    }
    struct WriteStatement {
        sqlite3_stmt* statement;
        QString sql;
    };

    sqlite3_stmt* writeStatement(const TableInfo& table, WriteKind kind, quint64 mask,
                                 const QString& where);
    static QString writeSql(const TableInfo& table, WriteKind kind, quint64 mask,
                            const QString& where);
    // Runs a bound insert; the rowid of the new row.
    qint64 finishInsert(const TableInfo& table, StatementBinder& binder);
    // Runs a bound update or delete; the number of changed rows.
    int finishWrite(const TableInfo& table, StatementBinder& binder);
    void step(StatementBinder& binder);
    static QString selectSql(const TableInfo& table, const Query& query);
    static SqlArgs selectArgs(const Query& query);
    [[noreturn]] static void throwTooManyRows(const TableInfo& table);

    void forEachRow(const QString& sql, const SqlArgs& args,
                    const std::function<void(const SqlValue* values)>& onRow);
    void forEachRow(sqlite3_stmt* statement, const SqlArgs& args,
                    const std::function<void(const SqlValue* values)>& onRow);
    int execute(const QString& sql, const SqlArgs& args);
    sqlite3_stmt* prepare(const QString& sql);
    void bind(sqlite3_stmt* statement, const SqlArgs& args);
    [[noreturn]] void throwError();
    void noteDamage(int code);

    void begin();
    void commit();
    void rollback();

    sqlite3* m_db;
    QHash<QString, sqlite3_stmt*> m_statements;
    // The column labels of the cached statements a custom select ran.
    QHash<sqlite3_stmt*, ResultRow::Labels> m_labels;
    QHash<WriteKey, WriteStatement> m_writeStatements;
    // The texts bound to the typed statement being run.
    std::vector<QByteArray> m_boundTexts;
    QSet<QString> m_written;
    QSet<QString> m_writtenBeforeTransaction;
    int m_depth = 0;
    Observer m_observer;
    bool m_damaged = false;
    QHash<QString, std::shared_ptr<void>> m_attached;
    QHash<QString, AfterWrites> m_afterWrites;
};
