/*
 * Runs the pulls of customer subscriptions and of subscription invoices against canned HTTP
 * answers, then checks the rows they leave in the database, the id map and the log. Every test
 * builds its own fixture, registers the answers with serve, awaits the pulls and reads the tables
 * back through rowsOf. Where both pulls run, subscriptions go first, because an invoice is linked
 * to the local id of a subscription that must already be known. The last test is driven by a table
 * of answers and covers the subscription pull alone.
 */
#include "support/await.h"
#include "support/log_capture.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QTest>
#include <QTimeZone>

namespace {

// Waits for the select to end, so capturing the table by reference is sound. Ordering by rowid
// returns rows in the order they were inserted, which lets the tests match index 0 to the first
// item served.
template <class T> QList<typename T::Row> rowsOf(AppDatabase& db, const T& table) {
    return awaitTask(db.run(
        [&table](Session& s) { return s.select(table, {.orderBy = QStringLiteral("rowid")}); }));
}

// Tells a date filled in with the current time from one taken from the answer: up to 59 whole
// seconds away, before or after, passes.
bool isRecent(const QDateTime& time) {
    return qAbs(time.secsTo(QDateTime::currentDateTime())) < 60;
}

} // namespace

// Qt Test runs the private slots as tests; the one ending in _data is called first to supply the
// rows for its namesake.
class TestSubscriptionPulls : public QObject {
    Q_OBJECT
private slots:
    void subscriptionsAndInvoices();
    void updatesKeepDatesTheItemLacks();
    void failuresEndThePullQuietly_data();
    void failuresEndThePullQuietly();
};

