/*
 * Defines the accounts table as one list that ties each column name to a member of the row type
 * and to the matching member of its companion. The member pointers let the Table template reach
 * both structs without naming their fields itself. A column added here needs a member in both
 * structs first, or the pointers will not compile.
 */
#include "core/db/tables/accounts_table.h"

const AccountsTable& Account::table() {
    using R = Account;
    using C = AccountsCompanion;
    // Built on the first call and kept until the program ends; C++ guards this initialization, so
    // threads that arrive together still share one object.
    static const AccountsTable table(
        "accounts", "Account", "AccountsCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("code", &R::code, &C::code),
            col("name", &R::name, &C::name),
            col("name_ar", &R::nameAr, &C::nameAr),
            col("type", &R::type, &C::type),
            col("nature", &R::nature, &C::nature),
            col("parent_id", &R::parentId, &C::parentId),
            col("is_parent", &R::isParent, &C::isParent, withDefault(false)),
            col("is_system", &R::isSystem, &C::isSystem, withDefault(false)),
            col("default_for", &R::defaultFor, &C::defaultFor),
            col("sub_type", &R::subType, &C::subType),
            col("reconcile", &R::reconcile, &C::reconcile, withDefault(false)),
            col("deprecated", &R::deprecated, &C::deprecated, withDefault(false)),
            col("current_balance", &R::currentBalance, &C::currentBalance, withDefault(0.0)),
            col("opening_balance", &R::openingBalance, &C::openingBalance, withDefault(0.0)),
            col("active", &R::active, &C::active, withDefault(true)),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
        },
        &C::rowid);
    return table;
}
