/*
 * Keeps the local changes that wait for the server in the sync_queue table and moves them through
 * their states. A row starts as pending, or as in progress when its request goes out directly; a
 * push claims sendable rows, marks them in progress and later records the outcome, and a failed
 * row stays sendable until its tries are used up. The methods that take a Session work within the
 * caller's session, while the coroutines run on the database themselves and mostly wrap the
 * former. Queueing also marks a notice name as written, which comes back through onTablesChanged
 * and starts the push. Besides the table there is one shared state, the process-wide list of
 * direct requests, which recoverInterrupted consults.
 */
#include "core/sync/sync_queue_dao.h"

#include "core/sync/push_local_effects.h"
#include "core/utils/ordered_json.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QUuid>

namespace {

// The direct requests this process has out, per database connection: the
// queue row's id and its key (a key that does not match is a stale entry,
// from a queueing that rolled back and whose id was used again).
struct DirectSends {
    // Guards rows; the functions below hold it for their whole access.
    QMutex mutex;
    // The connection's address is the outer key because row ids are unique only within one
    // database.
    QHash<const void*, QHash<qint64, QString>> rows;
};

// One instance for the process, created on first use, so SyncQueueDao objects on the same
// connection see the same requests.
DirectSends& directSends() {
    static DirectSends sends;
    return sends;
}

void noteDirectSend(Session& session, qint64 id, const QString& key) {
    DirectSends& sends = directSends();
    const QMutexLocker lock(&sends.mutex);
    sends.rows[session.connection()].insert(id, key);
}

// Harmless for an id that was not noted. The connection's entry goes with its last row, so closed
// databases leave no empty entries behind.
void forgetDirectSend(Session& session, qint64 id) {
    DirectSends& sends = directSends();
    const QMutexLocker lock(&sends.mutex);
    const auto found = sends.rows.find(session.connection());
    if (found == sends.rows.end())
        return;
    found->remove(id);
    if (found->isEmpty())
        sends.rows.erase(found);
}

// Id and key both have to match: if a rolled-back queueing left id 12 with key A and a later
// change got id 12 with key B, the entry for A does not speak for the new row.
bool isDirectlySending(Session& session, const SyncQueueData& row) {
    DirectSends& sends = directSends();
    const QMutexLocker lock(&sends.mutex);
    const auto found = sends.rows.constFind(session.connection());
    return found != sends.rows.constEnd() && found->contains(row.id) &&
           found->value(row.id) == row.idempotencyKey;
}

// A failed row is picked up again while retry_count is 0 to 9 and no longer at 10. The text has no
// placeholders, so it can be joined into other conditions without shifting their arguments; it
// holds only ANDs and needs parentheses next to an OR.
const QString sendableWhere =
    QStringLiteral("status IN ('pending', 'failed') AND retry_count < 10 AND endpoint <> ''");
// Failed and never to be sent again: tries used up, or a failure notice.
const QString failedForGoodWhere =
    QStringLiteral("status = 'failed' AND (retry_count >= 10 OR endpoint = '')");
// Lower priority numbers go first, then older changes. ClaimCursor compares the same three columns
// in the same order, so the two have to change together.
const QString claimOrder = QStringLiteral("priority ASC, created_at ASC, id ASC");

// The next sendable rows in claim order. The status is tested on each row
// ("+status" keeps the planner off the status index), so that the claim
// index gives the rows in order and the walk stops after `limit` of them,
// instead of sorting every sendable row for each pass.
const QString nextSendable = QStringLiteral(
    "SELECT id FROM sync_queue WHERE +status IN ('pending', 'failed') AND retry_count < 10 "
    "AND endpoint <> '' AND (priority, created_at, id) > (?, ?, ?) "
    "ORDER BY priority ASC, created_at ASC, id ASC LIMIT ?");

// created_at has whole seconds: changes queued within one second keep the
// order they were queued in through the id (the rowid).
const QString newestFirst = QStringLiteral("created_at DESC, id DESC");

const SyncQueueTable& queueTable() {
    return SyncQueueData::table();
}

} // namespace

