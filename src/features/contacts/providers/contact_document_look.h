#pragma once

#include "core/theme/colors.h"

#include <QString>

// The hue of a purchase order's stored status on a contact's card: an
// approved order or one the server has sent on to its supplier blue, a
// received one green, a cancelled one red, and a draft, which the supplier
// has not seen, or any other text neutral. The contact's cards read the
// stored text here because the purchasing area's status table sits beyond
// contacts: purchasing leads back to contacts through products.
Hue purchaseOrderCardHue(const QString& status);
