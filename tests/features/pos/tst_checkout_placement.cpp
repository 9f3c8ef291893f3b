// Place Order of the checkout, below the sheet: its stock check, and what a
// placed or a failed order leaves of the cart and the checkout's choices.

#include "features/pos/data/checkout_lookups.h"
#include "features/pos/providers/cart_notifier.h"
#include "features/pos/providers/checkout_placement.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QUuid>

namespace {

// Members are built in declaration order: the temporary file first, then the database on its path,
// then the lookups and the checkout that is made from them. They are destroyed in reverse, so the
// database is gone before its file. Keep that order when adding a member.
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    CheckoutLookups lookups{db};
    CheckoutState checkout{lookups};
    CartNotifier cart;
    QString cashCustomer;

    // The contact is inserted after the checkout was constructed. Its id is kept because a reset
    // checkout is expected to name this customer again.
    Fixture() {
        cashCustomer = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto contact = ContactsCompanion::insert(cashCustomer, "Cash Customer");
        contact.isCustomer = true;
        await(db.insert(db.contacts(), contact));
    }

    // Inserts the product and reads it back by its new id, so the cart gets the row as the
    // database holds it. The dereference relies on that insert having succeeded.
    Product product(const QString& name, double stock) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto row = ProductsCompanion::insert(id, name, 10);
        row.quantity = stock;
        await(db.insert(db.products(), row));
        return *await(db.run([id](Session& s) {
            return s.selectSingle(Product::table(), {.where = "id = ?", .args = {id}});
        }));
    }

    // There is no WHERE, so every product gets this stock; the test that calls it has only one.
    void setStock(double stock) {
        await(db.run([stock](Session& s) {
            s.customUpdate("UPDATE products SET quantity = ?", {stock}, {"products"});
        }));
    }
};

} // namespace

// Each test makes its own Fixture as a local, so no rows, cart or choices pass from one test or
// data row to the next.
class TestCheckoutPlacement : public QObject {
    Q_OBJECT

private slots:
    // A placed order empties the cart and resets every choice to a new
    // sale's; what was sold is handed back for the receipt.
    void aPlacedOrderResetsTheCheckout() {
        Fixture f;
        const Product tea = f.product("Tea", 5);
        f.cart.addProduct(tea);
        f.cart.addProduct(tea);
        // Each choice is moved off its default, card instead of cash and amounts other than 0,
        // since a reset could not be seen otherwise.
        f.checkout.setPaymentMethod(PaymentMethod::card);
        f.checkout.setCouponCode("SAVE");
        f.checkout.setPaidAmount(15);
        f.checkout.setReceivedAmount(20);
        f.checkout.setCustomer(QString("c-1"), QString("Huda"));
        QList<double> placedWith;
        bool placingMeanwhile = false;
        // The lambda takes the place of the real order call and returns the order's id. It may
        // capture locals by reference because await returns only once the whole placement has
        // finished.
        const PlacedSale sale =
            await(placeCheckout(f.cart, f.checkout, f.db,
                                [&](const CartState& cart, double paid) -> QCoro::Task<QString> {
                                    // The flag has to be read in here: it is true only while the
                                    // order is being placed and is false again by the end of the
                                    // test.
                                    placingMeanwhile = f.checkout.isPlacingOrder();
                                    placedWith = {cart.itemCount(), paid};
                                    co_return QStringLiteral("abcdef12-3456-7890");
                                }));
        QVERIFY(placingMeanwhile);
        QCOMPARE(placedWith, (QList<double>{2, 15}));
        // The short number is the part of the id ahead of the first dash, in capitals:
        // abcdef12-3456-7890 gives ABCDEF12.
        QCOMPARE(sale.shortNumber(), QString("ABCDEF12"));
        // The sale still holds both units although the live cart, checked below, is empty.
        QCOMPARE(sale.cart.itemCount(), 2.0);
        QCOMPARE(sale.customerName, std::optional<QString>("Huda"));
        QCOMPARE(sale.couponCode, QString("SAVE"));
        QCOMPARE(sale.receivedAmount, 20.0);
        QVERIFY(f.cart.state().isEmpty());
        QCOMPARE(f.checkout.paymentMethod(), PaymentMethod::cash);
        QCOMPARE(f.checkout.couponCode(), QString());
        QCOMPARE(f.checkout.paidAmount(), 0.0);
        QCOMPARE(f.checkout.receivedAmount(), 0.0);
        // The customer goes back to the cash customer of the fixture, not to none.
        QCOMPARE(f.checkout.customerId(), std::optional(f.cashCustomer));
        QVERIFY(!f.checkout.isPlacingOrder());
    }

