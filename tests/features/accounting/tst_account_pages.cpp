/*
 * Checks the account detail and statement pages as they come up on screen, from seeded rows to the
 * text of named labels. Pages opened by route go through PagesFixture, which pushes the location,
 * builds the screen and waits for its load; the tests that need a server or many postings build
 * the statement screen themselves from a repository and a range state. That range state belongs to
 * the feature and not to a page, so a change made through one statement shows in the others. Where
 * amounts are compared as text, the default locale is set to English first.
 */
#include "core/router/route_table.h"
#include "core/utils/formatters.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/account_statement_repository.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/providers/statement_range_state.h"
#include "features/accounting/ui/accounting_feature.h"
#include "features/accounting/ui/screens/account_detail_screen.h"
#include "features/accounting/ui/screens/account_statement_screen.h"
#include "features/accounting/ui/widgets/statement_entry_card.h"
#include "shared/router/router.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/load_state_stack.h"
#include "support/app_fixture.h"
#include "support/model_watch.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include "account_records.h"

#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QToolButton>

using namespace account_records;

namespace {

struct PagesFixture {
    AppFixture app;
    AccountingFeature* accounting = nullptr;

    explicit PagesFixture(const QString& language = "en")
        : app(language) {
        app.holdAdministratorProfile();
        app.addFeatures();
        accounting = &app.feature<AccountingFeature>();
    }
    QString seed(const Seed& a) { return seedAccount(app.ctx().database(), a); }
    // Opens a page and returns it, owned by the caller, after waiting for its load. Location and
    // extra are used twice: push() sets what the router reports as current, and matchLocation()
    // gives the route that the screen is built from. Screen has to be the type which that route
    // builds, since qobject_cast gives null for another, and it needs a loaded signal.
    template <class Screen>
    std::unique_ptr<Screen> open(const QString& location, const QVariant& extra = {}) {
        app.router().push(location, extra);
        std::unique_ptr<Screen> screen(
            qobject_cast<Screen*>(app.router().buildScreen(*matchLocation(location, extra))));
        QSignalSpy loaded(screen.get(), &Screen::loaded);
        screen->resize(600, 900);
        screen->show();
        // The load may be over by the end of show(); waiting for a second signal would then last
        // until the time limit.
        if (loaded.isEmpty())
            loaded.wait(kTestWaitMs);
        watchViewModels(screen.get());
        return screen;
    }
};

QString labelText(QWidget& screen, const char* name) {
    auto* label = screen.findChild<QLabel*>(name);
    return label && label->isVisibleTo(&screen) ? label->text() : QStringLiteral("<none>");
}

} // namespace

