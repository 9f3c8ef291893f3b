/*
 * Checks what the stock take report screen shows, by writing rows into the database, opening the
 * screen on them and reading its visible widgets back by object name. A test stores a take through
 * ReportFixture, opens it by id and waits for the load to finish, because the figures are not
 * there as soon as the screen is shown. The helpers turn a widget into text or a hue name, so a
 * check compares plain strings. Width chooses the layout, and a filter is set on the screen
 * itself.
 */
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/ui/screens/stock_take_report_screen.h"
#include "features/stock_take/ui/widgets/stock_take_report_delegate.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/status_pill.h"
#include "support/catalogue_records.h"
#include "support/model_watch.h"
#include "support/stock_screens_fixture.h"
#include "support/test_main.h"

#include <QLabel>
#include <QListView>
#include <QTest>

using namespace catalogue_records;

namespace {

// Writes the rows without going through the repository, so a test can pick a status or a set of
// counts directly instead of reaching it step by step.
struct ReportFixture : StockScreensFixture {
    // A stock take with lines of these system and counted quantities.
    QString take(const QList<std::pair<double, double>>& lines, const QString& status = "completed",
                 const QString& scopeType = "full", const std::optional<QString>& notes = {}) {
        const QString id = newId();
        auto row =
            StockTakesCompanion::insert(id, "ST-0042", QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
        row.status = status;
        row.scopeType = scopeType;
        row.notes = notes;
        await(db().insert(db().stockTakes(), row));
        int n = 0;
        for (const auto& [system, counted] : lines) {
            auto line = StockTakeItemsCompanion::insert(newId(), id, newId(),
                                                        QString("Line %1").arg(++n), system);
            line.countedQuantity = counted;
            // Counted minus system, so a surplus is positive: {2, 5} stores 3 and {6, 2} stores
            // -4.
            line.variance = counted - system;
            await(db().insert(db().stockTakeItems(), line));
        }
        return id;
    }
    // The caller owns the screen. Declared after the fixture in each test, it is destroyed first,
    // while the fixture's database still exists.
    std::unique_ptr<StockTakeReportScreen> open(const QString& id, int width = 900) {
        std::unique_ptr<StockTakeReportScreen> screen(
            static_cast<StockTakeReportScreen*>(stockTake->makeStockTakeReportScreen(id)));
        screen->resize(width, 800);
        // Needed before any lookup, since the helpers below only find visible widgets.
        screen->show();
        watchViewModels(screen.get());
        return screen;
    }
};

// A missing label and a label without text both give an empty string, so a test for absence asks
// findVisible itself.
QString shown(QWidget* screen, const QString& name) {
    const auto* label = findVisible<QLabel>(screen, name);
    return label ? label->text() : QString();
}

// Reads the dynamic property "hue", which the tests compare with look::hueName(). A hidden widget
// or an unset property gives an empty text.
QString hueOf(QWidget* screen, const QString& name) {
    const auto* widget = findVisible<QWidget>(screen, name);
    return widget ? widget->property("hue").toString() : QString();
}

QStringList chipLabels(QWidget* screen) {
    QStringList labels;
    for (const LChip* chip : screen->findChild<LChipRow*>("reportChips")->chips())
        labels << chip->label();
    return labels;
}

} // namespace

class TestStockTakeReport : public QObject {
    Q_OBJECT

private slots:
    void aFullyMatchedTakeShowsNoVariance() {
        ReportFixture f;
        // The second line has no stock and a count of zero, which is a match like any other: two
        // lines, two matched.
        auto screen = f.open(f.take({{5, 5}, {0, 0}}));
        QTRY_VERIFY(screen->isLoaded());
        QCOMPARE(shown(screen.get(), "summaryFigure0"), QString("2"));
        QCOMPARE(shown(screen.get(), "summaryFigure1"), QString("2"));
        QCOMPARE(shown(screen.get(), "summaryFigure2"), QString("0"));
        QCOMPARE(hueOf(screen.get(), "summaryFigure2"), QString(look::hueName(Hue::green)));
        // The sign belongs to the text, so it stays even when the sum is zero.
        QCOMPARE(shown(screen.get(), "summaryFigure4"), QString("+0.0"));
        QCOMPARE(shown(screen.get(), "summaryFigure5"), QString("-0.0"));
        screen->setFilter("variance");
        QVERIFY(findVisible<QLabel>(screen.get(), "reportNoLines"));
        QCOMPARE(screen->lines().rowCount(), 0);
    }

