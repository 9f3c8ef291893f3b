// The point of sale, its cart and checkout.

#include "shots.h"

#include "core/db/app_database.h"
#include "core/db/tables/product_variants_table.h"
#include "core/db/tables/products_table.h"
#include "features/pos/providers/cart_notifier.h"
#include "features/pos/ui/pos_feature.h"
#include "features/pos/ui/screens/checkout_sheet.h"
#include "features/pos/ui/screens/pos_screen.h"
#include "shared/widgets/l_bottom_sheet.h"

#include <QUuid>

namespace {

// Point-of-sale stock: products of the seeded categories, one with variants
// and one sold by the piece or by the box of 12.
QCoro::Task<void> seedPointOfSale(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    // All the stock is written in one transaction, so either every row is stored or none is, and
    // the products and variants share one timestamp.
    auto writing = context.database().transaction([now](Session& s) {
        // Finds a stored row's id by its name. A table name cannot be bound as a parameter, so it
        // is put into the SQL text and must come from a literal here; the name itself is bound to
        // the question mark.
        const auto idOf = [&s](const char* table, const char* name) {
            return sqlToText(s.scalar(
                QStringLiteral("SELECT id FROM %1 WHERE name = ?").arg(QLatin1String(table)),
                {QString::fromUtf8(name)}));
        };
        struct Item {
            const char* name;
            const char* nameAr;
            const char* category;
            double price;
            double quantity;
            double tax;
        };
        // The orange juice has a quantity of 0, so the page also shows a product that is out of
        // stock. The category names must match stored categories letter for letter, as idOf
        // compares them exactly.
        const Item items[] = {
            {"Mango juice 1 L", "عصير مانجو ١ لتر", "Juices", 9.5, 24, 15},
            {"Orange juice 1 L", "عصير برتقال ١ لتر", "Juices", 8.75, 0, 15},
            {"Cardamom tea 100 g", "شاي بالهيل ١٠٠ غ", "Hot drinks", 14, 30, 15},
            {"Jasmine rice 2 kg", "أرز ياسمين ٢ كغ", "Rice and grains", 21.5, 60, 0},
            {"Dish soap 750 ml", "سائل جلي ٧٥٠ مل", "Cleaning supplies with a long name", 11.25, 18,
             15},
        };
        for (const Item& item : items) {
            // Products get a new random id on every run, so later code has to find them by name,
            // as fillCart does.
            auto row = ProductsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                 QString::fromUtf8(item.name), item.price);
            row.nameAr = QString::fromUtf8(item.nameAr);
            row.categoryId = idOf("categories", item.category);
            row.quantity = item.quantity;
            row.tax = item.tax;
            row.createdAt = now;
            row.updatedAt = now;
            s.insert(Product::table(), row);
        }
        // Soap by the piece or by the box of 12.
        auto soap = ProductsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                              QStringLiteral("Hand soap"), 4.5);
        soap.purchasePrice = 3.25;
        soap.nameAr = QString::fromUtf8("صابون يدين");
        soap.categoryId = idOf("categories", "Cleaning supplies with a long name");
        // Counted in pieces, the unit set on the next line: 240 pieces make 20 boxes of 12.
        soap.quantity = 240;
        soap.unitId = idOf("units", "Piece");
        soap.multiUnitEnabled = true;
        soap.createdAt = now;
        soap.updatedAt = now;
        s.insert(Product::table(), soap);
        // The coffee's sizes.
        const QString coffee = idOf("products", "Arabic coffee 500 g");
        // The dark roast has none in stock, so one of the two variants can be sold and the other
        // is sold out.
        const std::tuple<const char*, const char*, double, double> sizes[] = {
            {"Light roast", "تحميص فاتح", 38, 6}, {"Dark roast", "تحميص غامق", 40, 0}};
        qint64 order = 0;
        for (const auto& [name, nameAr, price, quantity] : sizes) {
            auto v =
                ProductVariantsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                 coffee, QString::fromUtf8(name));
            v.nameAr = QString::fromUtf8(nameAr);
            v.sellingPrice = price;
            v.quantity = quantity;
            // Raised before it is used, so the light roast gets 1 and the dark roast 2, the order
            // in which they are written above.
            v.sortOrder = ++order;
            v.createdAt = now;
            v.updatedAt = now;
            s.insert(ProductVariant::table(), v);
        }
    });
    co_await std::move(writing);
}

