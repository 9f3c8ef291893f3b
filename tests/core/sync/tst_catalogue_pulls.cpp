/*
 * Runs the pulls of brands, units, products, variants and categories against a fake HTTP server
 * and checks the rows and pull times they leave behind. A test seeds local rows through the
 * fixture's database, registers the server's answers, awaits a sync call, then reads the tables,
 * the recorded requests and the "sync_ts_" preferences. Answers have to be registered before the
 * pull that uses them. Tests share nothing, as each builds its own fixture; inside one test the
 * database, id maps and preferences live on from pull to pull, and the tests that pull twice
 * depend on that.
 */
#include "core/api/http_failure.h"
#include "core/sync/sync_queue_dao.h"
#include "support/await.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QTest>

namespace {

JsonArray parseArray(const QByteArray& json) {
    return parseJson(json).toArray();
}

// A variant list that fits one answer, from a server that reads the page
// number: a later page is empty. (Records that all share the time told,
// answered again whatever page is asked for, could be a page cut among
// more of them.)
FakeHandler variantPages(const QByteArray& json) {
    // Parsed once and captured by value, because the handler runs for later requests, after this
    // function has returned and `json` may be gone.
    const JsonValue body = parseJson(json);
    return [body](const RecordedRequest& request) {
        // A request without an offset reads as 0, since toInt() gives 0 for empty text, so it gets
        // the full list just as offset 1 does. Offset 2 and up get an empty list with the same
        // server_time, which tells the pull that nothing was cut off.
        if (request.query.queryItemValue("offset").toInt() > 1)
            return FakeResponse::json(
                200, JsonObject{{"variants", JsonArray()}, {"server_time", body["server_time"]}});
        return FakeResponse::json(200, body);
    };
}

// The JSON text literal that holds `text`.
QByteArray jsonTextOf(const char* text) {
    // Serializing a string value adds the quotes and escapes those inside, so [{"id":7}] becomes
    // "[{\"id\":7}]". A test uses it to send a list as text where an array would be expected.
    return JsonValue(QString::fromUtf8(text)).serialize();
}

// Ids run from 1 to `count`, so they stay clear of the server id 99999 that the paging tests give
// their stale product, and a row count alone shows whether that product is still there.
JsonArray numberedProducts(int count) {
    JsonArray items;
    for (int i = 1; i <= count; ++i)
        items.append(JsonObject{{"id", i}, {"name", QStringLiteral("P%1").arg(i)}});
    return items;
}

// Keeps the order in which the requests arrived, so a comparison checks the sequence of pages as
// well as their number. A request without an offset would show as an empty string.
QStringList offsetsOf(const QList<RecordedRequest>& requests) {
    QStringList offsets;
    for (const RecordedRequest& request : requests)
        offsets.append(request.query.queryItemValue(QStringLiteral("offset")));
    return offsets;
}

// Sorted by rowid, which in SQLite follows the order of insertion here, so tests can address rows
// by index; an update leaves a row in its place. The lambda holds `table` by reference, which
// works because the task is awaited before this function returns.
template <class T> QList<typename T::Row> rowsOf(AppDatabase& db, const T& table) {
    return awaitTask(db.run(
        [&table](Session& s) { return s.select(table, {.orderBy = QStringLiteral("rowid")}); }));
}

// Passing nullopt as `serverId` makes a brand that exists only on this device, which a removal
// must spare; a value makes one that came from the server.
QString insertLocal(AppDatabase& db, const QString& id, const QString& name,
                    std::optional<QString> serverId) {
    auto c = BrandsCompanion::insert(id, name);
    c.serverId = serverId;
    awaitTask(db.insert(db.brands(), c));
    return id;
}

} // namespace

// Qt Test runs the private slots one by one. A slot ending in _data fills a table first, and the
// slot of the same name without the ending then runs once for each row. There is no init() or
// cleanup() here, so state set up in one test cannot be counted on in another.
class TestCataloguePulls : public QObject {
    Q_OBJECT
private slots:
    void brandNamesAndRules();
    void firstPullWithEmptyListRemovesServerRows();
    void fullAnswerSkipsRemoval();
    void laterPullsSendTheStoredTimeAndRemoveNothing();
    void staleMapEntryIsInsertedAnew();
    void unitFallbacks();
    void productPaging_data();
    void productPaging();
    void pageThatIsNotAnObjectLeavesThePullIncomplete();
    void failedPageKeepsTheProductsAlreadyReceived();
    void productColumnsAndLinks();
    void onlyWebPictureAddressesAreStored_data();
    void onlyWebPictureAddressesAreStored();
    void updatesClearLinksAndKeepTheLocalUnit();
    void theServersUnitIsTakenWhereNoneIsSet();
    void stockOfProductsInUnsyncedOrdersIsProtected();
    void variantsAdoptOrphansAndProtectSoldStock();
    void stockIsKeptOnlyWhileAChangeMovingItIsUnsent_data();
    void stockIsKeptOnlyWhileAChangeMovingItIsUnsent();
    void aVariantOfAProductNotHeldKeepsThePullTime();
    void emptyVariantListStoresOnlyAServerTime();
    void variantPullSwallowsClientErrors();
    void categoriesLinkParentsAndRemoveRoots();
    void emptyCategoryListChangesNothing();
};