    // Any failure leaves the cart and the choices for a retry.
    void aFailureKeepsEverything_data() {
        QTest::addColumn<double>("stock");
        QTest::addColumn<bool>("productGone");
        // An empty placementError means the stock check must stop the order before the callback
        // runs.
        QTest::addColumn<QString>("placementError");
        QTest::addColumn<QString>("message");
        QTest::newRow("stock dropped")
            << 1.0 << false << ""
            << "Exception: Insufficient stock for Tea (available: 1.0, in cart: 2.0)";
        // Rounded to 2 the stock would cover the cart, so the fraction must survive both in the
        // comparison and in the message.
        QTest::newRow("stock dropped to a fraction")
            << 1.5 << false << ""
            << "Exception: Insufficient stock for Tea (available: 1.5, in cart: 2.0)";
        QTest::newRow("product gone") << 5.0 << true << ""
                                      << "Exception: Tea: product not found";
        // The stock of 5 covers the cart, so the check passes and the callback's own error comes
        // through unchanged, without the "Exception: " prefix.
        QTest::newRow("placement refused") << 5.0 << false << "Server rejected order (422): no"
                                           << "Server rejected order (422): no";
    }
    void aFailureKeepsEverything() {
        QFETCH(double, stock);
        QFETCH(bool, productGone);
        QFETCH(QString, placementError);
        QFETCH(QString, message);
        Fixture f;
        const Product tea = f.product("Tea", 5);
        f.cart.addProduct(tea);
        f.cart.addProduct(tea);
        f.checkout.setCouponCode("SAVE");
        f.checkout.setPaidAmount(20);
        // The stock changes only after the cart was filled, so the check has to read the database
        // and not the product as it was added.
        f.setStock(stock);
        if (productGone)
            await(f.db.run(
                [](Session& s) { s.customUpdate("DELETE FROM products", {}, {"products"}); }));
        bool placed = false;
        QString error;
        try {
            await(placeCheckout(f.cart, f.checkout, f.db,
                                [&](const CartState&, double) -> QCoro::Task<QString> {
                                    // Set ahead of the throw, so a refused order also counts as
                                    // having reached placement.
                                    placed = true;
                                    if (!placementError.isEmpty())
                                        throw std::runtime_error(placementError.toStdString());
                                    co_return QStringLiteral("never");
                                }));
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(error, message);
        // True for the refused row alone; in the other rows the callback must never be called.
        QCOMPARE(placed, !placementError.isEmpty());
        QCOMPARE(f.cart.state().itemCount(), 2.0);
        QCOMPARE(f.checkout.couponCode(), QString("SAVE"));
        QCOMPARE(f.checkout.paidAmount(), 20.0);
        QVERIFY(!f.checkout.isPlacingOrder());
    }

    // The sheet's own check counts what a line takes from stock (its
    // quantity times its unit's factor) in whole thousandths, as placement
    // does; a service takes none.
    void theSheetChecksWhatALineTakes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("error");
        // In doubles 3 × 0.1 is slightly more than 0.3 and would be refused; in thousandths it is
        // 300 against 300 and passes.
        QTest::newRow("three 100 g of 0.3 kg") << "product" << 0.3 << 3.0 << 0.1 << "";
        QTest::newRow("four 100 g of 0.3 kg")
            << "product" << 0.3 << 4.0 << 0.1
            << "Exception: Insufficient stock for Rice (available: 0.3, in cart: 0.4)";
        // The quantity 2 alone would fit into 20; it is 2 × 12 = 24 that does not.
        QTest::newRow("two boxes of 12 in 20")
            << "product" << 20.0 << 2.0 << 12.0
            << "Exception: Insufficient stock for Rice (available: 20.0, in cart: 24.0)";
        QTest::newRow("a service without stock") << "service" << 0.0 << 3.0 << 1.0 << "";
    }
    void theSheetChecksWhatALineTakes() {
        QFETCH(QString, type);
        QFETCH(double, stock);
        QFETCH(double, quantity);
        QFETCH(double, factor);
        QFETCH(QString, error);
        Fixture f;
        Product rice = f.product("Rice", stock);
        // The line is built by hand, not through the cart, so that quantity, factor and service
        // flag can be set freely.
        const CartItem line{.productId = rice.id,
                            .name = "Rice",
                            .quantity = quantity,
                            .conversionFactor = factor,
                            .isService = soldWithoutStock(type)};
        QString answered;
        try {
            await(f.db.run([line](Session& s) { checkCartStock(s, CartState{{line}}); }));
        } catch (const std::exception& e) {
            answered = QString::fromUtf8(e.what());
        }
        // The text stays empty when nothing was thrown, which is what the rows with an empty error
        // expect.
        QCOMPARE(answered, error);
    }
};

// These tests make no widgets, so the main without a GUI is enough.
LUMORA_TEST_GUILESS_MAIN(TestCheckoutPlacement)
#include "tst_checkout_placement.moc"
