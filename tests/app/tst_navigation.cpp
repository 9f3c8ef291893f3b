// Every screen is reached from the shell and left again: the menus lead to
// each module at a wide and a narrow width, every pushed screen shows a back
// arrow at its title's leading edge, and the arrow, Escape, Alt with the
// arrow against the reading direction and the mouse's back button pop it,
// whether it was pushed or put in the place of the screen on top (a form's
// page opened once it is saved).

#include "app/not_found_page.h"
#include "app/shell/main_shell.h"
#include "core/router/route_table.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QToolButton>

namespace {

const QString administrator = R"({"id":1,"f_name":"Sara","l_name":"Admin","role_id":1})";

// The location of a route with its parameters filled in.
QString locationOf(const RouteDefinition& route) {
    QHash<QString, QString> params;
    for (const QString& segment : route.path.split(u'/'))
        if (segment.startsWith(u':'))
            params.insert(segment.mid(1), QStringLiteral("1"));
    return locationFor(route.name, params);
}

// The routes a signed-in user reaches from the shell: every route inside it
// and the top-level screens pushed over it.
QStringList shellRouteNames(const Router& router) {
    QStringList names;
    for (const RouteDefinition& route : routeTable()) {
        const QString location = locationOf(route);
        if ((route.inShell || route.name == QLatin1String("scanner")) && !location.isEmpty() &&
            router.hasScreen(location))
            names.append(route.name);
    }
    return names;
}

QString routeNameAt(const QString& location) {
    const auto match = matchLocation(location);
    return match ? match->name() : QString();
}

// The visible ways back in the window: the frame's arrow or a screen's own.
QList<QToolButton*> visibleBackControls(QWidget* root) {
    QList<QToolButton*> found;
    for (QToolButton* button : root->findChildren<QToolButton*>()) {
        const QString name = button->objectName();
        if ((name == QLatin1String("backArrow") || name == QLatin1String("backButton")) &&
            button->isVisible())
            found.append(button);
    }
    return found;
}

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> fixture;
    std::unique_ptr<LumoraApp> root;

