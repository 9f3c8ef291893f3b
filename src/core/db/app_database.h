#pragma once

#include "core/db/database.h"
#include "core/db/ordered_search.h"
#include "core/db/tables/accounts_table.h"
#include "core/db/tables/admin_roles_table.h"
#include "core/db/tables/brands_table.h"
#include "core/db/tables/categories_table.h"
#include "core/db/tables/contacts_table.h"
#include "core/db/tables/cost_centers_table.h"
#include "core/db/tables/currencies_table.h"
#include "core/db/tables/fixed_assets_table.h"
#include "core/db/tables/goods_received_notes_table.h"
#include "core/db/tables/hr_tables.h"
#include "core/db/tables/orders_table.h"
#include "core/db/tables/product_variants_table.h"
#include "core/db/tables/products_table.h"
#include "core/db/tables/purchase_orders_table.h"
#include "core/db/tables/returns_table.h"
#include "core/db/tables/stock_takes_table.h"
#include "core/db/tables/subscriptions_table.h"
#include "core/db/tables/sync_archive_table.h"
#include "core/db/tables/sync_queue_table.h"
#include "core/db/tables/tax_configurations_table.h"
#include "core/db/tables/unit_conversions_table.h"
#include "core/db/tables/units_table.h"
#include "core/db/tables/vouchers_table.h"
#include "core/db/text_search.h"

struct IndexDefinition {
    QString name;
    QString table;
    // The column list, as it stands between the parentheses.
    QString columns;

    QString createSql() const;
};

// The application's one database: the file "lumora_pos.db" in the user's
// documents folder, its tables in their fixed order and its schema version.
class AppDatabase : public Database {
    Q_OBJECT

public:
    static constexpr int schemaVersion = 32;

    // `path` is the file to open; empty means the documents folder's "lumora_pos.db".
    explicit AppDatabase(QString path = {}, QObject* parent = nullptr);

    static QString defaultPath();

    // The trigram indexes behind the lists' searches (core/db/text_search.h):
    // products by name, code and Arabic name; variants by name, code, barcode
    // and Arabic name; contacts by name, phone and e-mail.
    static const TextSearchIndex& productSearch();
    static const TextSearchIndex& productVariantSearch();
    static const TextSearchIndex& contactSearch();
    static const TextSearchIndex& voucherSearch();
    static QList<const TextSearchIndex*> allSearchIndexes();
    // The schema objects of the indexes above and of the order lines' name
    // tally (core/db/order_line_search.h), in creation order.
    static QList<SchemaObject> searchObjects();
    // The active products in the lists' name order (name, code, Arabic name),
    // for the searches in that order (core/db/ordered_search.h).
    static const OrderedSearchSpec& productOrder();

    const ProductsTable& products() const { return Product::table(); }
    const ProductVariantsTable& productVariants() const { return ProductVariant::table(); }
    const CategoriesTable& categories() const { return Category::table(); }
    const ContactsTable& contacts() const { return Contact::table(); }
    const AccountsTable& accounts() const { return Account::table(); }
    const OrdersTable& orders() const { return Order::table(); }
    const OrderItemsTable& orderItems() const { return OrderItem::table(); }
    const VouchersTable& vouchers() const { return Voucher::table(); }
    const VoucherItemsTable& voucherItems() const { return VoucherItem::table(); }
    const SyncQueueTable& syncQueue() const { return SyncQueueData::table(); }
    const BrandsTable& brands() const { return Brand::table(); }
    const UnitsTable& units() const { return Unit::table(); }
    const UnitConversionsTable& unitConversions() const { return UnitConversion::table(); }
    const PurchaseOrdersTable& purchaseOrders() const { return PurchaseOrder::table(); }
    const PurchaseOrderItemsTable& purchaseOrderItems() const { return PurchaseOrderItem::table(); }
    const StockTakesTable& stockTakes() const { return StockTake::table(); }
    const StockTakeItemsTable& stockTakeItems() const { return StockTakeItem::table(); }
    const EmployeeSalariesTable& employeeSalaries() const { return EmployeeSalary::table(); }
    const AttendancesTable& attendances() const { return Attendance::table(); }
    const PayrollsTable& payrolls() const { return Payroll::table(); }
    const PayrollItemsTable& payrollItems() const { return PayrollItem::table(); }
    const FixedAssetsTable& fixedAssets() const { return FixedAsset::table(); }
    const SalesReturnsTable& salesReturns() const { return SalesReturn::table(); }
    const SalesReturnItemsTable& salesReturnItems() const { return SalesReturnItem::table(); }
    const PurchaseReturnsTable& purchaseReturns() const { return PurchaseReturn::table(); }
    const PurchaseReturnItemsTable& purchaseReturnItems() const {
        return PurchaseReturnItem::table();
    }
    const AdminRolesTable& adminRoles() const { return AdminRole::table(); }
    const SubscriptionTypesTable& subscriptionTypes() const { return SubscriptionType::table(); }
    const CustomerSubscriptionsTable& customerSubscriptions() const {
        return CustomerSubscription::table();
    }
    const SubscriptionInvoicesTable& subscriptionInvoices() const {
        return SubscriptionInvoice::table();
    }
    const CurrenciesTable& currencies() const { return Currency::table(); }
    const SyncArchiveTable& syncArchive() const { return SyncArchiveData::table(); }
    const GoodsReceivedNotesTable& goodsReceivedNotes() const { return GoodsReceivedNote::table(); }
    const GoodsReceivedNoteItemsTable& goodsReceivedNoteItems() const {
        return GoodsReceivedNoteItem::table();
    }
    const TaxConfigurationsTable& taxConfigurations() const { return TaxConfiguration::table(); }
    const CostCentersTable& costCenters() const { return CostCenter::table(); }

    // Every table, in the order a new file creates them.
    static QList<const TableInfo*> allSchemaEntities();
    // Every index, for the reads that need one. Each open creates the ones a
    // file lacks (IF NOT EXISTS), in the open's transaction, at any schema
    // version: a new index is one more line of this list.
    static const QList<IndexDefinition>& allIndexes();
    static SchemaStrategy migration();
};
