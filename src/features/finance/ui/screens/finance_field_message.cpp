/*
 * Turns a form check's refusal into the text its field shows, choosing between the shared required
 * message and the two texts passed by the caller; no refusal gives no text.
 */
#include "features/finance/ui/screens/finance_field_message.h"

#include "core/l10n/common_texts.h"

std::optional<QString> fieldMessage(std::optional<form_checks::FieldError> error,
                                    const QString& invalid, const QString& abovePrice) {
    if (!error)
        return std::nullopt;
    switch (*error) {
    case form_checks::FieldError::required:
        return CommonTexts::current().fieldRequired;
    case form_checks::FieldError::invalid:
        return invalid;
    case form_checks::FieldError::abovePrice:
        return abovePrice;
    }
    return std::nullopt;
}
