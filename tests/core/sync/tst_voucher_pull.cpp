/*
 * Drives the sync service's voucher pull against a fake server and checks what ends up in the
 * local database. A test registers answers for "/vouchers", awaits syncVouchers() and then
 * compares the recorded requests, the stored vouchers with their lines, and the time kept under
 * "sync_ts_vouchers". That time splits the cases: without it the pull is a first one, which
 * removes rows if it could read the whole list; with it the pull asks for changes alone and
 * removes nothing. Rows and answers must be in place before the sync is awaited.
 */
#include "support/await.h"
#include "support/log_capture.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QTest>
#include <QTimeZone>

namespace {

using PageAnswer = std::function<FakeResponse(int page)>;

// The "offset" query item holds a page number counted from 1, not a row offset. A missing or
// non-numeric one reads as 0, which no answer here is written for.
FakeHandler byPage(PageAnswer answer) {
    return [answer = std::move(answer)](const RecordedRequest& request) {
        return answer(request.query.queryItemValue(QStringLiteral("offset")).toInt());
    };
}

// Vouchers `first` to `last` with nothing but their ids.
JsonArray plainVouchers(int first, int last) {
    JsonArray items;
    for (int id = first; id <= last; ++id)
        items.append(JsonObject{{"id", id}});
    return items;
}

QStringList offsetsOf(const QList<RecordedRequest>& requests) {
    QStringList offsets;
    for (const RecordedRequest& request : requests)
        offsets.append(request.query.queryItemValue(QStringLiteral("offset")));
    return offsets;
}

// `table` is captured by reference, which holds because awaitTask returns only once the task has
// its result.
template <class T> QList<typename T::Row> rowsOf(AppDatabase& db, const T& table) {
    return awaitTask(db.run(
        [&table](Session& s) { return s.select(table, {.orderBy = QStringLiteral("rowid")}); }));
}

std::optional<Voucher> voucherWithServerId(AppDatabase& db, const QString& serverId) {
    return awaitTask(db.run([serverId](Session& s) {
        return s.selectSingle(Voucher::table(),
                              {.where = QStringLiteral("server_id = ?"), .args = {serverId}});
    }));
}

// Takes the voucher's local id, not its server id. Ordering by rowid lets the tests address lines
// by index, in the order they were stored.
QList<VoucherItem> linesOf(AppDatabase& db, const QString& voucherId) {
    return awaitTask(db.run([voucherId](Session& s) {
        return s.select(VoucherItem::table(), {.where = QStringLiteral("voucher_id = ?"),
                                               .args = {voucherId},
                                               .orderBy = QStringLiteral("rowid")});
    }));
}

// The lines get the ids id0, id1 and so on, all on account "a40", so a test can tell them from
// pulled ones. Without a `serverId` the row stands for a voucher the server doesn't know, which a
// pull must not remove.
void insertVoucher(Session& s, const QString& id, std::optional<QString> serverId,
                   const QDateTime& date, int lines) {
    auto v = VouchersCompanion::insert(id, id, QStringLiteral("JV"), date);
    v.serverId = serverId;
    v.status = QStringLiteral("approved");
    s.insert(Voucher::table(), v);
    for (int i = 0; i < lines; ++i)
        s.insert(VoucherItem::table(),
                 VoucherItemsCompanion::insert(id + QString::number(i), id, QStringLiteral("a40"),
                                               QStringLiteral("Cash")));
}

// A contact (server id 3) and two accounts (40 and 41) stored before the pull.
void insertContactAndAccounts(AppDatabase& db) {
    awaitTask(db.run([](Session& s) {
        // The local ids (c3, a40, a41) differ from the server ids (3, 40, 41), so a check for
        // "a41" proves that the pull translated the reference instead of copying it.
        auto contact = ContactsCompanion::insert("c3", "Sam");
        contact.serverId = QString("3");
        s.insert(Contact::table(), contact);
        for (const char* code : {"40", "41"}) {
            auto account =
                AccountsCompanion::insert(QStringLiteral("a") + code, code, code, "asset", "debit");
            account.serverId = QString(code);
            s.insert(Account::table(), account);
        }
    }));
}

// For dates the pull fills with the current time: less than a minute either way passes.
bool isRecent(const QDateTime& time) {
    return qAbs(time.secsTo(QDateTime::currentDateTime())) < 60;
}

} // namespace

Q_DECLARE_METATYPE(PageAnswer)

