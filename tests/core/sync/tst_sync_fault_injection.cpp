/*
 * Drives the push of queued changes against a fake server that refuses, drops, delays or swallows
 * answers, and checks that each accepted change is applied exactly once. The first test plans a
 * mixed queue, gives each change a fate, pushes until nothing is pending and then compares the
 * queue, the archive and the server's record. One random generator serves both the plan and the
 * server's script, so the order of draws is part of what a seed repeats. The second test stops a
 * running push by restarting the application and checks that the remaining work is finished
 * without applying anything twice.
 */
#include "support/sync_test_context.h"
#include "support/sync_test_records.h"
#include "support/test_main.h"

#include <random>

using namespace sync_records;
using Outcome = FakeSyncServer::Outcome;

namespace {

const QString api = FakeSyncServer::apiPrefix;

// What the server does with one change sent on its own. closeBefore loses the request before it is
// stored; closeAfter and stall store it and lose only the answer, so the client must repeat
// something already applied. Only refused lasts for good. normal has to stay first, because
// looking up an unknown key yields the enumerator with value 0.
enum class Fate { normal, conflict, rateLimited, closeBefore, closeAfter, stall, refused };

struct Planned {
    QueuedChange change;
    Fate fate = Fate::normal;
};

// A few hundred changes of every kind the push treats differently: brand
// creations (batched) each followed by an edit that must wait for the
// creation's server id, unit edits, contact creations, sales orders and
// vouchers (never batched), deletions.
QList<Planned> planChanges(AppDatabase& db, std::mt19937& random) {
    const QStringList brands = await(db.run([](Session& s) {
        QStringList ids;
        for (int i = 0; i < 60; ++i)
            ids << brand(s);
        return ids;
    }));
    // Both ends are included, so there are 100 equally likely values and the limits below read as
    // percentages.
    std::uniform_int_distribution<int> roll(0, 99);
    const auto transientFate = [&] {
        // Drawn once and then compared; a new draw at each step would distort the shares. Normal
        // gets 60 percent and each of the five faults 8. A 70, for example, is past 68 but below
        // 76 and gives rateLimited.
        const int r = roll(random);
        return r < 60   ? Fate::normal
               : r < 68 ? Fate::conflict
               : r < 76 ? Fate::rateLimited
               : r < 84 ? Fate::closeBefore
               : r < 92 ? Fate::closeAfter
                        : Fate::stall;
    };
    // Refusal is decided by a draw of its own, and a second one follows only if it did not hit.
    // Normal thus falls to 60 percent of 92, about 55 percent.
    const auto anyFate = [&] { return roll(random) < 8 ? Fate::refused : transientFate(); };
    QList<Planned> plan;
    for (const QString& id : brands) {
        // The creation is never refused, since the edit after it could then never get the server
        // id it waits for.
        plan.append({{"brand", id, "create",
                      JsonValue(JsonObject{{"local_id", id}, {"name", "B"}}).serialize(),
                      "/brand/store", "POST"},
                     Fate::normal});
        // Edits of brands meet passing faults only, so each of them has to reach the server in the
        // end.
        plan.append(
            {{"brand", id, "update", JsonValue(JsonObject{{"id", id}, {"name", "B2"}}).serialize(),
              "/brand/update", "PUT"},
             transientFate()});
    }
    // Gives 40 changes of each of the five kinds. With the 60 brand creations and 60 edits the
    // plan holds 320 changes.
    for (int i = 0; i < 200; ++i) {
        const QString id = newId();
        switch (i % 5) {
        case 0:
            plan.append(
                {{"unit", id, "update", R"({"name":"u"})", "/unit/update", "PUT"}, anyFate()});
            break;
        case 1:
            plan.append({{"contact", id, "create",
                          JsonValue(JsonObject{{"local_id", id}, {"name", "C"}}).serialize(),
                          "/contacts", "POST"},
                         anyFate()});
            break;
        case 2:
            plan.append({{"order", id, "create",
                          JsonValue(JsonObject{{"local_id", id}, {"total", i}}).serialize(),
                          "/orders", "POST", 0},
                         anyFate()});
            break;
        case 3:
            plan.append({{"voucher", id, "create",
                          JsonValue(JsonObject{{"local_id", id}, {"amount", i}}).serialize(),
                          "/vouchers", "POST"},
                         anyFate()});
            break;
        default:
            plan.append(
                {{"currency", id, "delete", R"({"code":"X"})", "/currency/delete", "DELETE"},
                 anyFate()});
            break;
        }
    }
    return plan;
}

FakeResponse refusal(std::mt19937& random) {
    // All three must count as permanent, or the change would not be refused for good. For the 500
    // this depends on the body, which must not mention a deadlock or a lock wait.
    static const int statuses[] = {400, 422, 500};
    return FakeResponse::json(statuses[random() % 3], JsonObject{{"message", "refused"}});
}

// The seed of the random faults: LUMORA_FAULT_SEED when set, else a fixed one.
std::uint32_t faultSeed() {
    // toUInt reports failure for an unset variable as well as for text that is no number, and both
    // lead to the fixed seed. Testing ok instead of the value keeps 0 usable as a seed.
    bool ok = false;
    const uint seed = qEnvironmentVariable("LUMORA_FAULT_SEED").toUInt(&ok);
    return ok ? seed : 20261214u;
}

// Prints the seed when the test fails, so that the run can be repeated.
struct SeedReport {
    std::uint32_t seed;
    // Runs when the test slot is left, including the early return of a failed QVERIFY, which is
    // why the report is an object and not a last statement.
    ~SeedReport() {
        if (QTest::currentTestFailed())
            qWarning().noquote()
                << QStringLiteral("fault seed %1 (repeat with LUMORA_FAULT_SEED=%1)").arg(seed);
    }
};

} // namespace