void TestSubscriptionPulls::subscriptionsAndInvoices() {
    SyncTestFixture f;
    // The plan and the customer are stored; the service's maps are empty.
    awaitTask(f.db.run([](Session& s) {
        // The local id "plan" differs from the server id "1" on purpose: the pull has to translate
        // one into the other, here by way of the stored row.
        auto plan = SubscriptionTypesCompanion::insert("plan", "Gym");
        plan.serverId = QString("1");
        s.insert(SubscriptionType::table(), plan);
        auto customer = ContactsCompanion::insert("c3", "Sam");
        customer.serverId = QString("3");
        s.insert(Contact::table(), customer);
    }));
    // Item 10 fills every field and mixes number and text ids; item 11 leaves most out and names a
    // contact (44) and a plan (9) that are not stored.
    f.serve("/subscriptions", FakeResponse::json(200, parseJson(R"({"data": [
        {"id": 10, "subscription_number": "SUB-10", "subscription_type_id": 1, "contact_id": "3",
         "amount": 100, "billing_cycle": "yearly", "cycle_days": 365,
         "start_date": "2024-01-01", "end_date": "", "next_billing_date": "2025-01-01T00:00:00Z",
         "status": "paused", "auto_renew": 1, "custom_fields": {"locker": 12, "note": "a"},
         "total_billed": 100, "total_paid": 50.5, "notes": "VIP"},
        {"id": 11, "contact_id": 44, "subscription_type_id": 9, "custom_fields": "plain",
         "end_date": "2024-12-31"}]})")));
    f.serve("/subscriptions/invoices", FakeResponse::json(200, parseJson(R"({"invoices": [
        {"id": 100, "invoice_number": "INV-1", "subscription_id": 10, "amount": 100,
         "billing_date": "2024-01-01", "due_date": "2024-01-15", "status": "paid",
         "voucher_id": 5001, "payment_voucher_id": "5002", "paid_at": "2024-01-10"},
        {"id": 101, "subscription_id": 99}]})")));

    // Must exist before the pulls start, so that their lines are in the captured text.
    LogCapture log;
    awaitTask(f.service->syncCustomerSubscriptions());
    awaitTask(f.service->syncSubscriptionInvoices());

    // The first request for each list asks for 200 items at offset 1, and without updated_since it
    // is not limited to recent changes.
    for (const QString path : {"/subscriptions", "/subscriptions/invoices"}) {
        const auto query = f.requestsTo(path).front().query;
        QCOMPARE(query.queryItemValue("limit"), QString("200"));
        QCOMPARE(query.queryItemValue("offset"), QString("1"));
        QVERIFY(!query.hasQueryItem("updated_since"));
    }
    // Items with unresolved links count too: invoice 101 names the unknown subscription 99 and is
    // still one of the two invoices reported.
    QVERIFY(log.text().contains("DataSync: synced 2 customer subscriptions"));
    QVERIFY(log.text().contains("DataSync: synced 2 subscription invoices"));

    const auto subscriptions = rowsOf(f.db, f.db.customerSubscriptions());
    QCOMPARE(subscriptions.size(), 2);
    const CustomerSubscription& first = subscriptions[0];
    QCOMPARE(first.serverId, QString("10"));
    QCOMPARE(first.subscriptionNumber, QString("SUB-10"));
    QCOMPARE(first.subscriptionTypeId, QString("plan"));
    QCOMPARE(first.contactId, QString("c3"));
    QCOMPARE(first.amount, 100.0);
    QCOMPARE(first.billingCycle, QString("yearly"));
    QCOMPARE(first.cycleDays, 365);
    // A date without a zone is read as local midnight, while the "Z" in next_billing_date makes
    // that one UTC.
    QCOMPARE(first.startDate, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    // An empty text for the end date is stored as null, not as an invalid date or the current
    // time.
    QVERIFY(!first.endDate);
    QCOMPARE(first.nextBillingDate, QDateTime(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc()));
    QCOMPARE(first.status, QString("paused"));
    QVERIFY(first.autoRenew && first.synced);
    // An object is stored as compact JSON text; the second item's plain text is stored unchanged,
    // without quotes.
    QCOMPARE(first.customFields, QString(R"({"locker":12,"note":"a"})"));
    QCOMPARE(first.totalBilled, 100.0);
    QCOMPARE(first.totalPaid, 50.5);
    QCOMPARE(first.notes, QString("VIP"));
    // A pulled row is entered in the map under its server id, pointing to the local id it was
    // given.
    QCOMPARE(f.service->maps().subscriptionIdMap.value("10"), first.id);

    // Unknown links are the empty text; defaults fill the rest.
    const CustomerSubscription& second = subscriptions[1];
    QCOMPARE(second.subscriptionNumber, QString(""));
    QCOMPARE(second.subscriptionTypeId, QString(""));
    QCOMPARE(second.contactId, QString(""));
    QCOMPARE(second.amount, 0.0);
    QCOMPARE(second.billingCycle, QString("monthly"));
    // Unlike the amount, which falls back to 0, a missing cycle length stays null.
    QVERIFY(!second.cycleDays);
    QVERIFY(isRecent(second.startDate) && isRecent(second.nextBillingDate));
    QCOMPARE(second.endDate, QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    QCOMPARE(second.status, QString("active"));
    QVERIFY(!second.autoRenew);
    QCOMPARE(second.customFields, QString("plain"));
    QVERIFY(!second.notes);

    const auto invoices = rowsOf(f.db, f.db.subscriptionInvoices());
    QCOMPARE(invoices.size(), 2);
    // The invoice finds the subscription pulled just before it.
    QCOMPARE(invoices[0].subscriptionId, first.id);
    QCOMPARE(invoices[0].invoiceNumber, QString("INV-1"));
    QCOMPARE(invoices[0].amount, 100.0);
    QCOMPARE(invoices[0].billingDate, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    QCOMPARE(invoices[0].dueDate, QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
    QCOMPARE(invoices[0].status, QString("paid"));
    // Voucher ids stay the server's.
    QCOMPARE(invoices[0].voucherId, QString("5001"));
    QCOMPARE(invoices[0].paymentVoucherId, QString("5002"));
    QCOMPARE(invoices[0].paidAt, QDateTime(QDate(2024, 1, 10), QTime(0, 0)));
    QCOMPARE(invoices[1].subscriptionId, QString(""));
    QCOMPARE(invoices[1].status, QString("pending"));
    // Missing vouchers are null, whereas the unknown subscription above is the empty text.
    QVERIFY(!invoices[1].voucherId && !invoices[1].paidAt);
    QVERIFY(isRecent(invoices[1].billingDate) && isRecent(invoices[1].dueDate));
}

// Both rows already exist under server ids 1 and 2, so the pulls update them in place, and the
// local id "s1" survives.
void TestSubscriptionPulls::updatesKeepDatesTheItemLacks() {
    SyncTestFixture f;
    const QDateTime start(QDate(2023, 5, 1), QTime(0, 0));
    const QDateTime next(QDate(2023, 6, 1), QTime(0, 0));
    awaitTask(f.db.run([&](Session& s) {
        auto sub = CustomerSubscriptionsCompanion::insert("s1", "SUB-1", "", "", 10.0, start, next);
        sub.serverId = QString("1");
        // Set so that the test can see it cleared: a missing end date erases the stored one, while
        // missing start, billing and due dates keep theirs.
        sub.endDate = next;
        sub.updatedAt = start;
        s.insert(CustomerSubscription::table(), sub);
        auto invoice = SubscriptionInvoicesCompanion::insert("i1", "INV", "s1", start, next, 10.0);
        invoice.serverId = QString("2");
        s.insert(SubscriptionInvoice::table(), invoice);
    }));
    // "soon" cannot be read as a date and is treated like a missing one, so the stored start
    // stays.
    f.serve("/subscriptions", FakeResponse::json(200, parseJson(R"({"subscriptions": [
        {"id": 1, "amount": 20, "start_date": "soon"}]})")));
    f.serve("/subscriptions/invoices",
            FakeResponse::json(200, parseJson(R"({"data": [{"id": 2, "amount": 20}]})")));

    awaitTask(f.service->syncCustomerSubscriptions());
    awaitTask(f.service->syncSubscriptionInvoices());

    const CustomerSubscription sub = rowsOf(f.db, f.db.customerSubscriptions()).front();
    QCOMPARE(sub.amount, 20.0);
    QCOMPARE(sub.startDate, start);
    QCOMPARE(sub.nextBillingDate, next);
    QVERIFY(!sub.endDate);
    QVERIFY(isRecent(sub.updatedAt));
    QCOMPARE(f.service->maps().subscriptionIdMap.value("1"), QString("s1"));
    const SubscriptionInvoice invoice = rowsOf(f.db, f.db.subscriptionInvoices()).front();
    QCOMPARE(invoice.amount, 20.0);
    QCOMPARE(invoice.billingDate, start);
    QCOMPARE(invoice.dueDate, next);
    // The link is not kept as the dates are: an item without subscription_id overwrites "s1" with
    // the empty text.
    QCOMPARE(invoice.subscriptionId, QString(""));
}

// Each row gives the answer served, the number of subscriptions stored afterwards and a piece of
// text the log must contain; an empty piece means the log must not mention this pull at all.
void TestSubscriptionPulls::failuresEndThePullQuietly_data() {
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<int>("written");
    QTest::addColumn<QString>("log");

    QTest::newRow("not offered") << FakeResponse::json(404, JsonObject{}) << 0
                                 << "DataSync: customer_subscriptions not available (404)";
    QTest::newRow("forbidden") << FakeResponse::json(403, JsonObject{}) << 0
                               << "DataSync: customer_subscriptions not available (403)";
    QTest::newRow("server error") << FakeResponse::json(500, JsonObject{}) << 0
                                  << "DataSync: customer_subscriptions sync failed: ";
    QTest::newRow("web page") << FakeResponse::text(200, "\n  <!DOCTYPE html><p>hi</p>",
                                                    "text/html")
                              << 0 << "";
    QTest::newRow("text that is no JSON") << FakeResponse::text(200, "oops") << 0 << "";
    // The content type does not decide: a body that parses as JSON is used even when sent as text.
    QTest::newRow("JSON sent as text") << FakeResponse::text(200, R"({"data": [{"id": 1}]})") << 1
                                       << "DataSync: synced 1 customer subscriptions";
    // A bare list is not accepted as the item list; it stores nothing and logs nothing.
    QTest::newRow("body is a list")
        << FakeResponse::json(200, JsonArray{JsonObject{{"id", 1}}}) << 0 << "";
    QTest::newRow("data is a paginated object")
        << FakeResponse::json(200, parseJson(R"({"data": {"data": [{"id": 1}]}})")) << 0
        << "DataSyncService: error syncing customer_subscriptions: ";
    // Items are stored one by one: id 1 is written, id 2 raises the error on its text amount, and
    // id 3 is never reached. What was written before the error stays, hence 1.
    QTest::newRow("amount as text stops at that element")
        << FakeResponse::json(200, parseJson(R"({"data": [{"id": 1}, {"id": 2, "amount": "5"},
                                                          {"id": 3}]})"))
        << 1 << "DataSyncService: error syncing customer_subscriptions: ";
    // The cycle length must be a whole number; 30.5 ends the pull before its item is stored, so 0
    // rows remain.
    QTest::newRow("cycle days as a real")
        << FakeResponse::json(200, parseJson(R"({"data": [{"id": 1, "cycle_days": 30.5}]})")) << 0
        << "DataSyncService: error syncing customer_subscriptions: ";
    QTest::newRow("an element that is no object")
        << FakeResponse::json(200, parseJson(R"({"data": [{"id": 1}, 7]})")) << 1
        << "DataSyncService: error syncing customer_subscriptions: ";
}

void TestSubscriptionPulls::failuresEndThePullQuietly() {
    QFETCH(FakeResponse, answer);
    QFETCH(int, written);
    QFETCH(QString, log);
    SyncTestFixture f;
    f.serve("/subscriptions", answer);
    // A server that tells its time: the log then names only the failure.
    f.serveDeletions({});

    LogCapture capture;
    awaitTask(f.service->syncCustomerSubscriptions());

    QCOMPARE(rowsOf(f.db, f.db.customerSubscriptions()).size(), written);
    const QString text = capture.text();
    // Both spellings are checked because failure lines use the underscore and the success line a
    // space; neither may appear.
    if (log.isEmpty())
        QVERIFY2(!text.contains("customer_subscriptions") && !text.contains("customer subscr"),
                 qPrintable(text));
    else
        QVERIFY2(text.contains(log), qPrintable(text));
}

// The class is declared in this source file, so its moc output has to be included below for the
// Q_OBJECT code to be built.
LUMORA_TEST_GUILESS_MAIN(TestSubscriptionPulls)
#include "tst_subscription_pulls.moc"
