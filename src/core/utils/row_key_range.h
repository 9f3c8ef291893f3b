#pragma once

#include "core/db/sql_value.h"

#include <optional>

// Bounds, both included, on the first key of a list's sort: a window read by
// key rather than by offset. For a list sorted by a descending key `from` is
// the upper bound and `to` the lower one.
struct RowKeyRange {
    std::optional<SqlValue> from;
    std::optional<SqlValue> to;
};
