// The inbound sync from end to end: a complete scripted tenant, one full sync
// through the sync engine, then a change feed that names three kinds and the
// server's deletions, read by the engine's change polling. The database is
// stated row by row after each step, with what the pulls keep on purpose.

#include "core/sync/data_sync_service.h"
#include "core/sync/sync_engine.h"
#include "support/await.h"
#include "support/sync_test_context.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Every path is served under this prefix, and the test cuts it off again before it compares the
// requests.
const QString api = FakeSyncServer::apiPrefix;

// A later call for the same path takes the place of the earlier answer; changeTenant relies on
// this.
void serve(FakeTenantServer& server, const QString& path, const QByteArray& json) {
    server.on("GET", api + path, FakeResponse::json(200, parseJson(withListTotal(json))));
}

// Every list endpoint of the tenant, with a small shop.
void serveTenant(FakeTenantServer& server) {
    // The lists refer to each other by server id, and afterFullSync states the row each record
    // becomes, so an id changed here has to change in the other lists and in the expected rows.
    serve(server, "/profile", R"({"id": 4, "role_id": 1})");
    serve(server, "/role/list", R"({"role": [{"id": 1, "name": "Admin", "modules": ["pos"]}]})");
    serve(server, "/currency/list", R"({"currencies": [
        {"id": 1, "currency_code": "SAR", "currency_symbol": "SR", "exchange_rate": 1}]})");
    serve(server, "/brand/list", R"({"brands": [{"id": 5, "name": "Acme"}]})");
    serve(server, "/unit/list", R"({"units": [
        {"id": 1, "name": "Piece", "short_name": "pc"}, {"id": 2, "name": "Box"}]})");
    serve(server, "/unit/conversions", R"({"conversions": [
        {"id": 1, "from_unit_id": 1, "to_unit_id": 2, "conversion_factor": 12}]})");
    // Neither an amount nor an active flag is sent, and the stored type is expected with 0 for
    // both.
    serve(server, "/subscriptions/types", R"({"data": [{"id": 1, "name": "Gym"}]})");
    serve(server, "/tax-configurations", R"({"data": [
        {"id": 1, "name": "VAT", "rate": 15, "output_account_id": 41}]})");
    serve(server, "/cost-centers/list", R"({"data": [{"id": 1, "name": "Main", "code": "M"}]})");
    // A root, its child and the child's child.
    serve(server, "/category/list", R"({"categories": [
        {"id": 1, "name": "Drinks"}, {"id": 2, "name": "Tea", "parent_id": 1},
        {"id": 3, "name": "Green", "parent_id": 2}]})");
    // Names category 2 again, without its parent. The expected rows show it once and still under
    // category 1, so this second list must neither add a copy nor clear the link.
    serve(server, "/sub/category/list", R"({"subCategories": [{"id": 2, "name": "Tea"}]})");
    // Sam becomes customer and supplier: the type sets one flag and is_supplier the other. Amal is
    // the employee that the salary, attendance and payroll records mean by admin_id 7.
    serve(server, "/contacts", R"({"contacts": [
        {"id": 3, "name": "Sam", "type": "customer", "is_supplier": 1},
        {"id": 7, "name": "Amal", "type": "employee"}]})");
    // No nature is sent; it follows from the type, debit for the asset and credit for the revenue
    // account.
    serve(server, "/accounts/tree", R"({"accounts": [
        {"id": 40, "code": "1", "name": "Cash", "type": "asset"},
        {"id": 41, "code": "4", "name": "Sales", "type": "revenue"}]})");
    serve(server, "/hr/salary/list",
          R"({"salaries": [{"id": 1, "admin_id": 7, "basic_salary": 3000}]})");
    serve(server, "/hr/attendance/list", R"({"attendance": [
        {"id": 1, "admin_id": 7, "date": "2024-03-04", "status": "present"}]})");
    serve(server, "/hr/payroll/list", R"({"payrolls": [
        {"id": 1, "reference": "PAY-2024-03", "month": 3, "year": 2024, "total": 3000,
         "items": [{"id": 11, "admin_id": 7, "basic_salary": 3000, "net_salary": 3000}]}]})");
    serve(server, "/product/list", R"({"products": [
        {"id": 100, "name": "Green tea", "category": {"id": 3}, "brand": {"id": 5},
         "supplier_id": 3, "selling_price": 9.5, "quantity": 20},
        {"id": 101, "name": "Black tea", "category": {"id": 2}, "selling_price": 8,
         "quantity": 10}]})");
    serve(server, "/product-variant/list", R"({"variants": [
        {"id": 200, "product_id": 100, "name": "Large", "status": 1, "quantity": 5}],
        "server_time": "v-1"})");
    serve(server, "/asset/list", R"({"assets": [
        {"id": 1, "name": "Oven", "purchase_date": "2024-01-15", "purchase_price": 1500}]})");
    serve(server, "/subscriptions", R"({"data": [
        {"id": 1, "subscription_number": "SUB-1", "contact_id": 3, "subscription_type_id": 1,
         "amount": 100, "auto_renew": true}]})");
    // Voucher 2 does not exist yet; changeTenant adds it, and the invoice row stays the same even
    // then.
    serve(server, "/subscriptions/invoices", R"({"data": [
        {"id": 1, "invoice_number": "INV-1", "subscription_id": 1, "amount": 100,
         "voucher_id": 2}]})");
    // The server id comes as order_id here. The line is stored as "Green tea - Large", the sent
    // name joined with the name of variant 200.
    serve(server, "/order/list", R"({"orders": [
        {"order_id": 900, "order_amount": 19, "customer": {"id": 3}, "order_details": [
            {"product_id": 100, "variant_id": 200, "name": "Green tea", "quantity": 2,
             "price": 9.5}]}]})");
    // The line sends no total; the expected 20 is quantity times unit price, 5 times 4.
    serve(server, "/purchase/order/list", R"({"purchase_orders": [
        {"id": 60, "po_number": "PO-0060", "supplier_id": 3, "total": 20,
         "items": [{"product_id": 101, "quantity": 5, "unit_price": 4}]}]})");
    // physical_quantity is stored as counted_quantity, and the variance is the counted less the
    // system quantity: 9 - 10 = -1.
    serve(server, "/stock-take/list", R"({"stock_takes": [
        {"id": 70, "reference": "ST-0070", "items": [
            {"product_id": 101, "product_name": "Black tea", "system_quantity": 10,
             "physical_quantity": 9}]}]})");
    serve(server, "/purchase/grn/list", R"({"grns": [
        {"id": 80, "grn_number": "GRN-80", "purchase_order_id": 60, "supplier_id": 3,
         "items": [{"product_id": 101, "quantity_received": 5}]}]})");
    serve(server, "/sales-return/list", R"({"sales_returns": [
        {"id": 90, "return_number": "SR-90", "order_id": 900, "contact_id": 3,
         "items": [{"product_id": 100, "quantity": 1, "total": 9.5}]}]})");
    serve(server, "/purchase-return/list", R"({"purchase_returns": [
        {"id": 91, "return_number": "PR-91", "supplier": {"id": 3},
         "items": [{"product_id": 101, "quantity": 1}]}]})");
    serve(server, "/vouchers", R"({"vouchers": [
        {"id": 1, "voucher_no": "RV-1", "type": "receipt", "contact_id": 3, "amount": 19,
         "voucher_items": [{"account_id": 40, "account_name": "Cash", "debit": 19},
                           {"account_id": 41, "account_name": "Sales", "credit": 19}]}]})");
    serve(server, "/purchase/invoice/list", R"({"invoices": []})");
    serve(server, "/purchase/payment/list", R"({"payments": []})");
}

