#pragma once

// The trigram narrowing of the lists' searches done by hand with plain
// SQLite, so that a raw baseline runs the same statements as the list: the
// rows the index names for the typed text (at most the narrowing limit),
// then the page among them.

#include "core/db/text_search.h"
#include "raw_sqlite_rows.h"

#include <optional>

#include <sqlite3.h>

class RawCandidates {
public:
    RawCandidates(sqlite3* db, const QString& index) {
        const QString sql =
            QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?1 LIMIT ?2").arg(index);
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_statement, nullptr);
    }
    ~RawCandidates() { sqlite3_finalize(m_statement); }
    RawCandidates(const RawCandidates&) = delete;
    RawCandidates& operator=(const RawCandidates&) = delete;

    // The rowids as a JSON array; none when the index cannot narrow `typed`.
    std::optional<QString> of(const QString& typed) {
        const std::optional<QString> query = trigramQuery(typed);
        if (!query)
            return std::nullopt;
        bindText(m_statement, 1, *query);
        sqlite3_bind_int(m_statement, 2, TextSearchIndex::narrowingLimit + 1);
        QList<qint64> rowids;
        while (sqlite3_step(m_statement) == SQLITE_ROW)
            rowids.append(sqlite3_column_int64(m_statement, 0));
        sqlite3_reset(m_statement);
        if (rowids.size() > TextSearchIndex::narrowingLimit)
            return std::nullopt;
        return rowidArray(rowids);
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};
