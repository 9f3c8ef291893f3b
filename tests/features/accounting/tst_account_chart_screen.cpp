/*
 * Drives the account chart screen as a user would and compares what it lists with the accounts
 * stored in the table. A fixture starts the app, seeds accounts and builds the screen through the
 * router, and the tests then tap lines, press chips, search and delete. Since the list follows the
 * table and the filters with a delay, the tests poll for the expected lines before reading
 * anything that depends on them. The later tests need no screen: they check how one account is
 * turned into a row, a balance text and a title.
 */
#include "core/router/route_table.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/providers/account_chart.h"
#include "features/accounting/ui/accounting_feature.h"
#include "features/accounting/ui/screens/account_list_screen.h"
#include "shared/router/router.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/model_watch.h"
#include "support/test_main.h"

#include "account_records.h"

#include <QListView>
#include <QPushButton>
#include <QTimer>

using namespace account_records;

namespace {

// Presses a button in the next modal dialog. It has to be armed before the call that opens the
// dialog, and it arms itself again every 20 ms until one is active, so it belongs only where a
// dialog is expected. The dialog must hold a button named "confirmButton" or "cancelButton".
void answerNextDialog(bool confirm) {
    QTimer::singleShot(20, [confirm] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return answerNextDialog(confirm);
        dialog->findChild<QPushButton*>(confirm ? "confirmButton" : "cancelButton")->click();
    });
}

struct ChartFixture {
    AppFixture app;
    // Borrowed from the app, which owns the feature, and therefore valid as long as the fixture
    // lives.
    AccountingFeature* accounting = nullptr;

    explicit ChartFixture(const QString& language = "en")
        : app(language) {
        app.holdAdministratorProfile();
        app.addFeatures();
        accounting = &app.feature<AccountingFeature>();
    }
    AppDatabase& db() { return app.ctx().database(); }
    QString seed(const Seed& a) { return seedAccount(db(), a); }
    // Gives a shown screen whose chart has finished loading, so callers can look at its lines. The
    // caller owns the screen and declares it after the fixture, which destroys it before the app
    // it works on. The screen is built for the path without navigating there, so the router's
    // current path does not change.
    std::unique_ptr<AccountListScreen> chart() {
        std::unique_ptr<AccountListScreen> screen(qobject_cast<AccountListScreen*>(
            app.router().buildScreen(*matchLocation("/accounts"))));
        screen->resize(700, 700);
        screen->show();
        waitOrFail([&] { return screen->chart().status() == ListStatus::ready; });
        watchViewModels(screen.get());
        return screen;
    }
    // The codes shown, each after two spaces a level.
    static QStringList lines(AccountListScreen& screen) {
        QStringList shown;
        for (int i = 0; i < screen.model()->rowCount(); ++i) {
            const MasterRow& line = screen.model()->rowAt(i);
            // The indent makes depth part of the comparison: an account at depth 2 reads "
            // 111", so a line under the wrong parent level fails even if its code is right.
            shown << QString(line.depth * 2, u' ') + line.code;
        }
        return shown;
    }
    // Gives -1 for a code that is not listed. Rows shift as lines open and close, so the tests
    // look the row up again before each tap instead of keeping a number.
    static int rowOf(AccountListScreen& screen, const QString& code) {
        for (int i = 0; i < screen.model()->rowCount(); ++i)
            if (screen.model()->rowAt(i).code == code)
                return i;
        return -1;
    }
};

} // namespace

