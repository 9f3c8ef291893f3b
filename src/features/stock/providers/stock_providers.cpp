/*
 * Holds the stock list's choices, turns them into a page query, keeps the summary figures current
 * and grades quantities for colouring. A setter that changes a choice emits changed, and a
 * listener can then build the new query from the state. The summary is read asynchronously: a
 * threshold change or a call to invalidate starts a read, and only the newest read's answer
 * reaches the state.
 */
#include "features/stock/providers/stock_providers.h"

#include "core/utils/bound_task.h"
#include "core/utils/stock_units.h"
#include "features/products/providers/low_stock_threshold_notifier.h"

void StockFilters::setSearch(const QString& text) {
    // Setting the present text again emits nothing, so listeners do not run the same query twice.
    if (text == m_state.search)
        return;
    m_state.search = text;
    emit changed();
}

void StockFilters::setSort(StockSort sort) {
    if (sort == m_state.sort)
        return;
    m_state.sort = sort;
    emit changed();
}

void StockFilters::setLowOnly(bool lowOnly) {
    if (lowOnly == m_state.lowOnly)
        return;
    m_state.lowOnly = lowOnly;
    emit changed();
}

ProductPageQuery stockListQuery(const StockFilters::State& filters, int threshold) {
    return filters.lowOnly ? StockRepository::lowStockQuery(threshold)
                           : StockRepository::stockQuery(filters.search, filters.sort);
}

StockSummaryNotifier::StockSummaryNotifier(StockRepository& repository,
                                           LowStockThresholdNotifier& threshold, QObject* parent)
    : QObject(parent)
    , m_repository(repository)
    , m_threshold(threshold) {
    connect(&threshold, &LowStockThresholdNotifier::changed, this,
            &StockSummaryNotifier::invalidate);
}

void StockSummaryNotifier::invalidate() {
    // Two quick calls get generations 1 and 2; when the answer to 1 arrives, m_generation is 2 and
    // it is dropped. The old summary stays in the state while loading.
    const quint64 generation = ++m_generation;
    m_state.isLoading = true;
    emit changed();
    bindTask(
        this, m_repository.getStockSummary(m_threshold.state()),
        [this, generation](const StockSummary& summary) {
            if (generation != m_generation)
                return;
            m_state = State{.summary = summary, .isLoading = false, .error = {}};
            emit changed();
        },
        [this, generation](const QString& error) {
            if (generation != m_generation)
                return;
            m_state = State{.summary = std::nullopt, .isLoading = false, .error = error};
            emit changed();
        });
}

StockLevel productStockLevel(double quantity, int threshold) {
    // With a threshold of 10, 10 is low, 20 a warning and 20.5 healthy; with 0 nothing is a
    // warning.
    if (quantity <= threshold)
        return StockLevel::low;
    if (quantity <= 2.0 * threshold)
        return StockLevel::warning;
    return StockLevel::healthy;
}

StockLevel variantStockLevel(double quantity, qint64 reorderLevel) {
    if (quantity <= 0)
        return StockLevel::low;
    // A stock of 5 with reorder level 5 is a warning; with level 0 it is healthy.
    if (reorderLevel >= 1 && quantity <= double(reorderLevel))
        return StockLevel::warning;
    return StockLevel::healthy;
}

QString stockQuantityText(double quantity) {
    return stockUnits::text(quantity);
}