class TestSyncFaultInjection : public QObject {
    Q_OBJECT

private slots:
    void everyChangeArrivesOnceThroughFaults() {
        // Short client time-outs: every stalled answer costs one receive time-out.
        SyncTestContext ctx(0.001, 0.01);
        ctx.signIn();
        const SeedReport report{faultSeed()};
        std::mt19937 random(report.seed);
        const QList<Planned> plan = planChanges(*ctx.db, random);
        // Enqueued in plan order, so each brand creation stands in the queue before its edit.
        for (const auto& planned : plan)
            await(ctx.queue->enqueue(planned.change));

        // The fate of each change, by the key the server sees.
        QHash<QString, Fate> fateByKey;
        QHash<QString, Fate> fateByLocalId;
        QHash<QString, int> attempts;
        for (const auto& row : await(ctx.queue->getAll())) {
            // The plan does not know the idempotency keys; they are read from the queue rows. The
            // operation must match too, because a brand's creation and its edit share one entity
            // id.
            for (const auto& planned : plan)
                if (planned.change.entityId == row.entityId &&
                    planned.change.operation == row.operation) {
                    fateByKey.insert(row.idempotencyKey, planned.fate);
                    // Operations inside a batch are looked up by their local id, so creations get
                    // this second index.
                    if (row.operation == "create")
                        fateByLocalId.insert(row.entityId, planned.fate);
                }
        }
        // Decides about single operations within a batch that gets through: a text refuses that
        // operation alone, and an empty optional accepts it.
        ctx.sync.setBatchOperationScript([&](const JsonObject& op) -> std::optional<QString> {
            if (fateByLocalId.value(op.value("local_id").toString()) == Fate::refused)
                return QString("refused");
            return std::nullopt;
        });
        ctx.sync.setScript([&](const RecordedRequest& request) -> Outcome {
            if (request.path.endsWith("/sync/batch")) {
                // Faults of a batch hit the whole request and are drawn anew on each attempt: 8
                // percent are lost before storing, 8 percent after it, 3 percent stall unstored
                // and the remaining 81 percent succeed.
                const int r = int(random() % 100);
                if (r < 8)
                    return Outcome::refused(FakeResponse::closed());
                if (r < 16)
                    return Outcome::storedThen(FakeResponse::closed());
                if (r < 19)
                    return Outcome::refused(FakeResponse::stalled());
                return Outcome::stored();
            }
            const QString key = QString::fromUtf8(request.header("Idempotency-Key"));
            // Counted per key, not per request, so the first attempt is 1 and repeats of one
            // change do not affect the faults of another.
            const int attempt = ++attempts[key];
            switch (fateByKey.value(key)) {
            case Fate::refused:
                return Outcome::refused(refusal(random));
            case Fate::conflict:
                return attempt == 1 ? Outcome::refused(FakeResponse::json(
                                          409, JsonObject{{"server_version", 3}}))
                                    : Outcome::stored();
            case Fate::rateLimited:
                // Limited twice, so the change must survive two waits in a row and is stored on
                // its third attempt.
                return attempt <= 2 ? Outcome::refused(FakeResponse::empty(429))
                                    : Outcome::stored();
            case Fate::closeBefore:
                return attempt == 1 ? Outcome::refused(FakeResponse::closed()) : Outcome::stored();
            case Fate::closeAfter:
                return attempt == 1 ? Outcome::storedThen(FakeResponse::closed())
                                    : Outcome::stored();
            case Fate::stall:
                return attempt == 1 ? Outcome::storedThen(FakeResponse::stalled())
                                    : Outcome::stored();
            case Fate::normal:
                return Outcome::stored();
            }
            // The switch names each enumerator, but an enum class may hold other values, so the
            // lambda still needs a return here.
            return Outcome::stored();
        });

        int passes = 0;
        // A single pass may leave changes waiting for a retry or for a server id. The bound turns
        // a queue that never empties into a failure instead of an endless loop.
        while (!await(ctx.queue->getPending()).isEmpty() && passes < 100) {
            await(ctx.engine().pushPending());
            ++passes;
        }
        QVERIFY2(passes < 100, "the queue did not settle");

        const QList<SyncQueueData> rows = await(ctx.queue->getAll());
        const auto archived = await(ctx.db->select(ctx.db->syncArchive()));
        for (const auto& row : rows) {
            QVERIFY(row.status != "in_progress");
            QVERIFY(row.status != "pending");
            if (row.status == "failed")
                QVERIFY(row.retryCount >= 10);
        }
        // A change refused for good ends either as a failed row or in the archive, so both are
        // added before the total is compared.
        int refused = 0;
        for (const auto& row : rows)
            if (row.status == "failed")
                ++refused;
        refused += int(archived.size());

        // Every change not refused for good was applied exactly once.
        QHash<QString, int> appliedByKey, appliedByLocalId;
        // The server's record names a change by its key, its local id or both, so it is tallied
        // under each name it has.
        for (const auto& applied : ctx.sync.applied()) {
            QVERIFY(!applied.idempotencyKey.isEmpty() || !applied.localId.isEmpty());
            if (!applied.idempotencyKey.isEmpty())
                ++appliedByKey[applied.idempotencyKey];
            if (!applied.localId.isEmpty())
                ++appliedByLocalId[applied.localId];
        }
        int expected = 0;
        for (auto it = fateByKey.cbegin(); it != fateByKey.cend(); ++it) {
            if (it.value() == Fate::refused)
                continue;
            ++expected;
        }
        QCOMPARE(refused, int(fateByKey.size()) - expected);
        // An equal total rules out lost and extra changes overall; the loop below ties this to the
        // single completed rows.
        QCOMPARE(int(ctx.sync.applied().size()), expected);
        for (const auto& row : rows)
            if (row.status == "completed") {
                // The key counts first, and the local id is used only for a creation whose key was
                // never recorded. A creation known by its local id alone gives 0 + 1, and one
                // recorded under both gives 1 + 0 instead of 2.
                const int times =
                    appliedByKey.value(row.idempotencyKey) +
                    (row.operation == "create" && !appliedByKey.contains(row.idempotencyKey)
                         ? appliedByLocalId.value(row.entityId)
                         : 0);
                QCOMPARE(times, 1);
            }
        // Edits of brands went out with the brand's server id.
        for (const auto& request : ctx.api.server.requestsTo(api + "/brand/update"))
            QVERIFY(request.json()["id"].isInteger());
        qInfo() << "passes:" << passes << "applied:" << ctx.sync.applied().size()
                << "refused:" << refused;
    }

