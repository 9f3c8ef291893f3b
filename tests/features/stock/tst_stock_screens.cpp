/*
 * Drives the stock screens as a user would, with a real database behind them: the stock list with
 * its summary, search and chips, the adjustment sheet that opens from a card, and the opening
 * inventory with its edits. A test adds products, makes the screen through its feature, then
 * clicks, types and compares what is shown with what was stored. Rows, figures and messages arrive
 * some time after the action, so those checks are polled. Where a test makes a screen, it is
 * declared after the fixture and so destroyed before it.
 */
#include "core/sync/sync_queue_dao.h"
#include "features/products/data/product_variant_repository.h"
#include "features/products/providers/low_stock_threshold_notifier.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/products/ui/products_feature.h"
#include "features/stock/providers/stock_providers.h"
#include "features/stock/ui/models/stock_list_model.h"
#include "features/stock/ui/screens/stock_list_screen.h"
#include "features/stock/ui/widgets/stock_adjustment_sheet.h"
#include "features/stock/ui/widgets/stock_tile_delegate.h"
#include "features/stock_take/providers/opening_inventory_edits.h"
#include "features/stock_take/ui/models/opening_inventory_model.h"
#include "features/stock_take/ui/screens/opening_inventory_screen.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "support/catalogue_records.h"
#include "support/model_watch.h"
#include "support/stock_screens_fixture.h"
#include "support/test_main.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace catalogue_records;

namespace {

struct Screens : StockScreensFixture {
    // Each product is bought at 2.0, which the stock value counts.
    QString add(const QString& name, double quantity, const ProductRecord& more = {}) {
        const QString id = StockScreensFixture::add(name, quantity, more);
        ProductsCompanion price;
        price.purchasePrice = 2.0;
        await(db().update(db().products(), price, "id = ?", {id}));
        return id;
    }
    // Read from the table itself, so a test can tell what was stored apart from what a screen
    // shows.
    double quantityOf(const QString& id) {
        return await(db().run([id](Session& s) {
            return sqlToReal(s.scalar("SELECT quantity FROM products WHERE id = ?", {id}));
        }));
    }
    // Adding products through the fixture queues nothing, so this counts the changes saved by the
    // test itself.
    qint64 queuedCount() {
        return await(db().run([](Session& s) { return s.count(SyncQueueData::table()); }));
    }
};

QStringList names(const StockListScreen& screen) {
    QStringList list;
    for (const Product& p : screen.list().state().products)
        list << p.name;
    return list;
}

// A summary figure as shown; empty while the summary is not shown.
QString figure(QWidget* screen, int which) {
    // Figure 1 is the stock value and figure 2 the number of low products.
    const auto* label = findVisible<QLabel>(screen, QStringLiteral("summaryFigure%1").arg(which));
    return label ? label->text() : QString();
}

} // namespace

class TestStockScreens : public QObject {
    Q_OBJECT

private slots:
    // Quantities take the threshold's colours: at it, at twice it, above.
    void quantityColoursFollowTheThreshold() {
        Screens s;
        s.add("A ten", 10);
        s.add("B twenty", 20);
        s.add("C over", 20.5);
        std::unique_ptr<QWidget> widget(s.stock->makeStockScreen());
        auto* screen = static_cast<StockListScreen*>(widget.get());
        screen->resize(800, 600);
        screen->show();
        watchViewModels(screen);
        QTRY_COMPARE(screen->model().rowCount(), 3);
        const ShellColors& colors = ShellColors::current();
        // Reads the level from the model on each call, so the same row can be compared again after
        // the threshold changes.
        const auto colourOf = [&](int row) {
            return stockLevelColor(
                StockLevel(screen->model().index(row).data(StockListModel::LevelRole).toInt()),
                colors);
        };
        // The threshold in force here is 10, without the test having set it: 10 is low, 20 is
        // exactly twice it and 20.5 lies above.
        QCOMPARE(colourOf(0), colors.danger);
        QCOMPARE(colourOf(1), colors.warning);
        QCOMPARE(colourOf(2), colors.success);
        // The cards paint without a fault.
        QVERIFY(!screen->view()->grab().isNull());
        // With the threshold at 0 the first is healthy.
        s.app.feature<ProductsFeature>().lowStockThreshold().setThreshold(0);
        // The colour must follow at once, while the summary figure is waited for: with 0 as the
        // threshold none of the three products is low.
        QCOMPARE(colourOf(0), colors.success);
        QTRY_COMPARE(figure(screen, 2), QString("0"));
    }