class TestAccountChartScreen : public QObject {
    Q_OBJECT

private slots:
    // Lines open onto their children as they are tapped, closing one drops
    // its subtree's opening, and an account stored meanwhile shows at once.
    void treeOpensLazilyAndFollowsTheTable() {
        ChartFixture f;
        const QString assets = f.seed({.code = "1", .isParent = true});
        const QString cash = f.seed({.code = "11", .parentId = assets});
        f.seed({.code = "111", .parentId = cash});
        f.seed({.code = "2", .type = "liability"});
        // Inactive, so it is neither listed under 1 nor counted in its badge, which is 1 for
        // account 11 alone.
        f.seed({.code = "12", .parentId = assets, .active = false});
        auto screen = f.chart();
        QTRY_COMPARE(f.lines(*screen), (QStringList{"1", "2"}));
        QCOMPARE(screen->model()->rowAt(0).badge, 1);

        screen->activate(f.rowOf(*screen, "1"));
        QTRY_COMPARE(f.lines(*screen), (QStringList{"1", "  11", "2"}));
        // Not a parent, but with a child: the tap opens it.
        screen->activate(f.rowOf(*screen, "11"));
        QTRY_COMPARE(f.lines(*screen), (QStringList{"1", "  11", "    111", "2"}));
        screen->activate(f.rowOf(*screen, "1"));
        QTRY_COMPARE(f.lines(*screen), (QStringList{"1", "2"}));
        // Opening 1 again shows 11 closed: 111 stays hidden although 11 was open when 1 was
        // closed.
        screen->activate(f.rowOf(*screen, "1"));
        QTRY_COMPARE(f.lines(*screen), (QStringList{"1", "  11", "2"}));

        // Stored through the repository while 1 is open. The screen is told nothing, yet 13 has to
        // appear below 11 and raise the badge from 1 to 2.
        await(f.accounting->accounts().create({.code = "13",
                                               .name = "Bank",
                                               .type = "asset",
                                               .nature = "debit",
                                               .parentId = assets}));
        QTRY_COMPARE(f.lines(*screen), (QStringList{"1", "  11", "  13", "2"}));
        QCOMPARE(screen->model()->rowAt(0).badge, 2);

        // A leaf without children opens its page instead.
        f.app.router().go("/accounts");
        // The router was put on the list's path just before, so the detail path compared next
        // shows that this tap navigated.
        screen->activate(f.rowOf(*screen, "2"));
        QCOMPARE(f.app.router().currentPath(),
                 "/accounts/detail/" + screen->model()->rowAt(f.rowOf(*screen, "2")).id);
    }

    void chipsAndSearch_data() {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("all, tree") << "chip-all"
                                   << "" << QStringList{"1", "4"};
        QTest::newRow("revenue, tree") << "chip-revenue"
                                       << "" << QStringList{"4"};
        // "sal" also occurs in "Assets of sale", but that account is an asset and the chip keeps
        // it out. The matches are listed without indent, although 4101 lies below 41 in the tree,
        // and letter case does not matter.
        QTest::newRow("revenue, search at any depth") << "chip-revenue"
                                                      << "sal" << QStringList{"41", "4101"};
        // The text may stand anywhere in the code: "10" is found in the middle of 4101, while 41
        // does not hold it.
        QTest::newRow("all, search by code") << "chip-all"
                                             << "10" << QStringList{"4101"};
        QTest::newRow("nothing matches") << "chip-all"
                                         << "zzz" << QStringList{};
    }
    void chipsAndSearch() {
        QFETCH(QString, chip);
        QFETCH(QString, search);
        QFETCH(QStringList, lines);
        ChartFixture f;
        f.seed({.code = "1", .isParent = true, .name = "Assets of sale"});
        const QString revenue = f.seed({.code = "4", .type = "revenue", .isParent = true});
        const QString sales =
            f.seed({.code = "41", .type = "revenue", .parentId = revenue, .name = "Sales"});
        f.seed({.code = "4101", .type = "revenue", .parentId = sales, .name = "Cash sales"});
        auto screen = f.chart();
        screen->findChild<QPushButton*>(chip)->click();
        screen->findChild<LSearchBar*>("accountSearch")->setText(search);
        QTRY_COMPARE(f.lines(*screen), lines);
        QTRY_COMPARE(screen->chart().searching(), !search.isEmpty());
        auto* empty = screen->findChild<QWidget*>("masterEmpty");
        // The empty notice has to be visible exactly when no line is left, as for "zzz".
        QTRY_COMPARE(empty->isVisible(), lines.isEmpty());

        // The reopened chart shows the search and the chip that filter it;
        // clearing the search brings back the tree of the chip.
        screen.reset();
        // The first screen is destroyed before this one is built, so the search and the chip can't
        // have come from its widgets; they are held outside the screen.
        screen = f.chart();
        QCOMPARE(screen->findChild<LSearchBar*>("accountSearch")->text(), search);
        QVERIFY(screen->findChild<QPushButton*>(chip)->isChecked());
        QTRY_COMPARE(f.lines(*screen), lines);
        screen->findChild<LSearchBar*>("accountSearch")->clearSearch();
        // With the search gone only the chip still filters, and just the roots show because no
        // line has been opened: 4 for revenue, 1 and 4 for all.
        const QStringList tree = chip == "chip-revenue" ? QStringList{"4"} : QStringList{"1", "4"};
        QTRY_COMPARE(f.lines(*screen), tree);
    }

