#include "core/sync/sync_queue_dao.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/product_category_list_provider.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/products/ui/screens/product_list_screen.h"
#include "features/products/ui/widgets/product_list_tile.h"
#include "features/products/ui/widgets/quick_product_sheets.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/l_text_field.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace catalogue_records;

namespace {

QList<SyncQueueData> queued(AppContext& ctx) {
    return await(ctx.syncQueue().getAll());
}

void seedCatalogue(AppDatabase& db) {
    const QString drinks = category(db, "Drinks");
    category(db, "Bakery");
    product(db, {.name = "Tea",
                 .sellingPrice = 12.5,
                 .code = QString("TEA-01"),
                 .nameAr = QString::fromUtf8("شاي"),
                 .categoryId = drinks,
                 .quantity = 40});
    product(db, {.name = "Coffee",
                 .sellingPrice = 30,
                 .nameAr = QString::fromUtf8("قهوة"),
                 .categoryId = drinks,
                 .quantity = 4});
    product(db, {.name = "Bread", .sellingPrice = 2, .nameAr = QString::fromUtf8("خبز")});
}

// Answers the next confirmation dialog.
void answerNextDialog(bool confirm) {
    QTimer::singleShot(50, [confirm] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return answerNextDialog(confirm);
        auto* button = dialog->findChild<LButton*>(confirm ? "confirmButton" : "cancelButton");
        button->click();
    });
}

// The horizontal extent, in `tile` coordinates, of what `label` draws: the
// columns holding a pixel unlike the label's most common colour.
std::pair<int, int> inkSpan(QLabel* label, QWidget* tile) {
    const QImage image = label->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](int a, int b) { return a < b; }).key();
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < qGray(background) - 60 ||
                qGray(image.pixel(x, y)) > qGray(background) + 60) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    const int origin = label->mapTo(tile, QPoint(0, 0)).x();
    return {origin + first, origin + last};
}

QStringList tileNames(ProductListScreen& screen) {
    QStringList names;
    for (ProductListTile* tile : screen.tiles())
        names << tile->product().name;
    return names;
}

} // namespace

class TestProductScreens : public QObject {
    Q_OBJECT

private slots:
    void listPagesAsItScrolls() {
        AppFixture fixture;
        for (int i = 0; i < 25; ++i)
            product(fixture.ctx().database(), {.name = QString("P%1").arg(i, 2, 10, QChar('0'))});
        ProductListScreen screen(fixture.ctx());
        screen.resize(500, 500);
        screen.show();
        QTRY_COMPARE(screen.tiles().size(), 20);
        QScrollBar* bar = screen.scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(screen.tiles().size(), 25);
        QTRY_VERIFY(!screen.list().state().hasMore);
    }

    void searchAndStockMarks() {
        AppFixture fixture;
        seedCatalogue(fixture.ctx().database());
        ProductListScreen screen(fixture.ctx());
        screen.show();
        QTRY_COMPARE(tileNames(screen), (QStringList{"Bread", "Coffee", "Tea"}));
        // Rows added to a shown list appear on the next pass of the event loop.
        QTRY_VERIFY(visibleTexts(&screen).contains("Low Stock"));
        const QStringList texts = visibleTexts(&screen);
        QVERIFY(texts.contains("Out of Stock"));
        QVERIFY(texts.contains("40.0"));
        QVERIFY(texts.contains("12.50"));
        QVERIFY(texts.contains("TEA-01"));

        auto* search = findVisible<LSearchBar>(&screen, "productSearch");
        search->setText("tea-0");
        QTRY_COMPARE(tileNames(screen), QStringList{"Tea"});
    }

    void swipeDeletesAfterConfirmation() {
        AppFixture fixture;
        seedCatalogue(fixture.ctx().database());
        ProductListScreen screen(fixture.ctx());
        screen.resize(500, 500);
        screen.show();
        QTRY_COMPARE(screen.tiles().size(), 3);

        const auto swipe = [&](ProductListTile* tile) {
            const QPoint end(tile->width() - 10, tile->height() / 2);
            QTest::mousePress(tile, Qt::LeftButton, {}, end);
            QMouseEvent move(QEvent::MouseMove, QPointF(10, end.y()),
                             tile->mapToGlobal(QPointF(10, end.y())), Qt::NoButton, Qt::LeftButton,
                             {});
            QApplication::sendEvent(tile, &move);
            QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(10, end.y()));
        };
        answerNextDialog(false);
        swipe(screen.tiles().front());
        QTest::qWait(100);
        QCOMPARE(screen.tiles().size(), 3);
        QVERIFY(queued(fixture.ctx()).isEmpty());

