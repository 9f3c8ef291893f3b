#include "core/db/ordered_search.h"

#include "core/db/database.h"

#include <sqlite3.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// LIKE folds the case of ASCII letters only.
char32_t folded(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

// A character's gram, and a pair's (code points take 21 bits).
quint64 characterGram(char32_t c) {
    return quint64(c);
}

quint64 pairGram(char32_t first, char32_t second) {
    return (quint64(1) << 42) | (quint64(first) << 21) | quint64(second);
}

// Calls `onCharacter(c, length)` for each character of UTF-8 `text` in turn;
// false, at the first byte that is not UTF-8.
template <class F> bool eachCharacter(const unsigned char* text, int size, F onCharacter) {
    for (int i = 0; i < size;) {
        const unsigned char lead = text[i];
        char32_t c = 0;
        int length = 1;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F;
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F;
            length = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            c = lead & 0x07;
            length = 4;
        } else {
            return false;
        }
        if (i + length > size)
            return false;
        for (int k = 1; k < length; ++k) {
            if ((text[i + k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (text[i + k] & 0x3F);
        }
        onCharacter(folded(c), text + i, length);
        i += length;
    }
    return true;
}

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// What the triggers note of a connection's writes to a table; the rows
// themselves, as each write left them, are copied into the connection's
// temporary table of changes.
struct Changes {
    quint64 count = 0;
    // The rowids written, until there are too many to place one by one.
    QSet<qint64> rows;
    bool tooMany = false;
};

// Notes a rowid written; 1 while the rows written can still be placed one by
// one (the trigger then copies the row), else 0.
void noteChange(sqlite3_context* context, int, sqlite3_value** arguments) {
    auto* changes = static_cast<Changes*>(sqlite3_user_data(context));
    ++changes->count;
    if (!changes->tooMany) {
        changes->rows.insert(sqlite3_value_int64(arguments[0]));
        if (changes->rows.size() > OrderedSearch::kMaxChanged) {
            changes->tooMany = true;
            changes->rows.clear();
        }
    }
    sqlite3_result_int(context, changes->tooMany ? 0 : 1);
}

void execute(sqlite3* db, const QString& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message);
        sqlite3_free(message);
        throw DatabaseException(text, sqlite3_extended_errcode(db));
    }
}

} // namespace

// A connection's data and schema versions of the file.
struct FileVersions {
    qint64 data = 0;
    qint64 schema = 0;

    bool operator==(const FileVersions&) const = default;
};

// What a connection keeps for one ordered search.
struct OrderedSearchState {
    OrderedSearch search;
    // What the triggers noted; the connection owns it.
    Changes* changes = nullptr;
    bool read = false;
    quint64 readAt = 0;
    // The file as it was read: another connection's write moves the first,
    // a schema change (which drops the triggers) the second.
    FileVersions versions;
};

// A typed text as the walk tests it: its literal pieces (folded, longest
// first) and the grams they hold.
struct OrderedSearch::Typed {
    std::vector<QByteArray> pieces;
    std::vector<qint32> grams;
    // A gram no row holds: only rows that are not UTF-8 may match.
    bool unheld = false;

