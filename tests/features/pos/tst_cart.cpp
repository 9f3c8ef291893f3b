/*
 * Checks the cart without a window, a database or a server: products and variants built in memory
 * go into a CartNotifier, and the tests read back the answers it gives, the lines in its CartState
 * and how often it signals changed. Tests with a _data slot are tables: QTest runs the slot of the
 * same name once for each row. No test shares a cart with another, so their order does not matter.
 * Stock is counted in the base unit and a line's quantity in the line's own unit, with the
 * conversion factor between them; most of the limits tested here turn on that difference.
 */
#include "features/pos/providers/cart_notifier.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// The purchase price is set to half the selling price so that the two cannot be mixed up unseen.
// The image is there for variantLine, where a variant without a picture has to fall back to it.
Product product(const QString& id, double stock, double price = 1.0, bool hasVariants = false) {
    Product p;
    p.id = id;
    p.name = QStringLiteral("Product ") + id;
    p.sellingPrice = price;
    p.purchasePrice = price / 2;
    p.quantity = stock;
    p.hasVariants = hasVariants;
    p.image = QStringLiteral("product.png");
    return p;
}

// The price is fixed at 3.0, unlike the 1.0 a product gets by default, so a line's price shows
// whether it came from the variant or from its product. Image and server id are not set here; a
// test that needs them sets them itself.
ProductVariant variant(const QString& id, const QString& productId, double stock) {
    ProductVariant v;
    v.id = id;
    v.productId = productId;
    v.name = QStringLiteral("Size ") + id;
    v.sellingPrice = 3.0;
    v.quantity = stock;
    return v;
}

// Builds a line directly, past the notifier and its stock limits, for tests of the arithmetic
// alone. The discount is an amount per unit and the tax a percentage. The arguments do not follow
// the order of the fields, hence the named initialisers.
CartItem line(double price, double discount, double quantity, double tax) {
    return CartItem{.productId = QStringLiteral("p"),
                    .price = price,
                    .quantity = quantity,
                    .tax = tax,
                    .discount = discount};
}

using Script = std::function<QList<CartAddResult>(CartNotifier&)>;

// Quantities in each line's own unit: two boxes of 12 give 2, not 24.
QList<double> quantities(const CartState& state) {
    QList<double> out;
    for (const CartItem& item : state.items)
        out << item.quantity;
    return out;
}

// Keys in the order of the lines, so a comparison also checks that a repeated add leaves its line
// where it was.
QStringList keys(const CartState& state) {
    QStringList out;
    for (const CartItem& item : state.items)
        out << item.cartKey();
    return out;
}

constexpr auto added = CartAddResult::added;
constexpr auto outOfStock = CartAddResult::outOfStock;
constexpr auto maxReached = CartAddResult::maxStockReached;

} // namespace

// QTest keeps table columns as QVariant, which needs these types declared. The macro has to stand
// at global scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(QList<CartAddResult>)
Q_DECLARE_METATYPE(CartItem)