// The two brands send the same facts in different shapes: names as an object with "en" and "ar",
// or as plain text beside "name_ar"; the id as a number or as text. Both must end in the same
// columns, with the server id held as text.
void TestCataloguePulls::brandNamesAndRules() {
    SyncTestFixture f;
    f.serve("/brand/list", listAnswer("brands", parseArray(R"([
                {"id": 17, "name": {"en": "Acme", "ar": "أكمي"}, "status": 1, "version": "3"},
                {"id": "b2", "name": "Plain", "name_ar": "سادة", "status": 0, "version": 3.0}
            ])")));
    awaitTask(f.service->syncBrands());

    const auto brands = rowsOf(f.db, f.db.brands());
    QCOMPARE(brands.size(), 2);
    QCOMPARE(brands[0].serverId, QString("17"));
    QCOMPARE(brands[0].name, QString("Acme"));
    QCOMPARE(brands[0].nameAr, QString::fromUtf8("أكمي"));
    // A version sent as the text "3" is read as 3, while the second brand's number 3.0 is not
    // taken and ends as 1. Status 1 makes a brand active and 0 inactive.
    QCOMPARE(brands[0].version, 3);
    QVERIFY(brands[0].active && brands[0].synced);
    QCOMPARE(brands[1].name, QString("Plain"));
    QCOMPARE(brands[1].nameAr, QString::fromUtf8("سادة"));
    QCOMPARE(brands[1].version, 1);
    QVERIFY(!brands[1].active);
    // The map leads from the server's id, as text, to the local row id. It has to be filled by the
    // pull itself, because later pulls look rows up through it.
    QCOMPARE(f.service->maps().brandIdMap.value("17"), brands[0].id);

    const auto query = f.requestsTo("/brand/list").front().query;
    QCOMPARE(query.queryItemValue("limit"), QString("500"));
    QCOMPARE(query.queryItemValue("offset"), QString("1"));
    // No time is stored before the first pull, so the request must ask for everything. Pages count
    // from 1, not 0, with 500 brands to a page.
    QVERIFY(!query.hasQueryItem("updated_since"));
    QVERIFY(f.preferences.text("sync_ts_brands"));
}

// The server lists no brands and reports brand 9 as deleted. The row with server id 9 goes, the
// row without a server id stays, and a pull time is stored although the list was empty.
void TestCataloguePulls::firstPullWithEmptyListRemovesServerRows() {
    SyncTestFixture f;
    insertLocal(f.db, "gone", "Gone", "9");
    insertLocal(f.db, "local", "Local", std::nullopt);
    f.serveDeletions({{"brands", "9"}});
    f.serve("/brand/list", listAnswer("brands", {}));
    awaitTask(f.service->syncBrands());

    const auto brands = rowsOf(f.db, f.db.brands());
    QCOMPARE(brands.size(), 1);
    QCOMPARE(brands[0].id, QString("local"));
    QVERIFY(f.preferences.text("sync_ts_brands"));
}

void TestCataloguePulls::fullAnswerSkipsRemoval() {
    SyncTestFixture f;
    insertLocal(f.db, "kept", "Kept", "9999");
    JsonArray items;
    for (int i = 1; i <= 500; ++i)
        items.append(JsonObject{{"id", i}, {"name", "B"}});
    // A server that answers every page with the same full list: the pull
    // cannot tell that it has every brand, so it removes nothing and keeps
    // no time.
    f.serve("/brand/list", listAnswer("brands", items));
    awaitTask(f.service->syncBrands());
    // The 500 brands pulled plus the local one with server id 9999, which the answer does not hold
    // and which must survive.
    QCOMPARE(awaitTask(f.db.run([](Session& s) { return s.count(Brand::table()); })), 501);
    // A page of 500 is full, so a second is asked for. It brings the same brands again, and the
    // pull has to stop there instead of asking without end.
    QCOMPARE(f.requestsTo("/brand/list").size(), 2);
    QVERIFY(!f.preferences.text("sync_ts_brands"));
}

void TestCataloguePulls::laterPullsSendTheStoredTimeAndRemoveNothing() {
    SyncTestFixture f;
    // The value carries a space, a slash, "?", "&" and "=" on purpose: sent without escaping, the
    // "&" would cut it short and start a new query item.
    const QString stored = QStringLiteral("2024-03-01 10:30:15.250 server/time?&=x");
    f.preferences.setText("sync_ts_units", stored);
    f.serve("/unit/list", listAnswer("units", {}));
    awaitTask(f.service->syncUnits());
    const auto request = f.requestsTo("/unit/list").front();
    // FullyDecoded is needed to compare with the raw text, as the default decoding leaves some
    // percent escapes in place.
    QCOMPARE(request.query.queryItemValue("updated_since", QUrl::FullyDecoded), stored);
    // Nothing came: nothing told of the records' clock, and the time stays.
    QCOMPARE(f.preferences.text("sync_ts_units"), std::optional(stored));
    // A unit that tells its change time moves it.
    f.serve("/unit/list", listAnswer("units", parseArray(R"([{"id": 1, "name": "Box",
                                                "updated_at": "2024-03-01 10:31:00"}])")));
    awaitTask(f.service->syncUnits());
    // The stored time is one second before the unit's own change time, 10:31:00 becoming 10:30:59.
    // The next request therefore still covers the whole second of that change, and a record
    // changed later within it is not passed over.
    QCOMPARE(f.preferences.text("sync_ts_units"), std::optional<QString>("2024-03-01 10:30:59"));
}

void TestCataloguePulls::staleMapEntryIsInsertedAnew() {
    SyncTestFixture f;
    f.serve("/brand/list", listAnswer("brands", parseArray(R"([{"id": 5, "name": "A"}])")));
    awaitTask(f.service->syncBrands());
    // Deletes the row behind the service's back, so the map still leads from "5" to a local id
    // that no longer exists. An update by that id would touch no row and the brand would be lost;
    // the second pull has to insert a new row and point the map at it.
    awaitTask(f.db.remove(f.db.brands(), "server_id = ?", {QString("5")}));
    awaitTask(f.service->syncBrands());
    const auto brands = rowsOf(f.db, f.db.brands());
    QCOMPARE(brands.size(), 1);
    QCOMPARE(f.service->maps().brandIdMap.value("5"), brands[0].id);
}

// Units come with either of two pairs of keys, "unit_type" with "unit_short_name" or "name" with
// "short_name". Each unit here has just one pair, so the test says nothing about which wins when
// both are sent.
void TestCataloguePulls::unitFallbacks() {
    SyncTestFixture f;
    f.serve("/unit/list", listAnswer("units", parseArray(R"([
        {"id": 1, "unit_type": "Box", "unit_short_name": "bx"},
        {"id": 2, "name": "Kilogram", "short_name": "kg"}])")));
    awaitTask(f.service->syncUnits());
    const auto units = rowsOf(f.db, f.db.units());
    QCOMPARE(units[0].name, QString("Box"));
    QCOMPARE(units[0].shortName, QString("bx"));
    QCOMPARE(units[1].name, QString("Kilogram"));
    QCOMPARE(units[1].shortName, QString("kg"));
}

// With 200 products to a page, 450 fill pages of 200, 200 and 50. The short third page does not
// end the list when no total is sent, so a fourth request follows and comes back empty.
void TestCataloguePulls::productPaging_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("withTotal");
    QTest::addColumn<QStringList>("offsets");
    // Without a total, the list ends with an empty page.
    QTest::newRow("450 without total") << 450 << false << QStringList{"1", "2", "3", "4"};
    QTest::newRow("400 without total") << 400 << false << QStringList{"1", "2", "3"};
    // Two full pages reach the total of 400, so the third request that the row above needs is
    // saved.
    QTest::newRow("400 with total") << 400 << true << QStringList{"1", "2"};
    // After two pages 400 of 450 are held, so a third is asked for; its 50 products reach the
    // total and no empty page is fetched.
    QTest::newRow("450 with total") << 450 << true << QStringList{"1", "2", "3"};
}

void TestCataloguePulls::productPaging() {
    QFETCH(int, count);
    QFETCH(bool, withTotal);
    QFETCH(QStringList, offsets);
    SyncTestFixture f;
    auto local = ProductsCompanion::insert("stale", "Stale", 1.0);
    local.serverId = QString("99999");
    awaitTask(f.db.insert(f.db.products(), local));
    // The stale product is removed because the server reports its id as deleted. That makes the
    // final row count equal `count` exactly.
    f.serveDeletions({{"products", "99999"}});
    f.serve("/product/list", pagedList("products", numberedProducts(count), withTotal));
    awaitTask(f.service->syncProducts());

    QCOMPARE(offsetsOf(f.requestsTo("/product/list")), offsets);
    for (const RecordedRequest& request : f.requestsTo("/product/list"))
        QCOMPARE(request.query.queryItemValue("limit"), QString("200"));
    // Complete pages: the stale product is removed and the time stored.
    QCOMPARE(awaitTask(f.db.run([](Session& s) { return s.count(Product::table()); })), count);
    QVERIFY(f.preferences.text("sync_ts_products"));
}

void TestCataloguePulls::pageThatIsNotAnObjectLeavesThePullIncomplete() {
    SyncTestFixture f;
    auto local = ProductsCompanion::insert("stale", "Stale", 1.0);
    local.serverId = QString("99999");
    awaitTask(f.db.insert(f.db.products(), local));
    const JsonArray items = numberedProducts(200);
    // The total of 450 against 200 received makes the pull ask for a second page, and that page is
    // a bare JSON array with no "products" to read.
    f.serveSequence("/product/list", {listAnswer("products", items, {{"total", 450}}),
                                      FakeResponse::json(200, JsonArray{1, 2})});
    awaitTask(f.service->syncProducts());
    // The 200 products of the good page plus the stale one. The broken page raises no error, but
    // the pull counts as incomplete: it removes nothing and stores no time, so the next one starts
    // from the beginning again.
    QCOMPARE(awaitTask(f.db.run([](Session& s) { return s.count(Product::table()); })), 201);
    QVERIFY(!f.preferences.text("sync_ts_products"));
}

// Products are written in groups: a page that fails still leaves the pages
// received before it written, and the error reaches the caller.
void TestCataloguePulls::failedPageKeepsTheProductsAlreadyReceived() {
    SyncTestFixture f;
    f.serveSequence("/product/list",
                    {listAnswer("products", numberedProducts(200), {{"total", 450}}),
                     FakeResponse::json(500, JsonObject{{"message", "Server Error"}})});
    // An HTTP error on a page is thrown to the caller, unlike the page of the wrong shape above,
    // which ends the pull quietly. In both cases the first 200 products stay written and no time
    // is stored.
    QVERIFY_THROWS_EXCEPTION(HttpFailure, awaitTask(f.service->syncProducts()));
    QCOMPARE(awaitTask(f.db.run([](Session& s) { return s.count(Product::table()); })), 200);
    QVERIFY(!f.preferences.text("sync_ts_products"));
}

void TestCataloguePulls::productColumnsAndLinks() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        // Local ids such as "cat7" differ from server ids such as "7", so the checks below can
        // tell a translated link from a server id copied as it came.
        for (const auto& [id, sid] : {std::pair{"cat7", "7"}, std::pair{"cat9", "9"}}) {
            auto c = CategoriesCompanion::insert(id, id);
            c.serverId = QString(sid);
            s.insert(Category::table(), c);
        }
        auto b = BrandsCompanion::insert("brand5", "B5");
        b.serverId = QString("5");
        s.insert(Brand::table(), b);
        auto c = ContactsCompanion::insert("sup3", "S3");
        c.serverId = QString("3");
        s.insert(Contact::table(), c);
    }));
    // The first product sends its category list as JSON text inside a string. CATEGORY_IDS is
    // swapped for that literal afterwards, because the escaped quotes would be hard to read inside
    // the raw string.
    f.serve("/product/list",
            listAnswer("products",
                       parseArray(QByteArray(R"([
        {"id": 1, "title": {"en": "Tea", "ar": "شاي"}, "name": "ignored",
         "category_ids": CATEGORY_IDS,
         "brand": 5, "brand_id": 99, "supplier": {"id": 3}, "selling_price": "12.5",
         "quantity": 4, "reorder_level": "2", "expiry_alert_days": "x",
         "has_variants": 1, "multi_unit_enabled": true, "expiry_date": "2030-01-02",
         "image": "a.png", "product_code": "T1"},
        {"id": 2, "name": "Fallback", "category_ids": [{"id": 0, "position": 1},
         {"id": 7, "position": 0}, {"id": 404, "position": 1}], "item_type": "service"},
        {"id": 3, "name": "Bad type", "item_type": 5},
        {"id": 4, "name": "First entry", "category_ids": [{"id": 9}]}
    ])")
                                      .replace("CATEGORY_IDS", jsonTextOf(R"([{"id":7,"position":0},
                                                            {"id":9,"position":"1"}])")))));
    awaitTask(f.service->syncProducts());

    const auto products = rowsOf(f.db, f.db.products());
    // Four items give three rows: product 3 has a number as its item_type and is left out, without
    // stopping product 4 behind it.
    QCOMPARE(products.size(), 3);
    const Product& tea = products[0];
    QCOMPARE(tea.name, QString("Tea"));
    QCOMPARE(tea.nameAr, QString::fromUtf8("شاي"));
    // The entry at position 1 is the main category and wins over the one listed first, so 9 is
    // taken and not 7. Its position is the text "1", which counts like the number.
    QCOMPARE(tea.categoryId, QString("cat9"));
    // "brand" wins over "brand_id"; the 99 would link nothing, as no brand with that server id is
    // held. The supplier comes as an object and is read by its "id".
    QCOMPARE(tea.brandId, QString("brand5"));
    QCOMPARE(tea.supplierId, QString("sup3"));
    QCOMPARE(tea.sellingPrice, 12.5);
    QCOMPARE(tea.quantity, 4.0);
    QCOMPARE(tea.reorderLevel, 2);
    // The text "x" is not a number, so the column stays null, while the text "2" for the reorder
    // level is read as 2.
    QVERIFY(!tea.expiryAlertDays);
    QVERIFY(tea.hasVariants && tea.multiUnitEnabled && tea.synced && tea.active);
    QCOMPARE(tea.expiryDate->date(), QDate(2030, 1, 2));
    // Without an item_type the product counts as "product".
    QCOMPARE(tea.productType, QString("product"));
    QCOMPARE(tea.code, QString("T1"));
    QVERIFY(!tea.unitId);
    // Main entry 404 is not held: the fallback entry links.
    QCOMPARE(products[1].categoryId, QString("cat7"));
    QCOMPARE(products[1].productType, QString("service"));
    QCOMPARE(products[2].name, QString("First entry"));
    // No entry has a position 1 here, so the first entry is used.
    QCOMPARE(products[2].categoryId, QString("cat9"));
    // The failing item still counts as pulled.
    QVERIFY(f.preferences.text("sync_ts_products"));
}

// Each "picture" is a piece of a JSON object, without braces, that the test pastes into a product.
// "stored" is the address expected in the row afterwards, or null where the pull must not keep it.
void TestCataloguePulls::onlyWebPictureAddressesAreStored_data() {
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<std::optional<QString>>("stored");
    const std::optional<QString> none;
    QTest::newRow("https") << QByteArray(R"("image_fullpath":"https://cdn.test/p/1.png")")
                           << std::optional<QString>("https://cdn.test/p/1.png");
    QTest::newRow("http, from image") << QByteArray(R"("image":"http://cdn.test/p/1.png")")
                                      << std::optional<QString>("http://cdn.test/p/1.png");
    // An unusable full path does not end the search: "image" is tried next, and here it holds a
    // web address.
    QTest::newRow("full path a file, image a web address")
        << QByteArray(R"("image_fullpath":"/home/u/p.png","image":"https://cdn.test/2.png")")
        << std::optional<QString>("https://cdn.test/2.png");
    QTest::newRow("local path") << QByteArray(R"("image_fullpath":"/home/u/.ssh/id_rsa")") << none;
    // Raw strings leave backslashes alone, so these are JSON escapes: \\\\host in the source is
    // read by the parser as \\host. The drive path below is doubled for the same reason.
    QTest::newRow("network share")
        << QByteArray(R"("image_fullpath":"\\\\host\\share\\p.png")") << none;
    QTest::newRow("drive path") << QByteArray(R"("image":"C:\\Users\\u\\p.png")") << none;
    QTest::newRow("file url") << QByteArray(R"("image":"file:///etc/passwd")") << none;
    QTest::newRow("file url to a share")
        << QByteArray(R"("image":"file://host/share/p.png")") << none;
    QTest::newRow("relative") << QByteArray(R"("image":"a.png")") << none;
    QTest::newRow("other scheme") << QByteArray(R"("image":"ftp://cdn.test/p.png")") << none;
}

// A product pulled again with an address that is not a web address loses
// the one it had.
void TestCataloguePulls::onlyWebPictureAddressesAreStored() {
    QFETCH(QByteArray, picture);
    QFETCH(std::optional<QString>, stored);
    SyncTestFixture f;
    // The first answer gives product 1 a web address. Rows that expect null therefore prove that
    // the second pull clears the column, which a single pull into an empty column could not show.
    f.serveSequence(
        "/product/list",
        {listAnswer("products",
                    parseArray(R"([{"id":1,"name":"Tea","image":"https://cdn.test/old.png"}])")),
         listAnswer("products",
                    parseArray(QByteArray(R"([{"id":1,"name":"Tea",)") + picture + "}]"))});
    awaitTask(f.service->syncProducts());
    QCOMPARE(rowsOf(f.db, f.db.products()).front().image,
             std::optional<QString>("https://cdn.test/old.png"));
    awaitTask(f.service->syncProducts());
    QCOMPARE(rowsOf(f.db, f.db.products()).front().image, stored);
}

void TestCataloguePulls::updatesClearLinksAndKeepTheLocalUnit() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        auto c = CategoriesCompanion::insert("cat7", "C");
        c.serverId = QString("7");
        s.insert(Category::table(), c);
    }));
    // Category 7 is held and 8 is not. The second pull must clear the link, since leaving it would
    // show the product under a category the server has taken it out of.
    f.serveSequence("/product/list",
                    {listAnswer("products", parseArray(R"([{"id": 1, "category": {"id": 7}}])")),
                     listAnswer("products", parseArray(R"([{"id": 1, "category": {"id": 8}}])"))});
    awaitTask(f.service->syncProducts());
    const QString id = rowsOf(f.db, f.db.products()).front().id;
    // The unit is set between the two pulls, and neither answer names one. An absent unit must not
    // be written over the local choice, while the unknown category above does clear its link.
    ProductsCompanion unit;
    unit.unitId = QString("local-unit");
    awaitTask(f.db.update(f.db.products(), unit, "id = ?", {id}));
    awaitTask(f.service->syncProducts());
    const Product product = rowsOf(f.db, f.db.products()).front();
    QVERIFY(!product.categoryId);
    QCOMPARE(product.unitId, QString("local-unit"));
}

// A product's unit from the server is the base of its conversions: a row
// without a unit takes the pulled unit's local id, a unit set locally stays,
// and a unit the pull does not hold links nothing.
void TestCataloguePulls::theServersUnitIsTakenWhereNoneIsSet() {
    SyncTestFixture f;
    // Units are pulled before products because a product names its unit by server id, 4, which can
    // be turned into a local id only once that unit is held.
    f.serve("/unit/list", listAnswer("units", parseArray(R"([{"id": 4, "unit_type": "Piece"}])")));
    awaitTask(f.service->syncUnits());
    const QString piece = rowsOf(f.db, f.db.units()).front().id;
    f.serveSequence("/product/list",
                    {listAnswer("products", parseArray(R"([{"id": 1, "name": "Tea", "unit_id": 4},
                                               {"id": 2, "name": "Salt", "unit_id": 404},
                                               {"id": 3, "name": "Soap"}])")),
                     listAnswer("products", parseArray(R"([{"id": 1, "name": "Tea", "unit_id": 4},
                                               {"id": 3, "name": "Soap", "unit_id": "4"}])"))});
    awaitTask(f.service->syncProducts());
    QList<Product> products = rowsOf(f.db, f.db.products());
    QCOMPARE(products[0].unitId, std::optional(piece));
    QVERIFY(!products[1].unitId);
    QVERIFY(!products[2].unitId);

    // Product 1 already took the pulled unit. It is now changed by hand, and the second pull sends
    // unit 4 for it again, which must lose against the local choice.
    ProductsCompanion local;
    local.unitId = QString("local-unit");
    awaitTask(f.db.update(f.db.products(), local, "id = ?", {products[0].id}));
    awaitTask(f.service->syncProducts());
    products = rowsOf(f.db, f.db.products());
    QCOMPARE(products[0].unitId, QString("local-unit"));
    // Soap had no unit after the first pull, so it takes the one now sent, and "4" as text finds
    // the same unit as the number.
    QCOMPARE(products[2].unitId, std::optional(piece));
}

void TestCataloguePulls::stockOfProductsInUnsyncedOrdersIsProtected() {
    SyncTestFixture f;
    const QByteArray first = R"([{"id": 1, "name": "A", "quantity": 10},
                                  {"id": 2, "name": "B", "quantity": 10}])";
    const QByteArray second = R"([{"id": 1, "name": "A2", "quantity": 50},
                                   {"id": 2, "name": "B2", "quantity": 50}])";
    // One answer for each of the three pulls: stock of 10 to start with, then 50 twice, once while
    // the sale is pending and once after it is marked synced.
    f.serveSequence("/product/list", {listAnswer("products", parseArray(first)),
                                      listAnswer("products", parseArray(second)),
                                      listAnswer("products", parseArray(second))});
    awaitTask(f.service->syncProducts());
    const auto products = rowsOf(f.db, f.db.products());
    // A sold 3 offline (order pending); B sold in an order already synced.
    awaitTask(f.db.run([&](Session& s) {
        for (const auto& [order, product, synced] :
             {std::tuple{"o1", products[0].id, false}, std::tuple{"o2", products[1].id, true}}) {
            auto o = OrdersCompanion::insert(order, 3.0);
            o.synced = synced;
            s.insert(Order::table(), o);
            s.insert(OrderItem::table(), OrderItemsCompanion::insert(QString(order) + "i", order,
                                                                     product, "x", 3.0, 1.0));
            // A pending order's creation waits in the queue.
            if (!synced)
                s.insert(SyncQueueData::table(),
                         SyncQueueCompanion::insert("order", order, "create", "{}", "/order/store",
                                                    "POST"));
        }
        // The sale of 3 takes the local stock from 10 to 7. The server's 50 does not know of that
        // sale yet, so taking it over would put the sold pieces back on the shelf.
        ProductsCompanion sold;
        sold.quantity = 7.0;
        s.update(Product::table(), sold, "id = ?", {products[0].id});
    }));

    awaitTask(f.service->syncProducts());
    auto after = rowsOf(f.db, f.db.products());
    // The protection covers the stock alone: the new name is taken in the same update that keeps
    // the quantity of 7.
    QCOMPARE(after[0].name, QString("A2"));
    QCOMPARE(after[0].quantity, 7.0);
    QCOMPARE(after[1].quantity, 50.0);

    // Just the order's flag changes here and its queue entry is left as it was, so the flag by
    // itself is enough to release the stock.
    OrdersCompanion synced;
    synced.synced = true;
    awaitTask(f.db.update(f.db.orders(), synced, "id = ?", {QString("o1")}));
    awaitTask(f.service->syncProducts());
    QCOMPARE(rowsOf(f.db, f.db.products())[0].quantity, 50.0);
}

// A variant whose sale waits to be sent keeps its stock and the pull time
// stays, so the next pull asks again; once the sale is sent the server's
// stock, which holds it, is taken. A variant of a product not held yet is
// skipped and keeps the pull time alike, and comes once its product is held.
void TestCataloguePulls::variantsAdoptOrphansAndProtectSoldStock() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        auto p = ProductsCompanion::insert("p", "P", 1.0);
        p.serverId = QString("10");
        s.insert(Product::table(), p);
        s.insert(ProductVariant::table(), ProductVariantsCompanion::insert("red", "p", "Red"));
        // "blue" is bound to server variant 21 and has a sale waiting, while "blue-copy" has the
        // same product and name but no server id. The pull must keep the first and drop the second
        // as a duplicate.
        auto sold = ProductVariantsCompanion::insert("blue", "p", "Blue");
        sold.serverId = QString("21");
        sold.quantity = 2.0;
        s.insert(ProductVariant::table(), sold);
        s.insert(ProductVariant::table(),
                 ProductVariantsCompanion::insert("blue-copy", "p", "Blue"));
        s.insert(Order::table(), OrdersCompanion::insert("o", 1.0));
        // The line names the variant by its local id in variantId, and that ties the waiting sale
        // to "blue" and its stock.
        auto line = OrderItemsCompanion::insert("l", "o", "p", "Blue", 1.0, 1.0);
        line.variantId = QString("blue");
        s.insert(OrderItem::table(), line);
        s.insert(SyncQueueData::table(), SyncQueueCompanion::insert("order", "o", "create", "{}",
                                                                    "/pos/place/order", "POST"));
    }));
    f.serve("/product-variant/list", variantPages(R"({
        "server_time": "2024-05-01 08:00:00",
        "variants": [
          {"id": 20, "product_id": 10, "name": "Red", "quantity": 9, "status": 1,
           "variant_attributes": {"color": "red"}},
          {"id": 21, "product_id": "10", "name": "Blue", "quantity": 9},
          {"id": 22, "product_id": 77, "name": "Lost"},
          "not an object"
        ]})"));
    awaitTask(f.service->syncProductVariants());

    auto variants = rowsOf(f.db, f.db.productVariants());
    // "red" had no server id and is adopted by variant 20 through its product and name, keeping
    // its local id; "blue" matches 21 by server id. "Lost" has no product here, the plain text
    // entry is passed over, and "blue-copy" is gone.
    QCOMPARE(variants.size(), 2);
    QCOMPARE(variants[0].id, QString("red"));
    QCOMPARE(variants[0].serverId, QString("20"));
    QCOMPARE(variants[0].quantity, 9.0);
    QVERIFY(variants[0].active);
    QCOMPARE(variants[0].variantAttributes, QString(R"({"color":"red"})"));
    QCOMPARE(variants[1].id, QString("blue"));
    QCOMPARE(variants[1].quantity, 2.0);
    // Blue comes without a status and ends inactive, while Red with status 1 is active.
    QVERIFY(!variants[1].active);
    QVERIFY(!f.preferences.text("sync_ts_product_variants"));
    // The first variant request carries no offset, unlike the brand and product pulls, which start
    // at 1.
    QVERIFY(!f.requestsTo("/product-variant/list").front().query.hasQueryItem("offset"));

    // The sale is sent, and the product of the variant skipped comes.
    awaitTask(f.db.run([](Session& s) {
        // Both the queue entry and the order's flag are set, as they would be once the server has
        // answered the sale.
        s.customStatement("UPDATE sync_queue SET status = 'completed'");
        s.customStatement("UPDATE orders SET synced = 1");
        auto lost = ProductsCompanion::insert("q", "Q", 1.0);
        lost.serverId = QString("77");
        s.insert(Product::table(), lost);
    }));
    awaitTask(f.service->syncProductVariants());
    variants = rowsOf(f.db, f.db.productVariants());
    QCOMPARE(variants.size(), 3);
    QCOMPARE(variants[1].quantity, 9.0);
    QCOMPARE(variants[2].productId, QString("q"));
    // With nothing held back or skipped, the server's own time is stored as it was sent, not moved
    // back a second as in the unit pull.
    QCOMPARE(f.preferences.text("sync_ts_product_variants"), QString("2024-05-01 08:00:00"));
}