SyncQueueDao::SyncQueueDao(AppDatabase& db)
    : m_db(db) {
    // The database is the context object of this connection, so the end of the DAO would not break
    // it; the destructor disconnects it, or the lambda would run on a dead this.
    m_connection =
        QObject::connect(&m_db, &Database::tablesChanged, &m_db,
                         [this](const QSet<QString>& tables) { onTablesChanged(tables); });
}

SyncQueueDao::~SyncQueueDao() {
    QObject::disconnect(m_connection);
}

// enqueuedNotice arrives among the changed tables but stands for a new or released change. Testing
// for it, rather than for the queue table, keeps status updates from starting another push.
void SyncQueueDao::onTablesChanged(const QSet<QString>& tables) {
    if (tables.contains(enqueuedNotice) && m_onEnqueued)
        m_onEnqueued();
}

// Adds the change to the caller's session, so it can be stored together with the record it
// describes. A change sent directly starts as in progress, which keeps a push pass from claiming
// it as well; the caller ends that state with completeDirect or releaseDirect.
qint64 SyncQueueDao::enqueue(Session& session, const QueuedChange& change) {
    auto row = SyncQueueCompanion::insert(change.entityType, change.entityId, change.operation,
                                          change.payload, change.endpoint, change.method);
    row.priority = change.priority;
    if (change.sendingDirectly)
        row.status = statusInProgress;
    // A key given by the caller is kept, so that a direct request and its queue row can carry the
    // same one; otherwise a fresh UUID is made.
    row.idempotencyKey = change.idempotencyKey.isEmpty()
                             ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                             : change.idempotencyKey;
    // The insert comes before the note because the row's id is known only afterwards.
    const qint64 id = session.insert(queueTable(), row);
    if (change.sendingDirectly)
        noteDirectSend(session, id, row.idempotencyKey.value());
    // Dropped with the other written tables when the transaction rolls back.
    session.markWritten(enqueuedNotice);
    return id;
}

// The change is moved into the lambda, so the task does not depend on the caller's object staying
// alive.
QCoro::Task<void> SyncQueueDao::enqueue(QueuedChange change) {
    return m_db.run([change = std::move(change)](Session& s) { enqueue(s, change); });
}

// The direct request succeeded: the row is completed without having passed through a push.
void SyncQueueDao::completeDirect(Session& session, qint64 id) {
    setStatus(session, id, statusCompleted);
    forgetDirectSend(session, id);
}

// Hands a direct request that did not settle the change over to the ordinary push. The retry count
// stays as it is, so the direct attempt uses up no try.
void SyncQueueDao::releaseDirect(Session& session, qint64 id,
                                 const std::optional<QString>& reason) {
    forgetDirectSend(session, id);
    SyncQueueCompanion pending;
    pending.status = statusPending;
    pending.errorMessage = reason;
    // The push that the queueing scheduled may have found nothing to send.
    if (session.update(queueTable(), pending, QStringLiteral("id = ? AND status = ?"),
                       {id, statusInProgress}) > 0)
        session.markWritten(enqueuedNotice);
}

// Stores a failure notice: the empty endpoint keeps it out of every claim and retry, and it counts
// as failed for good from the start. It remains until it is archived or the failed rows are
// cleared, unless the record's unsent changes are removed first.
qint64 SyncQueueDao::recordUnsendable(Session& session, const QString& entityType,
                                      const QString& entityId, const QString& operation,
                                      const QString& reason) {
    auto row = SyncQueueCompanion::insert(entityType, entityId, operation, QStringLiteral("{}"),
                                          QString(), QString());
    row.status = statusFailed;
    row.errorMessage = reason;
    row.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return session.insert(queueTable(), row);
}

// Drops the record's pending and failed rows, used-up ones and notices included. A row in progress
// stays, since its request may already be at the server, and completed rows stay too. Returns how
// many were removed.
int SyncQueueDao::removeUnsent(Session& session, const QString& entityType,
                               const QString& entityId) {
    return session.remove(queueTable(),
                          QStringLiteral("entity_type = ? AND entity_id = ? AND status IN "
                                         "('pending', 'failed')"),
                          {entityType, entityId});
}

