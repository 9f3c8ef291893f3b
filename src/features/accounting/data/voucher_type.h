#pragma once

#include "core/data/status_table.h"
#include "features/accounting/data/accounting_texts.h"

// The kinds of voucher the screens write and filter by, each with its code
// as stored and sent, its name, its hue and the icon of its card. Vouchers
// of other codes (a purchase invoice's "PURCHASE_PV", whatever the server
// sends) keep their code and show it as it stands.
enum class VoucherType { receipt, payment, journal, contra };

template <> struct StatusTable<VoucherType> {
    using Texts = AccountingTexts;
    using Row = StatusRow<VoucherType, Texts>;
    static constexpr std::array<Row, 4> rows{{
        {VoucherType::receipt, QLatin1StringView("RV"), &Texts::receiptVoucher, Hue::green,
         QLatin1StringView("arrow-down")},
        {VoucherType::payment, QLatin1StringView("PV"), &Texts::paymentVoucher, Hue::red,
         QLatin1StringView("arrow-up")},
        {VoucherType::journal, QLatin1StringView("JV"), &Texts::journalVoucher, Hue::blue,
         QLatin1StringView("swap")},
        {VoucherType::contra, QLatin1StringView("CV"), &Texts::contraVoucher, Hue::violet,
         QLatin1StringView("sync")},
    }};
};
