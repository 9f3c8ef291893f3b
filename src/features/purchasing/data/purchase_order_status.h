#pragma once

#include "core/data/list_filter.h"
#include "core/data/status_table.h"
#include "features/purchasing/data/purchasing_texts.h"

// A purchase order's statuses: a draft is approved, then received; a draft or
// an approved order may be cancelled.
enum class PurchaseOrderStatus { draft, approved, received, cancelled };

template <> struct StatusTable<PurchaseOrderStatus> {
    using Texts = PurchasingTexts;
    using Row = StatusRow<PurchaseOrderStatus, Texts>;
    static constexpr std::array<Row, 4> rows{{
        {PurchaseOrderStatus::draft, QLatin1StringView("draft"), &Texts::draft, Hue::amber,
         QLatin1StringView("edit")},
        {PurchaseOrderStatus::approved, QLatin1StringView("approved"), &Texts::approved, Hue::blue,
         QLatin1StringView("check-circle")},
        {PurchaseOrderStatus::received, QLatin1StringView("received"), &Texts::delivered,
         Hue::green, QLatin1StringView("truck")},
        {PurchaseOrderStatus::cancelled, QLatin1StringView("cancelled"), &Texts::cancelled,
         Hue::red, QLatin1StringView("cancel")},
    }};
};

// The purchase order list's search and status chip; the feature keeps it, so
// reopening the list filters as before.
using PurchaseOrderFilter = StatusSearchFilter<PurchaseOrderStatus>;