QCoro::Task<int> SyncQueueDao::removeUnsent(QString entityType, QString entityId) {
    return m_db.run(
        [entityType, entityId](Session& s) { return removeUnsent(s, entityType, entityId); });
}

// Puts a newer payload into the record's latest pending row, so one request carries the final
// state. Returns false when no row is pending, also when one is failed or in progress; the caller
// then has to queue the change itself.
bool SyncQueueDao::replaceWaiting(Session& session, const QString& entityType,
                                  const QString& entityId, const QString& payload) {
    const SqlValue waiting = session.scalar(
        QStringLiteral("SELECT id FROM sync_queue WHERE entity_type = ? AND entity_id = ? AND "
                       "status = ? ORDER BY id DESC LIMIT 1"),
        {entityType, entityId, statusPending});
    if (isNull(waiting))
        return false;
    SyncQueueCompanion row;
    row.payload = payload;
    // New content needs a new key: under the old one a server that had seen the earlier request
    // could take this for a repeat of it.
    row.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.retryCount = 0;
    row.errorMessage = std::optional<QString>();
    session.update(queueTable(), row, QStringLiteral("id = ?"), {sqlToInteger(waiting)});
    return true;
}

// True for rows claimed by a push and for direct requests alike, as both carry the in-progress
// status.
bool SyncQueueDao::hasInFlight(Session& session, const QString& entityType,
                               const QString& entityId) {
    return session.count(queueTable(),
                         QStringLiteral("entity_type = ? AND entity_id = ? AND status = ?"),
                         {entityType, entityId, statusInProgress}) > 0;
}

// Changes the server may not have yet: under way, or still to be sent. The outer parentheses let
// callers append AND conditions; without them these would bind to the second half of the OR only.
QString SyncQueueDao::changesOutWhere() {
    return QStringLiteral("(status = 'in_progress' OR (") + sendableWhere + QStringLiteral("))");
}

// Returns record ids without their type, so ids from several types land in one set. An empty type
// list gives an empty set without a query.
QSet<QString> SyncQueueDao::entitiesWithChangesOut(Session& session,
                                                   const QStringList& entityTypes) {
    QSet<QString> ids;
    if (entityTypes.isEmpty())
        return ids;
    QString where = changesOutWhere() + QStringLiteral(" AND entity_type IN (");
    SqlArgs args;
    // Builds one placeholder per type; two types give "IN (?, ?)". args is still empty on the
    // first round, which is what leaves out the leading comma.
    for (const QString& type : entityTypes) {
        where += args.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        args.append(type);
    }
    where += QLatin1Char(')');
    for (const SyncQueueData& row : session.select(queueTable(), Query{where, args}))
        ids.insert(row.entityId);
    return ids;
}

// Finds records through the payload instead of the row's own entity_id: for each change of
// entityType still out, the text stored under key at the top level of its payload.
QSet<QString> SyncQueueDao::entitiesNamedByChangesOut(Session& session, const QString& entityType,
                                                      const QString& key) {
    QSet<QString> ids;
    const QString where = changesOutWhere() + QStringLiteral(" AND entity_type = ?");
    for (const SyncQueueData& row : session.select(queueTable(), Query{where, {entityType}})) {
        // A payload that does not parse, is no object or holds no string under key is passed over
        // and does not stop the search.
        const std::optional<JsonValue> payload = tryParseJson(row.payload.toUtf8());
        if (payload && payload->isObject() && (*payload)[key].isString())
            ids.insert((*payload)[key].toString());
    }
    return ids;
}