    void open(int width, const QString& language = QStringLiteral("en")) {
        root.reset();
        fixture.reset();
        fixture = std::make_unique<AppFixture>(language);
        fixture->addFeatures();
        fixture->signIn(administrator);
        root = std::make_unique<LumoraApp>(fixture->ctx());
        root->resize(width, 760);
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root.get()));
        fixture->router().go(QStringLiteral("/dashboard"));
        QVERIFY(root->shell());
    }

    Router& router() { return fixture->router(); }

    // Deletes the screens left, as the application's event loop does between
    // two clicks. Without a loop they pile up: every page switch walks them
    // (updates held while the shell changes its child) and each widget
    // deleted searches the posted events of all of them.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Clicks a visible widget of the window by its object name.
    void clickOn(const QString& name) {
        QWidget* target = findVisible<QWidget>(root.get(), name);
        QVERIFY2(target, qPrintable(name + QStringLiteral(" is not shown")));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // The screen a location shows: a page of its own, never the not-found
    // page, and with no way back at the bottom of the stack.
    void checkShown(const QString& path) {
        QCOMPARE(router().currentPath(), path);
        QVERIFY(root->shell());
        QWidget* screen = root->shell()->currentChild();
        QVERIFY(screen);
        QVERIFY2(!qobject_cast<NotFoundPage*>(screen), qPrintable(path));
        QVERIFY2(visibleBackControls(root.get()).isEmpty(), qPrintable(path));
    }

    // Leaves the top screen one way; false when that way is not offered.
    bool leaveBy(const QString& way) {
        if (way == QLatin1String("arrow")) {
            const QList<QToolButton*> back = visibleBackControls(root.get());
            if (back.size() != 1)
                return false;
            QTest::mouseClick(back.first(), Qt::LeftButton);
            return true;
        }
        QWidget* focused = QApplication::focusWidget();
        QWidget* target = focused && focused->window() == root.get() ? focused : root.get();
        if (way == QLatin1String("escape"))
            QTest::keyClick(target, Qt::Key_Escape);
        else
            QTest::keyClick(
                target, root->layoutDirection() == Qt::RightToLeft ? Qt::Key_Right : Qt::Key_Left,
                Qt::AltModifier);
        return true;
    }

private slots:
    void cleanup() {
        // The rows of one table share a window (each starts from the dashboard).
        if (QTest::currentTestFunction() == QLatin1String("everyRouteIsLeftEveryWay"))
            return;
        root.reset();
        fixture.reset();
    }
    void cleanupTestCase() {
        root.reset();
        fixture.reset();
    }

    // The menus reach every module, the More screen's included, at either
    // width; every other screen of the shell, pushed over the module it
    // belongs to, is left by a click on its back arrow.
    void everyRouteIsReachedAndLeft_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide 1100") << 1100;
        QTest::newRow("narrow 500") << 500;
    }
    void everyRouteIsReachedAndLeft() {
        QFETCH(int, width);
        open(width);
        const bool wide = width >= MainShell::wideThreshold;
        QCOMPARE(root->shell()->isWideLayout(), wide);
        QSet<QString> reached;
        QStringList modules;
        const auto reach = [&](const QString& path) {
            checkShown(path);
            settle();
            reached.insert(routeNameAt(path));
            if (!modules.contains(path))
                modules.append(path);
        };
        const QString moreGate =
            wide ? QStringLiteral("sidebarItem:/more") : QStringLiteral("bottomNav3");
        if (wide) {
            QStringList sidebar;
            for (QWidget* tile : root->shell()->findChildren<QAbstractButton*>())
                if (tile->objectName().startsWith(QLatin1String("sidebarItem:")))
                    sidebar.append(tile->objectName().mid(12));
            QVERIFY(sidebar.contains(QStringLiteral("/more")));
            for (const QString& route : std::as_const(sidebar)) {
                clickOn(QStringLiteral("sidebarItem:") + route);
                reach(route);
            }
            clickOn(QStringLiteral("sidebarPosButton"));
            reach(QStringLiteral("/pos"));
        } else {
            for (const auto& [item, path] :
                 {std::pair{"bottomNav0", "/dashboard"}, std::pair{"bottomNav1", "/orders"},
                  std::pair{"bottomNav3", "/more"}}) {
                clickOn(QLatin1String(item));
                reach(QLatin1String(path));
            }
            clickOn(QStringLiteral("floatingPosButton"));
            reach(QStringLiteral("/pos"));
        }
        clickOn(moreGate);
        QStringList tiles;
        for (QWidget* tile : root->shell()->currentChild()->findChildren<QWidget*>())
            if (tile->objectName().startsWith(QLatin1String("moduleTile:")))
                tiles.append(tile->objectName().mid(11));
        QVERIFY(!tiles.isEmpty());
        for (const QString& route : std::as_const(tiles)) {
            clickOn(moreGate);
            clickOn(QStringLiteral("moduleTile:") + route);
            reach(route);
        }
        // The sync log and the print settings, pushed from the settings
        // screen, and back.
        for (const char* row : {"syncLogRow", "printSettingsRow"}) {
            clickOn(moreGate);
            clickOn(QStringLiteral("moduleTile:/settings"));
            reach(QStringLiteral("/settings"));
            clickOn(QLatin1String(row));
            QCOMPARE(router().stack().size(), 2);
            reached.insert(routeNameAt(router().currentPath()));
            QCOMPARE(visibleBackControls(root.get()).size(), 1);
            QTest::mouseClick(visibleBackControls(root.get()).first(), Qt::LeftButton);
            checkShown(QStringLiteral("/settings"));
        }

        // Each other screen over the module whose path it continues.
        for (const RouteDefinition& route : routeTable()) {
            const QString location = locationOf(route);
            if (reached.contains(route.name) || !shellRouteNames(router()).contains(route.name))
                continue;
            QString base = QStringLiteral("/dashboard");
            for (const QString& module : std::as_const(modules))
                if (location.startsWith(module) && module.size() > base.size())
                    base = module;
            if (router().stack() != QList<QString>{base})
                router().go(base);
            router().push(location);
            QCOMPARE(router().stack().size(), 2);
            const QList<QToolButton*> back = visibleBackControls(root.get());
            QVERIFY2(back.size() == 1, qPrintable(location));
            QTest::mouseClick(back.first(), Qt::LeftButton);
            QCOMPARE(router().stack().size(), 1);
            checkShown(base);
            settle();
            reached.insert(route.name);
        }
        QStringList missed;
        for (const QString& name : shellRouteNames(router()))
            if (!reached.contains(name))
                missed.append(name);
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u' ')));
    }

    // Every route with a screen, pushed over the dashboard, is left by its
    // back arrow, Escape and Alt with the arrow against the reading
    // direction, in English and in Arabic, back to the dashboard as it was;
    // put in the place of a page pushed there, by its back arrow.
    void everyRouteIsLeftEveryWay_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("location");
        AppFixture names;
        names.addFeatures();
        names.signIn(administrator);
        const QStringList routes = shellRouteNames(names.router());
        QVERIFY(routes.contains(QStringLiteral("voucher-detail")));
        QVERIFY(routes.contains(QStringLiteral("stock-take-count")));
        QVERIFY(routes.contains(QStringLiteral("stock-take-report")));
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QString& name : routes)
                QTest::addRow("%s %s", qPrintable(name), qPrintable(language))
                    << language << locationOf(*findRoute(name));
    }
    void everyRouteIsLeftEveryWay() {
        QFETCH(QString, language);
        QFETCH(QString, location);
        if (!root || fixture->ctx().isArabic() != (language == QLatin1String("ar")))
            open(1100, language);
        const QString below = QStringLiteral("/settings/sync-log");
        // Pushed, left each way; put in a pushed page's place, it is the
        // same pushed screen, left by its arrow.
        const QList<std::pair<QString, bool>> openings{{QStringLiteral("arrow"), false},
                                                       {QStringLiteral("escape"), false},
                                                       {QStringLiteral("alt"), false},
                                                       {QStringLiteral("arrow"), true}};
        for (const auto& [way, replacing] : openings) {
            const QString row = location + u' ' + way + (replacing ? " replacing" : " pushed");
            // The dashboard each way left stays below the next one.
            if (router().stack() != QList<QString>{QStringLiteral("/dashboard")})
                router().go(QStringLiteral("/dashboard"));
            if (replacing) {
                router().push(below);
                router().replace(location);
            } else {
                router().push(location);
            }
            QCOMPARE(router().stack(), (QList<QString>{QStringLiteral("/dashboard"), location}));
            QVERIFY2(root->shell() || location == QLatin1String("/scanner"), qPrintable(row));
            QVERIFY2(leaveBy(way), qPrintable(row + QStringLiteral(": no back arrow")));
            QVERIFY2(router().stack().size() == 1, qPrintable(row));
            checkShown(QStringLiteral("/dashboard"));
            settle();
        }
    }

    // The arrow stands at the title's leading edge, pointing back in the
    // reading direction; the keys against the reading direction and the
    // mouse's back button pop, the others leave the screen where it is.
    void keysAndTheMouseLeaveAPushedScreen_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("pops");
        QTest::addColumn<bool>("inScrolled");
        const auto alt = Qt::KeyboardModifiers(Qt::AltModifier);
        const auto none = Qt::KeyboardModifiers(Qt::NoModifier);
        const QString en = QStringLiteral("en");
        const QString ar = QStringLiteral("ar");
        QTest::newRow("escape") << en << int(Qt::Key_Escape) << none << true << false;
        QTest::newRow("escape arabic") << ar << int(Qt::Key_Escape) << none << true << false;
        QTest::newRow("alt left") << en << int(Qt::Key_Left) << alt << true << false;
        QTest::newRow("alt right") << en << int(Qt::Key_Right) << alt << false << false;
        QTest::newRow("alt right arabic") << ar << int(Qt::Key_Right) << alt << true << false;
        QTest::newRow("alt left arabic") << ar << int(Qt::Key_Left) << alt << false << false;
        QTest::newRow("back key") << en << int(Qt::Key_Back) << none << true << false;
        QTest::newRow("left alone") << en << int(Qt::Key_Left) << none << false << false;
        // No key: the mouse's back button.
        // A scrolled page or a list under the focus takes the arrows as a
        // scroll: the back keys are seen before it.
        QTest::newRow("alt left in a scrolled page")
            << en << int(Qt::Key_Left) << alt << true << true;
        QTest::newRow("alt right in a scrolled page arabic")
            << ar << int(Qt::Key_Right) << alt << true << true;
        QTest::newRow("left alone in a scrolled page")
            << en << int(Qt::Key_Left) << none << false << true;
        QTest::newRow("mouse back button") << en << 0 << none << true << false;
    }
    void keysAndTheMouseLeaveAPushedScreen() {
        QFETCH(QString, language);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, pops);
        QFETCH(bool, inScrolled);
        open(1100, language);
        router().go(QStringLiteral("/products"));
        router().push(QStringLiteral("/products/add"));
        QWidget* screen = root->shell()->currentChild();
        auto* arrow = findVisible<QToolButton>(screen, QStringLiteral("backArrow"));
        QVERIFY(arrow);
        QLabel* title = nullptr;
        for (QLabel* label : screen->findChildren<QLabel*>())
            if (!title && label->property("textRole").toString() == QLatin1String("title"))
                title = label;
        QVERIFY(title && title->isVisible());
        const int arrowX = arrow->mapTo(root.get(), arrow->rect().center()).x();
        const int titleX = title->mapTo(root.get(), title->rect().center()).x();
        QCOMPARE(arrowX < titleX, language == QLatin1String("en"));
        QVERIFY(qAbs(arrow->mapTo(root.get(), arrow->rect().center()).y() -
                     title->mapTo(root.get(), title->rect().center()).y()) < arrow->height());

        if (key == 0) {
            QTest::mouseClick(title, Qt::BackButton);
        } else if (inScrolled) {
            auto* scrolled = findVisible<QAbstractScrollArea>(screen, QString());
            QVERIFY(scrolled);
            QTest::keyClick(scrolled, Qt::Key(key), modifiers);
        } else {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused && focused->window() == root.get() ? focused : root.get(),
                            Qt::Key(key), modifiers);
        }
        QCOMPARE(router().stack().size(), pops ? 1 : 2);
        QCOMPARE(router().currentPath(),
                 pops ? QStringLiteral("/products") : QStringLiteral("/products/add"));
    }

    // Escape with nothing pushed stays where it is; the back key on the
    // narrow layout keeps its way home.
    void nothingPushedKeepsTheShellsBack() {
        open(500);
        router().go(QStringLiteral("/orders"));
        QTest::keyClick(root.get(), Qt::Key_Escape);
        QCOMPARE(router().currentPath(), QStringLiteral("/orders"));
        QTest::keyClick(root.get(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(router().currentPath(), QStringLiteral("/dashboard"));
    }
};

LUMORA_TEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
