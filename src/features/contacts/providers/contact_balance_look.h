#pragma once

#include "core/db/tables/contacts_table.h"
#include "features/contacts/data/contact_statement_repository.h"

// How the contact detail screen words a balance.
struct ContactBalanceLook {
    enum class Wording {
        settled,
        youOweSupplier,
        customerOwesYou,
        supplierOwesYou,
        youOweCustomer
    };
    enum class Tone { neutral, good, bad };

    // The figure shown, without its sign.
    double figure = 0.0;
    Wording wording = Wording::settled;
    Tone tone = Tone::neutral;
    // Money flows to the business (downward arrow) or away from it (upward).
    bool incoming = false;

    bool operator==(const ContactBalanceLook&) const = default;
};

// The summary's balance, or the contact's stored balance (the server's as of
// the last pull of the contacts) when the summary is 0 and counted none of
// the contact's vouchers; the supplier flag alone decides the wording of a
// non-zero figure. Both are taken in whole units of a currency of the
// summary's digits, so a figure is settled exactly when it rounds to no
// unit, however it was summed.
ContactBalanceLook contactBalanceLook(const ContactBalanceSummary& summary, const Contact& contact);
