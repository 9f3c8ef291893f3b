#pragma once

#include <QString>
#include <QStringList>

#include <sqlite3.h>

// A second, plain connection to a database file, for preparing files and
// checking what the application wrote without going through its own layer.
class RawSqlite {
public:
    explicit RawSqlite(const QString& path);
    ~RawSqlite();
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    // Runs SQL (several statements allowed); returns false and keeps the error on failure.
    bool exec(const QString& sql);
    // The first column of every row, as text ("NULL" for NULL).
    QStringList column(const QString& sql);
    QString scalar(const QString& sql) { return column(sql).value(0); }
    int userVersion() { return scalar("PRAGMA user_version").toInt(); }
    // The application's tables, without the search indexes' FTS5 tables and
    // the tables those keep their data in ("<table>_search", "..._search_data").
    QStringList tableNames() {
        return column(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
            "AND name NOT LIKE '%!_search' ESCAPE '!' AND name NOT LIKE '%!_search!_%' "
            "ESCAPE '!' ORDER BY rowid");
    }
    QString lastError() const { return m_error; }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    QString m_error;
};
