/*
 * Keeps the order list's date range and joins it with the search text and status into the filter
 * the list reads.
 */
#include "features/orders/providers/order_list_filter.h"

void OrderListFilter::setDateRange(const std::optional<DayRange>& range) {
    if (range == m_range)
        return;
    m_range = range;
    emit changed();
}

OrderFilter OrderListFilter::filter() const {
    OrderFilter filter;
    filter.search = search();
    filter.status = status();
    if (m_range) {
        filter.start = m_range->start;
        filter.end = m_range->end;
    }
    return filter;
}
