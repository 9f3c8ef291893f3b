/*
 * Runs the service item repository against a temporary database file and checks both the product
 * rows it stores and the requests it puts in the sync queue. A case writes through create, update
 * or remove, then reads the tables back directly to compare. The fixture also sets some columns,
 * such as server ids and creation times, straight in the products table; those writes add no queue
 * row, so cases can count queue rows and pick them by index. List cases go through a watch, which
 * may need the event loop before it has a value.
 */
#include "core/data/repository_support.h"
#include "core/sync/sync_queue_dao.h"
#include "features/products/data/service_item_repository.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace catalogue_records;

namespace {

// Members are built top to bottom and destroyed in reverse, and each one uses those above it, so
// their order must stay: the file outlives the database, and the database outlives the queue and
// the repository.
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    ServiceItemRepository repository{db, queue};

    // Ordering by id gives the rows in the order they were queued, which the indexes used in the
    // cases rely on.
    QList<SyncQueueData> queued() {
        return await(db.select(db.syncQueue(), {.orderBy = QStringLiteral("id ASC")}));
    }
    // The row must exist, since the result is dereferenced without a check. A removed service can
    // still be read here because removal keeps its row.
    Product stored(const QString& id) {
        return *await(db.selectSingle(db.products(), {.where = "id = ?", .args = {id}}));
    }
    // Creates through the repository, so each call also leaves one POST row in the queue. A case
    // that counts rows has to include it.
    QString service(const QString& name, const std::optional<QString>& code = {},
                    const std::optional<QString>& nameAr = {}, qint64 createdSecs = 0) {
        const QString id = await(repository.create(
            {.code = code.value_or(QString()), .name = name, .nameAr = nameAr, .sellingPrice = 5}));
        // An omitted code reaches create as an empty string, so the column is then rewritten in
        // the table itself, past the repository.
        if (!code) {
            ProductsCompanion row;
            row.code = std::nullopt;
            await(db.update(db.products(), row, "id = ?", {id}));
        }
        // Services made within one case could get nearly equal creation times. Fixed times a
        // second or more apart make the newest-first order certain: offset 3 sorts before offset
        // 2.
        ProductsCompanion when;
        when.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + createdSecs);
        await(db.update(db.products(), when, "id = ?", {id}));
        return id;
    }
    QStringList listed(std::optional<QString> search = {}) {
        auto watch = repository.watchAll(search);
        QSignalSpy spy(watch.get(), &WatchBase::changed);
        // The spy is attached before this check, so a change that arrives while waiting is seen. A
        // watch that already holds a value is read at once, without waiting for a signal that may
        // not come again.
        if (!watch->value())
            spy.wait(kTestWaitMs);
        QStringList names;
        for (const Product& p : *watch->value())
            names << p.name;
        return names;
    }
};

// Keys come back in the order they stand in the payload, not sorted, so comparing them with a list
// also fixes the field order of the request.
QStringList keysOf(const QString& payload) {
    return parseJson(payload.toUtf8()).toObject().keys();
}

} // namespace

