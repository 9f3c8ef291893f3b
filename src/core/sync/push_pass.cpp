#include "core/sync/push_pass.h"

#include "core/api/write_confirmation.h"
#include "core/db/app_database.h"
#include "core/db/unsynced_transaction.h"
#include "core/sync/push_local_effects.h"
#include "core/sync/server_copies.h"
#include "core/sync/sync_clock.h"
#include "core/sync/sync_error_classifier.h"
#include "core/utils/log_categories.h"

#include <QDebug>
#include <QUrlQuery>

#include <exception>
#include <limits>
#include <queue>

namespace {

using namespace std::chrono_literals;

const QString statusPending = SyncQueueDao::statusPending;
const QString statusCompleted = SyncQueueDao::statusCompleted;
const QString statusFailed = SyncQueueDao::statusFailed;
const QString batchEndpoint = QStringLiteral("/sync/batch");
const QString leftOutReason = QStringLiteral("The batch answer has no result for this change");
// {"operations":[]} around the operations, which are joined by commas.
constexpr qsizetype batchBodyOverhead = 17;
constexpr qint64 holdBackLimitSeconds = 86400;

QString tag(const SyncQueueData& row) {
    return "[" + row.entityType + "/" + row.entityId + "]";
}

void log(const QString& line) {
    qCDebug(lcSync).noquote() << line;
}

// The body as the error texts show it: the raw answer, "null" without one.
QString bodyText(const HttpFailure& failure) {
    if (!failure.response() || failure.response()->body.isEmpty())
        return QStringLiteral("null");
    return failure.response()->text();
}

JsonValue bodyJson(const HttpResponse& response) {
    return response.json.value_or(JsonValue());
}

bool isConnectionLoss(const HttpFailure& failure) {
    return failure.kind() == HttpFailureKind::connectionError ||
           failure.kind() == HttpFailureKind::connectTimeout;
}

// An answer of 300 to 399 reaches us as a failure; it stands for an answer
// that arrived without an error but was not a success.
bool isRedirect(const HttpFailure& failure) {
    return failure.kind() == HttpFailureKind::badResponse && failure.statusCode() >= 300 &&
           failure.statusCode() <= 399;
}

bool isPermanentStatus(int status) {
    return status == 400 || status == 403 || status == 422 || status == 500;
}

qint64 elapsedMs(const QElapsedTimer& started) {
    return started.elapsed();
}

std::optional<QString> errorTextOf(const JsonValue& value) {
    if (value.isNull())
        return std::nullopt;
    return value.isString() ? value.toString() : QString::fromUtf8(value.serialize());
}

QList<QPair<QString, QString>> queryOf(const JsonValue& payload) {
    QList<QPair<QString, QString>> query;
    if (!payload.isObject())
        return query;
    for (const auto& [key, value] : payload.toObject())
        query.append(
            {key, value.isString() ? value.toString() : QString::fromUtf8(value.serialize())});
    return query;
}

QList<qint64> idsOf(const QList<SyncQueueData>& rows) {
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (const SyncQueueData& row : rows)
        ids.append(row.id);
    return ids;
}

// A creation sent with POST, whose answer carries the record's server id.
bool isPostedCreation(const SyncQueueData& row) {
    return row.method.toUpper() == QLatin1String("POST") &&
           row.operation == QLatin1String("create");
}

// The sync log's entry of a change sent alone that did not go through.
JsonObject singleEntry(const SyncQueueData& row, const char* status, int statusCode,
                       const QString& message, const QElapsedTimer& started) {
    return JsonObject{
        {"entity_type", row.entityType},     {"local_entity_id", row.entityId},
        {"operation", row.operation},        {"endpoint", row.endpoint},
        {"http_method", row.method},         {"status", status},
        {"status_code", statusCode},         {"error_message", message},
        {"duration_ms", elapsedMs(started)},
    };
}

JsonObject batchFailureEntry(const SyncQueueData& row, const QString& reason) {
    return JsonObject{{"entity_type", row.entityType},
                      {"local_entity_id", row.entityId},
                      {"status", "failed"},
                      {"error_message", reason},
                      {"operation", row.operation},
                      {"endpoint", batchEndpoint},
                      {"http_method", "POST"}};
}

using push_effects::GivenUp;

// Writes a change's outcome; one that failed goes through the one settling
// of changes given up. A change failed for naming a document whose creation
// failed is refused when that document carries a refusal.
void writeOutcomeIn(Session& s, qint64 id, const QString& status,
                    const std::optional<QString>& error, int addedRetries,
                    const ChangeFailing& failing) {
    SyncQueueDao::setStatus(s, id, status, error);
    SyncQueueDao::addRetries(s, id, addedRetries);
    if (status != statusFailed)
        return;
    const bool namedRefused = !failing.namedTable.isEmpty() &&
                              push_effects::carriesRefusal(s, failing.namedTable, failing.namedId);
    push_effects::settleGivenUp(s, id, namedRefused ? GivenUp::refused : failing.why);
}

void settleUnansweredIn(Session& s, const SyncQueueData& row, const QString& reason) {
    const bool exhausted = row.retryCount + 1 >= SyncQueueDao::maxRetries;
    writeOutcomeIn(s, row.id, exhausted ? statusFailed : statusPending, reason, 1, {});
}

// The server read the change and answered no: it is never sent again.
void refuseIn(Session& s, const SyncQueueData& row, const QString& reason) {
    writeOutcomeIn(s, row.id, statusFailed, reason, int(SyncQueueDao::maxRetries),
                   {.why = GivenUp::refused});
}

// Outcomes of the pass are written in transactions whose commit does not
// wait for the disk: they outlive the program being stopped, and one a power
// loss takes back leaves its rows claimed, so the next start sends them again
// under their keys. Waiting for the disk on each would cost more than the
// request it records.
template <class F> QCoro::Task<void> writeOutcomes(AppDatabase& db, F work) {
    return db.run([work = std::move(work)](Session& s) { transactionWithoutDiskWait(s, work); });
}

// The documents a change belongs to, each as "kind:local id": its own record,
// and the sale or purchase order it is made on (a refund's or return's sale,
// an invoice's purchase order). A document named by its server id is found by
// it; one not held here keeps the server id as its name.
struct NamedDocument {
    const char* member;
    const char* kind;
    const TableInfo* table;
};

const QList<NamedDocument>& namedDocuments() {
    static const QList<NamedDocument> list = {
        {"original_order_id", "order", &Order::table()},
        {"order_id", "order", &Order::table()},
        {"purchase_order_id", "purchase_order", &PurchaseOrder::table()},
    };
    return list;
}

// One document of a change: its kind, as the queue names the document's own
// changes, and its local id, or its server id when it is not held here.
struct Document {
    QString kind;
    QString id;
    bool held = true;