class TestCart : public QObject {
    Q_OBJECT

private slots:
    // Each row's script fills a fresh cart and returns the answers to its adds. The other columns
    // describe the cart afterwards: one entry per line for keys, quantities and maxStocks, and in
    // announced the number of changed signals, which includes those of unit changes made by the
    // script.
    void adds_data() {
        QTest::addColumn<Script>("script");
        QTest::addColumn<QList<CartAddResult>>("answers");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QList<double>>("maxStocks");
        QTest::addColumn<int>("announced");

        // Refused despite a stock of 5: a product with variants is sold only through addVariant.
        QTest::newRow("product with variants")
            << Script([](CartNotifier& c) { return QList{c.addProduct(product("a", 5, 1, true))}; })
            << QList{outOfStock} << QStringList{} << QList<double>{} << QList<double>{} << 0;
        QTest::newRow("no stock") << Script([](CartNotifier& c) {
            return QList{c.addProduct(product("a", 0)), c.addProduct(product("b", -2))};
        }) << QList{outOfStock, outOfStock}
                                  << QStringList{} << QList<double>{} << QList<double>{} << 0;
        // What the line already holds counts against the stock: the fourth add would make 4 of 3.
        // The product is built anew each time with its full stock, so the limit cannot come from a
        // count lowered in the product.
        QTest::newRow("fourth add over a stock of 3") << Script([](CartNotifier& c) {
            QList<CartAddResult> r;
            for (int i = 0; i < 4; ++i)
                r << c.addProduct(product("a", 3));
            return r;
        }) << QList{added, added, added, maxReached} << QStringList{"a"}
                                                      << QList<double>{3} << QList<double>{3} << 3;
        QTest::newRow("same product twice is one line") << Script([](CartNotifier& c) {
            return QList{c.addProduct(product("a", 5)), c.addProduct(product("a", 5))};
        }) << QList{added, added} << QStringList{"a"} << QList<double>{2}
                                                        << QList<double>{5} << 2;
        // The second add brings a newer stock figure, and the line's limit follows it from 5 to 8.
        QTest::newRow("stock seen by the last add") << Script([](CartNotifier& c) {
            return QList{c.addProduct(product("a", 5)), c.addProduct(product("a", 8))};
        }) << QList{added, added} << QStringList{"a"}
                                                    << QList<double>{2} << QList<double>{8} << 2;
        // The product's own stock of 0 plays no part; each variant has its own limit. v1 reaches 2
        // and its third add is refused, while v2 stays at 1, which leaves three signals for four
        // calls.
        QTest::newRow("two variants are two lines") << Script([](CartNotifier& c) {
            const Product p = product("a", 0, 1, true);
            return QList{
                c.addVariant(variant("v1", "a", 2), p), c.addVariant(variant("v2", "a", 2), p),
                c.addVariant(variant("v1", "a", 2), p), c.addVariant(variant("v1", "a", 2), p)};
        }) << QList{added, added, added, maxReached} << QStringList{"a_v1", "a_v2"}
                                                    << QList<double>{2, 1} << QList<double>{2, 2}
                                                    << 3;
        // The reverse case: the product's stock of 9 does not help a variant that has none.
        QTest::newRow("variant without stock") << Script([](CartNotifier& c) {
            return QList{c.addVariant(variant("v1", "a", 0), product("a", 9, 1, true))};
        }) << QList{outOfStock} << QStringList{}
                                               << QList<double>{} << QList<double>{} << 0;
        // The unit change keeps the quantity at 1, now one box or 12 pieces. A second box would
        // need 24 of 20. The two signals are the first add and the unit change.
        QTest::newRow("box of 12: a second box over a stock of 20") << Script([](CartNotifier& c) {
            QList r{c.addProduct(product("a", 20))};
            c.updateUnit("a", "box", "Box", 12);
            r << c.addProduct(product("a", 20));
            return r;
        }) << QList{added, maxReached} << QStringList{"a"} << QList<double>{1}
                                                                    << QList<double>{20} << 2;
        // 0.3 kg in 100 g steps: the third step takes exactly the last of
        // it (0.1 × 3 is 0.30000000000000004 as a double), a fourth does not fit.
        QTest::newRow("100 g steps over 0.3 kg") << Script([](CartNotifier& c) {
            // The line already stands at 1 when the loop begins, so the loop's first two adds
            // bring it to 2 and 3 and its last is refused. Four signals: the first add, the unit
            // change and two more adds.
            QList r{c.addProduct(product("a", 0.3))};
            c.updateUnit("a", "g100", "100 g", 0.1);
            for (int i = 0; i < 3; ++i)
                r << c.addProduct(product("a", 0.3));
            return r;
        }) << QList{added, added, added, maxReached}
                                                 << QStringList{"a"} << QList<double>{3}
                                                 << QList<double>{0.3} << 4;
        // The line keeps the stock figure of 0 as its maxStock, yet the quantity goes past it: for
        // a service the figure is stored but not applied.
        QTest::newRow("a service sells without stock") << Script([](CartNotifier& c) {
            Product delivery = product("s", 0);
            delivery.productType = "service";
            return QList{c.addProduct(delivery), c.addProduct(delivery), c.addProduct(delivery)};
        }) << QList{added, added, added} << QStringList{"s"}
                                                       << QList<double>{3} << QList<double>{0} << 3;
        QTest::newRow("a service below zero") << Script([](CartNotifier& c) {
            Product wrapping = product("s", -4);
            wrapping.productType = "service";
            return QList{c.addProduct(wrapping)};
        }) << QList{added} << QStringList{"s"} << QList<double>{1}
                                              << QList<double>{-4} << 1;
        // Stock is judged in whole thousandths, and 0.0004 comes to zero of them. Compare 0.004 in
        // updateQuantity_data, which can be sold.
        QTest::newRow("less than a thousandth is none")
            << Script([](CartNotifier& c) { return QList{c.addProduct(product("a", 0.0004))}; })
            << QList{outOfStock} << QStringList{} << QList<double>{} << QList<double>{} << 0;
        // The limit is inclusive: 2 × 12 is exactly 24. One piece more in the factor or one less
        // in stock would refuse the second box.
        QTest::newRow("box of 12: a second box within a stock of 24")
            << Script([](CartNotifier& c) {
                   QList r{c.addProduct(product("a", 24))};
                   c.updateUnit("a", "box", "Box", 12);
                   r << c.addProduct(product("a", 24));
                   return r;
               })
            << QList{added, added} << QStringList{"a"} << QList<double>{2} << QList<double>{24}
            << 3;
    }