// What keeps a product's and a variant's local stock over a pull: a change
// still to be sent (pending, in progress or failed) that moves it, named by
// its lines or, for a stock adjustment, by the product. A return moves stock
// only once approved or reversed; a change answered moves none any more.
void TestCataloguePulls::stockIsKeptOnlyWhileAChangeMovingItIsUnsent_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("state");
    // Holds the status the queue entry gets, except for "refused", which is a word of this table
    // only: the test turns it into a failed entry that has used up its retries. Plain "failed"
    // still has retries left and so still protects the stock.
    QTest::addColumn<QString>("queueStatus");
    QTest::addColumn<bool>("productKept");
    QTest::addColumn<bool>("variantKept");
    QTest::newRow("sale pending") << "order"
                                  << ""
                                  << "pending" << true << true;
    QTest::newRow("sale in progress") << "order"
                                      << ""
                                      << "in_progress" << true << true;
    QTest::newRow("sale failed") << "order"
                                 << ""
                                 << "failed" << true << true;
    QTest::newRow("sale sent") << "order"
                               << ""
                               << "completed" << false << false;
    QTest::newRow("refund pending") << "refund"
                                    << ""
                                    << "pending" << true << true;
    QTest::newRow("sales return approved") << "sales_return"
                                           << "approved"
                                           << "pending" << true << true;
    QTest::newRow("sales return reversed") << "sales_return"
                                           << "reversed"
                                           << "failed" << true << true;
    QTest::newRow("sales return draft") << "sales_return"
                                        << "draft"
                                        << "pending" << false << false;
    QTest::newRow("purchase return approved") << "purchase_return"
                                              << "approved"
                                              << "pending" << true << true;
    QTest::newRow("purchase return sent") << "purchase_return"
                                          << "approved"
                                          << "completed" << false << false;
    // An adjustment's queue entry names a product and no variant, so the product keeps its 7 while
    // the variant takes the server's 40.
    QTest::newRow("stock adjustment pending") << "stock_adjustment"
                                              << ""
                                              << "pending" << true << false;
    // Refused for good: the change never reaches the server.
    QTest::newRow("sale refused") << "order"
                                  << ""
                                  << "refused" << false << false;
    QTest::newRow("refund refused") << "refund"
                                    << ""
                                    << "refused" << false << false;
    QTest::newRow("sales return approved, refused") << "sales_return"
                                                    << "approved"
                                                    << "refused" << false << false;
    QTest::newRow("purchase return approved, refused") << "purchase_return"
                                                       << "approved"
                                                       << "refused" << false << false;
    QTest::newRow("stock adjustment refused") << "stock_adjustment"
                                              << ""
                                              << "refused" << false << false;
}

