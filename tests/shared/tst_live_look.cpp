// Every registered screen follows a change of theme and of language while it
// is open: its styled widgets take the new roles' colours and the reading
// language's type scale, nothing painted keeps the old theme's grounds, and
// the direction and texts follow the language: each page then shows exactly
// the texts of the same page opened in the new language, and a form built
// again shows what was typed on it.

#include "app/lumora_app.h"
#include "core/db/tables/orders_table.h"
#include "core/l10n/shell_screen_texts.h"
#include "core/router/route_table.h"
#include "core/theme/theme_mode_notifier.h"
#include "core/theme/typography.h"
#include "core/utils/clock.h"
#include "core/utils/number_parser.h"
#include "features/dashboard/providers/dashboard_figures.h"
#include "features/dashboard/ui/dashboard_feature.h"
#include "features/dashboard/ui/widgets/dashboard_charts.h"
#include "features/orders/ui/orders_feature.h"
#include "features/pos/ui/pos_feature.h"
#include "features/pos/ui/screens/pos_screen.h"
#include "features/purchasing/ui/screens/purchase_order_form_screen.h"
#include "features/purchasing/ui/widgets/po_form_lines.h"
#include "features/purchasing/ui/widgets/po_item_sheet.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/l_text_field.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

const QString administrator = R"({"id":1,"f_name":"Sara","l_name":"Admin","role_id":1})";

// A location for each route that has a screen, its parameters filled in.
QStringList screenLocations(Router& router) {
    QStringList locations;
    for (const RouteDefinition& route : routeTable()) {
        QHash<QString, QString> params;
        for (const QString& segment : route.path.split(u'/'))
            if (segment.startsWith(u':'))
                params.insert(segment.mid(1), QStringLiteral("1"));
        const QString location = locationFor(route.name, params);
        if (!location.isEmpty() && router.hasScreen(location))
            locations.append(location);
    }
    return locations;
}

QColor expectedTone(const QString& tone, const ShellColors& colors) {
    if (tone == QLatin1String("muted"))
        return colors.textSecondary;
    if (tone == QLatin1String("faint")) {
        QColor faint = colors.textSecondary;
        faint.setAlphaF(0.5);
        return faint;
    }
    if (tone == QLatin1String("primary"))
        return colors.primary;
    if (tone == QLatin1String("error"))
        return colors.error;
    if (tone == QLatin1String("onPrimary"))
        return colors.onPrimary;
    return colors.textPrimary;
}

std::optional<Hue> hueNamed(const QString& name) {
    for (const Hue hue : {Hue::green, Hue::red, Hue::amber, Hue::blue, Hue::violet, Hue::slate})
        if (look::hueName(hue) == name)
            return hue;
    return std::nullopt;
}

// Text widgets styled by a tone or a hue alone show that colour, and text
// roles have the scale's size.
QStringList styleMismatches(QWidget* root, const ShellColors& colors, const TypeScale& scale) {
    QStringList found;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        const QString name =
            QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
        const QVariant role = widget->property("textRole");
        if (role.isValid()) {
            for (const TextRole candidate : allTextRoles)
                if (textRoleName(candidate) == role.toString() &&
                    widget->font().pixelSize() != scale.of(candidate).pixelSize)
                    found.append(name + QStringLiteral(" size %1").arg(widget->font().pixelSize()));
        }
        auto* label = qobject_cast<QLabel*>(widget);
        if (!label || widget->property("component").isValid() || !label->pixmap().isNull())
            continue;
        const QColor shown = label->palette().color(label->foregroundRole());
        QColor expected;
        if (const auto hue = hueNamed(widget->property("hue").toString()))
            expected = colors.tint(*hue).solid;
        else if (widget->property("tone").isValid())
            expected = expectedTone(widget->property("tone").toString(), colors);
        else
            continue;
        const auto near = [](int a, int b) { return qAbs(a - b) <= 1; };
        if (!near(shown.red(), expected.red()) || !near(shown.green(), expected.green()) ||
            !near(shown.blue(), expected.blue()) || !near(shown.alpha(), expected.alpha()))
            found.append(name + u' ' + shown.name(QColor::HexArgb) + QStringLiteral(" not ") +
                         expected.name(QColor::HexArgb));
    }
    return found;
}

