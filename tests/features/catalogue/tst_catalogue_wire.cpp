/*
 * Runs category and unit conversion changes through the push against a fake server and checks both
 * the requests that reach it and what is left in the local database. Each test signs in first,
 * writes through a repository that shares the context's database and queue, and then awaits the
 * push, which turns the queued rows into requests. One test goes on to pull, to check that the
 * server's copy of a row meets the local one.
 */
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_queue_dao.h"
#include "features/catalogue/data/category_repository.h"
#include "features/catalogue/data/unit_conversion_repository.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

namespace {

const QString api = FakeSyncServer::apiPrefix;

// Matches by prefix, so a path also brings in the ones below it: "/unit/conversions" covers
// "/unit/conversions/store" too.
QList<RecordedRequest> requestsUnder(const FakeTenantServer& server, const QString& path) {
    QList<RecordedRequest> list;
    for (const auto& r : server.requests())
        if (r.path.startsWith(api + path))
            list.append(r);
    return list;
}

// Gives the first queue row of the entity, or a default row when there is none, so a missing row
// shows up as a failed comparison in the caller.
SyncQueueData rowOf(SyncTestContext& ctx, const QString& entityId) {
    for (const auto& row : await(ctx.queue->getAll()))
        if (row.entityId == entityId)
            return row;
    return {};
}

// Writes the unit straight into the table as already synced, with a known server id, so a
// conversion between two such units has nothing to wait for and the unit adds no queue row of its
// own.
QString insertUnit(AppDatabase& db, const QString& name, const QString& serverId) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto row = UnitsCompanion::insert(id, name);
    row.serverId = serverId;
    row.synced = true;
    await(db.insert(db.units(), row));
    return id;
}

} // namespace

class TestCatalogueWire : public QObject {
    Q_OBJECT

private slots:
    // A child category names its parent by the parent's server id: made
    // together, the parent goes first and the child waits for the parent's
    // answer to store that id, then goes in the same push, uncounted.
    void aChildWaitsForItsParentsServerId() {
        SyncTestContext ctx;
        ctx.signIn();
        CategoryRepository categories(*ctx.db, *ctx.queue);
        const QString parent = await(categories.create({.name = "Drinks"}));
        const QString child = await(categories.create({.name = "Tea", .parentId = parent}));

        await(ctx.engine().pushPending());
        QCOMPARE(ctx.sync.applied().size(), 2);
        QCOMPARE(ctx.sync.applied()[0].localId, parent);
        const FakeSyncServer::Applied sent = ctx.sync.applied()[1];
        QCOMPARE(sent.localId, child);
        const QString parentServerId = *await(categories.getById(parent))->serverId;
        // The server id is kept as text but travels as a number, hence the conversion before
        // comparing.
        QCOMPARE(sent.body["parent_id"], JsonValue(parentServerId.toLongLong()));
        // The child went in a request of its own, after the parent's answer.
        QCOMPARE(ctx.api.server.requestsTo(api + "/sync/batch").size(), 2);
        QVERIFY(await(categories.getById(child))->serverId.has_value());
        const SyncQueueData row = rowOf(ctx, child);
        QCOMPARE(row.status, SyncQueueDao::statusCompleted);
        QCOMPARE(row.retryCount, 0);
    }

    void anOfflineConversionKeepsOneRowAfterThePull() {
        SyncTestContext ctx;
        ctx.signIn();
        UnitConversionRepository conversions(*ctx.db, *ctx.queue);
        const QString piece = insertUnit(*ctx.db, "Piece", "1");
        const QString box = insertUnit(*ctx.db, "Box", "2");
        const qint64 id = await(conversions.create(piece, box, 12));

        await(ctx.engine().pushPending());
        const auto sent = requestsUnder(ctx.api.server, "/unit/conversions/store");
        QCOMPARE(sent.size(), 1);
        // The conversion was created with local ids; the request must carry the unit's server id,
        // 1 for Piece.
        QCOMPARE(sent[0].json()["from_unit_id"].toString(), QString("1"));
        QCOMPARE(sent[0].json()["conversion_factor"].toDouble(), 12.0);
        const auto stored = await(ctx.db->select(ctx.db->unitConversions()));
        QCOMPARE(stored.size(), 1);
        QVERIFY(stored[0].synced);
        // An absent id becomes an empty string, so the next check fails cleanly instead of reading
        // an empty optional.
        const QString serverId = stored[0].serverId.value_or(QString());
        QVERIFY(!serverId.isEmpty());

        // The server answers the conversion back on the next pull.
        ctx.api.server.on("GET", api + "/unit/list",
                          FakeResponse::json(200, parseJson(R"({"units": [
                              {"id": 1, "name": "Piece"}, {"id": 2, "name": "Box"}]})")));
        // Uses the id the push has just stored, so the pulled conversion is the same one and must
        // not become a second row.
        ctx.api.server.on("GET", api + "/unit/conversions",
                          FakeResponse::json(
                              200, JsonObject{{"conversions",
                                               JsonArray{JsonObject{{"id", serverId.toLongLong()},
                                                                    {"from_unit_id", 1},
                                                                    {"to_unit_id", 2},
                                                                    {"conversion_factor", 12}}}}}));
        DataSyncService pull(ctx.client, *ctx.db,
                             SyncTimestamps(Preferences(ctx.folder.filePath("pull.ini"))));
        await(pull.syncEntityByName("units"));
        const auto after = await(ctx.db->select(ctx.db->unitConversions()));
        QCOMPARE(after.size(), 1);
        // The row keeps its local key, and its unit is still the local id, not the server's 1.
        QCOMPARE(after[0].id, id);
        QCOMPARE(after[0].fromUnitId, piece);
    }

    void aConversionDeletedBeforeItsCreationWentOutSendsNothing() {
        SyncTestContext ctx;
        ctx.signIn();
        UnitConversionRepository conversions(*ctx.db, *ctx.queue);
        const QString piece = insertUnit(*ctx.db, "Piece", "1");
        const QString box = insertUnit(*ctx.db, "Box", "2");
        const qint64 id = await(conversions.create(piece, box, 12));
        await(conversions.remove(id));

        await(ctx.engine().pushPending());
        QVERIFY(requestsUnder(ctx.api.server, "/unit/conversions").isEmpty());
        // Completed rows are also returned by getAll, as the first test shows, so an empty list
        // means that neither the creation nor the removal left a row behind.
        QVERIFY(await(ctx.queue->getAll()).isEmpty());
    }
};

LUMORA_TEST_GUILESS_MAIN(TestCatalogueWire)
#include "tst_catalogue_wire.moc"
