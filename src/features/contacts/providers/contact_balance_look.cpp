#include "features/contacts/providers/contact_balance_look.h"

#include <cmath>

ContactBalanceLook contactBalanceLook(double summaryBalance, const Contact& contact) {
    using Wording = ContactBalanceLook::Wording;
    using Tone = ContactBalanceLook::Tone;
    const double figure = summaryBalance == 0.0 ? contact.balance : summaryBalance;
    if (figure == 0.0)
        return {0.0, Wording::settled, Tone::neutral, false};
    const double shown = std::abs(figure);
    if (figure > 0)
        return contact.isSupplier
                   ? ContactBalanceLook{shown, Wording::youOweSupplier, Tone::bad, false}
                   : ContactBalanceLook{shown, Wording::customerOwesYou, Tone::good, true};
    return contact.isSupplier
               ? ContactBalanceLook{shown, Wording::supplierOwesYou, Tone::good, true}
               : ContactBalanceLook{shown, Wording::youOweCustomer, Tone::bad, false};
}
