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
    billing.tax = lineTax > 0 ? lineTax : order.totalTax;
    billing.discount = lineDiscount > 0 ? lineDiscount : order.totalDiscount;
    billing.couponDiscount = order.couponDiscount;
    billing.grandTotal = order.orderAmount;
    return billing;
}

QStringList allowedStatusChanges(const QString& status) {
    if (status == QLatin1String("pending"))
        return {QStringLiteral("confirmed"), QStringLiteral("cancelled")};
    if (status == QLatin1String("confirmed"))
        return {QStringLiteral("delivered"), QStringLiteral("cancelled")};
    return {};
}

bool offersRefund(const QString& status) {
    return status == QLatin1String("confirmed") || status == QLatin1String("delivered");
}

QString shortOrderNumber(const QString& orderId) {
    return orderId.right(8).toUpper();
}
