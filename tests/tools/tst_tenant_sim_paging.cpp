// Every list the application pulls, with more records than one page holds,
// from the tenant simulator over real HTTPS: every record reaches the device,
// the pull time is stored, and a first pull removes nothing the server holds.

#include "core/api/tenant_http_client.h"
#include "core/db/app_database.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "features/orders/data/sale_take_back.h"
#include "features/returns/data/return_repository.h"
#include "simulator_process.h"
#include "simulator_till_client.h"
#include "support/await.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/paged_kinds.h"
#include "support/raw_sqlite.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QJsonArray>

#include <QTemporaryDir>

#include <array>

namespace {

// The simulators are started with this password and the admin signs in with it, so both uses must
// stay the same value.
const QString password = QStringLiteral("pw-123456");

using paged_kinds::Pull;
using paged_kinds::pullNamed;

// Runs one scalar query on the device's database and waits for the task, so the caller gets a
// plain number it can compare.
qint64 count(AppDatabase& db, const QString& sql) {
    return awaitTask(db.run([sql](Session& s) { return sqlToInteger(s.scalar(sql)); }));
}

} // namespace

// Two simulators run for the whole class, and the `current` and `http` pointers choose which of
// them a test talks to. A test usually seeds the simulator's database file directly, pulls over
// HTTPS through a DataSyncService on a fresh Device, then counts rows in the device's own
// database. Records seeded by one test stay in the simulator for the next, so checks are limited
// to the id range a test seeded or to the ids it created.
class TestTenantSimPaging : public QObject {
    Q_OBJECT

    // The simulator every test talks to, and one that sends at most 150
    // records a page whatever is asked for.
    SimulatorProcess wholePages;
    // A process of its own with its own store, so records seeded into one simulator are not seen
    // through the other.
    SimulatorProcess cappedPages;
    std::unique_ptr<SimulatorClient> wholeClient;
    std::unique_ptr<SimulatorClient> cappedClient;
    // This and `http` must be switched together: tenantClient() takes the server from one and the
    // token from the other, and a token from the wrong simulator would belong to another server's
    // session.
    SimulatorProcess* current = &wholePages;
    SimulatorClient* http = nullptr;
    SimulatorProcess& sim() { return *current; }
    QNetworkAccessManager network;

    // Builds a client for the simulator in use at the time of the call. A client made earlier does
    // not follow a later switch of `current`, so choose the simulator before calling
    // startService().
    std::shared_ptr<TenantHttpClient> tenantClient() {
        return simulatorTillClient(sim(), network, http->token,
                                   QStringLiteral("7d0c2a44-0000-4000-8000-0000000000ab"));
    }

    // One device: a database file, its preferences and its inbound sync.
    struct Device {
        // The order of the members matters: the database opens the path of `file`, and the
        // preferences lie inside `folder`, so both of those have to be constructed first.
        TempDatabaseFile file;
        AppDatabase db{file.path()};
        QTemporaryDir folder;
        Preferences preferences{folder.filePath("preferences.ini")};
        std::unique_ptr<DataSyncService> service;
        // The service was given a reference to the database, so it has to go before the database
        // closes. Without the explicit reset it would outlive the close, because members are
        // destroyed only after this body has run.
        ~Device() {
            service.reset();
            db.close();
        }
    };

    // A service as after a restart: its server-id maps are read anew.
    void startService(Device& device) {
        // The database and the preferences stay as they are, so rows and stored pull times carry
        // over from one service to the next. The new service is built before the assignment
        // destroys the old one.
        device.service = std::make_unique<DataSyncService>(tenantClient(), device.db,
                                                           SyncTimestamps(device.preferences));
    }

