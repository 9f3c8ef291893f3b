#pragma once

#include "core/db/sql_value.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

struct sqlite3_stmt;

// Binds values straight to the variables of one prepared statement, in the
// column types the tables store (booleans as 1 or 0, date-times as whole Unix
// seconds). The bound texts are kept in `texts` (a buffer its owner reuses)
// until the binder goes, which resets the statement, clears its bindings and
// empties the buffer.
class StatementBinder {
public:
    StatementBinder(sqlite3_stmt* statement, std::vector<QByteArray>& texts)
        : m_statement(statement)
        , m_texts(texts) {}
    ~StatementBinder();
    StatementBinder(const StatementBinder&) = delete;
    StatementBinder& operator=(const StatementBinder&) = delete;

    void bind(int index, const QString& value);
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bind(int index, bool value) { bind(index, qint64(value ? 1 : 0)); }
    void bind(int index, const QDateTime& value);
    void bind(int index, const SqlValue& value);
    void bindNull(int index);

    sqlite3_stmt* statement() const { return m_statement; }
    // SQLite's code of the first bind that failed, else SQLITE_OK (0).
    int error() const { return m_error; }

private:
    void check(int rc) {
        if (rc != 0 && m_error == 0)
            m_error = rc;
    }

    sqlite3_stmt* m_statement;
    std::vector<QByteArray>& m_texts;
    int m_error = 0;
};
