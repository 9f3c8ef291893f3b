/*
 * Carries a product into form texts and back. formValuesOf fills the form, the accept checks judge
 * single texts, and newProductOf parses everything into typed values. productChangesOf builds on
 * both: it parses the form as for a new product and compares the quantity with a form filled
 * afresh from the loaded product. The checks must pass first, because the conversions report no
 * bad input and fall back to 0 or none.
 */
#include "features/products/providers/product_form_values.h"

#include "core/utils/form_text.h"
#include "core/utils/number_parser.h"

ProductFormValues formValuesOf(const Product& p) {
    // Designated initializers must follow the member order of the struct, so a new field goes in
    // the same place in both.
    return ProductFormValues{
        .name = p.name,
        .nameAr = p.nameAr.value_or(QString()),
        .code = p.code.value_or(QString()),
        .sellingPrice = decimalText(p.sellingPrice),
        .purchasePrice = decimalText(p.purchasePrice),
        .quantity = decimalText(p.quantity),
        .tax = decimalText(p.tax),
        .discount = decimalText(p.discount),
        .reorderLevel = QString::number(p.reorderLevel),
        .expiryAlertDays = p.expiryAlertDays ? QString::number(*p.expiryAlertDays) : QString(),
        .discountType = p.discountType,
        .categoryId = p.categoryId,
        .brandId = p.brandId,
        .unitId = p.unitId,
        .expiryDate = p.expiryDate,
        .multiUnitEnabled = p.multiUnitEnabled,
    };
}

// Empty text must be refused by the parser for the field to be mandatory; 0 itself is accepted.
bool sellingPriceAccepted(const QString& text) {
    const auto value = parseUserNumber(text);
    return value && *value >= 0;
}

// Blank text passes here because newProductOf reads it as 0.
bool optionalNumberAccepted(const QString& text) {
    return text.trimmed().isEmpty() || parseUserNumber(text).has_value();
}

bool optionalWholeNumberAccepted(const QString& text) {
    return text.trimmed().isEmpty() || parseUserWholeNumber(text).has_value();
}

NewProduct newProductOf(const ProductFormValues& f) {
    // The name is trimmed but not checked for being empty. A reorder level that does not parse
    // becomes 0, whereas alert days that do not parse stay none, so the two remain distinguishable
    // from a typed 0 only for the alert days.
    return NewProduct{.code = blankAsNone(f.code),
                      .name = f.name.trimmed(),
                      .nameAr = blankAsNone(f.nameAr),
                      .sellingPrice = parseUserNumberOrZero(f.sellingPrice),
                      .purchasePrice = parseUserNumberOrZero(f.purchasePrice),
                      .quantity = parseUserNumberOrZero(f.quantity),
                      .tax = parseUserNumberOrZero(f.tax),
                      .discount = parseUserNumberOrZero(f.discount),
                      .discountType = f.discountType,
                      .categoryId = f.categoryId,
                      .brandId = f.brandId,
                      .unitId = f.unitId,
                      .reorderLevel = parseUserWholeNumber(f.reorderLevel).value_or(0),
                      .expiryDate = f.expiryDate,
                      .expiryAlertDays = parseUserWholeNumber(f.expiryAlertDays),
                      .multiUnitEnabled = f.multiUnitEnabled};
}

ProductChanges productChangesOf(const ProductFormValues& f, const Product& loaded) {
    const NewProduct values = newProductOf(f);
    // Read as the field showed it when filled, so that a figure shown
    // rounded and left alone is no change.
    const bool stockChanged =
        values.quantity != parseUserNumberOrZero(formValuesOf(loaded).quantity);
    // With 12 loaded, the field shows 12.0; left alone, it parses to 12 on both sides and no
    // quantity goes out. Typing 15 sends 15, and emptying the field sends 0. The other figures go
    // out whether changed or not.
    return ProductChanges{.purchasePrice = values.purchasePrice,
                          .quantity = stockChanged ? std::optional(values.quantity) : std::nullopt,
                          .sellingPrice = values.sellingPrice,
                          .tax = values.tax,
                          .name = values.name,
                          .nameAr = values.nameAr,
                          .code = values.code,
                          .discount = values.discount,
                          .discountType = values.discountType,
                          .categoryId = values.categoryId,
                          .brandId = values.brandId,
                          .unitId = values.unitId,
                          .reorderLevel = values.reorderLevel,
                          .expiryAlertDays = values.expiryAlertDays,
                          .expiryDate = values.expiryDate,
                          .multiUnitEnabled = values.multiUnitEnabled,
                          .clearExpiryDate = !f.expiryDate && loaded.expiryDate.has_value()};
}
