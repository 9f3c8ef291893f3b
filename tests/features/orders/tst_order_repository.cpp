/*
 * Checks how orders are listed, searched, counted, refunded and given a new status, with rows that
 * order() and refund() write straight into a temporary database. Each database test builds its own
 * Fixture, so no rows pass from one test, or from one data row, to the next. Data flows one way:
 * rows go in through the helpers, come out through OrderRepository or RefundRepository, and are
 * compared with figures worked out by hand or with a plain SQL query. The tests of status rules,
 * billing and return lines need no database and fill Order and OrderItem values directly. A slot
 * ending in _data is run by Qt Test before its namesake, which then runs once for each row.
 */
#include "core/data/repository_support.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/clock.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/data/sale_take_back.h"
#include "features/orders/providers/order_detail_rules.h"
#include "features/orders/providers/return_items_notifier.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include "order_records.h"

using namespace order_records;

namespace {

// Midday unless an hour is given, so a test that cares about the day alone stays clear of the
// day's edges. The year matches the default dates in OrderRecord and refund().
QDateTime at(int month, int day, int hour = 12, int minute = 0, int second = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
}

// The order of members matters: the database opens the path of `file` and both repositories hold
// on to `db`, so each must be built after what it uses and destroyed before it.
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    // "Now" stands still at 10 March 2026, 15:00. The tests of today's and this month's figures
    // rest on that date; moving it changes their expected values.
    Clock clock{[] { return at(3, 10, 15); }};
    OrderRepository repository{db, clock};
    RefundRepository refunds{db};

    // Asks without a window or a limit and keeps the order of the rows, so a comparison with this
    // list checks the sorting as well as the matches.
    QStringList ids(const OrderFilter& filter) {
        QStringList list;
        for (const OrderListRow& row : await(repository.getRows(filter, {}, std::nullopt)))
            list << row.order.id;
        return list;
    }
    // Sorted by id so that an index into the list means the same entry on every run.
    QList<SyncQueueData> queued() {
        return await(db.select(db.syncQueue(), {.orderBy = QStringLiteral("id ASC")}));
    }
};

} // namespace

// Lets an OrderFilter be a column of a data table and come back through QFETCH, as the list
// figures' test needs. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(OrderFilter)

class TestOrderRepository : public QObject {
    Q_OBJECT

private slots:
    // A sale is found by a product name sold, by the number its receipt
    // printed (with or without its "#") and by its server id; never by the
    // id a pulled sale is stored under here.
    void searchFindsProductNamesAndNumbers_data() {
        // The expected ids are listed newest first, and a row fails if the right orders come in
        // another order.
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // Newest first: d, c, b, a.
        const QStringList all{"d-0004", "c-0003", "b-0002", "a-0001"};
        // d-0004 has two lines holding "tea" and is listed once.
        QTest::newRow("product name") << "tea" << QStringList{"d-0004", "a-0001"};
        QTest::newRow("letter case") << "GREEN" << QStringList{"a-0001"};
        // Held by "Cocoa" and by "Coffee", one order each, so the later sale comes first.
        QTest::newRow("two orders") << "co" << QStringList{"c-0003", "b-0002"};
        QTest::newRow("number") << "0002" << QStringList{"b-0002"};
        QTest::newRow("number with its sign") << "#B-0002" << QStringList{"b-0002"};
        // A part of BE615648, the number given to d-0004, in the other letter case. That number
        // shares nothing with the order's id, so a match proves the number column is read.
        QTest::newRow("number of a sale made on another till") << "be6156" << QStringList{"d-0004"};
        QTest::newRow("the same, as printed") << "#BE615648" << QStringList{"d-0004"};
        QTest::newRow("server id") << "758" << QStringList{"c-0003"};
        // The part shared by 758 and 759.
        QTest::newRow("two server ids") << "75" << QStringList{"d-0004", "c-0003"};
        // d-0004 is stored under this id but printed another number, so its id alone must not find
        // it.
        QTest::newRow("the id a pulled sale is stored under") << "d-0" << QStringList{};
        // Once the sign is taken off nothing is left to look for among the numbers. It must not
        // turn into a pattern that matches every order.
        QTest::newRow("the sign alone") << "#" << QStringList{};
        // The "_" stands for one character, here the second "f" of "Coffee".
        QTest::newRow("underscore is a wildcard") << "cof_ee" << QStringList{"b-0002"};
        QTest::newRow("percent is a wildcard") << "g%tea" << QStringList{"a-0001"};
        QTest::newRow("percent alone") << "%" << all;
        QTest::newRow("arabic") << "أخضر" << QStringList{"d-0004"};
        QTest::newRow("arabic with a wildcard") << "شا_" << QStringList{"d-0004"};
        QTest::newRow("nothing") << "milk" << QStringList{};
        // Too short for the lines' trigram index, and held by no product name
        // sold: only the orders' ids are asked.
        QTest::newRow("two letters on no line") << "zz" << QStringList{};
        // Every id here but d-0004's lacks a 4, yet the match comes from the number BE615648,
        // since the id of that order is not searched.
        QTest::newRow("a digit of a number only") << "4" << QStringList{"d-0004"};
        QTest::newRow("two characters of a number only") << "b-" << QStringList{"b-0002"};
        // An empty text does not narrow the list at all.
        QTest::newRow("empty") << "" << all;
    }
    void searchFindsProductNamesAndNumbers() {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        Fixture f;
        // Days rise from a to d, which gives the order d, c, b, a. Designated initialisers must
        // follow the order in which OrderRecord declares its fields, so moving a field there
        // breaks calls like this one.
        order(f.db, {.id = "a-0001", .createdAt = at(3, 1)}, {{.productName = "Green Tea"}});
        order(f.db, {.id = "b-0002", .createdAt = at(3, 2)},
              {{.productName = "Bread"}, {.productName = "Coffee"}});
        order(f.db, {.id = "c-0003", .createdAt = at(3, 3), .serverId = "758"},
              {{.productName = "Cocoa"}});
        // Plays the part of a sale pulled from the server: it has a server id, and its number
        // differs from the one its local id would give.
        order(
            f.db, {.id = "d-0004", .createdAt = at(3, 4), .serverId = "759", .number = "BE615648"},
            {{.productName = "شاي أخضر"}, {.productName = "Iced Tea"}, {.productName = "Tea Cup"}});
        QCOMPARE(f.ids({.search = search}), expected);
    }

