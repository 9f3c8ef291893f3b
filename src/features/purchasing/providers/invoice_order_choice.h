#pragma once

#include "features/purchasing/data/purchase_order_repository.h"

#include <algorithm>
#include <iterator>

// The orders a new purchase invoice may start from, as its picker says
// ("Convert an approved PO"): the approved ones, in the order given. A draft
// is approved on its own page first.
inline QList<PurchaseOrderListRow> invoiceableOrders(const QList<PurchaseOrderListRow>& rows) {
    QList<PurchaseOrderListRow> approved;
    std::copy_if(rows.cbegin(), rows.cend(), std::back_inserter(approved),
                 [](const PurchaseOrderListRow& row) {
                     return PurchaseOrderRepository::statusOf(row.order) ==
                            PurchaseOrderStatus::approved;
                 });
    return approved;
}