// What the server holds after the change: a renamed product, a voucher
// cancelled with other lines and a second voucher, an approved payroll, an
// order nobody announces, and four deletions.
void changeTenant(FakeTenantServer& server) {
    // Product 100 is missing from this list and is also named in the deletions below, while the
    // list of variants is left as it was and still holds its variant 200.
    serve(server, "/product/list", R"({"products": [
        {"id": 101, "name": "Loose black tea", "category": {"id": 2}, "selling_price": 8.5,
         "quantity": 12}]})");
    // Voucher 1 comes back with a single, different line, so that the comparison can tell whether
    // stored lines were replaced. Voucher 2 names no contact and no status.
    serve(server, "/vouchers", R"({"vouchers": [
        {"id": 1, "voucher_no": "RV-1", "type": "receipt", "status": "cancelled",
         "contact_id": 3, "amount": 19,
         "voucher_items": [{"account_id": 41, "account_name": "Sales", "debit": 19}]},
        {"id": 2, "voucher_no": "PV-2", "type": "payment", "amount": 5,
         "voucher_items": [{"account_id": 40, "account_name": "Cash", "credit": 5}]}]})");
    serve(server, "/hr/payroll/list", R"({"payrolls": [
        {"id": 1, "reference": "PAY-2024-03", "month": 3, "year": 2024, "status": "approved",
         "total": 3100,
         "items": [{"id": 11, "admin_id": 7, "basic_salary": 3000, "net_salary": 3100,
                    "status": "paid"}]}]})");
    // If the poll pulled orders as well, order 901 would turn up in the table and fail the
    // comparison.
    serve(server, "/order/list", R"({"orders": [{"order_id": 901, "order_amount": 1}]})");
    // The category named here is the root of the three, so the deletion also shows what becomes of
    // its descendants. The server_time d-1 is what the pass has to store as its own time.
    serve(server, "/sync/deletions", R"({"deletions": [
        {"entity_type": "products", "entity_id": 100},
        {"entity_type": "categories", "entity_id": 1},
        {"entity_type": "orders", "entity_id": 900},
        {"entity_type": "fixed_assets", "entity_id": 1}], "server_time": "d-1"})");
}

