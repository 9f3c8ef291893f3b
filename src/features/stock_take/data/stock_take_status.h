#pragma once

#include "core/data/list_filter.h"
#include "core/data/status_table.h"
#include "features/stock_take/data/stock_take_texts.h"

// A stock take's statuses: counted while in progress, then completed or
// cancelled.
enum class StockTakeStatus { draft, inProgress, completed, cancelled };

template <> struct StatusTable<StockTakeStatus> {
    using Texts = StockTakeTexts;
    using Row = StatusRow<StockTakeStatus, Texts>;
    static constexpr std::array<Row, 4> rows{{
        {StockTakeStatus::draft, QLatin1StringView("draft"), &Texts::draft, Hue::slate,
         QLatin1StringView("edit")},
        {StockTakeStatus::inProgress, QLatin1StringView("in_progress"), &Texts::inProgress,
         Hue::blue, QLatin1StringView("history")},
        {StockTakeStatus::completed, QLatin1StringView("completed"), &Texts::completed, Hue::green,
         QLatin1StringView("check")},
        {StockTakeStatus::cancelled, QLatin1StringView("cancelled"), &Texts::cancelled, Hue::red,
         QLatin1StringView("cancel")},
    }};
};

// The stock take list's status choice, kept by the feature.
using StockTakeFilter = StatusSearchFilter<StockTakeStatus>;
