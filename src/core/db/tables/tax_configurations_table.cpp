/*
 * Describes the tax_configurations table once for the whole program: each entry ties an SQL column
 * name to the row field it is read into and the companion field it is written from. A column added
 * to the header's two structs has to be added here as well, or it takes no part in the mapping.
 */
#include "core/db/tables/tax_configurations_table.h"

const TaxConfigurationsTable& TaxConfiguration::table() {
    using R = TaxConfiguration;
    using C = TaxConfigurationsCompanion;
    // Built on the first call and shared by reference afterwards; C++ makes this initialisation
    // happen once even when threads race to it.
    static const TaxConfigurationsTable table(
        "tax_configurations", "TaxConfiguration", "TaxConfigurationsCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("name", &R::name, &C::name),
            col("name_ar", &R::nameAr, &C::nameAr),
            col("type", &R::type, &C::type, withDefault("vat")),
            col("rate", &R::rate, &C::rate, withDefault(0.0)),
            col("scope", &R::scope, &C::scope, withDefault("all")),
            col("is_default", &R::isDefault, &C::isDefault, withDefault(false)),
            col("is_active", &R::isActive, &C::isActive, withDefault(true)),
            col("is_inclusive", &R::isInclusive, &C::isInclusive, withDefault(false)),
            col("output_account_id", &R::outputAccountId, &C::outputAccountId),
            col("input_account_id", &R::inputAccountId, &C::inputAccountId),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
        },
        &C::rowid);
    return table;
}
