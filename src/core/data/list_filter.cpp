/*
 * Holds a list's search and status; the new value is stored before changed is emitted, so a slot
 * already reads the new state.
 */
#include "core/data/list_filter.h"

std::optional<QString> ListFilterBase::searchOrNone() const {
    return m_search.isEmpty() ? std::nullopt : std::optional(m_search);
}

void ListFilterBase::setSearch(const QString& search) {
    if (search == m_search)
        return;
    m_search = search;
    emit changed();
}

void ListFilterBase::setStatusValue(std::optional<int> status) {
    if (status == m_status)
        return;
    m_status = status;
    emit changed();
}
