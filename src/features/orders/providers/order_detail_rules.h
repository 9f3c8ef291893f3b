#pragma once

#include "features/orders/data/order_repository.h"

#include <QStringList>

// The six figures of an order's billing summary, summed from stored amounts
// (rounded only when shown).
struct OrderBilling {
    double subtotal = 0.0;
    double tax = 0.0;
    double discount = 0.0;
    double couponDiscount = 0.0;
    double grandTotal = 0.0;
    double profit = 0.0;

    bool operator==(const OrderBilling&) const = default;
};

// The lines' price × quantity; their tax and discount when those add up above
// 0, else the order's totals; the order's coupon discount and amount; the
// lines' profit.
OrderBilling orderBilling(const Order& order, const QList<OrderItem>& items);

// The statuses an order may move to from `status`, in the order they are
// offered: pending to confirmed or cancelled, confirmed to delivered or
// cancelled; none from any other, nor from a status the application does not
// know.
QList<OrderStatus> allowedStatusChanges(std::optional<OrderStatus> status);

// Only confirmed and delivered orders can be refunded.
bool offersRefund(std::optional<OrderStatus> status);