class TestVoucherPull : public QObject {
    Q_OBJECT
private slots:
    void firstPullPagesByTotalAndMapsEveryColumn();
    void laterPullUpdatesTheHeaderOnly();
    void paging_data();
    void paging();
    void failedPageKeepsEarlierPages();
};

void TestVoucherPull::firstPullPagesByTotalAndMapsEveryColumn() {
    SyncTestFixture f;
    insertContactAndAccounts(f.db);
    awaitTask(f.db.run([](Session& s) {
        insertVoucher(s, "gone", QString("999"), QDateTime::currentDateTime(), 2);
        insertVoucher(s, "mine", std::nullopt, QDateTime::currentDateTime(), 1);
    }));
    // Each record takes other fallbacks: 1 has an unreadable "amount" beside a usable "total", 2 a
    // contact without an id, 3 an unknown contact and other key names, 4 a bad date.
    const JsonArray special = parseJson(R"([
        {"id": 1, "voucher_no": "RV-1", "type": "receipt", "contact": {"id": 3},
         "amount": "abc", "total": 150, "voucher_date": "2024-03-01T10:00:00Z",
         "description": "Rent", "voucher_items": [
            {"account": {"id": 41, "name": {"en": "Sales", "ar": "مبيعات"}}, "credit": 150},
            {"account_id": 40, "account_name": "Cash", "debit": "150", "description": "in"},
            {"account_id": 999},
            5]},
        {"id": 2, "contact": {"name": "x"}, "contact_id": 3, "notes": "N", "amount": 20,
         "voucher_items": {"a": 1}, "items": [{"account_id": 40}]},
        {"id": 3, "reference_no": "REF", "contact_id": 77, "date": "2024-02-01",
         "lines": [{"account": {"id": 41, "account_name": "Sales account"}}]},
        {"id": 4, "voucher_date": "garbage", "date": "2024-01-01", "status": "draft"}])")
                                  .toArray();
    f.serveDeletions({{"vouchers", "999"}});
    // The page object is "data"; its "pagination" holds the total.
    f.serve("/vouchers", byPage([&special](int page) {
                // The four special records lead page 1, so the plain ones start at 5 and end at
                // 200. Page 2 holds 201 to 400 and page 3 401 to 450, cut by std::min. `special`
                // is captured by reference and must outlive the sync.
                JsonArray items = page == 1 ? special : JsonArray();
                const int first = (page - 1) * 200 + items.size() + 1;
                items.append(plainVouchers(first, std::min(page * 200, 450)));
                // The outer "total" of 10 is a decoy: taken for the real one, it would end the
                // paging after page 1.
                return FakeResponse::json(
                    200,
                    JsonObject{{"data", JsonObject{{"vouchers", items},
                                                   {"pagination", JsonObject{{"total", 450}}}}},
                               {"total", 10}});
            }));

    awaitTask(f.service->syncVouchers());

    const auto requests = f.requestsTo("/vouchers");
    // 450 records at 200 a page take three requests; the total spares a fourth.
    QCOMPARE(offsetsOf(requests), (QStringList{"1", "2", "3"}));
    QCOMPARE(requests[0].query.queryItemValue("limit"), QString("200"));
    QVERIFY(!requests[0].query.hasQueryItem("updated_since"));
    QVERIFY(f.preferences.text("sync_ts_vouchers"));

    // Removal: the synced voucher no page listed goes with its lines.
    QCOMPARE(rowsOf(f.db, f.db.vouchers()).size(), 451);
    QVERIFY(!voucherWithServerId(f.db, "999"));
    QVERIFY(linesOf(f.db, "gone").isEmpty());
    QCOMPARE(linesOf(f.db, "mine").size(), 1);

    const Voucher first = *voucherWithServerId(f.db, "1");
    QCOMPARE(first.voucherNumber, QString("RV-1"));
    QCOMPARE(first.type, QString("receipt"));
    // The record has no status, so this is the default.
    QCOMPARE(first.status, QString("approved"));
    QCOMPARE(first.contactId, QString("c3"));
    QCOMPARE(first.description, QString("Rent"));
    QCOMPARE(first.totalAmount, 150.0);
    QCOMPARE(first.voucherDate, QDateTime(QDate(2024, 3, 1), QTime(10, 0), QTimeZone::utc()));
    QVERIFY(first.synced);
    const auto lines = linesOf(f.db, first.id);
    // Four entries give three lines: the bare 5 is skipped.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].accountId, QString("a41"));
    // Of a name given by language, the English one is stored.
    QCOMPARE(lines[0].accountName, QString("Sales"));
    QCOMPARE(lines[0].credit, 150.0);
    QCOMPARE(lines[0].debit, 0.0);
    QCOMPARE(lines[1].accountId, QString("a40"));
    QCOMPARE(lines[1].accountName, QString("Cash"));
    QCOMPARE(lines[1].debit, 150.0);
    QCOMPARE(lines[1].description, QString("in"));
    // Account 999 isn't stored here. The line is kept all the same, with empty texts in place of
    // the account's id and name.
    QCOMPARE(lines[2].accountId, QString(""));
    QCOMPARE(lines[2].accountName, QString(""));
    QVERIFY(!lines[2].description && !lines[2].taxLineType && !lines[2].costCenterId);

    const Voucher second = *voucherWithServerId(f.db, "2");
    // With no number in the record its server id serves as one, and the type falls back to "JV".
    QCOMPARE(second.voucherNumber, QString("2"));
    QCOMPARE(second.type, QString("JV"));
    QCOMPARE(second.contactId, QString("c3"));
    QCOMPARE(second.description, QString("N"));
    QCOMPARE(second.totalAmount, 20.0);
    QVERIFY(isRecent(second.voucherDate));
    // "voucher_items" is present though not an array, so "items" isn't tried in its place.
    QVERIFY(linesOf(f.db, second.id).isEmpty());

    const Voucher third = *voucherWithServerId(f.db, "3");
    QCOMPARE(third.voucherNumber, QString("REF"));
    // Contact 77 isn't stored, so the link stays empty and the voucher is still saved.
    QVERIFY(!third.contactId);
    QVERIFY(!third.description);
    // A date without a time is midnight local time, while the "Z" of the first voucher's date made
    // it UTC.
    QCOMPARE(third.voucherDate, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    const auto thirdLines = linesOf(f.db, third.id);
    QCOMPARE(thirdLines.size(), 1);
    QCOMPARE(thirdLines[0].accountName, QString("Sales account"));

    // A present but unparsable voucher_date does not fall back to "date".
    const Voucher fourth = *voucherWithServerId(f.db, "4");
    QVERIFY(isRecent(fourth.voucherDate));
    QCOMPARE(fourth.status, QString("draft"));
    QCOMPARE(fourth.taxAmount, 0.0);
    QCOMPARE(fourth.version, 1);
}

