#pragma once

#include "core/theme/colors.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

// The statuses of one kind of document as a table: one row per value of its
// `enum class`, with the text stored and sent for it, the member of the
// area's text struct that names it, the hue it is drawn in and its icon.
// A kind is described once by specialising StatusTable:
//
//     enum class PurchaseOrderStatus { draft, approved, received, cancelled };
//     template <> struct StatusTable<PurchaseOrderStatus> {
//         using Texts = PurchasingTexts;
//         static constexpr std::array<StatusRow<PurchaseOrderStatus, Texts>, 4> rows{{
//             {PurchaseOrderStatus::draft, "draft", &Texts::draft, Hue::amber, "edit-note"},
//             ...
//         }};
//     };
//
// Repositories turn the stored text into the value at their edge
// (statusFromWire) and back (statusWire); everything above them switches on
// the value.
template <class Status, class Texts> struct StatusRow {
    Status value;
    QLatin1StringView wire;
    QString Texts::*text;
    Hue hue;
    QLatin1StringView icon;
};

template <class Status> struct StatusTable;

// The row of `status`; every value has one.
template <class Status> constexpr const auto& statusRow(Status status) {
    for (const auto& row : StatusTable<Status>::rows)
        if (row.value == status)
            return row;
    return StatusTable<Status>::rows.front();
}

// The text stored and sent for `status`.
template <class Status> QString statusWire(Status status) {
    return QString(statusRow(status).wire);
}

// The value whose text is `wire` exactly; none for a text of no row.
template <class Status> std::optional<Status> statusFromWire(QStringView wire) {
    for (const auto& row : StatusTable<Status>::rows)
        if (wire == row.wire)
            return row.value;
    return std::nullopt;
}

// The values in the table's order (filter chips, tests).
template <class Status> constexpr auto allStatuses() {
    constexpr std::size_t count = StatusTable<Status>::rows.size();
    std::array<Status, count> values{};
    for (std::size_t i = 0; i < count; ++i)
        values[i] = StatusTable<Status>::rows[i].value;
    return values;
}

// The name of `status` in the reading language.
template <class Status> QString statusLabel(Status status) {
    using Texts = typename StatusTable<Status>::Texts;
    return Texts::current().*(statusRow(status).text);
}
