#pragma once

#include "features/purchasing/data/purchase_order_repository.h"

#include <algorithm>

// The orders a new purchase invoice may start from: every order neither
// received nor cancelled, approved ones first, then drafts, then any other
// status (one the server sent, such as "sent"), each group in the order given.
inline QList<PurchaseOrderListRow> invoiceableOrders(const QList<PurchaseOrderListRow>& rows) {
    const auto rank = [](const PurchaseOrderListRow& row) {
        const auto status = PurchaseOrderRepository::statusOf(row.order);
        if (status == PurchaseOrderStatus::approved)
            return 0;
        if (status == PurchaseOrderStatus::draft)
            return 1;
        return 2;
    };
    QList<PurchaseOrderListRow> open;
    for (const PurchaseOrderListRow& row : rows) {
        const auto status = PurchaseOrderRepository::statusOf(row.order);
        if (status != PurchaseOrderStatus::received && status != PurchaseOrderStatus::cancelled)
            open.append(row);
    }
    std::stable_sort(open.begin(), open.end(),
                     [&rank](const auto& a, const auto& b) { return rank(a) < rank(b); });
    return open;
}
