#pragma once

#include "core/db/app_database.h"
#include "features/products/data/product_inputs.h"
#include "features/stock/data/stock_adjustment_reason.h"
#include "features/stock/data/stock_sort.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

class SyncQueueDao;

// The figures of the stock list's summary, over the active products that
// hold stock (a service holds none, so it is never low or out of stock).
struct StockSummary {
    qint64 totalProducts = 0;
    // Quantity × purchase price, summed; a negative quantity counts negative.
    double totalValue = 0.0;
    // Products with quantity at or below the threshold.
    qint64 lowStockCount = 0;

    bool operator==(const StockSummary&) const = default;
};

// One adjustment by hand of a product's stock.
struct StockAdjustment {
    // Local id.
    QString productId{};
    // The amount moved, up or down.
    double quantity = 0.0;
    bool isIncrease = true;
    StockAdjustmentReason reason = StockAdjustmentReason::purchase;
    // Sent only when given and not empty.
    std::optional<QString> notes{};
};

// An adjustment refused: the product is missing, or the stock would go below
// zero. Nothing was written or queued.
class StockStateError : public std::runtime_error {
public:
    explicit StockStateError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// The stock on hand of the catalogue's products (their own quantity; the
// variants' quantities are read and changed elsewhere): the pages of the stock
// and low-stock lists, the summary, and adjustments by hand, which queue their
// change in the transaction that writes them.
class StockRepository {
public:
    static inline const QString productNotFound = QStringLiteral("Product not found");
    static inline const QString belowZero = QStringLiteral("Cannot decrease stock below 0");
    // Whether a failure's message is one of the two refusals.
    static bool isRefusal(const QString& message) {
        return message == productNotFound || message == belowZero;
    }

    StockRepository(AppDatabase& db, SyncQueueDao& queue);

    // The stock list's query: active products other than services whose
    // name, code or Arabic name holds the search (as typed; "%" and "_" are
    // wildcards), in the order.
    static ProductPageQuery stockQuery(const QString& search, StockSort sort);
    // The low-stock list's query: active products other than services with
    // quantity at or below the threshold, fewest first; no search.
    static ProductPageQuery lowStockQuery(int threshold);
    // Up to `count` rows of either query within the key range (none: all).
    QCoro::Task<QList<Product>> getRows(ProductPageQuery query, ProductKeyRange range,
                                        std::optional<qint64> count);

    QCoro::Task<StockSummary> getStockSummary(int threshold);
    static StockSummary stockSummary(Session& session, int threshold);

    // Moves the product's stock and returns its new quantity. Throws
    // StockStateError when the product is missing or the stock would go
    // below zero (exactly zero is allowed), and stockUnits::QuantityOutOfRange
    // for an amount or a new stock not finite or beyond the bound; nothing
    // is written or queued then.
    QCoro::Task<double> adjustStock(StockAdjustment adjustment);
    static double adjustStock(Session& session, const StockAdjustment& adjustment);

private:
    AppDatabase& m_db;
};