    // A searched page holds the newest matching orders, in order, however
    // far apart they lie among the others: found through the lines' trigram
    // index, or by asking each order when the text is too short for it.
    void searchedPageIsTheNewestMatches_data() {
        // A trigram index holds runs of three characters, so "rose" can be looked up in it and
        // "ro" cannot. Both must give the same page.
        QTest::addColumn<QString>("search");
        QTest::newRow("narrowed by the index") << "rose";
        QTest::newRow("too short for the index") << "ro";
    }
    void searchedPageIsTheNewestMatches() {
        QFETCH(QString, search);
        Fixture f;
        // Orders a minute apart, of which 0, 7, 14, 21 and 28 hold "Rose Tea". "Rice" starts with
        // the same letter but holds neither search text, and the matches lie six orders apart, so
        // a page cut before the search is applied would come out short.
        for (int i = 0; i < 30; ++i)
            order(
                f.db,
                {.id = QStringLiteral("o-%1").arg(i, 2, 10, QChar('0')),
                 .createdAt = at(3, 1).addSecs(i * 60)},
                {{.productName = i % 7 == 0 ? QStringLiteral("Rose Tea") : QStringLiteral("Rice")},
                 {.productName = QStringLiteral("Salt")}});
        QStringList page;
        for (const OrderListRow& row : await(f.repository.getRows({.search = search}, {}, 3)))
            page << row.order.id;
        // A limit of three keeps the newest three of the five matches and leaves out o-07 and
        // o-00. The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(page, (QStringList{"o-28", "o-21", "o-14"}));
    }

    // Whichever way a text is asked (the lines' index, the product names
    // sold that hold it, or each order newest first), the orders and their
    // order are the plain query's, a page of three and the whole list.
    void searchesAreThePlainQuery() {
        Fixture f;
        // Names of one line each and names many lines hold; a name of two
        // characters; names inside others; a quote, "%" and "_" in names;
        // more names holding "q" than are looked up one by one; a name on
        // more lines than are read and sorted. A third of the orders are
        // known to the server.
        const QStringList names{"Oil",     "Soil bag", "Oil 5L", "Té",        "Jo\"s mix",
                                "50% off", "a_b",      "شاي",    "GREEN tea", "Tea"};
        // Each of the ten names falls on nine orders, while "Kumquat 0" to "Kumquat 89" are ninety
        // different names. With six "Salt" lines an order, that name alone is on 540 lines.
        for (int i = 0; i < 90; ++i) {
            QList<LineRecord> lines{{.productName = names[i % names.size()]},
                                    {.productName = QStringLiteral("Kumquat %1").arg(i)}};
            if (i == 0)
                lines.append({.productName = "Wax jar"});
            // More lines holding "salt" than are read and sorted.
            for (int k = 0; k < 6; ++k)
                lines.append({.productName = "Salt"});
            // Every third order gets a server id from 1000 up, so "104" is held by 1042, 1045 and
            // 1048, though no product name holds it.
            order(
                f.db,
                {.id = QStringLiteral("o-%1").arg(i, 3, 10, QChar('0')),
                 .createdAt = at(3, 1).addSecs(i * 60),
                 .serverId = i % 3 == 0 ? std::optional(QString::number(1000 + i)) : std::nullopt},
                lines);
        }
        // Gathers the texts that fail instead of stopping at the first, so one run names them all.
        QStringList differing;
        for (const QString search :
             {"w",  "wa", "W", "ax", "o", "oi", "Oil", "té",        "TÉ",   "é",  "\"", "o\"",
              "%",  "0%", "_", "a_", "j", "q",  "qu",  "kumquat 1", "salt", "sa", "lt", "ش",
              "شا", "zz", "e", "ea", "1", "0",  "-1",  "#O-01",     "#",    "#1", "104"}) {
            QStringList plain;
            // The text as it is looked for among numbers. It can come out empty, as for "#" alone,
            // and the query below has to cope with that.
            const QString number = document_numbers::saleSearch(search);
            // The slow but plain answer the repository is held to: ?1 is the pattern for product
            // names, ?2 the one for numbers and server ids. With no number text ?2 is null, and
            // LIKE against null is never true, so the names alone decide; "%%" in its place would
            // match every number. SQLite's LIKE folds only ASCII letters, so lowering the text
            // first is what lets "TÉ" find "Té". Orders of one moment are sorted by rowid, the
            // latest first.
            for (const ResultRow& row : await(f.db.customSelect(
                     "SELECT id FROM orders WHERE number LIKE ?2 OR server_id LIKE ?2 OR EXISTS "
                     "(SELECT 1 FROM order_items WHERE order_items.order_id = orders.id AND "
                     "product_name LIKE ?1) ORDER BY created_at DESC, rowid DESC",
                     {"%" + search.toLower() + "%",
                      number.isEmpty() ? SqlValue() : SqlValue("%" + number.toLower() + "%")})))
                plain << row.text("id");
            QStringList page;
            for (const OrderListRow& row : await(f.repository.getRows({.search = search}, {}, 3)))
                page << row.order.id;
            // Both the full list and a page of three are compared, since a limit may lead the
            // search down another path. With fewer than three matches mid() returns what there is.
            if (f.ids({.search = search}) != plain || page != plain.mid(0, 3))
                differing << search;
        }
        QCOMPARE(differing, QStringList());
    }