    void adds() {
        QFETCH(Script, script);
        CartNotifier cart;
        // The spy has to exist before the script runs, or the signals of its first calls would be
        // missed.
        QSignalSpy changed(&cart, &CartNotifier::changed);
        const QList<CartAddResult> answers = script(cart);
        QTEST(answers, "answers");
        QTEST(keys(cart.state()), "keys");
        QTEST(quantities(cart.state()), "quantities");
        QList<double> maxStocks;
        for (const CartItem& item : cart.state().items)
            maxStocks << item.maxStock;
        QTEST(maxStocks, "maxStocks");
        // A refused add announces nothing.
        QTEST(int(changed.count()), "announced");
    }

    // In the second row the net is (12 − 2) × 2 = 20 and the tax 10 % of that, 2, so the grand
    // total is 22. Taking the discount of 4 off once more would give 18.
    void totals_data() {
        QTest::addColumn<QList<CartItem>>("items");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("totalTax");
        QTest::addColumn<double>("totalDiscount");
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<double>("itemCount");

        QTest::newRow("empty") << QList<CartItem>{} << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        // The discount is inside the subtotal and not taken off again.
        QTest::newRow("12 less 2, twice, 10 %")
            << QList{line(12, 2, 2, 10)} << 20.0 << 2.0 << 4.0 << 22.0 << 2.0;
        // The item count adds up quantities, not lines: 2 + 0.5 = 2.5. The untaxed line adds 2.5
        // to the subtotal and nothing to the tax.
        QTest::newRow("two lines")
            << QList{line(12, 2, 2, 10), line(5, 0, 0.5, 0)} << 22.5 << 2.0 << 4.0 << 24.5 << 2.5;
        // The tax here is 0.045, which rounding to cents would change, so this row fails if the
        // state's sums start to round.
        QTest::newRow("unrounded") << QList{line(0.1, 0, 3, 15)} << 0.1 * 3 << 0.1 * 3 / 100 * 15
                                   << 0.0 << 0.1 * 3 + 0.1 * 3 / 100 * 15 << 3.0;
    }

    void totals() {
        QFETCH(QList<CartItem>, items);
        const CartState state{items};
        QTEST(state.subtotal(), "subtotal");
        QTEST(state.totalTax(), "totalTax");
        QTEST(state.totalDiscount(), "totalDiscount");
        QTEST(state.grandTotal(), "grandTotal");
        QTEST(state.itemCount(), "itemCount");
        QCOMPARE(state.isEmpty(), items.isEmpty());
        // The lines' own gross amounts must add up to the grand total, so that what is shown per
        // line agrees with the sum: 22 + 2.5 = 24.5 for the two lines above.
        double gross = 0;
        for (const CartItem& item : items)
            gross += item.lineGross();
        QCOMPARE(gross, state.grandTotal());
    }