void TestCataloguePulls::stockIsKeptOnlyWhileAChangeMovingItIsUnsent() {
    QFETCH(QString, kind);
    QFETCH(QString, state);
    QFETCH(QString, queueStatus);
    QFETCH(bool, productKept);
    QFETCH(bool, variantKept);
    SyncTestFixture f;
    // Product and variant both start at 7 and the server sends 50 and 40, so each final number
    // shows whose stock it is and whether it was kept.
    awaitTask(f.db.run([&](Session& s) {
        auto p = ProductsCompanion::insert("p", "P", 1.0);
        p.serverId = QString("10");
        p.quantity = 7.0;
        s.insert(Product::table(), p);
        auto v = ProductVariantsCompanion::insert("v", "p", "V");
        v.serverId = QString("20");
        v.quantity = 7.0;
        s.insert(ProductVariant::table(), v);
        // This id is shared by the header, its line and the queue entry; the pull goes from the
        // entry to the document and on to the lines that name product and variant.
        QString document = "doc";
        // A refund has no document of its own: its queue entry points at the order, whose lines
        // name the stock it moves.
        if (kind == "order" || kind == "refund") {
            s.insert(Order::table(), OrdersCompanion::insert(document, 1.0));
            auto line = OrderItemsCompanion::insert("l", document, "p", "V", 1.0, 1.0);
            line.variantId = QString("v");
            s.insert(OrderItem::table(), line);
        } else if (kind == "sales_return") {
            auto header =
                SalesReturnsCompanion::insert(document, "SR-1", QDateTime::currentDateTime());
            header.status = state;
            s.insert(SalesReturn::table(), header);
            auto line = SalesReturnItemsCompanion::insert("l", document, "p", "V", 1.0, 1.0, 1.0);
            line.variantId = QString("v");
            s.insert(SalesReturnItem::table(), line);
        } else if (kind == "purchase_return") {
            auto header =
                PurchaseReturnsCompanion::insert(document, "PR-1", QDateTime::currentDateTime());
            header.status = state;
            s.insert(PurchaseReturn::table(), header);
            auto line =
                PurchaseReturnItemsCompanion::insert("l", document, "p", "V", 1.0, 1.0, 1.0);
            line.variantId = QString("v");
            s.insert(PurchaseReturnItem::table(), line);
        } else {
            // An adjustment has no header or lines either, so the queue entry carries the
            // product's own id.
            document = "p";
        }
        auto change = SyncQueueCompanion::insert(kind, document, "create", "{}", "/x", "POST");
        change.status = queueStatus;
        // The entry is stored as failed with retryCount at the limit. It will not be sent again,
        // so keeping the local stock for it would shut out the server's number for good.
        if (queueStatus == "refused") {
            change.status = SyncQueueDao::statusFailed;
            change.retryCount = SyncQueueDao::maxRetries;
        }
        s.insert(SyncQueueData::table(), change);
        // A sale the server took is marked synced with its answer.
        if (queueStatus == "completed")
            s.customStatement("UPDATE orders SET synced = 1");
    }));
    f.serve("/product/list", listAnswer("products", parseArray(R"([
        {"id": 10, "name": "P", "quantity": 50}])")));
    // This answer ignores the page asked for, unlike variantPages; the test looks at stock alone
    // and not at the stored pull time.
    f.serve("/product-variant/list", FakeResponse::json(200, parseJson(R"({
        "server_time": "2024-05-01 08:00:00",
        "variants": [{"id": 20, "product_id": 10, "name": "V", "quantity": 40}]})")));
    awaitTask(f.service->syncProducts());
    awaitTask(f.service->syncProductVariants());

    QCOMPARE(rowsOf(f.db, f.db.products())[0].quantity, productKept ? 7.0 : 50.0);
    QCOMPARE(rowsOf(f.db, f.db.productVariants())[0].quantity, variantKept ? 7.0 : 40.0);
}

// A variant of a product not held here is skipped and keeps the variants'
// pull time, so the next pull asks for it again; its product may come by a
// push meanwhile, after the pull read its products.
void TestCataloguePulls::aVariantOfAProductNotHeldKeepsThePullTime() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        auto p = ProductsCompanion::insert("p", "P", 1.0);
        p.serverId = QString("10");
        s.insert(Product::table(), p);
        // "q" has no server id yet, so variant 21 of server product 11 finds no product, although
        // the row it belongs to is already in the table.
        s.insert(Product::table(), ProductsCompanion::insert("q", "Q", 1.0));
    }));
    f.serve("/product-variant/list", variantPages(R"({
        "server_time": "2024-05-01 08:00:00",
        "variants": [{"id": 20, "product_id": 10, "name": "Red"},
                     {"id": 21, "product_id": 11, "name": "Blue"}]})"));
    awaitTask(f.service->syncProductVariants());
    QCOMPARE(rowsOf(f.db, f.db.productVariants()).size(), 1);
    QVERIFY(!f.preferences.text("sync_ts_product_variants"));

    // Stands for a push that gives "q" its server id between two pulls. Had the first pull stored
    // its time, the server would have had no reason to send variant 21 again.
    awaitTask(f.db.run([](Session& s) {
        s.customStatement("UPDATE products SET server_id = '11' WHERE id = 'q'");
    }));
    awaitTask(f.service->syncProductVariants());
    const auto variants = rowsOf(f.db, f.db.productVariants());
    QCOMPARE(variants.size(), 2);
    QCOMPARE(variants[1].serverId, QString("21"));
    QCOMPARE(variants[1].productId, QString("q"));
    QCOMPARE(f.preferences.text("sync_ts_product_variants"), QString("2024-05-01 08:00:00"));
}

