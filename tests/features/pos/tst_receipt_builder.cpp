// The receipt of a sale, built from a cart filled the way the point of sale
// fills it.

#include "features/pos/providers/cart_notifier.h"
#include "features/pos/providers/cart_receipt.h"
#include "support/test_main.h"

#include <QTest>

#include <cmath>

namespace {

// The price and tax rate are what the line arithmetic below starts from. `p.quantity` is the
// product's own quantity, not the amount sold, which the tests set on the cart with
// `updateQuantity`.
Product product(const QString& id, const QString& name, double price, double tax = 0) {
    Product p;
    p.id = id;
    p.name = name;
    p.sellingPrice = price;
    p.quantity = 1000;
    p.tax = tax;
    return p;
}

// A cart whose grand total is 57.5: 5 of 11.5.
CartState cartOf57and50() {
    CartNotifier cart;
    cart.addProduct(product("p1", "Tea", 11.5));
    // The line is addressed by product id, so the product has to be in the cart before its
    // quantity can be set.
    cart.updateQuantity("p1", 5);
    return cart.state();
}

const ReceiptSettings plainSettings{.currencySymbol = QStringLiteral("SAR")};

} // namespace

// Each test fills a real `CartNotifier`, passes its state with sale details, settings and captions
// to `cartReceipt`, and compares the returned data. The expected totals therefore depend on the
// cart's arithmetic as well as on the receipt builder.
class TestReceiptBuilder : public QObject {
    Q_OBJECT

private slots:
    // Only a cash sale has a received amount (0 too), and a change only
    // when something was received; never a negative one.
    void paymentRows_data() {
        QTest::addColumn<PaymentMethod>("method");
        QTest::addColumn<double>("received");
        QTest::addColumn<QString>("label");
        QTest::addColumn<std::optional<double>>("receivedAmount");
        QTest::addColumn<std::optional<double>>("change");
        // A typed empty optional, because Qt Test checks the type of each streamed value against
        // its column and a bare `std::nullopt` would not match `std::optional<double>`.
        const std::optional<double> none;
        QTest::newRow("card") << PaymentMethod::card << 100.0 << "Card" << none << none;
        QTest::newRow("bank transfer")
            << PaymentMethod::bankTransfer << 100.0 << "Bank Transfer" << none << none;
        // Zero is still reported as the received amount, but the change stays empty rather than
        // becoming 0 or -57.5.
        QTest::newRow("cash, nothing entered")
            << PaymentMethod::cash << 0.0 << "Cash" << std::optional(0.0) << none;
        // 50 - 57.5 would be -7.5; the expected change is 0, present but not negative.
        QTest::newRow("cash 50 for 57.5")
            << PaymentMethod::cash << 50.0 << "Cash" << std::optional(50.0) << std::optional(0.0);
        QTest::newRow("cash 100 for 57.5") << PaymentMethod::cash << 100.0 << "Cash"
                                           << std::optional(100.0) << std::optional(42.5);
    }
    // Runs once per row of `paymentRows_data`; the names and types fetched here must match the
    // columns declared there.
    void paymentRows() {
        QFETCH(PaymentMethod, method);
        QFETCH(double, received);
        QFETCH(QString, label);
        QFETCH(std::optional<double>, receivedAmount);
        QFETCH(std::optional<double>, change);
        const ReceiptData data = cartReceipt(
            cartOf57and50(),
            {.orderId = "abcdef12-3456", .paymentMethod = method, .receivedAmount = received},
            plainSettings, ReceiptLabels::english());
        QCOMPARE(data.total, 57.5);
        QCOMPARE(data.paymentLabel, label);
        QCOMPARE(data.receivedAmount, receivedAmount);
        // Optionals compare with plain `==`, without the tolerance `QCOMPARE` gives bare doubles.
        // The row values are exact in binary, as in 100 - 57.5 = 42.5, so this holds.
        QCOMPARE(data.changeAmount, change);
    }

    // NaN makes every ordered comparison false, so a check for "zero or less" alone would let it
    // through. No payment method is given, which leaves the default, cash, the one method that can
    // have change.
    void notANumberReceivedGivesNoChange() {
        const ReceiptData data =
            cartReceipt(cartOf57and50(), {.orderId = "abcdef12", .receivedAmount = std::nan("")},
                        plainSettings, ReceiptLabels::english());
        QVERIFY(!data.changeAmount);
    }

