/*
 * Turns sold lines and the quantities already refunded into what a refund may take and what it
 * pays back. refundLineLimits gives the limits by position, selectedRefundItems applies the user's
 * choice within them and builds items through refundItemOf, and refundTotals sums those items.
 */
#include "features/orders/providers/refund_rules.h"

#include "features/orders/data/order_repository.h"

#include <algorithm>
#include <cmath>

QList<RefundLineLimit> refundLineLimits(const QList<OrderItem>& lines,
                                        const QHash<QString, double>& refundedByKey) {
    QHash<QString, double> left = refundedByKey;
    QList<RefundLineLimit> limits;
    limits.reserve(lines.size());
    for (const OrderItem& line : lines) {
        // Lines with the same key draw on one pool: 3 refunded over lines of 2 and 4 gives 2 to
        // the first and 1 to the second, leaving 0 and 3.
        double& pool = left[RefundRepository::lineKey(line)];
        const double taken = std::clamp(pool, 0.0, std::max(line.quantity, 0.0));
        pool -= taken;
        // A hair of rounding left over is not a unit left.
        const int remaining = int(std::trunc(line.quantity - taken + 1e-9));
        limits.append({.alreadyRefunded = taken, .remaining = std::max(remaining, 0)});
    }
    return limits;
}

RefundItem refundItemOf(const OrderItem& line, int quantity) {
    // The tax per unit stays unrounded: a tax of 1 on 3 units is 0.333..., and refunding all 3
    // comes back to 1 in refundTotals.
    return {.productId = line.productId,
            .productName = line.productName,
            .quantity = quantity,
            .unitPrice = line.price,
            .taxPerUnit = line.quantity > 0 ? line.tax / line.quantity : 0.0,
            .purchasePrice = line.purchasePrice,
            .variantId = line.variantId,
            .unitId = line.unitId,
            .conversionFactor = line.conversionFactor};
}

QList<RefundItem> selectedRefundItems(const QList<OrderItem>& lines,
                                      const QList<RefundLineLimit>& limits,
                                      const QHash<QString, bool>& selected,
                                      const QHash<QString, int>& chosen) {
    QList<RefundItem> items;
    // Lines and limits are paired by index, so the limits must come from the same lines in the
    // same order.
    for (qsizetype i = 0; i < lines.size() && i < limits.size(); ++i) {
        const OrderItem& line = lines[i];
        if (!selected.value(line.id) || limits[i].remaining < 1)
            continue;
        // The check above ensures at least 1 remains, which clamp needs for its bounds. With 3
        // remaining, a choice of 7 becomes 3 and a choice of 0 becomes 1.
        const int quantity = std::clamp(chosen.value(line.id, 1), 1, limits[i].remaining);
        items.append(refundItemOf(line, quantity));
    }
    return items;
}

RefundTotals refundTotals(const QList<RefundItem>& items, int places) {
    RefundTotals totals;
    double subtotal = 0.0;
    double tax = 0.0;
    for (const RefundItem& item : items) {
        totals.units += item.quantity;
        tax += item.taxPerUnit * item.quantity;
        subtotal += item.unitPrice * item.quantity;
    }
    totals.tax = money::roundedTo(tax, places);
    // Rounding the parts first makes the amount equal the rounded prices plus the rounded tax: at
    // two places 3.354 and 0.054 give 3.35 + 0.05 = 3.40, where their raw sum would give 3.41.
    totals.amount = money::roundedTo(money::roundedTo(subtotal, places) + totals.tax, places);
    return totals;
}
