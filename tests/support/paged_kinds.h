#pragma once

// The kinds every list pull reads page by page, and a server's list that
// moves while it is read, for the paging tests.

#include "core/api/http_failure.h"
#include "support/await.h"
#include "support/sync_test_fixture.h"

#include <QTest>

namespace paged_kinds {

using Pull = QCoro::Task<void> (DataSyncService::*)();

inline Pull pullNamed(const QString& name) {
    static const QHash<QString, Pull> pulls{
        {"roles", &DataSyncService::syncRoles},
        {"brands", &DataSyncService::syncBrands},
        {"units", &DataSyncService::syncUnits},
        {"unit_conversions", &DataSyncService::syncUnitConversions},
        {"currencies", &DataSyncService::syncCurrencies},
        {"categories", &DataSyncService::syncCategories},
        {"contacts", &DataSyncService::syncContacts},
        {"accounts", &DataSyncService::syncAccounts},
        {"fixed_assets", &DataSyncService::syncFixedAssets},
        {"tax_configurations", &DataSyncService::syncTaxConfigurations},
        {"cost_centers", &DataSyncService::syncCostCenters},
        {"subscription_types", &DataSyncService::syncSubscriptionTypes},
        {"products", &DataSyncService::syncProducts},
        {"product_variants", &DataSyncService::syncProductVariants},
        {"orders", &DataSyncService::syncOrders},
        {"purchase_orders", &DataSyncService::syncPurchaseOrders},
        {"vouchers", &DataSyncService::syncVouchers},
        {"stock_takes", &DataSyncService::syncStockTakes},
        {"goods_received_notes", &DataSyncService::syncGoodsReceivedNotes},
        {"sales_returns", &DataSyncService::syncSalesReturns},
        {"purchase_returns", &DataSyncService::syncPurchaseReturns},
        {"purchase_invoices", &DataSyncService::syncPurchaseInvoices},
        {"supplier_payments", &DataSyncService::syncSupplierPayments},
        {"salaries", &DataSyncService::syncSalaries},
        {"attendance", &DataSyncService::syncAttendance},
        {"payroll", &DataSyncService::syncPayroll},
        {"customer_subscriptions", &DataSyncService::syncCustomerSubscriptions},
        {"subscription_invoices", &DataSyncService::syncSubscriptionInvoices},
    };
    return pulls.value(name);
}

// A paged kind: its pull, list, page size, local table (none for a kind
// that is only counted), pull time key (none for a kind pulled in full each
// time), whether a complete first pull removes the rows the server no
// longer holds, whether an error of the client leaves the pull (else it is
// logged), and what every record carries besides its id and name.
struct Kind {
    const char* row;
    QString pull;
    QString path;
    QString listKey;
    int pageSize;
    QString table;
    QString timeKey;
    bool removes;
    bool plain;
    QByteArray extra;
};

inline const QList<Kind>& pagedKinds() {
    const QByteArray none = "{}";
    const QByteArray employee = R"({"admin_id": 7})";
    static const QList<Kind> kinds{
        {"roles", "roles", "/role/list", "role", 500, "admin_roles", "roles", true, true, none},
        {"brands", "brands", "/brand/list", "brands", 500, "brands", "brands", true, true, none},
        {"units", "units", "/unit/list", "units", 500, "units", "units", true, true, none},
        {"currencies", "currencies", "/currency/list", "currencies", 100, "currencies",
         "currencies", true, true, QByteArray(R"({"exchange_rate": 2})")},
        {"categories", "categories", "/category/list", "categories", 1000, "categories",
         "categories", true, true, none},
        {"contacts", "contacts", "/contacts", "contacts", 500, "contacts", "contacts", true, true,
         none},
        {"accounts, flat list", "accounts", "/accounts", "accounts", 500, "accounts", "", true,
         true, none},
        {"fixed assets", "fixed_assets", "/asset/list", "assets", 500, "fixed_assets",
         "fixed_assets", true, true, none},
        {"tax configurations", "tax_configurations", "/tax-configurations", "data", 200,
         "tax_configurations", "tax_configurations", false, false, none},
        {"cost centers", "cost_centers", "/cost-centers/list", "data", 200, "cost_centers",
         "cost_centers", false, false, none},
        {"subscription types", "subscription_types", "/subscriptions/types", "data", 200,
         "subscription_types", "", false, false, none},
        {"products", "products", "/product/list", "products", 200, "products", "products", true,
         true, none},
        {"product variants", "product_variants", "/product-variant/list", "variants", 200,
         "product_variants", "product_variants", false, false,
         QByteArray(R"({"product_id": 1, "status": 1})")},
        {"orders", "orders", "/order/list", "orders", 200, "orders", "orders", true, true, none},
        {"purchase orders", "purchase_orders", "/purchase/order/list", "purchase_orders", 200,
         "purchase_orders", "purchase_orders", true, true, none},
        {"vouchers", "vouchers", "/vouchers", "vouchers", 200, "vouchers", "vouchers", true, true,
         none},
        {"stock takes", "stock_takes", "/stock-take/list", "stock_takes", 200, "stock_takes",
         "stock_takes", false, false, none},
        {"goods received notes", "goods_received_notes", "/purchase/grn/list", "data", 200,
         "goods_received_notes", "goods_received_notes", false, false, none},
        {"sales returns", "sales_returns", "/sales-return/list", "sales_returns", 200,
         "sales_returns", "sales_returns", false, false, none},
        {"purchase returns", "purchase_returns", "/purchase-return/list", "purchase_returns", 200,
         "purchase_returns", "purchase_returns", false, false, none},
        {"purchase invoices", "purchase_invoices", "/purchase/invoice/list", "invoices", 200, "",
         "purchase_invoices", false, false, none},
        {"supplier payments", "supplier_payments", "/purchase/payment/list", "payments", 200, "",
         "supplier_payments", false, false, none},
        {"salaries", "salaries", "/hr/salary/list", "salaries", 500, "employee_salaries",
         "salaries", false, false, employee},
        {"attendance", "attendance", "/hr/attendance/list", "attendance", 500, "attendances", "",
         false, false, employee},
        {"payroll", "payroll", "/hr/payroll/list", "payrolls", 500, "payrolls", "payroll", false,
         false, none},
        {"customer subscriptions", "customer_subscriptions", "/subscriptions", "data", 200,
         "customer_subscriptions", "", false, false, none},
        {"subscription invoices", "subscription_invoices", "/subscriptions/invoices", "data", 200,
         "subscription_invoices", "", false, false, none},
    };
    return kinds;
}

inline void addKindColumns() {
    QTest::addColumn<QString>("pull");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("listKey");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("timeKey");
    QTest::addColumn<bool>("removes");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QByteArray>("extra");
}

inline QTestData& addKindRow(const Kind& kind, const QString& name) {
    return QTest::newRow(qPrintable(name))
           << kind.pull << kind.path << kind.listKey << kind.pageSize << kind.table << kind.timeKey
           << kind.removes << kind.plain << kind.extra;
}

// The entity type under which the deletion feed names a kind's records.
inline QString deletionTypeOf(const QString& pull) {
    static const QHash<QString, QString> types{
        {"salaries", "employee_salaries"}, {"attendance", "attendances"}, {"payroll", "payrolls"}};
    return types.value(pull, pull);
}

// A server's list that may move while it is read: served page by page by
// `offset` (the page number) in the server's order, at most `cap` records a
// page when the server caps its pages. As page 2 (and page 3) is first asked
// for, `change` happens on the server. Deletions go into the server's
// deletion feed, whose position is a count of its entries.
struct MovingList {
    JsonArray items;
    int cap = 0;
    QString change;
    bool changed = false;
    bool changedBeforePage3 = false;
    JsonObject extra;
    QString type;
    JsonArray deletions;

