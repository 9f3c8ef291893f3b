#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_amount_text.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/l_status_badge.h"
#include "shared/widgets/l_text_field.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QTimer>

class TestSharedWidgets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English)); }

    void loadingButtonIgnoresTaps() {
        LButton button("Save");
        button.setIconName("check");
        QSignalSpy clicked(&button, &QPushButton::clicked);
        button.setLoading(true);
        QVERIFY(!button.isEnabled());
        QVERIFY(button.icon().isNull());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 0);
        button.setLoading(false);
        QVERIFY(!button.icon().isNull());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    void searchReportsOncePerPause() {
        LSearchBar search(QString(), 100);
        QSignalSpy changed(&search, &LSearchBar::searchChanged);
        QTest::keyClicks(&search, "abc");
        QCOMPARE(changed.count(), 0);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), "abc");
        QCOMPARE(search.placeholderText(), "Search");
    }

    void clearReportsAtOnceAndAfterThePause() {
        LSearchBar search(QString(), 100);
        search.setText("milk");
        QTRY_VERIFY(search.hasText());
        QSignalSpy changed(&search, &LSearchBar::searchChanged);
        QTest::qWait(150);
        changed.clear();
        search.clearAction()->trigger();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), "");
        QVERIFY(!search.clearAction()->isVisible());
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().toString(), "");
    }

    void textFieldReportsTypingButNotCode() {
        LTextField field("Name");
        QSignalSpy edited(&field, &LTextField::edited);
        field.setText("from code");
        QCOMPARE(field.lineEdit()->text(), "from code");
        QCOMPARE(edited.count(), 0);
        QTest::keyClicks(field.lineEdit(), "!");
        QCOMPARE(edited.count(), 1);
        QCOMPARE(field.text(), "from code!");
    }

    void emptyStateButtonNeedsLabelAndAction_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<bool>("button");
        QTest::newRow("both") << "Retry" << true << true;
        QTest::newRow("label only") << "Retry" << false << false;
        QTest::newRow("action only") << "" << true << false;
    }
    void emptyStateButtonNeedsLabelAndAction() {
        QFETCH(QString, label);
        QFETCH(bool, withAction);
        QFETCH(bool, button);
        LEmptyState state("inventory", "Nothing here", "Add one", label,
                          withAction ? std::function<void()>([] {}) : std::function<void()>());
        QCOMPARE(state.findChild<LButton*>() != nullptr, button);
    }

    void confirmDialogAnswers_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("result");
        QTest::newRow("confirm") << "confirmButton" << true;
        QTest::newRow("cancel") << "cancelButton" << false;
        QTest::newRow("dismissed") << "escape" << false;
    }
    void confirmDialogAnswers() {
        QFETCH(QString, how);
        QFETCH(bool, result);
        QTimer::singleShot(0, [how] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->findChild<LButton*>("confirmButton")->label(), "Confirm");
            if (how == "escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->findChild<LButton*>(how)->click();
        });
        QCOMPARE(LConfirmDialog::show(nullptr, "Delete it?", "Delete"), result);
    }

    void badgeColours_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<LBadgeStatus>("status");
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<QRgb>("text");
        QTest::newRow("pending light")
            << false << LBadgeStatus::pending << 0xFFFEF3C7u << 0xFF92400Eu;
        QTest::newRow("draft dark") << true << LBadgeStatus::draft << 0xFF374151u << 0xFFD1D5DBu;
        QTest::newRow("synced dark") << true << LBadgeStatus::synced << 0x4D1E3A5Fu << 0xFF60A5FAu;
    }
    void badgeColours() {
        QFETCH(bool, dark);
        QFETCH(LBadgeStatus, status);
        QFETCH(QRgb, background);
        QFETCH(QRgb, text);
        ShellColors::setCurrent(dark ? ShellColors::darkColors() : ShellColors::light());
        const LStatusBadge badge("Pending", status);
        const auto [back, fore] = badge.colors();
        QCOMPARE(back.rgba(), background);
        QCOMPARE(fore.rgba(), text);
        ShellColors::setCurrent(ShellColors::light());
    }

    void amountTextRoundsToWholeNumbers() {
        QCOMPARE(LAmountText(1234.56).text(), "1,235");
        QCOMPARE(LAmountText(-1234.5, 2, "$").text(), "-$1,234.50");
    }

    void shimmerShapes() {
        QCOMPARE(LLoadingShimmer(LShimmerType::card, 8).shapes(300).size(), 1);
        QCOMPARE(LLoadingShimmer(LShimmerType::list, 3).shapes(300).size(), 9);
        const auto grid = LLoadingShimmer(LShimmerType::grid, 4).shapes(312);
        QCOMPARE(grid.size(), 4);
        QCOMPARE(grid[1].first.left(), 162.0);
    }

    void listBodyShowsItsStatus_data() {
        QTest::addColumn<ListStatus>("status");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("face");
        QTest::newRow("loading") << ListStatus::loading << 0 << "shimmer";
        QTest::newRow("failed with rows") << ListStatus::failed << 3 << "error";
        QTest::newRow("ready, no rows") << ListStatus::ready << 0 << "empty";
        QTest::newRow("ready") << ListStatus::ready << 3 << "list";
    }

    void listBodyShowsItsStatus() {
        QFETCH(ListStatus, status);
        QFETCH(int, rows);
        QFETCH(QString, face);
        QStringListModel model(QStringList(rows, "row"));
        LListBody body({.icon = "people", .title = "Nothing here"});
        body.view()->setModel(&model);
        body.render(status, "Error: disk full");
        QWidget* shown = body.currentWidget();
        if (face == "shimmer")
            QVERIFY(qobject_cast<LLoadingShimmer*>(shown));
        else if (face == "error")
            QCOMPARE(qobject_cast<QLabel*>(shown)->text(), "Error: disk full");
        else
            QCOMPARE(shown, face == "empty" ? body.emptyState() : body.view());
    }
};

QTEST_MAIN(TestSharedWidgets)
#include "tst_shared_widgets.moc"
