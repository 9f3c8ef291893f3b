#include "core/db/ordered_search.h"

#include "core/db/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace {

// Bits 0-25 the letters, 26-35 the digits, the rest other characters.
constexpr quint32 kLetterBits = 26;
constexpr quint32 kDigitBits = 10;
constexpr quint32 kHashedBits = 64 - kLetterBits - kDigitBits;

// LIKE folds the case of ASCII letters only.
char32_t folded(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

quint64 characterBit(char32_t c) {
    if (c >= U'a' && c <= U'z')
        return quint64(1) << (c - U'a');
    if (c >= U'0' && c <= U'9')
        return quint64(1) << (kLetterBits + (c - U'0'));
    const quint32 hashed = (quint32(c) * 2654435761u) >> 8;
    return quint64(1) << (kLetterBits + kDigitBits + hashed % kHashedBits);
}

quint64 pairBit(char32_t first, char32_t second) {
    const quint64 h =
        (quint64(first) * 0x9E3779B97F4A7C15ull + quint64(second)) * 0xC2B2AE3D27D4EB4Full;
    return quint64(1) << (h >> 58);
}

// Adds the characters of UTF-8 `text` to `masks`. `literal`: a typed text,
// whose "%" and "_" are wildcards. False for bytes that are not UTF-8.
bool summarise(const unsigned char* text, int size, bool literal, OrderedSearch::Masks& masks) {
    char32_t previous = 0;
    bool hasPrevious = false;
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
        i += length;
        if (literal && (c == U'%' || c == U'_')) {
            hasPrevious = false;
            continue;
        }
        c = folded(c);
        masks.characters |= characterBit(c);
        if (hasPrevious)
            masks.pairs |= pairBit(previous, c);
        previous = c;
        hasPrevious = true;
    }
    return true;
}

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

void countChange(sqlite3_context* context, int, sqlite3_value**) {
    ++*static_cast<quint64*>(sqlite3_user_data(context));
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

// What a connection keeps for one ordered search.
struct OrderedSearchState {
    OrderedSearch search;
    // The count of changes the triggers made; the connection owns it.
    quint64* changes = nullptr;
    bool read = false;
    quint64 readAt = 0;
    qint64 dataVersion = 0;
    qint64 schemaVersion = 0;
};

OrderedSearch::Masks OrderedSearch::typedMasks(const QString& typed) {
    const QByteArray utf8 = typed.toUtf8();
    Masks masks;
    summarise(reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()), true,
              masks);
    return masks;
}

OrderedSearch* OrderedSearch::of(Session& session, const OrderedSearchSpec& spec) {
    sqlite3* db = session.connection();
    auto& state = session.attached<OrderedSearchState>(QStringLiteral("ordered:") + spec.name);
    const QString function = spec.name + QStringLiteral("_changed");
    if (!state.changes) {
        auto* changes = new quint64(0);
        if (sqlite3_create_function_v2(
                db, function.toUtf8().constData(), 0, SQLITE_UTF8, changes, countChange, nullptr,
                nullptr, [](void* data) { delete static_cast<quint64*>(data); }) != SQLITE_OK)
            return nullptr;
        state.changes = changes;
    }
    const qint64 dataVersion = sqlToInteger(session.scalar(QStringLiteral("PRAGMA data_version")));
    const qint64 schemaVersion =
        sqlToInteger(session.scalar(QStringLiteral("PRAGMA schema_version")));
    if (state.read && state.readAt == *state.changes && state.dataVersion == dataVersion &&
        state.schemaVersion == schemaVersion)
        return &state.search;
    // Read only what is committed, so that a rollback cannot leave it behind.
    if (!sqlite3_get_autocommit(db))
        return nullptr;
    QStringList changed;
    for (const QString& column : spec.watched)
        changed << QStringLiteral("old.%1 IS NOT new.%1").arg(quoted(column));
    const QString count = QStringLiteral("BEGIN SELECT %1(); END").arg(function);
    const QString target = QStringLiteral("main.") + quoted(spec.table);
    execute(db, QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1_insert AFTER INSERT ON %2 %3;"
                               "CREATE TEMP TRIGGER IF NOT EXISTS %1_delete AFTER DELETE ON %2 %3;"
                               "CREATE TEMP TRIGGER IF NOT EXISTS %1_update AFTER UPDATE OF %4 "
                               "ON %2 WHEN %5 %3;")
                    .arg(spec.name, target, count, spec.watched.join(QStringLiteral(", ")),
                         changed.join(QStringLiteral(" OR "))));
    state.read = false;
    state.search.read(session, spec);
    state.read = true;
    state.readAt = *state.changes;
    state.dataVersion = dataVersion;
    state.schemaVersion = schemaVersion;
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

