#pragma once

#include "features/contacts/ui/widgets/contact_picker_sheet.h"
#include "features/purchasing/data/purchasing_texts.h"

// Purchasing picks its suppliers with the contacts' picker.
using SupplierPicker = ContactPicker;

// Opens the supplier picker in a sheet over `host`'s window; `onPicked`
// receives the chosen supplier and the sheet closes.
inline LBottomSheet* openSupplierPicker(QWidget* host, ContactRepository& contacts,
                                        std::function<void(const Contact&)> onPicked) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    return openContactPicker(host, contacts, ContactPicker::Kind::supplier,
                             {texts.selectSupplier, texts.search, texts.noSuppliers},
                             std::move(onPicked));
}