    void deleteOutcomes_data() {
        QTest::addColumn<QString>("code");
        // Whether a question comes before the outcome. A system account is refused outright, while
        // the other refusals come after the user has confirmed.
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stays");
        const AccountingTexts& texts = AccountingTexts::english();
        QTest::newRow("system") << "9" << false << texts.cannotDeleteSystem << true;
        QTest::newRow("with children") << "1" << true << texts.cannotDeleteWithChildren << true;
        QTest::newRow("with approved postings")
            << "3" << true << texts.cannotDeleteWithLines << true;
        // A draft blocks the deletion as an approved voucher does, and account 4 has a balance of
        // zero, so it is the line that counts and not the balance.
        QTest::newRow("with a draft's line") << "4" << true << texts.cannotDeleteWithLines << true;
        QTest::newRow("leaf") << "2" << true << texts.deleteAction << false;
    }
    void deleteOutcomes() {
        QFETCH(QString, code);
        QFETCH(bool, asks);
        QFETCH(QString, message);
        QFETCH(bool, stays);
        ChartFixture f;
        // Not marked as a parent: the child 11 alone is what makes the deletion fail.
        const QString parent = f.seed({.code = "1"});
        f.seed({.code = "11", .parentId = parent});
        f.seed({.code = "2"});
        f.seed({.code = "9", .isSystem = true});
        addVoucherLine(f.db(), f.seed({.code = "3", .balance = 100}), "approved");
        addVoucherLine(f.db(), f.seed({.code = "4"}), "draft");
        auto screen = f.chart();
        // All the accounts but 11 are roots, and 11 stays hidden because 1 is closed. Waiting here
        // makes sure rowOf finds the line to delete.
        QTRY_COMPARE(f.lines(*screen), (QStringList{"1", "2", "3", "4", "9"}));
        bool asked = false;
        if (asks) {
            // Armed ahead of the answer, so that it looks for the dialog before the answer closes
            // it.
            QTimer::singleShot(20, [&asked] { asked = QApplication::activeModalWidget(); });
            answerNextDialog(true);
        }
        screen->confirmDelete(f.rowOf(*screen, code));
        QTRY_COMPARE(MessageBar::currentText(screen.get()), message);
        QCOMPARE(asked, asks);
        // The row is looked up until it matches, since a deleted account leaves the list only once
        // the chart has followed the table.
        QTRY_COMPARE(f.rowOf(*screen, code) >= 0, stays);
    }

    // What a line of the chart shows in the list: the balance (not a
    // parent's) in its hue, the type on roots and search lines, a lock on a
    // system account, a folder on a search's parent, the buttons on the tree
    // lines one may change, and the arrow where a tap opens the line.
    void lineShowsItsAccount_data() {
        QTest::addColumn<bool>("parent");
        QTest::addColumn<bool>("system");
        QTest::addColumn<int>("depth");
        // The number of children in the tree, or -1 for a line found by a search, which stands
        // outside the tree.
        QTest::addColumn<int>("children");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("buttons");
        QTest::addColumn<bool>("opens");
        QTest::newRow("leaf root")
            << false << false << 0 << 0 << "(12.50)" << true << "" << true << false;
        // A child is enough to make a line open, even if the account is not marked as a parent.
        QTest::newRow("leaf child with a child")
            << false << false << 1 << 1 << "(12.50)" << false << "" << true << true;
        // The mark is enough too: a parent opens with no children yet. It shows no figure, and as
        // it is not a root, no type either.
        QTest::newRow("parent child")
            << true << false << 2 << 0 << "" << false << "" << true << true;
        QTest::newRow("system root")
            << false << true << 0 << 0 << "(12.50)" << true << "lock" << false << false;
        // A search line has no buttons and does not open, so the folder is what tells a parent
        // apart here.
        QTest::newRow("search's parent")
            << true << false << 0 << -1 << "" << true << "folder" << false << false;
        QTest::newRow("search's leaf")
            << false << false << 0 << -1 << "(12.50)" << true << "" << false << false;
    }
    void lineShowsItsAccount() {
        QFETCH(bool, parent);
        QFETCH(bool, system);
        QFETCH(int, depth);
        QFETCH(int, children);
        QFETCH(QString, figure);
        QFETCH(bool, typed);
        QFETCH(QString, mark);
        QFETCH(bool, buttons);
        QFETCH(bool, opens);
        AccountLine line;
        line.account.code = "1110";
        line.account.name = "Cash";
        line.account.type = "expense";
        line.account.isParent = parent;
        line.account.isSystem = system;
        line.account.currentBalance = -12.5;
        line.depth = depth;
        line.childCount = children;
        // rowOf is static and takes the line alone, so neither a screen nor a database is needed.
        const MasterRow row = AccountListScreen::rowOf(line);
        QCOMPARE(row.code, QStringLiteral("1110"));
        QCOMPARE(row.title, QStringLiteral("Cash"));
        QCOMPARE(row.depth, depth);
        // The -1 of a search line must not reach the badge, which shows 0 instead.
        QCOMPARE(row.badge, std::max(children, 0));
        QCOMPARE(row.figure, figure);
        // The balance of -12.5 is negative, hence red; a line without a figure has no hue at all.
        QCOMPARE(row.figureHue, figure.isEmpty() ? std::nullopt : std::optional(Hue::red));
        const StatusLook none;
        // A line that shows no type carries a default look, not the look of some other type.
        QCOMPARE(row.status, typed ? statusLookOfWire<AccountType>("expense") : none);
        QCOMPARE(row.mark, mark);
        QCOMPARE(row.editable, buttons);
        QCOMPARE(row.deletable, buttons);
        QCOMPARE(row.expandable, opens);
        QCOMPARE(row.tree, children >= 0);
        // In the tree a parent is named as such in its subtitle; in a search the folder mark does
        // that and the subtitle stays empty.
        QCOMPARE(row.subtitle,
                 parent && children >= 0 ? AccountingTexts::current().parentAccount : QString());
    }

