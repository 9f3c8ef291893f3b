// The tenant simulator as a sync server: its lists, change feed, deletions,
// writes, idempotency and batch over real HTTPS, then the application's own
// inbound sync and push engine against it.

#include "core/api/tenant_http_client.h"
#include "core/data/document_numbers.h"
#include "core/data/repository_support.h"
#include "core/db/app_database.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/push_pass.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/preferences.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/account_statement_repository.h"
#include "features/products/data/product_repository.h"
#include "features/purchasing/data/purchase_invoice_service.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/purchasing/data/supplier_payment_repository.h"
#include "features/reports/data/account_reports.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "simulator_process.h"
#include "support/await.h"
#include "support/db_test_support.h"
#include "support/raw_sqlite.h"
#include "support/sync_test_context.h"
#include "support/sync_test_records.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace {

// Shared by the fixture's simulator, by the separately launched one in waitsForABusyDataFile and
// by the sign-ins to both, so the password given at launch and the one used to sign in cannot
// drift apart.
const QString password = QStringLiteral("pw-123456");

// Collects the "id" of each element into a set, so lists can be compared or searched whatever
// their order. Duplicates collapse into one entry, and an element without an integer id counts as
// 0, since toInteger() falls back to 0.
QSet<qint64> idsOf(const QJsonArray& list) {
    QSet<qint64> ids;
    for (const auto& item : list)
        ids.insert(item.toObject().value("id").toInteger());
    return ids;
}

// Runs a counting query in the database's own session and blocks until the task is done. The SQL
// is captured by value, so the lambda does not depend on the caller's string. No arguments can be
// bound here: a caller that needs a value in the query has to build it into the text, as the
// voucher count by server id does further down.
qint64 tableCount(AppDatabase& db, const QString& sql) {
    return awaitTask(db.run([sql](Session& s) { return sqlToInteger(s.scalar(sql)); }));
}

} // namespace

// One simulator and one signed-in client serve the whole class, and what a test writes stays there
// for the tests after it. Qt Test runs initTestCase first and then the other private slots in the
// order they are declared, so that order matters: documentWritesChangeTheirDocuments, for example,
// expects the newest voucher to be the draft an earlier test left. Tests that need a known
// quantity or a clean delta set the stock themselves and take a fresh marker.
class TestTenantSimSync : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    // Held by pointer because it is made in initTestCase once the simulator has started. After
    // signIn it also holds the token that the application-side clients and the SyncTestContext
    // devices borrow, so those can be set up only after the sign-in.
    std::unique_ptr<SimulatorClient> http;
    // Handed out as a raw pointer through environment(). As a member of the test object it
    // outlives the tenant clients the tests create and drop.
    QNetworkAccessManager network;

    // The server's change marker now: lists asked "updated since" it show
    // only what changes afterwards.
    QString marker() {
        // The value is kept as the server's own text and sent back unchanged as "updated_since",
        // so no clock or date format of the test enters the comparison. Take it after the set-up
        // writes and before the write under test; otherwise the set-up shows in the delta too.
        return http->get("/sync/last-change").json().value("last_change").toString();
    }

    // Asks for the first page only, with up to 500 records, which is ample for the handful of
    // changes a test makes after its marker. `key` is the member holding the list, which differs
    // by route ("products", "stock_takes", "orders"). A reply without that member gives an empty
    // array, so a caller that expects changes should check the size or a value.
    QJsonArray listSince(const QString& path, const QString& key, const QString& since) {
        const SimReply reply =
            http->get(path, {{"limit", "500"}, {"offset", "1"}, {"updated_since", since}});
        return reply.json().value(key).toArray();
    }

    // Describes the simulator to the application's HTTP client. It is reached over HTTPS, so its
    // own certificates are passed along for the handshake to be accepted. The device id is fixed,
    // which makes the clients built here present themselves as the same device.
    ApiEnvironment environment() {
        ApiEnvironment api;
        api.network = &network;
        api.serviceDomain = simulator.domain;
        api.deviceId = QStringLiteral("7d0c2a44-0000-4000-8000-0000000000aa");
        api.trustedCaCertificates = simulator.certificates();
        return api;
    }

    // Builds a new client at each call, with the token read from `http` at that moment. It must
    // therefore not be called before initTestCase has signed in.
    std::shared_ptr<TenantHttpClient> tenantClient() {
        return std::make_shared<TenantHttpClient>(
            environment(), AuthState{http->token, simulator.domain, false}, nullptr);
    }

    // A full inbound sync of the application into `db`.
    bool pullEverything(AppDatabase& db, Preferences& preferences) {
        // The client, the sync times and the service are built per call, while the database and
        // the preferences belong to the caller. A caller that passes fresh ones, as the tests here
        // do, starts with no sync times stored.
        DataSyncService service(tenantClient(), db, SyncTimestamps(preferences));
        // Replaces the service's waiting with a coroutine that finishes at once, so pauses the
        // service asks for during a sync cost the test no time.
        service.setWait(
            [](std::chrono::milliseconds, QObject*) -> QCoro::Task<void> { co_return; });
        SyncStateHolder state;
        // Success needs three things to agree: the task's own answer, a progress that reached 100,
        // and no error left in the state. A sync that returned true but stopped at 80, or finished
        // with an error recorded, still counts as failed here.
        const bool done = awaitTask(service.syncAll(state));
        return done && state.state().progress == 100 && !state.state().error;
    }

