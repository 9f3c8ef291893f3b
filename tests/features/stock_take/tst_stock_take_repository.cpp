/*
 * Exercises the stock take repository from creating a take to counting, completing, cancelling and
 * deleting it, together with the requests these steps leave in the sync queue. A test either uses
 * TakeFixture, which has a temporary database and looks at the queued rows, or SyncTestContext,
 * which pushes them to a fake server and looks at what arrived. Server ids and statuses are
 * written straight into the tables to put a take in the state a test needs. The queue is often
 * emptied after that, so that the creation's own row does not mix with the change being checked.
 */
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/stock_units.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace catalogue_records;

namespace {

// The order of the members matters: the database needs the file's path, the queue needs the
// database, and the repository needs both. They are destroyed in reverse, so nothing outlives what
// it refers to.
struct TakeFixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    StockTakeRepository takes{db, queue};

    // The name and quantity given here replace those in more, which is only for the other fields
    // such as the server id, category or active flag.
    QString add(const QString& name, double quantity, const ProductRecord& more = {}) {
        ProductRecord record = more;
        record.name = name;
        record.quantity = quantity;
        return product(db, record);
    }
    // A product with variants, each of the given quantity, in this sort order.
    QString addWithVariants(const QString& name, const QList<std::pair<QString, double>>& variants,
                            const std::optional<QString>& serverId = {}) {
        // The product's own quantity of 99 differs from the variants' quantities in these tests,
        // so a line built from the product instead of a variant would stand out.
        const QString id = add(name, 99, {.serverId = serverId});
        // An update with a companion writes just the fields set on it, so the rest of the product
        // row stays as add() stored it.
        ProductsCompanion flag;
        flag.hasVariants = true;
        await(db.update(db.products(), flag, "id = ?", {id}));
        // Sort orders run from 0 in the order given: for Small, Large and Gone they are 0, 1 and
        // 2. This lets a test tell that order apart from the order by name.
        qint64 order = 0;
        for (const auto& [variantName, quantity] : variants) {
            const QString variantId = variant(db, id, variantName);
            ProductVariantsCompanion change;
            change.quantity = quantity;
            change.sortOrder = order++;
            await(db.update(db.productVariants(), change, "id = ?", {variantId}));
        }
        return id;
    }
    // Asks for product and name together, because a name such as "Large" may occur under several
    // products. The variant must exist, as its id is read from the result directly.
    QString variantOf(const QString& productId, const QString& name) {
        return await(db.run([productId, name](Session& s) {
                   return s.selectSingle(
                       ProductVariant::table(),
                       {.where = "product_id = ? AND name = ?", .args = {productId, name}});
               }))
            ->id;
    }
    void setVariant(const QString& variantId, const ProductVariantsCompanion& change) {
        await(db.update(db.productVariants(), change, "id = ?", {variantId}));
    }
    // The date is fixed down to the millisecond, so a test does not depend on the clock. The
    // reference is passed through as given and not taken from getNextReference().
    QString start(const QString& scopeType = "full", const std::optional<QString>& scopeValue = {},
                  const QString& reference = "ST-0001") {
        return await(takes.create({.date = QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7, 250)),
                                   .notes = std::nullopt,
                                   .reference = reference,
                                   .scopeType = scopeType,
                                   .scopeValue = scopeValue}));
    }
    // Keeps the order in which getItems() returns the lines, so comparing the list checks the
    // sorting too.
    QStringList lineNames(const QString& id) {
        QStringList names;
        for (const StockTakeItem& item : await(takes.getItems(id)))
            names << item.productName;
        return names;
    }
    // Reads the lines afresh on each call and returns a copy. A line fetched before an update
    // keeps its old figures, so a test calls this again afterwards.
    StockTakeItem line(const QString& id, const QString& name) {
        for (const StockTakeItem& item : await(takes.getItems(id)))
            if (item.productName == name)
                return item;
        // Ends the whole test program, as no line could sensibly be returned; the name in the
        // message tells which one was expected.
        qFatal("no line %s", qPrintable(name));
    }
    void setTake(const QString& id, const StockTakesCompanion& change) {
        await(db.update(db.stockTakes(), change, "id = ?", {id}));
    }
    // Puts the take in the state it has once the server knows it, without a push. From then on the
    // repository queues a change for each line's count.
    void setServerId(const QString& id, const QString& serverId) {
        StockTakesCompanion change;
        change.serverId = serverId;
        setTake(id, change);
    }
    // Writes the text without the repository's checks, so a test can set up any status, even one
    // the repository gives no meaning to, such as "counting".
    void setStatus(const QString& id, const QString& status) {
        StockTakesCompanion change;
        change.status = status;
        setTake(id, change);
    }
    // Oldest first, which the tests rely on when they index the result: rows[0] is the earliest
    // change still in the queue and the last one is the newest.
    QList<SyncQueueData> queued() {
        return await(db.select(db.syncQueue(), {.orderBy = QStringLiteral("id ASC")}));
    }
    // The condition is true for every row, so the whole queue goes, whatever the status of its
    // rows.
    void clearQueue() { await(db.remove(db.syncQueue(), "1 = 1")); }
    // The text form of a refusal, or empty.
    template <class Op> QString refusal(Op op) {
        // Only a validation refusal becomes text. Any other exception leaves this helper and fails
        // the test, so an unexpected error cannot pass for a refusal.
        try {
            await(op());
        } catch (const StockTakeValidationException& e) {
            return e.textForm();
        }
        return {};
    }
};

