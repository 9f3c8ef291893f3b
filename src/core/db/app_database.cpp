#include "core/db/app_database.h"

#include "core/db/order_line_search.h"
#include "core/db/schema_upgrade.h"

#include <QStandardPaths>

AppDatabase::AppDatabase(QString path, QObject* parent)
    : Database(
          DatabaseOptions{[path] { return path.isEmpty() ? defaultPath() : path; }, migration()},
          parent) {}

QString AppDatabase::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/lumora_pos.db");
}

QList<const TableInfo*> AppDatabase::allSchemaEntities() {
    return {
        &Product::table(),
        &ProductVariant::table(),
        &Category::table(),
        &Contact::table(),
        &Account::table(),
        &Order::table(),
        &OrderItem::table(),
        &Voucher::table(),
        &VoucherItem::table(),
        &SyncQueueData::table(),
        &Brand::table(),
        &Unit::table(),
        &UnitConversion::table(),
        &PurchaseOrder::table(),
        &PurchaseOrderItem::table(),
        &StockTake::table(),
        &StockTakeItem::table(),
        &EmployeeSalary::table(),
        &Attendance::table(),
        &Payroll::table(),
        &PayrollItem::table(),
        &FixedAsset::table(),
        &SalesReturn::table(),
        &SalesReturnItem::table(),
        &PurchaseReturn::table(),
        &PurchaseReturnItem::table(),
        &AdminRole::table(),
        &SubscriptionType::table(),
        &CustomerSubscription::table(),
        &SubscriptionInvoice::table(),
        &Currency::table(),
        &SyncArchiveData::table(),
        &GoodsReceivedNote::table(),
        &GoodsReceivedNoteItem::table(),
        &TaxConfiguration::table(),
        &CostCenter::table(),
    };
}

QString IndexDefinition::createSql() const {
    return QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"%2\" (%3)")
        .arg(name, table, columns);
}

