/*
 * Generates the SQL of two side tables kept in step by triggers, a trigram index and a tally of
 * distinct values, and runs the searches that read them. Typed text goes through trigramQuery() to
 * an FTS5 query, matching() turns that into rowids, and ListSearch packs them as a JSON array for
 * the list's own select. The schema objects must exist before a search runs. Throughout, no result
 * (nullopt) means "could not narrow", whereas an empty list means "no row matches"; callers must
 * not mix the two up.
 */
#include "core/db/text_search.h"

namespace {

// "new.name, new.code" for the prefix "new.".
QString prefixedColumns(const QStringList& columns, const QString& prefix) {
    QStringList named;
    for (const QString& column : columns)
        named << prefix + column;
    return named.join(QStringLiteral(", "));
}

// Characters, not UTF-16 units.
qsizetype characterCount(const QString& text) {
    qsizetype count = 0;
    // A character outside the basic plane is a high and a low surrogate; skipping the high one
    // counts it once. Two letters and an emoji are four units but give 3.
    for (const QChar c : text)
        if (!c.isHighSurrogate())
            ++count;
    return count;
}

// The phrase of one literal run: inside double quotes every character is
// text to FTS5, and a double quote is written twice.
QString quotedPhrase(const QString& run) {
    QString phrase = run;
    // For example 5" pipe becomes "5"" pipe", which FTS5 reads back as the original text.
    phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + phrase + QLatin1Char('"');
}

} // namespace

