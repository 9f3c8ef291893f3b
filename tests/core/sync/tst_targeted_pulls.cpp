#include "support/await.h"
#include "support/sync_test_fixture.h"

#include <QTest>

namespace {

JsonArray parseArray(const QByteArray& json) {
    return parseJson(json).toArray();
}

template <class T> qint64 countOf(AppDatabase& db, const T& table) {
    return awaitTask(db.run([&table](Session& s) { return s.count(table); }));
}

void insertCategory(Session& s, const QString& id, std::optional<QString> serverId,
                    std::optional<QString> parentId) {
    auto c = CategoriesCompanion::insert(id, id);
    c.serverId = serverId;
    c.parentId = parentId;
    s.insert(Category::table(), c);
}

} // namespace

class TestTargetedPulls : public QObject {
    Q_OBJECT

private slots:
    void namesAreMatchedExactly();
    void unitsPullTheirConversionsAfterThem();
    void kindsWithoutAPullFail();
    void deletionsRemoveLocalCopies();
    void emptyDeletionsStoreOnlyTheServerTime();
    void failedEntryLeavesTheOthers();
};

void TestTargetedPulls::namesAreMatchedExactly() {
    SyncTestFixture f;
    f.serve("/product/list", listAnswer("products", {}));
    awaitTask(f.service->syncEntityByName("Products"));
    QVERIFY(f.requestsTo("/product/list").isEmpty());
    awaitTask(f.service->syncEntityByName("products"));
    QCOMPARE(f.requestsTo("/product/list").size(), 1);
}

void TestTargetedPulls::unitsPullTheirConversionsAfterThem() {
    SyncTestFixture f;
    f.serve("/unit/list", FakeResponse::json(500, JsonObject{}));
    QVERIFY_THROWS_EXCEPTION(HttpFailure, awaitTask(f.service->syncEntityByName("units")));
    QVERIFY(f.requestsTo("/unit/conversions").isEmpty());

    f.serve("/unit/list", listAnswer("units", parseArray(R"([{"id": 1}, {"id": 2}])")));
    f.serve("/unit/conversions", FakeResponse::json(200, parseJson(R"({"conversions": [
        {"id": 1, "from_unit_id": 1, "to_unit_id": 2, "conversion_factor": 6}]})")));
    awaitTask(f.service->syncEntityByName("units"));
    QCOMPARE(countOf(f.db, f.db.unitConversions()), 1);
}

void TestTargetedPulls::kindsWithoutAPullFail() {
    SyncTestFixture f;
    QVERIFY_THROWS_EXCEPTION(std::logic_error, awaitTask(f.service->syncEntityByName("vouchers")));
}

void TestTargetedPulls::deletionsRemoveLocalCopies() {
    SyncTestFixture f;
    f.preferences.setText("sync_ts_deletions", "t-1");
    awaitTask(f.db.run([](Session& s) {
        auto p = ProductsCompanion::insert("p", "P", 1.0);
        p.serverId = QString("42");
        s.insert(Product::table(), p);
        s.insert(ProductVariant::table(), ProductVariantsCompanion::insert("v", "p", "V"));
        insertCategory(s, "root", "7", std::nullopt);
        insertCategory(s, "child", std::nullopt, "root");
        insertCategory(s, "grandchild", std::nullopt, "child");
        auto o = OrdersCompanion::insert("o", 5.0);
        o.serverId = QString("9");
        s.insert(Order::table(), o);
        s.insert(OrderItem::table(), OrderItemsCompanion::insert("i", "o", "p", "P", 1.0, 5.0));
    }));
    f.serve("/sync/deletions", FakeResponse::json(200, parseJson(R"({"deletions": [
        {"entity_type": "products", "entity_id": 42},
        {"entity_type": "categories", "entity_id": "7"},
        {"entity_type": "orders", "entity_id": 9},
        {"entity_type": "fixed_assets", "entity_id": 1},
        {"entity_id": 3}], "server_time": "t-2"})")));
    awaitTask(f.service->syncDeletions());

    QCOMPARE(f.requestsTo("/sync/deletions").front().query.queryItemValue("since"), QString("t-1"));
    QCOMPARE(countOf(f.db, f.db.products()), 0);
    QCOMPARE(countOf(f.db, f.db.productVariants()), 1);
    QCOMPARE(countOf(f.db, f.db.categories()), 1);
    QCOMPARE(countOf(f.db, f.db.orders()), 0);
    QCOMPARE(countOf(f.db, f.db.orderItems()), 0);
    QCOMPARE(f.preferences.text("sync_ts_deletions"), QString("t-2"));
}

void TestTargetedPulls::emptyDeletionsStoreOnlyTheServerTime() {
    SyncTestFixture f;
    f.serveSequence("/sync/deletions",
                    {FakeResponse::json(200, parseJson(R"({"deletions": []})")),
                     FakeResponse::json(200, parseJson(R"({"server_time": 17})"))});
    awaitTask(f.service->syncDeletions());
    QVERIFY(!f.requestsTo("/sync/deletions").front().query.hasQueryItem("since"));
    QVERIFY(!f.preferences.text("sync_ts_deletions"));
    awaitTask(f.service->syncDeletions());
    QCOMPARE(f.preferences.text("sync_ts_deletions"), QString("17"));
}

void TestTargetedPulls::failedEntryLeavesTheOthers() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        for (const char* id : {"v1", "v2"}) {
            auto v = VouchersCompanion::insert(id, id, "receipt", QDateTime::currentDateTime());
            v.serverId = QString("5");
            s.insert(Voucher::table(), v);
        }
        auto b = BrandsCompanion::insert("b", "B");
        b.serverId = QString("6");
        s.insert(Brand::table(), b);
    }));
    f.serve("/sync/deletions", FakeResponse::json(200, parseJson(R"({"deletions": [
        {"entity_type": "vouchers", "entity_id": 5},
        {"entity_type": "brands", "entity_id": 6}], "server_time": "t"})")));
    awaitTask(f.service->syncDeletions());
    QCOMPARE(countOf(f.db, f.db.vouchers()), 2);
    QCOMPARE(countOf(f.db, f.db.brands()), 0);
    QCOMPARE(f.preferences.text("sync_ts_deletions"), QString("t"));
}

QTEST_GUILESS_MAIN(TestTargetedPulls)
#include "tst_targeted_pulls.moc"