    // A card's purchase price keeps its cents; its stock value is whole.
    void cardFiguresShowThePriceAsAnAmount_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cents") << 1.25 << 3.75 << "Purchase Price: 1.25   Stock Value: 4";
        QTest::newRow("whole") << 8.0 << 16.0 << "Purchase Price: 8.00   Stock Value: 16";
        // A half rounds up: 1234.5 becomes 1235, not the even neighbour 1234. Thousands are set
        // apart by a comma in the price but not in the value.
        QTest::newRow("thousands")
            << 1234.5 << 1234.5 << "Purchase Price: 1,234.50   Stock Value: 1235";
    }
    void cardFiguresShowThePriceAsAnAmount() {
        QFETCH(double, price);
        QFETCH(double, value);
        QFETCH(QString, shown);
        Screens s;
        QCOMPARE(stockCardFigures(price, value), shown);
    }

    // Low Stock shows every low product whatever the search; All Stock the
    // searched list again.
    void lowStockChipSetsTheSearchAside() {
        Screens s;
        s.add("Cable", 50);
        s.add("Cap", 1);
        s.add("Nail", 2);
        std::unique_ptr<QWidget> widget(s.stock->makeStockScreen());
        auto* screen = static_cast<StockListScreen*>(widget.get());
        screen->show();
        watchViewModels(screen);
        QTest::mouseClick(findVisible<QWidget>(screen, "searchToggle"), Qt::LeftButton);
        auto* search = findVisible<QLineEdit>(screen, "stockSearch");
        QVERIFY(search);
        QTest::keyClicks(search, "ca");
        QTRY_COMPARE(names(*screen), (QStringList{"Cable", "Cap"}));
        findVisible<QPushButton>(screen, "lowStockChip")->click();
        // Nail does not match ca, so its presence shows that the search is not applied; Cable
        // matches but, at 50, is not low.
        QTRY_COMPARE(names(*screen), (QStringList{"Cap", "Nail"}));
        QVERIFY(findVisible<QPushButton>(screen, "lowStockChip")->isChecked());
        findVisible<QPushButton>(screen, "allStockChip")->click();
        // The search text outlived the Low Stock view: nothing was typed again.
        QTRY_COMPARE(names(*screen), (QStringList{"Cable", "Cap"}));
        // Closing the search empties it.
        QTest::mouseClick(findVisible<QWidget>(screen, "searchToggle"), Qt::LeftButton);
        QTRY_COMPARE(names(*screen), (QStringList{"Cable", "Cap", "Nail"}));
        // The text is also held in the feature's filters, not just in the field, and has to be
        // emptied there as well.
        QCOMPARE(s.stock->filters().state().search, QString());
    }

    void aVariantCardShowsItsVariants() {
        Screens s;
        const QString shirt = s.add("Shirt", 0);
        await(s.app.feature<ProductsFeature>().variants().create(
            shirt, {.name = "Large", .code = QString("SH-L"), .quantity = 3.0}));
        std::unique_ptr<QWidget> widget(s.stock->makeStockScreen());
        auto* screen = static_cast<StockListScreen*>(widget.get());
        screen->resize(700, 600);
        screen->show();
        watchViewModels(screen);
        QTRY_COMPARE(screen->model().rowCount(), 1);
        const QModelIndex card = screen->model().index(0);
        QVERIFY(card.data(StockListModel::HasVariantsRole).toBool());
        // Activating a card with variants fills in its variants instead of opening the sheet; they
        // arrive later, hence the wait below.
        screen->activate(0);
        QTRY_COMPARE(card.data(StockListModel::VariantsRole).value<QList<ProductVariant>>().size(),
                     1);
        // No sheet opens for a product with variants.
        QVERIFY(!screen->findChild<LBottomSheet*>());
        QVERIFY(!screen->view()->grab().isNull());
    }

    void theSheetAdjustsRefusesAndRejectsBadInput() {
        Screens s;
        const QString id = s.add("Cable", 5);
        std::unique_ptr<QWidget> widget(s.stock->makeStockScreen());
        auto* screen = static_cast<StockListScreen*>(widget.get());
        screen->resize(700, 700);
        screen->show();
        watchViewModels(screen);
        QTRY_COMPARE(screen->model().rowCount(), 1);
        // 5 pieces at 2.0 each. Waiting for the figure here makes sure that the 0 further down is
        // a change and not a first reading.
        QTRY_COMPARE(figure(screen, 1), QString("10"));
        screen->activate(0);
        auto* sheet = screen->findChild<StockAdjustmentSheet*>();
        QVERIFY(sheet);
        // 0 is not a quantity to move: the field says so and nothing is stored.
        sheet->quantityField()->setText("0");
        sheet->submit();
        // Compared without waiting: the sheet checks the text itself, before an adjustment is
        // started.
        QCOMPARE(sheet->quantityField()->error(), std::optional<QString>("Enter a valid number"));
        QCOMPARE(s.queuedCount(), 0);
        // More than the stock is refused; the sheet stays.
        sheet->decreaseButton()->click();
        sheet->quantityField()->setText("6");
        sheet->submit();
        // 6 is a valid number, so it passes the field's check and the refusal comes later, as a
        // message on the screen.
        QTRY_COMPARE(MessageBar::currentText(screen), QString("Cannot decrease stock below zero"));
        QVERIFY(screen->findChild<StockAdjustmentSheet*>());
        QCOMPARE(s.quantityOf(id), 5.0);
        // Exactly the stock brings it to 0 and closes the sheet.
        sheet->quantityField()->setText("5");
        sheet->submit();
        QTRY_COMPARE(MessageBar::currentText(screen), QString("Stock adjusted successfully"));
        // The sheet is waited for separately, as it may still be closing when the message is up.
        QTRY_VERIFY(!screen->findChild<StockAdjustmentSheet*>());
        QCOMPARE(s.quantityOf(id), 0.0);
        // The summary and the card follow.
        QTRY_COMPARE(figure(screen, 1), QString("0"));
        // A stock of 0 is at or below the threshold, so the product now counts as low.
        QTRY_COMPARE(figure(screen, 2), QString("1"));
        QTRY_COMPARE(screen->model().index(0).data(StockListModel::QuantityRole).toDouble(), 0.0);
    }

    void openingInventoryEditsSaveAndClear() {
        Screens s;
        const QString apples = s.add("Apples", 12.5);
        const QString bread = s.add("Bread", 3);
        std::unique_ptr<QWidget> widget(s.stockTake->makeOpeningInventoryScreen());
        auto* screen = static_cast<OpeningInventoryScreen*>(widget.get());
        screen->resize(600, 700);
        screen->show();
        watchViewModels(screen);
        QTRY_COMPARE(screen->model().rowCount(), 2);
        QVERIFY(!findVisible<QWidget>(screen, "saveBar"));
        // The field starts with the stored quantity, two decimals for a part.
        screen->view()->edit(screen->model().index(0));
        // The view makes the editor when the row goes into editing, so the field cannot be looked
        // up earlier.
        auto* field = screen->view()->findChild<QLineEdit*>("quantityField");
        QVERIFY(field);
        QCOMPARE(field->text(), QString("12.50"));
        field->selectAll();
        // The edit becomes pending while typing, without Enter or leaving the field.
        QTest::keyClicks(field, "40");
        QTRY_VERIFY(findVisible<QWidget>(screen, "saveBar"));
        QCOMPARE(findVisible<QLabel>(screen, "editedCount")->text(), QString("1 Product"));
        QVERIFY(screen->model().index(0).data(OpeningInventoryModel::PendingRole).toBool());
        // Emptied, the field leaves 40 in force.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(screen->edits().pendingFor(apples), std::optional(40.0));
        // The stored quantity typed back removes the edit.
        QTest::keyClicks(field, "12.5");
        QTRY_VERIFY(!findVisible<QWidget>(screen, "saveBar"));
        // Bread's edit is reported directly, without an editor; the last argument is its stored
        // quantity, 3, from which 7 differs.
        screen->edits().report({.productId = bread, .variantId = {}, .quantity = 7}, 3);
        // The field still reads 12.5: Backspace leaves "12." and the 9 makes it 12.9, the quantity
        // checked after saving.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, "9");
        QCOMPARE(findVisible<QLabel>(screen, "editedCount")->text(), QString("2 Products"));
        screen->saveAll();
        QTRY_COMPARE(MessageBar::currentText(screen), QString("Quantities saved successfully"));
        QCOMPARE(s.quantityOf(bread), 7.0);
        QCOMPARE(s.quantityOf(apples), 12.9);
        // One entry in the queue for each of the two products.
        QCOMPARE(s.queuedCount(), 2);
        // Saving has to empty the edits as well, or the save bar would go on offering quantities
        // that are already stored.
        QVERIFY(screen->edits().isEmpty());
        QTRY_VERIFY(!findVisible<QWidget>(screen, "saveBar"));
        QVERIFY(!screen->view()->grab().isNull());
    }
};

LUMORA_TEST_MAIN(TestStockScreens)
#include "tst_stock_screens.moc"