// Columns shown per table; ":d" shows a date-time as its local date.
const QList<std::pair<QString, QStringList>>& shownColumns() {
    // Built on first use and then shared by reference. A table added here needs an entry in
    // afterFullSync as well, even an empty one, because compareDatabases also compares the table
    // names. These names go into the SQL and serve as the prefix of the labels, so expected links
    // such as products#100 have to use them unchanged.
    static const QList<std::pair<QString, QStringList>> tables{
        {"admin_roles", {"server_id", "name", "modules", "active", "is_system"}},
        {"currencies",
         {"server_id", "currency_code", "currency_symbol", "exchange_rate", "is_base"}},
        {"brands", {"server_id", "name", "active", "version"}},
        {"units", {"server_id", "name", "short_name"}},
        {"unit_conversions", {"server_id", "from_unit_id", "to_unit_id", "conversion_factor"}},
        {"subscription_types", {"server_id", "name", "default_amount", "is_active"}},
        {"tax_configurations", {"server_id", "name", "rate", "output_account_id"}},
        {"cost_centers", {"server_id", "name", "code", "parent_id"}},
        {"categories", {"server_id", "name", "parent_id"}},
        {"contacts", {"server_id", "name", "is_customer", "is_supplier", "is_employee"}},
        {"accounts", {"server_id", "code", "name", "nature", "parent_id"}},
        {"employee_salaries", {"server_id", "contact_id", "base_salary", "active"}},
        {"attendances", {"server_id", "contact_id", "date:d", "status"}},
        {"payrolls", {"server_id", "reference", "month", "year", "status", "total_amount"}},
        {"payroll_items", {"server_id", "payroll_id", "contact_id", "net_salary", "status"}},
        {"products",
         {"server_id", "name", "selling_price", "quantity", "category_id", "brand_id",
          "supplier_id"}},
        {"product_variants", {"server_id", "product_id", "name", "quantity", "active"}},
        {"fixed_assets", {"server_id", "name", "purchase_date:d", "purchase_price"}},
        {"customer_subscriptions",
         {"server_id", "subscription_number", "contact_id", "subscription_type_id", "amount",
          "auto_renew"}},
        {"subscription_invoices",
         {"server_id", "invoice_number", "subscription_id", "amount", "voucher_id"}},
        {"orders", {"server_id", "order_amount", "order_status", "customer_id"}},
        {"order_items",
         {"order_id", "product_id", "variant_id", "product_name", "quantity", "price"}},
        {"purchase_orders", {"server_id", "po_number", "supplier_id", "total_amount"}},
        {"purchase_order_items",
         {"purchase_order_id", "product_id", "quantity", "unit_price", "total"}},
        {"stock_takes", {"server_id", "reference", "status"}},
        {"stock_take_items",
         {"stock_take_id", "product_id", "product_name", "system_quantity", "counted_quantity",
          "variance"}},
        {"goods_received_notes", {"server_id", "grn_number", "purchase_order_id", "supplier_id"}},
        {"goods_received_note_items",
         {"goods_received_note_id", "product_id", "quantity_received"}},
        {"sales_returns", {"server_id", "return_number", "order_id", "contact_id"}},
        {"sales_return_items", {"sales_return_id", "product_id", "quantity", "total"}},
        {"purchase_returns", {"server_id", "return_number", "contact_id"}},
        {"purchase_return_items", {"purchase_return_id", "product_id", "quantity"}},
        {"vouchers",
         {"server_id", "voucher_number", "type", "status", "contact_id", "total_amount"}},
        {"voucher_items", {"voucher_id", "account_id", "account_name", "debit", "credit"}},
        {"sync_queue", {"entity_type", "operation"}},
    };
    return tables;
}

