/*
 * Serves the sync requests, which tell a client what changed or was deleted and take its batches
 * and log entries, and also the ordinary single writes. Reads hand out the store's last change
 * time as a marker, which the client sends back as an entity tag to learn only of later changes.
 * Writes, single or batched, go through applyWrite inside a transaction opened here, so nothing is
 * kept until the commit. Both entry points return no answer for requests they do not handle.
 */
#include "sync_routes.h"

#include "list_routes.h"
#include "record_kinds.h"
#include "record_store.h"
#include "record_writes.h"

#include <SQLiteCpp/Transaction.h>

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The quotes are part of the tag's HTTP form; markerOfTag takes them off again.
QByteArray entityTag(const QString& lastChange) {
    return '"' + lastChange.toUtf8() + '"';
}

// The change marker that an entity tag sent back by the client names.
std::optional<QString> markerOfTag(const QByteArray& tag) {
    // Accepts strong, weak and unquoted tags alike: W/"x", "x" and x all lead to x. The length
    // test keeps a lone quote from being taken for a quoted pair.
    QByteArray text = tag.trimmed();
    if (text.startsWith("W/"))
        text = text.mid(2);
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2);
    return changeTimeOf(QString::fromUtf8(text));
}

// The last change of every kind the feed names; a client that sends the tag
// of the state it last saw is told only of the kinds changed since then.
ApiAnswer lastChange(const ApiRequest& request, const RecordStore& records) {
    const QString marker = records.lastChangeTime();
    const QByteArray tag = entityTag(marker);
    // Only a tag identical byte for byte gets the 304. Any other form of it, such as a weak one,
    // goes on to the filtered answer below. With an empty marker there is neither a 304 nor an
    // ETag, and `last_change` is null.
    if (!marker.isEmpty() && request.ifNoneMatch == tag) {
        ApiAnswer notModified = ApiAnswer::empty(304);
        notModified.headers.append(qMakePair(QByteArray("ETag"), tag));
        return notModified;
    }
    // Without a marker from the client no kind is held back, so every kind that has a feed is
    // listed.
    const std::optional<QString> seen =
        request.ifNoneMatch.isEmpty() ? std::nullopt : markerOfTag(request.ifNoneMatch);
    QJsonObject changes;
    for (const auto& [kind, time] : records.kindChangeTimes()) {
        const QString feed = kindInfo(kind) ? kindInfo(kind)->feed : QString();
        if (feed.isEmpty() || (seen && time <= *seen))
            continue;
        // Kinds can share a feed, and the feed then carries the latest of their times: 10:00 and
        // 12:00 on the same day give 12:00, whichever comes first. A feed not yet listed reads as
        // empty text, which sorts before any time.
        if (changes.value(feed).toString() < time)
            changes.insert(feed, time);
    }
    ApiAnswer answer = ApiAnswer::json(
        QJsonObject{{"last_change", marker.isEmpty() ? QJsonValue() : QJsonValue(marker)},
                    {"changes", changes},
                    {"server_time", marker}});
    if (!marker.isEmpty())
        answer.headers.append(qMakePair(QByteArray("ETag"), tag));
    return answer;
}

ApiAnswer deletions(const ApiRequest& request, const RecordStore& records) {
    QJsonArray list;
    for (const Deletion& deletion :
         records.deletionsSince(changeTimeOf(request.queryValue("since"))))
        list.append(QJsonObject{{"entity_type", deletion.entityType},
                                {"entity_id", deletion.entityId},
                                {"deleted_at", deletion.deletedAt}});
    // Later deletions are stamped after the last change, so asking from this
    // time misses none.
    return ApiAnswer::json(
        QJsonObject{{"deletions", list}, {"server_time", records.lastChangeTime()}});
}

// Applies one operation and reports failure in its result object, so a refused operation does not
// stop those after it.
QJsonObject batchResult(RecordStore& records, const QJsonObject& operation) {
    const QString entityType = operation.value("entity_type").toString();
    QJsonObject data = operation.value("data").toObject();
    // The operation's `local_id` goes into the data because applyWrite is given nothing else of
    // the operation; it replaces one already there.
    const QString localId = operation.value("local_id").toString();
    if (!localId.isEmpty())
        data.insert("local_id", localId);
    // A refund is applied as "/order/refund" applies it, once per refund.
    std::optional<WriteTarget> target;
    if (entityType == QLatin1String("refund")) {
        target = resolveWrite("POST", QStringLiteral("/order/refund"), data, records);
    } else if (const auto kind = kindOfEntityType(entityType)) {
        // For other entity types only the kind is set and the rest of the target keeps its
        // defaults.
        target.emplace();
        target->kind = *kind;
    }
    if (!target)
        return {{"success", false}, {"error", "Unknown entity type: " + entityType}};
    const WriteAnswer answer = applyWrite(records, *target, data);
    if (!answer.isSuccess())
        return {{"success", false}, {"error", answer.body.value("message").toString()}};
    return {
        {"success", true}, {"id", answer.body.value("id")}, {"data", answer.body.value("data")}};
}

