/*
 * Maps a purchase order's status text to a card hue by exact, case-sensitive comparison, so "Sent"
 * falls through to slate just as an unknown word does.
 */
#include "features/contacts/providers/contact_document_look.h"

Hue purchaseOrderCardHue(const QString& status) {
    if (status == QLatin1String("sent") || status == QLatin1String("approved"))
        return Hue::blue;
    if (status == QLatin1String("received"))
        return Hue::green;
    if (status == QLatin1String("cancelled"))
        return Hue::red;
    return Hue::slate;
}