    Typed(const OrderedSearch& search, const QString& typed) {
        // LIKE reads its pattern up to a NUL, and "%" and "_" as wildcards.
        const QByteArray utf8 = typed.left(typed.indexOf(QChar(0))).toUtf8();
        QByteArray piece;
        char32_t previous = 0;
        const auto endPiece = [&] {
            if (!piece.isEmpty())
                pieces.push_back(piece);
            piece.clear();
            previous = 0;
        };
        const auto wanted = [&](quint64 gram) {
            const qint32 id = search.gramId(gram);
            if (id < 0)
                unheld = true;
            else if (std::find(grams.begin(), grams.end(), id) == grams.end())
                grams.push_back(id);
        };
        eachCharacter(reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()),
                      [&](char32_t c, const unsigned char* bytes, int length) {
                          if (c == U'%' || c == U'_') {
                              endPiece();
                              return;
                          }
                          wanted(characterGram(c));
                          if (!piece.isEmpty())
                              wanted(pairGram(previous, c));
                          if (c < 0x80)
                              piece.append(char(c));
                          else
                              piece.append(reinterpret_cast<const char*>(bytes), length);
                          previous = c;
                      });
        endPiece();
        std::sort(pieces.begin(), pieces.end(),
                  [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
    }
};

qint32 OrderedSearch::gramId(quint64 gram) const {
    if (gram < 0x80)
        return m_asciiCharacters.empty() ? -1 : m_asciiCharacters[size_t(gram)];
    const quint64 first = (gram >> 21) & 0x1FFFFF;
    const quint64 second = gram & 0x1FFFFF;
    if (gram >> 42 && first < 0x80 && second < 0x80)
        return m_asciiPairs.empty() ? -1 : m_asciiPairs[size_t(first * 0x80 + second)];
    return m_otherGrams.value(gram, -1);
}

qint32 OrderedSearch::addGram(quint64 gram) {
    qint32* slot = nullptr;
    std::pair<quint64, qint32>* recent = nullptr;
    const quint64 first = (gram >> 21) & 0x1FFFFF;
    const quint64 second = gram & 0x1FFFFF;
    if (gram < 0x80) {
        slot = &m_asciiCharacters[size_t(gram)];
    } else if (gram >> 42 && first < 0x80 && second < 0x80) {
        slot = &m_asciiPairs[size_t(first * 0x80 + second)];
    } else {
        // The last grams met, by a hash of the gram: rows repeat theirs.
        recent = &m_recentGrams[size_t((gram * 0x9E3779B97F4A7C15ull) >> 52)];
        if (recent->second >= 0 && recent->first == gram)
            return recent->second;
        slot = &m_otherGrams.insert(gram, m_otherGrams.value(gram, -1)).value();
    }
    if (*slot < 0) {
        *slot = qint32(m_gramBlocks.size());
        m_gramBlocks.emplace_back();
    }
    if (recent)
        *recent = {gram, *slot};
    return *slot;
}

namespace {

QString changesTableOf(const OrderedSearchSpec& spec) {
    return quoted(spec.name + QStringLiteral("_changes"));
}

QString stateKey(const OrderedSearchSpec& spec) {
    return QStringLiteral("ordered:") + spec.name;
}

FileVersions versionsOf(Session& session) {
    return {sqlToInteger(session.scalar(QStringLiteral("PRAGMA data_version"))),
            sqlToInteger(session.scalar(QStringLiteral("PRAGMA schema_version")))};
}

} // namespace

// Places the rows the triggers copied since the last reading; false when
// every row must be read again.
bool OrderedSearch::placeWritten(Session& session, OrderedSearchState& state,
                                 const OrderedSearchSpec& spec) {
    state.changes->rows.clear();
    state.readAt = state.changes->count;
    state.read = false;
    if (!state.search.place(session, changesTableOf(spec)))
        return false;
    state.read = true;
    return true;
}

void OrderedSearch::settle(Session& session, const OrderedSearchSpec& spec) {
    auto& state = session.attached<OrderedSearchState>(stateKey(spec));
    if (!state.read || !state.changes || state.readAt == state.changes->count ||
        state.changes->tooMany || !sqlite3_get_autocommit(session.connection()))
        return;
    // Rows that cannot be placed one by one, or another connection's write,
    // are left to the next search, which reads every row again.
    if (versionsOf(session) == state.versions)
        placeWritten(session, state, spec);
}

OrderedSearch* OrderedSearch::of(Session& session, const OrderedSearchSpec& spec) {
    sqlite3* db = session.connection();
    const QString key = stateKey(spec);
    auto& state = session.attached<OrderedSearchState>(key);
    const QString function = spec.name + QStringLiteral("_changed");
    if (!state.changes) {
        auto* changes = new Changes;
        if (sqlite3_create_function_v2(
                db, function.toUtf8().constData(), 1, SQLITE_UTF8, changes, noteChange, nullptr,
                nullptr, [](void* data) { delete static_cast<Changes*>(data); }) != SQLITE_OK)
            return nullptr;
        state.changes = changes;
        // A write places its own rows, so that the search after it costs
        // what any other does.
        session.setAfterWrites(key, [spec](Session& s, const QSet<QString>& written) {
            if (written.contains(spec.table))
                settle(s, spec);
        });
    }
    Changes& changes = *state.changes;
    const FileVersions versions = versionsOf(session);
    const bool unchanged = state.read && versions == state.versions;
    if (unchanged && state.readAt == changes.count)
        return &state.search;
    // Read only what is committed, so that a rollback cannot leave it behind.
    if (!sqlite3_get_autocommit(db))
        return nullptr;
    const QString changesTable = changesTableOf(spec);
    if (unchanged && !changes.tooMany && placeWritten(session, state, spec))
        return &state.search;
    // The triggers copy each row written, as the write left it, into a
    // temporary table: a rollback, of the transaction or to a savepoint,
    // takes the copy back with the write. A row the write removed, or that
    // the list no longer keeps, is copied as not kept. The condition reads
    // the watched columns' new values.
    QStringList copied;
    QStringList values;
    for (int i = 0; i < spec.texts.size(); ++i) {
        copied << QStringLiteral("text%1").arg(i);
        values << quoted(spec.texts[i]);
    }
    copied << QStringLiteral("grouped");
    values << (spec.group.isEmpty() ? QStringLiteral("NULL") : quoted(spec.group));
    QStringList newValues;
    QStringList changed;
    for (const QString& column : spec.watched) {
        newValues << QStringLiteral("new.%1 AS %1").arg(quoted(column));
        changed << QStringLiteral("old.%1 IS NOT new.%1").arg(quoted(column));
    }
    const QString copyNew =
        QStringLiteral("INSERT OR REPLACE INTO %1 SELECT new.rowid, CASE WHEN (%2) THEN 1 ELSE 0 "
                       "END, %3 FROM (SELECT %4) WHERE %5(new.rowid);")
            .arg(changesTable, spec.rows, values.join(QStringLiteral(", ")),
                 newValues.join(QStringLiteral(", ")), function);
    const QString copyGone =
        QStringLiteral("INSERT OR REPLACE INTO %1 (row_id, kept) SELECT old.rowid, 0 WHERE %3 "
                       "%2(old.rowid);")
            .arg(changesTable, function);
    const QString target = QStringLiteral("main.") + quoted(spec.table);
    execute(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (row_id INTEGER PRIMARY KEY, "
                               "kept, %2);")
                        .arg(changesTable, copied.join(QStringLiteral(", "))) +
                    QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1_insert AFTER INSERT ON %2 "
                                   "BEGIN %3 END;"
                                   "CREATE TEMP TRIGGER IF NOT EXISTS %1_delete AFTER DELETE ON %2 "
                                   "BEGIN %4 END;"
                                   "CREATE TEMP TRIGGER IF NOT EXISTS %1_update AFTER UPDATE OF %5 "
                                   "ON %2 WHEN %6 BEGIN %7 %3 END;")
                        .arg(spec.name, target, copyNew, copyGone.arg(QString()),
                             spec.watched.join(QStringLiteral(", ")),
                             changed.join(QStringLiteral(" OR ")),
                             copyGone.arg(QStringLiteral("old.rowid IS NOT new.rowid AND"))) +
                    QStringLiteral("DELETE FROM temp.%1;").arg(changesTable));
    state.read = false;
    changes.rows.clear();
    changes.tooMany = false;
    state.search.read(session, spec);
    state.read = true;
    state.readAt = changes.count;
    state.versions = versions;
    return &state.search;
}

