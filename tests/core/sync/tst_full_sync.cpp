/*
 * Runs the whole sync against a fake server and checks what it leaves behind: database rows, pull
 * times in the preferences, published states and the pull log. One set of served answers describes
 * a tenant whose sync succeeds; the failure tests then serve single endpoints again with errors
 * before they start the run. The answers are deliberately uneven, with numbers as text, absent
 * fields and contradictory links, so the row checks pin down the fallbacks. A log attached before
 * the run collects states and pull records in order of arrival.
 */
#include "support/await.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QTcpServer>
#include <QTest>

namespace {

using namespace std::chrono_literals;

JsonArray parseArray(const QByteArray& json) {
    return parseJson(json).toArray();
}

// The JSON text literal that holds `text`.
QByteArray jsonTextOf(const char* text) {
    // Serializing a string value adds the quotes and escapes: the text ["pos"] becomes
    // "[\"pos\"]", which can be put into a JSON document as a field's value.
    return JsonValue(QString::fromUtf8(text)).serialize();
}

// An empty error means that the pull was logged as successful.
struct PullRecord {
    QString kind;
    std::optional<QString> error;
};

// The state publications of a run, and the activity records.
struct RunLog {
    // Both callbacks capture this, so a log must stay alive and in place while a sync runs, and
    // must exist before the run starts or the first states are missed.
    explicit RunLog(SyncTestFixture& f) {
        QObject::connect(&notifier, &SyncStateHolder::changed,
                         [this](const SyncState& state) { states.append(state); });
        f.service->onPullLog = [this](const QString& kind, int count,
                                      const std::optional<QString>& error) {
            // The count is 0 even for pulls that store rows. A mismatch leaves the lambda before
            // the append, so that record would also be absent from the list.
            QCOMPARE(count, 0);
            pulls.append({kind, error});
        };
    }
    // Gives the first record of the kind. A kind that was never logged yields a text instead of
    // nothing, so !errorOf(kind) proves both that the pull was logged and that it had no error.
    std::optional<QString> errorOf(const QString& kind) const {
        for (const PullRecord& record : pulls)
            if (record.kind == kind)
                return record.error;
        return QStringLiteral("no record");
    }
    SyncStateHolder notifier;
    QList<SyncState> states;
    QList<PullRecord> pulls;
};

// Human resources records of contact 3, a subscription of contact 3 to plan
// 1 with an invoice, and a voucher with a line on account 41.
void serveHrSubscriptionsAndVouchers(SyncTestFixture& f) {
    f.serve("/hr/salary/list", listAnswer("salaries", parseArray(R"([
        {"id": 1, "admin_id": 3, "basic_salary": 3000}])")));
    f.serve("/hr/attendance/list", listAnswer("attendance", parseArray(R"([
        {"id": 1, "admin_id": 3, "date": "2024-03-04"}])")));
    // The contact is named on the payroll's item, not on the payroll, so the link to check later
    // is the item's.
    f.serve("/hr/payroll/list", listAnswer("payrolls", parseArray(R"([
        {"id": 1, "month": 3, "year": 2024, "items": [{"id": 11, "admin_id": 3}]}])")));
    f.serve("/subscriptions", FakeResponse::json(200, parseJson(R"({"data": [
        {"id": 1, "contact_id": 3, "subscription_type_id": 1, "amount": 100}]})")));
    f.serve("/subscriptions/invoices", FakeResponse::json(200, parseJson(R"({"data": [
        {"id": 1, "subscription_id": 1, "amount": 100}]})")));
    f.serve("/vouchers", listAnswer("vouchers", parseArray(R"([
        {"id": 1, "voucher_no": "RV-1", "contact_id": 3, "amount": 100,
         "items": [{"account_id": 41, "debit": 100}]}])")));
}

// One document of each kind, linked to the tenant's contact 3, product 100
// and variant 200.
void serveDocuments(SyncTestFixture& f) {
    // The customer comes as a nested object here, while the purchase order below names its
    // supplier by a plain id; both must resolve to contact 3.
    f.serve("/order/list", listAnswer("orders", parseArray(R"([
        {"order_id": 900, "order_amount": 19, "customer": {"id": 3},
         "order_details": [{"product_id": 100, "variant_id": 200, "name": "Green tea"}]}])")));
    f.serve("/purchase/order/list", listAnswer("purchase_orders", parseArray(R"([
        {"id": 60, "supplier_id": 3, "items": [{"product_id": 100, "quantity": 5}]}])")));
    f.serve("/stock-take/list", listAnswer("stock_takes", parseArray(R"([
        {"id": 70, "items": [{"product_id": 100, "variant_id": 200, "physical_quantity": 18}]}])")));
    // Links back to purchase order 60 above, which must already be stored when this note is read.
    f.serve("/purchase/grn/list", listAnswer("grns", parseArray(R"([
        {"id": 80, "purchase_order_id": 60, "supplier_id": 3,
         "items": [{"product_id": 100, "quantity_received": 5}]}])")));
    f.serve("/sales-return/list", listAnswer("sales_returns", parseArray(R"([
        {"id": 90, "order_id": 900, "contact_id": 3, "items": [{"product_id": 100}]}])")));
    f.serve("/purchase-return/list", listAnswer("purchase_returns", parseArray(R"([
        {"id": 91, "supplier": {"id": 3}, "items": [{"product_id": 100}]}])")));
    // Empty lists are successful pulls too: both kinds are still logged and get their pull time.
    f.serve("/purchase/invoice/list", listAnswer("invoices", {}));
    f.serve("/purchase/payment/list", listAnswer("payments", {}));
}

// A tenant whose every endpoint answers with a small catalogue and documents.
void serveTenant(SyncTestFixture& f) {
    f.serve("/profile", FakeResponse::json(200, parseJson(R"({"id": 4, "role_id": 1})")));
    // Modules arrive in three forms: a real list, a text holding a list, and a text holding an
    // object. The placeholders are replaced by serialized texts, since the inner quotes must be
    // escaped inside the outer document.
    f.serve("/role/list",
            listAnswer("role", parseArray(QByteArray(R"([
        {"id": 1, "name": "Admin", "modules": ["pos", "reports"]},
        {"id": 10, "modules": LIST_TEXT, "status": 0},
        {"id": 7, "modules": OBJECT_TEXT}])")
                                              .replace("LIST_TEXT", jsonTextOf(R"(["pos"])"))
                                              .replace("OBJECT_TEXT", jsonTextOf(R"({"a": 1})")))));
    // Mixes number and text forms. EUR has status 1 but is_active 0 and must end up inactive, so
    // is_active wins when the two disagree.
    f.serve("/currency/list", listAnswer("currencies", parseArray(R"([
        {"id": 1, "currency_code": "SAR", "symbol": "ر.س", "name": {"en": "Riyal", "ar": "ريال"},
         "exchange_rate": 1, "decimal_places": "3", "country": "SA"},
        {"id": 2, "code": "USD", "exchange_rate": "3.75", "is_default": true, "is_active": false},
        {"id": 3, "code": "EUR", "exchange_rate": 4.1, "status": 1, "is_active": 0}])")));
    f.serve("/brand/list", listAnswer("brands", parseArray(R"([{"id": 5, "name": "Acme"}])")));
    f.serve("/unit/list", listAnswer("units", parseArray(R"([
        {"id": 1, "name": "Piece", "short_name": "pc"}, {"id": 2, "name": "Box"}])")));
    // Of these three, the second points to unit 99, which is not served, and is dropped; the third
    // has no factor and gets 1.
    f.serve("/unit/conversions", FakeResponse::json(200, parseJson(R"({"conversions": [
        {"id": 1, "from_unit_id": 1, "to_unit_id": 2, "conversion_factor": 12},
        {"id": 2, "from_unit_id": 1, "to_unit_id": 99},
        {"id": 3, "from_unit_id": 2, "to_unit_id": 1}]})")));
    f.serve("/subscriptions/types", FakeResponse::json(200, parseJson(R"({"data": [
        {"id": 1, "name": "Gym", "default_amount": 100, "default_cycle_days": 30,
         "custom_fields_schema": "abc", "is_active": 1, "sort_order": 2,
         "revenue_account_id": 40}]})")));
    f.serve("/tax-configurations", FakeResponse::json(200, parseJson(R"({"data": [
        {"id": 1, "rate": "15", "is_default": 1, "output_account_id": 41,
         "input_account_id": 404}]})")));
    // The child is listed before its parent on purpose: the link must be found whatever the order.
    f.serve("/cost-centers/list", FakeResponse::json(200, parseJson(R"({"data": [
        {"id": 2, "name": "Branch", "parent_id": 1, "sort_order": "4"},
        {"id": 1, "name": {"en": "Main", "ar": "رئيسي"}, "code": "M", "is_active": true}]})")));
    f.serve("/category/list", listAnswer("categories", parseArray(R"([
        {"id": 1, "name": "Drinks"}])")));
    f.serve("/sub/category/list", listAnswer("subCategories", parseArray(R"([
        {"id": 2, "name": "Tea"}])")));
    // Contact 4 writes its type with a capital and has a balance that is no number, to pin down
    // how strictly both are read.
    f.serve("/contacts", listAnswer("contacts", parseArray(R"([
        {"id": 3, "name": {"en": "Sam", "ar": "سام"}, "type": "customer", "is_supplier": 1,
         "mobile": "0500", "balance": "12.5", "vat_number": "300"},
        {"id": 4, "contact_name": "Walk-in", "type": "Customer", "balance": "x"}])")));
    // Account 41 sits inside 40 but claims parent 999, so the test can tell whether nesting or
    // parent_id decides. Account 42 gives its status as the text "0", account 50 as the number 0.
    f.serve("/accounts/tree", listAnswer("accounts", parseArray(R"([
        {"id": 40, "code": "4", "name": "Revenue", "type": "Revenue", "children": [
            {"id": 41, "code": "41", "name": {"ar": "مبيعات"}, "parent_id": 999, "children": [
                {"id": 42, "code": "411", "status": "0", "type": "EXPENSE"}]}]},
        {"id": 50, "code": "5", "is_system": 1, "status": 0, "nature": "credit"}])")));
    // Category 2 is the sub category Tea, not a top one, so products must be able to link to
    // either level's ids.
    f.serve("/product/list", listAnswer("products", parseArray(R"([
        {"id": 100, "name": "Green tea", "category": {"id": 2}, "brand": {"id": 5},
         "supplier_id": 3, "selling_price": 9.5, "quantity": 20, "version": 2}])")));
    f.serve("/product-variant/list", FakeResponse::json(200, parseJson(R"({"variants": [
        {"id": 200, "product_id": 100, "name": "Large", "selling_price": 12, "status": true}]})")));
    f.serve("/asset/list", listAnswer("assets", parseArray(R"([
        {"id": 1, "name": "Oven", "purchase_price": "1500.50", "useful_life_months": 36.9,
         "purchase_date": "2024-01-15", "status": 1}])")));
    serveHrSubscriptionsAndVouchers(f);
    serveDocuments(f);
}

// Rows come in rowid order, here the order in which the sync inserted them, which is what lets the
// tests name rows by index. The lambda holds the table by reference; that works because the task
// is awaited before this function returns.
template <class T> QList<typename T::Row> rowsOf(AppDatabase& db, const T& table) {
    return awaitTask(db.run(
        [&table](Session& s) { return s.select(table, {.orderBy = QStringLiteral("rowid")}); }));
}

} // namespace

// Each test builds its own fixture, so the answers it serves and the requests it counts belong to
// one run.
class TestFullSync : public QObject {
    Q_OBJECT
private slots:
    void firstFullSyncFillsTheMasterData();
    void successfulRunPublishesEveryPhase();
    void thirdRateLimitFailsTheGroup();
    void lostConnectionInAPlainPullEndsTheRun();
    void otherErrorsAreLoggedAndTheRunGoesOn();
    void aListNeverReadWholeIsToldInThePullLog();
};

// One run over the full tenant, then a check table by table. Links are compared with the local ids
// of the rows they should point to, not with the server's ids, so a link left untranslated fails
// here.
void TestFullSync::firstFullSyncFillsTheMasterData() {
    SyncTestFixture f;
    serveTenant(f);
    RunLog log(f);
    std::optional<JsonObject> profile;
    JsonArray handedCurrencies;
    f.service->onProfile = [&](const JsonObject& body) { profile = body; };
    f.service->onCurrencies = [&](const JsonArray& list) { handedCurrencies = list; };

    QVERIFY(awaitTask(f.service->syncAll(log.notifier)));

    QVERIFY(profile && (*profile)["role_id"] == JsonValue(1));
    // The callback gets the whole served list, the inactive currencies included.
    QCOMPARE(handedCurrencies.size(), 3);
    for (const PullRecord& record : log.pulls)
        QVERIFY2(!record.error, qPrintable(record.kind + ": " + record.error.value_or("")));
    QStringList kinds;
    for (const PullRecord& record : log.pulls)
        kinds.append(record.kind);
    // The order matters because later pulls look up rows stored by earlier ones: units before
    // conversions, contacts before salaries, products before variants and orders. Categories and
    // sub categories share one record, and the profile has none.
    QCOMPARE(kinds, (QStringList{"role",
                                 "currency",
                                 "brand",
                                 "unit",
                                 "unit_conversion",
                                 "subscription_type",
                                 "tax_config",
                                 "cost_center",
                                 "category",
                                 "contact",
                                 "account",
                                 "employee_salary",
                                 "attendance",
                                 "payroll",
                                 "product",
                                 "product_variant",
                                 "fixed_asset",
                                 "subscription",
                                 "subscription_invoice",
                                 "order",
                                 "purchase_order",
                                 "stock_take",
                                 "grn",
                                 "sales_return",
                                 "purchase_return",
                                 "voucher",
                                 "purchase_invoice",
                                 "supplier_payment"}));

    const auto roles = rowsOf(f.db, f.db.adminRoles());
    QCOMPARE(roles.size(), 3);
    QVERIFY(roles[0].isSystem && !roles[1].isSystem);
    // A list and a text holding a list are both stored as compact JSON text.
    QCOMPARE(roles[0].modules, QString(R"(["pos","reports"])"));
    QCOMPARE(roles[1].modules, QString(R"(["pos"])"));
    QVERIFY(!roles[1].active);
    // Role 7 has no name, so one is made from its id; its modules are an object, not a list, and
    // are stored as an empty list.
    QCOMPARE(roles[2].name, QString("Role 7"));
    QCOMPARE(roles[2].modules, QString("[]"));

    const auto currencies = rowsOf(f.db, f.db.currencies());
    QCOMPARE(currencies[0].currencyCode, QString("SAR"));
    QCOMPARE(currencies[0].currencySymbol, QString::fromUtf8("ر.س"));
    QCOMPARE(currencies[0].name, QString("Riyal"));
    QCOMPARE(currencies[0].nameAr, QString::fromUtf8("ريال"));
    QCOMPARE(currencies[0].decimalPlaces, 3);
    // SAR is stored as base without a default flag, and as active without any status field.
    QVERIFY(currencies[0].isBase && currencies[0].active);
    // USD has neither symbol nor name; its code stands in for both.
    QCOMPARE(currencies[1].currencySymbol, QString("USD"));
    QCOMPARE(currencies[1].name, QString("USD"));
    QCOMPARE(currencies[1].exchangeRate, 3.75);
    QVERIFY(currencies[1].isBase && !currencies[1].active);
    QVERIFY(!currencies[2].isBase && !currencies[2].active);

    const auto units = rowsOf(f.db, f.db.units());
    const auto conversions = rowsOf(f.db, f.db.unitConversions());
    QCOMPARE(conversions.size(), 2);
    QCOMPARE(conversions[0].fromUnitId, units[0].id);
    QCOMPARE(conversions[0].toUnitId, units[1].id);
    QCOMPARE(conversions[0].conversionFactor, 12.0);
    QCOMPARE(conversions[1].conversionFactor, 1.0);
    QCOMPARE(conversions[0].serverId, QString("1"));

    const auto plans = rowsOf(f.db, f.db.subscriptionTypes());
    QCOMPARE(plans.size(), 1);
    QCOMPARE(plans[0].defaultCycleDays, 30);
    // The plain text abc is kept as a JSON value, so the quotes are part of what is stored.
    QCOMPARE(plans[0].customFieldsSchema, QString("\"abc\""));
    // This stays the server's account id, unlike the links checked elsewhere: plans are pulled
    // before accounts.
    QCOMPARE(plans[0].revenueAccountId, QString("40"));
    QCOMPARE(plans[0].nameAr, QString(""));
    QCOMPARE(plans[0].sortOrder, 2);
    QCOMPARE(plans[0].serverId, QString("1"));
    // A run leaves no id map behind: the next one reads them anew.
    QVERIFY(f.service->maps().subscriptionTypeIdMap.isEmpty() &&
            f.service->maps().productIdMap.isEmpty() && f.service->maps().contactIdMap.isEmpty());

    // Tax configurations link the accounts stored before the run: none yet.
    const auto taxes = rowsOf(f.db, f.db.taxConfigurations());
    // The served configuration has no name, and its id takes that place.
    QCOMPARE(taxes[0].name, QString("1"));
    QCOMPARE(taxes[0].rate, 15.0);
    // The served id 41 does become an account later in this run, but too late for this pull, so
    // the link is empty.
    QCOMPARE(taxes[0].outputAccountId, QString(""));
    // Without is_active a tax configuration is inactive, whereas the first currency, also without
    // it, is active.
    QVERIFY(taxes[0].isDefault && !taxes[0].isActive);

    const auto centers = rowsOf(f.db, f.db.costCenters());
    QCOMPARE(centers[0].name, QString("Branch"));
    // A cost center without a code gets its id as code.
    QCOMPARE(centers[0].code, QString("2"));
    // Row 0 is the child, as served; its parent was stored after it and is still linked.
    QCOMPARE(centers[0].parentId, centers[1].id);
    QCOMPARE(centers[0].sortOrder, 4);
    // A missing Arabic name is null here, while for plans it is an empty text.
    QVERIFY(!centers[0].nameAr);
    QCOMPARE(centers[1].nameAr, QString::fromUtf8("رئيسي"));
    QVERIFY(centers[1].isActive && !centers[0].isActive);

    const auto categories = rowsOf(f.db, f.db.categories());
    QCOMPARE(categories.size(), 2);
    // The served Tea entry names no category, yet it is stored under Drinks, the one top category.
    QCOMPARE(categories[1].parentId, categories[0].id);

    const auto contacts = rowsOf(f.db, f.db.contacts());
    QCOMPARE(contacts[0].name, QString("Sam"));
    QCOMPARE(contacts[0].nameAr, QString::fromUtf8("سام"));
    // The type and the is_supplier flag add up, so one contact can be both. Sam is no employee,
    // and the salary, attendance and payroll records below link to him all the same.
    QVERIFY(contacts[0].isCustomer && contacts[0].isSupplier && !contacts[0].isEmployee);
    QCOMPARE(contacts[0].phone, QString("0500"));
    QCOMPARE(contacts[0].balance, 12.5);
    QCOMPARE(contacts[0].taxNumber, QString("300"));
    QCOMPARE(contacts[1].name, QString("Walk-in"));
    // The type is compared with its case: "Customer" does not count as customer.
    QVERIFY(!contacts[1].isCustomer);
    // A balance that cannot be read as a number becomes 0 instead of failing the pull.
    QCOMPARE(contacts[1].balance, 0.0);

    const auto accounts = rowsOf(f.db, f.db.accounts());
    QCOMPARE(accounts.size(), 4);
    // Account 40 has no nature of its own; its type Revenue leads to credit.
    QCOMPARE(accounts[0].nature, QString("credit"));
    QVERIFY(accounts[0].isParent && !accounts[0].parentId);
    QCOMPARE(accounts[1].name, QString::fromUtf8("مبيعات"));
    // With only an Arabic name served, it fills both name fields.
    QCOMPARE(accounts[1].nameAr, QString::fromUtf8("مبيعات"));
    // Nesting decides: the parent is account 40, and the claimed 999 is ignored.
    QCOMPARE(accounts[1].parentId, accounts[0].id);
    // An account without a type becomes an asset and does not inherit its parent's type.
    QCOMPARE(accounts[1].type, QString("asset"));
    QCOMPARE(accounts[2].parentId, accounts[1].id);
    QCOMPARE(accounts[2].name, QString("411"));
    QCOMPARE(accounts[2].nature, QString("debit"));
    // Status "0" as text leaves the account active, whereas the number 0 on the last account makes
    // it inactive.
    QVERIFY(accounts[2].active);
    QVERIFY(accounts[3].isSystem && !accounts[3].active);

    const auto products = rowsOf(f.db, f.db.products());
    QCOMPARE(products.size(), 1);
    QCOMPARE(products[0].categoryId, categories[1].id);
    QCOMPARE(products[0].brandId, rowsOf(f.db, f.db.brands())[0].id);
    QCOMPARE(products[0].supplierId, contacts[0].id);
    QCOMPARE(products[0].version, 2);
    const auto variants = rowsOf(f.db, f.db.productVariants());
    QCOMPARE(variants.size(), 1);
    QCOMPARE(variants[0].productId, products[0].id);

    const auto assets = rowsOf(f.db, f.db.fixedAssets());
    QCOMPARE(assets[0].purchasePrice, 1500.5);
    // No current value is served, so the asset starts at its purchase price.
    QCOMPARE(assets[0].currentValue, 1500.5);
    // The fraction is cut off, not rounded: 36.9 months become 36.
    QCOMPARE(assets[0].usefulLifeMonths, 36);
    QCOMPARE(assets[0].status, QString("1"));
    QCOMPARE(assets[0].depreciationMethod, QString("straight_line"));
    QCOMPARE(assets[0].purchaseDate.date(), QDate(2024, 1, 15));

    // The documents link to the records pulled earlier in the same run.
    const auto orders = rowsOf(f.db, f.db.orders());
    QCOMPARE(orders.size(), 1);
    QCOMPARE(orders[0].customerId, contacts[0].id);
    const auto orderLines = rowsOf(f.db, f.db.orderItems());
    QCOMPARE(orderLines[0].productId, products[0].id);
    QCOMPARE(orderLines[0].variantId, variants[0].id);
    // The line was served as "Green tea" only; the name of the linked variant, Large, is added to
    // it.
    QCOMPARE(orderLines[0].productName, QString("Green tea - Large"));
    const auto purchaseOrders = rowsOf(f.db, f.db.purchaseOrders());
    QCOMPARE(purchaseOrders[0].supplierId, contacts[0].id);
    QCOMPARE(rowsOf(f.db, f.db.purchaseOrderItems())[0].productId, products[0].id);
    QCOMPARE(rowsOf(f.db, f.db.stockTakeItems())[0].variantId, variants[0].id);
    QCOMPARE(rowsOf(f.db, f.db.goodsReceivedNotes())[0].purchaseOrderId, purchaseOrders[0].id);
    QCOMPARE(rowsOf(f.db, f.db.goodsReceivedNoteItems())[0].quantityReceived, 5);
    const auto salesReturns = rowsOf(f.db, f.db.salesReturns());
    QCOMPARE(salesReturns[0].orderId, orders[0].id);
    QCOMPARE(salesReturns[0].contactId, contacts[0].id);
    QCOMPARE(rowsOf(f.db, f.db.salesReturnItems())[0].productId, products[0].id);
    QCOMPARE(rowsOf(f.db, f.db.purchaseReturns())[0].contactId, contacts[0].id);

    // Human resources, subscriptions and vouchers find the contacts, plans
    // and accounts pulled before them in the same run.
    const QString sam = contacts[0].id;
    QCOMPARE(rowsOf(f.db, f.db.employeeSalaries())[0].contactId, sam);
    QCOMPARE(rowsOf(f.db, f.db.attendances())[0].contactId, sam);
    const auto payrolls = rowsOf(f.db, f.db.payrolls());
    const auto payrollItems = rowsOf(f.db, f.db.payrollItems());
    QCOMPARE(payrollItems.size(), 1);
    QCOMPARE(payrollItems[0].payrollId, payrolls[0].id);
    QCOMPARE(payrollItems[0].contactId, sam);
    const auto subscriptions = rowsOf(f.db, f.db.customerSubscriptions());
    QCOMPARE(subscriptions[0].contactId, sam);
    QCOMPARE(subscriptions[0].subscriptionTypeId, plans[0].id);
    QCOMPARE(rowsOf(f.db, f.db.subscriptionInvoices())[0].subscriptionId, subscriptions[0].id);
    const auto vouchers = rowsOf(f.db, f.db.vouchers());
    QCOMPARE(vouchers[0].contactId, sam);
    // Account 41 resolves here, unlike in the tax configuration, because vouchers are pulled after
    // the accounts.
    QCOMPARE(rowsOf(f.db, f.db.voucherItems())[0].accountId, accounts[1].id);

    // The keys follow the preference names, which differ from the kinds in the pull log, such as
    // goods_received_notes for grn.
    for (const char* key : {"roles",
                            "currencies",
                            "brands",
                            "units",
                            "tax_configurations",
                            "cost_centers",
                            "categories",
                            "contacts",
                            "salaries",
                            "payroll",
                            "products",
                            "product_variants",
                            "fixed_assets",
                            "orders",
                            "purchase_orders",
                            "stock_takes",
                            "goods_received_notes",
                            "sales_returns",
                            "purchase_returns",
                            "vouchers",
                            "purchase_invoices",
                            "supplier_payments"})
        QVERIFY2(f.preferences.text(QStringLiteral("sync_ts_") + key), key);
    // Accounts were pulled without error but leave no pull time.
    QVERIFY(!f.preferences.text("sync_ts_accounts"));
}

void TestFullSync::successfulRunPublishesEveryPhase() {
    SyncTestFixture f;
    serveTenant(f);
    RunLog log(f);
    QVERIFY(awaitTask(f.service->syncAll(log.notifier)));

    // Seven phases with their progress; the closing state follows as an eighth, hence the size
    // plus one below.
    const QList<std::pair<QString, int>> expected{
        {"profile", 5},   {"master_data", 15}, {"contacts_accounts", 35},
        {"products", 55}, {"orders", 72},      {"grn", 78},
        {"returns", 88}};
    QCOMPARE(log.states.size(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i) {
        const SyncState& state = log.states[i];
        QVERIFY(state.isSyncing);
        QCOMPARE(state.phase, expected[i].first);
        QCOMPARE(state.progress, expected[i].second);
        // The time of the last sync belongs to the closing state; no state of a running sync
        // carries it.
        QVERIFY(!state.error && !state.lastSyncAt);
    }
    const SyncState last = log.states.back();
    QVERIFY(!last.isSyncing && !last.phase && !last.error);
    QCOMPARE(last.progress, 100);
    // An empty list, not a missing one: the run says outright that nothing was left partly read.
    QCOMPARE(last.notReadWhole, std::optional(QStringList()));
    QVERIFY(last.lastSyncAt && last.lastSyncAt->secsTo(QDateTime::currentDateTime()) < 60);
    // 800 ms after every pull, the last of each group included.
    QCOMPARE(f.pauses->size(), 28);
    // There are 28 pauses for the 28 records of the pull log, so reading the profile adds none.
    QVERIFY(
        std::all_of(f.pauses->begin(), f.pauses->end(), [](auto pause) { return pause == 800ms; }));
}

// Roles are the first 429 that counts, brands the second and contacts the third, which ends the
// run. The one on tax configurations in between does not count; if it did, the run would end
// before contacts.
void TestFullSync::thirdRateLimitFailsTheGroup() {
    SyncTestFixture f;
    serveTenant(f);
    const FakeResponse limited = FakeResponse::json(429, JsonObject{});
    f.serve("/role/list", limited);
    f.serve("/brand/list", limited);
    f.serve("/tax-configurations", limited);
    f.serve("/contacts", limited);
    RunLog log(f);
    int engineNotices = 0;
    f.service->onRateLimited = [&] { ++engineNotices; };

    QVERIFY(!awaitTask(f.service->syncAll(log.notifier)));

    QList<std::chrono::milliseconds> rateLimitWaits;
    // The pauses between pulls land in the same list, so the fixed 800 ms ones are filtered out to
    // leave the waits for rate limits.
    for (auto pause : *f.pauses)
        if (pause != 800ms)
            rateLimitWaits.append(pause);
    // The tax pull is guarded: it logs its own 429 and costs no wait.
    QCOMPARE(rateLimitWaits, (QList<std::chrono::milliseconds>{5s, 10s, 20s}));
    QCOMPARE(engineNotices, 3);
    QVERIFY(log.errorOf("role") && log.errorOf("brand"));
    // Currencies come between two limited pulls and still succeed. The tax pull is logged without
    // an error despite its 429.
    QVERIFY(!log.errorOf("currency") && !log.errorOf("tax_config"));
    QCOMPARE(rowsOf(f.db, f.db.adminRoles()).size(), 0);
    const SyncState last = log.states.back();
    // A failed run still publishes a time for the last sync, so that field alone does not tell
    // success; error and progress do.
    QVERIFY(!last.isSyncing && !last.phase && last.lastSyncAt);
    QCOMPARE(last.progress, 0);
    QCOMPARE(last.error, QString("Connection lost during contacts/accounts sync"));
    // The client waited out each 429 once before it reached the run.
    QCOMPARE(f.requestsTo("/contacts").size(), 2);
    // Nothing after the third 429 is requested, neither the next group nor the accounts, which
    // would have followed contacts in the same group.
    QVERIFY(f.requestsTo("/product/list").isEmpty());
    QVERIFY(f.requestsTo("/accounts/tree").isEmpty());
}

void TestFullSync::lostConnectionInAPlainPullEndsTheRun() {
    SyncTestFixture f;
    serveTenant(f);
    // The server goes away: the product request finds nobody listening.
    f.serve("/product/list", [&f](const RecordedRequest&) {
        // QTcpServer::close only stops listening: the request in hand still needs its answer, but
        // a later attempt to connect is refused.
        for (QTcpServer* server : f.api.server.servers())
            server->close();
        return FakeResponse::closed();
    });
    RunLog log(f);

    QVERIFY(!awaitTask(f.service->syncAll(log.notifier)));

    QCOMPARE(log.states.back().error, QString("Connection lost during products sync"));
    QCOMPARE(log.states.back().progress, 0);
    QVERIFY(log.errorOf("product"));
    // Variants follow products in the same group and are not asked for once the connection is
    // gone.
    QVERIFY(f.requestsTo("/product-variant/list").isEmpty());
    // Rows stored by earlier groups stay; a broken run does not roll them back.
    QCOMPARE(rowsOf(f.db, f.db.contacts()).size(), 2);
}

// Five endpoints fail in different ways and the run still succeeds. Only the brand error is
// expected in the log; the missing plans and the HTML page count as clean pulls, and the account
// tree has a flat list to fall back on.
void TestFullSync::otherErrorsAreLoggedAndTheRunGoesOn() {
    SyncTestFixture f;
    serveTenant(f);
    f.serve("/brand/list", FakeResponse::json(500, JsonObject{}));
    // The body is valid JSON but a list where an object is expected, so the profile callback must
    // not be called.
    f.serve("/profile", FakeResponse::json(200, JsonArray{1}));
    f.serve("/subscriptions/types", FakeResponse::json(404, JsonObject{}));
    f.serve("/unit/conversions",
            FakeResponse::text(200, "  <html>maintenance</html>", "text/html"));
    f.serve("/accounts/tree", FakeResponse::json(500, JsonObject{}));
    // Asked for only because the tree fails. The child is listed first on purpose, to show that
    // this path links parents in a single pass.
    f.serve("/accounts", listAnswer("accounts", parseArray(R"([
        {"id": 2, "code": "2", "parent_id": 1}, {"id": 1, "code": "1"}])")));
    RunLog log(f);
    bool profileCalled = false;
    f.service->onProfile = [&](const JsonObject&) { profileCalled = true; };

    QVERIFY(awaitTask(f.service->syncAll(log.notifier)));

    QVERIFY(!profileCalled);
    QVERIFY(log.errorOf("brand"));
    QVERIFY(!log.errorOf("unit_conversion"));
    QVERIFY(!log.errorOf("subscription_type"));
    // Reaching 100 means that the run went through, not that each pull succeeded: the brand pull
    // failed.
    QCOMPARE(log.states.back().progress, 100);
    QCOMPARE(rowsOf(f.db, f.db.unitConversions()).size(), 0);
    const auto accounts = rowsOf(f.db, f.db.accounts());
    QCOMPARE(accounts.size(), 2);
    // A child listed before its new parent in the flat list has no parent.
    QVERIFY(!accounts[0].parentId);
    // The flat list is asked for with an explicit limit of 500.
    QCOMPARE(f.requestsTo("/accounts").front().query.queryItemValue("limit"), QString("500"));
}

// A server whose vouchers move under every reading (its total announces one
// more than its pages hold): read three times, then told as a failed pull,
// with nothing removed and no pull time, and the run's closing state names
// them.
void TestFullSync::aListNeverReadWholeIsToldInThePullLog() {
    SyncTestFixture f;
    serveTenant(f);
    // Stores a voucher that the server knows as 9 but does not list. A complete reading could take
    // it for deleted, so it shows whether a partial one removes anything.
    awaitTask(f.db.run([](Session& s) {
        auto voucher =
            VouchersCompanion::insert("sent", "RV-9", "RV", QDateTime::currentDateTime());
        voucher.serverId = QString("9");
        s.insert(Voucher::table(), voucher);
    }));
    f.serve("/vouchers", [](const RecordedRequest& request) {
        // Offsets start at 1 here. The first page holds one voucher and any other page none, while
        // the total says 2, so no reading can reach it.
        const bool first = request.query.queryItemValue("offset") == QLatin1String("1");
        return listAnswer("vouchers",
                          first ? parseArray(R"([{"id": 1, "voucher_no": "RV-1"}])") : JsonArray(),
                          {{"total", 2}});
    });
    RunLog log(f);

    QVERIFY(awaitTask(f.service->syncAll(log.notifier)));

    // Three readings of two pages each, the second one empty.
    QCOMPARE(f.requestsTo("/vouchers").size(), 6);
    const std::optional<QString> error = log.errorOf("voucher");
    QVERIFY(error);
    QVERIFY2(error->contains("could not be read whole"), qPrintable(*error));
    QVERIFY(!f.preferences.text("sync_ts_vouchers"));
    // RV-9 was kept and RV-1 from the partial reading was stored, which makes two.
    QCOMPARE(rowsOf(f.db, f.db.vouchers()).size(), 2);
    // The failure stays with the vouchers; orders, pulled before them, are logged without an
    // error.
    QVERIFY(!log.errorOf("order"));
    // The run ends, but its closing state tells it incomplete.
    QCOMPARE(log.states.back().progress, 100);
    // The closing state uses the name of the list, vouchers, while the pull log uses the kind,
    // voucher.
    QCOMPARE(log.states.back().notReadWhole, std::optional(QStringList{"vouchers"}));
}

LUMORA_TEST_GUILESS_MAIN(TestFullSync)
#include "tst_full_sync.moc"