    // +3, −1 and −4: surplus +3.0, shortage −5.0, total 8.0; the filter
    // changes the lines, never the figures or the chips.
    void varianceFiguresAndTheFilter() {
        ReportFixture f;
        auto screen = f.open(f.take({{2, 5}, {3, 2}, {6, 2}, {1, 1}}));
        QTRY_VERIFY(screen->isLoaded());
        // The variances are 3, -1, -4 and 0, so three lines differ. The total adds their sizes, 3
        // + 1 + 4 = 8, and is not the net -2.
        QCOMPARE(shown(screen.get(), "summaryFigure2"), QString("3"));
        QCOMPARE(hueOf(screen.get(), "summaryFigure2"), QString(look::hueName(Hue::red)));
        QCOMPARE(shown(screen.get(), "summaryFigure3"), QString("8.0"));
        QCOMPARE(shown(screen.get(), "summaryFigure4"), QString("+3.0"));
        QCOMPARE(shown(screen.get(), "summaryFigure5"), QString("-5.0"));
        const QStringList chips{"Total Items (4)", "Matched (1)", "With Variance (3)"};
        QCOMPARE(chipLabels(screen.get()), chips);
        QCOMPARE(screen->lines().rowCount(), 4);
        screen->setFilter("matched");
        QCOMPARE(screen->lines().rowCount(), 1);
        // Only {1, 1}, the fourth pair, has no variance.
        QCOMPARE(screen->lines().lineAt(0).productName, QString("Line 4"));
        screen->setFilter("variance");
        QCOMPARE(screen->lines().rowCount(), 3);
        QCOMPARE(chipLabels(screen.get()), chips);
        QCOMPARE(shown(screen.get(), "summaryFigure3"), QString("8.0"));
        QVERIFY(findVisible<QWidget>(screen.get(), "reportTableHeader"));
        // Grabbing paints the whole screen into a pixmap, so the painting code runs as well.
        QVERIFY(!screen->grab().isNull());
    }

    // Narrow: total and matched, then surplus and shortage; no table header.
    void aNarrowReportShowsFourFigures() {
        ReportFixture f;
        auto screen = f.open(f.take({{2, 5}}), 420);
        QTRY_VERIFY(screen->isLoaded());
        QVERIFY(findVisible<QLabel>(screen.get(), "summaryFigure0"));
        QVERIFY(findVisible<QLabel>(screen.get(), "summaryFigure5"));
        QVERIFY(!findVisible<QLabel>(screen.get(), "summaryFigure2"));
        QVERIFY(!findVisible<QLabel>(screen.get(), "summaryFigure3"));
        QVERIFY(!findVisible<QWidget>(screen.get(), "reportTableHeader"));
        QVERIFY(!screen->grab().isNull());
    }

    void theHeaderShowsStatusScopeAndNotes() {
        ReportFixture f;
        // The status text "recounting" reaches the pill unchanged, with the slate hue.
        auto screen = f.open(f.take({{1, 1}}, "recounting", "product"));
        QTRY_VERIFY(screen->isLoaded());
        QCOMPARE(shown(screen.get(), "reportReference"), QString("ST-0042"));
        QCOMPARE(hueOf(screen.get(), "reportStatus"), QString(look::hueName(Hue::slate)));
        QCOMPARE(findVisible<StatusPill>(screen.get(), "reportStatus")->look().label,
                 QString("recounting"));
        QVERIFY(visibleTexts(screen.get()).contains("By Product"));
        QVERIFY(visibleTexts(screen.get()).contains("Date: 2026-03-09"));
        // Without notes the label is not shown at all, rather than shown empty.
        QVERIFY(!findVisible<QLabel>(screen.get(), "reportNotes"));
        auto noted = f.open(f.take({{1, 1}}, "completed", "category", QString("Shelf B")));
        QTRY_VERIFY(noted->isLoaded());
        QCOMPARE(shown(noted.get(), "reportNotes"), QString("Shelf B"));
        QVERIFY(visibleTexts(noted.get()).contains("By Category"));
        QCOMPARE(hueOf(noted.get(), "reportScope"), QString(look::hueName(Hue::violet)));
    }

    void anUnknownIdShowsNoData() {
        ReportFixture f;
        auto screen = f.open("missing");
        // Waits for the message itself and not for isLoaded(), as there is no take to load.
        QTRY_COMPARE(shown(screen.get(), "reportMessage"), QString("No data available"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
LUMORA_TEST_MAIN(TestStockTakeReport)
#include "tst_stock_take_report.moc"