    // Orders sit on the first and last second of 5 March and on the seconds just outside it, so a
    // bound that is off by one second shows.
    void dateRangeTakesTheEndDayWhole() {
        Fixture f;
        order(f.db, {.id = "before", .createdAt = at(3, 4, 23, 59, 59)});
        order(f.db, {.id = "morning", .createdAt = at(3, 5, 0, 0, 0)});
        order(f.db, {.id = "night", .createdAt = at(3, 5, 23, 59, 59)});
        order(f.db, {.id = "after", .createdAt = at(3, 6, 0, 0, 0)});
        // One day as both start and end covers it from 00:00:00 to 23:59:59.
        QCOMPARE(f.ids({.start = QDate(2026, 3, 5), .end = QDate(2026, 3, 5)}),
                 (QStringList{"night", "morning"}));
        // A missing bound leaves that side open.
        QCOMPARE(f.ids({.start = QDate(2026, 3, 5)}), (QStringList{"after", "night", "morning"}));
        QCOMPARE(f.ids({.end = QDate(2026, 3, 4)}), QStringList{"before"});
    }

    // The filter matches the stored text letter for letter, so "Pending" is not found under
    // pending, although statusOf() would read it as that status.
    void statusIsComparedExactly() {
        Fixture f;
        order(f.db, {.id = "p", .status = "pending", .createdAt = at(3, 1)});
        order(f.db, {.id = "P", .status = "Pending", .createdAt = at(3, 2)});
        order(f.db, {.id = "c", .status = "confirmed", .createdAt = at(3, 3)});
        QCOMPARE(f.ids({.status = OrderStatus::pending}), QStringList{"p"});
        // The empty search must not get in the way of the status filter.
        QCOMPARE(f.ids({.search = "", .status = OrderStatus::confirmed}), QStringList{"c"});
    }

    // A stored status is read in any letter case; what an order offers
    // follows the status read, and a text of no status offers nothing.
    void statusesAreReadInAnyCase_data() {
        // `stored` is the raw text of the order and `read` the wire text of the status understood,
        // empty when there is none. `changes` holds the statuses offered, in the order they are
        // offered.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("refund");
        QTest::newRow("pending") << "pending"
                                 << "pending" << QStringList{"confirmed", "cancelled"} << false;
        QTest::newRow("confirmed in capitals")
            << "Confirmed"
            << "confirmed" << QStringList{"delivered", "cancelled"} << true;
        QTest::newRow("delivered") << "DELIVERED"
                                   << "delivered" << QStringList{} << true;
        // A sale completed at the till is offered neither a change nor a refund here, unlike a
        // delivered one, which is offered the refund.
        QTest::newRow("completed at the till") << "completed"
                                               << "completed" << QStringList{} << false;
        QTest::newRow("refunded") << "Refunded"
                                  << "refunded" << QStringList{} << false;
        QTest::newRow("unknown") << "On Hold"
                                 << "" << QStringList{} << false;
    }
    void statusesAreReadInAnyCase() {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        QFETCH(QStringList, changes);
        QFETCH(bool, refund);
        Order order;
        order.orderStatus = stored;
        const std::optional<OrderStatus> status = OrderRepository::statusOf(order);
        // A text of no status gives no value, turned into a null QString here; Qt compares that as
        // equal to the table's "".
        QCOMPARE(status ? statusWire(*status) : QString(), read);
        QStringList offered;
        for (const OrderStatus next : allowedStatusChanges(status))
            offered << statusWire(next);
        QCOMPARE(offered, changes);
        QCOMPARE(offersRefund(status), refund);
    }

