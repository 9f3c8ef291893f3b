#pragma once

#include "core/data/status_table.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_chip.h"

#include <optional>
#include <span>

// A document list's status chips: "All" (key empty) and one chip per status
// of `shown` (in that order), keyed and named ("chip-<text>") by the status's
// stored text and tinted in its hue, the one of `chosen` checked. A tapped
// key turns back into a status with statusFromWire (none for "All").
template <class Status>
void showStatusChips(LChipRow& row, const QString& allLabel, std::optional<Status> chosen,
                     std::span<const Status> shown) {
    QList<LChipItem> items{{QString(), allLabel, QStringLiteral("chip-all")}};
    for (const Status status : shown) {
        const QString key = statusWire(status);
        items.append({key, statusLabel(status), QStringLiteral("chip-") + key});
    }
    row.setItems(items, chosen ? statusWire(*chosen) : QString());
    const QList<LChip*>& chips = row.chips();
    for (qsizetype i = 1; i < chips.size() && i < items.size(); ++i)
        if (const std::optional<Status> status = statusFromWire<Status>(items[i].key))
            look::setHue(chips[i], statusRow(*status).hue);
}

// The chips of every row of the kind's status table.
template <class Status>
void showStatusChips(LChipRow& row, const QString& allLabel, std::optional<Status> chosen) {
    constexpr auto all = allStatuses<Status>();
    showStatusChips<Status>(row, allLabel, chosen, std::span<const Status>(all));
}
