/*
 * Keeps records of all kinds as JSON text in one SQLite table, with further tables for deletions,
 * remembered answers and the sync log. Creating, updating or removing a record takes its time from
 * nextChangeTime, which moves strictly forward and saves its position in meta, so the order of
 * changes survives a restart. Readers pass a time they have reached and get what changed after it,
 * by comparing text. Removal marks the row and adds an entry to deletions, so lists stop showing
 * the record while clients can still learn that it went.
 */
#include "record_store.h"

#include <SQLiteCpp/Statement.h>

#include <QDateTime>
#include <QJsonDocument>

namespace {

std::string utf8(const QString& text) {
    return text.toStdString();
}

// A NULL column becomes an empty string, which is how a record without a local id is recognised.
QString text(const SQLite::Column& column) {
    return column.isNull() ? QString() : QString::fromStdString(column.getString());
}

std::string compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Without a time it binds NULL, which makes the "IS NULL" half of the filters true and lets all
// rows through. One statement thus serves both full and partial reads.
void bindSince(SQLite::Statement& query, int index, const std::optional<QString>& since) {
    if (since)
        query.bind(index, utf8(*since));
    else
        query.bind(index);
}

} // namespace

// UTC, a fixed layout and three digits of milliseconds make the text sort in the order of time,
// for example "2024-05-01T10:00:00.005Z" before "2024-05-01T10:00:00.010Z". The SQL filters and
// MAX(updated_at) depend on this.
QString changeTimeText(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

RecordStore::RecordStore(SQLite::Database& db)
    : m_db(db) {
    // The tables must exist before the clock is read, since a new database has no meta table.
    // Without a saved clock m_clock stays empty, and the first change takes the current time.
    createSchema();
    SQLite::Statement clock(m_db, "SELECT value FROM meta WHERE key = 'clock'");
    if (clock.executeStep())
        m_clock = text(clock.getColumn(0));
}

void RecordStore::createSchema() {
    // Runs on each start and leaves existing tables as they are, so a column added here does not
    // reach a store already made. All kinds draw ids from one sequence, and AUTOINCREMENT keeps an
    // id from being given out again. The unique index on local_id covers removed records too, but
    // leaves out rows without a local id, of which a kind may have many.
    m_db.exec(R"(
        CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
        CREATE TABLE IF NOT EXISTS records (id INTEGER PRIMARY KEY AUTOINCREMENT,
                                            kind TEXT NOT NULL, data TEXT NOT NULL,
                                            local_id TEXT, version INTEGER NOT NULL DEFAULT 1,
                                            created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
                                            deleted INTEGER NOT NULL DEFAULT 0);
        CREATE INDEX IF NOT EXISTS records_by_kind ON records (kind, deleted, id);
        CREATE UNIQUE INDEX IF NOT EXISTS records_by_local_id ON records (kind, local_id)
            WHERE local_id IS NOT NULL;
        CREATE TABLE IF NOT EXISTS deletions (seq INTEGER PRIMARY KEY AUTOINCREMENT,
                                              entity_type TEXT NOT NULL,
                                              entity_id INTEGER NOT NULL,
                                              deleted_at TEXT NOT NULL);
        CREATE TABLE IF NOT EXISTS idempotency (key TEXT PRIMARY KEY, status INTEGER NOT NULL,
                                                body BLOB NOT NULL, created_at TEXT NOT NULL);
        CREATE TABLE IF NOT EXISTS sync_log (id INTEGER PRIMARY KEY AUTOINCREMENT,
                                             user_id INTEGER NOT NULL, entry TEXT NOT NULL,
                                             received_at TEXT NOT NULL);
    )");
}

// Writes the clock through to meta at once, replacing the single row under the key 'clock'.
void RecordStore::setClock(const QString& time) {
    m_clock = time;
    SQLite::Statement save(m_db, "INSERT INTO meta (key, value) VALUES ('clock', ?) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    save.bind(1, utf8(m_clock));
    save.exec();
}

// While backdating, change times count up from the start by a millisecond each instead of
// following the real clock: the first change after a start of 10:00:00.000 is dated 10:00:00.001.
void RecordStore::beginBackdating(const QDateTime& start) {
    m_backdating = true;
    setClock(changeTimeText(start));
}

QString RecordStore::nextChangeTime() {
    QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime last = QDateTime::fromString(m_clock, Qt::ISODateWithMs);
    // Two changes in the same millisecond, or a system clock set back, would otherwise give a time
    // that is not later than the last one. Readers ask for times strictly after the one they hold,
    // so they would miss such a change. With the last time at .005 and now at .003, the result is
    // .006.
    if (last.isValid() && (m_backdating || now <= last))
        now = last.addMSecs(1);
    setClock(changeTimeText(now));
    return m_clock;
}

// Both times start out equal and the version starts at 1 from the column's default. A local id
// already used for the same kind breaks the unique index, and the insert throws; findByLocalId
// tells beforehand whether it is taken.
qint64 RecordStore::create(const QString& kind, const QJsonObject& data, const QString& localId) {
    const QString time = nextChangeTime();
    SQLite::Statement insert(m_db, "INSERT INTO records (kind, data, local_id, created_at, "
                                   "updated_at) VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, utf8(kind));
    insert.bind(2, compact(data));
    // An empty local id must be stored as NULL: as an empty string, the second such record of a
    // kind would collide with the first.
    if (localId.isEmpty())
        insert.bind(3);
    else
        insert.bind(3, utf8(localId));
    insert.bind(4, utf8(time));
    insert.bind(5, utf8(time));
    insert.exec();
    return m_db.getLastInsertRowid();
}

// Merges the changes over the stored fields at the top level only: {"price": 5, "name": "A"} with
// {"price": 6} keeps the name, but an array such as "items" is replaced whole. Even an empty set
// of changes raises the version and the change time. A record that is removed or of another kind
// gives false.
bool RecordStore::update(const QString& kind, qint64 id, const QJsonObject& changes) {
    auto record = find(kind, id);
    if (!record)
        return false;
    // A field sent as null is cleared: it is stored as null, as sent.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (!it.value().isUndefined())
            record->data.insert(it.key(), it.value());
    }
    // The id is enough here, as ids are shared by all kinds and find has already checked the kind.
    SQLite::Statement save(m_db, "UPDATE records SET data = ?, version = version + 1, "
                                 "updated_at = ? WHERE id = ?");
    save.bind(1, compact(record->data));
    save.bind(2, utf8(nextChangeTime()));
    save.bind(3, static_cast<int64_t>(id));
    save.exec();
    return true;
}

bool RecordStore::remove(const QString& kind, qint64 id, const QString& entityType) {
    // A record already removed is not found, so a repeated removal returns false and adds no
    // second entry to deletions.
    if (!find(kind, id))
        return false;
    // One time serves both the row and the deletion entry, so a reader places the two at the same
    // point. The version is left alone.
    const QString time = nextChangeTime();
    SQLite::Statement mark(m_db, "UPDATE records SET deleted = 1, updated_at = ? WHERE id = ?");
    mark.bind(1, utf8(time));
    mark.bind(2, static_cast<int64_t>(id));
    mark.exec();
    SQLite::Statement log(m_db, "INSERT INTO deletions (entity_type, entity_id, deleted_at) "
                                "VALUES (?, ?, ?)");
    log.bind(1, utf8(entityType));
    log.bind(2, static_cast<int64_t>(id));
    log.bind(3, utf8(time));
    log.exec();
    return true;
}

// Reads the columns by position, so it fits only queries that select them in the order of the
// columns text. Stored data that does not parse as a JSON object gives an empty one.
Record RecordStore::recordOf(SQLite::Statement& query) const {
    Record record;
    record.id = query.getColumn(0).getInt64();
    record.kind = text(query.getColumn(1));
    record.data = QJsonDocument::fromJson(text(query.getColumn(2)).toUtf8()).object();
    record.localId = text(query.getColumn(3));
    record.version = query.getColumn(4).getInt64();
    record.createdAt = text(query.getColumn(5));
    record.updatedAt = text(query.getColumn(6));
    record.deleted = query.getColumn(7).getInt() != 0;
    return record;
}

namespace {
// The order is the one recordOf expects, and the space at the end lets a WHERE clause follow
// directly.
const char* const columns =
    "SELECT id, kind, data, local_id, version, created_at, updated_at, deleted FROM records ";
}

std::optional<Record> RecordStore::find(const QString& kind, qint64 id) const {
    SQLite::Statement query(m_db,
                            std::string(columns) + "WHERE kind = ? AND id = ? AND deleted = 0");
    query.bind(1, utf8(kind));
    query.bind(2, static_cast<int64_t>(id));
    if (!query.executeStep())
        return std::nullopt;
    return recordOf(query);
}

// Unlike find, this also returns removed records, with deleted set, because their local ids stay
// taken. The caller must look at that flag before treating the record as held.
std::optional<Record> RecordStore::findByLocalId(const QString& kind,
                                                 const QString& localId) const {
    SQLite::Statement query(m_db, std::string(columns) + "WHERE kind = ? AND local_id = ?");
    query.bind(1, utf8(kind));
    query.bind(2, utf8(localId));
    if (!query.executeStep())
        return std::nullopt;
    return recordOf(query);
}

QList<Record> RecordStore::all(const QString& kind) const {
    SQLite::Statement query(m_db,
                            std::string(columns) + "WHERE kind = ? AND deleted = 0 ORDER BY id");
    query.bind(1, utf8(kind));
    QList<Record> records;
    while (query.executeStep())
        records.append(recordOf(query));
    return records;
}

RecordStore::Page RecordStore::page(const QString& kind, const std::optional<QString>& since,
                                    int limit, int offset) const {
    // The same filter serves the count and the rows, so the total is that of all matches and not
    // of this page. The numbered parameters let the time appear twice and be bound once.
    const std::string filter =
        "WHERE kind = ?1 AND deleted = 0 AND (?2 IS NULL OR updated_at > ?2) ";
    Page result;
    SQLite::Statement count(m_db, "SELECT COUNT(*) FROM records " + filter);
    count.bind(1, utf8(kind));
    bindSince(count, 2, since);
    if (count.executeStep())
        result.total = count.getColumn(0).getInt64();
    // The offset counts rows, not pages: limit 50 with offset 100 gives the 101st to 150th match.
    // Past the end the list is empty while the total still holds.
    SQLite::Statement query(m_db, std::string(columns) + filter + "ORDER BY id LIMIT ?3 OFFSET ?4");
    query.bind(1, utf8(kind));
    bindSince(query, 2, since);
    query.bind(3, limit);
    query.bind(4, offset);
    while (query.executeStep())
        result.records.append(recordOf(query));
    return result;
}

// Returns the oldest change first, where page goes by id, so the last record returned carries the
// latest time reached. The id settles the order should two times be equal.
QList<Record> RecordStore::changedSince(const QString& kind, const std::optional<QString>& since,
                                        int limit, qint64 offset) const {
    SQLite::Statement query(m_db, std::string(columns) + "WHERE kind = ?1 AND deleted = 0 AND "
                                                         "(?2 IS NULL OR updated_at > ?2) "
                                                         "ORDER BY updated_at, id LIMIT ?3 "
                                                         "OFFSET ?4");
    query.bind(1, utf8(kind));
    bindSince(query, 2, since);
    query.bind(3, limit);
    query.bind(4, static_cast<int64_t>(offset));
    QList<Record> records;
    while (query.executeStep())
        records.append(recordOf(query));
    return records;
}

QList<QPair<QString, QString>> RecordStore::kindChangeTimes() const {
    // Removed rows are counted on purpose of the query having no deleted filter: a removal moves
    // its kind's time as an edit does. The kind changed longest ago comes first, and a kind
    // without rows is absent.
    SQLite::Statement query(m_db, "SELECT kind, MAX(updated_at) FROM records GROUP BY kind "
                                  "ORDER BY MAX(updated_at)");
    QList<QPair<QString, QString>> times;
    while (query.executeStep())
        times.append({text(query.getColumn(0)), text(query.getColumn(1))});
    return times;
}

QList<Deletion> RecordStore::deletionsSince(const std::optional<QString>& since) const {
    // Ordering by seq gives the deletions in the order they were made.
    SQLite::Statement query(m_db, "SELECT entity_type, entity_id, deleted_at FROM deletions "
                                  "WHERE ?1 IS NULL OR deleted_at > ?1 ORDER BY seq");
    bindSince(query, 1, since);
    QList<Deletion> deletions;
    while (query.executeStep())
        deletions.append(
            {text(query.getColumn(0)), query.getColumn(1).getInt64(), text(query.getColumn(2))});
    return deletions;
}

// Removed records count as well, so a store whose records were all removed is not empty and main
// does not seed the demo data again.
bool RecordStore::isEmpty() const {
    SQLite::Statement query(m_db, "SELECT 1 FROM records LIMIT 1");
    return !query.executeStep();
}

std::optional<StoredAnswer> RecordStore::answerFor(const QString& key) const {
    SQLite::Statement query(m_db, "SELECT status, body FROM idempotency WHERE key = ?");
    query.bind(1, utf8(key));
    if (!query.executeStep())
        return std::nullopt;
    const SQLite::Column body = query.getColumn(1);
    // The bytes are copied into the QByteArray because SQLite's pointer to them does not outlive
    // the statement.
    return StoredAnswer{query.getColumn(0).getInt(),
                        QByteArray(static_cast<const char*>(body.getBlob()), body.getBytes())};
}

void RecordStore::rememberAnswer(const QString& key, const StoredAnswer& answer) {
    // The first answer under a key stays: a later one with the same key is ignored without an
    // error, so repeats get the answer given first.
    SQLite::Statement insert(m_db, "INSERT OR IGNORE INTO idempotency (key, status, body, "
                                   "created_at) VALUES (?, ?, ?, ?)");
    insert.bind(1, utf8(key));
    insert.bind(2, answer.status);
    insert.bind(3, answer.body.constData(), static_cast<int>(answer.body.size()));
    // Takes the real time rather than nextChangeTime, as remembering an answer is no change to a
    // record and must not move the clock.
    insert.bind(4, utf8(changeTimeText(QDateTime::currentDateTimeUtc())));
    insert.exec();
}

void RecordStore::logSyncEntries(qint64 userId, const QJsonArray& entries) {
    // Taken once, so all entries of one call share the same time of receipt.
    const std::string now = utf8(changeTimeText(QDateTime::currentDateTimeUtc()));
    SQLite::Statement insert(m_db, "INSERT INTO sync_log (user_id, entry, received_at) "
                                   "VALUES (?, ?, ?)");
    for (const auto& entry : entries) {
        insert.bind(1, static_cast<int64_t>(userId));
        // An entry that is not a JSON object is logged as "{}" rather than skipped, so the log
        // grows by one row per entry.
        insert.bind(2, compact(entry.toObject()));
        insert.bind(3, now);
        insert.exec();
        // The statement is used again for the next entry, and SQLite refuses new bindings on one
        // that has run until it is reset.
        insert.reset();
    }
}

// Counts the entries of all users together.
int RecordStore::syncLogSize() const {
    SQLite::Statement query(m_db, "SELECT COUNT(*) FROM sync_log");
    return query.executeStep() ? query.getColumn(0).getInt() : 0;
}
