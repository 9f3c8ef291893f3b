#pragma once

#include "features/purchasing/data/supplier_dues_repository.h"

#include "core/utils/money.h"

#include <QList>

#include <cmath>

// How the dues screens read a balance. The repository's balances are in
// whole units of the base currency, so a balance is settled exactly when it
// is 0 and one unit either way counts (0.30 invoiced against 0.29 paid owes
// 0.01, as an invoice of 0.01 does); the sign is shown by colour and badge,
// never by a minus.
namespace supplier_dues {

enum class Standing { owes, overpaid, settled };

// A supplier's standing on the dues list: owed above 0, overpaid below,
// settled at 0.
inline Standing standingOf(double balance) {
    if (balance > 0)
        return Standing::owes;
    if (balance < 0)
        return Standing::overpaid;
    return Standing::settled;
}

// Whether a balance or running balance shows as owing: above 0 only.
inline bool owing(double balance) {
    return balance > 0;
}

struct Totals {
    // What is owed to the suppliers: the balances above 0 summed. An
    // overpaid supplier's credit is no due, and pays no other supplier.
    double total = 0.0;
    // How many suppliers are owed anything.
    int owingCount = 0;
};

// The sum is made in whole units of the balances' currency digits.
inline Totals totalsOf(const QList<SupplierDueSummary>& dues) {
    Totals totals;
    double units = 0.0;
    const int places = dues.isEmpty() ? money::decimals : dues.first().places;
    for (const SupplierDueSummary& due : dues) {
        if (!owing(due.balance))
            continue;
        units += money::scaledWhole(due.balance, places);
        ++totals.owingCount;
    }
    totals.total = units / std::pow(10.0, places);
    return totals;
}

// The letter a supplier's avatar shows: its name's first, upper-cased, or
// "?" for an empty name.
inline QString initialOf(const QString& name) {
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

} // namespace supplier_dues