const QList<IndexDefinition>& AppDatabase::allIndexes() {
    static const QList<IndexDefinition> indexes{
        // The product list's pages and watches: active products by name. With
        // the code and the Arabic name in it, a searched page tests its
        // pattern on the index and reads only the rows that match.
        {"idx_products_active_name", "products", "active, name, code, name_ar"},
        // A category chip: the active products of one category, in the
        // list's order, read from the index without sorting.
        {"idx_products_active_category", "products", "active, category_id, name, code, name_ar"},
        // The stock list's orders: by quantity (and the low-stock list's
        // bound on it), and by stock value, largest first. With the purchase
        // price in it, the stock summary reads this index alone.
        {"idx_products_active_quantity", "products", "active, quantity, purchase_price, name"},
        {"idx_products_active_value", "products", "active, quantity * purchase_price DESC, name"},
        // A product's variants (the search's EXISTS, the variant pulls).
        {"idx_product_variants_product", "product_variants", "product_id"},
        // A scanned code: the product's code first, then a variant's code or
        // barcode.
        {"idx_products_code", "products", "code"},
        {"idx_product_variants_code", "product_variants", "code"},
        {"idx_product_variants_barcode", "product_variants", "barcode"},
        // The queue's sendable rows and counts, the failed list by age, the
        // clean-up of completed rows.
        {"idx_sync_queue_status_created", "sync_queue", "status, created_at"},
        // A push's claims in order (the rowid ends the index), a pass at a
        // time from where the last one ended.
        {"idx_sync_queue_claim", "sync_queue", "priority, created_at"},
        // The unsent changes of one record, looked up at every local write.
        {"idx_sync_queue_entity", "sync_queue", "entity_type, entity_id"},
        // The creations the user archived after the server refused them,
        // which the sales figures leave out.
        {"idx_sync_archive_entity", "sync_archive", "entity_type, entity_id"},
        // The account that holds a role (the main cash), one rule choosing
        // among several in the index's order.
        {"idx_accounts_role", "accounts", "default_for, active, code, id"},
        // Document lines, replaced per header by the pulls.
        {"idx_order_items_order", "order_items", "order_id"},
        {"idx_voucher_items_voucher", "voucher_items", "voucher_id"},
        {"idx_purchase_order_items_order", "purchase_order_items", "purchase_order_id"},
        {"idx_stock_take_items_take", "stock_take_items", "stock_take_id, product_id"},
        {"idx_payroll_items_payroll", "payroll_items", "payroll_id, contact_id"},
        {"idx_sales_return_items_return", "sales_return_items", "sales_return_id"},
        {"idx_purchase_return_items_return", "purchase_return_items", "purchase_return_id"},
        // The return lists: every return, or those of a status chip, newest
        // return date first.
        {"idx_sales_returns_date", "sales_returns", "return_date"},
        {"idx_sales_returns_status_date", "sales_returns", "status, return_date"},
        {"idx_purchase_returns_date", "purchase_returns", "return_date"},
        {"idx_purchase_returns_status_date", "purchase_returns", "status, return_date"},
        // A stock take's count lines by name, a page at a time.
        {"idx_stock_take_items_name", "stock_take_items", "stock_take_id, product_name, id"},
        // A product's activity: its sale, purchase and stock-take lines, in
        // the order they were stored (the index keeps rowid order per product).
        {"idx_order_items_product", "order_items", "product_id"},
        {"idx_purchase_order_items_product", "purchase_order_items", "product_id"},
        {"idx_stock_take_items_product", "stock_take_items", "product_id"},
        // A contact's statement and balance: its vouchers, then their lines
        // (above).
        {"idx_vouchers_contact", "vouchers", "contact_id"},
        // The contact list's pages by name; with the phone and e-mail in it,
        // a searched page tests its pattern on the index.
        {"idx_contacts_name", "contacts", "name, id, phone, email"},
        // The contact import's test that a row's phone is not taken yet.
        {"idx_contacts_phone", "contacts", "phone"},
        // The base currency's digits, read beside most money reads.
        {"idx_currencies_base", "currencies", "is_base"},
        // An account's statement and the supplier dues: an account's lines,
        // then their vouchers by id. The sums, and the choice of a page by
        // date, read these two indexes alone, never a line's or a voucher's row.
        {"idx_voucher_items_account_lines", "voucher_items",
         "account_id, voucher_id, debit, credit"},
        {"idx_vouchers_id_status_date", "vouchers", "id, status, voucher_date"},
        // The reports' periods: the approved vouchers of a span of days, with
        // their ids to find their lines (trial balance, profit and loss,
        // balance sheet).
        {"idx_vouchers_status_date", "vouchers", "status, voucher_date, id"},
        // A customer's orders and a supplier's purchase orders, newest first
        // (the contact's detail).
        {"idx_orders_customer", "orders", "customer_id, created_at"},
        {"idx_purchase_orders_supplier", "purchase_orders", "supplier_id, created_at"},
        // The purchase order list newest first, and under a status chip; the
        // number in them lets a searched page test its pattern on the index.
        {"idx_purchase_orders_date", "purchase_orders", "date, id, po_number"},
        {"idx_purchase_orders_status_date", "purchase_orders", "status, date, id, po_number"},
        // The order list newest first, read backwards along the index (rows of
        // one second in rowid order), and today's and the month's figures.
        {"idx_orders_created", "orders", "created_at"},
        // The order search and the return form's order picker test a typed
        // number on this index, and on the server ids' below.
        {"idx_orders_number", "orders", "number"},
        // The dashboard's expiry alert: active products expiring in a window,
        // soonest first; and its count of customers, read from the index.
        {"idx_products_active_expiry", "products", "active, expiry_date"},
        {"idx_contacts_customer", "contacts", "is_customer"},
        // The list under a status chip: that status's orders, newest first; its
        // leading column also serves the pending orders the shell counts.
        {"idx_orders_status_created", "orders", "order_status, created_at"},
        // A product-name search tests its pattern on this index instead of
        // reading the lines' rows, and takes the order ids from it.
        {"idx_order_items_name", "order_items", "product_name, order_id"},
        // The fixed-asset register by name, and under a status filter.
        {"idx_fixed_assets_name", "fixed_assets", "name"},
        {"idx_fixed_assets_status_name", "fixed_assets", "status, name"},
        // The chart of accounts: an account's children by code and the
        // grouped count of every account's children; the roots and the
        // searched list by code, testing a search's pattern on the index.
        {"idx_accounts_active_parent", "accounts", "active, parent_id, code, name"},
        {"idx_accounts_active_code", "accounts", "active, code, name, name_ar"},
        // The voucher list newest first (read backwards along the index), and
        // under its chips: a status, a type, or both.
        {"idx_vouchers_created", "vouchers", "created_at"},
        {"idx_vouchers_status_created", "vouchers", "status, created_at"},
        {"idx_vouchers_type_created", "vouchers", "type, created_at"},
        {"idx_vouchers_type_status_created", "vouchers", "type, status, created_at"},
        // Records the pulls and deletions find one by one by server id.
        {"idx_orders_server_id", "orders", "server_id"},
        {"idx_products_server_id", "products", "server_id"},
        // A purchase order a server report names, found by its server id.
        {"idx_purchase_orders_server_id", "purchase_orders", "server_id"},
        {"idx_attendances_server_id", "attendances", "server_id"},
        {"idx_customer_subscriptions_server_id", "customer_subscriptions", "server_id"},
        {"idx_subscription_invoices_server_id", "subscription_invoices", "server_id"},
        // A pulled document its pull's map did not name, looked up by server
        // id before a row is inserted for it (a push may have stored the id).
        {"idx_sales_returns_server_id", "sales_returns", "server_id"},
        {"idx_purchase_returns_server_id", "purchase_returns", "server_id"},
        {"idx_vouchers_server_id", "vouchers", "server_id"},
        {"idx_goods_received_notes_server_id", "goods_received_notes", "server_id"},
        {"idx_stock_takes_server_id", "stock_takes", "server_id"},
        {"idx_payrolls_server_id", "payrolls", "server_id"},
        {"idx_contacts_server_id", "contacts", "server_id"},
        {"idx_accounts_server_id", "accounts", "server_id"},
        // Every other record whose server id a push answer stores: before it
        // is stored, the push asks whether another row holds it already, one
        // look-up per answered change (without these, a read of the whole
        // table per change, 10,000 brands pushed in a quadratic walk).
        {"idx_brands_server_id", "brands", "server_id"},
        {"idx_categories_server_id", "categories", "server_id"},
        {"idx_units_server_id", "units", "server_id"},
        {"idx_unit_conversions_server_id", "unit_conversions", "server_id"},
        {"idx_currencies_server_id", "currencies", "server_id"},
        {"idx_fixed_assets_server_id", "fixed_assets", "server_id"},
        {"idx_product_variants_server_id", "product_variants", "server_id"},
        {"idx_employee_salaries_server_id", "employee_salaries", "server_id"},
        {"idx_payroll_items_server_id", "payroll_items", "server_id"},
        // Attendance: an employee's day and month, and the day list of every
        // employee.
        {"idx_attendances_contact_date", "attendances", "contact_id, date"},
        {"idx_attendances_date", "attendances", "date"},
        // One salary configuration per employee, looked up on creation.
        {"idx_employee_salaries_contact", "employee_salaries", "contact_id"},
        // The payroll list, newest period first, and the one run of a period.
        {"idx_payrolls_period", "payrolls", "year, month"},
    };
    return indexes;
}

