// The reports as a user meets them, built through the features offscreen:
// the hub's cards and columns, and each report's faces (busy, figures,
// "No data available", "Error: …" with Retry), a refresh that keeps the
// figures under a busy bar, the period picked, shown and cleared.

#include "core/utils/clock.h"
#include "features/reports/providers/report_period.h"
#include "features/reports/ui/reports_feature.h"
#include "features/reports/ui/screens/account_report_screens.h"
#include "features/reports/ui/screens/aging_report_screen.h"
#include "features/reports/ui/screens/daily_sales_screen.h"
#include "features/reports/ui/screens/reports_screen.h"
#include "features/reports/ui/widgets/daily_sales_chart_view.h"
#include "features/reports/ui/widgets/report_frame.h"
#include "features/reports/ui/widgets/report_table.h"
#include "report_fixtures.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/theme/theme_applier.h"
#include "shared/widgets/date_range_dialog.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/tap_frame.h"
#include "support/app_fixture.h"
#include "support/label_ink.h"
#include "support/shell_theme.h"
#include "support/test_main.h"

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

using namespace report_fixtures;

namespace {

using Face = LoadStateStack::Face;

// Each test builds its own Fixture. The lambda given to the clock holds `this`, so the object has
// to stay where it was built and must not be copied or moved. Tests declare it before their
// screens, which are therefore destroyed first, while the database, router and providers they use
// still exist.
struct Fixture {
    AppFixture app;
    // Borrowed: the feature belongs to `app`. It stays null until the constructor body has looked
    // it up.
    ReportsFeature* reports = nullptr;
    // The "today" of every test that does not replace it. Expected ranges ending on 2025-04-18
    // come from here, so moving this date breaks them.
    QDateTime now{QDate(2025, 4, 18), QTime(10, 0)};

    explicit Fixture(const QString& language = "en")
        : app(language) {
        app.holdAdministratorProfile();
        app.addFeatures();
        // The lookup follows addFeatures(), because before that there is no reports feature to
        // find.
        reports = &app.feature<ReportsFeature>();
        // The source reads `now` at each call rather than copying it once, so a test can assign
        // `f.now` after construction and the reports follow.
        reports->clock().setSource([this] { return now; });
    }
    AppDatabase& db() { return app.ctx().database(); }
    // Takes ownership of `screen` and shows it at a known size, since the checks on visible
    // widgets and on geometry mean nothing for a widget that was never shown.
    template <class S> std::unique_ptr<S> shown(S* screen, int width = 560) {
        std::unique_ptr<S> owned(screen);
        owned->resize(width, 760);
        owned->show();
        return owned;
    }
    // Builds the screen the way navigation would, at the default width. `name` has to be a known
    // route, because the match is dereferenced at once. The result is a plain QWidget, so tests
    // that need a screen's own methods cast it.
    std::unique_ptr<QWidget> route(const QString& name) {
        return shown(app.router().buildScreen(*matchLocation(locationFor(name))));
    }
};

// Looks the stack up by object name at any depth. A screen without a "reportStates" child cannot
// be passed here, as the result is used unchecked.
Face faceOf(QWidget* screen) {
    return screen->findChild<LoadStateStack*>("reportStates")->face();
}

// findChild also finds hidden labels, so this text says something about the screen only once the
// caller has seen Face::error.
QString errorTitle(QWidget* screen) {
    return screen->findChild<QLabel*>("errorTitle")->text();
}

// Presses `button` while a date range dialog it opens is answered by
// `answer`, which reads it and closes it.
void answerRangeDialog(QAbstractButton* button, std::function<void(DateRangeDialog*)> answer) {
    // Stays false if no dialog opened, or if the check inside the timer failed: a QVERIFY in the
    // lambda leaves only the lambda, so the outer function needs this flag to notice.
    bool answered = false;
    // The timer has to be queued before the click. The click does not return while the modal
    // dialog is open, and it is the dialog's own event loop that fires the timer; queued
    // afterwards, it would never run and the test would hang. Capturing by reference works because
    // this frame is still alive at that moment.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<DateRangeDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        answer(dialog);
        answered = true;
    });
    button->click();
    QVERIFY(answered);
}

} // namespace

