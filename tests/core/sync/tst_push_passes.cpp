#include "features/products/data/product_csv_import.h"
#include "support/sync_test_context.h"
#include "support/sync_test_records.h"
#include "support/test_main.h"

#include <QFile>

using namespace sync_records;

namespace {

const QString api = FakeSyncServer::apiPrefix;

// A product file of `count` rows spread over `categories` categories and
// `brands` brands, none of them stored yet.
QString writeProductFile(const QTemporaryDir& folder, int count, int categories, int brands) {
    const QString path = folder.filePath(QStringLiteral("products.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the product file");
    file.write(productCsvHeader().join(QLatin1Char(',')).toUtf8() + '\n');
    for (int i = 0; i < count; ++i)
        file.write(QStringLiteral("P%1,Product %1,,5,3,10,0,0,flat,Category %2,Brand %3,\n")
                       .arg(i)
                       .arg(i % categories)
                       .arg(i % brands)
                       .toUtf8());
    return path;
}

QueuedChange change(QString type, QString id, QString operation, JsonObject payload,
                    QString endpoint, QString method, qint64 priority) {
    return QueuedChange{type,     id,     operation, JsonValue(payload).serialize(),
                        endpoint, method, priority};
}

// What reached the server of one sale's changes, in order: "status" (a
// status change, answered or not) and each refund by its name in `refunds`.
QStringList saleChangesAt(const FakeTenantServer& server, const QHash<QString, QString>& refunds) {
    QStringList seen;
    for (const auto& r : server.requests()) {
        if (r.path == api + "/sync/batch") {
            for (const JsonValue& op : r.json()["operations"].toArray())
                if (op["entity_type"].toString() == "refund")
                    seen.append(refunds.value(op["local_id"].toString()));
        } else if (r.path == api + "/order/refund") {
            seen.append(refunds.value(r.json()["local_id"].toString()));
        } else if (r.path.startsWith(api + "/order/details/")) {
            seen.append("status");
        }
    }
    return seen;
}

} // namespace

// A push of more changes than one pass claims goes in passes, each claiming
// the next changes of the queue.
class TestPushPasses : public QObject {
    Q_OBJECT

private slots:
    // 20,000 imported products and the 45 categories and brands the import
    // made for them: all reach the server in one push, a pass of at most
    // SyncQueueDao::claimedPerPass changes at a time. A product goes after its
    // category and brand and names them by the server ids their creations
    // were given, also where they went in the product's own pass. The sync
    // state tells the push's progress, and the server's sync log hears each
    // pass's outcomes as the pass ends.
    void aPushOfTwentyThousandProductsGoesWhole() {
        constexpr int products = 20'000;
        SyncTestContext ctx;
        ctx.signIn();
        ProductImportService importer(*ctx.db);
        const ImportResult imported =
            await(importer.importFromCsv(writeProductFile(ctx.folder, products, 25, 20)));
        QCOMPARE(imported.imported, products);
        const qint64 queued = await(ctx.queue->countSendable());
        QCOMPARE(queued, products + 45);
        QList<SyncState> states;
        connect(&ctx.syncState, &SyncStateHolder::changed, this,
                [&states](const SyncState& state) { states.append(state); });

        await(ctx.engine().pushPending());

        QCOMPARE(await(ctx.queue->countSendable()), 0);
        for (const auto& row : await(ctx.queue->getAll()))
            QCOMPARE(row.status, QString("completed"));
        QCOMPARE(ctx.sync.applied().size(), queued);

        // Each product's category and brand, by the server ids stored here.
        const QHash<QString, QStringList> named = await(ctx.db->run([](Session& s) {
            QHash<QString, QStringList> ids;
            for (const ResultRow& row : s.customSelect(QStringLiteral(
                     "SELECT p.id AS product, c.server_id AS category, b.server_id AS brand "
                     "FROM products p JOIN categories c ON c.id = p.category_id "
                     "JOIN brands b ON b.id = p.brand_id")))
                ids.insert(
                    row.text(QStringLiteral("product")),
                    {row.text(QStringLiteral("category")), row.text(QStringLiteral("brand"))});
            return ids;
        }));
        QCOMPARE(named.size(), products);
        QSet<QString> sentFirst;
        int productsSent = 0;
        for (const auto& applied : ctx.sync.applied()) {
            const auto found = named.constFind(applied.localId);
            if (found == named.constEnd()) {
                sentFirst.insert(QString::number(applied.serverId));
                continue;
            }
            ++productsSent;
            const QStringList names{QString::number(applied.body["category_id"].toInteger()),
                                    QString::number(applied.body["brand_id"].toInteger())};
            QCOMPARE(names, *found);
            QVERIFY(sentFirst.contains(names[0]) && sentFirst.contains(names[1]));
        }
        QCOMPARE(productsSent, products);
        QCOMPARE(sentFirst.size(), 45);

        QList<int> shown;
        for (const SyncState& state : states)
            if (state.isSyncing && state.phase == SyncEngine::pushPhase)
                shown.append(state.progress);
        QVERIFY2(shown.size() > 1, qPrintable(QString::number(shown.size())));
        QVERIFY(std::is_sorted(shown.cbegin(), shown.cend()));
        QCOMPARE(shown.last(), 100);
        QVERIFY(!ctx.syncState.state().isSyncing);

        const qsizetype passes =
            (queued + SyncQueueDao::claimedPerPass - 1) / SyncQueueDao::claimedPerPass;
        QVERIFY(waitUntil(
            [&] { return ctx.api.server.requestsTo(api + "/sync/log").size() == passes; }));
        qsizetype logged = 0;
        for (const auto& request : ctx.api.server.requestsTo(api + "/sync/log")) {
            const qsizetype entries = request.json()["entries"].toArray().size();
            QVERIFY(entries <= SyncQueueDao::claimedPerPass);
            logged += entries;
        }
        QCOMPARE(logged, queued);
    }

