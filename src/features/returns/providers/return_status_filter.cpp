/*
 * Holds one status choice and announces each setting of it.
 */
#include "features/returns/providers/return_status_filter.h"

void ReturnStatusFilter::setStatus(const std::optional<QString>& status) {
    m_status = status && !status->isEmpty() ? status : std::nullopt;
    emit changed();
}