    QString name() const {
        return kind + QLatin1Char(':') + (held ? id : QStringLiteral("server:") + id);
    }
};

QList<Document> documentsOfIn(Session& s, const SyncQueueData& row) {
    QList<Document> documents{{row.entityType, row.entityId}};
    // Every member naming a document ends so; most payloads name none.
    if (!row.payload.contains(QLatin1String("order_id\"")))
        return documents;
    const std::optional<JsonValue> payload = tryParseJson(row.payload.toUtf8());
    if (!payload || !payload->isObject())
        return documents;
    for (const NamedDocument& named : namedDocuments()) {
        const JsonValue value = (*payload)[QString::fromLatin1(named.member)];
        if (value.isNull())
            continue;
        QString id = value.isString() ? value.toString() : QString::fromUtf8(value.serialize());
        if (id.isEmpty())
            continue;
        Document document{QString::fromLatin1(named.kind), id};
        if (!payload_resolver::looksLikeUuid(id)) {
            const SqlValue local =
                s.scalar(QStringLiteral("SELECT id FROM \"%1\" WHERE server_id = ? LIMIT 1")
                             .arg(named.table->actualTableName()),
                         {id});
            document.held = !isNull(local);
            if (document.held)
                document.id = sqlToText(local);
        }
        const bool known =
            std::any_of(documents.cbegin(), documents.cend(),
                        [&](const Document& d) { return d.name() == document.name(); });
        if (!known)
            documents.append(document);
    }
    return documents;
}

// Whether a change must wait for a change made before it on one of its
// documents that is still out but not among the `claimed`: claimed by a
// later pass (queued at a later priority) or being sent directly. One look-up
// of the queue per document held here; a record's creation waits for no
// change of the record itself, as it goes first.
bool waitsOutsideIn(Session& s, const SyncQueueData& row, const QList<Document>& documents,
                    const QSet<qint64>& claimed) {
    for (const Document& document : documents) {
        if (!document.held)
            continue;
        if (row.operation == QLatin1String("create") && document.kind == row.entityType &&
            document.id == row.entityId)
            continue;
        const QList<qint64> earlier =
            SyncQueueDao::earlierChangesOut(s, document.kind, document.id, row);
        if (std::any_of(earlier.cbegin(), earlier.cend(),
                        [&](qint64 id) { return !claimed.contains(id); }))
            return true;
    }
    return false;
}

MadeAt madeAt(const SyncQueueData& row) {
    return {row.createdAt.toSecsSinceEpoch(), row.id};
}

bool madeBefore(const SyncQueueData& a, const SyncQueueData& b) {
    return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.id < b.id;
}

} // namespace

void BatchBounds::halve(qsizetype sentRows, qsizetype sentBytes) {
    rows = std::max<qsizetype>(1, std::min(rows, sentRows) / 2);
    // Half the operations, with the body around them.
    bytes = std::min(bytes, sentBytes) / 2 + batchBodyOverhead;
}

PushPass::PushPass(PushPassServices services, QList<SyncQueueData> rows)
    : m_services(std::move(services))
    , m_rows(std::move(rows)) {}

bool PushPass::isBatchableKind(const SyncQueueData& row) {
    static const QStringList sentAlone = {"order", "purchase_order", "voucher", "sales_return",
                                          "purchase_return"};
    return row.operation == QLatin1String("create") && !sentAlone.contains(row.entityType);
}

bool PushPass::isBatchable(const SyncQueueData& row) {
    return isBatchableKind(row) && row.retryCount < batchAttemptsBeforeAlone;
}

JsonValue PushPass::bodyOf(const SyncQueueData& row, const JsonValue& payload) {
    if (!isBatchableKind(row) || !payload.isObject() ||
        payload.toObject().contains(QStringLiteral("local_id")))
        return payload;
    JsonObject body = payload.toObject();
    body.insert(QStringLiteral("local_id"), row.entityId);
    return JsonValue(std::move(body));
}

QList<SyncQueueData> PushPass::inMadeOrder(const QList<SyncQueueData>& claimed,
                                           const QHash<qint64, QStringList>& documents) {
    // Each change waits for the change made just before it on each of its
    // documents; among the changes free to go, the first in claim order goes.
    const qsizetype count = claimed.size();
    // Most passes share no document among their changes (an import, the
    // day's sales): they go in claim order.
    QSet<QString> seen;
    seen.reserve(count);
    bool shared = false;
    for (qsizetype i = 0; i < count && !shared; ++i) {
        for (const QString& document : documents.value(claimed[i].id)) {
            const qsizetype before = seen.size();
            seen.insert(document);
            if (seen.size() == before) {
                shared = true;
                break;
            }
        }
    }
    if (!shared)
        return claimed;
    QHash<QString, QList<qsizetype>> byDocument;
    for (qsizetype i = 0; i < count; ++i)
        for (const QString& document : documents.value(claimed[i].id))
            byDocument[document].append(i);
    QList<QList<qsizetype>> followers(count);
    QList<int> waitsFor(count, 0);
    // A document's creation goes before its other changes even when it was
    // queued after them (a sale whose own request got no answer).
    const auto creates = [&](qsizetype i, const QString& document) {
        const SyncQueueData& row = claimed[i];
        return row.operation == QLatin1String("create") &&
               document == row.entityType + QLatin1Char(':') + row.entityId;
    };
    for (auto it = byDocument.begin(); it != byDocument.end(); ++it) {
        QList<qsizetype>& chain = it.value();
        std::stable_sort(chain.begin(), chain.end(), [&](qsizetype a, qsizetype b) {
            const bool aCreates = creates(a, it.key()), bCreates = creates(b, it.key());
            if (aCreates != bCreates)
                return aCreates;
            return madeBefore(claimed[a], claimed[b]);
        });
        for (qsizetype k = 1; k < chain.size(); ++k) {
            followers[chain[k - 1]].append(chain[k]);
            ++waitsFor[chain[k]];
        }
    }
    std::priority_queue<qsizetype, std::vector<qsizetype>, std::greater<>> free;
    for (qsizetype i = 0; i < count; ++i)
        if (waitsFor[i] == 0)
            free.push(i);
    QList<SyncQueueData> ordered;
    ordered.reserve(count);
    while (!free.empty()) {
        const qsizetype i = free.top();
        free.pop();
        ordered.append(claimed[i]);
        for (const qsizetype follower : followers[i])
            if (--waitsFor[follower] == 0)
                free.push(follower);
    }
    // Changes that wait for one another (a creation queued after a change
    // of it, both on a second document) go in claim order.
    if (ordered.size() < count)
        for (qsizetype i = 0; i < count; ++i)
            if (waitsFor[i] > 0)
                ordered.append(claimed[i]);
    return ordered;
}

