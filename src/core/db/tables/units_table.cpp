/*
 * Describes the units table as one shared object that maps column names to the fields of the row
 * and of its companion. Columns with a default may stay absent in an insert.
 */
#include "core/db/tables/units_table.h"

const UnitsTable& Unit::table() {
    using R = Unit;
    using C = UnitsCompanion;
    // A default here and the matching initialiser in the row struct, such as version 1 or active
    // true, are separate values; change them together so that rows built in code and rows inserted
    // agree.
    static const UnitsTable table("units", "Unit", "UnitsCompanion",
                                  {
                                      col("id", &R::id, &C::id),
                                      col("server_id", &R::serverId, &C::serverId),
                                      col("name", &R::name, &C::name),
                                      col("name_ar", &R::nameAr, &C::nameAr),
                                      col("short_name", &R::shortName, &C::shortName),
                                      col("active", &R::active, &C::active, withDefault(true)),
                                      col("version", &R::version, &C::version, withDefault(1)),
                                      col("synced", &R::synced, &C::synced, withDefault(false)),
                                      col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
                                  },
                                  &C::rowid);
    return table;
}
