/*
 * Turns a stored sale into the lines a sales return can start from, in base units and capped by
 * what is still left of its goods. saleForReturnIn reads the order, its lines and the remaining
 * quantities through one session, and returnLinesFromOrder converts them. saleLineOf runs the same
 * conversion again for one product, after subtracting what the return being entered already holds.
 */
#include "features/orders/data/sale_for_return.h"

#include "core/db/session.h"
#include "core/utils/money.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/data/sale_take_back.h"

#include <algorithm>

namespace {

// Less than this is nothing left (a hair of rounding).
constexpr double unitHair = 1e-9;

} // namespace

// The match is case-sensitive, and any other text, an empty one included, falls through to "cash".
QString refundMethodForPayment(const QString& paymentMethod) {
    if (paymentMethod == QLatin1String("card") || paymentMethod == QLatin1String("bank_transfer") ||
        paymentMethod == QLatin1String("bank"))
        return QStringLiteral("bank");
    if (paymentMethod == QLatin1String("credit"))
        return QStringLiteral("receivable");
    return QStringLiteral("cash");
}

// Rounds the running totals and takes their difference, so that partial returns add up to the
// rounded tax of the whole. With a tax of 1.00 on 3 units and 2 places, returning one at a time
// gives 0.33, 0.34 and 0.33, where rounding each share alone would lose 0.01.
double saleTakeBackTax(double unitTax, double before, double units, int places) {
    return money::roundedTo(money::roundedTo((before + units) * unitTax, places) -
                                money::roundedTo(before * unitTax, places),
                            places);
}

QList<ReturnItemInput> returnLinesFromOrder(const QList<OrderItem>& lines,
                                            const std::optional<QHash<QString, double>>& left,
                                            int places) {
    QHash<QString, double> pools = left.value_or(QHash<QString, double>());
    QList<ReturnItemInput> items;
    for (const OrderItem& line : lines) {
        if (line.quantity <= 0)
            continue;
        // A missing, zero or negative factor counts as 1, which also keeps `sold` above zero for
        // the divisions below.
        const double factor =
            line.conversionFactor && *line.conversionFactor > 0 ? *line.conversionFactor : 1.0;
        const double sold = line.quantity * factor;
        double units = sold;
        double before = 0.0;
        if (left) {
            // Lines of the same goods draw on one pool in line order. With 4 left, lines that sold
            // 5 and 3 give 4 units (1 taken before) and none. Goods without an entry start at 0,
            // so their line is dropped.
            double& pool = pools[saleTakeBack::goodsKey(line.productId, line.variantId)];
            units = std::clamp(pool, 0.0, sold);
            pool -= units;
            if (units < unitHair)
                continue;
            before = sold - units;
        }
        const double unitTax = line.tax / sold;
        items.append(
            {.productId = line.productId,
             .variantId = line.variantId,
             .productName = line.productName,
             .quantity = units,
             // The price the goods were sold at: the discount of the whole
             // line is spread over its units, so a return gives back no more
             // and no less than the customer paid for them.
             .unitPrice = (line.price * line.quantity - line.discount) / sold,
             .purchasePrice = line.purchasePrice / factor,
             .tax = saleTakeBackTax(unitTax, before, units, places),
             .discount = 0.0,
             .orderId = line.orderId.isEmpty() ? std::nullopt : std::optional(line.orderId),
             .unitTax = unitTax,
             .most = left ? std::optional(units) : std::nullopt,
             .takenBefore = before});
    }
    return items;
}

// Offers the first line of the product, of whichever variant, that still has units left. Lines
// already taken may push a pool below zero; the clamp in returnLinesFromOrder reads that as
// nothing left.
std::optional<ReturnItemInput> saleLineOf(const SaleForReturn& sale, const QString& productId,
                                          const QList<ReturnItemInput>& taken, int places) {
    QHash<QString, double> left = sale.left;
    for (const ReturnItemInput& line : taken) {
        const QString key = saleTakeBack::goodsKey(line.productId, line.variantId);
        if (left.contains(key))
            left[key] -= line.quantity;
    }
    QList<OrderItem> sold;
    for (const OrderItem& line : sale.soldLines)
        if (line.productId == productId)
            sold.append(line);
    const QList<ReturnItemInput> offered = returnLinesFromOrder(sold, left, places);
    if (offered.isEmpty())
        return std::nullopt;
    return offered.first();
}

std::optional<SaleForReturn> saleForReturnIn(Session& s, const QString& orderId) {
    const auto order =
        s.selectSingle(Order::table(), {.where = QStringLiteral("id = ?"), .args = {orderId}});
    if (!order)
        return std::nullopt;
    const QList<OrderItem> soldLines = OrderRepository::itemsOf(s, orderId);
    const QHash<QString, double> left = saleTakeBack::leftOf(s, orderId);
    // A sale with nothing left still yields a result, with empty `lines`.
    SaleForReturn sale{.lines = returnLinesFromOrder(soldLines, left, money::baseDecimalPlaces(s)),
                       .customerId = std::nullopt,
                       .customerName = std::nullopt,
                       .refundMethod = refundMethodForPayment(order->paymentMethod),
                       .orderId = orderId,
                       .soldLines = soldLines,
                       .left = left};
    if (order->customerId) {
        if (const auto customer = OrderRepository::customerOf(s, *order->customerId)) {
            sale.customerId = customer->id;
            sale.customerName = customer->name;
        }
    }
    return sale;
}
