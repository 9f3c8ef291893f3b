/*
 * Runs pulls of master data (assets, currencies, taxes, cost centers, subscription types, units,
 * contacts, accounts) against scripted server answers and checks what they leave in the local
 * database. A test builds a fresh SyncTestFixture, serves an answer for a path, runs the pull to
 * its end with awaitTask, then reads the table back. Besides the rows, many tests check the stored
 * "sync_ts_" time, which shows whether a pull counted as complete. Answers must be served before
 * the pull that reads them, and serving a path again replaces its earlier answer.
 */
#include "support/await.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QTest>

namespace {

JsonArray parseArray(const QByteArray& json) {
    return parseJson(json).toArray();
}

// Ordering by rowid gives the rows in the order they were inserted, which the tests rely on when
// they index the result. The table is captured by reference, which holds because awaitTask waits
// for the read before this function returns.
template <class T> QList<typename T::Row> rowsOf(AppDatabase& db, const T& table) {
    return awaitTask(db.run(
        [&table](Session& s) { return s.select(table, {.orderBy = QStringLiteral("rowid")}); }));
}

} // namespace

class TestMasterDataPulls : public QObject {
    Q_OBJECT

private slots:
    void fixedAssetsKeepTheirDateWhenNoneIsSent();
    void fixedAssetRemovalAndEmptyList();
    void emptyCurrencyListChangesNothing();
    void taxAndCostCenterAnswers();
    void costCenterParentsListedLater();
    void subscriptionTypeErrorsStayInThePull();
    void unitConversionTextAnswers_data();
    void unitConversionTextAnswers();
    void contactsFirstPullRemoval();
    void accountRemovalSparesSystemAndLocalRows();
    void truncatedFallbackListRemovesNoAccounts();
};

// The second answer leaves out purchase_date, and the stored 2023-05-01 must survive it. The price
// "abc" is no number and ends as 0.0. Neither answer sends a useful life or a status, so 60 months
// and "active" are defaults.
void TestMasterDataPulls::fixedAssetsKeepTheirDateWhenNoneIsSent() {
    SyncTestFixture f;
    f.serveSequence("/asset/list",
                    {listAnswer("assets", parseArray(R"([{"id": 1, "name": "Van",
                        "purchase_date": "2023-05-01", "purchase_price": "abc"}])")),
                     listAnswer("assets", parseArray(R"([{"id": 1, "name": "Van"}])"))});
    awaitTask(f.service->syncFixedAssets());
    awaitTask(f.service->syncFixedAssets());
    const auto assets = rowsOf(f.db, f.db.fixedAssets());
    QCOMPARE(assets.size(), 1);
    QCOMPARE(assets[0].purchaseDate.date(), QDate(2023, 5, 1));
    QCOMPARE(assets[0].purchasePrice, 0.0);
    QCOMPARE(assets[0].usefulLifeMonths, 60);
    QCOMPARE(assets[0].status, QString("active"));
}

// Two rows start out: "old" with server id 9 and "mine" without one. An empty list changes neither
// and stores no time. Once the list has an asset and the deletion feed names 9, "old" goes, "mine"
// stays and asset 2 is added.
void TestMasterDataPulls::fixedAssetRemovalAndEmptyList() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        for (const auto& [id, sid] :
             {std::pair{"old", QString("9")}, std::pair{"mine", QString()}}) {
            auto c = FixedAssetsCompanion::insert(id, id, QDateTime::currentDateTime(), 1.0, 1.0);
            if (!sid.isEmpty())
                c.serverId = sid;
            s.insert(FixedAsset::table(), c);
        }
    }));
    f.serve("/asset/list", listAnswer("assets", {}));
    awaitTask(f.service->syncFixedAssets());
    QCOMPARE(rowsOf(f.db, f.db.fixedAssets()).size(), 2);
    QVERIFY(!f.preferences.text("sync_ts_fixed_assets"));

    f.serveDeletions({{"fixed_assets", "9"}});
    f.serve("/asset/list", listAnswer("assets", parseArray(R"([{"id": 2}])")));
    awaitTask(f.service->syncFixedAssets());
    QStringList ids;
    for (const FixedAsset& asset : rowsOf(f.db, f.db.fixedAssets()))
        ids.append(asset.serverId.value_or("local"));
    // "mine" was inserted before asset 2, so its lower rowid puts it first. "local" stands for a
    // missing server id.
    QCOMPARE(ids, (QStringList{"local", "2"}));
}

// An empty currency list is not taken as "all currencies are gone": the stored row stays, the
// onCurrencies callback is not called and no time is stored.
void TestMasterDataPulls::emptyCurrencyListChangesNothing() {
    SyncTestFixture f;
    auto c = CurrenciesCompanion::insert("c", "SAR", "SR");
    c.serverId = QString("1");
    awaitTask(f.db.insert(f.db.currencies(), c));
    bool handedOver = false;
    f.service->onCurrencies = [&](const JsonArray&) { handedOver = true; };
    f.serve("/currency/list", listAnswer("currencies", {}));
    awaitTask(f.service->syncCurrencies());
    QVERIFY(!handedOver);
    QCOMPARE(rowsOf(f.db, f.db.currencies()).size(), 1);
    QVERIFY(!f.preferences.text("sync_ts_currencies"));
    const auto query = f.requestsTo("/currency/list").front().query;
    QCOMPARE(query.queryItemValue("limit"), QString("100"));
    QCOMPARE(query.queryItemValue("offset"), QString("1"));
}

