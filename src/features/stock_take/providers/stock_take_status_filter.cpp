/*
 * Holds the chosen status, turns an empty string into none, and signals only when the choice
 * differs.
 */
#include "features/stock_take/providers/stock_take_status_filter.h"

void StockTakeStatusFilter::setStatus(const std::optional<QString>& status) {
    const std::optional<QString> chosen =
        status && !status->isEmpty() ? status : std::optional<QString>();
    if (chosen == m_status)
        return;
    m_status = chosen;
    emit changed();
}