    // Adds `records` records of `kind` to the simulator's store, their data
    // given by the SQL expression `data` of the row number n; their change
    // times strictly increase, before any of the demo's. Gives the first
    // and last server id.
    QPair<qint64, qint64> seed(const QString& kind, int records, const QString& data) {
        return seedInto(sim(), kind, records, data);
    }
    // Writes straight into the simulator's SQLite file instead of sending requests. On failure it
    // returns the pair 0 and 0, which gives a size of 0 - 0 + 1 = 1, so a caller that compares the
    // size with the number it asked for stops there.
    static QPair<qint64, qint64> seedInto(SimulatorProcess& simulator, const QString& kind,
                                          int records, const QString& data) {
        RawSqlite server(simulator.data.filePath("tenant.db"));
        // The running simulator has the same file open, so a write may find it locked. This waits
        // up to ten seconds for the lock instead of failing at once.
        if (!server.exec("PRAGMA busy_timeout = 10000"))
            return {};
        // New rows get ids above this one, which is how the batch is told from what was there
        // before. On an empty table the maximum is null and reads as 0, so the batch starts at 1.
        const qint64 before = server.scalar("SELECT MAX(id) FROM records").toLongLong();
        // The recursive query counts n from 1 to `records`, and each n becomes one row: 3 gives n
        // = 1, 2, 3. It yields n = 1 before testing the limit, so asking for 0 would still insert
        // one row. Kind and data go into one arg() call, so a percent sign inside the data is not
        // taken for a placeholder.
        const QString insert =
            QStringLiteral("WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq "
                           "WHERE n < %1) INSERT INTO records (kind, data, created_at, updated_at) "
                           "SELECT '%2', %3, '', '' FROM seq")
                .arg(records)
                .arg(kind, data);
        // Reads the id as milliseconds since midnight: id 61234 becomes 00:01:01.234. Using the id
        // rather than n keeps a later batch after an earlier one, until the hours wrap at id
        // 86400000. The %1 at the end is the lowest-numbered marker, so the single arg() call
        // fills it and leaves printf's %02d and %03d alone.
        const QString stamp = QStringLiteral(
            "UPDATE records SET created_at = printf('2000-01-01T%02d:%02d:%02d.%03dZ', "
            "(id / 3600000) % 24, (id / 60000) % 60, (id / 1000) % 60, id % 1000), "
            "updated_at = printf('2000-01-01T%02d:%02d:%02d.%03dZ', (id / 3600000) % 24, "
            "(id / 60000) % 60, (id / 1000) % 60, id % 1000) WHERE id > %1");
        // The stamp touches only ids above `before`, so the change times of records that were
        // already there are kept.
        if (!server.exec(insert) || !server.exec(stamp.arg(before))) {
            qWarning().noquote() << server.lastError();
            return {};
        }
        // The range is taken as unbroken from the first new id to the highest one, so nothing else
        // may insert records while this runs.
        return {before + 1, server.scalar("SELECT MAX(id) FROM records").toLongLong()};
    }

    // Seeded rows get higher ids than those already stored, so the lowest id of a kind remains a
    // demo record even after several batches. The default condition "1" is true for each row. With
    // no match the minimum is null and the result is 0.
    qint64 firstDemoId(const QString& kind, const QString& condition = "1") {
        RawSqlite server(sim().data.filePath("tenant.db"));
        server.exec("PRAGMA busy_timeout = 10000");
        return server
            .scalar(QStringLiteral("SELECT MIN(id) FROM records WHERE kind = '%1' AND %2")
                        .arg(kind, condition))
            .toLongLong();
    }

private slots:
    void initTestCase() {
        QVERIFY(wholePages.start(password));
        wholeClient = std::make_unique<SimulatorClient>(wholePages);
        QVERIFY(wholeClient->signIn("admin@demo.test", password));
        // The cap is a command line argument, so it has to be set before the process starts.
        cappedPages.extraArguments = {"--page-cap", "150"};
        QVERIFY(cappedPages.start(password));
        cappedClient = std::make_unique<SimulatorClient>(cappedPages);
        QVERIFY(cappedClient->signIn("admin@demo.test", password));
        http = wholeClient.get();
    }
    // Runs before each test and each data row. A capped row leaves the pointers on the other
    // simulator, and a failed check returns early, so the reset belongs here and not at the end of
    // the test.
    void init() {
        current = &wholePages;
        http = wholeClient.get();
    }

    void everyRecordOfEveryPage_data();
    void everyRecordOfEveryPage();
    void everyReturnOfASaleReachesTheOtherTill();
    void variantsChangedAtOneTimeArriveWhole();
    void everyListReadsThePageNumber_data();
    void everyListReadsThePageNumber();
    void variantsOfADeletedProductHoldNoPullTime_data();
    void variantsOfADeletedProductHoldNoPullTime();
};

