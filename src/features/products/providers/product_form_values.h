#pragma once

#include "core/db/tables/products_table.h"
#include "features/products/data/product_inputs.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the product form holds: the texts of its fields as typed and its
// choices. A new form is empty with a flat discount and nothing chosen.
struct ProductFormValues {
    QString name{};
    QString nameAr{};
    QString code{};
    QString sellingPrice{};
    QString purchasePrice{};
    QString quantity{};
    QString tax{};
    QString discount{};
    QString reorderLevel{};
    QString expiryAlertDays{};
    QString discountType = QStringLiteral("flat");
    std::optional<QString> categoryId{};
    std::optional<QString> brandId{};
    std::optional<QString> unitId{};
    std::optional<QDateTime> expiryDate{};
    bool multiUnitEnabled = false;
};

// The form filled from a stored product: the figures in their shortest form
// with at least one decimal ("12.0"), the reorder level and the alert days as
// whole numbers, a missing Arabic name, code or alert days as "".
ProductFormValues formValuesOf(const Product& product);

// The field checks. A selling price must read as a number of 0 or more; the
// other figures may be empty (their default) or must read as numbers; the
// reorder level and the alert days as whole numbers.
bool sellingPriceAccepted(const QString& text);
bool optionalNumberAccepted(const QString& text);
bool optionalWholeNumberAccepted(const QString& text);

// The values to store once the checks have passed. Empty figures are 0 and
// empty alert days none; an empty Arabic name or code is none, which an
// update takes as "keep the stored value".
NewProduct newProductOf(const ProductFormValues& form);
// Clears the stored expiry date when the form has none and the product had one;
// gives the stock only when the form's differs from the one the product was
// filled with, so that an edit of anything else leaves the stock to the server.
ProductChanges productChangesOf(const ProductFormValues& form, const Product& loaded);
