// A role reaches only the screens of its modules: every route against the
// demo shop's two roles, the not-found page for a route refused, and the
// narrow window's bottom bar and point-of-sale button for a till-only role.

#include "app/not_found_page.h"
#include "app/shell/main_shell.h"
#include "core/router/route_table.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include <QPushButton>

namespace {

const QString administrator = R"({"id":1,"role_id":1})";
// The demo shop's cashier.
const QString cashier =
    R"({"id":2,"role_id":2,"role":{"modules":["dashboard","pos","order","product","contact"]}})";
// Must list the same modules as the JSON above: the profile decides what the app opens, and this
// list decides what the rows expect. A change to one alone makes rows fail.
const QList<ModulePermission> cashierModules{ModulePermission::dashboard, ModulePermission::pos,
                                             ModulePermission::order, ModulePermission::product,
                                             ModulePermission::contact};

// Fills each ":" segment of the route's path with "1" so that a route with parameters gets a
// concrete location. A path such as /x/:id gives the parameter id = 1, and locationFor() builds
// the location from the route's name.
QString locationOf(const RouteDefinition& route) {
    QHash<QString, QString> params;
    for (const QString& segment : route.path.split(u'/'))
        if (segment.startsWith(u':'))
            params.insert(segment.mid(1), QStringLiteral("1"));
    return locationFor(route.name, params);
}

} // namespace

class TestRouteAccess : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> fixture;
    std::unique_ptr<LumoraApp> root;

    // Puts the profile into the fixture directly, without a server. The width matters to the
    // layout: 900 by default, while the till-only test passes 500 to get the narrow window.
    void signIn(const QString& profile, int width = 900) {
        fixture = std::make_unique<AppFixture>();
        fixture->addFeatures();
        fixture->signIn(profile);
        root = std::make_unique<LumoraApp>(fixture->ctx());
        root->resize(width, 700);
        root->show();
    }

private slots:
    void cleanup() {
        // The window was built on the fixture's context, so it has to go first.
        root.reset();
        fixture.reset();
    }

    // Builds two rows for each route that lies in the shell and has a screen in the fixture. The
    // administrator's row expects it open; the cashier's expects it open if the route has no
    // module or a module in cashierModules. A voucher route, for example, gives true for the first
    // and false for the second.
    void everyRouteForBothDemoRoles_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("open");
        AppFixture probe;
        // hasScreen() also depends on the role. The probe holds the administrator's profile so
        // that the filter below drops routes without a screen and not those a lesser role is
        // refused.
        probe.holdAdministratorProfile();
        probe.addFeatures();
        for (const RouteDefinition& route : routeTable()) {
            const QString location = locationOf(route);
            if (!route.inShell || !probe.router().hasScreen(location))
                continue;
            const std::optional<ModulePermission> module = routeModule(route.name);
            QTest::newRow(qPrintable("administrator " + route.name))
                << administrator << location << true;
            QTest::newRow(qPrintable("cashier " + route.name))
                << cashier << location << (!module || cashierModules.contains(*module));
        }
    }
    void everyRouteForBothDemoRoles() {
        QFETCH(QString, profile);
        QFETCH(QString, location);
        QFETCH(bool, open);
        if (!fixture)
            signIn(profile);
        else
            awaitTask(fixture->ctx().profile().setFromApiResponse(
                parseJson(profile.toUtf8()).toObject()));
        QCOMPARE(fixture->router().hasScreen(location), open);
    }

    void everyShellRouteNamesItsModuleOrNone() {
        // The frame's own pages stand open to every signed-in user; the rest
        // belong to a module.
        const QStringList open{"more"};
        // Reads the table alone, with no app built. A new shell route without a module fails here
        // until it is given one or its name is added to the list above.
        for (const RouteDefinition& route : routeTable())
            if (route.inShell && !open.contains(route.name))
                QVERIFY2(routeModule(route.name), qPrintable(route.name));
    }

    void aRefusedRouteShowsTheNotFoundPage() {
        signIn(cashier);
        fixture->router().go("/returns/sales/create");
        // The not-found page replaces the shell instead of appearing inside it. Going to /orders,
        // which the cashier may open, must then bring the shell back.
        QTRY_VERIFY(root->shell() == nullptr);
        QVERIFY(qobject_cast<NotFoundPage*>(root->currentPage()));
        fixture->router().go("/orders");
        QTRY_VERIFY(root->shell());
    }

    // At a width of 500 the role with "pos" alone must not see the item bottomNav1, and the router
    // must agree: /orders and /service-items are refused, while /pos and /more, which needs no
    // module, stay open.
    void tillOnlyRoleSeesOnlyItsWay() {
        signIn(R"({"id":3,"role_id":7,"role":{"modules":["pos"]}})", 500);
        fixture->router().go("/pos");
        QTRY_VERIFY(root->shell());
        QVERIFY(!findVisible<QWidget>(root.get(), "bottomNav1"));
        QVERIFY(!fixture->router().hasScreen("/orders"));
        QVERIFY(!fixture->router().hasScreen("/service-items"));
        QVERIFY(fixture->router().hasScreen("/pos"));
        QVERIFY(fixture->router().hasScreen("/more"));
    }
};

LUMORA_TEST_MAIN(TestRouteAccess)
#include "tst_route_access.moc"
