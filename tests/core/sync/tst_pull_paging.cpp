// Every list pull reads page after page: all of a kind's records arrive, the
// pull time moves only once the last page is written, and a first pull
// removes only what no page held. A page that fails in the middle leaves
// the time where it was and removes nothing.

#include "core/api/http_failure.h"
#include "support/await.h"
#include "support/paged_kinds.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QFileInfo>
#include <QTest>

namespace {

using namespace paged_kinds;

// A list served page by page: by `offset` (the page number), or, for a
// kind that goes on from the time the answer before told ("server_time"),
// from that time: record n changed at time n, and an answer cut at the limit
// tells the time of its last record. The request whose records reach past
// `failing` - 1 pages answers 500.
FakeHandler pagesOf(QString key, JsonArray items, bool cursor, int failing) {
    return [=](const RecordedRequest& request) {
        const qsizetype limit = request.query.queryItemValue("limit").toLongLong();
        qsizetype first = (request.query.queryItemValue("offset").toLongLong() - 1) * limit;
        if (cursor)
            first = std::clamp<qsizetype>(
                request.query.queryItemValue("updated_since").toLongLong(), 0, items.size());
        const qsizetype failingFirst = (failing - 1) * limit;
        if (failing > 0 && first <= failingFirst && failingFirst < first + limit)
            return FakeResponse::json(500, JsonObject{{"message", "busy"}});
        const JsonArray sent = first < items.size() ? items.mid(first, limit) : JsonArray();
        JsonObject body{{key, sent}};
        if (cursor)
            body.insert("server_time", qint64(first + sent.size()));
        else
            body.insert("total", qint64(items.size()));
        return FakeResponse::json(200, body);
    };
}

} // namespace

class TestPullPaging : public QObject {
    Q_OBJECT
private slots:
    void everyPageThenTimeAndRemoval_data();
    void everyPageThenTimeAndRemoval();
    void aFirstProductPullWritesItsLogBackBeforeItsTime_data();
    void aFirstProductPullWritesItsLogBackBeforeItsTime();
    void recordsSharingOneChangeTimeAtACut_data();
    void recordsSharingOneChangeTimeAtACut();
    void anElementThePullRefusesStillCounts_data();
    void anElementThePullRefusesStillCounts();
    void aPageThatIsNoListIsToldNotReadWhole_data();
    void aPageThatIsNoListIsToldNotReadWhole();
};

void TestPullPaging::aPageThatIsNoListIsToldNotReadWhole_data() {
    QTest::addColumn<QString>("pull");
    QTest::addColumn<int>("page");
    for (const char* pull : {"products", "product_variants"})
        for (const int page : {1, 3})
            QTest::addRow("%s, a web page for page %d", pull, page) << QString(pull) << page;
}