using Tables = QMap<QString, QStringList>;

// Every shown table, one text per row in insertion order. A local id reads
// as the table and the server id of its row ("products#100"), so that the
// text does not depend on the UUIDs the pulls made; `labels` keeps the names
// of rows seen before, so that a link to a deleted row still reads by name.
// The synced flag of every row with one is checked on the way.
Tables snapshot(AppDatabase& db, QHash<QString, QString>& labels) {
    // Reading goes in two passes inside one session call: the labels of all tables first, then the
    // rows. A link can therefore be named whatever the order of the two tables in the list.
    return awaitTask(db.run([&labels](Session& s) {
        for (const auto& [table, columns] : shownColumns()) {
            // Tables that show no server_id get no labels. unit_conversions shows one but is left
            // out too; no shown column links to it.
            if (!columns.contains("server_id") || table == "unit_conversions")
                continue;
            // Entries are added or replaced and none is removed here, so those from an earlier
            // snapshot survive the deletion of their rows. Without a server id a row is labelled
            // local, for example products#local.
            for (const ResultRow& row :
                 s.customSelect(QStringLiteral("SELECT id, server_id FROM \"%1\"").arg(table)))
                labels.insert(row.text("id"),
                              table + "#" + row.textOrNull("server_id").value_or("local"));
        }
        Tables database;
        for (const auto& [table, columns] : shownColumns()) {
            QStringList names;
            // Takes off the ":d" mark, which is no part of the column name: "date:d" is read as
            // date.
            for (const QString& column : columns)
                names.append(column.section(':', 0, 0));
            const bool hasSynced =
                table != "sync_queue" && !table.endsWith("_items") && table != "unit_conversions";
            // The rowid order lets the expected rows be written as a fixed list; rows updated in
            // place keep their position. The synced column is read along but shown only when it is
            // false.
            const QString sql = QStringLiteral("SELECT %1%2 FROM \"%3\" ORDER BY rowid")
                                    .arg(names.join(", "), hasSynced ? ", synced" : "", table);
            QStringList rows;
            for (const ResultRow& row : s.customSelect(sql)) {
                QStringList values;
                for (const QString& column : columns) {
                    const QString name = column.section(':', 0, 0);
                    // The order of the cases matters: null is tested before a conversion is tried,
                    // and date columns are recognised by their mark before the value's type is
                    // looked at. Doubles are printed with up to six significant digits, 20.0 as 20
                    // and 9.5 as 9.5. What remains is read as text and looked up in the labels: a
                    // local id becomes its label, and a text such as receipt is not found and
                    // stands for itself.
                    const SqlValue& value = row.value(name);
                    if (isNull(value))
                        values.append(name + "=null");
                    else if (column.endsWith(":d"))
                        values.append(name + "=" + row.dateTime(name).date().toString(Qt::ISODate));
                    else if (std::holds_alternative<double>(value))
                        values.append(name + "=" + QString::number(std::get<double>(value)));
                    else
                        values.append(name + "=" + labels.value(row.text(name), row.text(name)));
                }
                // The expected rows do not contain these words, so a single pulled row without the
                // flag fails the comparison.
                if (hasSynced && !row.boolean("synced"))
                    values.append("NOT SYNCED");
                rows.append(values.join(' '));
            }
            // A table without rows is entered with an empty list, so that an emptied orders table
            // or an idle sync_queue is compared and not passed over.
            database.insert(table, rows);
        }
        return database;
    }));
}

