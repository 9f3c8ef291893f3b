#pragma once

#include "core/data/repository_support.h"
#include "core/utils/log_categories.h"
#include "features/catalogue/data/category_repository.h"
#include "features/catalogue/data/unit_conversion_repository.h"

#include <qcoro/qcorotask.h>

// How a write of the catalogue screens ended: the refusals the screens answer
// with their own messages, or any other failure with its text.
struct WriteOutcome {
    enum class Kind { done, hasChildren, cycle, beingSynced, failed };
    Kind kind = Kind::done;
    QString error{};
};

// Awaits the write and sorts its failure.
template <class T> QCoro::Task<WriteOutcome> outcomeOf(QCoro::Task<T> write) {
    WriteOutcome outcome;
    try {
        co_await std::move(write);
    } catch (const CategoryHasChildrenError&) {
        outcome.kind = WriteOutcome::Kind::hasChildren;
    } catch (const CategoryCycleError&) {
        outcome.kind = WriteOutcome::Kind::cycle;
    } catch (const ConversionBeingSyncedError&) {
        outcome.kind = WriteOutcome::Kind::beingSynced;
    } catch (const std::exception& error) {
        qCWarning(lcDb) << "catalogue write failed:" << error.what();
        outcome = {WriteOutcome::Kind::failed, QString::fromUtf8(error.what())};
    }
    co_return outcome;
}
