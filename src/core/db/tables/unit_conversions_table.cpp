/*
 * Describes the unit_conversions table, tying column names to row and companion fields. Units and
 * factor have no default, which is why insert() in the header asks for them.
 */
#include "core/db/tables/unit_conversions_table.h"

const UnitConversionsTable& UnitConversion::table() {
    using R = UnitConversion;
    using C = UnitConversionsCompanion;
    // Passes no rowid member at the end, unlike the tables with a text id: here the
    // auto-incremented integer id already numbers the rows.
    static const UnitConversionsTable table(
        "unit_conversions", "UnitConversion", "UnitConversionsCompanion",
        {
            col("id", &R::id, &C::id, AutoIncrement{}),
            col("server_id", &R::serverId, &C::serverId),
            col("local_id", &R::localId, &C::localId),
            col("from_unit_id", &R::fromUnitId, &C::fromUnitId),
            col("to_unit_id", &R::toUnitId, &C::toUnitId),
            col("conversion_factor", &R::conversionFactor, &C::conversionFactor),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
        });
    return table;
}
