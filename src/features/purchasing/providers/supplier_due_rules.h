#pragma once

#include "features/purchasing/data/supplier_dues_repository.h"

#include <QList>

// How the dues screens read a balance. Amounts within a cent of zero are
// settled; the sign is shown by colour and badge, never by a minus.
namespace supplier_dues {

enum class Standing { owes, overpaid, settled };

// A supplier's standing on the dues list: owed above 0.01, overpaid below
// -0.01, settled between.
inline Standing standingOf(double balance) {
    if (balance > 0.01)
        return Standing::owes;
    if (balance < -0.01)
        return Standing::overpaid;
    return Standing::settled;
}

// Whether a balance or running balance shows as owing on a supplier's page:
// above 0.01 only.
inline bool owing(double balance) {
    return balance > 0.01;
}

struct Totals {
    // The balances summed with their signs: an overpayment reduces it.
    double total = 0.0;
    // How many suppliers are owed more than 0.01.
    int owingCount = 0;
};

inline Totals totalsOf(const QList<SupplierDueSummary>& dues) {
    Totals totals;
    for (const SupplierDueSummary& due : dues) {
        totals.total += due.balance;
        if (owing(due.balance))
            ++totals.owingCount;
    }
    return totals;
}

// The letter a supplier's avatar shows: its name's first, upper-cased, or
// "?" for an empty name.
inline QString initialOf(const QString& name) {
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

} // namespace supplier_dues