    // Five orders share one second, so the time alone cannot sort them. The test holds the
    // repository to one fixed order for such ties, whether the whole list is read or a part of it.
    void pagesFollowTheKeyAcrossOrdersOfOneSecond() {
        Fixture f;
        for (int i = 0; i < 5; ++i)
            order(f.db, {.id = QStringLiteral("same-%1").arg(i), .createdAt = at(3, 2)});
        order(f.db, {.id = "newest", .createdAt = at(3, 3)});
        // The unlimited list serves as the reference for the window below.
        const QList<OrderListRow> all = await(f.repository.getRows({}, {}, std::nullopt));
        QCOMPARE(all.size(), 6);
        QCOMPARE(all.first().order.id, QStringLiteral("newest"));
        // A window from a key holds every order of that second, in the same order.
        const QList<OrderListRow> window =
            await(f.repository.getRows({}, {.from = toSql(at(3, 2)), .to = {}}, std::nullopt));
        // The bound is inclusive and the list runs on to older orders from it: all but "newest"
        // come back, row for row.
        QCOMPARE(window, all.mid(1));
    }

    // When today has no orders the figures are those of the whole month. The rows put orders on
    // the edges of the day and of the month, with today being 10 March.
    void todayStatsFallBackToTheMonth_data() {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QList<QDateTime>>("times");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("average");
        // The refund takes its amount back but is no order.
        QTest::newRow("a sale and a refund today")
            << QList<double>{100, -30} << QList<QDateTime>{at(3, 10, 0), at(3, 10, 23, 59, 59)} << 1
            << 70.0 << 70.0;
        // Nothing falls on 10 March, so the month answers: 40 + 20 = 60 over two orders, 30 each.
        // The order of 11 March counts though it lies after the clock's time; the 500 of 28
        // February does not.
        QTest::newRow("tomorrow and last month are not today, the month is")
            << QList<double>{40, 20, 500}
            << QList<QDateTime>{at(3, 1, 8), at(3, 11, 0), at(2, 28, 23, 59, 59)} << 2 << 60.0
            << 30.0;
        QTest::newRow("today wins over the month")
            << QList<double>{40, 25} << QList<QDateTime>{at(3, 1), at(3, 10, 9)} << 1 << 25.0
            << 25.0;
        // With no order to divide by, the average must come out as 0.
        QTest::newRow("nothing this month")
            << QList<double>{9} << QList<QDateTime>{at(2, 27)} << 0 << 0.0 << 0.0;
    }
    // Amounts and times are paired by position, so both lists of a row need the same length.
    void todayStatsFallBackToTheMonth() {
        QFETCH(QList<double>, amounts);
        QFETCH(QList<QDateTime>, times);
        QFETCH(int, count);
        QFETCH(double, total);
        QFETCH(double, average);
        Fixture f;
        // The status stays "completed" even for the amount of -30, so in the first row it is the
        // negative amount that keeps the order out of the count: 100 - 30 = 70 over one order.
        for (int i = 0; i < amounts.size(); ++i)
            order(f.db, {.amount = amounts[i], .createdAt = times[i]});
        const TodayOrderStats stats = await(f.repository.getTodayStats());
        QCOMPARE(stats.orderCount, count);
        QCOMPARE(stats.totalAmount, total);
        QCOMPARE(stats.averageAmount, average);
    }