    // Stock is in base units, while quantity and expected are in the line's unit after the factor
    // is applied. An empty expected list means that the line is gone.
    void updateQuantity_data() {
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QList<double>>("expected");

        QTest::newRow("zero removes") << 5.0 << 1.0 << 0.0 << QList<double>{};
        QTest::newRow("negative removes") << 5.0 << 1.0 << -1.0 << QList<double>{};
        QTest::newRow("at least 0.01") << 5.0 << 1.0 << 0.001 << QList<double>{0.01};
        QTest::newRow("at most the stock") << 5.0 << 1.0 << 9.0 << QList<double>{5};
        QTest::newRow("fractions kept") << 5.0 << 1.0 << 2.5 << QList<double>{2.5};
        // Where the two limits conflict the stock wins: the quantity stays at 0.004 and is not
        // raised to the minimum of 0.01.
        QTest::newRow("stock below 0.01") << 0.004 << 1.0 << 3.0 << QList<double>{0.004};
        // 30 / 12 = 2.5, so the cap may be a fraction of a box and is not cut down to whole ones.
        QTest::newRow("boxes of 12 within 30") << 30.0 << 12.0 << 5.0 << QList<double>{2.5};
        QTest::newRow("boxes of 12 within 30, fits") << 30.0 << 12.0 << 2.0 << QList<double>{2};
        // Whole thousandths: 3 × 0.1 covers 0.3, and a typed 3 stays 3.
        QTest::newRow("three 100 g in 0.3 kg") << 0.3 << 0.1 << 3.0 << QList<double>{3};
        // As doubles 0.3 / 0.1 is 2.9999999999999996, and cutting that down to thousandths would
        // give 2.999. The cap has to come out as 3.
        QTest::newRow("four 100 g in 0.3 kg") << 0.3 << 0.1 << 4.0 << QList<double>{3};
        // The most that fits, in thousandths of the unit: 0.666 × 3 ≤ 2.
        QTest::newRow("thirds of 2") << 2.0 << 3.0 << 1.0 << QList<double>{0.666};
    }

    void updateQuantity() {
        QFETCH(double, stock);
        QFETCH(double, factor);
        QFETCH(double, quantity);
        CartNotifier cart;
        QCOMPARE(cart.addProduct(product("a", stock)), added);
        // With a factor of 1 the line stays in the unit it was added with, so those rows test the
        // limits without a unit change before them.
        if (factor != 1.0)
            cart.updateUnit("a", "box", "Box", factor);
        // Started after the setup, so the single signal expected is that of updateQuantity. Rows
        // that remove the line expect one as well.
        QSignalSpy changed(&cart, &CartNotifier::changed);
        cart.updateQuantity("a", quantity);
        QCOMPARE(changed.count(), 1);
        QTEST(quantities(cart.state()), "expected");
    }

    // A service's quantity is not held to a stock.
    void serviceQuantityIsNotBounded() {
        CartNotifier cart;
        Product delivery = product("s", 0);
        delivery.productType = "service";
        cart.addProduct(delivery);
        cart.updateQuantity("s", 40);
        QCOMPARE(quantities(cart.state()), QList<double>{40});
        // The line itself carries the flag: updateQuantity is given only a key and a number and
        // has no product to ask.
        QVERIFY(cart.state().items.front().isService);
        // Only the upper limit is lifted for a service; zero still removes the line.
        cart.updateQuantity("s", 0);
        QVERIFY(cart.state().isEmpty());
    }

