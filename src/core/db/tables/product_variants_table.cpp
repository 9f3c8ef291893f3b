/*
 * Builds the table object for product variants, pairing each column with its row and companion
 * members. A variant refers to its product through product_id and carries prices, stock and
 * discount settings of its own.
 */
#include "core/db/tables/product_variants_table.h"

// The static inside is constructed on first use and then reused, so the column list is not rebuilt
// on later calls.
const ProductVariantsTable& ProductVariant::table() {
    using R = ProductVariant;
    using C = ProductVariantsCompanion;
    // The selling price defaults to 0.0 here, while the products table gives it no default. That
    // is why the variant insert can leave the price out: a caller who does not set one relies on
    // 0.0. Defaults use 0.0 for double members and 0 or 1 for qint64 members, so keep the literal
    // in step with the member type.
    static const ProductVariantsTable table(
        "product_variants", "ProductVariant", "ProductVariantsCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("product_id", &R::productId, &C::productId),
            col("name", &R::name, &C::name),
            col("name_ar", &R::nameAr, &C::nameAr),
            col("code", &R::code, &C::code),
            col("barcode", &R::barcode, &C::barcode),
            col("selling_price", &R::sellingPrice, &C::sellingPrice, withDefault(0.0)),
            col("purchase_price", &R::purchasePrice, &C::purchasePrice, withDefault(0.0)),
            col("quantity", &R::quantity, &C::quantity, withDefault(0.0)),
            col("tax", &R::tax, &C::tax, withDefault(0.0)),
            col("discount", &R::discount, &C::discount, withDefault(0.0)),
            col("discount_type", &R::discountType, &C::discountType, withDefault("flat")),
            col("reorder_level", &R::reorderLevel, &C::reorderLevel, withDefault(0)),
            col("image", &R::image, &C::image),
            col("variant_attributes", &R::variantAttributes, &C::variantAttributes),
            col("active", &R::active, &C::active, withDefault(true)),
            col("sort_order", &R::sortOrder, &C::sortOrder, withDefault(0)),
            col("version", &R::version, &C::version, withDefault(1)),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("last_synced", &R::lastSynced, &C::lastSynced),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
            col("updated_at", &R::updatedAt, &C::updatedAt, defaultNow()),
        },
        &C::rowid);
    return table;
}
