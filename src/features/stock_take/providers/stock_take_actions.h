#pragma once

#include "features/stock_take/data/stock_take_repository.h"

// How a delete asked from the list ended.
struct StockTakeDeleteOutcome {
    enum class Kind { deleted, beingSynced, failed };
    Kind kind = Kind::deleted;
    // The error's text form when failed.
    QString error;
};

// Deletes the stock take and tells the screen how it went, without throwing.
QCoro::Task<StockTakeDeleteOutcome> deleteStockTake(StockTakeRepository& repository, QString id);
