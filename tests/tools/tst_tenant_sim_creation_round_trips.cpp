// A pull inside a creation's round trip, against the tenant simulator over
// real HTTPS, each case on a till of its own (its own database file): the
// till creates a record of one of the kinds whose creation's answer gives
// the record its server id (a sale sent directly, a customer or a supplier,
// a product and its variant, a category, a brand, a unit and a conversion,
// a voucher, an account, a purchase order, a sales or purchase return, a
// refund, a stock take, a salary, an attendance day, a payroll, a fixed
// asset, a currency), the simulator takes the creation, and before the till
// sees the answer a pull of that kind runs on the till, first or delta. The
// till then holds the record once: the pull found the row the record was
// made from under the local id the server lists it with, the answer agreed,
// the creation's change completed, and nothing failed. Every such kind has
// its case: a kind added to the push's list without one fails.

#include "core/db/app_database.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/entity_tables.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/catalogue/data/brand_repository.h"
#include "features/catalogue/data/category_repository.h"
#include "features/catalogue/data/unit_conversion_repository.h"
#include "features/catalogue/data/unit_repository.h"
#include "features/contacts/data/contact_repository.h"
#include "features/finance/data/currency_repository.h"
#include "features/finance/data/fixed_asset_repository.h"
#include "features/hr/data/attendance_repository.h"
#include "features/hr/data/payroll_repository.h"
#include "features/hr/data/salary_repository.h"
#include "features/orders/data/order_repository.h"
#include "features/pos/data/order_service.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/returns/data/return_repository.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "simulator_process.h"
#include "simulator_till_client.h"
#include "support/await.h"
#include "support/holding_network.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QUuid>

namespace {

const QString password = QStringLiteral("pw-123456");
const QString api = QStringLiteral("/api/v1");

using Pull = QCoro::Task<void> (DataSyncService::*)();

// The local id a creation's body carries.
QString localIdIn(const QByteArray& body) {
    return tryParseJson(body).value_or(JsonValue())[QStringLiteral("local_id")].toString();
}

QString unique(const QString& what) {
    return what + ' ' + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

// A number no other case of this run takes: days, periods.
int nextCase() {
    static int count = 0;
    return ++count;
}

// The pulls a till runs before its case: every kind the cases make, after
// the kinds their records name.
const QList<Pull>& setupPulls() {
    static const QList<Pull> pulls{
        &DataSyncService::syncAccounts,        &DataSyncService::syncContacts,
        &DataSyncService::syncCategories,      &DataSyncService::syncBrands,
        &DataSyncService::syncUnits,           &DataSyncService::syncUnitConversions,
        &DataSyncService::syncCurrencies,      &DataSyncService::syncProducts,
        &DataSyncService::syncProductVariants, &DataSyncService::syncOrders,
        &DataSyncService::syncVouchers,        &DataSyncService::syncPurchaseOrders,
        &DataSyncService::syncSalesReturns,    &DataSyncService::syncPurchaseReturns,
        &DataSyncService::syncStockTakes,      &DataSyncService::syncSalaries,
        &DataSyncService::syncAttendance,      &DataSyncService::syncPayroll,
        &DataSyncService::syncFixedAssets,
    };
    return pulls;
}

} // namespace

class TestTenantSimCreationRoundTrips : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    std::unique_ptr<SimulatorClient> http;
    HoldingNetworkAccessManager network;
    // A product the server holds, with no variants and stock enough, and
    // another without variants that the variant cases give theirs.
    qint64 teaServer = 0;
    qint64 plainServer = 0;

    // One till of the shop, online, with the accounts, contacts, catalogue
    // and documents of the simulator pulled once.
    struct Till {
        explicit Till(TestTenantSimCreationRoundTrips& test)
            : server(*test.http)
            , client(simulatorTillClient(test.simulator, test.network, test.http->token,
                                         QUuid::createUuid().toString(QUuid::WithoutBraces))) {
            device.auth = AuthState{test.http->token, test.simulator.domain, false};
            device.client = client;
        }

