/*
 * Stores the search text and the kind, and emits changed() after storing and only when the value
 * differs, so a listener reads the new state.
 */
#include "features/contacts/providers/contact_list_filter.h"

void ContactListFilter::setSearch(const QString& search) {
    if (search == m_search)
        return;
    m_search = search;
    emit changed();
}

void ContactListFilter::setKind(const std::optional<QString>& kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit changed();
}

void ContactListFilter::toggleKind(const QString& kind) {
    // With "customer" set, toggling "supplier" replaces it, and toggling "supplier" again clears
    // the filter.
    setKind(m_kind == kind ? std::nullopt : std::optional(kind));
}
