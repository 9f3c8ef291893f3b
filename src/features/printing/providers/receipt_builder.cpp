/*
 * Fills a ReceiptData from a sale just finished or from a stored order. Both ways translate the
 * payment method, copy the amounts and finish with the same step for the print settings and
 * captions. Optional fields are left unset when there is nothing to show, and the printing code
 * tests for that to leave out a row.
 */
#include "features/printing/providers/receipt_builder.h"

#include "core/data/document_numbers.h"
#include "core/utils/log_categories.h"

#include <QDateTime>

#include <algorithm>

namespace {

// The comparison is exact, including case; the texts are the stored form and must not be
// translated themselves.
QString storedPaymentLabel(const QString& method, const ReceiptLabels& labels) {
    if (method == QLatin1String("cash"))
        return labels.cash;
    if (method == QLatin1String("card"))
        return labels.card;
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
    // The captions are copied into the receipt, so it does not depend on the caller's set
    // afterwards.
    data.labels = labels;
    data.isRtl = settings.isRtl;
}

} // namespace

ReceiptData ReceiptBuilder::fromSale(const ReceiptSale& sale, const ReceiptSettings& settings,
                                     const ReceiptLabels& labels) {
    ReceiptData data;
    data.items = sale.items;
    data.paymentLabel = storedPaymentLabel(sale.paymentMethod, labels);
    data.subtotal = sale.subtotal;
    data.tax = sale.tax;
    data.discount = sale.discount;
    data.total = sale.total;
    // Other methods leave both the received amount and the change unset. For cash, 20 received on
    // a total of 17.50 gives a change of 2.50 unless the till supplied its own figure. A negative
    // result becomes 0, and so does a NaN, because std::max keeps its first argument when the
    // comparison is false; swapping the arguments would let the NaN through.
    const bool cash = sale.paymentMethod == QLatin1String("cash");
    if (cash)
        data.receivedAmount = sale.receivedAmount;
    // A NaN received amount is not above 0 either.
    if (cash && sale.receivedAmount > 0)
        data.changeAmount =
            std::max(0.0, sale.changeAmount.value_or(sale.receivedAmount - data.total));
    data.orderNumber = document_numbers::saleMadeUnder(sale.orderId);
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
    // The subtotal is added up from the lines, 1.5 at 4.00 adding 6.00, whereas tax, discount and
    // total are copied from the order and not worked out again.
    for (const OrderItem& line : items) {
        data.items.append({.name = line.productName,
                           .quantity = line.quantity,
                           .unitPrice = line.price,
                           .lineTotal = line.quantity * line.price});
        data.subtotal += line.quantity * line.price;
    }
    data.tax = order.totalTax;
    data.discount = order.totalDiscount;
    data.total = order.orderAmount;
    data.paymentLabel = storedPaymentLabel(order.paymentMethod, labels);
    data.orderNumber = document_numbers::sale(order);
    data.date = order.createdAt;
    // A stored coupon may be present but empty; both forms of "none" become an unset field.
    if (order.couponCode && !order.couponCode->isEmpty())
        data.couponCode = order.couponCode;
    applySettings(data, settings, labels);
    qCDebug(lcUi) << "ReceiptBuilder: reprint" << data.orderNumber << "with" << data.items.size()
                  << "lines";
    return data;
}