// A proxy that answers one page of a list with its own web page: the pages
// before it are kept, the pull time stays, and the full sync's log and
// closing state tell the kind as not read whole.
void TestPullPaging::aPageThatIsNoListIsToldNotReadWhole() {
    QFETCH(QString, pull);
    QFETCH(int, page);
    const Kind& kind = *std::find_if(pagedKinds().cbegin(), pagedKinds().cend(),
                                     [&](const Kind& k) { return k.pull == pull; });
    const bool cursor = pull == QLatin1String("product_variants");
    JsonArray items;
    for (int id = 1; id <= 2 * kind.pageSize + 50; ++id) {
        JsonObject item = parseJson(kind.extra).toObject();
        item.insert("id", id);
        item.insert("name", QString("Name %1").arg(id));
        items.append(item);
    }
    SyncTestFixture f;
    // The product the variants belong to.
    if (cursor)
        awaitTask(f.db.run([](Session& s) {
            auto product = ProductsCompanion::insert("product-1", "Tea", 1.0);
            product.serverId = QString("1");
            s.insert(Product::table(), product);
        }));
    const QString before = cursor ? "0" : "2020-01-01T00:00:00.000Z";
    f.preferences.setText("sync_ts_" + kind.timeKey, before);
    f.serveDeletions({});
    if (cursor)
        f.serve("/product/list",
                listAnswer("products", JsonArray{JsonObject{{"id", 1}, {"name", "Tea"}}}));
    int asked = 0;
    const FakeHandler pages = pagesOf(kind.listKey, items, cursor, 0);
    f.serve(kind.path, [&](const RecordedRequest& request) {
        if (++asked == page)
            return FakeResponse::text(200, "<html><body>Sign in to the network</body></html>",
                                      "text/html; charset=utf-8");
        return pages(request);
    });
    QList<std::pair<QString, std::optional<QString>>> pulls;
    f.service->onPullLog = [&](const QString& pulled, int, const std::optional<QString>& error) {
        pulls.append({pulled, error});
    };
    SyncStateHolder state;
    awaitTask(f.service->syncAll(state));

    const QString entry = cursor ? "product_variant" : "product";
    std::optional<QString> error = QStringLiteral("not logged");
    for (const auto& [pulled, told] : pulls)
        if (pulled == entry)
            error = told;
    QVERIFY(error);
    QVERIFY2(error->contains("could not be read whole"), qPrintable(*error));
    QCOMPARE(state.state().notReadWhole, std::optional(QStringList{kind.timeKey}));
    QCOMPARE(f.preferences.text("sync_ts_" + kind.timeKey), std::optional(before));
    // The pages before it; a kind read by change time asks each next page
    // from the last record of the one before.
    QCOMPARE(count(f.db, "SELECT COUNT(DISTINCT server_id) FROM " + kind.table),
             (page - 1) * (kind.pageSize - (cursor ? 1 : 0)) + (cursor && page > 1 ? 1 : 0));
}

void TestPullPaging::recordsSharingOneChangeTimeAtACut_data() {
    QTest::addColumn<int>("cap");
    QTest::addColumn<bool>("whole");
    QTest::newRow("the server sends what is asked") << 0 << true;
    QTest::newRow("the server sends at most 200 a page") << 200 << false;
}

// 250 variants changed by one statement on the server, then 30 more: the
// page cut falls among records of one change time. The pull goes on from
// one tick before the time told and drops the repeats, so none is skipped;
// a server whose pages cannot hold them all leaves the reading not whole,
// the pull time where it was.
void TestPullPaging::recordsSharingOneChangeTimeAtACut() {
    QFETCH(int, cap);
    QFETCH(bool, whole);
    struct Variant {
        qint64 id;
        QString time;
    };
    QList<Variant> variants;
    for (qint64 id = 1; id <= 250; ++id)
        variants.append({id, "2026-03-01T10:00:00.500Z"});
    for (qint64 id = 251; id <= 280; ++id)
        variants.append({id, QString("2026-03-01T10:00:01.%1Z").arg(id - 250, 3, 10, QChar('0'))});
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        auto product = ProductsCompanion::insert("product-1", "Tea", 1.0);
        product.serverId = QString("1");
        s.insert(Product::table(), product);
    }));
    f.preferences.setText("sync_ts_product_variants", "2026-03-01T09:00:00.000Z");
    // Strictly after `updated_since`, by change time then id, cut at the
    // limit; the time told is the last one sent when cut.
    f.serve("/product-variant/list", [&](const RecordedRequest& request) {
        qsizetype limit = request.query.queryItemValue("limit").toLongLong();
        if (cap > 0)
            limit = std::min<qsizetype>(limit, cap);
        const QString since = request.query.queryItemValue("updated_since");
        JsonArray page;
        QString last;
        qsizetype listed = 0;
        for (const Variant& variant : std::as_const(variants)) {
            if (variant.time <= since)
                continue;
            ++listed;
            if (page.size() < limit) {
                page.append(JsonObject{{"id", variant.id},
                                       {"product_id", 1},
                                       {"name", QString("Size %1").arg(variant.id)},
                                       {"status", 1}});
                last = variant.time;
            }
        }
        const bool cut = listed > page.size();
        return FakeResponse::json(
            200,
            JsonObject{{"variants", page}, {"server_time", cut ? last : variants.back().time}});
    });
    awaitTask(f.service->syncProductVariants());
    const qint64 known = count(f.db, "SELECT COUNT(DISTINCT server_id) FROM product_variants");
    QCOMPARE(count(f.db, "SELECT COUNT(*) FROM product_variants"), known);
    if (whole) {
        QCOMPARE(known, 280);
        QCOMPARE(f.preferences.text("sync_ts_product_variants"),
                 std::optional<QString>(variants.back().time));
    } else {
        QCOMPARE(known, 200);
        QCOMPARE(f.preferences.text("sync_ts_product_variants"),
                 std::optional<QString>("2026-03-01T09:00:00.000Z"));
    }
}

