#include "features/purchasing/providers/po_items_notifier.h"

#include "core/utils/money.h"

void PoItemsNotifier::addItem(const PurchaseOrderItemInput& item) {
    m_items.append(item);
    emit changed();
}

void PoItemsNotifier::removeItem(int index) {
    Q_ASSERT(index >= 0 && index < m_items.size());
    m_items.removeAt(index);
    emit changed();
}

void PoItemsNotifier::setItems(const QList<PurchaseOrderItemInput>& items) {
    m_items = items;
    emit changed();
}

namespace {

// Rounded to cents; an amount beyond what money keeps is shown as it is (the
// repository refuses to store it).
double shownAmount(double amount) {
    try {
        return money::rounded(amount);
    } catch (const money::AmountOutOfRange&) {
        return amount;
    }
}

} // namespace

double PoItemsNotifier::lineTotal(const PurchaseOrderItemInput& item) {
    return shownAmount(item.quantity * item.unitPrice + item.tax - item.discount);
}

double PoItemsNotifier::totalAmount() const {
    double total = 0.0;
    for (const auto& item : m_items)
        total += lineTotal(item);
    return shownAmount(total);
}