    void balanceTextAndTitle_data() {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Hue>("hue");
        QTest::newRow("zero") << 0.0 << "0.00" << Hue::green;
        // Negative zero compares equal to zero, so it gets neither brackets nor red.
        QTest::newRow("negative zero") << -0.0 << "0.00" << Hue::green;
        // The sign is taken from the balance before rounding: -0.004 rounds to 0.00 but keeps its
        // brackets and its red.
        QTest::newRow("rounds to zero below") << -0.004 << "(0.00)" << Hue::red;
        QTest::newRow("millions") << 1234567.891 << "1,234,567.89" << Hue::green;
        QTest::newRow("negative") << -1234.5 << "(1,234.50)" << Hue::red;
        // Thousands are grouped after rounding, so 999.999 gains a comma as 1,000.00.
        QTest::newRow("rounds up") << 999.999 << "1,000.00" << Hue::green;
    }
    void balanceTextAndTitle() {
        QFETCH(double, balance);
        QFETCH(QString, text);
        QFETCH(Hue, hue);
        QCOMPARE(chartBalanceText(balance), text);
        QCOMPARE(balanceHue(balance), hue);
    }

    void titleInTheReadingLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("nameAr");
        QTest::addColumn<QString>("title");
        const std::optional<QString> none;
        QTest::newRow("english") << "en"
                                 << "Cash" << std::optional<QString>("النقد") << "Cash";
        QTest::newRow("arabic") << "ar"
                                << "Cash" << std::optional<QString>("النقد") << "النقد";
        QTest::newRow("arabic without arabic name") << "ar"
                                                    << "Cash" << none << "Cash";
        // A name of spaces alone counts as missing, and the code takes its place.
        QTest::newRow("blank name") << "en"
                                    << "  " << none << "1110";
        // In Arabic the title falls back in two steps, from the Arabic name to the plain name and
        // then to the code; with both names blank, "1110" is left.
        QTest::newRow("arabic, both blank") << "ar"
                                            << "" << std::optional<QString>(" ") << "1110";
    }
    void titleInTheReadingLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, nameAr);
        QFETCH(QString, title);
        // Holds the default locale of the moment. The title depends on that default, which is
        // shared by the whole process, so it is put back at the end for the tests that follow.
        const QLocale before;
        QLocale::setDefault(QLocale(language == "en" ? QLocale::English : QLocale::Arabic));
        Account account;
        account.code = "1110";
        account.name = name;
        account.nameAr = nameAr;
        QCOMPARE(accountTitle(account), title);
        QLocale::setDefault(before);
    }
};

LUMORA_TEST_MAIN(TestAccountChartScreen)
#include "tst_account_chart_screen.moc"
