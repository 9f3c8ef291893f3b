#pragma once

#include "core/db/session.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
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
    // The condition reads no other column.
    QStringList watched;
};

struct OrderedSearchState;

// The rows of a table in a list's order, each with its searched texts, kept
// in memory on the database thread: a substring search ("%typed%" with LIKE)
// walks the rows in order and hands those whose texts hold the typed text, a
// chunk at a time, to the list's own condition until a page is filled. The
// walk skips only rows that cannot match, and the list's condition decides
// every row it is given, so the page holds exactly the rows, in exactly the
// order, of the plain LIKE query read in the list's order; but it meets its
// first rows without testing the thousands of rows sorted before them, and
// it fetches no row whose texts lack a piece of the typed text.
//
// The rows come in blocks of `blockRows`. For every character and every pair
// of adjacent characters a column holds (ASCII letters folded to lower case,
// as LIKE folds them), a bitmap names the blocks holding it: a block lacking
// one of the typed text's characters or pairs is passed over whole, so a
// text no row holds costs a few bitmap tests per block, whatever its letters.
// In the blocks left, the rows' texts, laid end to end, are searched at once
// for the typed text's longest literal piece ("%" and "_" are wildcards and
// split them), ASCII letters in either case, and each row holding it has its
// texts (the columns apart) searched for every piece before the row goes to
// the list's condition.
//
// A write costs its own rows: temporary triggers on the connection copy each
// row inserted, deleted or changed in a watched column, as the write left it
// (its texts and group, and whether the list keeps it), into a temporary
// table, which a rollback, of the transaction or to a savepoint, takes back
// with the write. Once the write has ended (the database's worker runs the
// connection's after-write work), or else before the next search, the rows
// copied leave their places (marked gone) and those still kept join the walk
// in order, each placed by its texts among those in memory, and the table
// is emptied: no row is read from the table searched. The rows are all read
// again instead, by the next search, when more than kMaxChanged rows changed
// since, when the rows joined or gone grow past their bounds, when another
// connection wrote (the data version) or the schema changed (which drops the
// triggers), and when a row's texts are not UTF-8. Inside a transaction that
// wrote the table since, it is not used at all.
class OrderedSearch {
public:
    // The search of `spec` on the session's connection, read again first when
    // stale; none when it cannot be read now (a transaction is open).
    static OrderedSearch* of(Session& session, const OrderedSearchSpec& spec);

    // Rows tested in memory before a request's narrowing is asked: a text
    // held by one row in 200 fills a page of 20 before.
    static constexpr qsizetype kTestedBeforeNarrowing = 4096;
    // About what a trigram index's statement takes to name the rows that may
    // hold a text: a few tenths of a millisecond, over one for a text all of
    // whose runs of three are common.
    static constexpr std::chrono::microseconds kSearchBeforeNarrowing{600};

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
        // The rows that may hold the typed text, by another index (a superset
        // of the rows LIKE matches; none when it cannot tell): asked once the
        // walk has tested `testedBeforeNarrowing` rows' texts without filling
        // the page (the bitmaps did not narrow the text: its characters and
        // pairs are common, the text rare), the walk then tests only these.
        std::function<std::optional<QList<qint64>>()> narrowing{};
        qsizetype testedBeforeNarrowing = kTestedBeforeNarrowing;
        // Nor is it asked when the texts left to search (in the blocks the
        // bitmaps leave), at the pace the request has gone so far, would take
        // at most this long: searched in memory, they cost less than the
        // narrowing would. (The time decides only the way, never the rows.)
        std::chrono::nanoseconds searchBeforeNarrowing = kSearchBeforeNarrowing;
    };

    // Of the rows a chunk names (in order), the rowids the list's condition
    // accepts.
    using Matching = std::function<QSet<qint64>(const QList<qint64>& chunk)>;

    // The rowids of the request's rows, in order, as `matching` decides them.
    QList<qint64> page(Session& session, const Request& request, const Matching& matching) const;

    // Rows kept, and the bytes their arrays take.
    qsizetype size() const {
        return qsizetype(m_rowids.size()) - m_goneCount + qsizetype(m_joined.size());
    }
    qsizetype memoryBytes() const;

    // The most rows changed since the last search that are placed one by one.
    static constexpr qsizetype kMaxChanged = 4096;