        SimulatorClient& server;
        SyncTestContext device;
        std::shared_ptr<TenantHttpClient> client;
        QTemporaryDir folder;
        QString pullTimes = folder.filePath(QStringLiteral("pulls.ini"));
        Clock clock;
        std::function<std::shared_ptr<HttpClient>()> source = [this] { return client; };
        std::function<bool()> online = [] { return true; };
        VoucherRepository vouchers{*device.db, source, online};
        OrderService sales{*device.db, vouchers, source, online};
        PurchaseOrderRepository purchases{*device.db, source, online};
        ReturnRepository returns{*device.db, source, online, clock};
        RefundRepository refunds{*device.db};
        ContactRepository contacts{*device.db, *device.queue};
        ProductRepository products{*device.db, *device.queue};
        CategoryRepository categories{*device.db, *device.queue};
        BrandRepository brands{*device.db, *device.queue};
        UnitRepository units{*device.db, *device.queue};
        UnitConversionRepository conversions{*device.db, *device.queue};
        ProductVariantRepository variants{*device.db, *device.queue};
        StockTakeRepository stockTakes{*device.db, *device.queue};
        AccountRepository accounts{*device.db};
        FixedAssetRepository assets{*device.db, clock};
        AttendanceRepository attendance{*device.db, clock};
        SalaryRepository salaries{*device.db, clock};
        PayrollRepository payrolls{*device.db, clock};
        Preferences preferences{folder.filePath(QStringLiteral("currencies.ini"))};
        CurrencyRepository currencies{device.db.get(), preferences};

        void pull(const QString& times, const QList<Pull>& pulls) {
            DataSyncService service(client, *device.db, SyncTimestamps(Preferences(times)));
            for (const Pull pull : pulls)
                awaitTask((service.*pull)());
        }

        QString text(const QString& sql, const QList<SqlValue>& args = {}) {
            return awaitTask(device.db->run([sql, args](Session& s) {
                const SqlValue value = s.scalar(sql, args);
                return isNull(value) ? QString() : sqlToText(value);
            }));
        }

        QString tea() {
            return text("SELECT id FROM products WHERE server_id = ?",
                        {QString::number(teaServerId)});
        }
        CartItem teaLine() {
            const QString name = text("SELECT name FROM products WHERE id = ?", {tea()});
            return CartItem{.productId = tea(),
                            .name = name,
                            .price = 4,
                            .quantity = 2,
                            .maxStock = 1000,
                            .basePrice = 4};
        }
        QString plain() {
            return text("SELECT id FROM products WHERE server_id = ?",
                        {QString::number(plainServerId)});
        }
        QString employee() {
            return text("SELECT id FROM contacts WHERE is_employee = 1 AND server_id IS NOT NULL "
                        "ORDER BY rowid LIMIT 1");
        }
        // An employee the server holds and this till has no salary of.
        QString newEmployee() {
            const SimReply made =
                server.send("POST", "/contacts",
                            QJsonObject{{"name", unique("Employee")}, {"type", "employee"}});
            const QString id = QString::number(made.json().value("id").toInteger());
            pull(pullTimes, {&DataSyncService::syncContacts});
            return text("SELECT id FROM contacts WHERE server_id = ?", {id});
        }
        // Two units the server holds with no conversion between them here.
        QPair<QString, QString> unconvertedUnits() {
            const QString pair = text(
                "SELECT a.id || ' ' || b.id FROM units a, units b WHERE a.server_id IS NOT NULL "
                "AND b.server_id IS NOT NULL AND a.id <> b.id AND NOT EXISTS (SELECT 1 FROM "
                "unit_conversions c WHERE (c.from_unit_id = a.id AND c.to_unit_id = b.id) OR "
                "(c.from_unit_id = b.id AND c.to_unit_id = a.id)) LIMIT 1");
            return {pair.section(' ', 0, 0), pair.section(' ', 1, 1)};
        }
        QString supplier() {
            return text("SELECT id FROM contacts WHERE is_supplier = 1 AND server_id IS NOT NULL "
                        "ORDER BY rowid LIMIT 1");
        }
        VoucherItemInput line(const QString& role, double debit, double credit) {
            const QString account =
                text("SELECT id FROM accounts WHERE default_for = ? LIMIT 1", {role});
            return {.accountId = account,
                    .accountName = text("SELECT name FROM accounts WHERE id = ?", {account}),
                    .debit = debit,
                    .credit = credit};
        }
        ReturnItemInput returnLine() {
            const CartItem sold = teaLine();
            return {.productId = sold.productId,
                    .productName = sold.name,
                    .quantity = 1,
                    .unitPrice = 4};
        }