bool PushPass::isHeldBack(const SyncQueueData& row) const {
    if (m_waiting.contains(row.id))
        return true;
    const MadeAt made = madeAt(row);
    for (const QString& document : m_documents.value(row.id)) {
        if (m_heldDocuments.contains(document))
            return true;
        // Held by an earlier pass: from the change left unsent on.
        const auto held = m_services.heldDocuments.constFind(document);
        if (held != m_services.heldDocuments.constEnd() && *held < made)
            return true;
    }
    return false;
}

void PushPass::holdBackFollowersOf(const SyncQueueData& row) {
    const QString own = row.entityType + QLatin1Char(':') + row.entityId;
    const bool creates = row.operation == QLatin1String("create");
    for (const QString& document : m_documents.value(row.id)) {
        m_heldDocuments.insert(document);
        // A creation goes before every other change of its record.
        const MadeAt from = creates && document == own
                                ? MadeAt{std::numeric_limits<qint64>::min(), 0}
                                : madeAt(row);
        const auto held = m_services.heldDocuments.find(document);
        if (held == m_services.heldDocuments.end())
            m_services.heldDocuments.insert(document, from);
        else
            *held = std::min(*held, from);
    }
}

QCoro::Task<QList<JsonObject>> PushPass::run() {
    std::exception_ptr error;
    try {
        struct Reading {
            QHash<qint64, QStringList> documents;
            QSet<qint64> waiting;
        };
        auto reading = m_services.db.run([rows = m_rows](Session& s) {
            QSet<qint64> claimed;
            claimed.reserve(rows.size());
            for (const SyncQueueData& row : rows)
                claimed.insert(row.id);
            Reading read;
            for (const SyncQueueData& row : rows) {
                const QList<Document> documents = documentsOfIn(s, row);
                if (waitsOutsideIn(s, row, documents, claimed))
                    read.waiting.insert(row.id);
                QStringList names;
                names.reserve(documents.size());
                for (const Document& document : documents)
                    names.append(document.name());
                read.documents.insert(row.id, names);
            }
            return read;
        });
        Reading read = co_await std::move(reading);
        m_documents = std::move(read.documents);
        m_waiting = std::move(read.waiting);
        const QList<SyncQueueData> ordered = inMadeOrder(m_rows, m_documents);
        // The batch goes first: it takes a plain creation only when every
        // change made before it on its documents goes in the batch too.
        QList<SyncQueueData> batchable, others;
        QSet<QString> leftOut;
        for (const auto& row : ordered) {
            const QStringList& documents = m_documents[row.id];
            const bool follows = std::any_of(documents.cbegin(), documents.cend(),
                                             [&](const QString& d) { return leftOut.contains(d); });
            if (isBatchable(row) && !follows && !isHeldBack(row)) {
                batchable.append(row);
            } else {
                others.append(row);
                for (const QString& document : documents)
                    leftOut.insert(document);
            }
        }
        if (m_services.batchEnabled && m_rows.size() >= 2 && batchable.size() >= 2) {
            auto batch = pushBatch(batchable);
            co_await std::move(batch);
            auto applied = finishApplying();
            co_await std::move(applied);
            for (const SyncQueueData& row : batchable)
                if (!m_completed.contains(row.id))
                    holdBackFollowersOf(row);
            if (!others.isEmpty() && alive() && !m_stopped) {
                auto beside = sendAll(others, Route::besideBatch);
                co_await std::move(beside);
            }
        } else {
            auto single = sendAll(ordered, Route::single);
            co_await std::move(single);
        }
    } catch (...) {
        error = std::current_exception();
    }
    try {
        auto applied = finishApplying();
        co_await std::move(applied);
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    if (alive()) {
        try {
            auto saving = save();
            co_await std::move(saving);
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
        auto cleanup = returnUnsettledToPending();
        co_await std::move(cleanup);
    }
    if (error)
        std::rethrow_exception(error);
    co_return m_entries;
}

QCoro::Task<void> PushPass::sendAll(QList<SyncQueueData> rows, Route route) {
    // The next row's trip to the database, started while a request is out.
    std::optional<QCoro::Task<Prepared>> ahead;
    std::exception_ptr error;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        try {
            std::optional<QCoro::Task<Prepared>> reading = std::exchange(ahead, std::nullopt);
            // A change made after one of its documents' changes that stays
            // unsent waits with it, for a later pass.
            if (isHeldBack(rows[i])) {
                if (reading) {
                    auto skipped = std::move(*reading);
                    co_await std::move(skipped);
                }
                if (!alive())
                    break;
                holdBackFollowersOf(rows[i]);
                auto waiting = settleLater(rows[i].id, statusPending, std::nullopt);
                co_await std::move(waiting);
                continue;
            }
            if (!reading)
                reading.emplace(prepare(rows[i]));
            Prepared prepared = co_await std::move(*reading);
            if (!alive())
                break;
            const SyncQueueData* next = i + 1 < rows.size() ? &rows[i + 1] : nullptr;
            auto sending = sendPrepared(rows[i], route, std::move(prepared), next, ahead);
            if (co_await std::move(sending) == Next::stopSending) {
                m_stopped = true;
                break;
            }
            if (!alive())
                break;
        } catch (...) {
            error = std::current_exception();
            break;
        }
    }
    // A trip started ahead is always awaited: it writes outcomes and notes
    // their rows as settled.
    if (ahead) {
        try {
            auto reading = std::move(*ahead);
            ahead.reset();
            co_await std::move(reading);
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
    }
    if (error)
        std::rethrow_exception(error);
}

bool PushPass::mayStoreServerId(const SyncQueueData& row) {
    return isPostedCreation(row) || push_effects::isVoucherReversal(row.entityType, row.endpoint);
}

QCoro::Task<PushPass::Prepared> PushPass::prepare(const SyncQueueData& row) {
    const std::optional<JsonValue> payload = tryParseJson(row.payload.toUtf8());
    if (!payload)
        co_return Prepared{std::nullopt, true};
    // The outcomes kept so far (the last answer's among them) are written in
    // the same trip to the database, before this change is sent.
    const QList<std::function<void(Session&)>> writes = std::exchange(m_unsaved, {});
    const QList<qint64> ids = std::exchange(m_unsavedIds, {});
    struct Read {
        std::optional<ResolvedChange> resolved;
        std::optional<GoneReference> gone;
        std::exception_ptr error;
    };
    auto resolving = m_services.db.run([row, json = *payload, writes](Session& s) {
        if (!writes.isEmpty())
            transactionWithoutDiskWait(s, [&writes](Session& s) {
                for (const auto& write : writes)
                    write(s);
            });
        // A failed read must not hide that the outcomes are written.
        Read read;
        try {
            read.resolved = payload_resolver::reResolve(s, row.entityType, row.operation, json,
                                                        row.endpoint, &read.gone);
        } catch (...) {
            read.error = std::current_exception();
        }
        return read;
    });
    Read read = co_await std::move(resolving);
    for (const qint64 id : ids)
        m_settled.insert(id);
    if (read.error)
        std::rethrow_exception(read.error);
    co_return Prepared{std::move(read.resolved), false, std::move(read.gone)};
}

// A payload that is not JSON fails for good, so that later passes get past
// it, and so does a change naming a record the server deleted, or a record
// whose creation failed for good, its own or another (it can never be sent);
// a change naming records without server identifiers waits for them, for 24
// hours at most.
QCoro::Task<void> PushPass::failForGood(const SyncQueueData& row, QString reason, Failing how) {
    auto failing =
        settleLater(row.id, statusFailed, reason, int(SyncQueueDao::maxRetries), std::move(how));
    co_await std::move(failing);
    m_entries.append(JsonObject{{"entity_type", row.entityType},
                                {"local_entity_id", row.entityId},
                                {"status", "failed"},
                                {"error_message", reason},
                                {"operation", row.operation},
                                {"endpoint", row.endpoint},
                                {"http_method", row.method}});
}

QCoro::Task<void> PushPass::settleUnsendable(const SyncQueueData& row, const Prepared& prepared) {
    if (prepared.gone) {
        const std::optional<QString>& refused = prepared.gone->refusedCreation;
        // A later change of a record whose creation was refused fails with
        // that creation's reason; one naming another such record says which.
        const bool own = refused && prepared.gone->localId == row.entityId;
        const QString reason = !own ? prepared.gone->reason()
                               : refused->isEmpty()
                                   ? QStringLiteral("The creation of this record failed")
                                   : *refused;
        log("SyncEngine: PERMANENT fail " + tag(row) + " — " + reason);
        // A change of a document the server refused is refused with it.
        Failing how;
        if (refused)
            how = {.namedTable = prepared.gone->table, .namedId = prepared.gone->localId};
        auto failing = failForGood(row, reason, std::move(how));
        co_await std::move(failing);
        co_return;
    }
    if (prepared.undecodable) {
        log("SyncEngine: PERMANENT fail " + tag(row) + " — payload is not valid JSON");
        auto failing = settleLater(row.id, statusFailed,
                                   "Invalid payload (not JSON): " + row.payload.left(200),
                                   int(SyncQueueDao::maxRetries));
        co_await std::move(failing);
        co_return;
    }
    const qint64 ageSeconds = row.createdAt.secsTo(m_services.clock.now());
    if (ageSeconds > holdBackLimitSeconds) {
        log("SyncEngine: FK timeout " + tag(row) + " — stuck >24h, marking as permanently failed");
        auto failing =
            settleLater(row.id, statusFailed,
                        QStringLiteral("FK resolution timeout: dependency not synced within 24h"),
                        int(SyncQueueDao::maxRetries));
        co_await std::move(failing);
        co_return;
    }
    holdBackFollowersOf(row);
    log("SyncEngine: skip " + tag(row) +
        " — unresolved FK, leaving pending (age: " + QString::number(ageSeconds / 60) + "m)");
    auto pending = settleLater(row.id, statusPending, std::nullopt);
    co_await std::move(pending);
}

HttpRequest PushPass::requestFor(const SyncQueueData& row, const ResolvedChange& change,
                                 Route route) {
    const QByteArray method = row.method.toUpper().toUtf8();
    HttpRequest request;
    if (route == Route::single && method == "GET") {
        request = HttpRequest::get(change.endpoint, queryOf(change.payload));
    } else {
        const bool known =
            method == "PUT" || method == "DELETE" || (route == Route::single && method == "POST");
        request = HttpRequest::post(change.endpoint, bodyOf(row, change.payload));
        if (known)
            request.method = method;
    }
    if (!row.idempotencyKey.isEmpty())
        request.setHeader("Idempotency-Key", row.idempotencyKey.toUtf8());
    return request;
}

QCoro::Task<PushPass::Next> PushPass::sendPrepared(const SyncQueueData& row, Route route,
                                                   Prepared prepared, const SyncQueueData* next,
                                                   std::optional<QCoro::Task<Prepared>>& ahead) {
    QElapsedTimer started;
    started.start();
    if (!prepared.change) {
        auto settling = settleUnsendable(row, prepared);
        co_await std::move(settling);
        co_return Next::carryOn;
    }
    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
    try {
        HttpRequest request = requestFor(row, *prepared.change, route);
        // Only the endpoint's own answer confirms a write.
        auto sending = request.method == "GET" ? m_services.client->send(std::move(request))
                                               : sendWrite(m_services.client, std::move(request));
        // While the request is out, the database writes the outcomes kept so
        // far and reads the next change, unless this answer may store a
        // server id that the next change's translation reads.
        if (next && !mayStoreServerId(row))
            ahead.emplace(prepare(*next));
        HttpResponse answer = co_await std::move(sending);
        response.emplace(std::move(answer));
    } catch (const HttpFailure& error) {
        failure = error;
    }
    if (!alive())
        co_return Next::stopSending;
    if (failure) {
        auto handling = onFailure(row, route, *failure, started);
        co_return co_await std::move(handling);
    }
    auto applying = onSuccess(row, route, *response, started);
    co_await std::move(applying);
    co_return Next::carryOn;
}

QCoro::Task<void> PushPass::onSuccess(const SyncQueueData& row, Route route,
                                      const HttpResponse& response, const QElapsedTimer& started) {
    if (route == Route::single && lcSync().isDebugEnabled())
        log("SyncEngine: push OK " + tag(row) + " " + QString::number(response.statusCode));
    const JsonValue body = bodyJson(response);
    const bool storesId = isPostedCreation(row);
    const bool correctsStock =
        route == Route::single && row.entityType == QLatin1String("stock_adjustment");
    const QDateTime now = m_services.clock.now();
    // An answer naming a server id another record here holds is refused, in
    // the transaction that would store it; the entry tells which it was.
    const std::optional<QString> answeredId =
        storesId ? push_effects::serverIdIn(body) : std::nullopt;
    const bool reverses = push_effects::isVoucherReversal(row.entityType, row.endpoint);
    const auto refusal = std::make_shared<std::optional<QString>>();
    auto applying = defer(row.id, [row, body, storesId, correctsStock, now, answeredId, reverses,
                                   refusal](Session& s) {
        if (answeredId || reverses) {
            *refusal = answeredId ? push_effects::serverIdRefusal(s, row.entityType, row.entityId,
                                                                  *answeredId)
                                  : push_effects::reversalServerIdRefusal(s, row.entityId, body);
            if (*refusal) {
                log("SyncEngine: PERMANENT fail " + tag(row) + " — " + **refusal);
                refuseIn(s, row, **refusal);
                return;
            }
        }
        try {
            push_effects::markEntitySynced(s, row.entityType, row.entityId);
        } catch (const std::exception& e) {
            log("SyncEngine._markEntitySynced " + tag(row) + ": " + QString::fromUtf8(e.what()));
        }
        if (correctsStock)
            if (const auto quantity = push_effects::correctedQuantityIn(body))
                push_effects::applyStockCorrection(s, row.entityId, *quantity, now);
        if (storesId) {
            try {
                if (answeredId)
                    push_effects::updateLocalServerId(s, row.entityType, row.entityId, *answeredId);
                push_effects::storeServerNumber(s, row.entityType, row.entityId, body);
            } catch (const std::exception& e) {
                log("SyncEngine._updateLocalServerId " + tag(row) + ": " +
                    QString::fromUtf8(e.what()));
            }
        }
        if (push_effects::isVoucherReversal(row.entityType, row.endpoint)) {
            try {
                push_effects::storeReversalServerId(s, row.entityId, body);
            } catch (const std::exception& e) {
                log("SyncEngine._storeReversalServerId " + tag(row) + ": " +
                    QString::fromUtf8(e.what()));
            }
        }
        SyncQueueDao::setStatus(s, row.id, statusCompleted);
    });
    co_await std::move(applying);
    // Written now: whether the answer was refused decides the entry.
    if (answeredId || reverses) {
        auto saving = save();
        co_await std::move(saving);
    }
    if (*refusal) {
        m_entries.append(singleEntry(row, "failed", response.statusCode, **refusal, started));
        co_return;
    }

    JsonObject entry{{"entity_type", row.entityType}};
    if (route == Route::single) {
        JsonValue serverId;
        if (body.isObject()) {
            const JsonValue id = body["order_id"].isNull() ? body["id"] : body["order_id"];
            if (!id.isNull())
                serverId = id.isString() ? id.toString() : QString::fromUtf8(id.serialize());
        }
        entry.insert("entity_id", serverId);
        entry.insert("local_entity_id", row.entityId);
        entry.insert("operation", row.operation);
        entry.insert("endpoint", row.endpoint);
        entry.insert("http_method", row.method);
        entry.insert("status", "success");
        entry.insert("status_code", response.statusCode);
        entry.insert("duration_ms", elapsedMs(started));
    } else {
        entry.insert("local_entity_id", row.entityId);
        entry.insert("status", "success");
        entry.insert("operation", row.operation);
        entry.insert("endpoint", row.endpoint);
        entry.insert("http_method", row.method);
        entry.insert("duration_ms", elapsedMs(started));
    }
    m_entries.append(entry);
}

QCoro::Task<PushPass::Next> PushPass::onFailure(const SyncQueueData& row, Route route,
                                                const HttpFailure& failure,
                                                const QElapsedTimer& started) {
    const int status = failure.statusCode();
    if (isConnectionLoss(failure)) {
        auto pending = settle(row.id, statusPending, std::nullopt);
        co_await std::move(pending);
        co_return Next::stopSending;
    }
    // An answer that is not the endpoint's (a redirect, or a 2xx that is not
    // a confirmation): the change is treated as unanswered.
    if (const std::optional<QString> reason = unexpectedAnswerReason(failure)) {
        const QString text = *reason;
        holdBackFollowersOf(row);
        auto pending = settleUnanswered(row, text);
        co_await std::move(pending);
        if (route == Route::single) {
            log("SyncEngine: push FAIL " + tag(row) + " " + QString::number(status));
            m_entries.append(singleEntry(row, "failed", status, text, started));
        }
        co_return Next::carryOn;
    }
    log("SyncEngine: push ERROR " + tag(row) + " " + QString::number(status) + " " +
        failure.message() + "\n  body: " + bodyText(failure));
    // A 409 that names no version is no version conflict: to a request sent
    // under its key it refuses the key (used already for another request),
    // and the same request under the same key is refused again every pass.
    const bool keyRefused = status == 409 && !row.idempotencyKey.isEmpty() &&
                            !push_effects::conflictVersionIn(
                                failure.response() ? bodyJson(*failure.response()) : JsonValue());
    if (status == 409 && !keyRefused) {
        holdBackFollowersOf(row);
        auto conflict = onConflict(row, failure, started);
        co_await std::move(conflict);
        co_return Next::carryOn;
    }
    if (status == 429) {
        holdBackFollowersOf(row);
        log("SyncEngine: rate limited " + tag(row) + ", backing off 5s");
        auto waiting = m_services.clock.sleep(5s);
        co_await std::move(waiting);
        if (!alive())
            co_return Next::stopSending;
        auto pending = settle(row.id, statusPending, QStringLiteral("Rate limited, will retry"));
        co_await std::move(pending);
        co_return Next::carryOn;
    }
    if (status == 403 && bodyText(failure).contains(QLatin1String("Only draft"))) {
        auto done = onNoLongerDraft(row, failure, started);
        co_return co_await std::move(done);
    }
    const bool permanent = isPermanentStatus(status) || keyRefused;
    if (!permanent)
        holdBackFollowersOf(row);
    if (permanent)
        log("SyncEngine: PERMANENT fail " + tag(row) + " " + QString::number(status) +
            " — exhausted retries");
    const QString text = "Server error (" + QString::number(status) + "): " + bodyText(failure);
    // Only an answer that read the change and said no refuses it: after a
    // 500 or a refused key the server may hold it.
    const bool refused = !keyRefused && (status == 400 || status == 403 || status == 422);
    auto failing = settle(row.id, statusFailed, text, permanent ? int(SyncQueueDao::maxRetries) : 1,
                          {.why = refused ? GivenUp::refused : GivenUp::unsettled});
    co_await std::move(failing);
    m_entries.append(
        singleEntry(row, permanent ? "validation_error" : "server_error", status, text, started));
    co_return Next::carryOn;
}

// The document is no longer a draft on the server (another till approved
// it): the change counts as done, the sync log tells that it was not applied,
// and the document is written here as the server holds it. Without an answer
// of the record the change waits, and its next refusal brings it back.
QCoro::Task<PushPass::Next> PushPass::onNoLongerDraft(const SyncQueueData& row,
                                                      const HttpFailure& failure,
                                                      const QElapsedTimer& started) {
    log("SyncEngine: state conflict " + tag(row) + " — already processed, marking done");
    auto fetching = server_copies::fetch(m_services.db, m_services.client, row);
    const server_copies::Copy copy = co_await std::move(fetching);
    if (!alive())
        co_return Next::stopSending;
    if (copy.answer == server_copies::Copy::Answer::unanswered) {
        holdBackFollowersOf(row);
        auto pending = settleUnanswered(
            row, QStringLiteral("Not applied on the server; its copy could not be read"));
        co_await std::move(pending);
        co_return Next::carryOn;
    }
    QString text =
        "Not applied: " + SyncErrorClassifier::reasonOf("Server error (403): " + bodyText(failure));
    if (copy.record)
        text += QStringLiteral(". Brought back as the server holds it");
    auto done =
        defer(row.id, [id = row.id, type = row.entityType, record = copy.record](Session& s) {
            SyncQueueDao::setStatus(s, id, statusCompleted, std::nullopt);
            if (record && !server_copies::write(s, type, *record))
                log("SyncEngine: the server's copy of " + type + " was not readable");
        });
    co_await std::move(done);
    auto saving = save();
    co_await std::move(saving);
    m_entries.append(singleEntry(row, "failed", 403, text, started));
    co_return Next::carryOn;
}

QCoro::Task<void> PushPass::onConflict(const SyncQueueData& row, const HttpFailure& failure,
                                       const QElapsedTimer& started) {
    const JsonValue body = failure.response() ? bodyJson(*failure.response()) : JsonValue();
    const std::optional<qint64> version = push_effects::conflictVersionIn(body);
    if (version) {
        auto writing = m_services.db.run([row, version](Session& s) {
            try {
                push_effects::updateLocalVersion(s, row.entityType, row.entityId, *version);
            } catch (const std::exception& e) {
                log("SyncEngine._updateLocalVersion " + tag(row) + ": " +
                    QString::fromUtf8(e.what()));
            }
        });
        co_await std::move(writing);
        log("SyncEngine: 409 conflict " + tag(row) + " — updated local version to " +
            QString::number(*version) + ", will retry");
    } else {
        log("SyncEngine: 409 conflict " + tag(row) + " — no version in response, scheduling pull");
    }
    auto pending = settle(row.id, statusPending, std::nullopt);
    co_await std::move(pending);
    m_services.schedulePull();
    m_entries.append(singleEntry(
        row, "conflict", 409, QStringLiteral("Version conflict — will retry after pull"), started));
}

QCoro::Task<void> PushPass::pushBatch(QList<SyncQueueData> rows) {
    auto first = tryBatch(std::move(rows), true);
    QList<SyncQueueData> later = co_await std::move(first);
    // A change naming a record created in this batch (a product of a new
    // category, both imported) goes once the batch's answers stored the
    // record's server id. When the batch route ended early, the changes not
    // sent return to "pending" with every unsettled row.
    if (later.isEmpty() || !alive() || m_stopped || !m_services.batchEnabled)
        co_return;
    auto applied = finishApplying();
    co_await std::move(applied);
    auto second = tryBatch(std::move(later), false);
    co_await std::move(second);
}

QCoro::Task<QList<SyncQueueData>> PushPass::tryBatch(QList<SyncQueueData> rows, bool mayWait) {
    // Every row is translated in one trip to the database.
    QList<std::optional<JsonValue>> payloads;
    for (const auto& row : rows)
        payloads.append(tryParseJson(row.payload.toUtf8()));
    auto resolving = m_services.db.run([rows, payloads](Session& s) {
        QList<Prepared> changes;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            Prepared prepared{std::nullopt, !payloads[i]};
            if (payloads[i])
                prepared.change =
                    payload_resolver::reResolve(s, rows[i].entityType, rows[i].operation,
                                                *payloads[i], rows[i].endpoint, &prepared.gone);
            changes.append(std::move(prepared));
        }
        return changes;
    });
    const QList<Prepared> changes = co_await std::move(resolving);
    if (!alive())
        co_return {};
    QList<BatchOperation> operations;
    operations.reserve(rows.size());
    QList<qsizetype> unsendable;
    QList<qsizetype> held;
    QList<SyncQueueData> later;
    // The documents of the changes left out of this try: their later
    // changes in it are left out with them.
    QSet<QString> leftOut;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SyncQueueData& row = rows[i];
        const Prepared& prepared = changes[i];
        const QStringList documents = m_documents.value(row.id);
        if (isHeldBack(row)) {
            for (const QString& document : documents)
                leftOut.insert(document);
            held.append(i);
            continue;
        }
        // Never sendable (not JSON, or naming a record that is gone): it
        // fails for good and holds nothing back.
        if (!prepared.change && (prepared.undecodable || prepared.gone)) {
            unsendable.append(i);
            continue;
        }
        const bool follows = std::any_of(documents.cbegin(), documents.cend(),
                                         [&](const QString& d) { return leftOut.contains(d); });
        if (prepared.change && !follows) {
            // The operation is applied once per the local id its body
            // carries (a conversion's UUID, not its row id).
            const JsonValue body = bodyOf(row, prepared.change->payload);
            const JsonValue localId =
                body.isObject() ? body[QStringLiteral("local_id")] : JsonValue(row.entityId);
            const JsonValue operation(JsonObject{{"entity_type", row.entityType},
                                                 {"operation", row.operation},
                                                 {"data", body},
                                                 {"local_id", localId}});
            operations.append(BatchOperation{row, operation.serialize()});
            continue;
        }
        for (const QString& document : documents)
            leftOut.insert(document);
        if (mayWait)
            later.append(row);
        else if (!prepared.change)
            unsendable.append(i); // waits for the server ids it names
        else
            held.append(i); // waits with the change it follows
    }
    for (const qsizetype i : unsendable) {
        auto settling = settleUnsendable(rows[i], changes[i]);
        co_await std::move(settling);
        if (!alive())
            co_return {};
    }
    for (const qsizetype i : held) {
        holdBackFollowersOf(rows[i]);
        auto waiting = settleLater(rows[i].id, statusPending, std::nullopt);
        co_await std::move(waiting);
    }

    // The operations go in requests within the bounds, in claim order; one
    // that no batch can hold goes alone.
    QList<SyncQueueData> alone;
    qsizetype next = 0;
    while (next < operations.size()) {
        const BatchBounds bounds = m_services.batchBounds;
        QList<BatchOperation> chunk;
        qsizetype bytes = batchBodyOverhead;
        for (; next < operations.size() && chunk.size() < bounds.rows; ++next) {
            BatchOperation& operation = operations[next];
            const qsizetype size = operation.json.size();
            if (size + batchBodyOverhead > bounds.bytes) {
                alone.append(std::move(operation.row));
                continue;
            }
            if (bytes + size + 1 > bounds.bytes)
                break;
            bytes += size + 1;
            chunk.append(std::move(operation));
        }
        if (chunk.isEmpty())
            continue;
        auto sending = sendBatch(std::move(chunk));
        const Next after = co_await std::move(sending);
        if (after == Next::stopSending && m_services.batchEnabled)
            m_stopped = true;
        if (after == Next::stopSending || !alive() || !m_services.batchEnabled)
            co_return later; // the rows not sent return to "pending" with every unsettled row
    }
    auto applied = finishApplying();
    co_await std::move(applied);
    if (!alone.isEmpty()) {
        auto sending = sendAll(alone, Route::single);
        co_await std::move(sending);
    }
    co_return later;
}

