/*
 * Ties the columns of cost_centers to the row and companion structs, and keeps the result in one
 * shared table object. A record stored without a type gets "cost_center", while name and code have
 * no default and must come from the caller.
 */
#include "core/db/tables/cost_centers_table.h"

const CostCentersTable& CostCenter::table() {
    using R = CostCenter;
    using C = CostCentersCompanion;
    // Initialized on the first call only, under the guard C++ gives to local statics.
    static const CostCentersTable table(
        "cost_centers", "CostCenter", "CostCentersCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("name", &R::name, &C::name),
            col("name_ar", &R::nameAr, &C::nameAr),
            col("code", &R::code, &C::code),
            col("type", &R::type, &C::type, withDefault("cost_center")),
            col("parent_id", &R::parentId, &C::parentId),
            col("is_active", &R::isActive, &C::isActive, withDefault(true)),
            col("sort_order", &R::sortOrder, &C::sortOrder, withDefault(0)),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
        },
        &C::rowid);
    return table;
}
