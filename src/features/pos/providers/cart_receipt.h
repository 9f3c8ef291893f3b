#pragma once

#include "features/pos/providers/cart_state.h"
#include "features/pos/providers/order_choices.h"
#include "features/printing/providers/receipt_builder.h"

#include <optional>

// The checkout's part of a receipt at the end of a sale.
struct CartSale {
    // The local id order placement gave the new order.
    QString orderId = {};
    PaymentMethod paymentMethod = PaymentMethod::cash;
    double receivedAmount = 0;
    // Empty for none.
    QString couponCode = {};
    std::optional<QString> customerName = {};
};

// The receipt of a sale at its end: the cart's lines in their order (each at
// the price of its chosen unit, its quantity as sold), its totals, and the
// payment of `sale` (ReceiptBuilder::fromSale).
ReceiptData cartReceipt(const CartState& cart, const CartSale& sale,
                        const ReceiptSettings& settings, const ReceiptLabels& labels);