    // The line's discount per unit, by the product's or variant's discount
    // type, held between 0 and the price.
    void discountsByType_data() {
        // The discount is the raw figure from the catalogue, a percentage or an amount depending
        // on type; perUnit is the amount the line must hold. For example 150 percent of 3 is 4.5,
        // held to 3.
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("perUnit");
        QTest::newRow("percent") << 3.0 << 10.0 << "percent" << 0.3;
        QTest::newRow("percent of a round price") << 200.0 << 15.0 << "percent" << 30.0;
        QTest::newRow("flat") << 12.0 << 2.0 << "flat" << 2.0;
        QTest::newRow("flat above the price") << 3.0 << 10.0 << "flat" << 3.0;
        QTest::newRow("over a hundred percent") << 3.0 << 150.0 << "percent" << 3.0;
        QTest::newRow("negative") << 3.0 << -1.0 << "flat" << 0.0;
        QTest::newRow("negative percent") << 3.0 << -10.0 << "percent" << 0.0;
        QTest::newRow("other type is an amount") << 5.0 << 1.5 << "" << 1.5;
    }
    // Each row goes through addProduct and then addVariant, since both have to apply the same
    // rule.
    void discountsByType() {
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(QString, type);
        QFETCH(double, perUnit);
        CartNotifier cart;
        Product p = product("a", 10, price);
        p.discount = discount;
        p.discountType = type;
        // A tax is set so that the check of lineNet below also shows that the net leaves the tax
        // out.
        p.tax = 15;
        QCOMPARE(cart.addProduct(p), added);
        const CartItem plain = cart.state().items.front();
        QCOMPARE(plain.discount, perUnit);
        QCOMPARE(plain.lineNet(), price - perUnit);
        QVERIFY(cart.state().grandTotal() >= 0);

        ProductVariant v = variant("v", "b", 10);
        v.sellingPrice = price;
        v.discount = discount;
        v.discountType = type;
        // The discount is set on the variant and not on its product here, so a line that took the
        // product's figures would fail. The new line is the last one, behind that of product a.
        QCOMPARE(cart.addVariant(v, product("b", 0, 1, true)), added);
        QCOMPARE(cart.state().items.back().discount, perUnit);
    }

    // "Falcon Chickpeas 400 g": 3 less 10 %, with 15 % tax, one tin.
    void percentDiscountTotals() {
        CartNotifier cart;
        Product tin = product("a", 20, 3);
        tin.discount = 10;
        tin.discountType = "percent";
        tin.tax = 15;
        cart.addProduct(tin);
        // One tin nets 2.7 and the tax is taken on that: 2.7 × 1.15 = 3.105. Tax on the full price
        // with the discount taken off afterwards would give 3.15.
        QCOMPARE(cart.state().subtotal(), 3 - 0.3);
        QCOMPARE(cart.state().totalDiscount(), 0.3);
        QCOMPARE(cart.state().grandTotal(), (3 - 0.3) * 1.15);
        // Per box of 12, the discount is twelve times the piece's.
        cart.updateUnit("a", "box", "Box", 12);
        QCOMPARE(cart.state().items.front().discount, 0.3 * 12);
    }

    // A line in a larger unit is priced per that unit; the base unit brings
    // the base values back.
    void unitChangeAndBack() {
        CartNotifier cart;
        Product p = product("a", 100, 1.0);
        p.purchasePrice = 0.6;
        p.discount = 0.1;
        p.tax = 10;
        cart.addProduct(p);
        // Set before the unit change to show that the number stays and its meaning changes: 2
        // pieces become 2 boxes, which are 24 pieces. The stock of 100 leaves room for them, so no
        // limit interferes.
        cart.updateQuantity("a", 2);

        cart.updateUnit("a", "box", "Box", 12);
        CartItem boxes = cart.state().items.front();
        QCOMPARE(boxes.quantity, 2.0);
        QCOMPARE(boxes.price, 12.0);
        QCOMPARE(boxes.purchasePrice, 0.6 * 12);
        QCOMPARE(boxes.discount, 0.1 * 12);
        QCOMPARE(boxes.unitId, QString("box"));
        QCOMPARE(boxes.unitName, QString("Box"));
        QCOMPARE(boxes.baseQuantity(), 24.0);
        // The discount is scaled along with the price, so a box nets 12 − 1.2 = 10.8 and two of
        // them 21.6.
        QCOMPARE(cart.state().subtotal(), (12.0 - 1.2) * 2);
        QCOMPARE(cart.state().totalDiscount(), 1.2 * 2);

        // A discount set per box is kept per piece for the way back.
        cart.updateItemDiscount("a", 2.4);
        cart.updateUnit("a", "piece", "Piece", 1);
        const CartItem pieces = cart.state().items.front();
        QCOMPARE(pieces.price, 1.0);
        QCOMPARE(pieces.purchasePrice, 0.6);
        // updateItemDiscount took 2.4 as the amount per box, the line's unit at the time; back in
        // pieces that is 2.4 / 12 = 0.2, and the product's original 0.1 does not return.
        QCOMPARE(pieces.discount, 0.2);
        QCOMPARE(pieces.quantity, 2.0);
        QCOMPARE(pieces.conversionFactor, 1.0);

        // A factor of zero or less is refused and the line stays.
        cart.updateUnit("a", "bad", "Bad", 0);
        // Compares the whole line, so a refused unit may not leave its id or name behind either.
        QCOMPARE(cart.state().items.front(), pieces);
    }