private:
    friend struct OrderedSearchState;
    struct Typed;
    void read(Session& session, const OrderedSearchSpec& spec);
    // The rows a write copied placed now, as part of the write, when they
    // can be placed one by one; else left to the next search.
    static void settle(Session& session, const OrderedSearchSpec& spec);
    static bool placeWritten(Session& session, OrderedSearchState& state,
                             const OrderedSearchSpec& spec);
    void readGroups(Session& session);
    // Places again the rows the temporary table `changesTable` holds (written
    // since) and empties it; false when they cannot be placed one by one and
    // every row must be read again.
    bool place(Session& session, const QString& changesTable);
    std::optional<size_t> positionOfRow(qint64 rowid) const;
    // Two rows' order: their texts (as m_texts holds them) column by column,
    // none first and then by their bytes, and then their rowids.
    static int compareKeys(const char* a, const char* aEnd, qint64 aRowid, const char* b,
                           const char* bEnd, qint64 bRowid);
    // The group id of a group value (UTF-8), added when new.
    quint32 groupId(const QByteArray& value);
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
    bool blockReadable(size_t block) const;
    // The end of the rows from `at` (before `limit`) whose texts can be
    // searched at once: those of the blocks that follow, each UTF-8 and
    // holding every typed gram, a few blocks at most.
    qsizetype searchableUntil(qsizetype at, qsizetype limit, const Typed& typed) const;
    // The row, from `from` and before `to`, whose texts hold `text`.
    qsizetype rowOfText(const char* text, qsizetype from, qsizetype to) const;
    // The bytes of the texts from `at` to `end` in the blocks holding every
    // typed gram, counted until they pass `limit`.
    qsizetype textBytesToSearch(qsizetype at, qsizetype end, const Typed& typed,
                                qsizetype limit) const;
    // Whether the texts of the row at `position` may hold every typed piece.
    bool rowHolds(size_t position, const Typed& typed) const;
    // The positions of the rows named (of those read), and every row of a
    // block holding a row that is not UTF-8, in order.
    std::vector<qsizetype> positionsOf(const QList<qint64>& rowids) const;
    // Whether texts (as m_texts holds a row's) may hold every typed piece.
    static bool holds(const char* begin, const char* end, const Typed& typed);
    const char* textBegin(size_t position) const {
        return m_texts.data() + (m_textStarts[position] & ~kUnreadable);
    }
    const char* textEnd(size_t position) const {
        return m_texts.data() + (m_textStarts[position + 1] & ~kUnreadable);
    }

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
    // Whether rows can be placed by their texts: the order's columns are
    // the searched texts, every row's UTF-8 text or none.
    bool m_placeable = false;
    // The rows read whose rows changed since: passed over.
    std::vector<quint64> m_gone;
    qsizetype m_goneCount = 0;
    // Each read row's position by rowid: a table when the rowids are dense,
    // else the pairs sorted by rowid.
    std::vector<quint32> m_positions;
    std::vector<std::pair<qint64, quint32>> m_sortedPositions;
    // The rows changed since they were read, as they are now, in order: each
    // walked just before the read row at `before`.
    struct Joined {
        qsizetype before = 0;
        qint64 rowid = 0;
        quint32 group = 0;
        // As m_texts holds a row's.
        QByteArray texts;
    };
    std::vector<Joined> m_joined;
    // Index into m_groupIds per row; 0 for none.
    std::vector<quint32> m_groups;
    // The groups' values (UTF-8) and their indexes, from 1.
    QHash<QByteArray, quint32> m_groupIds;
};