// Puts rows that a push claimed but did not finish back to pending, for otherwise no claim would
// find them again. It cannot tell them from the rows of a push still at work, so it has to run
// before this process claims any. Retry counts are left alone; the result is the number of rows
// put back.
QCoro::Task<int> SyncQueueDao::recoverInterrupted() {
    return m_db.transaction([](Session& s) {
        SyncQueueCompanion pending;
        pending.status = statusPending;
        int recovered = 0;
        const QList<SyncQueueData> claimed =
            s.select(queueTable(), Query{QStringLiteral("status = ?"), {statusInProgress}});
        // A direct request of this process is still waiting for its answer; making its row pending
        // would send the change a second time.
        for (const SyncQueueData& row : claimed)
            if (!isDirectlySending(s, row))
                recovered += s.update(queueTable(), pending, QStringLiteral("id = ?"), {row.id});
        return recovered;
    });
}

// The position of a row in claim order. After a row with priority 1, time 1000 and id 7, the next
// may be (1, 1000, 8), (1, 1001, 2) or (2, 500, 3), but not (1, 1000, 6). The time is in whole
// seconds, as the column stores it.
ClaimCursor ClaimCursor::after(const SyncQueueData& row) {
    return {row.priority, row.createdAt.toSecsSinceEpoch(), row.id};
}

QList<SyncQueueData> SyncQueueDao::sendable(Session& session) {
    return session.select(queueTable(), Query{sendableWhere, {}, claimOrder});
}

// Lists the changes of another record, or of the same one, that were queued before row and are not
// settled yet. For a row of time 1000 and id 7, id 5 at 1000 and id 9 at 999 count, id 8 at 1000
// does not. Priority plays no part.
QList<qint64> SyncQueueDao::earlierChangesOut(Session& session, const QString& entityType,
                                              const QString& entityId, const SyncQueueData& row) {
    static const QString sql =
        QStringLiteral("SELECT id FROM sync_queue WHERE entity_type = ? AND entity_id = ? AND "
                       "(status = 'in_progress' OR (") +
        sendableWhere +
        QStringLiteral(")) AND (created_at < ? OR (created_at = ? AND id < ?)) ORDER BY id");
    // Passed twice below, once for the earlier seconds and once for the tie within the same second
    // that the id decides.
    const qint64 createdAt = row.createdAt.toSecsSinceEpoch();
    QList<qint64> ids;
    session.customSelectEach(
        sql, {entityType, entityId, createdAt, createdAt, row.id},
        [&ids](const SqlValue* values) { ids.append(sqlToInteger(values[0])); });
    return ids;
}

QCoro::Task<QList<SyncQueueData>> SyncQueueDao::getPending() {
    return m_db.run([](Session& s) { return sendable(s); });
}

QCoro::Task<qint64> SyncQueueDao::countSendable() {
    return m_db.run([](Session& s) { return s.count(queueTable(), sendableWhere); });
}

QCoro::Task<QList<SyncQueueData>> SyncQueueDao::claimPending() {
    return m_db.transaction([](Session& s) {
        // Read before the update, so the returned rows still carry the status and error they had
        // before the claim. In the other order nothing would be found, since rows in progress are
        // not sendable.
        const QList<SyncQueueData> rows = sendable(s);
        // The same rows, marked in one statement inside the same transaction.
        s.customUpdate(QStringLiteral("UPDATE sync_queue SET status = ?, error_message = NULL "
                                      "WHERE ") +
                           sendableWhere,
                       {statusInProgress}, {queueTable().actualTableName()});
        return rows;
    });
}

// Writes status and error in one update. The row's present status is not tested, unlike in
// releaseDirect.
void SyncQueueDao::setStatus(Session& session, qint64 id, const QString& status,
                             const std::optional<QString>& error) {
    SyncQueueCompanion change;
    change.status = status;
    change.errorMessage = error;
    session.update(queueTable(), change, QStringLiteral("id = ?"), {id});
}

// Adds in SQL, so no count read earlier can overwrite a newer one. Three times on a count of 8
// gives 11, which takes the row out of the sendable ones; zero or less changes nothing.
void SyncQueueDao::addRetries(Session& session, qint64 id, int times) {
    for (int i = 0; i < times; ++i)
        session.customUpdate(
            QStringLiteral("UPDATE sync_queue SET retry_count = retry_count + 1 WHERE id = ?"),
            {id}, {queueTable().actualTableName()});
}