namespace {

sqlite3_stmt* prepared(sqlite3* db, const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &statement, nullptr) !=
        SQLITE_OK)
        throw DatabaseException(QString::fromUtf8(sqlite3_errmsg(db)),
                                sqlite3_extended_errcode(db));
    return statement;
}

// Steps `statement` to its end, `onRow` on each row, and finalizes it.
template <class F> void eachRow(sqlite3* db, sqlite3_stmt* statement, F onRow) {
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        onRow();
    const int code = sqlite3_extended_errcode(db);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throw DatabaseException(message, code);
}

} // namespace

bool OrderedSearch::addText(size_t block, const unsigned char* text, int size) {
    const auto mark = [&](quint64 gram) {
        std::vector<quint64>& blocks = m_gramBlocks[size_t(addGram(gram))];
        if (blocks.size() <= block / 64)
            blocks.resize(block / 64 + 1, 0);
        blocks[block / 64] |= quint64(1) << (block % 64);
    };
    char32_t previous = 0;
    bool first = true;
    const bool readable =
        eachCharacter(text, size, [&](char32_t c, const unsigned char* bytes, int length) {
            mark(characterGram(c));
            if (!first)
                mark(pairGram(previous, c));
            m_texts.insert(m_texts.end(), bytes, bytes + length);
            previous = c;
            first = false;
        });
    m_texts.push_back(kSeparator);
    return readable;
}

// The rows are read in two passes, each along an index that holds every
// column it reads: the texts in the list's order, then the groups.
void OrderedSearch::read(Session& session, const OrderedSearchSpec& spec) {
    m_spec = spec;
    const size_t expected = m_rowids.size();
    const size_t expectedText = m_texts.size();
    m_rowids.clear();
    m_texts.clear();
    m_textStarts.clear();
    m_gramBlocks.clear();
    m_asciiCharacters.assign(0x80, -1);
    m_asciiPairs.assign(0x80 * 0x80, -1);
    m_otherGrams.clear();
    m_recentGrams.assign(4096, {0, -1});
    m_unreadableBlocks.clear();
    m_groups.clear();
    m_groupIds.clear();
    m_gone.clear();
    m_goneCount = 0;
    m_joined.clear();
    m_positions.clear();
    m_sortedPositions.clear();
    // Rows are placed by their texts where the texts are the order's columns,
    // compared as stored (UTF-8, without a collation of their own).
    m_placeable = spec.order == spec.texts &&
                  sqlToText(session.scalar(QStringLiteral("PRAGMA main.encoding")))
                          .compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) == 0;
    for (const QString& column : spec.order) {
        const char* collation = nullptr;
        m_placeable = m_placeable &&
                      sqlite3_table_column_metadata(
                          session.connection(), "main", spec.table.toUtf8().constData(),
                          column.toUtf8().constData(), nullptr, &collation, nullptr, nullptr,
                          nullptr) == SQLITE_OK &&
                      collation && qstricmp(collation, "BINARY") == 0;
    }
    m_rowids.reserve(expected);
    m_textStarts.reserve(expected + 1);
    m_texts.reserve(expectedText);
    QStringList columns{QStringLiteral("rowid")};
    for (const QString& text : spec.texts)
        columns << quoted(text);
    QStringList order;
    for (const QString& column : spec.order)
        order << quoted(column);
    order << QStringLiteral("rowid");
    sqlite3* db = session.connection();
    sqlite3_stmt* statement =
        prepared(db, QStringLiteral("SELECT %1 FROM main.%2 WHERE %3 ORDER BY %4")
                         .arg(columns.join(QStringLiteral(", ")), quoted(spec.table), spec.rows,
                              order.join(QStringLiteral(", "))));
    const int texts = int(spec.texts.size());
    eachRow(db, statement, [&] {
        const size_t block = m_rowids.size() / blockRows;
        const size_t start = m_texts.size();
        m_rowids.push_back(sqlite3_column_int64(statement, 0));
        bool readable = true;
        for (int i = 1; i <= texts; ++i) {
            const int type = sqlite3_column_type(statement, i);
            if (type != SQLITE_TEXT && type != SQLITE_NULL)
                m_placeable = false;
            const auto* text = sqlite3_column_text(statement, i);
            if (text)
                readable = addText(block, text, sqlite3_column_bytes(statement, i)) && readable;
            else
                m_texts.push_back(kNull);
        }
        // Bytes that are not UTF-8: the row is tested whatever is typed.
        if (!readable) {
            m_placeable = false;
            m_texts.resize(start);
            if (m_unreadableBlocks.size() <= block / 64)
                m_unreadableBlocks.resize(block / 64 + 1, 0);
            m_unreadableBlocks[block / 64] |= quint64(1) << (block % 64);
        }
        if (start >= kUnreadable)
            throw DatabaseException(QStringLiteral("Too much text to search in %1").arg(spec.table),
                                    SQLITE_TOOBIG);
        m_textStarts.push_back(quint32(start) | (readable ? 0 : kUnreadable));
    });
    m_textStarts.push_back(quint32(m_texts.size()));
    m_recentGrams = {};
    // Grown while read, the arrays would keep up to twice the room.
    m_texts.shrink_to_fit();
    m_textStarts.shrink_to_fit();
    m_rowids.shrink_to_fit();
    m_gone.assign((m_rowids.size() + 63) / 64, 0);
    const qint64 highest =
        m_rowids.empty() ? 0 : *std::max_element(m_rowids.begin(), m_rowids.end());
    if (highest >= 0 && highest < qint64(m_rowids.size()) * 4 + 1024) {
        m_positions.assign(size_t(highest) + 1, std::numeric_limits<quint32>::max());
        for (size_t i = 0; i < m_rowids.size(); ++i)
            if (m_rowids[i] >= 0)
                m_positions[size_t(m_rowids[i])] = quint32(i);
    } else {
        m_sortedPositions.reserve(m_rowids.size());
        for (size_t i = 0; i < m_rowids.size(); ++i)
            m_sortedPositions.emplace_back(m_rowids[i], quint32(i));
        std::sort(m_sortedPositions.begin(), m_sortedPositions.end());
    }
    m_groups.assign(m_rowids.size(), 0);
    if (!spec.group.isEmpty())
        readGroups(session);
}