    void interruptedPassResumesAfterRestart() {
        SyncTestContext ctx(0.001);
        ctx.signIn();
        QStringList ids;
        for (int i = 0; i < 30; ++i) {
            ids << newId();
            await(ctx.queue->enqueue(QueuedChange{"unit", ids.back(), "update", R"({"name":"u"})",
                                                  "/unit/update", "PUT"}));
        }
        // Each change is stored at once but answered 15 ms later. This leaves a gap in which the
        // server has a change that the client still regards as under way.
        ctx.sync.setScript([](const RecordedRequest&) {
            return Outcome::storedThen(FakeResponse::json(200, JsonObject{{"success", true}})
                                           .after(std::chrono::milliseconds(15)));
        });
        ctx.engine().pushPending(); // left running
        // Waiting for 10 of the 30 makes sure the restart falls into the middle of the push, with
        // work both done and left.
        QVERIFY(waitUntil([&] { return ctx.sync.applied().size() >= 10; }));
        ctx.restartApplication();

        const auto before = await(ctx.queue->getAll());
        // Without a row caught in progress the restart would have interrupted nothing, and the
        // checks below would prove little.
        QVERIFY(std::any_of(before.begin(), before.end(),
                            [](const SyncQueueData& r) { return r.status == "in_progress"; }));
        for (int pass = 0; pass < 10; ++pass) {
            await(ctx.engine().pushPending());
            if (await(ctx.queue->getPending()).isEmpty())
                break;
        }
        // Every row settled by the passes after the restart.
        QVERIFY(waitUntil([&] {
            const auto rows = await(ctx.queue->getAll());
            return std::all_of(rows.begin(), rows.end(),
                               [](const SyncQueueData& r) { return r.status == "completed"; });
        }));
        // The row cut off by the restart may be sent again, yet the server must still have applied
        // only 30 changes.
        QCOMPARE(int(ctx.sync.applied().size()), 30);
        int repeated = 0;
        for (const auto& row : await(ctx.queue->getAll()))
            if (ctx.sync.deliveries(row.idempotencyKey) > 1)
                ++repeated;
        // Only the change whose answer was still outstanding at the restart may be delivered
        // twice. A higher count would mean that settled rows were sent again.
        QVERIFY(repeated <= 1);
    }
};

LUMORA_TEST_GUILESS_MAIN(TestSyncFaultInjection)
#include "tst_sync_fault_injection.moc"