void TestPullPaging::anElementThePullRefusesStillCounts_data() {
    QTest::addColumn<QByteArray>("refused");
    QTest::newRow("a text") << QByteArray(R"("not an order")");
    QTest::newRow("a number") << QByteArray("17");
    QTest::newRow("an order without an id") << QByteArray(R"({"order_amount": 3})");
    QTest::newRow("an order whose id no record can have") << QByteArray(R"({"id": ".."})");
}

// A list of 6 under a total of 6, one element of which the pull refuses: it
// was received all the same, so the reading is whole once, and the pull
// time is stored.
void TestPullPaging::anElementThePullRefusesStillCounts() {
    QFETCH(QByteArray, refused);
    SyncTestFixture f;
    f.serve(
        "/order/list",
        FakeResponse::json(200, parseJson(R"({"orders": [{"id": 1}, {"id": 2}, )" + refused +
                                          R"(, {"id": 4}, {"id": 5}, {"id": 6}], "total": 6})")));
    awaitTask(f.service->syncOrders());
    QCOMPARE(f.requestsTo("/order/list").size(), 1);
    QCOMPARE(count(f.db, "SELECT COUNT(*) FROM orders"), 5);
    QVERIFY(f.preferences.text("sync_ts_orders").has_value());
}

// A first pull of products commits its groups into the write-ahead log
// without waiting for the disk; as it ends, whole or not, the log is written
// back into the file (which waits for the disk), so that the products stored
// are in the file itself before the pull's time is stored.
void TestPullPaging::aFirstProductPullWritesItsLogBackBeforeItsTime_data() {
    QTest::addColumn<int>("failing");
    QTest::newRow("every page") << 0;
    QTest::newRow("a page past the first group fails") << 12;
}

void TestPullPaging::aFirstProductPullWritesItsLogBackBeforeItsTime() {
    QFETCH(int, failing);
    // More than one group of 2,000 products.
    JsonArray items;
    for (int id = 1; id <= 4500; ++id)
        items.append(JsonObject{{"id", id}, {"name", QString("Name %1").arg(id)}});
    SyncTestFixture f;
    f.serve("/product/list", pagesOf("products", items, false, failing));
    QCOMPARE(pullFailed(*f.service, &DataSyncService::syncProducts), failing != 0);
    const qint64 limit =
        f.requestsTo("/product/list").value(0).query.queryItemValue("limit").toLongLong();
    QCOMPARE(count(f.db, "SELECT COUNT(*) FROM products"),
             failing ? std::min<qint64>((failing - 1) * limit, 4500) : 4500);
    QCOMPARE(f.preferences.text("sync_ts_products").has_value(), failing == 0);
    // The log holds nothing the file lacks.
    QCOMPARE(
        sqlToText(awaitTask(f.db.run([](Session& s) { return s.scalar("PRAGMA journal_mode"); }))),
        QString("wal"));
    QCOMPARE(QFileInfo(f.file.path() + "-wal").size(), 0);
}

void TestPullPaging::everyPageThenTimeAndRemoval_data() {
    addKindColumns();
    for (const Kind& kind : pagedKinds())
        addKindRow(kind, kind.row);
}