        qint64 teaServerId = 0;
        qint64 plainServerId = 0;
    };

    // One kind of creation: how the till makes it (answering its local id),
    // the request that carries it, the pull of its kind and where each side
    // holds it.
    struct Creation {
        QString name;
        // The entity type of its queued change, or of the sale sent directly.
        QString entityType;
        std::function<QString(Till&)> make;
        // Sent by the push rather than by its writer.
        bool pushed;
        QString path;
        Pull pull;
        QString table;
        QString list;
        QString listKey;
        // The column of the local id the creation carries, when not the row's
        // id: a conversion's row id repeats on other tills.
        QString sentUnder = QStringLiteral("id");
    };

    static QList<Creation> creations() {
        return {
            {"sale sent directly", "order",
             [](Till& t) {
                 return await(t.sales.placeOrder(CartState{{t.teaLine()}}, OrderChoices{}, 8));
             },
             false, "/pos/place/order", &DataSyncService::syncOrders, "orders", "/order/list",
             "orders"},
            {"customer", "contact",
             [](Till& t) {
                 return await(t.contacts.create(
                     ContactInput{.name = unique("Customer"), .isCustomer = true}));
             },
             true, "/contacts", &DataSyncService::syncContacts, "contacts", "/contacts",
             "contacts"},
            {"supplier", "contact",
             [](Till& t) {
                 return await(t.contacts.create(
                     ContactInput{.name = unique("Supplier"), .isSupplier = true}));
             },
             true, "/contacts", &DataSyncService::syncContacts, "contacts", "/contacts",
             "contacts"},
            {"product", "product",
             [](Till& t) {
                 return await(t.products.create(
                     NewProduct{.name = unique("Product"), .sellingPrice = 3, .quantity = 5}));
             },
             true, "/product/store", &DataSyncService::syncProducts, "products", "/product/list",
             "products"},
            {"category", "category",
             [](Till& t) {
                 return await(t.categories.create(CategoryInput{.name = unique("Category")}));
             },
             true, "/category/store", &DataSyncService::syncCategories, "categories",
             "/category/list", "categories"},
            {"voucher", "voucher",
             [](Till& t) {
                 return await(t.vouchers.create(
                     unique("Receipt"), {t.line("main_cash", 6, 0), t.line("sales_revenue", 0, 6)},
                     "RV", QDateTime::currentDateTime()));
             },
             false, "/vouchers", &DataSyncService::syncVouchers, "vouchers", "/vouchers",
             "vouchers"},
            {"purchase order", "purchase_order",
             [](Till& t) {
                 return await(t.purchases.create(
                     t.supplier(), QDateTime::currentDateTime(), std::nullopt, unique("Order"),
                     {PurchaseOrderItemInput{
                         .productId = t.tea(), .quantity = 3, .unitPrice = 2}}));
             },
             false, "/purchase/order/store", &DataSyncService::syncPurchaseOrders,
             "purchase_orders", "/purchase/order/list", "purchase_orders"},
            {"sales return", "sales_return",
             [](Till& t) {
                 return await(t.returns.createSalesReturn(std::nullopt, {t.returnLine()},
                                                          unique("Return"), std::nullopt, "cash",
                                                          QDateTime::currentDateTime()));
             },
             false, "/sales-returns", &DataSyncService::syncSalesReturns, "sales_returns",
             "/sales-return/list", "sales_returns"},
            {"purchase return", "purchase_return",
             [](Till& t) {
                 return await(t.returns.createPurchaseReturn(t.supplier(), {t.returnLine()},
                                                             unique("Return"), std::nullopt,
                                                             QDateTime::currentDateTime()));
             },
             false, "/purchase-returns", &DataSyncService::syncPurchaseReturns, "purchase_returns",
             "/purchase-return/list", "purchase_returns"},
            {"refund", "refund",
             [](Till& t) {
                 // Of a sale the server holds already.
                 const CartItem sold = t.teaLine();
                 const QString sale = await(t.sales.placeOrder(CartState{{sold}}, {}, 8));
                 return await(t.refunds.processRefund(sale,
                                                      {RefundItem{.productId = sold.productId,
                                                                  .productName = sold.name,
                                                                  .quantity = 1,
                                                                  .unitPrice = 4}},
                                                      RefundReason::customerRequest, std::nullopt));
             },
             true, "/order/refund", &DataSyncService::syncOrders, "orders", "/order/list",
             "orders"},
            {"product variant", "product_variant",
             [](Till& t) {
                 return await(t.variants.create(t.plain(), VariantValues{.name = unique("Size"),
                                                                         .sellingPrice = 3,
                                                                         .quantity = 4}))
                     .id;
             },
             true, "/product-variant/store", &DataSyncService::syncProductVariants,
             "product_variants", "/product-variant/list", "variants"},
            {"brand", "brand", [](Till& t) { return await(t.brands.create(unique("Brand"))); },
             true, "/brand/store", &DataSyncService::syncBrands, "brands", "/brand/list", "brands"},
            {"unit", "unit",
             [](Till& t) {
                 return await(t.units.create(UnitInput{.name = unique("Unit"), .shortName = "u"}));
             },
             true, "/unit/store", &DataSyncService::syncUnits, "units", "/unit/list", "units"},
            {"unit conversion", "unit_conversion",
             [](Till& t) {
                 const auto [from, to] = t.unconvertedUnits();
                 return QString::number(await(t.conversions.create(from, to, 12)));
             },
             true, "/unit/conversions/store", &DataSyncService::syncUnitConversions,
             "unit_conversions", "/unit/conversions", "conversions", "local_id"},
            {"account", "account",
             [](Till& t) {
                 return await(t.accounts.create(AccountInput{
                     .code =
                         QString::number(QRandomGenerator::global()->bounded(10000000, 99999999)),
                     .name = unique("Account"),
                     .type = "asset",
                     .nature = "debit"}));
             },
             true, "/accounts", &DataSyncService::syncAccounts, "accounts", "/accounts",
             "accounts"},
            {"stock take", "stock_take",
             [](Till& t) {
                 return await(
                     t.stockTakes.create(StockTakeInput{.date = QDateTime::currentDateTime(),
                                                        .reference = unique("Count"),
                                                        .scopeType = "product",
                                                        .scopeValue = t.tea()}));
             },
             true, "/stock-take/store", &DataSyncService::syncStockTakes, "stock_takes",
             "/stock-take/list", "stock_takes"},
            {"salary", "employee_salary",
             [](Till& t) {
                 return await(t.salaries.create(t.newEmployee(), SalaryTerms{.baseSalary = 900}));
             },
             true, "/hr/salary/store", &DataSyncService::syncSalaries, "employee_salaries",
             "/hr/salary/list", "salaries"},
            {"attendance day", "attendance",
             [](Till& t) {
                 // A day long past, which no other case takes.
                 return await(t.attendance.record(
                     AttendanceEntry{.contactId = t.employee(),
                                     .day = QDate(2001, 1, 1).addDays(nextCase()),
                                     .checkIn = QString("08:00"),
                                     .checkOut = QString("16:00"),
                                     .hoursWorked = 8}));
             },
             true, "/hr/attendance/store", &DataSyncService::syncAttendance, "attendances",
             "/hr/attendance/list", "attendance"},
            {"payroll", "payroll",
             [](Till& t) { return await(t.payrolls.generate(1, 1990 + nextCase())); }, true,
             "/hr/payroll/generate", &DataSyncService::syncPayroll, "payrolls", "/hr/payroll/list",
             "payrolls"},
            {"fixed asset", "fixed_asset",
             [](Till& t) {
                 return await(
                     t.assets.create(NewFixedAsset{.name = unique("Asset"),
                                                   .purchaseDate = QDateTime::currentDateTime(),
                                                   .purchasePrice = 1200}));
             },
             true, "/asset/store", &DataSyncService::syncFixedAssets, "fixed_assets", "/asset/list",
             "assets"},
            {"currency", "currency",
             [](Till& t) {
                 const QString code =
                     "Q" + QUuid::createUuid().toString(QUuid::WithoutBraces).left(4).toUpper();
                 return await(
                     t.currencies.add(code, unique("Currency"), std::nullopt, code, 2.5, 2));
             },
             true, "/currency/store", &DataSyncService::syncCurrencies, "currencies",
             "/currency/list", "currencies"},
        };
    }