        answerNextDialog(true);
        swipe(screen.tiles().front());
        QTRY_COMPARE(tileNames(screen), (QStringList{"Coffee", "Tea"}));
        QCOMPARE(queued(fixture.ctx()).size(), 1);
        QCOMPARE(queued(fixture.ctx()).front().operation, QString("delete"));
    }

    void quickAddChecksThenCreates() {
        AppFixture fixture;
        ProductRepository& repository = fixture.ctx().productRepository();
        QuickAddProductSheet sheet(repository);
        sheet.show();
        sheet.nameField()->setText("   ");
        sheet.sellingPriceField()->setText("-1");
        await(sheet.save());
        QCOMPARE(sheet.nameField()->error(), QString("This field is required"));
        QCOMPARE(sheet.sellingPriceField()->error(), QString("This field is required"));
        for (const char* refused : {"abc", "inf", "nan", ""}) {
            sheet.sellingPriceField()->setText(refused);
            QVERIFY(!sheet.sellingPriceField()->validate());
        }
        QVERIFY(queued(fixture.ctx()).isEmpty());

        sheet.nameField()->setText("  Tea  ");
        sheet.nameArField()->setText("  ");
        sheet.sellingPriceField()->setText(" 12.5 ");
        sheet.codeField()->setText("  ");
        await(sheet.save());
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        const auto page = await(repository.getPage({}));
        QCOMPARE(page.size(), 1);
        QCOMPARE(page[0].name, QString("Tea"));
        QVERIFY(!page[0].code && !page[0].nameAr);
        QCOMPARE(page[0].sellingPrice, 12.5);
    }

    void quickEditShowsAndSavesTheFourFigures() {
        AppFixture fixture;
        ProductRepository& repository = fixture.ctx().productRepository();
        const QString id = product(fixture.ctx().database(), {.name = "Tea", .quantity = 7});
        const Product stored = *await(repository.getById(id));
        QuickEditProductSheet sheet(repository, stored);
        sheet.show();
        QCOMPARE(sheet.quantityField()->text(), QString("7.0"));
        QCOMPARE(sheet.sellingPriceField()->text(), QString("1.0"));
        sheet.purchasePriceField()->setText("");
        sheet.taxField()->setText("5");
        await(sheet.save());
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        const Product saved = *await(repository.getById(id));
        QCOMPARE(saved.purchasePrice, 0.0);
        QCOMPARE(saved.tax, 5.0);
        QCOMPARE(saved.quantity, 7.0);
        QCOMPARE(queued(fixture.ctx()).front().operation, QString("update"));
    }

    // Mirrored layouts: the name and, under it, the code both start at the
    // picture's side, whatever the direction of their own text.
    void tileTextsStartAtThePicture_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("arabicName");
        QTest::newRow("English") << "en" << true;
        QTest::newRow("Arabic") << "ar" << true;
        QTest::newRow("Arabic, no Arabic name") << "ar" << false;
    }
    void tileTextsStartAtThePicture() {
        QFETCH(QString, language);
        QFETCH(bool, arabicName);
        AppFixture fixture(language);
        const bool rtl = language == "ar";
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        Product product;
        product.id = newId();
        product.name = "Tea";
        if (arabicName)
            product.nameAr = QString::fromUtf8("شاي");
        product.code = "TEA-01";
        product.quantity = 40;
        product.sellingPrice = 12.5;
        ProductListTile tile(product, 10, "", nullptr);
        tile.resize(640, 90);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        auto* picture = tile.findChild<QLabel*>("productPicture");
        auto* name = tile.findChild<QLabel*>("productName");
        auto* code = tile.findChild<QLabel*>("productCode");
        auto* quantity = tile.findChild<QLabel*>("productQuantity");
        QVERIFY(code->mapTo(&tile, QPoint()).y() > name->mapTo(&tile, QPoint()).y());
        const auto [nameLeft, nameRight] = inkSpan(name, &tile);
        const auto [codeLeft, codeRight] = inkSpan(code, &tile);
        const QRect pictureBox(picture->mapTo(&tile, QPoint()), picture->size());
        const QRect quantityBox(quantity->mapTo(&tile, QPoint()), quantity->size());
        if (rtl) {
            QVERIFY(pictureBox.left() > quantityBox.right());
            QVERIFY2(qAbs(nameRight - codeRight) <= 3,
                     qPrintable(QString("%1 vs %2").arg(nameRight).arg(codeRight)));
            QVERIFY(codeRight < pictureBox.left() && codeRight > pictureBox.left() - 40);
        } else {
            QVERIFY(pictureBox.right() < quantityBox.left());
            QVERIFY2(qAbs(nameLeft - codeLeft) <= 3,
                     qPrintable(QString("%1 vs %2").arg(nameLeft).arg(codeLeft)));
            QVERIFY(codeLeft > pictureBox.right() && codeLeft < pictureBox.right() + 40);
        }
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void screenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Arabic") << "ar";
    }
    void screenshots() {
        QFETCH(QString, language);
        AppFixture fixture(language);
        QApplication::setLayoutDirection(language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        seedCatalogue(fixture.ctx().database());
        // Without an Arabic name: its English name shows in both layouts.
        product(fixture.ctx().database(),
                {.name = "Sugar 1 kg", .sellingPrice = 3.25, .code = QString("SUG-1")});
        ProductListScreen screen(fixture.ctx());
        screen.resize(720, 560);
        screen.show();
        QTRY_COMPARE(screen.tiles().size(), 4);
        QTRY_VERIFY(!fixture.ctx().productCategories().state().isEmpty());
        QTest::qWait(50);
        QDir().mkpath("screenshots");
        QVERIFY(screen.grab().save(QString("screenshots/product_list_%1.png").arg(language)));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

QTEST_MAIN(TestProductScreens)
#include "tst_product_screens.moc"