QCoro::Task<PushPass::Next> PushPass::sendBatch(QList<BatchOperation> operations) {
    // {"operations":[…]} written around the operations' own JSON text.
    QByteArray body;
    qsizetype bytes = batchBodyOverhead + operations.size() - 1;
    for (const BatchOperation& operation : operations)
        bytes += operation.json.size();
    body.reserve(bytes);
    body.append(R"({"operations":[)");
    QList<SyncQueueData> sent;
    sent.reserve(operations.size());
    for (BatchOperation& operation : operations) {
        if (!sent.isEmpty())
            body.append(',');
        body.append(operation.json);
        sent.append(std::move(operation.row));
    }
    body.append("]}");
    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
    try {
        HttpRequest request = HttpRequest::post(batchEndpoint);
        request.body = std::move(body);
        auto sending = sendWrite(m_services.client, std::move(request));
        HttpResponse answer = co_await std::move(sending);
        response.emplace(std::move(answer));
    } catch (const HttpFailure& error) {
        failure = error;
    }
    // The previous batch's outcomes were written while this one was out.
    auto applied = finishApplying();
    co_await std::move(applied);
    if (!alive())
        co_return Next::stopSending;
    if (!failure) {
        // Written while the next batch is out.
        m_applying.emplace(applyBatchResults(std::move(sent), std::move(*response)));
        co_return Next::carryOn;
    }
    const int status = failure->statusCode();
    if (failure->kind() == HttpFailureKind::unexpectedAnswer) {
        const QString text = *unexpectedAnswerReason(*failure);
        log("SyncEngine: batch FAIL " + QString::number(status) + " — " + text);
        auto pending = writeOutcomes(m_services.db, [sent, text](Session& s) {
            for (const SyncQueueData& row : sent)
                settleUnansweredIn(s, row, text);
        });
        co_await std::move(pending);
        for (const SyncQueueData& row : sent)
            m_settled.insert(row.id);
        appendBatchFailures(sent, text);
        co_return Next::carryOn;
    }
    if (isRedirect(*failure)) {
        m_services.batchEnabled = false;
        log("SyncEngine: batch endpoint returned " + QString::number(status) + ", disabling batch");
        co_return Next::stopSending;
    }
    if (failure->kind() == HttpFailureKind::badResponse && (status == 404 || status == 405)) {
        m_services.batchEnabled = false;
        log("SyncEngine: batch API not available (" + QString::number(status) + "), falling back");
        co_return Next::stopSending;
    }
    // Nothing reached the server, or it asks to slow down: the rows wait,
    // uncounted, for a later pass.
    if (isConnectionLoss(*failure))
        co_return Next::stopSending;
    if (status == 429) {
        auto pending =
            settleAll(idsOf(sent), statusPending, QStringLiteral("Rate limited, will retry"));
        co_await std::move(pending);
        co_return Next::stopSending;
    }
    log("SyncEngine: batch ERROR " + QString::number(status) + " " + failure->message() +
        "\n  body: " + bodyText(*failure));
    if (status == 413) {
        m_services.batchBounds.halve(sent.size(), bytes);
        log("SyncEngine: batch too large, at most " + QString::number(m_services.batchBounds.rows) +
            " items and " + QString::number(m_services.batchBounds.bytes) + " bytes from now on");
    }
    // Counted on every row, so that rows that keep failing leave the batch
    // and go one by one, and shown in the failed list with the reason.
    const QString text = "Server error (" + QString::number(status) + "): " + bodyText(*failure);
    auto failing = settleAll(idsOf(sent), statusFailed, text, 1);
    co_await std::move(failing);
    appendBatchFailures(sent, text);
    co_return Next::carryOn;
}

