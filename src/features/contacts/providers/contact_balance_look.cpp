/*
 * Turns a contact's balance into the figure, wording, tone and direction to show. The amount is
 * scaled to whole units first, may then be replaced by the stored balance, and is tested for zero
 * and sign last.
 */
#include "features/contacts/providers/contact_balance_look.h"

#include "core/utils/money.h"

#include <algorithm>
#include <cmath>

ContactBalanceLook contactBalanceLook(const ContactBalanceSummary& summary,
                                      const Contact& contact) {
    using Wording = ContactBalanceLook::Wording;
    using Tone = ContactBalanceLook::Tone;
    // Keeps the digits within 0 to 9, so the power of ten used below stays between 1 and
    // 1,000,000,000.
    const int places = std::clamp(summary.places, 0, 9);
    // Whole units kept in a double: a figure beyond the money bound is still shown.
    double units = money::scaledWhole(summary.balance, places);
    if (units == 0.0 && !summary.counted)
        units = money::scaledWhole(contact.balance, places);
    if (units == 0.0)
        return {0.0, Wording::settled, Tone::neutral, false};
    // With 2 places, -1250 units give 1250 / 100 = 12.5; the sign lives on in the wording alone.
    const double shown = std::abs(units) / std::pow(10.0, places);
    // The supplier flag changes what the sign means: 1250 units read as youOweSupplier for a
    // supplier and as customerOwesYou for anyone else.
    if (units > 0)
        return contact.isSupplier
                   ? ContactBalanceLook{shown, Wording::youOweSupplier, Tone::bad, false}
                   : ContactBalanceLook{shown, Wording::customerOwesYou, Tone::good, true};
    return contact.isSupplier
               ? ContactBalanceLook{shown, Wording::supplierOwesYou, Tone::good, true}
               : ContactBalanceLook{shown, Wording::youOweCustomer, Tone::bad, false};
}
