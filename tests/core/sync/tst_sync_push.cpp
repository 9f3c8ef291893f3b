/*
 * Drives the sync push against a fake tenant server and checks what the requests, the queue rows,
 * the local records, the sync log and the activity list hold afterwards. A test queues changes in
 * a fresh SyncTestContext, scripts the server's answers, awaits pushPending() and then compares.
 * Signing in comes before a push that is meant to send, and the script is set before the push it
 * answers. The sync log reaches the server after the push has returned, so the tests wait for its
 * entries, while queue rows can be read at once. Slots ending in _data supply the rows for the
 * slot of the same name.
 */
#include "core/data/direct_send.h"
#include "core/sync/push_pass.h"
#include "support/sync_test_context.h"
#include "support/sync_test_records.h"
#include "support/test_main.h"

using namespace sync_records;

// QTest keeps the values of a data column in a QVariant, so the type must be known to Qt's
// meta-type system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(FakeSyncServer::Outcome)

namespace {

// Recorded paths carry this prefix while the endpoints in the queue do not: a change queued for
// "/brand/store" is looked up as api + "/brand/store".
const QString api = FakeSyncServer::apiPrefix;

// A plain creation, the kind a batch may carry. Two of them in the queue are enough to make the
// push use the batch route; a single one goes out by itself, as documentsAreNeverBatched shows.
QueuedChange brandCreate(const QString& id) {
    return QueuedChange{
        "brand",        id,
        "create",       JsonValue(JsonObject{{"local_id", id}, {"name", "B"}}).serialize(),
        "/brand/store", "POST"};
}

// Lower priorities are claimed first, so a change given 0 goes ahead of those left at the default
// of 1, even when it was queued after them. The payload is serialized here because the queue
// stores it as text.
QueuedChange change(QString type, QString id, QString operation, JsonObject payload,
                    QString endpoint, QString method = "POST", qint64 priority = 1) {
    return QueuedChange{type,     id,     operation, JsonValue(payload).serialize(),
                        endpoint, method, priority};
}

// A change queued at a given time.
qint64 queueAt(AppDatabase& db, const QueuedChange& c, const QDateTime& createdAt) {
    // The row is written straight into the table because the tests need to choose its creation
    // time, on which the 24-hour limit and the clearing of completed rows depend.
    auto row = SyncQueueCompanion::insert(c.entityType, c.entityId, c.operation, c.payload,
                                          c.endpoint, c.method);
    row.createdAt = createdAt;
    // This insert goes round the queue's own enqueue, so the row is given its idempotency key by
    // hand.
    row.idempotencyKey = newId();
    return await(db.insert(db.syncQueue(), row));
}

// Reads the queue afresh on each call, so a call after a push shows the new state. It returns the
// first row of the entity, which is ambiguous when an entity has several changes queued;
// batchRoute therefore looks up by operation as well.
SyncQueueData rowOf(SyncTestContext& ctx, const QString& entityId) {
    for (const auto& row : await(ctx.queue->getAll()))
        if (row.entityId == entityId)
            return row;
    // Ends the whole test program, not just the running test: with no row there is nothing to
    // return, and a default row could pass for a real one.
    qFatal("no queue row");
}

// What reached the server of one sale's changes, in the order it arrived:
// "sale" (its creation), "status" (a status change), "refund"; a batch's
// operations count in their order in it.
QStringList saleChangesAt(const FakeTenantServer& server) {
    // Inside a batch just the refunds are picked out, so the brands that fill it leave no trace. A
    // sale's creation or status change that went into a batch would be missing from the list, and
    // the comparison with the expected order would fail.
    QStringList seen;
    for (const auto& r : server.requests()) {
        if (r.path == api + "/sync/batch") {
            for (const JsonValue& op : r.json()["operations"].toArray())
                if (op["entity_type"].toString() == "refund")
                    seen.append("refund");
        } else if (r.path == api + "/order/refund") {
            seen.append("refund");
        } else if (r.path.startsWith(api + "/order/details/")) {
            // Matched by its start, since the path goes on with the id of the sale.
            seen.append("status");
        } else if (r.path == api + "/pos/place/order") {
            seen.append("sale");
        }
    }
    return seen;
}

// Requests that carry one change each: batch and log requests both lie under "/sync/" and are left
// out. An empty list thus means that no change went out by itself, though a batch may have.
QList<RecordedRequest> writes(const FakeTenantServer& server) {
    QList<RecordedRequest> list;
    for (const auto& r : server.requests())
        if (!r.path.startsWith(api + "/sync/"))
            list.append(r);
    return list;
}

} // namespace