const TextSearchIndex& AppDatabase::productSearch() {
    static const TextSearchIndex index{
        QStringLiteral("products_search"),
        QStringLiteral("products"),
        {QStringLiteral("name"), QStringLiteral("code"), QStringLiteral("name_ar")}};
    return index;
}

const OrderedSearchSpec& AppDatabase::productOrder() {
    static const OrderedSearchSpec spec{
        .name = QStringLiteral("products_in_name_order"),
        .table = QStringLiteral("products"),
        .rows = QStringLiteral("active = 1"),
        .order = {QStringLiteral("name"), QStringLiteral("code"), QStringLiteral("name_ar")},
        .texts = {QStringLiteral("name"), QStringLiteral("code"), QStringLiteral("name_ar")},
        .group = QStringLiteral("category_id"),
        .watched = {QStringLiteral("active"), QStringLiteral("name"), QStringLiteral("code"),
                    QStringLiteral("name_ar"), QStringLiteral("category_id")}};
    return spec;
}

const TextSearchIndex& AppDatabase::productVariantSearch() {
    static const TextSearchIndex index{QStringLiteral("product_variants_search"),
                                       QStringLiteral("product_variants"),
                                       {QStringLiteral("name"), QStringLiteral("code"),
                                        QStringLiteral("barcode"), QStringLiteral("name_ar")}};
    return index;
}

const TextSearchIndex& AppDatabase::contactSearch() {
    static const TextSearchIndex index{QStringLiteral("contacts_search"),
                                       QStringLiteral("contacts"),
                                       {QStringLiteral("name"), QStringLiteral("name_ar"),
                                        QStringLiteral("phone"), QStringLiteral("email")}};
    return index;
}

const TextSearchIndex& AppDatabase::voucherSearch() {
    static const TextSearchIndex index{QStringLiteral("vouchers_search"),
                                       QStringLiteral("vouchers"),
                                       {QStringLiteral("voucher_number")}};
    return index;
}

const TextSearchIndex& orderLineSearch() {
    static const TextSearchIndex index{QStringLiteral("order_items_search"),
                                       QStringLiteral("order_items"),
                                       {QStringLiteral("product_name")}};
    return index;
}

const TextTally& orderLineNames() {
    static const TextTally tally{QStringLiteral("order_item_names_search"),
                                 QStringLiteral("order_items"), QStringLiteral("product_name")};
    return tally;
}

QList<const TextSearchIndex*> AppDatabase::allSearchIndexes() {
    return {&productSearch(), &productVariantSearch(), &contactSearch(), &voucherSearch(),
            &orderLineSearch()};
}

QList<SchemaObject> AppDatabase::searchObjects() {
    QList<SchemaObject> objects;
    for (const TextSearchIndex* search : allSearchIndexes())
        objects.append(search->schemaObjects());
    objects.append(orderLineNames().schemaObjects());
    return objects;
}

SchemaStrategy AppDatabase::migration() {
    const auto required = [] {
        QList<SchemaObject> objects;
        for (const TableInfo* table : allSchemaEntities())
            objects.append(
                {SchemaObject::Kind::table, table->actualTableName(), table->createTableSql()});
        for (const IndexDefinition& index : allIndexes())
            objects.append({SchemaObject::Kind::index, index.name, index.createSql()});
        objects.append(searchObjects());
        return objects;
    };
    return SchemaStrategy{
        schemaVersion,
        [](Session& s) {
            for (const TableInfo* table : allSchemaEntities())
                s.customStatement(table->createTableSql());
        },
        [](Session& s, int from, int to) { upgradeSchema(s, from, to); },
        required,
    };
}
