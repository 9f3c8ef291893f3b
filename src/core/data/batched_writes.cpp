/*
 * Writes rows in order, with one transaction per batch and a nested one per row. A shared BatchRun
 * carries the position, the counts and the stopping exception from batch to batch, so each batch
 * resumes after the last row handled.
 */
#include "core/data/batched_writes.h"

#include "core/db/database.h"

#include <memory>

namespace batched_writes {

namespace {

struct BatchRun {
    Steps steps;
    Outcome outcome;
    std::exception_ptr stoppedBy;
    qsizetype next = 0;

    void report(qsizetype done) { steps.progress.report(done, steps.count); }

    // One batch, inside its transaction; stops early when a row stops the run.
    void writeBatch(Session& session) {
        // A batch size below 1 counts as 1, so every batch advances. With 600 rows in batches of
        // 250, the ends are 250, 500 and 600.
        const qsizetype end = std::min(steps.count, next + std::max<qsizetype>(1, steps.batchSize));
        for (; next < end; ++next) {
            const qsizetype index = next;
            try {
                session.transaction(
                    [&](Session& rowSession) { steps.writeRow(rowSession, index); });
                ++outcome.written;
            } catch (const std::exception& error) {
                ++outcome.failed;
                if (!steps.onFailure || steps.onFailure(index, error) == AfterFailure::stop) {
                    // Kept rather than left to escape, which would roll back the whole batch along
                    // with the rows already written.
                    stoppedBy = std::current_exception();
                    ++next;
                    return;
                }
            } catch (...) {
                ++outcome.failed;
                stoppedBy = std::current_exception();
                ++next;
                return;
            }
            report(index + 1);
        }
    }
};

} // namespace

QCoro::Task<Outcome> writeInBatches(Database& db, Steps steps) {
    auto run = std::make_shared<BatchRun>();
    run->steps = std::move(steps);
    while (run->next < run->steps.count && !run->stoppedBy) {
        auto batch = db.transaction([run](Session& session) { run->writeBatch(session); });
        co_await std::move(batch);
    }
    // Thrown only after the last batch has committed.
    if (run->stoppedBy)
        std::rethrow_exception(run->stoppedBy);
    co_return run->outcome;
}

} // namespace batched_writes