std::optional<size_t> OrderedSearch::positionOfRow(qint64 rowid) const {
    if (!m_positions.empty() || m_sortedPositions.empty()) {
        if (rowid < 0 || rowid >= qint64(m_positions.size()) ||
            m_positions[size_t(rowid)] == std::numeric_limits<quint32>::max())
            return std::nullopt;
        return m_positions[size_t(rowid)];
    }
    const auto found = std::lower_bound(m_sortedPositions.begin(), m_sortedPositions.end(),
                                        std::pair<qint64, quint32>(rowid, 0));
    if (found == m_sortedPositions.end() || found->first != rowid)
        return std::nullopt;
    return found->second;
}

quint32 OrderedSearch::groupId(const QByteArray& value) {
    auto found = m_groupIds.constFind(value);
    if (found == m_groupIds.constEnd())
        // A copy: `value` may be raw data that does not outlive the call.
        found = m_groupIds.insert(QByteArray(value.constData(), value.size()),
                                  quint32(m_groupIds.size()) + 1);
    return *found;
}

int OrderedSearch::compareKeys(const char* a, const char* aEnd, qint64 aRowid, const char* b,
                               const char* bEnd, qint64 bRowid) {
    // Both hold the same columns, each ended by kSeparator or kNull alone,
    // so the first byte they differ at decides: a column that ends there
    // (kSeparator) is the shorter and comes first, and none (kNull, only
    // ever a column's first byte) comes before any text, the empty one too.
    const size_t common = size_t(std::min(aEnd - a, bEnd - b));
    size_t i = 0;
    for (; i + 8 <= common; i += 8) {
        quint64 x;
        quint64 y;
        memcpy(&x, a + i, 8);
        memcpy(&y, b + i, 8);
        if (x != y)
            break;
    }
    while (i < common && a[i] == b[i])
        ++i;
    if (i < common) {
        const auto rank = [](char c) {
            return c == kNull ? -2 : c == kSeparator ? -1 : int(static_cast<unsigned char>(c));
        };
        return rank(a[i]) < rank(b[i]) ? -1 : 1;
    }
    if (aEnd - a != bEnd - b)
        return aEnd - a < bEnd - b ? -1 : 1;
    return aRowid < bRowid ? -1 : aRowid > bRowid ? 1 : 0;
}