    // The list's figures: today's while nothing narrows the list; narrowed,
    // those of the orders it shows, whenever made, counted as every sales
    // figure counts them: a cancelled order and a refund's row are no
    // orders, the refund's amount and the shown orders' approved returns
    // are taken back.
    void listFiguresCountTheOrdersShown_data() {
        QTest::addColumn<OrderFilter>("filter");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("average");
        // Of 10 March are the sale of 100 and the refund of 20, which makes 80 over one order.
        QTest::newRow("nothing narrows: today's") << OrderFilter{} << 1 << 80.0 << 80.0;
        // Shown are 40, 100, the cancelled 60 and the refund of -20. The cancelled one adds
        // nothing and the approved return takes 15: 40 + 100 - 20 - 15 = 105, over two orders
        // 52.5.
        QTest::newRow("a product searched") << OrderFilter{.search = "tea"} << 2 << 105.0 << 52.5;
        // The draft return of 5 against this order is not taken back, so the 25 stays whole.
        QTest::newRow("an id searched") << OrderFilter{.search = "0002"} << 1 << 25.0 << 25.0;
        QTest::newRow("a text too short for the index")
            << OrderFilter{.search = "f"} << 1 << 25.0 << 25.0;
        QTest::newRow("found nowhere") << OrderFilter{.search = "milk"} << 0 << 0.0 << 0.0;
        // The refund's row is all that is shown, so the total goes below zero while the count, and
        // with it the average, stays at 0.
        QTest::newRow("a search and a status")
            << OrderFilter{.search = "tea", .status = OrderStatus::refunded} << 0 << -20.0 << 0.0;
        QTest::newRow("a status") << OrderFilter{.status = OrderStatus::pending} << 1 << 25.0
                                  << 25.0;
        QTest::newRow("cancelled orders count nothing")
            << OrderFilter{.status = OrderStatus::cancelled} << 0 << 0.0 << 0.0;
        // 40 less the approved 15, plus 25, makes 50 over two orders.
        QTest::newRow("dates") << OrderFilter{.start = QDate(2026, 3, 1), .end = QDate(2026, 3, 2)}
                               << 2 << 50.0 << 25.0;
    }
    void listFiguresCountTheOrdersShown() {
        QFETCH(OrderFilter, filter);
        QFETCH(int, count);
        QFETCH(double, total);
        QFETCH(double, average);
        Fixture f;
        order(f.db, {.id = "a-0001", .amount = 40, .createdAt = at(3, 1)},
              {{.productName = "Green Tea"}});
        order(f.db, {.id = "b-0002", .amount = 25, .status = "pending", .createdAt = at(3, 2)},
              {{.productName = "Coffee"}});
        order(f.db, {.id = "c-0003", .amount = 60, .status = "cancelled", .createdAt = at(3, 3)},
              {{.productName = "Tea"}});
        order(f.db, {.id = "d-0004", .amount = 100, .createdAt = at(3, 10, 9)},
              {{.productName = "Iced Tea"}});
        // Written by hand rather than through refund() to fix its id and its time. The "refund:"
        // prefix in the customer id is what ties it to the sale d-0004.
        order(f.db,
              {.id = "r-0005",
               .amount = -20,
               .status = "refunded",
               .createdAt = at(3, 10, 11),
               .customerId = QStringLiteral("refund:d-0004")},
              {{.productName = "Iced Tea", .quantity = -1, .price = 20}});
        // Adds a return of a sale with just the fields these figures depend on; the same text
        // serves for both of the first two arguments.
        const auto salesReturn = [&](const QString& id, const QString& orderId, double amount,
                                     const QString& status) {
            auto row = SalesReturnsCompanion::insert(id, id, at(3, 2));
            row.orderId = orderId;
            row.status = status;
            row.totalAmount = amount;
            await(f.db.insert(f.db.salesReturns(), row));
        };
        // These two differ in status so that the table can tell an approved return, which lowers
        // the totals, from a draft, which does not.
        salesReturn("SR-1", "a-0001", 15, "approved");
        salesReturn("SR-2", "b-0002", 5, "draft");
        const TodayOrderStats stats = await(f.repository.getListStats(filter));
        QCOMPARE(stats.orderCount, count);
        QCOMPARE(stats.totalAmount, total);
        QCOMPARE(stats.averageAmount, average);
    }

    // A card shows the quantity sold, the name of the first line and the profit, all drawn from
    // the order's lines.
    void cardFiguresComeFromTheLines() {
        Fixture f;
        // 3 × 10 sold at a cost of 6 with 3 off the line: 30 − 18 − 3.
        const QString sale =
            order(f.db, {.createdAt = at(3, 1)},
                  {{.productName = "First",
                    .quantity = 3,
                    .price = 10,
                    .purchasePrice = 6,
                    .discount = 3},
                   {.productName = "Second", .quantity = 0.5, .price = 4, .purchasePrice = 4}});
        const QString empty = order(f.db, {.createdAt = at(3, 2)});
        // The quantity is given as positive, since refund() turns it negative.
        const QString back = refund(f.db, sale, {{.quantity = 1, .price = 10, .purchasePrice = 6}});
        const QList<OrderListRow> rows = await(f.repository.getRows({}, {}, std::nullopt));
        QHash<QString, OrderCardFigures> figures;
        for (const OrderListRow& row : rows)
            figures.insert(row.order.id, row.figures);
        // The second line adds 0.5 to the quantity and nothing to the profit, as it was sold at
        // its cost: 3 + 0.5 = 3.5, and 9 + 0 = 9.
        QCOMPARE(figures[sale], (OrderCardFigures{3.5, QStringLiteral("First"), 9.0}));
        // An order without lines still has a row, with the default figures.
        QCOMPARE(figures[empty], OrderCardFigures{});
        // One unit back gives up its price and regains its cost: -10 + 6 = -4.
        QCOMPARE(figures[back], (OrderCardFigures{-1.0, QStringLiteral("Tea"), -4.0}));
    }