// The share of the window's pixels in a ground colour of the other theme
// (one that is not also a text colour of this one).
double otherGroundShare(QWidget* root, const ShellColors& colors, const ShellColors& other) {
    const QImage image = root->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // A plain array and loop: the test is built without optimisation, and this
    // runs for every pixel of every screen.
    QRgb grounds[4] = {};
    int groundCount = 0;
    for (const QColor& ground : {other.background, other.surface, other.card, other.inputFill})
        if (ground != colors.textPrimary && ground != colors.textSecondary)
            grounds[groundCount++] = ground.rgba();
    qint64 count = 0;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            for (int i = 0; i < groundCount; ++i)
                if (line[x] == grounds[i]) {
                    ++count;
                    break;
                }
    }
    return double(count) / (image.width() * image.height());
}

// The texts the window shows.
QStringList shownTexts(QWidget* root) {
    QStringList texts;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty())
            texts.append(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button && !button->text().isEmpty())
            texts.append(button->text());
    }
    return texts;
}

// The page a root view shows: the screen inside the shell, or the whole page.
QWidget* pageOf(const LumoraApp& root) {
    if (root.shell())
        return root.shell()->currentChild();
    return root.currentPage();
}

// What a page says of its own, in order: labels, buttons and their tips,
// field hints, tabs (never the shell's sidebar or bottom bar around it).
QStringList pageTexts(QWidget* page) {
    QStringList texts;
    if (!page)
        return texts;
    const auto add = [&texts](const QString& text) {
        if (!text.isEmpty())
            texts.append(text);
    };
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(page))
            continue;
        add(widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget))
            add(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button->text());
        if (auto* field = qobject_cast<QLineEdit*>(widget))
            add(field->placeholderText());
        if (auto* tabs = qobject_cast<QTabBar*>(widget))
            for (int index = 0; index < tabs->count(); ++index)
                add(tabs->tabText(index));
    }
    return texts;
}

// How a row's form is filled as a user fills it, and what its page shows of
// what was filled.
struct FormEntry {
    std::function<void(QWidget* page, const Product& product)> fill;
    std::function<QString(QWidget* page)> shown;
};

// The line edit at `path` under `page` (object names, outermost first), or
// the one inside the field found there.
QLineEdit* editAt(QWidget* page, const QString& path) {
    QWidget* widget = page;
    for (const QString& name : path.split(u'/'))
        widget = widget ? widget->findChild<QWidget*>(name) : nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit;
    return widget ? widget->findChild<QLineEdit*>() : nullptr;
}

// `text` typed into the field at `path`, which then shows it as typed.
FormEntry typedInto(const QString& path, const QString& text) {
    return {[path, text](QWidget* page, const Product&) {
                QLineEdit* edit = editAt(page, path);
                QVERIFY(edit);
                QTest::keyClicks(edit, text);
            },
            [path](QWidget* page) {
                QLineEdit* edit = editAt(page, path);
                return edit ? edit->text() : QStringLiteral("(no field)");
            }};
}

} // namespace

Q_DECLARE_METATYPE(FormEntry)

class TestLiveLook : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> fixture;
    std::unique_ptr<LumoraApp> root;

    QString milkId;

    void open(const QString& location) {
        fixture = std::make_unique<AppFixture>();
        fixture->addFeatures({.splashMinimumTime = std::chrono::hours(1)});
        fixture->signIn(administrator);
        milkId = catalogue_records::product(fixture->ctx().database(),
                                            {.name = "Milk", .sellingPrice = 2.5, .quantity = 3});
        fixture->ctx().themeMode().setMode(ThemeMode::light);
        root = std::make_unique<LumoraApp>(fixture->ctx());
        root->resize(1100, 760);
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root.get()));
        fixture->router().go(location);
        QTRY_VERIFY(root->currentPage());
        QTest::qWait(0);
    }

    void checkLook(const ShellColors& colors, const ShellColors& other, bool arabic) {
        QApplication::processEvents();
        QCOMPARE(ShellColors::current().dark, colors.dark);
        const QStringList mismatches =
            styleMismatches(root.get(), colors, TypeScale::forLanguage(arabic));
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
        const double share = otherGroundShare(root.get(), colors, other);
        QVERIFY2(share < 0.01, qPrintable(QStringLiteral("%1% of the window in the other theme's "
                                                         "grounds")
                                              .arg(share * 100, 0, 'f', 1)));
    }

    // The page shows what the same location shows when opened afresh in the
    // language now in force, so no text of the other language is left.
    void samePageAsOpenedInThisLanguage() {
        LumoraApp fresh(fixture->ctx());
        fresh.resize(root->size());
        fresh.show();
        QTRY_VERIFY(pageOf(fresh) && pageOf(*root));
        QTRY_COMPARE(pageTexts(pageOf(*root)), pageTexts(pageOf(fresh)));
    }