    // The entity types the push stores the answer's server id for after a
    // creation: the kinds whose creation carries its local id. A payroll's
    // items are made with their run and are never created alone.
    static QSet<QString> creatingKinds() {
        QSet<QString> kinds;
        for (const EntityTable& entry : entityTables())
            if (entry.storesServerId && entry.entityType != QLatin1String("payroll_item"))
                kinds.insert(entry.entityType);
        return kinds;
    }

    // How many records of the server's list name `localId` as the one they
    // were created under, every page read.
    int listedUnder(const Creation& kind, const QString& localId) {
        int count = 0;
        for (int page = 1;; ++page) {
            const QJsonObject body =
                http->get(kind.list, {{"limit", "1000"}, {"offset", QString::number(page)}}).json();
            const QJsonArray items = body.value(kind.listKey).toArray();
            for (const auto& item : items)
                count += item.toObject().value("local_id").toString() == localId ? 1 : 0;
            // The variants' list is cut by change time and takes no page.
            if (items.isEmpty() || !body.contains("total") ||
                page * 1000 >= body.value("total").toInteger())
                return count;
        }
    }

    // Runs the pull while the creation's answer is held, then reads what the
    // till holds under the local id the creation carried.
    static QCoro::Task<void> pullWhileHeld(Till* till, HoldingNetworkAccessManager* network,
                                           QString times, Pull pull, QString table,
                                           QString sentUnder, QString* seen) {
        DataSyncService service(till->client, *till->device.db, SyncTimestamps(Preferences(times)));
        auto pulling = (service.*pull)();
        co_await std::move(pulling);
        const QString localId = localIdIn(network->heldRequestBody());
        auto reading = till->device.db->run([table, sentUnder, localId](Session& s) {
            const SqlValue value = s.scalar(
                QStringLiteral("SELECT server_id FROM %1 WHERE %2 = ?").arg(table, sentUnder),
                {localId});
            return isNull(value) ? QString() : sqlToText(value);
        });
        *seen = co_await std::move(reading);
    }

private slots:
    // A hold a failed case left armed names a till that is gone.
    void cleanup() { network.holdNext({}, {}); }

    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        QVERIFY(http->signIn("admin@demo.test", password));
        for (const auto& value :
             http->get("/product/list", {{"limit", "500"}}).json().value("products").toArray()) {
            const QJsonObject product = value.toObject();
            if (product.value("has_variants").toBool() ||
                product.value("item_type").toString() == "service")
                continue;
            (teaServer == 0 ? teaServer : plainServer) = product.value("id").toInteger();
            if (plainServer > 0)
                break;
        }
        QVERIFY(teaServer > 0 && plainServer > 0);
        QCOMPARE(
            http->send("POST", "/product/update", {{"id", teaServer}, {"quantity", 100000}}).status,
            200);
    }

    // Each kind whose creation's answer gives the record its server id has
    // its case below, and each case is such a kind, its pull run before it.
    void everyCreatingKindHasItsCase() {
        QSet<QString> cased;
        for (const Creation& creation : creations()) {
            QVERIFY2(creatingKinds().contains(creation.entityType), qPrintable(creation.name));
            QVERIFY2(setupPulls().contains(creation.pull), qPrintable(creation.name));
            cased.insert(creation.entityType);
        }
        for (const QString& kind : creatingKinds())
            QVERIFY2(cased.contains(kind), qPrintable(kind + " has no round-trip case"));
    }

    void aPullInsideTheRoundTripLeavesTheRecordOnce_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("firstPull");
        const QList<Creation> kinds = creations();
        for (qsizetype i = 0; i < kinds.size(); ++i)
            for (const bool first : {true, false})
                QTest::addRow("%s, %s pull", qPrintable(kinds[i].name), first ? "first" : "delta")
                    << int(i) << first;
    }

    void aPullInsideTheRoundTripLeavesTheRecordOnce() {
        QFETCH(int, kind);
        QFETCH(bool, firstPull);
        const Creation creation = creations()[kind];
        Till till(*this);
        till.teaServerId = teaServer;
        till.plainServerId = plainServer;
        till.pull(till.pullTimes, setupPulls());
        QVERIFY(!till.tea().isEmpty());
        QVERIFY(!till.plain().isEmpty());

        // A first pull reads with no pull time of its own.
        const QString times = firstPull ? till.folder.filePath("first.ini") : till.pullTimes;
        QString seen;
        const QString held = api + creation.path;
        network.holdNext([held](const QByteArray& method,
                                const QString& path) { return method == "POST" && path == held; },
                         [&till, this, times, pull = creation.pull, table = creation.table,
                          sentUnder = creation.sentUnder, &seen] {
                             return pullWhileHeld(&till, &network, times, pull, table, sentUnder,
                                                  &seen);
                         });

        const QString made = creation.make(till);
        if (creation.pushed)
            awaitTask(till.device.engine().pushPending());
        QCOMPARE(network.heldRequest(), "POST " + held);
        QVERIFY(waitUntil([this] { return network.heldWorkDone(); }));
        QCOMPARE(network.heldWorkError(), QString());
        const QString localId = creation.sentUnder == "id"
                                    ? made
                                    : till.text("SELECT " + creation.sentUnder + " FROM " +
                                                    creation.table + " WHERE id = ?",
                                                {made});
        QVERIFY(!localId.isEmpty());
        QCOMPARE(localIdIn(network.heldRequestBody()), localId);

        // Nothing failed, nothing waits, and the server holds the record once.
        QCOMPARE(pushUntilSettled(till.device), 0);
        QCOMPARE(till.text("SELECT COUNT(*) FROM sync_queue WHERE status <> 'completed'"),
                 QString("0"));
        QCOMPARE(till.text("SELECT COUNT(*) FROM sync_archive"), QString("0"));
        QCOMPARE(listedUnder(creation, localId), 1);
        // The pull, while the answer was out, found the row the record was
        // made from; the answer named the same server id, and no other row
        // holds it.
        QVERIFY2(!seen.isEmpty(), "the pull did not take the made row");
        const QString table = creation.table;
        QCOMPARE(till.text("SELECT server_id FROM " + table + " WHERE id = ?", {made}), seen);
        QCOMPARE(till.text("SELECT COUNT(*) FROM " + table + " WHERE server_id = ?", {seen}),
                 QString("1"));
    }
};

LUMORA_TEST_MAIN(TestTenantSimCreationRoundTrips)
#include "tst_tenant_sim_creation_round_trips.moc"
