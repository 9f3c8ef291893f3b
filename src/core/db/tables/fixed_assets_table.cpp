/*
 * Ties the columns of fixed_assets to the row and companion structs, with the defaults for a new
 * asset. Unless told otherwise, an asset is active, has no salvage value and is written down by
 * the "straight_line" method over 60 months, that is five years. The purchase price and current
 * value have no default, so both must be supplied.
 */
#include "core/db/tables/fixed_assets_table.h"

const FixedAssetsTable& FixedAsset::table() {
    using R = FixedAsset;
    using C = FixedAssetsCompanion;
    // The figures are stored as separate columns; none is computed from another in this
    // definition, so code that changes one must keep the rest in step.
    static const FixedAssetsTable table(
        "fixed_assets", "FixedAsset", "FixedAssetsCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("name", &R::name, &C::name),
            col("name_ar", &R::nameAr, &C::nameAr),
            col("asset_code", &R::assetCode, &C::assetCode),
            col("category", &R::category, &C::category),
            col("purchase_date", &R::purchaseDate, &C::purchaseDate),
            col("purchase_price", &R::purchasePrice, &C::purchasePrice),
            col("salvage_value", &R::salvageValue, &C::salvageValue, withDefault(0.0)),
            col("useful_life_months", &R::usefulLifeMonths, &C::usefulLifeMonths, withDefault(60)),
            col("depreciation_method", &R::depreciationMethod, &C::depreciationMethod,
                withDefault("straight_line")),
            col("current_value", &R::currentValue, &C::currentValue),
            col("accumulated_depreciation", &R::accumulatedDepreciation,
                &C::accumulatedDepreciation, withDefault(0.0)),
            col("status", &R::status, &C::status, withDefault("active")),
            col("location", &R::location, &C::location),
            col("notes", &R::notes, &C::notes),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
            col("updated_at", &R::updatedAt, &C::updatedAt, defaultNow()),
        },
        &C::rowid);
    return table;
}
