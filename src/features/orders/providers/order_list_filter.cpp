#include "features/orders/providers/order_list_filter.h"

void OrderListFilter::setSearch(const QString& search) {
    if (search == m_search)
        return;
    m_search = search;
    emit changed();
}

void OrderListFilter::setStatus(const std::optional<QString>& status) {
    if (status == m_status)
        return;
    m_status = status;
    emit changed();
}

void OrderListFilter::setDateRange(const std::optional<DayRange>& range) {
    if (range == m_range)
        return;
    m_range = range;
    emit changed();
}

OrderFilter OrderListFilter::filter() const {
    OrderFilter filter;
    filter.search = m_search;
    filter.status = m_status.value_or(QString());
    if (m_range) {
        filter.start = m_range->start;
        filter.end = m_range->end;
    }
    return filter;
}
