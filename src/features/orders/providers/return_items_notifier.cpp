/*
 * Edits the lines of the return being entered and emits changed() after an edit. Loading a sale
 * keeps its details beside the lines, and a count of holders decides when both are emptied.
 */
#include "features/orders/providers/return_items_notifier.h"

#include "core/utils/formatters.h"
#include "core/utils/money.h"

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

void ReturnItemsNotifier::setQuantity(int index, double quantity) {
    if (index < 0 || index >= m_items.size())
        return;
    ReturnItemInput& line = m_items[index];
    line.quantity = quantity;
    // The tax is worked out again from the unit tax, not scaled from the old tax, so repeated
    // edits gather no rounding. A line without a unit tax keeps the tax it has.
    if (line.unitTax)
        line.tax =
            saleTakeBackTax(*line.unitTax, line.takenBefore, quantity, Formatters::basePlaces());
    emit changed();
}

void ReturnItemsNotifier::clear() {
    m_items.clear();
    m_sale.reset();
    emit changed();
}

void ReturnItemsNotifier::replaceAll(const QList<ReturnItemInput>& lines) {
    m_items = lines;
    m_sale.reset();
    emit changed();
}

void ReturnItemsNotifier::loadSale(const SaleForReturn& sale) {
    m_items = sale.lines;
    m_sale = sale;
    // The lines live on in m_items, where they are edited; a second copy here would go stale.
    m_sale->lines.clear();
    emit changed();
}

void ReturnItemsNotifier::hold() {
    ++m_holders;
}

void ReturnItemsNotifier::release() {
    if (m_holders > 0)
        --m_holders;
    // A replacing form that holds before the old one releases takes the count from 1 to 2 and back
    // to 1, so the lines stay.
    if (m_holders == 0)
        clear();
}