// Three pages: two full ones and a short one.
void TestPullPaging::everyPageThenTimeAndRemoval() {
    QFETCH(QString, pull);
    QFETCH(QString, path);
    QFETCH(QString, listKey);
    QFETCH(int, pageSize);
    QFETCH(QString, table);
    QFETCH(QString, timeKey);
    QFETCH(bool, removes);
    QFETCH(bool, plain);
    QFETCH(QByteArray, extra);
    const Pull run = pullNamed(pull);
    QVERIFY(run);
    const bool cursor = pull == QLatin1String("product_variants");
    const int records = 2 * pageSize + 50;
    JsonArray items;
    for (int id = 1; id <= records; ++id) {
        JsonObject item = parseJson(extra).toObject();
        item.insert("id", id);
        item.insert("name", QString("Name %1").arg(id));
        items.append(item);
    }

    SyncTestFixture f;
    // The employee the HR records name, the product the variants belong to.
    awaitTask(f.db.run([](Session& s) {
        auto contact = ContactsCompanion::insert("employee-7", "Lina");
        contact.serverId = QString("7");
        s.insert(Contact::table(), contact);
        auto product = ProductsCompanion::insert("product-1", "Tea", 1.0);
        product.serverId = QString("1");
        s.insert(Product::table(), product);
    }));
    if (path == QLatin1String("/accounts"))
        f.serve("/accounts/tree", FakeResponse::closed());
    // The server tells it deleted the record the till holds as 'gone'.
    f.serve("/sync/deletions",
            FakeResponse::json(
                200,
                JsonObject{{"deletions", JsonArray{JsonObject{{"entity_type", deletionTypeOf(pull)},
                                                              {"entity_id", "gone"}}}},
                           {"server_time", "1"}}));
    // The server's records known here, each on one row.
    const auto pulledRows = [&] {
        const QString rows =
            " FROM " + table + " WHERE server_id IS NOT NULL AND server_id <> 'gone'";
        if (count(f.db, "SELECT COUNT(*)" + rows) !=
            count(f.db, "SELECT COUNT(DISTINCT server_id)" + rows))
            return qint64(-1);
        return count(f.db, "SELECT COUNT(*)" + rows);
    };
    // A service as after a restart: its server-id maps are read anew.
    const auto restart = [&] {
        f.service =
            std::make_unique<DataSyncService>(f.client, f.db, SyncTimestamps(f.preferences));
    };
    const auto stored = [&] {
        return timeKey.isEmpty() ? std::nullopt : f.preferences.text("sync_ts_" + timeKey);
    };
    const auto gone = [&] {
        return count(f.db, "SELECT COUNT(*) FROM " + table + " WHERE server_id = 'gone'");
    };

    // Every page is read, and only then is the time stored.
    f.serve(path, pagesOf(listKey, items, cursor, 0));
    QVERIFY(!pullFailed(*f.service, run));
    // A kind read by change time asks once more: from just before the short
    // page's time, which brings nothing new.
    QCOMPARE(f.requestsTo(path).size(), cursor ? 4 : 3);
    if (!table.isEmpty())
        QCOMPARE(pulledRows(), records);
    QCOMPARE(stored().has_value(), !timeKey.isEmpty());

    // A first pull whose second page fails: the rows of the pages read stay,
    // nothing is removed, and no time is stored.
    if (!table.isEmpty())
        awaitTask(f.db.run([table](Session& s) {
            s.customUpdate("UPDATE " + table + " SET server_id = 'gone' WHERE server_id = '1'", {},
                           {table});
        }));
    restart();
    if (!timeKey.isEmpty())
        f.preferences.remove("sync_ts_" + timeKey);
    f.serve(path, pagesOf(listKey, items, cursor, 2));
    QCOMPARE(pullFailed(*f.service, run), plain);
    QVERIFY(!stored());
    if (!table.isEmpty()) {
        QCOMPARE(gone(), 1);
        QVERIFY(pulledRows() >= records - 1);
    }

    // A later pull whose second page fails keeps the time it had.
    if (!timeKey.isEmpty()) {
        const QString before = QStringLiteral("2020-01-01T00:00:00.000Z");
        f.preferences.setText("sync_ts_" + timeKey, before);
        QCOMPARE(pullFailed(*f.service, run), plain);
        QCOMPARE(stored(), std::optional(before));
        f.preferences.remove("sync_ts_" + timeKey);
    }

    // Complete again: removal (for the kinds that remove) and time.
    restart();
    f.serve(path, pagesOf(listKey, items, cursor, 0));
    QVERIFY(!pullFailed(*f.service, run));
    if (!table.isEmpty()) {
        QCOMPARE(pulledRows(), records);
        QCOMPARE(gone(), removes ? 0 : 1);
    }
    QCOMPARE(stored().has_value(), !timeKey.isEmpty());
}

LUMORA_TEST_GUILESS_MAIN(TestPullPaging)
#include "tst_pull_paging.moc"