bool OrderedSearch::place(Session& session, const QString& changesTable) {
    if (!m_placeable)
        return false;
    sqlite3* db = session.connection();
    QStringList columns{QStringLiteral("row_id"), QStringLiteral("kept")};
    for (qsizetype i = 0; i < m_spec.texts.size(); ++i)
        columns << QStringLiteral("text%1").arg(i);
    columns << QStringLiteral("grouped");
    sqlite3_stmt* statement =
        prepared(db, QStringLiteral("SELECT %1 FROM temp.%2 ORDER BY row_id")
                         .arg(columns.join(QStringLiteral(", ")), changesTable));
    const int texts = int(m_spec.texts.size());
    bool placeable = true;
    std::vector<qint64> changed;
    std::vector<Joined> joined;
    eachRow(db, statement, [&] {
        const qint64 rowid = sqlite3_column_int64(statement, 0);
        changed.push_back(rowid);
        // Its place left: passed over from now on.
        if (const auto position = positionOfRow(rowid);
            position && !(m_gone[*position / 64] & (quint64(1) << (*position % 64)))) {
            m_gone[*position / 64] |= quint64(1) << (*position % 64);
            ++m_goneCount;
        }
        if (sqlite3_column_int(statement, 1) == 0)
            return;
        Joined row;
        row.rowid = rowid;
        qsizetype bytes = texts;
        for (int i = 2; i < 2 + texts; ++i)
            bytes += sqlite3_column_bytes(statement, i);
        row.texts.reserve(bytes);
        for (int i = 2; i < 2 + texts; ++i) {
            const int type = sqlite3_column_type(statement, i);
            if (type == SQLITE_NULL) {
                row.texts.append(kNull);
                continue;
            }
            const auto* text = sqlite3_column_text(statement, i);
            const int size = sqlite3_column_bytes(statement, i);
            if (type != SQLITE_TEXT ||
                !eachCharacter(text, size, [](char32_t, const unsigned char*, int) {}))
                placeable = false;
            row.texts.append(reinterpret_cast<const char*>(text), size);
            row.texts.append(kSeparator);
        }
        if (sqlite3_column_type(statement, 2 + texts) != SQLITE_NULL)
            row.group = groupId(QByteArray::fromRawData(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 2 + texts)),
                sqlite3_column_bytes(statement, 2 + texts)));
        joined.push_back(std::move(row));
    });
    execute(db, QStringLiteral("DELETE FROM temp.%1").arg(changesTable));
    if (!placeable)
        return false;
    if (changed.empty())
        return true;
    // The rows joined before and written again leave; the table of changes
    // lists each rowid once, in order.
    if (!m_joined.empty())
        std::erase_if(m_joined, [&](const Joined& row) {
            return std::binary_search(changed.begin(), changed.end(), row.rowid);
        });
    const auto joinedBefore = [](const Joined& a, const Joined& b) {
        return compareKeys(a.texts.constData(), a.texts.constData() + a.texts.size(), a.rowid,
                           b.texts.constData(), b.texts.constData() + b.texts.size(), b.rowid) < 0;
    };
    std::sort(joined.begin(), joined.end(), joinedBefore);
    // Each before the first row read that follows it. In order, each is
    // sought from the last one's place, by steps doubling and then halving:
    // rows written together (a pull's new names, one prefix renamed) lie
    // close, and each then costs a few comparisons.
    const qsizetype count = qsizetype(m_rowids.size());
    qsizetype previous = 0;
    for (Joined& row : joined) {
        const char* begin = row.texts.constData();
        const char* end = begin + row.texts.size();
        const auto readBefore = [&](qsizetype position) {
            return compareKeys(textBegin(size_t(position)), textEnd(size_t(position)),
                               m_rowids[size_t(position)], begin, end, row.rowid) < 0;
        };
        qsizetype low = previous;
        qsizetype high = previous;
        for (qsizetype step = 1; high < count && readBefore(high); step *= 2) {
            low = high + 1;
            high = previous + step;
        }
        high = std::min(high, count);
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            if (readBefore(middle))
                low = middle + 1;
            else
                high = middle;
        }
        row.before = low;
        previous = low;
    }
    // Both in order (by their places, then as the rows sort): merged.
    const auto walkedBefore = [&](const Joined& a, const Joined& b) {
        return a.before != b.before ? a.before < b.before : joinedBefore(a, b);
    };
    std::vector<Joined> merged;
    merged.reserve(m_joined.size() + joined.size());
    std::merge(std::make_move_iterator(m_joined.begin()), std::make_move_iterator(m_joined.end()),
               std::make_move_iterator(joined.begin()), std::make_move_iterator(joined.end()),
               std::back_inserter(merged), walkedBefore);
    m_joined = std::move(merged);
    // Past these bounds every row is read again: the walk would test too
    // many rows one by one or pass over too many.
    return qsizetype(m_joined.size()) <= 2 * kMaxChanged &&
           m_goneCount <= qsizetype(m_rowids.size()) / 4 + kMaxChanged;
}

void OrderedSearch::readGroups(Session& session) {
    // Sorted by the group, the rows come grouped (and along the index that
    // holds the group, where there is one).
    sqlite3* db = session.connection();
    const QString group = quoted(m_spec.group);
    sqlite3_stmt* statement = prepared(
        db, QStringLiteral("SELECT rowid, %1 FROM main.%2 WHERE %3 AND %1 IS NOT NULL ORDER BY %1")
                .arg(group, quoted(m_spec.table), m_spec.rows));
    QByteArray previous;
    quint32 previousId = 0;
    eachRow(db, statement, [&] {
        const auto position = positionOfRow(sqlite3_column_int64(statement, 0));
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        const QByteArray raw = QByteArray::fromRawData(text, sqlite3_column_bytes(statement, 1));
        if (previousId == 0 || raw != previous) {
            previous = QByteArray(raw.constData(), raw.size());
            previousId = groupId(previous);
        }
        if (position)
            m_groups[*position] = previousId;
    });
}