// 250 variants changed by one statement on the server share one change
// time, and the server cuts its answer at 200 among them: a later pull
// still brings every one of them.
void TestTenantSimPaging::variantsChangedAtOneTimeArriveWhole() {
    // The variants have to name a product the server really holds, so they all hang on one demo
    // product.
    const QString product = QString::number(firstDemoId("product"));
    // The data is an SQL expression, not finished JSON: for row 3 it evaluates to a record whose
    // name is "Shade 3".
    const auto [first, last] =
        seed("product_variant", 250,
             "'{\"product_id\":" + product + ",\"name\":\"Shade ' || n || '\"}'");
    QCOMPARE(last - first + 1, 250);
    {
        // The block closes this connection before the device starts to pull. The shared time, a
        // day after the seeded stamps, is also later than the pull time set below, so all 250
        // count as changed since then.
        RawSqlite server(sim().data.filePath("tenant.db"));
        QVERIFY(server.exec("PRAGMA busy_timeout = 10000"));
        QVERIFY(server.exec(QStringLiteral("UPDATE records SET updated_at = "
                                           "'2000-01-02T00:00:00.000Z' WHERE id BETWEEN %1 AND %2")
                                .arg(first)
                                .arg(last)));
    }
    Device device;
    startService(device);
    // Products come first so that the variants find their product on the device.
    awaitTask(device.service->syncProducts());
    // With a pull time already stored, the next call asks for changes since that time instead of
    // making a first pull. That is the path on which the cut falls among equal change times.
    device.preferences.setText("sync_ts_product_variants", "2000-01-01T00:00:00.000Z");
    awaitTask(device.service->syncProductVariants());
    // Distinct server ids are counted, so a variant that arrived twice could not hide one that is
    // missing. The cast makes the range numeric, since as text "1000" would sort before "999".
    QCOMPARE(count(device.db,
                   QStringLiteral("SELECT COUNT(DISTINCT server_id) FROM product_variants WHERE "
                                  "CAST(server_id AS INTEGER) BETWEEN %1 AND %2")
                       .arg(first)
                       .arg(last)),
             250);
    // The pull time must have moved as well, which shows that the pull ended by storing progress
    // and not just rows.
    QVERIFY(device.preferences.text("sync_ts_product_variants") != "2000-01-01T00:00:00.000Z");
}

