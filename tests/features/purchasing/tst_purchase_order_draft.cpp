/*
 * Checks the editing state of a purchase order before it is saved, with no database or server
 * involved. A line draft takes a product and its units, offers a price and a tax that follow what
 * is typed, and turns the typed texts into an order line or marks the ones that are wrong. An
 * order draft gathers such lines with supplier, notes and dates, says what a save still lacks, and
 * can be filled from a stored order. Units have to be set after the product is chosen, since
 * choosing again clears them.
 */
#include "features/purchasing/providers/po_line_draft.h"
#include "features/purchasing/providers/purchase_order_draft.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The tax is a percentage here, so 10 on an amount of 180 gives 18.
Product draftProduct(double purchasePrice, double taxRate) {
    Product product;
    product.id = QStringLiteral("p-tea");
    product.name = QStringLiteral("Tea");
    product.purchasePrice = purchasePrice;
    product.tax = taxRate;
    return product;
}

// Units are picked by their position in this list: 0 is the base piece, 1 the box of 12.
const QList<ProductUnit> pieceAndBox{{"u-piece", "Piece", 1.0}, {"u-box", "Box", 12.0}};

} // namespace

class TestPurchaseOrderDraft : public QObject {
    Q_OBJECT

private slots:
    // A box of 12 starts at the base price times 12; the tax follows quantity
    // and price until it is typed, and a new choice makes it follow again.
    void aUnitsPriceAndATaxThatFollowsUntilTyped() {
        PoLineDraft line;
        // With no product chosen there is no rate to follow, so no text is offered.
        QVERIFY(!line.followingTaxText("1", "5"));
        line.choose(draftProduct(5, 10), std::nullopt);
        line.setUnits(pieceAndBox);
        QCOMPARE(line.priceTextForUnit(0), QString("5.00"));
        // The base price of 5 times the factor 12.
        QCOMPARE(line.priceTextForUnit(1), QString("60.00"));
        // A position past the end of the list gives no price.
        QVERIFY(!line.priceTextForUnit(2));
        // 3 x 60 = 180, and 10 percent of that is 18.00.
        QCOMPARE(line.followingTaxText("3", "60.00"), QString("18.00"));
        // A quantity that cannot be read counts as zero, so the tax shows 0.00 rather than keeping
        // a stale amount.
        QCOMPARE(line.followingTaxText("three", "60.00"), QString("0.00"));
        // From here no text is offered, so the caller has nothing to put over what was typed.
        line.taxTyped();
        QVERIFY(!line.followingTaxText("3", "60.00"));

        ProductVariant large;
        large.id = QStringLiteral("v-large");
        large.name = QStringLiteral("Large");
        large.purchasePrice = 8;
        large.tax = 50;
        // The variant's price and tax take the place of the product's. The new choice also empties
        // the units and ends the typed state.
        line.choose(draftProduct(5, 10), large);
        QCOMPARE(line.chosenName(), QString("Tea - Large"));
        QVERIFY(line.units().isEmpty());
        QCOMPARE(line.basePrice(), 8.0);
        // 2 x 8 = 16, and the variant's 50 percent gives 8.00; the product's 10 percent would give
        // 1.60.
        QCOMPARE(line.followingTaxText("2", "8"), QString("8.00"));
    }