class TestServiceItemRepository : public QObject {
    Q_OBJECT

private slots:
    void createStoresAServiceAndQueuesIt() {
        Fixture f;
        const QString id = await(f.repository.create({.code = "S-1",
                                                      .description = QString("Monthly"),
                                                      .name = "Repair",
                                                      .discount = 10,
                                                      .sellingPrice = 100.005,
                                                      .tax = 15}));
        const Product p = f.stored(id);
        QCOMPARE(p.productType, QString("service"));
        QCOMPARE(p.discountType, QString("percent"));
        QCOMPARE(p.purchasePrice, 0.0);
        QCOMPARE(p.quantity, 0.0);
        // Prices are stored with two decimals: 100.005 becomes 100.01.
        QCOMPARE(p.sellingPrice, 100.01);
        QVERIFY(p.active);
        QVERIFY(!p.synced);
        QVERIFY(!p.categoryId);
        const QList<SyncQueueData> queue = f.queued();
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue[0].method, QString("POST"));
        QCOMPARE(queue[0].endpoint, QString("/product/store"));
        QCOMPARE(queue[0].priority, 1);
        QCOMPARE(keysOf(queue[0].payload),
                 (QStringList{"local_id", "name", "name_ar", "product_code", "selling_price",
                              "purchase_price", "quantity", "tax", "discount", "discount_type",
                              "item_type", "unit_type", "category_id", "description"}));
        const JsonObject payload = parseJson(queue[0].payload.toUtf8()).toObject();
        QCOMPARE(payload["item_type"].toString(), QString("service"));
        QCOMPARE(payload["unit_type"].toString(), QString("service"));
        // Both keys are in the list compared above, so an unset value is sent as an explicit null
        // and not left out.
        QVERIFY(payload["category_id"].isNull());
        QVERIFY(payload["name_ar"].isNull());
        QCOMPARE(payload["description"].toString(), QString("Monthly"));
        // Checks the raw text, because parsing would hide how the numbers are written: a plain 0,
        // not 0.0, with the two fields side by side.
        QVERIFY(queue[0].payload.contains(R"("purchase_price":0,"quantity":0,)"));
    }

    // The update always goes out, by server id or else by local id, and
    // leaves the type, stock and activity as they were.
    void updateQueuesByServerIdOrLocalId() {
        Fixture f;
        const QString local = f.service("Wash", QString("W"));
        await(f.repository.update(local, {.code = "W2", .name = "Wash+", .sellingPrice = 9}));
        // Written straight to the table, as if the server had already answered the create. It adds
        // nothing to the queue.
        ProductsCompanion server;
        server.serverId = QString("77");
        const QString known = f.service("Iron", QString("I"));
        await(f.db.update(f.db.products(), server, "id = ?", {known}));
        await(f.repository.update(known, {.code = "I", .name = "Iron", .sellingPrice = 3}));

        // The four rows are, in order: create Wash, update Wash, create Iron, update Iron. Indexes
        // 1 and 3 are therefore the two updates.
        const QList<SyncQueueData> queue = f.queued();
        QCOMPARE(queue.size(), 4);
        QCOMPARE(queue[1].method, QString("PUT"));
        QCOMPARE(queue[1].endpoint, QString("/product/update"));
        // Unlike the create request, an update names the record by "id" instead of "local_id" and
        // leaves out "quantity" and "unit_type".
        QCOMPARE(keysOf(queue[1].payload),
                 (QStringList{"id", "name", "name_ar", "product_code", "selling_price",
                              "purchase_price", "tax", "discount", "discount_type", "item_type",
                              "category_id", "description"}));
        QCOMPARE(parseJson(queue[1].payload.toUtf8())["id"].toString(), local);
        QCOMPARE(parseJson(queue[3].payload.toUtf8())["id"].toString(), QString("77"));
        const Product p = f.stored(local);
        QCOMPARE(p.name, QString("Wash+"));
        QCOMPARE(p.productType, QString("service"));
        QVERIFY(p.active);
        // An unknown id is refused before anything is queued, so the count stays at 4.
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.repository.update("nope", {.name = "x"})));
        QCOMPARE(f.queued().size(), 4);
    }

    void deleteQueuesAtPriorityTwo_data() {
        QTest::addColumn<std::optional<QString>>("serverId");
        QTest::newRow("with a server id") << std::optional<QString>("55");
        QTest::newRow("without a server id") << std::optional<QString>();
    }
    void deleteQueuesAtPriorityTwo() {
        QFETCH(std::optional<QString>, serverId);
        Fixture f;
        const QString id = f.service("Wash", QString("W"));
        if (serverId) {
            ProductsCompanion row;
            row.serverId = *serverId;
            await(f.db.update(f.db.products(), row, "id = ?", {id}));
        }
        await(f.repository.remove(id));
        // Removal is soft: the row stays with active cleared and getById still finds it, while the
        // list drops it.
        QVERIFY(!f.stored(id).active);
        QVERIFY(await(f.repository.getById(id)).has_value());
        const SyncQueueData last = f.queued().last();
        QCOMPARE(last.method, QString("DELETE"));
        QCOMPARE(last.endpoint, QString("/product/delete"));
        QCOMPARE(last.priority, 2);
        // The whole payload is compared as text, so it must hold the id alone: "55" when the
        // server id is known, otherwise the local id.
        QCOMPARE(last.payload, QStringLiteral(R"({"id":"%1"})").arg(serverId.value_or(id)));
        QVERIFY(f.listed().isEmpty());
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.repository.remove("nope")));
    }

    void listShowsActiveServicesNewestFirstAndSearches_data() {
        QTest::addColumn<std::optional<QString>>("search");
        QTest::addColumn<QStringList>("names");
        // Creation offsets 3, 2 and 1 give this order. The removed "Ironing" has offset 4 and
        // would come first if inactive services were listed.
        QTest::newRow("all") << std::optional<QString>() << QStringList{"Delivery", "Wash", "Iron"};
        QTest::newRow("by name, any case") << std::optional<QString>("IRO") << QStringList{"Iron"};
        QTest::newRow("by arabic name")
            << std::optional<QString>(QString::fromUtf8("غسيل")) << QStringList{"Wash"};
        QTest::newRow("by code") << std::optional<QString>("d-") << QStringList{"Delivery"};
        // A blank search is not trimmed away: it looks for a space, which none of the active
        // services contains. If it were trimmed to nothing, all three would be listed.
        QTest::newRow("blanks") << std::optional<QString>(" ") << QStringList{};
        // The underscore is not escaped and stands for any one character, so "W_s" matches the
        // "Was" in "Wash".
        QTest::newRow("wildcard") << std::optional<QString>("W_s") << QStringList{"Wash"};
    }
    void listShowsActiveServicesNewestFirstAndSearches() {
        QFETCH(std::optional<QString>, search);
        QFETCH(QStringList, names);
        Fixture f;
        f.service("Iron", {}, {}, 1);
        f.service("Wash", QString("W1"), QString::fromUtf8("غسيل"), 2);
        f.service("Delivery", QString("D-1"), {}, 3);
        // Shares both "Iron" and "D-" with the services, so the name and code searches would show
        // it if the list did not filter by type.
        product(f.db, {.name = "Iron bar", .code = QString("D-9")});
        const QString gone = f.service("Ironing", {}, {}, 4);
        await(f.repository.remove(gone));
        QCOMPARE(f.listed(search), names);
        // getById applies the type filter too: goods are not found, even by their own id.
        QVERIFY(!await(f.repository.getById(product(f.db, {.name = "Goods"}))).has_value());
    }
};

LUMORA_TEST_MAIN(TestServiceItemRepository)
#include "tst_service_item_repository.moc"
