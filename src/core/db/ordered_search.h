#pragma once

#include "core/db/session.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Which rows of a table an ordered search keeps, and in what order.
struct OrderedSearchSpec {
    // Names the connection's temporary triggers and change function.
    QString name;
    QString table;
    // The condition of the rows kept ("active = 1").
    QString rows;
    // The list's order, ascending; the rowid breaks ties, as an index does.
    QStringList order;
    // The searched text columns.
    QStringList texts;
    // A column a list filters by equality (a category), or empty.
    QString group;
    // Every column whose change can move, add or drop a row or change its
    // texts or group: the condition's, the order's, the texts and the group.
    QStringList watched;
};

// The rows of a table in a list's order, each with a summary of the
// characters its searched texts hold, kept in memory on the database thread:
// a substring search ("%typed%" with LIKE) walks the summaries in order and
// hands the rows that may hold the text, a chunk at a time, to the list's own
// condition until a page is filled. The walk skips only rows that cannot
// match, and the list's condition decides every row it is given, so the page
// holds exactly the rows, in exactly the order, of the plain LIKE query read
// in the list's order; but it meets its first rows without testing the
// thousands of rows sorted before them.
//
// A row's summary is two 64-bit masks over its texts, one bit per ASCII
// letter (either case, as LIKE folds ASCII only) and per digit, other
// characters hashed by code point into the remaining bits; and the pairs of
// adjacent characters, hashed. A typed text needs every bit of its literal
// characters and pairs ("%" and "_" are wildcards and split pairs).
//
// The rows are read again when the table changed since they were read:
// temporary triggers on the connection count every insert, delete and change
// of a watched column; a change by another connection (the data version)
// or of the schema (which drops the triggers) counts too. Inside a
// transaction that wrote the table since, it is not used at all.
class OrderedSearch {
public:
    // The search of `spec` on the session's connection, read again first when
    // stale; none when it cannot be read now (a transaction is open).
    static OrderedSearch* of(Session& session, const OrderedSearchSpec& spec);

    struct Request {
        // Read as the LIKE pattern "%typed%" reads it.
        QString typed{};
        // Only the rows of these groups (the group column equal to one).
        std::optional<QStringList> groups{};
        // Bounds, both included, on the order's first column.
        std::optional<SqlValue> from{};
        std::optional<SqlValue> to{};
        qint64 skip = 0;
        // None: every row up to `to`.
        std::optional<qint64> count{};
    };

    // Of the rows a chunk names (in order), the rowids the list's condition
    // accepts.
    using Matching = std::function<QSet<qint64>(const QList<qint64>& chunk)>;

    // The rowids of the request's rows, in order, as `matching` decides them.
    QList<qint64> page(Session& session, const Request& request, const Matching& matching) const;

    // Rows kept, and the bytes their arrays take.
    qsizetype size() const { return qsizetype(m_rowids.size()); }
    qsizetype memoryBytes() const;

    // The masks of a text as a row's columns are summarised; for a typed
    // text, of its literal characters only.
    struct Masks {
        quint64 characters = 0;
        quint64 pairs = 0;
    };
    static Masks typedMasks(const QString& typed);

private:
    friend struct OrderedSearchState;
    void read(Session& session, const OrderedSearchSpec& spec);
    void readGroups(Session& session);
    // The first position whose first order column is not below (`after`:
    // not at or below) `key`.
    qsizetype positionOf(Session& session, const SqlValue& key, bool after) const;

    OrderedSearchSpec m_spec;
    std::vector<qint64> m_rowids;
    // The masks apart, so that the walk reads the characters' alone.
    std::vector<quint64> m_characters;
    std::vector<quint64> m_pairs;
    // The union of the masks of each block of `blockRows` rows: a block
    // lacking a wanted bit is passed over whole.
    static constexpr size_t blockRows = 64;
    std::vector<quint64> m_blockCharacters;
    std::vector<quint64> m_blockPairs;
    // Index into m_groupIds per row; 0 for none.
    std::vector<quint32> m_groups;
    // The groups' values (UTF-8) and their indexes, from 1.
    QHash<QByteArray, quint32> m_groupIds;
};
