// A list pull goes by the server's word, never by the till's: the pull time
// it stores is the server's clock, so a till whose clock runs ahead or
// behind still gets what changed after its pull; the check after the last
// page sees a deletion stamped in the feed position's own second; an answer
// of the deletion feed that is no feed fails the reading as a failed
// request does; a server without a feed has a moved list read again; and a
// reading that ends before its check leaves the feed's position whole.

#include "core/sync/server_time.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "support/paged_kinds.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QLocale>
#include <QTimeZone>

namespace {

using namespace paged_kinds;

// The server's clock: UTC times with milliseconds, each later than the one
// before it.
struct ServerClock {
    QDateTime last;
    QDateTime tick() {
        QDateTime now = QDateTime::currentDateTimeUtc();
        if (last.isValid() && now <= last)
            now = last.addMSecs(1);
        last = now;
        return now;
    }
};

QString isoOf(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime timeOf(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// `time` as an HTTP Date header writes it.
QByteArray httpDate(const QDateTime& time) {
    return QLocale::c()
        .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toLatin1();
}

// What a server tells of its clock besides the lists' own times.
enum Tells { feedPosition, dateHeader, nothing };

// A server whose records carry their change times: page lists answer the
// records changed after `updated_since` by id, page by page; the variants'
// list cuts at the limit by change time and tells the time to go on from.
struct ClockedServer {
    ServerClock clock;
    Tells tells = feedPosition;
    QList<QPair<qint64, QDateTime>> records;

    void add(int count) {
        for (int i = 0; i < count; ++i)
            records.append({records.size() + 1, clock.tick()});
    }
    FakeResponse answer(FakeResponse response) {
        if (tells == nothing)
            return response;
        return response.withHeader("Date", httpDate(clock.tick()));
    }
    QList<QPair<qint64, QDateTime>> changedSince(const RecordedRequest& request) const {
        const QString since = request.query.queryItemValue("updated_since");
        QList<QPair<qint64, QDateTime>> changed;
        for (const auto& record : records)
            if (since.isEmpty() || record.second > timeOf(since))
                changed.append(record);
        return changed;
    }
};

JsonObject itemOf(qint64 id, bool variant) {
    JsonObject item{{"id", id}, {"name", QString("Name %1").arg(id)}};
    if (variant) {
        item.insert("product_id", 1000);
        item.insert("status", 1);
    }
    return item;
}

qint64 rowsOf(AppDatabase& db, const QString& table) {
    return count(db, "SELECT COUNT(DISTINCT server_id) FROM " + table +
                         " WHERE server_id IS NOT NULL AND server_id <> '1000'");
}

// The records of `list` are each on one row of `table`.
void checkEveryRecordOnce(AppDatabase& db, const MovingList& list, const QString& table) {
    const QString rows =
        " FROM " + table + " WHERE server_id IN ('" + list.ids().join("', '") + "')";
    QCOMPARE(count(db, "SELECT COUNT(*)" + rows), list.items.size());
    QCOMPARE(count(db, "SELECT COUNT(DISTINCT server_id)" + rows), list.items.size());
}

const Kind& kindNamed(const QString& pull) {
    for (const Kind& kind : pagedKinds())
        if (kind.pull == pull)
            return kind;
    qFatal("no such kind");
}

// A list of two full pages and a short one that moves as page 2 is asked for.
std::shared_ptr<MovingList> movingList(const Kind& kind, const QString& change) {
    auto list = std::make_shared<MovingList>();
    list->type = deletionTypeOf(kind.pull);
    list->change = change;
    for (int id = 1; id <= 2 * kind.pageSize + 50; ++id)
        list->items.append(JsonObject{{"id", id}, {"name", QString("Name %1").arg(id)}});
    return list;
}

const QString serverSecond = QStringLiteral("2026-03-01T10:00:00Z");

// A deletion feed of whole seconds whose clock stands in one second: every
// deletion of `list` is stamped with it, and `since` is exclusive.
FakeResponse wholeSecondFeed(const MovingList& list, const QString& since) {
    const bool after = since.isEmpty() || timeOf(since) < timeOf(serverSecond);
    return FakeResponse::json(200, JsonObject{{"deletions", after ? list.deletions : JsonArray()},
                                              {"server_time", serverSecond}});
}

// How a server writes its clock: ISO text, or a number of seconds,
// milliseconds or microseconds since 1970.
enum class ClockForm { iso, seconds, milliseconds, microseconds };

QString written(qint64 msecs, ClockForm form) {
    switch (form) {
    case ClockForm::iso:
        return isoOf(QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc()));
    case ClockForm::seconds:
        return QString::number(msecs / 1000);
    case ClockForm::milliseconds:
        return QString::number(msecs);
    case ClockForm::microseconds:
        return QString::number(msecs * 1000);
    }
    return {};
}

qint64 msecsOf(const QString& text, ClockForm form) {
    switch (form) {
    case ClockForm::iso:
        return timeOf(text).toMSecsSinceEpoch();
    case ClockForm::seconds:
        return text.toLongLong() * 1000;
    case ClockForm::milliseconds:
        return text.toLongLong();
    case ClockForm::microseconds:
        return text.toLongLong() / 1000;
    }
    return 0;
}

} // namespace

class TestPullServerTime : public QObject {
    Q_OBJECT
private slots:
    void recordsMadeAfterAPullArriveWhateverTheTillsClock_data();
    void recordsMadeAfterAPullArriveWhateverTheTillsClock();
    void aDeletionInThePositionsOwnSecondIsSeen_data();
    void aDeletionInThePositionsOwnSecondIsSeen();
    void aDeletionStampedBeforeThePositionIsSeen_data();
    void aDeletionStampedBeforeThePositionIsSeen();
    void aFeedAnswerThatIsNoFeedFailsTheReading_data();
    void aFeedAnswerThatIsNoFeedFailsTheReading();
    void aListWithoutAFeedIsReadUntilTwoReadingsAgree_data();
    void aListWithoutAFeedIsReadUntilTwoReadingsAgree();
    void aListThatOnlyGrowsIsProvenByTheNextReading_data();
    void aListThatOnlyGrowsIsProvenByTheNextReading();
    void aReadingEndedBeforeItsCheckLeavesThePosition_data();
    void aReadingEndedBeforeItsCheckLeavesThePosition();
    void serverTimesMoveInTheirOwnForm_data();
    void serverTimesMoveInTheirOwnForm();
    void noPullTimeRunsAheadOfTheRecordsClock_data();
    void noPullTimeRunsAheadOfTheRecordsClock();
};

void TestPullServerTime::noPullTimeRunsAheadOfTheRecordsClock_data() {
    QTest::addColumn<int>("feed");
    QTest::addColumn<int>("date");
    QTest::addColumn<int>("tillDays");
    // Minutes ahead of the records' clock; -1: none told.
    const QList<std::tuple<const char*, int, int>> sources{
        {"no feed, a Date 10 minutes ahead", -1, 10},
        {"a feed 10 minutes ahead, a right Date", 10, 0},
        {"a feed 10 minutes ahead, no Date", 10, -1},
        {"a right feed", 0, -1},
        {"no feed, a right Date", -1, 0},
        {"no server time", -1, -1},
    };
    for (const auto& [name, feed, date] : sources)
        for (const int days : {2, -2})
            QTest::addRow("%s, the till %d days %s", name, std::abs(days),
                          days > 0 ? "ahead" : "behind")
                << feed << date << days;
}

// The records carry their change times. Three are pulled, a pull finds
// nothing new, then one more is changed: the last pull brings it, whatever
// clock the server's feed, its front's Date header or the till keeps.
void TestPullServerTime::noPullTimeRunsAheadOfTheRecordsClock() {
    QFETCH(int, feed);
    QFETCH(int, date);
    QFETCH(int, tillDays);
    SyncTestFixture f;
    f.service->setClock(
        Clock([tillDays] { return QDateTime::currentDateTime().addDays(tillDays); }));
    auto server = std::make_shared<ClockedServer>();
    const auto ahead = [](int minutes) {
        return QDateTime::currentDateTimeUtc().addSecs(minutes * 60);
    };
    const auto withDate = [date, ahead](FakeResponse response) {
        if (date < 0)
            return response;
        return response.withHeader("Date", httpDate(ahead(date)));
    };
    f.serve("/sync/deletions", [=](const RecordedRequest&) {
        if (feed < 0)
            return withDate(FakeResponse::json(404, JsonObject{{"message", "Not found"}}));
        return withDate(FakeResponse::json(
            200, JsonObject{{"deletions", JsonArray()}, {"server_time", isoOf(ahead(feed))}}));
    });
    f.serve("/product/list", [=](const RecordedRequest& request) {
        JsonArray items;
        for (const auto& [id, changed] : server->changedSince(request)) {
            JsonObject item = itemOf(id, false);
            item.insert("updated_at", isoOf(changed));
            items.append(item);
        }
        return withDate(FakeResponse::json(
            200, JsonObject{{"products", items}, {"total", qint64(items.size())}}));
    });

    server->add(3);
    QVERIFY(!pullFailed(*f.service, &DataSyncService::syncProducts));
    QCOMPARE(rowsOf(f.db, "products"), 3);
    QVERIFY(!pullFailed(*f.service, &DataSyncService::syncProducts));
    server->add(1);
    QVERIFY(!pullFailed(*f.service, &DataSyncService::syncProducts));
    QCOMPARE(rowsOf(f.db, "products"), 4);
}

void TestPullServerTime::recordsMadeAfterAPullArriveWhateverTheTillsClock_data() {
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("tells");
    QTest::addColumn<bool>("variants");
    const QList<QPair<const char*, int>> tellings{{"feed position", feedPosition},
                                                  {"Date header, no feed", dateHeader},
                                                  {"no time at all", nothing}};
    for (const int minutes : {10, -10})
        for (const auto& [name, tells] : tellings)
            for (const bool variants : {false, true})
                QTest::newRow(
                    qPrintable(QString("till %1, %2, %3")
                                   .arg(minutes > 0 ? "10 minutes ahead" : "10 minutes behind")
                                   .arg(name)
                                   .arg(variants ? "by change time" : "by page")))
                    << minutes << tells << variants;
}

// Three records pulled, then one made on the server: the next pull brings
// it, whether the till's clock runs ahead of the server's or behind it.
void TestPullServerTime::recordsMadeAfterAPullArriveWhateverTheTillsClock() {
    QFETCH(int, minutes);
    QFETCH(int, tells);
    QFETCH(bool, variants);
    SyncTestFixture f;
    f.service->setClock(
        Clock([minutes] { return QDateTime::currentDateTime().addSecs(minutes * 60); }));
    awaitTask(f.db.run([](Session& s) {
        auto product = ProductsCompanion::insert("product-1", "Tea", 1.0);
        product.serverId = QString("1000");
        s.insert(Product::table(), product);
    }));
    auto server = std::make_shared<ClockedServer>();
    server->tells = Tells(tells);
    server->add(3);
    f.serve("/sync/deletions", [server](const RecordedRequest&) {
        if (server->tells != feedPosition)
            return server->answer(FakeResponse::json(404, JsonObject{{"message", "Not found"}}));
        return server->answer(
            FakeResponse::json(200, JsonObject{{"deletions", JsonArray()},
                                               {"server_time", isoOf(server->clock.tick())}}));
    });
    f.serve("/product/list", [server](const RecordedRequest& request) {
        JsonArray items;
        for (const auto& record : server->changedSince(request))
            items.append(itemOf(record.first + 1000, false));
        return server->answer(FakeResponse::json(
            200, JsonObject{{"products", items}, {"total", qint64(items.size())}}));
    });
    f.serve("/product-variant/list", [server](const RecordedRequest& request) {
        JsonArray items;
        for (const auto& record : server->changedSince(request))
            items.append(itemOf(record.first, true));
        return server->answer(FakeResponse::json(
            200, JsonObject{{"variants", items}, {"server_time", isoOf(server->clock.tick())}}));
    });
    const auto pull = [&] {
        LogCapture log;
        awaitTask(variants ? f.service->syncProductVariants() : f.service->syncProducts());
        return log.text();
    };
    const QString table = variants ? "product_variants" : "products";

    const QString told = pull();
    QCOMPARE(rowsOf(f.db, table), 3);
    QCOMPARE(told.contains("the server tells no time"), tells == nothing && !variants);
    server->add(1);
    pull();
    QCOMPARE(rowsOf(f.db, table), 4);
}

void TestPullServerTime::aDeletionInThePositionsOwnSecondIsSeen_data() {
    QTest::addColumn<QString>("pull");
    for (const char* pull : {"products", "contacts", "orders"})
        QTest::newRow(pull) << QString(pull);
}

// A server of whole seconds whose `since` is exclusive: a record deleted
// between pages in the very second of the feed's position, a record created
// at the end, and the first record of page 2 slides onto page 1. The check
// after the last page sees the deletion, and the list is read again.
void TestPullServerTime::aDeletionInThePositionsOwnSecondIsSeen() {
    QFETCH(QString, pull);
    const Kind& kind = kindNamed(pull);
    SyncTestFixture f;
    auto list = movingList(kind, "deleted and created last");
    f.preferences.setText("sync_ts_" + kind.timeKey, "2026-03-01T09:00:00Z");
    f.serve(kind.path, movingPagesOf(kind.listKey, list));
    f.serve("/sync/deletions", [list](const RecordedRequest& request) {
        return wholeSecondFeed(*list, request.query.queryItemValue("since"));
    });
    QVERIFY(!pullFailed(*f.service, pullNamed(pull)));
    checkEveryRecordOnce(f.db, *list, kind.table);
    QCOMPARE(f.preferences.text("sync_ts_" + kind.timeKey), std::optional(serverSecond));
}

void TestPullServerTime::aDeletionStampedBeforeThePositionIsSeen_data() {
    QTest::addColumn<int>("form");
    QTest::newRow("ISO text") << int(ClockForm::iso);
    QTest::newRow("seconds since 1970") << int(ClockForm::seconds);
    QTest::newRow("milliseconds since 1970") << int(ClockForm::milliseconds);
    QTest::newRow("microseconds since 1970") << int(ClockForm::microseconds);
}

// A feed whose clock stands at its position while a deletion, stamped a
// second before that position (when its transaction began), is committed
// between pages, with a creation at the end: the check after the last
// page names it whatever unit the server writes its clock in, and the list
// is read again, so the record that slid onto page 1 arrives.
void TestPullServerTime::aDeletionStampedBeforeThePositionIsSeen() {
    QFETCH(int, form);
    const auto clock = ClockForm(form);
    const Kind& kind = kindNamed("products");
    SyncTestFixture f;
    auto list = movingList(kind, "deleted and created last");
    const qint64 position = timeOf(serverSecond).toMSecsSinceEpoch();
    f.preferences.setText("sync_ts_products", written(position - 3'600'000, clock));
    f.serve(kind.path, movingPagesOf(kind.listKey, list));
    f.serve("/sync/deletions", [list, clock, position](const RecordedRequest& request) {
        const QString since = request.query.queryItemValue("since");
        const bool named =
            list->changed && (since.isEmpty() || position - 1000 > msecsOf(since, clock));
        return FakeResponse::json(200,
                                  JsonObject{{"deletions", named ? list->deletions : JsonArray()},
                                             {"server_time", written(position, clock)}});
    });
    QVERIFY(!pullFailed(*f.service, &DataSyncService::syncProducts));
    checkEveryRecordOnce(f.db, *list, kind.table);
    QCOMPARE(f.preferences.text("sync_ts_products"), std::optional(written(position, clock)));
}

void TestPullServerTime::aFeedAnswerThatIsNoFeedFailsTheReading_data() {
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<bool>("atCheck");
    const QList<QPair<const char*, FakeResponse>> answers{
        {"a web page", FakeResponse::text(200, "<html><body>Sign in to the network</body></html>",
                                          "text/html; charset=utf-8")},
        {"{}", FakeResponse::json(200, JsonObject{})},
        {"no deletions", FakeResponse::json(200, JsonObject{{"server_time", serverSecond}})},
        {"a server error", FakeResponse::json(500, JsonObject{{"message", "busy"}})}};
    for (const auto& [name, answer] : answers) {
        QTest::newRow(qPrintable(QString("%1 before page 1").arg(name))) << answer << false;
        QTest::newRow(qPrintable(QString("%1 after the last page").arg(name))) << answer << true;
    }
}

// Only 403, 404 and 405 say the server keeps no feed: any other answer that
// is not an object with a list of deletions fails the reading as a server
// error does, the pull time kept.
void TestPullServerTime::aFeedAnswerThatIsNoFeedFailsTheReading() {
    QFETCH(FakeResponse, answer);
    QFETCH(bool, atCheck);
    const Kind& kind = kindNamed("products");
    SyncTestFixture f;
    auto list = movingList(kind, "deleted and created last");
    const QString before = "2020-01-01T00:00:00.000Z";
    f.preferences.setText("sync_ts_products", before);
    f.serve(kind.path, movingPagesOf(kind.listKey, list));
    QList<FakeResponse> feed{answer};
    if (atCheck)
        feed.prepend(wholeSecondFeed(*list, {}));
    f.serveSequence("/sync/deletions", feed);
    QVERIFY(pullFailed(*f.service, &DataSyncService::syncProducts));
    QCOMPARE(f.preferences.text("sync_ts_products"), std::optional(before));
    QCOMPARE(f.requestsTo("/product/list").isEmpty(), !atCheck);
}

void TestPullServerTime::aListWithoutAFeedIsReadUntilTwoReadingsAgree_data() {
    QTest::addColumn<QString>("pull");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("change");
    for (const char* pull : {"products", "contacts"})
        for (const QString& change :
             QStringList{"none", "deleted and created last", "deleted and created first",
                         "two deleted and two created", "deleted, then created before page 3",
                         "capped, deleted and created last"})
            QTest::newRow(qPrintable(QString("%1, 404, %2").arg(pull, change)))
                << QString(pull) << 404 << change;
    QTest::newRow("products, 403, deleted and created last")
        << "products" << 403 << "deleted and created last";
    QTest::newRow("products, 405, deleted and created last")
        << "products" << 405 << "deleted and created last";
}

// A server (or a role) without a deletion feed: a deletion paired with a
// creation between pages keeps the count whole, and the record that slid
// onto page 1 is on no page. A reading of more pages than one is whole
// only once the next reading holds the same records.
void TestPullServerTime::aListWithoutAFeedIsReadUntilTwoReadingsAgree() {
    QFETCH(QString, pull);
    QFETCH(int, status);
    QFETCH(QString, change);
    const Kind& kind = kindNamed(pull);
    SyncTestFixture f;
    auto list = movingList(kind, change);
    if (change.startsWith("capped"))
        list->cap = kind.pageSize / 2;
    f.preferences.setText("sync_ts_" + kind.timeKey, "2020-01-01T00:00:00.000Z");
    f.serve(kind.path, movingPagesOf(kind.listKey, list));
    f.serve("/sync/deletions", FakeResponse::json(status, JsonObject{{"message", "No feed"}}));
    QVERIFY(!pullFailed(*f.service, pullNamed(pull)));
    checkEveryRecordOnce(f.db, *list, kind.table);
    QVERIFY(f.preferences.text("sync_ts_" + kind.timeKey) != "2020-01-01T00:00:00.000Z");
    // One feed request told the server keeps none.
    QCOMPARE(f.requestsTo("/sync/deletions").size(), 1);
    if (change == "none") {
        // Two readings of three pages each.
        QCOMPARE(f.requestsTo(kind.path).size(), 6);
    }
}

void TestPullServerTime::aListThatOnlyGrowsIsProvenByTheNextReading_data() {
    QTest::addColumn<QString>("pull");
    QTest::addColumn<bool>("first");
    for (const char* pull : {"vouchers", "orders"})
        for (const bool first : {true, false})
            QTest::newRow(qPrintable(QString("%1, %2").arg(pull, first ? "first pull" : "delta")))
                << QString(pull) << first;
}

// A busy till without a deletion feed: a sale is made on the server while
// every reading is under way, so no two readings hold the same records.
// Every record of the first reading is still in the second, so nothing the
// first held was deleted and nothing slid past it: two readings prove the
// list whole, and the pull time is stored.
void TestPullServerTime::aListThatOnlyGrowsIsProvenByTheNextReading() {
    QFETCH(QString, pull);
    QFETCH(bool, first);
    const Kind& kind = kindNamed(pull);
    SyncTestFixture f;
    auto list = movingList(kind, "created last");
    const QString before = "2020-01-01T00:00:00.000Z";
    if (!first)
        f.preferences.setText("sync_ts_" + kind.timeKey, before);
    const FakeHandler pages = movingPagesOf(kind.listKey, list);
    f.serve(kind.path, [list, pages](const RecordedRequest& request) {
        // Page 2 of every reading comes after a sale.
        if (request.query.queryItemValue("offset") == "1")
            list->changed = false;
        return pages(request);
    });
    f.serve("/sync/deletions", FakeResponse::json(404, JsonObject{{"message", "No feed"}}));
    LogCapture log;
    QVERIFY(!pullFailed(*f.service, pullNamed(pull)));
    QVERIFY2(!log.text().contains("could not be read whole"), qPrintable(log.text()));
    QCOMPARE(f.requestsTo(kind.path).size(), 6);
    // The sale of the second reading is last on its last page.
    checkEveryRecordOnce(f.db, *list, kind.table);
    const std::optional<QString> stored = f.preferences.text("sync_ts_" + kind.timeKey);
    QVERIFY(stored && *stored != before);
}

void TestPullServerTime::aReadingEndedBeforeItsCheckLeavesThePosition_data() {
    QTest::addColumn<bool>("refused");
    QTest::newRow("an empty since is now") << false;
    QTest::newRow("an empty since is refused") << true;
}

// An empty first page of categories ends that reading before its check;
// the product reading after it still asks the feed from its position and
// sees the deletion paired with a creation between its pages.
void TestPullServerTime::aReadingEndedBeforeItsCheckLeavesThePosition() {
    QFETCH(bool, refused);
    const Kind& kind = kindNamed("products");
    SyncTestFixture f;
    auto list = movingList(kind, "deleted and created last");
    f.preferences.setText("sync_ts_products", "2026-03-01T09:00:00Z");
    f.serve("/category/list", FakeResponse::json(200, JsonObject{{"categories", JsonArray()}}));
    f.serve(kind.path, movingPagesOf(kind.listKey, list));
    f.serve("/sync/deletions", [list, refused](const RecordedRequest& request) {
        if (request.query.hasQueryItem("since") && request.query.queryItemValue("since").isEmpty())
            return refused ? FakeResponse::json(422, JsonObject{{"message", "Invalid since."}})
                           : FakeResponse::json(200, JsonObject{{"deletions", JsonArray()},
                                                                {"server_time", serverSecond}});
        return wholeSecondFeed(*list, request.query.queryItemValue("since"));
    });
    QVERIFY(!pullFailed(*f.service, &DataSyncService::syncCategories));
    QVERIFY(!f.preferences.text("sync_ts_categories"));
    QVERIFY(!pullFailed(*f.service, &DataSyncService::syncProducts));
    checkEveryRecordOnce(f.db, *list, kind.table);
    QCOMPARE(f.preferences.text("sync_ts_products"), std::optional(serverSecond));
    for (const RecordedRequest& request : f.requestsTo("/sync/deletions"))
        QVERIFY(!request.query.hasQueryItem("since") ||
                !request.query.queryItemValue("since").isEmpty());
}

void TestPullServerTime::serverTimesMoveInTheirOwnForm_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("earlier");
    QTest::newRow("whole seconds, Z") << "2026-03-01T00:00:02Z"
                                      << "2026-02-28T23:59:57Z";
    QTest::newRow("milliseconds") << "2026-03-01T10:00:00.250Z"
                                  << "2026-03-01T09:59:55.250Z";
    QTest::newRow("microseconds, offset") << "2026-03-01T10:00:03.123456+03:00"
                                          << "2026-03-01T09:59:58.123456+03:00";
    QTest::newRow("a space, no zone") << "2026-03-01 10:00:00"
                                      << "2026-03-01 09:59:55";
    QTest::newRow("nine digits, short offset") << "2026-03-01T10:00:00.123456789-0500"
                                               << "2026-03-01T09:59:55.123456789-0500";
    QTest::newRow("seconds since 1970") << "1772359200"
                                        << "1772359195";
    QTest::newRow("seconds since 1970, a fraction") << "1772359200.250"
                                                    << "1772359195.250";
    QTest::newRow("milliseconds since 1970") << "1772359200250"
                                             << "1772359195250";
    QTest::newRow("microseconds since 1970") << "1772359200250000"
                                             << "1772359195250000";
    QTest::newRow("nanoseconds since 1970") << "1772359200250000000"
                                            << "1772359195250000000";
    QTest::newRow("milliseconds, an exponent") << "1.7723592e12"
                                               << "1772359195000";
    QTest::newRow("the last seconds") << "99999999999"
                                      << "99999999994";
    QTest::newRow("the first milliseconds") << "100000000000"
                                            << "99999995000";
    QTest::newRow("a small number") << "3"
                                    << "0";
    QTest::newRow("another form") << "yesterday"
                                  << "";
}

// The check after the last page asks from five seconds before the position,
// written as the server writes it (a number in the unit its size tells); a
// form it cannot read is asked in full.
void TestPullServerTime::serverTimesMoveInTheirOwnForm() {
    QFETCH(QString, time);
    QFETCH(QString, earlier);
    QCOMPARE(server_time::earlier(time, std::chrono::seconds(5)).value_or(""), earlier);
    QCOMPARE(server_time::fromHttpDate("Sun, 01 Mar 2026 10:00:07 GMT"),
             std::optional<QString>("2026-03-01T10:00:07Z"));
    QVERIFY(!server_time::fromHttpDate("1 March 2026"));
}

LUMORA_TEST_GUILESS_MAIN(TestPullServerTime)
#include "tst_pull_server_time.moc"
