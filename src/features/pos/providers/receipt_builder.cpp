/*
 * Fills a ReceiptData from one of two sources: the live cart at the end of a sale, or a stored
 * order for a reprint. The cart path takes its figures from the cart's own totals, so paper and
 * order agree. The reprint path trusts the order's stored tax, discount and total and works out
 * just the line totals and the subtotal. Both paths finish with the same print settings and keep
 * no state between calls.
 */
#include "features/pos/providers/receipt_builder.h"

#include "core/utils/log_categories.h"

#include <QDateTime>

#include <algorithm>

namespace {

QString paymentLabel(PaymentMethod method, const ReceiptLabels& labels) {
    switch (method) {
    case PaymentMethod::card:
        return labels.card;
    case PaymentMethod::bankTransfer:
        return labels.bankTransfer;
    // Cash leaves the switch for the final return, which also covers a value outside the enum, so
    // every path yields a label.
    case PaymentMethod::cash:
        break;
    }
    return labels.cash;
}

QString storedPaymentLabel(const QString& method, const ReceiptLabels& labels) {
    if (method == QLatin1String("cash"))
        return labels.cash;
    if (method == QLatin1String("card"))
        return labels.card;
    // The stored spelling has an underscore, unlike the enumerator bankTransfer; it must match
    // what paymentMethodText writes.
    if (method == QLatin1String("bank_transfer"))
        return labels.bankTransfer;
    return method;
}

// What every receipt takes from the print settings.
void applySettings(ReceiptData& data, const ReceiptSettings& settings,
                   const ReceiptLabels& labels) {
    data.header = settings.header;
    data.logo = settings.logo;
    data.currencySymbol = settings.currencySymbol;
    data.taxRegNumber = settings.taxRegNumber;
    data.footer = settings.footer;
    data.labels = labels;
    data.isRtl = settings.isRtl;
}

} // namespace

ReceiptData ReceiptBuilder::fromCart(const CartState& cart, const ReceiptSale& sale,
                                     const ReceiptSettings& settings, const ReceiptLabels& labels) {
    ReceiptData data;
    // The figures the order was stored with: each line rounded once, the
    // totals their sums.
    const SaleTotals totals = cart.totals();
    // Walked by index because totals.lines runs parallel to cart.items: the gross of line i
    // belongs to item i.
    for (qsizetype i = 0; i < cart.items.size(); ++i) {
        const CartItem& line = cart.items[i];
        data.items.append({.name = line.name,
                           .quantity = line.quantity,
                           .unitPrice = totals.rounded(line.price),
                           .lineTotal = totals.lines[i].gross});
    }
    data.paymentLabel = paymentLabel(sale.paymentMethod, labels);
    data.subtotal = totals.subtotal;
    data.tax = totals.totalTax;
    data.discount = totals.totalDiscount;
    data.total = totals.grandTotal;
    // Cash figures stay unset for card and bank transfer. For cash, 50 received on a total of 42.5
    // gives a change of 7.5, and 40 received gives 0 rather than -2.5.
    const bool cash = sale.paymentMethod == PaymentMethod::cash;
    if (cash)
        data.receivedAmount = sale.receivedAmount;
    // A NaN received amount is not above 0 either.
    if (cash && sale.receivedAmount > 0)
        data.changeAmount = std::max(0.0, totals.difference(sale.receivedAmount, data.total));
    data.orderNumber = sale.orderId.left(8).toUpper();
    data.date = QDateTime::currentDateTime();
    data.customerName = sale.customerName;
    if (!sale.couponCode.isEmpty())
        data.couponCode = sale.couponCode;
    applySettings(data, settings, labels);
    qCDebug(lcUi) << "ReceiptBuilder: receipt" << data.orderNumber << "with" << data.items.size()
                  << "lines";
    return data;
}

ReceiptData ReceiptBuilder::fromOrder(const Order& order, const QList<OrderItem>& items,
                                      const ReceiptSettings& settings,
                                      const ReceiptLabels& labels) {
    ReceiptData data;
    for (const OrderItem& line : items) {
        data.items.append({.name = line.productName,
                           .quantity = line.quantity,
                           .unitPrice = line.price,
                           .lineTotal = line.quantity * line.price});
        // The subtotal is built up from the lines: 2 at 5 and 1 at 3 make 13. Tax, discount and
        // total below are copied from the order instead of being worked out again.
        data.subtotal += line.quantity * line.price;
    }
    data.tax = order.totalTax;
    data.discount = order.totalDiscount;
    data.total = order.orderAmount;
    data.paymentLabel = storedPaymentLabel(order.paymentMethod, labels);
    data.orderNumber = order.id.right(8).toUpper();
    data.date = order.createdAt;
    // The stored code can be absent or present but empty; both leave the receipt without a coupon.
    if (order.couponCode && !order.couponCode->isEmpty())
        data.couponCode = order.couponCode;
    applySettings(data, settings, labels);
    qCDebug(lcUi) << "ReceiptBuilder: reprint" << data.orderNumber << "with" << data.items.size()
                  << "lines";
    return data;
}