qsizetype OrderedSearch::memoryBytes() const {
    size_t bytes = m_rowids.capacity() * sizeof(qint64) + m_texts.capacity() +
                   m_textStarts.capacity() * sizeof(quint32) +
                   m_groups.capacity() * sizeof(quint32) +
                   (m_asciiCharacters.capacity() + m_asciiPairs.capacity()) * sizeof(qint32) +
                   m_unreadableBlocks.capacity() * sizeof(quint64) +
                   m_gramBlocks.capacity() * sizeof(std::vector<quint64>) +
                   size_t(m_otherGrams.capacity()) * (sizeof(quint64) + sizeof(qint32));
    for (const std::vector<quint64>& blocks : m_gramBlocks)
        bytes += blocks.capacity() * sizeof(quint64);
    bytes += m_gone.capacity() * sizeof(quint64) + m_positions.capacity() * sizeof(quint32) +
             m_sortedPositions.capacity() * sizeof(std::pair<qint64, quint32>) +
             m_joined.capacity() * sizeof(Joined);
    for (const Joined& row : m_joined)
        bytes += size_t(row.texts.capacity());
    return qsizetype(bytes);
}

bool OrderedSearch::blockHolds(size_t block, const Typed& typed) const {
    const size_t word = block / 64;
    const quint64 bit = quint64(1) << (block % 64);
    if (word < m_unreadableBlocks.size() && (m_unreadableBlocks[word] & bit))
        return true;
    if (typed.unheld)
        return false;
    for (const qint32 gram : typed.grams) {
        const std::vector<quint64>& blocks = m_gramBlocks[size_t(gram)];
        if (word >= blocks.size() || !(blocks[word] & bit))
            return false;
    }
    return true;
}

namespace {

// Whether [begin, end) holds `piece` (its ASCII letters in lower case), the
// ASCII letters of the text in either case, as LIKE compares them.
bool holdsFolded(const char* begin, const char* end, const QByteArray& piece) {
    const auto* p = reinterpret_cast<const unsigned char*>(piece.constData());
    const size_t size = size_t(piece.size());
    const unsigned char first = p[0];
    const unsigned char other = first >= 'a' && first <= 'z' ? first - ('a' - 'A') : first;
    const auto* text = reinterpret_cast<const unsigned char*>(begin);
    const auto* last = reinterpret_cast<const unsigned char*>(end) - size;
    for (; text <= last; ++text) {
        if (*text != first && *text != other)
            continue;
        size_t k = 1;
        while (k < size && char32_t(folded(text[k])) == p[k])
            ++k;
        if (k == size)
            return true;
    }
    return false;
}

// Whether `text` starts with `piece` (as holdsFolded compares them).
bool startsFolded(const unsigned char* text, const unsigned char* piece, size_t size) {
    for (size_t k = 0; k < size; ++k)
        if (char32_t(folded(text[k])) != piece[k])
            return false;
    return true;
}

// The first place in [begin, end) where `piece` starts, compared as
// holdsFolded compares; `end` when there is none. Sixteen places at a time
// are tested for the piece's first and last bytes (each in either case), and
// where some place has both, for its other bytes in turn, before the places
// left are compared whole: over many rows' texts at once, a piece none holds
// costs a few instructions every sixteen bytes instead of a test at every
// byte, even where its bytes are common (digits).
const char* findFolded(const char* begin, const char* end, const QByteArray& piece) {
    const size_t size = size_t(piece.size());
    if (size == 0 || size_t(end - begin) < size)
        return end;
    const auto* p = reinterpret_cast<const unsigned char*>(piece.constData());
    const auto* text = reinterpret_cast<const unsigned char*>(begin);
    // The last place a piece can start.
    const auto* last = reinterpret_cast<const unsigned char*>(end) - size;
#if defined(__SSE2__)
    const auto upper = [](unsigned char c) {
        return char(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    };
    // The places of the sixteen from `at` whose byte `k` is the piece's.
    const auto holding = [&](const unsigned char* at, size_t k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k));
        return _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(char(p[k]))),
                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8(upper(p[k]))));
    };
    // Sixteen places from `text`, each piece read up to `end`.
    for (; text + 15 <= last; text += 16) {
        __m128i found = _mm_and_si128(holding(text, 0), holding(text, size - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(found));
        for (size_t k = 1; mask != 0 && k + 1 < size && k < 16; ++k) {
            found = _mm_and_si128(found, holding(text, k));
            mask = unsigned(_mm_movemask_epi8(found));
        }
        for (; mask != 0; mask &= mask - 1) {
            const unsigned char* at = text + std::countr_zero(mask);
            if (startsFolded(at, p, size))
                return reinterpret_cast<const char*>(at);
        }
    }
#endif
    for (; text <= last; ++text)
        if ((*text == p[0] || char32_t(folded(*text)) == p[0]) && startsFolded(text, p, size))
            return reinterpret_cast<const char*>(text);
    return end;
}

} // namespace

