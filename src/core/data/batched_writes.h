#pragma once

#include "core/utils/progress_relay.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

class Database;
class Session;

// Writes many rows (an import's) in transactions of a few hundred rows, each
// row in a savepoint of its own (a nested Session::transaction): a row's
// writes, its queued changes included, are stored together or not at all, and
// a failing row costs only itself, never the rows around it.
namespace batched_writes {

inline constexpr qsizetype defaultBatchSize = 250;

// What follows a row whose writes threw: the next row, or the end of the run.
enum class AfterFailure { goOn, stop };

struct Steps {
    qsizetype count = 0;
    // Writes row `index` (0 to count - 1) on the database's worker, inside the
    // row's savepoint; a throw undoes every write of the row.
    std::function<void(Session&, qsizetype index)> writeRow;
    // Told of a row's failure on the worker, after the row's writes were
    // undone. Without it, a failure stops the run.
    std::function<AfterFailure(qsizetype index, const std::exception& error)> onFailure = {};
    // Told after each row, whatever became of it, of the rows done so far and
    // of `count`, so the last report is (count, count).
    ProgressRelay progress = {};
    qsizetype batchSize = defaultBatchSize;
};

struct Outcome {
    qsizetype written = 0; // rows whose writes were stored
    qsizetype failed = 0;  // rows whose writes were undone
};

// Runs the rows in order. A failure that stops the run (the onFailure answer,
// a throw that is not a std::exception, or any failure without onFailure)
// commits the rows before it and is then rethrown; a failing commit is thrown
// as it comes, the batches before it staying stored.
QCoro::Task<Outcome> writeInBatches(Database& db, Steps steps);

} // namespace batched_writes
