/*
 * Ties the columns of currencies to the members of Currency and its companion. A currency stored
 * with only its required columns gets an empty name and country, two decimal places and a rate of
 * 1.0, which puts it at par with the base currency until a real rate is set.
 */
#include "core/db/tables/currencies_table.h"

const CurrenciesTable& Currency::table() {
    using R = Currency;
    using C = CurrenciesCompanion;
    // The static object outlives every caller, so the reference returned may be kept.
    static const CurrenciesTable table(
        "currencies", "Currency", "CurrenciesCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("currency_code", &R::currencyCode, &C::currencyCode),
            col("currency_symbol", &R::currencySymbol, &C::currencySymbol),
            col("name", &R::name, &C::name, withDefault("")),
            col("name_ar", &R::nameAr, &C::nameAr),
            col("exchange_rate", &R::exchangeRate, &C::exchangeRate, withDefault(1.0)),
            col("is_base", &R::isBase, &C::isBase, withDefault(false)),
            col("decimal_places", &R::decimalPlaces, &C::decimalPlaces, withDefault(2)),
            col("country", &R::country, &C::country, withDefault("")),
            col("active", &R::active, &C::active, withDefault(true)),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
        },
        &C::rowid);
    return table;
}