void TestVoucherPull::laterPullUpdatesTheHeaderOnly() {
    SyncTestFixture f;
    const QDateTime stored(QDate(2023, 6, 1), QTime(9, 0));
    awaitTask(f.db.run([&stored](Session& s) {
        insertVoucher(s, "v1", QString("1"), stored, 2);
        insertVoucher(s, "v5", QString("5"), stored, 0);
    }));
    f.preferences.setText("sync_ts_vouchers", "2024-05-01T00:00:00.000Z");
    f.serve("/vouchers", listAnswer("vouchers", parseJson(R"([
        {"id": 1, "voucher_number": "JV-9", "status": "cancelled", "amount": 80,
         "voucher_items": [{"account_id": 41, "debit": 80}]}])")
                                                    .toArray()));

    awaitTask(f.service->syncVouchers());

    QCOMPARE(f.requestsTo("/vouchers").front().query.queryItemValue("updated_since"),
             QString("2024-05-01T00:00:00.000Z"));
    const Voucher v1 = *voucherWithServerId(f.db, "1");
    // The local id survives: the row is updated in place, so its lines still point to it.
    QCOMPARE(v1.id, QString("v1"));
    QCOMPARE(v1.voucherNumber, QString("JV-9"));
    QCOMPARE(v1.status, QString("cancelled"));
    QCOMPARE(v1.totalAmount, 80.0);
    // Without a date the stored one stays.
    QCOMPARE(v1.voucherDate, stored);
    const auto lines = linesOf(f.db, "v1");
    // The answer carried one line on account 41; the two stored on "a40" are untouched.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].accountId, QString("a40"));
    // A delta pull removes nothing.
    QVERIFY(voucherWithServerId(f.db, "5"));
}