// Loads finish through the event loop, and the checks rely on that. A plain QCOMPARE right after a
// click sees the state the click itself left, such as busy; a QTRY_ check runs the event loop
// until the condition holds or time runs out. Swapping one for the other changes what is tested.
class TestReportScreens : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test. The QDateTime values below are local times, so the day an
    // entry falls on, and with it the period or age it counts in, depends on the zone.
    void initTestCase() { pinTimeZone(); }

    // Every report's card, in the hub's order, three to a row from 600 px.
    void hubColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The two rows stand on either side of the breakpoint, one pixel apart, so a change from
        // "at least 600" to "more than 600" is caught.
        QTest::newRow("600 wide") << 600 << 3;
        QTest::newRow("599 wide") << 599 << 2;
    }
    void hubColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        Fixture f;
        auto hub = f.shown(new ReportsScreen(f.app.router()), width);
        QCOMPARE(hub->columns(), columns);
        QStringList names;
        for (TapFrame* card : hub->cards())
            names << card->objectName();
        // The order matters beyond this test: hubCardsOpenTheirReports pairs cards with paths by
        // the same index.
        QCOMPARE(names,
                 (QStringList{"report-trial-balance", "report-profit-loss", "report-balance-sheet",
                              "report-aging-report", "report-daily-sales",
                              "report-inventory-report", "report-sales-performance",
                              "report-purchased-goods", "report-sold-goods"}));
        // The last card of the first row shares its top with the first card, and the next card
        // starts lower. With 3 columns, cards 0 and 2 are level and card 3 is below them; with 2
        // columns, cards 0 and 1 are level and card 2 is below.
        QCOMPARE(hub->cards()[0]->y(), hub->cards()[columns - 1]->y());
        QVERIFY(hub->cards()[columns]->y() > hub->cards()[0]->y());
    }

    void hubCardsOpenTheirReports() {
        Fixture f;
        // Puts the hub's own path on the router first, so that the pop() after each card has
        // somewhere to return to.
        f.app.router().go("/reports");
        auto hub = f.shown(new ReportsScreen(f.app.router()));
        const QStringList paths{"/reports/trial-balance",     "/reports/profit-loss",
                                "/reports/balance-sheet",     "/reports/aging",
                                "/reports/daily-sales",       "/reports/inventory",
                                "/reports/sales-performance", "/reports/purchased-goods",
                                "/reports/sold-goods"};
        for (int index = 0; index < paths.size(); ++index) {
            // The signal is emitted directly, so this covers the link from card to route and not
            // the mouse handling.
            emit hub->cards()[index]->tapped();
            QCOMPARE(f.app.router().currentPath(), paths[index]);
            // Each report is popped before the next card is tapped. The check after it shows that
            // a card adds one step to the history and does not replace the hub.
            f.app.router().pop();
            QCOMPARE(f.app.router().currentPath(), QString("/reports"));
        }
    }

    // The trial balance from its first showing: busy, then its figures; a
    // refresh keeps them under the busy bar; the period's banner and clear.
    void trialBalanceFigures() {
        Fixture f;
        const QString cash = addAccount(f.db(), {.code = "1100"});
        // An opening balance alone is enough for a row. Its 40.00 credit against the 60.00 debit
        // on cash gives the difference of 20.00 expected in the strip below.
        addAccount(f.db(), {.code = "3100", .type = "equity", .nature = "credit", .opening = 40.0});
        addVoucher(f.db(), cash, 60.0, 0.0, QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        // Built directly instead of through route(), which gives access to the typed table()
        // without a cast.
        auto screen = f.shown(new TrialBalanceScreen(
            {f.reports->trialBalancePeriod(), f.reports->trialBalance(), f.reports->clock()}));
        // Checked before the event loop has run, so the load cannot have finished yet.
        QCOMPARE(faceOf(screen.get()), Face::busy);
        QTRY_COMPARE(faceOf(screen.get()), Face::content);
        ReportTable* table = screen->table();
        // Two accounts and the closing total row.
        QCOMPARE(table->rowCountShown(), 3);
        QCOMPARE(table->cellText(0, 2), QString("60.00"));
        // The side an account has no balance on is left blank, not written as 0.00.
        QCOMPARE(table->cellText(0, 3), QString());
        QCOMPARE(table->cellText(1, 3), QString("40.00"));
        QCOMPARE(table->cellText(2, 1), QString("Total"));
        QCOMPARE(screen->findChild<QLabel*>("balanceStrip")->text(),
                 QString("Unbalanced (Difference: 20.00)"));
        QVERIFY(!findVisible<QLabel>(screen.get(), "periodBanner"));
        QVERIFY(!findVisible<LButton>(screen.get(), "clearPeriod"));

        findVisible<LButton>(screen.get(), "refreshReport")->click();
        // Checked at once after the click: a refresh of the same period must not fall back to the
        // busy face.
        QCOMPARE(faceOf(screen.get()), Face::content);
        QVERIFY(findVisible<QProgressBar>(screen.get(), "refreshBar"));
        QTRY_VERIFY(!findVisible<QProgressBar>(screen.get(), "refreshBar"));

        // Picking: no period yet preselects 1 January to today; the days
        // picked come back the next time.
        answerRangeDialog(findVisible<LButton>(screen.get(), "pickPeriod"), [](DateRangeDialog* d) {
            // The end is the fixture's clock, 18 April 2025, and the start is the first day of
            // that year.
            QCOMPARE(d->range(), (DayRange{QDate(2025, 1, 1), QDate(2025, 4, 18)}));
            // The range from 5 to 20 March contains the voucher of 10 March, so the report still
            // has figures to show once the new period is loaded.
            d->findChild<QDateEdit*>("rangeStart")->setDate(QDate(2025, 3, 5));
            d->findChild<QDateEdit*>("rangeEnd")->setDate(QDate(2025, 3, 20));
            d->accept();
        });
        // Unlike a refresh, a new period drops the old figures straight away, as they would stand
        // under a banner they do not belong to.
        QCOMPARE(faceOf(screen.get()), Face::busy);
        // The two escapes are the Unicode left-to-right isolate and its closing mark, placed
        // around each date. They are part of the text, so a comparison without them fails.
        QCOMPARE(findVisible<QLabel>(screen.get(), "periodBanner")->text(),
                 QString("From: \u20662025-03-05\u2069  To: \u20662025-03-20\u2069"));
        QTRY_COMPARE(faceOf(screen.get()), Face::content);
        answerRangeDialog(findVisible<LButton>(screen.get(), "pickPeriod"), [](DateRangeDialog* d) {
            QCOMPARE(d->range(), (DayRange{QDate(2025, 3, 5), QDate(2025, 3, 20)}));
            // Cancelling must change nothing: the next check, made without waiting, expects the
            // figures still there and no new load on screen.
            d->reject();
        });
        QCOMPARE(faceOf(screen.get()), Face::content);
        findVisible<LButton>(screen.get(), "clearPeriod")->click();
        QVERIFY(!findVisible<QLabel>(screen.get(), "periodBanner"));
        QVERIFY(!findVisible<LButton>(screen.get(), "clearPeriod"));
        // The banner and button could be hidden while the filter stayed set, so the provider
        // itself is asked as well.
        QVERIFY(!f.reports->trialBalancePeriod().filter().hasBound());
        QTRY_COMPARE(faceOf(screen.get()), Face::content);
    }

    // The same faces on each account report: empty, failed with Retry.
    void accountReportFaces_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("emptyFace");
        // The flag tells which face a report without figures shows: true for the empty face, false
        // for the content face with empty sections.
        QTest::newRow("trial balance") << "trial-balance" << true;
        QTest::newRow("profit and loss") << "profit-loss" << false;
        QTest::newRow("balance sheet") << "balance-sheet" << false;
        QTest::newRow("ageing") << "aging-report" << true;
        QTest::newRow("daily sales") << "daily-sales" << true;
    }
    void accountReportFaces() {
        QFETCH(QString, route);
        QFETCH(bool, emptyFace);
        Fixture f;
        // The account gets neither an opening balance nor a voucher. The trial balance is still
        // expected to be empty, so an account without amounts does not count as a figure.
        addAccount(f.db(), {.code = "1200", .role = QString("accounts_receivable")});
        auto screen = f.route(route);
        // Waits only for the load to end and compares the face afterwards, so a wrong face is
        // reported by value at once instead of as a timeout.
        QTRY_VERIFY(faceOf(screen.get()) != Face::busy);
        // Without accounts or orders to show: the empty text, or (profit and
        // loss, balance sheet) their sections with nothing in them.
        QCOMPARE(faceOf(screen.get()), emptyFace ? Face::empty : Face::content);
        if (!emptyFace)
            QVERIFY(visibleTexts(screen.get()).contains("No data available"));

        // A read that fails shows its error with Retry, which reads again.
        await(f.db().run([](Session& s) {
            // Both tables go, so that this one step makes the read fail for every data row,
            // whichever of the two its report depends on. The await makes sure they are gone
            // before the refresh starts.
            s.customStatement("DROP TABLE voucher_items");
            s.customStatement("DROP TABLE orders");
        }));
        findVisible<LButton>(screen.get(), "refreshReport")->click();
        QTRY_COMPARE(faceOf(screen.get()), Face::error);
        QVERIFY2(errorTitle(screen.get()).startsWith("Error: "),
                 qPrintable(errorTitle(screen.get())));
        auto* retry = findVisible<QPushButton>(screen.get(), "retryButton");
        QVERIFY(retry);
        retry->click();
        // The test body does not know which provider belongs to the row, so it accepts any of the
        // five. Only the opened report was asked to read again.
        QVERIFY(f.reports->trialBalance().computing() || f.reports->profitLoss().computing() ||
                f.reports->balanceSheet().computing() || f.reports->aging().computing() ||
                f.reports->dailySales().computing());
        // The error stays, under the busy bar, until the new outcome comes.
        QCOMPARE(faceOf(screen.get()), Face::error);
        QVERIFY(findVisible<QProgressBar>(screen.get(), "refreshBar"));
        // The face is the error before and after the retry, so waiting for it would pass at once.
        // The end of the busy bar is what marks the second outcome.
        QTRY_VERIFY(!findVisible<QProgressBar>(screen.get(), "refreshBar"));
        QCOMPARE(faceOf(screen.get()), Face::error);
    }

    // A first load that failed: Retry keeps its error shown, under the busy
    // bar, until the new outcome replaces it.
    void retryAfterAFailedFirstLoad() {
        Fixture f;
        addAccount(f.db(), {.code = "1100"});
        // The table is dropped before the screen exists, so there were never any figures to fall
        // back on; in accountReportFaces the failure follows a load that worked.
        await(f.db().run([](Session& s) { s.customStatement("DROP TABLE voucher_items"); }));
        auto screen = f.route("trial-balance");
        QTRY_COMPARE(faceOf(screen.get()), Face::error);
        QVERIFY(!findVisible<QProgressBar>(screen.get(), "refreshBar"));
        findVisible<QPushButton>(screen.get(), "retryButton")->click();
        QVERIFY(f.reports->trialBalance().computing());
        QCOMPARE(faceOf(screen.get()), Face::error);
        QVERIFY(findVisible<QProgressBar>(screen.get(), "refreshBar"));
        // Waits on the provider, because the face reads as error throughout and cannot show when
        // the retry has ended.
        QTRY_VERIFY(!f.reports->trialBalance().computing());
        QCOMPARE(faceOf(screen.get()), Face::error);
        QVERIFY(!findVisible<QProgressBar>(screen.get(), "refreshBar"));
    }

    // The balance sheet's equity section: "No data available" first when it
    // has no accounts, then the net profit or loss in italics under the
    // names, with the trial balance's headings over their columns' starts.
    void balanceSheetNetRowAndHeadings() {
        Fixture f;
        const QString sales =
            addAccount(f.db(), {.code = "4100", .type = "revenue", .nature = "credit"});
        // A single credit of 75.00 on revenue and no expenses gives a net profit of 75.00. No
        // equity account is added, so the equity section has only its net row to list.
        addVoucher(f.db(), sales, 0.0, 75.0, QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        auto screen = f.route("balance-sheet");
        QTRY_COMPARE(faceOf(screen.get()), Face::content);
        auto* empty = findVisible<QLabel>(screen.get(), "equitySectionEmpty");
        auto* lines = findVisible<ReportTable>(screen.get(), "equitySectionLines");
        QVERIFY(empty);
        QVERIFY(lines);
        QVERIFY2(empty->geometry().bottom() <= lines->geometry().top(),
                 "the net row comes under \"No data available\"");
        QCOMPARE(lines->rowCountShown(), 1);
        QCOMPARE(lines->cellText(0, 1), QString("Net Profit/Loss"));
        // Only the name is in italics; the amount beside it keeps the upright font, as the check
        // on column 2 shows.
        QVERIFY(lines->cellFont(0, 1).italic());
        QCOMPARE(lines->cellText(0, 2), QString("75.00"));
        QVERIFY(!lines->cellFont(0, 2).italic());

        auto trial = f.route("trial-balance");
        QTRY_COMPARE(faceOf(trial.get()), Face::content);
        auto* table = trial->findChild<ReportTable*>("trialBalanceTable");
        // The model hands the alignment over as a number in a variant. Turned back into flags, it
        // can be tested for the horizontal part alone, whatever vertical flag comes with it.
        const auto heading = [&](int column) {
            return Qt::Alignment(
                table->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        };
        QVERIFY(heading(1) & Qt::AlignLeading);
        QVERIFY(heading(2) & Qt::AlignTrailing);
    }

    // The trial balance's columns at a window's width, on the first visit
    // and again once its figures are known: every column within the table's
    // width (the name giving way), the name taking what is left; a table
    // wider than its place shows its sideways bar inside its height.
    void trialBalanceColumnsFitTheirWidth_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("800") << 800;
        QTest::newRow("500") << 500;
        QTest::newRow("420") << 420;
    }
    void trialBalanceColumnsFitTheirWidth() {
        QFETCH(int, width);
        Fixture f;
        const QString cash = addAccount(f.db(), {.code = "1100"});
        addAccount(f.db(), {.code = "3100", .type = "equity", .nature = "credit", .opening = 40.0});
        // A seven-digit amount makes the figure columns wide enough to compete with the name for
        // room at the narrow widths.
        addVoucher(f.db(), cash, 1234567.5, 0.0, QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        // Both passes share one fixture. In the first the figures arrive after the table is shown;
        // in the second the feature already holds them, so the columns are sized at another
        // moment. The name also serves as the failure message.
        for (const char* visit : {"first", "second"}) {
            std::unique_ptr<QWidget> trial(
                f.app.router().buildScreen(*matchLocation(locationFor("trial-balance"))));
            trial->resize(width, 760);
            trial->show();
            QTRY_COMPARE(faceOf(trial.get()), Face::content);
            auto* table = trial->findChild<ReportTable*>("trialBalanceTable");
            QHeaderView* header = table->horizontalHeader();
            const int room = table->viewport()->width();
            // Retried, because the column widths settle only as layout events are handled.
            QTRY_VERIFY2(header->length() <= room || table->horizontalScrollBar()->isVisible(),
                         visit);
            // Either outcome is allowed, but each has its own rule: columns too wide need a
            // sideways bar that lies inside the table, and columns that fit must fill the width
            // exactly, with no bar.
            if (header->length() > room) {
                const QRect bar = table->horizontalScrollBar()->geometry();
                QVERIFY2(bar.bottom() < table->height(), visit);
            } else {
                QTRY_VERIFY2(header->length() == room, visit);
                QVERIFY2(!table->horizontalScrollBar()->isVisible(), visit);
            }
        }
    }

    // Report figures read as every amount on screen: thousands grouped, the
    // base currency's digits.
    void accountReportsGroupThousands() {
        Fixture f;
        // No type is given, and the balance sheet part below expects this account among the
        // assets.
        const QString cash = addAccount(f.db(), {.code = "1100"});
        addVoucher(f.db(), cash, 1234567.5, 0.0, QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        auto trial = f.route("trial-balance");
        QTRY_COMPARE(faceOf(trial.get()), Face::content);
        auto* table = trial->findChild<ReportTable*>("trialBalanceTable");
        QCOMPARE(table->cellText(0, 2), QString("1,234,567.50"));
        // The only voucher has a debit and no matching credit, so the whole amount appears again
        // as the difference in the strip.
        QVERIFY(trial->findChild<QLabel*>("balanceStrip")->text().contains("1,234,567.50"));

        auto sheet = f.route("balance-sheet");
        QTRY_COMPARE(faceOf(sheet.get()), Face::content);
        auto* assets = findVisible<ReportTable>(sheet.get(), "assetSectionLines");
        QVERIFY(assets);
        QCOMPARE(assets->cellText(0, 2), QString("1,234,567.50"));
        QCOMPARE(findVisible<QLabel>(sheet.get(), "assetSectionTotal")->text(),
                 QString("1,234,567.50"));
    }

    void profitLossNetLoss() {
        Fixture f;
        const QString sales =
            addAccount(f.db(), {.code = "4100", .type = "revenue", .nature = "credit"});
        const QString rent = addAccount(f.db(), {.code = "5100", .type = "expense"});
        // Revenue of 100.00 less expenses of 220.50 gives -120.50. The caption carries the sign:
        // "Net Loss" with 120.50, not a negative figure.
        addVoucher(f.db(), sales, 0.0, 100.0, QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        addVoucher(f.db(), rent, 220.5, 0.0, QDateTime(QDate(2025, 3, 11), QTime(9, 0)));
        auto screen = f.route("profit-loss");
        QTRY_COMPARE(faceOf(screen.get()), Face::content);
        QCOMPARE(screen->findChild<QLabel*>("netCaption")->text(), QString("Net Loss"));
        QCOMPARE(screen->findChild<QLabel*>("netFigure")->text(), QString("120.50"));
        QCOMPARE(screen->findChild<QLabel*>("revenueSectionTotal")->text(), QString("100.00"));
        QCOMPARE(screen->findChild<QLabel*>("expenseSectionTotal")->text(), QString("220.50"));
    }

    // The summary's figures stand under their captions in either reading
    // direction: revenue at the start, expenses at the end.
    void profitLossFiguresUnderTheirCaptions_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("revenueAtRight");
        QTest::newRow("english") << "en" << false;
        QTest::newRow("arabic") << "ar" << true;
    }
    void profitLossFiguresUnderTheirCaptions() {
        QFETCH(QString, language);
        QFETCH(bool, revenueAtRight);
        Fixture f(language);
        // The root view gives the application the language's direction.
        QApplication::setLayoutDirection(language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        // The direction belongs to the whole application. The guard puts it back even when a
        // failed check returns early, so the tests that follow do not run mirrored.
        const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        const QString sales =
            addAccount(f.db(), {.code = "4100", .type = "revenue", .nature = "credit"});
        addVoucher(f.db(), sales, 0.0, 100.0, QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        auto screen = f.route("profit-loss");
        QTRY_COMPARE(faceOf(screen.get()), Face::content);
        auto* revenue = findVisible<QLabel>(screen.get(), "revenueFigure");
        auto* expenses = findVisible<QLabel>(screen.get(), "expenseFigure");
        QVERIFY(revenue && expenses);
        // A precondition for the next check: only a label more than twice as wide as its text lets
        // the ink's position tell one side from the other.
        QVERIFY(revenue->width() > 2 * revenue->sizeHint().width());
        QCOMPARE(inkStandsAtRight(revenue), revenueAtRight);
        // Both positions are mapped to the screen, so they can be compared whatever widgets the
        // labels sit in. In Arabic the expenses lie to the left of the revenue, in English to the
        // right.
        QCOMPARE(expenses->mapTo(screen.get(), QPoint()).x() <
                     revenue->mapTo(screen.get(), QPoint()).x(),
                 revenueAtRight);
    }

    // A period's days keep their order in an Arabic line.
    void periodDaysKeepTheirOrder() {
        Fixture f("ar");
        auto screen = f.route("daily-sales");
        // No wait is needed: this report starts with a period already set, so its banner is there
        // before the figures.
        const QString banner = findVisible<QLabel>(screen.get(), "periodBanner")->text();
        // Without the isolates around it, a right-to-left line could lay out the hyphenated parts
        // of a date in reverse, so that 2025-04-01 would read as 01-04-2025.
        QVERIFY(banner.contains(QChar(0x2066) + QString("2025-04-01") + QChar(0x2069)));
        QVERIFY(banner.contains(QChar(0x2066) + QString("2025-04-18") + QChar(0x2069)));
    }

    // Switching the ageing between receivables and payables computes it anew.
    void agingSegments() {
        Fixture f;
        // Set before the screen is built, since ages are counted to this day. The voucher of 1
        // March is then 106 days old, that of 1 May 45 days, and that of 15 June 0 days.
        f.now = QDateTime(QDate(2025, 6, 15), QTime(10, 0));
        const QString receivable =
            addAccount(f.db(), {.code = "1200", .role = QString("accounts_receivable")});
        const QString payable = addAccount(f.db(), {.code = "2100",
                                                    .type = "liability",
                                                    .nature = "credit",
                                                    .role = QString("accounts_payable")});
        const QString huda = addContact(f.db(), "Huda", true, false);
        const QString omar = addContact(f.db(), "Omar", false, true);
        addVoucher(f.db(), receivable, 100.0, 0.0, QDateTime(QDate(2025, 3, 1), QTime(9, 0)),
                   "approved", huda);
        addVoucher(f.db(), receivable, 0.0, 40.0, QDateTime(QDate(2025, 6, 15), QTime(9, 0)),
                   "approved", huda);
        addVoucher(f.db(), payable, 0.0, 70.0, QDateTime(QDate(2025, 5, 1), QTime(9, 0)),
                   "approved", omar);
        auto screen = f.route("aging-report");
        // Valid because this route builds an AgingReportScreen; the cast itself checks nothing at
        // run time, so the route name and the type have to change together.
        auto* agingScreen = static_cast<AgingReportScreen*>(screen.get());
        QTRY_COMPARE(faceOf(screen.get()), Face::content);
        ReportTable* table = agingScreen->table();
        // A credit shows in its bucket as a negative amount in the report's
        // own colour: the row's cells add up to its total, the column's to
        // its own.
        QCOMPARE(table->cellText(0, 0), QString("Huda"));
        QCOMPARE(table->cellText(0, 1), QString("-40.00"));
        QCOMPARE(table->cellColor(0, 1), look::color(look::Tone::normal));
        // An empty bucket shows a dash here, where the trial balance leaves its cell blank.
        QCOMPARE(table->cellText(0, 2), QString("-"));
        QCOMPARE(table->cellText(0, 4), QString("100.00"));
        QCOMPARE(table->cellColor(0, 4), look::color(Hue::red));
        // 100.00 at 106 days and -40.00 at 0 days add up to 60.00. The credit is not set off
        // against the older debt, so both stay visible in their own columns.
        QCOMPARE(table->cellText(0, 5), QString("60.00"));
        QCOMPARE(table->cellText(1, 1), QString("-40.00"));
        QCOMPARE(table->cellText(1, 5), QString("60.00"));
        // The total row is not counted as a contact.
        QCOMPARE(screen->findChild<QLabel*>("contactCount")->text(), QString("1"));
        findVisible<QPushButton>(screen.get(), "payablesSegment")->click();
        // Receivables must not stay on show under the payables heading, so the switch goes through
        // the busy face.
        QCOMPARE(faceOf(screen.get()), Face::busy);
        QTRY_COMPARE(faceOf(screen.get()), Face::content);
        QCOMPARE(table->cellText(0, 0), QString("Omar"));
        // The 45 days since 1 May put this in column 2. A credit on the payable account counts as
        // a positive amount owed.
        QCOMPARE(table->cellText(0, 2), QString("70.00"));
        QCOMPARE(f.reports->agingType(), AgingType::payables);
    }

    // The ageing at a page's width (the window less the side menu): the page
    // is never wider than its place and the table spans it, the name taking
    // what the figures leave (no sideways bar where the figures fit), so a
    // long name is whole where there is room and cut only where there is none.
    void agingFitsItsWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wholeName");
        // The row names are window widths and the values page widths: 1366 - 260 = 1106 and 800 -
        // 260 = 540. At 500 the page has the full window width.
        QTest::newRow("1366") << 1106 << true;
        QTest::newRow("800") << 540 << false;
        QTest::newRow("500") << 500 << false;
    }
    void agingFitsItsWidth() {
        QFETCH(int, width);
        QFETCH(bool, wholeName);
        Fixture f;
        f.now = QDateTime(QDate(2025, 6, 15), QTime(10, 0));
        const QString payable = addAccount(f.db(), {.code = "2100",
                                                    .type = "liability",
                                                    .nature = "credit",
                                                    .role = QString("accounts_payable")});
        const QString name = "Al Noor Food Distribution";
        const QString supplier = addContact(f.db(), name, false, true);
        addVoucher(f.db(), payable, 0.0, 1204.45, QDateTime(QDate(2025, 6, 1), QTime(9, 0)),
                   "approved", supplier);
        auto screen =
            f.shown(f.app.router().buildScreen(*matchLocation(locationFor("aging-report"))), width);
        // Lets the first load, of receivables, finish before switching. There are none here, so
        // waiting for the content face would time out.
        QTRY_VERIFY(faceOf(screen.get()) != Face::busy);
        findVisible<QPushButton>(screen.get(), "payablesSegment")->click();
        QTRY_COMPARE(faceOf(screen.get()), Face::content);
        // A layout cannot be squeezed below its minimum, so a larger hint would make the page
        // wider than its place.
        QVERIFY(screen->minimumSizeHint().width() <= width);
        ReportTable* table = static_cast<AgingReportScreen*>(screen.get())->table();
        QCOMPARE(table->cellText(0, 0), name);
        QHeaderView* header = table->horizontalHeader();
        // Equality checks both directions: no gap to the right of the last column, and no column
        // pushed out of view.
        QTRY_COMPARE(header->length(), table->viewport()->width());
        QVERIFY(!table->horizontalScrollBar()->isVisible());
        // Measured in the cell's own font, so the result follows the font in use and not a fixed
        // number of pixels.
        const int nameWidth = QFontMetrics(table->cellFont(0, 0)).horizontalAdvance(name);
        // Compared with the flag instead of merely verified, so the test also fails if the name
        // column is unexpectedly wide enough at 540 or 500.
        QCOMPARE(header->sectionSize(0) >= nameWidth, wholeName);
    }

    // Each segment's icon and caption stand centred in it, as one group, in
    // either reading direction.
    void agingSegmentLabelsStandCentred_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "en";
        QTest::newRow("arabic") << "ar";
    }
    void agingSegmentLabelsStandCentred() {
        QFETCH(QString, language);
        const auto plain = shellThemeForTest(ShellColors::light());
        QApplication::setLayoutDirection(language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        Fixture f(language);
        auto screen = f.route("aging-report");
        for (const char* name : {"receivablesSegment", "payablesSegment"}) {
            auto* segment = findVisible<QPushButton>(screen.get(), name);
            // Without plenty of spare width, a group set against one edge would look almost the
            // same as a centred one.
            QVERIFY(segment->width() > 2 * segment->sizeHint().width());
            // The columns painted in other than the segment's own ground,
            // inside its border.
            const QImage image = segment->grab().toImage();
            // Sampled near the left edge at half height, inside the border. The spare width
            // checked above keeps a centred label clear of this point.
            const QRgb ground = image.pixel(3, image.height() / 2);
            // The starting values are reversed on purpose: if no pixel differs from the ground,
            // `last > first` is false and the segment fails instead of passing as centred.
            int first = image.width();
            int last = -1;
            for (int y = 3; y < image.height() - 3; ++y)
                for (int x = 3; x < image.width() - 3; ++x)
                    if (image.pixel(x, y) != ground) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            // For centred ink, the first and last columns add up to about the width: in an image
            // 200 wide, ink from 60 to 139 gives 199. A tolerance of 8 on the sum lets the centre
            // be off by 4 pixels. Everything is measured in the image's own pixels, so screen
            // scaling does not matter.
            QVERIFY2(last > first && std::abs(first + last - image.width()) <= 8,
                     qPrintable(QString("%1: ink %2-%3 of %4")
                                    .arg(name)
                                    .arg(first)
                                    .arg(last)
                                    .arg(image.width())));
        }
    }

    // The daily sales of the current month: totals, the chart, a day's
    // payment methods; the period starts as the month to today.
    void dailySalesContent() {
        Fixture f;
        addOrder(f.db(), {.createdAt = QDateTime(QDate(2025, 4, 2), QTime(9, 0)), .amount = 100.0});
        addOrder(f.db(), {.createdAt = QDateTime(QDate(2025, 4, 2), QTime(11, 0)),
                          .amount = 50.0,
                          .method = "bank_transfer"});
        addOrder(f.db(), {.createdAt = QDateTime(QDate(2025, 4, 5), QTime(9, 0)),
                          .amount = 25.0,
                          .method = "gift"});
        // One day before the month starts. If the lower bound slipped, the total would be 1174.00
        // and the count 4.
        addOrder(f.db(),
                 {.createdAt = QDateTime(QDate(2025, 3, 31), QTime(9, 0)), .amount = 999.0});
        auto screen = f.route("daily-sales");
        auto* sales = static_cast<DailySalesScreen*>(screen.get());
        // Read before the load is awaited: the default period is set from the start and does not
        // depend on the figures.
        QCOMPARE(findVisible<QLabel>(screen.get(), "periodBanner")->text(),
                 QString("From: \u20662025-04-01\u2069  To: \u20662025-04-18\u2069"));
        QTRY_COMPARE(faceOf(screen.get()), Face::content);
        // 100.00 + 50.00 + 25.00, from the three orders in April.
        QCOMPARE(screen->findChild<QLabel*>("totalSales")->text(), QString("175.00"));
        QCOMPARE(screen->findChild<QLabel*>("orderCount")->text(), QString("3"));
        // Bars are scaled to the best day. 2 April has 150.00 and gets the full 140; 5 April has
        // 25.00 and gets 25 / 150 * 140, about 23.3. Days without orders have no bar.
        QCOMPARE(sales->chart()->barHeights(), (QList<double>{140.0, 25.0 / 150.0 * 140.0}));
        auto* model = static_cast<QStandardItemModel*>(sales->days()->model());
        QCOMPARE(model->rowCount(), 2);
        // The list runs from the newest day, against the chart's order: row 0 is 5 April and row 1
        // is 2 April.
        QCOMPARE(model->item(0, 1)->text(), QString("25.00"));
        // Only the ending is compared, which leaves the way the date is written free to change.
        QVERIFY(model->item(1, 0)->text().endsWith("2 orders"));
        QStringList methods;
        QStandardItem* day = model->item(1, 0);
        // A day's payment methods are child rows of its item. They are gathered into lines and
        // looked up by content, so the test does not fix their order.
        for (int row = 0; row < day->rowCount(); ++row)
            methods << day->child(row, 0)->text() + " " + day->child(row, 1)->text();
        QVERIFY2(methods.contains("Cash 100.00 (1)"), qPrintable(methods.join('|')));
        QVERIFY2(methods.contains("Bank Transfer 50.00 (1)"), qPrintable(methods.join('|')));
        QStandardItem* other = model->item(0, 0);
        // A method without a caption of its own appears as stored, while "bank_transfer" is shown
        // as "Bank Transfer". It is looked for in the day's last child row.
        QCOMPARE(other->child(other->rowCount() - 1, 0)->text(), QString("gift"));
        answerRangeDialog(findVisible<LButton>(screen.get(), "pickPeriod"), [](DateRangeDialog* d) {
            QCOMPARE(d->range(), (DayRange{QDate(2025, 4, 1), QDate(2025, 4, 18)}));
            d->reject();
        });
    }

    // A report opened again reads what was written since it was last shown
    // (its figures are kept by the feature between openings).
    void reopenedReportReadsNewSales() {
        Fixture f;
        addOrder(f.db(), {.createdAt = QDateTime(QDate(2025, 4, 2), QTime(9, 0)), .amount = 100.0});
        {
            // The inner scope destroys the first screen before the second order is written, so the
            // next one is a true reopening and not an update of an open screen.
            auto screen = f.route("daily-sales");
            QTRY_COMPARE(faceOf(screen.get()), Face::content);
            QCOMPARE(screen->findChild<QLabel*>("totalSales")->text(), QString("100.00"));
        }
        addOrder(f.db(), {.createdAt = QDateTime(QDate(2025, 4, 3), QTime(9, 0)), .amount = 50.0});
        auto again = f.route("daily-sales");
        // Waits for the figure and not for the content face, which may already be showing the kept
        // total of 100.00.
        QTRY_COMPARE(again->findChild<QLabel*>("totalSales")->text(), QString("150.00"));
        QCOMPARE(again->findChild<QLabel*>("orderCount")->text(), QString("2"));
    }
};

// The include after this line is needed because a class with Q_OBJECT is defined in this .cpp: the
// generated meta-object code has to be compiled where the class is visible.
LUMORA_TEST_MAIN(TestReportScreens)
#include "tst_report_screens.moc"
