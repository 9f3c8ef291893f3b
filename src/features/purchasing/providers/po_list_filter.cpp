/*
 * Holds the list's filters and announces a change only when the new value differs.
 */
#include "features/purchasing/providers/po_list_filter.h"

void PoListFilter::setSearch(const QString& search) {
    if (search == m_search)
        return;
    m_search = search;
    emit changed();
}

void PoListFilter::setStatus(const std::optional<QString>& status) {
    if (status == m_status)
        return;
    m_status = status;
    emit changed();
}