void PushPass::appendBatchFailures(const QList<SyncQueueData>& rows, const QString& reason) {
    for (const SyncQueueData& row : rows)
        m_entries.append(batchFailureEntry(row, reason));
}

QCoro::Task<void> PushPass::finishApplying() {
    if (!m_applying)
        co_return;
    auto applying = std::move(*m_applying);
    m_applying.reset();
    co_await std::move(applying);
}

QCoro::Task<void> PushPass::applyBatchResults(QList<SyncQueueData> sent, HttpResponse response) {
    const JsonArray results = bodyJson(response)["results"].toArray();
    QList<JsonObject> entries;
    QList<qint64> completed;
    auto applying = writeOutcomes(m_services.db, [sent, results, &entries, &completed](Session& s) {
        for (qsizetype i = 0; i < sent.size(); ++i) {
            const SyncQueueData& row = sent[i];
            // A row the answer leaves out failed too: counted, with the
            // reason, so that it cannot wait unseen for ever.
            if (i >= results.size() || !results[i].isObject()) {
                writeOutcomeIn(s, row.id, statusFailed, leftOutReason, 1, {});
                entries.append(batchFailureEntry(row, leftOutReason));
                continue;
            }
            const JsonValue result = results[i];
            const bool success = result["success"].isBool() && result["success"].toBool();
            const std::optional<QString> answeredId =
                success ? push_effects::serverIdIn(result) : std::nullopt;
            const std::optional<QString> refusal =
                answeredId
                    ? push_effects::serverIdRefusal(s, row.entityType, row.entityId, *answeredId)
                    : std::nullopt;
            if (refusal) {
                log("SyncEngine: PERMANENT fail " + tag(row) + " — " + *refusal);
                refuseIn(s, row, *refusal);
                entries.append(batchFailureEntry(row, *refusal));
                continue;
            }
            if (success) {
                try {
                    push_effects::markEntitySynced(s, row.entityType, row.entityId);
                } catch (const std::exception& e) {
                    log("SyncEngine._markEntitySynced " + tag(row) + ": " +
                        QString::fromUtf8(e.what()));
                }
                try {
                    if (answeredId)
                        push_effects::updateLocalServerId(s, row.entityType, row.entityId,
                                                          *answeredId);
                    if (isPostedCreation(row))
                        push_effects::storeServerNumber(s, row.entityType, row.entityId, result);
                } catch (const std::exception& e) {
                    log("SyncEngine._updateLocalServerId " + tag(row) + ": " +
                        QString::fromUtf8(e.what()));
                }
                SyncQueueDao::setStatus(s, row.id, statusCompleted);
                completed.append(row.id);
                entries.append(JsonObject{{"entity_type", row.entityType},
                                          {"local_entity_id", row.entityId},
                                          {"status", "success"},
                                          {"operation", row.operation},
                                          {"endpoint", batchEndpoint},
                                          {"http_method", "POST"}});
            } else {
                const std::optional<QString> error = errorTextOf(result["error"]);
                writeOutcomeIn(s, row.id, statusFailed, error, 1, {});
                entries.append(
                    JsonObject{{"entity_type", row.entityType},
                               {"local_entity_id", row.entityId},
                               {"status", "failed"},
                               {"error_message", error ? JsonValue(*error) : JsonValue()},
                               {"operation", row.operation},
                               {"endpoint", batchEndpoint},
                               {"http_method", "POST"}});
            }
        }
    });
    co_await std::move(applying);
    for (const SyncQueueData& row : sent)
        m_settled.insert(row.id);
    for (const qint64 id : completed)
        m_completed.insert(id);
    m_entries.append(entries);
    log("SyncEngine: batch pushed " + QString::number(sent.size()) + " items");
}

