#pragma once

#include "core/data/list_filter.h"
#include "core/data/status_table.h"
#include "features/returns/data/return_texts.h"

// A return's statuses: a draft is approved, and an approved return may be
// reversed.
enum class ReturnStatus { draft, approved, reversed };

template <> struct StatusTable<ReturnStatus> {
    using Texts = ReturnTexts;
    using Row = StatusRow<ReturnStatus, Texts>;
    static constexpr std::array<Row, 3> rows{{
        {ReturnStatus::draft, QLatin1StringView("draft"), &Texts::draft, Hue::amber,
         QLatin1StringView("edit")},
        {ReturnStatus::approved, QLatin1StringView("approved"), &Texts::approved, Hue::green,
         QLatin1StringView("check-circle")},
        {ReturnStatus::reversed, QLatin1StringView("reversed"), &Texts::reversed, Hue::red,
         QLatin1StringView("swap")},
    }};
};

// A return list's search and status choice, kept by the feature.
using ReturnFilter = StatusSearchFilter<ReturnStatus>;
