/*
 * Maps the entity type text of a queued change to its local table and to two flags about what is
 * written back to the row. The list is built on the first call and shared from then on, and
 * lookups scan it by exact, case-sensitive text. A few types have no entry and are answered by a
 * separate check, so a caller that finds no table can tell them from unknown types.
 */
#include "core/sync/entity_tables.h"

#include "core/db/app_database.h"

const QList<EntityTable>& entityTables() {
    // The two flags are, in order, storesServerId and writesVersion. A table can stand under two
    // types, as Product does for "product" and "stock_adjustment", so a table alone does not
    // identify its entry; with both flags off, an adjustment leaves the product's server_id and
    // version alone.
    static const QList<EntityTable> list = {
        {QStringLiteral("order"), &Order::table(), true, false},
        {QStringLiteral("purchase_order"), &PurchaseOrder::table(), true, false},
        {QStringLiteral("voucher"), &Voucher::table(), true, true},
        {QStringLiteral("product"), &Product::table(), true, true},
        {QStringLiteral("contact"), &Contact::table(), true, true},
        {QStringLiteral("category"), &Category::table(), true, true},
        {QStringLiteral("brand"), &Brand::table(), true, true},
        {QStringLiteral("unit"), &Unit::table(), true, true},
        // Conversions are queued under their integer row id, as text.
        {QStringLiteral("unit_conversion"), &UnitConversion::table(), true, false},
        {QStringLiteral("stock_take"), &StockTake::table(), true, false},
        {QStringLiteral("stock_take_count"), &StockTakeItem::table(), false, false},
        {QStringLiteral("attendance"), &Attendance::table(), true, false},
        {QStringLiteral("payroll"), &Payroll::table(), true, false},
        {QStringLiteral("employee_salary"), &EmployeeSalary::table(), true, false},
        {QStringLiteral("payroll_item"), &PayrollItem::table(), true, false},
        {QStringLiteral("account"), &Account::table(), true, false},
        {QStringLiteral("fixed_asset"), &FixedAsset::table(), true, false},
        {QStringLiteral("sales_return"), &SalesReturn::table(), true, false},
        {QStringLiteral("purchase_return"), &PurchaseReturn::table(), true, false},
        {QStringLiteral("currency"), &Currency::table(), true, false},
        {QStringLiteral("stock_adjustment"), &Product::table(), false, false},
        {QStringLiteral("product_variant"), &ProductVariant::table(), true, false},
        // A refund is an order row; it keeps the server id its creation's
        // answer gives, so that the order pull finds it by that id and never
        // stores it a second time.
        {QStringLiteral("refund"), &Order::table(), true, false},
    };
    return list;
}

std::optional<EntityTable> entityTableOf(const QString& entityType) {
    for (const auto& entry : entityTables())
        if (entry.entityType == entityType)
            return entry;
    return std::nullopt;
}

// None of these three types is in the list, so entityTableOf gives nothing for them.
bool needsNoLocalTable(const QString& entityType) {
    return entityType == QLatin1String("purchase_invoice") ||
           entityType == QLatin1String("supplier_payment") || entityType == QLatin1String("grn");
}