    // A sale's change made before a refund of it still reaches the server
    // first when another pass of the push holds it: a status change queued at
    // a later priority than the refund (so claimed after it), or a status
    // change or another refund that an earlier pass left unsent. The refund
    // waits, untouched, for the next push.
    void aSalesChangesKeepTheirOrderAcrossPasses_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<qint64>("laterPriority");
        QTest::addColumn<qsizetype>("brandsBetween");
        QTest::addColumn<bool>("firstRefusedOnce");
        QTest::addColumn<QStringList>("afterSecondPush");
        const qsizetype pass = SyncQueueDao::claimedPerPass;
        QTest::newRow("a status change claimed by a later pass")
            << "status" << qint64(0) << pass - 1 << false << QStringList{"status", "refund"};
        QTest::newRow("a status change left unsent by an earlier pass")
            << "status" << qint64(1) << pass << true << QStringList{"status", "status", "refund"};
        QTest::newRow("a refund left unsent by an earlier pass")
            << "earlier refund" << qint64(1) << pass << true
            << QStringList{"earlier refund", "earlier refund", "refund"};
    }
    void aSalesChangesKeepTheirOrderAcrossPasses() {
        QFETCH(QString, first);
        QFETCH(qint64, laterPriority);
        QFETCH(qsizetype, brandsBetween);
        QFETCH(bool, firstRefusedOnce);
        QFETCH(QStringList, afterSecondPush);
        SyncTestContext ctx;
        ctx.signIn();
        const QString sale = newId();
        const QHash<QString, QString> refunds{{newId(), "earlier refund"}, {newId(), "refund"}};
        const QString earlierRefund = refunds.key("earlier refund");
        const QString refund = refunds.key("refund");
        await(ctx.db->transaction([&](Session& s) {
            auto row = OrdersCompanion::insert(sale, 10.0);
            row.serverId = QString("501");
            s.insert(Order::table(), row);
            if (first == "status")
                SyncQueueDao::enqueue(s, change("order", sale, "update",
                                                {{"order_status", "confirmed"}},
                                                "/order/details/" + sale, "PUT", 1));
            else
                SyncQueueDao::enqueue(s, change("refund", earlierRefund, "create",
                                                {{"original_order_id", sale}}, "/order/refund",
                                                "POST", 1));
            // The brands fill the passes so that the two changes go to
            // different ones.
            for (qsizetype i = 0; i < brandsBetween; ++i) {
                const QString id = brand(s);
                SyncQueueDao::enqueue(s, change("brand", id, "create", {{"local_id", id}},
                                                "/brand/store", "POST", laterPriority));
            }
            SyncQueueDao::enqueue(s,
                                  change("refund", refund, "create", {{"original_order_id", sale}},
                                         "/order/refund", "POST", laterPriority));
        }));
        bool refuse = firstRefusedOnce;
        ctx.sync.setScript([&](const RecordedRequest& r) {
            if (r.path.startsWith(api + "/order/details/") && std::exchange(refuse, false))
                return FakeSyncServer::Outcome::refused(
                    FakeResponse::json(503, JsonObject{{"message", "busy"}}));
            return FakeSyncServer::Outcome::stored();
        });
        ctx.sync.setBatchOperationScript([&](const JsonObject& op) -> std::optional<QString> {
            if (op.value("local_id").toString() == earlierRefund && std::exchange(refuse, false))
                return QString("busy");
            return std::nullopt;
        });

        await(ctx.engine().pushPending());
        QCOMPARE(saleChangesAt(ctx.api.server, refunds), QStringList{first});
        SyncQueueData waiting;
        for (const auto& row : await(ctx.queue->getAll()))
            if (row.entityId == refund)
                waiting = row;
        QCOMPARE(waiting.status, QString("pending"));
        QCOMPARE(waiting.retryCount, 0);
        QVERIFY(!waiting.errorMessage);

        await(ctx.engine().pushPending());
        QCOMPARE(saleChangesAt(ctx.api.server, refunds), afterSecondPush);
        for (const auto& row : await(ctx.queue->getAll()))
            QCOMPARE(row.status, QString("completed"));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestPushPasses)
#include "tst_push_passes.moc"