// Plain creations in one request, each applied once per `local_id`; the
// result at a position answers the operation at that position.
ApiAnswer batch(const ApiRequest& request, RecordStore& records) {
    // A missing field fails this test too, while an empty list passes and gives empty results.
    if (!request.body.value("operations").isArray())
        return ApiAnswer::json(
            QJsonObject{
                {"message", "The operations field must be a list."},
                {"errors",
                 QJsonObject{{"operations", QJsonArray{"The operations field must be a list."}}}}},
            422);
    QJsonArray results;
    // One commit covers the whole batch. Refused operations do not undo the accepted ones, but an
    // exception that leaves the loop rolls back everything, as the transaction's destructor does
    // when no commit was reached.
    SQLite::Transaction transaction(records.database());
    // An element that is not an object is read as an empty one, so it still takes up its position
    // in the results.
    for (const auto& operation : request.body.value("operations").toArray())
        results.append(batchResult(records, operation.toObject()));
    transaction.commit();
    qInfo().noquote() << "batch of" << results.size() << "operations";
    return ApiAnswer::json(QJsonObject{{"results", results}});
}

ApiAnswer syncLog(const ApiRequest& request, RecordStore& records) {
    // A missing or non-list `entries` is read as an empty list and answered with `received` 0.
    const QJsonArray entries = request.body.value("entries").toArray();
    // One commit for the whole report: a commit of its own for each entry
    // (a push's report of hundreds of failures) held the store, and every
    // request behind it, for seconds.
    SQLite::Transaction transaction(records.database());
    records.logSyncEntries(request.userId, entries);
    transaction.commit();
    return ApiAnswer::json(QJsonObject{{"success", true}, {"received", entries.size()}});
}

} // namespace

std::optional<ApiAnswer> answerSync(const ApiRequest& request, RecordStore& records) {
    if (request.method == "GET" && request.path == QLatin1String("/sync/last-change"))
        return lastChange(request, records);
    if (request.method == "GET" && request.path == QLatin1String("/sync/deletions"))
        return deletions(request, records);
    if (request.method == "POST" && request.path == QLatin1String("/sync/batch"))
        return batch(request, records);
    if (request.method == "POST" && request.path == QLatin1String("/sync/log"))
        return syncLog(request, records);
    return std::nullopt;
}

std::optional<ApiAnswer> answerWrite(const ApiRequest& request, RecordStore& records) {
    if (request.method == "GET" || request.method == "OTHER")
        return std::nullopt;
    const auto target = resolveWrite(request.method, request.path, request.body, records);
    if (!target)
        return std::nullopt;
    // Checked after the target is resolved, so a bad body on a path that is no write gives no
    // answer instead of a 400.
    if (request.badBody)
        return ApiAnswer::message("The request body must be a JSON object.", 400);
    const QString key = QString::fromUtf8(request.idempotencyKey);
    if (!key.isEmpty()) {
        // A key with a remembered answer gets that status and body again and writes nothing; the
        // added header tells the client it is a replay.
        if (const auto earlier = records.answerFor(key)) {
            qInfo().noquote() << request.method << request.path << "repeated key, answered again";
            ApiAnswer answer{earlier->status, earlier->body, "application/json", {}};
            answer.headers.append(qMakePair(QByteArray("Idempotent-Replayed"), QByteArray("true")));
            return answer;
        }
    }
    // The write and its remembered answer share one transaction. Were they committed apart, a stop
    // between them would leave the write without its key, and the client's retry would apply it a
    // second time.
    SQLite::Transaction transaction(records.database());
    const WriteAnswer written = applyWrite(records, *target, request.body);
    // Serialized once, so a replay sends the same bytes as the first answer.
    const QByteArray body = QJsonDocument(written.body).toJson(QJsonDocument::Compact);
    // Failed writes are not remembered, so the client can send the same key again and have the
    // write tried anew.
    if (written.isSuccess() && !key.isEmpty())
        records.rememberAnswer(key, {written.status, body});
    transaction.commit();
    qInfo().noquote() << request.method << request.path << written.status;
    return ApiAnswer{written.status, body, "application/json", {}};
}