    void variantLine() {
        CartNotifier cart;
        Product p = product("a", 0, 1, true);
        ProductVariant v = variant("v", "a", 4);
        v.serverId = QStringLiteral("71");
        cart.addVariant(v, p);
        // The same variant object is used again under a new id, which makes a second line. Its
        // server id is still 71, so the 99 found on that line can only come from the argument
        // passed to addVariant, which takes precedence.
        v.id = QStringLiteral("w");
        v.image = QStringLiteral("variant.png");
        cart.addVariant(v, p, QStringLiteral("99"));
        const CartItem first = cart.state().items[0];
        const CartItem second = cart.state().items[1];
        QCOMPARE(first.displayName(), QString("Product a - Size v"));
        QCOMPARE(first.image, QString("product.png"));
        QCOMPARE(first.variantServerId, QString("71"));
        QCOMPARE(second.image, QString("variant.png"));
        QCOMPARE(second.variantServerId, QString("99"));
        QCOMPARE(second.price, 3.0);
        // The line's name stays the product's; the variant's part is joined on only by
        // displayName.
        QCOMPARE(cart.state().items[0].name, QString("Product a"));
    }

    // A field not named in the argument keeps its value. An edit that sets one or two fields
    // relies on this to leave the unit, quantity and the rest alone.
    void copyWithKeepsWhatIsLeftOut() {
        CartItem item = line(10, 1, 2, 5);
        item.unitId = QStringLiteral("box");
        const CartItem same = item.copyWith({});
        QCOMPARE(same, item);
        const CartItem changed = item.copyWith({.price = 4.0, .unitName = QString("Box")});
        QCOMPARE(changed.price, 4.0);
        QCOMPARE(changed.unitId, QString("box"));
        QCOMPARE(changed.unitName, QString("Box"));
        QCOMPARE(changed.quantity, 2.0);
    }

    // Edits of a key no line has, removal and clearing all announce a state.
    void editsAnnounce() {
        CartNotifier cart;
        cart.addProduct(product("a", 5));
        cart.addProduct(product("b", 5));
        // A copy taken before the edits, so the comparison further down is against the old
        // contents and not the live state.
        const CartState before = cart.state();
        QSignalSpy changed(&cart, &CartNotifier::changed);
        cart.updateQuantity("missing", 2);
        cart.updateItemDiscount("missing", 1);
        cart.updateUnit("missing", "box", "Box", 12);
        cart.removeItem("missing");
        // Four calls, four signals, though nothing changed. A listener may therefore not take
        // changed as proof of a difference. Refused adds behave otherwise and stay silent, as the
        // announced column of adds_data shows.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(cart.state(), before);
        cart.removeItem("a");
        QCOMPARE(keys(cart.state()), QStringList{"b"});
        cart.clear();
        QVERIFY(cart.state().isEmpty());
        // Four edits without a matching line, one removal and one clear make six.
        QCOMPARE(changed.count(), 6);
    }
};

// The test class is declared in a .cpp file, so the code moc generates for it is included below,
// where the full class is already known.
LUMORA_TEST_GUILESS_MAIN(TestCart)
#include "tst_cart.moc"
