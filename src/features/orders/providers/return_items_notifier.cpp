#include "features/orders/providers/return_items_notifier.h"

void ReturnItemsNotifier::addItem(const ReturnItemInput& line) {
    m_items.append(line);
    emit changed();
}

void ReturnItemsNotifier::removeItem(int index) {
    if (index < 0 || index >= m_items.size())
        return;
    m_items.removeAt(index);
    emit changed();
}

void ReturnItemsNotifier::clear() {
    m_items.clear();
    emit changed();
}

void ReturnItemsNotifier::replaceAll(const QList<ReturnItemInput>& lines) {
    m_items = lines;
    emit changed();
}

void ReturnItemsNotifier::hold() {
    ++m_holders;
}

void ReturnItemsNotifier::release() {
    if (m_holders > 0)
        --m_holders;
    if (m_holders == 0)
        clear();
}

QList<ReturnItemInput> returnLinesFromOrder(const QList<OrderItem>& lines) {
    QList<ReturnItemInput> items;
    for (const OrderItem& line : lines) {
        if (line.quantity <= 0)
            continue;
        const double factor =
            line.conversionFactor && *line.conversionFactor > 0 ? *line.conversionFactor : 1.0;
        items.append(
            {.productId = line.productId,
             .variantId = line.variantId,
             .productName = line.productName,
             .quantity = line.quantity * factor,
             .unitPrice = line.price / factor,
             .purchasePrice = line.purchasePrice / factor,
             .tax = 0.0,
             .discount = 0.0,
             .orderId = line.orderId.isEmpty() ? std::nullopt : std::optional(line.orderId)});
    }
    return items;
}