// Claims the next batch behind the cursor, or the first one without a cursor. A change that fails
// goes back among the sendable rows, so the cursor is what keeps a pass from taking it again and
// lets the pass end. Fewer rows than limit, or none, means the queue is at its end.
QCoro::Task<QList<SyncQueueData>> SyncQueueDao::claimNext(std::optional<ClaimCursor> after,
                                                          qsizetype limit) {
    return m_db.transaction([after, limit](Session& s) {
        // Below every row: priorities and times are never negative.
        const ClaimCursor from = after.value_or(ClaimCursor{-1, 0, 0});
        // In the order of the four placeholders in nextSendable: the cursor's three values, then
        // the limit.
        const SqlArgs args{from.priority, from.createdAt, from.id, qint64(limit)};
        const QList<SyncQueueData> rows = s.select(
            queueTable(),
            Query{QStringLiteral("id IN (") + nextSendable + QLatin1Char(')'), args, claimOrder});
        // Picks the same rows as the select, because nothing has changed in between within the
        // transaction. Run before the select, it would take these rows out of the sendable ones
        // and the select would return the following batch. The new status is put in front of the
        // arguments since SET comes before the subquery.
        s.customUpdate(QStringLiteral("UPDATE sync_queue SET status = ?, error_message = NULL "
                                      "WHERE id IN (") +
                           nextSendable + QLatin1Char(')'),
                       SqlArgs{statusInProgress} + args, {queueTable().actualTableName()});
        return rows;
    });
}

QCoro::Task<void> SyncQueueDao::markStatus(qint64 id, QString status,
                                           std::optional<QString> error) {
    return m_db.run([id, status, error](Session& s) { setStatus(s, id, status, error); });
}

QCoro::Task<void> SyncQueueDao::incrementRetry(qint64 id, int times) {
    return m_db.run([id, times](Session& s) { addRetries(s, id, times); });
}

// Age counts from the queueing, not from the completion: with now at 10000 the limit is 6400, so a
// completed row of 6399 goes and one of 6400 stays. A change that waited longer than an hour can
// go as soon as it is completed.
QCoro::Task<int> SyncQueueDao::clearCompleted(QDateTime now) {
    return m_db.remove(queueTable(), QStringLiteral("status = ? AND created_at < ?"),
                       {statusCompleted, now.toSecsSinceEpoch() - 3600});
}

// Holds failed rows that will still be tried again as well as used-up ones and notices.
QCoro::Task<QList<SyncQueueData>> SyncQueueDao::getFailed() {
    return m_db.select(queueTable(),
                       Query{QStringLiteral("status = ?"), {statusFailed}, newestFirst});
}

namespace {

// The failed rows that name, in their record or their payload, a sale or a
// refund that the server may hold: its creation failed without a refusal,
// and it has no server id here.
const QString mayBeHeldSale = QStringLiteral(
    "EXISTS (SELECT 1 FROM orders o JOIN sync_queue c ON c.entity_id = o.id AND c.entity_type "
    "IN ('order', 'refund') AND c.operation = 'create' AND c.status = 'failed' WHERE o.refusal "
    "IS NULL AND COALESCE(o.server_id, '') = '' AND ((sync_queue.entity_type IN ('order', "
    "'refund') AND o.id = sync_queue.entity_id) OR (json_valid(sync_queue.payload) AND o.id IN "
    "(SELECT atom FROM json_tree(sync_queue.payload) WHERE type = 'text'))))");

} // namespace

