#pragma once

#include "features/products/data/product_inputs.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/data/stock_sort.h"

#include <QObject>

class LowStockThresholdNotifier;

// The stock list's choices: its search text (as typed), its order and
// whether only low-stock products show. They are kept for the life of the
// application, so they outlive the stock screen.
class StockFilters : public QObject {
    Q_OBJECT

public:
    struct State {
        QString search{};
        StockSort sort = StockSort::name;
        bool lowOnly = false;
    };

    explicit StockFilters(QObject* parent = nullptr)
        : QObject(parent) {}

    const State& state() const { return m_state; }
    void setSearch(const QString& text);
    void setSort(StockSort sort);
    void setLowOnly(bool lowOnly);

signals:
    void changed();

private:
    State m_state;
};

// The query the stock screen's list reads: the low-stock products (search and
// order set aside) or the searched list in its order.
ProductPageQuery stockListQuery(const StockFilters::State& filters, int threshold);

// The stock summary, read once when asked and again when the threshold
// changes or a change invalidates it.
class StockSummaryNotifier : public QObject {
    Q_OBJECT

public:
    struct State {
        std::optional<StockSummary> summary{};
        bool isLoading = false;
        // The last failed read's message; empty after a good one.
        QString error{};
    };

    StockSummaryNotifier(StockRepository& repository, LowStockThresholdNotifier& threshold,
                         QObject* parent = nullptr);

    const State& state() const { return m_state; }
    // Reads the summary again (after an adjustment, or on opening the screen).
    void invalidate();

signals:
    void changed();

private:
    StockRepository& m_repository;
    LowStockThresholdNotifier& m_threshold;
    State m_state;
    // Counts reads; the answer of an older one is dropped.
    quint64 m_generation = 0;
};

// What a quantity's colour says.
enum class StockLevel { low, warning, healthy };

// A product's: low at or below the threshold, a warning at or below twice
// the threshold, healthy above.
StockLevel productStockLevel(double quantity, int threshold);
// A variant's: low at zero or below, a warning at or below its own reorder
// level when it has one (1 or more), healthy otherwise.
StockLevel variantStockLevel(double quantity, qint64 reorderLevel);

// A quantity as the shortest decimal text of the real number, a whole one
// with ".0" (5.0, 12.5).
QString stockQuantityText(double quantity);
