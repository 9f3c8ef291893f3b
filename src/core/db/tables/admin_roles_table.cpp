/*
 * Ties the columns of admin_roles to the members of AdminRole and its companion, in a table object
 * made on the first call. The default for modules is "[]", an empty JSON list, so a role stored
 * without modules still holds valid JSON.
 */
#include "core/db/tables/admin_roles_table.h"

const AdminRolesTable& AdminRole::table() {
    using R = AdminRole;
    using C = AdminRolesCompanion;
    static const AdminRolesTable table(
        "admin_roles", "AdminRole", "AdminRolesCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("name", &R::name, &C::name),
            col("modules", &R::modules, &C::modules, withDefault("[]")),
            col("active", &R::active, &C::active, withDefault(true)),
            col("is_system", &R::isSystem, &C::isSystem, withDefault(false)),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
        },
        &C::rowid);
    return table;
}
