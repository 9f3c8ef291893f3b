/*
 * Fills the asset sheet's fields from a stored asset and turns the typed texts back into a record
 * to save. check first puts an error on each field that fails, and only when none did builds a
 * FixedAssetEdit for a stored asset or a NewFixedAsset for a new one. Since the sheet shows
 * rounded figures, check compares typed with opened and takes the stored figure where the text is
 * unchanged.
 */
#include "features/finance/providers/asset_form.h"

#include "core/utils/form_text.h"
#include "core/utils/money.h"
#include "core/utils/number_parser.h"

namespace asset_form {

using form_checks::Least;
using form_checks::typedWhole;

Fields shown(const std::optional<FixedAssetModel>& asset, const QDateTime& now) {
    if (!asset)
        return {
            .purchaseDate = now, .lifeYears = QStringLiteral("5"), .salvage = QStringLiteral("0")};
    // The division of the life drops the remainder: 30 months shows as 2 years and 6 months as 0.
    return {.name = asset->name,
            .nameAr = asset->nameAr.value_or(QString()),
            .purchaseDate = asset->purchaseDate,
            .price = typedWhole(asset->purchasePrice),
            .method = asset->depreciationMethod,
            .lifeYears = QString::number(asset->usefulLifeMonths / 12),
            .salvage = typedWhole(asset->salvageValue),
            .location = asset->location.value_or(QString()),
            .notes = asset->notes.value_or(QString())};
}

Check check(const std::optional<FixedAssetModel>& stored, const Fields& opened,
            const Fields& typed) {
    Check result;
    result.name = form_checks::required(typed.name);
    if (!stored)
        result.price = form_checks::figure(typed.price, 0, Least::excluded, money::largestAmount);
    // Unchanged text skips the range check, as the 0 shown for a life under a year would fail it,
    // and keeps the exact months: 30 stays 30 rather than becoming 24.
    const bool lifeKept = stored && typed.lifeYears == opened.lifeYears;
    if (!lifeKept)
        result.life = form_checks::wholeNumber(typed.lifeYears, 1, 1200);
    // The salvage value: empty is 0; other text must read as a figure.
    double salvage = 0.0;
    if (!typed.salvage.trimmed().isEmpty()) {
        result.salvage =
            form_checks::figure(typed.salvage, 0, Least::included, money::largestAmount);
        if (!result.salvage)
            salvage = *parseUserNumber(typed.salvage);
    }
    const bool salvageKept = stored && typed.salvage == opened.salvage;
    // Replaces the rounded figure parsed above, so 1,234.56 shown as 1235 is saved as 1234.56.
    if (salvageKept)
        salvage = stored->salvageValue;
    const double price =
        stored ? stored->purchasePrice : parseUserNumber(typed.price).value_or(0.0);
    // An error found earlier is kept, and an untouched salvage value is not held against the
    // price. With a price of 1000, a newly typed 1200 gives abovePrice.
    if (!result.salvage && salvage > price && !salvageKept)
        result.salvage = FieldError::abovePrice;

    if (result.name || result.price || result.life || result.salvage)
        return result;
    // A changed life has passed its check by now, so its text parses; 5 years gives 60 months, and
    // the bound of 1200 years caps it at 14400.
    const qint64 months =
        lifeKept ? stored->usefulLifeMonths : *parseUserWholeNumber(typed.lifeYears) * 12;
    if (stored)
        result.record = FixedAssetEdit{.id = stored->id,
                                       .name = typed.name.trimmed(),
                                       .nameAr = blankAsNone(typed.nameAr),
                                       .depreciationMethod = typed.method,
                                       .salvageValue = salvage,
                                       .usefulLifeMonths = months,
                                       .location = blankAsNone(typed.location),
                                       .notes = blankAsNone(typed.notes)};
    else
        result.record = NewFixedAsset{.name = typed.name.trimmed(),
                                      .nameAr = blankAsNone(typed.nameAr),
                                      .purchaseDate = typed.purchaseDate,
                                      .purchasePrice = price,
                                      .depreciationMethod = typed.method,
                                      .salvageValue = salvage,
                                      .usefulLifeMonths = months,
                                      .location = blankAsNone(typed.location),
                                      .notes = blankAsNone(typed.notes)};
    return result;
}

} // namespace asset_form