// Each kind gets two rows, one per simulator, told apart by the suffix in the row name. With at
// most 150 records a page, 450 records need at least three pages and 1050 at least seven, so a
// pull that takes a short page for the last one would miss records.
void TestTenantSimPaging::everyRecordOfEveryPage_data() {
    QTest::addColumn<QString>("kind");
    // More than two pages of the kind's.
    QTest::addColumn<int>("records");
    // The record's data: an SQL expression of the row number n, where
    // EMPLOYEE, PRODUCT, UNIT_A and UNIT_B stand for demo records' ids.
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("pull");
    // Pulls that bring what the records link to.
    QTest::addColumn<QStringList>("before");
    // The local table; none for a kind that is only counted.
    QTest::addColumn<QString>("table");
    // The pull time is read under "sync_ts_" plus this key. An empty key marks a pull for which
    // the test expects no stored time.
    QTest::addColumn<QString>("timeKey");
    // True where a first pull is expected to drop local rows whose records the server no longer
    // holds; false where such rows are expected to stay.
    QTest::addColumn<bool>("removes");
    // Whether the simulator sends fewer records a page than asked (150).
    QTest::addColumn<bool>("capped");

    // Gives an SQL expression with n still open: named("Brand") turns into a record named "Brand
    // 7" for row 7. The names differ, so records are not alike in name.
    const auto named = [](const QString& prefix) {
        return QStringLiteral("'{\"name\":\"%1 ' || n || '\"}'").arg(prefix);
    };
    // For kinds whose records need no particular field here; the number only makes each record's
    // data different.
    const QString plain = QStringLiteral("'{\"note\":' || n || '}'");
    const QStringList none;
    // kind, records, data, pull, before, table, time key, removes
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "brands", capped ? ", capped pages" : "")
            << "brand" << 1050 << named("Brand") << "brands" << none << "brands"
            << "brands" << true << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "units", capped ? ", capped pages" : "")
            << "unit" << 1050 << named("Unit") << "units" << none << "units"
            << "units" << true << capped;
    // Units are pulled first because a conversion refers to them by server id. The empty key means
    // the test checks that no pull time appears.
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "unit conversions", capped ? ", capped pages" : "")
            << "unit_conversion" << 450
            << "'{\"from_unit_id\":UNIT_A,\"to_unit_id\":UNIT_B,\"conversion_factor\":' || n || '}'"
            << "unit_conversions" << QStringList{"units"} << "unit_conversions"
            << "" << false << capped;
    // The 250 records still need two pages under the cap of 150, and each has its own currency
    // code.
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "currencies", capped ? ", capped pages" : "")
            << "currency" << 250 << "'{\"currency_code\":\"C' || n || '\",\"exchange_rate\":2}'"
            << "currencies" << none << "currencies"
            << "currencies" << true << capped;
    // 2050 records are at least fourteen pages under the cap: thirteen full ones make 1950, and
    // the last hundred need one more.
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "categories", capped ? ", capped pages" : "")
            << "category" << 2050 << named("Shelf") << "categories" << none << "categories"
            << "categories" << true << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "contacts", capped ? ", capped pages" : "")
            << "contact" << 1050 << "'{\"name\":\"Guest ' || n || '\",\"type\":\"customer\"}'"
            << "contacts" << none << "contacts"
            << "contacts" << true << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "fixed assets", capped ? ", capped pages" : "")
            << "fixed_asset" << 1050 << named("Asset") << "fixed_assets" << none << "fixed_assets"
            << "fixed_assets" << true << capped;
    // With `removes` false, the two altered rows must both still be there after the second first
    // pull, so the test expects a count of 1 for each.
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "tax configurations", capped ? ", capped pages" : "")
            << "tax_configuration" << 450 << named("Tax") << "tax_configurations" << none
            << "tax_configurations"
            << "tax_configurations" << false << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "cost centers", capped ? ", capped pages" : "")
            << "cost_center" << 450 << named("Centre") << "cost_centers" << none << "cost_centers"
            << "cost_centers" << false << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "subscription types", capped ? ", capped pages" : "")
            << "subscription_type" << 450 << named("Plan") << "subscription_types" << none
            << "subscription_types"
            << "" << false << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "products", capped ? ", capped pages" : "")
            << "product" << 450 << named("Item") << "products" << none << "products"
            << "products" << true << capped;
    // The variants share one demo product, which is why products are pulled before them, in both
    // halves of the test.
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "product variants", capped ? ", capped pages" : "")
            << "product_variant" << 450
            << "'{\"product_id\":PRODUCT,\"name\":\"Size ' || n || '\"}'"
            << "product_variants" << QStringList{"products"} << "product_variants"
            << "product_variants" << false << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "orders", capped ? ", capped pages" : "")
            << "order" << 450 << "'{\"order_amount\":' || n || '}'"
            << "orders" << none << "orders"
            << "orders" << true << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "purchase orders", capped ? ", capped pages" : "")
            << "purchase_order" << 450 << plain << "purchase_orders" << none << "purchase_orders"
            << "purchase_orders" << true << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "vouchers", capped ? ", capped pages" : "")
            << "voucher" << 450 << "'{\"type\":\"JV\",\"amount\":' || n || '}'"
            << "vouchers" << none << "vouchers"
            << "vouchers" << true << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "stock takes", capped ? ", capped pages" : "")
            << "stock_take" << 450 << plain << "stock_takes" << none << "stock_takes"
            << "stock_takes" << false << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "goods received notes", capped ? ", capped pages" : "")
            << "goods_received_note" << 450 << plain << "goods_received_notes" << none
            << "goods_received_notes"
            << "goods_received_notes" << false << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "sales returns", capped ? ", capped pages" : "")
            << "sales_return" << 450 << plain << "sales_returns" << none << "sales_returns"
            << "sales_returns" << false << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "purchase returns", capped ? ", capped pages" : "")
            << "purchase_return" << 450 << plain << "purchase_returns" << none << "purchase_returns"
            << "purchase_returns" << false << capped;
    // No local table is given, so the test checks only that the pull runs through and stores its
    // time, and returns before the row counts.
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "purchase invoices", capped ? ", capped pages" : "")
            << "purchase_invoice" << 450 << plain << "purchase_invoices" << none << ""
            << "purchase_invoices" << false << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "supplier payments", capped ? ", capped pages" : "")
            << "supplier_payment" << 450 << plain << "supplier_payments" << none << ""
            << "supplier_payments" << false << capped;
    // Contacts come first because a salary names its employee, and the test looks that employee up
    // among the contact records.
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "salaries", capped ? ", capped pages" : "")
            << "employee_salary" << 1050 << "'{\"admin_id\":EMPLOYEE,\"basic_salary\":' || n || '}'"
            << "salaries" << QStringList{"contacts"} << "employee_salaries"
            << "salaries" << false << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "attendance", capped ? ", capped pages" : "")
            << "attendance" << 1050 << "'{\"admin_id\":EMPLOYEE,\"status\":\"present\"}'"
            << "attendance" << QStringList{"contacts"} << "attendances"
            << "" << false << capped;
    // Month and year are the same for all of these, so the reference is what tells one payroll
    // from another.
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "payroll", capped ? ", capped pages" : "")
            << "payroll" << 1050
            << "'{\"month\":1,\"year\":2026,\"reference\":\"PAY-' || n || '\"}'"
            << "payroll" << QStringList{"contacts"} << "payrolls"
            << "payroll" << false << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "customer subscriptions", capped ? ", capped pages" : "")
            << "customer_subscription" << 450 << "'{\"amount\":' || n || '}'"
            << "customer_subscriptions" << none << "customer_subscriptions"
            << "" << false << capped;
    for (const bool capped : {false, true})
        QTest::addRow("%s%s", "subscription invoices", capped ? ", capped pages" : "")
            << "subscription_invoice" << 450 << "'{\"amount\":' || n || '}'"
            << "subscription_invoices" << none << "subscription_invoices"
            << "" << false << capped;
}

