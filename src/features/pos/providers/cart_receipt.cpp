#include "features/pos/providers/cart_receipt.h"

ReceiptData cartReceipt(const CartState& cart, const CartSale& sale,
                        const ReceiptSettings& settings, const ReceiptLabels& labels) {
    ReceiptSale sold{.orderId = sale.orderId,
                     .subtotal = cart.subtotal(),
                     .tax = cart.totalTax(),
                     .discount = cart.totalDiscount(),
                     .total = cart.grandTotal(),
                     .paymentMethod = paymentMethodText(sale.paymentMethod),
                     .receivedAmount = sale.receivedAmount,
                     .couponCode = sale.couponCode,
                     .customerName = sale.customerName};
    for (const CartItem& line : cart.items)
        sold.items.append({.name = line.name,
                           .quantity = line.quantity,
                           .unitPrice = line.price,
                           .lineTotal = line.lineGross()});
    return ReceiptBuilder::fromSale(sold, settings, labels);
}
