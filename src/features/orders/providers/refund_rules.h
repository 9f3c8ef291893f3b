#pragma once

#include "core/db/app_database.h"
#include "core/utils/money.h"
#include "features/orders/data/refund_item.h"

#include <QHash>
#include <QList>

// What one line of the sold order allows to refund.
struct RefundLineLimit {
    // Refunded so far of this line: the refunds of its product, variant and
    // unit given to that key's lines in order, each up to its quantity.
    double alreadyRefunded = 0.0;
    // Whole units left (the line's quantity less the above, cut to a whole number).
    int remaining = 0;

    bool refundable() const { return remaining > 0; }
    bool operator==(const RefundLineLimit&) const = default;
};

// The limits of the lines, in their order, from the refunded quantities by
// line key (RefundRepository::refundedByKey).
QList<RefundLineLimit> refundLineLimits(const QList<OrderItem>& lines,
                                        const QHash<QString, double>& refundedByKey);

// The item refunding `quantity` units of the line: its tax per unit is the
// line's tax over its quantity (0 for a quantity not above 0).
RefundItem refundItemOf(const OrderItem& line, int quantity);

// The items a confirmation refunds: each selected refundable line, with its
// chosen quantity (1 when none) kept within 1 and its remaining units.
QList<RefundItem> selectedRefundItems(const QList<OrderItem>& lines,
                                      const QList<RefundLineLimit>& limits,
                                      const QHash<QString, bool>& selected,
                                      const QHash<QString, int>& chosen);

// What a refund pays back, in the money's digits: the items' tax rounded
// once, and the amount their prices' sum rounded once plus that tax. The
// screen shows these and the refund order stores them (negated).
struct RefundTotals {
    int units = 0;
    double tax = 0.0;
    // The items' prices and their tax.
    double amount = 0.0;

    bool operator==(const RefundTotals&) const = default;
};
RefundTotals refundTotals(const QList<RefundItem>& items, int places = money::decimals);