class TestAccountPages : public QObject {
    Q_OBJECT

private slots:
    // The title and the faded second name follow the reading language; a
    // system account has no edit button and says so; a role the form does
    // not offer shows as itself.
    void detailShowsTheAccount_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("system");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("hue");
        // A hundredth below zero is enough for red, while the zero of the next row is green, so
        // zero counts with the positive balances.
        QTest::newRow("english, system") << "en" << true << -0.01 << "Cash"
                                         << "النقدية"
                                         << "red";
        QTest::newRow("arabic") << "ar" << false << 0.0 << "النقدية"
                                << "Cash"
                                << "green";
    }
    void detailShowsTheAccount() {
        QFETCH(QString, language);
        QFETCH(bool, system);
        QFETCH(double, balance);
        QFETCH(QString, title);
        QFETCH(QString, second);
        QFETCH(QString, hue);
        PagesFixture f(language);
        // Inactive in both rows, which also shows that the page opens such an account when given
        // its id.
        const QString id = f.seed({.code = "1110",
                                   .isSystem = system,
                                   .active = false,
                                   .name = "Cash",
                                   .nameAr = QString("النقدية"),
                                   .balance = balance,
                                   .role = QString("vat_input")});
        auto screen = f.open<AccountDetailScreen>("/accounts/detail/" + id);
        QCOMPARE(screen->states()->face(), LoadStateStack::Face::content);
        QCOMPARE(labelText(*screen, "detailTitle"), title);
        QCOMPARE(labelText(*screen, "otherName"), second);
        QCOMPARE(screen->findChild<QLabel*>("currentBalance")->property("hue").toString(), hue);
        QCOMPARE(screen->findChild<QToolButton*>("editAccountButton")->isVisibleTo(screen.get()),
                 !system);
        const AccountingTexts& texts =
            language == "en" ? AccountingTexts::english() : AccountingTexts::arabic();
        const QStringList shown = visibleTexts(screen->findChild<QWidget*>("accountFlags"));
        QVERIFY(shown.contains(texts.leafAccount));
        QCOMPARE(shown.contains(texts.systemAccount), system);
        QVERIFY(shown.contains(texts.defaultForLine.arg("vat_input")));

        // The statement opens under the account's name.
        screen->findChild<LButton*>("viewTransactionsButton")->click();
        QCOMPARE(f.app.router().currentPath(), "/accounts/" + id + "/statement");
        QCOMPARE(f.app.router().currentExtra().toString(), title);
    }

    void detailOfNoAccount() {
        PagesFixture f;
        auto screen = f.open<AccountDetailScreen>("/accounts/detail/missing");
        // An unknown id ends in the empty state, and the title falls back to the general one
        // because there is no name to show.
        QCOMPARE(screen->states()->face(), LoadStateStack::Face::empty);
        QCOMPARE(labelText(*screen, "detailTitle"), AccountingTexts::english().accountDetail);
        QVERIFY(visibleTexts(screen.get()).contains(AccountingTexts::english().noAccountsFound));
    }

    // Back from the form, the page shows what was saved.
    void detailReadsAgainOnReturn() {
        PagesFixture f;
        const QString id = f.seed({.code = "1110", .name = "Cash"});
        // Lays the routes in the order a user would: list, detail, form. The form is not built;
        // the update below goes through the repository in its place.
        f.app.router().go("/accounts");
        auto screen = f.open<AccountDetailScreen>("/accounts/detail/" + id);
        f.app.router().push("/accounts/edit/" + id);
        await(f.accounting->accounts().update(
            id, {.code = "1110", .name = "Main cash", .type = "asset", .nature = "debit"}));
        // Attached just before the pop, so the page's first load does not count and the wait ends
        // with the reading made on return.
        QSignalSpy loaded(screen.get(), &AccountDetailScreen::loaded);
        f.app.router().pop();
        QVERIFY(loaded.wait(kTestWaitMs));
        QCOMPARE(labelText(*screen, "detailTitle"), "Main cash");
    }

    // The title is the name handed along, else "Statement"; the range bar
    // shows the application's range, which outlives the page.
    void statementTitleAndRange() {
        PagesFixture f;
        const QString id = f.seed({.code = "1110"});
        const AccountingTexts& texts = AccountingTexts::english();
        // Both pages stay open on one range state. This one is left alone until the last line,
        // where it has to have followed the change made in another.
        auto named = f.open<AccountStatementScreen>("/accounts/" + id + "/statement", "Cash");
        QCOMPARE(labelText(*named, "statementTitle"), "Cash");
        auto plain = f.open<AccountStatementScreen>("/accounts/" + id + "/statement");
        QCOMPARE(labelText(*plain, "statementTitle"), texts.statement);
        auto* range = plain->findChild<LButton*>("rangeButton");
        auto* clear = plain->findChild<LButton*>("clearRangeButton");
        QCOMPARE(range->label(), texts.dateRange);
        QVERIFY(!clear->isVisibleTo(plain.get()));

        const DayRange march{QDate(2024, 3, 1), QDate(2024, 3, 31)};
        // The range is set on the shared state and not through the button. Nothing is waited for
        // before the comparison, so the label has to change within this call.
        f.accounting->statementRange().setRange(march);
        const QString dates = Formatters::date(march.start.startOfDay()) + " - " +
                              Formatters::date(march.end.startOfDay());
        QCOMPARE(range->label(), dates);
        QVERIFY(clear->isVisibleTo(plain.get()));
        // Destroys the page while the range is set, so the next page can take the dates only from
        // the feature's state.
        plain.reset();
        auto again = f.open<AccountStatementScreen>("/accounts/" + id + "/statement");
        QCOMPARE(again->findChild<LButton*>("rangeButton")->label(), dates);
        again->findChild<LButton*>("clearRangeButton")->click();
        QVERIFY(!f.accounting->statementRange().range());
        QCOMPARE(named->findChild<LButton*>("rangeButton")->label(), texts.dateRange);
    }

    // Local postings are shown with their totals; an account without any
    // shows the server's statement, and nothing at all when the server fails.
    void statementLinesAndServerFallback_data() {
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("serverStatus");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("closing");
        // The local row has two lines, 100 to the debit and 40 to the credit: 100 - 40 = 60.00.
        // Its server would answer with 75, so the 60.00 shows that local postings are preferred.
        // The next row takes the 75.00 from the single entry of that answer.
        QTest::newRow("local") << true << 200 << 2 << "60.00";
        QTest::newRow("server") << false << 200 << 1 << "75.00";
        QTest::newRow("server fails") << false << 500 << 0 << "";
    }
    void statementLinesAndServerFallback() {
        QFETCH(bool, local);
        QFETCH(int, serverStatus);
        QFETCH(int, rows);
        QFETCH(QString, closing);
        // The closing balance is compared as text, and its digits and decimal point depend on the
        // default locale.
        QLocale::setDefault(QLocale(QLocale::English));
        SyncTestFixture sync;
        AccountStatementRepository statements(sync.db, [&sync] { return sync.client; });
        StatementRangeState range;
        const QString id = seedAccount(sync.db, {.code = "4100"});
        // The statement is requested by the account's server id and not by its local one, so the
        // row needs the 41 that stands in the address served below.
        await(sync.db.customUpdate("UPDATE accounts SET server_id = '41' WHERE id = ?", {id},
                                   {"accounts"}));
        sync.serve("/accounts/41/statement",
                   FakeResponse::text(serverStatus,
                                      R"({"data":{"entries":[{"date":"2024-03-01",)"
                                      R"("voucher_number":"S-1","debit":75,"balance":75}],)"
                                      R"("opening_balance":0,"closing_balance":75,)"
                                      R"("total_debit":75,"total_credit":0}})",
                                      "application/json"));
        if (local) {
            await(sync.db.transaction([&](Session& s) {
                auto voucher = VouchersCompanion::insert("v1", "V-1", "JV",
                                                         QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
                voucher.status = QString("approved");
                s.insert(Voucher::table(), voucher);
                auto debit = VoucherItemsCompanion::insert("i1", "v1", id, "Sales");
                debit.debit = 100.0;
                s.insert(VoucherItem::table(), debit);
                auto credit = VoucherItemsCompanion::insert("i2", "v1", id, "Sales");
                credit.credit = 40.0;
                s.insert(VoucherItem::table(), credit);
            }));
        }
        // Built without application or router: the repository, the range and the account's id are
        // handed in directly, and no title is given.
        AccountStatementScreen screen({statements, range}, id, {});
        QSignalSpy loaded(&screen, &AccountStatementScreen::loaded);
        screen.resize(600, 900);
        screen.show();
        QVERIFY(loaded.wait(kTestWaitMs));
        QCOMPARE(screen.lines()->rowCount(), rows);
        QCOMPARE(screen.states()->face(),
                 rows ? LoadStateStack::Face::content : LoadStateStack::Face::empty);
        if (rows)
            QCOMPARE(labelText(screen, "closingBalance"), closing);
        // Local postings must spare the request altogether; without them the server is asked once,
        // even when it fails.
        QCOMPARE(sync.requestsTo("/accounts/41/statement").size(), local ? 0 : 1);
    }

    // A long statement shows its first page and its totals over all the
    // postings; scrolling down brings the rest, their balances carried on;
    // a new range starts again from its own first page.
    void aLongStatementComesAPageAtATime() {
        QLocale::setDefault(QLocale(QLocale::English));
        SyncTestFixture sync;
        AccountStatementRepository statements(sync.db, [&sync] { return sync.client; });
        StatementRangeState range;
        const QString id = seedAccount(sync.db, {.code = "1110"});
        // Has to exceed one page in all, and fill one from 1 March on. Posting n falls n days
        // after 1 January 2024, a leap year, so n = 60 is 1 March, and 130 - 60 = 70 postings lie
        // in the later range.
        constexpr int postings = 130;
        await(sync.db.transaction([&](Session& s) {
            for (int n = 0; n < postings; ++n) {
                const QString voucher = QString("v%1").arg(n);
                auto row =
                    VouchersCompanion::insert(voucher, QString("V-%1").arg(n), "RV",
                                              QDateTime(QDate(2024, 1, 1).addDays(n), QTime(9, 0)));
                row.status = QString("approved");
                s.insert(Voucher::table(), row);
                auto line =
                    VoucherItemsCompanion::insert(QString("i%1").arg(n), voucher, id, "Cash");
                // Multiples of 1.5 are exact in binary, so the running balances pick up no
                // rounding.
                line.debit = 1.5;
                s.insert(VoucherItem::table(), line);
            }
        }));
        AccountStatementScreen screen({statements, range}, id, {});
        QSignalSpy loaded(&screen, &AccountStatementScreen::loaded);
        screen.resize(600, 900);
        screen.show();
        QVERIFY(loaded.wait(kTestWaitMs));
        StatementListModel& lines = *screen.lines();
        QCOMPARE(lines.rowCount(), AccountStatementRepository::pageSize);
        // 130 x 1.5 = 195.00 while a single page of rows is loaded, so the totals cannot be a sum
        // of the rows in the list.
        QCOMPARE(labelText(screen, "closingBalance"), "195.00");
        QCOMPARE(labelText(screen, "totalDebit"), "195.00");

        auto* view = screen.findChild<QListView*>("statementList");
        QVERIFY(view);
        // The comma expression scrolls again at each try, because each page that is added moves
        // the bottom further down and a single scroll could stop short of the last row.
        QTRY_COMPARE((view->scrollToBottom(), lines.rowCount()), postings);
        // Row 0 stands at 1.5 and row 129 at 195.0. A page that began again from zero would break
        // the sequence at its first row.
        for (int row = 0; row < postings; ++row)
            QCOMPARE(lines.entries().at(row).balance, 1.5 * (row + 1));
        QVERIFY(!lines.canFetchMore({}));

        // The last posting is on 9 May 2024, so the end of this range cuts nothing off; the start
        // is what drops the first 60.
        range.setRange(StatementDateRange{QDate(2024, 3, 1), QDate(2024, 12, 31)});
        QVERIFY(loaded.wait(kTestWaitMs));
        QCOMPARE(lines.rowCount(), AccountStatementRepository::pageSize);
        // The 60 postings before March add up to 90.0, yet the first line stands at 1.5 and not at
        // 91.5: the running balance of a range leaves out what came before it.
        QCOMPARE(lines.entries().first().balance, 1.5);
        QCOMPARE(lines.entries().first().date.date(), QDate(2024, 3, 1));
    }
};

LUMORA_TEST_MAIN(TestAccountPages)
#include "tst_account_pages.moc"
