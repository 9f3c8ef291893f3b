#pragma once

#include "features/finance/data/fixed_asset_repository.h"
#include "features/finance/providers/form_checks.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

// The fixed asset sheet's fields and checks, without widgets. The name is
// required; a new asset's price must read as a number above 0 within the
// money bound (a stored asset's price cannot change); the useful life is
// 1 to 1200 whole years; the salvage value counts 0 when empty, must read
// as a number from 0 and may not pass the price. A stored asset's life or
// salvage value left as shown keeps the stored figure (a life under a year
// shows as 0 years, a salvage value rounds to whole units).
namespace asset_form {

struct Fields {
    QString name{};
    QString nameAr{};
    QDateTime purchaseDate{};
    QString price{};
    DepreciationMethod method = DepreciationMethod::straightLine;
    QString lifeYears{};
    QString salvage{};
    QString location{};
    QString notes{};
};

// What the sheet shows first: a stored asset's figures, or a new asset's
// defaults (bought `now`, five years, no salvage value).
Fields shown(const std::optional<FixedAssetModel>& asset, const QDateTime& now);

using form_checks::FieldError;

using Record = std::variant<NewFixedAsset, FixedAssetEdit>;

struct Check {
    std::optional<FieldError> name{};
    std::optional<FieldError> price{};
    std::optional<FieldError> life{};
    std::optional<FieldError> salvage{};
    // What the save writes when every field passes: a new asset, or the
    // stored asset's edit.
    std::optional<Record> record{};
};
// `stored` is the asset edited (none for a new one), `opened` the fields as
// the sheet showed them first, `typed` as they are now.
Check check(const std::optional<FixedAssetModel>& stored, const Fields& opened,
            const Fields& typed);

} // namespace asset_form