// The rows are read in two passes, each along an index that holds every
// column it reads: the texts in the list's order, then the groups.
void OrderedSearch::read(Session& session, const OrderedSearchSpec& spec) {
    m_spec = spec;
    const size_t expected = m_rowids.size();
    m_rowids.clear();
    m_characters.clear();
    m_pairs.clear();
    m_groups.clear();
    m_groupIds.clear();
    m_rowids.reserve(expected);
    m_characters.reserve(expected);
    m_pairs.reserve(expected);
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
        m_rowids.push_back(sqlite3_column_int64(statement, 0));
        Masks masks;
        bool readable = true;
        for (int i = 1; i <= texts; ++i) {
            const auto* text = sqlite3_column_text(statement, i);
            if (text)
                readable =
                    summarise(text, sqlite3_column_bytes(statement, i), false, masks) && readable;
        }
        // Bytes that are not UTF-8: the row is tested whatever is typed.
        if (!readable)
            masks = {~quint64(0), ~quint64(0)};
        m_characters.push_back(masks.characters);
        m_pairs.push_back(masks.pairs);
    });
    m_blockCharacters.assign((m_rowids.size() + blockRows - 1) / blockRows, 0);
    m_blockPairs.assign(m_blockCharacters.size(), 0);
    for (size_t i = 0; i < m_rowids.size(); ++i) {
        m_blockCharacters[i / blockRows] |= m_characters[i];
        m_blockPairs[i / blockRows] |= m_pairs[i];
    }
    m_groups.assign(m_rowids.size(), 0);
    if (!spec.group.isEmpty())
        readGroups(session);
}

void OrderedSearch::readGroups(Session& session) {
    // Each row's position by rowid: a table when the rowids are dense, else
    // the pairs sorted by rowid.
    const qint64 highest =
        m_rowids.empty() ? 0 : *std::max_element(m_rowids.begin(), m_rowids.end());
    const bool dense = highest >= 0 && highest < qint64(m_rowids.size()) * 4 + 1024;
    std::vector<quint32> positions;
    std::vector<std::pair<qint64, quint32>> sorted;
    if (dense) {
        positions.assign(size_t(highest) + 1, std::numeric_limits<quint32>::max());
        for (size_t i = 0; i < m_rowids.size(); ++i)
            if (m_rowids[i] >= 0)
                positions[size_t(m_rowids[i])] = quint32(i);
    } else {
        sorted.reserve(m_rowids.size());
        for (size_t i = 0; i < m_rowids.size(); ++i)
            sorted.emplace_back(m_rowids[i], quint32(i));
        std::sort(sorted.begin(), sorted.end());
    }
    const auto positionOf = [&](qint64 rowid) -> std::optional<size_t> {
        if (dense) {
            if (rowid < 0 || rowid > highest ||
                positions[size_t(rowid)] == std::numeric_limits<quint32>::max())
                return std::nullopt;
            return positions[size_t(rowid)];
        }
        const auto found =
            std::lower_bound(sorted.begin(), sorted.end(), std::pair<qint64, quint32>(rowid, 0));
        if (found == sorted.end() || found->first != rowid)
            return std::nullopt;
        return found->second;
    };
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
        const auto position = positionOf(sqlite3_column_int64(statement, 0));
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        const QByteArray raw = QByteArray::fromRawData(text, sqlite3_column_bytes(statement, 1));
        if (previousId == 0 || raw != previous) {
            previous = QByteArray(raw.constData(), raw.size());
            auto found = m_groupIds.constFind(previous);
            if (found == m_groupIds.constEnd())
                found = m_groupIds.insert(previous, quint32(m_groupIds.size()) + 1);
            previousId = *found;
        }
        if (position)
            m_groups[*position] = previousId;
    });
}

qsizetype OrderedSearch::memoryBytes() const {
    return qsizetype(m_rowids.capacity() * sizeof(qint64) +
                     (m_characters.capacity() + m_pairs.capacity() + m_blockCharacters.capacity() +
                      m_blockPairs.capacity()) *
                         sizeof(quint64) +
                     m_groups.capacity() * sizeof(quint32));
}

qsizetype OrderedSearch::positionOf(Session& session, const SqlValue& key, bool after) const {
    const QString sql =
        QStringLiteral("SELECT %1 %2 ?1 FROM main.%3 WHERE rowid = ?2")
            .arg(quoted(m_spec.order.front()), after ? QStringLiteral(">") : QStringLiteral(">="),
                 quoted(m_spec.table));
    qsizetype low = 0;
    qsizetype high = size();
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

QList<qint64> OrderedSearch::page(Session& session, const Request& request,
                                  const Matching& matching) const {
    const Masks wanted = typedMasks(request.typed);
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
    const qsizetype end = request.to ? positionOf(session, *request.to, true) : size();
    QList<qint64> accepted;
    // Twice what is still wanted, from 32 to 4096 rows (a window without a count
    // wants every row: doubling that would overflow).
    qsizetype chunk = needed >= 2048 ? 4096 : std::max<qint64>(32, needed * 2);
    qsizetype at = begin;
    while (at < end && accepted.size() < needed) {
        QList<qint64> candidates;
        for (; at < end && candidates.size() < chunk; ++at) {
            if (size_t(at) % blockRows == 0) {
                const size_t block = size_t(at) / blockRows;
                if ((m_blockCharacters[block] & wanted.characters) != wanted.characters ||
                    (m_blockPairs[block] & wanted.pairs) != wanted.pairs) {
                    at += qsizetype(blockRows) - 1;
                    continue;
                }
            }
            if ((m_characters[size_t(at)] & wanted.characters) != wanted.characters ||
                (m_pairs[size_t(at)] & wanted.pairs) != wanted.pairs)
                continue;
            if (request.groups && !allowed[m_groups[size_t(at)]])
                continue;
            candidates.append(m_rowids[size_t(at)]);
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
