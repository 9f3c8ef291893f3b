/*
 * Holds the date range that statements share and words it as text, announcing a change only when
 * the new range differs from the current one.
 */
#include "features/accounting/providers/statement_range_state.h"

#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"

void StatementRangeState::setRange(const std::optional<StatementDateRange>& range) {
    // Two empty ranges also compare equal, so clearing twice announces once.
    if (range == m_range)
        return;
    m_range = range;
    qCDebug(lcUi) << "statement range" << (range ? range->start : QDate())
                  << (range ? range->end : QDate());
    emit changed();
}

QString StatementRangeState::label(const QString& none) const {
    if (!m_range)
        return none;
    return Formatters::date(m_range->start.startOfDay()) + QStringLiteral(" - ") +
           Formatters::date(m_range->end.startOfDay());
}