// Seeds one kind, pulls it onto an empty device and checks that each record arrived once. It then
// alters two local rows, drops the pull time and pulls again as a restarted device would, to see
// which rows a first pull keeps, brings back and removes.
void TestTenantSimPaging::everyRecordOfEveryPage() {
    QFETCH(QString, kind);
    QFETCH(int, records);
    QFETCH(QString, data);
    QFETCH(QString, pull);
    QFETCH(QStringList, before);
    QFETCH(QString, table);
    QFETCH(QString, timeKey);
    QFETCH(bool, removes);
    QFETCH(bool, capped);
    // Switch before anything is looked up or seeded: the ids, the store and the client below all
    // come from the simulator chosen here.
    if (capped) {
        current = &cappedPages;
        http = cappedClient.get();
    }
    const Pull run = pullNamed(pull);
    // An unknown pull name would leave a null member pointer, and calling through it further down
    // would be undefined.
    QVERIFY(run);

    // The ids are filled in here and not in the data table, since they belong to the simulator
    // this row has chosen. The match is case-sensitive, so PRODUCT is replaced while "product_id"
    // stays as it is.
    data.replace("EMPLOYEE", QString::number(firstDemoId(
                                 "contact", "json_extract(data, '$.type') = 'employee'")));
    data.replace("PRODUCT", QString::number(firstDemoId("product")));
    data.replace("UNIT_A", QString::number(firstDemoId("unit")));
    data.replace("UNIT_B", QString::number(firstDemoId("unit")));
    const auto [first, last] = seed(kind, records, data);
    // Stops if seeding failed or the range holds a different number of ids, because the counts
    // below rely on that range.
    QCOMPARE(last - first + 1, records);

    Device device;
    startService(device);
    for (const QString& name : before)
        awaitTask((device.service.get()->*pullNamed(name))());
    // The seeded records known here, each on one row.
    const auto known = [&] {
        // Limiting the count to the seeded range leaves out demo records and those of earlier
        // tests. A server id that is not a number, such as 'gone', casts to 0 and falls outside it
        // too.
        const QString rows =
            QStringLiteral(" FROM %1 WHERE CAST(server_id AS INTEGER) BETWEEN %2 AND %3")
                .arg(table)
                .arg(first)
                .arg(last);
        // The global scope is needed because the local variable has the same name as the function
        // and already hides it in its own initialiser.
        const qint64 count = ::count(device.db, "SELECT COUNT(*)" + rows);
        // Returns -1 when a server id is on two rows, so duplicates fail the comparison even if
        // the total happens to be right.
        return count == ::count(device.db, "SELECT COUNT(DISTINCT server_id)" + rows) ? count : -1;
    };
    const auto stored = [&] {
        return timeKey.isEmpty() ? std::nullopt : device.preferences.text("sync_ts_" + timeKey);
    };

    awaitTask((device.service.get()->*run)());
    if (!table.isEmpty())
        QCOMPARE(known(), records);
    // Holds in both directions: a pull with a key must have stored a time, and one without a key
    // must not show one.
    QCOMPARE(stored().has_value(), !timeKey.isEmpty());

    // A first pull again, with a row whose record the server deleted and
    // one whose record no page lists though the server never said it
    // deleted it: whatever the server holds, on any page, stays; the first
    // goes, and so does the second once the server, asked for that record
    // alone, answers that it holds none.
    if (!table.isEmpty()) {
        // Renaming the ids also makes the device forget the first two seeded records. The second
        // pull has to bring them back as new rows: of 450, only 448 are left in the range until it
        // does.
        awaitTask(device.db.run([table, first](Session& s) {
            s.customUpdate(
                QStringLiteral("UPDATE %1 SET server_id = 'gone' WHERE server_id = ?").arg(table),
                {QString::number(first)}, {table});
            s.customUpdate(
                QStringLiteral("UPDATE %1 SET server_id = '99999999' WHERE server_id = ?")
                    .arg(table),
                {QString::number(first + 1)}, {table});
        }));
        RawSqlite server(sim().data.filePath("tenant.db"));
        QVERIFY(server.exec("PRAGMA busy_timeout = 10000"));
        // The deletion is entered under the name of the pull, such as "brands", while the records
        // table uses the kind, "brand".
        QVERIFY(server.exec(
            QStringLiteral("INSERT INTO deletions (entity_type, entity_id, deleted_at) VALUES "
                           "('%1', 99999999, '2000-01-01T00:00:00.000Z')")
                .arg(pull)));
    }
    // Without a stored time the next pull counts as a first one, which is the case where rows may
    // be removed.
    if (!timeKey.isEmpty())
        device.preferences.remove("sync_ts_" + timeKey);
    // The rows were changed behind the old service's back, so its id maps no longer match the
    // table. The pulls this kind depends on run again as well, as they would after a restart.
    startService(device);
    for (const QString& name : before)
        awaitTask((device.service.get()->*pullNamed(name))());
    awaitTask((device.service.get()->*run)());
    QCOMPARE(stored().has_value(), !timeKey.isEmpty());
    if (table.isEmpty())
        return;
    // Back to the full number: no seeded record was removed, and the two forgotten ones returned
    // without a duplicate.
    QCOMPARE(known(), records);
    // The altered rows are counted by their exact server id, since neither lies in the seeded
    // range.
    QCOMPARE(count(device.db, "SELECT COUNT(*) FROM " + table + " WHERE server_id = 'gone'"),
             removes ? 0 : 1);
    QCOMPARE(count(device.db, "SELECT COUNT(*) FROM " + table + " WHERE server_id = '99999999'"),
             removes ? 0 : 1);
}

