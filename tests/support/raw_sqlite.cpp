/*
 * Opens one SQLite connection when constructed, runs SQL over it through exec and column, and
 * closes it on destruction; both methods leave the failure text in m_error.
 */
#include "support/raw_sqlite.h"

RawSqlite::RawSqlite(const QString& path) {
    sqlite3_open(path.toUtf8().constData(), &m_db);
}

RawSqlite::~RawSqlite() {
    sqlite3_close(m_db);
}

bool RawSqlite::exec(const QString& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // A success clears the text of an earlier failure.
    m_error = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

QStringList RawSqlite::column(const QString& sql) {
    QStringList values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return values;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // The type is checked first because sqlite3_column_text gives a null pointer for NULL.
        if (sqlite3_column_type(statement, 0) == SQLITE_NULL)
            values.append(QStringLiteral("NULL"));
        else
            values.append(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    }
    sqlite3_finalize(statement);
    return values;
}
