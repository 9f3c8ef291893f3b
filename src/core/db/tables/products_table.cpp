/*
 * Builds the table object for products, pairing every listed column with a Product member and a
 * ProductsCompanion member. Category, brand, unit and supplier are references by id that may be
 * empty.
 */
#include "core/db/tables/products_table.h"

// The first call constructs the static table and later calls return the same one, so a reference
// to it stays valid for the rest of the program.
const ProductsTable& Product::table() {
    using P = Product;
    using C = ProductsCompanion;
    // Name and selling price have no default, so with id they form the arguments of
    // ProductsCompanion::insert. The other columns either have a default or map to an optional
    // member. For instance, a product inserted without further settings relies on the defaults
    // "physical", active and a flat discount of 0.0. The expiry columns have no default, so no
    // expiry date is a distinct state from any real date.
    static const ProductsTable table(
        "products", "Product", "ProductsCompanion",
        {
            col("id", &P::id, &C::id),
            col("server_id", &P::serverId, &C::serverId),
            col("name", &P::name, &C::name),
            col("name_ar", &P::nameAr, &C::nameAr),
            col("code", &P::code, &C::code),
            col("selling_price", &P::sellingPrice, &C::sellingPrice),
            col("purchase_price", &P::purchasePrice, &C::purchasePrice, withDefault(0.0)),
            col("quantity", &P::quantity, &C::quantity, withDefault(0.0)),
            col("tax", &P::tax, &C::tax, withDefault(0.0)),
            col("discount", &P::discount, &C::discount, withDefault(0.0)),
            col("discount_type", &P::discountType, &C::discountType, withDefault("flat")),
            col("category_id", &P::categoryId, &C::categoryId),
            col("brand_id", &P::brandId, &C::brandId),
            col("unit_id", &P::unitId, &C::unitId),
            col("supplier_id", &P::supplierId, &C::supplierId),
            col("image", &P::image, &C::image),
            col("product_type", &P::productType, &C::productType, withDefault("physical")),
            col("active", &P::active, &C::active, withDefault(true)),
            col("reorder_level", &P::reorderLevel, &C::reorderLevel, withDefault(0)),
            col("expiry_date", &P::expiryDate, &C::expiryDate),
            col("expiry_alert_days", &P::expiryAlertDays, &C::expiryAlertDays),
            col("has_variants", &P::hasVariants, &C::hasVariants, withDefault(false)),
            col("multi_unit_enabled", &P::multiUnitEnabled, &C::multiUnitEnabled,
                withDefault(false)),
            col("version", &P::version, &C::version, withDefault(1)),
            col("synced", &P::synced, &C::synced, withDefault(false)),
            col("last_synced", &P::lastSynced, &C::lastSynced),
            col("created_at", &P::createdAt, &C::createdAt, defaultNow()),
            col("updated_at", &P::updatedAt, &C::updatedAt, defaultNow()),
        },
        &C::rowid);
    return table;
}
