/*
 * Works out the billing figures of an order and decides which status changes and whether a refund
 * may be offered for it, from the arguments alone and with no state kept between calls.
 */
#include "features/orders/providers/order_detail_rules.h"

OrderBilling orderBilling(const Order& order, const QList<OrderItem>& items) {
    OrderBilling billing;
    double lineTax = 0.0;
    double lineDiscount = 0.0;
    for (const OrderItem& line : items) {
        billing.subtotal += line.price * line.quantity;
        lineTax += line.tax;
        lineDiscount += line.discount;
        billing.profit += orderLineProfit(line);
    }
    // The choice is between whole sums, never a mix: lines adding up to 2 win over an order total
    // of 5, while a zero or negative sum falls back to the order's.
    billing.tax = lineTax > 0 ? lineTax : order.totalTax;
    billing.discount = lineDiscount > 0 ? lineDiscount : order.totalDiscount;
    billing.couponDiscount = order.couponDiscount;
    billing.grandTotal = order.orderAmount;
    return billing;
}

QList<OrderStatus> allowedStatusChanges(std::optional<OrderStatus> status) {
    if (!status)
        return {};
    switch (*status) {
    case OrderStatus::pending:
        return {OrderStatus::confirmed, OrderStatus::cancelled};
    case OrderStatus::confirmed:
        return {OrderStatus::delivered, OrderStatus::cancelled};
    case OrderStatus::processing:
    case OrderStatus::delivered:
    case OrderStatus::completed:
    case OrderStatus::cancelled:
    case OrderStatus::refunded:
        break;
    }
    return {};
}

// An empty status equals neither value, so it offers no refund.
bool offersRefund(std::optional<OrderStatus> status) {
    return status == OrderStatus::confirmed || status == OrderStatus::delivered;
}