    QStringList ids() const {
        QStringList list;
        for (const JsonValue& item : items)
            list.append(QString::number(item["id"].toInteger()));
        return list;
    }
    JsonObject made() const {
        qint64 last = 0;
        for (const JsonValue& item : items)
            last = std::max(last, item["id"].toInteger());
        for (const JsonValue& entry : deletions)
            last = std::max(last, entry["entity_id"].toInteger());
        JsonObject item = extra;
        item.insert("id", last + 1);
        item.insert("name", QString("Name %1").arg(last + 1));
        return item;
    }
    void remove(qsizetype at) {
        deletions.append(JsonObject{{"entity_type", type},
                                    {"entity_id", items[at]["id"].toInteger()},
                                    {"deleted_at", "2020-01-01T00:00:00.000Z"}});
        items.removeAt(at);
    }
    void happen() {
        changed = true;
        if (change == QLatin1String("deleted")) {
            remove(5);
        } else if (change == QLatin1String("changed")) {
            // A server that lists by change time: the record goes last.
            items.append(items.takeAt(5));
        } else if (change == QLatin1String("created first")) {
            // A server that lists the newest first.
            items.insert(0, made());
        } else if (change == QLatin1String("created last")) {
            items.append(made());
        } else if (change.endsWith(QLatin1String("deleted and created last"))) {
            // Oldest first, or by change time: the total holds, and the
            // first record of page 2 slides onto page 1.
            remove(5);
            items.append(made());
        } else if (change == QLatin1String("deleted and created first")) {
            // Newest first: the new record is on a page already read.
            remove(5);
            items.insert(0, made());
        } else if (change == QLatin1String("deleted and an older one changed")) {
            // By change time: the changed record goes last.
            remove(5);
            items.append(items.takeAt(2));
        } else if (change == QLatin1String("two deleted and two created")) {
            remove(5);
            remove(6);
            items.append(made());
            items.append(made());
        } else if (change == QLatin1String("deleted, then created before page 3")) {
            remove(5);
        }
    }
    void happenBeforePage3() {
        changedBeforePage3 = true;
        if (change == QLatin1String("deleted, then created before page 3"))
            items.append(made());
    }
};

inline FakeHandler movingPagesOf(QString key, std::shared_ptr<MovingList> list) {
    return [=](const RecordedRequest& request) {
        qsizetype limit = request.query.queryItemValue("limit").toLongLong();
        if (list->cap > 0)
            limit = std::min<qsizetype>(limit, list->cap);
        const qsizetype page = request.query.queryItemValue("offset").toLongLong();
        if (page == 2 && !list->changed) {
            list->happen();
            if (list->change == QLatin1String("page 2 fails once"))
                return FakeResponse::json(500, JsonObject{{"message", "busy"}});
        }
        if (page == 3 && !list->changedBeforePage3)
            list->happenBeforePage3();
        const qsizetype first = (page - 1) * limit;
        const JsonArray& items = list->items;
        return FakeResponse::json(
            200, JsonObject{{key, first < items.size() ? items.mid(first, limit) : JsonArray()},
                            {"total", qint64(items.size())}});
    };
}

// The server's deletion feed: the entries past the position `since`, and
// its position now.
inline FakeHandler deletionFeedOf(std::shared_ptr<MovingList> list) {
    return [=](const RecordedRequest& request) {
        const qsizetype since = request.query.queryItemValue("since").toLongLong();
        return FakeResponse::json(
            200, JsonObject{{"deletions", list->deletions.mid(since)},
                            {"server_time", QString::number(list->deletions.size())}});
    };
}

inline qint64 count(AppDatabase& db, const QString& sql) {
    return awaitTask(db.run([sql](Session& s) { return sqlToInteger(s.scalar(sql)); }));
}

// Runs the pull; whether it ended by an error of the HTTP client.
inline bool pullFailed(DataSyncService& service, Pull pull) {
    try {
        awaitTask((service.*pull)());
    } catch (const HttpFailure&) {
        return true;
    }
    return false;
}

// One reading of a kind's list while `change` happens on the server (the
// row's columns as addKindColumns adds them, and "change").
void checkAListThatMoves(bool firstPull);
// The kinds a moving-list program covers: the first pulls are split in two
// programs each, so that each stays well inside its time under the sanitizers.
enum class KindGroup { all, masterData, documents };
void addMovingListRows(bool firstPull, bool paired, KindGroup group = KindGroup::all);

} // namespace paged_kinds