    // Product names alone (with the unit of a line sold by the box),
    // quantities as sold, prices per chosen unit and line totals with
    // discount and tax, in cart order.
    void linesFollowTheCart() {
        CartNotifier cart;
        cart.addProduct(product("rice", "Basmati rice", 10));
        cart.updateQuantity("rice", 1.5);
        ProductVariant mint;
        mint.id = "mint";
        mint.productId = "tea";
        mint.name = "Mint";
        mint.sellingPrice = 4;
        mint.quantity = 50;
        // The variant's price of 4 replaces the parent's 3, while the receipt line keeps the
        // parent's name without "Mint". The quantity is never set, so the line counts as one unit
        // and adds 4 to the subtotal.
        cart.addVariant(mint, product("tea", "Green tea", 3));
        cart.addProduct(product("water", "Water", 2, 15));
        cart.updateQuantity("water", 2);
        // The quantity of 2 set before now means two boxes, and the unit price becomes 2 * 12 =
        // 24.
        cart.updateUnit("water", "box", "Box", 12);
        cart.updateItemDiscount("water", 4);
        const ReceiptData data = cartReceipt(cart.state(), {.orderId = "0f0f0f0f-aaaa"},
                                             plainSettings, ReceiptLabels::english());
        // A failed `QCOMPARE` leaves the test function, so checking the size first keeps the
        // indexing below in range.
        QCOMPARE(data.items.size(), 3);
        const ReceiptItem& rice = data.items[0];
        QCOMPARE(rice.name, "Basmati rice");
        QCOMPARE(rice.quantity, 1.5);
        QCOMPARE(rice.unitPrice, 10.0);
        QCOMPARE(rice.lineTotal, 15.0);
        QCOMPARE(data.items[1].name, "Green tea");
        QCOMPARE(data.items[1].unitPrice, 4.0);
        // Two boxes of twelve at 24 each, 4 off a box, 15% tax.
        const ReceiptItem& water = data.items[2];
        QCOMPARE(water.name, "Water (Box)");
        QCOMPARE(water.quantity, 2.0);
        QCOMPARE(water.unitPrice, 24.0);
        // (24 - 4) * 2 = 40, plus 15% tax of 6, gives 46.
        QCOMPARE(water.lineTotal, 46.0);
        // The subtotal is net of discount and before tax, so the total is 59 + 6 = 65; the
        // discount of 4 * 2 = 8 is reported but not subtracted again.
        QCOMPARE(data.subtotal, 15.0 + 4.0 + 40.0);
        QCOMPARE(data.tax, 6.0);
        QCOMPARE(data.discount, 8.0);
        QCOMPARE(data.total, 65.0);
    }

    // The settings' texts as given, an empty coupon as none, the number
    // from the order id in capitals.
    void settingsAndNumber() {
        const ReceiptSettings settings{.header = QStringLiteral("Corner Shop"),
                                       .footer = std::nullopt,
                                       .taxRegNumber = QStringLiteral("300111"),
                                       .currencySymbol = QString(),
                                       .logo = QByteArray("png"),
                                       .isRtl = true};
        // Taken before the call so that the receipt's date can be bracketed between two clock
        // readings instead of compared with a fixed time.
        const QDateTime before = QDateTime::currentDateTime();
        const ReceiptData data = cartReceipt(cartOf57and50(),
                                             {.orderId = "8b1f2c3d-0000-4000-8000-00a1b2c3d4e5",
                                              .couponCode = "",
                                              .customerName = QStringLiteral("Huda")},
                                             settings, ReceiptLabels::english());
        QCOMPARE(data.orderNumber, "8B1F2C3D");
        QVERIFY(data.date >= before && data.date <= QDateTime::currentDateTime());
        QCOMPARE(data.header, settings.header);
        QVERIFY(!data.footer && !data.couponCode);
        QCOMPARE(data.taxRegNumber, settings.taxRegNumber);
        QCOMPARE(data.logo, settings.logo);
        QCOMPARE(data.customerName, std::optional<QString>("Huda"));
        QCOMPARE(data.currencySymbol, QString());
        // Captions follow the application, the direction the setting.
        QVERIFY(data.isRtl);
        QCOMPARE(data.labels.receipt, "Receipt");
        const ReceiptData withCoupon =
            cartReceipt(cartOf57and50(), {.orderId = "x", .couponCode = "WINTER5"}, settings,
                        ReceiptLabels::arabic());
        QCOMPARE(withCoupon.couponCode, std::optional<QString>("WINTER5"));
        // No payment method was given here either, so this checks the default cash label, taken
        // from the Arabic captions.
        QCOMPARE(withCoupon.paymentLabel, "نقداً");
    }
};

// The generated `.moc` file is included after the class because a `Q_OBJECT` class defined in a
// source file must be complete before its meta-object code is compiled.
LUMORA_TEST_MAIN(TestReceiptBuilder)
#include "tst_receipt_builder.moc"