void compareDatabases(const Tables& actual, const Tables& expected) {
    for (auto table = expected.begin(); table != expected.end(); ++table) {
        const QStringList rows = actual.value(table.key());
        // All rows are printed because QCOMPARE reports only the first place where two lists
        // differ.
        if (rows != table.value())
            qWarning().noquote() << table.key() + ":\n  " + rows.join("\n  ");
        QCOMPARE(rows, table.value());
    }
    // Catches a table that is in the snapshot but not in the expected map, which the loop over the
    // expected tables cannot see.
    QCOMPARE(actual.keys(), expected.keys());
}

// The database after the full sync.
Tables afterFullSync() {
    // Rows stand in insertion order and show what the pulls fill in when the server sends no
    // status: draft for the payroll, pending for its item, completed for the order, in_progress
    // for the stock take and approved for the voucher. The empty sync_queue states that the pulls
    // leave nothing in the queue.
    return {
        {"admin_roles", {R"(server_id=1 name=Admin modules=["pos"] active=1 is_system=1)"}},
        {"currencies",
         {"server_id=1 currency_code=SAR currency_symbol=SR exchange_rate=1 is_base=1"}},
        {"brands", {"server_id=5 name=Acme active=1 version=1"}},
        {"units", {"server_id=1 name=Piece short_name=pc", "server_id=2 name=Box short_name=null"}},
        {"unit_conversions",
         {"server_id=1 from_unit_id=units#1 to_unit_id=units#2 conversion_factor=12"}},
        {"subscription_types", {"server_id=1 name=Gym default_amount=0 is_active=0"}},
        // The tax pull runs before the accounts are pulled: its account is unknown.
        {"tax_configurations", {"server_id=1 name=VAT rate=15 output_account_id="}},
        {"cost_centers", {"server_id=1 name=Main code=M parent_id=null"}},
        {"categories",
         {"server_id=1 name=Drinks parent_id=null", "server_id=2 name=Tea parent_id=categories#1",
          "server_id=3 name=Green parent_id=categories#2"}},
        {"contacts",
         {"server_id=3 name=Sam is_customer=1 is_supplier=1 is_employee=0",
          "server_id=7 name=Amal is_customer=0 is_supplier=0 is_employee=1"}},
        {"accounts",
         {"server_id=40 code=1 name=Cash nature=debit parent_id=null",
          "server_id=41 code=4 name=Sales nature=credit parent_id=null"}},
        {"employee_salaries", {"server_id=1 contact_id=contacts#7 base_salary=3000 active=1"}},
        {"attendances", {"server_id=1 contact_id=contacts#7 date=2024-03-04 status=present"}},
        {"payrolls",
         {"server_id=1 reference=PAY-2024-03 month=3 year=2024 status=draft total_amount=3000"}},
        {"payroll_items",
         {"server_id=11 payroll_id=payrolls#1 contact_id=contacts#7 net_salary=3000 "
          "status=pending"}},
        {"products",
         {"server_id=100 name=Green tea selling_price=9.5 quantity=20 category_id=categories#3 "
          "brand_id=brands#5 supplier_id=contacts#3",
          "server_id=101 name=Black tea selling_price=8 quantity=10 category_id=categories#2 "
          "brand_id=null supplier_id=null"}},
        {"product_variants",
         {"server_id=200 product_id=products#100 name=Large quantity=5 active=1"}},
        {"fixed_assets", {"server_id=1 name=Oven purchase_date=2024-01-15 purchase_price=1500"}},
        {"customer_subscriptions",
         {"server_id=1 subscription_number=SUB-1 contact_id=contacts#3 "
          "subscription_type_id=subscription_types#1 amount=100 auto_renew=1"}},
        // The invoice keeps the server's voucher id as it was sent.
        {"subscription_invoices",
         {"server_id=1 invoice_number=INV-1 subscription_id=customer_subscriptions#1 amount=100 "
          "voucher_id=2"}},
        {"orders", {"server_id=900 order_amount=19 order_status=completed customer_id=contacts#3"}},
        {"order_items",
         {"order_id=orders#900 product_id=products#100 variant_id=product_variants#200 "
          "product_name=Green tea - Large quantity=2 price=9.5"}},
        {"purchase_orders",
         {"server_id=60 po_number=PO-0060 supplier_id=contacts#3 total_amount=20"}},
        {"purchase_order_items",
         {"purchase_order_id=purchase_orders#60 product_id=products#101 quantity=5 unit_price=4 "
          "total=20"}},
        {"stock_takes", {"server_id=70 reference=ST-0070 status=in_progress"}},
        {"stock_take_items",
         {"stock_take_id=stock_takes#70 product_id=products#101 product_name=Black tea "
          "system_quantity=10 counted_quantity=9 variance=-1"}},
        {"goods_received_notes",
         {"server_id=80 grn_number=GRN-80 purchase_order_id=purchase_orders#60 "
          "supplier_id=contacts#3"}},
        {"goods_received_note_items",
         {"goods_received_note_id=goods_received_notes#80 product_id=products#101 "
          "quantity_received=5"}},
        {"sales_returns",
         {"server_id=90 return_number=SR-90 order_id=orders#900 contact_id=contacts#3"}},
        {"sales_return_items",
         {"sales_return_id=sales_returns#90 product_id=products#100 quantity=1 total=9.5"}},
        {"purchase_returns", {"server_id=91 return_number=PR-91 contact_id=contacts#3"}},
        {"purchase_return_items",
         {"purchase_return_id=purchase_returns#91 product_id=products#101 quantity=1"}},
        {"vouchers",
         {"server_id=1 voucher_number=RV-1 type=receipt status=approved contact_id=contacts#3 "
          "total_amount=19"}},
        {"voucher_items",
         {"voucher_id=vouchers#1 account_id=accounts#40 account_name=Cash debit=19 credit=0",
          "voucher_id=vouchers#1 account_id=accounts#41 account_name=Sales debit=0 credit=19"}},
        {"sync_queue", {}},
    };
}

} // namespace

