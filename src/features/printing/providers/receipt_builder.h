#pragma once

#include "core/db/tables/orders_table.h"
#include "features/printing/data/receipt_data.h"
#include "features/printing/providers/print_settings_store.h"

#include <optional>

// A sale at its end, as its receipt shows it.
struct ReceiptSale {
    // The local id order placement gave the new order.
    QString orderId = {};
    // The lines in their order, each at the price of its chosen unit and its
    // quantity as sold.
    QList<ReceiptItem> items = {};
    double subtotal = 0;
    double tax = 0;
    double discount = 0;
    double total = 0;
    // "cash", "card" or "bank_transfer", the form stored.
    QString paymentMethod = QStringLiteral("cash");
    double receivedAmount = 0;
    // The change handed back, as the till worked it out; none to take the
    // received amount less the total.
    std::optional<double> changeAmount = {};
    // Empty for none.
    QString couponCode = {};
    std::optional<QString> customerName = {};
};

// Builds the receipt of a sale, and again of a stored order.
class ReceiptBuilder {
public:
    // The sale's lines and totals, the payment with the cash received and
    // the change due, and the print settings' texts, logo and direction.
    // The order number is the sale's (document_numbers: the first eight
    // characters of the id it is made under, in capitals); the date is now.
    static ReceiptData fromSale(const ReceiptSale& sale, const ReceiptSettings& settings,
                                const ReceiptLabels& labels);
    // A reprint: the stored lines (quantity as sold, price of the unit
    // sold), the order's own totals, date and coupon, the payment method's
    // caption (an unknown method as stored), no cash received, change or
    // customer; the number is the one the sale's receipt printed.
    static ReceiptData fromOrder(const Order& order, const QList<OrderItem>& items,
                                 const ReceiptSettings& settings, const ReceiptLabels& labels);
};