    void theTypedTextsMakeALine_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("unit");
        // Each letter names a text that must be refused: q quantity, p price, t tax, d discount.
        // Empty means that a line results.
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("unitId");
        QTest::addColumn<QString>("unitName");
        const QStringList good{"3", "60", "18", "1"};
        QTest::newRow("in boxes") << good << 1 << ""
                                  << "u-box"
                                  << "Box";
        // The base unit leaves the id and the factor unset, and just its name is kept for display.
        QTest::newRow("the base unit is named, not stored") << good << 0 << ""
                                                            << ""
                                                            << "Piece";
        // -1 stands for no unit chosen, which still makes a valid line, without a unit name.
        QTest::newRow("units still being read") << good << -1 << ""
                                                << ""
                                                << "";
        QTest::newRow("a quantity below one") << QStringList{"0", "60", "18", "1"} << 1 << "q"
                                              << ""
                                              << "";
        QTest::newRow("a part of a unit") << QStringList{"1.5", "60", "18", "1"} << 1 << "q"
                                          << ""
                                          << "";
        // Both faults are reported together: the check does not stop at the first.
        QTest::newRow("a negative price, a tax in letters")
            << QStringList{"1", "-1", "x", "1"} << 1 << "pt"
            << ""
            << "";
        // An empty discount is refused, not read as zero.
        QTest::newRow("no discount") << QStringList{"1", "1", "0", ""} << 1 << "d"
                                     << ""
                                     << "";
    }
    void theTypedTextsMakeALine() {
        QFETCH(QStringList, typed);
        QFETCH(int, unit);
        QFETCH(QString, refused);
        QFETCH(QString, unitId);
        QFETCH(QString, unitName);
        PoLineDraft line;
        line.choose(draftProduct(5, 10), std::nullopt);
        line.setUnits(pieceAndBox);
        const PoLineDraft::Checked checked =
            line.check({typed[0], typed[1], typed[2], typed[3]},
                       unit < 0 ? std::nullopt : std::optional(unit));
        QCOMPARE(!checked.quantityOk, refused.contains('q'));
        QCOMPARE(!checked.priceOk, refused.contains('p'));
        QCOMPARE(!checked.taxOk, refused.contains('t'));
        QCOMPARE(!checked.discountOk, refused.contains('d'));
        // One bad text is enough to withhold the whole line.
        QCOMPARE(checked.line.has_value(), refused.isEmpty());
        if (!checked.line)
            return;
        QCOMPARE(checked.line->productId, QString("p-tea"));
        // Stays 3 in the chosen unit and is not turned into 36 pieces; the factor travels beside
        // it.
        QCOMPARE(checked.line->quantity, 3.0);
        QCOMPARE(checked.line->unitId.value_or(QString()), unitId);
        QCOMPARE(checked.line->unitName.value_or(QString()), unitName);
        QCOMPARE(checked.line->conversionFactor.has_value(), !unitId.isEmpty());
    }

    // A save needs the supplier first, then a line; blank notes are none.
    void whatASaveNeeds() {
        PurchaseOrderDraft draft(std::nullopt, QDateTime(QDate(2026, 3, 7), QTime(10, 0)));
        QSignalSpy changed(&draft, &PurchaseOrderDraft::changed);
        draft.addLine({.productId = "p1", .quantity = 1, .unitPrice = 2}, "Tea");
        QCOMPARE(draft.missing(), PurchaseOrderDraft::Missing::supplier);
        draft.setSupplier("s1", QString("Delta"));
        // Adding a line and setting the supplier raised one signal between them.
        QCOMPARE(changed.size(), 1);
        draft.items().setItems({});
        QCOMPARE(draft.missing(), PurchaseOrderDraft::Missing::lines);
        draft.addLine({.productId = "p1", .quantity = 1, .unitPrice = 2}, "Tea");
        QCOMPARE(draft.missing(), PurchaseOrderDraft::Missing::nothing);
        QCOMPARE(draft.productName("p1"), QString("Tea"));
        // A product whose name was never given is shown by its id.
        QCOMPARE(draft.productName("p-gone"), QString("p-gone"));
        draft.setNotes("");
        QVERIFY(!draft.notes());
        draft.setNotes("Call first");
        QCOMPARE(draft.notes(), QString("Call first"));
    }

    // A stored order's lines keep their variants and unit names; a supplier
    // whose contact is gone keeps its id.
    void loadingAStoredOrder() {
        // The detail holds no supplier name, which stands for a contact that is gone, and gives
        // unit and product names as maps keyed by id.
        PurchaseOrderDetail detail;
        detail.order.order.supplierId = "s-gone";
        detail.order.order.date = QDateTime(QDate(2026, 3, 7), QTime(9, 0));
        detail.order.order.expectedDate = QDateTime(QDate(2026, 3, 20), QTime(0, 0));
        PurchaseOrderItem boxed;
        boxed.productId = "p1";
        boxed.quantity = 1;
        boxed.unitPrice = 96;
        boxed.unitId = "u-box";
        boxed.conversionFactor = 12;
        PurchaseOrderItem large;
        large.productId = "p1";
        large.variantId = "v-large";
        large.quantity = 2;
        detail.order.items = {boxed, large};
        detail.unitNames = {{"u-box", "Box"}};
        detail.productNames = {{"p1", "Shirt"}};
        PurchaseOrderDraft draft("po-1", QDateTime::currentDateTime());
        draft.load(detail);
        QCOMPARE(draft.supplierId(), QString("s-gone"));
        QVERIFY(!draft.supplierName());
        QCOMPARE(draft.expectedDate()->date(), QDate(2026, 3, 20));
        const auto& lines = draft.items().items();
        // Both lines are for the same product, yet they stay separate and in their stored order.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].unitName, QString("Box"));
        QCOMPARE(lines[0].conversionFactor, 12.0);
        QCOMPARE(lines[1].variantId, QString("v-large"));
        QVERIFY(!lines[1].unitName);
        QCOMPARE(draft.productName("p1"), QString("Shirt"));
    }

    // An invalid QDate in the expected column stands for an order without an expected date.
    void datePickersKeepTheirRange_data() {
        QTest::addColumn<QDate>("order");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("start");
        // With no expected date the picker opens seven days on: 7 March becomes 14 March.
        QTest::newRow("a week after the order")
            << QDate(2026, 3, 7) << QDate() << QDate(2026, 3, 7) << QDate(2026, 3, 14);
        QTest::newRow("the expected day")
            << QDate(2026, 3, 7) << QDate(2026, 4, 1) << QDate(2026, 3, 7) << QDate(2026, 4, 1);
        // 1 March lies before the first day allowed, the order's own, so the start moves up to 7
        // March.
        QTest::newRow("an expected day before the order")
            << QDate(2026, 3, 7) << QDate(2026, 3, 1) << QDate(2026, 3, 7) << QDate(2026, 3, 7);
        // Seven days on would be 6 January 2030, beyond the last day, so the start is held at 1
        // January.
        QTest::newRow("past the last day")
            << QDate(2029, 12, 30) << QDate() << QDate(2029, 12, 30) << QDate(2030, 1, 1);
    }
    void datePickersKeepTheirRange() {
        QFETCH(QDate, order);
        QFETCH(QDate, expected);
        QFETCH(QDate, first);
        QFETCH(QDate, start);
        const auto choice = PurchaseOrderDraft::expectedDateChoice(
            QDateTime(order, QTime(10, 0)),
            expected.isValid() ? std::optional(QDateTime(expected, QTime(0, 0))) : std::nullopt);
        QCOMPARE(choice.first, first);
        QCOMPARE(choice.last, QDate(2030, 1, 1));
        QCOMPARE(choice.start, start);
        // Does not depend on the row: an order dated 2019 lies before the earliest day, so its
        // picker opens on 1 January 2020.
        const auto orderChoice =
            PurchaseOrderDraft::orderDateChoice(QDateTime(QDate(2019, 5, 1), QTime(9, 0)));
        QCOMPARE(orderChoice.first, QDate(2020, 1, 1));
        QCOMPARE(orderChoice.start, QDate(2020, 1, 1));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestPurchaseOrderDraft)
#include "tst_purchase_order_draft.moc"