// One slot holds the whole scenario, because the change feed and the deletions are judged against
// the database that the full sync left behind.
class TestInboundEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void fullSyncThenChangeFeedThenDeletions();
};

void TestInboundEndToEnd::fullSyncThenChangeFeedThenDeletions() {
    SyncTestContext ctx(0.0005);
    ctx.signIn();
    ctx.sync.setReadHandler([](const RecordedRequest&) {
        return FakeResponse::json(404, JsonObject{{"message", "Not found"}});
    });
    serveTenant(ctx.api.server);
    // The feed stands at m-1 during the full sync; the m-2 set further down is the change the poll
    // finds.
    ctx.sync.setLastChange("m-1", std::nullopt, {});

    // inbound and ctx are declared before the engine and so destroyed after it. The services reach
    // both through pointers and references, so this order has to stay.
    DataSyncService inbound(ctx.client, *ctx.db, *ctx.timestamps);
    // Waits the service asks for end at once, so that the test spends no real time in them.
    inbound.setWait([](std::chrono::milliseconds, QObject*) -> QCoro::Task<void> { co_return; });
    SyncEngine::Services services;
    services.db = ctx.db.get();
    services.queue = ctx.queue.get();
    services.connectivity = ctx.connectivity.get();
    services.client = [&ctx] { return std::static_pointer_cast<HttpClient>(ctx.client); };
    services.authState = [&ctx] { return ctx.auth; };
    services.inbound = [&inbound] {
        // A shared_ptr made from an empty owner points to inbound without owning it: no count is
        // kept, and the object on the stack is not deleted when the last copy goes.
        return std::shared_ptr<InboundSync>(std::shared_ptr<void>(), &inbound);
    };
    services.syncState = &ctx.syncState;
    services.activity = &ctx.activity;
    services.timestamps = ctx.timestamps.get();
    services.clock = ctx.clock;
    // The services are moved from here, so a service set after this line would not reach the
    // engine.
    SyncEngine engine(std::move(services));

    // One full sync: every kind, in its group.
    await(engine.fullSync());
    QCOMPARE(ctx.syncState.state().progress, 100);
    QVERIFY(!ctx.syncState.state().error);
    const Tables full = afterFullSync();
    // Filled by the first snapshot and passed on to the second, which needs the names of rows
    // deleted in between.
    QHash<QString, QString> labels;
    compareDatabases(snapshot(*ctx.db, labels), full);

    // The feed names three kinds; the engine pulls those alone, each after
    // the kinds its records name, then the deletions.
    changeTenant(ctx.api.server);
    // Later than any time the full sync can have stored, so each named kind counts as changed.
    const QString later = "2999-01-01T00:00:00.000Z";
    ctx.sync.setLastChange(
        "m-2", JsonObject{{"products", later}, {"vouchers", later}, {"payrolls", later}}, {});
    ctx.api.server.clearRequests();
    // The spy has to exist before the polling starts, or the signal of a quick first poll could be
    // missed.
    QSignalSpy polls(&engine, &SyncEngine::pollFinished);
    engine.startPeriodicSync();
    QVERIFY(polls.wait(kTestWaitMs));
    // Stopped after one poll, so that no further one adds requests or changes the rows before they
    // are compared.
    engine.stopPeriodicSync();

    // The requests for the change feed itself are left out and the prefix is cut off, which leaves
    // the paths in the order they were read.
    QStringList pulled;
    for (const RecordedRequest& request : ctx.api.server.requests())
        if (request.method == "GET" && request.path != api + "/sync/last-change")
            pulled.append(request.path.mid(api.size()));
    // Each list read by page is checked against the deletion feed after its
    // last page; then the deletions are applied, from the feed's time the
    // full sync's own deletion pass stored.
    QCOMPARE(pulled,
             (QStringList{"/hr/payroll/list", "/sync/deletions", "/product/list", "/sync/deletions",
                          "/vouchers", "/sync/deletions", "/sync/deletions"}));
    // Three lists with a check each and the final pass make seven requests; this is the seventh.
    QVERIFY(ctx.api.server.requestsTo(api + "/sync/deletions").back().query.hasQueryItem("since"));
    // The stored time is the server_time from the deletions answer and not a time of the device.
    QCOMPARE(ctx.timestamps->get("deletions"), QString("d-1"));

    // Only the three named kinds and the deleted records differ from the
    // state after the full sync; order 901, which nobody announced, is not
    // pulled. A link to a deleted row still reads by that row's server id.
    Tables changed = full;
    // Product 100 was deleted on the server; product 101 took the new values.
    changed["products"] =
        QStringList{"server_id=101 name=Loose black tea selling_price=8.5 quantity=12 "
                    "category_id=categories#2 brand_id=null supplier_id=null"};
    // Kept on purpose: the variant of the deleted product, still naming it.
    changed["product_variants"] =
        QStringList{"server_id=200 product_id=products#100 name=Large quantity=5 active=1"};
    // Deleting the root takes its direct child; kept on purpose: the
    // grandchild, pointing to a parent that is gone (as does product 101).
    changed["categories"] = QStringList{"server_id=3 name=Green parent_id=categories#2"};
    // Order 900 went with its lines; the return still names it.
    changed["orders"] = QStringList{};
    changed["order_items"] = QStringList{};
    // The same text as after the full sync. The order row is gone, and orders#900 can be shown
    // only because labels still has its local id from the first snapshot. The same goes for
    // product 100 in sales_return_items, which is unchanged and so not listed here.
    changed["sales_returns"] =
        QStringList{"server_id=90 return_number=SR-90 order_id=orders#900 contact_id=contacts#3"};
    changed["payrolls"] =
        QStringList{"server_id=1 reference=PAY-2024-03 month=3 year=2024 status=approved "
                    "total_amount=3100"};
    // Payroll items are matched by payroll and employee and updated in place.
    changed["payroll_items"] = QStringList{
        "server_id=11 payroll_id=payrolls#1 contact_id=contacts#7 net_salary=3100 status=paid"};
    // Voucher 1 takes the new header; kept on purpose: its lines, written
    // only when it was inserted, although the server now sends another line.
    // Voucher 2 is new and brings its line.
    changed["vouchers"] = QStringList{
        "server_id=1 voucher_number=RV-1 type=receipt status=cancelled contact_id=contacts#3 "
        "total_amount=19",
        "server_id=2 voucher_number=PV-2 type=payment status=approved contact_id=null "
        "total_amount=5"};
    // The line of voucher 2 comes last since it was inserted last; its missing debit reads 0.
    changed["voucher_items"] = QStringList{
        "voucher_id=vouchers#1 account_id=accounts#40 account_name=Cash debit=19 credit=0",
        "voucher_id=vouchers#1 account_id=accounts#41 account_name=Sales debit=0 credit=19",
        "voucher_id=vouchers#2 account_id=accounts#40 account_name=Cash debit=0 credit=5"};
    // The fixed asset named by a deletion is of a kind deletions do not touch.
    compareDatabases(snapshot(*ctx.db, labels), changed);
}

LUMORA_TEST_GUILESS_MAIN(TestInboundEndToEnd)
#include "tst_inbound_end_to_end.moc"