// The slots share no state: each builds its own context with its own database and fake server, so
// they can run alone or in another order. A slot with a _data partner runs once per row.
class TestSyncPush : public QObject {
    Q_OBJECT

private slots:
    // A row holds the server's answer to one brand creation, followed by what the queue row, the
    // sync log and the brand must show after a single pass.
    void outcomes_data() {
        using O = FakeSyncServer::Outcome;
        QTest::addColumn<O>("first");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("retries");
        QTest::addColumn<QString>("error");
        // Status expected in the sync log. Left empty, it says that the pass must log nothing,
        // which the test checks in a different way from an entry.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("serverId");

        // Builds an answer for a write the server did not keep. Answers made with storedThen
        // differ in that the server has kept the write, whatever the client then makes of the
        // response.
        const auto refused = [](int status, QByteArray body = R"({"message":"no"})") {
            return O::refused(FakeResponse::text(status, body, "application/json"));
        };
        // The fake server numbers what it stores, and 1001 is the id it gives to this first
        // creation; the brand must hold it afterwards.
        QTest::newRow("201") << O::stored() << "completed" << 0 << ""
                             << "success"
                             << "1001";
        // A version conflict is not counted as an attempt and leaves no error on the row: the
        // change stays pending so that it can go again after a pull.
        QTest::newRow("409") << refused(409, R"({"server_version":7})") << "pending" << 0 << ""
                             << "conflict"
                             << "";
        // Being told to slow down costs the change no attempt. The row shows the reason, yet
        // neither the sync log nor the activity list gets an entry.
        QTest::newRow("429") << refused(429) << "pending" << 0 << "Rate limited, will retry"
                             << ""
                             << "";
        // One refusal sets the retry count straight to 10 instead of adding 1, which marks the
        // change as given up: repeating the same request would be refused again.
        QTest::newRow("400") << refused(400) << "failed" << 10
                             << R"(Server error (400): {"message":"no"})"
                             << "validation_error"
                             << "";
        QTest::newRow("403") << refused(403) << "failed" << 10
                             << R"(Server error (403): {"message":"no"})"
                             << "validation_error"
                             << "";
        QTest::newRow("422") << refused(422) << "failed" << 10
                             << R"(Server error (422): {"message":"no"})"
                             << "validation_error"
                             << "";
        // Sent alone, a change answered with 500 is given up at once. The same status for a whole
        // batch counts just one attempt for each change in it, because there it is not known which
        // change caused the failure.
        QTest::newRow("500") << refused(500) << "failed" << 10
                             << R"(Server error (500): {"message":"no"})"
                             << "validation_error"
                             << "";
        // Counted as done, and the sync log tells that it was not applied.
        QTest::newRow("403 Only draft")
            << refused(403, R"({"message":"Only draft vouchers can be approved"})") << "completed"
            << 0 << ""
            << "failed"
            << "";
        // Counts a single attempt, unlike the refusals above, and is logged as a server error
        // instead of a validation error.
        QTest::newRow("404") << refused(404) << "failed" << 1
                             << R"(Server error (404): {"message":"no"})"
                             << "server_error"
                             << "";
        // Only a JSON object confirms a write; anything else is no answer:
        // the change waits, its attempt counted, with the reason shown.
        QTest::newRow("201 {}") << O::storedThen(FakeResponse::json(201, JsonObject{}))
                                << "completed" << 0 << ""
                                << "success"
                                << "";
        // The id arrives as a number with a fraction part. It has to be stored as "57", since the
        // column is text and "57.0" would not match the same id written elsewhere.
        QTest::newRow("201 id 57.0")
            << O::storedThen(FakeResponse::text(201, R"({"id":57.0})", "application/json"))
            << "completed" << 0 << ""
            << "success"
            << "57";
        // The server has kept the write, but a page is no confirmation: the brand stays without a
        // server id and the change has to go again under the same key.
        QTest::newRow("200 HTML") << O::storedThen(FakeResponse::text(
                                         200, "<html>Maintenance</html>", "text/html"))
                                  << "pending" << 1
                                  << "Unexpected answer from the server (200, text/html)"
                                  << "failed"
                                  << "";
        QTest::newRow("200 JSON array")
            << O::storedThen(FakeResponse::json(200, JsonArray{})) << "pending" << 1
            << "Unexpected answer from the server (200, application/json)"
            << "failed"
            << "";
        // The redirect itself is judged as the answer, as the expected message with its 302 shows;
        // the change is not carried on to the Location given.
        QTest::newRow("302") << O::refused(
                                    FakeResponse::text(302, "<html>Moved</html>", "text/html")
                                        .withHeader("Location", "/elsewhere"))
                             << "pending" << 1
                             << "Unexpected answer from the server (302, text/html)"
                             << "failed"
                             << "";
        QTest::newRow("receive time-out")
            << O::refused(FakeResponse::stalled()) << "failed" << 1 << "Server error (0): null"
            << "server_error"
            << "";
    }
    // Takes one brand creation through one pass and follows the result outwards: queue row,
    // request on the wire, brand record, then sync log and activity list.
    void outcomes() {
        QFETCH(FakeSyncServer::Outcome, first);
        QFETCH(QString, status);
        QFETCH(int, retries);
        QFETCH(QString, error);
        QFETCH(QString, entry);
        QFETCH(QString, serverId);
        // A stalled answer ends only when the client's time-out fires, so that row takes
        // firingTimeScale and the others run at 1.0.
        const bool stalls = first.response && first.response->stall;
        SyncTestContext ctx(0.001, stalls ? firingTimeScale : 1.0);
        ctx.signIn();
        // The tenant client repeats a 429 once by itself; the engine sees the second.
        int calls = 0;
        // Counts the requests so that a 429 can be given twice and no more.
        ctx.sync.setScript([&](const RecordedRequest&) {
            ++calls;
            // With a 429, calls 1 and 2 get it and a third would be stored. The row expected to be
            // pending thus also proves that the pass gave up after the client's own repeat, since
            // one more request would have completed it.
            return first.response && first.response->status == 429 && calls > 2
                       ? FakeSyncServer::Outcome::stored()
                       : first;
        });
        // The brand has to exist locally, because the pass writes the server id, the synced flag
        // and the version into its record.
        const QString brandId = await(ctx.db->run([](Session& s) { return brand(s); }));
        await(ctx.queue->enqueue(brandCreate(brandId)));
        // Taken before the push, so that the header is compared with the key stored when the
        // change was queued and not with one made while sending.
        const QString key = rowOf(ctx, brandId).idempotencyKey;

        await(ctx.engine().pushPending());

        const SyncQueueData row = rowOf(ctx, brandId);
        QCOMPARE(row.status, status);
        QCOMPARE(row.retryCount, retries);
        QCOMPARE(row.errorMessage.value_or(QString()), error);
        // Not checked for a size of one, as a 429 is sent twice; the first request is enough to
        // check path, key and payload.
        const auto sent = writes(ctx.api.server);
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.front().path, api + "/brand/store");
        QCOMPARE(sent.front().header("Idempotency-Key"), key.toUtf8());
        QCOMPARE(sent.front().json()["local_id"].toString(), brandId);
        // Read from the column as text. A brand without a server id gives an empty string, which
        // equals the empty value in the data rows.
        const QString storedId = await(ctx.db->run(
            [=](Session& s) { return columnText(s, Brand::table(), "server_id", brandId); }));
        QCOMPARE(storedId, serverId);
        const QString synced = await(ctx.db->run(
            [=](Session& s) { return columnText(s, Brand::table(), "synced", brandId); }));
        // A completed queue row does not imply a synced record: in the "403 Only draft" row the
        // change counts as done, yet the brand must keep synced at 0 because the server did not
        // apply it.
        QCOMPARE(synced, entry == "success" ? QString("1") : QString("0"));
        // A conflict does two more things: the brand takes over the server's version 7 from the
        // answer, and a pull is started. The pull runs apart from the push, hence the wait.
        if (QString(QTest::currentDataTag()) == "409") {
            const QString version = await(ctx.db->run(
                [=](Session& s) { return columnText(s, Brand::table(), "version", brandId); }));
            QCOMPARE(version, QString("7"));
            QVERIFY(waitUntil([&] { return ctx.inbound.syncAllCalls == 1; }));
        }
        // To prove that nothing was logged, the test first waits until the server has read
        // whatever was sent to the log endpoint. Checking at once would also pass if an entry were
        // still on its way.
        if (entry.isEmpty()) {
            QTRY_VERIFY(ctx.api.serverReadAllSentTo(api + "/sync/log"));
            QVERIFY(ctx.sync.loggedEntries().isEmpty());
            QVERIFY(ctx.activity.entries().isEmpty());
        } else {
            // The log entry is sent in the background, so it may arrive after pushPending() has
            // finished.
            QVERIFY(waitUntil([&] { return ctx.sync.loggedEntries().size() == 1; }));
            const JsonObject logged = ctx.sync.loggedEntries().front();
            QCOMPARE(logged.value("status").toString(), entry);
            QCOMPARE(logged.value("local_entity_id").toString(), brandId);
            QCOMPARE(ctx.activity.entries().size(), 1);
            // The activity list knows no finer states here: "conflict", "validation_error" and
            // "server_error" all show up as failed.
            QCOMPARE(ctx.activity.entries().front().status,
                     entry == "success" ? QString("completed") : QString("failed"));
        }
    }

    // Follows a stock adjustment whose answer holds both an id and a corrected quantity, and pins
    // the exact form of a success entry in the log.
    void successEntryAndStockCorrection() {
        SyncTestContext ctx;
        ctx.signIn();
        // The answer names an order_id of 77, which is to appear in the log entry, and a product
        // quantity of 5, which is to replace the local one.
        ctx.sync.setScript([](const RecordedRequest&) {
            return FakeSyncServer::Outcome::storedThen(FakeResponse::json(
                200, JsonObject{{"order_id", 77}, {"product", JsonObject{{"quantity", 5}}}}));
        });
        const QString productId = await(ctx.db->run([](Session& s) { return product(s, "9"); }));
        // The method is queued in lower case on purpose: the request must go out as PUT, while the
        // log entry repeats "put" as it was queued.
        await(ctx.queue->enqueue(change("stock_adjustment", productId, "update",
                                        {{"product_id", productId}, {"quantity", -2}},
                                        "/stock/adjust", "put")));
        await(ctx.engine().pushPending());
        QCOMPARE(rowOf(ctx, productId).status, QString("completed"));
        const QStringList product = await(ctx.db->run([=](Session& s) {
            return QStringList{columnText(s, Product::table(), "quantity", productId),
                               columnText(s, Product::table(), "synced", productId),
                               columnText(s, Product::table(), "server_id", productId)};
        }));
        // The quantity is the server's 5 and not the result of applying -2 locally. The product
        // also keeps its server id 9: the 77 in the answer belongs to the adjustment and must not
        // overwrite it.
        QCOMPARE(product, (QStringList{"5", "1", "9"}));
        const auto sent = writes(ctx.api.server);
        QCOMPARE(sent.front().method, QByteArray("PUT"));
        // The payload was queued with the product's local id and is sent with its server id, as a
        // JSON number.
        QCOMPARE(sent.front().json()["product_id"].toInteger(), 9);
        QVERIFY(waitUntil([&] { return ctx.sync.loggedEntries().size() == 1; }));
        // Comparing the serialized text pins the field order as well as the values. The duration
        // differs from run to run, so it is copied from the entry itself.
        QCOMPARE(
            JsonValue(ctx.sync.loggedEntries().front()).serialize(),
            QByteArray(
                R"({"entity_type":"stock_adjustment","entity_id":"77","local_entity_id":")" +
                productId.toUtf8() +
                R"(","operation":"update","endpoint":"/stock/adjust","http_method":"put","status":"success","status_code":200,"duration_ms":)" +
                QByteArray::number(
                    ctx.sync.loggedEntries().front().value("duration_ms").toInteger()) +
                "}"));
    }

    // Sent one by one, five updates meet a server that vanishes at the third. The pass must stop
    // there and charge no change for it.
    void connectionLossStopsSending() {
        SyncTestContext ctx;
        ctx.signIn();
        QStringList ids;
        for (int i = 0; i < 5; ++i) {
            ids << newId();
            await(ctx.queue->enqueue(
                change("unit", ids.back(), "update", {{"name", "u"}}, "/unit/update", "PUT")));
        }
        // An old completed row, deleted at the end of the pass.
        const qint64 old = queueAt(*ctx.db, change("unit", "old", "update", {}, "/unit/update"),
                                   QDateTime::currentDateTime().addSecs(-7200));
        // Created 7200 seconds ago, the row is past the hour for which completed rows are kept, so
        // this pass has to clear it even though sending is cut short.
        await(ctx.queue->markStatus(old, "completed"));
        int calls = 0;
        ctx.sync.setScript([&](const RecordedRequest&) {
            // The listeners are closed before the connection is dropped, so a repeat of the third
            // request finds nothing to connect to. Dropping the connection alone would let the
            // client reach the server again.
            if (++calls == 3) {
                for (QTcpServer* listener : ctx.api.server.servers())
                    listener->close();
                return FakeSyncServer::Outcome::refused(FakeResponse::closed());
            }
            return FakeSyncServer::Outcome::stored();
        });
        await(ctx.engine().pushPending());
        QCOMPARE(rowOf(ctx, ids[0]).status, QString("completed"));
        QCOMPARE(rowOf(ctx, ids[1]).status, QString("completed"));
        // Indexes 2 to 4 cover the change that was out when the connection went and the two that
        // were not sent. They all stay pending with no attempt counted, ready for the next pass.
        for (int i = 2; i < 5; ++i) {
            QCOMPARE(rowOf(ctx, ids[i]).status, QString("pending"));
            QCOMPARE(rowOf(ctx, ids[i]).retryCount, 0);
        }
        // Five and not six: the old row is gone, while the two changes completed just now are
        // still too recent to be cleared.
        QCOMPARE(await(ctx.queue->getAll()).size(), 5);
        // Two entries for the two completed changes; the lost request leaves none.
        QCOMPARE(ctx.activity.entries().size(), 2);
    }

    // A change that names a record without a server id cannot be translated, so it waits. The wait
    // ends after 24 hours, and the two returns sit on either side of that limit.
    void holdBackAndTheDayLimit() {
        SyncTestContext ctx;
        ctx.signIn();
        const QString customer = await(ctx.db->run([](Session& s) { return contact(s); }));
        const QDateTime now = QDateTime::currentDateTime();
        // A purchase return: a sales return failed for good stays listed.
        const auto returnOf = [&](const QString& id) {
            // The customer has no server id and no creation of its own in the queue, so nothing in
            // the first pass can release these returns.
            return change("purchase_return", id, "create", {{"contact_id", customer}},
                          "/purchase-returns", "POST", 0);
        };
        // 23 hours are 82,800 seconds, below the 86,400 of a day; the row after it is 90,000
        // seconds old and past the limit.
        queueAt(*ctx.db, returnOf("r23"), now.addSecs(-23 * 3600));
        queueAt(*ctx.db, returnOf("r25"), now.addSecs(-25 * 3600));
        await(ctx.engine().pushPending());
        QVERIFY(writes(ctx.api.server).isEmpty());
        QCOMPARE(rowOf(ctx, "r23").status, QString("pending"));
        // Waiting for another record is not an attempt, so a change can be held back through many
        // passes without coming nearer to its retry limit.
        QCOMPARE(rowOf(ctx, "r23").retryCount, 0);
        QCOMPARE(rowOf(ctx, "r25").status, QString("failed"));
        QCOMPARE(rowOf(ctx, "r25").retryCount, 10);
        QCOMPARE(rowOf(ctx, "r25").errorMessage,
                 std::optional<QString>("FK resolution timeout: dependency not synced within 24h"));
        // Neither holding a change back nor giving it up for its age is reported as activity,
        // since no request was made.
        QVERIFY(ctx.activity.entries().isEmpty());

        // Once the customer has its server id the return goes, translated.
        await(ctx.db->run([=](Session& s) {
            // Stands in for the answer to the customer's creation: writing the id into the record
            // is enough for the next pass to translate the return.
            s.customUpdate("UPDATE contacts SET server_id = '42' WHERE id = ?", {customer},
                           {"contacts"});
        }));
        await(ctx.engine().pushPending());
        // Completed, and as it was queued more than an hour ago, cleared at
        // once; the change that failed for good stays until the user deals
        // with it.
        QVERIFY(await(ctx.db->select(ctx.db->syncArchive())).isEmpty());
        // What is left is the return that timed out. It is not revived, although the customer it
        // names could be translated by now.
        const QList<SyncQueueData> left = await(ctx.queue->getAll());
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.front().entityId, QString("r25"));
        QCOMPARE(writes(ctx.api.server).front().json()["contact_id"].toInteger(), 42);
    }

    // Sent one by one, the next change is read while a request is out, but
    // never past a creation whose answer stores the server id it names.
    void singleSendsReadAheadOnlyPastAnswersThatStoreNoId() {
        // Five changes go out singly: two updates, a creation, a return naming the record just
        // created, and an order naming a contact known from the start. The order of arrival shows
        // that reading ahead changes nothing in the sequence.
        SyncTestContext ctx;
        ctx.signIn();
        // The first contact and the brand already have the server ids 7 and 8. The last contact
        // has none until its creation is answered.
        const QStringList ids = await(ctx.db->run([](Session& s) {
            return QStringList{contact(s, "7"), brand(s, "8"), contact(s)};
        }));
        const QString known = ids[0], brandId = ids[1], created = ids[2];
        await(ctx.queue->enqueue(change("contact", known, "update", {{"id", known}, {"name", "K"}},
                                        "/contacts/update", "PUT")));
        await(ctx.queue->enqueue(
            change("brand", brandId, "update", {{"id", brandId}}, "/brand/update", "PUT")));
        await(ctx.queue->enqueue(
            change("contact", created, "create", {{"local_id", created}}, "/contacts")));
        // Names the contact created by the change before it. Read while that creation was still
        // out, it would find no server id and be held back, and the count of five requests below
        // would fail.
        await(ctx.queue->enqueue(
            change("sales_return", "ret", "create", {{"contact_id", created}}, "/sales-returns")));
        // Its contact has had the id 7 from the start, so this change may be read while the return
        // is still out.
        await(ctx.queue->enqueue(
            change("order", "ord", "create", {{"contact_id", known}}, "/orders")));

        await(ctx.engine().pushPending());

        const auto sent = writes(ctx.api.server);
        // All five in one pass: the return did not have to wait for a second one.
        QCOMPARE(sent.size(), 5);
        const QStringList paths = {"/contacts/update", "/brand/update", "/contacts",
                                   "/sales-returns", "/orders"};
        for (qsizetype i = 0; i < sent.size(); ++i)
            QCOMPARE(sent[i].path, api + paths[i]);
        QCOMPARE(sent[0].json()["id"].toInteger(), 7);
        QCOMPARE(sent[1].json()["id"].toInteger(), 8);
        // The return was read after the customer's answer stored its id.
        const QString storedId = await(ctx.db->run(
            [=](Session& s) { return columnText(s, Contact::table(), "server_id", created); }));
        // Checked first, because an empty string turns into 0 below and would make a failure
        // harder to understand.
        QVERIFY(!storedId.isEmpty());
        QCOMPARE(sent[3].json()["contact_id"].toInteger(), storedId.toLongLong());
        QCOMPARE(sent[4].json()["contact_id"].toInteger(), 7);
        for (const auto& row : await(ctx.queue->getAll()))
            QCOMPARE(row.status, QString("completed"));
    }

    // The voucher's server id contains a slash, a question mark and an equals sign. Put into the
    // path unescaped, it would address another route and start a query, so the id has to be
    // percent-encoded after translation.
    void translatedPathSegmentReachesTheServerAsOneSegment() {
        SyncTestContext ctx;
        ctx.signIn();
        const QString id =
            await(ctx.db->run([](Session& s) { return voucher(s, "7/cancel?x=1"); }));
        // The endpoint is queued with the local id in its middle; the push swaps that segment for
        // the server id before sending.
        await(ctx.queue->enqueue(
            change("voucher", id, "update", {}, "/vouchers/" + id + "/approve", "POST")));
        await(ctx.engine().pushPending());
        const QList<RecordedRequest> sent = writes(ctx.api.server);
        QCOMPARE(sent.size(), 1);
        // "/" became %2F, "?" became %3F and "=" became %3D, so "7/cancel?x=1" stays one segment
        // between "vouchers" and "approve".
        QCOMPARE(sent.front().encodedPath,
                 QByteArray("/api/v1/vouchers/7%2Fcancel%3Fx%3D1/approve"));
        // An unescaped "?" would have moved the rest of the address into the query.
        QVERIFY(sent.front().query.isEmpty());
        QCOMPARE(rowOf(ctx, id).status, QString("completed"));
    }

    // Covers three guards of the push: no session, a pass already running, and a payload that
    // cannot be parsed.
    void guardsAndPoisonRows() {
        // The engine's clock at real speed: the push a queued change starts by
        // itself, five seconds after it is queued, never joins this test's own.
        SyncTestContext ctx(1.0);
        await(ctx.queue->enqueue(change("unit", "u1", "update", {}, "/unit/update", "PUT")));
        // Signed out: nothing is claimed or sent.
        await(ctx.engine().pushPending());
        // Not one request of any kind may go out, so the whole record is checked and not just the
        // writes.
        QVERIFY(ctx.api.server.requests().isEmpty());
        QCOMPARE(rowOf(ctx, "u1").status, QString("pending"));

        ctx.signIn();
        // Priority 0 puts the unreadable row ahead of u1, so the test also shows that the pass
        // goes on after it instead of stopping there.
        auto poison = QueuedChange{"unit", "bad", "update", "{not json", "/unit/update", "PUT", 0};
        await(ctx.queue->enqueue(poison));
        // Two calls in a row: the second returns at once.
        auto first = ctx.engine().pushPending();
        // Awaited while the first pass is still under way. It neither queues behind that pass nor
        // starts another.
        await(ctx.engine().pushPending());
        // Still true after the second call has returned: that call must not clear the flag that
        // belongs to the first pass.
        QVERIFY(ctx.engine().isPushing());
        // The first pass has to finish before the rows are read, or they could still be claimed.
        await(std::move(first));
        QCOMPARE(rowOf(ctx, "bad").status, QString("failed"));
        QCOMPARE(rowOf(ctx, "bad").retryCount, 10);
        QVERIFY(
            rowOf(ctx, "bad").errorMessage->startsWith("Invalid payload (not JSON): {not json"));
        QCOMPARE(rowOf(ctx, "u1").status, QString("completed"));
        // The single write is that of u1; the unreadable payload never reached the network.
        QCOMPARE(writes(ctx.api.server).size(), 1);
        // Failed for good, it stays listed through the next pass.
        await(ctx.engine().pushPending());
        // Unlike a completed row, a failed one is neither cleared nor archived by a later pass.
        QCOMPARE(rowOf(ctx, "bad").status, QString("failed"));
        QVERIFY(await(ctx.db->select(ctx.db->syncArchive())).isEmpty());
    }

    // A row left in_progress is one that a stopped program had claimed. The first pass of a new
    // engine has to take it up again, or the change would never be sent.
    void interruptedRowsAreSentAfterRestart() {
        SyncTestContext ctx;
        ctx.signIn();
        const qint64 id =
            queueAt(*ctx.db, change("unit", "u1", "update", {}, "/unit/update", "PUT"),
                    QDateTime::currentDateTime());
        // Set by hand to leave the row as a program that stopped in the middle of sending would.
        await(ctx.queue->markStatus(id, "in_progress"));
        await(ctx.engine().pushPending());
        QCOMPARE(rowOf(ctx, "u1").status, QString("completed"));
        // Being interrupted does not count as an attempt.
        QCOMPARE(rowOf(ctx, "u1").retryCount, 0);
    }

    // A document sent directly while the first push after a start runs:
    // the push leaves its row to the request that is out, so the change
    // reaches the server once.
    void aDirectRequestOutIsNotSentAgainByThePush() {
        // Two rows look alike to the starting push, both claimed but unfinished: the voucher,
        // whose request is really out, and a unit left by a stopped program. It must leave the
        // first alone and send the second.
        SyncTestContext ctx;
        ctx.signIn();
        bool answered = false;
        // The delay of 300 ms keeps the direct request unanswered while the push starts and looks
        // through the queue. An immediate answer would leave nothing to overlap.
        ctx.sync.setScript([&](const RecordedRequest&) {
            return FakeSyncServer::Outcome::storedThen(
                FakeResponse::json(201, JsonObject{{"id", 5}})
                    .after(std::chrono::milliseconds(300)));
        });
        // Entity id and idempotency key are chosen here because the queue row and the direct
        // request must carry the same ones; the deliveries are counted by that key.
        const QString id = newId();
        const QString key = newId();
        const QueuedChange queued{
            "voucher",   id,     "create", JsonValue(JsonObject{{"local_id", id}}).serialize(),
            "/vouchers", "POST", 1,        key,
            true};
        // The returned row id links the direct request to its queue row, so that the answer can
        // settle it.
        const qint64 queueId = await(
            ctx.db->transaction([&](Session& s) { return SyncQueueDao::enqueue(s, queued); }));
        // A change a stopped program left claimed is still recovered.
        const qint64 left =
            queueAt(*ctx.db, change("unit", "u1", "update", {}, "/unit/update", "PUT"),
                    QDateTime::currentDateTime());
        await(ctx.queue->markStatus(left, "in_progress"));

        HttpRequest request = HttpRequest::post("/vouchers", JsonObject{{"local_id", id}});
        request.setHeader("Idempotency-Key", key.toUtf8());
        // The lambda is held in a variable because its coroutine goes on reading the captures
        // through it after each suspension. Called as a temporary, it would be gone by the time
        // the answer arrives.
        const auto sendDirectly = [&]() -> QCoro::Task<void> {
            auto sending = sendQueuedChange(*ctx.db, ctx.client, DirectChange{queueId, request},
                                            nullptr, QStringLiteral("voucher: "));
            // The result has a value when the direct request was answered, which shows that the
            // push did not take the row away from it.
            answered = (co_await std::move(sending)).has_value();
        };
        auto direct = sendDirectly();
        // The push starts only once the server has the direct request, so the two are certain to
        // overlap.
        QVERIFY(waitUntil([&] { return ctx.sync.deliveries(key) == 1; }));
        await(ctx.engine().pushPending());
        await(std::move(direct));

        QVERIFY(answered);
        // Still one delivery under the key: the push did not repeat the voucher.
        QCOMPARE(ctx.sync.deliveries(key), 1);
        QCOMPARE(rowOf(ctx, id).status, QString("completed"));
        QCOMPARE(rowOf(ctx, "u1").status, QString("completed"));
        // One write for the voucher and one for the recovered unit.
        QCOMPARE(writes(ctx.api.server).size(), 2);
    }

    // Seven changes cover the ways through a pass with a batch: three creations travel in it, one
    // creation is held back, and an update, a return and a stock adjustment go out singly.
    void batchRoute() {
        SyncTestContext ctx;
        ctx.signIn();
        const QStringList ids = await(ctx.db->run([](Session& s) {
            return QStringList{brand(s), brand(s), brand(s), contact(s), product(s, "9"), brand(s)};
        }));
        // The last brand gets no change of its own in the queue, so it cannot gain a server id
        // during the pass.
        const QString b1 = ids[0], b2 = ids[1], b3 = ids[2], customer = ids[3], prod = ids[4],
                      unsent = ids[5];
        await(ctx.queue->enqueue(brandCreate(b1)));
        // Held back: names a brand never sent (so without a server id).
        await(ctx.queue->enqueue(change(
            "brand", b2, "create", {{"local_id", b2}, {"parent_id", unsent}}, "/brand/store")));
        // Comes after a change that is held back, so the batch has to skip that one and go on
        // collecting.
        await(ctx.queue->enqueue(brandCreate(b3)));
        await(ctx.queue->enqueue(
            change("contact", customer, "create", {{"local_id", customer}}, "/contacts")));
        // Names the brand whose creation is in the batch. It can be translated only after the
        // batch's answer has stored that brand's id, so it must follow the batch.
        await(ctx.queue->enqueue(
            change("brand", b1, "update", {{"id", b1}, {"name", "N"}}, "/brand/update", "PUT")));
        await(ctx.queue->enqueue(
            change("sales_return", "ret", "create", {{"contact_id", customer}}, "/sales-returns")));
        await(ctx.queue->enqueue(change("stock_adjustment", prod, "update", {{"product_id", prod}},
                                        "/stock/adjust", "PUT")));
        // Refuses one operation inside a batch that is otherwise accepted; an empty optional lets
        // the operation through.
        ctx.sync.setBatchOperationScript([&](const JsonObject& op) -> std::optional<QString> {
            if (op.value("local_id").toString() == b3)
                return QString("name taken");
            return std::nullopt;
        });
        // The adjustment is answered with a quantity of 12 so that the test can tell whether it
        // was taken over.
        ctx.sync.setScript([](const RecordedRequest& r) {
            if (r.path.endsWith("/stock/adjust"))
                return FakeSyncServer::Outcome::storedThen(
                    FakeResponse::json(200, JsonObject{{"new_quantity", 12}}));
            return FakeSyncServer::Outcome::stored();
        });

        await(ctx.engine().pushPending());

        const auto batches = ctx.api.server.requestsTo(api + "/sync/batch");
        QCOMPARE(batches.size(), 1);
        // A batch holds several changes, each with a key of its own, so the request as a whole
        // carries none.
        QVERIFY(!batches[0].hasHeader("Idempotency-Key"));
        const JsonArray ops = batches[0].json()["operations"].toArray();
        // Three operations: the creation naming the unsent brand is not among them, nor is
        // anything but a creation.
        QCOMPARE(ops.size(), 3);
        // The local id appears in the data and again beside it, so that a result can be matched
        // with its change.
        QCOMPARE(JsonValue(ops[0]).serialize(),
                 JsonValue(JsonObject{{"entity_type", "brand"},
                                      {"operation", "create"},
                                      {"data", JsonObject{{"local_id", b1}, {"name", "B"}}},
                                      {"local_id", b1}})
                     .serialize());
        QCOMPARE(ops[1]["local_id"].toString(), b3);
        QCOMPARE(ops[2]["local_id"].toString(), customer);
        // Beside the batch, in claim order, with their keys and translated ids.
        const auto sent = writes(ctx.api.server);
        // The changes that name something from the batch go after it, each in a request of its
        // own.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0].path, api + "/brand/update");
        // The refused brand is not among the applied ones, so index 0 is the first brand and index
        // 1 is the customer, although the customer was the third operation.
        QCOMPARE(sent[0].json()["id"].toInteger(), ctx.sync.applied()[0].serverId);
        QVERIFY(sent[0].hasHeader("Idempotency-Key"));
        QCOMPARE(sent[1].path, api + "/sales-returns");
        QCOMPARE(sent[1].json()["contact_id"].toInteger(), ctx.sync.applied()[1].serverId);
        QCOMPARE(sent[2].method, QByteArray("PUT"));

        // The first brand has both a creation and an update in the queue, so the entity id alone
        // does not single out a row. Status, retry count and error are joined into one text, such
        // as "failed/1/name taken".
        const auto statusOf = [&](const QString& id, const QString& op) {
            for (const auto& row : await(ctx.queue->getAll()))
                if (row.entityId == id && row.operation == op)
                    return row.status + "/" + QString::number(row.retryCount) + "/" +
                           row.errorMessage.value_or("");
            // An empty text matches none of the expected values, so a missing row shows up as a
            // failed comparison.
            return QString();
        };
        QCOMPARE(statusOf(b1, "create"), QString("completed/0/"));
        QCOMPARE(statusOf(b2, "create"), QString("pending/0/"));
        // A refusal inside a batch counts one attempt and keeps the server's own words, while the
        // other changes of the batch are unaffected.
        QCOMPARE(statusOf(b3, "create"), QString("failed/1/name taken"));
        QCOMPARE(statusOf(customer, "create"), QString("completed/0/"));
        QCOMPARE(statusOf(prod, "update"), QString("completed/0/"));
        // No stock correction beside a batch.
        const QStringList stock = await(ctx.db->run([=](Session& s) {
            return QStringList{columnText(s, Product::table(), "quantity", prod),
                               columnText(s, Product::table(), "synced", prod),
                               columnText(s, Contact::table(), "server_id", customer)};
        }));
        // The 12 from the answer is not taken over: the quantity keeps its stored 0, though the
        // product is marked as synced. Without a batch, successEntryAndStockCorrection expects the
        // opposite.
        QCOMPARE(stock[0], QString("0"));
        QCOMPARE(stock[1], QString("1"));
        QCOMPARE(stock[2], QString::number(ctx.sync.applied()[1].serverId));

        // Three entries for the operations of the batch and three for the single changes. The
        // creation held back was not attempted, so it has none.
        QVERIFY(waitUntil([&] { return ctx.sync.loggedEntries().size() == 6; }));
        const auto logged = ctx.sync.loggedEntries();
        // The entry of the refused operation names the batch endpoint and not "/brand/store", and
        // it has no duration.
        QCOMPARE(JsonValue(logged[1]).serialize(),
                 JsonValue(JsonObject{{"entity_type", "brand"},
                                      {"local_entity_id", b3},
                                      {"status", "failed"},
                                      {"error_message", "name taken"},
                                      {"operation", "create"},
                                      {"endpoint", "/sync/batch"},
                                      {"http_method", "POST"}})
                     .serialize());
        // An entry written beside a batch has a duration but no status code and no server id,
        // unlike the entry of a pass without one. The list also fixes the order of the fields.
        QCOMPARE(logged[3].keys(),
                 (QStringList{"entity_type", "local_entity_id", "status", "operation", "endpoint",
                              "http_method", "duration_ms"}));
    }

    // The first two rows have a server without a batch endpoint, the others one whose batch
    // request fails. The first case turns batching off, the second does not.
    void batchFallbacks_data() {
        QTest::addColumn<FakeSyncServer::Outcome>("batchAnswer");
        // Status that the batch endpoint gives when it is missing; 0 leaves the endpoint in place,
        // and batchAnswer is used instead.
        QTest::addColumn<int>("unavailable");
        QTest::addColumn<bool>("batchStaysOn");
        QTest::addColumn<QString>("rowStatus");
        QTest::addColumn<int>("retries");
        // The changes were not at fault, so they go back to pending with no attempt counted and
        // can be sent singly by the next pass.
        QTest::newRow("404") << FakeSyncServer::Outcome::stored() << 404 << false << "pending" << 0;
        QTest::newRow("405") << FakeSyncServer::Outcome::stored() << 405 << false << "pending" << 0;
        // A batch that got no answer, or was refused, is counted and shown;
        // batching stays on.
        QTest::newRow("connection closed")
            << FakeSyncServer::Outcome::refused(FakeResponse::closed()) << 0 << true << "failed"
            << 1;
        // One attempt and not ten: a failed batch says nothing about its single changes, so they
        // stay in line for another try.
        QTest::newRow("500") << FakeSyncServer::Outcome::refused(FakeResponse::empty(500)) << 0
                             << true << "failed" << 1;
    }
    // Runs two passes. The first meets the failing batch endpoint, the second shows which route
    // the engine takes after that and that the changes do arrive.
    void batchFallbacks() {
        QFETCH(FakeSyncServer::Outcome, batchAnswer);
        QFETCH(int, unavailable);
        QFETCH(bool, batchStaysOn);
        QFETCH(QString, rowStatus);
        QFETCH(int, retries);
        SyncTestContext ctx;
        ctx.signIn();
        if (unavailable)
            ctx.sync.setBatchUnavailable(unavailable);
        // Captured by reference in the script, so setting it to false later lets the same script
        // accept the second batch.
        bool failBatch = true;
        ctx.sync.setScript([&](const RecordedRequest& r) {
            if (r.path.endsWith("/sync/batch") && failBatch)
                return batchAnswer;
            return FakeSyncServer::Outcome::stored();
        });
        const QStringList ids = {newId(), newId()};
        for (const auto& id : ids)
            await(ctx.queue->enqueue(brandCreate(id)));
        await(ctx.engine().pushPending());
        QCOMPARE(ctx.engine().batchEnabled(), batchStaysOn);
        for (const auto& id : ids) {
            QCOMPARE(rowOf(ctx, id).status, rowStatus);
            QCOMPARE(rowOf(ctx, id).retryCount, retries);
        }
        // With no attempt counted there is nothing to report, so the test waits for the log
        // traffic to end and expects none. Otherwise each change has its own entry, though they
        // shared one request.
        if (retries == 0) {
            QTRY_VERIFY(ctx.api.serverReadAllSentTo(api + "/sync/log"));
            QVERIFY(ctx.sync.loggedEntries().isEmpty());
        } else {
            QVERIFY(waitUntil([&] { return ctx.sync.loggedEntries().size() == ids.size(); }));
        }

        failBatch = false;
        // Forgets the requests of the first pass, so that the counts below speak of the second
        // alone.
        ctx.api.server.clearRequests();
        await(ctx.engine().pushPending());
        for (const auto& id : ids)
            QCOMPARE(rowOf(ctx, id).status, QString("completed"));
        const auto sent = writes(ctx.api.server);
        // With batching still on, both changes share one batch. With it off, the endpoint is not
        // tried again and each change goes out with its own key.
        if (batchStaysOn) {
            QCOMPARE(ctx.api.server.requestsTo(api + "/sync/batch").size(), 1);
            QVERIFY(sent.isEmpty());
        } else {
            QVERIFY(ctx.api.server.requestsTo(api + "/sync/batch").isEmpty());
            QCOMPARE(sent.size(), 2);
            QCOMPARE(sent[0].header("Idempotency-Key"), rowOf(ctx, ids[0]).idempotencyKey.toUtf8());
        }
    }

    // A batch the server does not settle is never retried unseen: each of
    // its changes counts the attempt, carries the reason into the failed
    // list and the sync log, and goes out on the next pass.
    void unsettledBatchesAreCountedAndShown_data() {
        // The answers differ in status and body, but they have in common that no result for a
        // single change can be read from them.
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<qsizetype>("rowsAfter");
        QTest::newRow("500") << FakeResponse::json(500, JsonObject{{"message", "boom"}})
                             << R"(Server error (500): {"message":"boom"})" << BatchBounds::maxRows;
        // Too large: the batches that follow are half the size.
        QTest::newRow("413") << FakeResponse::text(413, "too large")
                             << "Server error (413): too large" << qsizetype(2);
        // An empty body appears as "null" in the reason.
        QTest::newRow("503") << FakeResponse::empty(503) << "Server error (503): null"
                             << BatchBounds::maxRows;
        // A JSON object with status 200 is still not enough: without a result for it, a change may
        // not be taken as stored.
        QTest::newRow("200 without results")
            << FakeResponse::json(200, JsonObject{{"success", true}})
            << "The batch answer has no result for this change" << BatchBounds::maxRows;
    }
    // The first pass fails as a whole and is checked row by row; the second, with the server
    // accepting again, shows the batch size that the failure left behind.
    void unsettledBatchesAreCountedAndShown() {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, reason);
        QFETCH(qsizetype, rowsAfter);
        SyncTestContext ctx;
        ctx.signIn();
        bool refuse = true;
        ctx.sync.setScript([&](const RecordedRequest& r) {
            if (r.path.endsWith("/sync/batch") && refuse)
                return FakeSyncServer::Outcome::refused(answer);
            return FakeSyncServer::Outcome::stored();
        });
        const QStringList ids = {newId(), newId(), newId(), newId()};
        for (const auto& id : ids)
            await(ctx.queue->enqueue(brandCreate(id)));
        await(ctx.engine().pushPending());

        QVERIFY(ctx.engine().batchEnabled());
        // A refusal for size halves what was sent and not the general limit: four rows were
        // refused, so at most two go into the next batch. The other failures leave the bound at
        // maxRows.
        QCOMPARE(ctx.engine().batchBounds().rows, rowsAfter);
        const QList<SyncQueueData> failed = await(ctx.queue->getFailed());
        QCOMPARE(failed.size(), ids.size());
        for (const auto& row : failed) {
            QCOMPARE(row.retryCount, 1);
            QCOMPARE(row.errorMessage, std::optional<QString>(reason));
        }
        QVERIFY(waitUntil([&] { return ctx.sync.loggedEntries().size() == ids.size(); }));
        for (const auto& entry : ctx.sync.loggedEntries()) {
            QCOMPARE(entry.value("status").toString(), QString("failed"));
            QCOMPARE(entry.value("error_message").toString(), reason);
        }

        refuse = false;
        ctx.api.server.clearRequests();
        await(ctx.engine().pushPending());
        for (const auto& id : ids)
            QCOMPARE(rowOf(ctx, id).status, QString("completed"));
        const auto batches = ctx.api.server.requestsTo(api + "/sync/batch");
        // Rounds up: four changes at two per batch give (4 + 2 - 1) / 2 = 2 batches, while at
        // maxRows they all fit into one.
        QCOMPARE(batches.size(), int((ids.size() + rowsAfter - 1) / rowsAfter));
        for (const auto& batch : batches)
            QVERIFY(batch.json()["operations"].toArray().size() <= rowsAfter);
    }

    // One change the server chokes on fails every batch it travels in:
    // after a few such failures the changes go one by one, so it fails
    // alone and the others reach the server.
    void aChangeThatKeepsFailingABatchFailsAlone() {
        // The server answers by looking for the bad change's id in the body, so a batch fails
        // whenever that change is in it and each change shows its own result once it is sent
        // singly.
        SyncTestContext ctx;
        ctx.signIn();
        const QStringList ids = {newId(), newId(), newId(), newId()};
        // The third of four, so there are changes both before and after it that must not suffer
        // for it.
        const QString bad = ids[2];
        ctx.sync.setScript([&](const RecordedRequest& r) {
            if (!r.body.contains(bad.toUtf8()))
                return FakeSyncServer::Outcome::stored();
            return FakeSyncServer::Outcome::refused(
                r.path.endsWith("/sync/batch")
                    ? FakeResponse::empty(500)
                    : FakeResponse::json(422, JsonObject{{"name", "bad"}}));
        });
        for (const auto& id : ids)
            await(ctx.queue->enqueue(brandCreate(id)));
        // Each pass sends the four as one batch, which fails and adds one attempt to all of them.
        // After batchAttemptsBeforeAlone passes the counts have reached the limit for travelling
        // together.
        for (int pass = 1; pass <= PushPass::batchAttemptsBeforeAlone; ++pass) {
            await(ctx.engine().pushPending());
            for (const auto& id : ids)
                QCOMPARE(rowOf(ctx, id).retryCount, pass);
        }
        QCOMPARE(ctx.api.server.requestsTo(api + "/sync/batch").size(),
                 int(PushPass::batchAttemptsBeforeAlone));
        // Up to here no change has been sent by itself.
        QVERIFY(writes(ctx.api.server).isEmpty());

        await(ctx.engine().pushPending());
        // This pass gives each of the four a request of its own.
        QCOMPARE(writes(ctx.api.server).size(), ids.size());
        for (const auto& id : ids) {
            const SyncQueueData row = rowOf(ctx, id);
            QCOMPARE(row.status, id == bad ? QString("failed") : QString("completed"));
            // Batches carry no keys, so the earlier failures do not count here: each key has been
            // delivered once, by the single request.
            QCOMPARE(ctx.sync.deliveries(row.idempotencyKey), 1);
        }
        // The refusal of the single request gives the change up for good, on top of the attempts
        // counted by the batches.
        QVERIFY(rowOf(ctx, bad).retryCount >= SyncQueueDao::maxRetries);
        QCOMPARE(rowOf(ctx, bad).errorMessage,
                 std::optional<QString>(R"(Server error (422): {"name":"bad"})"));
        QCOMPARE(ctx.sync.applied().size(), ids.size() - 1);
    }

    // Every batch request stays within the row and byte bounds (or the
    // halved ones after a 413); a change too large for any batch goes alone.
    void batchRequestsStayWithinBounds_data() {
        // The rows give the number of changes and the length of their names, then how many batch
        // requests and how many single ones are expected over the whole test.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("nameBytes");
        QTest::addColumn<bool>("firstTooLarge");
        QTest::addColumn<int>("batches");
        QTest::addColumn<int>("alone");
        // Names of 10 bytes keep the requests small, so the row bound alone splits these 450
        // changes.
        QTest::newRow("more rows than one batch") << 450 << 10 << false << 3 << 0;
        // Twelve rows are few, but their names add up to 12 * 61,440 = 737,280 bytes, so here it
        // is the byte bound that splits them.
        QTest::newRow("more bytes than one batch") << 12 << 60 * 1024 << false << 3 << 0;
        // The name alone is as long as a whole batch may be, and the JSON around it makes the
        // change longer still. No batch can hold it, so the three go singly.
        QTest::newRow("a change no batch can hold")
            << 3 << int(BatchBounds::maxBytes) << false << 0 << 3;
        // 413 on 10 rows of ~20 KB: then batches of at most 5 rows and half the bytes.
        QTest::newRow("413 halves") << 10 << 20 * 1024 << true << 1 + 2 << 0;
    }
    void batchRequestsStayWithinBounds() {
        QFETCH(int, rows);
        QFETCH(int, nameBytes);
        QFETCH(bool, firstTooLarge);
        QFETCH(int, batches);
        QFETCH(int, alone);
        SyncTestContext ctx;
        ctx.signIn();
        bool tooLarge = firstTooLarge;
        ctx.sync.setScript([&](const RecordedRequest& r) {
            // The flag is cleared as it is read, so just the first batch is answered with 413.
            if (r.path.endsWith("/sync/batch") && std::exchange(tooLarge, false))
                return FakeSyncServer::Outcome::refused(FakeResponse::empty(413));
            return FakeSyncServer::Outcome::stored();
        });
        // Each character is plain ASCII and takes one byte in the serialized payload, so the
        // length given is the size in bytes.
        const QString name(nameBytes, QChar('n'));
        // Queued in one transaction, so that a push cannot find just some of the rows and split
        // them differently.
        await(ctx.db->transaction([&](Session& s) {
            for (int i = 0; i < rows; ++i) {
                const QString id = newId();
                SyncQueueDao::enqueue(
                    s, QueuedChange{
                           "brand", id, "create",
                           JsonValue(JsonObject{{"local_id", id}, {"name", name}}).serialize(),
                           "/brand/store", "POST"});
            }
        }));
        await(ctx.engine().pushPending());
        // After a 413 every request stays within the halved bounds.
        const BatchBounds bounds = ctx.engine().batchBounds();
        // With 10 rows refused, the bound drops to 10 / 2 = 5. The refused changes are not
        // repeated within the same pass, so a second one is needed; it sends two batches of five,
        // which makes three requests with the first.
        if (firstTooLarge) {
            QCOMPARE(bounds.rows, qsizetype(rows / 2));
            QVERIFY(bounds.bytes < BatchBounds::maxBytes);
            await(ctx.engine().pushPending());
        }

        for (const auto& row : await(ctx.queue->getAll()))
            QCOMPARE(row.status, QString("completed"));
        // As many applied as were queued: splitting has neither lost a change nor sent one twice.
        QCOMPARE(ctx.sync.applied().size(), rows);
        const auto sent = ctx.api.server.requestsTo(api + "/sync/batch");
        QCOMPARE(sent.size(), batches);
        QCOMPARE(writes(ctx.api.server).size(), alone);
        for (qsizetype i = 0; i < sent.size(); ++i) {
            // The batch at index 0 went out before the refusal and is measured against the full
            // bounds, the later ones against the halved ones.
            const bool halved = firstTooLarge && i > 0;
            const qsizetype operations = sent[i].json()["operations"].toArray().size();
            QVERIFY(operations <= (halved ? bounds.rows : BatchBounds::maxRows));
            // The bound applies to the whole body as sent, including the JSON around the
            // operations.
            QVERIFY(sent[i].body.size() <= (halved ? bounds.bytes : BatchBounds::maxBytes));
        }
    }

    // A batch answered with a page that is not the endpoint's: no change in
    // it counts as accepted; each waits with its attempt counted and the
    // reason, and batching stays on for the next pass.
    void batchAnsweredWithAPageIsNotAccepted() {
        // The server stores the batch but answers with a maintenance page, so the engine cannot
        // know that the changes arrived and has to send them again.
        SyncTestContext ctx;
        ctx.signIn();
        bool page = true;
        ctx.sync.setScript([&](const RecordedRequest& r) {
            if (r.path.endsWith("/sync/batch") && page)
                return FakeSyncServer::Outcome::storedThen(
                    FakeResponse::text(200, "<html>Maintenance</html>", "text/html"));
            return FakeSyncServer::Outcome::stored();
        });
        const QStringList ids = {newId(), newId()};
        for (const auto& id : ids)
            await(ctx.queue->enqueue(brandCreate(id)));
        await(ctx.engine().pushPending());
        QVERIFY(ctx.engine().batchEnabled());
        for (const auto& id : ids) {
            const SyncQueueData row = rowOf(ctx, id);
            // Pending and not failed, unlike after a batch refused with 500: the page is no answer
            // to the changes at all.
            QCOMPARE(row.status, QString("pending"));
            QCOMPARE(row.retryCount, 1);
            QCOMPARE(row.errorMessage,
                     std::optional<QString>("Unexpected answer from the server (200, text/html)"));
        }
        page = false;
        await(ctx.engine().pushPending());
        for (const auto& id : ids)
            QCOMPARE(rowOf(ctx, id).status, QString("completed"));
        // The server kept the first batch: the second is applied once per local id.
        QCOMPARE(ctx.sync.applied().size(), 2);
    }

    // A sale's changes reach the server in the order they were made, batched
    // or not, whatever their priorities: a refund (a plain creation a batch
    // may carry) never overtakes the sale's creation or a status change made
    // before it, nor does a status change overtake a refund. "refund at 0" is
    // a refund queued at the first priority, as the queue may still hold.
    void aSalesChangesReachTheServerInTheOrderMade_data() {
        // "made" lists the steps in the order they are queued and "received" the order in which
        // they must arrive; the two differ when priority 0 or a late creation is involved.
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<bool>("withBatch");
        struct Case {
            const char* name;
            QStringList made;
            QStringList received;
        };
        const QList<Case> cases = {
            {"status change, then refund", {"status", "refund"}, {"status", "refund"}},
            {"refund, then status change", {"refund", "status"}, {"refund", "status"}},
            {"status change, then refund at 0", {"status", "refund at 0"}, {"status", "refund"}},
            {"offline: sale, refund, status change",
             {"sale", "refund", "status"},
             {"sale", "refund", "status"}},
            {"offline: sale, status change, refund, status change",
             {"sale", "status", "refund at 0", "status"},
             {"sale", "status", "refund", "status"}},
            // The sale's own request got no answer: its creation is queued
            // after the refund made on it, and still goes first.
            {"offline: refund, then the sale's creation queued",
             {"refund", "sale", "status"},
             {"sale", "refund", "status"}},
        };
        // Each of the six cases gives two rows, one with brands that bring about a batch and one
        // without, so the order is checked on both routes.
        for (const Case& c : cases) {
            QTest::newRow(QByteArray(c.name) + ", beside a batch") << c.made << c.received << true;
            QTest::newRow(QByteArray(c.name) + ", alone") << c.made << c.received << false;
        }
    }
    void aSalesChangesReachTheServerInTheOrderMade() {
        QFETCH(QStringList, made);
        QFETCH(QStringList, received);
        QFETCH(bool, withBatch);
        SyncTestContext ctx;
        ctx.signIn();
        // A sale that still has its creation to send can have no server id yet; a sale without
        // that step is taken as already known to the server.
        const bool offline = made.contains("sale");
        const QString sale = await(ctx.db->run([offline](Session& s) {
            const QString id = newId();
            auto row = OrdersCompanion::insert(id, 10.0);
            if (!offline)
                row.serverId = QString("501");
            s.insert(Order::table(), row);
            return id;
        }));
        // Two plain creations are needed, because a single one would be sent by itself and no
        // batch would come about.
        if (withBatch) {
            await(ctx.queue->enqueue(brandCreate(newId())));
            await(ctx.queue->enqueue(brandCreate(newId())));
        }
        // Queues the steps in turn. The creation takes priority 0 and the status change 1, so the
        // priorities alone would not give the expected order in all cases. The status change names
        // the sale in its path and the refund in its payload.
        for (const QString& step : made) {
            if (step == "sale")
                await(ctx.queue->enqueue(change("order", sale, "create", {{"local_id", sale}},
                                                "/pos/place/order", "POST", 0)));
            else if (step == "status")
                await(ctx.queue->enqueue(change("order", sale, "update",
                                                {{"order_status", "confirmed"}},
                                                "/order/details/" + sale, "PUT")));
            else
                await(ctx.queue->enqueue(change("refund", newId(), "create",
                                                {{"original_order_id", sale}}, "/order/refund",
                                                "POST", step == "refund at 0" ? 0 : 1)));
        }

        await(ctx.engine().pushPending());

        QCOMPARE(saleChangesAt(ctx.api.server), received);
        // One batch at most: a refund that has to wait for an earlier change does not bring about
        // a second batch in the pass.
        QCOMPARE(ctx.api.server.requestsTo(api + "/sync/batch").size(), withBatch ? 1 : 0);
        for (const auto& row : await(ctx.queue->getAll()))
            QCOMPARE(row.status, QString("completed"));
    }

    // An invoice (a plain creation a batch may carry) names its purchase
    // order by the server id the order already has: it still reaches the
    // server after the order's approval and receipt made before it.
    void anInvoiceFollowsItsPurchaseOrdersEarlierChanges() {
        // The link to the order is harder to find here than for a refund, because the invoice
        // names it by server id and not by local id.
        SyncTestContext ctx;
        ctx.signIn();
        // The order already has the server id 77, so neither its own changes nor the invoice have
        // to wait for a creation.
        const QString order = await(ctx.db->run(
            [](Session& s) { return purchaseOrder(s, contact(s, "3"), 1, QString("77")); }));
        const QString invoice = newId();
        await(ctx.queue->enqueue(brandCreate(newId())));
        for (const char* step : {"approve", "receive"})
            await(ctx.queue->enqueue(change("purchase_order", order, "update", {},
                                            "/purchase-order/" + order + "/" + step)));
        // The payload holds the number 77, which needs no translation. Nothing would hold this
        // creation back from the batch if the order's earlier changes were not looked up by server
        // id too.
        await(ctx.queue->enqueue(change("purchase_invoice", invoice, "create",
                                        {{"purchase_order_id", 77}}, "/purchase/invoice/store")));
        await(ctx.queue->enqueue(brandCreate(newId())));

        await(ctx.engine().pushPending());

        // Brands are recorded by entity type and the purchase requests by the last part of their
        // path, so "/purchase/invoice/store" becomes "store".
        QStringList seen;
        for (const auto& r : ctx.api.server.requests()) {
            if (r.path == api + "/sync/batch")
                for (const JsonValue& op : r.json()["operations"].toArray())
                    seen.append(op["entity_type"].toString());
            else if (r.path.startsWith(api + "/purchase"))
                seen.append(r.path.section('/', -1));
        }
        // The batch with both brands goes first, although one was queued last. The invoice is kept
        // out of it and follows the approval and the receipt.
        QCOMPARE(seen, (QStringList{"brand", "brand", "approve", "receive", "store"}));
        QCOMPARE(rowOf(ctx, invoice).status, QString("completed"));
    }

    // A change of a sale that stays unsent holds back the sale's later
    // changes with it, for a later pass; other changes go.
    void aChangeLeftUnsentHoldsBackItsDocumentsLaterChanges() {
        // The status change is refused for the moment, so the refund made after it may not go in
        // the same pass, or the server would see the two in the wrong order.
        SyncTestContext ctx;
        ctx.signIn();
        const QString sale = await(ctx.db->run([](Session& s) {
            const QString id = newId();
            auto row = OrdersCompanion::insert(id, 10.0);
            row.serverId = QString("501");
            s.insert(Order::table(), row);
            return id;
        }));
        const QString refund = newId();
        await(ctx.queue->enqueue(change("order", sale, "update", {{"order_status", "confirmed"}},
                                        "/order/details/" + sale, "PUT")));
        await(ctx.queue->enqueue(
            change("refund", refund, "create", {{"original_order_id", sale}}, "/order/refund")));
        // Has nothing to do with the sale, and shows that the hold applies to that document's
        // changes and not to the whole queue.
        await(ctx.queue->enqueue(brandCreate(newId())));
        bool busy = true;
        ctx.sync.setScript([&](const RecordedRequest& r) {
            if (r.path.startsWith(api + "/order/details/") && busy)
                return FakeSyncServer::Outcome::refused(
                    FakeResponse::json(503, JsonObject{{"message", "busy"}}));
            return FakeSyncServer::Outcome::stored();
        });

        await(ctx.engine().pushPending());
        QCOMPARE(saleChangesAt(ctx.api.server), QStringList{"status"});
        // The refund was not tried, so it stays pending without an attempt counted.
        QCOMPARE(rowOf(ctx, refund).status, QString("pending"));
        QCOMPARE(rowOf(ctx, refund).retryCount, 0);
        QCOMPARE(writes(ctx.api.server).size(), 2); // the status change and the brand

        busy = false;
        await(ctx.engine().pushPending());
        // The requests of the first pass were not cleared, so the status change appears twice:
        // once refused, once accepted, and the refund comes after it.
        QCOMPARE(saleChangesAt(ctx.api.server), (QStringList{"status", "status", "refund"}));
        QCOMPARE(rowOf(ctx, refund).status, QString("completed"));
    }

    // A refund of a sale whose creation the server refused for good fails
    // in the first pass that reaches it, sent alone or among a batch's
    // creations, with a reason naming the sale; nothing of it is sent.
    void aChangeNamingARefusedCreationFailsAtOnce_data() {
        // Two brands bring about a batch around the refund; with none, it is handled on the single
        // route.
        QTest::addColumn<int>("brands");
        QTest::newRow("alone") << 0;
        QTest::newRow("among a batch") << 2;
    }
    void aChangeNamingARefusedCreationFailsAtOnce() {
        QFETCH(int, brands);
        SyncTestContext ctx;
        ctx.signIn();
        const QString sale = newId();
        // Puts the sale and its refused creation into the database as an earlier run would have
        // left them. The retry count at maxRetries marks it as given up, so this pass does not
        // send it again.
        await(ctx.db->run([sale](Session& s) {
            s.insert(Order::table(), OrdersCompanion::insert(sale, 6));
            auto creation = SyncQueueCompanion::insert("order", sale, "create", "{}",
                                                       "/pos/place/order", "POST");
            creation.status = QStringLiteral("failed");
            creation.retryCount = SyncQueueDao::maxRetries;
            // Written in the form the push itself uses, because the reason expected for the refund
            // takes the server's message out of this text.
            creation.errorMessage = QStringLiteral(R"(Server error (422): {"message":"no"})");
            s.insert(SyncQueueData::table(), creation);
        }));
        const QString refund = newId();
        await(ctx.queue->enqueue(
            change("refund", refund, "create", {{"original_order_id", sale}}, "/order/refund")));
        for (int i = 0; i < brands; ++i)
            await(ctx.queue->enqueue(
                brandCreate(await(ctx.db->run([](Session& s) { return brand(s); })))));

        await(ctx.engine().pushPending());

        const SyncQueueData row = rowOf(ctx, refund);
        // The trailing "no" is the message from the JSON body stored on the creation, without the
        // status and the braces around it.
        const QString reason = "The order " + sale + " this change names was refused: no";
        QCOMPARE(row.status + "/" + QString::number(row.retryCount) + "/" +
                     row.errorMessage.value_or(QString()),
                 "failed/10/" + reason);
        // The refund's id may turn up in the log entry about its failure, but in no request that
        // would carry the change itself, whether single or batch.
        for (const RecordedRequest& r : ctx.api.server.requests())
            QVERIFY2(!r.body.contains(refund.toUtf8()) || r.path == api + "/sync/log",
                     qPrintable(r.path));
        QCOMPARE(ctx.api.server.requestsTo(api + "/sync/batch").size(), brands > 0 ? 1 : 0);
        // One entry for the refund and one for each brand: 1 when alone, 3 beside the batch.
        QVERIFY(waitUntil([&] { return ctx.sync.loggedEntries().size() == 1 + brands; }));
        QCOMPARE(ctx.sync.loggedEntries().front().value("error_message").toString(), reason);
    }

    // Orders and purchase orders are creations too, yet each goes in a request with its own key.
    // The one brand beside them is not enough for a batch, so all three are sent singly.
    void documentsAreNeverBatched() {
        SyncTestContext ctx;
        ctx.signIn();
        const QString supplier = await(ctx.db->run([](Session& s) { return contact(s, "3"); }));
        await(ctx.queue->enqueue(
            change("order", "o1", "create", {{"local_id", "o1"}}, "/orders", "POST", 0)));
        await(
            ctx.queue->enqueue(change("purchase_order", "po1", "create",
                                      {{"supplier_id", supplier}}, "/purchase-orders", "POST", 0)));
        await(ctx.queue->enqueue(brandCreate(newId())));
        await(ctx.engine().pushPending());
        QVERIFY(ctx.api.server.requestsTo(api + "/sync/batch").isEmpty());
        const auto sent = writes(ctx.api.server);
        QCOMPARE(sent.size(), 3);
        for (const auto& r : sent)
            QVERIFY(r.hasHeader("Idempotency-Key"));
        // Both documents have priority 0 and keep their queue order, so the purchase order comes
        // second and the brand last. Its supplier is sent under the server id 3.
        QCOMPARE(sent[1].json()["supplier_id"].toInteger(), 3);
    }

    // A server that answers a second creation with the first one's answer
    // names a server id another record here holds: the second change fails
    // with that reason in the sync log, nothing is overwritten, and both
    // records stay readable. Sent alone (sales) or in a batch (brands).
    void anAnswerNamingAHeldServerIdIsRefused_data() {
        // The two routes store ids in different places: after each single answer, or for several
        // changes from one batch answer.
        QTest::addColumn<QString>("entityType");
        QTest::newRow("sales sent alone") << "order";
        QTest::newRow("brands in a batch") << "brand";
    }
    void anAnswerNamingAHeldServerIdIsRefused() {
        QFETCH(QString, entityType);
        const bool sales = entityType == "order";
        SyncTestContext ctx;
        ctx.signIn();
        const QStringList ids{newId(), newId()};
        // The two table objects have different types, so both are cast to their common base to let
        // the conditional expression pick one.
        const TableInfo& table = sales ? static_cast<const TableInfo&>(Order::table())
                                       : static_cast<const TableInfo&>(Brand::table());
        await(ctx.db->run([&](Session& s) {
            for (const QString& id : ids) {
                if (sales)
                    s.insert(Order::table(), OrdersCompanion::insert(id, 7.48));
                else
                    s.insert(Brand::table(), BrandsCompanion::insert(id, "B"));
                SyncQueueDao::enqueue(s, sales ? change("order", id, "create", {{"local_id", id}},
                                                        "/pos/place/order", "POST", 0)
                                               : brandCreate(id));
            }
        }));
        // The first answer, replayed for every later request.
        std::optional<FakeResponse> first;
        // The first answer is kept and repeated for later requests. For sales the second request
        // thus gets the id 1001 again; for brands the single batch answer already gives 1001 to
        // both operations.
        ctx.sync.setScript([&](const RecordedRequest& request) {
            if (first)
                return FakeSyncServer::Outcome::refused(*first);
            first =
                request.path.endsWith("/sync/batch")
                    ? FakeResponse::json(
                          200, JsonObject{{"results",
                                           JsonArray{JsonObject{{"success", true}, {"id", 1001}},
                                                     JsonObject{{"success", true}, {"id", 1001}}}}})
                    : FakeResponse::json(201, JsonObject{{"order_id", 1001}, {"id", 1001}});
            return FakeSyncServer::Outcome::refused(*first);
        });

        await(ctx.engine().pushPending());

        // Reads from whichever table the row is about, so the checks below serve sales and brands
        // alike.
        const auto column = [&](const QString& name, const QString& id) {
            return await(ctx.db->run([&](Session& s) { return columnText(s, table, name, id); }));
        };
        QCOMPARE(column("server_id", ids[0]), QString("1001"));
        QCOMPARE(column("synced", ids[0]), QString("1"));
        // The second record stays without an id and unsynced. Storing 1001 here as well would
        // leave two local records for one server id.
        QCOMPARE(column("server_id", ids[1]), QString());
        QCOMPARE(column("synced", ids[1]), QString("0"));
        QCOMPARE(rowOf(ctx, ids[0]).status, QString("completed"));
        const SyncQueueData refused = rowOf(ctx, ids[1]);
        QCOMPARE(refused.status, QString("failed"));
        // Given up at once, because repeating the request would bring the same id again.
        QCOMPARE(refused.retryCount, SyncQueueDao::maxRetries);
        const QString reason = refused.errorMessage.value_or(QString());
        // The reason has to name both the server id and the local record that already holds it, so
        // that a user can find the pair.
        QVERIFY2(reason.contains("1001") && reason.contains(ids[0]), qPrintable(reason));
        QVERIFY(waitUntil([&] { return ctx.sync.loggedEntries().size() == 2; }));
        // The entries come in sending order, so the second one belongs to the refused change.
        const JsonObject logged = ctx.sync.loggedEntries()[1];
        QCOMPARE(logged.value("local_entity_id").toString(), ids[1]);
        QCOMPARE(logged.value("status").toString(), QString("failed"));
        QCOMPARE(logged.value("error_message").toString(), reason);

        // Given up, the change is not sent again.
        const qsizetype sent = writes(ctx.api.server).size();
        await(ctx.engine().pushPending());
        QCOMPARE(writes(ctx.api.server).size(), sent);
    }

    // A 409 to a request sent under its key that names no version refuses
    // the key: the change fails with the server's text, as a 422 does, and
    // is not sent again each pass; a 409 with a version stays a conflict.
    void aConflictNamingNoVersionRefusesTheKey_data() {
        // Both rows are answered with 409; what sets them apart is whether the body names a
        // version.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("retries");
        QTest::addColumn<QString>("error");
        QTest::newRow("key reused")
            << QByteArray(R"({"message":"Idempotency key already used"})") << "failed" << 10
            << R"(Server error (409): {"message":"Idempotency key already used"})";
        QTest::newRow("version conflict")
            << QByteArray(R"({"server_version":4})") << "pending" << 0 << "";
    }
    void aConflictNamingNoVersionRefusesTheKey() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, status);
        QFETCH(int, retries);
        QFETCH(QString, error);
        SyncTestContext ctx;
        ctx.signIn();
        ctx.sync.setScript([&](const RecordedRequest&) {
            return FakeSyncServer::Outcome::refused(
                FakeResponse::text(409, answer, "application/json"));
        });
        // Already known to the server under the id 5, so this is an update and not a creation.
        const QString brandId = await(ctx.db->run([](Session& s) { return brand(s, "5"); }));
        await(ctx.queue->enqueue(change("brand", brandId, "update",
                                        {{"id", brandId}, {"name", "C"}}, "/brand/update", "PUT")));

        await(ctx.engine().pushPending());

        const SyncQueueData row = rowOf(ctx, brandId);
        QCOMPARE(row.status, status);
        QCOMPARE(row.retryCount, retries);
        QCOMPARE(row.errorMessage.value_or(QString()), error);
        QVERIFY(waitUntil([&] { return !ctx.sync.loggedEntries().isEmpty(); }));
        const JsonObject logged = ctx.sync.loggedEntries().front();
        QCOMPARE(logged.value("status_code").toInteger(), 409);
        // The log tells the two kinds of 409 apart, although the status code in both entries is
        // the same.
        QCOMPARE(logged.value("status").toString(),
                 error.isEmpty() ? QString("conflict") : QString("validation_error"));
        // A real conflict stays pending and is meant to go again, so the check that nothing more
        // is sent applies to the refused key alone.
        if (error.isEmpty())
            return;
        QCOMPARE(logged.value("error_message").toString(), error);
        const qsizetype sent = writes(ctx.api.server).size();
        await(ctx.engine().pushPending());
        QCOMPARE(writes(ctx.api.server).size(), sent);
    }

    // Compares the two reports of one pass, which list its changes in opposite order: the activity
    // list has the latest first, the sync log keeps the order of sending.
    void reportOrderAndPassesWithoutEntries() {
        SyncTestContext ctx;
        ctx.signIn();
        await(ctx.queue->enqueue(change("unit", "u1", "update", {}, "/unit/update", "PUT")));
        await(ctx.queue->enqueue(change("unit", "u2", "update", {}, "/unit/update2", "PUT")));
        // The version comes under the name "version" here and not "server_version"; it too makes
        // the 409 a conflict.
        ctx.sync.setScript([](const RecordedRequest& r) {
            if (r.path.endsWith("/unit/update2"))
                return FakeSyncServer::Outcome::refused(
                    FakeResponse::json(409, JsonObject{{"version", 2}}));
            return FakeSyncServer::Outcome::stored();
        });
        await(ctx.engine().pushPending());
        QCOMPARE(ctx.activity.entries().size(), 2);
        QCOMPARE(ctx.activity.entries()[0].localEntityId, std::optional<QString>("u2"));
        QCOMPARE(ctx.activity.entries()[0].status, QString("failed"));
        // The text is shown in the activity list, while the queue row itself keeps no error after
        // a conflict, as the 409 row of outcomes shows.
        QCOMPARE(ctx.activity.entries()[0].errorMessage,
                 std::optional<QString>("Version conflict — will retry after pull"));
        QCOMPARE(ctx.activity.entries()[1].status, QString("completed"));
        QVERIFY(waitUntil([&] { return ctx.sync.loggedEntries().size() == 2; }));
        QCOMPARE(ctx.sync.loggedEntries()[0].value("local_entity_id").toString(), QString("u1"));
        // Both entries travel in a single log request for the pass, not in one each.
        QCOMPARE(ctx.api.server.requestsTo(api + "/sync/log").size(), 1);
    }
};

// The class is declared in this source file and not in a header, so the code that moc generates
// for it is included below; without it the Q_OBJECT members would have no definition.
LUMORA_TEST_GUILESS_MAIN(TestSyncPush)
#include "tst_sync_push.moc"