// Moves failed rows to the archive, where failureOf still finds their error. Copy and removal
// share one transaction, so a change is not lost or kept twice if a step fails. Rows with tries
// left are moved too and are then no longer sent; the result counts the rows moved.
QCoro::Task<int> SyncQueueDao::archiveFailed() {
    return m_db.transaction([](Session& s) {
        // A sale that stands here, counted and its stock out, and the changes
        // that failed with it (its receipt voucher) stay until a retry or a
        // pull settles them: the server may hold it.
        const QList<SyncQueueData> rows =
            s.select(queueTable(),
                     Query{QStringLiteral("status = ? AND NOT ") + mayBeHeldSale, {statusFailed}});
        for (const auto& row : rows) {
            // The archived row keeps the time of the original queueing.
            auto archived =
                SyncArchiveCompanion::insert(row.entityType, row.entityId, row.operation,
                                             row.payload, row.endpoint, row.method, row.createdAt);
            archived.errorMessage = row.errorMessage;
            archived.retryCount = row.retryCount;
            s.insert(SyncArchiveData::table(), archived);
            s.remove(queueTable(), QStringLiteral("id = ?"), {row.id});
        }
        return int(rows.size());
    });
}

// The error to show for a record: the oldest one in the queue, else the oldest in the archive.
// Rows without a message are skipped, so nothing comes back for a record that failed without one.
std::optional<QString> SyncQueueDao::failureOf(Session& s, const QString& entityType,
                                               const QString& entityId) {
    const SqlArgs args{entityType, entityId};
    for (const QString& sql :
         {QStringLiteral("SELECT error_message FROM sync_queue WHERE entity_type = ? AND "
                         "entity_id = ? AND status = 'failed' AND error_message IS NOT NULL "
                         "ORDER BY id LIMIT 1"),
          QStringLiteral("SELECT error_message FROM sync_archive WHERE entity_type = ? AND "
                         "entity_id = ? AND error_message IS NOT NULL ORDER BY id LIMIT 1")}) {
        const SqlValue found = s.scalar(sql, args);
        if (!isNull(found))
            return sqlToText(found);
    }
    return std::nullopt;
}

// Looks only at creations whose tries are used up; one that will still be sent gives nothing, and
// neither does a notice.
std::optional<QString> SyncQueueDao::creationFailureOf(Session& s, const QString& entityType,
                                                       const QString& entityId) {
    // COALESCE separates two cases: a failed creation without a message gives an empty text, while
    // no such creation gives null and so no value.
    const SqlValue found = s.scalar(
        QStringLiteral("SELECT COALESCE(error_message, '') FROM sync_queue WHERE entity_type = ? "
                       "AND entity_id = ? AND operation = 'create' AND status = 'failed' AND "
                       "retry_count >= ? AND endpoint <> '' ORDER BY id LIMIT 1"),
        {entityType, entityId, maxRetries});
    if (isNull(found))
        return std::nullopt;
    return sqlToText(found);
}

namespace {

// The idempotency key is not touched, so a retry goes out under the key of the first attempt, and
// a server that honours such keys can recognise a change it already has.
SyncQueueCompanion resetToPending() {
    SyncQueueCompanion reset;
    reset.status = SyncQueueDao::statusPending;
    reset.retryCount = 0;
    reset.errorMessage = std::nullopt;
    return reset;
}

// The failed changes that failed with the creation of a record: its own
// other changes, and the changes naming it (a sale's receipt voucher).
QList<qint64> failedWith(Session& s, const QString& entityType, const QString& entityId) {
    // The ids are gathered first and the rows changed afterwards by the callers, so no update runs
    // while the query is being read. The json_valid test stands before json_tree because that
    // function raises an error on malformed text. A text value at any depth of the payload counts,
    // but only if it equals the whole id.
    QList<qint64> ids;
    s.customSelectEach(
        QStringLiteral("SELECT id FROM sync_queue WHERE status = 'failed' AND endpoint <> '' AND "
                       "((entity_type = ?1 AND entity_id = ?2 AND operation <> 'create') OR "
                       "(json_valid(payload) AND ?2 IN (SELECT atom FROM json_tree(payload) "
                       "WHERE type = 'text')))"),
        {entityType, entityId},
        [&ids](const SqlValue* values) { ids.append(sqlToInteger(values[0])); });
    return ids;
}

} // namespace