QCoro::Task<void> PushPass::settle(qint64 id, QString status, std::optional<QString> error,
                                   int addedRetries, Failing failing) {
    auto keeping = settleLater(id, status, error, addedRetries, std::move(failing));
    co_await std::move(keeping);
    auto saving = save();
    co_await std::move(saving);
}

QCoro::Task<void> PushPass::settleLater(qint64 id, QString status, std::optional<QString> error,
                                        int addedRetries, Failing failing) {
    return defer(id, [id, status, error, addedRetries, failing](Session& s) {
        writeOutcomeIn(s, id, status, error, addedRetries, failing);
    });
}

QCoro::Task<void> PushPass::defer(qint64 id, std::function<void(Session&)> write) {
    m_unsaved.append(std::move(write));
    m_unsavedIds.append(id);
    if (m_unsaved.size() >= outcomesPerCommit) {
        auto saving = save();
        co_await std::move(saving);
    }
}

QCoro::Task<void> PushPass::save() {
    if (m_unsaved.isEmpty())
        co_return;
    const QList<std::function<void(Session&)>> writes = std::exchange(m_unsaved, {});
    const QList<qint64> ids = std::exchange(m_unsavedIds, {});
    auto writing = writeOutcomes(m_services.db, [writes](Session& s) {
        for (const auto& write : writes)
            write(s);
    });
    co_await std::move(writing);
    for (const qint64 id : ids)
        m_settled.insert(id);
}

