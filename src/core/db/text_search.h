#pragma once

#include "core/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A trigram index over some text columns of one table, for the lists'
// substring searches ("%typed%" with LIKE). It is an FTS5 table with the
// trigram tokenizer that reads its text from the table (external content):
// it keeps every three-character run of the columns, case folded, keyed by
// the row's rowid. Three triggers keep it in step with every insert, update
// and delete of the table, inside the writing statement and so inside its
// transaction; the open creates what a file lacks and then fills the index
// from the rows already there.
//
// The index only narrows a search: the list still tests its own LIKE
// condition on the rows the index names, so the rows and their order are
// exactly those of the plain LIKE. (The index folds the case of letters
// beyond ASCII, which LIKE does not; such a row is named and then dropped.)
struct TextSearchIndex {
    // The FTS5 table's name, the indexed table and its searched columns.
    QString name;
    QString table;
    QStringList columns;

    // More rows than this holding the text: the list's plain scan in its own
    // order is taken instead of reading each row the index names (a couple
    // of microseconds a row). Such a text is common enough that the scan
    // usually meets a page of it soon, unless its rows cluster late in the
    // list's order.
    static constexpr int narrowingLimit = 4000;

    // The FTS5 table and its triggers, in creation order. Creating any of
    // them (a file without the index, or a table rebuilt by an upgrade, which
    // drops its triggers and renumbers its rows) fills the index anew.
    QList<SchemaObject> schemaObjects() const;

    // The rowids of the rows that may hold `typed` in a searched column, read
    // as the LIKE pattern "%typed%" reads it ("%" and "_" are wildcards),
    // in rowid order. None when the index cannot narrow the search: no run of
    // three characters between wildcards, or more than `limit` rows.
    std::optional<QList<qint64>> candidates(Session& session, const QString& typed,
                                            int limit = narrowingLimit) const;

    // The rowids of the rows that may hold one of `texts` whole (each read
    // as it stands: "%" and "_" are characters here), in rowid order. None
    // when a text is shorter than three characters, or when more than `limit`
    // rows hold them.
    std::optional<QList<qint64>> candidatesOfAny(Session& session, const QStringList& texts,
                                                 int limit = narrowingLimit) const;

private:
    std::optional<QList<qint64>> matching(Session& session, const QString& query, int limit) const;
};

// The distinct values of one text column of a table, each with the number of
// rows holding it, kept in step with every insert, delete and change of the
// column by triggers (as the trigram index is, inside the writing
// statement). A search the trigram index cannot narrow (a text of one or two
// characters) asks these values first: they are few beside the rows (a
// product name against every order line that sold it), and when none holds
// the text no row does, so the rows need not be walked at all.
struct TextTally {
    // The tally's table, the counted table and its column.
    QString name;
    QString table;
    QString column;

    // The tally's table and its triggers, in creation order; creating any of
    // them fills the tally anew from the rows there.
    QList<SchemaObject> schemaObjects() const;

    // How many rows hold a value that the LIKE `pattern` matches, by the
    // same LIKE.
    qint64 rowsLike(Session& session, const QString& pattern) const;
    // The values the LIKE `pattern` matches; none when more than `limit` do.
    std::optional<QStringList> valuesLike(Session& session, const QString& pattern,
                                          int limit) const;
};

// The rowids `sql` selects (its first argument, then a limit bound as ?2);
// none when more than `limit` rows come.
std::optional<QList<qint64>> rowidsUpTo(Session& session, const QString& sql,
                                        const SqlValue& argument, qint64 limit);

// The FTS5 query naming the rows that hold every literal run of three or
// more characters of `typed` read as a LIKE pattern, each run quoted as a
// phrase (so no character of it is query syntax); none when there is no
// such run.
std::optional<QString> trigramQuery(const QString& typed);

// A list's search as its select runs it: the LIKE pattern its condition
// tests and, when the index narrowed it, the rows to test it on.
struct ListSearch {
    // "%typed%": "%" and "_" typed keep their LIKE meaning.
    QString pattern;
    // The candidates as a JSON array, bound to the clause below.
    std::optional<QString> rowids;

    // `typed` narrowed through `index` when it can be.
    static ListSearch of(Session& session, const TextSearchIndex& index, const QString& typed);
    // The same with candidates found another way (several indexes).
    static ListSearch of(const QString& typed, const std::optional<QList<qint64>>& candidates);

    bool narrowed() const { return rowids.has_value(); }
    // "<rowid> IN (SELECT value FROM json_each(?<argument>))": the rows of the
    // candidates, which the caller binds as `*rowids`. SQLite then reads those
    // rows by rowid; a list sorted by an index should write its condition and
    // order with the unary "+" on the indexed columns, so that the planner does
    // not walk the index instead.
    static QString amongClause(const QString& rowid, int argument);
};

// A JSON array of the rowids.
QString rowidArray(const QList<qint64>& rowids);
