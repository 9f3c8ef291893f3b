#pragma once

#include "core/db/tables/orders_table.h"
#include "features/pos/providers/cart_state.h"
#include "features/pos/providers/checkout_state.h"
#include "features/printing/data/receipt_data.h"
#include "features/printing/providers/print_settings_store.h"

#include <optional>

// The checkout's part of a receipt at the end of a sale.
struct ReceiptSale {
    // The local id order placement gave the new order.
    QString orderId = {};
    PaymentMethod paymentMethod = PaymentMethod::cash;
    double receivedAmount = 0;
    // Empty for none.
    QString couponCode = {};
    std::optional<QString> customerName = {};
};

// Builds the receipt of a sale, and again of a stored order.
class ReceiptBuilder {
public:
    // The cart's lines in their order (each at the price of its chosen unit,
    // its quantity as sold), its totals, the payment with the cash received
    // and the change due, and the print settings' texts, logo and direction.
    // The order number is the first eight characters of the order id in
    // capitals; the date is now.
    static ReceiptData fromCart(const CartState& cart, const ReceiptSale& sale,
                                const ReceiptSettings& settings, const ReceiptLabels& labels);
    // A reprint: the stored lines (quantity as sold, price of the unit
    // sold), the order's own totals, date and coupon, the payment method's
    // caption (an unknown method as stored), no cash received, change or
    // customer; the number is the last eight characters of the id in capitals.
    static ReceiptData fromOrder(const Order& order, const QList<OrderItem>& items,
                                 const ReceiptSettings& settings, const ReceiptLabels& labels);
};
