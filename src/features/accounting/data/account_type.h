#pragma once

#include "core/data/list_filter.h"
#include "core/data/status_table.h"
#include "features/accounting/data/accounting_texts.h"

// The five kinds of account, in the order the chart's chips and the form
// list them, each with its name on chips and badges and its hue.
enum class AccountType { asset, liability, equity, revenue, expense };

template <> struct StatusTable<AccountType> {
    using Texts = AccountingTexts;
    using Row = StatusRow<AccountType, Texts>;
    static constexpr std::array<Row, 5> rows{{
        {AccountType::asset, QLatin1StringView("asset"), &Texts::assets, Hue::blue,
         QLatin1StringView("wallet")},
        {AccountType::liability, QLatin1StringView("liability"), &Texts::liabilities, Hue::red,
         QLatin1StringView("credit-card")},
        {AccountType::equity, QLatin1StringView("equity"), &Texts::equity, Hue::violet,
         QLatin1StringView("handshake")},
        {AccountType::revenue, QLatin1StringView("revenue"), &Texts::revenue, Hue::green,
         QLatin1StringView("arrow-up")},
        {AccountType::expense, QLatin1StringView("expense"), &Texts::expenses, Hue::amber,
         QLatin1StringView("arrow-down")},
    }};
};

// The chart's search and type chip; the feature keeps it, so reopening the
// chart filters as before.
using AccountChartFilter = StatusSearchFilter<AccountType>;
