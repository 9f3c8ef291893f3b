/*
 * Sells the cart once: placeCheckout copies the cart and the checkout's choices, has
 * checkCartStock compare the lines with the database, then calls the given function to place the
 * order. On success it empties the cart before it resets the checkout. An exception from the check
 * or the placement skips both and is rethrown after the placing flag is cleared.
 */
#include "features/pos/providers/checkout_placement.h"

#include "core/data/document_numbers.h"
#include "core/db/app_database.h"
#include "core/db/tables/product_variants_table.h"
#include "core/db/tables/products_table.h"
#include "core/utils/log_categories.h"
#include "core/utils/stock_units.h"
#include "features/pos/providers/cart_notifier.h"
#include "features/products/data/product_units.h"

#include <QPointer>

CheckoutStockError::CheckoutStockError(const QString& message)
    : RefusedError("Exception", message) {}

QString PlacedSale::shortNumber() const {
    return document_numbers::saleMadeUnder(orderId);
}

void checkCartStock(Session& session, const CartState& cart) {
    for (const CartItem& line : cart.items) {
        const auto product = session.selectSingle(
            Product::table(), {.where = QStringLiteral("id = ?"), .args = {line.productId}});
        if (!product)
            throw CheckoutStockError(line.displayName() + QStringLiteral(": product not found"));
        // Comes after the product lookup, so a service whose product is gone is still refused.
        if (line.isService)
            continue;
        // Read from the database now, unlike the line's maxStock, which dates from the last add.
        double stock = product->quantity;
        if (line.variantId) {
            const auto variant =
                session.selectSingle(ProductVariant::table(), {.where = QStringLiteral("id = ?"),
                                                               .args = {*line.variantId}});
            stock = variant ? variant->quantity : 0.0;
        }
        // Two boxes of 12 need 24 base units, so a stock of 20 is refused.
        if (!stockUnits::covers(stock, line.baseQuantity()))
            throw CheckoutStockError(QStringLiteral("Insufficient stock for ") +
                                     line.displayName() + QStringLiteral(" (available: ") +
                                     shortestRealText(stock) + QStringLiteral(", in cart: ") +
                                     shortestRealText(stockUnits::rounded(line.baseQuantity())) +
                                     QStringLiteral(")"));
    }
}

QCoro::Task<PlacedSale> placeCheckout(CartNotifier& cart, CheckoutState& checkout, AppDatabase& db,
                                      PlaceOrder placeOrder) {
    // Filled before the first co_await, because the cart and the choices can change during a wait
    // and are cleared after the order is placed.
    PlacedSale sale;
    sale.cart = cart.state();
    sale.paymentMethod = checkout.paymentMethod();
    sale.customerName = checkout.customerName();
    sale.couponCode = checkout.couponCode();
    sale.receivedAmount = checkout.receivedAmount();
    sale.paidAmount = checkout.paidAmount();
    // Either object may be destroyed during a wait, so afterwards they are reached through these
    // pointers, which then read null.
    QPointer<CheckoutState> state(&checkout);
    QPointer<CartNotifier> lines(&cart);
    checkout.setPlacingOrder(true);
    std::exception_ptr failure;
    try {
        auto checking = db.run([items = sale.cart](Session& s) { checkCartStock(s, items); });
        co_await checking;
        if (!placeOrder)
            throw std::runtime_error("order placement is not available");
        auto placing = placeOrder(sale.cart, sale.paidAmount);
        sale.orderId = co_await placing;
        qCDebug(lcUi).noquote() << "Checkout: order placed" << sale.orderId;
        // The same cart must not be sold twice, whatever became of the sheet.
        if (lines)
            lines->clear();
        if (state) {
            auto resetting = state->reset();
            co_await resetting;
        }
    } catch (...) {
        // Held until after the catch so that the flag is cleared on both paths.
        failure = std::current_exception();
    }
    if (state)
        state->setPlacingOrder(false);
    if (failure)
        std::rethrow_exception(failure);
    co_return sale;
}
