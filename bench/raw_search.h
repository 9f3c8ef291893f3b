#pragma once

// The trigram narrowing of the lists' searches done by hand with plain
// SQLite, so that a raw baseline runs the same statements as the list: the
// rows the index names for the typed text (at most the narrowing limit),
// then the page among them.

#include "core/db/app_database.h"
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
        const std::optional<QList<qint64>> named = rowids(typed);
        if (!named)
            return std::nullopt;
        return rowidArray(*named);
    }

    // The rowids; none when the index cannot narrow `typed`.
    std::optional<QList<qint64>> rowids(const QString& typed) {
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
        return rowids;
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// The ordered search of the product lists done by hand: the same walk over
// the same summaries (OrderedSearch, here over the raw connection), narrowed
// by the same trigram statement when the walk does not fill the page soon,
// each chunk of candidates decided and the page then read by plain prepared
// statements with the list's condition.
class RawOrderedSearch {
public:
    // `more`: the page's further condition (" AND category_id IN (?2)"),
    // whose `moreArguments` texts follow the pattern.
    explicit RawOrderedSearch(sqlite3* db, const QString& more = {}, int moreArguments = 0)
        : m_session(db)
        , m_candidates(db, AppDatabase::productSearch().name)
        , m_among(moreArguments + 2) {
        const QString condition =
            QStringLiteral("+active = 1 AND (name LIKE ?1 OR code LIKE ?1 OR name_ar LIKE ?1)") +
            more + QStringLiteral(" AND rowid IN (SELECT value FROM json_each(?%1))").arg(m_among);
        const QString chunk = QStringLiteral("SELECT rowid FROM products WHERE ") + condition;
        const QString page = QStringLiteral("SELECT ") + Product::table().selectList() +
                             QStringLiteral(" FROM products WHERE ") + condition +
                             QStringLiteral(" ORDER BY +name ASC, code ASC, name_ar ASC, rowid "
                                            "ASC LIMIT 20");
        sqlite3_prepare_v2(db, chunk.toUtf8().constData(), -1, &m_chunk, nullptr);
        sqlite3_prepare_v2(db, page.toUtf8().constData(), -1, &m_page, nullptr);
    }
    ~RawOrderedSearch() {
        sqlite3_finalize(m_chunk);
        sqlite3_finalize(m_page);
    }
    RawOrderedSearch(const RawOrderedSearch&) = delete;
    RawOrderedSearch& operator=(const RawOrderedSearch&) = delete;

    // The first page of `typed` in name order, within `groups` when given.
    QList<Product> read(const QString& typed, const QStringList& more = {},
                        const std::optional<QStringList>& groups = {}) {
        OrderedSearch* search = OrderedSearch::of(m_session, AppDatabase::productOrder());
        const QString pattern = QStringLiteral("%") + typed + QStringLiteral("%");
        const auto bindAll = [&](sqlite3_stmt* st, const QString& rowids) {
            bindText(st, 1, pattern);
            for (int i = 0; i < more.size(); ++i)
                bindText(st, i + 2, more[i]);
            bindText(st, m_among, rowids);
        };
        const QList<qint64> rows =
            search->page(m_session,
                         {.typed = typed,
                          .groups = groups,
                          .count = 20,
                          .narrowing = [&] { return m_candidates.rowids(typed); }},
                         [&](const QList<qint64>& chunk) {
                             bindAll(m_chunk, rowidArray(chunk));
                             QSet<qint64> matched;
                             while (sqlite3_step(m_chunk) == SQLITE_ROW)
                                 matched.insert(sqlite3_column_int64(m_chunk, 0));
                             sqlite3_reset(m_chunk);
                             return matched;
                         });
        bindAll(m_page, rowidArray(rows));
        QList<Product> page;
        while (sqlite3_step(m_page) == SQLITE_ROW)
            page.append(readProductRow(m_page));
        sqlite3_reset(m_page);
        return page;
    }

    // After a write on this connection has ended: its rows placed, as the
    // database's worker has them placed.
    void afterWrite() { m_session.runAfterWrites({QStringLiteral("products")}); }

    // The bytes the summaries take.
    qsizetype memoryBytes() {
        return OrderedSearch::of(m_session, AppDatabase::productOrder())->memoryBytes();
    }

private:
    Session m_session;
    RawCandidates m_candidates;
    int m_among;
    sqlite3_stmt* m_chunk = nullptr;
    sqlite3_stmt* m_page = nullptr;
};

// The floor every ordered search must beat: the page as one plain statement,
// with nothing kept between searches. A text of three characters or more
// joins the trigram index's every match (no narrowing limit) and sorts them;
// a shorter one, which the index cannot hold, is the LIKE scan along the
// (active, name) index until the page is full.
class RawPlainSearch {
public:
    // `more`: the page's further condition (" AND category_id IN (?3)"),
    // whose `more` texts follow the pattern and the trigram query.
    explicit RawPlainSearch(sqlite3* db, const QString& more = {}) {
        const QString like =
            QStringLiteral("active = 1 AND (name LIKE ?1 OR code LIKE ?1 OR name_ar LIKE ?1)");
        const QString columns = QStringLiteral("SELECT ") + Product::table().selectList() +
                                QStringLiteral(" FROM products WHERE ");
        // The index's matches first ("+" keeps the planner from walking the
        // name index instead), then sorted.
        const QString indexed =
            columns +
            QStringLiteral("rowid IN (SELECT rowid FROM %1 WHERE %1 MATCH ?2) AND +")
                .arg(AppDatabase::productSearch().name) +
            like + more + QStringLiteral(" ORDER BY +name ASC, code ASC, name_ar ASC LIMIT 20");
        const QString scanned =
            columns + like + more +
            QStringLiteral(" ORDER BY name ASC, code ASC, name_ar ASC LIMIT 20");
        sqlite3_prepare_v2(db, indexed.toUtf8().constData(), -1, &m_indexed, nullptr);
        sqlite3_prepare_v2(db, scanned.toUtf8().constData(), -1, &m_scanned, nullptr);
    }
    ~RawPlainSearch() {
        sqlite3_finalize(m_indexed);
        sqlite3_finalize(m_scanned);
    }
    RawPlainSearch(const RawPlainSearch&) = delete;
    RawPlainSearch& operator=(const RawPlainSearch&) = delete;

    QList<Product> read(const QString& typed, const QStringList& more = {}) {
        const std::optional<QString> query = trigramQuery(typed);
        sqlite3_stmt* st = query ? m_indexed : m_scanned;
        bindText(st, 1, QStringLiteral("%") + typed + QStringLiteral("%"));
        // The unused ?2 of the scan stays NULL.
        if (query)
            bindText(st, 2, *query);
        for (int i = 0; i < more.size(); ++i)
            bindText(st, i + 3, more[i]);
        QList<Product> page;
        while (sqlite3_step(st) == SQLITE_ROW)
            page.append(readProductRow(st));
        sqlite3_reset(st);
        return page;
    }

private:
    sqlite3_stmt* m_indexed = nullptr;
    sqlite3_stmt* m_scanned = nullptr;
};