bool OrderedSearch::holds(const char* begin, const char* end, const Typed& typed) {
    // A piece never holds the separators, so a piece found lies in one column.
    for (const QByteArray& piece : typed.pieces)
        if (!holdsFolded(begin, end, piece))
            return false;
    return true;
}

bool OrderedSearch::rowHolds(size_t position, const Typed& typed) const {
    return (m_textStarts[position] & kUnreadable) ||
           holds(textBegin(position), textEnd(position), typed);
}

std::vector<qsizetype> OrderedSearch::positionsOf(const QList<qint64>& rowids) const {
    std::vector<qsizetype> positions;
    positions.reserve(size_t(rowids.size()));
    for (const qint64 rowid : rowids)
        // A row joined since it was read is walked as one: its place read
        // is marked gone, and one not read at all has none.
        if (const std::optional<size_t> position = positionOfRow(rowid))
            positions.push_back(qsizetype(*position));
    // A row that is not UTF-8 is tested whatever is typed.
    for (size_t word = 0; word < m_unreadableBlocks.size(); ++word)
        for (quint64 bits = m_unreadableBlocks[word]; bits != 0; bits &= bits - 1) {
            const size_t first = (word * 64 + size_t(std::countr_zero(bits))) * blockRows;
            const size_t last = std::min(first + blockRows, m_rowids.size());
            for (size_t position = first; position < last; ++position)
                positions.push_back(qsizetype(position));
        }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

qsizetype OrderedSearch::positionOf(Session& session, const SqlValue& key, bool after) const {
    qsizetype low = 0;
    qsizetype high = qsizetype(m_rowids.size());
    if (m_placeable) {
        // The rows' first texts as kept: the rows changed since keep their
        // places among them. A comparison with none is never true.
        if (isNull(key))
            return high;
        const QByteArray wanted = sqlToText(key).toUtf8();
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            const char* begin = textBegin(size_t(middle));
            bool beyond = false;
            if (*begin != kNull) {
                const auto* stop = static_cast<const char*>(
                    memchr(begin, kSeparator, size_t(textEnd(size_t(middle)) - begin)));
                const QByteArrayView first(begin, stop - begin);
                const int order = first.compare(wanted);
                beyond = after ? order > 0 : order >= 0;
            }
            if (beyond)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }
    const QString sql =
        QStringLiteral("SELECT %1 %2 ?1 FROM main.%3 WHERE rowid = ?2")
            .arg(quoted(m_spec.order.front()), after ? QStringLiteral(">") : QStringLiteral(">="),
                 quoted(m_spec.table));
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        const SqlValue beyond = session.scalar(sql, {key, m_rowids[size_t(middle)]});
        if (!isNull(beyond) && sqlToInteger(beyond) != 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

bool OrderedSearch::blockReadable(size_t block) const {
    const size_t word = block / 64;
    return word >= m_unreadableBlocks.size() ||
           !(m_unreadableBlocks[word] & (quint64(1) << (block % 64)));
}

qsizetype OrderedSearch::searchableUntil(qsizetype at, qsizetype limit, const Typed& typed) const {
    // Sixteen blocks at most, so that the narrowing is still decided soon.
    constexpr size_t kBlocks = 16;
    qsizetype stop = at;
    for (size_t block = size_t(at) / blockRows, first = block;
         block < first + kBlocks && stop < limit && blockReadable(block) &&
         (block == first || blockHolds(block, typed));
         ++block)
        stop = std::min<qsizetype>(limit, qsizetype((block + 1) * blockRows));
    return stop;
}

qsizetype OrderedSearch::rowOfText(const char* text, qsizetype from, qsizetype to) const {
    const quint32 offset = quint32(text - m_texts.data());
    // The first row after `from` starting past the text, less one.
    qsizetype low = from + 1;
    qsizetype high = to;
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if ((m_textStarts[size_t(middle)] & ~kUnreadable) > offset)
            high = middle;
        else
            low = middle + 1;
    }
    return low - 1;
}

qsizetype OrderedSearch::textBytesToSearch(qsizetype at, qsizetype end, const Typed& typed,
                                           qsizetype limit) const {
    const auto start = [&](qsizetype position) {
        return qsizetype(m_textStarts[size_t(position)] & ~kUnreadable);
    };
    qsizetype bytes = 0;
    for (qsizetype from = at; from < end;) {
        const qsizetype to =
            std::min<qsizetype>(end, (from / qsizetype(blockRows) + 1) * qsizetype(blockRows));
        if (blockHolds(size_t(from) / blockRows, typed))
            bytes += start(to) - start(from);
        if (bytes > limit)
            break;
        from = to;
    }
    return bytes;
}

QList<qint64> OrderedSearch::page(Session& session, const Request& request,
                                  const Matching& matching) const {
    const Typed typed(*this, request.typed);
    const qint64 skip = std::max<qint64>(0, request.skip);
    const qint64 needed = request.count ? skip + std::max<qint64>(0, *request.count)
                                        : std::numeric_limits<qint64>::max();
    if (needed == skip)
        return {};
    std::vector<char> allowed;
    if (request.groups) {
        allowed.assign(size_t(m_groupIds.size()) + 1, 0);
        for (const QString& id : *request.groups)
            if (const auto found = m_groupIds.constFind(id.toUtf8());
                found != m_groupIds.constEnd())
                allowed[*found] = 1;
    }
    const qsizetype begin = request.from ? positionOf(session, *request.from, false) : 0;
    const qsizetype end =
        request.to ? positionOf(session, *request.to, true) : qsizetype(m_rowids.size());
    QList<qint64> accepted;
    // The rows handed on hold the typed text (wildcards apart), so the first
    // chunk is what is wanted, from 16 to 4096 rows, and each next one twice
    // the last (a window without a count wants every row).
    qsizetype chunk = needed >= 4096 ? 4096 : std::max<qint64>(16, needed);
    qsizetype at = begin;
    // The rows changed since they were read come just before the row read
    // at their `before`.
    auto joined = std::lower_bound(m_joined.begin(), m_joined.end(), begin,
                                   [](const Joined& row, qsizetype at) { return row.before < at; });
    bool walked = false;
    // Once narrowed, the positions of the rows the narrowing named, in
    // order, and the next one to walk.
    std::optional<std::vector<qsizetype>> narrowed;
    size_t nextNarrowed = 0;
    bool narrowingAsked = !request.narrowing;
    qsizetype tested = 0;
    // The texts' bytes searched, and since when.
    const auto started = std::chrono::steady_clock::now();
    qsizetype searchedBytes = 0;
    // The rows before this one are known to lack the longest typed piece.
    qsizetype searchedTo = begin;
    // The end of the rows that can be searched at once from there.
    qsizetype searchableTo = begin;
    while (!walked && accepted.size() < needed) {
        QList<qint64> candidates;
        while (candidates.size() < chunk) {
            if (joined != m_joined.end() && joined->before <= at) {
                const Joined& row = *joined++;
                if ((!request.groups || allowed[row.group]) &&
                    holds(row.texts.constData(), row.texts.constData() + row.texts.size(), typed))
                    candidates.append(row.rowid);
                continue;
            }
            if (at >= end) {
                walked = true;
                break;
            }
            if (!narrowingAsked && tested >= request.testedBeforeNarrowing) {
                // The page is not filled yet: the narrowing is asked when the
                // texts left to search, at the pace so far, cost more than
                // asking it.
                narrowingAsked = true;
                const double elapsed = double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  std::chrono::steady_clock::now() - started)
                                                  .count());
                const qsizetype affordable =
                    elapsed > 0 ? qsizetype(double(searchedBytes) *
                                            double(request.searchBeforeNarrowing.count()) / elapsed)
                                : 0;
                if (textBytesToSearch(at, end, typed, affordable) > affordable)
                    if (const std::optional<QList<qint64>> rowids = request.narrowing())
                        narrowed = positionsOf(*rowids);
            }
            if (narrowed) {
                // On to the next row named (the rows joined before it first).
                while (nextNarrowed < narrowed->size() && (*narrowed)[nextNarrowed] < at)
                    ++nextNarrowed;
                const qsizetype next =
                    nextNarrowed < narrowed->size() ? (*narrowed)[nextNarrowed] : end;
                if (next > at) {
                    at = std::min(next, end);
                    continue;
                }
            } else {
                if (size_t(at) % blockRows == 0 && !blockHolds(size_t(at) / blockRows, typed)) {
                    at = std::min<qsizetype>(at + qsizetype(blockRows), end);
                    continue;
                }
                if (at >= searchedTo && !typed.pieces.empty()) {
                    // The rows up to the end of the blocks that may hold the
                    // text (or up to the next row joined) are searched at
                    // once for the longest piece; the walk goes on from the
                    // first row holding it.
                    // Sought again only past the rows last sought: a text
                    // many rows hold stops the search at each of them.
                    if (at >= searchableTo)
                        searchableTo = searchableUntil(
                            at, joined != m_joined.end() ? std::min(joined->before, end) : end,
                            typed);
                    const qsizetype stop = searchableTo;
                    if (stop > at) {
                        const char* found = findFolded(
                            textBegin(size_t(at)), textBegin(size_t(stop)), typed.pieces.front());
                        const qsizetype holder =
                            found == textBegin(size_t(stop)) ? stop : rowOfText(found, at, stop);
                        tested += holder - at;
                        searchedBytes += textBegin(size_t(holder)) - textBegin(size_t(at));
                        searchedTo = holder < stop ? holder + 1 : stop;
                        at = holder;
                        continue;
                    }
                }
            }
            const size_t position = size_t(at++);
            if (m_gone[position / 64] & (quint64(1) << (position % 64)))
                continue;
            if (request.groups && !allowed[m_groups[position]])
                continue;
            ++tested;
            searchedBytes += textEnd(position) - textBegin(position);
            if (!rowHolds(position, typed))
                continue;
            candidates.append(m_rowids[position]);
        }
        if (candidates.isEmpty())
            break;
        const QSet<qint64> matched = matching(candidates);
        for (const qint64 rowid : std::as_const(candidates))
            if (matched.contains(rowid))
                accepted.append(rowid);
        chunk = std::min<qsizetype>(chunk * 2, 4096);
    }
    if (accepted.size() <= skip)
        return {};
    return accepted.mid(skip, request.count ? *request.count : -1);
}