// "offsets" are the pages the pull has to ask for, "complete" tells whether it may count the list
// as read whole, and "log" is a fragment the log must contain, unchecked when empty.
void TestVoucherPull::paging_data() {
    QTest::addColumn<PageAnswer>("answer");
    QTest::addColumn<QStringList>("offsets");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("log");

    const QString stopped = "DataSync: vouchers paging stopped";
    QTest::newRow("no total: a full page, then an empty one") << PageAnswer([](int page) {
        return listAnswer("vouchers", page == 1 ? plainVouchers(1, 200) : JsonArray());
    }) << QStringList{"1", "2"} << true << QString();
    // A short page may be a server's cap: the next page tells, here the
    // same records again (a server that sends its whole list for any page).
    QTest::newRow("no total: a page short of the limit")
        << PageAnswer([](int) { return listAnswer("vouchers", plainVouchers(1, 199)); })
        << QStringList{"1", "2"} << true << QString();
    // The total comes as text. After page 1 there are 200 of 201 records, so page 2 is asked for;
    // with 400 the pull is done.
    QTest::newRow("total in the body") << PageAnswer([](int page) {
        return listAnswer("vouchers", plainVouchers(page * 200 - 199, page * 200),
                          JsonObject{{"total", "201"}});
    }) << QStringList{"1", "2"} << true << QString();
    // Status 200 with a body that isn't JSON ends the pull as incomplete, without an exception.
    QTest::newRow("second page is no object")
        << PageAnswer([](int page) {
               return page == 1 ? listAnswer("vouchers", plainVouchers(1, 200))
                                : FakeResponse::text(200, "<html>busy</html>", "text/html");
           })
        << QStringList{"1", "2"} << false
        << "DataSync: vouchers could not be read whole (answer 2 is not a list";
    // Page 2 brings nothing new, yet full pages without a total never show an end. Unlike the
    // repeated short page above, this counts as incomplete.
    QTest::newRow("no total: the same full page again and again")
        << PageAnswer([](int) { return listAnswer("vouchers", plainVouchers(1, 200)); })
        << QStringList{"1", "2"} << false << stopped;
    // Page n promises 200n + 1 records, one more than read so far: 201, 401, 601, 801. The pull
    // gives up after the fourth page instead of running on.
    QTest::newRow("a total that grows with every page") << PageAnswer([](int page) {
        return listAnswer("vouchers", plainVouchers(page * 200 - 199, page * 200),
                          JsonObject{{"total", page * 200 + 1}});
    }) << QStringList{"1", "2", "3", "4"} << false << stopped;
}

void TestVoucherPull::paging() {
    QFETCH(PageAnswer, answer);
    QFETCH(QStringList, offsets);
    QFETCH(bool, complete);
    QFETCH(QString, log);
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        insertVoucher(s, "gone", QString("999"), QDateTime::currentDateTime(), 1);
    }));
    // 999 is served as deleted in every data row, so whether it goes depends on `complete` alone.
    f.serveDeletions({{"vouchers", "999"}});
    f.serve("/vouchers", byPage(answer));

    LogCapture capture;
    awaitTask(f.service->syncVouchers());

    QCOMPARE(offsetsOf(f.requestsTo("/vouchers")), offsets);
    QVERIFY(voucherWithServerId(f.db, "1"));
    // Only a complete first pull removes, and only then is the time stored.
    QCOMPARE(!voucherWithServerId(f.db, "999"), complete);
    QCOMPARE(f.preferences.text("sync_ts_vouchers").has_value(), complete);
    if (!log.isEmpty())
        QVERIFY2(capture.text().contains(log), qPrintable(capture.text()));
}

// Unlike an unreadable page, an HTTP error leaves the sync as an exception. Page 1's 200 vouchers
// stay, and as no time is stored the next sync is a first pull again.
void TestVoucherPull::failedPageKeepsEarlierPages() {
    SyncTestFixture f;
    f.serve("/vouchers", byPage([](int page) {
                return page == 1 ? listAnswer("vouchers", plainVouchers(1, 200))
                                 : FakeResponse::json(500, JsonObject{});
            }));
    QVERIFY_THROWS_EXCEPTION(HttpFailure, awaitTask(f.service->syncVouchers()));
    QCOMPARE(rowsOf(f.db, f.db.vouchers()).size(), 200);
    QVERIFY(!f.preferences.text("sync_ts_vouchers"));
}

LUMORA_TEST_GUILESS_MAIN(TestVoucherPull)
#include "tst_voucher_pull.moc"