void TestMasterDataPulls::taxAndCostCenterAnswers() {
    SyncTestFixture f;
    // The tax answer is a bare empty list and leaves no stored time, while the cost center answer,
    // an object with an empty "data" list, does store one.
    f.serve("/tax-configurations", FakeResponse::json(200, JsonArray{}));
    f.serve("/cost-centers/list", FakeResponse::json(200, JsonObject{{"data", JsonArray{}}}));
    awaitTask(f.service->syncTaxConfigurations());
    awaitTask(f.service->syncCostCenters());
    QVERIFY(!f.preferences.text("sync_ts_tax_configurations"));
    QVERIFY(f.preferences.text("sync_ts_cost_centers"));
    const auto taxQuery = f.requestsTo("/tax-configurations").front().query;
    QCOMPARE(taxQuery.queryItemValue("limit"), QString("200"));
    QCOMPARE(taxQuery.queryItemValue("offset"), QString("1"));
    QVERIFY(!taxQuery.hasQueryItem("updated_since"));

    // A name object whose parts are not texts fails the pull as a whole.
    f.serve("/tax-configurations", FakeResponse::json(200, parseJson(R"({"data": [
        {"id": 1, "name": "VAT"}, {"id": 2, "name": {"en": 5}}]})")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(f.service->syncTaxConfigurations()));
    // "VAT" comes first and is valid by itself, yet it is not stored either: the error in the
    // second item leaves nothing of the answer behind.
    QCOMPARE(rowsOf(f.db, f.db.taxConfigurations()).size(), 0);
}

// The children come before their parents (3 under 2, 2 under 1), so a parent's row does not exist
// yet when its child is read. The links must still be complete after the pull.
void TestMasterDataPulls::costCenterParentsListedLater() {
    SyncTestFixture f;
    f.serveSequence("/cost-centers/list", {FakeResponse::json(200, parseJson(R"({"data": [
                        {"id": 3, "name": {"en": "Shop", "ar": "متجر"}, "parent_id": 2},
                        {"id": 2, "name": "Region", "parent_id": 1},
                        {"id": 1, "name": "Company"}]})")),
                                           FakeResponse::json(200, parseJson(R"({"data": [
                        {"id": 3, "name": "Shop"}]})"))});
    awaitTask(f.service->syncCostCenters());
    auto centers = rowsOf(f.db, f.db.costCenters());
    // Rows stand in answer order: index 0 is server id 3, index 1 is 2 and index 2 is 1. A
    // parentId holds the parent's local id, not the server's number.
    QCOMPARE(centers[0].parentId, centers[1].id);
    QCOMPARE(centers[1].parentId, centers[2].id);
    QCOMPARE(centers[0].nameAr, QString::fromUtf8("متجر"));

    // Read before the second pull, which may replace it: the second request has to carry the time
    // stored by the first.
    const QString firstPullTime = *f.preferences.text("sync_ts_cost_centers");
    awaitTask(f.service->syncCostCenters());
    centers = rowsOf(f.db, f.db.costCenters());
    // Unlike the purchase date of an asset, an Arabic name or a parent that the server no longer
    // sends is cleared.
    QVERIFY(!centers[0].nameAr);
    QVERIFY(!centers[0].parentId);
    QCOMPARE(f.requestsTo("/cost-centers/list").back().query.queryItemValue("updated_since"),
             firstPullTime);
}

// The item with id 2 has no name and gives its amount as text. The pull fails on that page but
// returns normally, where the tax pull would throw.
void TestMasterDataPulls::subscriptionTypeErrorsStayInThePull() {
    SyncTestFixture f;
    f.serve("/subscriptions/types", FakeResponse::json(200, parseJson(R"({"types": [
        {"id": 1, "name": "Monthly"}, {"id": 2, "default_amount": "50"},
        {"id": 3, "name": "Never"}]})")));
    awaitTask(f.service->syncSubscriptionTypes());
    // A page is written in one transaction: the error leaves none of it.
    QCOMPARE(rowsOf(f.db, f.db.subscriptionTypes()).size(), 0);

    f.serve("/subscriptions/types", FakeResponse::json(200, parseJson(R"({"types": [
        {"id": 1, "name": "Monthly"}, {"id": 3, "name": "Never"}]})")));
    awaitTask(f.service->syncSubscriptionTypes());
    const auto plans = rowsOf(f.db, f.db.subscriptionTypes());
    QCOMPARE(plans.size(), 2);
    QCOMPARE(plans[0].name, QString("Monthly"));
    QVERIFY(!plans[0].customFieldsSchema);

    f.serve("/subscriptions/types", FakeResponse::json(403, JsonObject{}));
    // There is nothing to check afterwards: the test passes if the refusal does not come out of
    // awaitTask as an exception.
    awaitTask(f.service->syncSubscriptionTypes());
}

