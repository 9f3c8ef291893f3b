// Every list pull reads page after page: all of a kind's records arrive, the
// pull time moves only once the last page is written, and a first pull
// removes only what no page held. A page that fails in the middle leaves
// the time where it was and removes nothing.

#include "core/api/http_failure.h"
#include "support/await.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QFileInfo>
#include <QTest>

namespace {

using Pull = QCoro::Task<void> (DataSyncService::*)();

Pull pullNamed(const QString& name) {
    static const QHash<QString, Pull> pulls{
        {"roles", &DataSyncService::syncRoles},
        {"brands", &DataSyncService::syncBrands},
        {"units", &DataSyncService::syncUnits},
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

// A list served page by page: by `offset` (the page number), or, for a
// kind that goes on from the time the answer before told ("server_time"),
// by that time. Page `failing` answers 500.
FakeHandler pagesOf(QString key, JsonArray items, bool cursor, int failing) {
    return [=](const RecordedRequest& request) {
        const qsizetype limit = request.query.queryItemValue("limit").toLongLong();
        qsizetype page = request.query.queryItemValue("offset").toLongLong();
        if (cursor) {
            const QString since = request.query.queryItemValue("updated_since");
            page = since.startsWith("page-") ? since.mid(5).toLongLong() + 1 : 1;
        }
        if (page == failing)
            return FakeResponse::json(500, JsonObject{{"message", "busy"}});
        const qsizetype first = (page - 1) * limit;
        JsonObject body{{key, first < items.size() ? items.mid(first, limit) : JsonArray()}};
        if (cursor)
            body.insert("server_time", "page-" + QString::number(page));
        else
            body.insert("total", qint64(items.size()));
        return FakeResponse::json(200, body);
    };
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

const QList<Kind>& pagedKinds() {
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

void addKindColumns() {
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

QTestData& addKindRow(const Kind& kind, const QString& name) {
    return QTest::newRow(qPrintable(name))
           << kind.pull << kind.path << kind.listKey << kind.pageSize << kind.table << kind.timeKey
           << kind.removes << kind.plain << kind.extra;
}

// A server's list that may move while it is read: served page by page by
// `offset` (the page number) in the server's order, at most `cap` records a
// page when the server caps its pages. As page 2 is first asked for,
// `change` happens on the server.
struct MovingList {
    JsonArray items;
    int cap = 0;
    QString change;
    bool changed = false;
    JsonObject extra;

    QStringList ids() const {
        QStringList list;
        for (const JsonValue& item : items)
            list.append(QString::number(item["id"].toInteger()));
        return list;
    }
    void happen() {
        changed = true;
        const auto made = [this] {
            qint64 last = 0;
            for (const JsonValue& item : items)
                last = std::max(last, item["id"].toInteger());
            JsonObject item = extra;
            item.insert("id", last + 1);
            item.insert("name", QString("Name %1").arg(last + 1));
            return item;
        };
        if (change == QLatin1String("deleted"))
            items.removeAt(5);
        else if (change == QLatin1String("changed"))
            // A server that lists by change time: the record goes last.
            items.append(items.takeAt(5));
        else if (change == QLatin1String("created first"))
            // A server that lists the newest first.
            items.insert(0, made());
        else if (change == QLatin1String("created last"))
            items.append(made());
    }
};

FakeHandler movingPagesOf(QString key, std::shared_ptr<MovingList> list) {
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
        const qsizetype first = (page - 1) * limit;
        const JsonArray& items = list->items;
        return FakeResponse::json(
            200, JsonObject{{key, first < items.size() ? items.mid(first, limit) : JsonArray()},
                            {"total", qint64(items.size())}});
    };
}

qint64 count(AppDatabase& db, const QString& sql) {
    return awaitTask(db.run([sql](Session& s) { return sqlToInteger(s.scalar(sql)); }));
}

// Runs the pull; whether it ended by an error of the HTTP client.
bool pullFailed(DataSyncService& service, Pull pull) {
    try {
        awaitTask((service.*pull)());
    } catch (const HttpFailure&) {
        return true;
    }
    return false;
}

} // namespace

class TestPullPaging : public QObject {
    Q_OBJECT
private slots:
    void everyPageThenTimeAndRemoval_data();
    void everyPageThenTimeAndRemoval();
    void aListThatMovesWhileItIsReadIsReadWhole_data();
    void aListThatMovesWhileItIsReadIsReadWhole();
    void aFirstProductPullWritesItsLogBackBeforeItsTime_data();
    void aFirstProductPullWritesItsLogBackBeforeItsTime();
};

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

void TestPullPaging::aListThatMovesWhileItIsReadIsReadWhole_data() {
    addKindColumns();
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("firstPull");
    const QStringList changes{"deleted",      "changed",           "created first",
                              "created last", "page 2 fails once", "capped"};
    for (const Kind& kind : pagedKinds()) {
        // Variants go on from the time the page before told, not by number.
        if (kind.pull == QLatin1String("product_variants"))
            continue;
        for (const QString& change : changes)
            for (const bool firstPull : {true, false})
                addKindRow(kind, QStringLiteral("%1, %2, %3")
                                     .arg(kind.row, change, firstPull ? "first pull" : "delta"))
                    << change << firstPull;
    }
}

// A record deleted on page 1, an older record changed (a server that lists
// by change time), records created, page 2 failing once and pages capped
// below what is asked: afterwards the till knows every record the server
// lists, on one row each, and a first pull holds none it does not.
void TestPullPaging::aListThatMovesWhileItIsReadIsReadWhole() {
    QFETCH(QString, pull);
    QFETCH(QString, path);
    QFETCH(QString, listKey);
    QFETCH(int, pageSize);
    QFETCH(QString, table);
    QFETCH(QString, timeKey);
    QFETCH(bool, removes);
    QFETCH(bool, plain);
    QFETCH(QByteArray, extra);
    QFETCH(QString, change);
    QFETCH(bool, firstPull);
    const Pull run = pullNamed(pull);
    QVERIFY(run);
    auto list = std::make_shared<MovingList>();
    list->extra = parseJson(extra).toObject();
    for (int id = 1; id <= 2 * pageSize + 50; ++id) {
        JsonObject item = list->extra;
        item.insert("id", id);
        item.insert("name", QString("Name %1").arg(id));
        list->items.append(item);
    }

    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        auto contact = ContactsCompanion::insert("employee-7", "Lina");
        contact.serverId = QString("7");
        s.insert(Contact::table(), contact);
    }));
    if (path == QLatin1String("/accounts"))
        f.serve("/accounts/tree", FakeResponse::closed());
    const auto restart = [&] {
        f.service =
            std::make_unique<DataSyncService>(f.client, f.db, SyncTimestamps(f.preferences));
    };
    if (firstPull && !table.isEmpty()) {
        // The till holds every record already, and one the server no longer has.
        list->changed = true;
        f.serve(path, movingPagesOf(listKey, list));
        QVERIFY(!pullFailed(*f.service, run));
        awaitTask(f.db.run([table](Session& s) {
            s.customUpdate("UPDATE " + table + " SET server_id = 'gone' WHERE server_id = '3'", {},
                           {table});
        }));
        list->changed = false;
        restart();
        if (!timeKey.isEmpty())
            f.preferences.remove("sync_ts_" + timeKey);
    } else if (!firstPull) {
        if (timeKey.isEmpty())
            QSKIP("a kind without a pull time is always pulled in full");
        f.preferences.setText("sync_ts_" + timeKey, "2020-01-01T00:00:00.000Z");
    }
    list->change = change;
    if (change == QLatin1String("capped"))
        list->cap = pageSize / 2;
    f.serve(path, movingPagesOf(listKey, list));

    // A failed page leaves the pull incomplete; the next sync reads it whole.
    const bool failed = pullFailed(*f.service, run);
    QCOMPARE(failed, plain && change == QLatin1String("page 2 fails once"));
    if (change == QLatin1String("page 2 fails once")) {
        QCOMPARE(f.preferences.text("sync_ts_" + timeKey).value_or(""),
                 firstPull ? "" : "2020-01-01T00:00:00.000Z");
        QVERIFY(!pullFailed(*f.service, run));
    }
    if (!timeKey.isEmpty())
        QVERIFY(f.preferences.text("sync_ts_" + timeKey) != "2020-01-01T00:00:00.000Z" &&
                f.preferences.text("sync_ts_" + timeKey).has_value());
    if (table.isEmpty())
        return;
    const QString listed = "'" + list->ids().join("', '") + "'";
    const QString rows = " FROM " + table + " WHERE server_id IN (" + listed + ")";
    QCOMPARE(count(f.db, "SELECT COUNT(*)" + rows), list->items.size());
    QCOMPARE(count(f.db, "SELECT COUNT(DISTINCT server_id)" + rows), list->items.size());
    if (firstPull && removes)
        QCOMPARE(count(f.db, "SELECT COUNT(*) FROM " + table +
                                 " WHERE server_id IS NOT NULL AND server_id NOT IN (" + listed +
                                 ")"),
                 0);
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
    QCOMPARE(f.requestsTo(path).size(), 3);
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
