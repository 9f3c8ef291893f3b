/*
 * Checks the route table in both directions: matchLocation turns a location into a route name with
 * its path parameters, query and extra, and locationFor builds a location from a name and
 * parameters. The table itself is checked first for its size and for unique names. The matching
 * cases then run once per data row, and an id holding a slash is taken through both functions to
 * show that it comes back unchanged.
 */
#include "core/router/route_table.h"
#include "support/test_main.h"

#include <QTest>

class TestRouteTable : public QObject {
    Q_OBJECT
private slots:
    void tableHoldsEveryRouteOnce() {
        // Six routes outside the shell and 85 inside it. Adding a route means changing this sum,
        // and the 6 below too if the route is outside the shell.
        QCOMPARE(routeTable().size(), 6 + 85);
        QSet<QString> names;
        for (const RouteDefinition& route : routeTable())
            names.insert(route.name);
        // The set drops repeated names, so equal sizes mean that no name occurs twice.
        QCOMPARE(names.size(), routeTable().size());
        int topLevel = 0;
        for (const RouteDefinition& route : routeTable())
            topLevel += route.inShell ? 0 : 1;
        QCOMPARE(topLevel, 6);
    }

    void matching_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("params");
        QTest::newRow("cold start") << "/"
                                    << "splash" << QStringList{};
        // "new" would also fit the id segment of the voucher route, so the literal path has to
        // win.
        QTest::newRow("literal before id") << "/vouchers/new"
                                           << "journal-entry" << QStringList{};
        QTest::newRow("quick receipt") << "/vouchers/quick-receipt"
                                       << "quick-receipt" << QStringList{};
        QTest::newRow("voucher id") << "/vouchers/v-1"
                                    << "voucher-detail" << QStringList{"id=v-1"};
        QTest::newRow("new purchase order") << "/purchase-orders/new"
                                            << "purchase-order-new" << QStringList{};
        QTest::newRow("purchase order id") << "/purchase-orders/p1"
                                           << "purchase-order-detail" << QStringList{"id=p1"};
        QTest::newRow("sales return create") << "/returns/sales/create"
                                             << "sales-return-create" << QStringList{};
        QTest::newRow("print settings over the settings") << "/settings/print"
                                                          << "print-settings" << QStringList{};
        QTest::newRow("account edit") << "/accounts/edit/a-7"
                                      << "account-edit" << QStringList{"id=a-7"};
        // The path gives the payroll id first, but parameters are written as key=value and sorted,
        // so contactId comes first here.
        QTest::newRow("payslip keeps both")
            << "/hr/payslip/P/C"
            << "hr-payslip" << QStringList{"contactId=C", "payrollId=P"};
        QTest::newRow("query ignored for matching") << "/scanner?mode=stockTake"
                                                    << "scanner" << QStringList{};
        QTest::newRow("trailing slash") << "/orders/"
                                        << "orders" << QStringList{};
        QTest::newRow("sync log") << "/settings/sync-log"
                                  << "sync-log" << QStringList{};
    }
    void matching() {
        QFETCH(QString, location);
        QFETCH(QString, name);
        QFETCH(QStringList, params);
        const auto match = matchLocation(location);
        // Stops the test on a location without a match, before the result is dereferenced.
        QVERIFY(match);
        QCOMPARE(match->name(), name);
        QStringList got;
        for (auto it = match->params.cbegin(); it != match->params.cend(); ++it)
            got.append(it.key() + "=" + it.value());
        got.sort();
        QCOMPARE(got, params);
    }

    void unknownPathsDoNotMatch() {
        QVERIFY(!matchLocation("/nowhere"));
        // The path begins like a known route but has more segments than it takes, and a partial
        // match does not count.
        QVERIFY(!matchLocation("/orders/1/2/3"));
    }

    void queryAndExtraTravelWithTheMatch() {
        const auto match = matchLocation("/scanner?mode=stockTake", QVariant("extra"));
        QCOMPARE(match->query.queryItemValue("mode"), "stockTake");
        QCOMPARE(match->extra.toString(), "extra");
    }

    void locationsAreBuiltFromNames() {
        QCOMPARE(locationFor("hr-payslip", {{"payrollId", "P"}, {"contactId", "C"}}),
                 "/hr/payslip/P/C");
        // An identifier is one segment, whatever it holds.
        QCOMPARE(locationFor("order-details", {{"id", "a/b"}}), "/orders/a%2Fb");
        // The encoded slash does not split the segment while matching, and is decoded only in the
        // parameter.
        QCOMPARE(matchLocation("/orders/a%2Fb")->param("id"), "a/b");
        QUrlQuery query;
        query.addQueryItem("mode", "pos");
        QCOMPARE(locationFor("scanner", {}, query), "/scanner?mode=pos");
        // A missing path parameter gives an empty location, the same answer as an unknown name.
        QVERIFY(locationFor("order-details").isEmpty());
        QVERIFY(locationFor("no-such-route").isEmpty());
    }
};

LUMORA_TEST_GUILESS_MAIN(TestRouteTable)
#include "tst_route_table.moc"