// The "stored" column is the number of conversions expected in the table. The row with JSON sent
// as text/plain shows that the body counts and not its declared type, and the last row shows that
// valid JSON of the wrong shape stores nothing.
void TestMasterDataPulls::unitConversionTextAnswers_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("stored");
    QTest::newRow("HTML page") << QByteArray("\n  <!DOCTYPE html><p>down</p>")
                               << QByteArray("text/html") << 0;
    QTest::newRow("text that is not JSON") << QByteArray("oops") << QByteArray("text/plain") << 0;
    QTest::newRow("JSON sent as text")
        << QByteArray(R"({"data": [{"id": 1, "from_unit_id": 1, "to_unit_id": 2}]})")
        << QByteArray("text/plain") << 1;
    QTest::newRow("a list") << QByteArray("[1, 2]") << QByteArray("application/json") << 0;
}
void TestMasterDataPulls::unitConversionTextAnswers() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(int, stored);
    SyncTestFixture f;
    f.serve("/unit/list", listAnswer("units", parseArray(R"([{"id": 1}, {"id": 2}])")));
    f.serve("/unit/conversions", FakeResponse::text(200, body, contentType));
    // Units 1 and 2 are pulled first, so that both ends of the conversion exist locally when it
    // arrives.
    awaitTask(f.service->syncUnits());
    awaitTask(f.service->syncUnitConversions());
    QCOMPARE(rowsOf(f.db, f.db.unitConversions()).size(), stored);
}

// An empty contact list, unlike an empty asset or currency list, still completes the pull: the
// contact named by the deletion feed goes and the time is stored. "mine" has no server id and
// stays.
void TestMasterDataPulls::contactsFirstPullRemoval() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        auto gone = ContactsCompanion::insert("gone", "Gone");
        gone.serverId = QString("8");
        s.insert(Contact::table(), gone);
        s.insert(Contact::table(), ContactsCompanion::insert("mine", "Mine"));
    }));
    f.serveDeletions({{"contacts", "8"}});
    f.serve("/contacts", listAnswer("contacts", {}));
    awaitTask(f.service->syncContacts());
    const auto contacts = rowsOf(f.db, f.db.contacts());
    QCOMPARE(contacts.size(), 1);
    QCOMPARE(contacts[0].id, QString("mine"));
    QVERIFY(f.preferences.text("sync_ts_contacts"));
}

// The tree comes back empty, so none of the three accounts is in it. "gone" is removed, "system"
// is spared by isSystem although it has a server id, and "mine" is spared because it has none.
void TestMasterDataPulls::accountRemovalSparesSystemAndLocalRows() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        for (const auto& [id, sid, system] :
             {std::tuple{"gone", QString("8"), false}, std::tuple{"system", QString("9"), true},
              std::tuple{"mine", QString(), false}}) {
            auto a = AccountsCompanion::insert(id, id, id, "asset", "debit");
            if (!sid.isEmpty())
                a.serverId = sid;
            a.isSystem = system;
            s.insert(Account::table(), a);
        }
    }));
    f.serve("/accounts/tree", listAnswer("accounts", {}));
    awaitTask(f.service->syncAccounts());
    awaitTask(f.service->syncAccounts());
    QStringList ids;
    for (const Account& account : rowsOf(f.db, f.db.accounts()))
        ids.append(account.id);
    QCOMPARE(ids, (QStringList{"system", "mine"}));
    // The second pull asks for the full tree again. A list of changes alone would make unchanged
    // accounts look absent, and so removable.
    QVERIFY(!f.requestsTo("/accounts/tree").back().query.hasQueryItem("updated_since"));
}

// The closed connection on the tree makes the pull fall back to the plain list. Its 500 accounts
// may be a cut list, so being absent from it proves nothing: "kept", whose id 99999 is not among 1
// to 500, stays, which makes 501 rows.
void TestMasterDataPulls::truncatedFallbackListRemovesNoAccounts() {
    SyncTestFixture f;
    auto a = AccountsCompanion::insert("kept", "K", "K", "asset", "debit");
    a.serverId = QString("99999");
    awaitTask(f.db.insert(f.db.accounts(), a));
    JsonArray items;
    for (int i = 1; i <= 500; ++i)
        items.append(JsonObject{{"id", i}, {"code", QString::number(i)}});
    f.serve("/accounts/tree", FakeResponse::closed());
    f.serve("/accounts", listAnswer("accounts", items));
    awaitTask(f.service->syncAccounts());
    QCOMPARE(rowsOf(f.db, f.db.accounts()).size(), 501);
}

LUMORA_TEST_GUILESS_MAIN(TestMasterDataPulls)
#include "tst_master_data_pulls.moc"
