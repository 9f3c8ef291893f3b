/*
 * Reads a text field as a quantity above zero and sets or removes the field's error to match.
 */
#include "features/pos/ui/widgets/number_field.h"

#include "core/l10n/common_texts.h"
#include "core/utils/number_parser.h"
#include "features/pos/ui/pos_texts.h"
#include "shared/widgets/l_text_field.h"

// An empty field gives no value in either case; markEmpty decides only whether it is marked as
// required.
std::optional<double> fieldQuantity(LTextField* field, bool markEmpty) {
    const QString text = field->text();
    const std::optional<double> number = parseUserNumber(text);
    if (text.trimmed().isEmpty())
        field->setError(markEmpty ? std::optional(CommonTexts::current().fieldRequired)
                                  : std::nullopt);
    else if (!number)
        field->setError(CommonTexts::current().enterValidNumber);
    else if (!(*number > 0))
        field->setError(PosTexts::current().quantityAboveZero);
    else
        field->setError(std::nullopt);
    // Zero and negative numbers parse but are refused: "0" gives an error and no value, "1" gives
    // 1.
    return number && *number > 0 ? number : std::nullopt;
}
