/*
 * Ties each column of brands to its member in Brand and in BrandsCompanion, together with the
 * defaults.
 */
#include "core/db/tables/brands_table.h"

const BrandsTable& Brand::table() {
    using R = Brand;
    using C = BrandsCompanion;
    // Being static, the object is made once, and the reference handed out stays good until the
    // program ends.
    static const BrandsTable table(
        "brands", "Brand", "BrandsCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("name", &R::name, &C::name),
            col("name_ar", &R::nameAr, &C::nameAr),
            col("active", &R::active, &C::active, withDefault(true)),
            col("version", &R::version, &C::version, withDefault(1)),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
        },
        &C::rowid);
    return table;
}
