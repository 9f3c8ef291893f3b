/*
 * Runs the server report screens against a fake HTTP server and checks what they show and what
 * they send. A test serves canned JSON, opens a route's screen through the fixture, waits on the
 * event loop for the load, then reads the screen's widgets by object name and its lines through
 * the list's model. Correction tests go on through a tapped line, its action and the dialog to the
 * recorded PATCH requests. An answer has to be served before the action that asks for it, because
 * opening a screen already sends the first request.
 */
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "features/reports/server/data/server_report_texts.h"
#include "features/reports/server/ui/server_report_lines.h"
#include "features/reports/server/ui/server_report_screen.h"
#include "features/reports/ui/reports_feature.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/load_state_stack.h"
#include "support/api_test_environment.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTimeZone>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// Put before each path served and each path asserted, so the fake server's routes and the recorded
// requests are matched on the same full path.
const QString apiRoot = QStringLiteral("/api/v1");

// The application's features signed in to the fake tenant server.
struct Fixture {
    // Declared before the application, which is built on its environment: members are destroyed in
    // reverse order, so the application goes first and the server outlives it.
    ApiTestEnvironment env;
    std::unique_ptr<AppFixture> app;

    // The session is set and the administrator's profile held before the features are added, so
    // the features are built with a user already signed in. Waiting for the sign-in here lets a
    // test open a screen as soon as the fixture exists.
    explicit Fixture(const QString& language = "en") {
        app = std::make_unique<AppFixture>(language, nullptr, env.environment);
        awaitTask(app->ctx().auth().setAuth(env.tenantDomain(), "T1"));
        app->holdAdministratorProfile();
        app->addFeatures();
    }
    // Tests call this again for the same report to change what the next load reads, so a second
    // call stands for data that changed on the server. A delay holds the answer back long enough
    // for the busy face to be seen.
    void serve(const QString& report, const QByteArray& body,
               std::chrono::milliseconds delay = 0ms) {
        env.server.on("GET", apiRoot + "/report/" + report,
                      FakeResponse::text(200, body, "application/json").after(delay));
    }
    // Declared last so that it is destroyed first: the screen works on services that belong to the
    // application's reports feature.
    std::unique_ptr<ServerReportScreen> screen;

    // The route's screen as the feature builds it, shown in a window.
    ServerReportScreen* open(const QString& route) {
        // The keys are the routes a test may pass. QHash::value gives a value-initialised kind for
        // a key it lacks instead of failing, so a new route needs its entry here.
        static const QHash<QString, ServerReportScreen::Kind> kinds{
            {"inventory-report", ServerReportScreen::Kind::inventory},
            {"sales-performance", ServerReportScreen::Kind::performance},
            {"sold-goods", ServerReportScreen::Kind::sold},
            {"purchased-goods", ServerReportScreen::Kind::purchased}};
        // The router knows the reports without the "-report" ending: "inventory-report" is looked
        // up as "/reports/inventory", while "sold-goods" is unchanged. A null result means the
        // feature registered no such screen.
        if (!app->router().hasScreen("/reports/" + QString(route).replace("-report", "")))
            return nullptr;
        // Assigning destroys the screen opened before, so pointers a test took from an earlier
        // screen, its view and model among them, must be fetched again after a second call.
        screen = std::make_unique<ServerReportScreen>(
            kinds.value(route), app->feature<ReportsFeature>().serverReports().services());
        screen->resize(700, 600);
        screen->show();
        return screen.get();
    }
};