void TestCataloguePulls::emptyVariantListStoresOnlyAServerTime() {
    SyncTestFixture f;
    // The first answer has no server_time, and the pull must not fall back on the device's clock.
    // The second sends it as the number 5, which is stored as the text "5".
    f.serveSequence("/product-variant/list",
                    {FakeResponse::json(200, parseJson(R"({"variants": []})")),
                     FakeResponse::json(200, parseJson(R"({"variants": [], "server_time": 5})"))});
    awaitTask(f.service->syncProductVariants());
    QVERIFY(!f.preferences.text("sync_ts_product_variants"));
    awaitTask(f.service->syncProductVariants());
    QCOMPARE(f.preferences.text("sync_ts_product_variants"), QString("5"));
}

void TestCataloguePulls::variantPullSwallowsClientErrors() {
    SyncTestFixture f;
    f.serve("/product-variant/list", FakeResponse::json(500, JsonObject{}));
    // A 500 must not reach the caller here: an exception out of awaitTask would fail the test. The
    // product pull does throw in that case. The time stays unset, so the next pull asks for
    // everything again.
    awaitTask(f.service->syncProductVariants());
    QVERIFY(!f.preferences.text("sync_ts_product_variants"));
}

void TestCataloguePulls::categoriesLinkParentsAndRemoveRoots() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        // Builds the chain oldRoot, oldChild, grandChild, in which only the root has a server id,
        // and a separate root known to this device alone. An empty QString stands for no server id
        // or no parent and is left unset below.
        for (const auto& [id, sid, parent] :
             {std::tuple{"oldRoot", QString("50"), QString()},
              std::tuple{"oldChild", QString(), QString("oldRoot")},
              std::tuple{"grandChild", QString(), QString("oldChild")},
              std::tuple{"localRoot", QString(), QString()}}) {
            auto c = CategoriesCompanion::insert(id, id);
            if (!sid.isEmpty())
                c.serverId = sid;
            if (!parent.isEmpty())
                c.parentId = parent;
            s.insert(Category::table(), c);
        }
    }));
    f.serveDeletions({{"categories", "50"}});
    // The child is listed before its root, so a parent link cannot be settled while the rows are
    // being read one by one; it needs the local id of a row that comes later.
    f.serve("/category/list", listAnswer("categories", parseArray(R"([
        {"id": 2, "name": "Child", "parent_id": 1, "position": 3.7},
        {"id": 1, "name": {"en": "Root", "ar": "جذر"}, "parent_id": 0, "position": "5"},
        {"id": 3, "name": "Orphan", "parent_id": 404, "position": "x"},
        {"id": 4, "name": "Text zero", "parent_id": "0"}])")));
    // The total of 1 ends each list after one page, otherwise an extra request for an empty page
    // would break the count of three below. Root 1 gets the 500, and the last answer serves both 3
    // and 4.
    f.serveSequence(
        "/sub/category/list",
        {FakeResponse::json(500, JsonObject{}),
         listAnswer("subCategories", parseArray(R"([{"id": 9, "name": "Sub"}])"), {{"total", 1}})});
    awaitTask(f.service->syncCategories());
    // Must follow the category pull, since it asks once for each root with a server id.
    // "localRoot" has none and is not asked for.
    awaitTask(f.service->syncSubcategories());

    const auto rows = rowsOf(f.db, f.db.categories());
    // Keyed by server id, because the local ids of pulled rows are made during the pull and are
    // not known here.
    QHash<QString, Category> bySid;
    QStringList ids;
    for (const Category& row : rows) {
        ids.append(row.id);
        if (row.serverId)
            bySid.insert(*row.serverId, row);
    }
    // The unreturned root and its direct child are gone; the grandchild stays.
    QVERIFY(!ids.contains("oldRoot") && !ids.contains("oldChild"));
    QVERIFY(ids.contains("grandChild") && ids.contains("localRoot"));
    QCOMPARE(bySid["2"].parentId, bySid["1"].id);
    // Positions are cut down to whole numbers, 3.7 to 3, and the text "5" is read as 5; the text
    // "x" of category 3 ends as 0.
    QCOMPARE(bySid["2"].sortOrder, 3);
    QCOMPARE(bySid["1"].sortOrder, 5);
    QCOMPARE(bySid["1"].nameAr, QString::fromUtf8("جذر"));
    // Three ways to have no parent: the number 0, the text "0", and an id, 404, that is not held.
    // Each leaves the category a root, which is why 3 and 4 are also asked for subcategories.
    QVERIFY(!bySid["1"].parentId && !bySid["3"].parentId && !bySid["4"].parentId);
    QCOMPARE(bySid["3"].sortOrder, 0);
    // Roots 1, 3 and 4 are asked for; the first fails, the others go on.
    const auto subRequests = f.requestsTo("/sub/category/list");
    QCOMPARE(subRequests.size(), 3);
    // Roots 3 and 4 both receive category 9. It stays a single row and ends under 4, the root
    // asked last.
    QCOMPARE(bySid["9"].parentId, bySid["4"].id);
    QVERIFY(f.preferences.text("sync_ts_categories"));
}

// An empty category list is not taken as news: the held root stays and no time is stored, so the
// next pull asks for the full list again. The brand pull differs and does store a time after an
// empty first answer.
void TestCataloguePulls::emptyCategoryListChangesNothing() {
    SyncTestFixture f;
    auto c = CategoriesCompanion::insert("root", "Root");
    c.serverId = QString("1");
    awaitTask(f.db.insert(f.db.categories(), c));
    f.serve("/category/list", listAnswer("categories", {}));
    awaitTask(f.service->syncCategories());
    QCOMPARE(rowsOf(f.db, f.db.categories()).size(), 1);
    QVERIFY(!f.preferences.text("sync_ts_categories"));
}

// Provides main() for this test program. The moc output is included after it because a Q_OBJECT
// class declared in a .cpp file needs its generated code in the same translation unit.
LUMORA_TEST_GUILESS_MAIN(TestCataloguePulls)
#include "tst_catalogue_pulls.moc"
