#include "core/db/app_database.h"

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

SchemaStrategy AppDatabase::migration() {
    return SchemaStrategy{
        schemaVersion,
        [](Session& s) {
            for (const TableInfo* table : allSchemaEntities())
                s.customStatement(table->createTableSql());
            // A contact's statement and balance: its vouchers, then their lines.
            s.customStatement(QStringLiteral(
                "CREATE INDEX IF NOT EXISTS idx_vouchers_contact ON vouchers (contact_id)"));
            s.customStatement(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_voucher_items_voucher "
                                             "ON voucher_items (voucher_id)"));
        },
        [](Session& s, int from, int to) { upgradeSchema(s, from, to); },
    };
}