// textForm() puts this in front of the message, and the tests compare the whole text.
const QString prefix = QStringLiteral("StockTakeValidationException: ");

} // namespace

class TestStockTakeRepository : public QObject {
    Q_OBJECT

private slots:
    void referencesFollowTheLargestNumber_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList{} << "ST-0001";
        // The largest number decides, not the latest row: 41 is above 7, so the next is 42, filled
        // with zeros to four digits.
        QTest::newRow("padded to four digits") << QStringList{"ST-0041", "ST-0007"} << "ST-0042";
        // Four digits are a minimum width. 9999 + 1 gives 10000, which is written in full.
        QTest::newRow("past four digits") << QStringList{"ST-9999"} << "ST-10000";
        // The prefix may stand anywhere in the text and the number ends at the first character
        // that is not a digit: "ST-0120b" reads as 120.
        QTest::newRow("text around the number") << QStringList{"old ST-0120b"} << "ST-0121";
        // "ST-" has nothing to read and "st-0900" does not match because the prefix is
        // case-sensitive, so numbering starts at 1.
        QTest::newRow("no digits after the prefix") << QStringList{"ST-", "st-0900"} << "ST-0001";
        // A number this long does not fit in a 64-bit integer. It is ignored rather than failing
        // the call, and the 3 beside it gives 4.
        QTest::newRow("digits too long count as nothing")
            << QStringList{"ST-99999999999999999999999", "ST-0003"} << "ST-0004";
    }
    void referencesFollowTheLargestNumber() {
        QFETCH(QStringList, stored);
        QFETCH(QString, next);
        TakeFixture f;
        // Whatever their status or origin, stored references count.
        const QStringList statuses{"cancelled", "draft", "completed"};
        for (qsizetype i = 0; i < stored.size(); ++i) {
            auto row =
                StockTakesCompanion::insert(newId(), stored[i], QDateTime::currentDateTime());
            // Walks through the three statuses in turn, so the second and third stored references
            // belong to a draft and a completed take.
            row.status = statuses[i % statuses.size()];
            row.serverId = QString::number(i + 1);
            await(f.db.insert(f.db.stockTakes(), row));
        }
        QCOMPARE(await(f.takes.getNextReference()), next);
    }

    void scopesChooseTheCountedProducts_data() {
        QTest::addColumn<QString>("scopeType");
        QTest::addColumn<QString>("scopeValue");
        QTest::addColumn<QStringList>("lines");
        // In order of name, as the lines come back. "Old stock" is missing because it is inactive,
        // while "Service fee" counts although its quantity is zero.
        const QStringList all{"Apple", "Bread", "Cheese", "Service fee"};
        QTest::newRow("full") << "full"
                              << "" << all;
        QTest::newRow("an unknown scope counts everything") << "shelf"
                                                            << "" << all;
        // Bread sits in Apples, a sub-category of Fruit, so a take of Fruit leaves it out.
        QTest::newRow("category, not its sub-category") << "category"
                                                        << "fruit" << QStringList{"Apple"};
        QTest::newRow("category without a value") << "category"
                                                  << "" << QStringList{};
        // The pieces are split at commas and trimmed, and the blank one is skipped. Cheese is
        // named first, yet the lines still come out by name.
        QTest::newRow("products, blanks and an empty piece")
            << "product"
            << " cheese , ,apple " << QStringList{"Apple", "Cheese"};
        // Naming a product does not override its inactive flag, so the take is created with no
        // lines.
        QTest::newRow("products naming only an inactive one") << "product"
                                                              << "old" << QStringList{};
        QTest::newRow("products without a value") << "product"
                                                  << "" << QStringList{};
    }
    void scopesChooseTheCountedProducts() {
        QFETCH(QString, scopeType);
        QFETCH(QString, scopeValue);
        QFETCH(QStringList, lines);
        TakeFixture f;
        const QString fruit = category(f.db, "Fruit");
        const QString apples = category(f.db, "Apples", fruit);
        // The data rows are written before any product exists, so they use words such as "fruit"
        // and "cheese". This table maps each word to the id made here.
        QHash<QString, QString> ids{{"fruit", fruit}};
        ids["apple"] = f.add("Apple", 4, {.categoryId = fruit});
        // Negative stock does not keep a product out: Bread is expected in a full take.
        f.add("Bread", -2, {.categoryId = apples});
        ids["cheese"] = f.add("Cheese", 0);
        f.add("Service fee", 0);
        ids["old"] = f.add("Old stock", 3, {.categoryId = fruit, .active = false});
        // Replaces every word inside the scope value, so a list such as " cheese , ,apple " keeps
        // its blanks and its empty piece around the real ids.
        for (auto it = ids.cbegin(); it != ids.cend(); ++it)
            scopeValue.replace(it.key(), it.value());
        // Only a full take is given no scope value at all. The other scopes pass their text on
        // even when it is empty, which is the case the rows "without a value" check.
        const QString id = f.start(scopeType, scopeValue.isEmpty() && scopeType == "full"
                                                  ? std::nullopt
                                                  : std::optional(scopeValue));
        QCOMPARE(f.lineNames(id), lines);
        const StockTake take = *await(f.takes.getById(id));
        // A take is open for counting from the moment it is created; there is no separate step to
        // start it.
        QCOMPARE(take.status, QString("in_progress"));
        QCOMPARE(take.scopeType, scopeType);
        QVERIFY(!take.synced);
        // A take without lines can be cancelled or deleted but not completed.
        if (lines.isEmpty())
            QCOMPARE(f.refusal([&] { return f.takes.complete(id); }),
                     prefix + StockTakeRepository::noItems);
    }

    void variantsGetALineEachAndTheProductNone() {
        TakeFixture f;
        // Small is given before Large, so the sort order and the order by name disagree and the
        // check below can tell which one is used.
        const QString shirt = f.addWithVariants("Shirt", {{"Small", 2}, {"Large", 5}, {"Gone", 1}});
        ProductVariantsCompanion off;
        off.active = false;
        // One companion serves both products, since it only sets the active flag. Gone then gets
        // no line, although its siblings do.
        f.setVariant(f.variantOf(shirt, "Gone"), off);
        // With no active variant a product with variants gets no line.
        const QString empty = f.addWithVariants("Empty", {{"Only", 1}});
        f.setVariant(f.variantOf(empty, "Only"), off);
        const QString id = f.start();
        // Variant lines sort by their whole names, not their sort order.
        QCOMPARE(f.lineNames(id), (QStringList{"Shirt - Large", "Shirt - Small"}));
        const StockTakeItem large = f.line(id, "Shirt - Large");
        QCOMPARE(large.productId, shirt);
        QCOMPARE(large.variantId, std::optional(f.variantOf(shirt, "Large")));
        QCOMPARE(large.systemQuantity, 5.0);
        // A new line starts with a count of zero and its variance is already worked out from it: 0
        // - 5 = -5. A line nobody has counted therefore looks like one counted as empty.
        QCOMPARE(large.variance, -5.0);
    }
    // The creation is queued with the take, the product named by its server
    // id as text (42 as "42"), or by its local id without one.
    void theCreationIsQueuedWithItsLines() {
        TakeFixture f;
        // Bolts is known to the server and Nails is not, so one payload shows both ways of naming
        // a product.
        f.add("Bolts", 5, {.serverId = QString("42")});
        const QString nails = f.add("Nails", 2.5);
        const QString id =
            await(f.takes.create({.date = QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7, 250)),
                                  .notes = QString("Shelf A"),
                                  .reference = "ST-0007",
                                  .scopeType = "full",
                                  .scopeValue = std::nullopt}));
        const auto rows = f.queued();
        // The lines travel inside the take's own request and get no rows of their own.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].entityType, QString("stock_take"));
        QCOMPARE(rows[0].entityId, id);
        QCOMPARE(rows[0].operation, QString("create"));
        QCOMPARE(rows[0].endpoint, QString("/stock-take/store"));
        QCOMPARE(rows[0].method, QString("POST"));
        QCOMPARE(rows[0].priority, 1);
        // The payload is compared as text, so the order of the keys and the form of the numbers,
        // 5.0 and not 5, are part of what is checked. The date keeps its milliseconds and has no
        // zone, and a missing scope value is written as null.
        QCOMPARE(
            rows[0].payload,
            R"({"local_id":")" + id +
                R"(","reference":"ST-0007","date":"2026-03-09T14:05:07.250","notes":"Shelf A",)"
                R"("status":"in_progress","scope_type":"full","scope_value":null,"items":[)"
                R"({"product_id":"42","product_name":"Bolts","system_quantity":5.0,"counted_quantity":0.0},)"
                R"({"product_id":")" +
                nails +
                R"(","product_name":"Nails","system_quantity":2.5,"counted_quantity":0.0}]})");
        // Nothing checks the reference: two takes may share one.
        const QString again = f.start("full", {}, "ST-0007");
        QCOMPARE(await(f.takes.getById(again))->reference, QString("ST-0007"));
    }

    // The product has 5 in stock, so each variance is the count minus 5: 7 gives 2, 0 gives -5 and
    // 4.5 gives -0.5. The repository accepts a count even for a completed or cancelled take.
    void aCountSetsTheVarianceInAnyStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("counted");
        QTest::addColumn<double>("variance");
        QTest::newRow("over") << "in_progress" << 7.0 << 2.0;
        QTest::newRow("to zero") << "in_progress" << 0.0 << -5.0;
        QTest::newRow("matched, completed") << "completed" << 5.0 << 0.0;
        QTest::newRow("cancelled") << "cancelled" << 4.5 << -0.5;
    }
    void aCountSetsTheVarianceInAnyStatus() {
        QFETCH(QString, status);
        QFETCH(double, counted);
        QFETCH(double, variance);
        TakeFixture f;
        f.add("Bolts", 5);
        const QString id = f.start();
        f.setStatus(id, status);
        const QString lineId = f.line(id, "Bolts").id;
        // A count is addressed by the id of the line alone; the take is not named.
        await(f.takes.updateItemCount(lineId, counted));
        const StockTakeItem line = f.line(id, "Bolts");
        QCOMPARE(line.countedQuantity, counted);
        QCOMPARE(line.variance, variance);
        // Counting does not refresh the system quantity, which stays as it was when the take was
        // created.
        QCOMPARE(line.systemQuantity, 5.0);
        QVERIFY(!line.synced);
        // Without a server id the counts travel with the completion.
        QCOMPARE(f.queued().size(), 1);
    }

    // Once the server holds the take each line's count is queued, one change
    // for the count that stands, the variant named by its server id, or by
    // its local id while its creation is still to reach the server (the push
    // then waits for it).
    void countsAreQueuedOnlyWithAServerId() {
        TakeFixture f;
        const QString bolts = f.add("Bolts", 5, {.serverId = QString("42")});
        // "S-1" is a server id that is not a number, which shows in the payloads below.
        const QString shirt = f.addWithVariants("Shirt", {{"Large", 1}, {"Small", 1}}, "S-1");
        ProductVariantsCompanion known;
        known.serverId = QString("77");
        f.setVariant(f.variantOf(shirt, "Large"), known);
        const QString id = f.start();
        f.setServerId(id, "900");
        // Drops the creation, so that rows[0] is the first count.
        f.clearQueue();
        await(f.takes.updateItemCount(f.line(id, "Bolts").id, 1));
        await(f.takes.updateItemCount(f.line(id, "Bolts").id, 2));
        await(f.takes.updateItemCount(f.line(id, "Shirt - Large").id, 3));
        await(f.takes.updateItemCount(f.line(id, "Shirt - Small").id, 4));
        // An unknown line id is passed over: nothing is thrown and nothing is queued.
        await(f.takes.updateItemCount("no such line", 4));
        const auto rows = f.queued();
        // Five calls leave three rows. The two counts of Bolts share one, each variant has its
        // own, and the unknown line adds none.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].entityType, QString("stock_take_count"));
        // The change belongs to the line and not to the take, which is how a later count of the
        // same line finds the one still waiting.
        QCOMPARE(rows[0].entityId, f.line(id, "Bolts").id);
        QCOMPARE(rows[0].endpoint, QString("/stock-take/count"));
        QCOMPARE(rows[0].operation, QString("update"));
        // The count of 2 has replaced the 1. Server ids that read as numbers are sent as numbers,
        // 900 and 42, while the creation sends a product's id as text.
        QCOMPARE(rows[0].payload,
                 QString(R"({"stock_take_id":900,"product_id":42,"physical_quantity":2.0})"));
        QCOMPARE(rows[1].payload, QString(R"({"stock_take_id":900,"product_id":"S-1",)"
                                          R"("variant_id":77,"physical_quantity":3.0})"));
        // Small has no server id yet, so its local id stands in as text until the push can replace
        // it.
        QCOMPARE(rows[2].payload,
                 QString(R"({"stock_take_id":900,"product_id":"S-1",)"
                         R"("variant_id":")" +
                         f.variantOf(shirt, "Small") + R"(","physical_quantity":4.0})"));
        Q_UNUSED(bolts);
    }

    // A count written while the line's last count change waits takes its
    // place under a new key; one being sent, refused or sent already is
    // left as it is, and the new count follows it.
    void aNewCountTakesTheWaitingChangesPlace_data() {
        // The first column gives the state of the first change when the second count is written.
        // The other is the number of rows expected afterwards: 1 if the waiting row was reused, 2
        // if a new one was added.
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<int>("changes");
        QTest::newRow("waiting") << "pending" << 1;
        QTest::newRow("waiting after a failed try") << "pending, tried" << 1;
        QTest::newRow("being sent") << "in_progress" << 2;
        QTest::newRow("refused") << "failed" << 2;
        QTest::newRow("sent") << "completed" << 2;
    }
    void aNewCountTakesTheWaitingChangesPlace() {
        QFETCH(QString, earlier);
        QFETCH(int, changes);
        TakeFixture f;
        f.add("Bolts", 5, {.serverId = QString("42")});
        const QString id = f.start();
        f.setServerId(id, "900");
        f.clearQueue();
        const QString bolts = f.line(id, "Bolts").id;
        await(f.takes.updateItemCount(bolts, 1));
        const SyncQueueData first = f.queued().first();
        SyncQueueCompanion state;
        // Takes the part before the first comma, so "pending, tried" is stored as "pending". The
        // word after it only tells this test to add the traces of a failed try.
        state.status = earlier.section(',', 0, 0);
        if (earlier.endsWith("tried")) {
            state.retryCount = 2;
            state.errorMessage = QString("timed out");
        }
        // Writes the state directly into the row instead of running a push, so each case starts
        // from exactly the state it names.
        await(f.db.update(f.db.syncQueue(), state, "id = ?", {first.id}));
        await(f.takes.updateItemCount(bolts, 12));

        const auto rows = f.queued();
        QCOMPARE(rows.size(), changes);
        const SyncQueueData& last = rows.last();
        QCOMPARE(last.payload,
                 QString(R"({"stock_take_id":900,"product_id":42,"physical_quantity":12.0})"));
        QCOMPARE(last.status, QString("pending"));
        // An idempotency key marks repeats of one request. If the earlier try did reach the
        // server, a new count under the same key could be taken for a repeat and dropped.
        QVERIFY(last.idempotencyKey != first.idempotencyKey);
        if (changes == 1) {
            // The row is the same one, but the retries and the error belonged to the old count, so
            // both are cleared and the new count starts afresh.
            QCOMPARE(last.id, first.id);
            QCOMPARE(last.retryCount, qint64(0));
            QCOMPARE(last.errorMessage, std::nullopt);
        } else {
            // A request that may already be on its way keeps both payload and key, so what the
            // queue says was sent stays true.
            QCOMPARE(rows.first().payload, first.payload);
            QCOMPARE(rows.first().idempotencyKey, first.idempotencyKey);
        }
    }

    // Counted by typing 1 and 2 and then by +1, a line reaches the server
    // (the fake tenant server on loopback, through the push) as one count,
    // the one that stands; a count after that one was sent goes on its own.
    void oneCountReachesTheServerOnce() {
        SyncTestContext ctx;
        ctx.signIn();
        // Works on the context's own database and queue, since the engine pushes from those.
        StockTakeRepository takes(*ctx.db, *ctx.queue);
        product(*ctx.db, {.name = "Bolts", .serverId = QString("42"), .quantity = 5});
        const QString id = await(takes.create(
            {.date = QDateTime::currentDateTime(), .reference = "ST-0001", .scopeType = "full"}));
        StockTakesCompanion held;
        // Counts are queued on their own only for a take with a server id. Without it these would
        // wait for the completion and the push would send none.
        held.serverId = QString("900");
        await(ctx.db->update(ctx.db->stockTakes(), held, "id = ?", {id}));
        // Removes the creation queued a moment ago, as the take now counts as already held by the
        // server.
        await(ctx.db->remove(ctx.db->syncQueue(), "1 = 1"));
        const QString line = await(takes.getItems(id)).first().id;
        // Collects the quantities from every count request recorded so far, not just from the last
        // push, so the second check expects 13 and 14 together.
        const auto counts = [&] {
            QList<double> sent;
            for (const RecordedRequest& r :
                 ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + "/stock-take/count"))
                sent << QJsonDocument::fromJson(r.body)["physical_quantity"].toDouble();
            return sent;
        };
        // All three are written before the first push, so each replaces the one before it and only
        // 13 is left to send.
        for (double typed : {1.0, 12.0, 13.0})
            await(takes.updateItemCount(line, typed));
        await(ctx.engine().pushPending());
        QCOMPARE(counts(), QList<double>{13.0});
        // The change for 13 has been sent and can no longer be replaced, so 14 gets a change of
        // its own.
        await(takes.updateItemCount(line, 14));
        await(ctx.engine().pushPending());
        QCOMPARE(counts(), (QList<double>{13.0, 14.0}));
    }

    // An empty message means the operation is accepted, and an empty status means the take does
    // not exist. Otherwise the message is the one the repository gives for the refusal.
    void statusChangesAreRefusedByStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("complete in progress") << "in_progress"
                                              << "complete"
                                              << "";
        QTest::newRow("complete completed")
            << "completed"
            << "complete" << StockTakeRepository::onlyInProgressCompletes;
        QTest::newRow("complete draft")
            << "draft"
            << "complete" << StockTakeRepository::onlyInProgressCompletes;
        QTest::newRow("cancel in progress") << "in_progress"
                                            << "cancel"
                                            << "";
        // A draft may be cancelled, although it may not be completed.
        QTest::newRow("cancel draft") << "draft"
                                      << "cancel"
                                      << "";
        QTest::newRow("cancel completed") << "completed"
                                          << "cancel" << StockTakeRepository::completedNotCancelled;
        QTest::newRow("cancel cancelled") << "cancelled"
                                          << "cancel" << StockTakeRepository::alreadyCancelled;
        QTest::newRow("delete cancelled") << "cancelled"
                                          << "delete"
                                          << "";
        // Deleting is refused for a completed take, not allowed for a list of known statuses, so a
        // text the repository does not know does not block it.
        QTest::newRow("delete other text") << "counting"
                                           << "delete"
                                           << "";
        QTest::newRow("delete completed") << "completed"
                                          << "delete" << StockTakeRepository::completedNotDeleted;
        QTest::newRow("complete missing") << ""
                                          << "complete" << StockTakeRepository::notFound;
        QTest::newRow("cancel missing") << ""
                                        << "cancel" << StockTakeRepository::notFound;
        QTest::newRow("delete missing") << ""
                                        << "delete" << StockTakeRepository::notFound;
    }
    void statusChangesAreRefusedByStatus() {
        QFETCH(QString, status);
        QFETCH(QString, operation);
        QFETCH(QString, message);
        TakeFixture f;
        f.add("Bolts", 5);
        QString id = f.start();
        if (status.isEmpty())
            id = "missing";
        else
            f.setStatus(id, status);
        // Counted after the take is created, so its own row is included and only what the
        // operation adds would change the number.
        const int queuedBefore = int(f.queued().size());
        // The three operations return the same type, which a lambda with several return statements
        // and no stated type requires.
        const QString refused = f.refusal([&] {
            if (operation == "complete")
                return f.takes.complete(id);
            if (operation == "cancel")
                return f.takes.cancel(id);
            return f.takes.remove(id);
        });
        QCOMPARE(refused, message.isEmpty() ? QString() : prefix + message);
        if (!message.isEmpty()) {
            // A refusal must leave no trace: nothing new in the queue and, where the take exists,
            // the status it had before.
            QCOMPARE(f.queued().size(), queuedBefore);
            if (!status.isEmpty())
                QCOMPARE(await(f.takes.getById(id))->status, status);
        }
    }

    // Completing changes only the status here; the request carries the
    // counts, the take and product by server id, and the variant's.
    void aCompletionCarriesTheCountsAndLeavesStockAlone() {
        TakeFixture f;
        const QString bolts = f.add("Bolts", 5, {.serverId = QString("42")});
        const QString shirt = f.addWithVariants("Shirt", {{"Large", 3}}, "S-1");
        const QString large = f.variantOf(shirt, "Large");
        const QString id = f.start();
        f.setServerId(id, "900");
        f.clearQueue();
        await(f.takes.updateItemCount(f.line(id, "Bolts").id, 7));
        // The count has just queued a change of its own, because the take has a server id. It is
        // removed here so that only the completion remains.
        f.clearQueue();
        await(f.takes.complete(id));
        const StockTake take = *await(f.takes.getById(id));
        QCOMPARE(take.status, QString("completed"));
        QVERIFY(!take.synced);
        const auto rows = f.queued();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].endpoint, QString("/stock-take/complete"));
        QCOMPARE(rows[0].operation, QString("update"));
        QCOMPARE(rows[0].entityId, id);
        // Bolts was counted as 7 against 5, giving 2. Large was never counted, so it goes out as 0
        // against 3, giving -3. The variant id is present only for a line with a variant, and is
        // the local one here because Large has no server id.
        QCOMPARE(
            rows[0].payload,
            R"({"id":900,"status":"completed","items":[)"
            R"({"product_id":42,"system_quantity":5.0,"counted_quantity":7.0,"variance":2.0},)"
            R"({"product_id":"S-1","system_quantity":3.0,"counted_quantity":0.0,"variance":-3.0,)"
            R"("variant_id":")" +
                large + R"("}]})");
        // Reads the stock straight from the table, by name of table and row id, so the same check
        // covers products and variants.
        const auto quantity = [&](const QString& table, const QString& rowId) {
            return sqlToReal(await(f.db.run([table, rowId](Session& s) {
                return s.scalar("SELECT quantity FROM " + table + " WHERE id = ?", {rowId});
            })));
        };
        // Still 5 and not the counted 7: completing a take does not write its counts into the
        // local stock.
        QCOMPARE(quantity("products", bolts), 5.0);
        QCOMPARE(quantity("product_variants", large), 3.0);
    }

    // The push names the variant by its server id; a completion naming a
    // variant the server does not hold yet waits for it.
    void aCompletionWaitsForItsVariantsServerId() {
        SyncTestContext ctx;
        ctx.signIn();
        // Makes the fake server accept whatever is pushed and answer with success, so a request
        // that is missing later was held back and not refused.
        ctx.sync.setScript([](const RecordedRequest&) {
            return FakeSyncServer::Outcome::storedThen(
                FakeResponse::json(200, JsonObject{{"success", true}}));
        });
        const QString shirt = product(*ctx.db, {.name = "Shirt", .serverId = QString("42")});
        ProductsCompanion flag;
        flag.hasVariants = true;
        await(ctx.db->update(ctx.db->products(), flag, "id = ?", {shirt}));
        // Created without a server id, which is what the completion has to wait for.
        const QString large = variant(*ctx.db, shirt, "Large");
        StockTakeRepository takes(*ctx.db, *ctx.queue);
        const QString id = await(takes.create(
            {.date = QDateTime::currentDateTime(), .reference = "ST-0001", .scopeType = "full"}));
        StockTakesCompanion held;
        held.serverId = QString("900");
        await(ctx.db->update(ctx.db->stockTakes(), held, "id = ?", {id}));
        await(ctx.db->remove(ctx.db->syncQueue(), "1 = 1"));
        // At this point the queued completion can name the variant only by its local id.
        await(takes.complete(id));
        const QString path = FakeSyncServer::apiPrefix + "/stock-take/complete";
        await(ctx.engine().pushPending());
        // The first push leaves the completion in the queue instead of sending an id the server
        // could not know.
        QVERIFY(ctx.api.server.requestsTo(path).isEmpty());
        ProductVariantsCompanion known;
        // Stands for the variant's creation having reached the server, without pushing it.
        known.serverId = QString("77");
        await(ctx.db->update(ctx.db->productVariants(), known, "id = ?", {large}));
        // The same queued change goes out now. Nothing was completed or queued again in between.
        await(ctx.engine().pushPending());
        const auto sent = ctx.api.server.requestsTo(path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].json()["id"].toInteger(), 900);
        const auto line = sent[0].json()["items"].toArray().first().toObject();
        QCOMPARE(line["product_id"].toInteger(), 42);
        // The server id was put in when the change was pushed, as the variant did not have one
        // when it was queued.
        QCOMPARE(line["variant_id"].toInteger(), 77);
    }

    // A pull that deletes counted products leaves their lines naming them,
    // and their variants, by their server ids; a line of a product gone that
    // the server never knew is left out. The completion goes at once, with
    // every other count.
    void aCompletionNeverWaitsForAGoneProduct() {
        SyncTestContext ctx;
        ctx.signIn();
        ctx.sync.setScript([](const RecordedRequest&) {
            return FakeSyncServer::Outcome::storedThen(
                FakeResponse::json(200, JsonObject{{"success", true}}));
        });
        // Four cases in one take: Bolts stays, Nails and Shirt are deleted by the server, the
        // latter with a variant, and Local is deleted without the server ever having known it.
        product(*ctx.db, {.name = "Bolts", .serverId = QString("42"), .quantity = 5});
        product(*ctx.db, {.name = "Nails", .serverId = QString("43"), .quantity = 2});
        const QString local = product(*ctx.db, {.name = "Local", .quantity = 1});
        const QString shirt = product(*ctx.db, {.name = "Shirt", .serverId = QString("44")});
        ProductsCompanion flag;
        flag.hasVariants = true;
        await(ctx.db->update(ctx.db->products(), flag, "id = ?", {shirt}));
        const QString large = variant(*ctx.db, shirt, "Large");
        ProductVariantsCompanion known;
        known.serverId = QString("77");
        await(ctx.db->update(ctx.db->productVariants(), known, "id = ?", {large}));
        StockTakeRepository takes(*ctx.db, *ctx.queue);
        const QString id = await(takes.create(
            {.date = QDateTime::currentDateTime(), .reference = "ST-0001", .scopeType = "full"}));
        StockTakesCompanion held;
        held.serverId = QString("900");
        await(ctx.db->update(ctx.db->stockTakes(), held, "id = ?", {id}));
        await(ctx.db->remove(ctx.db->syncQueue(), "1 = 1"));

        // The answer has to be in place before syncDeletions() asks for it. It names products 43
        // and 44 by their server ids, Nails and Shirt.
        ctx.api.server.on(
            "GET", FakeSyncServer::apiPrefix + "/sync/deletions",
            FakeResponse::json(
                200, JsonObject{{"deletions",
                                 JsonArray{
                                     JsonObject{{"entity_type", "products"}, {"entity_id", 43}},
                                     JsonObject{{"entity_type", "products"}, {"entity_id", 44}},
                                 }},
                                {"server_time", "d-1"}}));
        DataSyncService inbound(ctx.client, *ctx.db, *ctx.timestamps);
        awaitTask(inbound.syncDeletions());
        // Removed by hand, since a list of deletions from the server cannot name a product without
        // a server id.
        await(ctx.db->remove(ctx.db->products(), "id = ?", {local}));
        // Makes sure the pull really deleted both products; otherwise the checks below would pass
        // without testing anything.
        QCOMPARE(sqlToInteger(await(ctx.db->run([](Session& s) {
                     return s.scalar(
                         "SELECT COUNT(*) FROM products WHERE server_id IN ('43', '44')");
                 }))),
                 0);
        // The line is found by the name it carries itself, so a product that is gone can still be
        // counted.
        for (const StockTakeItem& item : await(takes.getItems(id)))
            if (item.productName == "Nails")
                await(takes.updateItemCount(item.id, 3));
        await(takes.complete(id));
        await(ctx.engine().pushPending());
        const auto sent =
            ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + "/stock-take/complete");
        QCOMPARE(sent.size(), 1);
        const auto items = sent[0].json()["items"].toArray();
        // The take has four lines and Local's is left out, so the other three follow in order of
        // name: Bolts, Nails and Shirt's variant.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].toObject()["product_id"].toInteger(), 42);
        QCOMPARE(items[1].toObject()["product_id"].toInteger(), 43);
        QCOMPARE(items[1].toObject()["counted_quantity"].toDouble(), 3.0);
        QCOMPARE(items[2].toObject()["product_id"].toInteger(), 44);
        QCOMPARE(items[2].toObject()["variant_id"].toInteger(), 77);
        // The count of Nails was queued on its own, as the take has a server id, and it names the
        // deleted product as 43 as well.
        const auto counts =
            ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + "/stock-take/count");
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts[0].json()["product_id"].toInteger(), 43);
    }

    // A count is a quantity of stock: one not finite or past the bound is
    // refused and the line keeps its count.
    void countsBeyondTheBoundAreRefused() {
        TakeFixture f;
        f.add("Bolts", 5);
        const QString id = f.start();
        const QString bolts = f.line(id, "Bolts").id;
        // One value is not finite and the other is an ordinary number that is too large, so both
        // reasons for refusing are covered.
        for (const double counted : {std::numeric_limits<double>::infinity(), 1e10})
            QVERIFY_THROWS_EXCEPTION(stockUnits::QuantityOutOfRange,
                                     await(f.takes.updateItemCount(bolts, counted)));
        // Zero is what the line had from its creation, so neither call wrote anything before it
        // threw.
        QCOMPARE(f.line(id, "Bolts").countedQuantity, 0.0);
    }

    void aCancellationIsQueued() {
        TakeFixture f;
        f.add("Bolts", 5);
        const QString id = f.start();
        f.clearQueue();
        await(f.takes.cancel(id));
        QCOMPARE(await(f.takes.getById(id))->status, QString("cancelled"));
        // Cancelling keeps the lines, unlike deleting.
        QCOMPARE(f.lineNames(id), QStringList{"Bolts"});
        const auto rows = f.queued();
        QCOMPARE(rows.size(), 1);
        // The take has no server id, so the request carries its local id as text.
        QCOMPARE(rows[0].payload, R"({"id":")" + id + R"(","status":"cancelled"})");
    }

    // A take the server never had leaves with its unsent creation; one it
    // has is reported cancelled.
    void aDeleteRemovesTheTakeAndItsLines_data() {
        QTest::addColumn<QString>("serverId");
        QTest::newRow("never sent") << "";
        QTest::newRow("held by the server") << "abc";
    }
    void aDeleteRemovesTheTakeAndItsLines() {
        QFETCH(QString, serverId);
        TakeFixture f;
        f.add("Bolts", 5);
        const QString id = f.start();
        // A second take shows that deleting touches only the lines and queued rows of the take it
        // names.
        const QString other = f.start("full", {}, "ST-0002");
        if (!serverId.isEmpty()) {
            // Its creation went out when the server gave it its id.
            await(f.db.remove(f.db.syncQueue(), "entity_id = ?", {id}));
            // Not a number, so the payload below keeps it in quotes.
            f.setServerId(id, serverId);
        }
        await(f.takes.remove(id));
        QVERIFY(!await(f.takes.getById(id)));
        QVERIFY(f.lineNames(id).isEmpty());
        QCOMPARE(f.lineNames(other), QStringList{"Bolts"});
        const auto rows = f.queued();
        // Two creations were queued. For a take never sent, the delete withdraws its own and
        // leaves the other, which makes 1. For a take the server holds, the other creation is
        // joined by the report of the cancellation, which makes 2.
        QCOMPARE(rows.size(), serverId.isEmpty() ? 1 : 2);
        QCOMPARE(rows[0].entityId, other);
        if (!serverId.isEmpty()) {
            QCOMPARE(rows[1].entityId, id);
            QCOMPARE(rows[1].operation, QString("delete"));
            // The server is told through the completion address with the status "cancelled"; only
            // the queued operation is called delete.
            QCOMPARE(rows[1].endpoint, QString("/stock-take/complete"));
            QCOMPARE(rows[1].payload, QString(R"({"id":"abc","status":"cancelled"})"));
        }
    }

    void aDeleteWhileTheCreationIsBeingSentIsRefused() {
        TakeFixture f;
        f.add("Bolts", 5);
        const QString id = f.start();
        // Claiming marks the creation as being sent. From then on it cannot simply be withdrawn,
        // because the server may already be storing the take.
        QCOMPARE(await(f.queue.claimPending()).size(), 1);
        // refusal() catches only validation errors, and this one has a type of its own, so the
        // test catches it itself.
        bool refused = false;
        try {
            await(f.takes.remove(id));
        } catch (const StockTakeBeingSyncedError&) {
            refused = true;
        }
        QVERIFY(refused);
        // The take, its line and the claimed creation are all still there, so the push can finish
        // and the delete can be tried again later.
        QVERIFY(await(f.takes.getById(id)));
        QCOMPARE(f.lineNames(id), QStringList{"Bolts"});
        QCOMPARE(f.queued().size(), 1);
    }

    void withItemsCountsMatchedAndVarianceLines() {
        TakeFixture f;
        f.add("Zero", 0);
        f.add("Five", 5);
        f.add("Three", 3);
        const QString id = f.start();
        // Only Five is counted. Zero matches without a count because 0 - 0 is 0, and Three keeps
        // its variance of -3, which gives two matched lines and one that differs.
        await(f.takes.updateItemCount(f.line(id, "Five").id, 5));
        const StockTakeWithItems report = *await(f.takes.getWithItems(id));
        QCOMPARE(report.totalItems(), 3);
        QCOMPARE(report.matchedItems(), 2);
        QCOMPARE(report.varianceItems(), 1);
        // The figures asked for on their own must agree with those worked out from the loaded
        // lines.
        QCOMPARE(await(f.takes.getCountFigures(id)),
                 (StockTakeCountFigures{.total = 3, .matched = 2}));
        QVERIFY(!await(f.takes.getWithItems("missing")));
    }

    void theListFiltersByStatusNewestFirst() {
        TakeFixture f;
        const auto at = [&](const QString& reference, int day, const QString& status) {
            auto row = StockTakesCompanion::insert(newId(), reference,
                                                   QDateTime(QDate(2026, 1, day), QTime(9, 0)));
            row.status = status;
            await(f.db.insert(f.db.stockTakes(), row));
        };
        // The days run 1, 3, 2, so the order by date differs both from the order of the references
        // and from the order in which the rows are stored.
        at("ST-0001", 1, "completed");
        at("ST-0002", 3, "draft");
        at("ST-0003", 2, "completed");
        const auto references = [&](std::optional<StockTakeStatus> status) {
            auto watch = f.takes.watchAll(status);
            QSignalSpy changed(watch.get(), &WatchBase::changed);
            // The first result may arrive later, so this waits for the signal only when there is
            // no value yet. The spy is attached beforehand so that the signal is seen.
            if (!watch->value())
                changed.wait(kTestWaitMs);
            QStringList list;
            // If no value came in time the list stays empty, and the comparison fails instead of
            // reading a missing value.
            for (const StockTake& take : watch->value().value_or(QList<StockTake>{}))
                list << take.reference;
            return list;
        };
        QCOMPARE(references(std::nullopt), (QStringList{"ST-0002", "ST-0003", "ST-0001"}));
        QCOMPARE(references(StockTakeStatus::completed), (QStringList{"ST-0003", "ST-0001"}));
        // An empty text is no status: every stock take.
        QCOMPARE(references(statusFromWire<StockTakeStatus>(u"")),
                 (QStringList{"ST-0002", "ST-0003", "ST-0001"}));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestStockTakeRepository)
#include "tst_stock_take_repository.moc"