// Names are pasted into the SQL because identifiers cannot be bound, so name, table and columns
// must be plain identifiers set in code, not user input.
QList<SchemaObject> TextSearchIndex::schemaObjects() const {
    const QString list = columns.join(QStringLiteral(", "));
    const QString newValues = prefixedColumns(columns, QStringLiteral("new."));
    const QString oldValues = prefixedColumns(columns, QStringLiteral("old."));
    const QString insertNew = QStringLiteral("INSERT INTO %1(rowid, %2) VALUES (new.rowid, %3);")
                                  .arg(name, list, newValues);
    // The FTS5 'delete' command has to be given the text that was indexed. The index stores no
    // copy, and by the time an AFTER trigger runs the table no longer holds the old values; wrong
    // text here would leave stale entries behind. The update trigger runs this before insertNew,
    // as both use the row's rowid.
    const QString deleteOld =
        QStringLiteral("INSERT INTO %1(%1, rowid, %2) VALUES ('delete', old.rowid, %3);")
            .arg(name, list, oldValues);
    QStringList changed;
    // IS NOT compares NULL as a value: NULL to 'tea' counts as a change and NULL to NULL does not.
    // With <> the first would yield NULL and the trigger would not fire.
    for (const QString& column : columns)
        changed << QStringLiteral("old.%1 IS NOT new.%1").arg(column);
    // The first statement empties the index; the second adds the rows of one rowid range, so a
    // large table can be filled in slices. Slices must not overlap, or rows would be indexed
    // twice.
    const SchemaFill fill{QStringLiteral("INSERT INTO %1(%1) VALUES ('delete-all')").arg(name),
                          QStringLiteral("INSERT INTO %1(rowid, %2) SELECT rowid, %2 FROM %3 "
                                         "WHERE rowid BETWEEN ?1 AND ?2")
                              .arg(name, list, table),
                          table};
    using Kind = SchemaObject::Kind;
    return {
        {Kind::table, name,
         QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%2, content='%3', "
                        "content_rowid='rowid', tokenize='trigram')")
             .arg(name, list, table),
         fill},
        {Kind::trigger, name + QStringLiteral("_insert"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_insert AFTER INSERT ON %2 BEGIN %3 END")
             .arg(name, table, insertNew),
         fill},
        {Kind::trigger, name + QStringLiteral("_delete"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_delete AFTER DELETE ON %2 BEGIN %3 END")
             .arg(name, table, deleteOld),
         fill},
        // Only a change of a searched text rewrites the row's runs: a pull
        // that writes every column of an unchanged product leaves them be.
        {Kind::trigger, name + QStringLiteral("_update"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_update AFTER UPDATE OF %2 ON %3 "
                        "WHEN %4 BEGIN %5 %6 END")
             .arg(name, list, table, changed.join(QStringLiteral(" OR ")), deleteOld, insertNew),
         fill},
    };
}

std::optional<QList<qint64>> TextSearchIndex::candidates(Session& session, const QString& typed,
                                                         int limit) const {
    const std::optional<QString> query = trigramQuery(typed);
    if (!query)
        return std::nullopt;
    return matching(session, *query, limit);
}

std::optional<QList<qint64>>
TextSearchIndex::candidatesOfAny(Session& session, const QStringList& texts, int limit) const {
    // No text to look for means no row can match, which is a definite answer and not a failure to
    // narrow.
    if (texts.isEmpty())
        return QList<qint64>();
    QStringList phrases;
    phrases.reserve(texts.size());
    for (const QString& text : texts) {
        // A text under three characters has no trigram. Leaving it out of an OR would silently
        // lose its rows, so the whole search gives up; trigramQuery() can drop short runs because
        // its phrases are joined by AND, where that merely names more rows.
        if (characterCount(text) < 3)
            return std::nullopt;
        phrases << quotedPhrase(text);
    }
    return matching(session, phrases.join(QStringLiteral(" OR ")), limit);
}

std::optional<QList<qint64>> rowidsUpTo(Session& session, const QString& sql,
                                        const SqlValue& argument, qint64 limit) {
    // Asks for one row beyond the limit to tell "exactly full" from "too many": with limit 4000 it
    // binds 4001, so 4000 rows are the complete answer and 4001 give none.
    const QList<ResultRow> rows = session.customSelect(sql, {argument, limit + 1});
    if (rows.size() > limit)
        return std::nullopt;
    QList<qint64> rowids;
    rowids.reserve(rows.size());
    // The given SQL must therefore name its result column rowid.
    for (const ResultRow& row : rows)
        rowids.append(row.integer(QStringLiteral("rowid")));
    return rowids;
}

std::optional<QList<qint64>> TextSearchIndex::matching(Session& session, const QString& query,
                                                       int limit) const {
    // Matching against the table's name searches its columns together, so two phrases may be found
    // in different columns or in another order than typed. Such rows are extra candidates, which
    // the list's LIKE test drops.
    return rowidsUpTo(session,
                      QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?1 LIMIT ?2").arg(name),
                      query, limit);
}

QList<SchemaObject> TextTally::schemaObjects() const {
    // A value counted once more, or once less (and gone at none). NULL is no
    // value: the insert selects nothing then, and no row equals it.
    const auto added = [&](const QString& value) {
        return QStringLiteral("INSERT INTO %1(value, holders) SELECT %2, 1 WHERE %2 IS NOT NULL "
                              "ON CONFLICT(value) DO UPDATE SET holders = holders + 1;")
            .arg(name, value);
    };
    const auto removed = [&](const QString& value) {
        // A value held by 3 rows drops to 2 and stays; one held by a single row reaches 0 and is
        // deleted, so valuesLike() does not return values that no row holds.
        return QStringLiteral("UPDATE %1 SET holders = holders - 1 WHERE value = %2; "
                              "DELETE FROM %1 WHERE value = %2 AND holders <= 0;")
            .arg(name, value);
    };
    const QString newValue = QStringLiteral("new.") + column;
    const QString oldValue = QStringLiteral("old.") + column;
    // Counts add up across slices: 4 rows of a value in one rowid range and 3 in the next give 7.
    // That is also why the tally is emptied first, since filling over old counts would double
    // them.
    const SchemaFill fill{
        QStringLiteral("DELETE FROM %1").arg(name),
        QStringLiteral("INSERT INTO %1(value, holders) SELECT %2, count(*) FROM %3 "
                       "WHERE rowid BETWEEN ?1 AND ?2 AND %2 IS NOT NULL "
                       "GROUP BY %2 "
                       "ON CONFLICT(value) DO UPDATE SET holders = holders + "
                       "excluded.holders")
            .arg(name, column, table),
        table};
    using Kind = SchemaObject::Kind;
    // On an update the old value is counted down before the new one is counted up. If either is
    // NULL, its half does nothing, so a change from NULL to a text only adds.
    return {
        {Kind::table, name,
         QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (value TEXT NOT NULL PRIMARY KEY, "
                        "holders INTEGER NOT NULL) WITHOUT ROWID")
             .arg(name),
         fill},
        {Kind::trigger, name + QStringLiteral("_insert"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_insert AFTER INSERT ON %2 BEGIN %3 END")
             .arg(name, table, added(newValue)),
         fill},
        {Kind::trigger, name + QStringLiteral("_delete"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_delete AFTER DELETE ON %2 BEGIN %3 END")
             .arg(name, table, removed(oldValue)),
         fill},
        {Kind::trigger, name + QStringLiteral("_update"),
         QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_update AFTER UPDATE OF %2 ON %3 "
                        "WHEN old.%2 IS NOT new.%2 BEGIN %4 %5 END")
             .arg(name, column, table, removed(oldValue), added(newValue)),
         fill},
    };
}

qint64 TextTally::rowsLike(Session& session, const QString& pattern) const {
    // sum() over no rows is NULL, which coalesce turns into 0. The result counts rows, not values:
    // two matching values held by 5 and 2 rows give 7.
    return sqlToInteger(session.scalar(
        QStringLiteral("SELECT coalesce(sum(holders), 0) FROM %1 WHERE value LIKE ?1").arg(name),
        {pattern}));
}

std::optional<QStringList> TextTally::valuesLike(Session& session, const QString& pattern,
                                                 int limit) const {
    // Widened before adding 1, so the largest int limit does not overflow. The limit counts
    // distinct values, however many rows hold them.
    const QList<ResultRow> rows = session.customSelect(
        QStringLiteral("SELECT value FROM %1 WHERE value LIKE ?1 LIMIT ?2").arg(name),
        {pattern, qint64(limit) + 1});
    if (rows.size() > limit)
        return std::nullopt;
    QStringList values;
    values.reserve(rows.size());
    for (const ResultRow& row : rows)
        values << row.text(QStringLiteral("value"));
    return values;
}

// Splits at the wildcards and keeps runs of three or more characters: ab%milk_tea gives the runs
// ab, milk and tea, and the query "milk" AND "tea".
std::optional<QString> trigramQuery(const QString& typed) {
    QStringList phrases;
    QString run;
    qsizetype runLength = 0; // in characters, not UTF-16 units
    const auto endRun = [&] {
        if (runLength >= 3)
            phrases << quotedPhrase(run);
        run.clear();
        runLength = 0;
    };
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        if (c == QLatin1Char('%') || c == QLatin1Char('_')) {
            endRun();
            continue;
        }
        run.append(c);
        // Both halves of a surrogate pair are appended, but the pair is counted once, at its low
        // half.
        if (!c.isHighSurrogate())
            ++runLength;
    }
    // The last run has no wildcard after it to close it.
    endRun();
    if (phrases.isEmpty())
        return std::nullopt;
    return phrases.join(QStringLiteral(" AND "));
}

ListSearch ListSearch::of(Session& session, const TextSearchIndex& index, const QString& typed) {
    return of(typed, index.candidates(session, typed));
}

// The pattern is set in either case. An empty candidate list still becomes "[]", so narrowed() is
// true and the select finds nothing; without candidates rowids stays unset and the list scans with
// LIKE alone.
ListSearch ListSearch::of(const QString& typed, const std::optional<QList<qint64>>& candidates) {
    ListSearch search{QStringLiteral("%") + typed + QStringLiteral("%"), std::nullopt};
    if (candidates)
        search.rowids = rowidArray(*candidates);
    return search;
}

QString ListSearch::amongClause(const QString& rowid, int argument) {
    // For "p.rowid" and 2 this gives p.rowid IN (SELECT value FROM json_each(?2)). One bound
    // parameter carries the list whatever its length, so the SQL text does not change with it.
    return QStringLiteral("%1 IN (SELECT value FROM json_each(?%2))").arg(rowid).arg(argument);
}

// 3 and 7 give [3,7], and no rowids give [], which json_each reads as no rows.
QString rowidArray(const QList<qint64>& rowids) {
    QString text = QStringLiteral("[");
    for (qsizetype i = 0; i < rowids.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(rowids[i]);
    }
    return text + QLatin1Char(']');
}