// A creation goes again with what failed with it, and takes back its
// record's refusal.
int SyncQueueDao::retryOne(Session& s, qint64 id) {
    // A notice or an id that no longer exists finds no row and counts as 0.
    const auto row = s.selectSingle(
        queueTable(), {.where = QStringLiteral("id = ? AND endpoint <> ''"), .args = {id}});
    if (!row)
        return 0;
    // Has to come before failedWith: the creation is then no longer failed, so a payload that
    // names its own record does not bring it up again and the recursion comes to an end.
    s.update(queueTable(), resetToPending(), QStringLiteral("id = ?"), {id});
    if (row->operation != QLatin1String("create"))
        return 1;
    push_effects::takeBackRefusal(s, row->entityType, row->entityId);
    int count = 1;
    // A change taken along may itself be a creation, in which case the call brings its own
    // companions too.
    for (const qint64 with : failedWith(s, row->entityType, row->entityId))
        count += retryOne(s, with);
    return count;
}

// A failure notice has nothing to send again.
QCoro::Task<int> SyncQueueDao::retryAllFailed() {
    return m_db.transaction([](Session& s) {
        int count = 0;
        // The list is read once, but retrying a creation also resets rows further down it. The
        // second look at the status passes those over, so they are not reset and counted again.
        for (const SyncQueueData& row :
             s.select(queueTable(), Query{QStringLiteral("status = ? AND endpoint <> ''"),
                                          {statusFailed},
                                          QStringLiteral("id")}))
            if (s.count(queueTable(), QStringLiteral("id = ? AND status = ?"),
                        {row.id, statusFailed}) > 0)
                count += retryOne(s, row.id);
        return count;
    });
}

// Runs in a transaction because one id can touch several rows and the record's refusal, which have
// to change together.
QCoro::Task<void> SyncQueueDao::retryOne(qint64 id) {
    return m_db.transaction([id](Session& s) { retryOne(s, id); });
}

// For a creation that failed here although the server turned out to hold the record: it is
// completed instead of sent again, and the changes that failed with it go back to pending.
void SyncQueueDao::settleHeldCreation(Session& s, const QString& entityType,
                                      const QString& entityId) {
    const int completed = s.customUpdate(
        QStringLiteral("UPDATE sync_queue SET status = 'completed', error_message = NULL WHERE "
                       "entity_type = ? AND entity_id = ? AND operation = 'create' AND status = "
                       "'failed' AND endpoint <> ''"),
        {entityType, entityId}, {queueTable().actualTableName()});
    // Without a failed creation there is nothing to settle, and the record's other failed changes
    // stay as they are.
    if (completed == 0)
        return;
    push_effects::takeBackRefusal(s, entityType, entityId);
    for (const qint64 with : failedWith(s, entityType, entityId))
        retryOne(s, with);
}

// Deletes failed rows without archiving them, those with tries left and those of sales the server
// may hold included.
QCoro::Task<int> SyncQueueDao::clearAllFailed() {
    return m_db.remove(queueTable(), QStringLiteral("status = ?"), {statusFailed});
}

QCoro::Task<QList<SyncQueueData>> SyncQueueDao::getAll() {
    return m_db.select(queueTable(), Query{{}, {}, newestFirst});
}

std::unique_ptr<Watch<QList<SyncQueueData>>> SyncQueueDao::watchAll() {
    return m_db.watchSelect(queueTable(), Query{{}, {}, newestFirst});
}

// Counts what a push would take, so failed rows with tries left are in it and rows in progress are
// not.
std::unique_ptr<Watch<qint64>> SyncQueueDao::watchPendingCount() {
    return m_db.watch<qint64>({queueTable().actualTableName()},
                              [](Session& s) { return s.count(queueTable(), sendableWhere); });
}

// The counterpart of the pending count: a failed change with 3 tries is counted there, with 10 it
// is counted here, and a notice is counted here from the start. The two conditions exclude each
// other, so no row is in both.
std::unique_ptr<Watch<qint64>> SyncQueueDao::watchFailedForGoodCount() {
    return m_db.watch<qint64>({queueTable().actualTableName()},
                              [](Session& s) { return s.count(queueTable(), failedForGoodWhere); });
}