// Till A takes back 205 of a sale's 210 teas, one return each; till B pulls
// the sale and its returns and may take back only the 5 left.
void TestTenantSimPaging::everyReturnOfASaleReachesTheOtherTill() {
    qint64 teaServer = 0;
    // Looks for an ordinary stocked product, with no variants and not a service. The loop does not
    // stop at a match, so the last one in the list is used.
    for (const auto& product :
         http->get("/product/list", {{"limit", "500"}}).json().value("products").toArray())
        if (!product.toObject().value("has_variants").toBool() &&
            product.toObject().value("item_type").toString() != "service")
            teaServer = product.toObject().value("id").toInteger();
    QVERIFY(teaServer > 0);
    // The stock is set to a known figure so that the quantities on both tills follow from it: 1000
    // - 210 sold = 790 on till A, and 790 + 205 taken back = 995 on till B.
    QCOMPARE(http->send("POST", "/product/update", {{"id", teaServer}, {"quantity", 1000}}).status,
             200);
    // The sale is made on the server, so neither till knows it until it pulls. 210 teas at 1 each
    // match the paid amount.
    const SimReply sold =
        http->send("POST", "/pos/place/order",
                   {{"paid_amount", 210},
                    {"payment_method", "cash"},
                    {"source", "pos"},
                    {"cart", QJsonArray{QJsonObject{{"id", QString::number(teaServer)},
                                                    {"quantity", 210},
                                                    {"price", 1},
                                                    {"purchase_price", 0.5},
                                                    {"tax", 0},
                                                    {"discount", 0}}}}});
    QCOMPARE(sold.status, 201);
    const QString saleServer = QString::number(sold.json().value("id").toInteger());
    // The preferences are new for each call, so there is no stored pull time and both lists are
    // read as a first pull. Orders come before returns so that a return can be linked to its sale.
    const auto pullSales = [this](AppDatabase& db) {
        QTemporaryDir folder;
        Preferences preferences(folder.filePath(QStringLiteral("pulls.ini")));
        DataSyncService service(tenantClient(), db, SyncTimestamps(preferences));
        awaitTask(service.syncOrders());
        awaitTask(service.syncSalesReturns());
    };
    // Each till has its own local id for the sale, found through the server id they share. The
    // callers check that the result is not empty before they use it.
    const auto localSale = [&saleServer](AppDatabase& db) {
        return sqlToText(awaitTask(db.run([saleServer](Session& s) {
            return s.scalar("SELECT id FROM orders WHERE server_id = ?", {saleServer});
        })));
    };
    const Clock clock;
    // The return repositories get no client, and their check answers false, so taking goods back
    // is local work. Till A's returns reach the simulator through the pushes further down.
    const auto offline = [] { return std::shared_ptr<HttpClient>(); };

    SyncTestContext tillA;
    tillA.auth = AuthState{http->token, sim().domain, false};
    tillA.client = tenantClient();
    const QString teaA = catalogue_records::product(
        *tillA.db, {.name = "Tea", .serverId = QString::number(teaServer), .quantity = 790});
    pullSales(*tillA.db);
    const QString saleA = localSale(*tillA.db);
    QVERIFY(!saleA.isEmpty());
    ReturnRepository returnsA(
        *tillA.db, offline, [] { return false; }, clock);
    // The order id ties the return to the sale; the limit of 210 is counted per sale.
    const ReturnItemInput oneTea{
        .productId = teaA, .productName = "Tea", .quantity = 1, .unitPrice = 1, .orderId = saleA};
    // 205 separate returns of one tea, not one return of 205: the other till has to read a long
    // list to arrive at the right number.
    for (int i = 0; i < 205; ++i)
        awaitTask(returnsA.createSalesReturn(std::nullopt, {oneTea}, {}, {}, "cash",
                                             QDateTime::currentDateTime()));
    // Each try pushes again and then looks for queue entries in any status other than completed,
    // so a failed entry keeps it waiting just like a pending one. Till B may pull only once this
    // holds, or it would miss returns.
    const auto settled = [&] {
        awaitTask(tillA.engine().pushPending());
        return count(*tillA.db, "SELECT COUNT(*) FROM sync_queue WHERE status <> 'completed'") == 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), kTestWaitMs);

    // A second device with a database of its own; what it knows of the returns comes from the
    // server alone.
    SyncTestContext tillB;
    const QString teaB = catalogue_records::product(
        *tillB.db, {.name = "Tea", .serverId = QString::number(teaServer), .quantity = 995});
    pullSales(*tillB.db);
    const QString saleB = localSale(*tillB.db);
    QVERIFY(!saleB.isEmpty());
    // Counts by the local order id, so a return that arrived but was not linked to its sale is
    // missing from the number.
    QCOMPARE(
        count(*tillB.db, "SELECT COUNT(*) FROM sales_returns WHERE order_id = '" + saleB + "'"),
        205);
    ReturnRepository returnsB(
        *tillB.db, offline, [] { return false; }, clock);
    // Six is one more than 210 - 205 = 5. Had even one return been lost on the way, till B would
    // reckon 210 - 204 = 6 left and accept this.
    ReturnItemInput teas{
        .productId = teaB, .productName = "Tea", .quantity = 6, .unitPrice = 1, .orderId = saleB};
    try {
        awaitTask(returnsB.createSalesReturn(std::nullopt, {teas}, {}, {}, "cash",
                                             QDateTime::currentDateTime()));
        QFAIL("six teas were taken back with five left");
    } catch (const ReturnValidationException& error) {
        // The expected text is built by the same function with 5 left, so the refusal must also
        // name the right remainder.
        QCOMPARE(error.message(), saleTakeBack::refusalText({.productName = "Tea", .left = 5}));
    }
    // The upper edge: exactly what is left must go through, and an exception here would fail the
    // test.
    teas.quantity = 5;
    awaitTask(returnsB.createSalesReturn(std::nullopt, {teas}, {}, {}, "cash",
                                         QDateTime::currentDateTime()));
}