private slots:
    // A data file another program holds (a transaction left open in a
    // database browser) makes the simulator wait and say so, where it used
    // to stop with "database is locked"; let go, the file is served.
    void waitsForABusyDataFile() {
        // A second simulator with a data folder of its own, so that locking its file leaves the
        // shared one, which the other tests depend on, untouched.
        SimulatorProcess held;
        // Opened before the simulator is launched, so the lock is already in place when the
        // process first reaches for the file. It is held by pointer so that the connection can be
        // closed in the middle of the test.
        auto other = std::make_unique<RawSqlite>(held.data.filePath("tenant.db"));
        // The table is created and committed first, so the file has real content. BEGIN EXCLUSIVE
        // then stays without its COMMIT, and SQLite keeps the lock for as long as that transaction
        // is open.
        QVERIFY(other->exec("CREATE TABLE elsewhere (id INTEGER); BEGIN EXCLUSIVE"));
        // launch is used instead of start because the banner cannot be expected while the file is
        // locked; waitForBanner is called on its own after the lock is released.
        QVERIFY(held.launch(password));
        QByteArray told;
        // Reading standard error empties its buffer and the message may arrive in pieces. Each
        // retry of the macro therefore appends to `told` and searches the whole text so far;
        // searching just the latest piece could miss a message split across two reads.
        QTRY_VERIFY_WITH_TIMEOUT(
            (told += held.process.readAllStandardError()).contains("busy in another program"),
            kTestWaitMs);
        // The message alone would not show that the process waits, since it could also be printed
        // just before an exit. The process must still be running after it.
        QCOMPARE(held.process.state(), QProcess::Running);
        // Ends the exclusive transaction, and the reset that follows closes the connection too, so
        // nothing of the other program holds the file when the banner is awaited.
        QVERIFY(other->exec("COMMIT"));
        other.reset();
        QVERIFY(held.waitForBanner());
        // The sign-in goes through a client of its own, because `http` is bound to the shared
        // simulator. Its success shows that the file, once let go, is really read and served and
        // not merely opened.
        SimulatorClient client(held);
        QVERIFY(client.signIn("admin@demo.test", password));
    }

    // Qt Test runs this once before the tests, wherever it is declared, and skips them if a check
    // in it fails. They can therefore take a running simulator and a signed-in `http` for granted.
    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        // Has to come before signIn: the client carries no token yet, so the 401 shows that the
        // lists are closed to a request without one. After the sign-in the same request would be
        // answered.
        QCOMPARE(http->get("/product/list").status, 401);
        QVERIFY(http->signIn("admin@demo.test", password));
    }

    // Reads the catalogue in two pages, changes one product of the second page and expects the
    // delta to hold that product alone.
    void pagedPullHonoursUpdatedSince() {
        const SimReply first = http->get("/product/list", {{"limit", "200"}, {"offset", "1"}});
        QCOMPARE(first.status, 200);
        const qint64 total = first.json().value("total").toInteger();
        // The bounds make the paging below meaningful. Above 250, the second page of 200 has more
        // than 50 records, so an element at index 3 exists; below 400, it is the last page and not
        // full. With 310 products the pages would hold 200 and 110.
        QVERIFY2(total > 250 && total < 400, qPrintable(QString::number(total)));
        const QJsonArray page1 = first.json().value("products").toArray();
        // "offset" counts pages from 1, not records: offset 2 with limit 200 skips the first 200
        // records. Read as a record offset it would return nearly the same products as page one,
        // which the check for shared ids would catch.
        const QJsonArray page2 = http->get("/product/list", {{"limit", "200"}, {"offset", "2"}})
                                     .json()
                                     .value("products")
                                     .toArray();
        QCOMPARE(page1.size(), 200);
        QCOMPARE(page2.size(), total - 200);
        QVERIFY(!idsOf(page1).intersects(idsOf(page2)));

        // Taken right before the update, so the delta has exactly one change to report.
        const QString since = marker();
        // Chosen from the second page on purpose. If "updated_since" were ignored, the first page
        // would come back without this product, so the test could not pass by the product's
        // position in the list.
        const qint64 changed = page2.at(3).toObject().value("id").toInteger();
        QCOMPARE(http->send("POST", "/product/update", {{"id", changed}, {"selling_price", 12.75}})
                     .status,
                 200);
        const SimReply delta = http->get(
            "/product/list", {{"limit", "200"}, {"offset", "1"}, {"updated_since", since}});
        const QJsonArray products = delta.json().value("products").toArray();
        // "total" must count the filtered records, not the whole catalogue, because a client pages
        // by it: one change gives a total of 1 and a list of 1.
        QCOMPARE(delta.json().value("total").toInteger(), 1);
        QCOMPARE(products.size(), 1);
        QCOMPARE(products.at(0).toObject().value("id").toInteger(), changed);
        QCOMPARE(products.at(0).toObject().value("selling_price").toDouble(), 12.75);
        // A time in the application's own form (local clock, UTC, milliseconds) works the same.
        const QString later =
            QDateTime::currentDateTimeUtc().addSecs(60).toString(Qt::ISODateWithMs);
        // The time lies 60 seconds ahead, so even the price change just made falls before it and
        // the list has to be empty. A time in this form that the server could not read as a filter
        // would bring the catalogue back instead.
        QVERIFY(listSince("/product/list", "products", later).isEmpty());
    }

    // Creates a product and a contact and reads both back through the lists a device pulls from,
    // because the form in which they are sent differs from the form in which they are listed.
    void writesComeBackOnTheNextPull() {
        const QString since = marker();
        // The category and the brand are taken from the server's own lists, so the new product
        // refers to records that exist and their ids can be compared after the pull.
        const QJsonObject subcategory =
            http->get("/category/list").json().value("categories").toArray().last().toObject();
        const QJsonObject brand =
            http->get("/brand/list").json().value("brands").toArray().first().toObject();
        const SimReply created = http->send("POST", "/product/store",
                                            {{"local_id", "0b1f6a52-9d3e-4c1a-8f00-000000000001"},
                                             {"name", "Cardamom Tea"},
                                             {"name_ar", "شاي بالهيل"},
                                             {"product_code", "6290000000017"},
                                             {"code", "6290000000017"},
                                             {"selling_price", 9.5},
                                             {"purchase_price", 6.25},
                                             {"quantity", 40},
                                             {"category_id", subcategory.value("id")},
                                             {"brand_id", brand.value("id")},
                                             {"supplier_id", QJsonValue()}});
        QCOMPARE(created.status, 201);
        // The answer to a creation carries the server's id at its top level; the listing below
        // must show the product under this same id.
        const qint64 id = created.json().value("id").toInteger();
        const SimReply contact = http->send("POST", "/contacts",
                                            {{"name_ar", "Lina Haddad"},
                                             {"name_en", "Lina Haddad"},
                                             {"phone", "+966500000001"},
                                             {"is_customer", true},
                                             {"is_supplier", false},
                                             {"is_employee", false}});
        QCOMPARE(contact.status, 201);
        // A path under a record's prefix that names no action writes nothing.
        QCOMPARE(http->send("POST", "/product/list", {{"name", "Not a product"}}).status, 404);

        const QJsonArray products = listSince("/product/list", "products", since);
        // Exactly one product also proves that the refused POST to "/product/list" wrote nothing:
        // had it been taken as a creation, "Not a product" would be the second entry.
        QCOMPARE(products.size(), 1);
        const QJsonObject product = products.first().toObject();
        QCOMPARE(product.value("id").toInteger(), id);
        // The names are sent flat, as "name" and "name_ar", but are listed as one object with "en"
        // and "ar". The Arabic text also checks that text outside ASCII survives the round trip.
        QCOMPARE(product.value("name").toObject().value("en").toString(), "Cardamom Tea");
        QCOMPARE(product.value("name").toObject().value("ar").toString(), "شاي بالهيل");
        // The same change of form for references: "category_id" and "brand_id" go out as plain ids
        // and come back as nested objects, of which the id is compared.
        QCOMPARE(product.value("category").toObject().value("id"), subcategory.value("id"));
        QCOMPARE(product.value("brand").toObject().value("id"), brand.value("id"));
        QCOMPARE(product.value("product_code").toString(), "6290000000017");
        const QJsonArray contacts = listSince("/contacts", "contacts", since);
        QCOMPARE(contacts.size(), 1);
        QCOMPARE(contacts.first().toObject().value("is_customer").toBool(), true);
    }

    // A reverse answers with the new reversal voucher; the account's
    // statement counts both, and a repeated reverse creates nothing more.
    void accountStatementAndReversal() {
        // The account codes here (1119, 4119) differ from those in the other ledger tests, which
        // share the same chart of accounts. The new account therefore has no postings but this
        // test's, and its statement can be checked entry by entry.
        const SimReply cash = http->send(
            "POST", "/accounts",
            {{"code", "1119"}, {"name", "Till"}, {"type", "asset"}, {"nature", "debit"}});
        const SimReply sales = http->send(
            "POST", "/accounts",
            {{"code", "4119"}, {"name", "Sales"}, {"type", "revenue"}, {"nature", "credit"}});
        const qint64 cashId = cash.json().value("id").toInteger();
        const qint64 salesId = sales.json().value("id").toInteger();
        // Created with the status "approved", so it counts in the statement without a separate
        // approve call. The amount is debited to account_id (cash) and credited to
        // contra_account_id (sales), which is why cash shows it on the debit side below.
        const SimReply voucher = http->send("POST", "/vouchers",
                                            {{"type", "RV"},
                                             {"status", "approved"},
                                             {"voucher_date", "2024-03-02"},
                                             {"amount", 80},
                                             {"account_id", cashId},
                                             {"contra_account_id", salesId}});
        const QString id = QString::number(voucher.json().value("id").toInteger());
        const SimReply reversed = http->send("POST", "/vouchers/" + id + "/reverse", {});
        QCOMPARE(reversed.status, 200);
        // The first reverse answers with the new voucher under "data". Its id must differ from the
        // original's: a reversal is a document of its own, not a change of status alone.
        const QJsonObject reversal = reversed.json().value("data").toObject();
        QVERIFY(reversal.value("id").toInteger() != id.toLongLong());
        QCOMPARE(reversal.value("status").toString(), "approved");
        QVERIFY(reversal.value("description").toString().startsWith("Reversal of "));
        // The repeated call is read by its top-level id, which is that of the original voucher. It
        // is made before the statement is fetched, so a second reversal would show there as a
        // third entry.
        QCOMPARE(
            http->send("POST", "/vouchers/" + id + "/reverse", {}).json().value("id").toInteger(),
            id.toLongLong());

        const QString path = "/accounts/" + QString::number(cashId) + "/statement";
        const QJsonObject all = http->get(path).json().value("data").toObject();
        QCOMPARE(all.value("account").toObject().value("name").toString(), "Till");
        // The reversed original beside its reversal: the account is back at 0.
        const QJsonArray entries = all.value("entries").toArray();
        // Two entries means the reversed original still counts beside its reversal. The running
        // figure goes 0 + 80 - 80 = 0; dropping the original once reversed would leave the account
        // at -80.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].toObject().value("debit").toDouble(), 80.0);
        QCOMPARE(entries[1].toObject().value("credit").toDouble(), 80.0);
        QCOMPARE(all.value("closing_balance").toDouble(), 0.0);
        QCOMPARE(all.value("total_credit").toDouble(), 80.0);
        // The range ends in 2000 and the voucher is dated 2024, so an unfiltered statement would
        // return 2 entries where 0 are expected.
        QCOMPARE(http->get(path, {{"to", "2000-01-01"}})
                     .json()
                     .value("data")
                     .toObject()
                     .value("entries")
                     .toArray()
                     .size(),
                 0);
        QCOMPARE(http->get("/accounts/999999/statement").status, 404);
    }

    // Builds a supplier's history of one invoice, two payments and a draft, and checks the running
    // balance by hand: 500, then 500 - 120.5 = 379.5, then 379.5 - 30 = 349.5.
    void contactStatementFollowsItsVouchers() {
        const SimReply contact = http->send(
            "POST", "/contacts", {{"name_en", "Statement Supplier"}, {"is_supplier", true}});
        const QString id = QString::number(contact.json().value("id").toInteger());
        // A QCOMPARE that fails inside a lambda marks the test as failed but returns from the
        // lambda alone, so the lines after the call still run and may report follow-up failures.
        // The contact id is sent as text, in the form the path needs it.
        const auto voucher = [&](const char* type, const char* status, const char* date,
                                 double amount) {
            QCOMPARE(http->send("POST", "/vouchers",
                                {{"type", type},
                                 {"status", status},
                                 {"voucher_date", date},
                                 {"contact_id", id},
                                 {"amount", amount}})
                         .status,
                     201);
        };
        // The types and statuses are mixed on purpose: a purchase voucher raises what is owed,
        // payment vouchers lower it, and both "approved" and "posted" count.
        voucher("PURCHASE_PV", "approved", "2024-03-01", 500);
        voucher("PV", "posted", "2024-03-05", 120.5);
        voucher("PV", "approved", "2024-03-09", 30);
        // Last, as the later tests take the newest voucher to be a draft.
        voucher("PV", "draft", "2024-03-06", 999);

        const QJsonObject all =
            http->get("/contacts/" + id + "/statement").json().value("data").toObject();
        const QJsonArray entries = all.value("entries").toArray();
        // Four vouchers were stored and three are listed. The draft of 999, although dated between
        // the two payments, must not appear; if it counted, the closing balance would be 349.5 -
        // 999 = -649.5.
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].toObject().value("effect").toString(), "invoice");
        QCOMPARE(entries[1].toObject().value("effect").toString(), "payment");
        QCOMPARE(entries[1].toObject().value("effect_amount").toDouble(), 120.5);
        QCOMPARE(entries[1].toObject().value("balance").toDouble(), 379.5);
        QCOMPARE(all.value("closing_balance").toDouble(), 349.5);
        // The totals keep the two directions apart: 500 owed, and 120.5 + 30 = 150.5 paid. Their
        // difference is the closing balance of 349.5.
        QCOMPARE(all.value("total_owed").toDouble(), 500.0);
        QCOMPARE(all.value("total_paid").toDouble(), 150.5);

        // The same day as "from" and "to" checks that both ends of the range are inclusive. The
        // payment of 5 March alone falls in it; an exclusive end would leave the list empty.
        const QJsonObject ranged = http->get("/contacts/" + id + "/statement",
                                             {{"from", "2024-03-05"}, {"to", "2024-03-05"}})
                                       .json()
                                       .value("data")
                                       .toObject();
        QCOMPARE(ranged.value("entries").toArray().size(), 1);
        QCOMPARE(http->get("/contacts/999999/statement").status, 404);
    }

    // A customer's statement counts what each voucher moved on the
    // receivables: a sale on credit and the receipt that settles it are both
    // receipts, the first raising what is owed and the second clearing it.
    void contactStatementCountsTheReceivables() {
        // Creates an account and returns its server id, with the code doubling as the name. The
        // sub_type matters here, because it marks the account the customer's debt is kept on.
        const auto account = [&](const char* code, const char* type, const char* nature,
                                 const char* subType) {
            return http
                ->send("POST", "/accounts",
                       {{"code", code},
                        {"name", code},
                        {"type", type},
                        {"nature", nature},
                        {"sub_type", subType}})
                .json()
                .value("id")
                .toInteger();
        };
        const qint64 receivable = account("1139", "asset", "debit", "asset_receivable");
        const qint64 cash = account("1117", "asset", "debit", "asset_cash");
        const qint64 sales = account("4117", "revenue", "credit", "revenue_sales");
        const SimReply contact = http->send(
            "POST", "/contacts", {{"name_en", "Credit Customer"}, {"is_customer", true}});
        const QString id = QString::number(contact.json().value("id").toInteger());
        // Both vouchers have the same type, contact and amount and differ in the accounts and the
        // date, so whatever tells invoice from payment below must come from the side on which the
        // receivables account stands.
        const auto receipt = [&](qint64 debited, qint64 credited, const char* date) {
            QCOMPARE(http->send("POST", "/vouchers",
                                {{"type", "RV"},
                                 {"status", "approved"},
                                 {"voucher_date", date},
                                 {"contact_id", id},
                                 {"amount", 7.48},
                                 {"account_id", debited},
                                 {"contra_account_id", credited}})
                         .status,
                     201);
        };
        // Debits the receivables and credits sales, so the customer now owes 7.48. The next call
        // debits cash and credits the receivables, which takes the same 7.48 off again.
        receipt(receivable, sales, "2024-04-01");
        receipt(cash, receivable, "2024-04-02");

        const QJsonObject all =
            http->get("/contacts/" + id + "/statement").json().value("data").toObject();
        const QJsonArray entries = all.value("entries").toArray();
        // Traced through: the first receipt is an "invoice" with balance 7.48, the second a
        // "payment" of 7.48 that brings it to 0. Judged by the voucher type alone, both would be
        // given the same effect and the balance would not close at 0.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].toObject().value("effect").toString(), "invoice");
        QCOMPARE(entries[0].toObject().value("balance").toDouble(), 7.48);
        QCOMPARE(entries[1].toObject().value("effect").toString(), "payment");
        QCOMPARE(entries[1].toObject().value("effect_amount").toDouble(), 7.48);
        QCOMPARE(all.value("closing_balance").toDouble(), 0.0);
        // Owed and paid are each 7.48 and are not netted to 0, so the customer's turnover stays
        // visible although nothing is due.
        QCOMPARE(all.value("total_owed").toDouble(), 7.48);
        QCOMPARE(all.value("total_paid").toDouble(), 7.48);
        // Last, as the later tests take the newest voucher to be a draft.
        QCOMPARE(http->send("POST", "/vouchers",
                            {{"type", "RV"}, {"voucher_date", "2024-04-03"}, {"amount", 1}})
                     .status,
                 201);
    }

    // Sends one creation three times, twice under the same key and once under another, and expects
    // a single brand. The key covers a request repeated as it was; the local id covers the same
    // creation sent as a new request.
    void repeatedIdempotencyKeyIsAppliedOnce() {
        const QString since = marker();
        const QJsonObject body{{"local_id", "0b1f6a52-9d3e-4c1a-8f00-000000000002"},
                               {"name", "Cedar Hills"}};
        const QList<QPair<QByteArray, QByteArray>> key{{"Idempotency-Key", "4c2d1e0f-key-1"}};
        const SimReply first = http->send("POST", "/brand/store", body, key);
        const SimReply again = http->send("POST", "/brand/store", body, key);
        QCOMPARE(first.status, 201);
        QCOMPARE(again.status, 201);
        // The replay must repeat the stored answer byte for byte, with its status 201. A client
        // that lost the first answer therefore reads the same id; the header is what tells a
        // replay from a fresh creation.
        QCOMPARE(again.body, first.body);
        QCOMPARE(again.header("Idempotent-Replayed"), "true");
        // The same creation under another key is still applied once: per local id.
        const SimReply third =
            http->send("POST", "/brand/store", body, {{"Idempotency-Key", "4c2d1e0f-key-2"}});
        // Under a new key there is no stored answer to replay, so the body's local_id finds the
        // existing brand. The status is 200 instead of 201 because nothing was created this time.
        QCOMPARE(third.status, 200);
        QCOMPARE(third.json().value("id"), first.json().value("id"));
        QCOMPARE(listSince("/brand/list", "brands", since).size(), 1);
    }

    // Sends a batch with good, repeated and bad operations together and expects an answer for each
    // one, in the order sent.
    void batchAppliesEachLocalIdOnce() {
        const QString since = marker();
        // The five operations are a new brand, a new unit, the first brand again under the same
        // local id, an entity type the server does not know, and a brand whose name is a single
        // space. Two of them may create something.
        const QJsonObject batch{
            {"operations",
             QJsonArray{QJsonObject{{"entity_type", "brand"},
                                    {"operation", "create"},
                                    {"data", QJsonObject{{"name", "Palm Grove"}}},
                                    {"local_id", "b-1"}},
                        QJsonObject{{"entity_type", "unit"},
                                    {"operation", "create"},
                                    {"data", QJsonObject{{"name", "Dozen"}, {"short_name", "dz"}}},
                                    {"local_id", "u-1"}},
                        QJsonObject{{"entity_type", "brand"},
                                    {"operation", "create"},
                                    {"data", QJsonObject{{"name", "Palm Grove"}}},
                                    {"local_id", "b-1"}},
                        QJsonObject{{"entity_type", "widget"},
                                    {"operation", "create"},
                                    {"data", QJsonObject{}},
                                    {"local_id", "w-1"}},
                        QJsonObject{{"entity_type", "brand"},
                                    {"operation", "create"},
                                    {"data", QJsonObject{{"name", " "}}},
                                    {"local_id", "b-2"}}}}};
        const QJsonArray results =
            http->send("POST", "/sync/batch", batch).json().value("results").toArray();
        QCOMPARE(results.size(), 5);
        // Results are matched to operations by position. The repeat at index 2 succeeds, because
        // to the sender the brand exists; indexes 3 and 4 fail without undoing the earlier ones.
        const QList<bool> success{true, true, true, false, false};
        for (int i = 0; i < results.size(); ++i)
            QCOMPARE(results.at(i).toObject().value("success").toBool(), success.at(i));
        // The repeat within the batch gets the id of the brand made at index 0, so both references
        // to local id "b-1" end at one record.
        QCOMPARE(results.at(2).toObject().value("id"), results.at(0).toObject().value("id"));
        QCOMPARE(results.at(3).toObject().value("error").toString(), "Unknown entity type: widget");
        // Sent again whole (a lost answer): nothing new is made.
        const QJsonArray repeated =
            http->send("POST", "/sync/batch", batch).json().value("results").toArray();
        // When the batch is sent a second time, b-1 and u-1 must map to the ids they had before.
        // New ids here would mean that a lost answer duplicates records.
        QCOMPARE(repeated.at(0).toObject().value("id"), results.at(0).toObject().value("id"));
        QCOMPARE(repeated.at(1).toObject().value("id"), results.at(1).toObject().value("id"));
        // After two sendings with three brand operations that name something, one brand and one
        // unit have changed since the marker. The nameless brand b-2 left nothing either.
        QCOMPARE(listSince("/brand/list", "brands", since).size(), 1);
        QCOMPARE(listSince("/unit/list", "units", since).size(), 1);
    }

    // Follows the cheap poll a device can make: ask with the tag of the last answer, get 304 while
    // nothing has changed, and otherwise get the kinds that moved.
    void lastChangeAnswers304UntilSomethingChanges() {
        const SimReply full = http->get("/sync/last-change");
        QCOMPARE(full.status, 200);
        // The tag stands for the state just read and is sent back as If-None-Match. An empty tag
        // would make the conditional requests below meaningless, hence the check.
        const QByteArray tag = full.header("ETag");
        QVERIFY(!tag.isEmpty());
        for (const char* kind : {"products", "product_variants", "categories", "contacts",
                                 "accounts", "vouchers", "orders"})
            QVERIFY2(full.json().value("changes").toObject().contains(kind), kind);
        QCOMPARE(http->get("/sync/last-change", {}, {{"If-None-Match", tag}}).status, 304);

        QCOMPARE(http->send("POST", "/unit/store", {{"name", "Tray"}, {"short_name", "tr"}}).status,
                 201);
        // Asks with the old tag after a unit was added. The answer must be a full 200 under a new
        // tag, or the device would go on believing itself up to date.
        const SimReply changed = http->get("/sync/last-change", {}, {{"If-None-Match", tag}});
        QCOMPARE(changed.status, 200);
        QVERIFY(changed.header("ETag") != tag);
        const QJsonObject changes = changed.json().value("changes").toObject();
        // Compares the complete key list: with a known tag the answer names the kinds changed
        // since that tag, so "units" stands alone. The first request, sent without a tag, had to
        // contain products, contacts, orders and the others.
        QCOMPARE(changes.keys(), QStringList{"units"});
        // The unit was the latest write, so its time and the overall last change are one and the
        // same value.
        QCOMPARE(changes.value("units"), changed.json().value("last_change"));
        // The new tag settles the state again. No write may come between the previous request and
        // this one, or the answer would rightly be 200.
        QCOMPARE(
            http->get("/sync/last-change", {}, {{"If-None-Match", changed.header("ETag")}}).status,
            304);
    }

    // Deletes a product and a contact and follows the deletion feed by the server's own time: read
    // server_time, delete, ask since that time, and then ask again since the time just answered.
    void deletionsSinceTheServerTime() {
        // A request without "since" serves here just to learn the server's time. Deletions made by
        // earlier tests lie before it and stay out of the list below.
        const QString start = http->get("/sync/deletions").json().value("server_time").toString();
        const QJsonObject product =
            http->get("/product/list").json().value("products").toArray().first().toObject();
        const QJsonObject contact =
            http->get("/contacts").json().value("contacts").toArray().last().toObject();
        const qint64 productId = product.value("id").toInteger();
        const qint64 contactId = contact.value("id").toInteger();
        // One record is answered alone at its list's path and id while held.
        const QString productPath = QStringLiteral("/product/list/%1").arg(productId);
        const QString contactPath = QStringLiteral("/contacts/%1").arg(contactId);
        QCOMPARE(http->get(productPath).json().value("data").toObject().value("id").toInteger(),
                 productId);
        QCOMPARE(http->get(contactPath).json().value("data").toObject().value("id").toInteger(),
                 contactId);
        // The two deletions take different forms: the product is named in the body of a common
        // route, the contact by its path. Both must end up in the same feed.
        QCOMPARE(http->send("DELETE", "/product/delete", {{"id", productId}}).status, 200);
        QCOMPARE(http->send("DELETE", QStringLiteral("/contacts/%1").arg(contactId),
                            {{"server_id", QString::number(contactId)}})
                     .status,
                 200);

        const SimReply since = http->get("/sync/deletions", {{"since", start}});
        const QJsonArray deletions = since.json().value("deletions").toArray();
        // The entries come in the order of the deletions, the product first and the contact
        // second, so they can be checked by index.
        QCOMPARE(deletions.size(), 2);
        QCOMPARE(deletions.at(0).toObject().value("entity_type").toString(), "products");
        QCOMPARE(deletions.at(0).toObject().value("entity_id").toInteger(), productId);
        QCOMPARE(deletions.at(1).toObject().value("entity_type").toString(), "contacts");
        const QString next = since.json().value("server_time").toString();
        // The times are compared as text, so the server's format has to sort in order of time. If
        // `next` equalled `start`, asking again would bring the same deletions back, which the
        // following check rules out.
        QVERIFY(next > start);
        QVERIFY(http->get("/sync/deletions", {{"since", next}})
                    .json()
                    .value("deletions")
                    .toArray()
                    .isEmpty());
        QVERIFY(!idsOf(http->get("/product/list").json().value("products").toArray())
                     .contains(productId));
        // The paths that answered with the records before the deletion must now answer 404, so a
        // deleted record cannot be fetched singly either.
        QCOMPARE(http->get(productPath).status, 404);
        QCOMPARE(http->get(contactPath).status, 404);
        // Deleting what is gone is no error.
        QCOMPARE(http->send("DELETE", "/product/delete", {{"id", productId}}).status, 200);
    }

    // A product's variants are deleted with it, each named by the deletion
    // feed; another product's variant stays.
    void aProductsVariantsGoWithIt() {
        // Posts a body and returns the new id. A refused creation gives 0, which no later step
        // would find in a list or in the feed.
        const auto made = [&](const QString& path, const QJsonObject& body) {
            return http->send("POST", path, body).json().value("id").toInteger();
        };
        const qint64 gone = made("/product/store", {{"name", "Gone soon"}, {"selling_price", 5}});
        const qint64 kept = made("/product/store", {{"name", "Kept"}, {"selling_price", 5}});
        const qint64 large = made("/product-variant/store", {{"product_id", gone}, {"name", "L"}});
        // The product id is sent as text here and as a number for the other variants. The deletion
        // must find both, so the link to the product may not depend on the JSON type it arrived
        // in.
        const qint64 small =
            made("/product-variant/store", {{"product_id", QString::number(gone)}, {"name", "S"}});
        const qint64 other = made("/product-variant/store", {{"product_id", kept}, {"name", "L"}});
        // Taken after the products and variants are made and before the deletion, so the feed
        // asked from here holds this test's first deletion and nothing older.
        const QString start = http->get("/sync/deletions").json().value("server_time").toString();
        QCOMPARE(http->send("DELETE", QStringLiteral("/product/%1").arg(gone)).status, 200);

        // Asks for variants changed since the deletion. Deleted ones must not come back as changed
        // records, or a device that pulls the list after the deletions would restore them.
        const QSet<qint64> listed =
            idsOf(http->get("/product-variant/list", {{"limit", "1000"}, {"updated_since", start}})
                      .json()
                      .value("variants")
                      .toArray());
        QVERIFY(!listed.contains(large) && !listed.contains(small));
        // The variant of the product that was kept has the same name "L" as a deleted one. It must
        // still be listed, which shows that variants are matched by their product and not by name.
        QVERIFY(idsOf(http->get("/product-variant/list", {{"limit", "1000"}})
                          .json()
                          .value("variants")
                          .toArray())
                    .contains(other));
        QCOMPARE(http->get(QStringLiteral("/product-variant/list/%1").arg(large)).status, 404);
        // Gathered in a set because the order in which a product and its variants are named is not
        // fixed by this test. Comparing the whole set also rejects extra entries, such as the
        // other product's variant.
        QSet<QPair<QString, qint64>> named;
        for (const QJsonValue& entry :
             http->get("/sync/deletions", {{"since", start}}).json().value("deletions").toArray())
            named.insert({entry["entity_type"].toString(), entry["entity_id"].toInteger()});
        QCOMPARE(named, (QSet<QPair<QString, qint64>>{{"products", gone},
                                                      {"product_variants", large},
                                                      {"product_variants", small}}));
        // The demo's catalogue as it was, for the pulls after this.
        QCOMPARE(http->send("DELETE", QStringLiteral("/product/%1").arg(kept)).status, 200);
    }

    // Document actions reach the document their path or body names.
    // A generated run gets an item per salary from the month's attendance;
    // its approval names it under "/list", and a payment names one item or,
    // with "/all", the whole run.
    void payrollGeneratedApprovedAndPaidByItem() {
        // The year 2030 has no attendance in the demo data, so the run's items are predictable:
        // nobody is absent and the full net salary is due.
        const SimReply generated = http->send("POST", "/hr/payroll/generate",
                                              {{"local_id", "7d0c2a44-0000-4000-8000-00000000a001"},
                                               {"reference", "PAY-2030-01"},
                                               {"month", 1},
                                               {"year", 2030}});
        QCOMPARE(generated.status, 201);
        const qint64 runId = generated.json().value("id").toInteger();
        // Finds the run in the payroll list again at each call, so every check sees the server's
        // present state and not an earlier copy. If the run is not listed the object is empty, and
        // the comparisons that follow fail on it.
        const auto readRun = [&]() {
            for (const auto& value : http->get("/hr/payroll/list", {{"limit", "500"}})
                                         .json()
                                         .value("payrolls")
                                         .toArray())
                if (value.toObject().value("id").toInteger() == runId)
                    return value.toObject();
            return QJsonObject();
        };
        QJsonArray items = readRun().value("items").toArray();
        // At least two items are needed, because paying the first below must leave another one
        // pending.
        QVERIFY(items.size() > 1);
        double total = 0;
        for (const auto& item : items) {
            QCOMPARE(item.toObject().value("status").toString(), "pending");
            // Nobody has attendance in 2030: the full net, nothing absent.
            QCOMPARE(item.toObject().value("days_absent").toInt(), 0);
            total += item.toObject().value("net_salary").toDouble();
        }
        // The run's total must be the sum of its items' net salaries, added here from the items of
        // the same run.
        QCOMPARE(readRun().value("total_amount").toDouble(), total);

        const SimReply approved =
            http->send("PUT", QStringLiteral("/hr/payroll/list/%1/approve").arg(runId),
                       {{"id", QString::number(runId)}, {"status", "approved"}});
        QCOMPARE(approved.status, 200);
        QCOMPARE(readRun().value("status").toString(), "approved");

        // Two kinds of id are in play: the pay route takes an item's id, and with "/all" at its
        // end the id of the run. Mixing them up would pay a different record or none.
        const qint64 first = items.first().toObject().value("id").toInteger();
        const SimReply paid = http->send("PUT", QStringLiteral("/hr/payroll/pay/%1").arg(first),
                                         {{"id", QString::number(first)}, {"status", "paid"}});
        QCOMPARE(paid.status, 200);
        QVERIFY(paid.json().contains("id"));
        QJsonObject run = readRun();
        // With one item paid and the last still pending, the run itself must stay "approved"; it
        // becomes "paid" once the whole run is settled below.
        QCOMPARE(run.value("status").toString(), "approved");
        QCOMPARE(run.value("items").toArray().first().toObject().value("status").toString(),
                 "paid");
        QCOMPARE(run.value("items").toArray().last().toObject().value("status").toString(),
                 "pending");

        // Pays what is left in the run. The item that was paid singly before does not get in the
        // way and still reads "paid" in the loop below.
        QCOMPARE(http->send("PUT", QStringLiteral("/hr/payroll/pay/%1/all").arg(runId),
                            {{"id", QString::number(runId)}, {"status", "paid"}})
                     .status,
                 200);
        run = readRun();
        QCOMPARE(run.value("status").toString(), "paid");
        for (const auto& item : run.value("items").toArray())
            QCOMPARE(item.toObject().value("status").toString(), "paid");
    }

    // Approves a voucher, counts and cancels a stock take and places a sale, then reads all three
    // documents and the changed stock through one marker, as a device's next pull would.
    void documentWritesChangeTheirDocuments() {
        const QString since = marker();
        const QJsonObject voucher =
            http->get("/vouchers").json().value("vouchers").toArray().last().toObject();
        // Depends on the order of the tests: the last voucher in the list is the draft that
        // contactStatementCountsTheReceivables stored at its end. A test added in between that
        // leaves an approved voucher last would break this check.
        QCOMPARE(voucher.value("status").toString(), "draft");
        QCOMPARE(
            http->send("POST",
                       QStringLiteral("/vouchers/%1/approve").arg(voucher.value("id").toInteger()))
                .status,
            200);

        const QJsonArray takes =
            http->get("/stock-take/list").json().value("stock_takes").toArray();
        const QJsonObject take = takes.last().toObject();
        const QJsonObject line = take.value("items").toArray().first().toObject();
        // Counts a single line of the stock take, found by take and product. The take is then
        // closed as "cancelled" through the same route that completes one, so the status in the
        // body decides what happens.
        QCOMPARE(http->send("POST", "/stock-take/count",
                            {{"stock_take_id", take.value("id")},
                             {"product_id", line.value("product_id")},
                             {"physical_quantity", 3}})
                     .status,
                 200);
        QCOMPARE(http->send("POST", "/stock-take/complete",
                            {{"id", take.value("id")}, {"status", "cancelled"}})
                     .status,
                 200);

        // A product from inside the list is taken with its present quantity; the sale's effect is
        // checked against that figure instead of a fixed number.
        const QJsonObject product =
            http->get("/product/list").json().value("products").toArray().at(5).toObject();
        const SimReply sale = http->send(
            "POST", "/pos/place/order",
            {{"user_id", 0},
             {"type", 0},
             {"paid_amount", 20},
             {"collected_cash", 20},
             {"payment_method", "cash"},
             {"coupon_code", QJsonValue()},
             {"coupon_discount", 0},
             {"source", "pos"},
             {"cart",
              QJsonArray{QJsonObject{{"id", QString::number(product.value("id").toInteger())},
                                     {"quantity", 2},
                                     {"price", 10},
                                     {"purchase_price", 7},
                                     {"tax", 3},
                                     {"discount", 0}}}}});
        QCOMPARE(sale.status, 201);
        // The answer gives the new order's id under two names, and both have to agree for clients
        // that read either one.
        QCOMPARE(sale.json().value("order_id"), sale.json().value("id"));

        QCOMPARE(
            listSince("/vouchers", "vouchers", since).first().toObject().value("status").toString(),
            "approved");
        const QJsonObject counted =
            listSince("/stock-take/list", "stock_takes", since).first().toObject();
        QCOMPARE(counted.value("status").toString(), "cancelled");
        // Cancelling keeps the count entered before it: the 3 is still on the line, although it
        // was not applied to the product.
        QCOMPARE(counted.value("items")
                     .toArray()
                     .first()
                     .toObject()
                     .value("physical_quantity")
                     .toDouble(),
                 3.0);
        const QJsonObject order = listSince("/order/list", "orders", since).first().toObject();
        // Works out as 2 x 10 + 3 = 23, so the line's tax is an amount for the whole line. Counted
        // per unit it would be 2 x (10 + 3) = 26.
        QCOMPARE(order.value("order_total").toDouble(), 23.0);
        QCOMPARE(order.value("order_details").toArray().first().toObject().value("name"),
                 product.value("name").toObject().value("en"));
        const QJsonArray restocked = listSince("/product/list", "products", since);
        // Exactly one product has changed, the one sold. Had the cancelled stock take set its
        // counted product's stock, that product would be listed here as well.
        QCOMPARE(restocked.size(), 1);
        // The sale of 2 comes off the quantity read before it, for example 40 - 2 = 38.
        QCOMPARE(restocked.first().toObject().value("quantity").toDouble(),
                 product.value("quantity").toDouble() - 2);
    }

    // A box line takes quantity times the box's factor; a variant line takes
    // it from the variant and leaves the product at its variants' sum.
    void saleTakesUnitsAndVariantsOutOfStock() {
        // The unit is looked up by its short name, since its id is the server's to choose. It
        // stays 0 when there is no such unit, and the check below then stops the test.
        qint64 box = 0;
        for (const auto& unit : http->get("/unit/list").json().value("units").toArray())
            if (unit.toObject().value("short_name") == "box")
                box = unit.toObject().value("id").toInteger();
        QVERIFY(box > 0);
        const QJsonArray variants = http->get("/product-variant/list", {{"limit", "1000"}})
                                        .json()
                                        .value("variants")
                                        .toArray();
        const QJsonObject variant = variants.first().toObject();
        const qint64 withVariants = variant.value("product_id").toInteger();
        // Looks for a product whose own quantity is its stock: it has no variants and is not the
        // variant's product. The loop runs on to the last match, and any match will do.
        qint64 plain = 0;
        for (const auto& product :
             http->get("/product/list", {{"limit", "500"}}).json().value("products").toArray())
            if (!product.toObject().value("has_variants").toBool() &&
                product.toObject().value("id").toInteger() != withVariants)
                plain = product.toObject().value("id").toInteger();
        QVERIFY(plain > 0);
        // Sets known quantities, 100 for the product and 10 for the variant, so the results below
        // do not depend on what earlier tests sold or received.
        QCOMPARE(http->send("POST", "/product/update", {{"id", plain}, {"quantity", 100}}).status,
                 200);
        QCOMPARE(http->send("POST", "/product-variant/update",
                            {{"id", variant.value("id")}, {"quantity", 10}})
                     .status,
                 200);
        // Sums the product's other variants from the list read before the update. The variant
        // under test is left out, so its old quantity in that list does no harm.
        double othersStock = 0;
        for (const auto& other : variants)
            if (other.toObject().value("product_id").toInteger() == withVariants &&
                other.toObject().value("id") != variant.value("id"))
                othersStock += other.toObject().value("quantity").toDouble();

        // Taken after the two stock settings. Before them, those updates would count as changes
        // too, and the check that one variant changed would no longer speak of the sale.
        const QString since = marker();
        const auto line = [](qint64 product, double quantity) {
            return QJsonObject{{"id", QString::number(product)},
                               {"quantity", quantity},
                               {"price", 12},
                               {"purchase_price", 7},
                               {"tax", 0},
                               {"discount", 0}};
        };
        // Two boxes of the plain product. The unit id makes the difference between taking 2 pieces
        // and taking two boxes' worth.
        QJsonObject boxes = line(plain, 2);
        boxes.insert("unit_id", QString::number(box));
        // The line still names the product in "id" and adds the variant beside it. Stock has to
        // come off the variant, with the product's figure following from the sum.
        QJsonObject ofVariant = line(withVariants, 3);
        ofVariant.insert("variant_id", variant.value("id"));
        const SimReply sale = http->send("POST", "/pos/place/order",
                                         {{"paid_amount", 60},
                                          {"payment_method", "cash"},
                                          {"source", "pos"},
                                          {"cart", QJsonArray{boxes, ofVariant}}});
        QCOMPARE(sale.status, 201);
        QCOMPARE(sale.json().value("data").toObject().value("id"), sale.json().value("id"));

        // A product that the delta does not contain reads as -1 below, so a sale that failed to
        // mark its product as changed cannot pass by accident.
        QHash<qint64, double> stock;
        for (const auto& product : listSince("/product/list", "products", since))
            stock.insert(product.toObject().value("id").toInteger(),
                         product.toObject().value("quantity").toDouble());
        // Two boxes of 12 are 24 pieces: 100 - 24 = 76. Without the unit's factor the figure would
        // be 98.
        QCOMPARE(stock.value(plain, -1), 76.0);
        // The variant goes from 10 to 10 - 3 = 7, and the product becomes that 7 plus its other
        // variants. With others holding 15 the product would show 22.
        QCOMPARE(stock.value(withVariants, -1), othersStock + 7);
        const QJsonArray sold = http->get("/product-variant/list", {{"updated_since", since}})
                                    .json()
                                    .value("variants")
                                    .toArray();
        // One changed variant: the sale must not touch the other variants of the same product, not
        // even by marking them as changed.
        QCOMPARE(sold.size(), 1);
        QCOMPARE(sold.first().toObject().value("quantity").toDouble(), 7.0);
    }

    // A purchase invoice adds its lines to stock as a sale takes them out: a
    // line in boxes its quantity times the box's factor, a variant line the
    // variant (its product then holds its variants' sum).
    void purchaseInvoiceAddsItsUnitsToStock() {
        // The box is found by its short name as in the sale test, because the invoice line refers
        // to the unit by its server id.
        qint64 box = 0;
        for (const auto& unit : http->get("/unit/list").json().value("units").toArray())
            if (unit.toObject().value("short_name") == "box")
                box = unit.toObject().value("id").toInteger();
        QVERIFY(box > 0);
        const QJsonArray variants = http->get("/product-variant/list", {{"limit", "1000"}})
                                        .json()
                                        .value("variants")
                                        .toArray();
        const QJsonObject variant = variants.last().toObject();
        const qint64 withVariants = variant.value("product_id").toInteger();
        qint64 plain = 0;
        // Services are left out here besides products with variants, because a service holds no
        // stock and the invoice would not change its quantity.
        for (const auto& product :
             http->get("/product/list", {{"limit", "500"}}).json().value("products").toArray())
            if (!product.toObject().value("has_variants").toBool() &&
                product.toObject().value("item_type").toString() != "service" &&
                product.toObject().value("id").toInteger() != withVariants)
                plain = product.toObject().value("id").toInteger();
        QVERIFY(plain > 0);
        // Small starting quantities, 5 for the product and 1 for the variant, give sums that can
        // be followed by hand and replace whatever the sale test left behind.
        QCOMPARE(http->send("POST", "/product/update", {{"id", plain}, {"quantity", 5}}).status,
                 200);
        QCOMPARE(http->send("POST", "/product-variant/update",
                            {{"id", variant.value("id")}, {"quantity", 1}})
                     .status,
                 200);

        const QString since = marker();
        // The invoice is stored as "approved", and its goods are expected in stock right after
        // this one request. The first line is in boxes; the second has no unit and counts pieces.
        const SimReply invoice =
            http->send("POST", "/purchase/invoice/store",
                       {{"supplier_id", 1},
                        {"status", "approved"},
                        {"items", QJsonArray{QJsonObject{{"product_id", plain},
                                                         {"quantity", 2},
                                                         {"unit_id", box},
                                                         {"unit_price", 54}},
                                             QJsonObject{{"product_id", withVariants},
                                                         {"variant_id", variant.value("id")},
                                                         {"quantity", 3},
                                                         {"unit_price", 9}}}}});
        QCOMPARE(invoice.status, 201);
        double plainStock = -1;
        for (const auto& product : listSince("/product/list", "products", since))
            if (product.toObject().value("id").toInteger() == plain)
                plainStock = product.toObject().value("quantity").toDouble();
        // Two boxes of 12 on top of the 5 give 29. The starting value of -1 stays when the product
        // is missing from the delta, which fails the comparison.
        QCOMPARE(plainStock, 5.0 + 2 * 12);
        const QJsonArray received = http->get("/product-variant/list", {{"updated_since", since}})
                                        .json()
                                        .value("variants")
                                        .toArray();
        QCOMPARE(received.size(), 1);
        // The variant had 1 and receives 3. As in the sale, exactly one variant may be marked as
        // changed.
        QCOMPARE(received.first().toObject().value("quantity").toDouble(), 4.0);
    }

    // The demo shop's purchase invoices each have their approved purchase
    // voucher, balanced, owed to the invoice's supplier on the payables
    // account.
    void demoInvoicesArePostedToPayables() {
        // Counts the demo's invoices per supplier, to be compared with the vouchers counted in the
        // same way. The number prefix keeps to the demo's own invoices, as the description check
        // does for the vouchers.
        QHash<qint64, int> invoicesBySupplier;
        for (const auto& value : http->get("/purchase/invoice/list", {{"limit", "200"}})
                                     .json()
                                     .value("invoices")
                                     .toArray())
            if (value.toObject().value("invoice_number").toString().startsWith("PINV-"))
                ++invoicesBySupplier[value.toObject().value("supplier_id").toInteger()];
        QVERIFY(!invoicesBySupplier.isEmpty());
        // The payables account is found by its role in "default_for" and not by a code, so the
        // check holds whatever number the demo chart gives it.
        qint64 payables = 0;
        for (const auto& value :
             http->get("/accounts", {{"limit", "500"}}).json().value("accounts").toArray())
            if (value.toObject().value("default_for") == "accounts_payable")
                payables = value.toObject().value("id").toInteger();
        QVERIFY(payables > 0);
        QHash<qint64, int> postedBySupplier;
        for (const auto& value :
             http->get("/vouchers", {{"limit", "200"}}).json().value("vouchers").toArray()) {
            const QJsonObject voucher = value.toObject();
            // The demo's own, not those the tests before this one posted.
            if (voucher.value("type") != "PURCHASE_PV" ||
                !voucher.value("description").toString().startsWith("Purchase Invoice PINV-"))
                continue;
            QCOMPARE(voucher.value("status").toString(), QString("approved"));
            // Three sums over the voucher's lines: both sides, and the part of the credit side
            // that falls on the payables account.
            double debit = 0;
            double credit = 0;
            double payable = 0;
            for (const auto& line : voucher.value("voucher_items").toArray()) {
                debit += line.toObject().value("debit").toDouble();
                credit += line.toObject().value("credit").toDouble();
                if (line.toObject().value("account_id").toInteger() == payables)
                    payable += line.toObject().value("credit").toDouble();
            }
            // The two sides are sums of decimal fractions held as doubles, so they are compared
            // within half a cent instead of exactly.
            QVERIFY(qAbs(debit - credit) < 0.005);
            QVERIFY(payable > 0);
            // The whole credit side must stand on the payables. An invoice of 115 that credited
            // 100 to payables and 15 elsewhere would balance and still be caught here.
            QCOMPARE(payable, credit);
            ++postedBySupplier[voucher.value("contact_id").toInteger()];
        }
        // Comparing the whole hashes catches a missing voucher, one too many and one booked to
        // another supplier: two invoices of one supplier need two vouchers with that same contact.
        QCOMPARE(postedBySupplier, invoicesBySupplier);
    }

    // Completing a stock take sets the counted quantities: a variant's line
    // the variant (its product then holds its variants' sum), another line
    // the product; a cancelled one sets nothing.
    void aCompletedStockTakeSetsTheCountedStock() {
        const QJsonArray variants = http->get("/product-variant/list", {{"limit", "1000"}})
                                        .json()
                                        .value("variants")
                                        .toArray();
        const QJsonObject variant = variants.last().toObject();
        const qint64 withVariants = variant.value("product_id").toInteger();
        // The other variants' stock is added up beforehand, because the product's expected figure
        // is this sum plus the quantity counted for the variant.
        double othersStock = 0;
        for (const auto& other : variants)
            if (other.toObject().value("product_id").toInteger() == withVariants &&
                other.toObject().value("id") != variant.value("id"))
                othersStock += other.toObject().value("quantity").toDouble();
        qint64 plain = 0;
        for (const auto& product :
             http->get("/product/list", {{"limit", "500"}}).json().value("products").toArray())
            if (!product.toObject().value("has_variants").toBool() &&
                product.toObject().value("id").toInteger() != withVariants)
                plain = product.toObject().value("id").toInteger();
        QVERIFY(plain > 0);
        // The stored take knows just the plain product, with its id as text and a count of 0. The
        // completion below brings its own lines, so the result shows which of the two counts is
        // used.
        const QJsonArray lines{
            QJsonObject{{"product_id", QString::number(plain)},
                        {"product_name", "Plain"},
                        {"system_quantity", 1},
                        {"counted_quantity", 0}},
        };
        // Stores a take under the given local id and returns the server's id. Both takes have the
        // same reference; the local ids differ, and that is what makes them two documents instead
        // of one creation repeated.
        const auto store = [&](const QString& localId) {
            const SimReply created = http->send("POST", "/stock-take/store",
                                                {{"local_id", localId},
                                                 {"reference", "ST-0900"},
                                                 {"date", "2026-03-09T10:00:00.000"},
                                                 {"status", "in_progress"},
                                                 {"scope_type", "full"},
                                                 {"items", lines}});
            return created.json().value("id").toInteger();
        };
        const qint64 dropped = store("5d7b8f10-0000-4000-8000-000000000001");
        QCOMPARE(http->send("POST", "/stock-take/complete",
                            {{"id", dropped},
                             {"status", "cancelled"},
                             {"items", QJsonArray{QJsonObject{{"product_id", plain},
                                                              {"counted_quantity", 55.0}}}}})
                     .status,
                 200);
        const qint64 take = store("5d7b8f10-0000-4000-8000-000000000002");
        // Taken after both takes are stored, so the product and variant deltas below belong to the
        // completion.
        const QString since = marker();
        // Completes the take with lines of its own: the plain product at 13 and a variant at 4.
        // The variant's line was not in the stored take, so the completion has to work from the
        // lines it is sent.
        QCOMPARE(
            http->send("POST", "/stock-take/complete",
                       {{"id", take},
                        {"status", "completed"},
                        {"items", QJsonArray{QJsonObject{{"product_id", plain},
                                                         {"system_quantity", 1.0},
                                                         {"counted_quantity", 13.0},
                                                         {"variance", 12.0}},
                                             QJsonObject{{"product_id", withVariants},
                                                         {"system_quantity", 0.0},
                                                         {"counted_quantity", 4.0},
                                                         {"variance", 4.0},
                                                         {"variant_id", variant.value("id")}}}}})
                .status,
            200);
        QHash<qint64, double> stock;
        for (const auto& product : listSince("/product/list", "products", since))
            stock.insert(product.toObject().value("id").toInteger(),
                         product.toObject().value("quantity").toDouble());
        // The counted quantity replaces the stock, whatever the server held: 13, neither the 0 of
        // the stored line nor the variance of 12 added to the old figure.
        QCOMPARE(stock.value(plain, -1), 13.0);
        // A variant's count of 4 sets the variant, and the product follows as 4 plus its other
        // variants. Setting the product itself to 4 would lose the others' stock.
        QCOMPARE(stock.value(withVariants, -1), othersStock + 4);
        const QJsonArray counted = http->get("/product-variant/list", {{"updated_since", since}})
                                       .json()
                                       .value("variants")
                                       .toArray();
        QCOMPARE(counted.size(), 1);
        QCOMPARE(counted.first().toObject().value("quantity").toDouble(), 4.0);
    }

    // A return's approval moves stock as the application's does (a sales
    // return puts goods back, a purchase return takes them out, a variant
    // line through its variant), its reversal moves it back, and a repeated
    // approval moves nothing.
    // A service holds no stock: its sale, its refund and its return's
    // approval leave its quantity where it was.
    void servicesKeepNoStock() {
        qint64 service = 0;
        for (const auto& product :
             http->get("/product/list", {{"limit", "1000"}}).json().value("products").toArray())
            if (product.toObject().value("item_type").toString() == "service")
                service = product.toObject().value("id").toInteger();
        QVERIFY(service > 0);
        // Reads the service's quantity anew from the full list at each call. The -1 for a service
        // that is no longer listed differs from a quantity of 0.
        const auto stockNow = [&] {
            for (const auto& p :
                 http->get("/product/list", {{"limit", "1000"}}).json().value("products").toArray())
                if (p.toObject().value("id").toInteger() == service)
                    return p.toObject().value("quantity").toDouble();
            return -1.0;
        };
        // The service's quantity need not be 0. What counts is that it stays the same through all
        // the steps.
        const double before = stockNow();
        const SimReply sale =
            http->send("POST", "/pos/place/order",
                       {{"paid_amount", 30},
                        {"payment_method", "cash"},
                        {"source", "pos"},
                        {"cart", QJsonArray{QJsonObject{{"id", QString::number(service)},
                                                        {"quantity", 2},
                                                        {"price", 15},
                                                        {"purchase_price", 0},
                                                        {"tax", 0},
                                                        {"discount", 0}}}}});
        QCOMPARE(sale.status, 201);
        // Checked after each step and not just at the end, because the steps would cancel out: a
        // sale of 2, a refund of 1 and a return of 1 give -2 + 1 + 1 = 0, so a server that wrongly
        // moved the stock would still end at the starting figure.
        QCOMPARE(stockNow(), before);
        // Refunds one of the two sold, tied to the sale by original_order_id. For goods this would
        // put one back into stock.
        const SimReply refund = http->send(
            "POST", "/order/refund",
            {{"original_order_id", sale.json().value("id")},
             {"refund_order_id", "refund-of-a-service"},
             {"items", QJsonArray{QJsonObject{
                           {"product_id", service}, {"quantity", 1}, {"price", 15}, {"tax", 0}}}}});
        QCOMPARE(refund.status, 201);
        QCOMPARE(stockNow(), before);
        // A sales return starts out without touching stock; the approval is the step that would
        // move it, so the quantity is compared after that.
        const SimReply returned =
            http->send("POST", "/sales-returns",
                       {{"return_date", "2026-01-05"},
                        {"items", QJsonArray{QJsonObject{{"product_id", service},
                                                         {"quantity", 1},
                                                         {"unit_price", 15},
                                                         {"tax", 0},
                                                         {"discount", 0}}}}});
        QCOMPARE(returned.status, 201);
        const QString id = QString::number(returned.json().value("id").toInteger());
        QCOMPARE(http->send("POST", "/sales-returns/" + id + "/approve", {}).status, 200);
        QCOMPARE(stockNow(), before);
    }

    // One body serves both kinds of return. The sign is the direction in which an approval moves
    // stock: a sales return brings goods in (+1), a purchase return sends them out (-1).
    void returnApprovalsAndReversalsMoveStock_data() {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<double>("sign");
        QTest::newRow("sales") << "/sales-returns" << 1.0;
        QTest::newRow("purchase") << "/purchase-returns" << -1.0;
    }
    // Follows a return through creation, approval, a repeated approval and reversal, and reads the
    // product's and the variant's stock after each step.
    void returnApprovalsAndReversalsMoveStock() {
        QFETCH(QString, collection);
        QFETCH(double, sign);
        const QJsonArray variants = http->get("/product-variant/list", {{"limit", "1000"}})
                                        .json()
                                        .value("variants")
                                        .toArray();
        const QJsonObject variant = variants.last().toObject();
        const qint64 withVariants = variant.value("product_id").toInteger();
        qint64 plain = 0;
        for (const auto& product :
             http->get("/product/list", {{"limit", "500"}}).json().value("products").toArray())
            if (!product.toObject().value("has_variants").toBool() &&
                product.toObject().value("id").toInteger() != withVariants)
                plain = product.toObject().value("id").toInteger();
        QVERIFY(plain > 0);
        // Starts each data row from 50 and 20, so the second row does not depend on where the
        // first one left the stock.
        QCOMPARE(http->send("POST", "/product/update", {{"id", plain}, {"quantity", 50}}).status,
                 200);
        QCOMPARE(http->send("POST", "/product-variant/update",
                            {{"id", variant.value("id")}, {"quantity", 20}})
                     .status,
                 200);
        // Returns the product's and the variant's stock as a pair, read anew from both lists.
        // Either stays -1 if its record is not found.
        const auto stockNow = [&] {
            double product = -1;
            for (const auto& p :
                 http->get("/product/list", {{"limit", "500"}}).json().value("products").toArray())
                if (p.toObject().value("id").toInteger() == plain)
                    product = p.toObject().value("quantity").toDouble();
            double ofVariant = -1;
            for (const auto& v : http->get("/product-variant/list", {{"limit", "1000"}})
                                     .json()
                                     .value("variants")
                                     .toArray())
                if (v.toObject().value("id") == variant.value("id"))
                    ofVariant = v.toObject().value("quantity").toDouble();
            return std::pair{product, ofVariant};
        };
        const SimReply created =
            http->send("POST", collection,
                       {{"return_date", "2026-01-05"},
                        {"items", QJsonArray{QJsonObject{{"product_id", plain},
                                                         {"quantity", 4},
                                                         {"unit_price", 3},
                                                         {"tax", 0},
                                                         {"discount", 0}},
                                             QJsonObject{{"product_id", withVariants},
                                                         {"variant_id", variant.value("id")},
                                                         {"quantity", 2},
                                                         {"unit_price", 3},
                                                         {"tax", 0},
                                                         {"discount", 0}}}}});
        QCOMPARE(created.status, 201);
        const QString id = QString::number(created.json().value("id").toInteger());
        // Storing the return moves nothing yet, so goods do not change hands on an unapproved
        // document.
        QCOMPARE(stockNow(), std::pair(50.0, 20.0));
        QCOMPARE(http->send("POST", collection + "/" + id + "/approve", {}).status, 200);
        QCOMPARE(stockNow(), std::pair(50 + sign * 4, 20 + sign * 2));
        // The repeat is answered with 200 and not refused, yet the stock must stay where it was.
        // Applied twice, a sales return would read 58 and 24.
        QCOMPARE(http->send("POST", collection + "/" + id + "/approve", {}).status, 200);
        QCOMPARE(stockNow(), std::pair(50 + sign * 4, 20 + sign * 2));
        QCOMPARE(http->send("POST", collection + "/" + id + "/reverse", {}).status, 200);
        // The reversal undoes exactly one approval, although two were sent, and both figures are
        // back at 50 and 20.
        QCOMPARE(stockNow(), std::pair(50.0, 20.0));
    }

    // The routes do not agree on their key names: goods received notes are listed under "data",
    // orders keep their lines in "order_details" and vouchers in "voucher_items". Each row pins
    // the pair of keys that belongs to its path.
    void documentListsCarryTheirLines_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("listKey");
        QTest::addColumn<QString>("linesKey");
        QTest::newRow("sales orders") << "/order/list"
                                      << "orders"
                                      << "order_details";
        QTest::newRow("purchase orders") << "/purchase/order/list"
                                         << "purchase_orders"
                                         << "items";
        QTest::newRow("goods received notes") << "/purchase/grn/list"
                                              << "data"
                                              << "items";
        QTest::newRow("stock takes") << "/stock-take/list"
                                     << "stock_takes"
                                     << "items";
        QTest::newRow("sales returns") << "/sales-return/list"
                                       << "sales_returns"
                                       << "items";
        QTest::newRow("purchase returns") << "/purchase-return/list"
                                          << "purchase_returns"
                                          << "items";
        QTest::newRow("vouchers") << "/vouchers"
                                  << "vouchers"
                                  << "voucher_items";
        QTest::newRow("payrolls") << "/hr/payroll/list"
                                  << "payrolls"
                                  << "items";
    }

    // A device builds a document's lines from the list itself, so each listed document has to
    // carry them without a further request.
    void documentListsCarryTheirLines() {
        QFETCH(QString, path);
        QFETCH(QString, listKey);
        QFETCH(QString, linesKey);
        const SimReply reply = http->get(path, {{"limit", "200"}, {"offset", "1"}});
        QCOMPARE(reply.status, 200);
        const QJsonArray documents = reply.json().value(listKey).toArray();
        // At least two documents are required, since the loop below would pass on an empty list
        // without checking anything.
        QVERIFY(documents.size() >= 2);
        // A document without lines is reported by its id, so a failure can be traced to the record
        // at once.
        for (const auto& document : documents)
            QVERIFY2(!document.toObject().value(linesKey).toArray().isEmpty(),
                     qPrintable(QString::number(document.toObject().value("id").toInteger())));
    }

    // Pulls the demo shop into an empty database and checks the tables by counts, with emphasis on
    // links between records: a server id that was not translated to a local one shows up as a
    // missing join.
    void fullSyncFillsTheLocalTables() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        QTemporaryDir folder;
        Preferences preferences(folder.filePath("preferences.ini"));
        QVERIFY(pullEverything(db, preferences));

        // The server's "total" is used, because it counts the whole catalogue and not just the
        // page returned with it. Products deleted by earlier tests are absent on both sides.
        const qint64 products = http->get("/product/list").json().value("total").toInteger();
        QCOMPARE(tableCount(db, "SELECT COUNT(*) FROM products"), products);
        // Services may lack a category; for other products an empty category_id would mean that
        // the link to the pulled category was lost. Products that tests made without a category
        // have to be deleted again before this point.
        QCOMPARE(tableCount(db, "SELECT COUNT(*) FROM products WHERE category_id IS NULL "
                                "AND product_type <> 'service'"),
                 0);
        QCOMPARE(tableCount(db, "SELECT COUNT(*) FROM products WHERE name_ar IS NULL"), 0);
        QVERIFY(tableCount(db, "SELECT COUNT(*) FROM product_variants WHERE active = 1") > 50);
        // Two levels of categories, the children under their roots.
        QCOMPARE(tableCount(db, "SELECT COUNT(*) FROM categories c JOIN categories p "
                                "ON c.parent_id = p.id WHERE p.parent_id IS NULL"),
                 tableCount(db, "SELECT COUNT(*) FROM categories WHERE parent_id IS NOT NULL"));
        QVERIFY(tableCount(db, "SELECT COUNT(*) FROM categories WHERE parent_id IS NULL") >= 5);
        QVERIFY(tableCount(db, "SELECT COUNT(*) FROM contacts WHERE is_supplier = 1") >= 5);
        QCOMPARE(tableCount(db, "SELECT COUNT(*) FROM accounts WHERE default_for = 'main_cash'"),
                 1);
        // The inner join drops an account whose parent_id finds no row. The two counts therefore
        // agree only if each parent link leads to an account that was pulled.
        QCOMPARE(
            tableCount(db, "SELECT COUNT(*) FROM accounts a JOIN accounts p ON a.parent_id = p.id"),
            tableCount(db, "SELECT COUNT(*) FROM accounts WHERE parent_id IS NOT NULL"));
        // Exactly one base currency: amounts are kept relative to it, so none and two would both
        // be wrong.
        QCOMPARE(tableCount(db, "SELECT COUNT(*) FROM currencies WHERE is_base = 1"), 1);
        QVERIFY(tableCount(db, "SELECT COUNT(*) FROM unit_conversions") >= 4);
        QVERIFY(tableCount(db, "SELECT COUNT(*) FROM tax_configurations") >= 1);
        QVERIFY(tableCount(db, "SELECT COUNT(*) FROM cost_centers WHERE parent_id IS NOT NULL") >=
                1);
        QVERIFY(tableCount(db, "SELECT COUNT(*) FROM fixed_assets") >= 1);
        QVERIFY(tableCount(db, "SELECT COUNT(*) FROM admin_roles") >= 2);
        db.close();
    }

    // An approval posts a voucher's lines to its accounts' balances, on the
    // side of each account's nature, and a reversal takes them back out.
    void approvalsAndReversalsPostToTheAccounts() {
        const auto accountId = [&](const char* code, const char* type, const char* nature) {
            return http
                ->send("POST", "/accounts",
                       {{"code", code}, {"name", code}, {"type", type}, {"nature", nature}})
                .json()
                .value("id")
                .toInteger();
        };
        // Reads the stored balance from the accounts list. A missing account gives -1, so that it
        // cannot pass for an account with a balance of 0.
        const auto balanceOf = [&](qint64 id) {
            for (const auto& value :
                 http->get("/accounts", {{"limit", "500"}}).json().value("accounts").toArray())
                if (value.toObject().value("id").toInteger() == id)
                    return value.toObject().value("current_balance").toDouble();
            return -1.0;
        };
        // Two new accounts of opposite nature, with codes the other tests do not use, so both
        // start at 0 and receive this test's postings alone.
        const qint64 till = accountId("1118", "asset", "debit");
        const qint64 fees = accountId("4118", "revenue", "credit");
        // No status is sent, and the voucher is then a draft: its lines exist but must not count
        // until the approval.
        const SimReply draft = http->send("POST", "/vouchers",
                                          {{"type", "RV"},
                                           {"voucher_date", "2024-03-02"},
                                           {"amount", 30.3},
                                           {"account_id", till},
                                           {"contra_account_id", fees}});
        const QString id = QString::number(draft.json().value("id").toInteger());
        // A draft moves nothing.
        QCOMPARE(balanceOf(till), 0.0);
        QCOMPARE(http->send("POST", "/vouchers/" + id + "/approve", {}).status, 200);
        // Both balances rise to 30.3. The asset grows by its debit and the revenue by its credit,
        // so neither turns negative; a plain debit minus credit would show the fees at -30.3.
        QCOMPARE(balanceOf(till), 30.3);
        QCOMPARE(balanceOf(fees), 30.3);
        // Approving again posts nothing more.
        http->send("POST", "/vouchers/" + id + "/approve", {});
        // The second approval must not post again, or the till would stand at 60.6.
        QCOMPARE(balanceOf(till), 30.3);
        QCOMPARE(http->send("POST", "/vouchers/" + id + "/reverse", {}).status, 200);
        // The reversal takes out of both accounts what the approval put in, leaving 0 on each.
        QCOMPARE(balanceOf(till), 0.0);
        QCOMPARE(balanceOf(fees), 0.0);
        // The account's statement agrees with its balance and its sign.
        const QJsonObject statement = http->get("/accounts/" + QString::number(fees) + "/statement")
                                          .json()
                                          .value("data")
                                          .toObject();
        // The first entry's running balance is +30.3 on an account of credit nature, the same sign
        // as its stored balance. After the reversal's entry the statement closes at 0, as the
        // account does.
        QCOMPARE(
            statement.value("entries").toArray().first().toObject().value("balance").toDouble(),
            30.3);
        QCOMPARE(statement.value("closing_balance").toDouble(), 0.0);
    }

    // The demo shop pulled into the application: its openings balance, every
    // account's stored balance is its opening plus its counted lines, and the
    // trial balance and the balance sheet read "Balanced"; Sales Revenue's
    // page, statement and trial balance line show one figure.
    void theDemoLedgerBalancesAfterAPull() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        QTemporaryDir folder;
        Preferences preferences(folder.filePath("preferences.ini"));
        QVERIFY(pullEverything(db, preferences));
        // Both bounds are left empty, so the trial balance covers the whole period and can be
        // compared with the balances stored on the accounts.
        const TrialBalanceData trial =
            awaitTask(TrialBalanceRepository(db).getTrialBalance({}, {}));
        // An empty ledger balances as well, at 0 = 0. A large total shows that the demo's figures
        // really arrived before their equality is taken to mean something.
        QVERIFY(trial.totalDebit > 100000);
        QCOMPARE(trial.totalDebit, trial.totalCredit);
        QVERIFY(trial.isBalanced);
        QVERIFY(awaitTask(BalanceSheetRepository(db).getBalanceSheet({})).isBalanced);
        // Each account's page shows its opening plus its counted lines.
        QCOMPARE(tableCount(db, "SELECT COUNT(*) FROM accounts a WHERE a.is_parent = 0 AND "
                                "ABS(a.current_balance - a.opening_balance - COALESCE((SELECT "
                                "SUM(CASE WHEN a.nature = 'credit' THEN i.credit - i.debit ELSE "
                                "i.debit - i.credit END) FROM voucher_items i JOIN vouchers v ON "
                                "v.id = i.voucher_id WHERE i.account_id = a.id AND v.status IN "
                                "('approved', 'posted', 'reversed')), 0)) > 0.005"),
                 0);
        // The account is found by its role, since its local id is different in each installation.
        // The positive balance asked for next ensures that the three figures compared below are
        // not simply all zero.
        const auto sales = awaitTask(db.run([](Session& s) {
            return s.selectSingle(Account::table(),
                                  {.where = QStringLiteral("default_for = 'sales_revenue'")});
        }));
        QVERIFY(sales && sales->currentBalance > 0);
        AccountStatementRepository statements(db, nullptr);
        const AccountStatementResult statement = awaitTask(statements.statement(sales->id));
        // The statement adds up the voucher lines while the account carries a stored balance. Both
        // have to reach the same figure by their separate ways.
        QCOMPARE(statement.closingBalance, sales->currentBalance);
        QVERIFY(statement.entries.last().balance > 0);
        // The comparison sits inside a search. Without this flag the test would pass silently if
        // the trial balance left Sales Revenue out.
        bool listed = false;
        for (const TrialBalanceEntry& entry : trial.entries)
            if (entry.accountCode == sales->code) {
                listed = true;
                // Sales Revenue is of credit nature, so its balance belongs in the credit column
                // of the trial balance and equals the balance on its page.
                QCOMPARE(entry.credit, sales->currentBalance);
            }
        QVERIFY(listed);
        db.close();
    }

    // The application's queue pushed by its engine, then pulled into a second
    // installation: creates (in one batch), an update and a delete.
    void queuedChangesReachTheServerAndComeBack() {
        // The device's queue and push engine are the application's own; the token and the tenant
        // client point them at the simulator.
        SyncTestContext device;
        device.auth = AuthState{http->token, simulator.domain, false};
        device.client = tenantClient();
        ProductRepository repository(*device.db, *device.queue);
        QStringList ids;
        // Three products, each for a different fate: the first is updated later, the second is
        // left alone as a control, and the third is deleted.
        for (const char* name : {"Saffron Milk", "Rose Water", "Date Syrup"}) {
            NewProduct product;
            product.name = QString::fromLatin1(name);
            product.nameAr = QStringLiteral("منتج");
            product.sellingPrice = 14.5;
            product.quantity = 12;
            ids.append(awaitTask(repository.create(product)));
        }
        // The engine also pushes by itself shortly after a change is queued;
        // whichever pass runs, the queue settles.
        const auto unsettled = [&] {
            // Counts the queue rows in any state but "completed", failed ones included. A change
            // the server refuses therefore keeps the count above 0, and the waiting check runs
            // into its time limit instead of passing.
            return awaitTask(device.db->run([](Session& s) {
                return sqlToInteger(
                    s.scalar("SELECT COUNT(*) FROM sync_queue WHERE status <> 'completed'"));
            }));
        };
        awaitTask(device.engine().pushPending());
        QTRY_COMPARE(unsettled(), 0);
        // Gives the product's server id, or an empty text while it has none. The product must
        // exist locally, as the result of getById is used without a check.
        const auto serverIdOf = [&](const QString& id) {
            return awaitTask(repository.getById(id))->serverId.value_or(QString());
        };
        // Each creation's answer must have been written back to its product. The update and the
        // deletion below can reach the right record on the server only through that id.
        for (const QString& id : ids)
            QVERIFY2(!serverIdOf(id).isEmpty(), qPrintable(id));

        ProductChanges changes;
        changes.sellingPrice = 16.25;
        changes.purchasePrice = 9;
        changes.quantity = 11;
        changes.tax = 15;
        // Both changes are queued before a single push, so an update and a deletion travel in the
        // same pass.
        awaitTask(repository.update(ids.at(0), changes));
        awaitTask(repository.remove(ids.at(2)));
        awaitTask(device.engine().pushPending());
        QTRY_COMPARE(unsettled(), 0);

        // A second, empty installation. What it shows can have come only from the server, which
        // proves that the changes arrived there and not just that the queue says so.
        TempDatabaseFile file;
        AppDatabase other(file.path());
        QTemporaryDir folder;
        Preferences preferences(folder.filePath("preferences.ini"));
        QVERIFY(pullEverything(other, preferences));
        // Looks the product up by server id, the one key both installations share. The scalar is
        // null when no row matches, which is how the deleted product is recognised.
        const auto priceOf = [&](const QString& serverId) {
            return awaitTask(other.run([serverId](Session& s) {
                return s.scalar("SELECT selling_price FROM products WHERE server_id = ?",
                                {serverId});
            }));
        };
        // The first product shows the updated price of 16.25, the second still has its 14.5, and
        // the third has no row at all.
        QCOMPARE(sqlToReal(priceOf(serverIdOf(ids.at(0)))), 16.25);
        QCOMPARE(sqlToReal(priceOf(serverIdOf(ids.at(1)))), 14.5);
        QVERIFY(isNull(priceOf(serverIdOf(ids.at(2)))));
        other.close();
    }

    // A document made here shows the server's number as soon as the answer
    // to its creation is in, sent at once or by the push, with no pull: an
    // approved supplier payment leaves its "DRAFT-" number, and a purchase
    // order its "PO-" number given here; the invoice of that order names the
    // number the order shows.
    void createdDocumentsShowTheServersNumber_data() {
        // The two rows take different routes to the same result: with `online` true the
        // repositories may send at once, with false the change waits in the queue for the engine.
        QTest::addColumn<bool>("online");
        QTest::newRow("sent at once") << true;
        QTest::newRow("sent by the push") << false;
    }
    // Creates an approved supplier payment and a purchase order, lets them reach the server and
    // compares the numbers stored on the device with those the server lists. No pull follows the
    // creation, so the numbers must have come with the answers.
    void createdDocumentsShowTheServersNumber() {
        QFETCH(bool, online);
        SyncTestContext device;
        device.auth = AuthState{http->token, simulator.domain, false};
        device.client = tenantClient();
        QTemporaryDir folder;
        Preferences preferences(folder.filePath("preferences.ini"));
        QVERIFY(pullEverything(*device.db, preferences));
        // Passed as a function, so the repositories get the device's client at the moment of use.
        // The cast gives it to them as the base type they expect.
        const auto client = [&] { return std::static_pointer_cast<HttpClient>(device.client); };
        const auto isOnline = [online] { return online; };
        // The repositories depend on each other in this order: payments and invoices are given the
        // voucher repository, and invoices the order repository as well, so those two must exist
        // first.
        VoucherRepository vouchers(*device.db, client, isOnline);
        SupplierPaymentRepository payments(*device.db, vouchers);
        PurchaseOrderRepository orders(*device.db, client, isOnline);
        PurchaseInvoiceService invoices(*device.db, orders, vouchers);

        // Picks the supplier, a product that is not a service and the main cash account in one
        // session, returned by position: 0 supplier, 1 product, 2 and 3 the account's id and name.
        // The supplier and the product must have a server id, or the server could not resolve the
        // documents that name them.
        const auto picked = awaitTask(device.db->run([](Session& s) {
            const auto cash = AccountRepository::selectDefault(s, AccountRepository::mainCash);
            return QStringList{
                sqlToText(s.scalar("SELECT id FROM contacts WHERE is_supplier = 1 AND "
                                   "server_id IS NOT NULL ORDER BY rowid LIMIT 1")),
                sqlToText(s.scalar("SELECT id FROM products WHERE server_id IS NOT NULL AND "
                                   "product_type <> 'service' ORDER BY rowid LIMIT 1")),
                cash ? cash->id : QString(), cash ? cash->name : QString()};
        }));
        const QString supplier = picked[0];
        QVERIFY(!supplier.isEmpty() && !picked[1].isEmpty() && !picked[2].isEmpty());

        // Taken after the pull and before the first creation, so serverNumber below searches a
        // short list that contains the new documents.
        const QString since = marker();
        // autoApprove makes the payment approved on creation. That matters for its number: an
        // approved voucher must leave the "DRAFT-" form behind.
        const QString payment = awaitTask(
            payments.createPayment(NewSupplierPayment{.supplierId = supplier,
                                                      .amount = 1.25,
                                                      .date = QDateTime::currentDateTime(),
                                                      .paymentAccountId = picked[2],
                                                      .paymentAccountName = picked[3],
                                                      .autoApprove = true}));
        const QString order = awaitTask(orders.create(
            supplier, QDateTime::currentDateTime(), std::nullopt, std::nullopt,
            {PurchaseOrderItemInput{.productId = picked[1], .quantity = 2, .unitPrice = 3.5}}));
        // Runs for both rows. In the online row there may be little or nothing left to send; in
        // the other this is the step that sends the documents.
        awaitTask(device.engine().pushPending());
        QTRY_COMPARE(tableCount(*device.db, "SELECT COUNT(*) FROM sync_queue WHERE status <> "
                                            "'completed'"),
                     qint64(0));

        // The server's numbers of what it was sent.
        const auto serverNumber = [&](const QString& path, const QString& key,
                                      const QString& numberKey, const QString& serverId) {
            // Finds the server's copy by id and returns its number. An empty text means it is not
            // listed, which does not match the number shown on the device.
            for (const auto& value : listSince(path, key, since))
                if (QString::number(value.toObject().value("id").toInteger()) == serverId)
                    return value.toObject().value(numberKey).toString();
            return QString();
        };
        const Voucher paid = *awaitTask(vouchers.getById(payment));
        QCOMPARE(paid.status, QString("approved"));
        QVERIFY(paid.serverId);
        // Checked separately from the comparison below, with the number in the failure message, so
        // a voucher still on its local draft number is recognised at once.
        QVERIFY2(!paid.voucherNumber.startsWith("DRAFT-"), qPrintable(paid.voucherNumber));
        QCOMPARE(paid.voucherNumber,
                 serverNumber("/vouchers", "vouchers", "voucher_no", *paid.serverId));

        const PurchaseOrder created = *awaitTask(orders.getById(order));
        QVERIFY(created.serverId);
        // Uses the function the application shows order numbers with, so the test compares what a
        // user would see and not a stored field.
        const QString shown = document_numbers::purchaseOrder(created);
        QCOMPARE(shown, serverNumber("/purchase/order/list", "purchase_orders", "po_number",
                                     *created.serverId));
        // The order is approved before it is invoiced. The invoice's description must then contain
        // the same number as shown above, not the local one the order had before the server
        // answered.
        awaitTask(orders.approve(order));
        const QString invoiceVoucher = awaitTask(invoices.createFromPurchaseOrder(order, 0));
        const Voucher invoiced = *awaitTask(vouchers.getById(invoiceVoucher));
        QCOMPARE(invoiced.description.value_or(QString()), "Purchase Invoice from " + shown);
    }

    // A purchase invoice's voucher posts inventory and VAT input against
    // payables: sent with its three lines, the server posts each as it was
    // posted here, so every account's balance agrees with this device's, and
    // on a device that pulls it the chart and the lines behind the trial
    // balance agree too.
    void aVoucherOfThreeLinesPostsEachLineOnTheServer() {
        // The device pulls the shop first, so its accounts have the same balances as the server's
        // before the new voucher is posted on both sides.
        SyncTestContext device;
        device.auth = AuthState{http->token, simulator.domain, false};
        device.client = tenantClient();
        QTemporaryDir folder;
        Preferences preferences(folder.filePath("preferences.ini"));
        QVERIFY(pullEverything(*device.db, preferences));
        const auto client = [&] { return std::static_pointer_cast<HttpClient>(device.client); };
        // Reported as offline, so the repositories queue what they create. The voucher with its
        // lines then reaches the server through the push engine.
        const auto offline = [] { return false; };
        VoucherRepository vouchers(*device.db, client, offline);
        PurchaseOrderRepository orders(*device.db, client, offline);
        PurchaseInvoiceService invoices(*device.db, orders, vouchers);
        const auto picked = awaitTask(device.db->run([](Session& s) {
            return QStringList{
                sqlToText(s.scalar("SELECT id FROM contacts WHERE is_supplier = 1 AND "
                                   "server_id IS NOT NULL ORDER BY rowid LIMIT 1")),
                sqlToText(s.scalar("SELECT id FROM products WHERE server_id IS NOT NULL AND "
                                   "product_type <> 'service' ORDER BY rowid LIMIT 1"))};
        }));
        QVERIFY(!picked[0].isEmpty() && !picked[1].isEmpty());
        // Three pieces at 100 make 300, with 45 of tax. The tax must not be 0, as it is what gives
        // the voucher its third line.
        const QString order = awaitTask(orders.create(
            picked[0], QDateTime::currentDateTime(), std::nullopt, std::nullopt,
            {PurchaseOrderItemInput{
                .productId = picked[1], .quantity = 3, .unitPrice = 100, .tax = 45}}));
        awaitTask(orders.approve(order));
        const QString voucherId = awaitTask(invoices.createFromPurchaseOrder(order, 0));
        // Makes sure that the voucher really has three lines before it is sent; with two the test
        // would not cover what it is meant to.
        QCOMPARE(awaitTask(vouchers.getVoucherItems(voucherId)).size(), qsizetype(3));
        awaitTask(device.engine().pushPending());
        QTRY_COMPARE(tableCount(*device.db, "SELECT COUNT(*) FROM sync_queue WHERE status <> "
                                            "'completed'"),
                     qint64(0));

        // Every account's balance by its server id.
        const auto balances = [](AppDatabase& db) {
            // Keyed by server id because local ids are an installation's own. Accounts without a
            // server id are left out, as they have no counterpart on the other device.
            return awaitTask(db.run([](Session& s) {
                QMap<QString, double> found;
                for (const ResultRow& row :
                     s.customSelect("SELECT server_id, current_balance FROM accounts WHERE "
                                    "server_id IS NOT NULL"))
                    found.insert(row.text("server_id"), row.real("current_balance"));
                return found;
            }));
        };
        // Collects the server ids of the accounts the voucher posts to, through the join from its
        // lines. The comparison is then limited to the three accounts this voucher moves.
        const QStringList posted = awaitTask(device.db->run([voucherId](Session& s) {
            QStringList ids;
            for (const ResultRow& row :
                 s.customSelect("SELECT a.server_id FROM voucher_items i JOIN accounts a ON a.id = "
                                "i.account_id WHERE i.voucher_id = ? ORDER BY i.rowid",
                                {voucherId}))
                ids << row.text("server_id");
            return ids;
        }));
        QCOMPARE(posted.size(), 3);
        // The balances on this device after its own posting. They are the expected values for the
        // second installation.
        const QMap<QString, double> all = balances(*device.db);
        QMap<QString, double> here;
        for (const QString& id : posted)
            here.insert(id, all.value(id));

        // The second installation gets its balances from the server alone, so it shows how the
        // server posted the voucher.
        TempDatabaseFile file;
        AppDatabase other(file.path());
        QTemporaryDir otherFolder;
        Preferences otherPreferences(otherFolder.filePath("preferences.ini"));
        QVERIFY(pullEverything(other, otherPreferences));
        // The voucher's server id finds the same voucher on the other device. An empty id would
        // make the line count below match nothing, hence the check.
        const QString serverId = awaitTask(vouchers.getById(voucherId))->serverId.value_or("");
        QVERIFY(!serverId.isEmpty());
        QCOMPARE(tableCount(other, "SELECT COUNT(*) FROM voucher_items i JOIN vouchers v ON v.id "
                                   "= i.voucher_id WHERE v.server_id = '" +
                                       serverId + "'"),
                 qint64(3));
        const QMap<QString, double> pulled = balances(other);
        QMap<QString, double> there;
        for (const QString& id : posted)
            there.insert(id, pulled.value(id));
        // Compares the three accounts at once. A server that put the whole amount on two accounts
        // would leave the tax account unmoved here and the inventory account too high.
        QCOMPARE(there, here);
        // Each account's balance is its opening plus its counted lines.
        QCOMPARE(tableCount(other, "SELECT COUNT(*) FROM accounts a WHERE a.is_parent = 0 AND "
                                   "ABS(a.current_balance - a.opening_balance - COALESCE((SELECT "
                                   "SUM(CASE WHEN a.nature = 'credit' THEN i.credit - i.debit "
                                   "ELSE i.debit - i.credit END) FROM voucher_items i JOIN "
                                   "vouchers v ON v.id = i.voucher_id WHERE i.account_id = a.id "
                                   "AND v.status IN ('approved', 'posted', 'reversed')), 0)) > "
                                   "0.005"),
                 0);
        other.close();
    }

    // Every kind of creation the push may batch reaches the simulator once,
    // whichever way it comes: in a batch, in the same batch again (its answer
    // lost), then alone with its Idempotency-Key (after refused batches), and
    // alone again under the same key.
    void everyBatchableCreationIsAppliedOnce() {
        // Some creations need something to refer to: the refund an existing order and one of its
        // lines, the variant and the invoice a product, and the conversion two units. They are
        // read before anything is queued.
        const QJsonObject sale =
            http->get("/order/list", {{"limit", "1"}}).json().value("orders")[0].toObject();
        const QJsonObject sold = sale.value("order_details")[0].toObject();
        const qint64 product = http->get("/product/list", {{"limit", "1"}})
                                   .json()
                                   .value("products")[0]
                                   .toObject()
                                   .value("id")
                                   .toInteger();
        const QJsonArray units = http->get("/unit/list").json().value("units").toArray();
        QVERIFY(sale.value("id").toInteger() > 0 && product > 0 && units.size() >= 2);
        // Gives ids without braces, the form in which the payloads carry their local ids.
        const auto uuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
        // One queued creation in the form the push takes it from the queue, together with the kind
        // used to count it afterwards. The entity type and the kind can differ: a refund is stored
        // as an "order".
        struct Creation {
            QString entityType;
            QString endpoint;
            QString method;
            // As the application queues it: some kinds carry no local id.
            QJsonObject payload;
            // The kind the simulator keeps it under.
            QString kind;
        };
        // Kept in a variable because it is needed twice: in the payload as refund_order_id and as
        // the entity id of the queue row.
        const QString refundId = uuid();
        // A new kind of creation that the push may batch belongs in this list too. Each kind
        // should occur once, since the final count is made per kind and expects exactly 1.
        const QList<Creation> creations{
            {"product",
             "/product/store",
             "POST",
             {{"local_id", uuid()}, {"name", "Batch Tea"}, {"selling_price", 3}},
             "product"},
            {"product_variant",
             "/product-variant/store",
             "POST",
             {{"local_id", uuid()}, {"product_id", product}, {"name", "Large"}},
             "product_variant"},
            {"category",
             "/category/store",
             "POST",
             {{"local_id", uuid()}, {"name", "Teas"}},
             "category"},
            {"brand", "/brand/store", "POST", {{"local_id", uuid()}, {"name", "Oasis"}}, "brand"},
            {"unit",
             "/unit/store",
             "POST",
             {{"local_id", uuid()}, {"name", "Crate"}, {"short_name", "cr"}},
             "unit"},
            {"unit_conversion",
             "/unit/conversions/store",
             "POST",
             {{"from_unit_id", units[0]["id"]},
              {"to_unit_id", units[1]["id"]},
              {"conversion_factor", 6}},
             "unit_conversion"},
            {"currency",
             "/currency/store",
             "POST",
             {{"currency_code", "XBT"}, {"currency_symbol", "B"}, {"name", "Test"}},
             "currency"},
            {"contact",
             "/contacts",
             "POST",
             {{"name_ar", "Noura"}, {"name_en", "Noura"}, {"is_customer", true}},
             "contact"},
            {"account",
             "/accounts",
             "POST",
             {{"local_id", uuid()},
              {"code", "1999"},
              {"name", "Till Float"},
              {"type", "asset"},
              {"nature", "debit"}},
             "account"},
            {"fixed_asset",
             "/asset/store",
             "POST",
             {{"local_id", uuid()}, {"name", "Scale"}, {"purchase_price", 400}},
             "fixed_asset"},
            {"stock_take",
             "/stock-take/store",
             "POST",
             {{"local_id", uuid()}, {"reference", "ST-B1"}, {"status", "in_progress"}},
             "stock_take"},
            {"employee_salary",
             "/hr/salary/store",
             "POST",
             {{"local_id", uuid()}, {"admin_id", 1}, {"basic_salary", 3000}},
             "employee_salary"},
            {"attendance",
             "/hr/attendance/store",
             "POST",
             {{"local_id", uuid()}, {"admin_id", 1}, {"date", "2026-01-05"}, {"status", "present"}},
             "attendance"},
            {"payroll",
             "/hr/payroll/generate",
             "POST",
             {{"local_id", uuid()}, {"reference", "PR-B1"}, {"month", 1}, {"year", 2026}},
             "payroll"},
            {"refund",
             "/order/refund",
             "POST",
             {{"original_order_id", sale.value("id")},
              {"refund_order_id", refundId},
              {"items", QJsonArray{QJsonObject{{"product_id", sold.value("product_id")},
                                               {"quantity", 1},
                                               {"price", 1},
                                               {"tax", 0}}}}},
             "order"},
            {"purchase_invoice",
             "/purchase/invoice/store",
             "POST",
             {{"supplier_id", 1},
              {"items", QJsonArray{QJsonObject{
                            {"product_id", product}, {"quantity", 3}, {"unit_price", 5}}}},
              {"status", "approved"},
              {"payment_method", "cash"}},
             "purchase_invoice"},
        };

        // Opens the simulator's own data file beside the running process, because the number of
        // stored records is wanted here and not what a list route chooses to show.
        RawSqlite server(simulator.data.filePath("tenant.db"));
        // The simulator may be writing (a pass's outcomes reach its sync log).
        QVERIFY(server.exec("PRAGMA busy_timeout = 10000"));
        // The highest record id so far. Counting the records above it leaves out the demo's own
        // and those of earlier tests, so one creation of a kind gives exactly 1. A failed read
        // turns into 0, and the check that follows reports the database's error.
        const qint64 before = server.scalar("SELECT MAX(id) FROM records").toLongLong();
        QVERIFY2(before > 0, qPrintable(server.lastError()));
        SyncTestContext device;
        device.auth = AuthState{http->token, simulator.domain, false};
        device.client = tenantClient();
        for (const Creation& creation : creations) {
            // The queue needs an entity id even where the payload has no local id. A refund uses
            // its refund_order_id, most others their "local_id", and those without one, such as
            // the currency and the contact, get a fresh id.
            const QString localId = creation.entityType == QLatin1String("unit_conversion")
                                        ? QStringLiteral("9001")
                                    : creation.entityType == QLatin1String("refund")
                                        ? refundId
                                        : creation.payload.value("local_id").toString(uuid());
            const QString payload =
                QString::fromUtf8(QJsonDocument(creation.payload).toJson(QJsonDocument::Compact));
            // The rows are put into the queue directly, without the repositories, so payload,
            // endpoint and method are exactly those listed above. The values are captured by copy
            // and do not depend on the loop's variables.
            awaitTask(device.db->run([creation, localId, payload](Session& s) {
                SyncQueueDao::enqueue(s, QueuedChange{.entityType = creation.entityType,
                                                      .entityId = localId,
                                                      .operation = "create",
                                                      .payload = payload,
                                                      .endpoint = creation.endpoint,
                                                      .method = creation.method});
            }));
        }
        const auto unsettled = [&] {
            return tableCount(*device.db,
                              "SELECT COUNT(*) FROM sync_queue WHERE status <> 'completed'");
        };
        // Pushed, then handed back to the push as a lost answer leaves them:
        // first with attempts to spare (the batch again), then with the
        // batch's attempts used up (alone), twice.
        const QStringList resets{
            QString(), "UPDATE sync_queue SET status = 'pending'",
            QStringLiteral("UPDATE sync_queue SET status = 'pending', retry_count = %1")
                .arg(PushPass::batchAttemptsBeforeAlone),
            "UPDATE sync_queue SET status = 'pending'"};
        // Four rounds with the same queue rows, so the payloads and entity ids stay the same while
        // the way of sending changes from batch to single requests.
        for (const QString& reset : resets) {
            // The first entry is empty because the rows are still pending from being queued; there
            // is nothing to hand back yet.
            if (!reset.isEmpty())
                awaitTask(device.db->run(
                    [reset](Session& s) { s.customUpdate(reset, {}, {"sync_queue"}); }));
            awaitTask(device.engine().pushPending());
            // Waits until the round has settled before the next reset. Resetting rows that were
            // still on their way would mix two rounds, and their late answers would overwrite the
            // reset.
            QTRY_COMPARE(unsettled(), 0);
        }
        // Counted after all four rounds, so one record per kind means that neither the repeated
        // batch nor the two single sendings created anything more.
        for (const Creation& creation : creations) {
            const QString applied =
                server.scalar(QStringLiteral("SELECT COUNT(*) FROM records WHERE id > %1 AND "
                                             "kind = '%2'")
                                  .arg(before)
                                  .arg(creation.kind));
            QVERIFY2(applied == QLatin1String("1"),
                     qPrintable(creation.entityType + " applied " + applied + " times"));
        }
    }

    // A stock take counted a product made on this device; its creation,
    // queued before the product reached the server, names the product by
    // its local id. The server then deletes the product and a deletion pull
    // removes it here: the next push fails the change at once, with the
    // reason on its row, sends nothing, and the stock take stays readable.
    void aChangeNamingARecordDeletedOnTheServerFailsAtOnce() {
        // The same id serves as the product's id on the device and as its local_id on the server,
        // which is how the two are known to be one product.
        const QString localId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const SimReply created = http->send(
            "POST", "/product/store",
            {{"local_id", localId}, {"name", "Quince Jam"}, {"selling_price", 4}, {"quantity", 7}});
        QCOMPARE(created.status, 201);
        const QString serverId = QString::number(created.json().value("id").toInteger());

        SyncTestContext device;
        device.auth = AuthState{http->token, simulator.domain, false};
        device.client = tenantClient();
        // Inserted straight into the table, without the repository, so no creation of the product
        // is queued. The stock take's creation is then the single row in the queue.
        auto product = ProductsCompanion::insert(localId, "Quince Jam", 4.0);
        product.quantity = 7.0;
        awaitTask(device.db->insert(device.db->products(), product));
        // The stock take is created while the local product has no server id yet, so its queued
        // payload can name the product just by the local id.
        StockTakeRepository stockTakes(*device.db, *device.queue);
        const QString stockTake = awaitTask(stockTakes.create(
            StockTakeInput{.date = QDateTime::currentDateTime(), .reference = "ST-GONE"}));
        // The product's creation has answered since.
        awaitTask(device.db->run([localId, serverId](Session& s) {
            // Writes the server id into the product's row alone; the payload already queued keeps
            // the local id.
            s.customUpdate("UPDATE products SET server_id = ? WHERE id = ?", {serverId, localId},
                           {"products"});
        }));

        RawSqlite server(simulator.data.filePath("tenant.db"));
        // The simulator may be writing (a pass's outcomes reach its sync log).
        QVERIFY(server.exec("PRAGMA busy_timeout = 10000"));
        // Counted before the push, so that the comparison afterwards shows whether a stock take
        // reached the server.
        const QString before = server.scalar("SELECT COUNT(*) FROM records WHERE kind = "
                                             "'stock_take'");
        QCOMPARE(http->send("POST", "/product/delete", {{"id", serverId.toLongLong()}}).status,
                 200);
        QTemporaryDir folder;
        Preferences preferences(folder.filePath("preferences.ini"));
        // Runs the deletion step alone. A complete sync would also bring in the demo's products,
        // and the check for an empty products table would no longer tell whether this one was
        // removed.
        DataSyncService pulls(tenantClient(), *device.db, SyncTimestamps(preferences));
        awaitTask(pulls.syncDeletions());
        QCOMPARE(tableCount(*device.db, "SELECT COUNT(*) FROM products"), 0);

        // A single push must settle the matter: the rows are read right after it, without waiting
        // for retries.
        awaitTask(device.engine().pushPending());
        const QList<SyncQueueData> rows = awaitTask(device.queue->getAll());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().status, QString("failed"));
        // The attempts are set to the maximum at once, so the change is not tried again. Retrying
        // would be pointless, since the product it names will not come back.
        QCOMPARE(rows.first().retryCount, SyncQueueDao::maxRetries);
        QCOMPARE(rows.first().errorMessage.value_or(QString()),
                 "The product " + localId + " this change names was deleted on the server");
        // The same count as before the push: the change was stopped on the device, and no stock
        // take with a dangling product was created.
        QCOMPARE(server.scalar("SELECT COUNT(*) FROM records WHERE kind = 'stock_take'"), before);
        // The sync log's recent list shows it, with the reason.
        QTRY_VERIFY(std::any_of(device.activity.entries().begin(), device.activity.entries().end(),
                                [&](const SyncLogEntry& entry) {
                                    return entry.status == QLatin1String("failed") &&
                                           entry.localEntityId == stockTake &&
                                           entry.errorMessage == rows.first().errorMessage;
                                }));

        // The stock take's line keeps the product's name itself, so it can still be read although
        // the product's row is gone.
        const auto readable = awaitTask(stockTakes.getWithItems(stockTake));
        QVERIFY(readable);
        QCOMPARE(readable->stockTake.reference, QString("ST-GONE"));
        QCOMPARE(readable->items.size(), 1);
        QCOMPARE(readable->items.first().productName, QString("Quince Jam"));
    }

    // A push of many changes the server refuses (brands without a name,
    // through the batch route): the pass's report reaches the server's sync
    // log whole, every failure in it, and the server answers the next
    // request.
    void aPushOfManyFailuresIsLoggedWhole() {
        // Declared constexpr so that the lambda below can use it without capturing it. The number
        // is large on purpose, since the point is a report with very many entries.
        constexpr int failures = 600;
        SyncTestContext device;
        device.auth = AuthState{http->token, simulator.domain, false};
        device.client = tenantClient();
        // All 600 brands and their queue rows are written in one transaction, so the push engine
        // does not see a half-filled queue. The ids are returned to recognise this test's entries
        // in the log.
        const QSet<QString> brands = awaitTask(device.db->transaction([](Session& s) {
            QSet<QString> ids;
            for (int i = 0; i < failures; ++i) {
                const QString id = sync_records::brand(s);
                // The empty name is what the server refuses; the rest of the change is well
                // formed, so each one fails on its content and not on its route.
                queueChange(s, "brand", id,
                            {.operation = "create", .endpoint = "/brand/store", .method = "POST"},
                            JsonObject{{"local_id", id}, {"name", ""}});
                ids.insert(id);
            }
            return ids;
        }));
        RawSqlite server(simulator.data.filePath("tenant.db"));
        QVERIFY(server.exec("PRAGMA busy_timeout = 10000"));
        // The failures logged of this push's brands, each as often as logged.
        const auto logged = [&] {
            // Returns a list and not a set, so an entry logged twice is counted twice. Failures
            // left by other tests are dropped by looking the id up in `brands`.
            QStringList ids;
            for (const QString& id :
                 server.column("SELECT json_extract(entry, '$.local_entity_id') FROM sync_log "
                               "WHERE json_extract(entry, '$.status') <> 'success'"))
                if (brands.contains(id))
                    ids << id;
            return ids;
        };

        awaitTask(device.engine().pushPending());
        // Checked at once, without waiting: after a single push all 600 changes must already be
        // marked as failed, so a refused batch is not left pending.
        QCOMPARE(tableCount(*device.db, "SELECT COUNT(*) FROM sync_queue WHERE status = 'failed'"),
                 failures);
        // The report reaches the server's log separately from the push, hence the wait. A report
        // cut short would stay below 600 and run into the time limit.
        QTRY_COMPARE_WITH_TIMEOUT(logged().size(), failures, kTestWaitMs);
        const QStringList ids = logged();
        // Together with the size this proves one entry per brand: 600 entries covering 600
        // different ids leave no room for a repeat or a gap.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()), brands);
        QCOMPARE(http->get("/brand/list").status, 200);
    }

    // The four reports come from the store; a pending order's line and a
    // draft invoice's line can be corrected, and the next report shows it.
    void reportsAndLineCorrections() {
        // The inventory report without a filter must have a row for each product its own summary
        // counts.
        const QJsonObject inventory = http->get("/report/inventory").json();
        const qint64 products =
            inventory.value("summary").toObject().value("total_products").toInteger();
        QVERIFY(products > 0);
        QCOMPARE(inventory.value("data").toArray().size(), products);
        // "Low" means above 0 and at or below the product's effective threshold: with a threshold
        // of 10, both 10 and 1 are low, while 0 is not.
        for (const auto& value :
             http->get("/report/inventory", {{"status", "low"}}).json().value("data").toArray()) {
            const QJsonObject product = value.toObject();
            QVERIFY(product.value("quantity").toInteger() > 0);
            QVERIFY(product.value("quantity").toInteger() <=
                    product.value("effective_threshold").toInteger());
        }
        // The range is wide enough to take in all the sales, so the order of the rows is the point
        // here and not the filter.
        const QJsonArray best =
            http->get("/report/sales-performance",
                      {{"from", "2000-01-01"}, {"to", "2100-01-01"}, {"sort", "desc"}})
                .json()
                .value("data")
                .toArray();
        // With a single row the first and the last would be the same and the comparison of their
        // revenue would always hold.
        QVERIFY(best.size() > 1);
        QVERIFY(best.first().toObject().value("total_revenue").toDouble() >=
                best.last().toObject().value("total_revenue").toDouble());

        // Looks for a line of a pending order. The last match is kept, and the check below stops
        // the test when the report has none.
        QJsonObject pending;
        for (const auto& value : http->get("/report/sold-goods").json().value("data").toArray())
            if (value.toObject().value("order_status") == "pending")
                pending = value.toObject();
        QVERIFY(!pending.isEmpty());
        const QString soldLine =
            "/report/sold-goods/" + QString::number(pending.value("id").toInteger()) + "/line";
        // A fractional quantity is accepted, while 0 is refused with 422.
        QCOMPARE(http->send("PATCH", soldLine, {{"quantity", 7.5}}).status, 200);
        QCOMPARE(http->send("PATCH", soldLine, {{"quantity", 0.0}}).status, 422);
        // Read after the refused correction, so 7.5 shows both that the first change was stored
        // and that the second left it alone.
        bool corrected = false;
        for (const auto& value : http->get("/report/sold-goods").json().value("data").toArray())
            if (value.toObject().value("id") == pending.value("id"))
                corrected = value.toObject().value("quantity").toDouble() == 7.5;
        QVERIFY(corrected);

        // One pass fills both: a line of a draft invoice goes into `draft` and a line with any
        // other status into `approved`, the later line replacing the earlier.
        QJsonObject draft;
        QJsonObject approved;
        for (const auto& value :
             http->get("/report/purchased-goods").json().value("data").toArray()) {
            const QJsonObject line = value.toObject();
            QVERIFY(line.value("purchase_order_id").toInteger() > 0);
            (line.value("invoice_status") == "draft" ? draft : approved) = line;
        }
        QVERIFY(!draft.isEmpty());
        QVERIFY(!approved.isEmpty());
        const auto purchasedLine = [](const QJsonObject& line) {
            return "/report/purchased-goods/" + QString::number(line.value("id").toInteger()) +
                   "/line";
        };
        // A line of an invoice that is no longer a draft must be refused, since its amounts have
        // already been posted.
        QCOMPARE(
            http->send("PATCH", purchasedLine(approved), {{"quantity", 1.0}, {"unit_price", 1.0}})
                .status,
            422);
        QCOMPARE(http->send("PATCH", purchasedLine(draft), {{"quantity", 4.0}, {"unit_price", 2.5}})
                     .status,
                 200);
        // The corrected price must appear in a newly fetched report, so the change has reached the
        // store and not just the answer to the PATCH.
        for (const auto& value :
             http->get("/report/purchased-goods").json().value("data").toArray())
            if (value.toObject().value("id") == draft.value("id"))
                QCOMPARE(value.toObject().value("unit_price").toDouble(), 2.5);
    }
};

// The test class with its Q_OBJECT macro is defined in this .cpp and not in a header, so the moc
// output has to be included after it. Without that include the class's meta-object code would be
// missing at link time.
LUMORA_TEST_MAIN(TestTenantSimSync)
#include "tst_tenant_sim_sync.moc"
