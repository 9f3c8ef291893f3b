#pragma once

#include "core/data/status_table.h"
#include "features/accounting/data/accounting_texts.h"

// A voucher's statuses: a draft is approved, and an approved voucher may be
// reversed. The server may send others ("posted"), which stay as they come.
enum class VoucherStatus { draft, approved, reversed };

// The statuses whose lines stand in the accounts, as an SQL list: approved
// and posted vouchers, and reversed ones, whose reversal (itself approved)
// takes their lines back, so the two net to nothing. Account balances,
// statements, dues and the reports count the same lines.
inline constexpr QLatin1StringView countedVoucherStatuses("'approved', 'posted', 'reversed'");

template <> struct StatusTable<VoucherStatus> {
    using Texts = AccountingTexts;
    using Row = StatusRow<VoucherStatus, Texts>;
    static constexpr std::array<Row, 3> rows{{
        {VoucherStatus::draft, QLatin1StringView("draft"), &Texts::draft, Hue::amber,
         QLatin1StringView("edit")},
        {VoucherStatus::approved, QLatin1StringView("approved"), &Texts::approved, Hue::green,
         QLatin1StringView("check-circle")},
        {VoucherStatus::reversed, QLatin1StringView("reversed"), &Texts::reversed, Hue::slate,
         QLatin1StringView("swap")},
    }};
};