void TestTenantSimPaging::variantsOfADeletedProductHoldNoPullTime_data() {
    QTest::addColumn<bool>("heldBoth");
    // In this row the device has neither the product, the variant nor a stored pull time; in the
    // other it has all three when the deletion arrives.
    QTest::newRow("a new till") << false;
    QTest::newRow("a till that held the product and its variant") << true;
}

// A server that deletes a product and leaves its variant listed (the
// simulator's variant is brought back after the deletion): the variant,
// changed since the variants' pull time, names a product the deletion feed
// says is gone. It is set aside and the pull time moves past it, so the
// next pull does not read it again.
void TestTenantSimPaging::variantsOfADeletedProductHoldNoPullTime() {
    QFETCH(bool, heldBoth);
    // Creates a record through the API and returns its id. An answer without an id gives 0, which
    // the check after both calls catches.
    const auto made = [&](const QString& path, const QJsonObject& body) {
        return http->send("POST", path, body).json().value("id").toInteger();
    };
    const qint64 product = made("/product/store", {{"name", "Withdrawn"}, {"selling_price", 5}});
    const qint64 variant =
        made("/product-variant/store", {{"product_id", product}, {"name", "Large"}});
    QVERIFY(product > 0 && variant > 0);
    Device device;
    startService(device);
    // The join counts a variant only together with its product, so a variant row whose product is
    // gone does not count here.
    const auto variantRows = [&] {
        return count(device.db,
                     QStringLiteral("SELECT COUNT(*) FROM product_variants v JOIN products p ON "
                                    "p.id = v.product_id WHERE v.server_id = '%1'")
                         .arg(variant));
    };
    // These pulls also store the variants' pull time, so the later pull reads changes since then
    // instead of the whole list.
    if (heldBoth) {
        awaitTask(device.service->syncProducts());
        awaitTask(device.service->syncProductVariants());
        QCOMPARE(variantRows(), 1);
    }
    QCOMPARE(http->send("DELETE", QStringLiteral("/product/%1").arg(product)).status, 200);
    QString variantChanged;
    {
        RawSqlite server(sim().data.filePath("tenant.db"));
        QVERIFY(server.exec("PRAGMA busy_timeout = 10000"));
        // Both traces of the variant's deletion must go. With the flag left set it would not be
        // listed, and with its deletion entry left in place the device would be told that the
        // variant itself is gone. The product's entry stays.
        QVERIFY(server.exec(
            QStringLiteral("UPDATE records SET deleted = 0 WHERE id = %1").arg(variant)));
        QVERIFY(
            server.exec(QStringLiteral("DELETE FROM deletions WHERE entity_id = %1").arg(variant)));
        // Read after the product was deleted, since this is the change time the stored pull time
        // has to reach.
        variantChanged = server.scalar(
            QStringLiteral("SELECT updated_at FROM records WHERE id = %1").arg(variant));
    }
    QVERIFY(!variantChanged.isEmpty());

    // The order matters: the device learns of the product's deletion first, so by the time the
    // variant arrives its missing product is already explained.
    awaitTask(device.service->syncDeletions());
    awaitTask(device.service->syncProducts());
    awaitTask(device.service->syncProductVariants());
    const std::optional<QString> stored = device.preferences.text("sync_ts_product_variants");
    QVERIFY(stored);
    // The times are compared as text, which follows the order of time only while both are written
    // in the same format.
    QVERIFY2(*stored >= variantChanged, qPrintable(*stored + " " + variantChanged));
    QCOMPARE(variantRows(), 0);
}