// A cart of a few lines: one of them in boxes, one with a discount.
QCoro::Task<void> fillCart(AppContext& context, CartNotifier& cart) {
    // Reads the active products once, and the lines are then matched in memory. The filter leaves
    // out the products ordersShots stores as inactive for its order lines.
    auto reading = context.database().run([](Session& s) {
        return s.select(Product::table(), {.where = QStringLiteral("active = 1"),
                                           .orderBy = QStringLiteral("name ASC")});
    });
    const QList<Product> products = co_await std::move(reading);
    // Calls addProduct once per unit, so three times for the mango juice. A name that matches no
    // product adds nothing and raises no error, so a renamed seed would just be absent from the
    // cart.
    const auto add = [&](const QString& name, int times) {
        for (const Product& p : products)
            if (p.name == name)
                for (int i = 0; i < times; ++i)
                    cart.addProduct(p);
    };
    add("Green tea 250 g", 2);
    add("Mango juice 1 L", 3);
    add("Hand soap", 2);
    add("Basmati rice 5 kg", 1);
    for (const CartItem& line : cart.state().items) {
        if (line.name == QLatin1String("Hand soap")) {
            // The box is looked up by name because the cart needs the unit's id; a unit named Box
            // must already be stored.
            auto unit = context.database().run([](Session& s) {
                return sqlToText(
                    s.scalar(QStringLiteral("SELECT id FROM units WHERE name = 'Box'"), {}));
            });
            const QString box = co_await std::move(unit);
            // The factor 12 says that one box stands for 12 of the pieces the soap is stocked in.
            cart.updateUnit(line.cartKey(), box, QStringLiteral("Box"), 12);
        }
        if (line.name == QLatin1String("Basmati rice 5 kg"))
            cart.updateItemDiscount(line.cartKey(), 4);
    }
}

} // namespace

void posShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    root.resize(sizes.first().size);
    // The point of sale at a counter screen's size and a phone's.
    await(seedPointOfSale(context));
    PosFeature& pos = featureOf<PosFeature>(features);
    // The cart is filled after the stock it draws on, and once for all sizes. It belongs to the
    // feature, and the checkouts below are dismissed without a sale, so the same lines show at
    // each width.
    await(fillCart(context, pos.cart()));
    // Size is taken by value because its height is changed to 800; the shared list keeps its own
    // heights for the other steps. The name is unchanged, so the files are still called after the
    // width.
    for (Size size : everyWidth) {
        size.size.setHeight(800);
        root.resize(size.size);
        const auto shoot = shooter(root, folder, look, size);
        context.router().go("/pos");
        shoot("pos");
        // Without the page there is nothing to open a sheet from, so this size ends here and the
        // next one is tried.
        auto* screen = root.findChild<PosScreen*>();
        if (!screen)
            continue;
        // Asked only after the resize and the first picture, when the layout for this width is in
        // place. A narrow page keeps its cart in a sheet, which is dismissed before the checkout
        // opens so that the two do not lie on top of each other.
        if (!screen->isWide()) {
            screen->openCartSheet();
            shoot("pos-cart");
            if (auto* sheet = root.findChild<LBottomSheet*>("cartSheet"))
                sheet->dismiss();
        }
        LBottomSheet* checkout = pos.openCheckout(screen);
        shoot("checkout");
        checkout->dismiss();
        // Lets the first checkout finish closing before the accounts change and a second one
        // opens.
        settle(50);
        // Without a main cash account the sheet warns that the sale gets no
        // receipt voucher.
        const auto mainCash = [&context](const char* sql) {
            // Awaited, so the change is stored before the checkout is opened again. The last
            // argument names accounts as the table the statement changes.
            await(context.database().run([sql](Session& s) {
                s.customUpdate(QString::fromLatin1(sql), {}, {QStringLiteral("accounts")});
            }));
        };
        // The mark is swapped for a stand-by value and not cleared, so the second update can find
        // exactly the rows changed here and put them back.
        mainCash("UPDATE accounts SET default_for = 'held_main_cash' "
                 "WHERE default_for = 'main_cash'");
        // A new sheet is opened after the change, so it is built while no account is marked
        // main_cash.
        checkout = pos.openCheckout(screen);
        settle(50);
        shoot("checkout-no-cash-account");
        checkout->dismiss();
        // Put back before the next size, whose first checkout picture needs the account, and for
        // the later steps, which work on the same database.
        mainCash("UPDATE accounts SET default_for = 'main_cash' "
                 "WHERE default_for = 'held_main_cash'");
        settle(50);
    }
}