    // Tax and discount come from the lines when these hold some, otherwise from the order; the two
    // are not added together.
    void billingTakesLineTotalsOrTheOrders() {
        Order order;
        order.totalTax = 15;
        order.totalDiscount = 4;
        order.couponDiscount = 2;
        order.orderAmount = 99;
        OrderItem line;
        line.quantity = 2;
        line.price = 10;
        line.purchasePrice = 7;
        // The line has neither tax nor discount, so the order's 15 and 4 stand. The profit is 2 ×
        // (10 - 7) = 6, which the order's own discount does not lower, and the 99 is the order's
        // amount as stored.
        QCOMPARE(orderBilling(order, {line}), (OrderBilling{20, 15, 4, 2, 99, 6}));
        line.tax = 3;
        line.discount = 1;
        // Now the line's 3 and 1 replace the order's. The tax is that of the whole line, so it is
        // not multiplied by the quantity, and the line's discount lowers the profit to 5.
        QCOMPARE(orderBilling(order, {line}), (OrderBilling{20, 3, 1, 2, 99, 5}));
    }

    // Quantities are summed over all lines and all refunds for each product, variant and unit, and
    // a sale is fully refunded once every such sum has come back.
    void isFullyRefundedComparesEachProductVariantAndUnit_data() {
        QTest::addColumn<QList<LineRecord>>("sold");
        QTest::addColumn<QList<QList<LineRecord>>>("refunds");
        QTest::addColumn<bool>("expected");
        const LineRecord tea{.productId = "tea", .quantity = 3};
        // A sale that has no lines is not fully refunded, even with a refund pointing at it.
        QTest::newRow("no lines") << QList<LineRecord>{}
                                  << QList<QList<LineRecord>>{{{.productId = "tea"}}} << false;
        QTest::newRow("no refunds")
            << QList<LineRecord>{tea} << QList<QList<LineRecord>>{} << false;
        QTest::newRow("two of three")
            << QList<LineRecord>{tea}
            << QList<QList<LineRecord>>{{{.productId = "tea", .quantity = 2}}} << false;
        QTest::newRow("two, then one")
            << QList<LineRecord>{tea}
            << QList<QList<LineRecord>>{{{.productId = "tea", .quantity = 2}},
                                        {{.productId = "tea", .quantity = 1}}}
            << true;
        // 3 + 2 = 5 were sold. Comparing line by line would find the 3 returned enough for either
        // line, so the sums have to be compared.
        QTest::newRow("two lines of one product, three back")
            << QList<LineRecord>{tea, {.productId = "tea", .quantity = 2}}
            << QList<QList<LineRecord>>{{{.productId = "tea", .quantity = 3}}} << false;
        QTest::newRow("two lines of one product, five back")
            << QList<LineRecord>{tea, {.productId = "tea", .quantity = 2}}
            << QList<QList<LineRecord>>{{{.productId = "tea", .quantity = 5}}} << true;
        // As many shirts came back as were sold, 3 in all, but none of them blue.
        QTest::newRow("the other variant is still sold")
            << QList<LineRecord>{{.productId = "shirt", .quantity = 2, .variantId = "red"},
                                 {.productId = "shirt", .quantity = 1, .variantId = "blue"}}
            << QList<QList<LineRecord>>{{{.productId = "shirt", .quantity = 3, .variantId = "red"}}}
            << false;
        QTest::newRow("both variants back")
            << QList<LineRecord>{{.productId = "shirt", .quantity = 2, .variantId = "red"},
                                 {.productId = "shirt", .quantity = 1, .variantId = "blue"}}
            << QList<QList<LineRecord>>{{{.productId = "shirt", .quantity = 2, .variantId = "red"},
                                         {.productId = "shirt",
                                          .quantity = 1,
                                          .variantId = "blue"}}}
            << true;
        // One product sold in two units, to show that pieces do not count towards the box.
        const LineRecord box{.productId = "tuna", .quantity = 1, .unitId = "box"};
        const LineRecord pieces{.productId = "tuna", .quantity = 3, .unitId = "piece"};
        QTest::newRow("pieces back, the box is not")
            << QList<LineRecord>{box, pieces}
            << QList<QList<LineRecord>>{{{.productId = "tuna", .quantity = 3, .unitId = "piece"}}}
            << false;
        QTest::newRow("the box and the pieces back")
            << QList<LineRecord>{box, pieces} << QList<QList<LineRecord>>{{box, pieces}} << true;
    }
    void isFullyRefundedComparesEachProductVariantAndUnit() {
        QFETCH(QList<LineRecord>, sold);
        QFETCH(QList<QList<LineRecord>>, refunds);
        QFETCH(bool, expected);
        Fixture f;
        const QString sale = order(f.db, {.status = "delivered"}, sold);
        // Each list becomes a refund order of its own, which is why the number of refunds found
        // must equal the number of lists.
        for (const QList<LineRecord>& lines : refunds)
            refund(f.db, sale, lines);
        QCOMPARE(await(f.refunds.isFullyRefunded(sale)), expected);
        QCOMPARE(await(f.refunds.getRefundsForOrder(sale)).size(), refunds.size());
    }

