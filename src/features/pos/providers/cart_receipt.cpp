#include "features/pos/providers/cart_receipt.h"

ReceiptData cartReceipt(const CartState& cart, const CartSale& sale,
                        const ReceiptSettings& settings, const ReceiptLabels& labels) {
    // The figures the order was stored with: each line rounded once, the
    // totals their sums.
    const SaleTotals totals = cart.totals();
    ReceiptSale sold{.orderId = sale.orderId,
                     .subtotal = totals.subtotal,
                     .tax = totals.totalTax,
                     .discount = totals.totalDiscount,
                     .total = totals.grandTotal,
                     .paymentMethod = paymentMethodText(sale.paymentMethod),
                     .receivedAmount = sale.receivedAmount,
                     .changeAmount = totals.difference(sale.receivedAmount, totals.grandTotal),
                     .couponCode = sale.couponCode,
                     .customerName = sale.customerName};
    for (qsizetype i = 0; i < cart.items.size(); ++i) {
        const CartItem& line = cart.items[i];
        // A line sold in a unit of several base units (a box, a carton)
        // names it, so the printed quantity reads in that unit.
        const bool ownUnit =
            line.conversionFactor != 1.0 && line.unitName && !line.unitName->trimmed().isEmpty();
        sold.items.append(
            {.name = ownUnit ? line.name + QStringLiteral(" (") + *line.unitName + QLatin1Char(')')
                             : line.name,
             .quantity = line.quantity,
             .unitPrice = totals.rounded(line.price),
             .lineTotal = totals.lines[i].gross});
    }
    return ReceiptBuilder::fromSale(sold, settings, labels);
}