private slots:
    // A size worked out from a font given in pixels was a warning at each paint.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("Point size"))); }

    void cleanup() {
        root.reset();
        fixture.reset();
    }

    void everyScreenFollowsThemeAndLanguage_data() {
        QTest::addColumn<QString>("location");
        AppFixture probe;
        probe.addFeatures();
        for (const QString& location : screenLocations(probe.router()))
            QTest::newRow(qPrintable(location)) << location;
    }
    void everyScreenFollowsThemeAndLanguage() {
        QFETCH(QString, location);
        open(location);
        const ShellColors light = ShellColors::light();
        const ShellColors dark = ShellColors::darkColors();
        checkLook(light, dark, false);

        fixture->ctx().themeMode().setMode(ThemeMode::dark);
        checkLook(dark, light, false);
        fixture->ctx().themeMode().setMode(ThemeMode::light);
        checkLook(light, dark, false);

        const QStringList english = shownTexts(root.get());
        fixture->ctx().locale().setLocale(QStringLiteral("ar"));
        QTRY_COMPARE(root->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(root->currentPage()->layoutDirection(), Qt::RightToLeft);
        // The language picker names each language in its own words, in either.
        if (!english.isEmpty() && location != QLatin1String("/language-picker"))
            QVERIFY2(shownTexts(root.get()) != english, "no text changed with the language");
        samePageAsOpenedInThisLanguage();
        fixture->ctx().themeMode().setMode(ThemeMode::dark);
        checkLook(dark, light, true);
        fixture->ctx().locale().setLocale(QStringLiteral("en"));
        QTRY_COMPARE(root->layoutDirection(), Qt::LeftToRight);
        checkLook(dark, light, false);
    }

    // A language switch builds every open page again from the router's stack:
    // the pushed pages stay in order, each from its location, query and what
    // was handed along, and each still leads back to the one below.
    void theStackIsBuiltAgainInTheNewLanguage() {
        open(QStringLiteral("/contacts"));
        QList<RouteMatch> built;
        fixture->router().registerScreen(
            QStringLiteral("quick-receipt"), [&built](const RouteMatch& match) {
                built.append(match);
                auto* screen = new QWidget;
                auto* layout = new QVBoxLayout(screen);
                auto* title = new QLabel(ShellScreenTexts::current().back, screen);
                look::setTextRole(title, TextRole::title);
                layout->addWidget(title);
                return screen;
            });
        fixture->router().push(QStringLiteral("/products/add"));
        const QVariantMap extra{{QStringLiteral("contactId"), QStringLiteral("7")}};
        fixture->router().pushNamed(QStringLiteral("quick-receipt"), {},
                                    QUrlQuery(QStringLiteral("from=contacts")), extra);
        QCOMPARE(built.size(), 1);
        const QStringList stack = fixture->router().stack();
        QPointer<QWidget> englishPage = pageOf(*root);

        fixture->ctx().locale().setLocale(QStringLiteral("ar"));
        QTRY_COMPARE(built.size(), 2);
        QTRY_VERIFY(!englishPage);
        QCOMPARE(fixture->router().stack(), stack);
        QCOMPARE(built.last().extra, QVariant(extra));
        QCOMPARE(built.last().query.queryItemValue(QStringLiteral("from")),
                 QStringLiteral("contacts"));
        QVERIFY(pageTexts(pageOf(*root)).contains(ShellScreenTexts::arabic().back));
        for (const QString& below :
             {QStringLiteral("/products/add"), QStringLiteral("/contacts")}) {
            auto* arrow = pageOf(*root)->findChild<QToolButton*>(QStringLiteral("backArrow"));
            QVERIFY(arrow && arrow->isVisible());
            QCOMPARE(arrow->toolTip(), ShellScreenTexts::arabic().back);
            arrow->click();
            QCOMPARE(fixture->router().currentLocation(), below);
            samePageAsOpenedInThisLanguage();
        }
        QVERIFY(!pageOf(*root)->findChild<QToolButton*>(QStringLiteral("backArrow")));
    }

    // What a form enters is its feature's draft: a language switch, which
    // builds the page again, keeps what was typed; leaving the form by its
    // back arrow drops it, and so does a sign-out (nothing one user typed is
    // shown to the next): the form opens clean again.
    void whatWasTypedOutlivesALanguageSwitch_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<FormEntry>("entry");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("clean");
        // The debit as the draft holds it, whatever digits the field shows.
        FormEntry debit = typedInto(QStringLiteral("journalLine0/debitField"), "250");
        debit.shown = [](QWidget* page) {
            QLineEdit* edit = editAt(page, QStringLiteral("journalLine0/debitField"));
            return edit ? QString::number(parseUserNumberOrZero(edit->text()))
                        : QStringLiteral("(no field)");
        };
        // The line's quantity as typed in the item sheet (its figure, as the
        // line shows it in either language).
        const FormEntry quantity{
            [this](QWidget* page, const Product& product) {
                auto* form = qobject_cast<PurchaseOrderFormScreen*>(page);
                QVERIFY(form);
                form->addItem(product);
                PoItemSheet* sheet = nullptr;
                QTRY_VERIFY((sheet = root->findChild<PoItemSheet*>()) != nullptr);
                QTRY_VERIFY(sheet->product().has_value());
                sheet->quantityField()->lineEdit()->selectAll();
                QTest::keyClicks(sheet->quantityField()->lineEdit(), "7");
                sheet->priceField()->lineEdit()->selectAll();
                QTest::keyClicks(sheet->priceField()->lineEdit(), "2");
                sheet->confirm();
                QTRY_COMPARE(form->items().items().size(), 1);
            },
            [](QWidget* page) {
                auto* view = page ? page->findChild<DocumentLinesView*>("poFormLines") : nullptr;
                if (!view || view->model()->rowCount() == 0)
                    return QString();
                const QString shown = view->model()
                                          ->index(0, 0)
                                          .data(PoFormLinesModel::FiguresRole)
                                          .toStringList()
                                          .value(0);
                return QString::number(parseUserNumberOrZero(shown));
            }};
        QTest::newRow("journal entry debit") << "/vouchers/new" << debit << "250"
                                             << "0";
        QTest::newRow("quick voucher amount")
            << "/vouchers/quick-receipt" << typedInto("amountField", "75") << "75"
            << "";
        QTest::newRow("account name")
            << "/accounts/add" << typedInto("nameField", "Petty cash") << "Petty cash"
            << "";
        QTest::newRow("purchase order line quantity") << "/purchase-orders/new" << quantity << "7"
                                                      << "";
        QTest::newRow("supplier payment amount")
            << "/supplier-payment" << typedInto("amountField", "40") << "40"
            << "";
    }
    void whatWasTypedOutlivesALanguageSwitch() {
        QFETCH(QString, location);
        QFETCH(FormEntry, entry);
        QFETCH(QString, kept);
        QFETCH(QString, clean);
        open(QStringLiteral("/dashboard"));
        const std::optional<Product> milk = awaitTask(fixture->ctx().database().selectSingle(
            fixture->ctx().database().products(), {.where = "id = ?", .args = {milkId}}));
        QVERIFY(milk);
        // The form pushed over the dashboard, filled; a page taken down is
        // gone once its deferred deletion ran.
        const auto openForm = [&] {
            fixture->router().push(location);
            QTRY_VERIFY(pageOf(*root) && pageOf(*root)->findChild<QWidget*>());
            QTRY_COMPARE(entry.shown(pageOf(*root)), clean);
        };
        openForm();
        entry.fill(pageOf(*root), *milk);
        QCOMPARE(entry.shown(pageOf(*root)), kept);

        QPointer<QWidget> english = pageOf(*root);
        fixture->ctx().locale().setLocale(QStringLiteral("ar"));
        QTRY_VERIFY(!english);
        QTRY_COMPARE(entry.shown(pageOf(*root)), kept);

        QPointer<QWidget> left = pageOf(*root);
        fixture->router().pop();
        QTRY_VERIFY(!left);
        openForm();

        entry.fill(pageOf(*root), *milk);
        QPointer<QWidget> signedOut = pageOf(*root);
        fixture->ctx().signOutToLogin();
        QTRY_VERIFY(!fixture->ctx().auth().state().isAuthenticated());
        QTRY_VERIFY(!signedOut);
        fixture->signIn(administrator);
        fixture->router().go(QStringLiteral("/dashboard"));
        openForm();
    }

    // Under the theme mode "system" a change of the platform's theme is read
    // again (here the offscreen platform stays light) and the look applied anew.
    void aPlatformThemeChangeIsFollowed() {
        open(QStringLiteral("/products"));
        fixture->ctx().themeMode().setMode(ThemeMode::dark);
        QVERIFY(ShellColors::current().dark);
        fixture->ctx().themeMode().setMode(ThemeMode::system);
        QEvent change(QEvent::ThemeChange);
        QApplication::sendEvent(root.get(), &change);
        QTRY_VERIFY(!ShellColors::current().dark);
        checkLook(ShellColors::light(), ShellColors::darkColors(), false);
    }

    // The point of sale's sheets, open over it, follow as its screen does.
    void pointOfSaleSheetsFollowTheTheme() {
        open(QStringLiteral("/pos"));
        PosScreen* pos = nullptr;
        QTRY_VERIFY((pos = root->findChild<PosScreen*>()) != nullptr);
        QVERIFY(fixture->feature<PosFeature>().openCheckout(pos));
        const ShellColors light = ShellColors::light();
        const ShellColors dark = ShellColors::darkColors();
        checkLook(light, dark, false);
        fixture->ctx().themeMode().setMode(ThemeMode::dark);
        checkLook(dark, light, false);
        fixture->ctx().locale().setLocale(QStringLiteral("ar"));
        QTRY_COMPARE(root->layoutDirection(), Qt::RightToLeft);
        checkLook(dark, light, true);
    }

    // The dashboard's charts are painted by Qt Charts from the theme's
    // colours: a switch restyles the drawn trend and donut in place.
    void dashboardChartsFollowTheTheme() {
        const QDateTime now(QDate(2026, 3, 10), QTime(15, 0));
        fixture = std::make_unique<AppFixture>();
        fixture->addFeatures({.splashMinimumTime = std::chrono::hours(1)});
        fixture->feature<OrdersFeature>().clock().setSource([now] { return now; });
        fixture->signIn(administrator);
        for (const auto& [id, status] :
             {std::pair{"o-1", "completed"}, std::pair{"o-2", "pending"}}) {
            auto order = OrdersCompanion::insert(QString::fromLatin1(id), 40);
            order.orderStatus = QString::fromLatin1(status);
            order.createdAt = now.addSecs(-3600);
            awaitTask(fixture->ctx().database().insert(fixture->ctx().database().orders(), order));
        }
        fixture->ctx().themeMode().setMode(ThemeMode::light);
        root = std::make_unique<LumoraApp>(fixture->ctx());
        root->resize(1100, 760);
        root->show();
        fixture->router().go(QStringLiteral("/dashboard"));
        DashboardFigures& figures = fixture->feature<DashboardFeature>().figures();
        QTRY_VERIFY(figures.hourly().value && figures.statuses().value);
        auto* trend = root->findChild<DashboardTrendChart*>(QStringLiteral("trendChart"));
        // The donut's card is made after the first figures are on screen.
        DashboardDonutChart* donut = nullptr;
        QTRY_VERIFY((donut = root->findChild<DashboardDonutChart*>(QStringLiteral("statusDonut"))));
        QTRY_VERIFY(trend->isVisible() && donut->isVisible());
        const auto sliceColors = [donut] {
            QList<QColor> colors;
            for (QPieSlice* slice : donut->series()->slices())
                colors << slice->brush().color();
            return colors;
        };
        for (const ShellColors& colors : {ShellColors::darkColors(), ShellColors::light()}) {
            fixture->ctx().themeMode().setMode(colors.dark ? ThemeMode::dark : ThemeMode::light);
            QTRY_COMPARE(trend->lineColor(), colors.primary);
            QCOMPARE(trend->gridColor().rgb(), colors.textSecondary.rgb());
            QCOMPARE(sliceColors(), (QList<QColor>{colors.green.solid, colors.amber.solid}));
        }
    }
};

LUMORA_TEST_MAIN(TestLiveLook)
#include "tst_live_look.moc"
