/*
 * Turns the exceptions of a repository delete into an outcome value the list can show.
 */
#include "features/stock_take/providers/stock_take_actions.h"

#include "core/utils/log_categories.h"

// The id is taken by value so that it lives on in the coroutine while the delete is awaited; the
// repository must outlive the task.
QCoro::Task<StockTakeDeleteOutcome> deleteStockTake(StockTakeRepository& repository, QString id) {
    StockTakeDeleteOutcome outcome;
    try {
        auto removing = repository.remove(id);
        co_await std::move(removing);
    } catch (const StockTakeBeingSyncedError&) {
        outcome.kind = StockTakeDeleteOutcome::Kind::beingSynced;
    } catch (const std::exception& error) {
        qCWarning(lcDb) << "stock take delete failed:" << error.what();
        outcome = {StockTakeDeleteOutcome::Kind::failed, QString::fromUtf8(error.what())};
    }
    co_return outcome;
}
