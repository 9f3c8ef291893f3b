#pragma once

#include "core/data/refusals.h"
#include "features/pos/providers/cart_state.h"
#include "features/pos/providers/checkout_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

class AppDatabase;
class CartNotifier;
class Session;

// A cart line the checkout's own stock check refuses: its product is gone,
// or its stock is below what the line takes. what() starts with
// "Exception: "; the message is shown alone.
class CheckoutStockError : public RefusedError {
public:
    explicit CheckoutStockError(const QString& message);
};

// What was sold: the values read when Place Order was pressed, which the
// receipt is built from after the cart and the checkout were reset.
struct PlacedSale {
    QString orderId{};
    CartState cart{};
    PaymentMethod paymentMethod = PaymentMethod::cash;
    std::optional<QString> customerName{};
    QString couponCode{};
    double receivedAmount = 0.0;
    double paidAmount = 0.0;

    // The sale's number, as its receipt prints it (document_numbers).
    QString shortNumber() const;
};

// Checks each line's stock (the variant's for a variant line, 0 when the
// variant is gone; the product's otherwise) against the base units the line
// takes, in whole thousandths as placement counts them; a service's line is
// sold without stock. Throws CheckoutStockError for the first line that fails.
void checkCartStock(Session& session, const CartState& cart);

// Place Order of the checkout: reads the cart and the checkout's choices,
// sets the placing flag, checks the stock, places the order, then empties the
// cart and resets the checkout (to the default cash customer). A failure
// leaves the cart and the checkout as they were. The flag is false again at
// the end either way. It runs to its end whoever started it is gone, so a
// placed cart is never left to be sold twice.
using PlaceOrder = std::function<QCoro::Task<QString>(const CartState& cart, double paidAmount)>;
QCoro::Task<PlacedSale> placeCheckout(CartNotifier& cart, CheckoutState& checkout, AppDatabase& db,
                                      PlaceOrder placeOrder);
