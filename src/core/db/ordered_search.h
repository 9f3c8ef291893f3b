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

// The rows of a table in a list's order, each with its searched texts, kept
// in memory on the database thread: a substring search ("%typed%" with LIKE)
// walks the rows in order and hands those whose texts hold the typed text, a
// chunk at a time, to the list's own condition until a page is filled. The
// walk skips only rows that cannot match, and the list's condition decides
// every row it is given, so the page holds exactly the rows, in exactly the
// order, of the plain LIKE query read in the list's order; but it meets its
// first rows without testing the thousands of rows sorted before them, and
// it fetches no row whose texts lack the typed text.
//
// The rows come in blocks of `blockRows`. For every character and every pair
// of adjacent characters a column holds (ASCII letters folded to lower case,
// as LIKE folds them), a bitmap names the blocks holding it: a block lacking
// one of the typed text's characters or pairs is passed over whole, so a
// text no row holds costs a few bitmap tests per block, whatever its letters.
// In the blocks left, each row's texts (the columns apart) are searched for
// the typed text's literal pieces ("%" and "_" are wildcards and split them),
// ASCII letters in either case, before the row goes to the list's condition.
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

private:
    friend struct OrderedSearchState;
    struct Typed;
    void read(Session& session, const OrderedSearchSpec& spec);
    void readGroups(Session& session);
    // The first position whose first order column is not below (`after`:
    // not at or below) `key`.
    qsizetype positionOf(Session& session, const SqlValue& key, bool after) const;
    // The id of a character or of a pair of characters (a gram): a new one
    // when added, -1 when looked up and no row holds it.
    qint32 addGram(quint64 gram);
    qint32 gramId(quint64 gram) const;
    // Appends a column's text to the row being read and marks the grams it
    // holds (folded) in `block`. False for bytes that are not UTF-8.
    bool addText(size_t block, const unsigned char* text, int size);
    bool blockHolds(size_t block, const Typed& typed) const;
    // Whether the texts of the row at `position` may hold every typed piece.
    bool rowHolds(size_t position, const Typed& typed) const;

    OrderedSearchSpec m_spec;
    std::vector<qint64> m_rowids;
    // The rows' texts as stored, each column's followed by kSeparator, or
    // kNull alone for none (bytes UTF-8 never holds); row i's from
    // m_textStarts[i] to m_textStarts[i + 1], less kUnreadable, which marks a
    // row whose bytes are not UTF-8 (tested whatever is typed).
    std::vector<char> m_texts;
    std::vector<quint32> m_textStarts;
    static constexpr quint32 kUnreadable = 0x80000000u;
    static constexpr char kSeparator = char(0xFF);
    static constexpr char kNull = char(0xFE);
    static constexpr size_t blockRows = 64;
    // Per gram, a bit per block holding it; ASCII grams found through the
    // tables, the others through the hash.
    std::vector<std::vector<quint64>> m_gramBlocks;
    std::vector<qint32> m_asciiCharacters;
    std::vector<qint32> m_asciiPairs;
    QHash<quint64, qint32> m_otherGrams;
    // While the rows are read, the last non-ASCII grams met (4096 slots by a
    // hash of the gram).
    std::vector<std::pair<quint64, qint32>> m_recentGrams;
    // Blocks holding a row that is not UTF-8: they hold every gram.
    std::vector<quint64> m_unreadableBlocks;
    // Index into m_groupIds per row; 0 for none.
    std::vector<quint32> m_groups;
    // The groups' values (UTF-8) and their indexes, from 1.
    QHash<QByteArray, quint32> m_groupIds;
};