// Reads the summary labels in the order findChildren returns them, which is the order the expected
// lists are written in.
QStringList figures(QWidget* screen) {
    QStringList texts;
    for (QLabel* label : screen->findChildren<QLabel*>("summaryFigure"))
        texts << label->text();
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test, and one with a matching "_data" slot once for each row
// added there. Each test builds its own Fixture, so served answers, recorded requests and loaded
// reports don't carry over from one row to the next.
class TestServerReportScreens : public QObject {
    Q_OBJECT

private slots:
    void eachReportShowsBusyUntilItsAnswerIsRead_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("summary");
        QTest::addColumn<int>("lines");
        // Two products and one variant make three lines, while the first figure counts products
        // only and reads 2. The answer has no fourth count in its summary, and the last figure
        // then reads 0.
        QTest::newRow("inventory")
            << "inventory-report"
            << "inventory" << QByteArray(R"({"data":[{"name":"Tea","quantity":3,"variants":[]},
                            {"name":"Rice","has_variants":true,"variants":[{"name":"5 kg"}]}],
                            "summary":{"in_stock":1,"low_stock":1}})")
            << QStringList{"2", "1", "1", "0"} << 3;
        // Here the figures come from the summary's grand totals, and none of them counts the
        // lines: 30 reads as "30.00", with 3 and 2 as plain counts.
        QTest::newRow("sales performance")
            << "sales-performance"
            << "sales-performance"
            << QByteArray(R"({"data":[{"name":"Tea","total_qty":3,"transaction_count":2,
                            "total_revenue":30}],"summary":{"grand_total_revenue":30,
                            "grand_total_qty":3,"grand_transaction_count":2}})")
            << QStringList{"30.00", "3", "2"} << 1;
        // An answer with no summary is still read: the first figure counts the two lines and the
        // totals stand at zero. Lines holding nothing but an id are accepted too.
        QTest::newRow("sold goods") << "sold-goods"
                                    << "sold-goods" << QByteArray(R"({"data":[{"id":1},{"id":2}]})")
                                    << QStringList{"2", "0.00", "0.00"} << 2;
        // An object without a "data" member is an empty report, not a malformed one, so this row
        // expects the empty face and zeros.
        QTest::newRow("purchased goods, nothing")
            << "purchased-goods"
            << "purchased-goods" << QByteArray("{}") << QStringList{"0", "0.00", "0.00"} << 0;
    }
    void eachReportShowsBusyUntilItsAnswerIsRead() {
        QFETCH(QString, route);
        QFETCH(QString, report);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, summary);
        QFETCH(int, lines);
        Fixture f;
        // The delay keeps the answer away while the busy face is checked just after opening;
        // without it the test would lean on timing.
        f.serve(report, body, 300ms);
        ServerReportScreen* screen = f.open(route);
        QVERIFY(screen);
        auto* states = screen->findChild<LoadStateStack*>("reportStates");
        QCOMPARE(states->face(), LoadStateStack::Face::busy);
        // Runs the event loop until the load ends either way. The exact face is compared
        // afterwards, so an error face fails with a clear message instead of a timeout.
        QTRY_VERIFY(states->face() != LoadStateStack::Face::busy);
        QCOMPARE(states->face(),
                 lines == 0 ? LoadStateStack::Face::empty : LoadStateStack::Face::content);
        QCOMPARE(figures(screen), summary);
        QCOMPARE(screen->findChild<QListView*>("reportLines")->model()->rowCount(), lines);
    }

    // A line's row is made when it is first shown, from the answer it
    // belongs to: a refresh whose answer changes a line shown announces it
    // and shows the new line, and every line, shown before or not, reads as
    // the newest answer has it (a longer and then a shorter answer).
    void aRefreshShowsEachLineAsTheNewestAnswerHasIt() {
        Fixture f;
        const auto answer = [](double firstPrice, int count) {
            QByteArray body = "{\"data\":[";
            for (int i = 0; i < count; ++i)
                body += QStringLiteral("%1{\"id\":\"%2\",\"product_name\":\"P %2\","
                                       "\"quantity\":1,\"price\":%3,\"order_status\":\"%4\"}")
                            .arg(i == 0 ? "" : ",")
                            .arg(i)
                            .arg(i == 0 ? firstPrice : 1000.0 + i)
                            .arg(i % 2 ? "pending" : "completed")
                            .toUtf8();
            return body + "]}";
        };
        f.serve("sold-goods", answer(2, 300));
        ServerReportScreen* screen = f.open("sold-goods");
        auto* view = screen->findChild<QListView*>("reportLines");
        // Checks the model's signals and indexes through each insertion, removal and change for
        // the rest of the test, and reports a breach as a test failure.
        QAbstractItemModelTester tester(view->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE(view->model()->rowCount(), 300);
        const auto& lines = static_cast<const ServerReportLineModel&>(*view->model());
        // The second figure is the line's amount. QList::value gives an empty string where a line
        // has no such figure, so a missing one fails the comparison instead of asserting.
        const auto figure = [&](int row) { return lines.row(row).figures.value(1); };
        QCOMPARE(figure(0), QString("2.00"));
        // Made after the first load, so it counts just what the refreshes announce.
        QSignalSpy changed(view->model(), &QAbstractItemModel::dataChanged);
        const SoldGoodsLoad& sold =
            f.app->feature<ReportsFeature>().serverReports().services().sold;
        // Relies on the click starting the load before it returns; otherwise the wait would pass
        // at once on the old answer. Each refresh changes the count, 300 to 400 to 10, so a stale
        // list is caught by the last check. A failed check leaves this lambda, not the test, which
        // runs on and is still reported as failed.
        const auto refresh = [&](const QByteArray& body, int count) {
            f.serve("sold-goods", body);
            screen->findChild<LButton*>("refreshButton")->click();
            QTRY_VERIFY(!sold.isLoading());
            QCOMPARE(view->model()->rowCount(), count);
        };
        refresh(answer(5, 400), 400);
        QCOMPARE(figure(0), QString("5.00"));
        // One announcement covering row 0 alone: the other 299 lines kept their content, and the
        // 100 added ones arrive as insertions, not as changes.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 0);
        QCOMPARE(lines.row(399).title, QString("P 399"));
        QCOMPARE(figure(399), QString("1,399.00"));
        QCOMPARE(lines.row(399).badge, ServerReportTexts::current().pending);
        refresh(answer(7, 10), 10);
        QCOMPARE(figure(0), QString("7.00"));
        for (int i = 1; i < 10; ++i)
            QCOMPARE(figure(i), QStringLiteral("1,00%1.00").arg(i));
        // Paints at once instead of waiting for the event loop, so the view draws from the
        // shortened list before the test ends.
        view->repaint();
    }

    void aMalformedAnswerShowsTheErrorAndRetryLoadsAgain() {
        Fixture f;
        // The quantity is a string where a number is expected, and that one line turns the whole
        // answer into an error. The answer served next differs only in having the number 2.
        f.serve("sold-goods", R"({"data":[{"quantity":"2"}]})");
        ServerReportScreen* screen = f.open("sold-goods");
        auto* states = screen->findChild<LoadStateStack*>("reportStates");
        QTRY_COMPARE(states->face(), LoadStateStack::Face::error);
        f.serve("sold-goods", R"({"data":[{"quantity":2}]})");
        screen->findChild<LButton*>("refreshButton")->click();
        QTRY_COMPARE(states->face(), LoadStateStack::Face::content);
    }

    // A period starts as the month to the day the feature's clock reads when
    // its report is first opened: an application started before midnight at
    // a month's end asks for the new month. The picker's today is the same.
    void thePeriodStartsWhenTheReportIsOpened_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("report");
        QTest::newRow("sales performance") << "sales-performance"
                                           << "sales-performance";
        QTest::newRow("sold goods") << "sold-goods"
                                    << "sold-goods";
        QTest::newRow("purchased goods") << "purchased-goods"
                                         << "purchased-goods";
    }
    void thePeriodStartsWhenTheReportIsOpened() {
        QFETCH(QString, route);
        QFETCH(QString, report);
        Fixture f;
        QDateTime now(QDate(2026, 1, 31), QTime(23, 50));
        // The source reads the local variable by reference, so assigning to it moves the feature's
        // clock.
        f.app->feature<ReportsFeature>().clock().setSource([&now] { return now; });
        f.serve(report, "{}");
        // Moves the clock past midnight between the setup and the opening. On the first of a month
        // the period's two ends are the same day; a period taken at the earlier reading would ask
        // from 2026-01-01 to 2026-01-31.
        now = QDateTime(QDate(2026, 2, 1), QTime(0, 5));
        ServerReportScreen* screen = f.open(route);
        auto* states = screen->findChild<LoadStateStack*>("reportStates");
        QTRY_VERIFY(states->face() != LoadStateStack::Face::busy);
        const QList<RecordedRequest> sent = f.env.server.requestsTo(apiRoot + "/report/" + report);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query.queryItemValue("from"), QString("2026-02-01"));
        QCOMPARE(sent.first().query.queryItemValue("to"), QString("2026-02-01"));
        // Kept for the application's life once read.
        now = QDateTime(QDate(2026, 2, 3), QTime(9, 0));
        // Two days later the strip still names 2026-02-01 twice, as start and as end. A period
        // worked out anew would end on 2026-02-03 and name the first just once.
        ServerReportScreen* again = f.open(route);
        QCOMPARE(again->findChild<QLabel*>("periodStrip")->text().count("2026-02-01"), 2);
    }

    // A locked line's row stays disabled through a change of theme.
    void aLockedRowStaysDisabled() {
        Fixture f;
        f.serve("sold-goods", R"({"data":[{"id":"1","quantity":1,"order_status":"completed"}]})");
        ServerReportScreen* screen = f.open("sold-goods");
        auto* view = screen->findChild<QListView*>("reportLines");
        QTRY_COMPARE(view->model()->rowCount(), 1);
        // Emitting the view's own signal stands for a tap on the line, with no need for the row to
        // be laid out or for a mouse position.
        emit view->clicked(view->model()->index(0, 0));
        LButton* locked = nullptr;
        // The doubled parentheses keep the assignment as the macro's one condition; each retry
        // looks the row up again until it has appeared.
        QTRY_VERIFY((locked = screen->window()->findChild<LButton*>("lockedRow")));
        QCOMPARE(locked->text(), ServerReportTexts::current().orderLocked);
        QVERIFY(!locked->isEnabled());
        // The palette belongs to the whole process, so the old one is kept and put back at the end
        // for the tests that follow.
        const QPalette before = QApplication::palette();
        QPalette palette = before;
        palette.setColor(QPalette::Window, Qt::black);
        QApplication::setPalette(palette);
        QVERIFY(!locked->isEnabled());
        // Setting the label it already has runs the button's own update path, which must not
        // enable the row either.
        locked->setLabel(locked->label());
        QVERIFY(!locked->isEnabled());
        QApplication::setPalette(before);
    }

    void aChipReloadsWithItsFilter() {
        Fixture f;
        f.serve("inventory", "{}");
        ServerReportScreen* screen = f.open("inventory-report");
        auto* states = screen->findChild<LoadStateStack*>("reportStates");
        QTRY_COMPARE(states->face(), LoadStateStack::Face::empty);
        auto* chips = screen->findChild<LChipRow*>("statusChips");
        // The busy face is compared right after the signal, before the event loop runs again, so
        // the tap itself has to start the reload.
        emit chips->chipTapped("low");
        QCOMPARE(states->face(), LoadStateStack::Face::busy);
        QTRY_COMPARE(states->face(), LoadStateStack::Face::empty);
        // Both loads get the same empty answer, so only the requests can show that the filter was
        // used: the first from opening, the second carrying status=low.
        const auto requests = f.env.server.requestsTo(apiRoot + "/report/inventory");
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.last().query.queryItemValue("status"), QString("low"));
    }

    // A sold line's moment and a purchased line's day read as every screen
    // shows dates, the moment in local time; a sold line's quantity names
    // its unit; a date the server sent in no known form stands as sent.
    void linesReadTheirDatesAndUnitsAsTheApplicationWritesThem() {
        Fixture f;
        f.serve("sold-goods", R"({"data":[
            {"id":"1","product_name":"Tea","quantity":2,"price":3.5,"unit":"Box",
             "date":"2026-12-17T07:35:19.880Z","order_number":"ORD-1"},
            {"id":"2","product_name":"Rice","quantity":1,"price":2,"date":"last week"}]})");
        f.serve("purchased-goods", R"({"data":[
            {"id":"7","product_name":"Oil","quantity":3,"unit_price":4,"date":"2026-12-17",
             "invoice_number":"12"}]})");
        // The same instant as the served text, built in UTC. The expected string converts it to
        // local time, so the test holds in whatever time zone it runs.
        const QDateTime moment(QDate(2026, 12, 17), QTime(7, 35, 19, 880), QTimeZone::utc());
        ServerReportScreen* screen = f.open("sold-goods");
        auto* view = screen->findChild<QListView*>("reportLines");
        QTRY_COMPARE(view->model()->rowCount(), 2);
        const auto* lines = static_cast<const ServerReportLineModel*>(view->model());
        QCOMPARE(lines->row(0).details.last(),
                 "Order #ORD-1  •  " + Formatters::dateTime(moment.toLocalTime()));
        QCOMPARE(lines->row(0).figures.first(), QString("× 2.0 Box"));
        // Only the ending is compared, as this line has no order number and what comes before the
        // separator isn't this test's concern.
        QVERIFY(lines->row(1).details.last().endsWith("  •  last week"));
        QCOMPARE(lines->row(1).figures.first(), QString("× 1.0"));

        // The first screen is gone after this call, so the view and the model are both taken
        // again.
        screen = f.open("purchased-goods");
        view = screen->findChild<QListView*>("reportLines");
        QTRY_COMPARE(view->model()->rowCount(), 1);
        lines = static_cast<const ServerReportLineModel*>(view->model());
        // A date without a time is a calendar day and is expected at local midnight. Read as
        // midnight UTC, it would show as 16 December west of Greenwich.
        QCOMPARE(lines->row(0).details.last(),
                 "Invoice #12  •  " + Formatters::date(QDate(2026, 12, 17).startOfDay()));
    }

    // Quantities never in exponent form, amounts rounded as the money helper
    // rounds them; a line with a number beyond its bound shows that it
    // cannot be read and offers no correction.
    void figuresReadAsTheApplicationWritesThem() {
        Fixture f;
        // 2.675 has no exact binary form and is stored slightly below, so plain rounding would
        // give 2.67 where 2.68 is expected. The small negative price has to round to "0.00" with
        // no minus sign, and 1e19 is there to exceed the quantity's bound.
        f.serve("sold-goods", R"({"data":[
            {"id":"1","quantity":100000,"price":2.675,"order_status":"pending"},
            {"id":"2","quantity":0.0001,"price":-0.001},
            {"id":"3","quantity":1e19,"price":5,"order_status":"pending"}],
            "summary":{"total_qty":100000.0001,"total_revenue":2.675}})");
        ServerReportScreen* screen = f.open("sold-goods");
        auto* view = screen->findChild<QListView*>("reportLines");
        QTRY_COMPARE(view->model()->rowCount(), 3);
        const auto& lines = static_cast<const ServerReportLineModel&>(*view->model());
        // The second figure is the unit price, not quantity times price: 100000 at 2.675 still
        // shows "2.68".
        QCOMPARE(lines.row(0).figures, (QStringList{"× 100000.0", "2.68"}));
        QCOMPARE(lines.row(1).figures, (QStringList{"× 0.0001", "0.00"}));
        const ServerReportTexts& texts = ServerReportTexts::current();
        QVERIFY(lines.row(2).figures.isEmpty());
        QCOMPARE(lines.row(2).badge, texts.unreadable);
        QCOMPARE(lines.row(2).details.last(), texts.unreadableLine.arg("quantity"));
        // The unreadable line still counts among the three. The total quantity is grouped and cut
        // to two decimals, unlike the quantities on the lines.
        QCOMPARE(figures(screen), (QStringList{"3", "100,000.00", "2.68"}));

        QWidget* window = screen->window();
        emit view->clicked(view->model()->index(0, 0));
        LButton* edit = nullptr;
        QTRY_VERIFY((edit = window->findChild<LButton*>("editLineAction")));
        edit->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<QDialog*>("lineCorrectionDialog")));
        // The field starts with the line's quantity as the list writes it, but without the
        // multiplication sign.
        QCOMPARE(dialog->findChild<QLineEdit*>("quantityField")->text(), QString("100000.0"));
        dialog->reject();

        // The unreadable line, pending as it is, is locked.
        emit view->clicked(view->model()->index(2, 0));
        const QString locked = texts.unreadableLine.arg("quantity");
        // Looks through all locked rows and compares their text, since the first one found by name
        // need not be the one that gives this reason.
        QTRY_VERIFY(std::ranges::any_of(window->findChildren<LButton*>("lockedRow"),
                                        [&](LButton* row) { return row->text() == locked; }));
    }

    // A purchased line's quantity and price are each refused beyond their
    // bound, naming the field, and nothing is sent.
    void aPurchasedCorrectionIsBounded_data() {
        // The last column names the error label expected to show; empty means the correction is
        // accepted and sent. The last row puts a quantity of 1e9 and a price of 1e12 within the
        // bounds, while 9e15 as a price is already refused.
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("refused");
        QTest::newRow("price 1e308") << "2"
                                     << "1e308"
                                     << "priceError";
        QTest::newRow("price 9e15") << "2"
                                    << "9e15"
                                    << "priceError";
        QTest::newRow("quantity 1e308") << "1e308"
                                        << "2"
                                        << "quantityError";
        QTest::newRow("within both") << "1000000000"
                                     << "1000000000000"
                                     << "";
    }
    void aPurchasedCorrectionIsBounded() {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, refused);
        Fixture f;
        f.serve("purchased-goods", R"({"data":[{"id":"9","product_name":"Tea","quantity":2,
                                                "unit_price":3,"invoice_status":"draft"}]})");
        // Answered in the refused rows too, so a request sent by mistake is recorded and counted
        // on a path the server knows.
        f.env.server.on("PATCH", apiRoot + "/report/purchased-goods/9/line",
                        FakeResponse::json(200, JsonObject{}));
        ServerReportScreen* screen = f.open("purchased-goods");
        auto* view = screen->findChild<QListView*>("reportLines");
        QTRY_COMPARE(view->model()->rowCount(), 1);
        emit view->clicked(view->model()->index(0, 0));
        LButton* edit = nullptr;
        QTRY_VERIFY((edit = screen->window()->findChild<LButton*>("editLineAction")));
        edit->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<QDialog*>("lineCorrectionDialog")));
        dialog->findChild<QLineEdit*>("quantityField")->setText(quantity);
        dialog->findChild<QLineEdit*>("priceField")->setText(price);
        dialog->findChild<LButton*>("saveButton")->click();
        const auto patches = [&] {
            return f.env.server.requestsTo(apiRoot + "/report/purchased-goods/9/line").size();
        };
        if (refused.isEmpty()) {
            QTRY_COMPARE(patches(), 1);
            return;
        }
        // Read without waiting: the check is made in the dialog during the click, with no answer
        // from the server involved.
        auto* error = dialog->findChild<QLabel*>(refused);
        QVERIFY(error->isVisible());
        const ServerReportTexts& texts = ServerReportTexts::current();
        QVERIFY2(
            error->text().startsWith(refused == "priceError" ? texts.unitPrice : texts.quantity),
            qPrintable(error->text()));
        // Keeps the message from spelling out the number typed or the like: 1e308 written in full
        // has 309 digits.
        QVERIFY(error->text().size() < 60);
        QCOMPARE(patches(), 0);
    }

    void aReportTooLargeToShowSaysSo() {
        Fixture f;
        // One line before the loop and largestLines in it make one more than the limit. Empty
        // objects keep the body small, and the limit counts lines whatever they hold.
        QByteArray body = "{\"data\":[{}";
        for (qsizetype i = 0; i < server_report::largestLines; ++i)
            body += ",{}";
        f.serve("sold-goods", body + "]}");
        ServerReportScreen* screen = f.open("sold-goods");
        auto* states = screen->findChild<LoadStateStack*>("reportStates");
        QTRY_COMPARE(states->face(), LoadStateStack::Face::error);
        // The error face alone could also mean a malformed answer, so the text is checked to tell
        // the two apart.
        QVERIFY(visibleTexts(screen).join('\n').contains(ServerReportTexts::current().tooLarge));
    }

    // A line is corrected by its id as one path segment: a line whose id
    // cannot name it there is not offered for correction.
    void aCorrectionNeedsAnIdThatNamesTheLine_data() {
        QTest::addColumn<QString>("report");
        // The line's "id" member as the answer has it, and the id read.
        QTest::addColumn<QString>("idMember");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("offered");
        // Ends with a comma because the member is put in front of the line's others. A row that
        // passes an empty string instead leaves the member out altogether, which is a different
        // case from an empty id.
        const auto member = [](const QString& id) { return "\"id\":\"" + id + "\","; };
        for (const QString report : {"sold-goods", "purchased-goods"}) {
            // An empty segment names nothing, and "." and ".." are steps within a path by the URL
            // rules. Dots need no percent-encoding, so encoding can't turn them into plain names.
            for (const QString id : {"", ".", ".."})
                QTest::addRow("%s, id '%s'", qPrintable(report), qPrintable(id))
                    << report << member(id) << id << false;
            QTest::addRow("%s, no id", qPrintable(report)) << report << ""
                                                           << "" << false;
            // Slashes can be encoded, so this id fits in one segment, "..%2Fa%2F..", and the line
            // is offered for correction.
            QTest::addRow("%s, id with slashes and dots", qPrintable(report))
                << report << member("../a/..") << "../a/.." << true;
        }
    }
    void aCorrectionNeedsAnIdThatNamesTheLine() {
        QFETCH(QString, report);
        QFETCH(QString, idMember);
        QFETCH(QString, id);
        QFETCH(bool, offered);
        const QString status = report == "sold-goods" ? "\"order_status\":\"pending\""
                                                      : "\"invoice_status\":\"draft\"";
        Fixture f;
        f.serve(report, QString("{\"data\":[{%1\"product_name\":\"Tea\",\"quantity\":2,"
                                "\"unit_price\":3,%2}]}")
                            .arg(idMember, status)
                            .toUtf8());
        // Answers whatever has no route of its own, so a PATCH to a wrongly built path is also
        // answered and recorded, and the path checks below can show it.
        f.env.server.setFallback(
            [](const RecordedRequest&) { return FakeResponse::json(200, JsonObject{}); });
        ServerReportScreen* screen = f.open(report);
        auto* view = screen->findChild<QListView*>("reportLines");
        QTRY_COMPARE(view->model()->rowCount(), 1);
        emit view->clicked(view->model()->index(0, 0));
        QWidget* window = screen->window();
        // Waits for an action both kinds of line offer. Once it is there the line's actions are
        // up, so a missing edit action means it isn't offered, not that it is late.
        QTRY_VERIFY(window->findChild<LButton*>("editProductAction"));
        auto* edit = window->findChild<LButton*>("editLineAction");
        QCOMPARE(edit != nullptr, offered);
        // Nor is it said to be locked: its order or invoice is open.
        QVERIFY(!visibleTexts(window).contains(ServerReportTexts::english().orderLocked));
        QVERIFY(!visibleTexts(window).contains(ServerReportTexts::english().invoiceLocked));
        if (!offered)
            return;
        edit->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<QDialog*>("lineCorrectionDialog")));
        // Saved with the quantity untouched: an unchanged value is still sent.
        dialog->findChild<LButton*>("saveButton")->click();
        // Picks requests by method and not by path, since the path is what this test is about.
        const auto patches = [&] {
            QList<RecordedRequest> sent;
            for (const RecordedRequest& request : f.env.server.requests())
                if (request.method == "PATCH")
                    sent.append(request);
            return sent;
        };
        QTRY_COMPARE(patches().size(), 1);
        // The whole id is one segment: none of its slashes reaches the path.
        const QByteArray prefix = (apiRoot + "/report/" + report + "/").toUtf8();
        // The path has to be compared in its encoded form; once decoded, a slash inside the id
        // would look the same as one between segments.
        const QByteArray path = patches().first().encodedPath;
        QVERIFY2(path.startsWith(prefix) && path.endsWith("/line"), path.constData());
        // Cuts out what lies between the prefix and "/line", whose five characters are the 5 taken
        // off.
        const QByteArray segment = path.mid(prefix.size(), path.size() - prefix.size() - 5);
        QVERIFY2(!segment.contains('/'), path.constData());
        QCOMPARE(QUrl::fromPercentEncoding(segment), id);
    }

    void aCorrectionIsCheckedSentAndReloadsTheReport_data() {
        // Text the dialog refuses is never sent, so the answer in those rows goes unused. A sent
        // correction closes the dialog only when confirmed: a 200 with an empty JSON object is
        // enough, but a 200 with an HTML page counts as a failure like 422 and 500.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("closes");
        QTest::newRow("zero") << "0" << FakeResponse::json(200, JsonObject{}) << false << false;
        QTest::newRow("letters") << "abc" << FakeResponse::json(200, JsonObject{}) << false
                                 << false;
        QTest::newRow("empty") << "" << FakeResponse::json(200, JsonObject{}) << false << false;
        QTest::newRow("1e308") << "1e308" << FakeResponse::json(200, JsonObject{}) << false
                               << false;
        QTest::newRow("9e15") << "9e15" << FakeResponse::json(200, JsonObject{}) << false << false;
        QTest::newRow("confirmed")
            << "1.5" << FakeResponse::json(200, JsonObject{}) << true << true;
        QTest::newRow("refused") << "2" << FakeResponse::json(422, JsonObject{}) << true << false;
        QTest::newRow("server error")
            << "2" << FakeResponse::json(500, JsonObject{}) << true << false;
        QTest::newRow("an HTML page")
            << "2" << FakeResponse::text(200, "<html></html>", "text/html") << true << false;
    }
    void aCorrectionIsCheckedSentAndReloadsTheReport() {
        QFETCH(QString, typed);
        QFETCH(FakeResponse, answer);
        QFETCH(bool, sent);
        QFETCH(bool, closes);
        Fixture f;
        f.serve("sold-goods", R"({"data":[{"id":"9","product_name":"Tea","quantity":2,
                                           "order_status":"pending"}]})");
        f.env.server.on("PATCH", apiRoot + "/report/sold-goods/9/line", answer);
        ServerReportScreen* screen = f.open("sold-goods");
        auto* view = screen->findChild<QListView*>("reportLines");
        QTRY_COMPARE(view->model()->rowCount(), 1);
        emit view->clicked(view->model()->index(0, 0));
        QWidget* window = screen->window();
        LButton* edit = nullptr;
        QTRY_VERIFY((edit = window->findChild<LButton*>("editLineAction")));
        edit->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<QDialog*>("lineCorrectionDialog")));
        auto* field = dialog->findChild<QLineEdit*>("quantityField");
        // The served 2 is shown with one decimal, so the field is known to be filled from the line
        // before it is overtyped.
        QCOMPARE(field->text(), QString("2.0"));
        field->setText(typed);
        dialog->findChild<LButton*>("saveButton")->click();
        const auto patches = [&] {
            return f.env.server.requestsTo(apiRoot + "/report/sold-goods/9/line").size();
        };
        // A refusal in the dialog shows on the quantity field itself; failures that come back from
        // the server show in the dialog's own error label further down.
        if (!sent) {
            QVERIFY(dialog->findChild<QLabel*>("quantityError")->isVisible());
            QCOMPARE(patches(), 0);
            return;
        }
        QTRY_COMPARE(patches(), 1);
        if (closes) {
            // A sold line's correction carries the quantity alone, as a JSON number. The report is
            // then fetched a second time, the first being from opening the screen.
            QCOMPARE(f.env.server.requestsTo(apiRoot + "/report/sold-goods/9/line").first().body,
                     QByteArray(R"({"quantity":1.5})"));
            QTRY_COMPARE(f.env.server.requestsTo(apiRoot + "/report/sold-goods").size(), 2);
            QTRY_VERIFY(!screen->findChild<QDialog*>("lineCorrectionDialog"));
        } else {
            // A QPointer turns null if the dialog is deleted while the event loop runs, so it can
            // prove that the dialog is still there.
            QPointer<QDialog> open(dialog);
            auto* error = dialog->findChild<QLabel*>("dialogError");
            QTRY_VERIFY(error->isVisible());
            QVERIFY(error->text().startsWith("Error: "));
            QVERIFY(open);
            // A failed correction doesn't reload the report: the one request is still that of the
            // opening.
            QCOMPARE(f.env.server.requestsTo(apiRoot + "/report/sold-goods").size(), 1);
        }
    }
};

// The test class has Q_OBJECT in a source file, so its moc output has to be included here, after
// the class is defined.
LUMORA_TEST_MAIN(TestServerReportScreens)
#include "tst_server_report_screens.moc"