// No confirmation came: the change waits for the next pass, its attempt
// counted, and fails for good once the attempts are used up.
QCoro::Task<void> PushPass::settleUnanswered(const SyncQueueData& row, QString reason) {
    auto keeping = defer(row.id, [row, reason](Session& s) { settleUnansweredIn(s, row, reason); });
    co_await std::move(keeping);
    auto saving = save();
    co_await std::move(saving);
}

QCoro::Task<void> PushPass::settleAll(QList<qint64> ids, QString status,
                                      std::optional<QString> error, int addedRetries) {
    auto writing = writeOutcomes(m_services.db, [ids, status, error, addedRetries](Session& s) {
        for (const qint64 id : ids)
            writeOutcomeIn(s, id, status, error, addedRetries, {});
    });
    co_await std::move(writing);
    for (const qint64 id : ids)
        m_settled.insert(id);
}

QCoro::Task<void> PushPass::returnUnsettledToPending() {
    QList<qint64> ids;
    for (const auto& row : m_rows)
        if (!m_settled.contains(row.id))
            ids.append(row.id);
    if (ids.isEmpty())
        co_return;
    auto writing = writeOutcomes(m_services.db, [ids](Session& s) {
        for (const qint64 id : ids)
            SyncQueueDao::setStatus(s, id, statusPending);
    });
    co_await std::move(writing);
    for (const qint64 id : ids)
        m_settled.insert(id);
}