    void updateStatusStoresAndQueuesInOneGo_data() {
        // `target` is the id the request's address ends with: the server's own when the order has
        // one, otherwise the local id.
        QTest::addColumn<std::optional<QString>>("serverId");
        QTest::addColumn<QString>("target");
        QTest::newRow("known to the server") << std::optional<QString>("57") << "57";
        QTest::newRow("not yet sent") << std::optional<QString>() << "order-local";
    }
    void updateStatusStoresAndQueuesInOneGo() {
        QFETCH(std::optional<QString>, serverId);
        QFETCH(QString, target);
        Fixture f;
        // The helper stores orders as synced, so finding `synced` false below proves that the
        // update cleared it.
        order(f.db, {.id = "order-local", .amount = 12, .status = "pending", .serverId = serverId});
        await(f.repository.updateStatus("order-local", OrderStatus::confirmed));
        const Order stored = *await(f.repository.getById("order-local"));
        QCOMPARE(stored.orderStatus, QStringLiteral("confirmed"));
        QCOMPARE(stored.synced, false);
        // The amount is checked to show that changing the status leaves the rest of the order
        // alone.
        QCOMPARE(stored.orderAmount, 12.0);
        const QList<SyncQueueData> queued = f.queued();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].entityType, QStringLiteral("order"));
        // The queue entry is tied to the local id in both rows, even where the address uses the
        // server's.
        QCOMPARE(queued[0].entityId, QStringLiteral("order-local"));
        QCOMPARE(queued[0].operation, QStringLiteral("update"));
        QCOMPARE(queued[0].method, QStringLiteral("PUT"));
        QCOMPARE(queued[0].endpoint, QStringLiteral("/order/details/") + target);
        // The body carries the new status and no other field of the order.
        QCOMPARE(queued[0].payload, QStringLiteral(R"({"order_status":"confirmed"})"));
        QCOMPARE(queued[0].priority, 1);
    }

    // The exception has to leave no queue entry behind, or a change to an order that does not
    // exist would be sent.
    void updateStatusOfAnUnknownOrderQueuesNothing() {
        Fixture f;
        QVERIFY_THROWS_EXCEPTION(NotFoundError,
                                 await(f.repository.updateStatus("gone", OrderStatus::confirmed)));
        QVERIFY(f.queued().isEmpty());
    }

    // An order may name its customer by local id or by server id, so both must lead to the name.
    void customerNameByLocalThenServerId() {
        Fixture f;
        auto local = ContactsCompanion::insert("c-local", "Huda");
        await(f.db.insert(f.db.contacts(), local));
        auto pulled = ContactsCompanion::insert("c-pulled", "Omar");
        pulled.serverId = QStringLiteral("31");
        await(f.db.insert(f.db.contacts(), pulled));
        QCOMPARE(await(f.repository.getCustomerName("c-local")), std::optional<QString>("Huda"));
        QCOMPARE(await(f.repository.getCustomerName("31")), std::optional<QString>("Omar"));
        // A refund keeps a text of this form in place of a customer id, and an order may hold an
        // empty one; both give no name rather than an error.
        QCOMPARE(await(f.repository.getCustomerName("refund:x")), std::optional<QString>());
        QCOMPARE(await(f.repository.getCustomerName("")), std::optional<QString>());
    }

    // A return counts in base units: a line's quantity is multiplied by its conversion factor, and
    // its prices are spread over the units that result.
    void returnLinesEnterInBaseUnits() {
        OrderItem box;
        box.productId = "tuna";
        box.variantId = QStringLiteral("spicy");
        box.productName = "Tuna";
        box.quantity = 2;
        box.price = 24;
        box.purchasePrice = 12;
        box.tax = 3;
        box.discount = 1;
        box.unitId = QStringLiteral("box");
        box.conversionFactor = 12;
        // Without a factor a unit counts as one, whatever `unitId` says, so 1.5 stays 1.5.
        OrderItem piece = box;
        piece.variantId.reset();
        piece.quantity = 1.5;
        piece.conversionFactor.reset();
        OrderItem refunded = piece;
        refunded.quantity = -1;
        const QList<ReturnItemInput> lines = returnLinesFromOrder({box, piece, refunded});
        // The line of negative quantity was itself a refund and offers nothing to return.
        QCOMPARE(lines.size(), 2);
        // Each keeps the tax its units were sold with.
        // Each unit at the price it was sold at: the discount stored is the
        // whole line's, spread over its units.
        QCOMPARE(lines[0], (ReturnItemInput{"tuna", QStringLiteral("spicy"), "Tuna", 24,
                                            (24.0 * 2 - 1) / 24, 1, 3, 0, std::nullopt, 0.125}));
        QCOMPARE(lines[0].quantity * lines[0].unitPrice, box.quantity * box.price - box.discount);
        QCOMPARE(lines[1], (ReturnItemInput{"tuna", std::nullopt, "Tuna", 1.5,
                                            (24.0 * 1.5 - 1) / 1.5, 12, 3, 0, std::nullopt, 2.0}));

        // What is left of each of the goods, given to its lines in order: a
        // line offers it, at its tax, as the most it may take; a line with
        // nothing left is left out.
        OrderItem second = box;
        second.quantity = 1;
        // 30 spicy units are left for two lines that sold 24 and 12. The first takes its 24 and
        // the second the remaining 6; the goods without a variant have none left, so `piece` drops
        // out.
        const QList<ReturnItemInput> left = returnLinesFromOrder(
            {box, second, piece},
            QHash<QString, double>{{saleTakeBack::goodsKey("tuna", QStringLiteral("spicy")), 30},
                                   {saleTakeBack::goodsKey("tuna", std::nullopt), 0}});
        QCOMPARE(left.size(), 2);
        QCOMPARE(left[0].quantity, 24.0);
        QCOMPARE(left[0].most, std::optional(24.0));
        QCOMPARE(left[1].quantity, 6.0);
        QCOMPARE(left[1].most, std::optional(6.0));
        QCOMPARE(left[1].tax, 1.5); // 6 of 12 units sold with 3
    }

    // Returns taken one after another from a sold line give back its whole
    // tax to the cent: each takes the line's tax up to its last unit less the
    // tax up to its first, never its own units' tax rounded on its own.
    void takeBacksTogetherGiveBackTheLinesTax_data() {
        // `takes` are the units returned each time and `taxes` what each return must give back, in
        // the same order.
        QTest::addColumn<double>("unitTax");
        QTest::addColumn<QList<double>>("takes");
        QTest::addColumn<QList<double>>("taxes");
        // 4 colas at 6.50 with 15 %: 3.90 of tax; one, then three.
        QTest::newRow("1 then 3") << 0.975 << QList<double>{1, 3} << QList<double>{0.98, 2.92};
        QTest::newRow("3 then 1") << 0.975 << QList<double>{3, 1} << QList<double>{2.93, 0.97};
        // Rounded up to each unit the tax runs 0.98, 1.95, 2.93, 3.90, and the steps between these
        // are the values expected. Rounding 0.975 four times on its own would give back 3.92.
        QTest::newRow("one by one")
            << 0.975 << QList<double>{1, 1, 1, 1} << QList<double>{0.98, 0.97, 0.98, 0.97};
        QTest::newRow("all at once") << 0.975 << QList<double>{4} << QList<double>{3.90};
        QTest::newRow("thirds of 1.00")
            << 1.0 / 3 << QList<double>{1, 1, 1} << QList<double>{0.33, 0.34, 0.33};
    }

    void takeBacksTogetherGiveBackTheLinesTax() {
        QFETCH(double, unitTax);
        QFETCH(QList<double>, takes);
        QFETCH(QList<double>, taxes);
        double before = 0.0;
        double total = 0.0;
        for (qsizetype i = 0; i < takes.size(); ++i) {
            // `before` has to hold the units of all earlier returns, because the tax due is the
            // difference between two rounded running sums.
            const double tax = saleTakeBackTax(unitTax, before, takes[i], 2);
            QCOMPARE(tax, taxes[i]);
            before += takes[i];
            total += tax;
        }
        // Rounds the sum as well, since adding cents as doubles can leave a tiny remainder.
        QCOMPARE(money::roundedTo(total, 2), money::roundedTo(before * unitTax, 2));
    }

    // A sale loaded after part of it went back offers the rest at the rest
    // of its tax, and lowering the quantity keeps to the same share.
    void aLoadedLineOffersTheRestOfItsTax() {
        OrderItem cola;
        cola.id = QStringLiteral("l-1");
        cola.orderId = QStringLiteral("o-1");
        cola.productId = QStringLiteral("cola");
        cola.productName = QStringLiteral("Cola");
        cola.quantity = 4;
        cola.price = 6.5;
        cola.tax = 3.9;
        // Three of the four colas are still to be returned; the last argument is the number of
        // decimals the tax is rounded to.
        const QList<ReturnItemInput> lines = returnLinesFromOrder(
            {cola}, QHash<QString, double>{{saleTakeBack::goodsKey("cola", std::nullopt), 3}}, 2);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].quantity, 3.0);
        QCOMPARE(lines[0].takenBefore, 1.0);
        // The whole tax of 3.90 less the 0.98 that went with the first unit.
        QCOMPARE(lines[0].tax, 2.92);
        ReturnItemsNotifier items;
        items.addItem(lines[0]);
        // The new tax depends on how many units went back earlier, so `takenBefore` has to travel
        // with the line into the notifier.
        items.setQuantity(0, 2);
        QCOMPARE(items.items()[0].tax, 1.95); // 2.93 up to the third unit, less 0.98
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it for its
// signals and slots to be defined.
LUMORA_TEST_GUILESS_MAIN(TestOrderRepository)
#include "tst_order_repository.moc"