void TestTenantSimPaging::everyListReadsThePageNumber_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    // The field of the answer that holds the list. It differs from path to path, and several lists
    // simply use "data".
    QTest::addColumn<QString>("listKey");
    const QList<std::array<const char*, 3>> lists{
        {"/currency/list", "currency", "currencies"},
        {"/brand/list", "brand", "brands"},
        {"/unit/list", "unit", "units"},
        {"/unit/conversions", "unit_conversion", "conversions"},
        {"/subscriptions/types", "subscription_type", "data"},
        {"/tax-configurations", "tax_configuration", "data"},
        {"/cost-centers/list", "cost_center", "data"},
        {"/category/list", "category", "categories"},
        {"/contacts", "contact", "contacts"},
        {"/accounts", "account", "accounts"},
        {"/product/list", "product", "products"},
        {"/product-variant/list", "product_variant", "variants"},
        {"/asset/list", "fixed_asset", "assets"},
        {"/hr/salary/list", "employee_salary", "salaries"},
        {"/hr/attendance/list", "attendance", "attendance"},
        {"/hr/payroll/list", "payroll", "payrolls"},
        {"/subscriptions", "customer_subscription", "data"},
        {"/subscriptions/invoices", "subscription_invoice", "data"},
        {"/order/list", "order", "orders"},
        {"/purchase/order/list", "purchase_order", "purchase_orders"},
        {"/stock-take/list", "stock_take", "stock_takes"},
        {"/purchase/grn/list", "goods_received_note", "data"},
        {"/sales-return/list", "sales_return", "sales_returns"},
        {"/purchase-return/list", "purchase_return", "purchase_returns"},
        {"/vouchers", "voucher", "vouchers"},
        {"/purchase/invoice/list", "purchase_invoice", "invoices"},
        {"/purchase/payment/list", "supplier_payment", "payments"},
    };
    // The path serves as the row name too, so it must be unique in the table.
    for (const auto& [path, kind, listKey] : lists)
        QTest::newRow(path) << QString(path) << QString(kind) << QString(listKey);
}

// Every list, by page or by change time, answers the page its page number
// ("offset") asks for: pages 1 to 3 of one record each are the three
// records of page 1 of three, in that order.
void TestTenantSimPaging::everyListReadsThePageNumber() {
    QFETCH(QString, path);
    QFETCH(QString, kind);
    QFETCH(QString, listKey);
    // A variant names a product the server holds.
    seed(kind, 3,
         "'{\"name\":\"Page ' || n || '\",\"product_id\":" +
             QString::number(firstDemoId("product")) + "}'");
    // The page number goes out as "offset" and starts at 1. Any status other than 200 gives an
    // empty list, so a refused request shows up as missing ids.
    const auto idsOf = [&](int limit, int page) {
        const SimReply reply =
            http->get(path, {{"limit", QString::number(limit)}, {"offset", QString::number(page)}});
        return reply.status == 200 ? valuesAt(reply.json().value(listKey), {"id"}) : QStringList();
    };
    const QStringList three = idsOf(3, 1);
    // Checked first, because the comparison below would also hold if all the answers were empty.
    QCOMPARE(three.size(), 3);
    // If the list ignored the page number, the three requests would return the same id three
    // times; the joined ids must match in order as well.
    QCOMPARE(idsOf(1, 1) + idsOf(1, 2) + idsOf(1, 3), three);
}

// Q_OBJECT stands in a .cpp file here, so the moc output has to be included below, after the class
// is complete.
LUMORA_TEST_MAIN(TestTenantSimPaging)
#include "tst_tenant_sim_paging.moc"
